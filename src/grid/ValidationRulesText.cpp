#include "grid/ValidationRulesText.h"

#include "core/CellEscapes.h"
#include "grid/SheetModel.h"

namespace qv {

namespace {

constexpr QChar kRecordSeparator(30);
constexpr QChar kUnitSeparator(31);

int WholeOrZero(const QString& field) {
    bool ok = false;
    const int value = field.toInt(&ok);
    return ok ? value : 0;
}

// Type and format codes are bytes; anything outside reads as no code.
int CodeOrZero(const QString& field) {
    const int value = WholeOrZero(field);
    return value >= 0 && value <= 255 ? value : 0;
}

} // namespace

QString ValidationRulesText(const SheetModel& sheet, RuleTexts texts) {
    const auto written = [texts](const QString& text) {
        return texts == RuleTexts::Escaped ? EscapeCellText(text) : text;
    };
    QString text;
    for (int col = 1; col < sheet.ColCount(); ++col) {
        if (col > 1) {
            text += kRecordSeparator;
        }
        const ValidationRule rule = sheet.GetValidationRule(col);
        text += (rule.NotNull ? u'1' : u'0');
        text += kUnitSeparator;
        text += (rule.Unique ? u'1' : u'0');
        text += kUnitSeparator;
        text += QString::number(rule.DataType);
        text += kUnitSeparator;
        text += QString::number(rule.DataFormat);
        text += kUnitSeparator;
        text += written(rule.Min);
        text += kUnitSeparator;
        text += written(rule.Max);
    }
    return text;
}

void ApplyValidationRulesText(SheetModel& sheet, const QString& text, RuleTexts texts) {
    if (text.isEmpty()) {
        return;
    }
    const auto read = [texts](const QString& stored) {
        return texts == RuleTexts::Escaped ? UnescapeCellText(stored) : stored;
    };
    const QStringList entries = text.split(kRecordSeparator);
    for (qsizetype i = 0; i < entries.size() && i + 1 < SheetModel::kMaxColCount; ++i) {
        const QStringList fields = entries[i].split(kUnitSeparator);
        auto field = [&](qsizetype n) {
            return n < fields.size() ? fields[n] : QString();
        };
        ValidationRule rule;
        rule.NotNull = WholeOrZero(field(0)) != 0;
        rule.Unique = WholeOrZero(field(1)) != 0;
        rule.DataType = CodeOrZero(field(2));
        rule.DataFormat = CodeOrZero(field(3));
        rule.Min = read(field(4));
        rule.Max = read(field(5));
        sheet.SetValidationRule(int(i + 1), rule);
    }
}

} // namespace qv
