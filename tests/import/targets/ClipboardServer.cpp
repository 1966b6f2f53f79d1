// A clipboard owner for the import's end-to-end tests, written against the X protocol itself so
// that it can misbehave the way real owners sometimes do. Its top-level window (class "QvSheet",
// title "Fake Sheet") stands for a spreadsheet program: Ctrl+C there takes the clipboard.
//
// Commands on standard input, one per line:
//   offer <format> <percent-encoded data>   add a format with its data
//   offer-size <format> <bytes>             add a format with that many bytes of cell-like data
//   clear                                   offer nothing
//   mode serve|silent|refuse|stall          answer requests, ignore them, refuse them, or start
//                                           an INCR transfer and never send its parts
//   copykey 1|0                             whether Ctrl+C takes the clipboard
//   own                                     take the clipboard now ("owned")
// It prints "ready" once its window is mapped and "owned" whenever it took the clipboard.
#include <QByteArray>
#include <QList>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <poll.h>
#include <unistd.h>
#include <vector>
#include <xcb/xcb.h>

namespace {

constexpr quint32 kChunk = 64 * 1024;
constexpr quint32 kKeysymC = 0x63;

enum class Mode { Serve, Silent, Refuse, Stall };

struct Transfer {
    QByteArray data;
    xcb_atom_t type = XCB_ATOM_NONE;
    qsizetype offset = 0;
};

class Server {
public:
    explicit Server(xcb_connection_t* c) : c_(c) {
        screen_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data;
        clipboard_ = Atom("CLIPBOARD");
        targets_ = Atom("TARGETS");
        incr_ = Atom("INCR");
        window_ = xcb_generate_id(c_);
        const quint32 values[] = {screen_->white_pixel,
                                  XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_PROPERTY_CHANGE};
        xcb_create_window(c_, XCB_COPY_FROM_PARENT, window_, screen_->root, 0, 0, 320, 200, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen_->root_visual,
                          XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
        const char cls[] = "qvsheet\0QvSheet";
        xcb_change_property(c_, XCB_PROP_MODE_REPLACE, window_, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING,
                            8, sizeof cls, cls);
        const char title[] = "Fake Sheet";
        xcb_change_property(c_, XCB_PROP_MODE_REPLACE, window_, XCB_ATOM_WM_NAME, XCB_ATOM_STRING,
                            8, sizeof title - 1, title);
        xcb_map_window(c_, window_);
        FindKeycodeOfC();
        xcb_flush(c_);
    }

    int Run() {
        Say("ready");
        QByteArray input;
        pollfd fds[2] = {{xcb_get_file_descriptor(c_), POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
        for (;;) {
            while (xcb_generic_event_t* event = xcb_poll_for_event(c_)) {
                Handle(event);
                std::free(event);
            }
            xcb_flush(c_);
            if (xcb_connection_has_error(c_) != 0) {
                return 1;
            }
            if (poll(fds, 2, -1) < 0) {
                continue;
            }
            if (fds[1].revents != 0) {
                char buffer[65536];
                const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
                if (n <= 0) {
                    return 0;
                }
                input.append(buffer, n);
                qsizetype eol;
                while ((eol = input.indexOf('\n')) >= 0) {
                    Command(input.left(eol).trimmed());
                    input.remove(0, eol + 1);
                }
            }
        }
    }

private:
    xcb_atom_t Atom(const QByteArray& name) {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            c_, xcb_intern_atom(c_, 0, quint16(name.size()), name.constData()), nullptr);
        const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return atom;
    }

    static void Say(const char* line) {
        std::printf("%s\n", line);
        std::fflush(stdout);
    }

    void FindKeycodeOfC() {
        const xcb_setup_t* setup = xcb_get_setup(c_);
        const int count = setup->max_keycode - setup->min_keycode + 1;
        xcb_get_keyboard_mapping_reply_t* map = xcb_get_keyboard_mapping_reply(
            c_, xcb_get_keyboard_mapping(c_, setup->min_keycode, quint8(count)), nullptr);
        if (map == nullptr) {
            return;
        }
        const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map);
        for (int k = 0; k < count && keycodeC_ == 0; ++k) {
            for (int i = 0; i < map->keysyms_per_keycode; ++i) {
                if (syms[k * map->keysyms_per_keycode + i] == kKeysymC) {
                    keycodeC_ = quint8(setup->min_keycode + k);
                    break;
                }
            }
        }
        std::free(map);
    }

    // Answers once the server has made the change, so that a test's next request on another
    // connection finds it done.
    void Own(xcb_timestamp_t time) {
        xcb_set_selection_owner(c_, window_, clipboard_, time);
        std::free(
            xcb_get_selection_owner_reply(c_, xcb_get_selection_owner(c_, clipboard_), nullptr));
        Say("owned");
    }

    void Command(const QByteArray& line) {
        const QList<QByteArray> parts = line.split(' ');
        const QByteArray& verb = parts.value(0);
        if (verb == "offer" && parts.size() >= 2) {
            formats_.push_back({Atom(parts[1]), QByteArray::fromPercentEncoding(parts.value(2))});
        } else if (verb == "offer-size" && parts.size() == 3) {
            QByteArray data;
            const qsizetype size = parts[2].toLongLong();
            data.reserve(size);
            for (qsizetype i = 0; data.size() < size; ++i) {
                data.append(QByteArray::number(i)).append(i % 20 == 19 ? '\n' : '\t');
            }
            data.truncate(size);
            formats_.push_back({Atom(parts[1]), data});
        } else if (verb == "clear") {
            formats_.clear();
        } else if (verb == "mode") {
            const QByteArray& m = parts.value(1);
            mode_ = m == "silent"   ? Mode::Silent
                    : m == "refuse" ? Mode::Refuse
                    : m == "stall"  ? Mode::Stall
                                    : Mode::Serve;
        } else if (verb == "copykey") {
            copyKey_ = parts.value(1) == "1";
        } else if (verb == "own") {
            Own(XCB_CURRENT_TIME);
        }
        Say(("done " + verb).constData());
    }

    void Notify(const xcb_selection_request_event_t& request, xcb_atom_t property) {
        xcb_selection_notify_event_t notify{};
        notify.response_type = XCB_SELECTION_NOTIFY;
        notify.time = request.time;
        notify.requestor = request.requestor;
        notify.selection = request.selection;
        notify.target = request.target;
        notify.property = property;
        xcb_send_event(c_, 0, request.requestor, XCB_EVENT_MASK_NO_EVENT,
                       reinterpret_cast<const char*>(&notify));
    }

    void Request(const xcb_selection_request_event_t& request) {
        if (mode_ == Mode::Silent) {
            return;
        }
        const xcb_atom_t property =
            request.property == XCB_ATOM_NONE ? request.target : request.property;
        if (request.target == targets_) {
            std::vector<xcb_atom_t> atoms{targets_};
            for (const auto& [atom, data] : formats_) {
                atoms.push_back(atom);
            }
            xcb_change_property(c_, XCB_PROP_MODE_REPLACE, request.requestor, property,
                                XCB_ATOM_ATOM, 32, quint32(atoms.size()), atoms.data());
            Notify(request, property);
            return;
        }
        const auto format = std::find_if(formats_.begin(), formats_.end(),
                                         [&](const auto& f) { return f.first == request.target; });
        if (mode_ == Mode::Refuse || format == formats_.end()) {
            Notify(request, XCB_ATOM_NONE);
            return;
        }
        const QByteArray& data = format->second;
        if (quint32(data.size()) <= kChunk && mode_ != Mode::Stall) {
            xcb_change_property(c_, XCB_PROP_MODE_REPLACE, request.requestor, property,
                                request.target, 8, quint32(data.size()), data.constData());
            Notify(request, property);
            return;
        }
        // INCR: the size first; each deletion of the property asks for the next part.
        const quint32 mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_change_window_attributes(c_, request.requestor, XCB_CW_EVENT_MASK, &mask);
        const quint32 size = quint32(data.size());
        xcb_change_property(c_, XCB_PROP_MODE_REPLACE, request.requestor, property, incr_, 32, 1,
                            &size);
        Notify(request, property);
        if (mode_ != Mode::Stall) {
            transfers_[{request.requestor, property}] = {data, request.target, 0};
        }
    }

    void PropertyDeleted(const xcb_property_notify_event_t& e) {
        const auto it = transfers_.find({e.window, e.atom});
        if (it == transfers_.end()) {
            return;
        }
        Transfer& t = it->second;
        const quint32 part = quint32(std::min<qsizetype>(kChunk, t.data.size() - t.offset));
        xcb_change_property(c_, XCB_PROP_MODE_REPLACE, e.window, e.atom, t.type, 8, part,
                            t.data.constData() + t.offset);
        t.offset += part;
        if (part == 0) {
            transfers_.erase(it);
        }
    }

    void Handle(xcb_generic_event_t* event) {
        switch (event->response_type & 0x7f) {
        case XCB_KEY_PRESS: {
            const auto* e = reinterpret_cast<xcb_key_press_event_t*>(event);
            if (copyKey_ && e->detail == keycodeC_ && (e->state & XCB_MOD_MASK_CONTROL) != 0) {
                Own(e->time);
            }
            break;
        }
        case XCB_SELECTION_REQUEST:
            Request(*reinterpret_cast<xcb_selection_request_event_t*>(event));
            break;
        case XCB_PROPERTY_NOTIFY: {
            const auto* e = reinterpret_cast<xcb_property_notify_event_t*>(event);
            if (e->state == XCB_PROPERTY_DELETE) {
                PropertyDeleted(*e);
            }
            break;
        }
        case XCB_SELECTION_CLEAR:
            Say("lost");
            break;
        default:
            break;
        }
    }

    xcb_connection_t* c_;
    xcb_screen_t* screen_ = nullptr;
    xcb_window_t window_ = XCB_NONE;
    xcb_atom_t clipboard_ = XCB_ATOM_NONE;
    xcb_atom_t targets_ = XCB_ATOM_NONE;
    xcb_atom_t incr_ = XCB_ATOM_NONE;
    quint8 keycodeC_ = 0;
    bool copyKey_ = true;
    Mode mode_ = Mode::Serve;
    std::vector<std::pair<xcb_atom_t, QByteArray>> formats_;
    std::map<std::pair<xcb_window_t, xcb_atom_t>, Transfer> transfers_;
};

} // namespace

int main() {
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c) != 0) {
        std::fprintf(stderr, "no X display\n");
        return 2;
    }
    const int rc = Server(c).Run();
    xcb_disconnect(c);
    return rc;
}
