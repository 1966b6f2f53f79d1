/*
 * Runs ReadFormsRecording over fixture recordings and inline line lists, with ScriptedFormsPrompts
 * answering the reader's questions and collecting the messages it shows. A test first presets
 * which offered entries bound the repeating section, then checks the header and main sheets, the
 * FormsState pieces the reader keeps for playback, the load options and the shown messages. The
 * PurchaseOrder fixture reads one recording in SetUp, so its three tests inspect the same result.
 * Every other test builds its own load, prompts and drop-list file, and failures are compared with
 * the message helpers.
 */
#include "forms/FormsReader.h"

#include "FormsTestSupport.h"
#include "forms/RecordedText.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace qv {
namespace {

using test::ScriptedFormsPrompts;

// Collects one row from column 1 through LastCol, so columns count from 1 while row 0 holds the
// titles and row 1 the first record. A sheet whose LastCol is 0 gives an empty list.
QStringList SheetRow(const SheetModel& sheet, int row) {
    QStringList cells;
    for (int c = 1; c <= sheet.LastCol(); ++c) {
        cells << sheet.GetCells(c, row);
    }
    return cells;
}

// The purchase order recording: the first line field is the eighth entry, the taxable flag the
// eleventh.
struct PurchaseOrder : ::testing::Test {
    // ChooseEntries takes zero-based entry indices: 7 and 10 are the eighth and eleventh entries,
    // which the reader reports back one-based as FirstValue 8 and LastValue 11.
    void SetUp() override {
        prompts.ChooseEntries(7, 10);
        dropLists = test::FreshDropLists(u"po"_s);
        failure = ReadFormsRecording(*load, test::FixtureLines(u"po_three_lines.frp"_s), prompts,
                                     dropLists);
        // A fatal failure here skips the test body, so the tests never look at a half-read load.
        // The message is only streamed when failure holds a value, so the dereference cannot touch
        // an empty optional.
        ASSERT_FALSE(failure) << failure->text.toStdString();
    }
    std::unique_ptr<LoadDocument> load = test::NewFormsLoad();
    ScriptedFormsPrompts prompts;
    // The reader saves the drop-list entries it finds to this file's readPath, which
    // KeepsTheRecordingPieces reads back.
    DropListFile dropLists;
    std::optional<FileMessage> failure;
};

TEST_F(PurchaseOrder, AsksWhichValuesRepeat) {
    ASSERT_TRUE(prompts.question);
    // Every value line of the recording is offered, the later records' too.
    ASSERT_EQ(prompts.question->entries.size(), 19);
    QStringList texts;
    // The first 11 entries are the 7 header values followed by the first record's 4.
    for (const auto& entry : prompts.question->entries.mid(0, 11)) {
        texts << entry.text;
    }
    // Each entry is the title, " - ", then the recorded value in quotes, with inner quotes and the
    // CR LF left exactly as recorded.
    EXPECT_EQ(texts, (QStringList{u"username - \"operations\""_s, u"password - \"welcome\""_s,
                                  u"type lookup code - \"Standard Purchase Order\""_s,
                                  u"vendor name - \"Advanced Network Devices\""_s,
                                  u"LOV - \"\"SANTA CLARA\" \"3000 Mission College Blvd\"\""_s,
                                  u"comments - \"Office \"supplies\"\r\nQ3\""_s,
                                  u"approval required flag - \"Y\""_s,
                                  u"item number - \"CM13139\""_s, u"quantity - \"10\""_s,
                                  u"unit price - \"25.50\""_s, u"taxable flag - \"Y\""_s}));
    // The question offers no click fields for this recording, so the chosen section is values
    // only.
    EXPECT_TRUE(prompts.question->clickFields.isEmpty());
    // Entry index 7 becomes FirstValue 8 and index 10 becomes LastValue 11: the stored bounds are
    // one-based.
    EXPECT_EQ(load->forms.FirstValue, 8);
    EXPECT_EQ(load->forms.LastValue, 11);
}

TEST_F(PurchaseOrder, FillsTheSheets) {
    // Header titles are the entry texts before " - ", and row 1 holds the values without their
    // outer quotes.
    const SheetModel& header = load->header();
    EXPECT_EQ(SheetRow(header, 0),
              (QStringList{u"username"_s, u"password"_s, u"type lookup code"_s, u"vendor name"_s,
                           u"LOV"_s, u"comments"_s, u"approval required flag"_s}));
    EXPECT_EQ(SheetRow(header, 1),
              (QStringList{u"operations"_s, u"welcome"_s, u"Standard Purchase Order"_s,
                           u"Advanced Network Devices"_s,
                           u"\"SANTA CLARA\" \"3000 Mission College Blvd\""_s,
                           u"Office \"supplies\"\r\nQ3"_s, u"Y"_s}));
    const SheetModel& main = load->main();
    // LastRow 3 means three record rows under the title row, one per recorded line item.
    EXPECT_EQ(main.LastRow(), 3);
    EXPECT_EQ(SheetRow(main, 0),
              (QStringList{u"item number"_s, u"quantity"_s, u"unit price"_s, u"taxable flag"_s}));
    EXPECT_EQ(SheetRow(main, 1), (QStringList{u"CM13139"_s, u"10"_s, u"25.50"_s, u"Y"_s}));
    EXPECT_EQ(SheetRow(main, 2), (QStringList{u"CM13140"_s, u"4"_s, u"110"_s, u"N"_s}));
    EXPECT_EQ(SheetRow(main, 3), (QStringList{u"CM13141"_s, u"1"_s, u"8.75"_s, u"Y"_s}));
    // The sign-on values reach the options in upper case ("operations" becomes "OPERATIONS"), and
    // the responsibility comes from the recording itself.
    EXPECT_EQ(load->options.userName, u"OPERATIONS"_s);
    EXPECT_EQ(load->options.password, u"WELCOME"_s);
    EXPECT_EQ(load->options.responsibility, u"Purchasing, Vision Operations (USA)"_s);
    // An empty shown list means the read raised no warning. On failure the joined texts are
    // printed.
    EXPECT_TRUE(prompts.shown.isEmpty()) << prompts.ShownTexts().join(u'|').toStdString();
}

TEST_F(PurchaseOrder, KeepsTheRecordingPieces) {
    // HeaderLines holds the 17 lines before the repeating section, from the version line up to the
    // window activation that opens the lines block.
    const FormsState& s = load->forms;
    EXPECT_EQ(s.HeaderLines.first(), u"# Forms 6.0 Event File"_s);
    EXPECT_EQ(s.HeaderLines[1], u"# Purchase order with three lines, Vision Operations"_s);
    EXPECT_EQ(s.HeaderLines.size(), 17);
    EXPECT_EQ(s.HeaderLines.last(), u"WINDOW POXPOEPO PO_LINES ACTIVATE 3"_s);
    // RecordLines is the first record only, from its first value through KEY Next_record. The
    // later records' lines are not kept, because the sheet rows supply their values.
    EXPECT_EQ(s.RecordLines,
              (QStringList{u"VALUE POXPOEPO PO_LINES ITEM_NUMBER 1 \"CM13139\""_s,
                           u"KEY Next_item"_s, u"VALUE POXPOEPO PO_LINES QUANTITY 1 \"10\""_s,
                           u"VALUE POXPOEPO PO_LINES UNIT_PRICE 1 \"25.50\""_s,
                           u"CLICK POXPOEPO PO_LINES TAXABLE_FLAG 1 Y"_s, u"KEY Next_record"_s}));
    // 4 here is both the record's value count and the RecordLines index of its last value line,
    // the taxable-flag CLICK.
    EXPECT_EQ(s.RecordValueEnd, 4);
    // The closing commands follow the last record and stop before the exit line, which ExitLines
    // keeps on its own.
    EXPECT_EQ(s.ClosingCommands,
              (QStringList{u"KEY Commit"_s, u"CLICK POXPOEPO TOOLBAR SAVE 1 MOUSE"_s,
                           u"WINDOW POXPOEPO PO_HEADERS CLOSE 2"_s,
                           u"WINDOW FNDSCSGN NAVIGATOR ACTIVATE 1"_s}));
    EXPECT_EQ(s.ExitLines, QStringList{u"KEY Exit"_s});
    // The toolbar click after the last record names record 1.
    EXPECT_EQ(s.FixedBlocks, QStringList{u"TOOLBAR"_s});
    EXPECT_TRUE(s.WindowChanges.isEmpty());
    EXPECT_TRUE(s.WindowDecreases.isEmpty());
    // ColumnFields maps sheet column keys to form:block.field only for columns that have drop
    // lists, here header column 7 and main column 4.
    EXPECT_EQ(s.ColumnFields.value(u"Hdr7"_s), u"POXPOEPO:PO_HEADERS.APPROVAL_REQUIRED_FLAG"_s);
    EXPECT_EQ(s.ColumnFields.value(u"Main4"_s), u"POXPOEPO:PO_LINES.TAXABLE_FLAG"_s);
    EXPECT_EQ(s.ColumnFields.size(), 2);
    // One entry per distinct field and value: N comes before Y rather than in the recorded Y, N, Y
    // order.
    EXPECT_EQ(s.DropListEntries, (QStringList{u"POXPOEPO:PO_HEADERS.APPROVAL_REQUIRED_FLAG=Y"_s,
                                              u"POXPOEPO:PO_LINES.TAXABLE_FLAG=N"_s,
                                              u"POXPOEPO:PO_LINES.TAXABLE_FLAG=Y"_s}));
    // The drop lists were saved for the next recording.
    EXPECT_EQ(ReadTextFileLines(dropLists.readPath).value_or(QStringList()), s.DropListEntries);
}

TEST(FormsReader, WindowNumberingAndFixedBlocks) {
    auto load = test::NewFormsLoad();
    ScriptedFormsPrompts prompts;
    prompts.ChooseEntries(1, 3);
    // The entries chosen here are indices 1 and 3 of this fixture's offered values.
    ASSERT_FALSE(ReadFormsRecording(*load, test::FixtureLines(u"po_distributions.frp"_s), prompts,
                                    test::FreshDropLists(u"dist"_s)));
    const FormsState& s = load->forms;
    EXPECT_EQ(s.FixedBlocks, QStringList{u"PO_DISTRIBUTIONS"_s});
    // WindowChanges and WindowDecreases keep how window activation numbers shift between records,
    // and FixedBlocks the block the reader treats as outside the record.
    EXPECT_EQ(s.WindowChanges, (QList<WindowChangeRec>{{3, 1}}));
    EXPECT_EQ(s.WindowDecreases, QList<int>{5});
    EXPECT_EQ(s.ExitLines, QStringList{u"MENU MAGIC MAGIC QUIT"_s});
    EXPECT_EQ(s.ClosingCommands,
              (QStringList{u"WINDOW POXPOEPO PO_LINES ACTIVATE 3"_s, u"KEY Commit"_s}));
    EXPECT_EQ(load->main().LastRow(), 2);
    // GetCells takes the column first: column 3 of row 2 is the second record's third value.
    EXPECT_EQ(load->main().GetCells(3, 2), u"V1- Chicago"_s);
    EXPECT_TRUE(prompts.shown.isEmpty()) << prompts.ShownTexts().join(u'|').toStdString();
}

TEST(FormsReader, EditableClickBeforeTheSectionMovesBothPositions) {
    auto load = test::NewFormsLoad();
    ScriptedFormsPrompts prompts;
    // First field: the invoice number (entry 2); last: the table row (entry 5); the hold flag
    // click comes before the invoice number.
    prompts.ChooseEntries(2, 5, {u"HOLD_FLAG.INV_SUM_FOLDER.APXINWKB"_s});
    // The third argument of ChooseEntries lists the click fields picked as columns, in
    // field.block.form order.
    ASSERT_FALSE(ReadFormsRecording(*load, test::FixtureLines(u"ap_one_invoice.frp"_s), prompts,
                                    test::FreshDropLists(u"ap"_s)));
    ASSERT_TRUE(prompts.question);
    EXPECT_EQ(prompts.question->clickFields, QStringList{u"HOLD_FLAG.INV_SUM_FOLDER.APXINWKB"_s});
    // The position after "=" is where the click stands among the offered lines; a click that comes
    // before the first field makes FirstValue 4 and LastValue 8 rather than the one-based 3 and 6
    // of entries 2 and 5.
    EXPECT_EQ(prompts.question->clickPositions,
              QStringList{u"HOLD_FLAG.INV_SUM_FOLDER.APXINWKB=2"_s});
    const FormsState& s = load->forms;
    EXPECT_EQ(s.FirstValue, 4);
    EXPECT_EQ(s.LastValue, 8);
    EXPECT_EQ(s.ClickFields, QStringList{u"HOLD_FLAG.INV_SUM_FOLDER.APXINWKB"_s});
    // A chosen click becomes its own header column, titled "Click:" plus the field name with
    // blanks for underscores, and holding "Click".
    EXPECT_EQ(SheetRow(load->header(), 0),
              (QStringList{u"invoice type lookup code"_s, u"Supplier Flexfield"_s,
                           u"Click:HOLD FLAG"_s}));
    EXPECT_EQ(SheetRow(load->header(), 1),
              (QStringList{u"Standard"_s, u"\"Office Depot\" \"OD-1002\""_s, u"Click"_s}));
    EXPECT_EQ(
        SheetRow(load->main(), 1),
        (QStringList{u"INV-7781"_s, u"1200.00"_s, u"01-110-7740-0000-000"_s, u"01"_s, u"110"_s}));
    EXPECT_EQ(load->options.responsibility, u"Payables, Vision Operations (USA)"_s);
    // One record, closed through the Navigator.
    EXPECT_EQ(prompts.shown.size(), 2);
    EXPECT_TRUE(
        prompts.ShownTexts().value(0).startsWith(u"This load may fail for multiple records!\n"));
    EXPECT_TRUE(
        prompts.ShownTexts().value(1).startsWith(u"Closing Oracle by closing the Navigator"));
}

TEST(FormsReader, TextFieldsAreNoClickCandidates) {
    auto load = test::NewFormsLoad();
    ScriptedFormsPrompts prompts;
    // The NAME field is clicked but also gets a VALUE line, so only FLAG, clicked and never typed
    // into, is offered, named field.block.form.
    prompts.ChooseEntries(0, 0);
    const QStringList lines{u"# Forms 6.0 Event File"_s, u"# x"_s,
                            u"CLICK F B NAME 1"_s,       u"VALUE F B NAME 1 \"n\""_s,
                            u"CLICK F B FLAG 1"_s,       u"VALUE F B QTY 1 \"1\""_s,
                            u"VALUE F B QTY 2 \"2\""_s,  u"MENU MAGIC MAGIC QUIT"_s};
    ASSERT_FALSE(ReadFormsRecording(*load, lines, prompts, test::FreshDropLists(u"tf"_s)));
    EXPECT_EQ(prompts.question->clickFields, QStringList{u"FLAG.B.F"_s});
}

// A line of several values chosen as the first field starts the section with its first value.
TEST(FormsReader, FirstFieldWithSeveralValuesStartsTheSection) {
    auto load = test::NewFormsLoad();
    ScriptedFormsPrompts prompts;
    // Index 1 picks the table row, whose two values make FirstValue 2; index 2 picks the amount,
    // value 4, so each main row holds the two table values and the amount.
    prompts.ChooseEntries(1, 2); // the table row (values 2 and 3), then the amount (value 4)
    const QStringList lines{
        u"# Forms 6.0 Event File"_s,        u"# x"_s,
        u"VALUE AP HDR NUM 1 \"INV-1\""_s,  u"USER_EXIT TABLE ROW 3 \"01\" Company \"110\" Dept"_s,
        u"VALUE AP LINES AMOUNT 1 \"5\""_s, u"USER_EXIT TABLE ROW 3 \"02\" Company \"120\" Dept"_s,
        u"VALUE AP LINES AMOUNT 2 \"6\""_s, u"KEY Commit"_s,
        u"MENU MAGIC MAGIC QUIT"_s};
    ASSERT_FALSE(ReadFormsRecording(*load, lines, prompts, test::FreshDropLists(u"multi"_s)));
    EXPECT_EQ(load->forms.FirstValue, 2);
    EXPECT_EQ(load->forms.LastValue, 4);
    EXPECT_EQ(SheetRow(load->header(), 1), QStringList{u"INV-1"_s});
    EXPECT_EQ(SheetRow(load->main(), 1), (QStringList{u"01"_s, u"110"_s, u"5"_s}));
    EXPECT_EQ(SheetRow(load->main(), 2), (QStringList{u"02"_s, u"120"_s, u"6"_s}));
}

TEST(FormsReader, VersionLine) {
    // first is the version line; warned says whether the untested-version warning shows; opens
    // says whether the read succeeds.
    struct Case {
        QString first;
        bool warned;
        bool opens;
    } const cases[] = {
        {u"# Forms Event File"_s, false, true},     {u"# Forms 6.0 Event File"_s, false, true},
        {u"# Forms 4.5 Event File"_s, false, true}, {u"# Forms 10.1 Event File"_s, true, true},
        {u"# Forms Event File v2"_s, false, false}, {u"#  Forms Event File"_s, false, false},
    };
    // A missing number, 4.5 and 6.0 open silently, 10.1 opens with a warning, and trailing words
    // or a doubled blank refuse the file.
    for (const auto& c : cases) {
        auto load = test::NewFormsLoad();
        ScriptedFormsPrompts prompts;
        // The ##FIRSTVALUE and ##LASTVALUE directives answer the section question, which is why
        // questionsAsked must stay 0.
        const QStringList lines{c.first,
                                u"##FIRSTVALUE=1"_s,
                                u"##LASTVALUE=1"_s,
                                u"VALUE F B X 1 \"a\""_s,
                                u"VALUE F B X 2 \"b\""_s,
                                u"KEY Commit"_s,
                                u"MENU MAGIC MAGIC QUIT"_s};
        const auto failure =
            ReadFormsRecording(*load, lines, prompts, test::FreshDropLists(u"ver"_s));
        // No failure returned means the file opened, so !failure is compared with opens.
        EXPECT_EQ(!failure, c.opens) << c.first.toStdString();
        const bool warned = prompts.ShownTexts().contains(
            u"This version of Quorvane has not been tested with Oracle Forms 10.1 Event Files."_s);
        EXPECT_EQ(warned, c.warned) << c.first.toStdString();
        EXPECT_EQ(prompts.questionsAsked, 0);
    }
}

TEST(FormsReader, MalformedInputFailsTheOpen) {
    // The head carries both section directives, so each case reaches the check it names without a
    // question being asked.
    const QString head = u"# Forms 6.0 Event File\n##FIRSTVALUE=1\n##LASTVALUE=1\n"_s;
    struct Case {
        const char* what;
        QString text;
        // True expects OpenFailedMessage and false NotProcessableMessage; the unterminated-quote
        // case is handled apart in the loop.
        bool general; // the general open failure; else "cannot be processed"
    } const cases[] = {
        {"empty file", u""_s, true},
        {"short VALUE line", head + u"VALUE F B X 1\nMENU MAGIC MAGIC QUIT"_s, true},
        {"record number", head + u"VALUE F B X one \"a\"\nMENU MAGIC MAGIC QUIT"_s, true},
        {"first value", u"# Forms Event File\n##FIRSTVALUE=x\n"_s, true},
        {"last value", u"# Forms Event File\n##LASTVALUE=\n"_s, true},
        {"window change", head + u"##WINCHNG 3=x\nVALUE F B X 1 \"a\"\nMENU MAGIC MAGIC QUIT"_s,
         true},
        {"window decrease", head + u"##WINDEC a\nVALUE F B X 1 \"a\""_s, true},
        {"date picker", head + u"##DATEPICKER=yes\nVALUE F B X 1 \"a\""_s, true},
        {"backslash on the last line", head + u"VALUE F B X 1 \"a\" \\"_s, true},
        {"no values", head + u"KEY Commit\nMENU MAGIC MAGIC QUIT"_s, false},
        {"unterminated quote", head + u"VALUE F B X 1 \"a\\\""_s, false},
    };
    for (const auto& c : cases) {
        auto load = test::NewFormsLoad();
        ScriptedFormsPrompts prompts;
        const auto failure = ReadFormsRecording(*load, SplitTextLines(c.text), prompts,
                                                test::FreshDropLists(u"bad"_s));
        // Picks out the one case that reads successfully instead of failing.
        if (QStringView(u"unterminated quote") == QString::fromLatin1(c.what)) {
            // Read as far as it goes: one value, no exit. The quote after the backslash is
            // escaped, so it is the value's last character and no closing quote.
            EXPECT_FALSE(failure);
            // The first record's value lands in main column 1, row 1, keeping the escaped quote as
            // its last character.
            EXPECT_EQ(load->main().GetCells(1, 1), u"a\""_s);
            continue;
        }
        ASSERT_TRUE(failure) << c.what;
        // Each failure must be exactly the expected message, not just any failure.
        EXPECT_EQ(*failure, c.general ? OpenFailedMessage() : NotProcessableMessage()) << c.what;
    }
}

TEST(FormsReader, NoAnswerFailsTheOpen) {
    auto load = test::NewFormsLoad();
    // Without ChooseEntries or a chooser, the section question gets no answer and the read stops
    // with UnansweredHeaderMessage.
    ScriptedFormsPrompts prompts; // answers nothing
    const auto failure = ReadFormsRecording(*load, test::FixtureLines(u"po_three_lines.frp"_s),
                                            prompts, test::FreshDropLists(u"none"_s));
    ASSERT_TRUE(failure);
    EXPECT_EQ(*failure, UnansweredHeaderMessage());
}

TEST(FormsReader, Warnings) {
    // The same head as the malformed cases, so no question is asked and only warnings differ.
    const QString head = u"# Forms 6.0 Event File\n##FIRSTVALUE=1\n##LASTVALUE=1\n"_s;
    struct Case {
        const char* what;
        QString body;
        QStringList warnings;
    } const cases[] = {
        {"incomplete",
         u"VALUE F B X 1 \"a\"\nVALUE F B X 2 \"b\"\nKEY Commit"_s,
         {u"This file appears to be incomplete. If it is intended for future playback then that "
          u"may not work.\nQuorvane will attempt to process and display the file."_s}},
        {"form only in record 2",
         u"WINDOW F W ACTIVATE 1\nVALUE F B X 1 \"a\"\nKEY Next_record\nVALUE F B X 2 \"b\"\n"
         u"WINDOW G W ACTIVATE 2\nWINDOW G W2 ACTIVATE 3\nKEY Commit\nMENU MAGIC MAGIC QUIT"_s,
         {u"A form not present in record 1 was found in record 2 (G). This load may not work."_s}},
        {"closing commands",
         u"VALUE F B X 1 \"a\"\nVALUE F B X 2 \"b\"\nMENU MAGIC MAGIC QUIT"_s,
         {}},
        {"no closing commands",
         u"VALUE F B X 1 \"a\"\nMENU MAGIC MAGIC QUIT"_s,
         {u"Failed to identify the closing commands."_s,
          u"This load may fail for multiple records!\nQuorvane did not detect navigation back "
          u"to the first field when the record was complete."_s}},
    };
    for (const auto& c : cases) {
        auto load = test::NewFormsLoad();
        ScriptedFormsPrompts prompts;
        ASSERT_FALSE(ReadFormsRecording(*load, SplitTextLines(head + c.body), prompts,
                                        test::FreshDropLists(u"warn"_s)))
            << c.what;
        // Comparing whole lists checks the order and that no other message was shown.
        EXPECT_EQ(prompts.ShownTexts(), c.warnings) << c.what;
    }
}

TEST(FormsReader, Directives) {
    auto load = test::NewFormsLoad();
    ScriptedFormsPrompts prompts;
    // Section bounds and click fields come from directives, so nothing is asked. ##HEIGHT, ##WIDTH
    // and ##TITLE apply to the value line they follow. ##COMMENTS and ##WIDTHS hold tab-separated
    // main-sheet entries. ##NewRecord: lines join the record template without their prefix, and
    // ##SCRIPT lines after the exit form the script.
    const QStringList lines{
        u"# Forms 6.0 Event File"_s,
        u"# x"_s,
        u"##FIRSTVALUE=2"_s,
        u"##LASTVALUE=3"_s,
        u"##CLICKFIELDS=FLAG.B.F"_s,
        u"##BLOCKS HDR"_s,
        u"##DESC=first%CRLF%second"_s,
        u"##FONTNAME=Courier"_s,
        u"##FONTSIZE=11"_s,
        u"##DATEPICKER=0"_s,
        u"##HDRVLDT=1\u001F0\u001F0\u001F0\u001F\u001F"_s,
        u"VALUE F HDR NUM 1 \"h\""_s,
        u"##HEIGHT=40"_s,
        u"##WIDTH=120"_s,
        u"##TITLE=Number"_s,
        u"VALUE F B X 1 \"a\""_s,
        u"VALUE F B Y 1 \"b\""_s,
        u"##COMMENTS=*\tcheck%CRLF%this"_s,
        u"##WIDTHS=70\t80"_s,
        u"VALUE F B X 2 \"c\""_s,
        u"##HEIGHT=30"_s,
        u"VALUE F B Y 2 \"d\""_s,
        u"##NewRecord:KEY Next_record"_s,
        u"KEY Commit"_s,
        u"MENU MAGIC MAGIC QUIT"_s,
        u"##SCRIPT=<?php"_s,
        u"##SCRIPT=echo 1;"_s,
    };
    ASSERT_FALSE(ReadFormsRecording(*load, lines, prompts, test::FreshDropLists(u"dir"_s)));
    // %CRLF% in the description becomes a real CR LF.
    EXPECT_EQ(load->notes, u"first\r\nsecond"_s);
    EXPECT_EQ(load->options.fontName, u"Courier"_s);
    // The font size stays text ("11") rather than a number.
    EXPECT_EQ(load->options.fontSize, u"11"_s);
    // DATEPICKER=0 switches the picker off both in the options and on the main sheet.
    EXPECT_FALSE(load->options.datePicker);
    EXPECT_FALSE(load->main().UseDatePicker);
    EXPECT_TRUE(load->header().GetNotNull(1));
    // The ##HEIGHT, ##WIDTH and ##TITLE after the header value line set header row 1's height,
    // column 1's width and column 1's title.
    EXPECT_EQ(load->header().RowHeights(1), 40);
    EXPECT_EQ(load->header().ColWidths(1), 120);
    EXPECT_EQ(load->header().GetCells(1, 0), u"Number"_s);
    // A "*" entry in ##COMMENTS leaves that cell without a comment, while the second entry, with
    // %CRLF% expanded, goes to column 2.
    EXPECT_EQ(load->main().GetComment(1, 1), QString());
    EXPECT_EQ(load->main().GetComment(2, 1), u"check\r\nthis"_s);
    EXPECT_EQ(load->main().ColWidths(1), 70);
    EXPECT_EQ(load->main().ColWidths(2), 80);
    // The ##HEIGHT after record 2's first value sets main row 2.
    EXPECT_EQ(load->main().RowHeights(2), 30);
    EXPECT_EQ(load->forms.FixedBlocks, QStringList{u"HDR"_s});
    EXPECT_EQ(load->forms.ClickFields, QStringList{u"FLAG.B.F"_s});
    EXPECT_EQ(
        load->forms.RecordLines,
        (QStringList{u"VALUE F B X 1 \"a\""_s, u"VALUE F B Y 1 \"b\""_s, u"KEY Next_record"_s}));
    // ##SCRIPT lines are joined with single line feeds and without a trailing one.
    EXPECT_EQ(load->script, u"<?php\necho 1;"_s);
    EXPECT_EQ(load->forms.ExitLines, QStringList{u"MENU MAGIC MAGIC QUIT"_s});
    EXPECT_TRUE(prompts.shown.isEmpty()) << prompts.ShownTexts().join(u'|').toStdString();
}

TEST(FormsReader, ContinuedLinesAreJoined) {
    auto load = test::NewFormsLoad();
    ScriptedFormsPrompts prompts;
    // A line ending in a backslash joins the next line with the backslash and the break dropped:
    // "long \" plus text" reads as long text.
    const QStringList lines{u"# Forms 6.0 Event File"_s,
                            u"##FIRSTVALUE=1"_s,
                            u"##LASTVALUE=1"_s,
                            u"VALUE F B X 1 \"long \\"_s,
                            u"text\""_s,
                            u"VALUE F B X 2 \"b\""_s,
                            u"KEY Commit"_s,
                            u"MENU MAGIC MAGIC QUIT"_s};
    ASSERT_FALSE(ReadFormsRecording(*load, lines, prompts, test::FreshDropLists(u"cont"_s)));
    EXPECT_EQ(load->main().GetCells(1, 1), u"long text"_s);
}

TEST(FormsReader, DecodesInTheChosenCodePage) {
    const QByteArray latin = "# Forms Event File\r\nVALUE F B X 1 \"caf\xE9\"\r\n";
    // The same bytes decoded under code page 1252 give the expected non-ASCII character.
    EXPECT_EQ(SplitTextLines(DecodeFormsFile(latin, 1252)).value(1),
              u"VALUE F B X 1 \"caf\u00E9\""_s);
    const QByteArray utf8 = "\xEF\xBB\xBF# Forms Event File\r\n";
    // Under 65001, a leading byte-order mark is dropped, so the first line compares equal to the
    // plain version line.
    EXPECT_EQ(SplitTextLines(DecodeFormsFile(utf8, 65001)).value(0), u"# Forms Event File"_s);
}

TEST(FormsReader, OpensThroughTheLoadFileOperation) {
    LoadDocument load(test::FormsDefaults());
    ScriptedFormsPrompts prompts;
    // The chooser returns the section directly as one-based FirstValue 8 and LastValue 11, the
    // same bounds the PurchaseOrder fixture reaches through entry indices 7 and 10.
    prompts.chooser = [](const HeaderQuestion&) {
        return std::optional<RepeatingSection>(RepeatingSection{8, 11, {}});
    };
    const QString path = QStringLiteral(QUORVANE_TEST_DATA "/po_three_lines.frp");
    const OpenOutcome outcome = OpenLoadFile(
        load, path, MakeFormsReader(u"AL32UTF8"_s, prompts, test::FreshDropLists(u"open"_s)));
    ASSERT_TRUE(outcome.opened);
    EXPECT_EQ(load.mode, LoadMode::FormsPlayback);
    EXPECT_EQ(load.main().LastRow(), 3);
    // BlankCols 0 shows that every header column was filled.
    EXPECT_EQ(load.header().BlankCols(), 0);

    // A file that cannot be processed leaves a new, empty macro load.
    ScriptedFormsPrompts none;
    // The second open reuses the already filled load, so the checks below show that the failed
    // open resets it rather than keeping the earlier rows.
    const OpenOutcome failed = OpenLoadFile(
        load, path, MakeFormsReader(u"AL32UTF8"_s, none, test::FreshDropLists(u"open2"_s)));
    EXPECT_FALSE(failed.opened);
    EXPECT_EQ(load.mode, LoadMode::Macro);
    EXPECT_EQ(load.main().LastRow(), 0);
    EXPECT_TRUE(load.forms.RecordLines.isEmpty());
}

} // namespace
} // namespace qv
