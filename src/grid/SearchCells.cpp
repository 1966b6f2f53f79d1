#include "grid/SearchCells.h"

#include "core/TextHelpers.h"
#include "grid/SheetModel.h"

#include <algorithm>

namespace qv {

QString ApplySearchCodes(const QString& text) {
    QString out = ReplaceText(text, u"^p", u"\r");
    out = ReplaceText(out, u"^l", u"\n");
    return ReplaceText(out, u"^t", u"\t");
}

bool MatchesSearch(const QString& cellText, const QString& pattern, bool wholeWord,
                   bool matchCase) {
    if (wholeWord) {
        return matchCase ? cellText == pattern : UpperText(cellText) == UpperText(pattern);
    }
    return matchCase ? cellText.contains(pattern)
                     : UpperText(cellText).contains(UpperText(pattern));
}

namespace {

// Calls visit(col, row) for the data cells in search order until it answers true.
template <class Visit>
void VisitInSearchOrder(const SheetModel& sheet, bool down, Visit visit) {
    const int lastRow = sheet.LastRow();
    const int lastCol = sheet.LastCol();
    if (lastRow < 1 || lastCol < 1) {
        return;
    }
    int col = sheet.Current().Col;
    int row = sheet.Current().Row;
    if (down && row > lastRow) {
        return;
    }
    if (!down) {
        if (col > lastCol + 1) {
            col = lastCol;
        }
        row = std::min(row, lastRow);
    }
    const qint64 width = lastCol;
    const qint64 cells = qint64(lastRow) * width;
    auto cellAt = [&](qint64 pos) {
        pos = ((pos % cells) + cells) % cells;
        return visit(int(pos % width) + 1, int(pos / width) + 1);
    };
    const bool inside = row >= 1 && col >= 1 && col <= lastCol;
    if (inside) {
        // Every other cell once, wrapping at the end, and the current cell last.
        const qint64 start = qint64(row - 1) * width + (col - 1);
        for (qint64 step = 1; step < cells; ++step) {
            if (cellAt(down ? start + step : start - step)) {
                return;
            }
        }
        visit(col, row);
        return;
    }
    // Outside the data area the current cell sits between two positions of the row-major order;
    // `gap` is the first position after it.
    const qint64 gap = row < 1 ? 0 : (col < 1 ? qint64(row - 1) * width : qint64(row) * width);
    for (qint64 step = 0; step < cells; ++step) {
        if (cellAt(down ? gap + step : gap - 1 - step)) {
            return;
        }
    }
}

} // namespace

int SearchCells(SheetModel& sheet, const QString& rawPattern, const QString& rawReplacement,
                bool wholeWord, bool matchCase, bool down, SearchMode mode) {
    const QString pattern = ApplySearchCodes(rawPattern);
    if (pattern.isEmpty()) {
        return 0;
    }
    const QString replacement = ApplySearchCodes(rawReplacement);
    int found = 0;
    VisitInSearchOrder(sheet, down, [&](int col, int row) {
        const QString text = sheet.GetCells(col, row);
        if (!MatchesSearch(text, pattern, wholeWord, matchCase)) {
            return false;
        }
        if (mode == SearchMode::Find) {
            sheet.MoveCurrent(col, row);
            found = 1;
            return true;
        }
        sheet.SetCells(col, row, ReplaceText(text, pattern, replacement));
        ++found;
        return false;
    });
    return found;
}

ReplaceOutcome ReplaceCurrentCell(SheetModel& sheet, const QString& rawPattern,
                                  const QString& rawReplacement, bool wholeWord, bool matchCase,
                                  bool down) {
    const QString pattern = ApplySearchCodes(rawPattern);
    const CellPos at = sheet.Current();
    const QString text = sheet.GetCells(at.Col, at.Row);
    if (pattern.isEmpty() || !MatchesSearch(text, pattern, wholeWord, matchCase)) {
        return ReplaceOutcome::NoMatch;
    }
    sheet.SetCells(at.Col, at.Row, ReplaceText(text, pattern, ApplySearchCodes(rawReplacement)));
    SearchCells(sheet, rawPattern, QString(), wholeWord, matchCase, down, SearchMode::Find);
    return ReplaceOutcome::Replaced;
}

} // namespace qv
