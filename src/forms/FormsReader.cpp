#include "forms/FormsReader.h"

#include "core/CellEscapes.h"
#include "core/CodePage.h"
#include "core/TextFile.h"
#include "core/TextHelpers.h"
#include "forms/RecordedText.h"
#include "grid/ValidationRulesText.h"
#include "macro/model/Options.h"

#include <QHash>
#include <QScopeGuard>
#include <QSet>
#include <algorithm>
#include <limits>

using namespace Qt::StringLiterals;

namespace qv {

FileMessage NotProcessableMessage() {
    return {u"This file cannot be processed by Quorvane.\nPlease check the file was recorded as "
            u"required by Quorvane."_s,
            u"Quorvane Error"_s};
}

FileMessage UnansweredHeaderMessage() {
    return {u"The recording does not say where its repeating section begins, and no choice was "
            u"made."_s,
            u"Quorvane Error"_s};
}

namespace {

FileMessage Warning(const QString& text) {
    return {text, u"Quorvane Warning"_s};
}

std::optional<int> WholeNumber(QStringView text) {
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

void AddUnique(QStringList& list, const QString& text) {
    if (!list.contains(text)) {
        list << text;
    }
}

// The words of a directive's argument separated by blanks.
QStringList ArgumentWords(QStringView argument) {
    QStringList words;
    for (const QStringView w : argument.split(u' ', Qt::SkipEmptyParts)) {
        words << w.toString();
    }
    return words;
}

// Recordings may carry any numbers: the arithmetic on them saturates instead of overflowing.
int Saturated(qint64 value) {
    return int(std::clamp<qint64>(value, std::numeric_limits<int>::min(),
                                  std::numeric_limits<int>::max()));
}

int ValuesPerRecord(const FormsState& state) {
    return Saturated(std::max<qint64>(1, qint64(state.LastValue) - state.FirstValue + 1));
}

// The value lines and clicks before the repeating section is known (the first pass).
struct FirstPass {
    HeaderQuestion question;
    QSet<QString> textFields;
    int total = 0;
};

class Reader {
public:
    Reader(LoadDocument& load, QStringList& lines, FormsPrompts& prompts)
        : load_(load), state_(load.forms), lines_(lines), prompts_(prompts) {}

    std::optional<FileMessage> run() {
        if (auto failure = passOne()) {
            return failure;
        }
        if (state_.FirstValue == -1 || state_.LastValue == -1) {
            if (auto failure = chooseSection()) {
                return failure;
            }
        }
        perRecord_ = ValuesPerRecord(state_);
        if (auto failure = passTwo()) {
            return failure;
        }
        if (startLine_ < 0) {
            return NotProcessableMessage();
        }
        if (exitLine_ >= 0) {
            lines_.erase(lines_.begin() + exitLine_, lines_.end());
        }
        lines_.erase(lines_.begin(), lines_.begin() + startLine_);
        for (const QString& block : std::as_const(clickBlocks_)) {
            if (!plainBlocks_.contains(block)) {
                AddUnique(state_.FixedBlocks, block);
            }
        }
        if (exitLine_ < 0) {
            prompts_.Show(Warning(u"This file appears to be incomplete. If it is intended for "
                                  u"future playback then that may not work.\nQuorvane will "
                                  u"attempt to process and display the file."_s));
        }
        if (auto failure = passThree()) {
            return failure;
        }
        return std::nullopt;
    }

    // The closing steps, after the records are read.
    void close(const DropListFile& dropLists) {
        if (auto failure = SaveDropLists(state_, dropLists)) {
            prompts_.Show(*failure);
        }
        // The last value may stand on the first line: a one-row file whose record has one value
        // line still has its closing commands after it.
        if (lastValueLine_ >= 0) {
            for (qsizetype k = lastValueLine_ + 1; k < lines_.size(); ++k) {
                if (!lines_[k].isEmpty() && !lines_[k].startsWith(u'#')) {
                    state_.ClosingCommands << lines_[k];
                }
            }
        }
        if (lastValueLine_ < 0 || (lastValueLine_ == 0 && state_.ClosingCommands.isEmpty())) {
            prompts_.Show(Warning(u"Failed to identify the closing commands."_s));
        }
        if (!newRecordLines_.isEmpty()) {
            state_.RecordLines = state_.RecordLines.mid(0, state_.RecordValueEnd + 1);
            state_.RecordLines << newRecordLines_;
            if (!windowsGiven_ && records_ < 2) {
                numberWindowsAgain();
            }
        }
        if (laterRowsLonger_) {
            prompts_.Show(Warning(u"The recorded rows are inconsistent and this load may not "
                                  u"work.\nOne or more subsequent rows have more editable values "
                                  u"than the first record."_s));
        }
        if (records_ < 2 && newRecordLines_.isEmpty()) {
            prompts_.Show(Warning(u"This load may fail for multiple records!\nQuorvane did not "
                                  u"detect navigation back to the first field when the record "
                                  u"was complete."_s));
        }
        if (navigatorClose_ && records_ < 2) {
            prompts_.Show(Warning(u"Closing Oracle by closing the Navigator is only supported "
                                  u"where 2 rows have been recorded.\nThis load may not work, see "
                                  u"Quorvane User Guide for more information."_s));
        }
        ApplyValidationRulesText(load_.header(), headerRules_, RuleTexts::Escaped);
        ApplyValidationRulesText(load_.main(), mainRules_, RuleTexts::Escaped);
    }

private:
    RecordedLineRec classify(const QString& line, const QStringList& words,
                             const QString& columnName) {
        RecordedLineRec rec = ClassifyRecordedLine(line, words, state_.ClickFields);
        if (!rec.dropListEntry.isEmpty()) {
            AddDropListEntry(state_.DropListEntries, rec.dropListEntry);
            if (!columnName.isEmpty()) {
                state_.ColumnFields.insert(columnName, rec.field);
            }
        }
        return rec;
    }

    // Whether the writer can put a row's record number into the event.
    static bool IsRewritableEvent(const QString& event) {
        const bool value = event.startsWith(u"VALUE");
        if (!value && !event.startsWith(u"CLICK")) {
            return true;
        }
        const QStringList words = SplitRecordedWords(event);
        if (value && words.size() < 6) {
            return false;
        }
        return words.size() < 5 || (!value && words.size() > 6) || WholeNumber(words[4]);
    }

    static bool MayCarryValues(const QString& line) {
        return line.startsWith(u"LOV") || line.startsWith(u"VALUE") ||
               line.startsWith(u"USER_EXIT") || line.startsWith(u"CLICK") ||
               line.startsWith(u"##CLICK ");
    }

    std::optional<FileMessage> passOne() {
        state_.FirstValue = -1;
        state_.LastValue = -1;
        for (qsizetype j = 0; j < lines_.size(); ++j) {
            QString& line = lines_[j];
            if (line.endsWith(u'\\')) {
                if (j + 1 >= lines_.size()) {
                    return OpenFailedMessage(); // nothing to continue with
                }
                line.chop(1);
                line += lines_[j + 1];
                lines_.removeAt(j + 1);
            }
            if (line.startsWith(u"##COMMENT=")) {
                line = ReplaceText(line, u"##COMMENT=", u"##COMMENTS=");
            } else if (line.startsWith(u"##WIDTH=")) {
                line = ReplaceText(line, u"##WIDTH=", u"##WIDTHS=");
            } else if (line.startsWith(u"##TITLE=")) {
                line = ReplaceText(line, u"##TITLE=", u"##TITLES=");
            }
            if (line.startsWith(u"##FIRSTVALUE=")) {
                const auto value = WholeNumber(QStringView(line).mid(13));
                if (!value) {
                    return OpenFailedMessage();
                }
                state_.FirstValue = *value;
            } else if (line.startsWith(u"##LASTVALUE=")) {
                const auto value = WholeNumber(QStringView(line).mid(12));
                if (!value) {
                    return OpenFailedMessage();
                }
                state_.LastValue = *value;
            } else if (line.startsWith(u"##CLICKFIELDS=")) {
                for (const QString& key : SplitRecordedNames(QStringView(line).mid(14))) {
                    AddUnique(state_.ClickFields, key);
                }
            }
            if (!MayCarryValues(line)) {
                continue;
            }
            const QStringList words = SplitRecordedWords(line);
            if (line.startsWith(u"VALUE") && words.size() < 6) {
                return OpenFailedMessage();
            }
            if ((state_.FirstValue != -1 && state_.LastValue != -1) || IsSignOnLine(line)) {
                continue;
            }
            const RecordedLineRec rec = classify(line, words, {});
            if (rec.editable) {
                first_.total += int(rec.values.size());
                first_.question.entries
                    << HeaderQuestion::Entry{rec.title + u" - \""_s + rec.values.first() + u'"',
                                             int(rec.values.size()), first_.total};
                if (line.startsWith(u"VALUE")) {
                    first_.textFields.insert(RecordedFieldKey(words));
                }
            } else if (line.startsWith(u"CLICK") && words.size() == 5) {
                const QString key = RecordedFieldKey(words);
                AddUnique(first_.question.clickFields, key);
                first_.question.clickPositions << key + u'=' + QString::number(first_.total);
            }
        }
        if (lines_.isEmpty()) {
            return OpenFailedMessage();
        }
        return std::nullopt;
    }

    std::optional<FileMessage> chooseSection() {
        HeaderQuestion& question = first_.question;
        question.clickFields.removeIf(
            [&](const QString& key) { return first_.textFields.contains(key); });
        const auto answer = prompts_.ChooseRepeatingSection(question);
        if (!answer) {
            return UnansweredHeaderMessage();
        }
        state_.FirstValue = answer->firstValue;
        state_.LastValue = answer->lastValue;
        for (const QString& key : answer->clickFields) {
            AddUnique(state_.ClickFields, key);
        }
        return std::nullopt;
    }

    static bool IsExitMarker(const QString& line, const QString& previous) {
        return line.contains(u"EXIT_ORACLE_APPLICATIONS") ||
               line.contains(u"MENU MAGIC MAGIC QUIT") ||
               line.contains(u"WINDOW FNDSCSGN NAVIGATOR CLOSE") ||
               (line.contains(u"KEY Exit") && previous.contains(u"WINDOW FNDSCSGN NAVIGATOR"));
    }

    // The line before line k, passing over the navigation that a one-row playback file keeps
    // between its closing commands and its exit, and over the column directives a playback file
    // writes after a value line: the exit is recognised in the file as in the recording.
    QString previousEvent(qsizetype k) const {
        while (--k >= 0) {
            const QString& line = lines_[k];
            if (!line.startsWith(u"##NewRecord:") && !line.startsWith(u"##COMMENTS=") &&
                !line.startsWith(u"##WIDTHS=") && !line.startsWith(u"##TITLES=") &&
                !line.startsWith(u"##HEIGHT=")) {
                return line;
            }
        }
        return {};
    }

    // Moves the record position on by one value; a new record begins when it comes back to 1.
    void advance(int& position, int& record) const {
        position = position % perRecord_ + 1;
        if (position == 1) {
            ++record;
        }
    }

    std::optional<FileMessage> passTwo() {
        enum class Part { Header, Record, Exit } part = Part::Header;
        int c = 0;
        int p = 0;
        int r = 0;
        SheetModel& header = load_.header();
        for (qsizetype k = 0; k < lines_.size(); ++k) {
            const QString& line = lines_[k];
            // The navigation a one-row playback file keeps was part of the record template, before
            // the exit: a "KEY Exit" in it is no exit, whatever line now stands before it.
            if (!line.startsWith(u"##NewRecord:") && IsExitMarker(line, previousEvent(k))) {
                if (exitLine_ < 0) {
                    exitLine_ = k;
                    part = Part::Exit;
                }
                if (line.contains(u"WINDOW FNDSCSGN NAVIGATOR CLOSE") ||
                    line.contains(u"KEY Exit")) {
                    navigatorClose_ = true;
                }
            }
            if (part == Part::Header && MayCarryValues(line) && !IsSignOnLine(line)) {
                const QStringList words = SplitRecordedWords(line);
                const RecordedLineRec rec =
                    classify(line, words, u"Hdr"_s + QString::number(c + 1));
                if (rec.editable) {
                    const int n = int(rec.values.size());
                    // A line of several values starts the section when the first value falls
                    // on any of them; the section then starts with its first value.
                    if (c < state_.FirstValue && state_.FirstValue <= c + n) {
                        state_.FirstValue = c + 1;
                        perRecord_ = ValuesPerRecord(state_);
                        startLine_ = k;
                        part = Part::Record;
                        c = 0;
                    } else {
                        for (const QString& value : rec.values) {
                            ++c;
                            header.SetCells(c, 0, rec.title);
                            header.SetCells(c, 1, value);
                            header.SetLastCol(std::max(header.LastCol(), c));
                            header.SetLastRow(std::max(header.LastRow(), 1));
                        }
                    }
                }
            }
            if (part == Part::Header) {
                if (auto failure = headerLine(k, c)) {
                    return failure;
                }
            } else if (part == Part::Record) {
                if (!MayCarryValues(line)) {
                    continue;
                }
                const QStringList words = SplitRecordedWords(line);
                const RecordedLineRec rec = classify(line, words, {});
                for (qsizetype i = 0; i < rec.values.size(); ++i) {
                    advance(p, r);
                }
                if (!rec.editable && !line.startsWith(u"CLICK")) {
                    continue;
                }
                const bool value = line.startsWith(u"VALUE");
                const bool click = line.startsWith(u"CLICK");
                if (!value && !click) {
                    continue;
                }
                if (words.size() < 5 || !WholeNumber(words[4])) {
                    return OpenFailedMessage();
                }
                // A record number below 1 follows no row: the writer keeps it as recorded.
                const int number = *WholeNumber(words[4]);
                const bool fixed =
                    (number > 1 && r == 1) || (words[4] == u"1" && r > 1) || number < 1;
                if (blocksGiven_) {
                    continue;
                }
                if (value) {
                    if (fixed) {
                        AddUnique(state_.FixedBlocks, words[2]);
                    } else {
                        plainBlocks_.insert(words[2]);
                    }
                } else if (fixed && words.size() == 6) {
                    AddUnique(state_.FixedBlocks, words[2]);
                } else if (fixed && words.size() == 5) {
                    clickBlocks_.insert(words[2]);
                }
            } else if (line.startsWith(u"##SCRIPT=")) {
                // Every line counts, an empty first one too.
                if (scriptLines_++ > 0) {
                    load_.script += u'\n';
                }
                load_.script += line.mid(9);
            } else if (!line.isEmpty() && !line.startsWith(u"# ")) {
                state_.ExitLines << line;
            }
        }
        return std::nullopt;
    }

    // A line of the header part other than the value that starts the section.
    std::optional<FileMessage> headerLine(qsizetype k, int c) {
        const QString& line = lines_[k];
        if (k >= 2 && (line.isEmpty() || line.startsWith(u"# "))) {
            return std::nullopt;
        }
        if (line.startsWith(u"##CLICK ")) {
            // A click of a click field written as not to be made keeps its place among the
            // header lines, as the click it is, like its column keeps its place in the sheet.
            if (!IsSignOnLine(line) && ClassifyRecordedLine(line, state_.ClickFields).editable) {
                state_.HeaderLines << line.mid(2);
            }
            return std::nullopt;
        }
        if (!line.startsWith(u"##")) {
            state_.HeaderLines << line;
            if (!line.startsWith(u"WINDOW") && !line.startsWith(u"VALUE") &&
                !line.startsWith(u"USER_EXIT")) {
                return std::nullopt;
            }
            const QStringList words = SplitRecordedWords(line);
            if (line.startsWith(u"WINDOW") && words.size() >= 5 && words[3] != u"RESIZE") {
                const auto number = WholeNumber(words[4]);
                if (!number) {
                    return OpenFailedMessage();
                }
                windows_.insert(words[1], *number);
                maxWindow_ = std::max(maxWindow_, *number);
            }
            if ((line.startsWith(u"VALUE") && words.size() >= 6) ||
                (line.startsWith(u"USER_EXIT") && words.size() >= 4)) {
                // The options hold the texts; the writer escapes them again.
                const QString value = UnescapeRecordedText(words.value(5));
                if (words[3] == u"USERNAME") {
                    load_.options.userName = value.toUpper();
                } else if (words[3] == u"PASSWORD") {
                    load_.options.password = value.toUpper();
                } else if (words[2] == u"Responsibilities") {
                    load_.options.responsibility = UnescapeRecordedText(words[3]);
                }
            }
            return std::nullopt;
        }
        const QStringView arg = QStringView(line);
        if (line.startsWith(u"##BLOCKS")) {
            for (const QString& block : SplitRecordedNames(arg.mid(8))) {
                AddUnique(state_.FixedBlocks, block);
            }
            // A playback file names its fixed blocks, and they are all there are: its records
            // are the rows as written, where the lines the writer leaves as recorded (a toolbar
            // click in every row) would show blocks as fixed that the recording did not.
            blocksGiven_ = true;
        } else if (line.startsWith(u"##WINCHNG")) {
            if (line.contains(u'=')) {
                for (const QString& pair : ArgumentWords(arg.mid(9))) {
                    const qsizetype eq = pair.indexOf(u'=');
                    const auto index = WholeNumber(QStringView(pair).left(eq));
                    const auto step = WholeNumber(QStringView(pair).mid(eq + 1));
                    if (eq < 0 || !index || !step) {
                        return OpenFailedMessage();
                    }
                    state_.WindowChanges << WindowChangeRec{*index, *step};
                }
            }
            // A playback file carries its window tables, empty ones too: numbering its lines
            // again would count the closing commands of a one-row file as template lines and
            // add the decreases a second time.
            windowsGiven_ = true;
        } else if (line.startsWith(u"##WINDEC")) {
            for (const QString& index : ArgumentWords(arg.mid(8))) {
                const auto number = WholeNumber(index);
                if (!number) {
                    return OpenFailedMessage();
                }
                state_.WindowDecreases << *number;
            }
            windowsGiven_ = true;
        } else if (line.startsWith(u"##FONTNAME=")) {
            load_.options.fontName = line.mid(11);
        } else if (line.startsWith(u"##FONTSIZE=")) {
            if (!WholeNumber(arg.mid(11))) {
                return OpenFailedMessage(); // the font cannot be applied
            }
            load_.options.fontSize = line.mid(11);
        } else if (line.startsWith(u"##DESC=")) {
            load_.notes = UnescapeLineBreaks(line.mid(7));
        } else if (line.startsWith(u"##HDRVLDT=")) {
            headerRules_ = line.mid(10);
        } else if (line.startsWith(u"##MAINVLDT=")) {
            mainRules_ = line.mid(11);
        } else if (line.startsWith(u"##DATEPICKER=")) {
            const auto on = WholeNumber(arg.mid(13));
            if (!on) {
                return OpenFailedMessage();
            }
            load_.options.datePicker = *on != 0;
            for (int s = 0; s < 3; ++s) {
                load_.sheet(s).UseDatePicker = *on != 0;
            }
        } else if (line.startsWith(u"##HEIGHT=")) {
            load_.header().SetRowHeights(1, WholeNumber(arg.mid(9)).value_or(kDefaultRowHeight));
        } else {
            ApplyColumnDirective(load_.header(), c, line);
        }
        return std::nullopt;
    }

    // The window numbering of the template, from the first two records; `at` is the index in
    // RecordLines that the line gets.
    std::optional<FileMessage> windowLine(const QString& line, int r, int at) {
        if (!line.startsWith(u"WINDOW")) {
            return std::nullopt;
        }
        const QStringList words = SplitRecordedWords(line);
        if (words.size() < 2) {
            return std::nullopt;
        }
        const QString& form = words[1];
        const bool numbered = words.size() >= 5 && words[3] != u"RESIZE";
        std::optional<int> w;
        if (numbered) {
            w = WholeNumber(words[4]);
            if (!w) {
                return OpenFailedMessage();
            }
        }
        if (r <= 1 && numbered) {
            const auto known = windows_.constFind(form);
            if (known != windows_.cend()) {
                if (*known < *w) {
                    setWindowChange(at, Saturated(qint64(*w) - maxWindow_));
                    windows_[form] = *w;
                } else if (*w < *known) {
                    state_.WindowDecreases << at;
                }
            } else {
                windows_.insert(form, *w);
            }
            maxWindow_ = std::max(maxWindow_, *w);
        } else if (r == 2 && !seenInSecond_.contains(form)) {
            const auto known = windows_.constFind(form);
            if (known != windows_.cend()) {
                if (numbered && *w > *known) {
                    const QString prefix = u"WINDOW "_s + form;
                    for (qsizetype i = 0; i < state_.RecordLines.size(); ++i) {
                        if (state_.RecordLines[i].startsWith(prefix)) {
                            setWindowChange(int(i), Saturated(qint64(*w) - maxWindow_));
                            break;
                        }
                    }
                    maxWindow_ = std::max(maxWindow_, *w);
                }
            } else if (words.size() > 4) {
                prompts_.Show(Warning(u"A form not present in record 1 was found in record 2 ("_s +
                                      form + u"). This load may not work."_s));
            }
            seenInSecond_.insert(form);
        }
        return std::nullopt;
    }

    void setWindowChange(int line, int step) {
        for (WindowChangeRec& change : state_.WindowChanges) {
            if (change.line == line) {
                change.step = step;
                return;
            }
        }
        state_.WindowChanges << WindowChangeRec{line, step};
    }

    // A one-row file's template ends with the navigation to a new record, not with the closing
    // commands that followed its values in the file: its window numbering is that of the
    // template as it now stands, from the numbers the header left.
    void numberWindowsAgain() {
        state_.WindowChanges.clear();
        state_.WindowDecreases.clear();
        windows_ = headerWindows_;
        maxWindow_ = headerMaxWindow_;
        for (qsizetype i = 0; i < state_.RecordLines.size(); ++i) {
            // A window number that is not a number leaves the numbering as it is, as the writer
            // leaves the line.
            (void)windowLine(state_.RecordLines[i], 1, int(i));
        }
    }

    std::optional<FileMessage> passThree() {
        headerWindows_ = windows_;
        headerMaxWindow_ = maxWindow_;
        SheetModel& main = load_.main();
        int p = 0;
        int r = 0;
        for (qsizetype k = 0; k < lines_.size(); ++k) {
            const QString& line = lines_[k];
            if (!windowsGiven_) {
                if (auto failure = windowLine(line, r, int(state_.RecordLines.size()))) {
                    return failure;
                }
            }
            if (line.isEmpty() || line.startsWith(u"# ")) {
                continue;
            }
            if (MayCarryValues(line)) {
                const QStringList words = SplitRecordedWords(line);
                const int column = p % perRecord_ + 1;
                const RecordedLineRec rec =
                    classify(line, words, u"Main"_s + QString::number(column));
                bool inFirstRecord = false;
                for (const QString& value : rec.values) {
                    advance(p, r);
                    inFirstRecord = inFirstRecord || r == 1;
                    if (inFirstRecord && r > 1) {
                        // The first record ends inside a line of several values: the record
                        // template, which holds whole lines, cannot hold that line (its values
                        // would be lost on writing, or fill the wrong row of the replay).
                        return NotProcessableMessage();
                    }
                    if (r > 1 && p > firstRecordCols_) {
                        laterRowsLonger_ = true;
                    }
                    if (r == 1) {
                        main.SetCells(p, 0, rec.title);
                        firstRecordCols_ = std::max(firstRecordCols_, p);
                        state_.RecordValueEnd = int(state_.RecordLines.size());
                    }
                    lastValueLine_ = k;
                    main.SetCells(p, r, value);
                    // Empty values still make their row and column part of the load.
                    main.SetLastCol(std::max(main.LastCol(), p));
                    main.SetLastRow(std::max(main.LastRow(), r));
                }
            }
            if (line.startsWith(u"##") && !line.startsWith(u"##CLICK ")) {
                if (line.startsWith(u"##NewRecord:")) {
                    // These lines become template lines once the load has more rows: a record
                    // number the writer cannot rewrite fails the open, as in the record lines.
                    const QString event = line.mid(12);
                    if (!IsRewritableEvent(event)) {
                        return OpenFailedMessage();
                    }
                    newRecordLines_ << event;
                } else if (line.startsWith(u"##HEIGHT=")) {
                    main.SetRowHeights(
                        r, WholeNumber(QStringView(line).mid(9)).value_or(kDefaultRowHeight));
                } else {
                    ApplyColumnDirective(main, p, line);
                }
            } else if (r == 1) {
                state_.RecordLines << (line.startsWith(u"##CLICK ") ? line.mid(2) : line);
            }
        }
        records_ = r;
        return std::nullopt;
    }

    LoadDocument& load_;
    FormsState& state_;
    QStringList& lines_;
    FormsPrompts& prompts_;
    FirstPass first_;
    int perRecord_ = 1;
    qsizetype startLine_ = -1;
    qsizetype exitLine_ = -1;
    qsizetype lastValueLine_ = -1;
    bool navigatorClose_ = false;
    bool windowsGiven_ = false;
    bool blocksGiven_ = false;
    bool laterRowsLonger_ = false;
    int firstRecordCols_ = 0;
    int records_ = 0;
    int maxWindow_ = 0;
    int headerMaxWindow_ = 0;
    int scriptLines_ = 0;
    QHash<QString, int> windows_;
    QHash<QString, int> headerWindows_;
    QSet<QString> seenInSecond_;
    QSet<QString> plainBlocks_;
    QSet<QString> clickBlocks_;
    QStringList newRecordLines_;
    QString headerRules_;
    QString mainRules_;
};

} // namespace

RepeatingSection ResolveHeaderChoice(const HeaderQuestion& question, int firstEntry, int lastEntry,
                                     const QStringList& editableClicks) {
    RepeatingSection section;
    const auto position = [&](int entry) {
        return entry >= 0 && entry < question.entries.size() ? question.entries[entry].lastPosition
                                                             : 0;
    };
    section.firstValue = position(firstEntry);
    section.lastValue = position(lastEntry);
    int moveFirst = 0;
    int moveLast = 0;
    for (const QString& key : editableClicks) {
        for (const QString& click : question.clickPositions) {
            const qsizetype eq = click.lastIndexOf(u'=');
            if (QStringView(click).left(eq) != key) {
                continue;
            }
            const int n = click.mid(eq + 1).toInt();
            if (n < section.firstValue) {
                AddUnique(section.clickFields, key);
                ++moveFirst;
                ++moveLast;
            } else if (n <= section.lastValue) {
                AddUnique(section.clickFields, key);
                ++moveLast;
            }
        }
    }
    section.firstValue += moveFirst;
    section.lastValue += moveLast;
    return section;
}

QString DecodeFormsFile(QByteArrayView bytes, int codePage) {
    QString text = DecodeCodePage(bytes, codePage);
    if (text.startsWith(QChar(0xFEFF))) {
        text.remove(0, 1);
    }
    return text;
}

std::optional<FileMessage> ReadFormsRecording(LoadDocument& load, QStringList lines,
                                              FormsPrompts& prompts,
                                              const DropListFile& dropLists) {
    if (lines.isEmpty()) {
        return OpenFailedMessage();
    }
    const QString& first = lines.first();
    if (first != u"# Forms Event File") {
        const QStringList words = first.split(u' ');
        if (words.size() != 5 || words[0] != u"#" || words[1] != u"Forms" || words[3] != u"Event" ||
            words[4] != u"File") {
            return UnsupportedFileMessage();
        }
        if (words[2] != u"4.5" && words[2] != u"6.0") {
            prompts.Show(
                Warning(u"This version of Quorvane has not been tested with Oracle Forms "_s +
                        words[2] + u" Event Files."_s));
        }
    }
    if (auto failure = LoadDropLists(load.forms, dropLists)) {
        prompts.Show(*failure);
    }
    Reader reader(load, lines, prompts);
    if (auto failure = reader.run()) {
        return failure;
    }
    reader.close(dropLists);
    return std::nullopt;
}

FormsReader MakeFormsReader(const QString& charSet, FormsPrompts& prompts, DropListFile dropLists) {
    const int codePage = PlaybackEncoding(charSet);
    return [codePage, &prompts, dropLists = std::move(dropLists)](
               LoadDocument& load, const QByteArray& bytes) -> std::optional<FileMessage> {
        QStringList lines = SplitTextLines(DecodeFormsFile(bytes, codePage));
        if (!lines.isEmpty() && lines.first() == u"begindelays") {
            // A load file under a playback file's name reads as what it is.
            const QString file = load.currentFile;
            load.NewLoad(LoadMode::Macro);
            load.currentFile = file;
            return ReadLoadFile(load, SplitTextLines(DecodeTextFile(bytes)));
        }
        return ReadFormsRecording(load, std::move(lines), prompts, dropLists);
    };
}

void ApplyColumnDirective(SheetModel& sheet, int lastCol, const QString& line) {
    int kind = 0;
    if (line.startsWith(u"##WIDTHS=")) {
        kind = 1;
    } else if (line.startsWith(u"##TITLES=")) {
        kind = 2;
    } else if (line.startsWith(u"##COMMENTS=")) {
        kind = 3;
    } else {
        return;
    }
    // Empty titles put on empty columns must not make the sheet forget the columns that the
    // values before them filled.
    const int extent = sheet.LastCol();
    const auto keepExtent = qScopeGuard([&] {
        if (sheet.LastCol() < extent) {
            sheet.SetLastCol(extent);
        }
    });
    const QString argument = line.mid(line.indexOf(u'=') + 1);
    QStringList items;
    QList<bool> quoted;
    SplitDelimited(argument, u"\t", {}, items, &quoted);
    const int n = int(items.size());
    for (int i = 0; i < n; ++i) {
        const int col = lastCol - n + 1 + i;
        if (col < 1) {
            continue;
        }
        const QString& item = items[i];
        if (kind == 1) {
            bool ok = false;
            const int width = item.toInt(&ok);
            if (ok) {
                sheet.SetColWidths(col, width);
            }
        } else if (kind == 2) {
            sheet.SetCells(col, 0, UnescapeCellText(item));
        } else if ((item != u"*" || quoted[i]) && sheet.LastRow() >= 1) {
            // A bare "*" is a column without comment; a comment "*" is written in quotes.
            sheet.SetComment(col, sheet.LastRow(),
                             ReplaceText(UnescapeLineBreaks(item), u"%TB%", u"\t"));
        }
    }
}

} // namespace qv
