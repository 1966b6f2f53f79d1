#pragma once

#include "platform/Desktop.h"
#include "platform/Key.h"
#include "platform/x11/X11Connection.h"
#include "platform/x11/X11CrashRelease.h"
#include "platform/x11/XcbReply.h"
#include "platform/x11/XcbXkb.h"

#include <QElapsedTimer>
#include <QHash>
#include <QString>
#include <array>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace qv::x11 {

// The server's keyboard mapping and synthetic key presses through XTest.
//
// A character or key the mapping lacks is typed by binding it to a spare keycode (one with no
// symbols) for the moment of the press. A program reads a keycode's symbols when it handles the
// press, with the mapping it holds then, and some (Java, Xlib programs) take a new mapping as
// soon as they read its notice, before the presses queued ahead of it: so a spare keycode is
// rebound only once the target has proved that it handled the last press of its old binding,
// or, where the target cannot prove it, after a rest. A pool of spare keycodes keeps typing at
// full speed while the distinct characters fit, and repeated characters keep their binding.
//
// The mapping is the display's, shared with every other client: a spare is bound and emptied
// only while the server is grabbed and only when it still holds what this keyboard left there,
// so that a second program binding spares on the same display keeps its own.
//
// Keys this keyboard holds down never auto-repeat: the server's repeat is switched off for the
// keycode before its press and restored once no key of ours is down.
class Keyboard {
public:
    // The target's answer to "have you handled every key sent so far?".
    enum class CatchUp {
        Confirmed,   // it has
        Unconfirmed, // it cannot say: a rest stands in
        Stopped,     // the wait for its answer was ended by a stop request
        Failed,      // it never caught up in the time a load can wait
    };

    explicit Keyboard(Connection& connection);
    ~Keyboard();
    Keyboard(const Keyboard&) = delete;
    Keyboard& operator=(const Keyboard&) = delete;

    bool available() const { return xtest_; }
    // Asks the target to prove that it has handled everything sent so far.
    void SetCatchUp(std::function<CatchUp()> catchUp) { catchUp_ = std::move(catchUp); }
    // How the keyboard's own waits (a rest before a rebinding) are made: `rest(ms)` answers
    // false when a stop ended it. Empty: plain sleeps.
    void SetRest(std::function<bool(qint64)> rest) { rest_ = std::move(rest); }
    // Called before spare keycodes are bound anew: the window typed into then is the one to ask
    // later whether it has read them.
    void SetBindObserver(std::function<void()> observer) { bindObserver_ = std::move(observer); }
    // Told of every key going down and up, to release it in a crash.
    void SetCrashRelease(CrashRelease* release) { crash_ = release; }
    // Reads the mapping again.
    void Reload();
    // Another client may have changed the mapping: reads it again and forgets the bindings of
    // spare keycodes that no longer hold them (a new layout loaded over them).
    void MappingChanged();
    // The keyboard group (layout) in effect, 0 for the first: plain characters are typed with
    // the keys of this group.
    void SetGroup(int group) { group_ = group; }
    // Whether the server's keyboard extension is in use on the keys' connection (its state tells
    // the group).
    bool usesXkb() const { return controls_ != nullptr; }
    int group() const { return group_; }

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
    // The key that gives `c` in the current group, else the key that carries it in another group
    // (pressed in the current one, as a shortcut's letter: programs match Ctrl+S on a keyboard
    // whose current layout has no Latin letters by the key that carries "s" elsewhere).
    std::optional<LayoutKeystroke> KeyForCharacter(char32_t c) const;
    // Releases every key and character still held down and restores the repeat of the keys.
    void ReleaseAll();
    // Releases every key still held and gives the spare keycodes back empty, once the target
    // has handled their last presses; the keyboard sends nothing afterwards. The destructor
    // does it too, without asking the target.
    void Close();
    // Why the last CharDown or SendKey sent nothing; empty when it did.
    const QString& lastFailure() const { return lastFailure_; }

    // For the hooks: a keycode's key identity and the text it types.
    Key KeyOf(xcb_keycode_t keycode) const;
    QString TextOf(xcb_keycode_t keycode, bool shift) const;
    xcb_keycode_t KeycodeOf(Key key) const;

    // Key presses and releases sent so far (a Shift added for a character counts too).
    quint64 eventsSent() const { return eventsSent_; }

    int spareKeycodes() const { return static_cast<int>(spares_.size()); }
    // The keycodes bound by this keyboard at the moment, with their symbols (for tests).
    std::vector<std::pair<xcb_keycode_t, xcb_keysym_t>> boundSpares() const;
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
        // Another client bound it: no longer ours to bind or to empty.
        bool foreign = false;
    };
    struct Pressed {
        xcb_keycode_t keycode = 0;
        xcb_keycode_t shift = 0; // a Shift pressed for this character, released with it
        Spare* spare = nullptr;
    };

    xcb_keysym_t SymAt(xcb_keycode_t keycode, int column) const;
    // The symbol of a keycode at a group's level (0 plain, 1 shifted), a letter listed once
    // standing for both cases.
    xcb_keysym_t SymOf(xcb_keycode_t keycode, int group, int level) const;
    bool IsSpare(xcb_keycode_t keycode) const;
    // Keycode and level (0 plain, 1 shifted) of a symbol in `group`, outside the spare pool.
    std::optional<std::pair<xcb_keycode_t, int>> Find(xcb_keysym_t keysym, int group) const;
    std::optional<std::pair<xcb_keycode_t, int>> Find(xcb_keysym_t keysym) const {
        return Find(keysym, group_);
    }
    // A spare keycode bound to the pair, with the next unbound characters of the upcoming text
    // bound to other free spares in the same mapping change; nullptr (with lastFailure_) when
    // none can be had.
    Spare* BindSpare(xcb_keysym_t keysym, xcb_keysym_t shifted);
    bool IsBound(xcb_keysym_t keysym, xcb_keysym_t shifted) const;
    // Whether the spare's last press may already have been read by the target.
    bool IsConsumed(const Spare& spare) const;
    // Makes sure the target has handled the last press of `spare`: asks it, or rests.
    CatchUp AwaitConsumed(const Spare& spare);
    // Writes the bindings of `chosen` (a spare and its symbols; 0 empties) in one change while
    // the server is grabbed, skipping (and marking foreign) every spare that no longer holds
    // what this keyboard left there. Answers the spares written.
    std::vector<Spare*> WriteBindings(
        const std::vector<std::pair<Spare*, std::pair<xcb_keysym_t, xcb_keysym_t>>>& chosen);
    bool Fake(xcb_keycode_t keycode, bool down);
    void MarkUsed(Spare& spare);
    bool Rest(qint64 ms);
    void ReadRepeats();
    // Switches one key's auto-repeat, remembered in repeats_.
    void WriteRepeat(xcb_keycode_t keycode, bool on);
    void RestoreRepeats();

    Connection& conn_;
    bool xtest_ = false;
    bool batching_ = false;
    bool closed_ = false;
    quint64 eventsSent_ = 0;
    xcb_keycode_t minKeycode_ = 8;
    xcb_keycode_t maxKeycode_ = 255;
    int perKeycode_ = 0;
    int group_ = 0;
    // The keymap's groups (layouts); 1 where the server does not tell.
    int groups_ = 1;
    std::vector<xcb_keysym_t> syms_;
    std::vector<Spare> spares_;
    std::map<char32_t, std::vector<Pressed>> pressed_;
    std::map<Key, Pressed> pressedKeys_;
    QElapsedTimer clock_;
    std::function<CatchUp()> catchUp_;
    std::function<bool(qint64)> rest_;
    CrashRelease* crash_ = nullptr;
    std::function<void()> bindObserver_;
    std::u32string upcoming_;
    size_t cursor_ = 0;
    quint64 useSerial_ = 0;
    // Every press and release up to this serial has been handled by the target.
    quint64 confirmedSerial_ = 0;
    QString lastFailure_;
    // The keys' auto-repeat as the server has it (a bit a keycode), with what this keyboard
    // switched off; the keyboard extension's controls when the server has the extension.
    std::array<quint8, 32> repeats_{};
    std::unique_ptr<xcb_xkb_get_controls_reply_t, XcbFree<xcb_xkb_get_controls_reply_t>> controls_;
    // Keycodes whose repeat this keyboard switched off, and how many of its keys are down.
    std::vector<xcb_keycode_t> repeatOff_;
    int keysDown_ = 0;
};

// The keysym that stands for a character.
xcb_keysym_t KeysymForCharacter(char32_t c);
// The character a keysym types, 0 for none.
char32_t CharacterForKeysym(xcb_keysym_t keysym);

} // namespace qv::x11
