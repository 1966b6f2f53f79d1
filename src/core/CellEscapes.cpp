/*
 * Turns control characters into percent tokens and back, both for cells (CR, LF and tab each get a
 * token) and for whole values (every kind of line break becomes one token). Each function returns
 * its input unchanged when a quick scan finds nothing to replace.
 */
#include "core/CellEscapes.h"

#include "core/TextHelpers.h"

namespace qv {

namespace {

const QString kCrToken = QStringLiteral("%CR%");
const QString kLfToken = QStringLiteral("%LF%");
const QString kTabToken = QStringLiteral("%TB%");
const QString kCrLfToken = QStringLiteral("%CRLF%");
const QString kCrLf = QStringLiteral("\r\n");

// Lets most cells skip the three replace passes below.
bool HasControlToEscape(const QString& text) {
    for (const QChar c : text) {
        if (c == u'\r' || c == u'\n' || c == u'\t') {
            return true;
        }
    }
    return false;
}

} // namespace

QString EscapeCellText(const QString& text) {
    if (!HasControlToEscape(text)) {
        return text;
    }
    QString out = text;
    out.replace(u'\r', kCrToken);
    out.replace(u'\n', kLfToken);
    out.replace(u'\t', kTabToken);
    return out;
}

QString UnescapeCellText(const QString& text) {
    if (!text.contains(u'%')) {
        return text;
    }
    return ReplaceText(ReplaceText(ReplaceText(text, kCrToken, u"\r"), kLfToken, u"\n"), kTabToken,
                       u"\t");
}

QString EscapeLineBreaks(const QString& text) {
    QString out;
    qsizetype copied = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != u'\r' && c != u'\n' && c != QChar::LineSeparator &&
            c != QChar::ParagraphSeparator) {
            continue;
        }
        // Copies the run before the break, then the token; a CR followed directly by LF is
        // consumed as one break, so "a\r\nb\nc" gives "a%CRLF%b%CRLF%c".
        out += QStringView(text).sliced(copied, i - copied);
        out += kCrLfToken;
        if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
            ++i;
        }
        copied = i + 1;
    }
    // copied stays 0 only when no break was found, since each break sets it to at least 1.
    if (copied == 0) {
        return text;
    }
    out += QStringView(text).sliced(copied);
    return out;
}

QString UnescapeLineBreaks(const QString& text, Qt::CaseSensitivity tokenCase) {
    // Every token starts with "%", so a text without one has nothing to replace.
    if (!text.contains(u'%')) {
        return text;
    }
    if (tokenCase == Qt::CaseInsensitive) {
        return ReplaceText(text, kCrLfToken, kCrLf);
    }
    QString out = text;
    return out.replace(kCrLfToken, kCrLf);
}

} // namespace qv
