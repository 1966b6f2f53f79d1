#pragma once

#include "grid/ValidationRule.h"

#include <QString>
#include <QStringList>

namespace qv {

// A column's rule as the column setup shows it: one text per row of its data grid.
struct ColumnRuleTexts {
    QString NotNull; // "Yes" or empty
    QString Unique;  // "Yes" or empty
    QString Type;    // "", "Any", "Alpha", "Numeric", "Alphanumeric", "Date"
    QString Format;
    QString Min;
    QString Max;
    friend bool operator==(const ColumnRuleTexts&, const ColumnRuleTexts&) = default;
};

ColumnRuleTexts TextsFromRule(const ValidationRule& rule);
// Flags are on when their text is "Yes"; type and format texts that are not offered read as 0.
ValidationRule RuleFromTexts(const ColumnRuleTexts& texts);

// The formats offered for a type text; none when the type is empty.
QStringList FormatChoices(const QString& type);

// Choosing a type: "Date" forces the DD-Mon-YYYY format and empties the bounds; any other type
// empties the format and the bounds that are not whole numbers.
void ChooseType(ColumnRuleTexts& texts, const QString& type);

} // namespace qv
