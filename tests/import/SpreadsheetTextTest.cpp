#include "import/SpreadsheetText.h"

#include "grid/SheetModel.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace qv {
namespace {

// The stand-in for tabs inside cells when the source does not hold it.
const QString kStandIn = QString(QChar(0xE000));

std::string Show(const QString& text) {
    QString shown = text;
    shown.replace(u"\r"_s, u"\\r"_s).replace(u"\n"_s, u"\\n"_s).replace(u"\t"_s, u"\\t"_s);
    shown.replace(kStandIn, u"<tab>"_s);
    return shown.toStdString();
}

struct QuotedCase {
    const char16_t* name;
    const char16_t* source;
    const char16_t* expected; // the paste text, "<tab>" for the stand-in
    int rows;
};

TEST(PasteTextFromQuotedTabs, TurnsTheSpreadsheetsRowsIntoThePastesForm) {
    const QuotedCase cases[] = {
        // Without quotes and carriage returns the line feeds become carriage returns in place.
        {u"rows ended by line feeds", u"a\tb\nc\td\n", u"a\tb\rc\td\r", 2},
        {u"last row without its end", u"a\tb", u"a\tb\r", 1},
        {u"empty cells", u"\t\tlast\n", u"\t\tlast\r", 1},
        {u"a trailing tab ends an empty last cell", u"a\t", u"a\t\r", 1},
        {u"an empty row", u"a\n\nb\n", u"a\r\rb\r", 3},
        {u"non-ASCII text", u"Zoë\tŁódź\t日本語\n", u"Zoë\tŁódź\t日本語\r", 1},
        // Otherwise every row ends in CR LF.
        {u"rows ended by CR LF", u"a\r\nb\r\n", u"a\r\nb\r\n", 2},
        {u"rows ended by a lone CR", u"a\rb", u"a\r\nb\r\n", 2},
        {u"a quoted line break", u"\"x\ny\"\tz\n", u"\"x\ny\"\tz\r\n", 1},
        {u"a quoted CR LF becomes one line feed", u"\"x\r\ny\"\n", u"\"x\ny\"\r\n", 1},
        {u"doubled quotes stay doubled in a quoted cell", u"\"say \"\"x\"\"\nnext\"\n",
         u"\"say \"\"x\"\"\nnext\"\r\n", 1},
        {u"a cell that begins and ends with quotes is its own text", u"\"hi\"\t\"hi\" there\n",
         u"\"hi\"\t\"hi\" there\r\n", 1},
        {u"a quote inside a cell", u"a\"b\n", u"a\"b\r\n", 1},
        {u"empty cells and a quote", u"\t\"\tlast\n", u"\t\"\tlast\r\n", 1},
        {u"a trailing tab and a quote", u"a\"\t", u"a\"\t\r\n", 1},
        {u"an empty row and a quote", u"a\"\n\nb\n", u"a\"\r\n\r\nb\r\n", 3},
        {u"an unclosed quote is text", u"\"abc\tdef\n", u"\"abc\tdef\r\n", 1},
        {u"a quote that does not end the field is text", u"\"a\tb\"c\n", u"\"a\tb\"c\r\n", 1},
        {u"a tab inside a cell", u"\"tab\there\"\tx\n", u"tab<tab>here\tx\r\n", 1},
        {u"a tab and a line break", u"\"a\tb\nc\"\n", u"\"a<tab>b\nc\"\r\n", 1},
        {u"non-ASCII text and CR LF", u"Zoë\tŁódź\r\n日本語\r\n", u"Zoë\tŁódź\r\n日本語\r\n", 2},
        {u"nothing", u"", u"", 0},
    };
    for (const QuotedCase& c : cases) {
        const SheetPasteText out = PasteTextFromQuotedTabs(QString::fromUtf16(c.source));
        QString expected = QString::fromUtf16(c.expected);
        expected.replace(u"<tab>"_s, kStandIn);
        EXPECT_EQ(Show(out.text), Show(expected)) << QString::fromUtf16(c.name).toStdString();
        EXPECT_EQ(out.rows, c.rows) << QString::fromUtf16(c.name).toStdString();
    }
}

TEST(PasteTextFromQuotedTabs, GivesTheSheetsPasteTheSpreadsheetsCells) {
    struct PasteCase {
        const char16_t* source;
        QList<QStringList> cells;
    };
    const PasteCase cases[] = {
        {u"a\tb\nc\td\n", {{u"a"_s, u"b"_s}, {u"c"_s, u"d"_s}}},
        {u"a\t\n\tb", {{u"a"_s, QString()}, {QString(), u"b"_s}}},
        {u"\"x\ny\"\tz\r\nq\"r\t\"\"\n", {{u"x\r\ny"_s, u"z"_s}, {u"q\"r"_s, u"\"\""_s}}},
    };
    for (const PasteCase& c : cases) {
        SheetModel sheet;
        sheet.Paste(PasteTextFromQuotedTabs(QString::fromUtf16(c.source)).text);
        for (int row = 0; row < c.cells.size(); ++row) {
            for (int col = 0; col < c.cells[row].size(); ++col) {
                EXPECT_EQ(sheet.GetCells(col + 1, row + 1), c.cells[row][col])
                    << Show(QString::fromUtf16(c.source)) << " at " << row << "," << col;
            }
        }
        EXPECT_EQ(sheet.LastRow(), c.cells.size()) << Show(QString::fromUtf16(c.source));
    }
}

TEST(PasteTextFromQuotedTabs, ListsTheCellsWhoseTabsTravelAsAStandIn) {
    const SheetPasteText out = PasteTextFromQuotedTabs(u"a\tb\n\"x\ty\"\t\"p\tq\nr\"\n"_s);
    ASSERT_EQ(out.tabCells.size(), 2u);
    EXPECT_EQ(out.tabCells[0].row, 1);
    EXPECT_EQ(out.tabCells[0].col, 0);
    EXPECT_EQ(out.tabCells[0].pasted, u"x"_s + kStandIn + u"y"_s);
    EXPECT_EQ(out.tabCells[0].text, u"x\ty"_s);
    EXPECT_EQ(out.tabCells[1].row, 1);
    EXPECT_EQ(out.tabCells[1].col, 1);
    // The paste stores the line break as CR LF.
    EXPECT_EQ(out.tabCells[1].pasted, u"p"_s + kStandIn + u"q\r\nr"_s);
    EXPECT_EQ(out.tabCells[1].text, u"p\tq\r\nr"_s);
    // Only the tabs between cells count for the paste's block width.
    EXPECT_EQ(out.separators, 2);
}

TEST(PasteTextFromQuotedTabs, ChoosesAStandInThatTheSourceDoesNotHold) {
    const QString source = u"\"a\tb\"\t"_s + QChar(0xE000) + u"\n"_s;
    const SheetPasteText out = PasteTextFromQuotedTabs(source);
    ASSERT_EQ(out.tabCells.size(), 1u);
    EXPECT_EQ(out.tabCells[0].pasted, u"a"_s + QChar(0xE001) + u"b"_s);
    EXPECT_EQ(out.text, u"a"_s + QChar(0xE001) + u"b\t"_s + QChar(0xE000) + u"\r\n"_s);
}

// Gnumeric's plain text and a shape like its HTML table's.
const char16_t kGnumericPlain[] = u"Name\tNote\nZoë\ttwo\nlines\nŁódź\ttab\there\nplain\t\"q\"";

HtmlTableShape GnumericShape() {
    const auto shape =
        HtmlTableShape::Read(u"<table><tr><td>Name</td><td>Note</td></tr>"
                             u"<tr><td>Zo&#235;</td><td>two<br>\nlines</td></tr>"
                             u"<tr><td>&#321;&#243;d&#378;</td><td>tab\there</td></tr>"
                             u"<tr><td>plain</td><td>&quot;q&quot;</td></tr></table>");
    EXPECT_TRUE(shape.has_value());
    return shape.value_or(HtmlTableShape());
}

TEST(PasteTextFromShapedPlain, SplitsUnquotedTextWhereTheTableSaysCellsEnd) {
    const auto out = PasteTextFromShapedPlain(QString::fromUtf16(kGnumericPlain), GnumericShape());
    ASSERT_TRUE(out.has_value());
    EXPECT_EQ(Show(out->text), Show(u"Name\tNote\r\nZoë\t\"two\nlines\"\r\nŁódź\ttab"_s + kStandIn +
                                    u"here\r\nplain\t\"q\"\r\n"_s));
    EXPECT_EQ(out->rows, 4);
    ASSERT_EQ(out->tabCells.size(), 1u);
    EXPECT_EQ(out->tabCells[0].text, u"tab\there"_s);
}

TEST(PasteTextFromShapedPlain, TakesATrailingRowEnd) {
    const auto out =
        PasteTextFromShapedPlain(QString::fromUtf16(kGnumericPlain) + u"\n"_s, GnumericShape());
    ASSERT_TRUE(out.has_value());
    EXPECT_EQ(out->rows, 4);
}

TEST(PasteTextFromShapedPlain, RefusesTextThatDoesNotFitTheShape) {
    const HtmlTableShape shape = GnumericShape();
    const char16_t* const misfits[] = {
        u"Name\tNote\nZoë\ttwo\nlines\nŁódź\ttab here\nplain\t\"q\"",     // one tab fewer
        u"Name\tNote\nZoë\ttwo lines\nŁódź\ttab\there\nplain\t\"q\"",     // one break fewer
        u"Name\tNote\nZoë\ttwo\nlines\nŁódź\ttab\there",                  // a row missing
        u"Name\tNote\nZoë\ttwo\nlines\nŁódź\ttab\there\nplain\tq\nmore",  // a row too many
        u"Name\tNote\tExtra\nZoë\ttwo\nlines\nŁódź\ttab\there\nplain\tq", // a column too many
    };
    for (const char16_t* text : misfits) {
        EXPECT_FALSE(PasteTextFromShapedPlain(QString::fromUtf16(text), shape).has_value())
            << Show(QString::fromUtf16(text));
    }
    EXPECT_FALSE(PasteTextFromShapedPlain(u"a"_s, HtmlTableShape()).has_value());
}

TEST(PasteTextFromShapedPlain, LeavesQuotedTextToTheQuotedReader) {
    // Excel quotes its multi-line cells: the shape fits, but the quotes are not cell text.
    const auto shape = HtmlTableShape::Read(u"<table><tr><td>a<br>b</td><td>c</td></tr></table>");
    ASSERT_TRUE(shape.has_value());
    EXPECT_FALSE(PasteTextFromShapedPlain(u"\"a\nb\"\tc\r\n"_s, *shape).has_value());
    EXPECT_EQ(PasteTextFromQuotedTabs(u"\"a\nb\"\tc\r\n"_s).text, u"\"a\nb\"\tc\r\n"_s);
}

TEST(PasteTextFromShapedPlain, KeepsACellThatOnlyLooksQuoted) {
    // A cell holding quotes and a line break, but not doubled inside: Gnumeric's own text.
    const auto shape = HtmlTableShape::Read(u"<table><tr><td>\"a<br>b\" c\"</td></tr></table>");
    ASSERT_TRUE(shape.has_value());
    const auto out = PasteTextFromShapedPlain(u"\"a\nb\" c\""_s, *shape);
    ASSERT_TRUE(out.has_value());
    EXPECT_EQ(out->text, u"\"\"\"a\nb\"\" c\"\"\"\r\n"_s);
}

} // namespace
} // namespace qv
