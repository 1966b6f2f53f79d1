#include "macro/ui/LoadWindows.h"

#include "macro/ui/TfrmMessage.h"
#include "macro/ui/TfrmProgress.h"
#include "macro/ui/TfrmStepMode.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <cmath>
#include <functional>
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

// Runs `action` on the modal window the code under test opens next (it is then blocked in its
// own event loop). A window the action leaves open is closed after a while, as a failure, so that
// a wrong answer cannot hang the test.
void OnModal(std::function<void(QWidget*)> action) {
    auto* timer = new QTimer;
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, action, tries] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr && ++*tries < 500) {
            return;
        }
        timer->stop();
        timer->deleteLater();
        if (modal == nullptr) {
            ADD_FAILURE() << "no modal window opened";
            return;
        }
        action(modal);
        QTimer::singleShot(3000, [window = QPointer<QWidget>(modal)] {
            if (window != nullptr && window->isVisible()) {
                ADD_FAILURE() << "the modal window stayed open";
                window->close();
            }
        });
    });
    timer->start(5);
}

bool HasCloseBox(const QWidget& window) {
    return window.windowFlags() & Qt::WindowCloseButtonHint;
}

class LoadWindowsTest : public ::testing::Test {
protected:
    TfrmProgress progress;
    LoadWindows windows{progress};
};

TEST_F(LoadWindowsTest, StepWindowAnswersWithTheButtonOrKeyPressed) {
    struct Case {
        const char* what;
        std::function<void(TfrmStepMode*)> press;
        StepAnswer expected;
    };
    const Case cases[] = {
        {"Next Step", [](TfrmStepMode* w) { QTest::mouseClick(w->btnNext(), Qt::LeftButton); },
         StepAnswer::NextStep},
        {"Run to End", [](TfrmStepMode* w) { QTest::mouseClick(w->btnRunToEnd(), Qt::LeftButton); },
         StepAnswer::RunToEnd},
        {"Cancel Load", [](TfrmStepMode* w) { QTest::mouseClick(w->btnCancel(), Qt::LeftButton); },
         StepAnswer::CancelLoad},
        {"Enter is Next Step", [](TfrmStepMode* w) { QTest::keyClick(w, Qt::Key_Return); },
         StepAnswer::NextStep},
        {"Esc stops the load", [](TfrmStepMode* w) { QTest::keyClick(w, Qt::Key_Escape); },
         StepAnswer::CancelLoad},
    };
    windows.BeginStepMode();
    TfrmStepMode* step = windows.StepWindow();
    ASSERT_NE(step, nullptr);
    EXPECT_EQ(step->windowTitle(), u"Quorvane"_s);
    EXPECT_TRUE(step->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(HasCloseBox(*step));
    EXPECT_EQ(step->btnCancel()->text(), u"Cancel Load"_s);
    EXPECT_EQ(step->btnNext()->text(), u"Next Step"_s);
    EXPECT_EQ(step->btnRunToEnd()->text(), u"Run to End"_s);
    EXPECT_TRUE(step->btnNext()->isDefault());

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QWidget* shown = nullptr;
        QRect frame;
        OnModal([&](QWidget* modal) {
            shown = modal;
            frame = modal->frameGeometry();
            if (auto* w = qobject_cast<TfrmStepMode*>(modal)) {
                c.press(w);
            } else {
                modal->close();
            }
        });
        EXPECT_EQ(windows.AskStep(), c.expected);
        // One window for the whole load, centred on the screen.
        EXPECT_EQ(shown, step);
        EXPECT_LE(std::abs(frame.center().x() - Screen().center().x()), 1);
        EXPECT_FALSE(step->isVisible());
    }
    windows.EndStepMode();
    EXPECT_EQ(windows.StepWindow(), nullptr);
}

TEST_F(LoadWindowsTest, PromptShowsTheTextUntilEnterEscOrTheButtonClosesIt) {
    struct Case {
        const char* what;
        std::function<void(TfrmMessage*)> press;
    };
    const Case cases[] = {
        {"button",
         [](TfrmMessage* w) {
             QTest::mouseClick(w->btnContinue(), Qt::LeftButton);
         }},
        {"Enter",
         [](TfrmMessage* w) {
             QTest::keyClick(w, Qt::Key_Return);
         }},
        {"Esc",
         [](TfrmMessage* w) {
             QTest::keyClick(w, Qt::Key_Escape);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QString caption;
        QString text;
        QString button;
        bool closeBox = true;
        bool onTop = false;
        bool closed = false;
        OnModal([&](QWidget* modal) {
            auto* prompt = qobject_cast<TfrmMessage*>(modal);
            if (prompt == nullptr) {
                modal->close();
                return;
            }
            caption = prompt->windowTitle();
            text = prompt->lblMessage()->text();
            button = prompt->btnContinue()->text();
            closeBox = HasCloseBox(*prompt);
            onTop = prompt->windowFlags() & Qt::WindowStaysOnTopHint;
            QPointer<TfrmMessage> watched(prompt);
            c.press(prompt);
            closed = watched == nullptr || !watched->isVisible();
        });
        windows.ShowPrompt(u"Check the <b>invoice</b> & continue"_s);
        EXPECT_TRUE(closed);
        EXPECT_EQ(caption, u"Quorvane Prompt"_s);
        EXPECT_EQ(text, u"Check the <b>invoice</b> & continue"_s);
        EXPECT_EQ(button, u"Continue Load"_s);
        EXPECT_FALSE(closeBox);
        EXPECT_TRUE(onTop);
    }
}

TEST(PromptWindowTest, WidthFitsTheTextOnOneLineWithinTheScreen) {
    const QString longLine =
        u"Enter the supplier's bank details in the next window, then press Continue"_s;
    TfrmMessage prompt(longLine);
    prompt.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&prompt));
    const QLabel* label = prompt.lblMessage();
    const int textWidth = label->fontMetrics().horizontalAdvance(longLine);
    EXPECT_FALSE(label->wordWrap());
    EXPECT_GE(label->width(), textWidth);
    EXPECT_GT(label->x(), 0);
    EXPECT_EQ(prompt.width(), label->sizeHint().width() + 2 * label->x());
    EXPECT_LE(std::abs(prompt.frameGeometry().center().x() - Screen().center().x()), 1);

    // Wider than the screen: the text wraps and the button stays in reach.
    TfrmMessage huge(QString(40, u' ').replace(u' ', longLine + u' '));
    huge.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&huge));
    EXPECT_TRUE(huge.lblMessage()->wordWrap());
    EXPECT_LE(huge.frameGeometry().width(), Screen().width());
    EXPECT_TRUE(Screen().contains(huge.btnContinue()->mapToGlobal(QPoint(0, 0))));
}

TEST_F(LoadWindowsTest, ProgressForALoadStaysOnTopAndGetsItsOpacityBackAfterwards) {
    progress.setWindowOpacity(128 / 255.0);
    for (const bool transparent : {true, false}) {
        SCOPED_TRACE(transparent ? "Load Control without the progress bar" : "progress bar");
        windows.ShowProgressForLoad(transparent);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&progress));
        EXPECT_TRUE(windows.ProgressVisible());
        EXPECT_EQ(Alpha(progress), transparent ? 1 : 200);
        EXPECT_TRUE(progress.windowFlags() & Qt::WindowStaysOnTopHint);
        EXPECT_FALSE(progress.btnHide()->isEnabled());
        EXPECT_EQ(windows.ProgressCaption(), u"Quorvane: Esc to stop load"_s);

        windows.SetRowTotal(10);
        windows.SetRowsDone(3);
        windows.SetColumnTotal(4);
        windows.SetColumnsDone(1);
        windows.SetCellText(u"*CW(Invoices)"_s);
        EXPECT_EQ(progress.lblRowCnt()->text(), u"3/10"_s);
        EXPECT_EQ(progress.prgRow()->value(), 30);
        EXPECT_EQ(progress.lblColCnt()->text(), u"1/4"_s);
        EXPECT_EQ(progress.lblInfoText()->text(), u"*CW(Invoices)"_s);

        windows.SetProgressCaption(u"Waiting for window..."_s);
        EXPECT_EQ(progress.windowTitle(), u"Waiting for window..."_s);

        windows.HideProgressAfterLoad();
        EXPECT_FALSE(windows.ProgressVisible());
        EXPECT_FALSE(progress.windowFlags() & Qt::WindowStaysOnTopHint);
        EXPECT_EQ(Alpha(progress), 128);
    }
}

TEST_F(LoadWindowsTest, AClickOverTheProgressWindowHidesItAndKeepsItsState) {
    EXPECT_FALSE(windows.ProgressCovers(QPoint(0, 0)));
    windows.ShowProgressForLoad(false);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&progress));
    windows.SetRowTotal(5);
    windows.SetRowsDone(2);
    const QRect frame = progress.frameGeometry();

    EXPECT_EQ(windows.ProgressLockPoint(),
              QPoint(frame.left() + frame.width() / 2, frame.top() + 10));
    EXPECT_TRUE(windows.ProgressCovers(frame.center()));
    EXPECT_TRUE(windows.ProgressCovers(frame.topLeft()));
    EXPECT_FALSE(windows.ProgressCovers(frame.bottomRight() + QPoint(1, 1)));
    EXPECT_FALSE(windows.ProgressCovers(frame.topLeft() - QPoint(1, 0)));

    windows.SetProgressHiddenForClick(true);
    EXPECT_FALSE(progress.isVisible());
    EXPECT_FALSE(windows.ProgressCovers(frame.center()));
    windows.SetProgressHiddenForClick(false);
    EXPECT_TRUE(progress.isVisible());
    EXPECT_EQ(progress.frameGeometry(), frame);
    EXPECT_EQ(progress.lblRowCnt()->text(), u"2/5"_s);

    // Not hidden for a click: not shown by the end of one either.
    windows.HideProgressAfterLoad();
    windows.SetProgressHiddenForClick(false);
    EXPECT_FALSE(progress.isVisible());
}

TEST_F(LoadWindowsTest, NoticeComesInFrontWithItsCaptionAndCanBeAnswered) {
    QWidget program;
    program.show();
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));

    LoadWindows withProgram(progress, &program);
    withProgram.BringProgramToFront();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&program));

    QString caption;
    QString text;
    OnModal([&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        if (box == nullptr) {
            modal->close();
            return;
        }
        caption = box->windowTitle();
        text = box->text();
        QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
    });
    withProgram.ShowNotice(u"Quorvane"_s, u"The target window was minimised."_s);
    EXPECT_EQ(caption, u"Quorvane"_s);
    EXPECT_EQ(text, u"The target window was minimised."_s);

    // Tests and automatic runs answer notices themselves.
    QStringList told;
    withProgram.SetNoticeFunction(
        [&](const QString& c, const QString& t) { told << c + u": "_s + t; });
    withProgram.ShowNotice(u"Quorvane"_s, u"restored"_s);
    EXPECT_EQ(told, QStringList{u"Quorvane: restored"_s});
}

} // namespace
} // namespace qv
