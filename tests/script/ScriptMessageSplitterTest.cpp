// Cutting a script's output into messages, reading a message's fields and numbers, and the
// escape that lets a text hold the bytes that cut messages.
#include "script/ScriptMessageSplitter.h"

#include "core/ScriptTextEscape.h"
#include "script/ScriptFields.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <string>

namespace qv {
namespace {

// Feeds every chunk into one splitter, so a message, a blank run or a byte-order mark cut across
// chunks is joined again by the splitter's own state. It returns the bytes of each piece and, when
// asked, each piece's oversized flag in the same order. The default limit is 1 << 20 = 1048576
// bytes.
QList<QByteArray> Split(const QList<QByteArray>& chunks, qsizetype limit = 1 << 20,
                        QList<bool>* oversized = nullptr) {
    ScriptMessageSplitter splitter(limit);
    QList<ScriptMessageSplitter::Piece> pieces;
    for (const QByteArray& chunk : chunks) {
        splitter.Feed(chunk, pieces);
    }
    QList<QByteArray> out;
    for (const auto& p : pieces) {
        out << p.bytes;
        if (oversized) {
            *oversized << p.oversized;
        }
    }
    return out;
}

// The byte 1C ends a message wherever it falls. Leading blanks (space, tab, CR, LF) are dropped
// even when split across chunks, but trailing ones are kept. A message left with nothing is
// dropped, and bytes after the last 1C wait for more input. A UTF-8 byte-order mark is dropped
// only at the very start of the stream; later, or when incomplete, it stays as text.
TEST(ScriptMessageSplitter, CutsAtTheSeparatorWhereverTheChunksEnd) {
    struct Case {
        const char* name;
        QList<QByteArray> chunks;
        QList<QByteArray> messages;
    };
    const Case cases[] = {
        {"one chunk, two messages", {"DONE\x1CMSG\x1Fx\x1C"}, {"DONE", "MSG\x1Fx"}},
        {"a message across chunks",
         {"SETCE",
          "LLDATA\x1F"
          "1",
          "\x1C"},
         {"SETCELLDATA\x1F"
          "1"}},
        {"leading blanks dropped, also across chunks", {" \r\n", "\t DONE\x1C"}, {"DONE"}},
        {"trailing line break kept", {"DONE\r\n\x1C"}, {"DONE\r\n"}},
        {"blank messages dropped",
         {"\x1C  \x1C\n\x1C"
          "A\x1C"},
         {"A"}},
        {"unfinished message held back",
         {"A\x1C"
          "B"},
         {"A"}},
        {"the file's byte-order mark at the start",
         {"\xEF\xBB", "\xBF"
                      "DONE\x1C"},
         {"DONE"}},
        {"a byte-order mark later is text",
         {"A\x1C\xEF\xBB\xBF"
          "B\x1C"},
         {"A", "\xEF\xBB\xBF"
               "B"}},
        {"a partial mark is text",
         {"\xEF"
          "A\x1C"},
         {"\xEF"
          "A"}},
        {"bytes above 127 are kept as they are", {"MSG\x1F\xFF\xC3\x1C"}, {"MSG\x1F\xFF\xC3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // SCOPED_TRACE puts the case name on any failure, so a broken row of the table can be told
        // apart.
        EXPECT_EQ(Split(c.chunks), c.messages);
    }
}

// With a limit of 200, the 300 'z' bytes arrive in two chunks and the separator comes in a third.
// Only a 100-byte start survives, flagged oversized. The "DONE" after the separator is still cut
// out whole and flagged false, so an overflow does not spill into the next message.
TEST(ScriptMessageSplitter, AnOversizedMessageKeepsOnlyItsStartAndTheNextOneIsWhole) {
    QList<bool> oversized;
    const QByteArray longer(300, 'z');
    const QList<QByteArray> out = Split({longer.left(120), longer.mid(120),
                                         "\x1C"
                                         "DONE\x1C"},
                                        200, &oversized);
    EXPECT_EQ(out, (QList<QByteArray>{QByteArray(100, 'z'), "DONE"}));
    EXPECT_EQ(oversized, (QList<bool>{true, false}));
}

// Fields are cut at 1F, and a trailing 1F adds one empty field. A field that starts with a quote
// may hold 1F, and its closing quote is removed even at the end of the message. Doubled quotes
// inside an unquoted field are kept exactly as they are.
TEST(ScriptFields, FieldsAndListsFollowTheDelimitedTextRules) {
    struct Case {
        const char* name;
        const char* message;
        QStringList fields;
    };
    const Case cases[] = {
        {"empty message has no fields", "", {}},
        {"separator at the end adds an empty field",
         "A\x1F"
         "1\x1F",
         {"A", "1", ""}},
        {"empty fields in between",
         "A\x1F\x1F"
         "b",
         {"A", "", "b"}},
        {"quoted field holds separators", "A\x1F\"x\x1Fy\"\x1Fz", {"A", "x\x1Fy", "z"}},
        {"quoted to the end loses its final quote", "A\x1F\"x\x1Fy\"", {"A", "x\x1Fy"}},
        {"quotes inside are kept",
         "A\x1F"
         "a\"\"b",
         {"A", "a\"\"b"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ScriptFields f(QString::fromUtf8(c.message));
        EXPECT_EQ(f.size(), c.fields.size());
        // Index 0 is the command word, so only the fields after it are compared here; the size
        // check still counts it.
        for (qsizetype i = 1; i < c.fields.size(); ++i) {
            EXPECT_EQ(f.Text(i), c.fields[i]);
        }
    }
    // Command() returns the first field in upper case, which is why lower-case commands are
    // accepted by the protocol.
    EXPECT_EQ(ScriptFields(QStringLiteral("getCellData")).Command(), QStringLiteral("GETCELLDATA"));
    // A list whose first item is quoted travels as a quoted field itself.
    EXPECT_EQ(ScriptFields(QStringLiteral("L\x1F\"\"a\x1E"
                                          "b\"\x1E"
                                          "c\""))
                  .List(1),
              (QStringList{QStringLiteral("a\x1E"
                                          "b"),
                           QStringLiteral("c")}));
    // Asking for a field past the last one (field 2 of a two-field message) throws
    // ScriptCommandFailure instead of returning an empty text.
    EXPECT_THROW(ScriptFields(QStringLiteral("A\x1F"
                                             "1"))
                     .Text(2),
                 ScriptCommandFailure);
}

// The escape byte 1D followed by a letter stands for a control byte. 1C and 1D are escaped in
// every place. 1F is escaped only where fields are cut (kField, kItem), and 1E only where list
// items are cut (kItemAlone, kItem).
TEST(ScriptTextEscape, ATextEscapesWhatWouldCutItWhereItStands) {
    struct Case {
        const char* name;
        const char* text;
        // The wire alone, as one field of several, as an item of a list answer, as an item of a
        // list field.
        const char* wires[4];
    };
    const Case cases[] = {
        {"plain text is unchanged",
         "Order \"17\" \xC3\xBC",
         {"Order \"17\" \xC3\xBC", "Order \"17\" \xC3\xBC", "Order \"17\" \xC3\xBC",
          "Order \"17\" \xC3\xBC"}},
        {"the message end and the escape byte everywhere",
         "a\x1C"
         "b\x1D"
         "c",
         {"a\x1D"
          "Cb\x1D"
          "Dc",
          "a\x1D"
          "Cb\x1D"
          "Dc",
          "a\x1D"
          "Cb\x1D"
          "Dc",
          "a\x1D"
          "Cb\x1D"
          "Dc"}},
        {"the field separator where fields are cut",
         "f\x1Fg",
         {"f\x1Fg",
          "f\x1D"
          "Fg",
          "f\x1Fg",
          "f\x1D"
          "Fg"}},
        {"the list separator where items are cut",
         "l\x1Em",
         {"l\x1Em", "l\x1Em",
          "l\x1D"
          "Em",
          "l\x1D"
          "Em"}},
        {"an escape byte before its own letter",
         "\x1D"
         "C",
         {"\x1D"
          "DC",
          "\x1D"
          "DC",
          "\x1D"
          "DC",
          "\x1D"
          "DC"}},
    };
    // The order here must match the order of the wires array in each case.
    const QStringView places[4] = {ScriptTextEscape::kAlone, ScriptTextEscape::kField,
                                   ScriptTextEscape::kItemAlone, ScriptTextEscape::kItem};
    for (const Case& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        for (int place = 0; place < 4; ++place) {
            SCOPED_TRACE(std::string(c.name) + ", place " + std::to_string(place));
            const QString wire = QString::fromUtf8(c.wires[place]);
            EXPECT_EQ(ScriptTextEscape::Encode(text, places[place]), wire);
            // Decode takes no place, so it must undo every escape that any place might have
            // produced.
            EXPECT_EQ(ScriptTextEscape::Decode(wire), text);
        }
    }
}

// Escapes are undone only after the message has been cut into fields and list items. An escaped 1F
// or 1E therefore never cuts anything. A 1D that is not followed by C, D, E or F, or that comes
// last, stays as it is.
TEST(ScriptFields, TextsAreDecodedOnlyAfterTheMessageAndItsListsAreCut) {
    struct Case {
        const char* name;
        const char* wire;
        const char* text;
        // Whether the wire can be a list item too (it holds no raw separator).
        bool item = true;
    };
    const Case cases[] = {
        {"escaped separators are text, not cuts",
         "a\x1D"
         "Fb\x1D"
         "Ec",
         "a\x1F"
         "b\x1E"
         "c"},
        {"an escaped message end",
         "x\x1D"
         "Cy",
         "x\x1Cy"},
        {"an escaped escape before a letter is not an escape",
         "\x1D"
         "DC",
         "\x1D"
         "C"},
        {"a lone escape byte, or one before another letter, stays",
         "\x1Dx\x1D"
         "c\x1D",
         "\x1Dx\x1D"
         "c\x1D"},
        {"a raw list separator in a text field stays", "p\x1Eq", "p\x1Eq", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString wire = QString::fromUtf8(c.wire);
        const QString text = QString::fromUtf8(c.text);
        // The wire sits between the command and a "1", so Number(2) == 1 shows that the wire did
        // not shift or merge the field cuts.
        const ScriptFields f(QStringLiteral("SETCELLDATA\x1F") + wire +
                             QStringLiteral("\x1F"
                                            "1"));
        ASSERT_EQ(f.size(), 3);
        EXPECT_EQ(f.Text(1), text);
        EXPECT_EQ(f.Number(2), 1);
        if (c.item) {
            // Two copies of the wire with a trailing 1E give three items, the last one empty, each
            // copy decoded on its own.
            EXPECT_EQ(
                ScriptFields(QStringLiteral("L\x1F") + wire + u'\x1E' + wire + u'\x1E').List(1),
                (QStringList{text, text, QString()}));
        }
    }
}

// ParseNumber accepts only an optional sign followed by ASCII decimal digits that fit in a 32-bit
// int; anything else gives an empty optional. The smallest value is written as -2147483647 - 1
// because the literal 2147483648 does not fit an int.
TEST(ScriptFields, NumbersAreDecimalWholeNumbers) {
    const std::pair<const char*, std::optional<int>> cases[] = {
        {"0", 0},
        {"42", 42},
        {"-1", -1},
        {"+7", 7},
        {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {"2147483648", {}},
        {"", {}},
        {"-", {}},
        {" 1", {}},
        {"1 ", {}},
        {"0x10", {}},
        {"1.5", {}},
        {"\u0661", {}},
    };
    for (const auto& [text, value] : cases) {
        EXPECT_EQ(ScriptFields::ParseNumber(QString::fromUtf8(text)), value) << text;
    }
    const ScriptFields f(QStringLiteral("A\x1F\x1Fx\x1F"
                                        "5"));
    // The fields are "A", "", "x" and "5". NumberOr gives the default both for the empty field 1
    // and for the non-number "x" in field 2.
    EXPECT_EQ(f.NumberOr(1, 9), 9);
    EXPECT_EQ(f.NumberOr(2, 9), 9);
    EXPECT_EQ(f.Number(3), 5);
    EXPECT_THROW(f.Number(2), ScriptCommandFailure);
    // Field 4 does not exist, so NumberOr throws even though a default is given; the default
    // covers only a field that is present but unusable.
    EXPECT_THROW(f.NumberOr(4, 1), ScriptCommandFailure);
}

} // namespace
} // namespace qv
