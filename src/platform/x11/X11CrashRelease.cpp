#include "platform/x11/X11CrashRelease.h"

#include <csignal>
#include <xcb/xtest.h>

namespace qv::x11 {

namespace {

constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

// The live object, for the handler: a signal handler can reach nothing else.
std::atomic<CrashRelease*> live{nullptr};

extern "C" void OnCrash(int signal) {
    if (CrashRelease* release = live.exchange(nullptr)) {
        release->ReleaseHeld();
    }
    // The handler was reset on entry: the signal now does what it would have done.
    ::raise(signal);
}

} // namespace

CrashRelease::CrashRelease(const QByteArray& display) {
    connection_ = xcb_connect(display.isEmpty() ? nullptr : display.constData(), nullptr);
    if (xcb_connection_has_error(connection_) != 0) {
        return;
    }
    // The extension's number is asked now: the handler must not wait for a reply.
    const xcb_query_extension_reply_t* xtest = xcb_get_extension_data(connection_, &xcb_test_id);
    if (xtest == nullptr || xtest->present == 0) {
        return;
    }
    CrashRelease* none = nullptr;
    if (!live.compare_exchange_strong(none, this)) {
        return;
    }
    installed_ = true;
    struct sigaction action {};
    action.sa_handler = OnCrash;
    sigemptyset(&action.sa_mask);
    action.sa_flags = static_cast<int>(SA_RESETHAND | SA_NODEFER);
    for (const int signal : kCrashSignals) {
        ::sigaction(signal, &action, nullptr);
    }
}

CrashRelease::~CrashRelease() {
    if (installed_) {
        CrashRelease* self = this;
        live.compare_exchange_strong(self, nullptr);
        struct sigaction action {};
        action.sa_handler = SIG_DFL;
        sigemptyset(&action.sa_mask);
        for (const int signal : kCrashSignals) {
            ::sigaction(signal, &action, nullptr);
        }
    }
    xcb_disconnect(connection_);
}

void CrashRelease::Set(Bits& bits, quint8 index, bool on) {
    const quint32 bit = 1u << (index % 32);
    if (on) {
        bits[index / 32].fetch_or(bit);
    } else {
        bits[index / 32].fetch_and(~bit);
    }
}

void CrashRelease::ReleaseHeld() {
    if (xcb_connection_has_error(connection_) != 0) {
        return;
    }
    for (int i = 0; i < 256; ++i) {
        const auto index = static_cast<quint8>(i);
        const quint32 bit = 1u << (i % 32);
        if ((buttons_[i / 32].load() & bit) != 0) {
            xcb_test_fake_input(connection_, XCB_BUTTON_RELEASE, index, XCB_CURRENT_TIME, XCB_NONE,
                                0, 0, 0);
        }
        if ((keys_[i / 32].load() & bit) != 0) {
            xcb_test_fake_input(connection_, XCB_KEY_RELEASE, index, XCB_CURRENT_TIME, XCB_NONE, 0,
                                0, 0);
        }
    }
    xcb_flush(connection_);
}

} // namespace qv::x11
