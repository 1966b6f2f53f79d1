#include "platform/x11/X11Keyboard.h"

#include "platform/x11/XcbReply.h"
#include "platform/x11/XcbXkb.h"

#include <QChar>
#include <QThread>
#include <X11/keysym.h>
#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>
#include <xcb/xtest.h>

namespace qv::x11 {

namespace {

xcb_keysym_t KeysymOf(Key key) {
    const int k = static_cast<int>(key);
    if (k >= static_cast<int>(Key::F1) && k <= static_cast<int>(Key::F24)) {
        return XK_F1 + static_cast<xcb_keysym_t>(k - static_cast<int>(Key::F1));
    }
    if (k >= static_cast<int>(Key::Keypad0) && k <= static_cast<int>(Key::Keypad9)) {
        return XK_KP_0 + static_cast<xcb_keysym_t>(k - static_cast<int>(Key::Keypad0));
    }
    switch (key) {
    case Key::Backspace:
        return XK_BackSpace;
    case Key::Tab:
        return XK_Tab;
    case Key::Enter:
        return XK_Return;
    case Key::KeypadEnter:
        return XK_KP_Enter;
    case Key::Escape:
        return XK_Escape;
    case Key::Space:
        return XK_space;
    case Key::LeftShift:
        return XK_Shift_L;
    case Key::RightShift:
        return XK_Shift_R;
    case Key::LeftCtrl:
        return XK_Control_L;
    case Key::RightCtrl:
        return XK_Control_R;
    case Key::LeftAlt:
        return XK_Alt_L;
    case Key::RightAlt:
        return XK_Alt_R;
    case Key::LeftMeta:
        return XK_Super_L;
    case Key::RightMeta:
        return XK_Super_R;
    case Key::Menu:
        return XK_Menu;
    case Key::CapsLock:
        return XK_Caps_Lock;
    case Key::NumLock:
        return XK_Num_Lock;
    case Key::ScrollLock:
        return XK_Scroll_Lock;
    case Key::PrintScreen:
        return XK_Print;
    case Key::Pause:
        return XK_Pause;
    case Key::PageUp:
        return XK_Prior;
    case Key::PageDown:
        return XK_Next;
    case Key::End:
        return XK_End;
    case Key::Home:
        return XK_Home;
    case Key::Left:
        return XK_Left;
    case Key::Up:
        return XK_Up;
    case Key::Right:
        return XK_Right;
    case Key::Down:
        return XK_Down;
    case Key::Insert:
        return XK_Insert;
    case Key::Delete:
        return XK_Delete;
    case Key::KeypadMultiply:
        return XK_KP_Multiply;
    case Key::KeypadAdd:
        return XK_KP_Add;
    case Key::KeypadSubtract:
        return XK_KP_Subtract;
    case Key::KeypadDecimal:
        return XK_KP_Decimal;
    case Key::KeypadDivide:
        return XK_KP_Divide;
    default:
        return 0;
    }
}

bool HasCase(char32_t c) {
    return c <= 0xffff &&
           QChar(static_cast<char16_t>(c)).toLower() != QChar(static_cast<char16_t>(c)).toUpper();
}

char32_t Lower(char32_t c) {
    return HasCase(c) ? QChar(static_cast<char16_t>(c)).toLower().unicode() : c;
}

char32_t Upper(char32_t c) {
    return HasCase(c) ? QChar(static_cast<char16_t>(c)).toUpper().unicode() : c;
}

} // namespace

xcb_keysym_t KeysymForCharacter(char32_t c) {
    switch (c) {
    case U'\n':
    case U'\r':
        return XK_Return;
    case U'\t':
        return XK_Tab;
    case U'\b':
        return XK_BackSpace;
    case 0x1b:
        return XK_Escape;
    default:
        break;
    }
    if ((c >= 0x20 && c <= 0x7e) || (c >= 0xa0 && c <= 0xff)) {
        return c;
    }
    return 0x01000000 | c;
}

char32_t CharacterForKeysym(xcb_keysym_t keysym) {
    if ((keysym >= 0x20 && keysym <= 0x7e) || (keysym >= 0xa0 && keysym <= 0xff)) {
        return keysym;
    }
    if ((keysym & 0xff000000) == 0x01000000) {
        return keysym & 0x00ffffff;
    }
    if (keysym == XK_EuroSign) {
        return U'€';
    }
    if (keysym >= XK_KP_0 && keysym <= XK_KP_9) {
        return U'0' + (keysym - XK_KP_0);
    }
    switch (keysym) {
    case XK_Return:
    case XK_KP_Enter:
        return U'\r';
    case XK_Tab:
        return U'\t';
    case XK_BackSpace:
        return U'\b';
    case XK_Escape:
        return 0x1b;
    default:
        return 0;
    }
}

namespace {

// Grabs the server for the lifetime of the object: what is read meanwhile stays true until the
// write that follows it.
class ServerGrab {
public:
    explicit ServerGrab(Connection& conn) : conn_(conn) { xcb_grab_server(conn_.get()); }
    ~ServerGrab() {
        xcb_ungrab_server(conn_.get());
        conn_.Flush();
    }
    ServerGrab(const ServerGrab&) = delete;
    ServerGrab& operator=(const ServerGrab&) = delete;

private:
    Connection& conn_;
};

} // namespace

Keyboard::Keyboard(Connection& connection) : conn_(connection) {
    clock_.start();
    const xcb_query_extension_reply_t* ext = xcb_get_extension_data(conn_.get(), &xcb_test_id);
    xtest_ = ext != nullptr && ext->present != 0;
    const xcb_setup_t* setup = xcb_get_setup(conn_.get());
    minKeycode_ = setup->min_keycode;
    maxKeycode_ = setup->max_keycode;
    Reload();
    ReadRepeats();
    // Keycodes without any symbol are ours to bind.
    for (int kc = minKeycode_; kc <= maxKeycode_; ++kc) {
        bool empty = true;
        for (int col = 0; col < perKeycode_; ++col) {
            empty = empty && SymAt(static_cast<xcb_keycode_t>(kc), col) == 0;
        }
        if (empty) {
            Spare spare;
            spare.keycode = static_cast<xcb_keycode_t>(kc);
            spares_.push_back(spare);
        }
    }
}

Keyboard::~Keyboard() {
    catchUp_ = nullptr;
    rest_ = nullptr;
    bindObserver_ = nullptr;
    Close();
}

void Keyboard::Close() {
    if (closed_) {
        return;
    }
    ReleaseAll();
    closed_ = true;
    if (conn_.get() == nullptr || xcb_connection_has_error(conn_.get()) != 0) {
        return;
    }
    // Give the spare keycodes back empty, each once the target has read its last press (a
    // program that reads it afterwards would find no symbol and type nothing).
    std::vector<std::pair<Spare*, std::pair<xcb_keysym_t, xcb_keysym_t>>> empty;
    for (Spare& s : spares_) {
        if (s.keysym != 0 && !s.foreign) {
            empty.push_back({&s, {0, 0}});
        }
    }
    if (empty.empty()) {
        return;
    }
    const auto newest =
        std::max_element(empty.begin(), empty.end(), [](const auto& a, const auto& b) {
            return a.first->lastUseSerial < b.first->lastUseSerial;
        });
    if (AwaitConsumed(*newest->first) == CatchUp::Confirmed ||
        clock_.elapsed() - newest->first->lastUse >= kRebindRestMs) {
        WriteBindings(empty);
    }
    conn_.Flush();
}

void Keyboard::Reload() {
    const int count = maxKeycode_ - minKeycode_ + 1;
    xcb_get_keyboard_mapping_reply_t* reply = xcb_get_keyboard_mapping_reply(
        conn_.get(),
        xcb_get_keyboard_mapping(conn_.get(), minKeycode_, static_cast<uint8_t>(count)), nullptr);
    if (reply == nullptr) {
        return;
    }
    perKeycode_ = reply->keysyms_per_keycode;
    const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(reply);
    syms_.assign(syms, syms + xcb_get_keyboard_mapping_keysyms_length(reply));
    std::free(reply);
}

void Keyboard::MappingChanged() {
    Reload();
    // A new layout may bring another number of groups.
    if (controls_) {
        Reply<xcb_xkb_get_controls_reply_t> controls(xcb_xkb_get_controls_reply(
            conn_.get(), xcb_xkb_get_controls(conn_.get(), XCB_XKB_ID_USE_CORE_KBD), nullptr));
        if (controls) {
            groups_ = std::max<int>(1, controls->numGroups);
        }
    }
    for (Spare& s : spares_) {
        if (s.keysym == 0 || s.foreign) {
            continue;
        }
        bool empty = true;
        bool ours = true;
        for (int col = 0; col < perKeycode_; ++col) {
            const xcb_keysym_t now = SymAt(s.keycode, col);
            empty = empty && now == 0;
            // The server leaves out the columns a key's type does not use.
            ours = ours && (now == 0 || now == ((col == 1 || col == 3) ? s.shifted : s.keysym));
        }
        if (!ours || empty) {
            // Emptied: free to bind again. Holding something else: another program's now.
            s.foreign = !empty;
            s.keysym = 0;
            s.shifted = 0;
        }
    }
}

void Keyboard::ReadRepeats() {
    // Through the keyboard extension where there is one: the core request that switches one
    // key's repeat makes the server announce a new keymap to every client, which each then reads
    // again; the extension's controls change only the controls.
    const Reply<xcb_xkb_use_extension_reply_t> xkb(xcb_xkb_use_extension_reply(
        conn_.get(), xcb_xkb_use_extension(conn_.get(), 1, 0), nullptr));
    if (xkb && xkb->supported != 0) {
        controls_.reset(xcb_xkb_get_controls_reply(
            conn_.get(), xcb_xkb_get_controls(conn_.get(), XCB_XKB_ID_USE_CORE_KBD), nullptr));
    }
    if (controls_) {
        std::copy(std::begin(controls_->perKeyRepeat), std::end(controls_->perKeyRepeat),
                  repeats_.begin());
        groups_ = std::max<int>(1, controls_->numGroups);
        return;
    }
    const Reply<xcb_get_keyboard_control_reply_t> control(xcb_get_keyboard_control_reply(
        conn_.get(), xcb_get_keyboard_control(conn_.get()), nullptr));
    if (control) {
        std::copy(std::begin(control->auto_repeats), std::end(control->auto_repeats),
                  repeats_.begin());
    }
}

void Keyboard::WriteRepeat(xcb_keycode_t keycode, bool on) {
    if (on) {
        repeats_[keycode / 8] |= static_cast<quint8>(1u << (keycode % 8));
    } else {
        repeats_[keycode / 8] &= static_cast<quint8>(~(1u << (keycode % 8)));
    }
    if (!controls_) {
        const quint32 values[] = {keycode, on ? XCB_AUTO_REPEAT_MODE_ON : XCB_AUTO_REPEAT_MODE_OFF};
        xcb_change_keyboard_control(conn_.get(), XCB_KB_KEY | XCB_KB_AUTO_REPEAT_MODE, values);
        return;
    }
    // Only the per-key repeat changes; the other values are what the server held at the start.
    const xcb_xkb_get_controls_reply_t& c = *controls_;
    xcb_xkb_set_controls(
        conn_.get(), XCB_XKB_ID_USE_CORE_KBD, 0, 0, 0, 0, 0, 0, 0, 0, c.mouseKeysDfltBtn,
        c.groupsWrap, c.accessXOption, 0, 0, XCB_XKB_CONTROL_PER_KEY_REPEAT, c.repeatDelay,
        c.repeatInterval, c.slowKeysDelay, c.debounceDelay, c.mouseKeysDelay, c.mouseKeysInterval,
        c.mouseKeysTimeToMax, c.mouseKeysMaxSpeed, c.mouseKeysCurve, c.accessXTimeout,
        c.accessXTimeoutMask, c.accessXTimeoutValues, c.accessXTimeoutOptionsMask,
        c.accessXTimeoutOptionsValues, repeats_.data());
}

void Keyboard::RestoreRepeats() {
    if (repeatOff_.empty()) {
        return;
    }
    // One change gives every key its repeat back.
    for (const xcb_keycode_t keycode : repeatOff_) {
        repeats_[keycode / 8] |= static_cast<quint8>(1u << (keycode % 8));
    }
    if (controls_) {
        WriteRepeat(repeatOff_.front(), true);
    } else {
        for (const xcb_keycode_t keycode : repeatOff_) {
            WriteRepeat(keycode, true);
        }
    }
    repeatOff_.clear();
}

xcb_keysym_t Keyboard::SymAt(xcb_keycode_t keycode, int column) const {
    if (keycode < minKeycode_ || keycode > maxKeycode_ || column >= perKeycode_) {
        return 0;
    }
    const size_t i = static_cast<size_t>((keycode - minKeycode_) * perKeycode_ + column);
    return i < syms_.size() ? syms_[i] : 0;
}

xcb_keysym_t Keyboard::SymOf(xcb_keycode_t keycode, int group, int level) const {
    // The core mapping lists the first two levels of the first two groups first (a keymap of
    // one group fills the second pair with other levels of the first); where the further groups
    // stand depends on each key's levels, so their keys are not used: characters of a third or
    // fourth layout are typed with spare keycodes.
    if (group >= std::min(groups_, 2)) {
        return 0;
    }
    const int base = group == 0 ? 0 : 2;
    xcb_keysym_t plain = SymAt(keycode, base);
    xcb_keysym_t shifted = SymAt(keycode, base + 1);
    if (group != 0 && plain == 0 && shifted == 0) {
        // A key without this group types its first group's symbols.
        plain = SymAt(keycode, 0);
        shifted = SymAt(keycode, 1);
    }
    if (level == 0) {
        return plain;
    }
    // A letter listed once stands for both cases.
    if (shifted == 0 && plain != 0) {
        const char32_t lower = CharacterForKeysym(plain);
        if (lower != 0 && HasCase(lower)) {
            return KeysymForCharacter(Upper(lower));
        }
    }
    return shifted;
}

bool Keyboard::IsSpare(xcb_keycode_t keycode) const {
    return std::any_of(spares_.begin(), spares_.end(),
                       [keycode](const Spare& s) { return s.keycode == keycode; });
}

std::optional<std::pair<xcb_keycode_t, int>> Keyboard::Find(xcb_keysym_t keysym, int group) const {
    for (int level = 0; level < 2; ++level) {
        for (int kc = minKeycode_; kc <= maxKeycode_; ++kc) {
            const auto keycode = static_cast<xcb_keycode_t>(kc);
            if (SymOf(keycode, group, level) == keysym && !IsSpare(keycode)) {
                return std::make_pair(keycode, level);
            }
        }
    }
    return std::nullopt;
}

xcb_keycode_t Keyboard::KeycodeOf(Key key) const {
    const xcb_keysym_t sym = KeysymOf(key);
    if (sym == 0) {
        return 0;
    }
    if (const auto found = Find(sym)) {
        return found->first;
    }
    // Keys that are the same in every layout may be listed in the first group only.
    const auto found = Find(sym, 0);
    return found ? found->first : 0;
}

bool Keyboard::IsConsumed(const Spare& spare) const {
    return spare.lastUseSerial <= confirmedSerial_;
}

bool Keyboard::Rest(qint64 ms) {
    if (ms <= 0) {
        return true;
    }
    // The rest is for the target to read the last press: it must have gone out.
    conn_.Flush();
    if (rest_) {
        return rest_(ms);
    }
    QThread::msleep(static_cast<unsigned long>(ms));
    return true;
}

Keyboard::CatchUp Keyboard::AwaitConsumed(const Spare& spare) {
    if (IsConsumed(spare)) {
        return CatchUp::Confirmed;
    }
    conn_.Flush();
    const quint64 asked = useSerial_;
    const CatchUp answer = catchUp_ ? catchUp_() : CatchUp::Unconfirmed;
    switch (answer) {
    case CatchUp::Confirmed:
        confirmedSerial_ = asked;
        return answer;
    case CatchUp::Stopped:
    case CatchUp::Failed:
        return answer;
    case CatchUp::Unconfirmed:
        break;
    }
    return Rest(spare.lastUse + kRebindRestMs - clock_.elapsed()) ? CatchUp::Unconfirmed
                                                                  : CatchUp::Stopped;
}

std::vector<Keyboard::Spare*> Keyboard::WriteBindings(
    const std::vector<std::pair<Spare*, std::pair<xcb_keysym_t, xcb_keysym_t>>>& chosen) {
    std::vector<Spare*> written;
    const ServerGrab grab(conn_);
    // What the server holds now: another client may have bound or emptied keycodes meanwhile.
    Reload();
    xcb_keycode_t low = 255;
    xcb_keycode_t high = 0;
    for (const auto& [spare, pair] : chosen) {
        bool ours = true;
        for (int col = 0; col < perKeycode_; ++col) {
            const xcb_keysym_t now = SymAt(spare->keycode, col);
            const xcb_keysym_t left = (col == 1 || col == 3) ? spare->shifted : spare->keysym;
            ours = ours && (now == 0 || now == left);
        }
        if (!ours) {
            spare->foreign = true;
            continue;
        }
        spare->keysym = pair.first;
        spare->shifted = pair.second;
        for (int col = 0; col < perKeycode_; ++col) {
            syms_[static_cast<size_t>((spare->keycode - minKeycode_) * perKeycode_ + col)] =
                (col == 1 || col == 3) ? pair.second : pair.first;
        }
        low = std::min(low, spare->keycode);
        high = std::max(high, spare->keycode);
        written.push_back(spare);
    }
    if (!written.empty()) {
        // One change over the range of the chosen keycodes; the keycodes between them keep what
        // the server holds now.
        const auto first = static_cast<size_t>((low - minKeycode_) * perKeycode_);
        xcb_change_keyboard_mapping(conn_.get(), static_cast<uint8_t>(high - low + 1), low,
                                    static_cast<uint8_t>(perKeycode_), syms_.data() + first);
    }
    return written;
}

Keyboard::Spare* Keyboard::BindSpare(xcb_keysym_t keysym, xcb_keysym_t shifted) {
    lastFailure_.clear();
    for (Spare& s : spares_) {
        if (!s.foreign && s.keysym == keysym && s.shifted == shifted) {
            return &s;
        }
    }
    for (int attempt = 0; attempt < 4; ++attempt) {
        std::vector<Spare*> candidates;
        for (Spare& s : spares_) {
            if (!s.foreign && s.held == 0) {
                candidates.push_back(&s);
            }
        }
        if (candidates.empty()) {
            lastFailure_ = spares_.empty() || std::all_of(spares_.begin(), spares_.end(),
                                                          [](const Spare& s) { return s.foreign; })
                               ? QStringLiteral("the keyboard mapping has no free keycode to "
                                                "type characters that the layout lacks")
                               : QStringLiteral("every free keycode is held down");
            return nullptr;
        }
        std::sort(candidates.begin(), candidates.end(), [](const Spare* a, const Spare* b) {
            return a->lastUseSerial < b->lastUseSerial;
        });
        // A program reads a binding when it handles the press, so the oldest spare is rebound
        // only once the target has handled its last press.
        switch (AwaitConsumed(*candidates.front())) {
        case CatchUp::Stopped:
            lastFailure_ = QStringLiteral("stopped");
            return nullptr;
        case CatchUp::Failed:
            lastFailure_ = QStringLiteral("the target window did not take the keys sent to it "
                                          "in time");
            return nullptr;
        case CatchUp::Unconfirmed: {
            // Rested: the spares whose last press is as old are free too.
            const qint64 now = clock_.elapsed();
            candidates.erase(std::remove_if(candidates.begin() + 1, candidates.end(),
                                            [&](const Spare* s) {
                                                return now - s->lastUse < kRebindRestMs &&
                                                       !IsConsumed(*s);
                                            }),
                             candidates.end());
            break;
        }
        case CatchUp::Confirmed:
            std::erase_if(candidates, [this](const Spare* s) { return !IsConsumed(*s); });
            break;
        }
        using Pair = std::pair<xcb_keysym_t, xcb_keysym_t>;
        std::vector<std::pair<Spare*, Pair>> batch{{candidates.front(), {keysym, shifted}}};
        for (size_t i = cursor_; i < upcoming_.size() && batch.size() < candidates.size(); ++i) {
            const char32_t c = upcoming_[i];
            // Letters get an alphabetic binding, other characters one symbol.
            const Pair next{KeysymForCharacter(Lower(c)), KeysymForCharacter(Upper(c))};
            const bool taken = std::any_of(batch.begin(), batch.end(),
                                           [&](const auto& b) { return b.second == next; });
            if (taken || IsBound(next.first, next.second) || Find(KeysymForCharacter(c))) {
                continue;
            }
            batch.push_back({candidates[batch.size()], next});
        }
        if (bindObserver_) {
            bindObserver_();
        }
        const std::vector<Spare*> written = WriteBindings(batch);
        if (!written.empty() && written.front() == candidates.front()) {
            return written.front();
        }
        // The chosen spare was taken by another program meanwhile; the others bound now serve
        // their characters later.
        for (Spare* s : written) {
            if (s->keysym == keysym && s->shifted == shifted) {
                return s;
            }
        }
    }
    lastFailure_ = QStringLiteral("other programs keep binding the free keycodes");
    return nullptr;
}

void Keyboard::SetUpcoming(std::u32string characters) {
    upcoming_ = std::move(characters);
    cursor_ = 0;
}

bool Keyboard::IsBound(xcb_keysym_t keysym, xcb_keysym_t shifted) const {
    return std::any_of(spares_.begin(), spares_.end(), [keysym, shifted](const Spare& s) {
        return !s.foreign && s.keysym == keysym && s.shifted == shifted;
    });
}

void Keyboard::MarkUsed(Spare& spare) {
    spare.lastUse = clock_.elapsed();
    spare.lastUseSerial = ++useSerial_;
}

bool Keyboard::Fake(xcb_keycode_t keycode, bool down) {
    if (!xtest_ || keycode == 0 || closed_) {
        return false;
    }
    if (down) {
        // A key held while the load waits must not repeat: the server's repeat goes off for it
        // before the press reaches the server.
        const bool repeats = (repeats_[keycode / 8] & (1u << (keycode % 8))) != 0;
        if (repeats) {
            WriteRepeat(keycode, false);
            repeatOff_.push_back(keycode);
        }
        ++keysDown_;
    }
    xcb_test_fake_input(conn_.get(), down ? XCB_KEY_PRESS : XCB_KEY_RELEASE, keycode,
                        XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    if (crash_ != nullptr) {
        if (down) {
            crash_->KeyDown(keycode);
        } else {
            crash_->KeyUp(keycode);
        }
    }
    if (!down) {
        keysDown_ = std::max(0, keysDown_ - 1);
    }
    if (!batching_) {
        if (keysDown_ == 0) {
            RestoreRepeats();
        }
        conn_.Flush();
    }
    ++eventsSent_;
    return true;
}

void Keyboard::SetBatching(bool on) {
    batching_ = on;
    if (!on) {
        // The repeat comes back once per text, not once per key.
        if (keysDown_ == 0) {
            RestoreRepeats();
        }
        conn_.Flush();
    }
}

bool Keyboard::SendKey(KeyRef key, bool down) {
    lastFailure_.clear();
    if (key.key == Key::LayoutKey) {
        return Fake(static_cast<xcb_keycode_t>(key.layoutCode), down);
    }
    if (!down) {
        const auto it = pressedKeys_.find(key.key);
        if (it == pressedKeys_.end()) {
            return Fake(KeycodeOf(key.key), false);
        }
        const Pressed p = it->second;
        pressedKeys_.erase(it);
        const bool sent = Fake(p.keycode, false);
        if (p.spare != nullptr) {
            MarkUsed(*p.spare);
            p.spare->held = std::max(0, p.spare->held - 1);
        }
        return sent;
    }
    Pressed p;
    p.keycode = KeycodeOf(key.key);
    if (p.keycode == 0) {
        // A key the keyboard lacks (F13..F24 on many maps) gets a spare keycode.
        const xcb_keysym_t sym = KeysymOf(key.key);
        p.spare = sym != 0 ? BindSpare(sym, sym) : nullptr;
        if (p.spare == nullptr) {
            return false;
        }
        p.keycode = p.spare->keycode;
        MarkUsed(*p.spare);
        ++p.spare->held;
    }
    pressedKeys_[key.key] = p;
    return Fake(p.keycode, true);
}

bool Keyboard::CharDown(char32_t c, bool shiftHeld, bool capsLockOn) {
    lastFailure_.clear();
    const xcb_keysym_t sym = KeysymForCharacter(c);
    const auto found = Find(sym);
    Pressed p;
    // Which key, and whether Shift must be added, so that exactly `c` arrives whatever Shift
    // (held by the text) and Caps Lock (which acts like Shift on letters) are doing.
    bool addShift = false;
    xcb_keysym_t plain = sym;
    xcb_keysym_t shifted = sym;
    bool useKeymap = false;
    if (HasCase(c)) {
        const bool upper = c == Upper(c);
        if (!shiftHeld) {
            // An alphabetic key: Shift and Caps Lock each flip the case.
            addShift = upper != capsLockOn;
            useKeymap = found.has_value();
            plain = KeysymForCharacter(Lower(c));
            shifted = KeysymForCharacter(Upper(c));
        } else if (upper != capsLockOn) {
            // Shift is down: an alphabetic key gives the case we want.
            useKeymap = found.has_value();
            plain = KeysymForCharacter(Lower(c));
            shifted = KeysymForCharacter(Upper(c));
        }
        // else: a key with the one symbol (Caps Lock keeps an upper-case letter upper).
    } else if (found && (found->second == 1 || !shiftHeld)) {
        useKeymap = true;
        addShift = found->second == 1 && !shiftHeld;
    }
    if (useKeymap) {
        p.keycode = found->first;
    } else {
        p.spare = BindSpare(plain, shifted);
        if (p.spare == nullptr) {
            return false;
        }
        p.keycode = p.spare->keycode;
        MarkUsed(*p.spare);
        ++p.spare->held;
    }
    if (addShift) {
        p.shift = KeycodeOf(Key::LeftShift);
        Fake(p.shift, true);
    }
    if (cursor_ < upcoming_.size() && upcoming_[cursor_] == c) {
        ++cursor_;
    }
    pressed_[c].push_back(p);
    return Fake(p.keycode, true);
}

bool Keyboard::CharUp(char32_t c) {
    const auto it = pressed_.find(c);
    if (it == pressed_.end() || it->second.empty()) {
        return false;
    }
    const Pressed p = it->second.front();
    it->second.erase(it->second.begin());
    if (it->second.empty()) {
        pressed_.erase(it);
    }
    const bool sent = Fake(p.keycode, false);
    if (p.shift != 0) {
        Fake(p.shift, false);
    }
    if (p.spare != nullptr) {
        MarkUsed(*p.spare);
        p.spare->held = std::max(0, p.spare->held - 1);
    }
    return sent;
}

void Keyboard::ReleaseAll() {
    if (conn_.get() == nullptr || xcb_connection_has_error(conn_.get()) != 0) {
        return;
    }
    const bool batching = batching_;
    batching_ = true;
    while (!pressed_.empty()) {
        CharUp(pressed_.begin()->first);
    }
    while (!pressedKeys_.empty()) {
        SendKey({pressedKeys_.begin()->first, 0}, false);
    }
    batching_ = batching;
    keysDown_ = 0;
    RestoreRepeats();
    conn_.Flush();
}

std::optional<LayoutKeystroke> Keyboard::KeyForCharacter(char32_t c) const {
    const xcb_keysym_t sym = KeysymForCharacter(c);
    auto found = Find(sym);
    // A key of another group is pressed in the current one.
    for (int group = 0; !found && group < groups_; ++group) {
        if (group != group_) {
            found = Find(sym, group);
        }
    }
    if (!found) {
        return std::nullopt;
    }
    return LayoutKeystroke{found->first, found->second == 1, false, false};
}

std::vector<std::pair<xcb_keycode_t, xcb_keysym_t>> Keyboard::boundSpares() const {
    std::vector<std::pair<xcb_keycode_t, xcb_keysym_t>> bound;
    for (const Spare& s : spares_) {
        if (s.keysym != 0 && !s.foreign) {
            bound.emplace_back(s.keycode, s.keysym);
        }
    }
    return bound;
}

Key Keyboard::KeyOf(xcb_keycode_t keycode) const {
    const xcb_keysym_t sym = SymAt(keycode, 0);
    if (sym == 0) {
        return Key::None;
    }
    for (int k = static_cast<int>(Key::Backspace); k < static_cast<int>(Key::LayoutKey); ++k) {
        if (KeysymOf(static_cast<Key>(k)) == sym) {
            return static_cast<Key>(k);
        }
    }
    // Keypad keys list their digit in the second column.
    const xcb_keysym_t second = SymAt(keycode, 1);
    if (second >= XK_KP_0 && second <= XK_KP_9) {
        return KeypadDigit(static_cast<int>(second - XK_KP_0));
    }
    if (second == XK_KP_Decimal) {
        return Key::KeypadDecimal;
    }
    return Key::LayoutKey;
}

QString Keyboard::TextOf(xcb_keycode_t keycode, bool shift) const {
    xcb_keysym_t sym = SymAt(keycode, shift ? 1 : 0);
    if (sym == 0 && shift) {
        const char32_t lower = CharacterForKeysym(SymAt(keycode, 0));
        if (lower != 0 && lower <= 0xffff) {
            return QString(QChar(static_cast<char16_t>(lower)).toUpper());
        }
    }
    const char32_t c = CharacterForKeysym(sym);
    if (c < 0x20 || c == 0x7f) {
        return {};
    }
    return QString::fromUcs4(&c, 1);
}

} // namespace qv::x11
