#pragma once

#include "platform/Desktop.h"
#include "platform/x11/JavaThreads.h"
#include "platform/x11/X11Connection.h"
#include "platform/x11/X11CursorShapes.h"
#include "platform/x11/X11Keyboard.h"

#include <QElapsedTimer>
#include <QHash>
#include <array>
#include <memory>
#include <optional>

namespace qv {

// The desktop of an X server: EWMH when a window manager runs, the window tree and input focus
// when none does; XTest for input, XFixes for the cursor, the screen-saver extension.
class X11Desktop final : public Desktop {
public:
    // On the given display (empty: $DISPLAY) with a connection of its own; nullptr when the
    // display cannot be opened.
    static std::unique_ptr<X11Desktop> Open(const QByteArray& display = QByteArray());
    // On Qt's own connection (a QGuiApplication on the xcb platform), so that synthetic input
    // and the clipboard ownership of the program reach the server in order; nullptr elsewhere.
    static std::unique_ptr<X11Desktop> OnQtConnection();

    ~X11Desktop() override;

    // Whether a window manager (EWMH) runs.
    bool HasWindowManager();
    int spareKeycodes() const { return keyboard_.spareKeycodes(); }

    QList<WindowInfo> TopLevelWindows() override;
    WindowId ForegroundWindow() override;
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
    WindowId WindowOfInputFocus(quint64 token) override;
    quint64 FocusChangesSeen() override;
    void FollowFocusOf(WindowId window) override;

    bool KeyDown(KeyRef key, KeyFlags flags) override;
    bool KeyUp(KeyRef key, KeyFlags flags) override;
    bool CharDown(char32_t c) override;
    bool CharUp(char32_t c) override;
    void SetInputBatching(bool on) override { keyboard_.SetBatching(on); }
    void FlushInput() override { conn_->Flush(); }
    std::optional<LayoutKeystroke> KeyForCharacter(char32_t c) override;
    bool IsCapsLockOn() override;
    bool IsKeyDown(Key key) override;
    void PrepareToType(const std::u32string& characters) override;
    std::optional<bool> JavaInputHandled(WindowId window) override;
    void MarkJavaInput(WindowId window) override;
    void SetInputWaiter(const Waiter* waiter) override;
    QString LastInputFailure() override;
    std::optional<quint64> InputEventsSent() override {
        return keyboard_.eventsSent() + buttonsSent_;
    }

    bool MovePointer(QPoint at) override;
    bool PointerButton(MouseButton button, bool down) override;
    QPoint PointerPosition() override;
    bool LockPointer(QPoint at) override;
    void UnlockPointer() override;

    CursorShape CurrentCursorShape() override;

    void SetScreenSaverSuspended(bool suspended) override;
    void ResetScreenSaver() override;

private:
    X11Desktop(std::unique_ptr<x11::Connection> connection, const QByteArray& display);

    std::vector<xcb_window_t> ClientWindows();
    xcb_window_t TopLevelOf(xcb_window_t window);
    bool IsAncestorOrSelf(xcb_window_t ancestor, xcb_window_t window);
    xcb_window_t FocusedWindow();
    QString Title(xcb_window_t window);
    bool HasProtocol(xcb_window_t window, xcb_atom_t protocol);
    bool WindowStateHas(xcb_window_t window, xcb_atom_t state);
    quint32 IcccmState(xcb_window_t window);
    void SetIcccmState(xcb_window_t window, quint32 state);
    bool WaitForFocus(xcb_window_t window, int timeoutMs);
    bool PingForeground(xcb_window_t target);
    x11::Keyboard::CatchUp TargetCaughtUp();
    x11::Keyboard::CatchUp JavaCaughtUp(xcb_window_t target);
    // Waits through the input waiter when one is set; false when its stop ended the wait.
    bool Rest(qint64 ms);
    // Reads the keyboard group in effect into the keyboard.
    void ReadKeyboardState();
    // The connection that follows focus changes, opened on first use; nullptr when it cannot be.
    x11::Connection* FocusConnection();

    std::unique_ptr<x11::Connection> conn_;
    // A connection of our own whose events we read (the main one may be Qt's): the answers to
    // our pings arrive there.
    std::unique_ptr<x11::Connection> watch_;
    quint32 pingSerial_ = 0;
    QByteArray display_;
    // Asks for the input focus and reads the focus events of the followed windows. The focus
    // question goes on the same connection as the event selection, so that no change between
    // the two can go unseen.
    std::unique_ptr<x11::Connection> focus_;
    bool focusTried_ = false;
    xcb_atom_t activeWindowAtom_ = XCB_NONE;
    quint64 focusChanges_ = 0;
    const Waiter* inputWaiter_ = nullptr;
    // Declared before the keyboard, which tells it of its keys.
    x11::CrashRelease crashRelease_;
    std::array<bool, 4> buttonsDown_{};
    quint32 inputMarks_ = 0;
    // The window keys went to when spare keycodes were last bound; read again at the first
    // binding of each text.
    WindowId typingTarget_ = 0;
    bool typingTargetStale_ = true;
    quint64 keymapChangesSeen_ = 0;
    x11::Keyboard keyboard_;
    x11::CursorShapes cursors_;
    bool shiftLeft_ = false;
    // The Caps Lock state for the characters announced by PrepareToType, read once for them
    // rather than once per character; a Caps Lock key sent meanwhile makes it read again.
    std::optional<bool> capsLock_;
    size_t capsLockUses_ = 0;
    // The Caps Lock state read on the round trip of the last focus question, which the next
    // characters take instead of a round trip of their own when they come before any other key
    // and soon. Taken only when no Caps Lock key of ours can still be on its way (the question
    // goes on another connection than the keys).
    std::optional<bool> capsLockWithFocus_;
    QElapsedTimer capsLockWithFocusAge_;
    bool capsLockKeySent_ = false;
    bool shiftRight_ = false;
    quint64 buttonsSent_ = 0;
    xcb_window_t lockWindow_ = XCB_NONE;
    QHash<quint32, bool> javaProcesses_;
    x11::JavaThreads javaThreads_;
    // The process of the window JavaInputHandled was last asked about.
    WindowId javaThreadsWindow_ = 0;
    qint64 javaThreadsPid_ = 0;
    // The toolkit thread of javaThreadsPid_ as MarkJavaInput found it, until it has been seen
    // back in its wait for events since.
    std::optional<x11::JavaThreads::Toolkit> javaMarked_;
    // Finds the process of `window` for the Java questions, once per window.
    qint64 JavaProcessOf(WindowId window);
    // Writes a new mark on `target`, which wakes its toolkit thread, and waits until the server
    // has passed on everything sent before it.
    void WakeJavaToolkit(xcb_window_t target);
};

} // namespace qv
