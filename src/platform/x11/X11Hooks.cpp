#include "platform/x11/X11Hooks.h"

#include "platform/x11/X11Connection.h"
#include "platform/x11/X11KeyTranslator.h"
#include "platform/x11/X11Keyboard.h"
#include "platform/x11/XcbXkb.h"

#include <QFile>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>
#include <xcb/xinput.h>

namespace qv {

namespace {

constexpr quint32 kDoubleClickMs = 500;
// How long key events are gathered before this thread handles them, when nothing counts them.
constexpr int kGatherMs = 5;

unsigned Bit(InputHooks::Hook hook) {
    return 1u << static_cast<unsigned>(hook);
}

} // namespace

X11Hooks::X11Hooks(QByteArray display, QObject* parent)
    : InputHooks(parent), display_(std::move(display)) {
    qRegisterMetaType<qv::RecordedKey>();
    qRegisterMetaType<qv::MouseMessage>();
}

X11Hooks::~X11Hooks() {
    if (thread_.joinable()) {
        const char stop = 'q';
        [[maybe_unused]] const ssize_t n = write(wake_[1], &stop, 1);
        thread_.join();
    }
    for (const int fd : wake_) {
        if (fd >= 0) {
            close(fd);
        }
    }
}

HookStartResult X11Hooks::Connect() {
    if (thread_.joinable()) {
        return {true, 0, {}};
    }
    conn_ = x11::Connection::Open(display_);
    if (!conn_) {
        return {false, 1, QStringLiteral("The X display cannot be opened.")};
    }
    const xcb_query_extension_reply_t* ext = xcb_get_extension_data(conn_->get(), &xcb_input_id);
    xcb_input_xi_query_version_reply_t* version =
        ext != nullptr && ext->present != 0
            ? xcb_input_xi_query_version_reply(
                  conn_->get(), xcb_input_xi_query_version(conn_->get(), 2, 2), nullptr)
            : nullptr;
    const bool xi2 = version != nullptr && version->major_version >= 2;
    std::free(version);
    if (!xi2) {
        conn_.reset();
        return {false, 2, QStringLiteral("The X server has no XInput 2 extension.")};
    }
    xinputOpcode_ = ext->major_opcode;
    struct {
        xcb_input_event_mask_t head;
        quint32 mask;
    } selection{{XCB_INPUT_DEVICE_ALL_MASTER, 1},
                XCB_INPUT_XI_EVENT_MASK_RAW_KEY_PRESS | XCB_INPUT_XI_EVENT_MASK_RAW_KEY_RELEASE |
                    XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS |
                    XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_RELEASE};
    xcb_generic_error_t* error = xcb_request_check(
        conn_->get(),
        xcb_input_xi_select_events_checked(conn_->get(), conn_->root(), 1, &selection.head));
    if (error != nullptr) {
        std::free(error);
        conn_.reset();
        return {false, 3, QStringLiteral("The X server refused the raw input events.")};
    }
    keyboard_ = std::make_unique<x11::Keyboard>(*conn_);
    translator_ = x11::KeyTranslator::Open(*conn_);
    watchDeliveries_ = SetDetectableAutoRepeat();
    if (pipe2(wake_, O_CLOEXEC) != 0) {
        translator_.reset();
        keyboard_.reset();
        conn_.reset();
        return {false, errno, QStringLiteral("No pipe for the hook thread.")};
    }
    thread_ = std::thread([this] { Run(); });
    return {true, 0, {}};
}

HookStartResult X11Hooks::Start(Hook hook) {
    const HookStartResult result = Connect();
    if (result.ok) {
        running_.fetch_or(Bit(hook));
    }
    return result;
}

void X11Hooks::Stop(Hook hook) {
    running_.fetch_and(~Bit(hook));
}

bool X11Hooks::IsRunning(Hook hook) const {
    return (running_.load() & Bit(hook)) != 0;
}

std::optional<bool> X11Hooks::IsKeyHeld(Key key) const {
    if (key != Key::Escape || !IsRunning(Hook::Esc)) {
        return std::nullopt;
    }
    return escHeld_.load();
}

void X11Hooks::Run() {
    pollfd fds[2] = {{xcb_get_file_descriptor(conn_->get()), POLLIN, 0}, {wake_[0], POLLIN, 0}};
    for (;;) {
        while (xcb_generic_event_t* event = xcb_poll_for_event(conn_->get())) {
            const auto type = event->response_type & 0x7f;
            if (type == XCB_GE_GENERIC) {
                const auto* ge = reinterpret_cast<xcb_ge_generic_event_t*>(event);
                if (ge->extension == xinputOpcode_) {
                    const auto* raw = reinterpret_cast<xcb_input_raw_key_press_event_t*>(event);
                    Handle(ge->event_type, raw->detail, raw->time, raw->full_sequence);
                }
            } else if (type == XCB_KEY_PRESS || type == XCB_KEY_RELEASE) {
                // A key event the server delivered to the watched Java focus window.
                const auto* key = reinterpret_cast<xcb_key_press_event_t*>(event);
                if (IsRunning(Hook::JavaMonitor) && key->event == watched_ &&
                    static_cast<qint32>(event->full_sequence - watchedFrom_) >= 0) {
                    emit javaEvent();
                }
            } else if (type == XCB_MAPPING_NOTIFY) {
                keyboard_->Reload();
                if (translator_) {
                    translator_->KeymapChanged();
                }
            } else if (translator_ && translator_->Handle(*event)) {
                // A connection that speaks the keyboard extension is not told of a new keyboard
                // through the core MappingNotify.
                keyboard_->Reload();
            }
            std::free(event);
        }
        if (xcb_connection_has_error(conn_->get()) != 0) {
            return;
        }
        fds[0].revents = 0;
        fds[1].revents = 0;
        if (poll(fds, 2, -1) < 0 && errno != EINTR) {
            return;
        }
        if ((fds[1].revents & POLLIN) != 0) {
            return;
        }
        // While a load types, keys arrive by the thousand a second: with only the Esc or the
        // recorder's hook running, they are gathered for a moment so that this thread wakes
        // once per burst, not once per key, and leaves the cores to the server and the target.
        // Esc is seen that moment later. Load Control's hooks count keys as they come.
        const unsigned countingHooks =
            Bit(Hook::KeyMonitor) | Bit(Hook::Mouse) | Bit(Hook::JavaMonitor);
        if ((fds[0].revents & POLLIN) != 0 && (running_.load() & countingHooks) == 0) {
            poll(&fds[1], 1, kGatherMs);
            if ((fds[1].revents & POLLIN) != 0) {
                return;
            }
        }
    }
}

quint32 X11Hooks::JavaFocus() {
    xcb_get_input_focus_reply_t* focus =
        xcb_get_input_focus_reply(conn_->get(), xcb_get_input_focus(conn_->get()), nullptr);
    const quint32 window = focus != nullptr ? focus->focus : 0;
    std::free(focus);
    if (window <= 1) {
        return 0;
    }
    if (window == javaFocus_) {
        return javaFocusIsJava_ ? window : 0;
    }
    // The focused window or one of its ancestors names its process.
    bool java = false;
    xcb_window_t w = window;
    for (int depth = 0; depth < 16 && w != XCB_NONE && w != conn_->root(); ++depth) {
        if (const auto pid = conn_->Cardinal(w, conn_->Atom("_NET_WM_PID"), XCB_ATOM_CARDINAL)) {
            QFile maps(QStringLiteral("/proc/%1/maps").arg(*pid));
            java = maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libawt_xawt");
            break;
        }
        xcb_query_tree_reply_t* tree =
            xcb_query_tree_reply(conn_->get(), xcb_query_tree(conn_->get(), w), nullptr);
        w = tree != nullptr ? tree->parent : XCB_NONE;
        std::free(tree);
    }
    javaFocus_ = window;
    javaFocusIsJava_ = java;
    return java ? window : 0;
}

// A raw event says that the server has taken the key, not that it went to the Java window: a
// grab of another client, or the focus moving on, sends it elsewhere. So key events count as
// Java events where this connection sees them delivered to the Java focus window (several
// clients may select key events on one window, without taking them from it). A raw event counts
// only when it came before that delivery could be seen: the first key to a new focus window,
// which starts the watch. Neither tells that Java has handled the event, which nothing on the
// server does: the load asks the desktop for that, and its quiet rule stays for a window that
// never takes its keys.
bool X11Hooks::CountRawKeyForJava(quint32 sequence) {
    const quint32 focus = JavaFocus();
    if (focus == 0) {
        return false;
    }
    if (!watchDeliveries_) {
        return true;
    }
    if (focus != watched_) {
        WatchDeliveries(focus);
        return true;
    }
    return static_cast<qint32>(sequence - watchedFrom_) < 0;
}

// Without it the server tells this connection of each synthetic key press as a release and a
// press, as it tells an auto-repeat to a client that cannot tell one (Java's own connection
// asks for the same): the deliveries would count each press twice.
bool X11Hooks::SetDetectableAutoRepeat() {
    xcb_connection_t* c = conn_->get();
    xcb_xkb_use_extension_reply_t* xkb = xcb_xkb_use_extension_reply(
        c, xcb_xkb_use_extension(c, XCB_XKB_MAJOR_VERSION, XCB_XKB_MINOR_VERSION), nullptr);
    const bool usable = xkb != nullptr && xkb->supported != 0;
    std::free(xkb);
    if (!usable) {
        return false;
    }
    constexpr quint32 kFlag = XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT;
    xcb_xkb_per_client_flags_reply_t* flags = xcb_xkb_per_client_flags_reply(
        c, xcb_xkb_per_client_flags(c, XCB_XKB_ID_USE_CORE_KBD, kFlag, kFlag, 0, 0, 0), nullptr);
    const bool set = flags != nullptr && (flags->value & kFlag) != 0;
    std::free(flags);
    return set;
}

void X11Hooks::WatchDeliveries(quint32 window) {
    if (watched_ != 0) {
        const quint32 none = 0;
        xcb_change_window_attributes(conn_->get(), watched_, XCB_CW_EVENT_MASK, &none);
    }
    const quint32 mask = XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_KEY_RELEASE;
    watchedFrom_ =
        xcb_change_window_attributes(conn_->get(), window, XCB_CW_EVENT_MASK, &mask).sequence;
    xcb_flush(conn_->get());
    watched_ = window;
}

void X11Hooks::Handle(int type, quint32 detail, quint32 time, quint32 sequence) {
    const unsigned running = running_.load();
    const auto on = [running](Hook h) {
        return (running & Bit(h)) != 0;
    };
    const bool keyPress = type == XCB_INPUT_RAW_KEY_PRESS;
    const bool keyRelease = type == XCB_INPUT_RAW_KEY_RELEASE;
    const bool buttonPress = type == XCB_INPUT_RAW_BUTTON_PRESS;
    const bool buttonRelease = type == XCB_INPUT_RAW_BUTTON_RELEASE;

    if (keyPress || keyRelease) {
        const auto keycode = static_cast<xcb_keycode_t>(detail);
        const Key key = keyboard_->KeyOf(keycode);
        quint32& word = pressedKeys_[keycode / 32];
        const quint32 bit = 1u << (keycode % 32);
        const bool repeat = keyPress && (word & bit) != 0;
        word = keyPress ? (word | bit) : (word & ~bit);
        if (key == Key::Escape) {
            escHeld_ = keyPress;
        }
        if (on(Hook::Esc) && keyPress && !repeat && key == Key::Escape) {
            emit escPressed();
        }
        if (on(Hook::KeyMonitor)) {
            keyPress ? emit keyPressed() : emit keyReleased();
        }
        if (on(Hook::RecorderKeys)) {
            RecordedKey recorded;
            recorded.press = keyPress;
            recorded.key = key;
            recorded.nativeCode = keycode;
            recorded.text = translator_ ? translator_->TextOf(keycode)
                                        : keyboard_->TextOf(keycode, shiftDown_ > 0);
            recorded.autoRepeat = repeat;
            emit recorderKey(recorded);
        }
        if (key == Key::LeftShift || key == Key::RightShift) {
            shiftDown_ = std::max(0, shiftDown_ + (keyPress ? (repeat ? 0 : 1) : -1));
        }
        if (on(Hook::JavaMonitor) && CountRawKeyForJava(sequence)) {
            emit javaEvent();
        }
    } else if (buttonPress || buttonRelease) {
        std::optional<MouseMessage> message;
        if (detail == 1) {
            if (buttonPress) {
                const bool twice = leftPressed_ && time - lastLeftPress_ <= kDoubleClickMs;
                message = twice ? MouseMessage::LeftDoubleClick : MouseMessage::LeftDown;
                leftPressed_ = !twice;
                lastLeftPress_ = time;
            } else {
                message = MouseMessage::LeftUp;
            }
        } else if (detail == 3) {
            message = buttonPress ? MouseMessage::RightDown : MouseMessage::RightUp;
        } else if (detail == 2) {
            message = buttonPress ? MouseMessage::MiddleDown : MouseMessage::MiddleUp;
        }
        // Wheel buttons (4 to 7) are no clicks.
        if (message && on(Hook::Mouse)) {
            emit mouseEvent(*message);
        }
        // Button presses can be selected by one client only (the Java program itself): a click
        // counts while a Java window has the focus.
        if (on(Hook::JavaMonitor) && JavaFocus() != 0) {
            emit javaEvent();
        }
    }
}

} // namespace qv
