// Small recordings read, written, read and written again: every value and event stays in its
// place, and the second file is the first one (but for the time on the "Edited using" line).
#include "FormsTestSupport.h"
#include "core/CellEscapes.h"
#include "forms/FormsReader.h"
#include "forms/FormsWriter.h"
#include "forms/RecordedText.h"
#include "grid/ValidationRule.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace qv {
namespace {

using test::ScriptedFormsPrompts;

// Fixes the date and a US-English locale so written files differ only by the time passed in, which
// shows on the "Edited using" line.
PlaybackWriteContext At(QTime time) {
    PlaybackWriteContext context;
    context.now = QDateTime(QDate(2026, 3, 4), time);
    context.locale = QLocale(QLocale::English, QLocale::UnitedStates);
    return context;
}

// What a read leaves in a sheet: titles, cells, comments (any line break as the file writes it)
// and row heights.
QStringList SheetContent(const SheetModel& sheet) {
    // Each row adds a "height n" entry and then one "cell | comment" entry per column, rows 0
    // through LastRow. Comparing these lists checks titles, values, comments and heights at once.
    QStringList content;
    for (int r = 0; r <= sheet.LastRow(); ++r) {
        content << u"height "_s + QString::number(sheet.RowHeights(r));
        for (int c = 1; c <= sheet.LastCol(); ++c) {
            content << sheet.GetCells(c, r) + u" | "_s + EscapeLineBreaks(sheet.GetComment(c, r));
        }
    }
    return content;
}

// Whether `expected` stand in `lines` in this order (other lines may stand between them).
::testing::AssertionResult InOrder(const QStringList& lines, const QStringList& expected) {
    // Each search starts one past the previous match, so an expected line listed twice needs two
    // separate occurrences, as the repeated "\" lines in the backslash cases rely on.
    qsizetype at = 0;
    for (const QString& line : expected) {
        const qsizetype found = lines.indexOf(line, at);
        if (found < 0) {
            return ::testing::AssertionFailure()
                   << "missing or out of order: [" << line.toStdString() << "] in\n"
                   << lines.join(u'\n').toStdString();
        }
        at = found + 1;
    }
    return ::testing::AssertionSuccess();
}

// %1 and %2 become the ##FIRSTVALUE and ##LASTVALUE bounds, so a read of any case asks no section
// question: arg(1).arg(2), for example, makes the section span values 1 to 2.
const QString kPlaybackHead = u"# Forms 6.0 Event File\n# \n##FIRSTVALUE=%1\n##LASTVALUE=%2\n"_s;

struct FaultCase {
    const char* what;
    QString recording;
    // edit and read may be empty; CheckRoundTrip calls them only when set.
    std::function<void(LoadDocument&)> edit;       // a change before the first write
    QStringList written;                           // lines of the first write, in this order
    QStringList absent;                            // lines it must not hold
    std::function<void(const LoadDocument&)> read; // checks on the file read back
};

// Reads the recording, makes the change, writes; reads that file and writes it again.
void CheckRoundTrip(const FaultCase& c) {
    ScriptedFormsPrompts prompts;
    auto first = test::NewFormsLoad();
    const auto failure = ReadFormsRecording(*first, SplitTextLines(c.recording), prompts,
                                            test::FreshDropLists(u"faults"_s));
    ASSERT_FALSE(failure) << failure->text.toStdString();
    // Every case must have its closing commands found; otherwise the written record layout would
    // not be the one the case describes.
    EXPECT_FALSE(prompts.ShownTexts().contains(u"Failed to identify the closing commands."_s));
    if (c.edit) {
        c.edit(*first);
    }
    // The first write happens at 10:20:30, the rewrite below at 23:59:58, so the two differ at
    // least on the time.
    const PlaybackText written = WriteFormsPlayback(*first, prompts, At(QTime(10, 20, 30)));
    // A malformed write means some line could not take the cells' values.
    ASSERT_FALSE(written.malformed);
    EXPECT_TRUE(InOrder(written.lines, c.written));
    for (const QString& line : c.absent) {
        EXPECT_FALSE(written.lines.contains(line)) << line.toStdString();
    }

    ScriptedFormsPrompts again;
    auto second = test::NewFormsLoad();
    ASSERT_FALSE(
        ReadFormsRecording(*second, written.lines, again, test::FreshDropLists(u"faults"_s)));
    // The written file carries its own section directives, so the second read must not ask
    // anything.
    EXPECT_EQ(again.questionsAsked, 0);
    // Sheets 0 and 1 are compared whole, which covers every value, title, comment and row height
    // the first load held.
    for (int s = 0; s < 2; ++s) {
        EXPECT_EQ(SheetContent(second->sheet(s)), SheetContent(first->sheet(s))) << s;
    }
    if (c.read) {
        c.read(*second);
    }
    // Written again later: the same file but for the time.
    QStringList rewritten = WriteFormsPlayback(*second, again, At(QTime(23, 59, 58))).lines;
    ASSERT_EQ(rewritten.size(), written.lines.size());
    // lines[2] is the "Edited using" line. It must differ because of the time, and once copied
    // over, the rest must match line for line.
    EXPECT_NE(rewritten[2], written.lines[2]);
    rewritten[2] = written.lines[2];
    EXPECT_EQ(rewritten, written.lines);
}

TEST(FormsRoundTrip, EveryValueAndEventKeepsItsPlace) {
    const QString head11 = kPlaybackHead.arg(1).arg(1);
    const FaultCase cases[] = {
        {"a description and a comment with bare line feeds",
         head11 + u"VALUE F B ITEM 1 \"a\"\nKEY Next_record\nVALUE F B ITEM 2 \"b\"\n"
                  u"KEY Commit\nMENU MAGIC MAGIC QUIT"_s,
         [](LoadDocument& load) {
             // A bare line feed and a paragraph separator are both written as %CRLF% and read back
             // as CR LF. The "KEY Exit" text never becomes a line of its own, as the absent list
             // checks.
             load.notes = u"line one\nline two\u2029KEY Exit"_s;
             load.main().SetComment(1, 2, u"first\nKEY Commit"_s);
         },
         {u"##DESC=line one%CRLF%line two%CRLF%KEY Exit"_s, u"VALUE F B ITEM 2 \"b\""_s,
          u"##COMMENTS=first%CRLF%KEY Commit"_s, u"KEY Commit"_s, u"##MENU MAGIC MAGIC QUIT"_s},
         {u"line two"_s, u"KEY Exit"_s},
         [](const LoadDocument& load) {
             EXPECT_EQ(load.notes, u"line one\r\nline two\r\nKEY Exit"_s);
             EXPECT_EQ(load.main().GetComment(1, 2), u"first\r\nKEY Commit"_s);
         }},
        {"a header click without a value",
         kPlaybackHead.arg(4).arg(4) +
             u"##CLICKFIELDS=FLAG.H.F\nWINDOW F MAIN ACTIVATE 1\n##CLICK F H FLAG 1\n"
             u"CLICK F H LIST_ITEM 1 \"Value one\"\nVALUE F H NAME 1 \"n\"\n"
             u"VALUE F B ITEM 1 \"a\"\nKEY Next_record\nVALUE F B ITEM 2 \"b\"\nKEY Commit\n"
             u"MENU MAGIC MAGIC QUIT"_s,
         {},
         {u"##CLICK F H FLAG 1"_s, u"CLICK F H LIST_ITEM 1 \"Value one\""_s,
          u"VALUE F H NAME 1 \"n\""_s, u"VALUE F B ITEM 1 \"a\""_s},
         {u"CLICK F H LIST_ITEM 1 \"\""_s},
         [](const LoadDocument& load) {
             // The list-item click keeps its recorded value in header column 2 instead of being
             // written with an empty one.
             EXPECT_EQ(load.header().GetCells(2, 1), u"Value one"_s);
             EXPECT_EQ(load.header().GetCells(3, 1), u"n"_s);
         }},
        {"a header click field filled in",
         kPlaybackHead.arg(2).arg(2) +
             u"##CLICKFIELDS=FLAG.H.F\n##CLICK F H FLAG 1\nVALUE F B ITEM 1 \"a\"\n"
             u"KEY Next_record\nVALUE F B ITEM 2 \"b\"\nKEY Commit\nMENU MAGIC MAGIC QUIT"_s,
         [](LoadDocument& load) { load.header().SetCells(1, 1, u"Click"_s); },
         {u"CLICK F H FLAG 1"_s, u"VALUE F B ITEM 1 \"a\""_s},
         {u"##CLICK F H FLAG 1"_s},
         {}},
        {"a table row and a list of values without values",
         kPlaybackHead.arg(1).arg(3) +
             u"USER_EXIT TABLE ROW 3\nUSER_EXIT LOV Supplier\nLOVX \"q\"\nKEY Next_record\n"
             u"USER_EXIT TABLE ROW 3\nUSER_EXIT LOV Supplier\nLOVX \"r\"\nKEY Commit\n"
             u"MENU MAGIC MAGIC QUIT"_s,
         {},
         {u"USER_EXIT TABLE ROW 3"_s, u"USER_EXIT LOV Supplier"_s, u"LOVX \"q\""_s,
          u"USER_EXIT TABLE ROW 3"_s, u"USER_EXIT LOV Supplier"_s, u"LOVX \"r\""_s,
          u"KEY Commit"_s},
         {u"LOVX \"\""_s, u"USER_EXIT LOV Supplier \"\""_s},
         {}},
        {"values typed where none was recorded",
         kPlaybackHead.arg(1).arg(3) +
             u"USER_EXIT TABLE ROW 3\nUSER_EXIT LOV Supplier\nLOV\nKEY Next_record\n"
             u"USER_EXIT TABLE ROW 3\nUSER_EXIT LOV Supplier\nLOV\nKEY Commit\n"
             u"MENU MAGIC MAGIC QUIT"_s,
         [](LoadDocument& load) {
             // Each cell gets "v" plus 10 × row + column: row 2, column 3 gives v23. The table row
             // line takes one typed value and an empty second one.
             for (int r = 1; r <= 2; ++r) {
                 for (int c = 1; c <= 3; ++c) {
                     load.main().SetCells(c, r, u"v"_s + QString::number(10 * r + c));
                 }
             }
         },
         {u"USER_EXIT TABLE ROW 3 \"v11\" \"\""_s, u"USER_EXIT LOV Supplier \"v12\""_s,
          u"LOV \"v13\""_s, u"USER_EXIT TABLE ROW 3 \"v21\" \"\""_s,
          u"USER_EXIT LOV Supplier \"v22\""_s, u"LOV \"v23\""_s, u"KEY Commit"_s},
         {},
         {}},
        {"words after the value of a VALUE line",
         kPlaybackHead.arg(3).arg(3) + uR"(VALUE F H G 1 "abc\\" tail
VALUE F H K 1 "x" 
VALUE F B ITEM 1 "a" "b c" 
KEY Next_record
VALUE F B ITEM 2 "d" "b c" 
KEY Commit
MENU MAGIC MAGIC QUIT)"_s,
         {},
         {uR"(VALUE F H G 1 "abc\\" tail)"_s, uR"(VALUE F H K 1 "x" )"_s,
          uR"(VALUE F B ITEM 1 "a" "b c" )"_s, uR"(VALUE F B ITEM 2 "d" "b c" )"_s},
         {},
         [](const LoadDocument& load) {
             // The file's doubled backslash reads as one backslash in the cell, and the word after
             // the closing quote is written back unchanged.
             EXPECT_EQ(load.header().GetCells(1, 1), u"abc\\"_s);
         }},
        {"window numbers of a one-row file given more rows",
         head11 + u"##WINCHNG \n##WINDEC \nWINDOW F MAIN ACTIVATE 1\nVALUE F B ITEM 1 \"a\"\n"
                  u"KEY Next_item\nKEY Commit\nWINDOW F CONFIRM ACTIVATE 2\n"
                  u"##NewRecord:KEY Next_record\n##NewRecord:WINDOW F MAIN ACTIVATE 2\n"
                  u"##NewRecord:WINDOW F CONFIRM ACTIVATE 3\nMENU MAGIC MAGIC QUIT"_s,
         [](LoadDocument& load) {
             // Adding a second row makes the writer emit the ##NewRecord navigation between
             // records, with window numbers 2 and 3, while the last record's CONFIRM window keeps
             // 2.
             load.main().SetCells(1, 2, u"b"_s);
             load.main().SetLastRow(2);
         },
         {u"##WINCHNG "_s, u"##WINDEC "_s, u"VALUE F B ITEM 1 \"a\""_s, u"KEY Next_record"_s,
          u"WINDOW F MAIN ACTIVATE 2"_s, u"WINDOW F CONFIRM ACTIVATE 3"_s,
          u"VALUE F B ITEM 2 \"b\""_s, u"KEY Next_item"_s, u"KEY Commit"_s,
          u"WINDOW F CONFIRM ACTIVATE 2"_s},
         {u"WINDOW F CONFIRM ACTIVATE 4"_s, u"##WINCHNG 3=1"_s},
         {}},
        {"window numbering computed for a one-row template",
         u"# Forms 6.0 Event File\n# \n##FIRSTVALUE=1\n##LASTVALUE=1\n"
         u"WINDOW F MAIN ACTIVATE 1\nVALUE F B ITEM 1 \"a\"\nKEY Commit\n"
         u"WINDOW F CONFIRM ACTIVATE 2\n##NewRecord:KEY Next_record\n"
         u"##NewRecord:KEY Next_item\n##NewRecord:WINDOW F MAIN ACTIVATE 2\n"
         u"MENU MAGIC MAGIC QUIT"_s,
         {},
         {u"##WINCHNG 3=1"_s, u"VALUE F B ITEM 1 \"a\""_s, u"KEY Commit"_s,
          u"WINDOW F CONFIRM ACTIVATE 2"_s, u"##NewRecord:KEY Next_record"_s,
          u"##NewRecord:KEY Next_item"_s, u"##NewRecord:WINDOW F MAIN ACTIVATE 2"_s},
         {u"##WINCHNG 2=1"_s},
         {}},
        {"a one-row file with one value line",
         head11 + u"##WINCHNG \n##WINDEC \nVALUE F B ITEM 1 \"a\"\nKEY Commit\n"
                  u"##NewRecord:KEY Next_record\nMENU MAGIC MAGIC QUIT"_s,
         {},
         {u"VALUE F B ITEM 1 \"a\""_s, u"KEY Commit"_s, u"##NewRecord:KEY Next_record"_s},
         {},
         [](const LoadDocument& load) {
             // A single record has only KEY Commit as its closing command, and the ##NewRecord
             // navigation is kept apart from it.
             EXPECT_EQ(load.forms.ClosingCommands.size(), 1);
         }},
        {"an escaped quote at the end of the line",
         kPlaybackHead.arg(2).arg(2) + uR"(VALUE F H D 1 "a\xb\"
VALUE F B ITEM 1 "q\"
KEY Next_record
VALUE F B ITEM 2 "r"
KEY Commit
MENU MAGIC MAGIC QUIT)"_s,
         {},
         {uR"(VALUE F H D 1 "a\\xb\"")"_s, uR"(VALUE F B ITEM 1 "q\"")"_s},
         {},
         [](const LoadDocument& load) {
             // The escaped quote reads as a quote, while the backslash before x stays and is
             // written back doubled.
             EXPECT_EQ(load.header().GetCells(1, 1), u"a\\xb\""_s);
             EXPECT_EQ(load.main().GetCells(1, 1), u"q\""_s);
         }},
        {"window decreases without window changes",
         u"# Forms 6.0 Event File\n# \nWINDOW F MAIN ACTIVATE 2\n##FIRSTVALUE=1\n"
         u"##LASTVALUE=1\nVALUE F B ITEM 1 \"a\"\nWINDOW F MAIN ACTIVATE 1\nKEY Next_record\n"
         u"VALUE F B ITEM 2 \"b\"\nWINDOW F MAIN ACTIVATE 1\nKEY Commit\nMENU MAGIC MAGIC QUIT"_s,
         {},
         {u"##WINCHNG "_s, u"##WINDEC 1"_s},
         {u"##WINDEC 1 1"_s},
         {}},
        {"a flexfield update without its value word",
         kPlaybackHead.arg(3).arg(3) +
             u"USER_EXIT FLEX UPDATE ACCT x\nUSER_EXIT FLEX UPDATE DEPT\n"
             u"VALUE F B ITEM 1 \"a\"\nKEY Next_record\nVALUE F B ITEM 2 \"b\"\nKEY Commit\n"
             u"MENU MAGIC MAGIC QUIT"_s,
         [](LoadDocument& load) { load.header().SetCells(2, 1, u"110"_s); },
         {u"USER_EXIT FLEX UPDATE ACCT x"_s, u"USER_EXIT FLEX UPDATE DEPT \"\" \"110\""_s},
         {},
         [](const LoadDocument& load) {
             // The update line without its value word gets an empty quoted word and then the typed
             // value.
             EXPECT_EQ(load.header().GetCells(2, 1), u"110"_s);
         }},
        {"the header row height on a line of two values",
         kPlaybackHead.arg(3).arg(3) +
             u"USER_EXIT TABLE ROW 3 \"01\" Company \"110\" Department\n"
             u"VALUE F B ITEM 1 \"a\"\nKEY Next_record\nVALUE F B ITEM 2 \"b\"\nKEY Commit\n"
             u"MENU MAGIC MAGIC QUIT"_s,
         [](LoadDocument& load) { load.header().SetRowHeights(1, 40); },
         {u"USER_EXIT TABLE ROW 3 \"01\" Company \"110\" Department"_s, u"##HEIGHT=40"_s},
         {},
         [](const LoadDocument& load) {
             // A header row height set on a line that carries two values is written as ##HEIGHT
             // after that line and read back onto the same row.
             EXPECT_EQ(load.header().RowHeights(1), 40);
         }},
        {"empty first and last script lines",
         head11 + u"VALUE F B ITEM 1 \"a\"\nKEY Next_record\nVALUE F B ITEM 2 \"b\"\n"
                  u"KEY Commit\nMENU MAGIC MAGIC QUIT\n##SCRIPT=\n##SCRIPT=<?php\n"
                  u"##SCRIPT=echo 1;\n##SCRIPT="_s,
         {},
         {u"##MENU MAGIC MAGIC QUIT"_s, u"##SCRIPT="_s, u"##SCRIPT=<?php"_s, u"##SCRIPT=echo 1;"_s,
          u"##SCRIPT="_s},
         {},
         [](const LoadDocument& load) {
             // Empty first and last ##SCRIPT lines survive as a leading and a trailing line feed.
             EXPECT_EQ(load.script, u"\n<?php\necho 1;\n"_s);
         }},
        {"a record number below 1",
         head11 + u"VALUE F B ITEM 0 \"a\"\nKEY Next_record\nVALUE F B ITEM 0 \"b\"\n"
                  u"KEY Commit\nMENU MAGIC MAGIC QUIT"_s,
         {},
         {u"##BLOCKS B"_s, u"VALUE F B ITEM 0 \"a\""_s, u"VALUE F B ITEM 0 \"b\""_s},
         {u"VALUE F B ITEM 1 \"b\""_s},
         {}},
        {"empty values under empty titles",
         kPlaybackHead.arg(1).arg(2) + u"USER_EXIT TABLE ROW     \nKEY Commit"_s,
         {},
         {u"USER_EXIT TABLE ROW  \"\"  \"\" "_s, u"##TITLES=\t"_s, u"KEY Commit"_s},
         {},
         [](const LoadDocument& load) {
             // A table row of blanks still gives two columns, written with empty values and an
             // empty ##TITLES entry for each.
             EXPECT_EQ(load.main().LastCol(), 2);
         }},
        {"a tab in a title and in a comment",
         kPlaybackHead.arg(1).arg(2) +
             u"USER_EXIT LOV \t\nVALUE F B ITEM 1 \"a\"\nKEY Next_record\nUSER_EXIT LOV \t\n"
             u"VALUE F B ITEM 2 \"b\"\nKEY Commit\nMENU MAGIC MAGIC QUIT"_s,
         [](LoadDocument& load) { load.main().SetComment(1, 2, u"a\tb"_s); },
         {u"##TITLES=%TB% Flexfield"_s, u"##COMMENTS=a%TB%b"_s},
         {},
         [](const LoadDocument& load) {
             // A tab in a title or comment is written as %TB%. The LOV title reads back as the tab
             // followed by " Flexfield".
             EXPECT_EQ(load.main().GetCells(1, 0), u"\t Flexfield"_s);
             EXPECT_EQ(load.main().GetComment(1, 2), u"a\tb"_s);
         }},
        {"recorded quoting of words that take no value",
         kPlaybackHead.arg(2).arg(2) +
             u"USER_EXIT TABLE ROW 3 \"01\" Company \"110\"\nVALUE F B ITEM 1 \"a\"\n"
             u"CLICK F B \"CHECK\" 1 \"MOUSE\"\nKEY Next_record\nVALUE F B ITEM 2 \"b\"\n"
             u"CLICK F B \"CHECK\" 2 \"MOUSE\"\nKEY Commit\nMENU MAGIC MAGIC QUIT"_s,
         {},
         {u"USER_EXIT TABLE ROW 3 \"01\" Company \"110\""_s, u"VALUE F B ITEM 1 \"a\""_s,
          u"CLICK F B \"CHECK\" 1 \"MOUSE\""_s, u"VALUE F B ITEM 2 \"b\""_s,
          u"CLICK F B \"CHECK\" 2 \"MOUSE\""_s},
         {},
         {}},
        {"texts that end with a backslash",
         kPlaybackHead.arg(1).arg(1) +
             u"KEY Next_item\\\n\\\nVALUE F B \\ 1 \"a\"\nKEY Next_record\nVALUE F B \\ 2 \"b\"\n"
             u"KEY Commit\nMENU MAGIC MAGIC QUIT"_s,
         [](LoadDocument& load) {
             load.notes = u"C:\\dir\\"_s;
             load.options.fontName = u"Sans\\"_s;
             load.main().SetComment(1, 2, u"see C:\\"_s);
             load.script = u"<?php\n// C:\\\necho 1;"_s;
         },
         {u"##DESC=C:\\dir\\"_s, u"\\"_s, u"##FONTNAME=Sans\\"_s, u"\\"_s, u"KEY Next_item\\"_s,
          u"\\"_s, u"VALUE F B \\ 1 \"a\""_s, u"##TITLES=\\"_s, u"\\"_s, u"##COMMENTS=see C:\\"_s,
          u"\\"_s, u"##SCRIPT=// C:\\"_s, u"\\"_s, u"##SCRIPT=echo 1;"_s},
         {},
         [](const LoadDocument& load) {
             EXPECT_EQ(load.notes, u"C:\\dir\\"_s);
             EXPECT_EQ(load.options.fontName, u"Sans\\"_s);
             EXPECT_EQ(load.main().GetCells(1, 0), u"\\"_s);
             EXPECT_EQ(load.script, u"<?php\n// C:\\\necho 1;"_s);
             EXPECT_EQ(load.forms.HeaderLines.value(2), u"KEY Next_item\\"_s);
         }},
        {"titles and comments that begin with a quote or are a star",
         kPlaybackHead.arg(1).arg(2) +
             u"USER_EXIT TABLE ROW 3 \"01\" Company \"110\" Department\nKEY Next_record\n"
             u"USER_EXIT TABLE ROW 3 \"02\" Company \"120\" Department\nKEY Commit\n"
             u"MENU MAGIC MAGIC QUIT"_s,
         [](LoadDocument& load) {
             // A comment of "*" is written in quotes so it is not read as "no comment". A leading
             // quote is doubled inside the added quotes, and an empty title is written as "".
             load.main().SetCells(1, 0, u"\"Qty"_s);
             load.main().SetCells(2, 0, QString());
             load.main().SetComment(1, 1, u"*"_s);
             load.main().SetComment(2, 1, u"\"quoted\" note"_s);
             load.main().SetComment(1, 2, u"\"*"_s);
         },
         {u"##COMMENTS=\"*\"\t\"\"quoted\" note\""_s, u"##TITLES=\"\"Qty\"\t\"\""_s,
          u"##COMMENTS=\"\"*\"\t*"_s},
         {},
         [](const LoadDocument& load) {
             EXPECT_EQ(load.main().GetCells(1, 0), u"\"Qty"_s);
             EXPECT_EQ(load.main().GetComment(1, 1), u"*"_s);
             EXPECT_EQ(load.main().GetComment(2, 1), u"\"quoted\" note"_s);
             EXPECT_EQ(load.main().GetComment(1, 2), u"\"*"_s);
             EXPECT_EQ(load.main().GetComment(2, 2), QString());
         }},
        {"validation texts with a line break and a final backslash",
         kPlaybackHead.arg(1).arg(2) +
             u"USER_EXIT TABLE ROW 3 \"01\" Company \"110\" Department\nKEY Next_record\n"
             u"USER_EXIT TABLE ROW 3 \"02\" Company \"120\" Department\nKEY Commit\n"
             u"MENU MAGIC MAGIC QUIT"_s,
         [](LoadDocument& load) {
             // The CR LF is written as %CR%%LF% and the tab as %TB%. The text ends in a backslash,
             // so a lone "\" line follows it: the reader drops the trailing backslash and appends
             // that next line, which puts the backslash back.
             ValidationRule rule;
             rule.Min = u"0\r\nKEY Exit"_s;
             rule.Max = u"9\t9\\"_s;
             load.main().SetValidationRule(2, rule);
         },
         {u"##MAINVLDT=0\u001F0\u001F0\u001F0\u001F\u001F\u001E0\u001F0\u001F0\u001F0\u001F"
          u"0%CR%%LF%KEY Exit\u001F9%TB%9\\"_s,
          u"\\"_s},
         {u"KEY Exit"_s},
         [](const LoadDocument& load) {
             EXPECT_EQ(load.main().GetValidationRule(2).Min, u"0\r\nKEY Exit"_s);
             EXPECT_EQ(load.main().GetValidationRule(2).Max, u"9\t9\\"_s);
         }},
        // Found by the fuzz target: the toolbar click, copied into the second row as recorded,
        // made the second read take its block for a fixed one.
        {"a toolbar click inside the record",
         kPlaybackHead.arg(1).arg(2) +
             u"VALUE F B ITEM 1 \"a\"\nCLICK F TOOLBAR SAVE 1 MOUSE\nVALUE F B QTY 1 \"1\"\n"
             u"KEY Next_record\nVALUE F B ITEM 2 \"b\"\nVALUE F B QTY 2 \"2\"\nKEY Commit\n"
             u"MENU MAGIC MAGIC QUIT"_s,
         {},
         {u"##BLOCKS "_s, u"VALUE F B ITEM 2 \"b\""_s, u"CLICK F TOOLBAR SAVE 1 MOUSE"_s,
          u"VALUE F B QTY 2 \"2\""_s},
         {u"##BLOCKS TOOLBAR"_s},
         {}},
        // Found by the fuzz target: the password option, written in upper case, no longer held
        // the words that had kept the line out of the header values, so every later header value
        // moved one line up.
        {"a header value that holds the words of the responsibility list",
         kPlaybackHead.arg(3).arg(3) +
             u"VALUE F SIGNON PASSWORD 1 \"x USER_EXIT LOV Responsibilities y\"\n"
             u"VALUE F H NAME 1 \"n\"\nVALUE F B ITEM 1 \"a\"\nKEY Next_record\n"
             u"VALUE F B ITEM 2 \"b\"\nKEY Commit\nMENU MAGIC MAGIC QUIT"_s,
         {},
         {u"VALUE F SIGNON PASSWORD 1 \"x USER_EXIT LOV Responsibilities y\""_s,
          u"VALUE F H NAME 1 \"n\""_s, u"VALUE F B ITEM 1 \"a\""_s},
         {},
         [](const LoadDocument& load) {
             // The password value stays in header column 1 even though its text contains the words
             // of the responsibility-list line, and the name stays in column 2.
             EXPECT_EQ(load.header().GetCells(1, 1), u"x USER_EXIT LOV Responsibilities y"_s);
             EXPECT_EQ(load.header().GetCells(2, 1), u"n"_s);
         }},
        // Found by the fuzz target: a click field's key with a blank became two keys, and the
        // click no value, so every later header value moved one column.
        {"block names and click fields that are empty or hold a blank",
         u"# Forms 6.0 Event File\n# \n##FIRSTVALUE=2\n##LASTVALUE=3\n"
         u"##CLICKFIELDS=\"Office Depot.H.F\"\nCLICK F H \"Office Depot\" 1\n"
         u"VALUE F \"B X\" ITEM 2 \"a\"\nVALUE F  QTY 2 \"1\"\nKEY Next_record\n"
         u"VALUE F \"B X\" ITEM 2 \"b\"\nVALUE F  QTY 2 \"2\"\nKEY Commit\n"
         u"MENU MAGIC MAGIC QUIT"_s,
         {},
         {u"##BLOCKS \"B X\" \"\""_s, u"##CLICKFIELDS=\"Office Depot.H.F\""_s,
          u"CLICK F H \"Office Depot\" 1"_s, u"VALUE F \"B X\" ITEM 2 \"b\""_s,
          u"VALUE F  QTY 2 \"2\""_s},
         {},
         [](const LoadDocument& load) {
             // A block name with a blank and an empty one both become fixed blocks, and the click
             // field whose key holds a blank still fills one cell.
             EXPECT_EQ(load.forms.FixedBlocks, (QStringList{u"B X"_s, QString()}));
             EXPECT_EQ(load.header().GetCells(1, 1), u"Click"_s);
         }},
        // Found by the fuzz target: the directives written after the value line stood between
        // it and "KEY Exit", which was then no longer taken for the exit and was dropped.
        {"an exit after a value line that names the Navigator",
         kPlaybackHead.arg(1).arg(2) +
             u"VALUE F B A 1 \"x\"\nVALUE F B ITEM 1 \"WINDOW FNDSCSGN NAVIGATOR\"\nKEY Exit"_s,
         {},
         {u"VALUE F B ITEM 1 \"WINDOW FNDSCSGN NAVIGATOR\""_s, u"##TITLES=item"_s, u"##KEY Exit"_s},
         {},
         [](const LoadDocument& load) {
             // The exit is written commented as "##KEY Exit" and read back as the exit line in
             // that form.
             EXPECT_EQ(load.forms.ExitLines, QStringList{u"##KEY Exit"_s});
         }},
        // Found by the fuzz target: a choice that ended in a backslash took the quote put around
        // it for an escaped one, and a choice in quotes of its own lost them on the next save.
        {"choices that end in a backslash or stand in quotes of their own",
         kPlaybackHead.arg(2).arg(2) + uR"(LOV x\ "\"q\""
VALUE F B ITEM 1 "a"
KEY Next_record
VALUE F B ITEM 2 "b"
KEY Commit
MENU MAGIC MAGIC QUIT)"_s,
         {},
         {uR"(LOV "x\\" "\"q\"")"_s},
         {},
         [](const LoadDocument& load) {
             // The cell shows the LOV line's two words, each in quotes with its own inner quotes
             // doubled, and the trailing backslash of the first word is kept.
             EXPECT_EQ(load.header().GetCells(1, 1), uR"("x\" ""q"")"_s);
         }},
        // Found by the fuzz target: the navigation of a one-row file, written after closing
        // commands that end at the Navigator, held a "KEY Exit" that the next read took for the
        // exit, and the navigation was written twice on the next save.
        {"a one-row file whose navigation holds KEY Exit",
         kPlaybackHead.arg(1).arg(1) +
             u"VALUE F B ITEM 1 \"a\"\nKEY Exit\nWINDOW FNDSCSGN NAVIGATOR ACTIVATE 1\nKEY Exit"_s,
         {},
         {u"VALUE F B ITEM 1 \"a\""_s, u"KEY Exit"_s, u"WINDOW FNDSCSGN NAVIGATOR ACTIVATE 1"_s,
          u"##NewRecord:KEY Exit"_s, u"##NewRecord:WINDOW FNDSCSGN NAVIGATOR ACTIVATE 1"_s,
          u"##KEY Exit"_s},
         {},
         [](const LoadDocument& load) {
             // The exit read back is the single "##KEY Exit", not the "KEY Exit" held in the
             // ##NewRecord navigation.
             EXPECT_EQ(load.forms.ExitLines, QStringList{u"##KEY Exit"_s});
         }},
    };
    for (const auto& c : cases) {
        // SCOPED_TRACE tags every failure inside CheckRoundTrip with the case's description.
        SCOPED_TRACE(c.what);
        CheckRoundTrip(c);
    }
}

// Recordings that no record template can hold are refused, instead of written back without
// some of their values and events.
TEST(FormsRoundTrip, RecordingsWithoutATemplateAreRefused) {
    const struct {
        const char* what;
        QString recording;
    } cases[] = {
        // Found by the fuzz target: the table row's second value begins the second record.
        {"the first record ends inside a line",
         kPlaybackHead.arg(1).arg(2) +
             u"VALUE F B ITEM 1 \"a\"\nUSER_EXIT TABLE ROW 3 \"01\" Company \"110\" Department\n"
             u"KEY Commit\nMENU MAGIC MAGIC QUIT"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedFormsPrompts prompts;
        auto load = test::NewFormsLoad();
        // The only case here has its first record end inside a table row line, so no record
        // template fits it.
        const auto failure = ReadFormsRecording(*load, SplitTextLines(c.recording), prompts,
                                                test::FreshDropLists(u"refused"_s));
        ASSERT_TRUE(failure);
        // Only the texts are compared.
        EXPECT_EQ(failure->text, NotProcessableMessage().text);
    }
}

// Windows-1252 leaves five bytes without a character; a recording that holds them is written
// back with the same bytes, and without the character-set warning.
TEST(FormsRoundTrip, UndefinedWindows1252BytesComeBackAsTheyWere) {
    // The value surrounds the five bytes that have no Windows-1252 character with plain letters,
    // so their place in the written line can be checked.
    const QByteArray value = "x\x81\x8D\x8F\x90\x9Dy";
    const QByteArray recording = "# Forms 6.0 Event File\r\n# \r\n##FIRSTVALUE=1\r\n"
                                 "##LASTVALUE=1\r\nVALUE F B ITEM 1 \"" +
                                 value +
                                 "\"\r\nKEY Next_record\r\nVALUE F B ITEM 2 \"b\"\r\n"
                                 "KEY Commit\r\nMENU MAGIC MAGIC QUIT\r\n";
    ScriptedFormsPrompts prompts;
    auto load = test::NewFormsLoad();
    ASSERT_FALSE(ReadFormsRecording(*load, SplitTextLines(DecodeFormsFile(recording, 1252)),
                                    prompts, test::FreshDropLists(u"cp1252"_s)));
    // The read maps each of those bytes to a character rather than dropping it or failing.
    EXPECT_EQ(load->main().GetCells(1, 1), u"x\u0081\u008D\u008F\u0090\u009Dy"_s);

    // Setting the character set makes SaveFormsFile encode for Windows-1252, which has to write
    // each byte back unchanged.
    load->options.charSet = u"WE8MSWIN1252"_s;
    const QString path = test::MakeTempFolder(u"cp1252-out"_s) + u"/undefined.frp"_s;
    ASSERT_TRUE(SaveFormsFile(*load, path, prompts, At(QTime(10, 20, 30))).saved);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray written = file.readAll();
    // The exact byte sequence, CR LF on both sides, must appear in the saved file.
    EXPECT_TRUE(written.contains("\r\nVALUE F B ITEM 1 \"" + value + "\"\r\n")) << written.data();
    EXPECT_FALSE(prompts.ShownTexts().contains(CharacterSetWarning().text));
}

// The "Edited using" line: the short date and the long time, without a time zone.
TEST(FormsRoundTrip, EditedLineHoldsTheDateAndTheTimeOnly) {
    ScriptedFormsPrompts prompts;
    auto load = test::NewFormsLoad();
    // The recording has no closing command or exit; the read still succeeds, so the write can be
    // checked.
    ASSERT_FALSE(ReadFormsRecording(
        *load,
        SplitTextLines(kPlaybackHead.arg(1).arg(1) +
                       u"VALUE F B ITEM 1 \"a\"\nKEY Next_record\nVALUE F B ITEM 2 \"b\"\n"_s),
        prompts, test::FreshDropLists(u"edited"_s)));
    const QStringList lines = WriteFormsPlayback(*load, prompts, At(QTime(10, 20, 30))).lines;
    ASSERT_GT(lines.size(), 2);
    QString line = lines[2];
    // Replacing U+202F lets the check pass whichever locale data is installed.
    line.replace(QChar(0x202F), u' '); // the narrow blank some locale data puts before AM
    EXPECT_EQ(line, u"# Edited using Quorvane V5.5.0.1, 3/4/26 10:20:30 AM"_s);
}

// Reader and writer agree on the number of values of every kind of line: a line read as n
// values takes n cells when it is written, whatever the cells hold, and the line written reads
// as n values again.
TEST(FormsRoundTrip, ReaderAndWriterCountTheSameValues) {
    // FLAG is the only click field, so a CLICK on FLAG takes a value and a CLICK on OTHER does
    // not.
    const QStringList clickFields{u"FLAG.B.F"_s};
    struct Case {
        QString line;
        int values;
    } const cases[] = {
        {u"LOV"_s, 1},
        {u"LOV \"one\""_s, 1},
        {u"LOV one \"two words\""_s, 1},
        {u"LOVX \"q\""_s, 1},
        {u"VALUE F B I 1 \"v\""_s, 1},
        {u"VALUE F B I 1 \"v\" tail "_s, 1},
        {u"USER_EXIT LOV"_s, 1},
        {u"USER_EXIT LOV Supplier"_s, 1},
        {u"USER_EXIT LOV Supplier \"Office Depot\""_s, 1},
        {u"USER_EXIT LOV Supplier \"Office Depot\" OD-1"_s, 1},
        {u"USER_EXIT FLEX UPDATE"_s, 1},
        {u"USER_EXIT FLEX UPDATE ACCT x"_s, 1},
        {u"USER_EXIT FLEX UPDATE ACCT x \"01\""_s, 1},
        {u"USER_EXIT FLEX UPDATE ACCT x \"01\" more"_s, 1},
        {u"USER_EXIT TABLE ROW"_s, 1},
        {u"USER_EXIT TABLE ROW 3"_s, 1},
        {u"USER_EXIT TABLE ROW 3 \"01\""_s, 1},
        {u"USER_EXIT TABLE ROW 3 \"01\" Company"_s, 1},
        {u"USER_EXIT TABLE ROW 3 \"01\" Company \"110\""_s, 1},
        {u"USER_EXIT TABLE ROW 3 \"01\" Company \"110\" Department"_s, 2},
        {u"USER_EXIT OTHER"_s, 0},
        {u"CLICK F B I 1 Y"_s, 1},
        {u"CLICK F B I 1 MOUSE"_s, 0},
        {u"CLICK F B I 1 \"MOUSE\""_s, 0},
        {u"CLICK F TOOLBAR I 1 Y"_s, 0},
        {u"CLICK F CTRL I 1 Y"_s, 0},
        {u"CLICK F CALENDAR I 1 Y"_s, 0},
        {u"CLICK FNDSCSGN B I 1 Y"_s, 0},
        {u"CLICK F B FLAG 1"_s, 1},
        {u"CLICK F B FLAG"_s, 1},
        {u"CLICK F B FLAG 1 x y"_s, 1},
        {u"CLICK F B OTHER 1"_s, 0},
        {u"CLICK F B"_s, 0},
        {u"##CLICK F B FLAG 1"_s, 1},
        {u"##CLICK F B FLAG"_s, 1},
        {u"##CLICK F B OTHER 1"_s, 0},
        {u"##CLICK F B FLAG 1 Y"_s, 0},
        {u"##CLICK F B"_s, 0},
        {u"KEY Next_item"_s, 0},
        {u"WINDOW F W ACTIVATE 2"_s, 0},
        {u"MENU MAGIC MAGIC QUIT"_s, 0},
    };
    FormsState state;
    state.ClickFields = clickFields;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        const RecordedLineRec read = ClassifyRecordedLine(c.line, clickFields);
        // A line read as not editable counts as zero values whatever its value list holds.
        const int readCount = read.editable ? int(read.values.size()) : 0;
        EXPECT_EQ(readCount, c.values);
        // The reader keeps a "##CLICK" line without its "##".
        const QString kept =
            c.line.startsWith(u"##CLICK "_s) && read.editable ? c.line.mid(2) : c.line;
        // An empty cell and one that holds a blank must both leave the value count unchanged.
        for (const QString& cell : {QString(), u"Z z"_s}) {
            SheetModel sheet;
            // Four filled columns give every line more cells than it can use, so valuesUsed shows
            // how many it really took.
            sheet.SetLastCol(4);
            sheet.SetLastRow(1);
            for (int col = 1; col <= 4; ++col) {
                sheet.SetCells(col, 1, cell);
            }
            const SubstitutedLine written =
                SubstituteRecordedLine(kept, true, 1, 1, sheet, true, state);
            ASSERT_FALSE(written.malformed);
            EXPECT_EQ(written.valuesUsed, readCount) << "cell [" << cell.toStdString() << "]";
            // Reading the written line again must give the same count, which closes the loop
            // between reader and writer.
            const RecordedLineRec reread = ClassifyRecordedLine(written.line, clickFields);
            EXPECT_EQ(reread.editable ? int(reread.values.size()) : 0, readCount)
                << written.line.toStdString();
        }
    }
}

} // namespace
} // namespace qv
