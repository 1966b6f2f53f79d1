#include "core/TextHelpers.h"

namespace qv {

QChar UpperChar(QChar c) {
    const char16_t u = c.unicode();
    if (u < 0x80) {
        return (u >= 'a' && u <= 'z') ? QChar(char16_t(u - 'a' + 'A')) : c;
    }
    if (c.isSurrogate()) {
        return c;
    }
    const char32_t upper = QChar::toUpper(char32_t(u));
    return upper <= 0xFFFF ? QChar(char16_t(upper)) : c;
}

QString UpperText(QStringView text) {
    QString out(text.size(), Qt::Uninitialized);
    QChar* dst = out.data();
    for (const QChar c : text) {
        *dst++ = UpperChar(c);
    }
    return out;
}

namespace {

// Position of `upperPattern` in `text` at or after `from`, comparing `text` upper-cased.
qsizetype FindUpper(QStringView text, QStringView upperPattern, qsizetype from) {
    const qsizetype n = text.size();
    const qsizetype m = upperPattern.size();
    const QChar first = upperPattern[0];
    for (qsizetype i = from; i + m <= n; ++i) {
        if (UpperChar(text[i]) != first) {
            continue;
        }
        qsizetype k = 1;
        while (k < m && UpperChar(text[i + k]) == upperPattern[k]) {
            ++k;
        }
        if (k == m) {
            return i;
        }
    }
    return -1;
}

} // namespace

QString ReplaceText(const QString& text, QStringView pattern, QStringView replacement) {
    if (pattern.isEmpty() || text.size() < pattern.size()) {
        return text;
    }
    const QString upperPattern = UpperText(pattern);
    qsizetype hit = FindUpper(text, upperPattern, 0);
    if (hit < 0) {
        return text;
    }
    QString out;
    out.reserve(text.size());
    qsizetype done = 0;
    while (hit >= 0) {
        out.append(QStringView(text).sliced(done, hit - done));
        out.append(replacement);
        done = hit + pattern.size();
        hit = FindUpper(text, upperPattern, done);
    }
    out.append(QStringView(text).sliced(done));
    return out;
}

namespace {

const QString kEscEsc = QStringLiteral("%escesc%");
const QString kEscQuote = QStringLiteral("%escqte%");

} // namespace

void SplitDelimited(const QString& text, QStringView delimiter, QStringView escape,
                    QStringList& fields, QList<bool>* quoted) {
    QString work = text;
    const bool escaping = !escape.isEmpty();
    QString escapedEscape;
    QString escapedQuote;
    if (escaping) {
        escapedEscape = escape.toString() + escape.toString();
        escapedQuote = escape.toString() + u'"';
        work = ReplaceText(work, escapedEscape, kEscEsc);
        work = ReplaceText(work, escapedQuote, kEscQuote);
    }
    const qsizetype firstNew = fields.size();
    const auto add = [&](QStringView field, bool inQuotes) {
        fields.append(field.toString());
        if (quoted) {
            quoted->append(inQuotes);
        }
    };

    const QStringView rest(work);
    if (delimiter.isEmpty()) {
        if (!work.isEmpty()) {
            add(work, false);
        }
    } else {
        const QString quoteThenDelimiter = u'"' + delimiter.toString();
        qsizetype pos = 0;
        const qsizetype n = work.size();
        while (pos < n) {
            if (rest[pos] == u'"') {
                ++pos;
                const qsizetype end = work.indexOf(quoteThenDelimiter, pos);
                if (end < 0) {
                    QStringView last = rest.sliced(pos);
                    if (last.endsWith(u'"')) {
                        last.chop(1);
                    }
                    add(last, true);
                    break;
                }
                add(rest.sliced(pos, end - pos), true);
                pos = end + quoteThenDelimiter.size();
            } else {
                const qsizetype end = work.indexOf(delimiter, pos);
                if (end < 0) {
                    add(rest.sliced(pos), false);
                    break;
                }
                add(rest.sliced(pos, end - pos), false);
                pos = end + delimiter.size();
                if (pos >= n) {
                    add(QStringView(), false);
                    break;
                }
            }
        }
    }

    if (escaping) {
        for (qsizetype i = firstNew; i < fields.size(); ++i) {
            QString& field = fields[i];
            if (field.contains(u'%')) {
                field = ReplaceText(ReplaceText(field, kEscEsc, escapedEscape), kEscQuote,
                                    escapedQuote);
            }
        }
    }
}

QStringList SplitDelimited(const QString& text, QStringView delimiter, QStringView escape) {
    QStringList fields;
    SplitDelimited(text, delimiter, escape, fields);
    return fields;
}

} // namespace qv
