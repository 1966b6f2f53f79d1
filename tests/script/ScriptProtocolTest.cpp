// Every command of the script protocol over a real php child: its reply, or the failure line
// with nothing in the sheets changed.
#include "FakeBrowserDriver.h"
#include "ScriptHostFixture.h"
#include "ScriptedScope.h"
#include "browser/BrowserState.h"
#include "platform/memory/MemoryDesktop.h"

#include <functional>
#include <initializer_list>
#include <vector>

namespace qv::test {
namespace {

// A message: its fields joined by the byte 1F.
QByteArray M(std::initializer_list<QByteArray> fields) {
    // Joins the fields with 1F and adds no separator at the end; for example M({"A", "b"}) gives
    // "A\x1Fb".
    return QByteArrayList(fields).join('\x1F');
}

// A value list: its items joined by the byte 1E.
QByteArray L(std::initializer_list<QByteArray> items) {
    // Joins the list items with 1E; the result is usually passed as one field of M.
    return QByteArrayList(items).join('\x1E');
}

QString U(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// The single reply that most setting and action commands give when they succeed.
const QStringList kOk = {QStringLiteral("OK")};

// One row of a protocol table. When refused, the case expects no reply, one "PHPHandler
// Exception:" line quoting the message, and an unchanged snapshot. Otherwise it expects exactly
// replies and no failure line. setup runs after Reset, and check runs after either outcome.
struct ProtocolCase {
    const char* name;
    QByteArray message;
    QStringList replies;
    bool refused = false;
    // Runs before the message is sent.
    std::function<void()> setup = {};
    // What the command did, checked afterwards.
    std::function<void(const Exchange&)> check = {};
};

class ProtocolTable : public ScriptHostTest {
protected:
    // The php harness is started once per test and shared by all its cases; Reset gives each case
    // fresh sheets and hooks.
    void SetUp() override {
        ScriptHostTest::SetUp();
        if (!IsSkipped()) {
            StartHarness();
        }
    }

    // The sheets every case starts from.
    void Reset() {
        // Builds the starting sheets. The main sheet gets title "T1" in row 0 and a1..c2 in rows 1
        // and 2. The header gets h1 and h2 in row 1, and the footer gets f1. It also clears every
        // fake and hook a case's setup may have set, so nothing leaks into the next case.
        load.NewLoad();
        load.main().SetCells(1, 0, QStringLiteral("T1"));
        const char* cells[2][3] = {{"a1", "b1", "c1"}, {"a2", "b2", "c2"}};
        for (int r = 0; r < 2; ++r) {
            for (int c = 0; c < 3; ++c) {
                load.main().SetCells(c + 1, r + 1, QString::fromLatin1(cells[r][c]));
            }
        }
        load.header().SetCells(1, 1, QStringLiteral("h1"));
        load.header().SetCells(2, 1, QStringLiteral("h2"));
        load.footer().SetCells(1, 1, QStringLiteral("f1"));
        surface = FakeScriptSurface();
        marks.clear();
        host.ClearMacroCancel();
        host.SetScopeAsker(nullptr);
        host.SetBrowser(nullptr, nullptr);
        host.SetDesktop(nullptr);
    }

    // Everything a command could change in the load.
    QString Snapshot() const {
        // Captures each sheet's sizes, last row and column, blank counts and every non-empty cell.
        // After these come the protection flags as a string of 0s and 1s. Two equal snapshots mean
        // a command changed nothing a command could reach.
        QString out;
        for (int s = 0; s < 3; ++s) {
            const SheetModel& sheet = load.sheet(s);
            out += QStringLiteral("[%1: %2x%3 last %4,%5 blank %6,%7]")
                       .arg(s)
                       .arg(sheet.RowCount())
                       .arg(sheet.ColCount())
                       .arg(sheet.LastRow())
                       .arg(sheet.LastCol())
                       .arg(sheet.BlankRows())
                       .arg(sheet.BlankCols());
            for (int r = 0; r < sheet.RowCount(); ++r) {
                // Column 0 is skipped while row 0 is included, so title cells count but the number
                // column does not.
                for (int c = 1; c < sheet.ColCount(); ++c) {
                    if (!sheet.IsCellEmpty(c, r)) {
                        out += QStringLiteral(" %1,%2=%3").arg(c).arg(r).arg(sheet.GetCells(c, r));
                    }
                }
            }
        }
        for (bool allowed : load.protection.flags) {
            out += allowed ? u'1' : u'0';
        }
        return out;
    }

    // The arguments are sheet, then column, then row: 0 is the header, 1 the main sheet and 2 the
    // footer, as Reset fills them.
    QString Cell(int sheet, int col, int row) const { return load.sheet(sheet).GetCells(col, row); }

    void Run(const std::vector<ProtocolCase>& cases) {
        for (const ProtocolCase& c : cases) {
            SCOPED_TRACE(c.name);
            Reset();
            if (c.setup) {
                c.setup();
            }
            // Taken after setup, so whatever setup changed is part of the baseline that a refused
            // command must leave untouched.
            const QString before = Snapshot();
            const Exchange x = Ask(c.message);
            if (c.refused) {
                EXPECT_TRUE(x.replies.isEmpty()) << x.replies.join(u'|').toStdString();
                // A failure line quotes at most the first 100 bytes of the message; the 150-byte
                // GETCELLDATA case checks that cut.
                const QByteArray quoted =
                    c.message.first(std::min<qsizetype>(c.message.size(), 100));
                EXPECT_EQ(x.failures, QStringList{QStringLiteral("PHPHandler Exception: ") +
                                                  QString::fromUtf8(quoted)});
                EXPECT_EQ(Snapshot(), before);
            } else {
                EXPECT_EQ(x.replies, c.replies);
                EXPECT_TRUE(x.failures.isEmpty()) << x.failures.join(u'\n').toStdString();
            }
            if (c.check) {
                c.check(x);
            }
            // A case that switches echo on has it switched off again here, so the next case's
            // tabLines are not filled by echo lines.
            if (host.DebugEcho()) {
                Ask(M({"DEBUG", "0"}));
            }
        }
    }
};

TEST_F(ProtocolTable, ControlAndOutput) {
    const QByteArray folder = programFolder.toUtf8();
    Run({
        {"MSG trims blanks and controls",
         M({"MSG", " \t hello there \r\n"}),
         {},
         false,
         {},
         [&](const Exchange& x) {
             // Spaces, tabs, CR and LF are trimmed from both ends, and the inner space is kept.
             EXPECT_EQ(x.info, QStringList{U("hello there")});
         }},
        {"MSG without its text", M({"MSG"}), {}, true},
        {"ERR drops the program folder and trims",
         M({"ERR", " " + folder + "/PHP/x.php line 3 "}),
         {},
         false,
         {},
         [&](const Exchange& x) {
             EXPECT_EQ(x.errors, QStringList{U("PHP/x.php line 3")});
         }},
        {"ERR without its text", M({"ERR"}), {}, true},
        {"DEBUG on echoes both ways",
         M({"DEBUG", "1"}),
         kOk,
         false,
         {},
         [&](const Exchange& x) {
             // With echo on, what the host sends is logged with "SEND: " and what it receives with
             // "RCVD: ", both in tabLines.
             EXPECT_TRUE(host.DebugEcho());
             EXPECT_TRUE(x.tabLines.contains(U("SEND: OK")));
             EXPECT_TRUE(x.tabLines.contains(U("RCVD: INPUTBOX\x1F@probe\x1F\x1F@@END@@")));
         }},
        {"DEBUG 0 switches it off",
         M({"DEBUG", "0"}),
         kOk,
         false,
         {},
         [&](const Exchange& x) {
             EXPECT_FALSE(host.DebugEcho());
             EXPECT_TRUE(x.tabLines.isEmpty());
         }},
        {"DEBUG without its flag", M({"DEBUG"}), {}, true},
        {"HOURGLASS 1",
         M({"HOURGLASS", "1"}),
         kOk,
         false,
         {},
         [&](const Exchange&) {
             // HOURGLASS 1 is shown by its mark coming first among the marks Reset cleared.
             EXPECT_EQ(marks.first(), U("hourglass"));
         }},
        {"HOURGLASS without its flag", M({"HOURGLASS"}), {}, true},
        {"CANCELMACRO",
         M({"CANCELMACRO"}),
         kOk,
         false,
         {},
         [&](const Exchange&) {
             // CANCELMACRO only sets the flag on the host; the load's reaction to it is covered in
             // ScriptLoadTest.
             EXPECT_TRUE(host.MacroCancelled());
         }},
        {"a command in lower case", M({"getlastrow", "1"}), {U("2")}},
        {"an unknown command is ignored", M({"NOSUCHTHING", "1"}), {}},
        {"a command word followed by a blank is unknown",
         M({"SETCELLDATA ", "1", "1", "x", "1"}),
         {},
         false,
         {},
         [&](const Exchange&) {
             // "SETCELLDATA " with a trailing blank matches no command: no reply and no failure
             // line, and cell (1,1) keeps a1.
             EXPECT_EQ(Cell(1, 1, 1), U("a1"));
         }},
        {"a message that is not UTF-8", M({"SETCELLDATA", "1", "1", "\xFF\xFE", "1"}), {}, true},
        {"a long refused message is quoted by its first 100 bytes",
         M({"GETCELLDATA", QByteArray(150, 'x'), "1", "1"}),
         {},
         true},
    });
}

TEST_F(ProtocolTable, Dialogs) {
    Run({
        {"MSBX with an empty caption says Quorvane",
         M({"MSBX", "Sure?", "", "36"}),
         {U("6")},
         false,
         [&] { surface.messageBoxAnswer = 6; },
         [&](const Exchange&) {
             // An empty caption is replaced by the program's own name. The flags 36 reach the box
             // unchanged, and the box's answer 6 is the reply.
             EXPECT_EQ(surface.calls, QStringList{U("box Sure?|Quorvane|36")});
         }},
        {"MSBX keeps a caption",
         M({"MSBX", "t", "Cap", "0"}),
         {U("1")},
         false,
         {},
         [&](const Exchange&) {
             // A given caption is kept. The fake box answers 1 when no answer was set.
             EXPECT_EQ(surface.calls, QStringList{U("box t|Cap|0")});
         }},
        {"MSBX flags not a number", M({"MSBX", "t", "c", "x"}), {}, true},
        {"MSBX flags missing", M({"MSBX", "t", "c"}), {}, true},
        {"INPUTQUERY after OK",
         M({"INPUTQUERY", "C", "P", "old"}),
         {U("1\x1F"
            "new")},
         false,
         [&] { surface.inputAnswer = U("new"); },
         [&](const Exchange&) {
             // An OK answer is replied as "1", then the typed text as a second field.
             EXPECT_EQ(surface.calls, QStringList{U("query C|P|old")});
         }},
        {"INPUTQUERY cancelled gives the value back",
         M({"INPUTQUERY", "C", "P", " as sent "}),
         {U("0\x1F as sent ")}},
        {"INPUTQUERY value missing", M({"INPUTQUERY", "C", "P"}), {}, true},
        {"INPUTBOX answered",
         M({"INPUTBOX", "C", "P", "dflt"}),
         {U("typed")},
         false,
         [&] {
             // INPUTBOX replies with the bare text, without the 1/0 field that INPUTQUERY adds.
             surface.inputAnswer = U("typed");
         }},
        {"INPUTBOX cancelled gives the default", M({"INPUTBOX", "C", "P", "dflt"}), {U("dflt")}},
        {"INPUTBOX default missing", M({"INPUTBOX", "C", "P"}), {}, true},
        {"LOV items in a quoted field, the first quoted and holding both separators",
         M({"LOV", "Pick",
            "\"\"x\x1Fy\x1Ez\"\x1E"
            "plain\x1E\""}),
         {U("1\x1Fplain")},
         false,
         [&] {
             // The fake list returns "plain" as chosen, so the reply is "1" then the item.
             surface.listAnswer = {true, U("plain")};
         },
         [&](const Exchange&) {
             // The outer quotes go first, then the list is cut. The quoted first item keeps both
             // its 1F and its 1E, and the trailing 1E adds an empty third item, seen as the final
             // '/'.
             EXPECT_EQ(surface.calls, QStringList{U("lov Pick|x\x1Fy\x1Ez/plain/")});
         }},
        {"LOV cancelled", M({"LOV", "Pick", L({"a", "b"})}), {U("0\x1F")}},
        {"LOV items missing", M({"LOV", "Pick"}), {}, true},
        {"GETDBCONN without a dialog answers as cancelled", M({"GETDBCONN"}), {U("0\x1F")}},
        {"GETDBCONN after OK",
         M({"GETDBCONN"}),
         {U("1\x1F"
            "db\x1F"
            "user\x1F"
            "pw")},
         false,
         [&] {
             // With the dialog's values set and databaseOk true, the reply is 1 followed by the
             // database, the user and the password as fields.
             surface.database = QStringList{U("db"), U("user"), U("pw")};
             surface.databaseOk = true;
         }},
        {"GETDBCONN after Cancel still tells what the dialog showed",
         M({"GETDBCONN"}),
         {U("0\x1F"
            "db\x1F"
            "user\x1F")},
         false,
         [&] {
             // databaseOk stays false, so the reply starts with 0 yet still carries the database
             // and user shown, with an empty password field.
             surface.database = QStringList{U("db"), U("user"), U("")};
         }},
        {"GETSCOPE without a Run Load dialog answers as cancelled",
         M({"GETSCOPE"}),
         {U("1\x1F"
            "2\x1F"
            "1\x1F"
            "2\x1F"
            "1\x1F"
            "3\x1F"
            "1\x1F"
            "1\x1F"
            "0\x1F"
            "0")},
         false,
         {},
         [&](const Exchange&) {
             // With no scope asker set, the reply is ten fixed fields and the surface records only
             // "main window".
             EXPECT_EQ(surface.calls, QStringList{U("main window")});
         }},
    });
}

TEST_F(ProtocolTable, GetScopeAsksTheRunLoadDialogEvenWhenConfirmed) {
    ScriptedScope scope;
    // The dialog sets the main sheet's first row to 2, turns step mode on and confirms. Against
    // the reply without a dialog, the third field turns from 1 to 2 and the last two fields from 0
    // to 1.
    scope.answer = [](LoadParamsRec& p) {
        p.mainFirstRow = 2;
        p.stepMode = true;
        return true;
    };
    Run({
        {"GETSCOPE after OK",
         M({"GETSCOPE"}),
         {U("1\x1F"
            "2\x1F"
            "2\x1F"
            "2\x1F"
            "1\x1F"
            "3\x1F"
            "1\x1F"
            "1\x1F"
            "1\x1F"
            "1")},
         false,
         [&] { host.SetScopeAsker(&scope); },
         [&](const Exchange&) {
             // The asker is called once for each GETSCOPE, even though its answer confirms.
             EXPECT_EQ(scope.asked, 1);
         }},
    });
}

TEST_F(ProtocolTable, SheetContents) {
    Run({
        {"GETCELLDATA with an empty sheet field reads the main sheet",
         M({"GETCELLDATA", "3", "2", ""}),
         {U("c2")}},
        {"GETCELLDATA without the sheet field", M({"GETCELLDATA", "3", "2"}), {}, true},
        {"GETCELLDATA of a title", M({"GETCELLDATA", "1", "0", "1"}), {U("T1")}},
        {"GETCELLDATA of the header and the footer", M({"GETCELLDATA", "2", "1", "0"}), {U("h2")}},
        {"GETCELLDATA outside the data is empty", M({"GETCELLDATA", "9", "1", "1"}), {U("")}},
        {"GETCELLDATA of no sheet", M({"GETCELLDATA", "1", "1", "3"}), {}, true},
        {"GETCELLDATA column not a number", M({"GETCELLDATA", "x", "1", "1"}), {}, true},
        {"SETCELLDATA",
         M({"SETCELLDATA", "2", "3", "new", ""}),
         kOk,
         false,
         {},
         [&](const Exchange&) {
             // An empty sheet field means the main sheet. Writing at row 3 moves LastRow from 2 to
             // 3.
             EXPECT_EQ(Cell(1, 2, 3), U("new"));
             EXPECT_EQ(load.main().LastRow(), 3);
         }},
        {"SETCELLDATA in lower case",
         M({"setcelldata", "1", "1", "low", "2"}),
         kOk,
         false,
         {},
         [&](const Exchange&) {
             // Sheet 2 is the footer, so the text lands in the footer at column 1, row 1.
             EXPECT_EQ(Cell(2, 1, 1), U("low"));
         }},
        {"SETCELLDATA of a quoted text holding the separators",
         M({"SETCELLDATA", "1", "1", "\"x\x1Fy\x1Ez\"", "1"}),
         kOk,
         false,
         {},
         [&](const Exchange&) {
             // The quoted field keeps its 1F and 1E as text and loses its outer quotes.
             EXPECT_EQ(Cell(1, 1, 1), U("x\x1Fy\x1Ez"));
         }},
        {"SETCELLDATA keeps quotes inside a field",
         M({"SETCELLDATA", "1", "1", "a \"b\"", "1"}),
         kOk,
         false,
         {},
         [&](const Exchange&) {
             // The quotes inside a field that does not start with a quote are stored as they are.
             EXPECT_EQ(Cell(1, 1, 1), U("a \"b\""));
         }},
        {"SETCELLDATA sheet missing", M({"SETCELLDATA", "1", "1", "x"}), {}, true},
        {"SETCELLDATA row not a number", M({"SETCELLDATA", "1", "1x", "x", "1"}), {}, true},
        {"SETCELLDATA before the first column", M({"SETCELLDATA", "-1", "1", "x", "1"}), {}, true},
        {"SETCELLDATA of no sheet", M({"SETCELLDATA", "1", "1", "x", "-1"}), {}, true},
        {"GETROWDATA",
         M({"GETROWDATA", "2", "1"}),
         {U("a2\x1E"
            "b2\x1E"
            "c2")}},
        {"GETROWDATA row by default",
         M({"GETROWDATA", "", ""}),
         {U("a1\x1E"
            "b1\x1E"
            "c1")}},
        {"GETROWDATA of the header is its first row", M({"GETROWDATA", "5", "0"}), {U("h1\x1Eh2")}},
        {"GETROWDATA sheet missing", M({"GETROWDATA", "2"}), {}, true},
        {"SETROWDATA row -1 appends to the main sheet",
         M({"SETROWDATA", "-1", "1", L({"p", "q"})}),
         kOk,
         false,
         {},
         [&](const Exchange&) {
             // Row -1 appends after the main sheet's last row, here 2, so the items land in row 3.
             // Column 3 stays empty because only two items were sent.
             EXPECT_EQ(Cell(1, 1, 3), U("p"));
             EXPECT_EQ(Cell(1, 2, 3), U("q"));
             EXPECT_EQ(Cell(1, 3, 3), U(""));
         }},
        {"SETROWDATA on the footer goes to row 1",
         M({"SETROWDATA", "7", "2", L({"x", "y"})}),
         kOk,
         false,
         {},
         [&](const Exchange&) {
             // On the footer the row number is not used: the items go to row 1, and LastRow stays
             // 1.
             EXPECT_EQ(Cell(2, 1, 1), U("x"));
             EXPECT_EQ(Cell(2, 2, 1), U("y"));
             EXPECT_EQ(load.footer().LastRow(), 1);
         }},
        {"SETROWDATA row not a number takes row 1",
         M({"SETROWDATA", "zz", "1", "n"}),
         kOk,
         false,
         {},
         [&](const Exchange&) {
             // A row that is not a number falls back to row 1 instead of refusing. A single item
             // without any 1E is a one-item list.
             EXPECT_EQ(Cell(1, 1, 1), U("n"));
         }},
        {"SETROWDATA values missing", M({"SETROWDATA", "1", "1"}), {}, true},
        {"GETCOLDATA",
         M({"GETCOLDATA", "2", "1"}),
         {U("b1\x1E"
            "b2")}},
        {"GETCOLDATA sheet missing", M({"GETCOLDATA", "2"}), {}, true},
        {"SETCOLDATA column -1 appends a column",
         M({"SETCOLDATA", "-1", "1", L({"u", "v"})}),
         kOk,
         false,
         {},
         [&](const Exchange&) {
             // Column -1 appends after the last column, 3, so the items fill column 4 in rows 1
             // and 2.
             EXPECT_EQ(Cell(1, 4, 1), U("u"));
             EXPECT_EQ(Cell(1, 4, 2), U("v"));
         }},
        {"SETCOLDATA values missing", M({"SETCOLDATA", "1", "1"}), {}, true},
        {"CLRGRD empties titles too",
         M({"CLRGRD", "1"}),
         kOk,
         false,
         {},
         [&](const Exchange&) {
             // Clearing the main sheet also empties row 0 (the title T1) and sets LastRow to 0.
             // The header keeps h1.
             EXPECT_EQ(load.main().LastRow(), 0);
             EXPECT_EQ(Cell(1, 1, 0), U(""));
             EXPECT_EQ(Cell(0, 1, 1), U("h1"));
         }},
        {"CLRGRD of no sheet does nothing",
         M({"CLRGRD", "7"}),
         kOk,
         false,
         {},
         [&](const Exchange&) {
             // Sheet 7 does not exist, so CLRGRD replies OK and changes nothing, unlike the
             // getters, which refuse.
             EXPECT_EQ(Cell(1, 1, 1), U("a1"));
         }},
        {"CLRGRD sheet missing", M({"CLRGRD"}), {}, true},
        {"CLEARCOL one by default",
         M({"CLEARCOL", "2", "", "1"}),
         kOk,
         false,
         {},
         [&](const Exchange&) {
             // An empty count clears one column: column 2 in rows 1 and 2 and in its title row,
             // while column 3 keeps c2.
             EXPECT_EQ(Cell(1, 2, 1) + Cell(1, 2, 2), U(""));
             EXPECT_EQ(Cell(1, 3, 2), U("c2"));
             EXPECT_EQ(Cell(1, 2, 0), U(""));
         }},
        {"CLEARCOL two",
         M({"CLEARCOL", "1", "2", "1"}),
         kOk,
         false,
         {},
         [&](const Exchange&) {
             // GetRows(1).mid(1, 3) skips column 0. Columns 1 and 2 of row 1 are cleared and
             // column 3 keeps c1.
             EXPECT_EQ(load.main().GetRows(1).mid(1, 3), (QStringList{U(""), U(""), U("c1")}));
         }},
        {"CLEARCOL column not a number", M({"CLEARCOL", "", "1", "1"}), {}, true},
        {"CLEARROW",
         M({"CLEARROW", "1", "", "1"}),
         kOk,
         false,
         {},
         [&](const Exchange&) {
             // CLEARROW with an empty count clears all of row 1, here its column 3, and leaves row
             // 2 as it was.
             EXPECT_EQ(Cell(1, 3, 1), U(""));
             EXPECT_EQ(Cell(1, 1, 2), U("a2"));
         }},
        {"CLEARROW sheet missing", M({"CLEARROW", "1", "1"}), {}, true},
        {"INSERTROW",
         M({"INSERTROW", "1", "1"}),
         kOk,
         false,
         {},
         [&](const Exchange&) {
             // One blank row is inserted at row 1, so a1 moves down to row 2.
             EXPECT_EQ(Cell(1, 1, 1), U(""));
             EXPECT_EQ(Cell(1, 1, 2), U("a1"));
         }},
        {"INSERTROW count missing", M({"INSERTROW", "1"}), {}, true},
        {"INSERTROW count empty", M({"INSERTROW", "1", ""}), {}, true},
        {"DELETEROW",
         M({"DELETEROW", "1", "1"}),
         kOk,
         false,
         {},
         [&](const Exchange&) {
             // Deleting row 1 moves a2 up to row 1, and LastRow drops from 2 to 1.
             EXPECT_EQ(Cell(1, 1, 1), U("a2"));
             EXPECT_EQ(load.main().LastRow(), 1);
         }},
        {"DELETEROW row not a number", M({"DELETEROW", "one", "1"}), {}, true},
        {"INSERTCOL",
         M({"INSERTCOL", "1", "2", "0"}),
         kOk,
         false,
         {},
         [&](const Exchange&) {
             // Two columns are inserted at column 1 of the header, so h1 moves from column 1 to
             // column 3.
             EXPECT_EQ(Cell(0, 3, 1), U("h1"));
         }},
        {"INSERTCOL sheet missing", M({"INSERTCOL", "1", "2"}), {}, true},
        {"DELETECOL",
         M({"DELETECOL", "1", "1", "1"}),
         kOk,
         false,
         {},
         [&](const Exchange&) {
             // Deleting column 1 moves b1 into column 1, and LastCol drops from 3 to 2.
             EXPECT_EQ(Cell(1, 1, 1), U("b1"));
             EXPECT_EQ(load.main().LastCol(), 2);
         }},
        {"DELETECOL count missing", M({"DELETECOL", "1"}), {}, true},
    });
}

TEST_F(ProtocolTable, TextsHoldingTheControlBytesCrossEscapedAndKeepTheConversationInStep) {
    // Each text, and how it travels: alone (a cell's answer), as one field of several, as an
    // item of a list answer (a row's cells), as an item of a list field the script sends.
    struct Text {
        // The test's own name for the text.
        const char* name;
        // The text as stored in a cell or returned by a dialog.
        QString text;
        // The form expected for a reply that is the text alone.
        QString alone;
        // The form expected when the text is one field among several.
        QString field;
        // The form expected when the text is an item of a list reply.
        QString answerItem;
        // The form the script sends when the text is an item of a list field.
        QString item;
    };
    const Text texts[] = {
        {"a command hidden behind a message end",
         U("Order 17\x1C"
           "CLRGRD\x1F"
           "1"),
         U("Order 17\x1D"
           "CCLRGRD\x1F"
           "1"),
         U("Order 17\x1D"
           "CCLRGRD\x1D"
           "F1"),
         U("Order 17\x1D"
           "CCLRGRD\x1F"
           "1"),
         U("Order 17\x1D"
           "CCLRGRD\x1D"
           "F1")},
        {"every control byte between quotes", U("\"\x1C\x1D\x1E\x1F\"x"),
         U("\"\x1D"
           "C\x1D"
           "D\x1E\x1F\"x"),
         U("\"\x1D"
           "C\x1D"
           "D\x1E\x1D"
           "F\"x"),
         U("\"\x1D"
           "C\x1D"
           "D\x1D"
           "E\x1F\"x"),
         U("\"\x1D"
           "C\x1D"
           "D\x1D"
           "E\x1D"
           "F\"x")},
        {"the escape byte before its own letters",
         U("\x1D"
           "E\x1D"),
         U("\x1D"
           "DE\x1D"
           "D"),
         U("\x1D"
           "DE\x1D"
           "D"),
         U("\x1D"
           "DE\x1D"
           "D"),
         U("\x1D"
           "DE\x1D"
           "D")},
        {"plain text with quotes is unchanged", U("Grüße \"ok\""), U("Grüße \"ok\""),
         U("Grüße \"ok\""), U("Grüße \"ok\""), U("Grüße \"ok\"")},
    };
    for (const Text& t : texts) {
        SCOPED_TRACE(t.name);
        // As the helper library writes a field or item: quoted when it begins with a quote.
        const auto quoted = [](const QByteArray& text) {
            return text.startsWith('"') ? '"' + text + '"' : text;
        };
        const QByteArray field = quoted(t.field.toUtf8());
        const QByteArray item = quoted(t.item.toUtf8());
        // The whole list is quoted again when its first item begins with a quote, as the LOV case
        // of Dialogs does.
        const QByteArray list = quoted(item + "\x1E" + item);
        Run({
            {"GETCELLDATA",
             M({"GETCELLDATA", "2", "1", "1"}),
             {t.alone},
             false,
             [&] {
                 // Cell (2,1) gets the raw text; the sheet layout from Reset fixes the neighbours
                 // a1 and c1 seen in the replies.
                 load.main().SetCells(2, 1, t.text);
             }},
            {"GETROWDATA",
             M({"GETROWDATA", "1", "1"}),
             {U("a1\x1E") + t.answerItem +
              U("\x1E"
                "c1")},
             false,
             [&] {
                 load.main().SetCells(2, 1, t.text);
             }},
            {"GETCOLDATA",
             M({"GETCOLDATA", "2", "1"}),
             {t.answerItem + U("\x1E"
                               "b2")},
             false,
             [&] {
                 load.main().SetCells(2, 1, t.text);
             }},
            {"INPUTBOX",
             M({"INPUTBOX", "C", "P", ""}),
             {t.alone},
             false,
             [&] {
                 surface.inputAnswer = t.text;
             }},
            {"INPUTQUERY",
             M({"INPUTQUERY", "C", "P", ""}),
             {U("1\x1F") + t.field},
             false,
             [&] {
                 surface.inputAnswer = t.text;
             }},
            {"LOV",
             M({"LOV", "Pick", list}),
             {U("1\x1F") + t.field},
             false,
             [&] {
                 surface.listAnswer = {true, t.text};
             },
             [&](const Exchange&) {
                 // Both list items reach the dialog decoded to the same raw text.
                 EXPECT_EQ(surface.calls, QStringList{U("lov Pick|") + t.text + u'/' + t.text});
             }},
            {"SETCELLDATA",
             M({"SETCELLDATA", "2", "1", field, "1"}),
             kOk,
             false,
             {},
             [&](const Exchange&) {
                 // The cell must hold the whole text. In the first text, a raw 1C before "CLRGRD"
                 // would end the message and clear the sheet, so a1 and c2 still being there
                 // proves it travelled escaped.
                 EXPECT_EQ(Cell(1, 2, 1), t.text);
                 // Nothing else ran: the rest of the sheet is as it was.
                 EXPECT_EQ(Cell(1, 1, 1) + Cell(1, 3, 2), U("a1c2"));
             }},
            {"SETROWDATA",
             M({"SETROWDATA", "2", "1", list}),
             kOk,
             false,
             {},
             [&](const Exchange&) {
                 // Both items of the list decode to the text and fill columns 1 and 2 of row 2,
                 // while c2 in column 3 is kept.
                 EXPECT_EQ(load.main().GetRows(2).mid(1, 3),
                           (QStringList{t.text, t.text, U("c2")}));
             }},
            {"SETCOLDATA of the last item",
             M({"SETCOLDATA", "3", "1", "\x1E" + item}),
             kOk,
             false,
             {},
             [&](const Exchange&) {
                 // The list starts with an empty item, so the text is the second item and lands in
                 // row 2 of column 3; only row 2 is checked.
                 EXPECT_EQ(load.main().GetRows(2).mid(1, 3),
                           (QStringList{U("a2"), U("b2"), t.text}));
             }},
            {"ERR",
             M({"ERR", "<" + t.field.toUtf8() + ">"}),
             {},
             false,
             {},
             [&](const Exchange& x) {
                 // The angle brackets keep the text's own first and last bytes away from the
                 // trimming that ERR does at both ends.
                 EXPECT_EQ(x.errors, QStringList{U("<") + t.text + u'>'});
             }},
        });
    }
}

TEST_F(ProtocolTable, SheetSizes) {
    // The counts are read after Reset, so they describe the same starting sheets each case sees.
    Reset();
    const QString rows = QString::number(load.main().RowCount());
    const QString cols = QString::number(load.header().ColCount());
    const QString blankRows = QString::number(load.main().BlankRows());
    const QString blankCols = QString::number(load.footer().BlankCols());
    Run({
        {"GETROWCOUNT", M({"GETROWCOUNT", "1"}), {rows}},
        {"GETROWCOUNT of no sheet", M({"GETROWCOUNT", "4"}), {}, true},
        {"GETCOLCOUNT", M({"GETCOLCOUNT", "0"}), {cols}},
        {"GETCOLCOUNT sheet missing", M({"GETCOLCOUNT"}), {}, true},
        {"GETLASTROW of the main sheet by default", M({"GETLASTROW", ""}), {U("2")}},
        {"GETLASTROW of the footer", M({"GETLASTROW", "2"}), {U("1")}},
        {"GETLASTCOL", M({"GETLASTCOL", "1"}), {U("3")}},
        {"GETLASTCOL of no sheet", M({"GETLASTCOL", "-2"}), {}, true},
        {"GETBLANKROWS", M({"GETBLANKROWS"}), {blankRows}},
        {"GETBLANKCOLS", M({"GETBLANKCOLS", "2"}), {blankCols}},
        {"GETBLANKCOLS sheet missing", M({"GETBLANKCOLS"}), {}, true},
        {"SETROWCOUNT counts the title row",
         M({"SETROWCOUNT", "40"}),
         kOk,
         false,
         {},
         [&](const Exchange&) {
             // The given count excludes the title row 0, so 40 becomes a RowCount of 41.
             EXPECT_EQ(load.main().RowCount(), 41);
         }},
        {"SETROWCOUNT not a number", M({"SETROWCOUNT", "4O"}), {}, true},
        {"SETCOLCOUNT counts the number column",
         M({"SETCOLCOUNT", "12", "2"}),
         kOk,
         false,
         {},
         [&](const Exchange&) {
             // The given count excludes the number column 0, so 12 on the footer becomes a
             // ColCount of 13.
             EXPECT_EQ(load.footer().ColCount(), 13);
         }},
        {"SETCOLCOUNT of no sheet does nothing",
         M({"SETCOLCOUNT", "12", "5"}),
         kOk,
         false,
         {},
         [&](const Exchange&) {
             // Sheet 5 does not exist, so SETCOLCOUNT replies OK and no sheet reaches 13 columns.
             EXPECT_NE(load.main().ColCount(), 13);
         }},
        {"SETCOLCOUNT sheet missing", M({"SETCOLCOUNT", "12"}), {}, true},
        {"SETBLANKROWS",
         M({"SETBLANKROWS", "7"}),
         kOk,
         false,
         {},
         [&](const Exchange&) {
             // With no sheet field, SETBLANKROWS sets the main sheet's blank rows.
             EXPECT_EQ(load.main().BlankRows(), 7);
         }},
        {"SETBLANKROWS missing", M({"SETBLANKROWS"}), {}, true},
        {"SETBLANKCOLS",
         M({"SETBLANKCOLS", "6", "0"}),
         kOk,
         false,
         {},
         [&](const Exchange&) {
             // Sheet 0 is the header, so its blank columns become 6.
             EXPECT_EQ(load.header().BlankCols(), 6);
         }},
        {"SETBLANKCOLS not a number", M({"SETBLANKCOLS", "x", "0"}), {}, true},
        {"SHOWGRID 0 shows the header",
         M({"SHOWGRID", "0"}),
         kOk,
         false,
         {},
         [&](const Exchange&) {
             // SHOWGRID shows the header or the footer on the surface; for sheet 1, the main
             // sheet, it records no call.
             EXPECT_EQ(surface.calls, QStringList{U("show sheet 0")});
         }},
        {"SHOWGRID 1 does nothing",
         M({"SHOWGRID", "1"}),
         kOk,
         false,
         {},
         [&](const Exchange&) {
             EXPECT_TRUE(surface.calls.isEmpty());
         }},
        {"SHOWGRID sheet empty", M({"SHOWGRID", ""}), {}, true},
        {"HIDEGRID 2 hides the footer",
         M({"HIDEGRID", "2"}),
         kOk,
         false,
         {},
         [&](const Exchange&) {
             // HIDEGRID records the sheet number it hides.
             EXPECT_EQ(surface.calls, QStringList{U("hide sheet 2")});
         }},
        {"HIDEGRID missing", M({"HIDEGRID"}), {}, true},
        {"SETDYNCOLS 1 allows the column edits of the header", M({"SETDYNCOLS", "1", "0"}), kOk,
         false, [&] { load.protection.flags.fill(false); },
         [&](const Exchange&) {
             // Flags are numbered from 1 to kFlagCount. Setup cleared them all, so after the
             // command exactly the three starting at kHeaderSheetFirst are allowed, and the
             // surface is told once with "permissions".
             for (int flag = 1; flag <= ProtectionRec::kFlagCount; ++flag) {
                 const bool columnEdit = flag >= ProtectionRec::kHeaderSheetFirst &&
                                         flag < ProtectionRec::kHeaderSheetFirst + 3;
                 EXPECT_EQ(load.protection.allows(flag), columnEdit) << flag;
             }
             EXPECT_EQ(surface.calls, QStringList{U("permissions")});
         }},
        {"SETDYNCOLS flag empty forbids them on the main sheet",
         M({"SETDYNCOLS", "", ""}),
         kOk,
         false,
         {},
         [&](const Exchange&) {
             // An empty flag counts as 0 and an empty sheet as the main sheet. The main sheet's
             // third flag is then forbidden while its fourth stays allowed.
             EXPECT_FALSE(load.protection.allows(ProtectionRec::kMainSheetFirst + 2));
             EXPECT_TRUE(load.protection.allows(ProtectionRec::kMainSheetFirst + 3));
         }},
        {"SETDYNCOLS leaves a forms recording alone", M({"SETDYNCOLS", "0", "1"}), kOk, false,
         [&] { load.mode = LoadMode::FormsPlayback; },
         [&](const Exchange&) {
             // In FormsPlayback mode the command replies OK but leaves the flags and the surface
             // alone.
             EXPECT_TRUE(load.protection.allows(ProtectionRec::kMainSheetFirst));
             EXPECT_TRUE(surface.calls.isEmpty());
         }},
        {"SETDYNCOLS sheet missing", M({"SETDYNCOLS", "1"}), {}, true},
    });
}

TEST_F(ProtocolTable, Console) {
    Run({
        {"SHOWCONSOLE",
         M({"SHOWCONSOLE"}),
         kOk,
         false,
         {},
         [&](const Exchange&) {
             // SHOWCONSOLE and HIDECONSOLE each record a single surface call.
             EXPECT_EQ(surface.calls, QStringList{U("show console")});
         }},
        {"HIDECONSOLE",
         M({"HIDECONSOLE"}),
         kOk,
         false,
         {},
         [&](const Exchange&) {
             EXPECT_EQ(surface.calls, QStringList{U("hide console")});
         }},
        {"SETCONSOLEDATA keeps what is empty or not a number",
         M({"SETCONSOLEDATA", "", "5", "x", "7", "working"}),
         kOk,
         false,
         {},
         [&](const Exchange&) {
             // The empty first field and the "x" third field keep the console's current values, 3
             // and 4 in the fake. Only 5, 7 and the text are applied, with an empty caption after
             // the '|'.
             EXPECT_EQ(surface.calls, QStringList{U("console 3/5 4/7 working|")});
         }},
        {"SETCONSOLEDATA with a caption",
         M({"SETCONSOLEDATA", "1", "2", "3", "4", "i", "Cap"}),
         kOk,
         false,
         {},
         [&](const Exchange&) {
             // A sixth field gives the caption after the '|'.
             EXPECT_EQ(surface.calls, QStringList{U("console 1/2 3/4 i|Cap")});
         }},
        {"SETCONSOLEDATA text missing", M({"SETCONSOLEDATA", "1", "2", "3", "4"}), {}, true},
        {"CLEARCONSOLE 2 empties both lists",
         M({"CLEARCONSOLE", "2"}),
         kOk,
         false,
         {},
         [&](const Exchange&) {
             // Level 2 clears the info list and the error lists.
             EXPECT_TRUE(marks.contains(U("info cleared")));
             EXPECT_TRUE(marks.contains(U("errors cleared")));
         }},
        {"CLEARCONSOLE 1 empties the error lists",
         M({"CLEARCONSOLE", "1"}),
         kOk,
         false,
         {},
         [&](const Exchange&) {
             // Level 1 clears only the error lists, so no "info cleared" mark appears.
             EXPECT_FALSE(marks.contains(U("info cleared")));
             EXPECT_TRUE(marks.contains(U("errors cleared")));
         }},
        {"CLEARCONSOLE 3 does nothing",
         M({"CLEARCONSOLE", "3"}),
         kOk,
         false,
         {},
         [&](const Exchange&) {
             // Level 3 matches neither and leaves both lists alone, yet still replies OK.
             EXPECT_FALSE(marks.contains(U("errors cleared")));
         }},
        {"CLEARCONSOLE missing", M({"CLEARCONSOLE"}), {}, true},
    });
}

// A browser that records what the script asked of it.
class RecordingBrowser final : public FakeBrowserDriver {
public:
    // Every call in the order it came, one text per call.
    QStringList calls;
    void Navigate(const BrowserPage& p, const QString& url) override {
        // Records the page's target id and the URL, so a check sees which page was navigated.
        calls << u"navigate "_qs.append(p.targetId).append(u' ').append(url);
    }
    void GoBack(const BrowserPage&) override { calls << QStringLiteral("back"); }
    void GoForward(const BrowserPage&) override { calls << QStringLiteral("forward"); }
    void GoHome(const BrowserPage&) override { calls << QStringLiteral("home"); }
    void Quit(const BrowserPage&) override { calls << QStringLiteral("quit"); }
};

TEST_F(ProtocolTable, BrowserCommandsWithoutABrowserDoNothing) {
    // Reset sets no browser and no desktop, so each browser command falls back to its default: OK,
    // an empty source, or "0" for running.
    Run({
        {"GETSOURCE", M({"GETSOURCE"}), {U("")}},
        {"GOURL", M({"GOURL", "http://example.invalid/"}), kOk},
        {"GOURL without its address", M({"GOURL"}), {}, true},
        {"GOBACK", M({"GOBACK"}), kOk},
        {"GOFWD", M({"GOFWD"}), kOk},
        {"GOHOME", M({"GOHOME"}), kOk},
        {"BRWSROPEN", M({"BRWSROPEN"}), kOk},
        {"BRWSRCLOSE", M({"BRWSRCLOSE"}), kOk},
        {"BRWSRSHOW", M({"BRWSRSHOW"}), kOk},
        {"BRWSRHIDE", M({"BRWSRHIDE"}), kOk},
        {"BRWSRRUNNING", M({"BRWSRRUNNING"}), {U("0")}},
        {"BRWSRBUSY", M({"BRWSRBUSY", "0"}), kOk},
        {"BRWSRBUSY without its flag", M({"BRWSRBUSY"}), {}, true},
    });
}

TEST_F(ProtocolTable, BrowserCommandsReachTheForegroundPageAndTheRememberedWindow) {
    RecordingBrowser browser;
    BrowserState state;
    // The state, browser and desktop live outside Run, and Reset does not clear them. The window
    // remembered in the BRWSRRUNNING case is therefore still set for the BRWSRHIDE and BRWSRSHOW
    // cases after it, and the order of these cases matters.
    MemoryDesktop desktop;
    const WindowId window = desktop.AddWindow(QStringLiteral("Browser"));
    // Connects the recording browser, its state and the desktop to the host; Reset disconnects
    // them before the next case.
    const auto wire = [&] {
        host.SetBrowser(&browser, &state);
        host.SetDesktop(&desktop);
    };
    const auto page = [&] {
        wire();
        // Makes tab1, in the window named Browser, the foreground page the page commands act on.
        browser.active = BrowserPage{QStringLiteral("tab1"), {}, {}, window};
    };
    Run({
        {"GOURL navigates the foreground page", M({"GOURL", "http://x.test/a"}), kOk, false, page,
         [&](const Exchange&) {
             EXPECT_EQ(browser.calls.last(), U("navigate tab1 http://x.test/a"));
         }},
        {"GOBACK", M({"GOBACK"}), kOk, false, page,
         [&](const Exchange&) {
             EXPECT_EQ(browser.calls.last(), U("back"));
         }},
        {"GOFWD", M({"GOFWD"}), kOk, false, page,
         [&](const Exchange&) {
             EXPECT_EQ(browser.calls.last(), U("forward"));
         }},
        {"GOHOME", M({"GOHOME"}), kOk, false, page,
         [&](const Exchange&) {
             EXPECT_EQ(browser.calls.last(), U("home"));
         }},
        {"BRWSRCLOSE", M({"BRWSRCLOSE"}), kOk, false, page,
         [&](const Exchange&) {
             EXPECT_EQ(browser.calls.last(), U("quit"));
         }},
        {"BRWSRCLOSE without a page in front", M({"BRWSRCLOSE"}), kOk, false,
         [&] {
             wire();
             // With no page in front, BRWSRCLOSE still replies OK but makes no call on the
             // browser.
             browser.active.reset();
             browser.calls.clear();
         },
         [&](const Exchange&) {
             EXPECT_TRUE(browser.calls.isEmpty());
         }},
        {"BRWSROPEN", M({"BRWSROPEN"}), kOk, false, wire,
         [&](const Exchange&) {
             // Opening goes through the driver's own open counter, not through calls.
             EXPECT_EQ(browser.openCalls, 1);
         }},
        {"BRWSRRUNNING with a remembered window",
         M({"BRWSRRUNNING"}),
         {U("1")},
         false,
         [&] {
             wire();
             // Once the state remembers a window, BRWSRRUNNING replies "1".
             state.browserWindow = window;
         }},
        {"BRWSRHIDE minimises it", M({"BRWSRHIDE"}), kOk, false, wire,
         [&](const Exchange&) {
             // Hides the window remembered by the earlier case by minimising it.
             EXPECT_TRUE(desktop.IsMinimized(window));
         }},
        {"BRWSRSHOW restores it in front", M({"BRWSRSHOW"}), kOk, false, wire,
         [&](const Exchange&) {
             EXPECT_FALSE(desktop.IsMinimized(window));
             // Showing restores the window and brings it to the foreground.
             EXPECT_EQ(desktop.ForegroundWindow(), window);
         }},
        {"BRWSRBUSY 0 stops waiting for pages", M({"BRWSRBUSY", "0"}), kOk, false, wire,
         [&](const Exchange&) {
             // BRWSRBUSY sets the state's flag for waiting on busy pages directly from its
             // argument.
             EXPECT_FALSE(state.waitOnBusy);
         }},
        {"BRWSRBUSY 1", M({"BRWSRBUSY", "1"}), kOk, false, wire,
         [&](const Exchange&) {
             EXPECT_TRUE(state.waitOnBusy);
         }},
    });
}

} // namespace
} // namespace qv::test
