#pragma once

#include <QString>

namespace qv {

// Control characters in cells travel through tab-separated, line-oriented formats as tokens:
// carriage return "%CR%", line feed "%LF%", tab "%TB%". The percent sign itself is never
// escaped, so a cell holding the literal text "%TB%" comes back as a tab.
QString EscapeCellText(const QString& text);
// Undoes EscapeCellText; the tokens are recognised in any mix of case.
QString UnescapeCellText(const QString& text);

// Whole values of their own (notes, comments) carry each line break as "%CRLF%": a CR LF pair,
// a lone CR or LF (what a text box gives), U+2028 and U+2029. Any of them left raw would end the
// line that holds the value and start one the next read takes for another line of the file.
// Unescaping gives CR LF pairs.
QString EscapeLineBreaks(const QString& text);
QString UnescapeLineBreaks(const QString& text,
                           Qt::CaseSensitivity tokenCase = Qt::CaseInsensitive);

} // namespace qv
