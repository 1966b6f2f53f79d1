#include "forms/FormsWriter.h"

#include "core/CellEscapes.h"
#include "core/CodePage.h"
#include "core/TextFile.h"
#include "core/TextHelpers.h"
#include "forms/FormsReader.h"
#include "forms/RecordedText.h"
#include "grid/ValidationRulesText.h"
#include "macro/model/Options.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <limits>

using namespace Qt::StringLiterals;

namespace qv {

FileMessage CharacterSetWarning() {
    return {u"Your character set does not fully support this load and some characters will not "
            u"display correctly in Oracle. Check the character set is correct on the Quorvane "
            u"Options window and that your Oracle system supports this data."_s,
            u"Quorvane Warning"_s};
}

namespace {

QString AsValue(const QString& text) {
    return u'"' + EscapeRecordedText(text) + u'"';
}

std::optional<int> WholeNumber(QStringView text) {
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

// Whether the line's last word opens a quote it never closes: a word written after it would be
// read as part of it.
bool EndsInOpenQuote(const RecordedWords& words) {
    if (words.recorded.isEmpty() || !words.recorded.last().startsWith(u'"')) {
        return false;
    }
    return SplitRecordedWords(QString(words.recorded.last() + QStringLiteral(" x"))).size() != 2;
}

// A list-of-values line from word `first` on, filled from the cell.
void FillChoices(RecordedWords& words, qsizetype first, SheetModel& sheet, int col, int row,
                 SubstitutedLine& out) {
    const qsizetype recorded = words.size() - first;
    const QString cell = sheet.GetCells(col, row);
    if (recorded < 1) {
        // No choice was recorded: the line stays as it is unless the cell has one to make.
        if (!cell.isEmpty() && EndsInOpenQuote(words)) {
            out.malformed = true;
        } else if (!cell.isEmpty()) {
            while (words.size() < first) {
                words.append(AsValue(QString()));
            }
            words.append(AsValue(cell));
        }
        return;
    }
    words.recorded.resize(first);
    words.words.resize(first);
    if (recorded < 2) {
        words.append(AsValue(cell));
        return;
    }
    QStringList choices = SplitRecordedWords(cell, false);
    if (choices.size() < recorded) {
        while (choices.size() < recorded) {
            choices << QString();
        }
        // In quotes as the reader gives the choices (see ClassifyRecordedLine).
        QStringList quoted;
        for (const QString& w : choices) {
            quoted << u'"' + w + u'"';
        }
        sheet.SetCells(col, row, quoted.join(u' '));
        out.listTooShort = true;
    }
    for (const QString& w : choices) {
        words.append(AsValue(w));
    }
}

// Puts the cell into word `at` of a line that was recorded without that word: an empty cell
// leaves the line as recorded, a value gets its word (empty words fill any gap before it).
// Appends the cell as word `at`, with empty words before it; false when the line cannot take
// another word (its last word is an open quote).
bool FillMissingWord(RecordedWords& words, qsizetype at, const QString& cell) {
    if (cell.isEmpty()) {
        return true;
    }
    if (EndsInOpenQuote(words)) {
        return false;
    }
    while (words.size() < at) {
        words.append(AsValue(QString()));
    }
    words.append(AsValue(cell));
    return true;
}

} // namespace

SubstitutedLine SubstituteRecordedLine(const QString& line, bool withinRecord, int row, int col,
                                       SheetModel& sheet, bool mainSheet, const FormsState& state) {
    SubstitutedLine out{line};
    const bool value = line.startsWith(u"VALUE");
    const bool lov = line.startsWith(u"LOV");
    const bool userLov = line.startsWith(u"USER_EXIT LOV");
    const bool flex = line.startsWith(u"USER_EXIT FLEX UPDATE");
    const bool tableRow = line.startsWith(u"USER_EXIT TABLE ROW");
    const bool click = line.startsWith(u"CLICK");
    if (!value && !lov && !userLov && !flex && !tableRow && !click) {
        return out;
    }
    // Split as the reader splits, so that each value goes to the word it was read from; words
    // that take no value are written back exactly as they were recorded.
    RecordedWords words(line);
    const auto rewriteRecord = [&] {
        // The header sheet keeps the recorded numbers, and so do fixed blocks.
        if (!mainSheet || words.size() < 5 || state.FixedBlocks.contains(words.word(2))) {
            return true;
        }
        const auto recorded = WholeNumber(words.word(4));
        if (!recorded) {
            return false;
        }
        words.set(4, QString::number(withinRecord ? qint64(row) + *recorded - 1 : qint64(row)));
        return true;
    };

    if (value) {
        if (words.size() < 6 || !rewriteRecord()) {
            out.malformed = true;
            return out;
        }
        words.set(5, AsValue(sheet.GetCells(col, row)));
        out.valuesUsed = 1;
    } else if (lov) {
        FillChoices(words, 1, sheet, col, row, out);
        out.valuesUsed = 1;
    } else if (userLov) {
        FillChoices(words, 3, sheet, col, row, out);
        out.valuesUsed = 1;
    } else if (flex) {
        if (words.size() < 6) {
            if (!FillMissingWord(words, 5, sheet.GetCells(col, row))) {
                out.malformed = true;
                return out;
            }
        } else {
            words.set(5, AsValue(sheet.GetCells(col, row)));
        }
        out.valuesUsed = 1;
    } else if (tableRow) {
        const qsizetype pairs = (words.size() - 4) / 2;
        for (qsizetype j = 1; j <= pairs; ++j) {
            words.set(2 * j + 2, AsValue(sheet.GetCells(col + int(j) - 1, row)));
        }
        if (pairs < 1) {
            // Read as one empty value: a value typed into it gets the first pair's value word,
            // before a recorded fifth word, and a word after it to make the pair.
            const QString cell = sheet.GetCells(col, row);
            if (!cell.isEmpty()) {
                if (words.size() == 5) {
                    words.insert(4, AsValue(cell));
                } else if (FillMissingWord(words, 4, cell)) {
                    words.append(AsValue(QString()));
                } else {
                    out.malformed = true;
                    return out;
                }
            }
        }
        out.valuesUsed = int(std::max<qsizetype>(1, pairs));
    } else if (words.size() == 6) {
        if (words.word(2) == u"TOOLBAR" || words.word(2) == u"CTRL" ||
            words.word(2) == u"CALENDAR" || words.word(1) == u"FNDSCSGN") {
            return out;
        }
        if (!rewriteRecord()) {
            out.malformed = true;
            return out;
        }
        if (words.word(5) != u"MOUSE") {
            words.set(5, AsValue(sheet.GetCells(col, row)));
            out.valuesUsed = 1;
        }
    } else {
        if (words.size() == 5 && !rewriteRecord()) {
            out.malformed = true;
            return out;
        }
        if (words.size() >= 4 && state.ClickFields.contains(RecordedFieldKey(words.words))) {
            // An empty cell leaves the click out of the replay.
            words.set(0, sheet.IsCellEmpty(col, row) ? u"##CLICK"_s : u"CLICK"_s);
            out.valuesUsed = 1;
        }
    }
    out.line = words.line();
    return out;
}

namespace {

// The items of "##TITLES=" or "##COMMENTS=" (escaped already, so without tabs) joined with tabs.
// The reader splits them as delimited text, where an item that begins with a double quote is a
// quoted one: such an item is written in quotes itself, and so is any item in `quote` (a comment
// "*", which bare means "no comment"). After a quoted item an empty last item must be quoted too,
// or the split would not see it.
QString JoinDirectiveItems(const QStringList& items, const QList<bool>& quote) {
    QString joined;
    bool previousQuoted = false;
    for (qsizetype i = 0; i < items.size(); ++i) {
        const QString& item = items[i];
        const bool last = i + 1 == items.size();
        const bool quoted =
            item.startsWith(u'"') || quote.value(i) || (last && previousQuoted && item.isEmpty());
        if (i > 0) {
            joined += u'\t';
        }
        joined += quoted ? u'"' + item + u'"' : item;
        previousQuoted = quoted;
    }
    return joined;
}

} // namespace

QStringList WriteColumnDirectives(int n, int row, int lastCol, const SheetModel& sheet) {
    QStringList out;
    const int firstCol = lastCol - n + 1;
    QStringList comments;
    QList<bool> literalStars;
    bool anyComment = false;
    for (int col = firstCol; col <= lastCol; ++col) {
        const QString comment = sheet.GetComment(col, row);
        anyComment = anyComment || !comment.isEmpty();
        // Items are separated by tabs: a tab inside one travels as the cell escape.
        comments << (comment.isEmpty() ? u"*"_s
                                       : EscapeLineBreaks(comment).replace(u'\t', u"%TB%"_s));
        literalStars << (comment == u"*");
    }
    if (anyComment) {
        out << u"##COMMENTS="_s + JoinDirectiveItems(comments, literalStars);
    }
    if (row == 1) {
        QStringList widths;
        QStringList titles;
        for (int col = firstCol; col <= lastCol; ++col) {
            widths << QString::number(sheet.ColWidths(col));
            // A title may hold a tab or a line break (a flexfield's name word): escaped like a
            // cell, so that it cannot move the titles after it or end the line.
            titles << EscapeCellText(sheet.GetCells(col, 0));
        }
        out << u"##WIDTHS="_s + widths.join(u'\t');
        const QString joined = JoinDirectiveItems(titles, {});
        if (!joined.isEmpty()) {
            out << u"##TITLES="_s + joined;
        }
    }
    // The line that fills column 1 carries the height, also when it fills more columns.
    if (firstCol <= 1 && sheet.RowHeights(row) != kDefaultRowHeight) {
        out << u"##HEIGHT="_s + QString::number(sheet.RowHeights(row));
    }
    return out;
}

namespace {

// The locale's long time format without its time zone: the line gives the date and time as the
// user reads them on the clock.
QString LongTimeWithoutZone(const QLocale& locale, QTime time) {
    const QString format = locale.timeFormat(QLocale::LongFormat);
    QString kept;
    bool quoted = false;
    for (const QChar c : format) {
        if (c == u'\'') {
            quoted = !quoted;
        }
        if (!quoted && c == u't') {
            continue;
        }
        kept += c;
    }
    return locale.toString(time, kept.trimmed());
}

// The lines of the script, an empty last one too (a script that ends with a line break reads
// back with it).
QStringList ScriptLines(QStringView script) {
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < script.size(); ++i) {
        const QChar c = script[i];
        if (c != u'\r' && c != u'\n') {
            continue;
        }
        lines << script.sliced(start, i - start).toString();
        if (c == u'\r' && i + 1 < script.size() && script[i + 1] == u'\n') {
            ++i;
        }
        start = i + 1;
    }
    lines << script.sliced(start).toString();
    return lines;
}

// A line that ends with a backslash continues on the next line when it is read, so a title,
// comment, description, font name, script line or event that ends with one would take the next
// line in. Such a line is followed by a line holding only a backslash: the reader joins the two
// and has the line as written, its backslash included (the reader joins a line with one following
// line only, so the line after that stays a line of its own). Files read as before: the reader is
// the same, and only lines ending in a backslash get the extra line.
void ContinueBackslashLines(QStringList& lines) {
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines[i].endsWith(u'\\')) {
            lines.insert(++i, u"\\"_s);
        }
    }
}

bool IsNumberedWindow(const RecordedWords& words) {
    return words.size() > 4 && words.word(0) == u"WINDOW" && words.word(3) != u"RESIZE";
}

QStringList NumbersAsText(const QList<int>& numbers) {
    QStringList out;
    for (const int n : numbers) {
        out << QString::number(n);
    }
    return out;
}

} // namespace

PlaybackText WriteFormsPlayback(LoadDocument& load, FormsPrompts& prompts,
                                const PlaybackWriteContext& context) {
    PlaybackText result;
    if (!context.automaticRun &&
        (load.header().InvalidCells() > 0 || load.main().InvalidCells() > 0 ||
         load.footer().InvalidCells() > 0) &&
        !prompts.Confirm({u"Some data validation rules are broken. Do you wish to continue?"_s,
                          u"Quorvane Warning"_s})) {
        result.cancelled = true;
        return result;
    }
    FormsState& state = load.forms;
    QStringList& out = result.lines;
    out = state.HeaderLines;
    // The directives go after the first two lines; a recording whose second line was a
    // directive gets an empty comment in its place, so that the file reads back the same.
    while (out.size() < 2) {
        out << u"# "_s;
    }

    QStringList windowChanges;
    for (const WindowChangeRec& change : state.WindowChanges) {
        windowChanges << QString::number(change.line) + u'=' + QString::number(change.step);
    }
    const QStringList directives{
        u"# Edited using Quorvane "_s + context.versionText + u", "_s +
            context.locale.toString(context.now.date(), QLocale::ShortFormat) + u' ' +
            LongTimeWithoutZone(context.locale, context.now.time()),
        u"##BLOCKS "_s + JoinRecordedNames(state.FixedBlocks),
        u"##DESC="_s + EscapeLineBreaks(load.notes),
        u"##FIRSTVALUE="_s + QString::number(state.FirstValue),
        u"##LASTVALUE="_s + QString::number(state.LastValue),
        u"##CLICKFIELDS="_s + JoinRecordedNames(state.ClickFields),
        u"##FONTNAME="_s + load.options.fontName,
        u"##FONTSIZE="_s + load.options.fontSize,
        u"##WINCHNG "_s + windowChanges.join(u' '),
        u"##WINDEC "_s + NumbersAsText(state.WindowDecreases).join(u' '),
        u"##HDRVLDT="_s + ValidationRulesText(load.header(), RuleTexts::Escaped),
        u"##MAINVLDT="_s + ValidationRulesText(load.main(), RuleTexts::Escaped),
        u"##DATEPICKER="_s + (load.options.datePicker ? u"1"_s : u"0"_s),
    };
    for (qsizetype i = 0; i < directives.size(); ++i) {
        out.insert(2 + i, directives[i]);
    }

    // The header lines with the header sheet's values.
    int maxWindow = 0;
    int h = 0;
    for (qsizetype i = 0; i < out.size(); ++i) {
        QString& line = out[i];
        if (line.startsWith(u"WINDOW")) {
            const RecordedWords words(line);
            if (IsNumberedWindow(words)) {
                maxWindow = std::max(maxWindow, WholeNumber(words.word(4)).value_or(0));
            }
        }
        if ((line.startsWith(u"VALUE") || line.startsWith(u"USER_EXIT"))) {
            RecordedWords words(line);
            if (words.size() > 3) {
                bool changed = true;
                if (words.word(3) == u"USERNAME" && words.size() > 5) {
                    words.set(5, AsValue(load.options.userName.toUpper()));
                } else if (words.word(3) == u"PASSWORD" && words.size() > 5) {
                    words.set(5, AsValue(load.options.password.toUpper()));
                } else if (words.word(2) == u"Responsibilities") {
                    words.set(3, AsValue(load.options.responsibility));
                } else {
                    changed = false;
                }
                if (changed) {
                    line = words.line();
                }
            }
        }
        if (IsSignOnLine(line)) {
            continue;
        }
        const SubstitutedLine sub =
            SubstituteRecordedLine(line, true, 1, h + 1, load.header(), false, state);
        if (sub.malformed) {
            result.malformed = true;
            return result;
        }
        result.listTooShort = result.listTooShort || sub.listTooShort;
        if (sub.valuesUsed > 0) {
            line = sub.line;
            h += sub.valuesUsed;
            QStringList after = WriteColumnDirectives(sub.valuesUsed, 1, h, load.header());
            for (const QString& directive : after) {
                out.insert(i + 1, directive); // each before the previous: height first
            }
            i += after.size();
        }
    }

    // The record template once per row.
    const SheetModel& mainSheet = load.main();
    const int rows = std::max(1, mainSheet.LastRow());
    qint64 running = 0; // the window number reached at the end of the first row
    for (int r = 1; r <= rows; ++r) {
        QStringList record = state.RecordLines;
        if (r == rows) {
            record = record.mid(0, state.RecordValueEnd + 1);
            record << state.ClosingCommands;
        }
        QHash<QString, int> windows;
        int p = 0;
        for (qsizetype t = 0; t < record.size(); ++t) {
            const QString& line = record[t];
            if (r == 1 && line.startsWith(u"WINDOW")) {
                const RecordedWords words(line);
                if (IsNumberedWindow(words)) {
                    maxWindow = std::max(maxWindow, WholeNumber(words.word(4)).value_or(0));
                }
            }
            const bool within = !(r == rows && t > state.RecordValueEnd);
            SubstitutedLine sub =
                SubstituteRecordedLine(line, within, r, p + 1, load.main(), true, state);
            if (sub.malformed) {
                result.malformed = true;
                return result;
            }
            result.listTooShort = result.listTooShort || sub.listTooShort;
            if (r > 1 && sub.line.startsWith(u"WINDOW")) {
                RecordedWords tokens(sub.line);
                if (tokens.size() >= 2) {
                    const QString form = tokens.word(1);
                    const qsizetype numberAt = tokens.word(3) == u"RESIZE" ? 6 : 4;
                    const auto change =
                        std::find_if(state.WindowChanges.cbegin(), state.WindowChanges.cend(),
                                     [&](const WindowChangeRec& c) { return c.line == t; });
                    if (change != state.WindowChanges.cend()) {
                        // Kept within the numbers a recording can carry.
                        running = std::clamp<qint64>(running + change->step,
                                                     std::numeric_limits<int>::min(),
                                                     std::numeric_limits<int>::max());
                        if (numberAt < tokens.size()) {
                            tokens.set(numberAt, QString::number(running));
                        }
                        windows[form] = int(running);
                    } else {
                        if (state.WindowDecreases.contains(int(t))) {
                            windows.remove(form);
                        }
                        if (windows.contains(form) && numberAt < tokens.size()) {
                            tokens.set(numberAt, QString::number(windows[form]));
                        }
                    }
                    sub.line = tokens.line();
                }
            }
            out << sub.line;
            if (sub.valuesUsed > 0) {
                p += sub.valuesUsed;
                out << WriteColumnDirectives(sub.valuesUsed, r, p, mainSheet);
            }
        }
        if (r == 1) {
            running = maxWindow;
        }
    }
    if (rows == 1) {
        for (qsizetype t = state.RecordValueEnd + 1; t < state.RecordLines.size(); ++t) {
            out << u"##NewRecord:"_s + state.RecordLines[t];
        }
    }

    for (QString& line : state.ExitLines) {
        if (load.options.exitApps && line.startsWith(u"##")) {
            line.remove(0, 2);
        } else if (!load.options.exitApps && !line.startsWith(u"##")) {
            line.prepend(u"##"_s);
        }
    }
    out << state.ExitLines;

    if (IsScriptKept(load.script)) {
        for (const QString& line : ScriptLines(load.script)) {
            out << u"##SCRIPT="_s + line;
        }
    }
    ContinueBackslashLines(out);
    if (result.listTooShort) {
        prompts.Show({u"One or more list of values did not contain enough values.\nMissing values "
                      u"were replaced with blank strings but the load may not work."_s,
                      u"Quorvane Warning"_s});
    }
    return result;
}

QString FormsFileSaveName(const QString& path) {
    return UpperText(path).endsWith(u".FRP") ? path : path + u".frp"_s;
}

SaveOutcome SaveFormsFile(LoadDocument& load, const QString& path, FormsPrompts& prompts,
                          const PlaybackWriteContext& context) {
    const QString name = FormsFileSaveName(path);
    const PlaybackText text = WriteFormsPlayback(load, prompts, context);
    if (text.cancelled) {
        return {false, name, std::nullopt};
    }
    if (text.malformed) {
        return {false, name, SaveFailedMessage()};
    }
    QString joined;
    for (const QString& line : text.lines) {
        joined += line;
        joined += u"\r\n";
    }
    const int codePage = PlaybackEncoding(load.options.charSet);
    const QByteArray bytes =
        codePage == CodePage::Utf8 ? joined.toUtf8() : EncodeCodePage(joined, codePage);
    if (!WriteFileAtomically(name, bytes)) {
        return {false, name, SaveFailedMessage()};
    }
    if (codePage != CodePage::Utf8) {
        QFile written(name);
        const bool same = written.open(QIODevice::ReadOnly) &&
                          DecodeCodePage(written.readAll(), codePage) == joined;
        if (!same) {
            prompts.Show(CharacterSetWarning());
        }
    }
    load.currentFile = QFileInfo(name).absoluteFilePath();
    load.modified = false;
    return {true, name, std::nullopt};
}

} // namespace qv
