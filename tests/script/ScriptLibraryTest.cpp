// The PHP helper library that ships with the program (data/PHP/quorvane.php) and the template that
// starts from it, run by the real host on the real php: events reach the functions named after
// them, texts of any size and with the protocol's own separators and message end cross both
// ways, a refused command is an exception and leaves the conversation in step.
#include "ScriptLoadFixture.h"

#include <QCryptographicHash>
#include <QDir>
#include <QTimer>

namespace qv::test {
namespace {

// Builds the QString from the literal's UTF-8 bytes, so the letters such as ü, é and 日本語 and the
// control bytes written as \x1C to \x1F reach the sheet and the script unchanged.
QString U(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// Points into the source tree through the build-time QUORVANE_SOURCE_ROOT, so each test reads the
// files as shipped rather than a copy made for the tests.
QString ShippedFile(const QString& name) {
    return QStringLiteral(QUORVANE_SOURCE_ROOT "/data/PHP/") + name;
}

// On a failed open it records a non-fatal failure and returns an empty text, so the test goes on
// and then fails on its own checks.
QString ReadText(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot read " << path.toStdString();
        return {};
    }
    return QString::fromUtf8(file.readAll());
}

// The 1-based line of `script` that holds `text`.
int LineOf(const QString& script, const QString& text) {
    const QStringList lines = script.split(u'\n');
    for (int i = 0; i < lines.size(); ++i) {
        if (lines[i].contains(text)) {
            return i + 1;
        }
    }
    // A missing text gives 0, which no script line has, so the comparison that uses it fails as
    // well.
    ADD_FAILURE() << "no line holds " << text.toStdString();
    return 0;
}

// Gives the same form as the script's strlen($text) . ' ' . md5($text): the UTF-8 byte count, a
// space and the lowercase hex MD5. So "é" counts as 2 bytes, as php counts it.
QString SizeAndDigest(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    return QString::number(bytes.size()) + u' ' +
           QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
}

// The tests drive host, load and surface and check the lists they record: info for the script's
// messages and echoed lines, tabLines for refused commands, errors for reported failures, pasted
// for the cells sent to the target, and stops and marks for the host's ending.
class ScriptLibraryTest : public ScriptLoadFixture {
protected:
    void SetUp() override {
        // The base setup decides whether the test is skipped; a skipped test installs nothing.
        ScriptLoadFixture::SetUp();
        if (IsSkipped()) {
            return;
        }
        // Installed as the program installs it: the library in the program folder's PHP folder,
        // where php runs.
        const QString phpFolder = QDir(programFolder).filePath(U("PHP"));
        ASSERT_TRUE(QDir().mkpath(phpFolder));
        // QFile::copy does not overwrite an existing file, so this fails if the folder already
        // holds a quorvane.php.
        ASSERT_TRUE(QFile::copy(ShippedFile(U("quorvane.php")), phpFolder + U("/quorvane.php")));
    }

    void Start(const QString& script) {
        // On failure the text collected in startFailures is printed, one entry per line.
        ASSERT_TRUE(host.Start(script)) << startFailures.join(u'\n').toStdString();
    }

    // An event call. A script that never answers fails the test instead of hanging it.
    void Call(const QString& event) {
        // The guard is destroyed when Call returns, so it can fire only while CallScript is still
        // running the event loop. After 30 000 ms it records the failure and stops the host, which
        // ends the wait.
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, &host, [this, event] {
            ADD_FAILURE() << "no answer to " << event.toStdString();
            host.Stop();
        });
        guard.start(30000);
        host.CallScript(event);
    }

    // Columns are 1-based and the column comes first in SetCells. Empty strings are written too,
    // so a blank cell can overwrite an earlier value.
    void Row(SheetModel& sheet, int row, const QStringList& cells) {
        for (int c = 0; c < cells.size(); ++c) {
            sheet.SetCells(c + 1, row, cells[c]);
        }
    }

    // Reads columns 1 to `columns` of one row. The guide test also uses it with row 0, the header
    // row.
    QStringList RowOf(const SheetModel& sheet, int row, int columns) const {
        QStringList cells;
        for (int c = 1; c <= columns; ++c) {
            cells << sheet.GetCells(c, row);
        }
        return cells;
    }
};

TEST_F(ScriptLibraryTest, ALoadCallsTheFunctionsNamedAfterItsEvents) {
    Start(U(R"php(<?php
require_once 'quorvane.php';

function OnStartLoad()
{
    qv_msg('start');
}

function OnCell($col, $row)
{
    qv_msg("cell $col,$row " . qv_getcelldata(QV_MAIN, $col, $row));
}

function OnRow($row)
{
    $filled = count(array_filter(qv_getrowdata(QV_MAIN, $row), 'strlen'));
    qv_setcelldata(QV_MAIN, 5, $row, "$filled filled");
    echo "row $row done\n";
}

function Tally($a, $b)
{
    qv_msg("tally $a+$b");
}

function OnCompleteLoad()
{
    qv_msg('complete');
}

qv_run();
)php"));
    // B1 names a function call. The expected console order shows Tally runs before OnCell for that
    // cell, with the arguments 2 and x passed as text.
    Row(load.main(), 1, {U("a1"), U("PHP(Tally(2, x))"), U("c1")});
    Row(load.main(), 2, {U("a2"), U(""), U("ü2")});

    const LoadReport report = StartLoad();

    EXPECT_EQ(report.result, LoadResult::Completed);
    // What echo writes reaches the console as lines, in its place among the messages, and does
    // not garble the conversation.
    EXPECT_EQ(info, (QStringList{U("start"), U("cell 1,1 a1"), U("tally 2+x"),
                                 U("cell 2,1 PHP(Tally(2, x))"), U("cell 3,1 c1"), U("row 1 done"),
                                 U("cell 1,2 a2"), U("cell 2,2"), U("cell 3,2 ü2"), U("row 2 done"),
                                 U("complete")}));
    // Row 1 has three non-empty cells (a1, the PHP( cell and c1), so 3. Row 2's middle cell is
    // empty, so 2. array_filter with strlen drops the empty strings.
    EXPECT_EQ(load.main().GetCells(5, 1), U("3 filled"));
    EXPECT_EQ(load.main().GetCells(5, 2), U("2 filled"));
    // The cell that calls a function, the empty cell and the counts that OnRow wrote into column 5
    // are all left out of what is sent to the target.
    EXPECT_EQ(pasted, (QStringList{U("a1"), U("c1"), U("a2"), U("ü2")}));
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
    EXPECT_TRUE(tabLines.isEmpty()) << tabLines.join(u'\n').toStdString();
    // Finishing the load does not end the script: it keeps serving events.
    EXPECT_TRUE(host.IsRunning());
}

TEST_F(ScriptLibraryTest, TextsOfAnySizeAndWithTheSeparatorsCrossBothWays) {
    // Eleven bytes with the separators, the message end, the escape byte, a quote and a two-byte
    // letter, to 100 KiB and more: far beyond the 8 KiB at which a line-based read of php gives
    // up.
    QString large;
    // Each pass adds 11 UTF-8 bytes. 9309 passes make 102 399 bytes, one short of 102 400, so the
    // loop stops after 9310 passes at 102 410 bytes.
    while (large.toUtf8().size() < 100 * 1024) {
        large += U("ab\x1F"
                   "c\"d\x1E"
                   "é\x1C\x1D");
    }
    // There are 17 values. Literals are split after a \x escape because a C++ hex escape takes
    // every hex digit that follows: "\x1DC" would be a single character.
    const QStringList values = {
        U("\x1C\x1D\x1E\x1F\""),
        U("plain"),
        U("message\x1C"
          "end"),
        U("escape\x1D"
          "byte"),
        U("\x1D"
          "C as if escaped"),
        U("\"\x1D"
          "F\x1F\""),
        U("field\x1Fseparator"),
        U("list\x1Eseparator"),
        U("\"begins with a quote"),
        U("\""),
        U("ends with a quote\""),
        U("\"quoted\x1F"
          "and\x1E"
          "separated\""),
        U("a \"word\" in quotes"),
        U("Grüße ✓ 日本語 😀"),
        U("line\r\nbreak"),
        U(""),
        large,
    };
    // Row 3 starts with "old" in five columns, so the six-item qv_setrowdata must overwrite each
    // one. An empty item has to clear its cell, not skip it.
    Row(load.main(), 1, values);
    Row(load.main(), 3, {U("old"), U("old"), U("old"), U("old"), U("old")});
    // Row 4 is only read. Its cells come back as hex of JSON, so the check sees exactly the
    // strings php received, with no separator able to split the message that carries them.
    Row(load.main(), 4,
        {U("\"q\""), U("x\x1Fy"), U(""), U("ü"),
         U("a\x1C"
           "b\x1D")});

    // %1 and %2 become 17 and 18 through arg(). The loop covers every value column, and column 1
    // is copied into column 18, the first free one.
    Start(U(R"php(<?php
require_once 'quorvane.php';

function OnOpenFile()
{
    // Each cell of row 1 read and written back into row 2.
    for ($col = 1; $col <= %1; ++$col) {
        $text = qv_getcelldata(QV_MAIN, $col, 1);
        qv_setcelldata(QV_MAIN, $col, 2, $text);
        qv_msg(strlen($text) . ' ' . md5($text));
    }
    // A list whose first item is quoted and holds the list separator, and whose last is empty
    // after another quoted one.
    qv_setrowdata(QV_MAIN, 3, ["\"q\x1Ei\"", '', "x\x1Fy", "é\x1Ez", "\x1C\x1D", '']);
    // An empty last argument after a quoted one.
    qv_msg(bin2hex(qv_inputquery('Caption', "\"prompt\x1Fwith\x1Cseparators", '')));
    qv_msg(bin2hex(json_encode(array_slice(qv_getrowdata(QV_MAIN, 4), 0, 5))));
    // Whole rows and columns read and written back.
    qv_setrowdata(QV_MAIN, 5, qv_getrowdata(QV_MAIN, 1));
    qv_setcoldata(QV_MAIN, %2, qv_getcoldata(QV_MAIN, 1));
}

qv_run();
)php")
              .arg(values.size())
              .arg(values.size() + 1));
    // The typed answer holds the message end, the escape byte followed by an E, and a field
    // separator. bin2hex carries it back unchanged for the check against the hex of its UTF-8.
    const QString typed = U("typed\x1C\x1D"
                            "E\x1F");
    surface.inputAnswer = typed;
    Call(U("OnOpenFile"));

    QStringList digests;
    for (const QString& value : values) {
        digests << SizeAndDigest(value);
    }
    // There are 17 digest lines, then the hex of the typed answer, then the hex of the row-4 JSON:
    // 19 lines in all.
    ASSERT_EQ(info.size(), values.size() + 2) << info.join(u'\n').toStdString();
    EXPECT_EQ(info.mid(0, values.size()), digests);
    EXPECT_EQ(RowOf(load.main(), 2, int(values.size())), values);
    EXPECT_EQ(RowOf(load.main(), 3, 6), (QStringList{U("\"q\x1Ei\""), U(""), U("x\x1Fy"),
                                                     U("é\x1Ez"), U("\x1C\x1D"), U("")}));
    // The trailing | with nothing after it shows the empty default arrived as an empty third field
    // and was not dropped.
    EXPECT_EQ(surface.calls, QStringList{U("query Caption|\"prompt\x1Fwith\x1Cseparators|")});
    EXPECT_EQ(info[values.size()], QString::fromLatin1(typed.toUtf8().toHex()));
    const QJsonArray row4 =
        QJsonDocument::fromJson(QByteArray::fromHex(info.back().toLatin1())).array();
    EXPECT_EQ(row4.toVariantList(), (QVariantList{U("\"q\""), U("x\x1Fy"), U(""), U("ü"),
                                                  U("a\x1C"
                                                    "b\x1D")}));
    EXPECT_EQ(RowOf(load.main(), 5, int(values.size())), values);
    // Column 18 mirrors column 1 for rows 1 to 5. Row 5 was filled by qv_setrowdata before the
    // column was read, so its copy is values[0]. LastRow stays 5, so the column write added no
    // rows.
    const int copy = int(values.size()) + 1;
    ASSERT_EQ(load.main().LastRow(), 5);
    for (int row = 1; row <= 5; ++row) {
        EXPECT_EQ(load.main().GetCells(copy, row), load.main().GetCells(1, row)) << row;
    }
    EXPECT_TRUE(tabLines.isEmpty()) << tabLines.join(u'\n').toStdString();
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
}

TEST_F(ScriptLibraryTest, ACellHoldingTheMessageEndCannotSmuggleACommandOrAnEvent) {
    Start(U(R"php(<?php
require_once 'quorvane.php';

function OnOpenFile()
{
    qv_setcelldata(QV_MAIN, 2, 1, "Order 17\x1CCLRGRD\x1F1");
    qv_msg(bin2hex(qv_getcelldata(QV_MAIN, 2, 1)));
    qv_msg(bin2hex(qv_getcelldata(QV_MAIN, 1, 2)));
    qv_msg('last row ' . qv_getlastrow() . ', last col ' . qv_getlastcol());
}

function OnSaveFile()
{
    qv_msg('save');
}

function Note($text)
{
    qv_msg('note ' . bin2hex($text));
}

qv_run();
)php"));
    // OnOpenFile writes exactly this text into B1. If the text after the message end were taken as
    // a command, the rows would not keep a1 and c1.
    const QString injected = U("Order 17\x1C"
                               "CLRGRD\x1F"
                               "1");
    // Read back, this cell would end the answer early and leave "OnSaveFile" to be taken for
    // the next event.
    const QString phantom = U("x\x1COnSaveFile\x1C");
    // Inside the load, Note must get the whole argument, both message ends included, as one
    // string.
    const QString call = U("PHP(Note(a\x1C"
                           "DONE\x1C"
                           "b))");
    Row(load.main(), 1, {U("a1"), U("b1"), U("c1")});
    Row(load.main(), 2, {phantom, U("b2"), call});

    // OnOpenFile runs before the load. Its last-row and last-column answer, 2 and 3, matches the
    // rows filled just above.
    Call(U("OnOpenFile"));
    const LoadReport report = StartLoad();

    const auto hex = [](const QString& text) {
        return QString::fromLatin1(text.toUtf8().toHex());
    };
    // No "save" line appears, so the phantom cell never made the library run OnSaveFile.
    EXPECT_EQ(info, (QStringList{hex(injected), hex(phantom), U("last row 2, last col 3"),
                                 U("note ") + hex(U("a\x1C"
                                                    "DONE\x1C"
                                                    "b"))}));
    EXPECT_EQ(RowOf(load.main(), 1, 3), (QStringList{U("a1"), injected, U("c1")}));
    EXPECT_EQ(RowOf(load.main(), 2, 3), (QStringList{phantom, U("b2"), call}));
    EXPECT_EQ(report.result, LoadResult::Completed);
    // B1 is sent with its full text. C2, the function-call cell, is left out.
    EXPECT_EQ(pasted, (QStringList{U("a1"), injected, U("c1"), phantom, U("b2")}));
    EXPECT_TRUE(tabLines.isEmpty()) << tabLines.join(u'\n').toStdString();
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
    EXPECT_TRUE(host.IsRunning());
}

TEST_F(ScriptLibraryTest, ARefusedCommandIsAnExceptionAndTheConversationStaysInStep) {
    const QString script = U(R"php(<?php
require_once 'quorvane.php';

function OnOpenFile()
{
    try {
        qv_setcelldata(7, 1, 1, 'x');
        qv_msg('not raised');
    } catch (QuorvaneException $e) {
        qv_msg('caught ' . $e->getMessage());
    }
    try {
        qv_getcelldata(5, 1, 1);
        qv_msg('not raised');
    } catch (QuorvaneException $e) {
        qv_msg('caught ' . $e->getMessage());
    }
    // An empty answer is an answer, not a refusal.
    qv_msg('empty [' . qv_getcelldata(QV_MAIN, 9, 9) . ']');
    qv_msg('last row ' . qv_getlastrow());
    qv_setcelldata(QV_MAIN, 1, 1, 'after');
    qv_getcelldata(9, 1, 1); // not caught
    qv_msg('never');
}

function OnSaveFile()
{
    qv_msg('still serving');
}

qv_run();
)php");
    Row(load.main(), 1, {U("a1")});
    Row(load.main(), 2, {U("a2")});
    Start(script);

    Call(U("OnOpenFile"));
    Call(U("OnSaveFile"));

    // A refused command's text is the command name followed by its arguments, joined by the field
    // separator, with the sheet number last: column, row, text, then sheet.
    const QStringList refused = {
        U("PHPHandler Exception: SETCELLDATA\x1F"
          "1\x1F"
          "1\x1Fx\x1F"
          "7"),
        U("PHPHandler Exception: GETCELLDATA\x1F"
          "1\x1F"
          "1\x1F"
          "5"),
        U("PHPHandler Exception: GETCELLDATA\x1F"
          "1\x1F"
          "1\x1F"
          "9"),
    };
    // The exception's text is the line the Script tab shows.
    EXPECT_EQ(tabLines, refused);
    // "never" is missing because the uncaught exception ended OnOpenFile. "still serving" shows
    // the next event was answered in turn. Reading the empty cell 9,9 gives an empty string and no
    // exception.
    EXPECT_EQ(info, (QStringList{U("caught ") + refused[0], U("caught ") + refused[1],
                                 U("empty []"), U("last row 2"), U("still serving")}));
    // The write made after the two refusals took effect, so the answers still matched their
    // commands.
    EXPECT_EQ(load.main().GetCells(1, 1), U("after"));
    // The exception no handler caught is reported with the script's own line, and the event is
    // still answered.
    EXPECT_EQ(errors, QStringList{QStringLiteral("QuorvaneException in OnOpenFile: PHPHandler "
                                                 "Exception: GETCELLDATA | 1 | 1 | 9 (line %1)")
                                      .arg(LineOf(script, U("qv_getcelldata(9, 1, 1)")))});
    EXPECT_TRUE(host.IsRunning());
    // An uncaught exception in a handler neither stops the host nor the script.
    EXPECT_TRUE(stops.isEmpty());
}

TEST_F(ScriptLibraryTest, TheTemplateServesALoadAndEndsWhenStopped) {
    // The template is started as it ships, before any row is filled.
    Start(ReadText(ShippedFile(U("template.php"))));
    Call(U("OnOpenFile"));
    Row(load.main(), 1, {U("a1"), U("b1"), U("c1")});
    Row(load.main(), 2, {U("a2"), U("PHP(NoSuchFunction)"), U("c2")});

    const LoadReport report = StartLoad();

    EXPECT_EQ(report.result, LoadResult::Completed);
    // The cell that names no function is not sent. The load still completes.
    EXPECT_EQ(pasted, (QStringList{U("a1"), U("b1"), U("c1"), U("a2"), U("c2")}));
    // The template's only word: the cell that names no function.
    EXPECT_EQ(errors, QStringList{U("No function for the cell PHP(NoSuchFunction)")});
    EXPECT_TRUE(tabLines.isEmpty()) << tabLines.join(u'\n').toStdString();
    EXPECT_TRUE(info.isEmpty()) << info.join(u'\n').toStdString();
    ASSERT_TRUE(host.IsRunning());

    host.Stop();
    // One stop is recorded, with an empty reason.
    EXPECT_EQ(stops, QStringList{QString()});
    EXPECT_FALSE(marks.contains(U("waiting for exit")));
    // After Stop the php process is gone, without the host recording a wait for its exit.
    EXPECT_FALSE(host.IsProcessAlive());
}

TEST_F(ScriptLibraryTest, TheUserGuidesExampleChecksEachRowBeforeTheLoad) {
    // The example exactly as the user guide prints it.
    const QString guide = ReadText(QStringLiteral(QUORVANE_SOURCE_ROOT "/data/help/index.htm"));
    // Only the first block with this id is used. The script is the text between its opening tag
    // and the next </pre>.
    const QString open = U("<pre id=\"scripting-example\">");
    const qsizetype begin = guide.indexOf(open);
    ASSERT_GE(begin, 0);
    const qsizetype end = guide.indexOf(U("</pre>"), begin);
    QString script = guide.mid(begin + open.size(), end - begin - open.size());
    // &amp; is replaced last, so "&amp;lt;" becomes "&lt;" and not "<".
    script.replace(U("&lt;"), U("<")).replace(U("&gt;"), U(">")).replace(U("&amp;"), U("&"));
    Start(script);
    Call(U("OnOpenFile"));
    Row(load.main(), 1, {U("AB-1234"), U("2"), U("9.50")});
    Row(load.main(), 2, {U("ab-1"), U("3"), U("1")});
    Row(load.main(), 3, {U("CD-5678"), U("0"), U("2")});

    // Rows 2 and 3 fail the check, so the load does not run and nothing is pasted. The message box
    // carries the count of failing rows and the caption "Order check".
    EXPECT_FALSE(StartLoad().ran);
    EXPECT_TRUE(pasted.isEmpty());
    EXPECT_EQ(surface.calls, QStringList{U("box 2 of 3 rows have a problem: see the Status "
                                           "column.|Order check|48")});
    EXPECT_EQ(host.MacroCancelReason(), U("2 of 3 rows have a problem: see the Status column."));
    // Row 0 holds the headers. The check adds "Status" as the fourth column and writes each row's
    // result under it.
    EXPECT_EQ(RowOf(load.main(), 0, 4).last(), U("Status"));
    EXPECT_EQ(load.main().GetCells(4, 1), U("OK"));
    EXPECT_EQ(load.main().GetCells(4, 2), U("item code \"ab-1\" is not like AB-1234"));
    EXPECT_EQ(load.main().GetCells(4, 3), U("the quantity is not a whole number above 0"));

    // Corrected: the whole sheet is loaded, and the statuses of the check are not sent.
    load.main().SetCells(1, 2, U("AB-0001"));
    load.main().SetCells(2, 3, U("5"));
    const LoadReport report = StartLoad();
    EXPECT_TRUE(report.ran);
    EXPECT_EQ(report.result, LoadResult::Completed);
    // Nine cells are sent: three rows of three columns. The Status column is not among them.
    EXPECT_EQ(pasted, (QStringList{U("AB-1234"), U("2"), U("9.50"), U("AB-0001"), U("3"), U("1"),
                                   U("CD-5678"), U("5"), U("2")}));
    EXPECT_EQ(load.main().GetCells(4, 1), U("Loaded"));
    EXPECT_EQ(load.main().GetCells(4, 3), U("Loaded"));
    // Loaded again, the earlier statuses stay out of the target too.
    pasted.clear();
    EXPECT_EQ(StartLoad().result, LoadResult::Completed);
    EXPECT_EQ(pasted.size(), 9);
    EXPECT_FALSE(pasted.contains(U("Loaded")));
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
    EXPECT_TRUE(tabLines.isEmpty()) << tabLines.join(u'\n').toStdString();
}

} // namespace
} // namespace qv::test
