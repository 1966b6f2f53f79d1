#include "core/ScriptTextEscape.h"

#include <algorithm>

namespace qv {

namespace {

constexpr char16_t kFirst = u'\x1C'; // the message end
constexpr char16_t kListSeparator = u'\x1E';
constexpr char16_t kLast = u'\x1F'; // the field separator
// 1C..1F map onto C..F: the letter reads as the byte's last hex digit.
constexpr char16_t kFirstLetter = u'C';
constexpr char16_t kLastLetter = u'F';

} // namespace

QString ScriptTextEscape::Encode(const QString& text, QStringView separators) {
    const auto needsEscape = [separators](QChar c) {
        const char16_t u = c.unicode();
        return u == kFirst || u == kEscape ||
               ((u == kListSeparator || u == kLast) && separators.contains(c));
    };
    // Most texts hold none of these bytes: they go out as the very same string.
    if (std::none_of(text.cbegin(), text.cend(), needsEscape)) {
        return text;
    }
    QString wire;
    wire.reserve(text.size() + 8);
    for (const QChar c : text) {
        if (needsEscape(c)) {
            wire += QChar(kEscape);
            wire += QChar(char16_t(kFirstLetter + (c.unicode() - kFirst)));
        } else {
            wire += c;
        }
    }
    return wire;
}

QString ScriptTextEscape::Decode(const QString& wire) {
    qsizetype at = wire.indexOf(QChar(kEscape));
    if (at < 0) {
        return wire;
    }
    const QStringView view(wire);
    QString text;
    text.reserve(wire.size());
    qsizetype copied = 0;
    while (at >= 0) {
        const char16_t next = at + 1 < view.size() ? view[at + 1].unicode() : u'\0';
        if (next >= kFirstLetter && next <= kLastLetter) {
            text += view.sliced(copied, at - copied);
            text += QChar(char16_t(kFirst + (next - kFirstLetter)));
            copied = at + 2;
            at = wire.indexOf(QChar(kEscape), copied);
        } else {
            at = wire.indexOf(QChar(kEscape), at + 1);
        }
    }
    text += view.sliced(copied);
    return text;
}

} // namespace qv
