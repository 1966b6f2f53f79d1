#pragma once

#include "forms/model/FormsState.h"
#include "grid/SheetModel.h"
#include "loadfile/LoadFile.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace qv {

class AppPaths;

// Where droplists.dat is read from and written to.
struct DropListFile {
    QString readPath;
    QString writePath;
    // The installation's file: the program folder, or the user's data folder when the program
    // folder is not writable.
    static DropListFile forInstallation(const AppPaths& paths);
};

FileMessage DropListReadFailedMessage();
FileMessage DropListWriteFailedMessage();

// Adds "form:block.item=value" to a sorted list without repeats (letter case ignored).
void AddDropListEntry(QStringList& entries, const QString& entry);

// Reads droplists.dat into `state.DropListEntries`; nothing on success, else the message (the list
// is then empty).
std::optional<FileMessage> LoadDropLists(FormsState& state, const DropListFile& file);
// Writes the whole list; nothing on success, else the message.
std::optional<FileMessage> SaveDropLists(const FormsState& state, const DropListFile& file);

// "Hdr<col>" for the header sheet, "Main<col>" for the main sheet, empty for any other sheet.
QString DropListColumnName(int sheet, int col);

// The values recorded for the field of a column ("Hdr3", "Main2"), in list order; empty when
// the column is no drop-list column.
QStringList DropListValues(const FormsState& state, const QString& columnName);
bool IsDropListColumn(const FormsState& state, const QString& columnName);

// Whether `text` may stand in the column: any text in other columns, nothing or a recorded value
// in a drop-list column.
bool IsDropListValueAllowed(const FormsState& state, const QString& columnName,
                            const QString& text);

// The check of the cell being left: a data cell inside the extent of a drop-list column whose
// text is not a recorded value is emptied. Answers the message to show (the caller then makes
// that cell current again) or nothing.
std::optional<FileMessage> CheckDropListCell(SheetModel& sheet, int sheetIndex,
                                             const FormsState& state, CellPos cell);

// The check after a paste: every cell of the pasted area (told by the selection and the pasted
// text's rows and tabs) in a drop-list column whose text is not a recorded value is emptied;
// answers the message to show once, or nothing.
std::optional<FileMessage> CheckDropListPaste(SheetModel& sheet, int sheetIndex,
                                              const FormsState& state, CellRect selection,
                                              const QString& pastedText);

} // namespace qv
