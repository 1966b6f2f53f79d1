#pragma once

#include "grid/SheetModel.h"
#include "macro/model/CommandTable.h"
#include "macro/model/Options.h"

#include <QString>

namespace qv {

// What a cell means to a macro load (and the colour it is painted in).
enum class CellKind { Fixed, Command, Unused, Comment, Keystroke, Blank, Data };

// The kind's name as the program shows it: "FIXED", "COMMAND", ...
QString CellKindName(CellKind kind);

// Classifies a cell: a title or row number; a command; beyond the data extent; a comment (it
// begins with the comment prefix); keystrokes or data by the load method and the "\" prefix;
// blank.
CellKind ClassifyCell(const SheetModel& sheet, int row, int col, const CommandTable& commands,
                      const OptionsRec& options);

// Whether a cell text asks for the other load method: "\" followed by anything but "\".
bool HasAlternativeMethodPrefix(QStringView text);

// The prefix commands on a selection. Each visits the non-empty cells of the selection clipped to
// the data extent (nothing when the selection lies beyond it), row by row, and answers whether a
// cell changed.
enum class PrefixChange { Remove, Add, Toggle };

// Adds or removes the "\" of the alternative load method (never on commands; toggling leaves a
// "\\" cell alone). A changed cell of the first data row swaps its column's title between
// "Keystrokes" and "Data".
bool SwitchLoadMethod(SheetModel& sheet, const CellRect& selection, PrefixChange change,
                      const CommandTable& commands);

// Convert to > Keystroke(s) / Copy and Paste: the "\" prefix added or removed as the default
// load method requires.
bool ConvertToKeystrokes(SheetModel& sheet, const CellRect& selection, const OptionsRec& options,
                         const CommandTable& commands);
bool ConvertToCopyAndPaste(SheetModel& sheet, const CellRect& selection, const OptionsRec& options,
                           const CommandTable& commands);

// No Auto Tab adds "&" (not on commands); Auto Tab removes it.
bool SetNoAutoTab(SheetModel& sheet, const CellRect& selection, bool noAutoTab,
                  const CommandTable& commands);

// Comment adds the comment prefix, No Comment removes it; nothing with an empty prefix.
bool SetCommented(SheetModel& sheet, const CellRect& selection, bool commented,
                  const QString& commentPrefix);

// Automatic column titles: a column whose title is empty, "Data", "Keystrokes" or a command takes
// the first data row's command, or "Data" / "Keystrokes" by the load method and the "\" prefix.
// Answers the columns whose title changed (to be fitted when titles size the columns).
QList<int> RefreshAutoTitles(SheetModel& sheet, int fromCol, int toCol,
                             const CommandTable& commands, const OptionsRec& options);

// Automatic insertion: an empty cell inside the data extent whose column title is a command
// receives that command. Answers whether the cell was filled.
bool AutoInsertCommand(SheetModel& sheet, int row, int col, const CommandTable& commands,
                       const OptionsRec& options);

} // namespace qv
