#pragma once

#include <QString>
#include <QStringList>

namespace qv {

class SheetModel;

// The lines a load file keeps for one sheet. Titles, browser fields and validation rules cover
// the grid's columns 1 to its column count - 1; data, widths and heights cover the data extent,
// comments the whole grid. A field that begins with a double quote is written inside quotes.

// Titles of columns 1.., joined by tabs.
QString WriteTitlesLine(const SheetModel& sheet);
// Part i of the line (split at tabs, quote-aware) becomes the title of column i.
void ApplyTitlesLine(SheetModel& sheet, const QString& line);

// One entry per column joined by the character 30: Name, ID, Type, Tag, Link, Number joined by
// the character 31, or six empty fields for a column without a browser field.
QString WriteBrowserFieldLine(const SheetModel& sheet);
// Puts a browser field on each column whose entry has a non-empty one of its first five fields.
// False when an entry has fewer than five fields (the file is damaged).
bool ApplyBrowserFieldLine(SheetModel& sheet, const QString& line);

// (The validation rules line is grid/ValidationRulesText.h.)

// Rows 1 to LastRow, cells 1 to LastCol escaped and joined by tabs.
void WriteDataLines(const SheetModel& sheet, QStringList& lines);

// "ColumnWidth<c>=<w>" for columns whose width is not the default, "Comment<c>,<r>=<text>" for
// commented cells (collected row by row and written in reverse), "RowHeight<r>=<h>" for rows
// whose height is not the default.
void WriteFormatLines(const SheetModel& sheet, QStringList& lines);
// Applies one such line; other lines are ignored. False when a column or row number or a size
// is not a number.
bool ApplyFormatLine(SheetModel& sheet, const QString& line);

} // namespace qv
