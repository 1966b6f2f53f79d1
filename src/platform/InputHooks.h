#pragma once

#include "platform/Key.h"

#include <QObject>
#include <QString>
#include <optional>

namespace qv {

// Mouse events as the mouse hook numbers them (client and non-client area).
enum class MouseMessage : int {
    NcLeftDown = 161,
    NcLeftUp = 162,
    NcLeftDoubleClick = 163,
    NcRightDown = 164,
    NcRightUp = 165,
    LeftDown = 513,
    LeftUp = 514,
    LeftDoubleClick = 515,
    RightDown = 516,
    RightUp = 517,
    MiddleDown = 519,
    MiddleUp = 520,
};

// A key press or release seen by the recorder's key hook.
struct RecordedKey {
    bool press = true;
    Key key = Key::None;
    // The backend's code of the physical key (the scan code).
    quint32 nativeCode = 0;
    // The text the key produces with the modifiers held at the time (may be empty).
    QString text;
    bool autoRepeat = false;
};

struct HookStartResult {
    bool ok = false;
    int errorCode = 0;
    QString errorText;
};

// System-wide input hooks. Each started hook reports what it sees through its signal, delivered
// on the thread this object lives on (the GUI thread), whatever thread the backend reads on.
class InputHooks : public QObject {
    Q_OBJECT
public:
    enum class Hook { Esc, KeyMonitor, Mouse, JavaMonitor, RecorderKeys };

    using QObject::QObject;

    // What one javaEvent stands for. NotationFigures: the figures of the keystroke notation
    // (a typed character 3, a Tab 4, a left click 11...), as the key sender and the load add
    // them up. InputEvents: one key or button press or release of the desktop's synthetic input
    // that reached the Java window, counted against Desktop::InputEventsSent.
    enum class JavaEventUnit { NotationFigures, InputEvents };

    virtual HookStartResult Start(Hook hook) = 0;
    virtual void Stop(Hook hook) = 0;
    virtual bool IsRunning(Hook hook) const = 0;
    virtual JavaEventUnit javaEventUnit() const { return JavaEventUnit::NotationFigures; }
    // Whether the key is held, as far as the running hooks have seen its presses and releases;
    // nothing when they cannot tell (the caller then asks the desktop).
    virtual std::optional<bool> IsKeyHeld(Key key) const {
        Q_UNUSED(key);
        return std::nullopt;
    }

signals:
    // The user pressed Esc anywhere (the key still reaches its window).
    void escPressed();
    // One per key press and one per key release anywhere.
    void keyPressed();
    void keyReleased();
    // One per mouse button press or release.
    void mouseEvent(qv::MouseMessage message);
    // One per input event that reached a Java window, in the units javaEventUnit names.
    void javaEvent();
    // The recorder's key hook.
    void recorderKey(const qv::RecordedKey& key);
};

// The message shown when the Esc hook does not start.
QString EscHookFailureMessage(const HookStartResult& result);

} // namespace qv

Q_DECLARE_METATYPE(qv::RecordedKey)
