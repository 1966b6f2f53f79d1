#pragma once

#include "forms/FormsPrompts.h"
#include "loadfile/LoadDocument.h"

#include <QDateTime>
#include <QLocale>
#include <QStringList>

namespace qv {

class SheetModel;

// What a playback file's "Edited" line and the questions depend on.
struct PlaybackWriteContext {
    QString versionText = QStringLiteral("V5.5.0.1");
    QDateTime now = QDateTime::currentDateTime();
    QLocale locale;
    bool automaticRun = false; // no question about broken validation rules
};

struct PlaybackText {
    QStringList lines;
    bool cancelled = false;    // the user did not want to write with broken rules
    bool malformed = false;    // a template line could not be filled (the save fails)
    bool listTooShort = false; // a list of values was padded with empty words
};

// The playback file of a forms playback load: the recorded header lines with the header sheet's
// values, the record template once per main-sheet row, the closing commands and the exit lines,
// with the directives that let the file open again. Pads short list-of-values cells in the sheet
// and switches the exit lines by the exit option, as the file is written.
PlaybackText WriteFormsPlayback(LoadDocument& load, FormsPrompts& prompts,
                                const PlaybackWriteContext& context = {});

struct SubstitutedLine {
    QString line;
    int valuesUsed = 0;
    bool listTooShort = false;
    bool malformed = false; // a record number that is not a whole number
};

// One template line with the values of row `row` from column `col` on put in. On the main sheet
// record numbers of blocks that are not fixed follow the row.
SubstitutedLine SubstituteRecordedLine(const QString& line, bool withinRecord, int row, int col,
                                       SheetModel& sheet, bool mainSheet, const FormsState& state);

// The directive lines that follow a value line filling the `n` columns that end at `lastCol` in
// `row`: comments, widths, titles (row 1 only) and the height (column 1 only), in that order.
QStringList WriteColumnDirectives(int n, int row, int lastCol, const SheetModel& sheet);

// Writes the playback file of a forms playback load to `path` (".frp" appended when missing) in
// the encoding of the character-set option; UTF-8 without byte-order mark. A character the code
// page cannot hold is reported through `prompts` once the file is written. The write is atomic.
SaveOutcome SaveFormsFile(LoadDocument& load, const QString& path, FormsPrompts& prompts,
                          const PlaybackWriteContext& context = {});

// The name a playback file is saved under.
QString FormsFileSaveName(const QString& path);

FileMessage CharacterSetWarning();

} // namespace qv
