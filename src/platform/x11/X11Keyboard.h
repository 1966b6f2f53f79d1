#pragma once

#include "platform/Desktop.h"
#include "platform/Key.h"
#include "platform/x11/X11Connection.h"

#include <QElapsedTimer>
#include <QHash>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace qv::x11 {

// The server's keyboard mapping and synthetic key presses through XTest.
//
// A character or key the mapping lacks is typed by binding it to a spare keycode (one with no
// symbols) for the moment of the press. Clients read the new mapping only when they process the
// mapping change, so a spare keycode is rebound only when its last press is old enough for the
// target to have read it; a pool of spare keycodes keeps typing at full speed while the distinct
// characters fit, and repeated characters keep their binding.
class Keyboard {
public:
    explicit Keyboard(Connection& connection);
    ~Keyboard();
    Keyboard(const Keyboard&) = delete;
    Keyboard& operator=(const Keyboard&) = delete;

    bool available() const { return xtest_; }
    // Asks the target to confirm that it has handled everything sent so far (answers whether it
    // did). Without it, or when it cannot confirm, a spare keycode rests kRebindRestMs.
    void SetCatchUp(std::function<bool()> catchUp) { catchUp_ = std::move(catchUp); }
    // Reads the mapping again (after another client changed it).
    void Reload();

    // The characters about to be typed: when a spare keycode must be bound, the next characters
    // the keymap lacks are bound with it in one mapping change (each change makes every client
    // reload its keymap, which is what limits the speed).
    void SetUpcoming(std::u32string characters);

    // While on, the key events wait in the connection's buffer for the next flush (the caller's,
    // or the one before any reply); turning it off flushes.
    void SetBatching(bool on);

    bool SendKey(KeyRef key, bool down);
    bool CharDown(char32_t c, bool shiftHeld, bool capsLockOn);
    bool CharUp(char32_t c);
    std::optional<LayoutKeystroke> KeyForCharacter(char32_t c) const;

    // For the hooks: a keycode's key identity and the text it types.
    Key KeyOf(xcb_keycode_t keycode) const;
    QString TextOf(xcb_keycode_t keycode, bool shift) const;
    xcb_keycode_t KeycodeOf(Key key) const;

    // Key presses and releases sent so far (a Shift added for a character counts too).
    quint64 eventsSent() const { return eventsSent_; }

    int spareKeycodes() const { return static_cast<int>(spares_.size()); }
    // The time a spare keycode rests after its last press before it is rebound when the target
    // cannot confirm that it has read the binding.
    static constexpr int kRebindRestMs = 60;

private:
    struct Spare {
        xcb_keycode_t keycode = 0;
        xcb_keysym_t keysym = 0;
        // The symbol with Shift: the upper case of a letter (an alphabetic key, on which Caps
        // Lock acts like Shift), else the same symbol.
        xcb_keysym_t shifted = 0;
        qint64 lastUse = -1'000'000; // milliseconds, for the rest before a rebinding
        // Order of the last press or release: two keys sent within one millisecond must still
        // tell which came before the target's last confirmation.
        quint64 lastUseSerial = 0;
        int held = 0;
    };
    struct Pressed {
        xcb_keycode_t keycode = 0;
        xcb_keycode_t shift = 0; // a Shift pressed for this character, released with it
        Spare* spare = nullptr;
    };

    xcb_keysym_t SymAt(xcb_keycode_t keycode, int column) const;
    // Keycode and column (0 plain, 1 shifted) of a symbol outside the spare pool.
    std::optional<std::pair<xcb_keycode_t, int>> Find(xcb_keysym_t keysym) const;
    Spare* BindSpare(xcb_keysym_t keysym, xcb_keysym_t shifted);
    // Binds `keysym` and the next unbound characters of the upcoming text to confirmed spare
    // keycodes in one mapping change; nullptr when no spare is free.
    Spare* BindBatch(xcb_keysym_t keysym, xcb_keysym_t shifted);
    bool IsBound(xcb_keysym_t keysym, xcb_keysym_t shifted) const;
    bool Fake(xcb_keycode_t keycode, bool down);
    void MarkUsed(Spare& spare);

    Connection& conn_;
    bool xtest_ = false;
    bool batching_ = false;
    quint64 eventsSent_ = 0;
    xcb_keycode_t minKeycode_ = 8;
    xcb_keycode_t maxKeycode_ = 255;
    int perKeycode_ = 0;
    std::vector<xcb_keysym_t> syms_;
    std::vector<Spare> spares_;
    std::map<char32_t, std::vector<Pressed>> pressed_;
    std::map<Key, Pressed> pressedKeys_;
    QElapsedTimer clock_;
    std::function<bool()> catchUp_;
    std::u32string upcoming_;
    size_t cursor_ = 0;
    quint64 useSerial_ = 0;
    // Every press and release up to this serial has been handled by the target.
    quint64 confirmedSerial_ = 0;
};

// The keysym that stands for a character.
xcb_keysym_t KeysymForCharacter(char32_t c);
// The character a keysym types, 0 for none.
char32_t CharacterForKeysym(xcb_keysym_t keysym);

} // namespace qv::x11
