// A load with a real script: the events the load run and Start Load send, in their order, on the
// in-memory desktop with a fake clock.
#include "ScriptLoadFixture.h"

namespace qv::test {
namespace {

// Turns a UTF-8 literal into a QString, so the expected event and paste lists below stay short and
// can hold bytes above 127.
QString U(const char* utf8) {
    return QString::fromUtf8(utf8);
}

class ScriptLoadTest : public ScriptLoadFixture {
protected:
    // Writes each given row into the main sheet, one cell per value, with both indexes shifted by
    // one. For example rows[0][0] lands at column 1, row 1, and rows[1][2] at column 3, row 2. An
    // empty string is still written, so that cell exists but holds no text.
    void Rows(const QList<QStringList>& rows) {
        for (int r = 0; r < rows.size(); ++r) {
            for (int c = 0; c < rows[r].size(); ++c) {
                load.main().SetCells(c + 1, r + 1, rows[r][c]);
            }
        }
    }
};

// Six cells give six OnCell events, and each row's OnRow comes right after that row's last cell.
// Only five texts are pasted, because the empty cell (2,2) still raises its event but puts nothing
// on the clipboard.
TEST_F(ScriptLoadTest, ALoadOfTwoRowsByThreeColumnsSendsEveryEventInOrder) {
    StartHarness();
    Rows({{U("a1"), U("b1"), U("c1")}, {U("a2"), U(""), U("c2")}});
    const LoadReport report = StartLoad();
    EXPECT_EQ(report.result, LoadResult::Completed);
    EXPECT_EQ(info, (QStringList{U("EV:OnStartLoad"), U("EV:OnCell(1,1)"), U("EV:OnCell(2,1)"),
                                 U("EV:OnCell(3,1)"), U("EV:OnRow(1)"), U("EV:OnCell(1,2)"),
                                 U("EV:OnCell(2,2)"), U("EV:OnCell(3,2)"), U("EV:OnRow(2)"),
                                 U("EV:OnCompleteLoad")}));
    EXPECT_EQ(pasted, (QStringList{U("a1"), U("b1"), U("c1"), U("a2"), U("c2")}));
}

// A cell holding PHP(name) raises the script event of that name ahead of the cell's own OnCell
// event. The cell's text is not pasted, so only "x" reaches the window.
TEST_F(ScriptLoadTest, APhpCellCallsTheScriptBeforeItsOwnCellEvent) {
    StartHarness();
    Rows({{U("PHP(CheckTotals)"), U("x")}});
    EXPECT_EQ(StartLoad().result, LoadResult::Completed);
    EXPECT_EQ(info, (QStringList{U("EV:OnStartLoad"), U("EV:CheckTotals"), U("EV:OnCell(1,1)"),
                                 U("EV:OnCell(2,1)"), U("EV:OnRow(1)"), U("EV:OnCompleteLoad")}));
    EXPECT_EQ(pasted, QStringList{U("x")});
}

// When the script cancels inside OnStartLoad, no keystrokes are sent and the scope dialog is never
// asked. The load host's last event is "enable", so the host ends up enabled again.
TEST_F(ScriptLoadTest, CancelMacroDuringOnStartLoadSkipsTheKeystrokeLoad) {
    StartHarness(QStringLiteral("$cfg['cancelOnStart'] = true;"));
    Rows({{U("a1")}});
    const LoadReport report = StartLoad();
    EXPECT_FALSE(report.ran);
    EXPECT_EQ(info, QStringList{U("EV:OnStartLoad")});
    EXPECT_TRUE(pasted.isEmpty());
    EXPECT_EQ(scope.asked, 0);
    EXPECT_EQ(loadHost.events.last(), U("enable"));
}

// The script quits when it receives OnCell(2,1), so that event never appears in info. Row 1 is
// still fully pasted, the load fails with the exit status in its text, and the continuation starts
// at row 2.
TEST_F(ScriptLoadTest, AScriptEndingMidLoadStopsItBeforeTheNextCell) {
    StartHarness(QStringLiteral("$cfg['exitOn'] = 'OnCell(2,1)';"));
    Rows({{U("a1"), U("b1")}, {U("a2"), U("b2")}});
    const LoadReport report = StartLoad();
    EXPECT_EQ(report.result, LoadResult::Failed);
    EXPECT_EQ(report.errorText, U("The PHP script ended unexpectedly (exit status 3)."));
    EXPECT_EQ(info, (QStringList{U("EV:OnStartLoad"), U("EV:OnCell(1,1)")}));
    EXPECT_EQ(stops, QStringList{U("PHP script has unexpectedly terminated!")});
    // The cell whose event the script never answered was sent, and with it its row; nothing
    // after it. What is left begins with the next row (sending row 1 again would double it).
    EXPECT_EQ(pasted, (QStringList{U("a1"), U("b1")}));
    ASSERT_TRUE(report.continuation);
    EXPECT_EQ(report.continuation->firstRow, 2);
}

// Even with no keystroke run (ran is false), a script that quits during OnStartLoad makes the
// result Failed, with the same error text and stop message as a quit in the middle of a load.
TEST_F(ScriptLoadTest, AScriptEndingDuringOnStartLoadSendsNothingAndSaysWhy) {
    StartHarness(QStringLiteral("$cfg['exitOn'] = 'OnStartLoad';"));
    Rows({{U("a1")}});
    const LoadReport report = StartLoad();
    EXPECT_FALSE(report.ran);
    EXPECT_EQ(report.result, LoadResult::Failed);
    EXPECT_EQ(report.errorText, U("The PHP script ended unexpectedly (exit status 3)."));
    EXPECT_TRUE(pasted.isEmpty());
    EXPECT_EQ(stops, QStringList{U("PHP script has unexpectedly terminated!")});
}

} // namespace
} // namespace qv::test
