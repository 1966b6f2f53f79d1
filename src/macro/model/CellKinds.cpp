/*
 * Decides what each sheet cell means to a macro load and rewrites the prefixes that change that
 * meaning: "\" for the other load method, "&" for no auto tab, and the comment prefix. The prefix
 * commands share one selection walk that clips the selection to the data extent and writes back
 * only the cells for which the change function answers a new text. Row 0 titles follow the first
 * data row, through RefreshAutoTitles or through a direct swap when a row-1 cell changes method.
 * IsCommand keeps the method and auto-tab prefixes off commands.
 */
#include "macro/model/CellKinds.h"

using namespace Qt::StringLiterals;

namespace qv {

// Data has no case of its own; it falls through to the closing return, which also covers any value
// outside the enumerators.
QString CellKindName(CellKind kind) {
    switch (kind) {
    case CellKind::Fixed:
        return u"FIXED"_s;
    case CellKind::Command:
        return u"COMMAND"_s;
    case CellKind::Unused:
        return u"UNUSED"_s;
    case CellKind::Comment:
        return u"COMMENT"_s;
    case CellKind::Keystroke:
        return u"KEYSTROKE"_s;
    case CellKind::Blank:
        return u"BLANK"_s;
    case CellKind::Data:
        break;
    }
    return u"DATA"_s;
}

bool HasAlternativeMethodPrefix(QStringView text) {
    // "\x" counts but "\\x" does not, and a lone "\" counts because the second test needs more
    // than one character.
    return text.startsWith(u'\\') && !(text.size() > 1 && text[1] == u'\\');
}

CellKind ClassifyCell(const SheetModel& sheet, int row, int col, const CommandTable& commands,
                      const OptionsRec& options) {
    if (row < SheetModel::kFixedRows || col < SheetModel::kFixedCols) {
        return CellKind::Fixed;
    }
    const QString text = sheet.GetCells(col, row);
    // The command test comes before the extent test, so a command typed beyond the last data row
    // or column still classifies as Command.
    if (IsCommand(text, commands)) {
        return CellKind::Command;
    }
    if (row > sheet.LastRow() || col > sheet.LastCol()) {
        return CellKind::Unused;
    }
    if (!options.cellComment.isEmpty() && text.startsWith(options.cellComment)) {
        return CellKind::Comment;
    }
    // With paste load as the default, a cell is keystrokes only when it carries the alternative
    // prefix; otherwise it is keystrokes unless it has a single leading "\", a doubled "\\"
    // counting as keystrokes.
    if (options.pasteLoad ? HasAlternativeMethodPrefix(text)
                          : (!text.startsWith(u'\\') || text.startsWith(u"\\\\"))) {
        return CellKind::Keystroke;
    }
    if (text.isEmpty()) {
        return CellKind::Blank;
    }
    return CellKind::Data;
}

namespace {

// Visits the non-empty cells of the selection within the data extent; `change` answers the new
// text or nothing.
template <typename Change>
bool WalkSelection(SheetModel& sheet, const CellRect& selection, Change change) {
    if (selection.Left > sheet.LastCol() || selection.Top > sheet.LastRow()) {
        return false;
    }
    const int right = std::min(selection.Right, sheet.LastCol());
    const int bottom = std::min(selection.Bottom, sheet.LastRow());
    bool changed = false;
    // Row 0 and column 0 are never visited, so the walk itself never rewrites titles or row
    // numbers.
    for (int r = std::max(selection.Top, 1); r <= bottom; ++r) {
        for (int c = std::max(selection.Left, 1); c <= right; ++c) {
            const QString text = sheet.GetCells(c, r);
            if (text.isEmpty()) {
                continue;
            }
            if (const std::optional<QString> next = change(text, c, r)) {
                sheet.SetCells(c, r, *next);
                changed = true;
            }
        }
    }
    return changed;
}

// Only the two load-method titles are swapped; a command or user-written title is kept.
void SwapMethodTitle(SheetModel& sheet, int col) {
    const QString title = sheet.GetCells(col, 0);
    if (title == u"Keystrokes") {
        sheet.SetCells(col, 0, u"Data"_s);
    } else if (title == u"Data") {
        sheet.SetCells(col, 0, u"Keystrokes"_s);
    }
}

} // namespace

bool SwitchLoadMethod(SheetModel& sheet, const CellRect& selection, PrefixChange change,
                      const CommandTable& commands) {
    return WalkSelection(
        sheet, selection, [&](const QString& text, int col, int row) -> std::optional<QString> {
            std::optional<QString> next;
            // Toggle tries the add branch first, so only a cell already starting with "\" reaches
            // removal, and "\\abc" keeps both backslashes.
            if (change != PrefixChange::Remove && !text.startsWith(u'\\') &&
                !IsCommand(text, commands)) {
                next = u'\\' + text;
            } else if (change != PrefixChange::Add && HasAlternativeMethodPrefix(text)) {
                next = text.mid(1);
            }
            // SwapMethodTitle writes row 0, which the walk never reaches, so the title change
            // cannot be rewritten by a later visit.
            if (next && row == 1) {
                SwapMethodTitle(sheet, col);
            }
            return next;
        });
}

bool ConvertToKeystrokes(SheetModel& sheet, const CellRect& selection, const OptionsRec& options,
                         const CommandTable& commands) {
    // Under paste load, keystrokes need the "\", so converting to keystrokes adds it; without
    // paste load it removes it. ConvertToCopyAndPaste is the mirror case.
    return SwitchLoadMethod(sheet, selection,
                            options.pasteLoad ? PrefixChange::Add : PrefixChange::Remove, commands);
}

bool ConvertToCopyAndPaste(SheetModel& sheet, const CellRect& selection, const OptionsRec& options,
                           const CommandTable& commands) {
    return SwitchLoadMethod(sheet, selection,
                            options.pasteLoad ? PrefixChange::Remove : PrefixChange::Add, commands);
}

bool SetNoAutoTab(SheetModel& sheet, const CellRect& selection, bool noAutoTab,
                  const CommandTable& commands) {
    return WalkSelection(sheet, selection,
                         [&](const QString& text, int, int) -> std::optional<QString> {
                             if (noAutoTab) {
                                 // Commands and cells already starting with "&" are skipped, so
                                 // applying No Auto Tab twice still adds a single "&".
                                 if (text.startsWith(u'&') || IsCommand(text, commands)) {
                                     return std::nullopt;
                                 }
                                 return u'&' + text;
                             }
                             if (text.startsWith(u'&')) {
                                 return text.mid(1);
                             }
                             return std::nullopt;
                         });
}

bool SetCommented(SheetModel& sheet, const CellRect& selection, bool commented,
                  const QString& commentPrefix) {
    // An empty prefix would match every text, so the command does nothing and answers false.
    if (commentPrefix.isEmpty()) {
        return false;
    }
    return WalkSelection(sheet, selection,
                         [&](const QString& text, int, int) -> std::optional<QString> {
                             // With prefix "//", Comment turns "x" into "//x" and No Comment turns
                             // "//x" back into "x"; cells already in the wanted state are left.
                             const bool has = text.startsWith(commentPrefix);
                             if (commented && !has) {
                                 return commentPrefix + text;
                             }
                             if (!commented && has) {
                                 return text.mid(commentPrefix.size());
                             }
                             return std::nullopt;
                         });
}

QList<int> RefreshAutoTitles(SheetModel& sheet, int fromCol, int toCol,
                             const CommandTable& commands, const OptionsRec& options) {
    QList<int> changed;
    // Column 0 is skipped and toCol is not clipped to the data extent. With paste load off, a
    // row-1 "\abc" gives "Data" and "abc" gives "Keystrokes"; with it on, the two swap. A row-1
    // command becomes the title itself.
    for (int col = std::max(fromCol, 1); col <= toCol; ++col) {
        const QString first = sheet.GetCells(col, 1);
        QString candidate;
        if (IsCommand(first, commands)) {
            candidate = first;
        } else {
            const bool alternative = HasAlternativeMethodPrefix(first);
            candidate = (alternative == options.pasteLoad) ? u"Keystrokes"_s : u"Data"_s;
        }
        const QString title = sheet.GetCells(col, 0);
        // Any other user-typed title is never replaced, and a title already equal to the candidate
        // is not reported.
        const bool replaceable = title.isEmpty() || title == u"Data" || title == u"Keystrokes" ||
                                 IsCommand(title, commands);
        if (replaceable && title != candidate) {
            sheet.SetCells(col, 0, candidate);
            changed << col;
        }
    }
    return changed;
}

bool AutoInsertCommand(SheetModel& sheet, int row, int col, const CommandTable& commands,
                       const OptionsRec& options) {
    // Fills only an empty cell inside the data extent, outside the title row and column, and only
    // when automatic insertion is on.
    if (!options.autoInsert || row < 1 || col < 1 || row > sheet.LastRow() ||
        col > sheet.LastCol() || !sheet.IsCellEmpty(col, row)) {
        return false;
    }
    const QString title = sheet.GetCells(col, 0);
    if (!IsCommand(title, commands)) {
        return false;
    }
    sheet.SetCells(col, row, title);
    return true;
}

} // namespace qv
