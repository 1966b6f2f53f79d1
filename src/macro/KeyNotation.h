#pragma once

#include "platform/Key.h"

#include <QString>
#include <QStringView>
#include <vector>

namespace qv {

// The keys that the modifier symbols hold: "+" Shift, "^" left Ctrl, "*" right Ctrl, "%" left
// Alt, "&" right Alt.
enum class Modifier : quint8 {
    Shift = 1,
    LeftCtrl = 2,
    RightCtrl = 4,
    LeftAlt = 8,
    RightAlt = 16,
};

Key ModifierKey(Modifier modifier);
// The input events a press of the modifier is expected to produce.
int ModifierPressEvents(Modifier modifier);

// One step of a keystroke text.
struct KeyAction {
    enum class Kind {
        Press,   // a modifier symbol pressed its key
        Release, // a modifier symbol (or the end of the text) released it
        Tap,     // a named key pressed, held and released
        Type,    // a character typed
        Repeat,  // `body` done `count` times (a brace group with a repeat count)
    };

    Kind kind = Kind::Tap;
    Modifier modifier = Modifier::Shift; // Press, Release
    Key key = Key::None;                 // Tap
    bool extended = false;               // Tap: sent with the extended-key flag
    int events = 0;                      // Press, Tap: expected input events per press
    bool pressesEsc = false;             // Tap: the program presses Esc itself
    char32_t character = 0;              // Type
    bool keypadGroup = false;            // Type: inside a NUMPAD group (typed through the layout)
    qint64 count = 1;                    // Repeat
    std::vector<KeyAction> body;         // Repeat

    // A readable form for tests and logs: "press LCtrl", "release Shift", "tap Tab",
    // "tap Down ext", "type a", "type# a" (keypad group), "repeat 3 {tap Tab}".
    QString Describe() const;
};

// Parses a keystroke text into its actions. Every text parses: unknown brace names are typed,
// an unclosed brace drops the rest of the text, and keys a symbol still holds at the end are
// released (left Alt, right Alt, left Ctrl, right Ctrl, Shift).
std::vector<KeyAction> ParseKeyNotation(QStringView text);

// The actions' descriptions, one per action.
QStringList DescribeActions(const std::vector<KeyAction>& actions);

// A brace name of the key table ("TAB", "F12"...): its key and the events one press produces.
struct BraceKey {
    Key key = Key::None;
    int events = 0;
};
// Looks a brace name up, exactly as written (upper case only); Key::None when it is no key name.
BraceKey LookUpBraceName(QStringView name);

} // namespace qv
