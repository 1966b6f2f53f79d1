#include "grid/ColumnSetupRules.h"

namespace qv {

namespace {

const QString kYes = QStringLiteral("Yes");

bool IsWholeNumber(const QString& text) {
    bool ok = false;
    text.toLongLong(&ok);
    return ok;
}

} // namespace

ColumnRuleTexts TextsFromRule(const ValidationRule& rule) {
    return ColumnRuleTexts{rule.NotNull ? kYes : QString(),
                           rule.Unique ? kYes : QString(),
                           DataTypeText(rule.DataType),
                           DataFormatText(rule.DataFormat),
                           rule.Min,
                           rule.Max};
}

ValidationRule RuleFromTexts(const ColumnRuleTexts& texts) {
    ValidationRule rule;
    rule.NotNull = texts.NotNull == kYes;
    rule.Unique = texts.Unique == kYes;
    rule.DataType = DataTypeFromText(texts.Type);
    rule.DataFormat = DataFormatFromText(texts.Format);
    rule.Min = texts.Min;
    rule.Max = texts.Max;
    return rule;
}

QStringList FormatChoices(const QString& type) {
    const int code = DataTypeFromText(type);
    switch (code) {
    case DataTypeCode::Any:
    case DataTypeCode::Alpha:
    case DataTypeCode::Alphanumeric:
        return {QString(), DataFormatText(DataFormatCode::Any),
                DataFormatText(DataFormatCode::Uppercase),
                DataFormatText(DataFormatCode::Lowercase)};
    case DataTypeCode::Numeric:
        return {QString(), DataFormatText(DataFormatCode::Any),
                DataFormatText(DataFormatCode::Whole), DataFormatText(DataFormatCode::Decimal)};
    case DataTypeCode::Date:
        return {DataFormatText(DataFormatCode::DayMonYear)};
    default:
        return {};
    }
}

void ChooseType(ColumnRuleTexts& texts, const QString& type) {
    texts.Type = type;
    if (DataTypeFromText(type) == DataTypeCode::Date) {
        texts.Format = DataFormatText(DataFormatCode::DayMonYear);
        texts.Min.clear();
        texts.Max.clear();
        return;
    }
    texts.Format.clear();
    if (!IsWholeNumber(texts.Min)) {
        texts.Min.clear();
    }
    if (!IsWholeNumber(texts.Max)) {
        texts.Max.clear();
    }
}

} // namespace qv
