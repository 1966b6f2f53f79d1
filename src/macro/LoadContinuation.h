#pragma once

#include "macro/LoadParams.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace qv {

// Where a load that did not complete came to a halt: the sheet (0 header, 1 main, 2 footer), the
// row, and the last column of that row whose cell was sent, even in part; 0 when nothing of the
// row was sent.
struct LoadStopPoint {
    int sheet = 1;
    int row = 1;
    int lastSentColumn = 0;

    bool rowSentInPart() const { return lastSentColumn > 0; }
    friend bool operator==(const LoadStopPoint&, const LoadStopPoint&) = default;
};

// "Stopped at: main sheet, row 3417, column 5", or "..., before its first cell" when nothing of
// the row went out.
QString StopPointText(const LoadStopPoint& stop);

// What is left of a load that stopped: the main sheet's rows from the stopped one to the former
// end, over the former columns, and whether the header and main sheets were already sent whole.
struct LoadContinuation {
    LoadStopPoint stop;
    int firstRow = 1;
    int lastRow = 0;
    int firstCol = 1;
    int lastCol = 0;
    // The header row went out whole before the stop.
    bool headerSent = false;
    // The stop came in the footer: the main sheet's rows went out whole.
    bool mainSent = false;

    friend bool operator==(const LoadContinuation&, const LoadContinuation&) = default;
};

// The rest of the load that ran with `params` and stopped at `stop`. The stopped row is sent
// again from its first cell: a row is only ever sent whole.
LoadContinuation ContinuationAfter(const LoadStopPoint& stop, const LoadParamsRec& params);

// The line that tells the user what continuing sends and what to clear in the target first.
QString ContinuationNotice(const LoadContinuation& next);

// The warning for a row that went out in part, empty when none did.
QString PartialRowText(const LoadStopPoint& stop);

// `word` as one word for a POSIX shell: as it is when it holds only characters no shell treats
// specially, else in single quotes.
QString ShellQuoted(const QString& word);

// The options that make an automatic run continue `next`: "--rows FROM-TO" and "--skip-header";
// none when only the footer is left (an automatic run always loads its footer).
QStringList ContinuationOptions(const LoadContinuation& next);

} // namespace qv
