#include "import/GnumericCellShape.h"

#include "import/SpreadsheetText.h"

#include <QByteArray>
#include <QString>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace qv {
namespace {

using Cell = GnumericCellShape::Cell;

// A copy of B2:D3 in the shape of Gnumeric's own format: the cells' positions count from the
// sheet's first cell, the copy's from its base.
QByteArray Copy(const QByteArray& cells) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<gnm:ClipboardRange xmlns:gnm=\"http://www.gnumeric.org/v10.dtd\" Cols=\"3\" "
           "Rows=\"2\" BaseCol=\"1\" BaseRow=\"1\">\n"
           "<gnm:Styles><gnm:StyleRegion startCol=\"1\" startRow=\"1\" endCol=\"3\" endRow=\"2\">"
           "<gnm:Style Format=\"General\"/></gnm:StyleRegion></gnm:Styles>\n"
           "<gnm:Cells>\n" +
           cells + "</gnm:Cells>\n</gnm:ClipboardRange>\n";
}

TEST(GnumericCellShape, ListsTheCellsWithLineBreaksAndTabsFromTheCopysFirstCell) {
    const auto shape = GnumericCellShape::Read(Copy(
        "<gnm:Cell Row=\"1\" Col=\"1\" ValueType=\"40\">42</gnm:Cell>\n"
        "<gnm:Cell Row=\"1\" Col=\"3\" ValueType=\"60\">two\nlines\nhere</gnm:Cell>\n"
        "<gnm:Cell Row=\"2\" Col=\"2\" ValueType=\"60\">tab\there&#9;and&#10;break</gnm:Cell>\n"
        "<gnm:Cell Row=\"2\" Col=\"3\" ValueType=\"60\">plain</gnm:Cell>\n"));
    ASSERT_TRUE(shape.has_value());
    EXPECT_EQ(shape->cells().size(), 2u);
    EXPECT_EQ(shape->At(0, 2), (Cell{2, 0}));
    EXPECT_EQ(shape->At(1, 1), (Cell{1, 2}));
    EXPECT_EQ(shape->At(0, 0), Cell());
    EXPECT_EQ(shape->At(5, 5), Cell());
}

TEST(GnumericCellShape, GivesNothingForFormulasOrAnythingElse) {
    const QByteArray refused[] = {
        // An expression: its shown text is not in the copy.
        Copy("<gnm:Cell Row=\"1\" Col=\"1\">=CHAR(10)</gnm:Cell>\n"),
        Copy("<gnm:Cell Row=\"0\" Col=\"1\" ValueType=\"60\">above the copy</gnm:Cell>\n"),
        Copy("<gnm:Cell Row=\"x\" Col=\"1\" ValueType=\"60\">a</gnm:Cell>\n"),
        "<table><tr><td>not the format</td></tr></table>",
        "<gnm:ClipboardRange><gnm:Cells><gnm:Cell Row=\"1\"",
        "",
    };
    for (const QByteArray& xml : refused) {
        EXPECT_FALSE(GnumericCellShape::Read(xml).has_value()) << xml.constData();
    }
}

// The plain text of the copy above and its cells.
const char kCopied[] = "<gnm:Cell Row=\"1\" Col=\"3\" ValueType=\"60\">two\nlines</gnm:Cell>\n"
                       "<gnm:Cell Row=\"2\" Col=\"3\" ValueType=\"60\">tab\there</gnm:Cell>\n";

TEST(PasteTextFromBudgetedPlain, SplitsTheTextWhereTheListedCellsEnd) {
    const auto shape = GnumericCellShape::Read(Copy(kCopied));
    ASSERT_TRUE(shape.has_value());
    const auto out =
        PasteTextFromBudgetedPlain(u"42\t2024-03-15\ttwo\nlines\n3.25\t\ttab\there"_s, *shape);
    ASSERT_TRUE(out.has_value());
    EXPECT_EQ(out->text,
              u"42\t2024-03-15\t\"two\nlines\"\r\n3.25\t\ttab"_s + QChar(0xE000) + u"here\r\n"_s);
    EXPECT_EQ(out->rows, 2);
    ASSERT_EQ(out->tabCells.size(), 1u);
    EXPECT_EQ(out->tabCells[0].row, 1);
    EXPECT_EQ(out->tabCells[0].col, 2);
    EXPECT_EQ(out->tabCells[0].text, u"tab\there"_s);
}

TEST(PasteTextFromBudgetedPlain, RefusesTextThatDoesNotFit) {
    const auto shape = GnumericCellShape::Read(Copy(kCopied));
    ASSERT_TRUE(shape.has_value());
    const char16_t* const misfits[] = {
        // The break is not where the list has it.
        u"42\t2024-03-15\ttwo lines\n3.25\t\ttab\there",
        // A listed cell never reached.
        u"42\t2024-03-15\ttwo\nlines",
        // Quoted after all.
        u"42\t2024-03-15\t\"two\nlines\"\n3.25\t\ttab\there",
    };
    for (const char16_t* text : misfits) {
        EXPECT_FALSE(PasteTextFromBudgetedPlain(QString::fromUtf16(text), *shape).has_value())
            << QString::fromUtf16(text).toStdString();
    }
}

TEST(PasteTextFromBudgetedPlain, TakesTextWithoutListedCellsAsItStands) {
    const auto shape = GnumericCellShape::Read(Copy(""));
    ASSERT_TRUE(shape.has_value());
    const auto out = PasteTextFromBudgetedPlain(u"a\tb\n\tc\n"_s, *shape);
    ASSERT_TRUE(out.has_value());
    EXPECT_EQ(out->text, u"a\tb\r\n\tc\r\n"_s);
    const auto trailing = PasteTextFromBudgetedPlain(u"a\t"_s, *shape);
    ASSERT_TRUE(trailing.has_value());
    EXPECT_EQ(trailing->text, u"a\t\r\n"_s);
}

} // namespace
} // namespace qv
