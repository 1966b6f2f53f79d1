#pragma once

#include <QString>

namespace qv {

class SheetModel;

// The rules of a sheet as files carry them: one entry per column from 1 to the grid's last
// column, entries separated by the character 30, each entry's six fields (NotNull "1"/"0", Unique
// "1"/"0", type code, format code, Min, Max) separated by the character 31.
//
// With `RuleTexts::Escaped` the Min and Max texts carry their line breaks and tabs as the cell
// escapes ("%CR%", "%LF%", "%TB%"): a line break in them would end the line that holds the rules.
enum class RuleTexts { AsTyped, Escaped };
QString ValidationRulesText(const SheetModel& sheet, RuleTexts texts = RuleTexts::AsTyped);

// Applies such a text: entry n becomes the rule of column n (an all-empty entry removes the
// column's rule). Fields that are not whole numbers count as 0; flags are on when not 0.
void ApplyValidationRulesText(SheetModel& sheet, const QString& text,
                              RuleTexts texts = RuleTexts::AsTyped);

} // namespace qv
