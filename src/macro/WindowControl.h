#pragma once

#include "platform/Desktop.h"
#include "platform/Waiter.h"

#include <QString>
#include <QStringList>

namespace qv {

// What window control shows the user: the progress window's caption, the program's own window,
// a notice. The load gives the real windows; tests and automatic runs give their own.
class WindowControlUi {
public:
    virtual ~WindowControlUi() = default;

    virtual bool ProgressVisible() const = 0;
    virtual QString ProgressCaption() const = 0;
    virtual void SetProgressCaption(const QString& caption) = 0;
    // Where the locked pointer stays: the progress window's horizontal centre, 10 pixels below
    // its top edge.
    virtual QPoint ProgressLockPoint() const = 0;
    virtual void BringProgramToFront() = 0;
    // A modal notice with an OK button.
    virtual void ShowNotice(const QString& caption, const QString& text) = 0;
};

// Finding and activating the target window, the hourglass wait, the Java test, the window list
// of the Window boxes and the pointer lock of Load Control.
class WindowControl {
public:
    // `ui` may be null (nothing is shown). `waiter` must outlive this object.
    WindowControl(Desktop& desktop, const Waiter& waiter, WindowControlUi* ui);

    // The change-window time-out (seconds) and the extra wait after the hourglass (ms).
    void SetChangeWindowTimeout(int seconds) { cwTimeoutSeconds_ = seconds; }
    void SetHourglassDelay(int ms) { hourglassDelayMs_ = ms; }

    // Looks for the window the specification names, retrying every 100 ms until the time-out,
    // and carries out its actions. `atLoadStart`: the load's first window (a restored Java window
    // then needs the user's help). Answers whether the window was found.
    bool ActivateTargetWindow(const QString& specification, bool atLoadStart);

    // Waits while the cursor is the plain hourglass, then the hourglass delay. Answers false when
    // a stop ended the wait.
    bool WaitWhileHourglass();

    // The window the last ActivateTargetWindow activated, 0 when none did since the last
    // ForgetActivated.
    WindowId activatedWindow() const { return activated_; }
    void ForgetActivated() { activated_ = 0; }

    bool IsJavaForeground();

    // Titles for the Window boxes: visible windows with a title, not the program's own.
    QStringList ListTopLevelWindows(const QString& mainWindowCaption);

    void LockMouse(bool on);

    static QString JavaRestoredMessage();

private:
    WindowId FindWindow(const QString& title);
    void Activate(WindowId window, bool atLoadStart);

    Desktop& desktop_;
    const Waiter& waiter_;
    WindowControlUi* ui_;
    int cwTimeoutSeconds_ = 10;
    int hourglassDelayMs_ = 250;
    WindowId activated_ = 0;
};

} // namespace qv
