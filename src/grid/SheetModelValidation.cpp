// Column rules, cell checks, the unique-value index and the key filter of a sheet.
#include "grid/BusyScope.h"
#include "grid/SheetModel.h"
#include "grid/UniqueIndex.h"

#include <QString>
#include <algorithm>

namespace qv {

namespace {

// Applies `test` to each code point of `text`, joining a high and low surrogate pair into one code
// point first. A surrogate without its partner is tested as its own code unit. It stops at the
// first failure, so an empty text passes.
template <class Test>
bool EveryCodePoint(const QString& text, Test test) {
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        char32_t c = text[i].unicode();
        if (text[i].isHighSurrogate() && i + 1 < n && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        }
        if (!test(c)) {
            return false;
        }
    }
    return true;
}

bool IsLetter(char32_t c) {
    return QChar::isLetter(c);
}

bool IsLetterOrDigit(char32_t c) {
    return QChar::isLetter(c) || QChar::isDigit(c);
}

} // namespace

// Answers null when the column has no rule; unlike MakeRule it never inserts one.
DataRule* SheetModel::RuleOf(int col) {
    const auto it = rules_.find(col);
    return it == rules_.end() ? nullptr : &it->second;
}

const DataRule* SheetModel::RuleOf(int col) const {
    const auto it = rules_.find(col);
    return it == rules_.end() ? nullptr : &it->second;
}

// operator[] inserts a default DataRule when the column has none, so this always answers a rule.
DataRule& SheetModel::MakeRule(int col) {
    return rules_[col];
}

// A column without a rule reports a default-constructed ValidationRule.
ValidationRule SheetModel::GetValidationRule(int col) const {
    const DataRule* rule = RuleOf(col);
    return rule ? rule->Rule : ValidationRule();
}

// Reports the column's index through `index` (null without a rule) and answers whether the
// column's rule has Unique set. `index` may be null when only the answer is wanted.
bool SheetModel::GetUniqueEx(int col, const UniqueIndex** index) const {
    const DataRule* rule = RuleOf(col);
    if (index) {
        *index = rule ? rule->UniqueValues.get() : nullptr;
    }
    return rule && rule->Rule.Unique;
}

namespace {

// A setter finds the column's rule and stores a different value; without a rule, a value other
// than the default creates one. Answers whether anything changed.
template <class T, class Member>
bool SetField(std::map<int, DataRule>& rules, int col, const T& value, Member member) {
    // Fixed columns and columns at or past kMaxColCount never get a rule from a setter.
    if (col < SheetModel::kFixedCols || col >= SheetModel::kMaxColCount) {
        return false;
    }
    const auto it = rules.find(col);
    if (it != rules.end()) {
        if (it->second.Rule.*member == value) {
            return false;
        }
        it->second.Rule.*member = value;
        return true;
    }
    // With no rule yet, setting the default value changes nothing, so default setters do not
    // create empty rules.
    if (value == ValidationRule().*member) {
        return false;
    }
    rules[col].Rule.*member = value;
    return true;
}

} // namespace

bool SheetModel::SetNotNull(int col, bool value) {
    return SetField(rules_, col, value, &ValidationRule::NotNull);
}

bool SheetModel::SetDataType(int col, int value) {
    return SetField(rules_, col, value, &ValidationRule::DataType);
}

bool SheetModel::SetDataFormat(int col, int value) {
    return SetField(rules_, col, value, &ValidationRule::DataFormat);
}

bool SheetModel::SetMax(int col, const QString& value) {
    return SetField(rules_, col, value, &ValidationRule::Max);
}

bool SheetModel::SetMin(int col, const QString& value) {
    return SetField(rules_, col, value, &ValidationRule::Min);
}

// The index follows the flag. Turning Unique on builds an empty index (SetField has just created
// the rule if it was missing); turning it off drops the index. The index is filled by later
// ValidateCell passes.
bool SheetModel::SetUnique(int col, bool value) {
    const bool changed = SetField(rules_, col, value, &ValidationRule::Unique);
    if (DataRule* rule = RuleOf(col)) {
        if (!value) {
            rule->UniqueValues.reset();
        } else if (!rule->UniqueValues) {
            rule->UniqueValues = std::make_unique<UniqueIndex>();
        }
    }
    return changed;
}

// An unset rule removes the column's rule, and if that column was the last used one the last
// column is searched again. Otherwise each field is set in turn and the column is checked only
// when some field changed.
void SheetModel::SetValidationRule(int col, const ValidationRule& rule) {
    if (col < kFixedCols || col >= kMaxColCount) {
        return;
    }
    if (!rule.IsSet()) {
        if (DeleteValidationRule(col) && col == lastCol_) {
            ScanLastCol();
        }
        return;
    }
    bool changed = SetNotNull(col, rule.NotNull);
    changed |= SetDataType(col, rule.DataType);
    changed |= SetDataFormat(col, rule.DataFormat);
    changed |= SetMax(col, rule.Max);
    changed |= SetMin(col, rule.Min);
    changed |= SetUnique(col, rule.Unique);
    // The column counts as used before it is checked, so that its blank cells are inside the
    // data area when NotNull looks at them.
    if (col > lastCol_) {
        SetLastCol(col);
    }
    if (changed) {
        // Checks every data row of the column against the changed rule, which also fills a freshly
        // built unique index.
        ValidateCell(col, col, kFixedRows, lastRow_);
    }
}

// Clears the column's invalid marks over the data rows before erasing the rule, so invalidCells_
// stays in step with the marks. Answers false when the column had no rule.
bool SheetModel::DeleteValidationRule(int col) {
    if (!RuleOf(col)) {
        return false;
    }
    ResetValidationFailures(col, col, kFixedRows, lastRow_);
    rules_.erase(col);
    return true;
}

void SheetModel::DeleteAllValidationRules() {
    // Each call erases the first entry, so the loop ends once the map is empty.
    while (!rules_.empty()) {
        DeleteValidationRule(rules_.begin()->first);
    }
    invalidCells_ = 0;
}

// A bounded text fails when it is longer than the bound or sorts past it under the locale's
// comparison. With Max "M", the text "AB" fails by length even though it sorts before "M". A text
// shorter than Min fails the same way.
bool SheetModel::TextRangeFails(const QString& value, const ValidationRule& rule) const {
    if (!rule.Max.isEmpty()) {
        if (value.size() > rule.Max.size() || locale_->Compare(value, rule.Max) > 0) {
            return true;
        }
    }
    if (!rule.Min.isEmpty()) {
        if (value.size() < rule.Min.size() || locale_->Compare(value, rule.Min) < 0) {
            return true;
        }
    }
    return false;
}

// The form a cell text takes in the unique index: case converted, dates normalised.
QString SheetModel::UniqueKey(const QString& text, const ValidationRule& rule) {
    if (text.isEmpty()) {
        return text;
    }
    QString key = text;
    if (rule.DataFormat == DataFormatCode::Uppercase) {
        key = locale_->ToUpper(key);
    } else if (rule.DataFormat == DataFormatCode::Lowercase) {
        key = locale_->ToLower(key);
    }
    // A date that parses is replaced by its normalised form, so different spellings of one date
    // share a key. A text that does not parse keeps its converted text.
    if (rule.DataType == DataTypeCode::Date) {
        QDate date;
        QString normalised;
        if (locale_->StringToDate(key, rule.DataFormat, &date, &normalised)) {
            key = normalised;
        }
    }
    return key;
}

// Clamps the range to the data columns and existing rows and checks each cell. Cells of a column
// without a rule are only visited when their row holds objects, where an old mark could remain.
// busy_ is held through BusyScope for the pass, and one ValidationChange follows when any mark
// changed.
void SheetModel::ValidateCell(int fromCol, int toCol, int fromRow, int toRow) {
    if (rules_.empty() || !cellValidation_) {
        return;
    }
    fromCol = std::max(fromCol, kFixedCols);
    fromRow = std::max(fromRow, kFixedRows);
    toCol = std::min(toCol, colCount_ - 1);
    // rows_.size() is cast to int before subtracting, so an empty row list gives -1 and the range
    // check below returns.
    toRow = std::min<int>(toRow, int(rows_.size()) - 1);
    if (fromCol > toCol || fromRow > toRow) {
        return;
    }
    BusyScope busy(busy_);
    bool changed = false;
    for (int col = fromCol; col <= toCol; ++col) {
        const DataRule* rule = RuleOf(col);
        for (int row = fromRow; row <= toRow; ++row) {
            // Without a rule only a cell's leftover backup and mark need attention.
            if (rule || rows_[size_t(row)].Objects) {
                ValidateOne(col, row, rule, changed);
            }
        }
    }
    if (changed) {
        ValidationChange();
    }
}

// `previous` is the text before the latest edit (OldData, consumed here) or else the current text.
// It is used to move the row between keys of the unique index. Uppercase and Lowercase formats
// rewrite the stored cell text before any test.
void SheetModel::ValidateOne(int col, int row, const DataRule* rule, bool& changed) {
    QString value = GetCells(col, row);
    QString previous;
    if (CellInfo* info = GetCellInfo(col, row)) {
        previous = info->OldData;
        info->OldData.clear();
    } else {
        previous = value;
    }
    // Without a rule the cell only loses any old mark.
    if (!rule) {
        changed |= SetCellInvalid(col, row, false);
        return;
    }
    const ValidationRule& v = rule->Rule;
    bool broken = false;
    if (!value.isEmpty()) {
        if (v.DataFormat == DataFormatCode::Uppercase ||
            v.DataFormat == DataFormatCode::Lowercase) {
            const QString converted = v.DataFormat == DataFormatCode::Uppercase
                                          ? locale_->ToUpper(value)
                                          : locale_->ToLower(value);
            if (converted != value) {
                Store(col, row, converted);
                value = converted;
            }
        }
        // `key` is the form stored in the unique index; only the Date case replaces it, with the
        // normalised date.
        QString key = value;
        switch (v.DataType) {
        case DataTypeCode::None:
        case DataTypeCode::Any:
            broken = TextRangeFails(value, v);
            break;
        case DataTypeCode::Alpha:
            broken = !EveryCodePoint(value, IsLetter) || TextRangeFails(value, v);
            break;
        case DataTypeCode::Alphanumeric:
            broken = !EveryCodePoint(value, IsLetterOrDigit) || TextRangeFails(value, v);
            break;
        // A Whole format must parse as a whole number, the others as a decimal; bounds are then
        // compared as decimals. A bound that does not parse fails every non-empty cell. Example:
        // with Max "10", the cell "12" gives x = 12 > 10, so the cell is broken.
        case DataTypeCode::Numeric: {
            const bool number = v.DataFormat == DataFormatCode::Whole
                                    ? locale_->ToWhole(value).has_value()
                                    : locale_->ToDecimal(value).has_value();
            if (!number) {
                broken = true;
                break;
            }
            const double x = locale_->ToDecimal(value).value_or(0);
            if (!v.Max.isEmpty()) {
                const auto max = locale_->ToDecimal(v.Max);
                broken = broken || !max || x > *max;
            }
            if (!v.Min.isEmpty()) {
                const auto min = locale_->ToDecimal(v.Min);
                broken = broken || !min || x < *min;
            }
            break;
        }
        // A cell that does not parse fails. A bound that does not parse is skipped, so only bounds
        // that parse restrict the date.
        case DataTypeCode::Date: {
            QDate date;
            QString normalised;
            if (locale_->StringToDate(value, v.DataFormat, &date, &normalised)) {
                key = normalised;
                QDate bound;
                if (!v.Max.isEmpty() && locale_->StringToDate(v.Max, v.DataFormat, &bound) &&
                    date > bound) {
                    broken = true;
                }
                if (!v.Min.isEmpty() && locale_->StringToDate(v.Min, v.DataFormat, &bound) &&
                    date < bound) {
                    broken = true;
                }
            } else {
                broken = true;
            }
            break;
        }
        default:
            break;
        }
        // Moves the row from its previous key to the new one. Example: row 3 holds "A" and row 7
        // is set to "A". The set {3} has one other holder, so row 3 is marked invalid, row 7 joins
        // as {3, 7} and is broken too. Leaving a key may recheck that key's last holder.
        if (v.Unique && rule->UniqueValues) {
            UniqueIndex& index = *rule->UniqueValues;
            if (!previous.isEmpty()) {
                const QString previousKey = UniqueKey(previous, v);
                if (previousKey != key) {
                    RemoveUniqueValueAt(index, previousKey, row, col);
                }
            }
            if (RowSet* rows = index.Find(key)) {
                // The row is already recorded under this key, so it fails only when another row
                // shares the key.
                if (rows->Contains(row)) {
                    broken = broken || rows->Size() > 1;
                } else {
                    if (rows->Size() == 1) {
                        const int other = rows->First();
                        changed |= SetCellInvalid(col, other, true);
                    }
                    rows->Insert(row);
                    broken = broken || rows->Size() > 1;
                }
            } else {
                index.Add(key).Insert(row);
            }
        }
    } else {
        // An empty cell fails only under NotNull and only inside the data area, so blanks beyond
        // lastCol_ or lastRow_ stay valid.
        broken = v.NotNull && col <= lastCol_ && row <= lastRow_;
        if (v.Unique && rule->UniqueValues && !previous.isEmpty()) {
            RemoveUniqueValueAt(*rule->UniqueValues, UniqueKey(previous, v), row, col);
        }
    }
    changed |= SetCellInvalid(col, row, broken);
}

// Takes a cell's text out of the column's index after converting it to its key. It does nothing
// for a column without an index.
void SheetModel::RemoveUniqueValue(const QString& value, int col, int row) {
    DataRule* rule = RuleOf(col);
    if (!rule || !rule->UniqueValues) {
        return;
    }
    RemoveUniqueValueAt(*rule->UniqueValues, UniqueKey(value, rule->Rule), row, col);
}

// Takes the row out of the value's set; the last remaining holder of a formerly doubled value is
// checked again so that it becomes valid.
void SheetModel::RemoveUniqueValueAt(UniqueIndex& index, const QString& key, int row, int col) {
    // When exactly one row remains, that holder is checked again, which clears its mark if the
    // duplicate was its only fault. This goes through ValidateCell, so it has no effect while
    // checking is off.
    if (index.RemoveRow(key, row) == 1) {
        const int holder = index.Find(key)->First();
        ValidateCell(col, col, holder, holder);
    }
}

// Keeps unique indexes in step when rows are inserted or removed: every recorded row at or after
// fromRow moves by delta.
void SheetModel::UpdateDataIndexRowNumbers(int fromRow, int delta) {
    for (auto& [col, rule] : rules_) {
        if (rule.UniqueValues) {
            rule.UniqueValues->ShiftRows(fromRow, delta);
        }
    }
}

// Answers whether the mark changed, keeping invalidCells_ equal to the number of marked cells.
// Marking creates the cell info. Unmarking leaves a cell without info alone. When the info holds
// no comment, unmarking removes it from the row's sorted object list and releases the list once it
// is empty.
bool SheetModel::SetCellInvalid(int col, int row, bool invalid) {
    if (invalid) {
        CellInfo* info = EnsureCellInfo(col, row);
        if (!info || info->Invalid) {
            return false;
        }
        info->Invalid = true;
        ++invalidCells_;
        return true;
    }
    CellInfo* info = GetCellInfo(col, row);
    if (!info) {
        return false;
    }
    bool changed = false;
    if (info->Invalid) {
        info->Invalid = false;
        --invalidCells_;
        changed = true;
    }
    if (info->Comment.isEmpty()) {
        auto& held = *rows_[size_t(row)].Objects;
        const auto at = std::lower_bound(held.begin(), held.end(), col,
                                         [](const ObjectSlot& s, int c) { return s.Col < c; });
        held.erase(at);
        if (held.empty()) {
            rows_[size_t(row)].Objects.reset();
        }
    }
    return changed;
}

// Only clears marks; rules and indexes stay. toCol is not clamped because it is only compared with
// slot columns. ValidationChange fires only if at least one mark was cleared.
void SheetModel::ResetValidationFailures(int fromCol, int toCol, int fromRow, int toRow) {
    fromCol = std::max(fromCol, kFixedCols);
    fromRow = std::max(fromRow, kFixedRows);
    toRow = std::min<int>(toRow, int(rows_.size()) - 1);
    const int before = invalidCells_;
    for (int row = fromRow; row <= toRow; ++row) {
        const auto& held = rows_[size_t(row)].Objects;
        if (!held) {
            continue;
        }
        for (ObjectSlot& slot : *held) {
            if (slot.Col < fromCol || slot.Col > toCol) {
                continue;
            }
            auto* info = static_cast<CellInfo*>(slot.Object.get());
            if (info->Invalid) {
                info->Invalid = false;
                --invalidCells_;
            }
        }
    }
    if (invalidCells_ < before) {
        ValidationChange();
    }
}

// Turning checking off clears every mark in the data area. Turning it on after it was off empties
// each unique index and clears saved old texts. The full check below then sees no previous text
// and refills every index from the current cells.
void SheetModel::SetCellValidation(bool on) {
    if (!on) {
        ResetValidationFailures(kFixedCols, lastCol_, kFixedRows, lastRow_);
        cellValidation_ = false;
        return;
    }
    if (!cellValidation_) {
        // Changes made while checking was off never reached the indexes: build them afresh.
        for (auto& [col, rule] : rules_) {
            if (rule.UniqueValues) {
                rule.UniqueValues->Clear();
            }
        }
        for (Row& r : rows_) {
            if (!r.Objects) {
                continue;
            }
            for (ObjectSlot& slot : *r.Objects) {
                if (&r != &rows_.front()) {
                    static_cast<CellInfo*>(slot.Object.get())->OldData.clear();
                }
            }
        }
    }
    cellValidation_ = true;
    ValidateCell(kFixedCols, lastCol_, kFixedRows, lastRow_);
}

// Filters one typed key and answers true to accept it. Keys pass when checking is off, the key is
// empty or the column has no rule. Alpha and Alphanumeric test the key's first code point. For
// Numeric, digits always pass. A '-' passes once and only at caret 0 or with no caret given. The
// locale's decimal separator passes once and never for a Whole format. Example: text "12" at caret
// 2 rejects '-'.
bool SheetModel::ValidateKey(QStringView key, int col, int row,
                             std::optional<int> editorCaret) const {
    if (!cellValidation_ || key.isEmpty()) {
        return true;
    }
    const DataRule* rule = RuleOf(col);
    if (!rule) {
        return true;
    }
    // A leading high surrogate is joined with the next unit, so letters outside the basic plane
    // are tested whole.
    const char32_t c = key.size() > 1 && key[0].isHighSurrogate()
                           ? QChar::surrogateToUcs4(key[0], key[1])
                           : char32_t(key[0].unicode());
    switch (rule->Rule.DataType) {
    case DataTypeCode::Alpha:
        return IsLetter(c);
    case DataTypeCode::Alphanumeric:
        return IsLetterOrDigit(c);
    case DataTypeCode::Numeric: {
        if (c >= U'0' && c <= U'9') {
            return true;
        }
        const QString text = GetCells(col, row);
        if (c == U'-') {
            return (!editorCaret || *editorCaret == 0) && !text.contains(u'-');
        }
        const QChar separator = locale_->DecimalSeparator();
        if (c == char32_t(separator.unicode())) {
            return rule->Rule.DataFormat != DataFormatCode::Whole && !text.contains(separator);
        }
        return false;
    }
    default:
        return true;
    }
}

} // namespace qv
