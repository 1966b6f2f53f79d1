#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <memory>
#include <optional>
#include <vector>
#include <xcb/xcb.h>

namespace qv::x11 {

// One connection to an X server, owned (opened here) or borrowed (Qt's own), with the root
// window, interned atoms and property helpers. xcb reports protocol errors as values instead of
// ending the process, so a window that vanishes between two requests is just a failed request.
class Connection {
public:
    // Opens `display` (empty: $DISPLAY); nullptr when it cannot.
    static std::unique_ptr<Connection> Open(const QByteArray& display = QByteArray());
    // Uses a connection someone else owns and keeps open longer than this object.
    static std::unique_ptr<Connection> Borrow(xcb_connection_t* connection, int screen);

    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    xcb_connection_t* get() const { return c_; }
    xcb_window_t root() const { return screen_->root; }
    const xcb_screen_t& screen() const { return *screen_; }
    // Whether the connection is the caller's own (its events are ours to drain).
    bool owned() const { return owned_; }

    xcb_atom_t Atom(const char* name);

    // A property's raw value; nothing when it is missing or of another type (XCB_ATOM_ANY
    // accepts any).
    std::optional<QByteArray> Property(xcb_window_t window, xcb_atom_t property,
                                       xcb_atom_t type = XCB_ATOM_ANY,
                                       xcb_atom_t* actualType = nullptr);
    std::vector<quint32> Property32(xcb_window_t window, xcb_atom_t property, xcb_atom_t type);
    std::optional<quint32> Cardinal(xcb_window_t window, xcb_atom_t property, xcb_atom_t type);

    // Sends a 32-bit client message to the root window, as EWMH asks of pagers.
    void SendRootMessage(xcb_window_t window, xcb_atom_t type, quint32 d0, quint32 d1 = 0,
                         quint32 d2 = 0, quint32 d3 = 0, quint32 d4 = 0);
    // Sends a WM_PROTOCOLS message (WM_DELETE_WINDOW, WM_TAKE_FOCUS) to the window itself.
    void SendProtocolMessage(xcb_window_t window, xcb_atom_t protocol);

    // Drops pending events and errors of an owned connection, counting the keyboard mapping
    // changes among them.
    void DrainEvents();
    // Counts the event if it tells of a new keyboard mapping (for loops that read events
    // themselves).
    void Note(const xcb_generic_event_t& event);
    // Keyboard mapping changes seen so far in the events read here.
    quint64 keymapChanges() const { return keymapChanges_; }
    void Flush() { xcb_flush(c_); }
    // A round trip: everything sent so far has been processed by the server.
    void Sync();

private:
    Connection(xcb_connection_t* c, int screen, bool owned);

    xcb_connection_t* c_;
    xcb_screen_t* screen_ = nullptr;
    bool owned_;
    QHash<QByteArray, xcb_atom_t> atoms_;
    quint64 keymapChanges_ = 0;
};

} // namespace qv::x11
