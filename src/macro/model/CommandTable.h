#pragma once

#include <QString>
#include <QStringList>
#include <QVector>
#include <optional>

namespace qv {

// The user commands of a load: row 0 holds the titles (the command-name column, one column per
// command group, and "Description" last); rows 1.. hold a command name, the text it stands for
// in each group, and its description. The default table lives in commands.dat.
class CommandTable {
public:
    CommandTable() = default;

    // One row per line, cells separated by single tabs, no quoting or escaping.
    static CommandTable fromLines(const QStringList& lines);
    // Every row whose first cell is not empty, cells joined by tabs.
    QStringList toLines() const;

    int rowCount() const { return int(rows_.size()); }
    int columnCount() const { return columns_; }
    // Empty outside the table.
    QString cell(int row, int column) const;
    // Grows the table to reach the cell.
    void setCell(int row, int column, const QString& text);
    void clear();
    bool isEmpty() const { return rows_.isEmpty(); }

    // The command group names: the titles of columns 1 to the last but one when the last title
    // is "Description" (leaving out a column 1 titled "Feedback"), otherwise of columns 1 on.
    QStringList groupNames() const;

    // The command names of rows 1.., in order, empty ones included.
    QStringList commandNames() const;

    // Whether the upper-cased `text` equals a command name of rows 1.. .
    bool hasCommandName(QStringView upperText) const;

    // The group column's text for the first command whose name equals `cellText` without regard
    // to case; the group column is the last one titled exactly `group`, column 1 when none is.
    // `cellText` itself when no command matches.
    QString ExpandCommand(const QString& cellText, const QString& group) const;

    // Drops the command rows whose name is empty.
    void RemoveEmptyCommandRows();

    // Editing of groups. The answer is empty on success, else the message to show.
    std::optional<QString> AddGroup(int selectedColumn, const QString& name);
    std::optional<QString> RenameGroup(int column, const QString& name);
    std::optional<QString> DeleteGroup(int column);

    friend bool operator==(const CommandTable&, const CommandTable&) = default;

private:
    bool isTitleTaken(const QString& name) const;

    QVector<QStringList> rows_; // every row padded to columns_
    int columns_ = 0;
};

// The default table's file, read and written.
struct CommandFileResult {
    CommandTable table;
    QString error; // the message to show; empty when the table was read
};
CommandFileResult ReadCommandsFile(const QString& path);
// Empty on success, else "Failed to save the commands file.".
QString WriteCommandsFile(const QString& path, CommandTable table);

// The built-in command words a cell may begin with (upper case), such as "*CW" and "PROMPT(".
bool BeginsWithBuiltInCommand(QStringView upperText);

// Whether a cell text is a command: a user command name (without regard to case), a text that
// begins with a built-in word, or one matching "[*]LOV(*)".
bool IsCommand(const QString& text, const CommandTable& table);

} // namespace qv
