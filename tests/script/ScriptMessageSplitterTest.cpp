// Cutting a script's output into messages, and reading a message's fields and numbers.
#include "script/ScriptMessageSplitter.h"

#include "script/ScriptFields.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace qv {
namespace {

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
        EXPECT_EQ(Split(c.chunks), c.messages);
    }
}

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
        for (qsizetype i = 1; i < c.fields.size(); ++i) {
            EXPECT_EQ(f.Text(i), c.fields[i]);
        }
    }
    EXPECT_EQ(ScriptFields(QStringLiteral("getCellData")).Command(), QStringLiteral("GETCELLDATA"));
    // A list whose first item is quoted travels as a quoted field itself.
    EXPECT_EQ(ScriptFields(QStringLiteral("L\x1F\"\"a\x1E"
                                          "b\"\x1E"
                                          "c\""))
                  .List(1),
              (QStringList{QStringLiteral("a\x1E"
                                          "b"),
                           QStringLiteral("c")}));
    EXPECT_THROW(ScriptFields(QStringLiteral("A\x1F"
                                             "1"))
                     .Text(2),
                 ScriptCommandFailure);
}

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
    EXPECT_EQ(f.NumberOr(1, 9), 9);
    EXPECT_EQ(f.NumberOr(2, 9), 9);
    EXPECT_EQ(f.Number(3), 5);
    EXPECT_THROW(f.Number(2), ScriptCommandFailure);
    EXPECT_THROW(f.NumberOr(4, 1), ScriptCommandFailure);
}

} // namespace
} // namespace qv
