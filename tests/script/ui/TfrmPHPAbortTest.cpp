// "Waiting for PHP to shutdown...": closes when the process ends, and Abort PHP ends it.
#include "script/ui/TfrmPHPAbort.h"

#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace qv {
namespace {

TEST(TfrmPHPAbort, AbortEndsTheProcessAndTheWindowThenCloses) {
    bool alive = true;
    int aborts = 0;
    TfrmPHPAbort window([&] { return alive; },
                        [&] {
                            ++aborts;
                            alive = false;
                        });
    EXPECT_EQ(window.windowTitle(), u"Waiting for PHP to shutdown..."_s);
    EXPECT_EQ(window.btnAbort()->text(), u"Abort PHP"_s);
    EXPECT_EQ(window.size(), QSize(219, 90));
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_FALSE(window.windowFlags().testFlag(Qt::WindowCloseButtonHint));
    bool stayedAfterEsc = false;
    QTimer::singleShot(0, &window, [&] {
        // Esc does not end the wait: only the process's end does.
        QTest::keyClick(&window, Qt::Key_Escape);
        stayedAfterEsc = window.isVisible();
        window.btnAbort()->click();
    });
    EXPECT_EQ(window.exec(), QDialog::Accepted);
    EXPECT_TRUE(stayedAfterEsc);
    EXPECT_EQ(aborts, 1);
}

TEST(TfrmPHPAbort, ClosesByItselfWhenTheProcessEnds) {
    bool alive = true;
    int aborts = 0;
    TfrmPHPAbort window([&] { return alive; }, [&] { ++aborts; });
    QTimer::singleShot(0, &window, [&] { alive = false; });
    EXPECT_EQ(window.exec(), QDialog::Accepted);
    EXPECT_EQ(aborts, 0);
}

} // namespace
} // namespace qv
