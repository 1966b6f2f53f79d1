#include "script/ScriptFields.h"

#include "core/ScriptTextEscape.h"
#include "core/TextHelpers.h"

#include <limits>

namespace qv {

namespace {

QStringList Decoded(const QStringList& wire) {
    QStringList texts;
    texts.reserve(wire.size());
    for (const QString& field : wire) {
        texts << ScriptTextEscape::Decode(field);
    }
    return texts;
}

} // namespace

ScriptFields::ScriptFields(const QString& message)
    : wire_(SplitDelimited(message, QStringView(&kFieldSeparator, 1))), texts_(Decoded(wire_)) {}

QString ScriptFields::Command() const {
    return texts_.isEmpty() ? QString() : UpperText(texts_.front());
}

const QString& ScriptFields::Text(qsizetype index) const {
    if (index < 0 || index >= texts_.size()) {
        throw ScriptCommandFailure();
    }
    return texts_[index];
}

int ScriptFields::Number(qsizetype index) const {
    const std::optional<int> value = ParseNumber(Text(index));
    if (!value) {
        throw ScriptCommandFailure();
    }
    return *value;
}

int ScriptFields::NumberOr(qsizetype index, int fallback) const {
    return ParseNumber(Text(index)).value_or(fallback);
}

QStringList ScriptFields::List(qsizetype index) const {
    if (index < 0 || index >= wire_.size()) {
        throw ScriptCommandFailure();
    }
    return Decoded(SplitDelimited(wire_[index], QStringView(&kListSeparator, 1)));
}

std::optional<int> ScriptFields::ParseNumber(const QString& text) {
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) {
        negative = text[i] == u'-';
        ++i;
    }
    if (i == text.size()) {
        return std::nullopt;
    }
    qint64 value = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9') {
            return std::nullopt;
        }
        value = value * 10 + (c - u'0');
        if (value > qint64(std::numeric_limits<int>::max()) + 1) {
            return std::nullopt;
        }
    }
    value = negative ? -value : value;
    if (value > std::numeric_limits<int>::max() || value < std::numeric_limits<int>::min()) {
        return std::nullopt;
    }
    return int(value);
}

} // namespace qv
