#include "platform/x11/X11Connection.h"

#include "platform/x11/XcbReply.h"

#include <cstdlib>
#include <cstring>

namespace qv::x11 {

std::unique_ptr<Connection> Connection::Open(const QByteArray& display) {
    int screen = 0;
    xcb_connection_t* c = xcb_connect(display.isEmpty() ? nullptr : display.constData(), &screen);
    if (c == nullptr || xcb_connection_has_error(c) != 0) {
        if (c != nullptr) {
            xcb_disconnect(c);
        }
        return nullptr;
    }
    return std::unique_ptr<Connection>(new Connection(c, screen, true));
}

std::unique_ptr<Connection> Connection::Borrow(xcb_connection_t* connection, int screen) {
    if (connection == nullptr || xcb_connection_has_error(connection) != 0) {
        return nullptr;
    }
    return std::unique_ptr<Connection>(new Connection(connection, screen, false));
}

Connection::Connection(xcb_connection_t* c, int screen, bool owned) : c_(c), owned_(owned) {
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c_));
    for (int i = 0; it.rem > 0; ++i, xcb_screen_next(&it)) {
        if (i == screen || screen_ == nullptr) {
            screen_ = it.data;
        }
        if (i == screen) {
            break;
        }
    }
}

Connection::~Connection() {
    if (owned_) {
        xcb_disconnect(c_);
    }
}

xcb_atom_t Connection::Atom(const char* name) {
    const QByteArray key(name);
    if (const auto it = atoms_.constFind(key); it != atoms_.cend()) {
        return *it;
    }
    const Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        c_, xcb_intern_atom(c_, 0, static_cast<uint16_t>(key.size()), name), nullptr));
    const xcb_atom_t atom = reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    atoms_.insert(key, atom);
    return atom;
}

std::optional<QByteArray> Connection::Property(xcb_window_t window, xcb_atom_t property,
                                               xcb_atom_t type, xcb_atom_t* actualType) {
    const Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        c_, xcb_get_property(c_, 0, window, property, type, 0, 1 << 20), nullptr));
    if (!reply || reply->type == XCB_ATOM_NONE) {
        return std::nullopt;
    }
    if (actualType != nullptr) {
        *actualType = reply->type;
    }
    const int length = xcb_get_property_value_length(reply.get());
    return QByteArray(static_cast<const char*>(xcb_get_property_value(reply.get())), length);
}

std::vector<quint32> Connection::Property32(xcb_window_t window, xcb_atom_t property,
                                            xcb_atom_t type) {
    std::vector<quint32> values;
    const auto raw = Property(window, property, type);
    if (raw) {
        values.resize(static_cast<size_t>(raw->size()) / 4);
        std::memcpy(values.data(), raw->constData(), values.size() * 4);
    }
    return values;
}

std::optional<quint32> Connection::Cardinal(xcb_window_t window, xcb_atom_t property,
                                            xcb_atom_t type) {
    const auto values = Property32(window, property, type);
    if (values.empty()) {
        return std::nullopt;
    }
    return values.front();
}

void Connection::SendRootMessage(xcb_window_t window, xcb_atom_t type, quint32 d0, quint32 d1,
                                 quint32 d2, quint32 d3, quint32 d4) {
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = type;
    event.data.data32[0] = d0;
    event.data.data32[1] = d1;
    event.data.data32[2] = d2;
    event.data.data32[3] = d3;
    event.data.data32[4] = d4;
    xcb_send_event(c_, 0, root(),
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&event));
}

void Connection::SendProtocolMessage(xcb_window_t window, xcb_atom_t protocol) {
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = Atom("WM_PROTOCOLS");
    event.data.data32[0] = protocol;
    event.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(c_, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
}

void Connection::DrainEvents() {
    if (!owned_) {
        return;
    }
    while (xcb_generic_event_t* event = xcb_poll_for_event(c_)) {
        Note(*event);
        std::free(event);
    }
}

void Connection::Note(const xcb_generic_event_t& event) {
    if ((event.response_type & 0x7f) == XCB_MAPPING_NOTIFY &&
        reinterpret_cast<const xcb_mapping_notify_event_t&>(event).request ==
            XCB_MAPPING_KEYBOARD) {
        ++keymapChanges_;
    }
}

void Connection::Sync() {
    std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));
    DrainEvents();
}

} // namespace qv::x11
