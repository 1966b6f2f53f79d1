#pragma once

#include <QString>

namespace qv {

// Control characters in cells travel through tab-separated, line-oriented formats as tokens:
// carriage return "%CR%", line feed "%LF%", tab "%TB%". The percent sign itself is never
// escaped, so a cell holding the literal text "%TB%" comes back as a tab.
QString EscapeCellText(const QString& text);
// Undoes EscapeCellText; the tokens are recognised in any mix of case.
QString UnescapeCellText(const QString& text);

// Whole values of their own (notes, comments) carry each CR LF pair as "%CRLF%"; lone carriage
// returns and line feeds are left as they are.
QString EscapeLineBreaks(const QString& text);
QString UnescapeLineBreaks(const QString& text,
                           Qt::CaseSensitivity tokenCase = Qt::CaseInsensitive);

} // namespace qv
