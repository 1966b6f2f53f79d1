#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

namespace qv {

// Values in a forms event file carry four escapes: backslash "\\", double quote "\"", tab "\t"
// and a line break "\n". Every line break a cell can hold (CR LF, a lone CR or LF, U+2028,
// U+2029) is written as "\n": a raw one would start a line that Oracle replays as an event.
QString EscapeRecordedText(const QString& text);
// Reads left to right; a backslash before a backslash, a quote, t or n (either case) stands for
// its character, any other character is copied.
QString UnescapeRecordedText(QStringView text);

// Splits an event line into words at single blanks. A word that begins with a double quote runs
// to the next quote followed by a blank (or the end of the line) and loses its quotes. With
// `escapes`, a quote after an escaping backslash does not end a quoted word, not even at the end
// of the line. Escapes stay in the words. Two blanks give an empty word; an empty line gives no
// word.
QStringList SplitRecordedWords(QStringView line, bool escapes = true);

// An event line as words (as SplitRecordedWords gives them) beside the words as they stand in
// the line, quotes included: joining `recorded` with single blanks gives the line back, so a
// writer can replace one word and leave every other exactly as recorded.
struct RecordedWords {
    QStringList words;
    QStringList recorded;

    explicit RecordedWords(QStringView line, bool escapes = true);
    qsizetype size() const { return words.size(); }
    QString word(qsizetype i) const { return words.value(i); }
    // Replaces word i by `text`, written as it is given.
    void set(qsizetype i, const QString& text);
    void append(const QString& text);
    void insert(qsizetype i, const QString& text);
    QString line() const { return recorded.join(u' '); }
};

// A column title from an item name: "_" as blanks, lower case, "mir" removed, trimmed.
QString RecordedItemTitle(QStringView item);

// What an event line carries for the sheets.
struct RecordedLineRec {
    bool editable = false;
    QStringList values;
    QString title;
    // The clicked value of a field (a check box, a radio button, a list item): the drop-list
    // entry "form:block.item=value" and the field "form:block.item"; empty otherwise.
    QString dropListEntry;
    QString field;
};

// Classifies one line of a recording; `clickFields` are the item.block.form keys whose plain
// clicks are editable values.
RecordedLineRec ClassifyRecordedLine(const QString& line, const QStringList& clickFields);
// The same on words split already.
RecordedLineRec ClassifyRecordedLine(const QString& line, const QStringList& words,
                                     const QStringList& clickFields);

// Whether a line belongs to the sign-on and the Navigator (it names the form FNDSCSGN or is the
// responsibility list), whose values are no header values: decided on the line's words other
// than those that carry values, so that no value (a password, a cell written back) can change
// what kind of line it is between a read and a write.
bool IsSignOnLine(const QString& line);

// A list of names taken from recorded words (block names, item.block.form keys), as the
// "##BLOCKS" and "##CLICKFIELDS=" directives carry it: separated by blanks. A recorded word may be
// empty or hold blanks (it was quoted in the recording): such a name, and one that begins with a
// double quote, is written in double quotes with its backslashes and quotes escaped.
QString JoinRecordedNames(const QStringList& names);
// Reads such a list; unquoted empty names (two blanks in a row) are no names.
QStringList SplitRecordedNames(QStringView text);

// The key item.block.form of an event's words (form, block and item are words 1 to 3).
QString RecordedFieldKey(const QStringList& words);

} // namespace qv
