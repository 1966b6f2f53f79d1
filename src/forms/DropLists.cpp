#include "forms/DropLists.h"

#include "core/AppPaths.h"
#include "core/TextFile.h"
#include "loadfile/LoadDocument.h"

#include <QFile>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace qv {

namespace {

bool EntryLess(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) < 0;
}

// The field identity of a column: the value of its ColumnFields entry.
QString ColumnField(const FormsState& state, const QString& columnName) {
    return state.ColumnFields.value(columnName);
}

} // namespace

DropListFile DropListFile::forInstallation(const AppPaths& paths) {
    return {paths.installationFileToRead(u"droplists.dat"_s),
            paths.installationFileToWrite(u"droplists.dat"_s)};
}

FileMessage DropListReadFailedMessage() {
    return {u"Failed to open the droplists.dat file - no droplist data loaded."_s,
            u"Quorvane Error"_s};
}

FileMessage DropListWriteFailedMessage() {
    return {u"Failed to write to droplists.dat file - no droplist data saved."_s,
            u"Quorvane Error"_s};
}

void AddDropListEntry(QStringList& entries, const QString& entry) {
    const auto at = std::lower_bound(entries.begin(), entries.end(), entry, EntryLess);
    if (at != entries.end() && at->compare(entry, Qt::CaseInsensitive) == 0) {
        return;
    }
    entries.insert(at, entry);
}

std::optional<FileMessage> LoadDropLists(FormsState& state, const DropListFile& file) {
    state.DropListEntries.clear();
    if (file.readPath.isEmpty()) {
        return DropListReadFailedMessage();
    }
    const auto lines = ReadTextFileLines(file.readPath);
    if (!lines) {
        return DropListReadFailedMessage();
    }
    // The file is kept sorted, but one edited by hand need not be.
    for (const QString& line : *lines) {
        if (!line.isEmpty()) {
            AddDropListEntry(state.DropListEntries, line);
        }
    }
    return std::nullopt;
}

std::optional<FileMessage> SaveDropLists(const FormsState& state, const DropListFile& file) {
    if (file.writePath.isEmpty() || !WriteTextFileLines(file.writePath, state.DropListEntries)) {
        return DropListWriteFailedMessage();
    }
    return std::nullopt;
}

QString DropListColumnName(int sheet, int col) {
    if (sheet == LoadDocument::Header) {
        return u"Hdr"_s + QString::number(col);
    }
    if (sheet == LoadDocument::Main) {
        return u"Main"_s + QString::number(col);
    }
    return {};
}

QStringList DropListValues(const FormsState& state, const QString& columnName) {
    QStringList values;
    const QString field = ColumnField(state, columnName);
    if (field.isEmpty()) {
        return values;
    }
    for (const QString& entry : state.DropListEntries) {
        const qsizetype eq = entry.indexOf(u'=');
        if (eq == field.size() && entry.startsWith(field)) {
            values << entry.mid(eq + 1);
        }
    }
    return values;
}

bool IsDropListColumn(const FormsState& state, const QString& columnName) {
    return !columnName.isEmpty() && state.ColumnFields.contains(columnName);
}

bool IsDropListValueAllowed(const FormsState& state, const QString& columnName,
                            const QString& text) {
    // An empty cell holds no value to check.
    if (text.isEmpty() || !IsDropListColumn(state, columnName)) {
        return true;
    }
    const QString entry = ColumnField(state, columnName) + u'=' + text;
    const auto at = std::lower_bound(state.DropListEntries.begin(), state.DropListEntries.end(),
                                     entry, EntryLess);
    return at != state.DropListEntries.end() && at->compare(entry, Qt::CaseInsensitive) == 0;
}

std::optional<FileMessage> CheckDropListCell(SheetModel& sheet, int sheetIndex,
                                             const FormsState& state, CellPos cell) {
    if (cell.Col < 1 || cell.Row < 1 || cell.Col > sheet.LastCol() || cell.Row > sheet.LastRow()) {
        return std::nullopt;
    }
    const QString name = DropListColumnName(sheetIndex, cell.Col);
    if (IsDropListValueAllowed(state, name, sheet.GetCells(cell.Col, cell.Row))) {
        return std::nullopt;
    }
    sheet.SetCells(cell.Col, cell.Row, QString());
    return FileMessage{u"The data entered is not valid for the drop list."_s, u"Quorvane Error"_s};
}

std::optional<FileMessage> CheckDropListPaste(SheetModel& sheet, int sheetIndex,
                                              const FormsState& state, CellRect selection,
                                              const QString& pastedText) {
    const int lines = std::max<int>(1, int(pastedText.count(u'\r')));
    const int tabs = int(pastedText.count(u'\t'));
    const int right =
        std::min(std::max(selection.Right, selection.Left + tabs / lines), sheet.LastCol());
    const int bottom =
        std::min(std::max(selection.Bottom, selection.Top + lines - 1), sheet.LastRow());
    bool emptied = false;
    for (int col = std::max(1, selection.Left); col <= right; ++col) {
        const QString name = DropListColumnName(sheetIndex, col);
        if (!IsDropListColumn(state, name)) {
            continue;
        }
        for (int row = std::max(1, selection.Top); row <= bottom; ++row) {
            if (!IsDropListValueAllowed(state, name, sheet.GetCells(col, row))) {
                sheet.SetCells(col, row, QString());
                emptied = true;
            }
        }
    }
    if (!emptied) {
        return std::nullopt;
    }
    return FileMessage{u"One or more cells contained data that is not valid for the relevant drop "
                       u"list. Please re-enter the invalid data."_s,
                       u"Quorvane Error"_s};
}

} // namespace qv
