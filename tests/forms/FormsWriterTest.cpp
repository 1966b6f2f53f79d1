/*
 * Tests the forms playback writer. A fixture or inline recording is read into a LoadDocument while
 * ScriptedFormsPrompts answers the reader's questions, then the sheets are edited and the document
 * is written by WriteFormsPlayback. The output lines are checked directly or read back and
 * compared with the first document. Read, Write, Words, Cells and Between turn documents and
 * output into plain lists that compare with EXPECT_EQ. The prompts objects also record every
 * message shown and every confirmation asked, so tests check what the user would be told.
 */
#include "forms/FormsWriter.h"

#include "FormsTestSupport.h"
#include "core/CodePage.h"
#include "forms/FormsReader.h"
#include "forms/RecordedText.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace qv {
namespace {

using test::ScriptedFormsPrompts;

// The time and locale are pinned so the header's edit stamp and any locale formatting come out the
// same on every run, which lets two writes of one document be compared line for line.
PlaybackWriteContext FixedContext() {
    PlaybackWriteContext context;
    context.now = QDateTime(QDate(2026, 3, 4), QTime(10, 20, 30));
    context.locale = QLocale(QLocale::English, QLocale::UnitedStates);
    return context;
}

// A malformed result fails the current test but the lines are still returned, so the caller's own
// comparisons still run and report.
QStringList Write(LoadDocument& load, ScriptedFormsPrompts& prompts) {
    const PlaybackText text = WriteFormsPlayback(load, prompts, FixedContext());
    EXPECT_FALSE(text.malformed);
    return text.lines;
}

// Every read gets a new droplists file, so entries chosen in one read never leak into the next; a
// reader failure's text is streamed into the expectation message.
std::unique_ptr<LoadDocument> Read(const QStringList& lines, ScriptedFormsPrompts& prompts) {
    auto load = test::NewFormsLoad();
    const auto failure =
        ReadFormsRecording(*load, lines, prompts, test::FreshDropLists(u"writer"_s));
    EXPECT_FALSE(failure) << (failure ? failure->text.toStdString() : std::string());
    return load;
}

// Lines are compared as lists of words from SplitRecordedWords rather than as raw strings.
QList<QStringList> Words(const QStringList& lines) {
    QList<QStringList> words;
    for (const QString& line : lines) {
        words << SplitRecordedWords(line);
    }
    return words;
}

// Row 0 is visited but column 0 is not; rows and columns are flattened in order into one list, so
// two sheets compare equal only with the same cells in the same places.
QStringList Cells(const SheetModel& sheet) {
    QStringList cells;
    for (int r = 0; r <= sheet.LastRow(); ++r) {
        for (int c = 1; c <= sheet.LastCol(); ++c) {
            cells << sheet.GetCells(c, r);
        }
    }
    return cells;
}

// Inclusive slice from the first `from` to the first `to` at or after it, empty if either is
// missing. For example, with {a, b, c, d}, from b to d gives begin 1 and end 3, so mid(1, 3)
// returns {b, c, d}.
QStringList Between(const QStringList& lines, const QString& from, const QString& to) {
    const qsizetype begin = lines.indexOf(from);
    const qsizetype end = lines.indexOf(to, begin);
    return begin < 0 || end < 0 ? QStringList() : lines.mid(begin, end - begin + 1);
}

// A fixture name, the two numbers handed to ChooseEntries, and the click field names to choose for
// that fixture.
struct RoundTripCase {
    const char* fixture;
    int first;
    int last;
    QStringList clicks;
};

// Read, written, read again: the same sheets and forms state; written again: the same file.
TEST(FormsWriter, RoundTrips) {
    const RoundTripCase cases[] = {
        {"po_three_lines.frp", 7, 10, {}},
        {"po_distributions.frp", 1, 3, {}},
        {"ap_one_invoice.frp", 2, 5, {u"HOLD_FLAG.INV_SUM_FOLDER.APXINWKB"_s}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fixture);
        ScriptedFormsPrompts prompts;
        prompts.ChooseEntries(c.first, c.last, c.clicks);
        auto first = Read(test::FixtureLines(QString::fromLatin1(c.fixture)), prompts);
        const QStringList written = Write(*first, prompts);

        // A fresh prompts object with nothing scripted: asking no questions shows the written file
        // alone carries every answer the first read needed.
        ScriptedFormsPrompts again;
        auto second = Read(written, again);
        EXPECT_EQ(again.questionsAsked, 0);
        // Both sheets are compared, s = 0 and s = 1.
        for (int s = 0; s < 2; ++s) {
            EXPECT_EQ(Cells(second->sheet(s)), Cells(first->sheet(s))) << s;
        }
        const FormsState& a = first->forms;
        const FormsState& b = second->forms;
        EXPECT_EQ(Words(b.HeaderLines), Words(a.HeaderLines));
        EXPECT_EQ(Words(b.RecordLines), Words(a.RecordLines));
        EXPECT_EQ(Words(b.ClosingCommands), Words(a.ClosingCommands));
        EXPECT_EQ(b.RecordValueEnd, a.RecordValueEnd);
        EXPECT_EQ(b.FixedBlocks, a.FixedBlocks);
        EXPECT_EQ(b.WindowChanges, a.WindowChanges);
        EXPECT_EQ(b.WindowDecreases, a.WindowDecreases);
        EXPECT_EQ(b.ClickFields, a.ClickFields);
        EXPECT_EQ(b.FirstValue, a.FirstValue);
        EXPECT_EQ(b.LastValue, a.LastValue);
        EXPECT_EQ(b.ColumnFields, a.ColumnFields);
        EXPECT_EQ(b.DropListEntries, a.DropListEntries);
        EXPECT_EQ(second->options.userName, first->options.userName);
        EXPECT_EQ(second->options.responsibility, first->options.responsibility);
        // The exit lines were switched off by the exit option on the first write.
        EXPECT_EQ(Words(b.ExitLines), Words(a.ExitLines));
        // The second write must match the first exactly, which holds only because FixedContext
        // pins the clock.
        EXPECT_EQ(Write(*second, again), written);
    }
}

TEST(FormsWriter, LayoutOfThePlaybackFile) {
    ScriptedFormsPrompts prompts;
    // On this fixture, choosing entries 7 and 10 is written back as FIRSTVALUE=8 and LASTVALUE=11,
    // as the check below expects.
    prompts.ChooseEntries(7, 10);
    auto load = Read(test::FixtureLines(u"po_three_lines.frp"_s), prompts);
    // The CRLF in the notes is written as %CRLF% inside the DESC directive.
    load->notes = u"PO batch\r\nMarch"_s;
    const QStringList lines = Write(*load, prompts);
    // Checked before indexing so the fixed positions below exist.
    ASSERT_GT(lines.size(), 15);
    EXPECT_EQ(lines[0], u"# Forms 6.0 Event File"_s);
    EXPECT_TRUE(lines[2].startsWith(u"# Edited using Quorvane V5.5.0.1, 3/4/26 "_s))
        << lines[2].toStdString();
    // Nine directive lines starting at index 3.
    EXPECT_EQ(lines.mid(3, 9), (QStringList{u"##BLOCKS TOOLBAR"_s, u"##DESC=PO batch%CRLF%March"_s,
                                            u"##FIRSTVALUE=8"_s, u"##LASTVALUE=11"_s,
                                            u"##CLICKFIELDS="_s, u"##FONTNAME=Sans Serif"_s,
                                            u"##FONTSIZE=9"_s, u"##WINCHNG "_s, u"##WINDEC "_s}));
    EXPECT_TRUE(lines[12].startsWith(u"##HDRVLDT="_s));
    EXPECT_TRUE(lines[13].startsWith(u"##MAINVLDT="_s));
    EXPECT_EQ(lines[14], u"##DATEPICKER=1"_s);
    // Header values with their directives (height, titles, widths, comments in that order).
    const qsizetype username = lines.indexOf(u"VALUE FNDSCACD SIGNON USERNAME 1 \"operations\""_s);
    ASSERT_GT(username, 0);
    EXPECT_EQ(lines[username + 1], u"##TITLES=username"_s);
    EXPECT_EQ(lines[username + 2], u"##WIDTHS=64"_s);
    EXPECT_TRUE(lines.contains(
        u"USER_EXIT LOV Responsibilities \"Purchasing, Vision Operations (USA)\""_s));
    EXPECT_TRUE(
        lines.contains(u"VALUE POXPOEPO PO_HEADERS COMMENTS 1 \"Office \\\"supplies\\\"\\nQ3\""_s));
    EXPECT_TRUE(lines.contains(u"LOV \"SANTA CLARA\" \"3000 Mission College Blvd\""_s));

    // Rows: the template three times with the row's values and record numbers; the last copy
    // ends with the closing commands instead of the navigation.
    const QStringList rows =
        Between(lines, u"VALUE POXPOEPO PO_LINES ITEM_NUMBER 1 \"CM13139\""_s, u"##KEY Exit"_s);
    // Only the first copy of the template carries the WIDTHS and TITLES directives; later copies
    // repeat just the commands, with record numbers 2 and 3 in place of 1.
    EXPECT_EQ(rows, (QStringList{
                        u"VALUE POXPOEPO PO_LINES ITEM_NUMBER 1 \"CM13139\""_s,
                        u"##WIDTHS=64"_s,
                        u"##TITLES=item number"_s,
                        u"KEY Next_item"_s,
                        u"VALUE POXPOEPO PO_LINES QUANTITY 1 \"10\""_s,
                        u"##WIDTHS=64"_s,
                        u"##TITLES=quantity"_s,
                        u"VALUE POXPOEPO PO_LINES UNIT_PRICE 1 \"25.50\""_s,
                        u"##WIDTHS=64"_s,
                        u"##TITLES=unit price"_s,
                        u"CLICK POXPOEPO PO_LINES TAXABLE_FLAG 1 \"Y\""_s,
                        u"##WIDTHS=64"_s,
                        u"##TITLES=taxable flag"_s,
                        u"KEY Next_record"_s,
                        u"VALUE POXPOEPO PO_LINES ITEM_NUMBER 2 \"CM13140\""_s,
                        u"KEY Next_item"_s,
                        u"VALUE POXPOEPO PO_LINES QUANTITY 2 \"4\""_s,
                        u"VALUE POXPOEPO PO_LINES UNIT_PRICE 2 \"110\""_s,
                        u"CLICK POXPOEPO PO_LINES TAXABLE_FLAG 2 \"N\""_s,
                        u"KEY Next_record"_s,
                        u"VALUE POXPOEPO PO_LINES ITEM_NUMBER 3 \"CM13141\""_s,
                        u"KEY Next_item"_s,
                        u"VALUE POXPOEPO PO_LINES QUANTITY 3 \"1\""_s,
                        u"VALUE POXPOEPO PO_LINES UNIT_PRICE 3 \"8.75\""_s,
                        u"CLICK POXPOEPO PO_LINES TAXABLE_FLAG 3 \"Y\""_s,
                        u"KEY Commit"_s,
                        u"CLICK POXPOEPO TOOLBAR SAVE 1 MOUSE"_s,
                        u"WINDOW POXPOEPO PO_HEADERS CLOSE 2"_s,
                        u"WINDOW FNDSCSGN NAVIGATOR ACTIVATE 1"_s,
                        u"##KEY Exit"_s,
                    }));
}

// Each row opens the distributions window anew: its number goes on from the first row's
// highest, while the lines window keeps its number.
TEST(FormsWriter, RenumbersWindowsAndKeepsFixedBlocks) {
    ScriptedFormsPrompts prompts;
    prompts.ChooseEntries(1, 3);
    auto load = Read(test::FixtureLines(u"po_distributions.frp"_s), prompts);
    // Cells of row 3 are filled, so the written file replays a third row whose delivery location
    // is Boston.
    load->main().SetCells(1, 3, u"CM13150"_s);
    load->main().SetCells(2, 3, u"7"_s);
    load->main().SetCells(3, 3, u"V1- Boston"_s);
    QStringList windows;
    QStringList values;
    for (const QString& line : Write(*load, prompts)) {
        // mid(16) drops "WINDOW POXPOEPO " (7 + 9 characters), keeping the block, action and
        // window number.
        if (line.startsWith(u"WINDOW POXPOEPO")) {
            windows << line.mid(16);
        } else if (line.startsWith(u"VALUE POXPOEPO PO_DISTRIBUTIONS") ||
                   line.startsWith(u"CLICK")) {
            // mid(15) drops "VALUE POXPOEPO " or "CLICK POXPOEPO ", both 15 characters long.
            values << line.mid(15);
        }
    }
    // Worked through: the first row opens distributions as 4, the next rows as 5 and 6, while each
    // return to the lines window stays at 3.
    EXPECT_EQ(windows, (QStringList{u"PO_HEADERS ACTIVATE 2"_s, u"PO_LINES ACTIVATE 3"_s,
                                    u"PO_DISTRIBUTIONS ACTIVATE 4"_s, u"PO_LINES ACTIVATE 3"_s,
                                    u"PO_DISTRIBUTIONS ACTIVATE 5"_s, u"PO_LINES ACTIVATE 3"_s,
                                    u"PO_DISTRIBUTIONS ACTIVATE 6"_s, u"PO_LINES ACTIVATE 3"_s}));
    // The delivery location is recorded as record 1 in every row, because each row's distributions
    // window is new.
    EXPECT_EQ(values,
              (QStringList{u"PO_LINES DISTRIBUTIONS 1"_s,
                           u"PO_DISTRIBUTIONS DELIVER_TO_LOCATION 1 \"V1- New York City\""_s,
                           u"PO_LINES DISTRIBUTIONS 2"_s,
                           u"PO_DISTRIBUTIONS DELIVER_TO_LOCATION 1 \"V1- Chicago\""_s,
                           u"PO_LINES DISTRIBUTIONS 3"_s,
                           u"PO_DISTRIBUTIONS DELIVER_TO_LOCATION 1 \"V1- Boston\""_s}));
}

TEST(FormsWriter, OneRowKeepsItsNavigation) {
    ScriptedFormsPrompts prompts;
    prompts.ChooseEntries(2, 5, {u"HOLD_FLAG.INV_SUM_FOLDER.APXINWKB"_s});
    // Two records of two values each, then a commit and the quit menu.
    const QStringList lines{u"# Forms 6.0 Event File"_s, u"# x"_s,
                            u"VALUE F B X 1 \"a\""_s,    u"VALUE F B Y 1 \"b\""_s,
                            u"KEY Next_record"_s,        u"VALUE F B X 2 \"c\""_s,
                            u"VALUE F B Y 2 \"d\""_s,    u"KEY Commit"_s,
                            u"MENU MAGIC MAGIC QUIT"_s};
    prompts.ChooseEntries(0, 1);
    auto load = Read(lines, prompts);
    // Deleting row 2 leaves a single data row, so the writer emits the template only once.
    load->main().DeleteRows(2, 2);
    ASSERT_EQ(load->main().LastRow(), 1);
    const QStringList written = Write(*load, prompts);
    const qsizetype commit = written.indexOf(u"KEY Commit"_s);
    ASSERT_GT(commit, 0);
    // After the commit, the navigation to the next record is kept but commented with a NewRecord
    // tag, and the quit menu is commented out.
    EXPECT_EQ(written.mid(commit), (QStringList{u"KEY Commit"_s, u"##NewRecord:KEY Next_record"_s,
                                                u"##MENU MAGIC MAGIC QUIT"_s}));
    ScriptedFormsPrompts again;
    auto reread = Read(written, again);
    // Reading back raises no message at all.
    EXPECT_TRUE(again.shown.isEmpty()) << again.ShownTexts().join(u'|').toStdString();
    EXPECT_EQ(reread->forms.RecordLines, load->forms.RecordLines);
    // The commented navigation is not taken as a closing command: only the commit remains.
    EXPECT_EQ(reread->forms.ClosingCommands, QStringList{u"KEY Commit"_s});
}

// The exit through the Navigator is still found after the kept navigation.
TEST(FormsWriter, OneRowKeepsItsExitThroughTheNavigator) {
    ScriptedFormsPrompts prompts;
    prompts.ChooseEntries(7, 10);
    auto load = Read(test::FixtureLines(u"po_three_lines.frp"_s), prompts);
    // Rows 2 and 3 go, leaving one row, so the navigation is kept as a comment before the exit
    // key.
    load->main().DeleteRows(2, 3);
    const QStringList written = Write(*load, prompts);
    EXPECT_EQ(written.mid(written.size() - 3),
              (QStringList{u"WINDOW FNDSCSGN NAVIGATOR ACTIVATE 1"_s,
                           u"##NewRecord:KEY Next_record"_s, u"##KEY Exit"_s}));
    ScriptedFormsPrompts again;
    auto reread = Read(written, again);
    EXPECT_EQ(reread->forms.ExitLines, QStringList{u"##KEY Exit"_s});
    // The reader does not report the recording as incomplete.
    EXPECT_FALSE(again.ShownTexts().join(u'|').contains(u"incomplete"_s));
    EXPECT_EQ(Words(reread->forms.RecordLines), Words(load->forms.RecordLines));
}

TEST(FormsWriter, EmptyClickFieldIsNotReplayed) {
    ScriptedFormsPrompts prompts;
    const QStringList lines{u"# Forms 6.0 Event File"_s, u"##FIRSTVALUE=1"_s,
                            u"##LASTVALUE=2"_s,          u"##CLICKFIELDS=FLAG.B.F"_s,
                            u"VALUE F B X 1 \"a\""_s,    u"CLICK F B FLAG 1"_s,
                            u"KEY Next_record"_s,        u"VALUE F B X 2 \"b\""_s,
                            u"CLICK F B FLAG 2"_s,       u"KEY Commit"_s,
                            u"MENU MAGIC MAGIC QUIT"_s};
    auto load = Read(lines, prompts);
    // Row 0 of column 2 names the click field; each data row holds the word Click.
    EXPECT_EQ(load->main().GetCells(2, 0), u"Click:FLAG"_s);
    EXPECT_EQ(load->main().GetCells(2, 2), u"Click"_s);
    // Clearing row 2's cell makes the writer comment out that row's CLICK command instead of
    // replaying it.
    load->main().SetCells(2, 2, QString());
    const QStringList written = Write(*load, prompts);
    EXPECT_TRUE(written.contains(u"CLICK F B FLAG 1"_s));
    EXPECT_TRUE(written.contains(u"##CLICK F B FLAG 2"_s));
    EXPECT_FALSE(written.contains(u"##CLICK F B FLAG 1"_s));
    // After reading back, the click in row 1 stays and row 2 stays empty.
    auto reread = Read(written, prompts);
    EXPECT_EQ(reread->main().GetCells(2, 1), u"Click"_s);
    EXPECT_EQ(reread->main().GetCells(2, 2), QString());
}

TEST(FormsWriter, ExitLinesFollowTheExitOption) {
    ScriptedFormsPrompts prompts;
    prompts.ChooseEntries(1, 3);
    auto load = Read(test::FixtureLines(u"po_distributions.frp"_s), prompts);
    // With exitApps at its default the quit menu is written commented out; switching it on writes
    // it live.
    EXPECT_EQ(Write(*load, prompts).last(), u"##MENU MAGIC MAGIC QUIT"_s);
    load->options.exitApps = true;
    EXPECT_EQ(Write(*load, prompts).last(), u"MENU MAGIC MAGIC QUIT"_s);
    load->options.exitApps = false;
    // Each script line becomes its own SCRIPT directive after the exit lines, split at the newline
    // and keeping leading spaces.
    load->script = u"  <?php\necho 1;"_s;
    const QStringList lines = Write(*load, prompts);
    EXPECT_EQ(
        lines.mid(lines.size() - 3),
        (QStringList{u"##MENU MAGIC MAGIC QUIT"_s, u"##SCRIPT=  <?php"_s, u"##SCRIPT=echo 1;"_s}));
}

TEST(FormsWriter, ValuesAreEscapedAndReadBack) {
    ScriptedFormsPrompts prompts;
    const QStringList lines{u"# Forms 6.0 Event File"_s, u"##FIRSTVALUE=1"_s,
                            u"##LASTVALUE=1"_s,          u"VALUE F B X 1 \"a\""_s,
                            u"VALUE F B X 2 \"b\""_s,    u"KEY Commit"_s,
                            u"MENU MAGIC MAGIC QUIT"_s};
    auto load = Read(lines, prompts);
    const QString tricky = u"say \"hi\" \\ now\tand\r\nthen"_s;
    load->main().SetCells(1, 2, tricky);
    const QStringList written = Write(*load, prompts);
    // Worked escape: the quote becomes \", the backslash \\, the tab \t and the CRLF pair a single
    // \n.
    EXPECT_TRUE(written.contains(u"VALUE F B X 2 \"say \\\"hi\\\" \\\\ now\\tand\\nthen\""_s))
        << written.join(u'\n').toStdString();
    auto reread = Read(written, prompts);
    // Reading back turns \n into CRLF again, so the cell matches the original text exactly.
    EXPECT_EQ(reread->main().GetCells(1, 2), tricky);
    // Writing the re-read document reproduces the same lines.
    EXPECT_EQ(Write(*reread, prompts), written);
}

TEST(FormsWriter, CommentsOfOneLineGoToTheirColumns) {
    ScriptedFormsPrompts prompts;
    const QStringList lines{u"# Forms 6.0 Event File"_s,
                            u"##FIRSTVALUE=1"_s,
                            u"##LASTVALUE=2"_s,
                            u"USER_EXIT TABLE ROW 3 \"01\" Company \"110\" Dept"_s,
                            u"KEY Next_record"_s,
                            u"USER_EXIT TABLE ROW 3 \"02\" Company \"120\" Dept"_s,
                            u"KEY Commit"_s,
                            u"MENU MAGIC MAGIC QUIT"_s};
    auto load = Read(lines, prompts);
    // The comments sit on columns 1 and 2 of row 2; the second spans two lines.
    load->main().SetComment(1, 2, u"first"_s);
    load->main().SetComment(2, 2, u"two\r\nlines"_s);
    const QStringList written = Write(*load, prompts);
    const qsizetype row2 = written.indexOf(u"USER_EXIT TABLE ROW 3 \"02\" Company \"120\" Dept"_s);
    ASSERT_GT(row2, 0);
    // Both comments go into one COMMENTS directive after the row's line, joined by a tab, with
    // CRLF written as %CRLF%.
    EXPECT_EQ(written[row2 + 1], u"##COMMENTS=first\ttwo%CRLF%lines"_s);
    auto reread = Read(written, prompts);
    EXPECT_EQ(reread->main().GetComment(1, 2), u"first"_s);
    EXPECT_EQ(reread->main().GetComment(2, 2), u"two\r\nlines"_s);
    // Row 1 had no comment and gets none on reading back.
    EXPECT_EQ(reread->main().GetComment(1, 1), QString());
}

TEST(FormsWriter, ShortListOfValuesIsPaddedAndReported) {
    ScriptedFormsPrompts prompts;
    prompts.ChooseEntries(7, 10);
    auto load = Read(test::FixtureLines(u"po_three_lines.frp"_s), prompts);
    // The list of values cell gets only one quoted value where the template line carries two.
    load->header().SetCells(5, 1, u"\"SAN JOSE\""_s);
    const QStringList written = Write(*load, prompts);
    // The missing value is padded with an empty quoted string in the output.
    EXPECT_TRUE(written.contains(u"LOV \"SAN JOSE\" \"\""_s));
    // The padding is also written back into the header sheet's cell.
    EXPECT_EQ(load->header().GetCells(5, 1), u"\"SAN JOSE\" \"\""_s);
    // Exactly one message is shown for the short list.
    ASSERT_EQ(prompts.shown.size(), 1);
    EXPECT_TRUE(prompts.shown[0].text.startsWith(
        u"One or more list of values did not contain enough values.\n"_s));
}

TEST(FormsWriter, BrokenRulesAreConfirmed) {
    ScriptedFormsPrompts prompts;
    prompts.ChooseEntries(7, 10);
    auto load = Read(test::FixtureLines(u"po_three_lines.frp"_s), prompts);
    // Making column 2 numeric turns the text "four" into a broken validation rule.
    load->main().SetDataType(2, DataTypeCode::Numeric);
    load->main().SetCells(2, 2, u"four"_s);
    ASSERT_GT(load->main().InvalidCells(), 0);
    // Refusing the confirmation cancels the write and yields no lines.
    prompts.confirmAnswer = false;
    const PlaybackText refused = WriteFormsPlayback(*load, prompts, FixedContext());
    EXPECT_TRUE(refused.cancelled);
    EXPECT_TRUE(refused.lines.isEmpty());
    ASSERT_EQ(prompts.confirmed.size(), 1);
    EXPECT_EQ(prompts.confirmed[0].text,
              u"Some data validation rules are broken. Do you wish to continue?"_s);
    // An automatic run writes without asking, so the count of confirmations stays at 1.
    PlaybackWriteContext automatic = FixedContext();
    automatic.automaticRun = true;
    EXPECT_FALSE(WriteFormsPlayback(*load, prompts, automatic).lines.isEmpty());
    EXPECT_EQ(prompts.confirmed.size(), 1);
}

TEST(FormsWriter, SavesInTheCharacterSet) {
    struct Case {
        QString charSet;
        bool warned;
    } const cases[] = {{u"WE8MSWIN1252"_s, true}, {u"AL32UTF8"_s, false}};
    for (const auto& c : cases) {
        ScriptedFormsPrompts prompts;
        prompts.ChooseEntries(7, 10);
        auto load = Read(test::FixtureLines(u"po_three_lines.frp"_s), prompts);
        load->options.charSet = c.charSet;
        load->main().SetCells(1, 1, u"caf\u00E9 \u0175"_s); // w with circumflex: not in 1252
        const QString folder = test::MakeTempFolder(u"save"_s);
        const SaveOutcome saved =
            SaveFormsFile(*load, folder + u"/orders"_s, prompts, FixedContext());
        ASSERT_TRUE(saved.saved);
        // The file extension is appended to the given path, and the document's current file is set
        // to it.
        EXPECT_EQ(saved.path, folder + u"/orders.frp"_s);
        EXPECT_EQ(load->currentFile, saved.path);
        EXPECT_EQ(prompts.shown.contains(CharacterSetWarning()), c.warned)
            << c.charSet.toStdString();
        QFile file(saved.path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        EXPECT_TRUE(bytes.startsWith("# Forms 6.0 Event File\r\n")); // no byte-order mark
        // Lines end with CRLF, including the last.
        EXPECT_TRUE(bytes.endsWith("\r\n"));
        const QByteArray cafe =
            c.charSet == u"AL32UTF8" ? QByteArray("caf\xC3\xA9 \xC5\xB5") : QByteArray("caf\xE9 ?");
        EXPECT_TRUE(bytes.contains(cafe)) << c.charSet.toStdString();
    }
}

} // namespace
} // namespace qv
