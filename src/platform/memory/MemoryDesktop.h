#pragma once

#include "platform/Clock.h"
#include "platform/Desktop.h"

#include <QStringList>
#include <functional>
#include <map>
#include <set>
#include <vector>

namespace qv {

// A desktop in memory that records every action, for exact tests of the logic above it.
//
// Actions are recorded as short texts: "down LCtrl", "up Tab", "down Home ext", "down key:V",
// "chardown é", "charup é", "move 10,20", "button Left down", "foreground 3", "raise 3",
// "restore 3", "maximize 3", "minimize 3", "close 3", "keepabove 3 on" / "keepabove 3 off",
// "lower 3", "lock 10,20", "unlock", "screensaver on" / "screensaver off", "screensaver reset".
// Keeping a window above moves it on top; windows raised later still go over it here.
// Its keyboard layout is a US layout unless the test changes it.
class MemoryDesktop final : public Desktop {
public:
    // `clock` (optional) stamps each recorded action with the time.
    explicit MemoryDesktop(const Clock* clock = nullptr);

    // --- the test's side
    // Adds a window on top of the Z-order; answers its id (1, 2, ...).
    WindowId AddWindow(const QString& title, const QString& className = QString(),
                       bool visible = true);
    void SetMinimized(WindowId window, bool minimized);
    void SetJava(WindowId window, bool java);
    void SetOwnProcess(WindowId window, bool own);
    // The process WindowProcess answers for the window (0 until set).
    void SetProcess(WindowId window, qint64 pid);
    // Whether the window was last put into the kept-above band.
    bool IsKeptAbove(WindowId window) const;
    void SetTitle(WindowId window, const QString& title);
    // The window does not accept the focus (SetForegroundWindow answers false).
    void RefuseFocus(WindowId window, bool refuse = true);
    // Another program takes the focus: counted as a focus change the desktop has seen.
    void SetForeground(WindowId window);
    // How often the focus was asked for with InputFocusToken.
    int focusTokenQueries() const { return focusTokenQueries_; }
    // The windows FollowFocusOf was asked to follow, in order.
    const QList<WindowId>& followedWindows() const { return followed_; }
    void SetCursorShape(CursorShape shape) { cursor_ = shape; }
    void SetCapsLock(bool on) { capsLock_ = on; }
    // The user holds (or lets go of) a key; keys the desktop sends are held between their down
    // and up events.
    void SetKeyHeld(Key key, bool held);
    void SetLayoutKey(char32_t c, std::optional<LayoutKeystroke> keystroke);
    // CharDown sends nothing for `c` and LastInputFailure gives `why` (a desktop that has no
    // key left for it).
    void SetUntypable(char32_t c, const QString& why) { untypable_[c] = why; }
    QString LastInputFailure() override { return lastFailure_; }
    // JavaInputHandled answers false until the clock shows `ms`, then true; a negative time
    // (the default): the desktop cannot tell.
    void SetJavaBusyUntil(qint64 ms) { javaBusyUntil_ = ms; }
    // Called after each key and character event with its recorded text.
    void SetInputListener(std::function<void(const QString& action)> listener);
    // Holds back the key events sent while batching is on, as a display connection's buffer
    // does, until FlushInput or the end of the batch: they are recorded (and stamped) and the
    // listener hears of them only then. Off by default.
    void SetQueuesBatches(bool queues) { queuesBatches_ = queues; }

    // Recorded actions, and the same prefixed with "<ms>: " when a clock was given.
    const QStringList& actions() const { return actions_; }
    const QStringList& timedActions() const { return timed_; }
    void ClearActions();

    // --- Desktop
    QList<WindowInfo> TopLevelWindows() override;
    WindowId ForegroundWindow() override { return foreground_; }
    bool IsMinimized(WindowId window) override;
    bool RestoreWindow(WindowId window) override;
    bool MaximizeWindow(WindowId window) override;
    bool MinimizeWindow(WindowId window) override;
    bool CloseWindow(WindowId window) override;
    bool SetForegroundWindow(WindowId window) override;
    void RaiseWindow(WindowId window) override;
    bool IsJavaWindow(WindowId window) override;
    qint64 WindowProcess(WindowId window) override;
    void SetKeepAbove(WindowId window, bool above) override;
    void LowerWindow(WindowId window) override;
    quint64 InputFocusToken() override;
    quint64 FocusChangesSeen() override { return focusChanges_; }
    void FollowFocusOf(WindowId window) override { followed_.append(window); }

    bool KeyDown(KeyRef key, KeyFlags flags) override;
    bool KeyUp(KeyRef key, KeyFlags flags) override;
    bool CharDown(char32_t c) override;
    bool CharUp(char32_t c) override;
    void SetInputBatching(bool on) override;
    void FlushInput() override;
    std::optional<LayoutKeystroke> KeyForCharacter(char32_t c) override;
    bool IsCapsLockOn() override { return capsLock_; }
    bool IsKeyDown(Key key) override { return held_.contains(key); }
    std::optional<quint64> InputEventsSent() override { return inputEvents_; }
    std::optional<bool> JavaInputHandled(WindowId window) override;

    bool MovePointer(QPoint at) override;
    bool PointerButton(MouseButton button, bool down) override;
    QPoint PointerPosition() override { return pointer_; }
    bool LockPointer(QPoint at) override;
    void UnlockPointer() override;

    CursorShape CurrentCursorShape() override { return cursor_; }

    void SetScreenSaverSuspended(bool suspended) override;
    void ResetScreenSaver() override;

private:
    struct Window {
        WindowInfo info;
        bool java = false;
        bool refusesFocus = false;
        bool keptAbove = false;
        qint64 pid = 0;
    };

    Window* Find(WindowId window);
    const Window* Find(WindowId window) const;
    // Takes the window out of the Z-order and puts it back on top or at the bottom.
    bool Restack(WindowId window, bool top);
    void Record(const QString& action);
    void RecordInput(const QString& action);
    void DeliverInput(const QString& action);

    const Clock* clock_;
    std::vector<Window> windows_; // top first
    WindowId nextId_ = 1;
    WindowId foreground_ = 0;
    quint64 focusChanges_ = 0;
    int focusTokenQueries_ = 0;
    QList<WindowId> followed_;
    CursorShape cursor_ = CursorShape::Other;
    bool capsLock_ = false;
    std::set<Key> held_;
    QPoint pointer_;
    quint64 inputEvents_ = 0;
    qint64 javaBusyUntil_ = -1;
    std::map<char32_t, std::optional<LayoutKeystroke>> layoutOverrides_;
    std::map<char32_t, QString> untypable_;
    QString lastFailure_;
    std::function<void(const QString&)> inputListener_;
    bool queuesBatches_ = false;
    bool batching_ = false;
    QStringList queuedInput_;
    QStringList actions_;
    QStringList timed_;
};

// The recorded text of a key event ("down LCtrl", "up key:V", "down Home ext").
QString DescribeKeyEvent(bool down, KeyRef key, KeyFlags flags);

} // namespace qv
