#pragma once

#include <QByteArray>
#include <array>
#include <atomic>
#include <xcb/xcb.h>

namespace qv::x11 {

// Keys and buttons this program holds down, released from a crash handler: a program that dies
// with a key down would leave it pressed in the server for every other program. The release goes
// out on a connection of its own that nothing else uses (no lock of xcb's can be held there when
// the handler runs), then the crash goes on as it would have. Only the first live object
// installs the handlers; what it cannot do in a crash it does not try.
class CrashRelease {
public:
    explicit CrashRelease(const QByteArray& display);
    ~CrashRelease();
    CrashRelease(const CrashRelease&) = delete;
    CrashRelease& operator=(const CrashRelease&) = delete;

    void KeyDown(xcb_keycode_t keycode) { Set(keys_, keycode, true); }
    void KeyUp(xcb_keycode_t keycode) { Set(keys_, keycode, false); }
    void ButtonDown(quint8 button) { Set(buttons_, button, true); }
    void ButtonUp(quint8 button) { Set(buttons_, button, false); }

    // Sends the releases now (what the crash handler does).
    void ReleaseHeld();

private:
    using Bits = std::array<std::atomic<quint32>, 8>;
    static void Set(Bits& bits, quint8 index, bool on);

    xcb_connection_t* connection_ = nullptr;
    bool installed_ = false;
    Bits keys_{};
    Bits buttons_{};
};

} // namespace qv::x11
