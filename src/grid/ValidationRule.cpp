#include "grid/ValidationRule.h"

#include "grid/UniqueIndex.h"

#include <array>

namespace qv {

namespace {

const std::array<QString, 6> kTypeTexts = {QString(),
                                           QStringLiteral("Any"),
                                           QStringLiteral("Alpha"),
                                           QStringLiteral("Numeric"),
                                           QStringLiteral("Alphanumeric"),
                                           QStringLiteral("Date")};
const std::array<QString, 7> kFormatTexts = {QString(),
                                             QStringLiteral("Any"),
                                             QStringLiteral("Whole"),
                                             QStringLiteral("Decimal"),
                                             QStringLiteral("Uppercase"),
                                             QStringLiteral("Lowercase"),
                                             QStringLiteral("DD-Mon-YYYY")};

template <size_t N>
int CodeOf(const std::array<QString, N>& texts, const QString& text) {
    for (size_t i = 1; i < N; ++i) {
        if (texts[i] == text) {
            return static_cast<int>(i);
        }
    }
    return 0;
}

} // namespace

QString DataTypeText(int code) {
    return code >= 0 && code < int(kTypeTexts.size()) ? kTypeTexts[size_t(code)] : QString();
}

QString DataFormatText(int code) {
    return code >= 0 && code < int(kFormatTexts.size()) ? kFormatTexts[size_t(code)] : QString();
}

int DataTypeFromText(const QString& text) {
    return CodeOf(kTypeTexts, text);
}

int DataFormatFromText(const QString& text) {
    return CodeOf(kFormatTexts, text);
}

DataRule::DataRule() = default;
DataRule::DataRule(DataRule&&) noexcept = default;
DataRule& DataRule::operator=(DataRule&&) noexcept = default;
DataRule::~DataRule() = default;

} // namespace qv
