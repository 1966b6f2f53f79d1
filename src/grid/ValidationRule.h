#pragma once

#include <QString>
#include <memory>

namespace qv {

class UniqueIndex;

// Data type codes of a column rule.
namespace DataTypeCode {
inline constexpr int None = 0;
inline constexpr int Any = 1;
inline constexpr int Alpha = 2;
inline constexpr int Numeric = 3;
inline constexpr int Alphanumeric = 4;
inline constexpr int Date = 5;
} // namespace DataTypeCode

// Data format codes of a column rule.
namespace DataFormatCode {
inline constexpr int None = 0;
inline constexpr int Any = 1;
inline constexpr int Whole = 2;
inline constexpr int Decimal = 3;
inline constexpr int Uppercase = 4;
inline constexpr int Lowercase = 5;
inline constexpr int DayMonYear = 6; // DD-Mon-YYYY
} // namespace DataFormatCode

// The texts the column setup shows for the codes; any other text reads as 0.
QString DataTypeText(int code);
QString DataFormatText(int code);
int DataTypeFromText(const QString& text);
int DataFormatFromText(const QString& text);

// A column's validation settings, as read and set by the owner.
struct ValidationRule {
    bool NotNull = false;
    int DataType = DataTypeCode::None;
    int DataFormat = DataFormatCode::None;
    QString Max;
    QString Min;
    bool Unique = false;

    // Whether any field differs from its default; a rule with none set removes the column's rule.
    bool IsSet() const {
        return NotNull || DataType != 0 || DataFormat != 0 || !Max.isEmpty() || !Min.isEmpty() ||
               Unique;
    }
    friend bool operator==(const ValidationRule&, const ValidationRule&) = default;
};

// The rule a sheet files under a column: the settings plus, while Unique is on, the index of the
// values found in the column.
struct DataRule {
    ValidationRule Rule;
    std::unique_ptr<UniqueIndex> UniqueValues;

    DataRule();
    DataRule(DataRule&&) noexcept;
    DataRule& operator=(DataRule&&) noexcept;
    ~DataRule();
};

} // namespace qv
