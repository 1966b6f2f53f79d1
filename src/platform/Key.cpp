#include "platform/Key.h"

#include <array>
#include <utility>

namespace qv {

Key FunctionKey(int n) {
    if (n < 1 || n > 24) {
        return Key::None;
    }
    return static_cast<Key>(static_cast<int>(Key::F1) + n - 1);
}

Key KeypadDigit(int digit) {
    if (digit < 0 || digit > 9) {
        return Key::None;
    }
    return static_cast<Key>(static_cast<int>(Key::Keypad0) + digit);
}

bool IsExtendedKey(Key key) {
    switch (key) {
    case Key::PageUp:
    case Key::PageDown:
    case Key::End:
    case Key::Home:
    case Key::Left:
    case Key::Up:
    case Key::Right:
    case Key::Down:
    case Key::Insert:
    case Key::Delete:
    case Key::NumLock:
    case Key::RightCtrl:
    case Key::RightAlt:
    case Key::KeypadDivide:
    case Key::KeypadEnter:
        return true;
    default:
        return false;
    }
}

bool IsSystemKey(Key key) {
    switch (key) {
    case Key::LeftShift:
    case Key::RightShift:
    case Key::LeftCtrl:
    case Key::RightCtrl:
    case Key::LeftAlt:
    case Key::RightAlt:
    case Key::CapsLock:
        return true;
    default:
        return false;
    }
}

QString KeyName(Key key) {
    const int k = static_cast<int>(key);
    if (k >= static_cast<int>(Key::F1) && k <= static_cast<int>(Key::F24)) {
        return QStringLiteral("F%1").arg(k - static_cast<int>(Key::F1) + 1);
    }
    if (k >= static_cast<int>(Key::Keypad0) && k <= static_cast<int>(Key::Keypad9)) {
        return QStringLiteral("Num%1").arg(k - static_cast<int>(Key::Keypad0));
    }
    static constexpr std::array<std::pair<Key, const char*>, 38> names{{
        {Key::None, "None"},
        {Key::Backspace, "Backspace"},
        {Key::Tab, "Tab"},
        {Key::Enter, "Enter"},
        {Key::KeypadEnter, "NumEnter"},
        {Key::Escape, "Esc"},
        {Key::Space, "Space"},
        {Key::LeftShift, "Shift"},
        {Key::RightShift, "RShift"},
        {Key::LeftCtrl, "LCtrl"},
        {Key::RightCtrl, "RCtrl"},
        {Key::LeftAlt, "LAlt"},
        {Key::RightAlt, "RAlt"},
        {Key::LeftMeta, "LMeta"},
        {Key::RightMeta, "RMeta"},
        {Key::Menu, "Menu"},
        {Key::CapsLock, "CapsLock"},
        {Key::NumLock, "NumLock"},
        {Key::ScrollLock, "ScrollLock"},
        {Key::PrintScreen, "PrintScreen"},
        {Key::Pause, "Pause"},
        {Key::PageUp, "PgUp"},
        {Key::PageDown, "PgDn"},
        {Key::End, "End"},
        {Key::Home, "Home"},
        {Key::Left, "Left"},
        {Key::Up, "Up"},
        {Key::Right, "Right"},
        {Key::Down, "Down"},
        {Key::Insert, "Insert"},
        {Key::Delete, "Delete"},
        {Key::KeypadMultiply, "Num*"},
        {Key::KeypadAdd, "Num+"},
        {Key::KeypadSubtract, "Num-"},
        {Key::KeypadDecimal, "Num."},
        {Key::KeypadDivide, "Num/"},
        {Key::LayoutKey, "Layout"},
        {Key::F1, "F1"},
    }};
    for (const auto& [k2, name] : names) {
        if (k2 == key) {
            return QString::fromLatin1(name);
        }
    }
    return QStringLiteral("Key%1").arg(k);
}

} // namespace qv
