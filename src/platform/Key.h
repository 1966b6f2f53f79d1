#pragma once

#include <QString>
#include <QtGlobal>

namespace qv {

// The keys the notation, the recorder and the engine speak of, independent of any keyboard
// layout or windowing system. A backend maps each to its own key code.
enum class Key : quint16 {
    None,
    Backspace,
    Tab,
    Enter,
    KeypadEnter,
    Escape,
    Space,
    LeftShift,
    RightShift,
    LeftCtrl,
    RightCtrl,
    LeftAlt,
    RightAlt,
    LeftMeta,
    RightMeta,
    Menu,
    CapsLock,
    NumLock,
    ScrollLock,
    PrintScreen,
    Pause,
    PageUp,
    PageDown,
    End,
    Home,
    Left,
    Up,
    Right,
    Down,
    Insert,
    Delete,
    F1,
    F24 = F1 + 23,
    Keypad0,
    Keypad9 = Keypad0 + 9,
    KeypadMultiply,
    KeypadAdd,
    KeypadSubtract,
    KeypadDecimal,
    KeypadDivide,
    // A key found through the keyboard layout for a character; KeyRef::layoutCode says which.
    LayoutKey,
};

// F1 .. F24 for n = 1 .. 24, Key::None otherwise.
Key FunctionKey(int n);

// The keypad digit key for 0 .. 9, Key::None otherwise.
Key KeypadDigit(int digit);

// A key to press: a named key, or a layout key with the backend's code for it.
struct KeyRef {
    Key key = Key::None;
    quint32 layoutCode = 0;

    friend bool operator==(const KeyRef&, const KeyRef&) = default;
};

// Keys that always travel with the extended-key flag (the navigation block, right Ctrl and
// right Alt, Num Lock, the keypad divide and Enter keys).
bool IsExtendedKey(Key key);

// Shift, Ctrl, Alt and Caps Lock are held for the system-key hold time, every other key for the
// ordinary key hold time.
bool IsSystemKey(Key key);

// A short stable name for logs and test expectations ("Tab", "LCtrl", "F12", "Num5").
QString KeyName(Key key);

} // namespace qv
