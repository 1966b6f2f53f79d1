#pragma once

#include <QString>

namespace qv {

class SheetModel;

inline constexpr char16_t kCannotFindDataText[] =
    u"Quorvane cannot find the data you're searching for.";
inline constexpr char16_t kCannotFindMatchText[] = u"Quorvane cannot find a match.";
inline constexpr char16_t kSearchCaption[] = u"Quorvane";

// "^p" becomes a carriage return, then "^l" a line feed, then "^t" a tab (any case).
QString ApplySearchCodes(const QString& text);

// Whether a cell text matches: whole word compares the whole cell, match case keeps case.
bool MatchesSearch(const QString& cellText, const QString& pattern, bool wholeWord, bool matchCase);

enum class SearchMode { Find, ReplaceAll };

// Searches the data area of `sheet` from its current cell onwards (down: left to right, then the
// rows below, wrapping to the top; up: the mirror image), the current cell last, each cell at
// most once. Find makes the first match current and answers 1 (0 when none). ReplaceAll replaces
// every occurrence of the pattern (ignoring case) in every matching cell through SetCells and
// answers how many cells it changed; the current cell stays. Search codes are applied to both
// texts first; an empty pattern finds nothing.
int SearchCells(SheetModel& sheet, const QString& pattern, const QString& replacement,
                bool wholeWord, bool matchCase, bool down, SearchMode mode);

enum class ReplaceOutcome { NoMatch, Replaced };

// The replace dialog's Replace: when the current cell matches, its occurrences are replaced and
// the search moves on to the next match (silently when there is none). NoMatch: nothing changed
// and "Quorvane cannot find a match." is due.
ReplaceOutcome ReplaceCurrentCell(SheetModel& sheet, const QString& pattern,
                                  const QString& replacement, bool wholeWord, bool matchCase,
                                  bool down);

} // namespace qv
