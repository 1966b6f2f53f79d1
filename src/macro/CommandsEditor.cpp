#include "macro/CommandsEditor.h"

#include "macro/model/CellKinds.h"

#include <numeric>

namespace qv {

CommandsEditor::CommandsEditor(CommandTable& table, QString& chosenGroup)
    : table_(table), chosenGroup_(chosenGroup), backup_(table), backupGroup_(chosenGroup) {}

void CommandsEditor::Begin() {
    backup_ = table_;
    backupGroup_ = chosenGroup_;
}

bool CommandsEditor::Changed() const {
    return !(table_ == backup_);
}

bool CommandsEditor::Confirm() {
    if (!Changed()) {
        return false;
    }
    table_.RemoveEmptyCommandRows();
    return true;
}

void CommandsEditor::Cancel() {
    table_ = backup_;
    // A group renamed or deleted in the dialog comes back, so the chosen one must too: a name
    // that no column carries would expand every command through the first group.
    chosenGroup_ = backupGroup_;
}

bool CommandsEditor::IsGroupColumn(int column) const {
    return column > 0 && column < table_.columnCount() - 1;
}

std::optional<QString> CommandsEditor::AddGroup(int selectedColumn, const QString& name) {
    return table_.AddGroup(selectedColumn, name);
}

std::optional<QString> CommandsEditor::RenameGroup(int column, const QString& name) {
    const QString old = table_.cell(0, column);
    const std::optional<QString> refused = table_.RenameGroup(column, name);
    if (!refused && IsGroupColumn(column) && chosenGroup_ == old) {
        chosenGroup_ = name;
    }
    return refused;
}

std::optional<QString> CommandsEditor::DeleteGroup(int column) {
    const QString old = table_.cell(0, column);
    const std::optional<QString> refused = table_.DeleteGroup(column);
    if (!refused && chosenGroup_ == old) {
        const QStringList groups = table_.groupNames();
        chosenGroup_ = groups.isEmpty() ? QString() : groups.first();
    }
    return refused;
}

bool CommandsEditor::SwitchLoadMethod(int left, int top, int right, int bottom) {
    const int last = table_.columnCount() - 1;
    // The description column is never switched: a block reaching into it is narrowed.
    if (left >= last) {
        return false;
    }
    right = std::min(right, last - 1);
    // The sheets' walk over a copy of the table, shifted one column right past the row numbers.
    SheetModel sheet;
    for (int r = 0; r < table_.rowCount(); ++r) {
        for (int c = 0; c < table_.columnCount(); ++c) {
            sheet.SetCells(c + 1, r, table_.cell(r, c));
        }
    }
    if (!qv::SwitchLoadMethod(sheet, CellRect{left + 1, std::max(top, 1), right + 1, bottom},
                              PrefixChange::Toggle, table_)) {
        return false;
    }
    for (int r = 0; r < table_.rowCount(); ++r) {
        for (int c = 0; c < table_.columnCount(); ++c) {
            table_.setCell(r, c, sheet.GetCells(c + 1, r));
        }
    }
    return true;
}

std::optional<QString> CommandsEditor::MakeDefault(const QString& path) {
    table_.RemoveEmptyCommandRows();
    const QString error = WriteCommandsFile(path, table_);
    if (!error.isEmpty()) {
        return error;
    }
    return std::nullopt;
}

std::optional<QString> CommandsEditor::LoadDefaults(const QString& path) {
    table_.clear();
    CommandFileResult read = ReadCommandsFile(path);
    if (!read.error.isEmpty()) {
        return read.error;
    }
    table_ = std::move(read.table);
    return std::nullopt;
}

QList<int> SpreadColumns(const QList<int>& widths, int clientWidth) {
    if (widths.isEmpty()) {
        return widths;
    }
    const int used = std::accumulate(widths.begin(), widths.end(), 0);
    const int extra = (clientWidth - used - 10) / int(widths.size());
    if (extra <= 0) {
        return widths;
    }
    QList<int> spread = widths;
    for (int& w : spread) {
        w += extra;
    }
    return spread;
}

} // namespace qv
