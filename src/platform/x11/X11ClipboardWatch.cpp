#include "platform/x11/X11ClipboardWatch.h"

#include "platform/x11/XcbReply.h"

#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <xcb/xfixes.h>

namespace qv {

namespace {

using x11::Reply;

// Each GetProperty asks for at most this many 32-bit units, so that one reply stays moderate.
constexpr quint32 kPropertyChunkUnits = 1u << 20;
constexpr int kPartPollMs = 2;

} // namespace

std::unique_ptr<X11ClipboardWatch> X11ClipboardWatch::Open(const QByteArray& display) {
    auto connection = x11::Connection::Open(display);
    if (!connection) {
        return nullptr;
    }
    xcb_connection_t* c = connection->get();
    const xcb_query_extension_reply_t* ext = xcb_get_extension_data(c, &xcb_xfixes_id);
    if (ext == nullptr || ext->present == 0) {
        return nullptr;
    }
    // The version must be agreed before any other XFixes request; selection events need 1.0.
    const Reply<xcb_xfixes_query_version_reply_t> version(
        xcb_xfixes_query_version_reply(c, xcb_xfixes_query_version(c, 5, 0), nullptr));
    if (!version || version->major_version < 1) {
        return nullptr;
    }
    return std::unique_ptr<X11ClipboardWatch>(
        new X11ClipboardWatch(std::move(connection),
                              static_cast<quint8>(ext->first_event + XCB_XFIXES_SELECTION_NOTIFY)));
}

X11ClipboardWatch::X11ClipboardWatch(std::unique_ptr<x11::Connection> connection,
                                     quint8 xfixesEvent)
    : conn_(std::move(connection)), xfixesEvent_(xfixesEvent) {
    xcb_connection_t* c = conn_->get();
    clipboard_ = conn_->Atom("CLIPBOARD");
    property_ = conn_->Atom("QUORVANE_CLIPBOARD");
    window_ = xcb_generate_id(c);
    // Never mapped; it receives the transfers and the property changes of INCR parts.
    const quint32 values[] = {1, XCB_EVENT_MASK_PROPERTY_CHANGE};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window_, conn_->root(), 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT,
                      XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK, values);
    xcb_xfixes_select_selection_input(c, window_, clipboard_,
                                      XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER |
                                          XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY |
                                          XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
    conn_->Flush();
}

X11ClipboardWatch::~X11ClipboardWatch() {
    xcb_destroy_window(conn_->get(), window_);
    conn_->Flush();
}

bool X11ClipboardWatch::Pump() {
    xcb_connection_t* c = conn_->get();
    if (xcb_connection_has_error(c) != 0) {
        return false;
    }
    while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
        const quint8 type = event->response_type & 0x7f;
        if (type == xfixesEvent_) {
            const auto* e = reinterpret_cast<const xcb_xfixes_selection_notify_event_t*>(event);
            if (e->selection == clipboard_) {
                if (e->subtype == XCB_XFIXES_SELECTION_EVENT_SET_SELECTION_OWNER &&
                    e->owner != XCB_NONE) {
                    announced_ = true;
                } else {
                    ownerGone_ = true;
                }
            }
        } else if (type == XCB_SELECTION_NOTIFY) {
            const auto* e = reinterpret_cast<const xcb_selection_notify_event_t*>(event);
            // An answer to an earlier request that timed out is not this one's.
            if (e->requestor == window_ && e->selection == clipboard_ && e->target == target_) {
                notified_ = e->property;
            }
        } else if (type == XCB_PROPERTY_NOTIFY) {
            const auto* e = reinterpret_cast<const xcb_property_notify_event_t*>(event);
            if (e->window == window_ && e->atom == property_ &&
                e->state == XCB_PROPERTY_NEW_VALUE) {
                ++newValues_;
            }
        }
        std::free(event);
    }
    return xcb_connection_has_error(c) == 0;
}

void X11ClipboardWatch::Arm() {
    // A round trip first: an ownership the server announced before this call arrives before the
    // reply and is dropped with the old state.
    conn_->Sync();
    Pump();
    announced_ = false;
}

bool X11ClipboardWatch::NewOwnerAnnounced() {
    Pump();
    return announced_;
}

std::optional<X11ClipboardWatch::Property> X11ClipboardWatch::TakeProperty() {
    xcb_connection_t* c = conn_->get();
    Property out;
    quint32 offset = 0;
    for (;;) {
        const Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
            c,
            xcb_get_property(c, 0, window_, property_, XCB_GET_PROPERTY_TYPE_ANY, offset,
                             kPropertyChunkUnits),
            nullptr));
        if (!reply) {
            return std::nullopt;
        }
        out.type = reply->type;
        const int length = xcb_get_property_value_length(reply.get());
        out.bytes.append(static_cast<const char*>(xcb_get_property_value(reply.get())), length);
        if (reply->bytes_after == 0 || length == 0) {
            break;
        }
        offset += static_cast<quint32>(length) / 4;
    }
    // Deleting the property asks an INCR sender for its next part.
    xcb_delete_property(c, window_, property_);
    conn_->Flush();
    return out;
}

X11ClipboardWatch::Transfer X11ClipboardWatch::Convert(xcb_atom_t target, const Waiter& waiter,
                                                       qint64 timeoutMs) {
    xcb_connection_t* c = conn_->get();
    Transfer transfer;
    const Reply<xcb_get_selection_owner_reply_t> owner(
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, clipboard_), nullptr));
    if (!owner) {
        return transfer;
    }
    if (owner->owner == XCB_NONE) {
        transfer.status = ClipboardReadStatus::NoOwner;
        return transfer;
    }
    xcb_delete_property(c, window_, property_);
    Pump();
    notified_.reset();
    ownerGone_ = false;
    target_ = target;
    xcb_convert_selection(c, window_, clipboard_, target, property_, XCB_CURRENT_TIME);
    conn_->Flush();
    bool broken = false;
    const auto answered = [&] {
        broken = !Pump();
        return broken || ownerGone_ || notified_.has_value();
    };
    if (waiter.WaitUntil(answered, timeoutMs) != WaitResult::Met || broken || !notified_) {
        return transfer;
    }
    if (*notified_ == XCB_NONE) {
        transfer.status = ClipboardReadStatus::Refused;
        return transfer;
    }
    newValues_ = 0;
    std::optional<Property> first = TakeProperty();
    if (!first) {
        return transfer;
    }
    if (first->type != conn_->Atom("INCR")) {
        transfer.status = ClipboardReadStatus::Ok;
        transfer.value = std::move(*first);
        return transfer;
    }
    // INCR: each part is a new value of the property, and an empty part ends the data. The owner
    // answers each deletion within a few milliseconds, so the next part is awaited on the
    // connection itself for a moment before the waiter's own pause.
    for (;;) {
        const auto part = [&] {
            broken = !Pump();
            if (!broken && !ownerGone_ && newValues_ == 0) {
                pollfd fd{xcb_get_file_descriptor(c), POLLIN, 0};
                if (poll(&fd, 1, kPartPollMs) > 0) {
                    broken = !Pump();
                }
            }
            return broken || ownerGone_ || newValues_ > 0;
        };
        if (waiter.WaitUntil(part, timeoutMs) != WaitResult::Met || broken || newValues_ == 0) {
            return transfer;
        }
        newValues_ = 0;
        std::optional<Property> chunk = TakeProperty();
        if (!chunk) {
            return transfer;
        }
        if (chunk->bytes.isEmpty()) {
            transfer.status = ClipboardReadStatus::Ok;
            return transfer;
        }
        transfer.value.type = chunk->type;
        transfer.value.bytes.append(chunk->bytes);
    }
}

QString X11ClipboardWatch::AtomName(xcb_atom_t atom) {
    xcb_connection_t* c = conn_->get();
    const Reply<xcb_get_atom_name_reply_t> reply(
        xcb_get_atom_name_reply(c, xcb_get_atom_name(c, atom), nullptr));
    if (!reply) {
        return {};
    }
    return QString::fromLatin1(xcb_get_atom_name_name(reply.get()),
                               xcb_get_atom_name_name_length(reply.get()));
}

ClipboardFormats X11ClipboardWatch::Formats(const Waiter& waiter, qint64 timeoutMs) {
    ClipboardFormats out;
    const Transfer transfer = Convert(conn_->Atom("TARGETS"), waiter, timeoutMs);
    out.status = transfer.status;
    if (transfer.status != ClipboardReadStatus::Ok) {
        return out;
    }
    const QByteArray& bytes = transfer.value.bytes;
    const qsizetype count = bytes.size() / qsizetype(sizeof(quint32));
    for (qsizetype i = 0; i < count; ++i) {
        quint32 atom = 0;
        std::memcpy(&atom, bytes.constData() + i * qsizetype(sizeof atom), sizeof atom);
        const QString name = AtomName(atom);
        if (!name.isEmpty() && !out.names.contains(name)) {
            out.names.append(name);
        }
    }
    return out;
}

ClipboardData X11ClipboardWatch::Read(const QString& format, const Waiter& waiter,
                                      qint64 timeoutMs) {
    Transfer transfer = Convert(conn_->Atom(format.toLatin1().constData()), waiter, timeoutMs);
    ClipboardData out;
    out.status = transfer.status;
    out.bytes = std::move(transfer.value.bytes);
    return out;
}

ClipboardPlainText X11ClipboardWatch::ReadText(const Waiter& waiter, qint64 timeoutMs) {
    // The Unicode targets first; STRING is Latin-1 by definition.
    static const char* const kUtf8Targets[] = {"UTF8_STRING", "text/plain;charset=utf-8"};
    ClipboardPlainText out;
    for (const char* target : kUtf8Targets) {
        Transfer transfer = Convert(conn_->Atom(target), waiter, timeoutMs);
        out.status = transfer.status;
        if (transfer.status == ClipboardReadStatus::Ok) {
            out.text = QString::fromUtf8(transfer.value.bytes);
            return out;
        }
        if (transfer.status != ClipboardReadStatus::Refused) {
            return out;
        }
    }
    Transfer transfer = Convert(XCB_ATOM_STRING, waiter, timeoutMs);
    out.status = transfer.status;
    if (transfer.status == ClipboardReadStatus::Ok) {
        out.text = QString::fromLatin1(transfer.value.bytes);
    }
    return out;
}

} // namespace qv
