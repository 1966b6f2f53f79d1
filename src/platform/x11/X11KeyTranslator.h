#pragma once

#include "platform/x11/X11Connection.h"

#include <QString>
#include <memory>

struct xkb_context;
struct xkb_keymap;
struct xkb_state;

namespace qv::x11 {

// The text a key types, as the server's keyboard types it: the XKB keymap of the core keyboard
// with its current group (layout) and every modifier, Caps Lock, AltGr and Ctrl included.
//
// It keeps in step with the server through the XKB events of the connection it is built on, which
// its owner passes to Handle in the order they arrive. The server handles one key completely (raw
// input event, state change, StateNotify) before the next, so a key translated when its raw event
// arrives sees the modifiers and group of every earlier key and not its own change.
//
// Not thread-safe: one thread reads the connection's events and translates.
class KeyTranslator {
public:
    // Nullptr when the server's XKB extension cannot be used on the connection. Selects the XKB
    // events of the core keyboard before reading its keymap and state, so no change is missed.
    static std::unique_ptr<KeyTranslator> Open(Connection& connection);
    ~KeyTranslator();
    KeyTranslator(const KeyTranslator&) = delete;
    KeyTranslator& operator=(const KeyTranslator&) = delete;

    // Takes one event of the connection: a state change is applied at once; a new keymap is read
    // when the next key is translated (changes come in bursts, and a hook that records no text
    // need not read them at all). True when the event told of a new keymap, which a connection
    // that uses the keyboard extension may not hear of through a core MappingNotify.
    bool Handle(const xcb_generic_event_t& event);
    // Another client changed the keyboard mapping (a core MappingNotify).
    void KeymapChanged() { keymapStale_ = true; }

    // The text a press of the key types now: printable characters, or the one control character
    // Ctrl makes of a printable key (Ctrl+c is U+0003). Empty for keys that type nothing
    // (modifiers, function keys, dead keys, keys without a symbol).
    QString TextOf(xcb_keycode_t keycode);

private:
    struct Deleter {
        void operator()(xkb_context* context) const;
        void operator()(xkb_keymap* keymap) const;
        void operator()(xkb_state* state) const;
    };

    KeyTranslator(Connection& connection, quint8 firstEvent, qint32 device);
    bool Reload();

    Connection& conn_;
    quint8 firstEvent_;
    qint32 device_;
    std::unique_ptr<xkb_context, Deleter> context_;
    std::unique_ptr<xkb_keymap, Deleter> keymap_;
    std::unique_ptr<xkb_state, Deleter> state_;
    bool keymapStale_ = false;
};

} // namespace qv::x11
