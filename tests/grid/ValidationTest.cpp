/*
 * Checks the sheet's data validation end to end. Rules are set per column through
 * SetValidationRule or the single-field setters, and SetCells keeps each cell's Invalid mark and
 * the InvalidCells count up to date. The tests also cover the unique index, the key filter used
 * while typing, date reading in the locale, the text form of the rules and the broken-rules
 * prompt. Every test builds a fresh sheet with the US locale, whose today is fixed, so short and
 * missing years give the same dates on any machine. Order inside a test matters, because marks
 * depend on which cells, rules and LastRow exist at each call.
 */
#include "SheetTestSupport.h"
#include "grid/BrokenRules.h"
#include "grid/UniqueIndex.h"
#include "grid/ValidationRulesText.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace qv {
namespace {

using test::EventLog;
using test::FillRows;
using test::InvalidRows;
using test::MakeSheet;

// Builds a rule with only type, format and bounds set; NotNull and Unique keep their defaults, and
// a bound that is not passed stays an empty string.
ValidationRule Rule(int type, int format, const QString& min = QString(),
                    const QString& max = QString()) {
    ValidationRule rule;
    rule.DataType = type;
    rule.DataFormat = format;
    rule.Min = min;
    rule.Max = max;
    return rule;
}

// One parameterised case: a rule for column 1, the text written to cell (1, 1), and whether that
// text must end up marked.
struct CheckCase {
    const char* name;
    ValidationRule rule;
    const char16_t* value;
    bool broken;
};

class CellCheck : public ::testing::TestWithParam<CheckCase> {};

// The rule is set before the text, so the mark comes from the check SetCells runs. Only one cell
// is filled, so InvalidCells must be exactly 1 or 0 and agree with the cell's own flag.
TEST_P(CellCheck, MarksBrokenValues) {
    const CheckCase& c = GetParam();
    const auto sheet = MakeSheet();
    sheet->SetValidationRule(1, c.rule);
    sheet->SetCells(1, 1, QString::fromUtf16(c.value));
    EXPECT_EQ(sheet->InvalidCells(), c.broken ? 1 : 0);
    const CellInfo* info = sheet->GetCellInfo(1, 1);
    EXPECT_EQ(info && info->Invalid, c.broken);
}

using namespace DataTypeCode;
namespace F = DataFormatCode;

// The generator lambda at the end turns each case's name into its test name. Among the outcomes: a
// numeric bound that is no number breaks every value, while a date bound that is no date is
// ignored. An unknown type code 9 never breaks. For Any, length weighs before text, so "C" breaks
// min "BB" although C sorts after B.
INSTANTIATE_TEST_SUITE_P(
    Types, CellCheck,
    ::testing::Values(
        CheckCase{"NumericAboveMax", Rule(Numeric, F::Any, {}, u"100"_s), u"150", true},
        CheckCase{"DecimalBelowMax", Rule(Numeric, F::Decimal, {}, u"100"_s), u"99.5", false},
        CheckCase{"WholeRefusesFraction", Rule(Numeric, F::Whole, {}, u"100"_s), u"99.5", true},
        CheckCase{"WholeAcceptsNegative", Rule(Numeric, F::Whole), u"-12", false},
        CheckCase{"NumericBelowMin", Rule(Numeric, F::Decimal, u"5"_s), u"4.99", true},
        CheckCase{"NumericAtMin", Rule(Numeric, F::Decimal, u"5"_s), u"5", false},
        CheckCase{"NumericRefusesGroupSeparators", Rule(Numeric, F::Decimal), u"1,000", true},
        CheckCase{"NumericRefusesText", Rule(Numeric, F::Any), u"12a", true},
        CheckCase{"BoundThatIsNoNumberBreaksEveryValue", Rule(Numeric, F::Any, {}, u"ten"_s), u"1",
                  true},
        CheckCase{"AlphaRefusesBlank", Rule(Alpha, F::Any), u"John Smith", true},
        CheckCase{"AlphaAcceptsAccents", Rule(Alpha, F::Any), u"Zoë", false},
        CheckCase{"AlphanumericAcceptsDigits", Rule(Alphanumeric, F::Any), u"A1b2", false},
        CheckCase{"AlphanumericRefusesDash", Rule(Alphanumeric, F::Any), u"A-1", true},
        CheckCase{"AnyLongerThanMax", Rule(Any, F::Any, {}, u"ZZ"_s), u"ZZZ", true},
        CheckCase{"AnyBelowMin", Rule(Any, F::Any, u"B"_s), u"A", true},
        CheckCase{"AnyShorterThanMin", Rule(Any, F::Any, u"BB"_s), u"C", true},
        CheckCase{"AnyWithinBounds", Rule(Any, F::Any, u"B"_s, u"D"_s), u"C", false},
        CheckCase{"NoTypeStillChecksRange", Rule(None, F::None, {}, u"M"_s), u"N", true},
        CheckCase{"DateDayMonYear", Rule(Date, F::DayMonYear), u"01-jan-2020", false},
        CheckCase{"DateThatDoesNotExist", Rule(Date, F::DayMonYear), u"31-Feb-2020", true},
        CheckCase{"DateThatIsAWord", Rule(Date, F::DayMonYear), u"hello", true},
        CheckCase{"DateAfterMax", Rule(Date, F::DayMonYear, {}, u"31-Dec-2019"_s), u"01-Jan-2020",
                  true},
        CheckCase{"DateBeforeMin", Rule(Date, F::DayMonYear, u"02-Jan-2020"_s), u"01-Jan-2020",
                  true},
        CheckCase{"DateBoundThatIsNoDateIsIgnored", Rule(Date, F::DayMonYear, u"soon"_s),
                  u"01-Jan-2020", false},
        CheckCase{"UnknownTypeCodeNeverBreaks", Rule(9, F::Any, {}, u"A"_s), u"ZZZ", false}),
    [](const auto& param) { return std::string(param.param.name); });

// Uppercase and Lowercase change the text GetCells returns, not only what is checked. The accented
// É shows the case change goes beyond ASCII.
TEST(Validation, CaseFormatsConvertTheStoredText) {
    const auto sheet = MakeSheet();
    sheet->SetValidationRule(1, Rule(Any, F::Uppercase));
    sheet->SetValidationRule(2, Rule(Alpha, F::Lowercase));
    sheet->SetCells(1, 1, u"abc"_s);
    sheet->SetCells(2, 1, u"DÉF"_s);
    EXPECT_EQ(sheet->GetCells(1, 1), u"ABC"_s);
    EXPECT_EQ(sheet->GetCells(2, 1), u"déf"_s);
}

TEST(Validation, NotNullMarksBlanksInsideTheDataAreaOnly) {
    const auto sheet = MakeSheet();
    FillRows(*sheet, {{u"a", u"x"}, {u"", u"y"}});
    ValidationRule required;
    required.NotNull = true;
    sheet->SetValidationRule(1, required);
    // FillRows leaves LastRow at 2, so the only blank of column 1 inside the area is row 2.
    EXPECT_EQ(InvalidRows(*sheet, 1), QList<int>{2});
    EXPECT_EQ(sheet->GetCellInfo(1, 3), nullptr) << "row 3 lies below LastRow";
    // Raising LastRow to 5 brings rows 3 to 5 into the area, and each of them is blank in column
    // 1.
    sheet->SetCells(2, 5, u"z"_s);
    EXPECT_EQ(InvalidRows(*sheet, 1), (QList<int>{2, 3, 4, 5}));
    sheet->SetCells(2, 5, QString());
    EXPECT_EQ(InvalidRows(*sheet, 1), QList<int>{2}) << "rows that leave the area lose marks";
    // The count falls with the marks, from 4 back to 1.
    EXPECT_EQ(sheet->InvalidCells(), 1);
}

// Uniqueness marks every cell that shares a text, and lifts the marks as soon as that text has
// only one cell left.
TEST(Validation, UniqueMarksBothAndClearsWhenOneGoes) {
    const auto sheet = MakeSheet();
    ValidationRule unique;
    unique.Unique = true;
    sheet->SetValidationRule(1, unique);
    // The log is attached after the rule, so it sees only the events of the writes.
    EventLog log(*sheet);
    sheet->SetCells(1, 1, u"x"_s);
    sheet->SetCells(1, 2, u"x"_s);
    EXPECT_EQ(InvalidRows(*sheet, 1), (QList<int>{1, 2}));
    EXPECT_TRUE(log.events.contains(u"ValidationChange"_s));
    sheet->SetCells(1, 3, u"X"_s);
    EXPECT_EQ(InvalidRows(*sheet, 1), (QList<int>{1, 2})) << "case counts";
    sheet->SetCells(1, 4, u"x"_s);
    EXPECT_EQ(InvalidRows(*sheet, 1), (QList<int>{1, 2, 4}));
    // Row 2 leaves for "w"; rows 1 and 4 still share "x".
    sheet->SetCells(1, 2, u"w"_s);
    EXPECT_EQ(InvalidRows(*sheet, 1), (QList<int>{1, 4}));
    // Clearing row 4 leaves "x" only in row 1, so row 1's mark is lifted as well.
    sheet->SetCells(1, 4, QString());
    EXPECT_EQ(InvalidRows(*sheet, 1), QList<int>{});
    EXPECT_EQ(sheet->InvalidCells(), 0);
    EXPECT_EQ(sheet->GetCellInfo(1, 1), nullptr) << "an empty CellInfo is dropped";
}

// The index keys dates by their normalised text, so different spellings of one day collide. A
// changed cell takes its old key out of the index.
TEST(Validation, UniqueDatesAreIndexedNormalisedAndLeaveOnChange) {
    const auto sheet = MakeSheet();
    ValidationRule rule = Rule(Date, F::DayMonYear);
    rule.Unique = true;
    sheet->SetValidationRule(1, rule);
    sheet->SetCells(1, 1, u"01-jan-2020"_s);
    const UniqueIndex* index = nullptr;
    sheet->GetUniqueEx(1, &index);
    ASSERT_NE(index, nullptr);
    ASSERT_EQ(index->Entries().size(), 1u);
    EXPECT_EQ(index->Entries()[0].first, u"01-Jan-2020"_s);
    sheet->SetCells(1, 1, u"02-jan-2020"_s);
    ASSERT_EQ(index->Entries().size(), 1u) << "the old date left the index";
    EXPECT_EQ(index->Entries()[0].first, u"02-Jan-2020"_s);
    // Row 1 now holds 02-Jan, so 01-JAN in row 2 has no twin.
    sheet->SetCells(1, 2, u"01-JAN-2020"_s);
    EXPECT_EQ(sheet->InvalidCells(), 0);
    // "2-Jan-2020" normalises to 02-Jan-2020, the date in row 1, so both rows are marked.
    sheet->SetCells(1, 3, u"2-Jan-2020"_s);
    EXPECT_EQ(InvalidRows(*sheet, 1), (QList<int>{1, 3}));
}

// Turning validation off clears every mark. Turning it on rechecks the column from its current
// texts, not from what was written meanwhile.
TEST(Validation, SwitchingCellValidationOffAndOn) {
    const auto sheet = MakeSheet();
    ValidationRule unique;
    unique.Unique = true;
    sheet->SetValidationRule(1, unique);
    FillRows(*sheet, {{u"x"}, {u"x"}});
    EXPECT_EQ(sheet->InvalidCells(), 2);
    sheet->SetCellValidation(false);
    EXPECT_EQ(sheet->InvalidCells(), 0);
    // Row 2 passes through "y" and ends at "z", and row 3 adds a second "x", all unchecked.
    sheet->SetCells(1, 2, u"y"_s);
    sheet->SetCells(1, 2, u"z"_s);
    sheet->SetCells(1, 3, u"x"_s);
    sheet->SetCellValidation(true);
    EXPECT_EQ(InvalidRows(*sheet, 1), (QList<int>{1, 3}));
    sheet->SetCells(1, 4, u"y"_s);
    EXPECT_EQ(InvalidRows(*sheet, 1), (QList<int>{1, 3})) << "y never stayed in row 2";
}

// A rule on empty column 4 raises LastCol to reach it, and NotNull marks both data rows there. An
// all-default rule removes the rule, and LastCol falls back to column 1, the last one with text.
TEST(Validation, SetValidationRuleRaisesLastColAndRemovesWithAllDefaults) {
    const auto sheet = MakeSheet();
    FillRows(*sheet, {{u"a"}, {u"b"}});
    ValidationRule required;
    required.NotNull = true;
    sheet->SetValidationRule(4, required);
    EXPECT_EQ(sheet->LastCol(), 4);
    EXPECT_EQ(InvalidRows(*sheet, 4), (QList<int>{1, 2}));
    sheet->SetValidationRule(4, ValidationRule());
    EXPECT_EQ(sheet->LastCol(), 1);
    EXPECT_EQ(sheet->InvalidCells(), 0);
    EXPECT_TRUE(sheet->DataRules().empty());
}

// Each setter returns true only when the stored rule changed. Turning Unique off drops the index,
// so GetUniqueEx answers false and nulls the pointer.
TEST(Validation, SettersAnswerWhetherAnythingChanged) {
    const auto sheet = MakeSheet();
    EXPECT_FALSE(sheet->SetNotNull(2, false)) << "a default creates no rule";
    EXPECT_TRUE(sheet->DataRules().empty());
    EXPECT_TRUE(sheet->SetMax(2, u"9"_s));
    EXPECT_FALSE(sheet->SetMax(2, u"9"_s));
    EXPECT_TRUE(sheet->SetUnique(2, true));
    const UniqueIndex* index = nullptr;
    EXPECT_TRUE(sheet->GetUniqueEx(2, &index));
    EXPECT_NE(index, nullptr);
    EXPECT_TRUE(sheet->SetUnique(2, false));
    EXPECT_FALSE(sheet->GetUniqueEx(2, &index));
    EXPECT_EQ(index, nullptr);
    EXPECT_TRUE(sheet->DeleteValidationRule(2));
    EXPECT_FALSE(sheet->DeleteValidationRule(2));
}

// With no rule on the column, SetCells creates no CellInfo, so no old text is kept as a backup.
TEST(Validation, WithoutRulesCellChangesKeepNoBackups) {
    const auto sheet = MakeSheet();
    sheet->SetCells(1, 1, u"a"_s);
    sheet->SetCells(1, 1, u"b"_s);
    EXPECT_EQ(sheet->GetCellInfo(1, 1), nullptr);
}

// ClearGrid empties the cells, the marks and the unique indexes but keeps the rules, and it
// reports only a validation change. Had the index kept the old "x" entries, the write to row 5
// would find a duplicate.
TEST(Validation, ClearGridLeavesRulesButEmptiesIndexesAndCount) {
    const auto sheet = MakeSheet();
    ValidationRule unique;
    unique.Unique = true;
    sheet->SetValidationRule(1, unique);
    FillRows(*sheet, {{u"x"}, {u"x"}});
    EventLog log(*sheet);
    sheet->ClearGrid();
    EXPECT_EQ(sheet->InvalidCells(), 0);
    EXPECT_TRUE(log.events.contains(u"ValidationChange"_s));
    EXPECT_FALSE(log.events.contains(u"Change"_s));
    EXPECT_TRUE(sheet->GetUnique(1));
    sheet->SetCells(1, 5, u"x"_s);
    EXPECT_EQ(sheet->InvalidCells(), 0) << "no stale row still holds x";
}

TEST(Validation, DeleteAllValidationRules) {
    const auto sheet = MakeSheet();
    ValidationRule required;
    required.NotNull = true;
    // Row 1 holds a blank in column 1 and "a" in column 2. The rule on column 3 raises LastCol, so
    // its blank (3, 1) is marked too, giving 2.
    FillRows(*sheet, {{u"", u"a"}});
    sheet->SetValidationRule(1, required);
    sheet->SetValidationRule(3, required);
    EXPECT_EQ(sheet->InvalidCells(), 2);
    sheet->DeleteAllValidationRules();
    EXPECT_EQ(sheet->InvalidCells(), 0);
    EXPECT_TRUE(sheet->DataRules().empty());
}

// caret is the insertion position in cellText, or nullopt when no editor is open.
struct KeyCase {
    const char* name;
    ValidationRule rule;
    const char16_t* cellText;
    const char16_t* key;
    std::optional<int> caret;
    bool accepted;
};

class KeyFilter : public ::testing::TestWithParam<KeyCase> {};

TEST_P(KeyFilter, AcceptsOnlyFittingCharacters) {
    const KeyCase& c = GetParam();
    const auto sheet = MakeSheet();
    // The cell text goes in first so the filter can look at what is already there, such as an
    // earlier separator or minus.
    sheet->SetCells(1, 1, QString::fromUtf16(c.cellText));
    sheet->SetValidationRule(1, c.rule);
    EXPECT_EQ(sheet->ValidateKey(QStringView(c.key), 1, 1, c.caret), c.accepted);
}

// Inside an editor a minus is taken only at position 0 and only if the text has none yet; with the
// editor closed it is taken outright. Decimal takes a separator only when the text has none. A
// date column lets any key through.
INSTANTIATE_TEST_SUITE_P(
    Cases, KeyFilter,
    ::testing::Values(
        KeyCase{"WholeDigit", Rule(Numeric, F::Whole), u"1", u"2", 1, true},
        KeyCase{"WholeSeparator", Rule(Numeric, F::Whole), u"12", u".", 2, false},
        KeyCase{"DecimalFirstSeparator", Rule(Numeric, F::Decimal), u"12", u".", 2, true},
        KeyCase{"DecimalSecondSeparator", Rule(Numeric, F::Decimal), u"1.2", u".", 3, false},
        KeyCase{"MinusAtStart", Rule(Numeric, F::Any), u"5", u"-", 0, true},
        KeyCase{"MinusNotAtStart", Rule(Numeric, F::Any), u"5", u"-", 1, false},
        KeyCase{"MinusWithEditorClosed", Rule(Numeric, F::Any), u"5", u"-", std::nullopt, true},
        KeyCase{"SecondMinus", Rule(Numeric, F::Any), u"-5", u"-", 0, false},
        KeyCase{"NumericLetter", Rule(Numeric, F::Any), u"", u"a", 0, false},
        KeyCase{"AlphaDigit", Rule(Alpha, F::Any), u"", u"1", 0, false},
        KeyCase{"AlphaLetter", Rule(Alpha, F::Any), u"", u"é", 0, true},
        KeyCase{"AlphanumericDigit", Rule(Alphanumeric, F::Any), u"", u"7", 0, true},
        KeyCase{"AlphanumericBlank", Rule(Alphanumeric, F::Any), u"", u" ", 0, false},
        KeyCase{"DateAnything", Rule(Date, F::DayMonYear), u"", u"/", 0, true}),
    [](const auto& param) { return std::string(param.param.name); });

// No rule means no filtering, and a rule filters. Switching cell validation off lifts the filter
// even with the rule in place.
TEST(Validation, KeyFilterIsOffWithoutRuleOrValidation) {
    const auto sheet = MakeSheet();
    EXPECT_TRUE(sheet->ValidateKey(u"x", 1, 1));
    sheet->SetValidationRule(1, Rule(Numeric, F::Whole));
    EXPECT_FALSE(sheet->ValidateKey(u"x", 1, 1));
    sheet->SetCellValidation(false);
    EXPECT_TRUE(sheet->ValidateKey(u"x", 1, 1));
}

// With a German locale the decimal separator is a comma, both for the key filter and for the check
// of stored text.
TEST(Validation, KeyFilterUsesTheLocaleDecimalSeparator) {
    SheetModel sheet(std::make_shared<SheetLocale>(QLocale(QLocale::German, QLocale::Germany)));
    sheet.SetValidationRule(1, Rule(Numeric, F::Decimal));
    EXPECT_TRUE(sheet.ValidateKey(u",", 1, 1));
    EXPECT_FALSE(sheet.ValidateKey(u".", 1, 1));
    sheet.SetCells(1, 1, u"1,5"_s);
    EXPECT_EQ(sheet.InvalidCells(), 0);
    sheet.SetCells(1, 1, u"1.5"_s);
    EXPECT_EQ(sheet.InvalidCells(), 1);
}

// The locale keeps state: reading a DayMonYear date switches its short format to dd-MMM-yyyy for
// every later reading. The expectations below therefore depend on their order.
TEST(StringToDate, ReadsMonthNamesAndSwitchesTheShortFormatForGood) {
    const auto locale = test::UsLocale();
    QDate date;
    QString normalised;
    // F::None reads with the locale's current short format, which here is still the US month-first
    // one.
    EXPECT_TRUE(locale->StringToDate(u"3/4/2021"_s, F::None, &date, &normalised));
    EXPECT_EQ(date, QDate(2021, 3, 4)) << "the US short format reads month first";
    EXPECT_FALSE(locale->StringToDate(QString(), F::None, &date));

    EXPECT_TRUE(locale->StringToDate(u"01-jan-2020"_s, F::DayMonYear, &date, &normalised));
    EXPECT_EQ(date, QDate(2020, 1, 1));
    EXPECT_EQ(normalised, u"01-Jan-2020"_s);
    EXPECT_EQ(locale->ShortDateFormat(), u"dd-MMM-yyyy"_s);
    // From now on every reading uses day-month-year with "-".
    EXPECT_TRUE(locale->StringToDate(u"4-3-2021"_s, F::None, &date, &normalised));
    EXPECT_EQ(date, QDate(2021, 3, 4));
    EXPECT_EQ(normalised, u"04-Mar-2021"_s);
    EXPECT_FALSE(locale->StringToDate(u"4/3/2021"_s, F::None, &date));
    // Blanks around the parts are skipped and case is ignored. With today fixed at 15 June 2026,
    // 99 gives 1999, since 2099 would be more than fifty years ahead, and 26 gives 2026.
    EXPECT_TRUE(locale->StringToDate(u" 7 - DEC - 99 "_s, F::DayMonYear, &date));
    EXPECT_EQ(date, QDate(1999, 12, 7)) << "two-digit years within fifty years of today";
    EXPECT_TRUE(locale->StringToDate(u"7-dec-26"_s, F::DayMonYear, &date));
    EXPECT_EQ(date, QDate(2026, 12, 7));
    EXPECT_TRUE(locale->StringToDate(u"7-dec"_s, F::DayMonYear, &date));
    EXPECT_EQ(date, QDate(2026, 12, 7)) << "without a year, this year";
    // Trailing text after the year, or a fourth part, makes the whole reading fail.
    EXPECT_FALSE(locale->StringToDate(u"7-dec-2020x"_s, F::DayMonYear, &date));
    EXPECT_FALSE(locale->StringToDate(u"1-2-3-4"_s, F::DayMonYear, &date));
}

// The text holds one record per column, with rs between records and us between a column's six
// fields. A column with no rule writes four zeros and two empty bounds. Read back into a fresh
// sheet, it gives the same rule in column 2 and no rule anywhere else.
TEST(ValidationRulesText, RoundTripsEveryColumnOfTheGrid) {
    const auto sheet = MakeSheet();
    // SetBlankCols widens the grid, so the text also covers columns that have no rule.
    sheet->SetBlankCols(3);
    ValidationRule rule = Rule(Numeric, F::Decimal, u"1.5"_s, u"9"_s);
    rule.NotNull = true;
    rule.Unique = true;
    sheet->SetValidationRule(2, rule);
    const QString text = ValidationRulesText(*sheet);
    const QChar rs(30);
    const QChar us(31);
    const QString none = u"0"_s + us + u"0"_s + us + u"0"_s + us + u"0"_s + us + us;
    EXPECT_EQ(text, none + rs + u"1"_s + us + u"1"_s + us + u"3"_s + us + u"3"_s + us + u"1.5"_s +
                        us + u"9"_s + rs + none + rs + none + rs + none);

    const auto other = MakeSheet();
    ApplyValidationRulesText(*other, text);
    EXPECT_EQ(other->GetValidationRule(2), rule);
    EXPECT_EQ(other->DataRules().size(), 1u);
}

// Fields are read as numbers, and text that is no number counts as zero. In column 1, "yes" and
// "x" give 0, while the nonzero "2" turns on the flag expected last in the rule. In column 2, 999
// comes back as 0 and only the 4 stays set.
TEST(ValidationRulesText, FieldsThatAreNoNumbersReadAsZero) {
    const auto sheet = MakeSheet();
    const QChar rs(30);
    const QChar us(31);
    ApplyValidationRulesText(*sheet, u"yes"_s + us + u"2"_s + us + u"x"_s + rs + u"0"_s + us +
                                         u"0"_s + us + u"999"_s + us + u"4"_s);
    EXPECT_EQ(sheet->GetValidationRule(1), (ValidationRule{false, 0, 0, {}, {}, true}));
    EXPECT_EQ(sheet->GetValidationRule(2), (ValidationRule{false, 0, 4, {}, {}, false}));
}

// ConfirmBrokenRules walks the null-terminated sheet array. It returns true without asking when no
// sheet has invalid cells or the run is automatic; otherwise it asks through the callback and
// returns the answer.
TEST(BrokenRules, AsksOnlyWhenASheetHasInvalidCellsAndTheRunIsNotAutomatic) {
    const auto header = MakeSheet();
    const auto main = MakeSheet();
    const SheetModel* sheets[] = {header.get(), main.get(), nullptr};
    QStringList asked;
    bool answer = false;
    const AskYesNo ask = [&](const QString& text, const QString& caption) {
        asked << text << caption;
        return answer;
    };
    EXPECT_TRUE(ConfirmBrokenRules(sheets, false, ask));
    EXPECT_TRUE(asked.isEmpty());
    ValidationRule required;
    required.NotNull = true;
    // The text in column 2 sets LastRow to 1, so the NotNull rule finds (1, 1) blank and marks it.
    main->SetCells(2, 1, u"a"_s);
    main->SetValidationRule(1, required);
    EXPECT_TRUE(ConfirmBrokenRules(sheets, true, ask));
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_FALSE(ConfirmBrokenRules(sheets, false, ask));
    EXPECT_EQ(asked,
              (QStringList{u"Some data validation rules are broken. Do you wish to continue?"_s,
                           u"Quorvane Warning"_s}));
    answer = true;
    EXPECT_TRUE(ConfirmBrokenRules(sheets, false, ask));
}

} // namespace
} // namespace qv

namespace qv {
namespace {

// SetCellInvalid returns true only when the flag flips. ResetValidationFailures lifts the flags
// inside its range and zeroes the count.
TEST(Validation, MarksAnswerWhetherTheyChangedAndResetsKeepTheRecords) {
    const auto sheet = MakeSheet();
    sheet->SetComment(2, 2, u"kept"_s);
    EXPECT_TRUE(sheet->SetCellInvalid(1, 1, true));
    EXPECT_FALSE(sheet->SetCellInvalid(1, 1, true));
    EXPECT_TRUE(sheet->SetCellInvalid(2, 2, true));
    EXPECT_EQ(sheet->InvalidCells(), 2);
    sheet->ResetValidationFailures(1, 5, 1, 5);
    EXPECT_EQ(sheet->InvalidCells(), 0);
    ASSERT_NE(sheet->GetCellInfo(1, 1), nullptr) << "a reset keeps the record";
    EXPECT_FALSE(sheet->GetCellInfo(1, 1)->Invalid);
    // Already clear, so the call returns false, yet it still removes a record that holds nothing
    // else.
    EXPECT_FALSE(sheet->SetCellInvalid(1, 1, false));
    EXPECT_EQ(sheet->GetCellInfo(1, 1), nullptr) << "clearing drops a record without comment";
    EXPECT_FALSE(sheet->SetCellInvalid(2, 2, false));
    EXPECT_EQ(sheet->GetComment(2, 2), u"kept"_s);
    EXPECT_FALSE(sheet->SetCellInvalid(0, 0, true)) << "fixed cells carry no marks";
}

// After the sort, "a" comes before "b", so the row whose column 2 is blank moves to row 1, and its
// mark moves with it.
TEST(Validation, MarksTravelWithSortedRows) {
    const auto sheet = MakeSheet();
    FillRows(*sheet, {{u"b", u"x"}, {u"a", u""}});
    ValidationRule required;
    required.NotNull = true;
    sheet->SetValidationRule(2, required);
    EXPECT_EQ(InvalidRows(*sheet, 2), QList<int>{2});
    sheet->Sort(1, 2, 1, true);
    EXPECT_EQ(InvalidRows(*sheet, 2), QList<int>{1});
    EXPECT_EQ(sheet->InvalidCells(), 1);
}

// The comment lives in the same CellInfo the check uses. The check reads and empties OldData but
// leaves the comment, and clearing the comment later keeps the record.
TEST(Validation, CommentsSurviveChecksAndDeleteKeepsTheRecord) {
    const auto sheet = MakeSheet();
    ValidationRule unique;
    unique.Unique = true;
    sheet->SetValidationRule(1, unique);
    sheet->SetComment(1, 1, u"remember"_s);
    sheet->SetCells(1, 1, u"x"_s);
    sheet->SetCells(1, 1, u"y"_s);
    EXPECT_EQ(sheet->GetComment(1, 1), u"remember"_s);
    EXPECT_TRUE(sheet->GetCellInfo(1, 1)->OldData.isEmpty()) << "the check consumed the backup";
    sheet->SetComment(1, 1, QString());
    EXPECT_NE(sheet->GetCellInfo(1, 1), nullptr);
    EXPECT_FALSE(sheet->HasComment(1, 1));
}

} // namespace
} // namespace qv
