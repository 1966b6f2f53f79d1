#include "platform/x11/X11Desktop.h"

#include "platform/Waiter.h"
#include "platform/x11/XcbReply.h"
#include "platform/x11/XcbXkb.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QThread>
#include <algorithm>
#include <cstdlib>
#include <unistd.h>
#include <xcb/screensaver.h>
#include <xcb/xtest.h>

namespace qv {

namespace {

using x11::Reply;

constexpr quint32 kNormalState = 1;
constexpr quint32 kIconicState = 3;
constexpr int kFocusWaitMs = 1000;
constexpr int kFocusAttempts = 3;
constexpr int kFocusSettleMs = 40;
constexpr int kPingTimeoutMs = 2000;
// How long a Java program's toolkit thread must sleep on end where the kernel does not tell
// what it waits for; the longest a rebinding waits for them; the rest that stands in when
// they cannot be read.
constexpr qint64 kJavaStableMs = 20;
constexpr qint64 kJavaCatchUpMs = 30000;
constexpr qint64 kJavaUnknownRestMs = 250;
constexpr qsizetype kMaxTitle = 259;
// How long a Caps Lock state read with the focus serves the characters typed after it.
constexpr qint64 kCapsLockWithFocusMs = 50;

QString TrimTitle(QString title) {
    title.truncate(kMaxTitle);
    qsizetype start = 0;
    qsizetype end = title.size();
    while (start < end && title[start].unicode() <= 0x20) {
        ++start;
    }
    while (end > start && title[end - 1].unicode() <= 0x20) {
        --end;
    }
    return title.mid(start, end - start);
}

} // namespace

std::unique_ptr<X11Desktop> X11Desktop::Open(const QByteArray& display) {
    auto connection = x11::Connection::Open(display);
    if (!connection) {
        return nullptr;
    }
    return std::unique_ptr<X11Desktop>(new X11Desktop(std::move(connection), display));
}

std::unique_ptr<X11Desktop> X11Desktop::OnQtConnection() {
    const auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (app == nullptr) {
        return nullptr;
    }
    const auto* x11 = app->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 == nullptr) {
        return nullptr;
    }
    auto connection = x11::Connection::Borrow(x11->connection(), 0);
    if (!connection) {
        return nullptr;
    }
    return std::unique_ptr<X11Desktop>(new X11Desktop(std::move(connection), QByteArray()));
}

X11Desktop::X11Desktop(std::unique_ptr<x11::Connection> connection, const QByteArray& display)
    : conn_(std::move(connection)), watch_(x11::Connection::Open(display)), display_(display),
      crashRelease_(display), keyboard_(*conn_), cursors_(*conn_) {
    keyboard_.SetCrashRelease(&crashRelease_);
    if (watch_) {
        // Ping answers go to the root window, with the substructure mask (as EWMH says) or the
        // structure mask (as Qt sends them).
        const quint32 mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(watch_->get(), watch_->root(), XCB_CW_EVENT_MASK, &mask);
        watch_->Flush();
    }
    keyboard_.SetCatchUp([this] { return TargetCaughtUp(); });
    keyboard_.SetRest([this](qint64 ms) { return Rest(ms); });
    keyboard_.SetBindObserver([this] {
        if (typingTargetStale_) {
            typingTarget_ = ForegroundWindow();
            typingTargetStale_ = false;
        }
    });
    ReadKeyboardState();
}

bool X11Desktop::Rest(qint64 ms) {
    if (inputWaiter_ != nullptr) {
        return inputWaiter_->Wait(ms);
    }
    QThread::msleep(static_cast<unsigned long>(std::max<qint64>(ms, 0)));
    return true;
}

x11::Keyboard::CatchUp X11Desktop::TargetCaughtUp() {
    using CatchUp = x11::Keyboard::CatchUp;
    // The window the spare keycodes were last bound for, which has their presses (the
    // foreground may have moved since: our own window after a load, at exit).
    const auto target =
        static_cast<xcb_window_t>(typingTarget_ != 0 ? typingTarget_ : ForegroundWindow());
    if (target == XCB_NONE) {
        return CatchUp::Unconfirmed;
    }
    if (IsJavaWindow(target)) {
        return JavaCaughtUp(target);
    }
    return PingForeground(target) ? CatchUp::Confirmed : CatchUp::Unconfirmed;
}

// Java does not answer pings. Its toolkit thread reads the display's events and turns key
// presses into characters; it waits for new events again only once it has handled every event
// it was sent. Another of its threads may read events off the connection into the toolkit's
// queue while the toolkit thread waits, where they stay until it wakes: a property changed on the
// window wakes it. So the proof is the toolkit thread going back to its wait for events after the
// keys and the wake-up were in its hands (two round trips: the server has handled the keys, then
// passed every event of that on). Its wait for the reply to a request of its own (it fetches the
// new keymap that way) looks the same from outside but for the descriptors polled; where those
// cannot be read, a sleep that lasts tells the two apart.
x11::Keyboard::CatchUp X11Desktop::JavaCaughtUp(xcb_window_t target) {
    using CatchUp = x11::Keyboard::CatchUp;
    const qint64 pid = WindowProcess(target);
    // Read before the wake-up: a thread asleep now wakes for it and sleeps again, one awake now
    // sleeps again later; read after, the thread may already be back asleep, and stay so.
    const std::optional<x11::JavaThreads::Toolkit> before = javaThreads_.ToolkitOf(pid);
    WakeJavaToolkit(target);
    if (!before) {
        // No toolkit thread to be read (another host, another user): a long rest.
        return Rest(kJavaUnknownRestMs) ? CatchUp::Unconfirmed : CatchUp::Stopped;
    }
    QElapsedTimer timer;
    timer.start();
    qint64 stableSince = -1;
    quint64 stableSleeps = 0;
    while (timer.elapsed() < kJavaCatchUpMs) {
        const std::optional<x11::JavaThreads::Toolkit> now = javaThreads_.ToolkitOf(pid);
        if (!now) {
            return Rest(kJavaUnknownRestMs) ? CatchUp::Unconfirmed : CatchUp::Stopped;
        }
        const bool slept = now->sleeps > before->sleeps && now->sleeping && now->polls != false;
        if (slept && now->waitsForEvents == true) {
            return CatchUp::Confirmed;
        }
        if (slept && !now->waitsForEvents && javaThreads_.Idle(pid) == true) {
            if (stableSince < 0 || stableSleeps != now->sleeps) {
                stableSince = timer.elapsed();
                stableSleeps = now->sleeps;
            } else if (timer.elapsed() - stableSince >= kJavaStableMs) {
                return CatchUp::Confirmed;
            }
        } else {
            stableSince = -1;
        }
        if (!Rest(1)) {
            return CatchUp::Stopped;
        }
    }
    return CatchUp::Failed;
}

void X11Desktop::WakeJavaToolkit(xcb_window_t target) {
    const quint32 mark = ++inputMarks_;
    xcb_change_property(conn_->get(), XCB_PROP_MODE_REPLACE, target,
                        conn_->Atom("_QUORVANE_INPUT_MARK"), XCB_ATOM_CARDINAL, 32, 1, &mark);
    conn_->Sync();
    conn_->Sync();
}

void X11Desktop::SetInputWaiter(const Waiter* waiter) {
    inputWaiter_ = waiter;
}

QString X11Desktop::LastInputFailure() {
    return keyboard_.lastFailure();
}

void X11Desktop::ReadKeyboardState() {
    if (!keyboard_.usesXkb()) {
        return;
    }
    const Reply<xcb_xkb_get_state_reply_t> state(xcb_xkb_get_state_reply(
        conn_->get(), xcb_xkb_get_state(conn_->get(), XCB_XKB_ID_USE_CORE_KBD), nullptr));
    if (state) {
        keyboard_.SetGroup(state->group);
    }
}

bool X11Desktop::PingForeground(xcb_window_t target) {
    const xcb_atom_t ping = conn_->Atom("_NET_WM_PING");
    if (!watch_ || !HasProtocol(target, ping)) {
        return false;
    }
    watch_->DrainEvents();
    const quint32 serial = ++pingSerial_;
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = target;
    event.type = conn_->Atom("WM_PROTOCOLS");
    event.data.data32[0] = ping;
    event.data.data32[1] = serial;
    event.data.data32[2] = target;
    // Sent on the connection that sent the keys: the target answers after handling them.
    xcb_send_event(conn_->get(), 0, target, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char*>(&event));
    conn_->Flush();
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < kPingTimeoutMs) {
        while (xcb_generic_event_t* e = xcb_poll_for_event(watch_->get())) {
            watch_->Note(*e);
            bool answered = false;
            if ((e->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
                const auto* m = reinterpret_cast<xcb_client_message_event_t*>(e);
                answered = m->format == 32 && m->data.data32[0] == ping &&
                           m->data.data32[1] == serial && m->data.data32[2] == target;
            }
            std::free(e);
            if (answered) {
                return true;
            }
        }
        QThread::usleep(200);
    }
    return false;
}

X11Desktop::~X11Desktop() {
    // Keys still down go up and the spare keycodes are emptied while the target can still be
    // asked whether it has read them.
    for (size_t button = 1; button < buttonsDown_.size(); ++button) {
        if (buttonsDown_[button]) {
            xcb_test_fake_input(conn_->get(), XCB_BUTTON_RELEASE, static_cast<uint8_t>(button),
                                XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        }
    }
    keyboard_.Close();
    UnlockPointer();
}

bool X11Desktop::HasWindowManager() {
    const xcb_atom_t check = conn_->Atom("_NET_SUPPORTING_WM_CHECK");
    const auto wm = conn_->Cardinal(conn_->root(), check, XCB_ATOM_WINDOW);
    // A window manager that died leaves the root's property behind, but not its check window.
    return wm && *wm != 0 && conn_->Cardinal(*wm, check, XCB_ATOM_WINDOW) == wm;
}

std::vector<xcb_window_t> X11Desktop::ClientWindows() {
    conn_->DrainEvents();
    std::vector<xcb_window_t> windows;
    if (HasWindowManager()) {
        windows = conn_->Property32(conn_->root(), conn_->Atom("_NET_CLIENT_LIST_STACKING"),
                                    XCB_ATOM_WINDOW);
        std::reverse(windows.begin(), windows.end());
        return windows;
    }
    const Reply<xcb_query_tree_reply_t> tree(
        xcb_query_tree_reply(conn_->get(), xcb_query_tree(conn_->get(), conn_->root()), nullptr));
    if (!tree) {
        return windows;
    }
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    const int count = xcb_query_tree_children_length(tree.get());
    std::vector<xcb_get_window_attributes_cookie_t> cookies;
    for (int i = 0; i < count; ++i) {
        cookies.push_back(xcb_get_window_attributes(conn_->get(), children[i]));
    }
    // The tree lists the bottom first.
    for (int i = count - 1; i >= 0; --i) {
        const Reply<xcb_get_window_attributes_reply_t> attributes(xcb_get_window_attributes_reply(
            conn_->get(), cookies[static_cast<size_t>(i)], nullptr));
        if (attributes && attributes->override_redirect == 0 &&
            attributes->_class == XCB_WINDOW_CLASS_INPUT_OUTPUT) {
            windows.push_back(children[i]);
        }
    }
    return windows;
}

QString X11Desktop::Title(xcb_window_t window) {
    if (const auto name =
            conn_->Property(window, conn_->Atom("_NET_WM_NAME"), conn_->Atom("UTF8_STRING"))) {
        return TrimTitle(QString::fromUtf8(*name));
    }
    if (const auto name = conn_->Property(window, XCB_ATOM_WM_NAME)) {
        return TrimTitle(QString::fromLatin1(*name));
    }
    return {};
}

quint32 X11Desktop::IcccmState(xcb_window_t window) {
    const xcb_atom_t wmState = conn_->Atom("WM_STATE");
    return conn_->Cardinal(window, wmState, wmState).value_or(0);
}

void X11Desktop::SetIcccmState(xcb_window_t window, quint32 state) {
    const xcb_atom_t wmState = conn_->Atom("WM_STATE");
    const quint32 data[2] = {state, XCB_NONE};
    xcb_change_property(conn_->get(), XCB_PROP_MODE_REPLACE, window, wmState, wmState, 32, 2, data);
}

bool X11Desktop::WindowStateHas(xcb_window_t window, xcb_atom_t state) {
    const auto states = conn_->Property32(window, conn_->Atom("_NET_WM_STATE"), XCB_ATOM_ATOM);
    return std::find(states.begin(), states.end(), state) != states.end();
}

bool X11Desktop::HasProtocol(xcb_window_t window, xcb_atom_t protocol) {
    const auto protocols = conn_->Property32(window, conn_->Atom("WM_PROTOCOLS"), XCB_ATOM_ATOM);
    return std::find(protocols.begin(), protocols.end(), protocol) != protocols.end();
}

QList<WindowInfo> X11Desktop::TopLevelWindows() {
    QList<WindowInfo> list;
    const auto ownPid = static_cast<quint32>(getpid());
    for (const xcb_window_t w : ClientWindows()) {
        const Reply<xcb_get_window_attributes_reply_t> attributes(xcb_get_window_attributes_reply(
            conn_->get(), xcb_get_window_attributes(conn_->get(), w), nullptr));
        if (!attributes) {
            continue; // gone meanwhile
        }
        WindowInfo info;
        info.id = w;
        info.title = Title(w);
        if (const auto cls = conn_->Property(w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING)) {
            const QList<QByteArray> parts = cls->split('\0');
            info.className = QString::fromLatin1(parts.value(1));
        }
        info.visible = attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        info.minimized =
            IcccmState(w) == kIconicState || WindowStateHas(w, conn_->Atom("_NET_WM_STATE_HIDDEN"));
        info.ownProcess =
            conn_->Cardinal(w, conn_->Atom("_NET_WM_PID"), XCB_ATOM_CARDINAL) == ownPid;
        list.append(info);
    }
    return list;
}

xcb_window_t X11Desktop::FocusedWindow() {
    const Reply<xcb_get_input_focus_reply_t> focus(
        xcb_get_input_focus_reply(conn_->get(), xcb_get_input_focus(conn_->get()), nullptr));
    if (!focus || focus->focus == XCB_NONE || focus->focus == XCB_INPUT_FOCUS_POINTER_ROOT) {
        return XCB_NONE;
    }
    return focus->focus;
}

bool X11Desktop::IsAncestorOrSelf(xcb_window_t ancestor, xcb_window_t window) {
    for (int depth = 0; window != XCB_NONE && depth < 64; ++depth) {
        if (window == ancestor) {
            return true;
        }
        if (window == conn_->root()) {
            return false;
        }
        const Reply<xcb_query_tree_reply_t> tree(
            xcb_query_tree_reply(conn_->get(), xcb_query_tree(conn_->get(), window), nullptr));
        if (!tree) {
            return false;
        }
        window = tree->parent;
    }
    return false;
}

xcb_window_t X11Desktop::TopLevelOf(xcb_window_t window) {
    for (const xcb_window_t client : ClientWindows()) {
        if (IsAncestorOrSelf(client, window)) {
            return client;
        }
    }
    return XCB_NONE;
}

WindowId X11Desktop::ForegroundWindow() {
    if (HasWindowManager()) {
        // While a window manager moves the focus it may clear _NET_ACTIVE_WINDOW for a moment;
        // the input focus then still tells where keys go.
        const WindowId active =
            conn_->Cardinal(conn_->root(), conn_->Atom("_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW)
                .value_or(0);
        if (active != 0) {
            return active;
        }
    }
    const xcb_window_t focus = FocusedWindow();
    return focus == XCB_NONE ? 0 : TopLevelOf(focus);
}

bool X11Desktop::IsMinimized(WindowId window) {
    const auto w = static_cast<xcb_window_t>(window);
    return IcccmState(w) == kIconicState || WindowStateHas(w, conn_->Atom("_NET_WM_STATE_HIDDEN"));
}

bool X11Desktop::RestoreWindow(WindowId window) {
    const auto w = static_cast<xcb_window_t>(window);
    if (HasWindowManager()) {
        xcb_map_window(conn_->get(), w);
        conn_->SendRootMessage(w, conn_->Atom("_NET_ACTIVE_WINDOW"), 2, XCB_CURRENT_TIME);
    } else {
        SetIcccmState(w, kNormalState);
        xcb_map_window(conn_->get(), w);
    }
    conn_->Flush();
    return true;
}

bool X11Desktop::MaximizeWindow(WindowId window) {
    const auto w = static_cast<xcb_window_t>(window);
    if (HasWindowManager()) {
        conn_->SendRootMessage(w, conn_->Atom("_NET_WM_STATE"), 1,
                               conn_->Atom("_NET_WM_STATE_MAXIMIZED_VERT"),
                               conn_->Atom("_NET_WM_STATE_MAXIMIZED_HORZ"), 2);
    } else {
        SetIcccmState(w, kNormalState);
        xcb_map_window(conn_->get(), w);
        const quint32 geometry[4] = {0, 0, conn_->screen().width_in_pixels,
                                     conn_->screen().height_in_pixels};
        xcb_configure_window(conn_->get(), w,
                             XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                                 XCB_CONFIG_WINDOW_HEIGHT,
                             geometry);
    }
    conn_->Flush();
    return true;
}

bool X11Desktop::MinimizeWindow(WindowId window) {
    const auto w = static_cast<xcb_window_t>(window);
    if (HasWindowManager()) {
        conn_->SendRootMessage(w, conn_->Atom("WM_CHANGE_STATE"), kIconicState);
    } else {
        // Without a window manager nobody else records the state.
        SetIcccmState(w, kIconicState);
        xcb_unmap_window(conn_->get(), w);
    }
    conn_->Flush();
    return true;
}

bool X11Desktop::CloseWindow(WindowId window) {
    const auto w = static_cast<xcb_window_t>(window);
    if (HasProtocol(w, conn_->Atom("WM_DELETE_WINDOW"))) {
        conn_->SendProtocolMessage(w, conn_->Atom("WM_DELETE_WINDOW"));
    } else if (HasWindowManager()) {
        conn_->SendRootMessage(w, conn_->Atom("_NET_CLOSE_WINDOW"), XCB_CURRENT_TIME, 2);
    } else {
        return false;
    }
    conn_->Flush();
    return true;
}

bool X11Desktop::WaitForFocus(xcb_window_t window, int timeoutMs) {
    QElapsedTimer timer;
    timer.start();
    const bool wm = HasWindowManager();
    for (;;) {
        const xcb_window_t focus = FocusedWindow();
        // The focus may sit on a child (a Java frame's focus proxy, an embedded widget).
        if (focus != XCB_NONE && IsAncestorOrSelf(window, focus)) {
            return !wm || ForegroundWindow() == window;
        }
        if (timer.elapsed() >= timeoutMs) {
            return false;
        }
        QThread::msleep(2);
    }
}

bool X11Desktop::SetForegroundWindow(WindowId window) {
    const auto w = static_cast<xcb_window_t>(window);
    // A window manager busy with another window (one just mapped, a focus fallback) may let
    // that window take the focus after ours: ask again while the focus is elsewhere.
    for (int attempt = 0; attempt < kFocusAttempts; ++attempt) {
        if (HasWindowManager()) {
            conn_->SendRootMessage(w, conn_->Atom("_NET_ACTIVE_WINDOW"), 2, XCB_CURRENT_TIME);
        } else {
            // Without a window manager _NET_ACTIVE_WINDOW is ignored: raise and focus directly,
            // and let a window that takes the focus itself (WM_TAKE_FOCUS) place it.
            const quint32 above = XCB_STACK_MODE_ABOVE;
            xcb_configure_window(conn_->get(), w, XCB_CONFIG_WINDOW_STACK_MODE, &above);
            xcb_set_input_focus(conn_->get(), XCB_INPUT_FOCUS_PARENT, w, XCB_CURRENT_TIME);
            if (HasProtocol(w, conn_->Atom("WM_TAKE_FOCUS"))) {
                conn_->SendProtocolMessage(w, conn_->Atom("WM_TAKE_FOCUS"));
            }
        }
        conn_->Flush();
        // The focus must also stay: a window manager's late focus fallback can still move it.
        if (WaitForFocus(w, kFocusWaitMs)) {
            QThread::msleep(kFocusSettleMs);
            if (WaitForFocus(w, 0)) {
                return true;
            }
        }
    }
    return false;
}

void X11Desktop::RaiseWindow(WindowId window) {
    const auto w = static_cast<xcb_window_t>(window);
    const quint32 above = XCB_STACK_MODE_ABOVE;
    xcb_configure_window(conn_->get(), w, XCB_CONFIG_WINDOW_STACK_MODE, &above);
    xcb_map_window(conn_->get(), w);
    conn_->Flush();
}

bool X11Desktop::IsJavaWindow(WindowId window) {
    const auto w = static_cast<xcb_window_t>(window);
    // A frame of the AWT toolkit: its process has the toolkit loaded.
    if (const auto pid = conn_->Cardinal(w, conn_->Atom("_NET_WM_PID"), XCB_ATOM_CARDINAL)) {
        auto it = javaProcesses_.find(*pid);
        if (it == javaProcesses_.end()) {
            QFile maps(QStringLiteral("/proc/%1/maps").arg(*pid));
            const bool java =
                maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libawt_xawt");
            it = javaProcesses_.insert(*pid, java);
        }
        if (*it) {
            return true;
        }
    }
    // Without a process to look at (another host), the toolkit's window class and its focus
    // proxy child mark the frame.
    const auto cls = conn_->Property(w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING);
    if (!cls || !cls->split('\0').value(1).startsWith("sun-awt-X11-")) {
        return false;
    }
    const Reply<xcb_query_tree_reply_t> tree(
        xcb_query_tree_reply(conn_->get(), xcb_query_tree(conn_->get(), w), nullptr));
    return tree && xcb_query_tree_children_length(tree.get()) > 0;
}

x11::Connection* X11Desktop::FocusConnection() {
    if (!focusTried_) {
        focusTried_ = true;
        focus_ = x11::Connection::Open(display_);
        if (focus_) {
            // A window manager announces every activation on the root window.
            activeWindowAtom_ = focus_->Atom("_NET_ACTIVE_WINDOW");
            const quint32 mask = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_FOCUS_CHANGE;
            xcb_change_window_attributes(focus_->get(), focus_->root(), XCB_CW_EVENT_MASK, &mask);
            focus_->Flush();
        }
    }
    return focus_.get();
}

quint64 X11Desktop::InputFocusToken() {
    x11::Connection* c = FocusConnection();
    if (c == nullptr) {
        return ForegroundWindow();
    }
    // The Caps Lock state for the characters typed next shares the round trip.
    const xcb_get_input_focus_cookie_t focusCookie = xcb_get_input_focus(c->get());
    const xcb_query_pointer_cookie_t pointerCookie = xcb_query_pointer(c->get(), c->root());
    const Reply<xcb_get_input_focus_reply_t> focus(
        xcb_get_input_focus_reply(c->get(), focusCookie, nullptr));
    const Reply<xcb_query_pointer_reply_t> pointer(
        xcb_query_pointer_reply(c->get(), pointerCookie, nullptr));
    capsLockWithFocus_.reset();
    if (pointer && !capsLockKeySent_) {
        capsLockWithFocus_ = (pointer->mask & XCB_MOD_MASK_LOCK) != 0;
        capsLockWithFocusAge_.start();
    }
    // None and PointerRoot (0 and 1) are no window.
    return focus && focus->focus > XCB_INPUT_FOCUS_POINTER_ROOT ? focus->focus : 0;
}

WindowId X11Desktop::WindowOfInputFocus(quint64 token) {
    if (token == 0) {
        return 0;
    }
    const std::vector<xcb_window_t> clients = ClientWindows();
    // From the focus up: the first client window on the way holds it (a manager's frame and
    // the root do not count).
    auto window = static_cast<xcb_window_t>(token);
    for (int depth = 0; window != XCB_NONE && window != conn_->root() && depth < 64; ++depth) {
        if (std::find(clients.begin(), clients.end(), window) != clients.end()) {
            return window;
        }
        const Reply<xcb_query_tree_reply_t> tree(
            xcb_query_tree_reply(conn_->get(), xcb_query_tree(conn_->get(), window), nullptr));
        if (!tree) {
            return 0;
        }
        window = tree->parent;
    }
    return 0;
}

quint64 X11Desktop::FocusChangesSeen() {
    x11::Connection* c = FocusConnection();
    if (c == nullptr) {
        return 0;
    }
    // Reads what has arrived, without a round trip.
    while (xcb_generic_event_t* e = xcb_poll_for_event(c->get())) {
        const quint8 type = e->response_type & 0x7f;
        if (type == XCB_FOCUS_IN || type == XCB_FOCUS_OUT) {
            ++focusChanges_;
        } else if (type == XCB_PROPERTY_NOTIFY &&
                   reinterpret_cast<xcb_property_notify_event_t*>(e)->atom == activeWindowAtom_) {
            ++focusChanges_;
        }
        std::free(e);
    }
    return focusChanges_;
}

void X11Desktop::FollowFocusOf(WindowId window) {
    x11::Connection* c = FocusConnection();
    if (c == nullptr || window == 0) {
        return;
    }
    // The focus leaving any window inside it is reported on it too (the virtual details).
    const quint32 mask = XCB_EVENT_MASK_FOCUS_CHANGE;
    xcb_change_window_attributes(c->get(), static_cast<xcb_window_t>(window), XCB_CW_EVENT_MASK,
                                 &mask);
    c->Flush();
}

qint64 X11Desktop::WindowProcess(WindowId window) {
    // Our window ids are the clients' own windows (never a manager's frame), which carry it.
    return conn_
        ->Cardinal(static_cast<xcb_window_t>(window), conn_->Atom("_NET_WM_PID"), XCB_ATOM_CARDINAL)
        .value_or(0);
}

qint64 X11Desktop::JavaProcessOf(WindowId window) {
    // Asked between cells, often: the window's process is looked up once.
    if (window != javaThreadsWindow_) {
        javaThreadsWindow_ = window;
        javaThreadsPid_ = window != 0 && IsJavaWindow(window) ? WindowProcess(window) : 0;
        javaMarked_.reset();
    }
    return javaThreadsPid_;
}

void X11Desktop::MarkJavaInput(WindowId window) {
    const qint64 pid = JavaProcessOf(window);
    javaMarked_.reset();
    if (pid <= 0) {
        return;
    }
    javaMarked_ = javaThreads_.ToolkitOf(pid);
    WakeJavaToolkit(static_cast<xcb_window_t>(window));
}

std::optional<bool> X11Desktop::JavaInputHandled(WindowId window) {
    const qint64 pid = JavaProcessOf(window);
    if (javaMarked_) {
        // Threads that all wait prove nothing while the toolkit thread has not been handed the
        // keys yet (they sit in its connection, or in the server under load): it must have been
        // back in its wait for events since the mark.
        const std::optional<x11::JavaThreads::Toolkit> now = javaThreads_.ToolkitOf(pid);
        if (now) {
            const bool back = now->sleeps > javaMarked_->sleeps && now->sleeping &&
                              now->polls != false && now->waitsForEvents != false;
            if (!back) {
                return false;
            }
        }
        javaMarked_.reset();
    }
    return javaThreads_.Idle(pid);
}

void X11Desktop::SetKeepAbove(WindowId window, bool above) {
    const auto w = static_cast<xcb_window_t>(window);
    if (HasWindowManager()) {
        // The manager owns the stacking: it keeps the window in its top layer from now on.
        conn_->SendRootMessage(w, conn_->Atom("_NET_WM_STATE"), above ? 1 : 0,
                               conn_->Atom("_NET_WM_STATE_ABOVE"), XCB_NONE, 2);
    } else if (above) {
        // Without a manager nothing keeps it on top: raising it once is all there is, and
        // unlike SetForegroundWindow the focus stays where it is.
        const quint32 mode = XCB_STACK_MODE_ABOVE;
        xcb_configure_window(conn_->get(), w, XCB_CONFIG_WINDOW_STACK_MODE, &mode);
    }
    conn_->Flush();
}

void X11Desktop::LowerWindow(WindowId window) {
    // With a window manager the request is redirected to it, which lowers the frame.
    const quint32 mode = XCB_STACK_MODE_BELOW;
    xcb_configure_window(conn_->get(), static_cast<xcb_window_t>(window),
                         XCB_CONFIG_WINDOW_STACK_MODE, &mode);
    conn_->Flush();
}

bool X11Desktop::KeyDown(KeyRef key, KeyFlags) {
    capsLockWithFocus_.reset();
    if (key.key == Key::CapsLock) {
        capsLock_.reset();
        capsLockKeySent_ = true;
    }
    shiftLeft_ = shiftLeft_ || key.key == Key::LeftShift;
    shiftRight_ = shiftRight_ || key.key == Key::RightShift;
    return keyboard_.SendKey(key, true);
}

bool X11Desktop::KeyUp(KeyRef key, KeyFlags) {
    capsLockWithFocus_.reset();
    if (key.key == Key::CapsLock) {
        capsLock_.reset();
        capsLockKeySent_ = true;
    }
    shiftLeft_ = shiftLeft_ && key.key != Key::LeftShift;
    shiftRight_ = shiftRight_ && key.key != Key::RightShift;
    return keyboard_.SendKey(key, false);
}

bool X11Desktop::CharDown(char32_t c) {
    if (capsLockUses_ == 0) {
        capsLock_.reset();
    } else {
        --capsLockUses_;
    }
    if (!capsLock_) {
        capsLock_ = capsLockWithFocus_ && capsLockWithFocusAge_.elapsed() <= kCapsLockWithFocusMs
                        ? *capsLockWithFocus_
                        : IsCapsLockOn();
    }
    capsLockWithFocus_.reset();
    return keyboard_.CharDown(c, shiftLeft_ || shiftRight_, *capsLock_);
}

bool X11Desktop::CharUp(char32_t c) {
    return keyboard_.CharUp(c);
}

std::optional<LayoutKeystroke> X11Desktop::KeyForCharacter(char32_t c) {
    return keyboard_.KeyForCharacter(c);
}

void X11Desktop::PrepareToType(const std::u32string& characters) {
    typingTargetStale_ = true;
    // Another program (setxkbmap, a layout switcher) may have changed the keyboard mapping.
    if (watch_) {
        watch_->DrainEvents();
        if (watch_->keymapChanges() != keymapChangesSeen_) {
            keymapChangesSeen_ = watch_->keymapChanges();
            keyboard_.MappingChanged();
            ReadKeyboardState();
        }
    }
    keyboard_.SetUpcoming(characters);
    capsLock_.reset();
    capsLockUses_ = characters.size();
}

bool X11Desktop::IsCapsLockOn() {
    // The group shares the round trip: a layout switched between two texts is followed.
    const xcb_xkb_get_state_cookie_t stateCookie =
        keyboard_.usesXkb() ? xcb_xkb_get_state(conn_->get(), XCB_XKB_ID_USE_CORE_KBD)
                            : xcb_xkb_get_state_cookie_t{0};
    const Reply<xcb_query_pointer_reply_t> pointer(xcb_query_pointer_reply(
        conn_->get(), xcb_query_pointer(conn_->get(), conn_->root()), nullptr));
    if (keyboard_.usesXkb()) {
        const Reply<xcb_xkb_get_state_reply_t> state(
            xcb_xkb_get_state_reply(conn_->get(), stateCookie, nullptr));
        if (state) {
            keyboard_.SetGroup(state->group);
        }
    }
    // Asked on the connection of the keys: every Caps Lock key sent before has been handled.
    capsLockKeySent_ = capsLockKeySent_ && !pointer;
    return pointer && (pointer->mask & XCB_MOD_MASK_LOCK) != 0;
}

bool X11Desktop::IsKeyDown(Key key) {
    const xcb_keycode_t keycode = keyboard_.KeycodeOf(key);
    if (keycode == 0) {
        return false;
    }
    const Reply<xcb_query_keymap_reply_t> keymap(
        xcb_query_keymap_reply(conn_->get(), xcb_query_keymap(conn_->get()), nullptr));
    return keymap && (keymap->keys[keycode / 8] & (1u << (keycode % 8))) != 0;
}

bool X11Desktop::MovePointer(QPoint at) {
    xcb_test_fake_input(conn_->get(), XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, conn_->root(),
                        static_cast<int16_t>(at.x()), static_cast<int16_t>(at.y()), 0);
    conn_->Flush();
    return true;
}

bool X11Desktop::PointerButton(MouseButton button, bool down) {
    const uint8_t detail = button == MouseButton::Left ? 1 : button == MouseButton::Right ? 3 : 2;
    xcb_test_fake_input(conn_->get(), down ? XCB_BUTTON_PRESS : XCB_BUTTON_RELEASE, detail,
                        XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    conn_->Flush();
    buttonsDown_[detail] = down;
    if (down) {
        crashRelease_.ButtonDown(detail);
    } else {
        crashRelease_.ButtonUp(detail);
    }
    ++buttonsSent_;
    return true;
}

QPoint X11Desktop::PointerPosition() {
    const Reply<xcb_query_pointer_reply_t> pointer(xcb_query_pointer_reply(
        conn_->get(), xcb_query_pointer(conn_->get(), conn_->root()), nullptr));
    return pointer ? QPoint(pointer->root_x, pointer->root_y) : QPoint();
}

bool X11Desktop::LockPointer(QPoint at) {
    UnlockPointer();
    xcb_connection_t* c = conn_->get();
    lockWindow_ = xcb_generate_id(c);
    const quint32 values[] = {1};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, lockWindow_, conn_->root(),
                      static_cast<int16_t>(at.x()), static_cast<int16_t>(at.y()), 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_OVERRIDE_REDIRECT,
                      values);
    xcb_map_window(c, lockWindow_);
    // An empty cursor hides the pointer while it is held.
    const xcb_pixmap_t pixmap = xcb_generate_id(c);
    xcb_create_pixmap(c, 1, pixmap, conn_->root(), 1, 1);
    const xcb_cursor_t blank = xcb_generate_id(c);
    xcb_create_cursor(c, blank, pixmap, pixmap, 0, 0, 0, 0, 0, 0, 0, 0);
    xcb_free_pixmap(c, pixmap);
    xcb_warp_pointer(c, XCB_NONE, conn_->root(), 0, 0, 0, 0, static_cast<int16_t>(at.x()),
                     static_cast<int16_t>(at.y()));
    const Reply<xcb_grab_pointer_reply_t> grab(xcb_grab_pointer_reply(
        c,
        xcb_grab_pointer(c, 0, lockWindow_, 0, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC,
                         lockWindow_, blank, XCB_CURRENT_TIME),
        nullptr));
    xcb_free_cursor(c, blank);
    conn_->Flush();
    return grab && grab->status == XCB_GRAB_STATUS_SUCCESS;
}

void X11Desktop::UnlockPointer() {
    if (lockWindow_ == XCB_NONE) {
        return;
    }
    xcb_ungrab_pointer(conn_->get(), XCB_CURRENT_TIME);
    xcb_destroy_window(conn_->get(), lockWindow_);
    lockWindow_ = XCB_NONE;
    conn_->Flush();
}

CursorShape X11Desktop::CurrentCursorShape() {
    return cursors_.Current();
}

void X11Desktop::SetScreenSaverSuspended(bool suspended) {
    const xcb_query_extension_reply_t* ext =
        xcb_get_extension_data(conn_->get(), &xcb_screensaver_id);
    if (ext != nullptr && ext->present != 0) {
        xcb_screensaver_suspend(conn_->get(), suspended ? 1 : 0);
    }
    if (suspended) {
        ResetScreenSaver();
    }
    conn_->Flush();
}

void X11Desktop::ResetScreenSaver() {
    xcb_force_screen_saver(conn_->get(), XCB_SCREEN_SAVER_RESET);
    conn_->Flush();
}

} // namespace qv
