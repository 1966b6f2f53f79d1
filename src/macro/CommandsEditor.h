#pragma once

#include "macro/model/CommandTable.h"

#include <QList>
#include <QString>
#include <optional>

namespace qv {

// The commands dialog's work on the load's command table, without the widgets: the backup taken
// when the dialog is shown, OK and Cancel, the group edits and what they do to the load's chosen
// group, and the default table in commands.dat.
class CommandsEditor {
public:
    // Both belong to the load and must outlive the editor.
    CommandsEditor(CommandTable& table, QString& chosenGroup);

    const CommandTable& table() const { return table_; }

    // The dialog is shown: the table and the chosen group as they are now can be brought back.
    void Begin();
    // Whether the table differs from the one at Begin.
    bool Changed() const;

    // OK: empty command rows go. Answers whether the table changed (the load is then modified
    // and the per-command delays follow the command names).
    bool Confirm();
    // Cancel: the table and the chosen group as they were at Begin.
    void Cancel();

    void SetCell(int row, int column, const QString& text) { table_.setCell(row, column, text); }

    // The group edits; the message to show when refused. A renamed chosen group stays chosen
    // under its new name; a deleted one gives way to the first remaining group.
    std::optional<QString> AddGroup(int selectedColumn, const QString& name);
    std::optional<QString> RenameGroup(int column, const QString& name);
    std::optional<QString> DeleteGroup(int column);
    // Whether the column is a group that can be renamed or deleted (neither first nor last).
    bool IsGroupColumn(int column) const;

    // Switch Load Method on a block of the table (rows from 1, columns from 0): toggles the "\"
    // prefix as on the sheets, never in the last column. Answers whether a cell changed.
    bool SwitchLoadMethod(int left, int top, int right, int bottom);

    // Make Default: empty command rows go and the table is written to `path`; the message to
    // show when the write failed.
    std::optional<QString> MakeDefault(const QString& path);
    // Load Defaults: the table is emptied and read from `path`; the message to show when it
    // could not be read (the table stays empty then).
    std::optional<QString> LoadDefaults(const QString& path);

private:
    CommandTable& table_;
    QString& chosenGroup_;
    CommandTable backup_;
    QString backupGroup_;
};

// The widths of the command grid's columns after a resize: the spare room (client width less the
// columns and 10 pixels), divided by the column count, goes to every column when it is positive.
QList<int> SpreadColumns(const QList<int>& widths, int clientWidth);

} // namespace qv
