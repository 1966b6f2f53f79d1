#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

namespace qv {

// Upper-cases one UTF-16 code unit by its simple mapping, so that a text keeps its length.
QChar UpperChar(QChar c);

// Upper-cases a text code unit by code unit (never changes the length, unlike full case mapping:
// "ß" stays one character).
QString UpperText(QStringView text);

// Replaces every occurrence of `pattern` in `text` by `replacement`. The search ignores case
// (both sides compared upper-cased), runs left to right and never looks into a replacement it
// has inserted. An empty pattern changes nothing.
QString ReplaceText(const QString& text, QStringView pattern, QStringView replacement);

// Appends the fields of one delimited line to `fields`.
//
// `delimiter` is normally one character; empty means the line is one field. A field that begins
// with a double quote runs to the first double quote followed by the delimiter; quotes inside a
// quoted field are not undoubled. `escape` (empty for none) is a character that keeps a following
// double quote or escape character from acting as a field quote; the escapes stay in the fields.
// `quoted`, when given, gets for each field appended whether it stood in quotes.
void SplitDelimited(const QString& text, QStringView delimiter, QStringView escape,
                    QStringList& fields, QList<bool>* quoted = nullptr);

// The same, returning the fields.
QStringList SplitDelimited(const QString& text, QStringView delimiter,
                           QStringView escape = QStringView());

} // namespace qv
