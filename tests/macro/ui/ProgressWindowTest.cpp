#include "macro/ui/TfrmProgress.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QTest>
#include <cmath>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace qv {
namespace {

int Alpha(const QWidget& window) {
    return int(std::lround(window.windowOpacity() * 255));
}

QRect Screen() {
    return QGuiApplication::primaryScreen()->availableGeometry();
}

class ProgressWindowTest : public ::testing::Test {
protected:
    ProgressWindowTest() : window([this] { return progressMode; }) {}

    bool progressMode = true;
    TfrmProgress window;
};

TEST_F(ProgressWindowTest, CountersShowDoneOfTotalAndTheBarCutToWholePercent) {
    struct Case {
        const char* what;
        std::optional<int> total;
        std::optional<int> done;
        QString text;
        int bar;
    };
    const Case cases[] = {
        {"nothing known yet", {}, {}, u"0/-"_s, 0},
        {"total only", 10, {}, u"0/10"_s, 0},
        {"3 of 10", 10, 3, u"3/10"_s, 30},
        {"cut, not rounded", 3, 2, u"2/3"_s, 66},
        {"total 0 keeps the bar at 0", 0, 5, u"5/0"_s, 0},
        {"all done", 7, 7, u"7/7"_s, 100},
        {"more done than total stays at the end", 10, 12, u"12/10"_s, 100},
        {"large counts do not overflow", 30000000, 29999999, u"29999999/30000000"_s, 99},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        window.ShowForMode();
        if (c.total) {
            window.SetRowTotal(*c.total);
            window.SetColumnTotal(*c.total);
        }
        if (c.done) {
            window.SetRowsDone(*c.done);
            window.SetColumnsDone(*c.done);
        }
        EXPECT_EQ(window.lblRowCnt()->text(), c.text);
        EXPECT_EQ(window.prgRow()->value(), c.bar);
        EXPECT_EQ(window.lblColCnt()->text(), c.text);
        EXPECT_EQ(window.prgCol()->value(), c.bar);
    }
    // Rows and columns are counted apart.
    window.SetRowTotal(4);
    window.SetRowsDone(1);
    window.SetColumnTotal(8);
    window.SetColumnsDone(6);
    EXPECT_EQ(window.lblRowCnt()->text(), u"1/4"_s);
    EXPECT_EQ(window.prgRow()->value(), 25);
    EXPECT_EQ(window.lblColCnt()->text(), u"6/8"_s);
    EXPECT_EQ(window.prgCol()->value(), 75);
}

TEST_F(ProgressWindowTest, EachModeHasItsCaptionLabelsSizeAndOpacity) {
    struct Case {
        bool progress;
        QString caption;
        QString colLabel;
        QString infoLabel;
        bool memos;
        int alpha;
    };
    const Case cases[] = {
        {true, u"Quorvane: Esc to stop load"_s, u"Cols"_s, u"Cell"_s, false, 200},
        {false, u"Quorvane Script Console"_s, u"Script"_s, u"Errors:"_s, true, 255},
        {true, u"Quorvane: Esc to stop load"_s, u"Cols"_s, u"Cell"_s, false, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption.toStdString());
        window.hide();
        // What the last showing left behind is reset.
        window.SetRowTotal(9);
        window.SetRowsDone(2);
        window.SetCellText(u"old"_s);
        progressMode = c.progress;
        window.ShowForMode();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

        EXPECT_EQ(window.CurrentMode(),
                  c.progress ? TfrmProgress::Mode::Progress : TfrmProgress::Mode::Console);
        EXPECT_EQ(window.windowTitle(), c.caption);
        EXPECT_EQ(window.lblCol()->text(), c.colLabel);
        EXPECT_EQ(window.lblRow()->text(), u"Rows"_s);
        EXPECT_EQ(window.lblInfoLabel()->text(), c.infoLabel);
        EXPECT_EQ(window.memInfo()->isVisible(), c.memos);
        EXPECT_EQ(window.memErrors()->isVisible(), c.memos);
        EXPECT_EQ(window.btnHide()->isVisible(), c.memos);
        EXPECT_EQ(window.lblColCnt()->text(), u"0/-"_s);
        EXPECT_EQ(window.lblRowCnt()->text(), u"0/-"_s);
        EXPECT_EQ(window.prgRow()->value(), 0);
        EXPECT_EQ(window.lblInfoText()->text(), u"-"_s);
        EXPECT_EQ(Alpha(window), c.alpha);
        EXPECT_EQ(window.width(), 375);
        if (c.progress) {
            // Fixed border, no room below the bars.
            EXPECT_EQ(window.minimumSize(), window.maximumSize());
            EXPECT_LT(window.height(), 200);
        } else {
            EXPECT_EQ(window.height(), 400);
            EXPECT_LT(window.minimumHeight(), 400);
            EXPECT_GT(window.maximumHeight(), 400);
        }
        // The keyboard stays with the target application (checked on a real X server in the
        // end-to-end tests; this platform activates every window it shows).
        EXPECT_TRUE(window.testAttribute(Qt::WA_ShowWithoutActivating));
        EXPECT_TRUE(window.windowFlags() & Qt::WindowDoesNotAcceptFocus);
        // During a load neither Hide nor the close box takes the window away.
        EXPECT_FALSE(window.btnHide()->isEnabled());
        EXPECT_FALSE(window.windowFlags() & Qt::WindowCloseButtonHint);
        EXPECT_FALSE(window.close());
        EXPECT_TRUE(window.isVisible());
    }
}

TEST_F(ProgressWindowTest, FirstPlacementPerModeThenTheUsersPlaceIsKept) {
    const QRect screen = Screen();
    EXPECT_EQ(window.PlacedFor(), TfrmProgress::Placement::None);

    window.ShowForMode(true);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(window.PlacedFor(), TfrmProgress::Placement::Progress);
    EXPECT_EQ(window.frameGeometry().topRight(), screen.topRight());

    // The user drags it elsewhere and closes it; the next load shows it there.
    const QPoint chosen(40, 300);
    window.move(chosen);
    QApplication::processEvents();
    EXPECT_TRUE(window.close());
    EXPECT_FALSE(window.isVisible());
    window.ShowForMode();
    EXPECT_EQ(window.pos(), chosen);

    // The console is centred the first time, and keeps its own place too.
    window.hide();
    progressMode = false;
    window.ShowForMode();
    EXPECT_EQ(window.PlacedFor(), TfrmProgress::Placement::Console);
    EXPECT_LE(std::abs(window.frameGeometry().center().x() - screen.center().x()), 1);
    EXPECT_LE(std::abs(window.frameGeometry().center().y() - screen.center().y()), 1);
    const QPoint consolePlace(10, 20);
    window.move(consolePlace);
    window.hide();

    progressMode = true;
    window.ShowForMode();
    EXPECT_EQ(window.pos(), chosen);
    window.hide();
    progressMode = false;
    window.ShowForMode();
    EXPECT_EQ(window.pos(), consolePlace);
}

TEST_F(ProgressWindowTest, OutsideALoadHideAndTheCloseBoxTakeTheWindowAway) {
    for (const bool byClose : {false, true}) {
        SCOPED_TRACE(byClose ? "close box" : "Hide");
        window.ShowForMode(true);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        EXPECT_TRUE(window.btnHide()->isEnabled());
        EXPECT_TRUE(window.windowFlags() & Qt::WindowCloseButtonHint);
        if (byClose) {
            EXPECT_TRUE(window.close());
        } else {
            progressMode = false; // the button panel shows in the console
            window.ShowForMode(true);
            QTest::mouseClick(window.btnHide(), Qt::LeftButton);
        }
        EXPECT_FALSE(window.isVisible());
    }
}

TEST_F(ProgressWindowTest, CellTextIsShownAsItIsOnOneLineOfTheFixedWindow) {
    window.ShowForMode();
    const int height = window.height();
    const QString cells[] = {u"<b>not bold</b>"_s, u"first\nsecond\nthird"_s, QString(500, u'x')};
    for (const QString& cell : cells) {
        window.SetCellText(cell);
        QApplication::processEvents();
        EXPECT_EQ(window.lblInfoText()->text(), cell);
        EXPECT_EQ(window.lblInfoText()->textFormat(), Qt::PlainText);
        EXPECT_EQ(window.height(), height);
        EXPECT_EQ(window.width(), 375);
    }
}

TEST_F(ProgressWindowTest, ConsoleListsCollectScriptMessagesAndErrors) {
    progressMode = false;
    window.ShowForMode();
    window.AppendInfo(u"started"_s);
    window.AppendInfo(u"row 1"_s);
    window.AppendError(u"PHP Warning: x"_s);
    EXPECT_EQ(window.memInfo()->toPlainText(), u"started\nrow 1"_s);
    EXPECT_EQ(window.memErrors()->toPlainText(), u"PHP Warning: x"_s);
    EXPECT_TRUE(window.memInfo()->isReadOnly());
    window.ClearInfo();
    EXPECT_TRUE(window.memInfo()->toPlainText().isEmpty());
    EXPECT_FALSE(window.memErrors()->toPlainText().isEmpty());
    window.ClearErrors();
    EXPECT_TRUE(window.memErrors()->toPlainText().isEmpty());
}

} // namespace
} // namespace qv
