#pragma once

#include <QString>
#include <QStringList>
#include <exception>
#include <optional>

namespace qv {

// A command of the script could not be carried out (a field missing, a number that is not one,
// a sheet that does not exist). Thrown inside the dispatcher only and caught there.
class ScriptCommandFailure : public std::exception {
public:
    const char* what() const noexcept override { return "script command failed"; }
};

// The fields of one message: the command word and its arguments, separated by the byte 1F with
// the quote rules of the program's delimited-text splitter. Every argument a command reads must
// be present, even one that has a default: an empty field takes the default. Texts come escaped
// (ScriptTextEscape) and are decoded only once the message, and a list its field, has been cut:
// an escaped separator is text, not a cut.
class ScriptFields {
public:
    static constexpr char16_t kFieldSeparator = u'\x1F';
    static constexpr char16_t kListSeparator = u'\x1E';

    explicit ScriptFields(const QString& message);

    bool isEmpty() const { return texts_.isEmpty(); }
    qsizetype size() const { return texts_.size(); }
    // Field 0 upper-cased: commands may come in any case.
    QString Command() const;

    // Argument `index` (1 for the first); a missing one fails the command.
    const QString& Text(qsizetype index) const;
    // Whether the argument is there at all (an optional trailing argument).
    bool Has(qsizetype index) const { return index < texts_.size(); }
    // A decimal whole number; anything else fails the command.
    int Number(qsizetype index) const;
    // A decimal whole number, or `fallback` when the field is empty or not a number.
    int NumberOr(qsizetype index, int fallback) const;
    // The items of a list argument (separated by the byte 1E, quotes as for the fields), each
    // decoded.
    QStringList List(qsizetype index) const;

    // Decimal whole number: an optional sign and ASCII digits, within the int range.
    static std::optional<int> ParseNumber(const QString& text);

private:
    // As cut from the message, still escaped: a list is cut from these.
    QStringList wire_;
    QStringList texts_;
};

} // namespace qv
