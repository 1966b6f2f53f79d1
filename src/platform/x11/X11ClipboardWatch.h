#pragma once

#include "platform/ClipboardWatch.h"
#include "platform/x11/X11Connection.h"

#include <QByteArray>
#include <memory>
#include <optional>

namespace qv {

// The CLIPBOARD selection of an X server, watched over XFixes selection events and read with
// ConvertSelection on a connection and window of its own, so that another program's slow or
// silent owner never blocks a request of the program's own toolkit. Large data arrives in INCR
// parts; each part must come within the caller's time-out.
class X11ClipboardWatch final : public ClipboardWatch {
public:
    // On `display` (empty: $DISPLAY); nullptr when it cannot be opened or lacks XFixes.
    static std::unique_ptr<X11ClipboardWatch> Open(const QByteArray& display = QByteArray());
    ~X11ClipboardWatch() override;
    X11ClipboardWatch(const X11ClipboardWatch&) = delete;
    X11ClipboardWatch& operator=(const X11ClipboardWatch&) = delete;

    void Arm() override;
    bool NewOwnerAnnounced() override;
    ClipboardFormats Formats(const Waiter& waiter, qint64 timeoutMs) override;
    ClipboardData Read(const QString& format, const Waiter& waiter, qint64 timeoutMs) override;
    ClipboardPlainText ReadText(const Waiter& waiter, qint64 timeoutMs) override;

private:
    struct Property {
        xcb_atom_t type = XCB_ATOM_NONE;
        QByteArray bytes;
    };
    struct Transfer {
        ClipboardReadStatus status = ClipboardReadStatus::NoAnswer;
        Property value;
    };

    X11ClipboardWatch(std::unique_ptr<x11::Connection> connection, quint8 xfixesEvent);

    // Handles the events that arrived; false when the connection broke.
    bool Pump();
    // Asks the owner for `target` and collects the answer, INCR parts included.
    Transfer Convert(xcb_atom_t target, const Waiter& waiter, qint64 timeoutMs);
    std::optional<Property> TakeProperty();
    QString AtomName(xcb_atom_t atom);

    std::unique_ptr<x11::Connection> conn_;
    xcb_window_t window_ = XCB_NONE;
    xcb_atom_t clipboard_ = XCB_ATOM_NONE;
    xcb_atom_t property_ = XCB_ATOM_NONE;
    quint8 xfixesEvent_ = 0;
    bool announced_ = false;
    // The owner that the current transfer waits for went away.
    bool ownerGone_ = false;
    // The target of the pending ConvertSelection and its answer (the property, or none).
    xcb_atom_t target_ = XCB_ATOM_NONE;
    std::optional<xcb_atom_t> notified_;
    // New values written to our property since the count was last reset.
    int newValues_ = 0;
};

} // namespace qv
