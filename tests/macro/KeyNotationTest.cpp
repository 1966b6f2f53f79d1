#include "macro/KeyNotation.h"

#include <QStringList>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace qv {
namespace {

struct NotationCase {
    const char16_t* text;
    const char16_t* actions; // descriptions joined by " | "
};

QString Parse(const QString& text) {
    return DescribeActions(ParseKeyNotation(text)).join(u" | "_s);
}

TEST(KeyNotation, ParsesSymbolsBracesCountsAndCharacters) {
    const NotationCase cases[] = {
        // Modifier symbols toggle; what is still held is released at the end.
        {u"^v", u"press LCtrl | type v | release LCtrl"},
        {u"^c^abc", u"press LCtrl | type c | release LCtrl | type a | type b | type c"},
        {u"+abc", u"press Shift | type a | type b | type c | release Shift"},
        {u"%&^*+x", u"press LAlt | press RAlt | press LCtrl | press RCtrl | press Shift | type x"
                    u" | release LAlt | release RAlt | release LCtrl | release RCtrl"
                    u" | release Shift"},
        {u"+{TAB}", u"press Shift | tap Tab | release Shift"},
        // Brace names, exactly in upper case, with repeat counts.
        {u"{TAB}{TAB}", u"tap Tab | tap Tab"},
        {u"{TAB 2}", u"repeat 2 {tap Tab}"},
        {u"{DOWN 10}", u"repeat 10 {tap Down ext}"},
        {u"{TAB 1}", u"tap Tab"},
        {u"{TAB 0}", u""},
        {u"{tab}", u"type t | type a | type b"},
        {u"{TAB 3x}", u"type T | type A | type B | type   | type 3 | type x"},
        {u"{ 3}", u""},
        {u"{F1}{F12}{F24}", u"tap F1 | tap F12 | tap F24"},
        {u"{F25}", u"type F | type 2 | type 5"},
        {u"{F01}", u"type F | type 0 | type 1"},
        {u"{HOME}{END}{PGUP}{PGDN}", u"tap Home ext | tap End ext | tap PgUp ext | tap PgDn ext"},
        {u"{UP}{LEFT}{RIGHT}", u"tap Up ext | tap Left ext | tap Right ext"},
        {u"{INSERT}{DELETE}{BACKSPACE}", u"tap Insert ext | tap Delete ext | tap Backspace"},
        {u"{ESC}{ENTER}", u"tap Esc | tap Enter"},
        {u"{NUMLOCK}{CAPSLOCK}{PRNTSCRN}", u"tap NumLock ext | tap CapsLock | tap PrintScreen"},
        // Braces quote the symbols.
        {u"{+}{%}{^}{&}{*}", u"type + | type % | type ^ | type & | type *"},
        {u"{{}", u"type {"},
        {u"}", u"type }"},
        {u"{}", u""},
        {u"{}}", u"type }"},
        // An unclosed brace drops the rest, but held keys are still released.
        {u"ab{cd", u"type a | type b"},
        {u"+a{TAB", u"press Shift | type a | release Shift"},
        // Carriage returns are ignored outside braces; line feeds and tabs are typed.
        {u"a\rb\n", u"type a | type b | type \n"},
        // Keypad groups.
        {u"{NUMPAD 5 3}", u"repeat 3 {tap Num5}"},
        {u"{NUMPAD /}", u"tap Num/ ext"},
        {u"{NUMPAD 12.5*+-}", u"tap Num1 | tap Num2 | tap Num. | tap Num5 | tap Num* | tap Num+"
                              u" | tap Num-"},
        {u"{NUMPAD ENTER}", u"tap NumEnter ext"},
        {u"{NUMPAD TAB}", u"tap Tab"},
        {u"{NUMPAD a1}", u"type# a | tap Num1"},
        {u"{NUMPAD7}", u"type N | type U | type M | type P | type A | type D | type 7"},
        {u"{AB 2}", u"repeat 2 {type A, type B}"},
        // Characters beyond the basic plane are one character.
        {u"x😀é", u"type x | type 😀 | type é"},
        {u"", u""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Parse(QString::fromUtf16(c.text)), QString::fromUtf16(c.actions))
            << QString::fromUtf16(c.text).toStdString();
    }
}

TEST(KeyNotation, EscPressedByTheTextIsMarked) {
    const auto actions = ParseKeyNotation(u"a{ESC}{TAB}");
    ASSERT_EQ(actions.size(), 3u);
    EXPECT_FALSE(actions[0].pressesEsc);
    EXPECT_TRUE(actions[1].pressesEsc);
    EXPECT_FALSE(actions[2].pressesEsc);
}

TEST(KeyNotation, HugeRepeatCountsStayOneActionAndSaturate) {
    const auto big = ParseKeyNotation(u"{LEFT 50000000}");
    ASSERT_EQ(big.size(), 1u);
    EXPECT_EQ(big[0].count, 50'000'000);
    const auto absurd = ParseKeyNotation(u"{LEFT 99999999999999999999999999999}");
    ASSERT_EQ(absurd.size(), 1u);
    EXPECT_GT(absurd[0].count, 1'000'000'000'000'000LL);
}

TEST(KeyNotation, BraceTableCarriesTheEventCounts) {
    const std::pair<const char16_t*, int> expected[] = {
        {u"TAB", 4},    {u"DOWN", 3},    {u"ENTER", 3},     {u"UP", 2},       {u"LEFT", 2},
        {u"RIGHT", 2},  {u"F1", 3},      {u"F24", 3},       {u"HOME", 2},     {u"END", 2},
        {u"PGDN", 3},   {u"PGUP", 3},    {u"BACKSPACE", 3}, {u"DELETE", 2},   {u"ESC", 2},
        {u"INSERT", 4}, {u"NUMLOCK", 4}, {u"PRNTSCRN", 2},  {u"CAPSLOCK", 4},
    };
    for (const auto& [name, events] : expected) {
        const BraceKey k = LookUpBraceName(name);
        EXPECT_NE(k.key, Key::None) << QString::fromUtf16(name).toStdString();
        EXPECT_EQ(k.events, events) << QString::fromUtf16(name).toStdString();
    }
    EXPECT_EQ(LookUpBraceName(u"Tab").key, Key::None);
    EXPECT_EQ(LookUpBraceName(u"F0").key, Key::None);
    EXPECT_EQ(LookUpBraceName(u"").key, Key::None);
}

} // namespace
} // namespace qv
