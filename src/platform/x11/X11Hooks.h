#pragma once

#include "platform/InputHooks.h"

#include <QByteArray>
#include <atomic>
#include <memory>
#include <thread>

namespace qv {

namespace x11 {
class Connection;
class Keyboard;
class KeyTranslator;
} // namespace x11

// The hooks of an X server: XInput2 raw key and button events of the root window, read on a
// connection and thread of their own (they do not take the input from its window, and unlike
// XRecord they arrive complete in bursts of thousands). The signals reach this object's thread
// queued.
//
// The Java monitor counts input events, not the notation's figures: one per key press or
// release delivered to the Java focus window, and one per button press or release while a Java
// window has the focus.
class X11Hooks final : public InputHooks {
    Q_OBJECT
public:
    // `display` empty: $DISPLAY.
    explicit X11Hooks(QByteArray display = QByteArray(), QObject* parent = nullptr);
    ~X11Hooks() override;

    HookStartResult Start(Hook hook) override;
    void Stop(Hook hook) override;
    bool IsRunning(Hook hook) const override;
    // Esc only, while the Esc hook runs: answered from the raw events, without asking the server.
    std::optional<bool> IsKeyHeld(Key key) const override;
    JavaEventUnit javaEventUnit() const override { return JavaEventUnit::InputEvents; }

private:
    HookStartResult Connect();
    void Run();
    void Handle(int type, quint32 detail, quint32 time, quint32 sequence);
    // The window with the input focus when it belongs to a Java program, else 0.
    quint32 JavaFocus();
    // Whether a raw key event that `sequence` stamps is a Java event this connection will not
    // also see delivered; moves the delivery watch to a new Java focus window.
    bool CountRawKeyForJava(quint32 sequence);
    void WatchDeliveries(quint32 window);
    bool SetDetectableAutoRepeat();

    QByteArray display_;
    std::unique_ptr<x11::Connection> conn_;
    std::unique_ptr<x11::Keyboard> keyboard_;
    // The recorder's texts; null when the server's keyboard cannot be followed, and then the
    // texts come from the core mapping with Shift alone. Made before the reader thread starts
    // and used only on it.
    std::unique_ptr<x11::KeyTranslator> translator_;
    std::thread thread_;
    int wake_[2] = {-1, -1};
    std::atomic<unsigned> running_{0};
    std::atomic<bool> escHeld_{false};
    quint8 xinputOpcode_ = 0;
    // Reader-thread state.
    quint32 lastLeftPress_ = 0;
    bool leftPressed_ = false;
    quint32 pressedKeys_[8] = {};
    int shiftDown_ = 0; // for texts from the core mapping
    quint32 javaFocus_ = 0;
    bool javaFocusIsJava_ = false;
    // The Java focus window whose key events this connection receives, and the sequence number
    // of the request that asked for them: events stamped earlier were not delivered here.
    quint32 watched_ = 0;
    quint32 watchedFrom_ = 0;
    // Deliveries count only where the server reports each key event once; else the raw events
    // count while a Java window has the focus.
    bool watchDeliveries_ = false;
};

} // namespace qv
