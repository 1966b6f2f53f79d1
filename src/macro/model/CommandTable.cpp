/*
 * Keeps the user command table as rows of equal-length string lists, loads and saves it as
 * tab-separated lines, and answers whether a cell text is a command. setCell is how cells are
 * added and keeps every row padded to columns_; the group editors insert or remove one cell in
 * every row and adjust columns_ with it. Command lookups compare upper-cased text and skip row 0,
 * the titles.
 */
#include "macro/model/CommandTable.h"

#include "core/MaskMatch.h"
#include "core/TextFile.h"
#include "core/TextHelpers.h"

#include <QFileInfo>
#include <array>

namespace qv {

CommandTable CommandTable::fromLines(const QStringList& lines) {
    CommandTable table;
    for (int r = 0; r < lines.size(); ++r) {
        const QStringList cells = lines[r].split(u'\t');
        // Filling from the last cell means the first setCell of a line widens the table once to
        // that line's width instead of once per cell; shorter lines end up padded with empty
        // cells.
        for (int c = cells.size() - 1; c >= 0; --c) {
            table.setCell(r, c, cells[c]);
        }
    }
    return table;
}

QStringList CommandTable::toLines() const {
    QStringList lines;
    for (const QStringList& row : rows_) {
        if (!row.value(0).isEmpty()) {
            lines << row.join(u'\t');
        }
    }
    return lines;
}

QString CommandTable::cell(int row, int column) const {
    if (row < 0 || row >= rows_.size()) {
        return {};
    }
    return rows_[row].value(column);
}

void CommandTable::setCell(int row, int column, const QString& text) {
    // Negative coordinates are ignored. A column beyond the width pads every existing row first,
    // so rows appended below are created at the new width and the padding holds.
    if (row < 0 || column < 0) {
        return;
    }
    if (column >= columns_) {
        columns_ = column + 1;
        for (QStringList& r : rows_) {
            r.resize(columns_);
        }
    }
    while (rows_.size() <= row) {
        rows_.append(QStringList(columns_, QString()));
    }
    rows_[row][column] = text;
}

void CommandTable::clear() {
    rows_.clear();
    columns_ = 0;
}

QStringList CommandTable::groupNames() const {
    const QStringList titles = rows_.value(0);
    QStringList names;
    if (!titles.isEmpty() && titles.last() == u"Description") {
        // For example, titles "Command, Feedback, SAP, Web, Description" give "SAP, Web", as do
        // "Command, SAP, Web" without a Description column.
        const int first = titles.value(1) == u"Feedback" ? 2 : 1;
        for (int c = first; c <= titles.size() - 2; ++c) {
            names << titles[c];
        }
    } else {
        for (int c = 1; c < titles.size(); ++c) {
            names << titles[c];
        }
    }
    return names;
}

QStringList CommandTable::commandNames() const {
    QStringList names;
    for (int r = 1; r < rows_.size(); ++r) {
        names << rows_[r].value(0);
    }
    return names;
}

bool CommandTable::hasCommandName(QStringView upperText) const {
    for (int r = 1; r < rows_.size(); ++r) {
        const QString& name = rows_[r][0];
        if (!name.isEmpty() && UpperText(name) == upperText) {
            return true;
        }
    }
    return false;
}

QString CommandTable::ExpandCommand(const QString& cellText, const QString& group) const {
    int column = 1;
    const QStringList titles = rows_.value(0);
    for (int c = 0; c < titles.size(); ++c) {
        if (titles[c] == group) {
            column = c;
        }
    }
    const QString upper = UpperText(cellText);
    for (int r = 1; r < rows_.size(); ++r) {
        if (UpperText(rows_[r][0]) == upper) {
            return rows_[r].value(column);
        }
    }
    return cellText;
}

void CommandTable::RemoveEmptyCommandRows() {
    // Walking from the bottom keeps the indexes of rows not yet checked valid while rows are
    // removed; row 0, the titles, is never removed.
    for (int r = int(rows_.size()) - 1; r >= 1; --r) {
        if (rows_[r].value(0).isEmpty()) {
            rows_.remove(r);
        }
    }
}

bool CommandTable::isTitleTaken(const QString& name) const {
    const QString upper = UpperText(name);
    // The command-name and Description titles count too, and the comparison ignores case, so
    // renaming a group to its own name in any case is refused.
    for (const QString& title : rows_.value(0)) {
        if (UpperText(title) == upper) {
            return true;
        }
    }
    return false;
}

namespace {
const QString kBlankName = QStringLiteral("Group name must not be blank.");
const QString kNotUnique = QStringLiteral("Group name must be unique.");
} // namespace

std::optional<QString> CommandTable::AddGroup(int selectedColumn, const QString& name) {
    if (name.isEmpty()) {
        return kBlankName;
    }
    if (isTitleTaken(name)) {
        return kNotUnique;
    }
    if (columns_ == 0) {
        setCell(0, 0, QString());
    }
    const int last = columns_ - 1;
    // With titles "Command, SAP, Description" (last is 2): a selected column 0 inserts at 1,
    // column 1 or any higher inserts at 2, so the new group always lands before the last column; a
    // negative selection inserts at 1.
    const int at = (selectedColumn >= last) ? last : std::max(selectedColumn, 0) + 1;
    // columns_ grows before the insert so that each row matches the width again once it has its
    // new cell.
    ++columns_;
    if (rows_.isEmpty()) {
        rows_.append(QStringList(columns_, QString()));
    }
    for (QStringList& row : rows_) {
        row.insert(at, QString());
    }
    rows_[0][at] = name;
    return std::nullopt;
}

std::optional<QString> CommandTable::RenameGroup(int column, const QString& name) {
    // Column 0 and the last column are not groups; the same test also refuses any column outside
    // the table.
    if (column <= 0 || column >= columns_ - 1) {
        return QStringLiteral("You can't rename this column.");
    }
    if (name.isEmpty()) {
        return kBlankName;
    }
    if (isTitleTaken(name)) {
        return kNotUnique;
    }
    rows_[0][column] = name;
    return std::nullopt;
}

std::optional<QString> CommandTable::DeleteGroup(int column) {
    // Removing the cell from every row keeps all rows padded to the reduced width.
    if (column <= 0 || column >= columns_ - 1) {
        return QStringLiteral("You can't delete this column.");
    }
    for (QStringList& row : rows_) {
        row.removeAt(column);
    }
    --columns_;
    return std::nullopt;
}

CommandFileResult ReadCommandsFile(const QString& path) {
    CommandFileResult result;
    // A missing file and an unreadable one get different messages; in both cases the result's
    // table stays empty.
    if (!QFileInfo::exists(path)) {
        result.error = QStringLiteral(
            "The commands.dat file is missing and default macro commands cannot be loaded.\n\n"
            "Please reinstall Quorvane, or contact Quorvane support for a copy of the file.");
        return result;
    }
    const auto lines = ReadTextFileLines(path);
    if (!lines) {
        result.error =
            QStringLiteral("Failed to open the macro commands file - no default commands loaded.");
        return result;
    }
    result.table = CommandTable::fromLines(*lines);
    return result;
}

QString WriteCommandsFile(const QString& path, CommandTable table) {
    // The table arrives by value, so dropping empty command rows before writing leaves the
    // caller's table unchanged.
    table.RemoveEmptyCommandRows();
    if (!WriteTextFileLines(path, table.toLines())) {
        return QStringLiteral("Failed to save the commands file.");
    }
    return {};
}

namespace {

// Recognised as prefixes of the upper-cased cell text.
// ("*LOV(" is recognised by its whole shape instead, see IsCommand.)
constexpr std::array<const char16_t*, 14> kBuiltInWords{
    u"*CW",    u"*SL",    u"*ML",       u"*MR(",   u"*DL(", u"PROMPT(", u"WAITONBUSY(",
    u"GOURL(", u"GOBACK", u"GOFORWARD", u"GOHOME", u"QUIT", u"PHP(",    u"*CLEAR"};

} // namespace

bool BeginsWithBuiltInCommand(QStringView upperText) {
    for (const char16_t* word : kBuiltInWords) {
        // A plain prefix test: "*CWNOTEPAD" and "QUITTER" both count as built-in commands.
        if (upperText.startsWith(QStringView(word))) {
            return true;
        }
    }
    return false;
}

bool IsCommand(const QString& text, const CommandTable& table) {
    if (text.isEmpty()) {
        return false;
    }
    const QString upper = UpperText(text);
    return table.hasCommandName(upper) || BeginsWithBuiltInCommand(upper) ||
           MatchesMask(upper, u"[*]LOV(*)");
}

} // namespace qv
