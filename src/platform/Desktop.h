#pragma once

#include "platform/Key.h"

#include <QList>
#include <QPoint>
#include <QString>
#include <optional>
#include <string>

namespace qv {

class Waiter;

// A top-level window as the desktop shows it; the id is the backend's own handle.
using WindowId = quint64;

struct WindowInfo {
    WindowId id = 0;
    // The window's text with leading and trailing blanks and control characters removed, at
    // most 259 characters.
    QString title;
    QString className;
    bool visible = false;
    bool minimized = false;
    // Belongs to this process (the program's own main window, dialogs, progress window).
    bool ownProcess = false;
};

enum class CursorShape {
    Unknown,
    Other,
    Wait, // the plain hourglass / watch
    Busy, // the arrow with a small hourglass: the application still takes input
};

enum class MouseButton { Left, Right, Middle };

struct KeyFlags {
    bool extended = false;
    // The legacy input method (one key event call per key rather than a batch of input records).
    bool legacy = false;
};

// How the keyboard layout produces a character: a layout key and the modifiers it needs.
struct LayoutKeystroke {
    quint32 layoutCode = 0;
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
};

// The desktop a load works on: its top-level windows, synthetic keyboard and mouse input, the
// cursor shape and the screen saver. Every call acts at once and does not wait for the target.
class Desktop {
public:
    virtual ~Desktop() = default;

    // Windows, in Z-order from the top.
    virtual QList<WindowInfo> TopLevelWindows() = 0;
    // The window that receives keyboard input, 0 when none.
    virtual WindowId ForegroundWindow() = 0;
    virtual bool IsMinimized(WindowId window) = 0;
    virtual bool RestoreWindow(WindowId window) = 0;
    virtual bool MaximizeWindow(WindowId window) = 0;
    virtual bool MinimizeWindow(WindowId window) = 0;
    // Asks the window to close, as its close button would.
    virtual bool CloseWindow(WindowId window) = 0;
    // Gives the window the keyboard focus; answers whether the focus really moved there.
    virtual bool SetForegroundWindow(WindowId window) = 0;
    // Raises the window to the top and shows it, without moving or resizing it.
    virtual void RaiseWindow(WindowId window) = 0;
    // A frame of a Java program, judged by what marks one on this desktop.
    virtual bool IsJavaWindow(WindowId window) = 0;
    // The id of the process that owns the window, 0 when the window does not tell.
    virtual qint64 WindowProcess(WindowId window) = 0;
    // Puts the window into the band of windows kept above all others, or takes it out, without
    // activating it: a window pinned there stays visible over windows activated later.
    virtual void SetKeepAbove(WindowId window, bool above) = 0;
    // Moves the window to the bottom of the stacking order.
    virtual void LowerWindow(WindowId window) = 0;

    // Where keyboard input goes at this moment, in the backend's own terms, asked with at most
    // one round trip to the display: equal answers mean the same place, 0 means none. A check
    // before every cell can afford this where it cannot afford ForegroundWindow.
    virtual quint64 InputFocusToken() { return ForegroundWindow(); }
    // The top-level window that holds the focus place `token` names, 0 when none does. Unlike
    // ForegroundWindow this follows the keys, not what a window manager last announced.
    virtual WindowId WindowOfInputFocus(quint64 token) { return token; }
    // Counts the focus changes the backend has been told of since it started following them,
    // without asking the display; stays 0 on a backend that does not follow them.
    virtual quint64 FocusChangesSeen() { return 0; }
    // Adds the window to those whose losing or gaining the focus FocusChangesSeen counts.
    virtual void FollowFocusOf(WindowId window) { Q_UNUSED(window); }

    // Keyboard.
    virtual bool KeyDown(KeyRef key, KeyFlags flags) = 0;
    virtual bool KeyUp(KeyRef key, KeyFlags flags) = 0;
    // A character sent as itself, whatever the keyboard layout holds.
    virtual bool CharDown(char32_t c) = 0;
    virtual bool CharUp(char32_t c) = 0;
    // While on, the backend may queue key events and send them together: at FlushInput, when
    // batching is turned off, and before anything that waits for the display. Whoever turns it on
    // flushes before every pause, so that a key held for a while is down meanwhile.
    virtual void SetInputBatching(bool on) { Q_UNUSED(on); }
    virtual void FlushInput() {}
    // The waits the backend must make while it sends input (a key it must prepare waiting for
    // the target to catch up) go through `waiter`, so that they pump events and end on its stop
    // request; null: the backend waits on its own. The waiter must outlive its use here.
    virtual void SetInputWaiter(const Waiter* waiter) { Q_UNUSED(waiter); }
    // Why the last key or character the desktop was asked to send was not sent; empty when it
    // was, or when the backend cannot tell.
    virtual QString LastInputFailure() { return {}; }
    // How the current keyboard layout types `c`; nothing when it cannot. A character that only
    // another layout group has is answered with its key there, pressed in the current group:
    // what a program matches a Ctrl or Alt shortcut by.
    virtual std::optional<LayoutKeystroke> KeyForCharacter(char32_t c) = 0;
    virtual bool IsCapsLockOn() = 0;
    // Whether the key is held down at this moment, whoever pressed it.
    virtual bool IsKeyDown(Key key) = 0;
    // The characters about to be typed, in order: a backend that must prepare keys for them can
    // do it for many at once. Only a hint; nothing is typed.
    virtual void PrepareToType(const std::u32string& characters) { Q_UNUSED(characters); }
    // The key and button events this desktop has synthesized so far, every press and every
    // release one (a character that needs Shift counts the Shift too); nothing when the backend
    // does not count them. A Java monitor that counts input events is paced by this figure.
    virtual std::optional<quint64> InputEventsSent() { return std::nullopt; }
    // Whether the program of `window`, a Java window, has handled the input delivered to it:
    // the threads that handle its input all wait. Nothing when the backend cannot tell.
    virtual std::optional<bool> JavaInputHandled(WindowId window) {
        Q_UNUSED(window);
        return std::nullopt;
    }
    // The input sent so far is what the next JavaInputHandled questions about `window` ask
    // about: a backend that can see the program take its events in answers true only once it
    // has (threads that all wait may not have been handed the events yet).
    virtual void MarkJavaInput(WindowId window) { Q_UNUSED(window); }

    // Pointer, in screen coordinates.
    virtual bool MovePointer(QPoint at) = 0;
    virtual bool PointerButton(MouseButton button, bool down) = 0;
    virtual QPoint PointerPosition() = 0;
    // Confines the pointer to one point and hides it, until UnlockPointer.
    virtual bool LockPointer(QPoint at) = 0;
    virtual void UnlockPointer() = 0;

    virtual CursorShape CurrentCursorShape() = 0;

    // Keeps the screen saver and screen blanking from starting while suspended.
    virtual void SetScreenSaverSuspended(bool suspended) = 0;
    // Tells the system that the user is active, restarting its idle time.
    virtual void ResetScreenSaver() = 0;
};

} // namespace qv
