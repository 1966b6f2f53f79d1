#include "platform/x11/X11Keyboard.h"

#include <QChar>
#include <QThread>
#include <X11/keysym.h>
#include <algorithm>
#include <array>
#include <cstdlib>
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

Keyboard::Keyboard(Connection& connection) : conn_(connection) {
    clock_.start();
    const xcb_query_extension_reply_t* ext = xcb_get_extension_data(conn_.get(), &xcb_test_id);
    xtest_ = ext != nullptr && ext->present != 0;
    const xcb_setup_t* setup = xcb_get_setup(conn_.get());
    minKeycode_ = setup->min_keycode;
    maxKeycode_ = setup->max_keycode;
    Reload();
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
    // Give the spare keycodes back empty.
    std::vector<xcb_keysym_t> none(static_cast<size_t>(perKeycode_), 0);
    for (const Spare& s : spares_) {
        if (s.keysym != 0) {
            xcb_change_keyboard_mapping(conn_.get(), 1, s.keycode,
                                        static_cast<uint8_t>(perKeycode_), none.data());
        }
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

xcb_keysym_t Keyboard::SymAt(xcb_keycode_t keycode, int column) const {
    if (keycode < minKeycode_ || keycode > maxKeycode_ || column >= perKeycode_) {
        return 0;
    }
    const size_t i = static_cast<size_t>((keycode - minKeycode_) * perKeycode_ + column);
    return i < syms_.size() ? syms_[i] : 0;
}

std::optional<std::pair<xcb_keycode_t, int>> Keyboard::Find(xcb_keysym_t keysym) const {
    for (int column = 0; column < std::min(perKeycode_, 2); ++column) {
        for (int kc = minKeycode_; kc <= maxKeycode_; ++kc) {
            const auto keycode = static_cast<xcb_keycode_t>(kc);
            xcb_keysym_t sym = SymAt(keycode, column);
            // A letter listed once stands for both cases.
            if (column == 1 && sym == 0 && SymAt(keycode, 0) != 0) {
                const char32_t lower = CharacterForKeysym(SymAt(keycode, 0));
                if (lower != 0 && HasCase(lower) && lower <= 0xffff) {
                    sym =
                        KeysymForCharacter(QChar(static_cast<char16_t>(lower)).toUpper().unicode());
                }
            }
            if (sym == keysym) {
                const bool spare = std::any_of(spares_.begin(), spares_.end(), [&](const Spare& s) {
                    return s.keycode == keycode;
                });
                if (!spare) {
                    return std::make_pair(keycode, column);
                }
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
    const auto found = Find(sym);
    return found ? found->first : 0;
}

Keyboard::Spare* Keyboard::BindSpare(xcb_keysym_t keysym, xcb_keysym_t shifted) {
    if (spares_.empty()) {
        return nullptr;
    }
    for (Spare& s : spares_) {
        if (s.keysym == keysym && s.shifted == shifted) {
            return &s;
        }
    }
    Spare* oldest = &spares_.front();
    for (Spare& s : spares_) {
        if (s.lastUseSerial < oldest->lastUseSerial) {
            oldest = &s;
        }
    }
    // A client reads a new binding only when it handles the mapping change, so the keycode is
    // rebound only once the target has handled its last press: confirmed by the target itself
    // where it can, else after a rest.
    bool confirmed = oldest->lastUseSerial <= confirmedSerial_;
    if (!confirmed && catchUp_) {
        const quint64 asked = useSerial_;
        if (catchUp_()) {
            confirmedSerial_ = asked;
            confirmed = true;
        }
    }
    if (confirmed && !upcoming_.empty()) {
        if (Spare* batched = BindBatch(keysym, shifted)) {
            return batched;
        }
    }
    if (!confirmed) {
        const qint64 rest = oldest->lastUse + kRebindRestMs - clock_.elapsed();
        if (rest > 0) {
            // The rest is for the target to read the last press: it must have gone out.
            conn_.Flush();
            QThread::msleep(static_cast<unsigned long>(rest));
        }
    }
    std::vector<xcb_keysym_t> syms(static_cast<size_t>(perKeycode_), keysym);
    for (size_t col = 1; col < syms.size() && col < 4; col += 2) {
        syms[col] = shifted;
    }
    xcb_change_keyboard_mapping(conn_.get(), 1, oldest->keycode, static_cast<uint8_t>(perKeycode_),
                                syms.data());
    oldest->keysym = keysym;
    oldest->shifted = shifted;
    return oldest;
}

void Keyboard::SetUpcoming(std::u32string characters) {
    upcoming_ = std::move(characters);
    cursor_ = 0;
}

bool Keyboard::IsBound(xcb_keysym_t keysym, xcb_keysym_t shifted) const {
    return std::any_of(spares_.begin(), spares_.end(), [keysym, shifted](const Spare& s) {
        return s.keysym == keysym && s.shifted == shifted;
    });
}

Keyboard::Spare* Keyboard::BindBatch(xcb_keysym_t keysym, xcb_keysym_t shifted) {
    std::vector<Spare*> free;
    for (Spare& s : spares_) {
        if (s.held == 0 && s.lastUseSerial <= confirmedSerial_) {
            free.push_back(&s);
        }
    }
    if (free.empty()) {
        return nullptr;
    }
    std::sort(free.begin(), free.end(),
              [](const Spare* a, const Spare* b) { return a->lastUseSerial < b->lastUseSerial; });
    using Pair = std::pair<xcb_keysym_t, xcb_keysym_t>;
    std::vector<Pair> batch{{keysym, shifted}};
    for (size_t i = cursor_; i < upcoming_.size() && batch.size() < free.size(); ++i) {
        const char32_t c = upcoming_[i];
        // Letters get an alphabetic binding, other characters one symbol.
        const Pair next{KeysymForCharacter(Lower(c)), KeysymForCharacter(Upper(c))};
        if (std::find(batch.begin(), batch.end(), next) != batch.end() ||
            IsBound(next.first, next.second) || Find(KeysymForCharacter(c))) {
            continue;
        }
        batch.push_back(next);
    }
    // One change over the range of the chosen keycodes; the keycodes between them keep what the
    // server holds now.
    Reload();
    xcb_keycode_t low = 255;
    xcb_keycode_t high = 0;
    for (size_t i = 0; i < batch.size(); ++i) {
        Spare& s = *free[i];
        s.keysym = batch[i].first;
        s.shifted = batch[i].second;
        for (int col = 0; col < perKeycode_; ++col) {
            syms_[static_cast<size_t>((s.keycode - minKeycode_) * perKeycode_ + col)] =
                (col == 1 || col == 3) ? batch[i].second : batch[i].first;
        }
        low = std::min(low, s.keycode);
        high = std::max(high, s.keycode);
    }
    const auto first = static_cast<size_t>((low - minKeycode_) * perKeycode_);
    xcb_change_keyboard_mapping(conn_.get(), static_cast<uint8_t>(high - low + 1), low,
                                static_cast<uint8_t>(perKeycode_), syms_.data() + first);
    return free.front();
}

void Keyboard::MarkUsed(Spare& spare) {
    spare.lastUse = clock_.elapsed();
    spare.lastUseSerial = ++useSerial_;
}

bool Keyboard::Fake(xcb_keycode_t keycode, bool down) {
    if (!xtest_ || keycode == 0) {
        return false;
    }
    xcb_test_fake_input(conn_.get(), down ? XCB_KEY_PRESS : XCB_KEY_RELEASE, keycode,
                        XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    if (!batching_) {
        conn_.Flush();
    }
    ++eventsSent_;
    return true;
}

void Keyboard::SetBatching(bool on) {
    batching_ = on;
    if (!on) {
        conn_.Flush();
    }
}

bool Keyboard::SendKey(KeyRef key, bool down) {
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
        if (p.spare != nullptr) {
            MarkUsed(*p.spare);
        }
        return Fake(p.keycode, false);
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
    }
    pressedKeys_[key.key] = p;
    return Fake(p.keycode, true);
}

bool Keyboard::CharDown(char32_t c, bool shiftHeld, bool capsLockOn) {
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

std::optional<LayoutKeystroke> Keyboard::KeyForCharacter(char32_t c) const {
    const auto found = Find(KeysymForCharacter(c));
    if (!found) {
        return std::nullopt;
    }
    return LayoutKeystroke{found->first, found->second == 1, false, false};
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
