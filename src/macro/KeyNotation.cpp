#include "macro/KeyNotation.h"

#include <QStringList>
#include <array>
#include <limits>
#include <optional>

namespace qv {

namespace {

// Keypad keys in a NUMPAD group count like any other key tapped by virtual key.
constexpr int kKeypadKeyEvents = 3;

std::optional<Modifier> SymbolModifier(QChar c) {
    switch (c.unicode()) {
    case u'+':
        return Modifier::Shift;
    case u'^':
        return Modifier::LeftCtrl;
    case u'*':
        return Modifier::RightCtrl;
    case u'%':
        return Modifier::LeftAlt;
    case u'&':
        return Modifier::RightAlt;
    default:
        return std::nullopt;
    }
}

Key KeypadKeyFor(char32_t c) {
    if (c >= U'0' && c <= U'9') {
        return KeypadDigit(static_cast<int>(c - U'0'));
    }
    switch (c) {
    case U'*':
        return Key::KeypadMultiply;
    case U'+':
        return Key::KeypadAdd;
    case U'-':
        return Key::KeypadSubtract;
    case U'.':
        return Key::KeypadDecimal;
    case U'/':
        return Key::KeypadDivide;
    default:
        return Key::None;
    }
}

// Reads the character at `i` (a surrogate pair as one character) and moves past it.
char32_t NextCodePoint(QStringView text, qsizetype& i) {
    const QChar c = text[i++];
    if (c.isHighSurrogate() && i < text.size() && text[i].isLowSurrogate()) {
        return QChar::surrogateToUcs4(c, text[i++]);
    }
    return c.unicode();
}

KeyAction TapAction(Key key, int events) {
    KeyAction a;
    a.kind = KeyAction::Kind::Tap;
    a.key = key;
    a.extended = IsExtendedKey(key);
    a.events = events;
    a.pressesEsc = key == Key::Escape;
    return a;
}

KeyAction TypeAction(char32_t c, bool keypadGroup) {
    KeyAction a;
    a.kind = KeyAction::Kind::Type;
    a.character = c;
    a.keypadGroup = keypadGroup;
    return a;
}

KeyAction ModifierAction(Modifier m, bool press) {
    KeyAction a;
    a.kind = press ? KeyAction::Kind::Press : KeyAction::Kind::Release;
    a.modifier = m;
    a.key = ModifierKey(m);
    a.events = press ? ModifierPressEvents(m) : 0;
    return a;
}

void AppendBraceGroup(QStringView name, std::vector<KeyAction>& out) {
    const bool keypad = name.startsWith(u"NUMPAD ");
    if (keypad) {
        name = name.mid(7);
    }
    // A trailing blank and decimal digits are a repeat count; very large counts saturate (the
    // sender stays stoppable however long the repetition runs).
    qint64 count = 1;
    qsizetype digitsStart = name.size();
    while (digitsStart > 0 && name[digitsStart - 1] >= u'0' && name[digitsStart - 1] <= u'9') {
        --digitsStart;
    }
    if (digitsStart < name.size() && digitsStart > 0 && name[digitsStart - 1] == u' ') {
        count = 0;
        constexpr qint64 limit = std::numeric_limits<qint64>::max() / 10 - 10;
        for (qsizetype i = digitsStart; i < name.size(); ++i) {
            count = std::min(count * 10 + (name[i].unicode() - u'0'), limit);
        }
        name = name.left(digitsStart - 1);
    }

    std::vector<KeyAction> body;
    BraceKey brace = LookUpBraceName(name);
    if (keypad && brace.key == Key::Enter) {
        brace.key = Key::KeypadEnter;
    }
    if (brace.key != Key::None) {
        body.push_back(TapAction(brace.key, brace.events));
    } else {
        for (qsizetype i = 0; i < name.size();) {
            const char32_t c = NextCodePoint(name, i);
            const Key keypadKey = keypad ? KeypadKeyFor(c) : Key::None;
            if (keypadKey != Key::None) {
                body.push_back(TapAction(keypadKey, kKeypadKeyEvents));
            } else {
                body.push_back(TypeAction(c, keypad));
            }
        }
    }
    if (count == 0 || body.empty()) {
        return;
    }
    if (count == 1) {
        out.insert(out.end(), body.begin(), body.end());
        return;
    }
    KeyAction repeat;
    repeat.kind = KeyAction::Kind::Repeat;
    repeat.count = count;
    repeat.body = std::move(body);
    out.push_back(std::move(repeat));
}

QString CharText(char32_t c) {
    return QString::fromUcs4(&c, 1);
}

} // namespace

Key ModifierKey(Modifier modifier) {
    switch (modifier) {
    case Modifier::Shift:
        return Key::LeftShift;
    case Modifier::LeftCtrl:
        return Key::LeftCtrl;
    case Modifier::RightCtrl:
        return Key::RightCtrl;
    case Modifier::LeftAlt:
        return Key::LeftAlt;
    case Modifier::RightAlt:
        return Key::RightAlt;
    }
    return Key::None;
}

int ModifierPressEvents(Modifier modifier) {
    switch (modifier) {
    case Modifier::Shift:
    case Modifier::LeftCtrl:
    case Modifier::RightCtrl:
        return 4;
    case Modifier::LeftAlt:
        return 2;
    case Modifier::RightAlt:
        return 7;
    }
    return 0;
}

BraceKey LookUpBraceName(QStringView name) {
    struct Entry {
        const char16_t* name;
        Key key;
        int events;
    };
    static constexpr std::array<Entry, 17> table{{
        {u"TAB", Key::Tab, 4},
        {u"DOWN", Key::Down, 3},
        {u"ENTER", Key::Enter, 3},
        {u"UP", Key::Up, 2},
        {u"LEFT", Key::Left, 2},
        {u"RIGHT", Key::Right, 2},
        {u"HOME", Key::Home, 2},
        {u"END", Key::End, 2},
        {u"PGDN", Key::PageDown, 3},
        {u"PGUP", Key::PageUp, 3},
        {u"BACKSPACE", Key::Backspace, 3},
        {u"DELETE", Key::Delete, 2},
        {u"ESC", Key::Escape, 2},
        {u"INSERT", Key::Insert, 4},
        {u"NUMLOCK", Key::NumLock, 4},
        {u"PRNTSCRN", Key::PrintScreen, 2},
        {u"CAPSLOCK", Key::CapsLock, 4},
    }};
    if (name.isEmpty()) {
        return {};
    }
    for (const Entry& e : table) {
        if (name == QStringView(e.name)) {
            return {e.key, e.events};
        }
    }
    // F1 .. F24, without leading zeros.
    if (name.size() >= 2 && name.size() <= 3 && name[0] == u'F' && name[1] != u'0') {
        bool ok = false;
        const int n = name.mid(1).toInt(&ok);
        if (ok && name.mid(1).size() == QString::number(n).size() && FunctionKey(n) != Key::None) {
            return {FunctionKey(n), 3};
        }
    }
    return {};
}

std::vector<KeyAction> ParseKeyNotation(QStringView text) {
    std::vector<KeyAction> out;
    quint8 held = 0;
    qsizetype i = 0;
    while (i < text.size()) {
        const QChar c = text[i];
        if (const auto m = SymbolModifier(c)) {
            const auto bit = static_cast<quint8>(*m);
            out.push_back(ModifierAction(*m, (held & bit) == 0));
            held ^= bit;
            ++i;
            continue;
        }
        if (c == u'{') {
            const qsizetype close = text.indexOf(u'}', i + 1);
            if (close < 0) {
                break; // an unclosed brace drops the rest of the text
            }
            AppendBraceGroup(text.mid(i + 1, close - i - 1), out);
            i = close + 1;
            continue;
        }
        if (c == u'\r') {
            ++i;
            continue;
        }
        out.push_back(TypeAction(NextCodePoint(text, i), false));
    }
    for (const Modifier m : {Modifier::LeftAlt, Modifier::RightAlt, Modifier::LeftCtrl,
                             Modifier::RightCtrl, Modifier::Shift}) {
        if ((held & static_cast<quint8>(m)) != 0) {
            out.push_back(ModifierAction(m, false));
        }
    }
    return out;
}

QString KeyAction::Describe() const {
    switch (kind) {
    case Kind::Press:
        return QStringLiteral("press ") + KeyName(key);
    case Kind::Release:
        return QStringLiteral("release ") + KeyName(key);
    case Kind::Tap:
        return QStringLiteral("tap ") + KeyName(key) +
               (extended ? QStringLiteral(" ext") : QString());
    case Kind::Type:
        return (keypadGroup ? QStringLiteral("type# ") : QStringLiteral("type ")) +
               CharText(character);
    case Kind::Repeat:
        return QStringLiteral("repeat %1 {").arg(count) +
               DescribeActions(body).join(QStringLiteral(", ")) + u'}';
    }
    return {};
}

QStringList DescribeActions(const std::vector<KeyAction>& actions) {
    QStringList list;
    for (const KeyAction& a : actions) {
        list.append(a.Describe());
    }
    return list;
}

} // namespace qv
