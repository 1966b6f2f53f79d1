/*
 * Checks the column rule helpers and the edit commands that act on the sheet's selection.
 * FormatChoices gives the format list for a type name, ChooseType resets the format and bounds
 * when the type changes, and TextsFromRule and RuleFromTexts convert between a ValidationRule and
 * its texts. The edit command tests fill a sheet with FillRows, set a selection and check columns
 * after each command, so each step relies on the sheet left by the one before.
 */
#include "SheetTestSupport.h"
#include "grid/ColumnSetupRules.h"
#include "grid/EditCommands.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace qv {
namespace {

using test::Column;
using test::FillRows;
using test::MakeSheet;

TEST(ColumnSetup, FormatChoicesFollowTheType) {
    const QStringList text{u""_s, u"Any"_s, u"Uppercase"_s, u"Lowercase"_s};
    EXPECT_EQ(FormatChoices(u"Any"_s), text);
    EXPECT_EQ(FormatChoices(u"Alpha"_s), text);
    EXPECT_EQ(FormatChoices(u"Alphanumeric"_s), text);
    EXPECT_EQ(FormatChoices(u"Numeric"_s),
              (QStringList{u""_s, u"Any"_s, u"Whole"_s, u"Decimal"_s}));
    EXPECT_EQ(FormatChoices(u"Date"_s), QStringList{u"DD-Mon-YYYY"_s});
    EXPECT_TRUE(FormatChoices(QString()).isEmpty());
}

TEST(ColumnSetup, ChoosingATypeResetsFormatAndBounds) {
    // The texts are "Yes", an empty field and the type, followed by the format, Min and Max.
    ColumnRuleTexts texts{u"Yes"_s, QString(), u"Numeric"_s, u"Whole"_s, u"5"_s, u"1.5"_s};
    ChooseType(texts, u"Date"_s);
    EXPECT_EQ(texts, (ColumnRuleTexts{u"Yes"_s, QString(), u"Date"_s, u"DD-Mon-YYYY"_s, {}, {}}));
    texts.Min = u"5"_s;
    texts.Max = u"1.5"_s;
    // Back on Numeric the format is emptied and Min "5" is kept, while Max "1.5" is dropped.
    ChooseType(texts, u"Numeric"_s);
    EXPECT_EQ(texts, (ColumnRuleTexts{u"Yes"_s, QString(), u"Numeric"_s, {}, u"5"_s, {}}));
}

TEST(ColumnSetup, TextsAndRulesConvertBothWays) {
    ValidationRule rule;
    rule.NotNull = true;
    rule.DataType = DataTypeCode::Alphanumeric;
    rule.DataFormat = DataFormatCode::Lowercase;
    rule.Min = u"a"_s;
    EXPECT_EQ(
        TextsFromRule(rule),
        (ColumnRuleTexts{u"Yes"_s, QString(), u"Alphanumeric"_s, u"Lowercase"_s, u"a"_s, {}}));
    EXPECT_EQ(RuleFromTexts(TextsFromRule(rule)), rule);
    // Only "Yes" in the first text sets NotNull, so "yes" gives false; the second text "Yes" turns
    // on the sixth member, and the unknown type "Text" gives code 0 while Whole is still taken as
    // the format.
    EXPECT_EQ(RuleFromTexts(ColumnRuleTexts{u"yes"_s, u"Yes"_s, u"Text"_s, u"Whole"_s, {}, {}}),
              (ValidationRule{false, 0, DataFormatCode::Whole, {}, {}, true}));
}

TEST(EditCommands, RowAndColumnCommandsUseTheSelection) {
    const auto sheet = MakeSheet();
    FillRows(*sheet, {{u"a", u"b", u"c"}, {u"d", u"e", u"f"}, {u"g", u"h", u"i"}, {u"j"}, {u"k"}});
    // The selection spans columns 1 to 2 and rows 3 to 5, so three blank rows go in at row 3 and
    // "g" lands in row 6.
    sheet->SetSelection({1, 3}, {2, 5});
    EXPECT_TRUE(CopyTakesSheetCells(*sheet));
    InsertSelectedRows(*sheet);
    EXPECT_EQ(Column(*sheet, 1),
              (QStringList{u"a"_s, u"d"_s, u""_s, u""_s, u""_s, u"g"_s, u"j"_s, u"k"_s}));
    DeleteSelectedRows(*sheet);
    EXPECT_EQ(Column(*sheet, 1), (QStringList{u"a"_s, u"d"_s, u"g"_s, u"j"_s, u"k"_s}));
    InsertSelectedCols(*sheet);
    EXPECT_EQ(sheet->GetCells(3, 1), u"a"_s);
    DeleteSelectedCols(*sheet);
    EXPECT_EQ(sheet->GetCells(1, 1), u"a"_s);
    EXPECT_EQ(sheet->LastCol(), 3);
    sheet->SetSelection({4, 9}, {5, 9});
    EXPECT_FALSE(CopyTakesSheetCells(*sheet));
}

TEST(EditCommands, AutofitMeasuresTheSelectedColumnsOverTheirRows) {
    const auto sheet = MakeSheet();
    sheet->SetTextMeasure(
        [](const QString& text, bool) { return QSize(int(text.size()) * 10, 30); });
    FillRows(*sheet, {{u"x", u"a much longer text"}});
    sheet->SetCells(1, 0, u"title of twelve"_s);
    sheet->SetSelection({1, 1}, {2, 1});
    AutofitSelectedCols(*sheet);
    // Each width is the text width plus 10: the title gives 15 * 10 + 10 = 160, the longer text 18
    // * 10 + 10 = 190, and the row gets 30 + 10 = 40.
    EXPECT_EQ(sheet->ColWidths(1), 160);
    EXPECT_EQ(sheet->ColWidths(2), 190);
    AutofitSelectedRows(*sheet);
    EXPECT_EQ(sheet->RowHeights(1), 40);
}

} // namespace
} // namespace qv
