#include "macro/RecorderEncoder.h"

#include "macro/KeyNotation.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <initializer_list>
#include <vector>

using namespace Qt::StringLiterals;

namespace qv {
namespace {

// An event for the encoder, or something the user does in the recorder window meanwhile.
struct Step {
    enum class Op { Event, Pause, Unpause, Merge, Delete, ClearCells };
    Op op = Op::Event;
    RecorderEvent event;
    qsizetype first = 0;
    qsizetype last = 0;
};

using Steps = std::vector<Step>;

Steps Join(std::initializer_list<Steps> parts) {
    Steps all;
    for (const Steps& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

Steps Down(Key key, const QString& text = {}) {
    return {{Step::Op::Event, RecorderEvent::Down(key, text)}};
}

Steps Up(Key key) {
    return {{Step::Op::Event, RecorderEvent::Up(key)}};
}

// A key pressed and released; `text` is what the keymap gives for it at that moment.
Steps Tap(Key key, const QString& text = {}) {
    return Join({Down(key, text), Up(key)});
}

// Characters typed on the layout's own keys, one key each.
Steps Type(const QString& text) {
    Steps steps;
    for (const QChar c : text) {
        const Steps tap = Tap(Key::LayoutKey, QString(c));
        steps.insert(steps.end(), tap.begin(), tap.end());
    }
    return steps;
}

// A key held long enough for the system to repeat it twice.
Steps Hold(Key key, const QString& text = {}) {
    return Join({Down(key, text),
                 {{Step::Op::Event, RecorderEvent::Down(key, text, true)}},
                 {{Step::Op::Event, RecorderEvent::Down(key, text, true)}},
                 Up(key)});
}

// Keys pressed while a modifier is held.
Steps With(Key modifier, const Steps& inner) {
    return Join({Down(modifier), inner, Up(modifier)});
}

// Ctrl with a letter key: the keymap gives the control character.
Steps CtrlChar(char letter) {
    return Tap(Key::LayoutKey, QString(QChar(letter - 0x40)));
}

Steps Click(MouseMessage message, int x, int y) {
    return {{Step::Op::Event, RecorderEvent::Click(message, {x, y})}};
}

Steps Op(Step::Op op, qsizetype first = 0, qsizetype last = 0) {
    return {{op, {}, first, last}};
}

struct EncodeCase {
    const char* name;
    Steps steps;
    bool mouseClicks;
    QString cells; // joined by " | "
    QString text;
};

RecorderEncoder Replay(const Steps& steps, bool mouseClicks) {
    RecorderEncoder encoder;
    encoder.SetRecordMouseClicks(mouseClicks);
    for (const Step& s : steps) {
        switch (s.op) {
        case Step::Op::Event:
            encoder.Feed(s.event);
            break;
        case Step::Op::Pause:
            encoder.SetPaused(true);
            break;
        case Step::Op::Unpause:
            encoder.SetPaused(false);
            break;
        case Step::Op::Merge:
            encoder.MergeCells(s.first, s.last);
            break;
        case Step::Op::Delete:
            encoder.DeleteCells(s.first, s.last);
            break;
        case Step::Op::ClearCells:
            encoder.ClearCells();
            break;
        }
    }
    return encoder;
}

TEST(RecorderEncoder, EncodesKeysAndClicksIntoTextAndCells) {
    const Key ctrl = Key::LeftCtrl;
    const Key shift = Key::LeftShift;
    const EncodeCase cases[] = {
        {"plain characters share a cell, a repeated special key counts up",
         Join({Type(u"ab"_s), Tap(Key::Tab), Tap(Key::Tab), Type(u"c"_s)}), false,
         u"ab | \\{TAB 2} | c"_s, u"ab\\{TAB}\\{TAB 2}c"_s},
        {"Ctrl held over C and V is one group", With(ctrl, Join({CtrlChar('C'), CtrlChar('V')})),
         false, u"\\^CV"_s, u"\\^CV"_s},
        {"right Ctrl holds a group too", With(Key::RightCtrl, CtrlChar('A')), false, u"\\^A"_s,
         u"\\^A"_s},
        {"Shift with Tab", With(shift, Tap(Key::Tab)), false, u"\\+{TAB}"_s, u"\\+{TAB}"_s},
        {"Shift with a letter is the capital alone", With(shift, Tap(Key::LayoutKey, u"A"_s)),
         false, u"A"_s, u"A"_s},
        {"a click with the option off records nothing",
         Join({Type(u"a"_s), Click(MouseMessage::LeftDown, 412, 230), Type(u"b"_s)}), false,
         u"ab"_s, u"ab"_s},
        {"a click with the option on is its own cell without a mark",
         Join({Type(u"a"_s), Click(MouseMessage::LeftDown, 412, 230), Type(u"b"_s)}), true,
         u"a | *ML(412,230) | b"_s, u"a*ML(412,230)b"_s},
        {"every button message and frame click",
         Join({Click(MouseMessage::NcLeftDown, 1, 2), Click(MouseMessage::LeftUp, 1, 2),
               Click(MouseMessage::LeftDoubleClick, 3, 4), Click(MouseMessage::RightDown, -5, 6),
               Click(MouseMessage::RightUp, -5, 6), Click(MouseMessage::NcRightDown, 7, 8),
               Click(MouseMessage::NcLeftDoubleClick, 9, 10),
               Click(MouseMessage::MiddleDown, 11, 12)}),
         true, u"*ML(1,2) | *DL(3,4) | *MR(-5,6) | *MR(7,8) | *DL(9,10)"_s,
         u"*ML(1,2)*DL(3,4)*MR(-5,6)*MR(7,8)*DL(9,10)"_s},
        {"a held key is recorded once", Join({Hold(Key::LayoutKey, u"x"_s), Hold(Key::Tab)}), false,
         u"x | \\{TAB}"_s, u"x\\{TAB}"_s},
        {"merging \\{TAB} and x", Join({Tap(Key::Tab), Type(u"x"_s), Op(Step::Op::Merge, 0, 1)}),
         false, u"\\{TAB}x"_s, u"\\{TAB}x"_s},
        {"a merge with one keystroke cell gets a single mark",
         Join({Type(u"a"_s), Tap(Key::Tab), Type(u"b"_s), Tap(Key::Enter),
               Op(Step::Op::Merge, 0, 2)}),
         false, u"\\a{TAB}b | \\{ENTER}"_s, u"a\\{TAB}b\\{ENTER}"_s},
        {"a merge beyond the last cell stops there",
         Join({Type(u"a"_s), Tap(Key::Tab), Op(Step::Op::Merge, 1, 7)}), false, u"a | \\{TAB}"_s,
         u"a\\{TAB}"_s},
        {"deleted cells are gone and the next character starts its own cell",
         Join(
             {Type(u"a"_s), Tap(Key::Tab), Type(u"b"_s), Op(Step::Op::Delete, 1, 2), Type(u"c"_s)}),
         false, u"a | c"_s, u"a\\{TAB}bc"_s},
        {"a special key after a deletion is not counted onto the cell before",
         Join({Tap(Key::Tab), Type(u"x"_s), Tap(Key::Tab), Op(Step::Op::Delete, 1, 9),
               Tap(Key::Tab)}),
         false, u"\\{TAB} | \\{TAB}"_s, u"\\{TAB}x\\{TAB}\\{TAB}"_s},
        {"nothing is recorded while paused",
         Join({Type(u"a"_s), Op(Step::Op::Pause), Type(u"b"_s), Tap(Key::Tab),
               Click(MouseMessage::LeftDown, 1, 1), Op(Step::Op::Unpause), Type(u"c"_s)}),
         true, u"ac"_s, u"ac"_s},
        {"Cyrillic letters are recorded as themselves", Join({Type(u"Привет"_s), Tap(Key::Enter)}),
         false, u"Привет | \\{ENTER}"_s, u"Привет\\{ENTER}"_s},
        {"Greek letters are recorded as themselves",
         Join({Type(u"αβγ"_s), Tap(Key::Tab), With(shift, Type(u"Δ"_s))}), false,
         u"αβγ | \\{TAB} | Δ"_s, u"αβγ\\{TAB}Δ"_s},
        {"AltGr records only the characters it chooses",
         Join({Type(u"a"_s), With(Key::LayoutKey, Join({Type(u"@"_s), Type(u"€"_s)})),
               Type(u"b"_s)}),
         false, u"a@€b"_s, u"a@€b"_s},
        {"the count grows and another key starts again",
         Join({Tap(Key::Down), Tap(Key::Down), Tap(Key::Down), Tap(Key::Up)}), false,
         u"\\{DOWN 3} | \\{UP}"_s, u"\\{DOWN}\\{DOWN 2}\\{DOWN 3}\\{UP}"_s},
        {"Shift held over two Tabs counts them", With(shift, Join({Tap(Key::Tab), Tap(Key::Tab)})),
         false, u"\\+{TAB 2}"_s, u"\\+{TAB}\\+{TAB 2}"_s},
        {"a Tab after Shift is let go is not counted with the shifted one",
         Join({With(shift, Tap(Key::Tab)), Tap(Key::Tab)}), false, u"\\+{TAB} | \\{TAB}"_s,
         u"\\+{TAB}\\{TAB}"_s},
        {"a count inside a Ctrl group keeps the group",
         With(ctrl, Join({CtrlChar('C'), Tap(Key::Tab), Tap(Key::Tab)})), false, u"\\^C{TAB 2}"_s,
         u"\\^C{TAB}{TAB 2}"_s},
        {"Ctrl let go between keys makes two groups",
         Join({With(ctrl, CtrlChar('C')), With(ctrl, CtrlChar('V'))}), false, u"\\^C | \\^V"_s,
         u"\\^C\\^V"_s},
        {"Ctrl with Tab twice in separate groups is not counted",
         Join({With(ctrl, Tap(Key::Tab)), With(ctrl, Tap(Key::Tab))}), false,
         u"\\^{TAB} | \\^{TAB}"_s, u"\\^{TAB}\\^{TAB}"_s},
        {"a character after a Ctrl group starts a data cell",
         Join({With(ctrl, CtrlChar('C')), Type(u"a"_s)}), false, u"\\^C | a"_s, u"\\^Ca"_s},
        {"Ctrl and Shift with a letter", With(ctrl, With(shift, CtrlChar('C'))), false, u"\\^+C"_s,
         u"\\^+C"_s},
        {"Ctrl with keys that give punctuation and notation symbols",
         With(ctrl, Join({Tap(Key::LayoutKey, u"\x1b"_s), Tap(Key::LayoutKey, u"\x1e"_s),
                          Tap(Key::LayoutKey, u"+"_s), Tap(Key::LayoutKey, u"с"_s)})),
         false, u"\\^[{^}{+}с"_s, u"\\^[{^}{+}с"_s},
        {"Ctrl with a digit the keymap leaves alone", With(ctrl, Tap(Key::LayoutKey, u"1"_s)),
         false, u"\\^1"_s, u"\\^1"_s},
        {"the named keys",
         Join({Tap(Key::Backspace), Tap(Key::KeypadEnter), Tap(Key::CapsLock), Tap(Key::Escape),
               Tap(Key::PageUp), Tap(Key::PageDown), Tap(Key::End), Tap(Key::Home), Tap(Key::Left),
               Tap(Key::Right), Tap(Key::Insert), Tap(Key::Delete, u"\x7f"_s), Tap(FunctionKey(1)),
               Tap(FunctionKey(16)), Tap(Key::NumLock)}),
         false,
         u"\\{BACKSPACE} | \\{ENTER} | \\{CAPSLOCK} | \\{ESC} | \\{PGUP} | \\{PGDN} | \\{END}"
         u" | \\{HOME} | \\{LEFT} | \\{RIGHT} | \\{INSERT} | \\{DELETE} | \\{F1} | \\{F16}"
         u" | \\{NUMLOCK}"_s,
         u"\\{BACKSPACE}\\{ENTER}\\{CAPSLOCK}\\{ESC}\\{PGUP}\\{PGDN}\\{END}\\{HOME}\\{LEFT}"
         u"\\{RIGHT}\\{INSERT}\\{DELETE}\\{F1}\\{F16}\\{NUMLOCK}"_s},
        {"left and right Alt", Join({Tap(Key::LeftAlt), Tap(Key::RightAlt)}), false, u"\\% | \\&"_s,
         u"\\%\\&"_s},
        {"keys outside the table and keymap noise record nothing",
         Join({Type(u"a"_s), Tap(FunctionKey(17)), Tap(Key::LeftMeta), Tap(Key::Menu),
               Tap(Key::ScrollLock), Tap(Key::Pause), Tap(Key::None), Tap(Key::LayoutKey),
               Tap(Key::LayoutKey, u"\x07"_s), Tap(Key::LayoutKey, u"\x7f"_s), Type(u"b"_s)}),
         false, u"ab"_s, u"ab"_s},
        {"Print Screen once per press, also when only its release arrives",
         Join({Tap(Key::PrintScreen), Tap(Key::Tab), Up(Key::PrintScreen)}), false,
         u"\\{PRNTSCRN} | \\{TAB} | \\{PRNTSCRN}"_s, u"\\{PRNTSCRN}\\{TAB}\\{PRNTSCRN}"_s},
        {"space and the keypad type their characters",
         Join({Type(u"a"_s), Tap(Key::Space, u" "_s), Tap(KeypadDigit(5), u"5"_s),
               Tap(Key::KeypadAdd, u"+"_s)}),
         false, u"a 5+"_s, u"a 5+"_s},
        {"plain braces are characters, not a count", Type(u"{{}"_s), false, u"{{}"_s, u"{{}"_s},
        {"a data cell that begins with a backslash keeps it", Join({Tap(Key::Tab), Type(u"\\x"_s)}),
         false, u"\\{TAB} | \\\\x"_s, u"\\{TAB}\\x"_s},
        {"a click inside a Ctrl group stays in the group",
         With(ctrl, Join({CtrlChar('A'), Click(MouseMessage::LeftDown, 3, 4)})), true,
         u"\\^A*ML(3,4)"_s, u"\\^A*ML(3,4)"_s},
        {"clearing the cells starts over and forgets the count",
         Join({Type(u"a"_s), Tap(Key::Tab), Op(Step::Op::ClearCells), Tap(Key::Tab)}), false,
         u"\\{TAB}"_s, u"a\\{TAB}\\{TAB}"_s},
        {"no events", {}, true, u""_s, u""_s},
    };
    for (const EncodeCase& c : cases) {
        const RecorderEncoder encoder = Replay(c.steps, c.mouseClicks);
        EXPECT_EQ(encoder.cells().join(u" | "_s), c.cells) << c.name;
        EXPECT_EQ(encoder.text(), c.text) << c.name;
    }
}

TEST(RecorderEncoder, FeedReturnsTheCodeAppended) {
    RecorderEncoder encoder;
    EXPECT_EQ(encoder.Feed(RecorderEvent::Down(Key::Tab)), u"\\{TAB}"_s);
    EXPECT_EQ(encoder.Feed(RecorderEvent::Up(Key::Tab)), QString());
    EXPECT_EQ(encoder.Feed(RecorderEvent::Down(Key::Tab)), u"\\{TAB 2}"_s);
    EXPECT_EQ(encoder.Feed(RecorderEvent::Down(Key::LeftShift)), QString());
    EXPECT_EQ(encoder.Feed(RecorderEvent::Down(Key::LayoutKey, u"Q"_s)), u"Q"_s);
}

TEST(RecorderEncoder, EncodeIsTheEncoderFedInOrder) {
    const std::vector<RecorderEvent> events{
        RecorderEvent::Down(Key::LayoutKey, u"a"_s),
        RecorderEvent::Click(MouseMessage::RightDown, {7, 9}),
        RecorderEvent::Down(Key::Tab),
    };
    EXPECT_EQ(RecorderEncoder::Encode(events),
              (RecorderEncoding{u"a\\{TAB}"_s, {u"a"_s, u"\\{TAB}"_s}}));
    EXPECT_EQ(RecorderEncoder::Encode(events, true),
              (RecorderEncoding{u"a*MR(7,9)\\{TAB}"_s, {u"a"_s, u"*MR(7,9)"_s, u"\\{TAB}"_s}}));
}

struct RoundTripCase {
    const char* name;
    Steps steps;
    QString keys; // the parsed keystroke cell's actions, joined by " | "
};

// A recorded keystroke cell, run through the notation, presses the keys that were recorded.
TEST(RecorderEncoder, KeystrokeCellsReplayTheRecordedKeys) {
    const Key ctrl = Key::LeftCtrl;
    const Key shift = Key::LeftShift;
    const RoundTripCase cases[] = {
        {"Ctrl+C, Ctrl+V", With(ctrl, Join({CtrlChar('C'), CtrlChar('V')})),
         u"press LCtrl | type C | type V | release LCtrl"_s},
        {"Shift+Tab twice", With(shift, Join({Tap(Key::Tab), Tap(Key::Tab)})),
         u"press Shift | repeat 2 {tap Tab} | release Shift"_s},
        {"Ctrl+C then Ctrl+Tab twice",
         With(ctrl, Join({CtrlChar('C'), Tap(Key::Tab), Tap(Key::Tab)})),
         u"press LCtrl | type C | repeat 2 {tap Tab} | release LCtrl"_s},
        {"Ctrl+Shift+C", With(ctrl, With(shift, CtrlChar('C'))),
         u"press LCtrl | press Shift | type C | release LCtrl | release Shift"_s},
        {"Ctrl with notation symbols",
         With(ctrl, Join({Tap(Key::LayoutKey, u"\x1e"_s), Tap(Key::LayoutKey, u"%"_s),
                          Tap(Key::LayoutKey, u"{"_s)})),
         u"press LCtrl | type ^ | type % | type { | release LCtrl"_s},
        {"Down three times", Join({Tap(Key::Down), Tap(Key::Down), Tap(Key::Down)}),
         u"repeat 3 {tap Down ext}"_s},
        {"F16", Tap(FunctionKey(16)), u"tap F16"_s},
    };
    for (const RoundTripCase& c : cases) {
        const QStringList cells = Replay(c.steps, false).cells();
        ASSERT_EQ(cells.size(), 1) << c.name;
        ASSERT_TRUE(cells[0].startsWith(u'\\')) << c.name;
        EXPECT_EQ(DescribeActions(ParseKeyNotation(QStringView(cells[0]).mid(1))).join(u" | "_s),
                  c.keys)
            << c.name;
    }
}

} // namespace
} // namespace qv
