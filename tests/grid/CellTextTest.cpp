#include "grid/CellText.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace qv {
namespace {

TEST(CellText, KeepsEveryKindOfTextExactly) {
    // Inline Latin-1 up to 15 characters, inline UTF-16 up to 7, heap beyond.
    const QString texts[] = {u""_s,
                             u"a"_s,
                             u"exactly15chars!"_s,
                             u"sixteen chars!!!"_s,
                             u"ÄÖÜß éè"_s,
                             u"fourteen chars€"_s, // one wide character, last of fifteen
                             u"€ then Latin-1"_s,
                             u"Привет"_s,
                             u"Привет, мир"_s,
                             u"😀x"_s,
                             QString(70000, u'z')};
    for (const QString& text : texts) {
        const CellText cell(text);
        EXPECT_EQ(cell.ToString(), text);
        EXPECT_EQ(cell.Size(), text.size());
        EXPECT_EQ(cell.IsEmpty(), text.isEmpty());
        EXPECT_TRUE(cell.Equals(text));
        EXPECT_EQ(cell.Visit([](QStringView v) { return v.toString(); }), text);
    }
}

TEST(CellText, CopiesAndMovesOwnTheirText) {
    CellText a(u"a text that lives on the heap"_s);
    CellText b = a;
    CellText c(u"short"_s);
    c = b;
    EXPECT_EQ(b.ToString(), a.ToString());
    CellText d = std::move(a);
    EXPECT_TRUE(a.IsEmpty());
    EXPECT_EQ(d.ToString(), u"a text that lives on the heap"_s);
    c = CellText(u"x"_s);
    EXPECT_EQ(c.ToString(), u"x"_s);
    EXPECT_EQ(b.ToString(), u"a text that lives on the heap"_s);
}

} // namespace
} // namespace qv

namespace qv {
namespace {

TEST(CellText, WritesAndSearchesEveryKind) {
    const QString texts[] = {u"ab\rc"_s, u"Привет\r"_s, u"a long text with a \r inside"_s,
                             u"none"_s};
    for (const QString& text : texts) {
        const CellText cell(text);
        QString out(text.size(), u'?');
        EXPECT_EQ(cell.WriteTo(out.data()), text.size());
        EXPECT_EQ(out, text);
        EXPECT_EQ(cell.Contains(u'\r'), text.contains(u'\r'));
        EXPECT_FALSE(cell.Contains(u'\x263a'));
    }
}

} // namespace
} // namespace qv
