#include "MemoryLoadDesktop.h"
#include "MenuItems.h"
#include "ScriptedPrompts.h"
#include "WhenShown.h"
#include "app/TfrmQuorvane.h"
#include "grid/ui/TEditGrid.h"
#include "macro/MouseCapture.h"
#include "macro/ui/TfrmRecorder.h"

#include <QAction>
#include <QApplication>
#include <QPlainTextEdit>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace qv {
namespace {

using test::WhenShown;

// The main window over an in-memory desktop whose hooks the test raises.
class MacroRecorderWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        state = std::make_shared<test::ScriptedPrompts::State>();
        window = std::make_unique<TfrmQuorvane>(LoadDefaults{},
                                                std::make_unique<test::ScriptedPrompts>(state));
        window->show();
        window->StartUp(QString());
        LoadDesktopRec rec = test::MemoryLoadDesktop(u"Target"_s);
        desktop = static_cast<MemoryDesktop*>(rec.desktop.get());
        hooks = static_cast<MemoryHooks*>(rec.hooks.get());
        window->SetLoadDesktop(std::move(rec));
        QApplication::processEvents();
    }
    void TearDown() override { window->Load().modified = false; }

    QAction* MenuItem(const QStringList& path) const {
        return test::MenuItem(window->menuBar(), path);
    }
    TEditGrid* MainGrid() const { return window->Sheet(LoadDocument::Main); }
    // Types into a cell as a user does and commits it with Enter.
    void TypeIntoCell(int col, int row, const QString& text) {
        MainGrid()->setFocus();
        MainGrid()->FocusCell(col, row);
        for (const QChar c : text) {
            QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
        }
        ASSERT_TRUE(MainGrid()->EditMode());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        ASSERT_FALSE(MainGrid()->EditMode());
    }
    QString Cell(int col, int row) const { return window->Load().main().GetCells(col, row); }

    std::shared_ptr<test::ScriptedPrompts::State> state;
    std::unique_ptr<TfrmQuorvane> window;
    MemoryDesktop* desktop = nullptr;
    MemoryHooks* hooks = nullptr;
};

TEST_F(MacroRecorderWindowTest, ToolsMacroRecorderOpensAFreshRecorderEachTime) {
    QAction* item = MenuItem({u"&Tools"_s, u"&Macro Recorder"_s});
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(item->isEnabled());
    QStringList seen;
    for (int opening = 0; opening < 2; ++opening) {
        WhenShown(u"frmRecorder"_s, [&](QWidget* w) {
            auto* recorder = static_cast<TfrmRecorder*>(w);
            EXPECT_TRUE(QTest::qWaitFor([&] { return state->told.size() > opening; }));
            // What the previous opening typed is gone.
            seen << recorder->memEncoding()->toPlainText();
            recorder->memKeystrokes()->setFocus();
            QTest::keyClicks(recorder->memKeystrokes(), u"ab"_s);
            QTest::keyClick(recorder->memKeystrokes(), Qt::Key_Tab);
            seen << recorder->memEncoding()->toPlainText();
            recorder->accept();
        });
        item->trigger();
    }
    EXPECT_EQ(seen, QStringList({u""_s, u"ab\\{TAB}"_s, u""_s, u"ab\\{TAB}"_s}));
    EXPECT_EQ(state->told.size(), 2);
    EXPECT_TRUE(state->told.value(0).startsWith(u"Quorvane Macro Recorder: "_s));
    // Closed, it listens to nothing.
    EXPECT_FALSE(hooks->IsRunning(InputHooks::Hook::RecorderKeys));

    window->Load().options.enableMacro = false;
    window->ApplyProtection();
    EXPECT_FALSE(item->isEnabled());
}

TEST_F(MacroRecorderWindowTest, AMouseCommandTakesThePositionOfTheNextClickOfItsButton) {
    state->answers = {QMessageBox::Ok};
    TypeIntoCell(2, 3, u"*ml("_s);
    ASSERT_EQ(state->asked, QStringList{u"Quorvane: "_s + MouseCapture::Question()});
    EXPECT_TRUE(window->MouseCaptureArmed());
    EXPECT_TRUE(hooks->IsRunning(InputHooks::Hook::Mouse));

    // A right click is not the one a left-click command waits for.
    desktop->MovePointer({9, 9});
    hooks->RaiseMouse(MouseMessage::RightDown);
    EXPECT_EQ(Cell(2, 3), u"*ml("_s);
    EXPECT_TRUE(window->MouseCaptureArmed());

    desktop->MovePointer({412, 230});
    hooks->RaiseMouse(MouseMessage::LeftDown);
    EXPECT_EQ(Cell(2, 3), u"*ML(412,230)"_s);
    EXPECT_FALSE(window->MouseCaptureArmed());
    EXPECT_FALSE(hooks->IsRunning(InputHooks::Hook::Mouse));
    EXPECT_EQ(state->told, QStringList{u"Quorvane: "_s + MouseCapture::FilledMessage()});
    EXPECT_TRUE(window->Modified());

    // Later clicks change nothing.
    hooks->RaiseMouse(MouseMessage::LeftDown);
    EXPECT_EQ(Cell(2, 3), u"*ML(412,230)"_s);
}

TEST_F(MacroRecorderWindowTest, CancelOrAFinishedCommandArmsNothing) {
    state->answers = {QMessageBox::Cancel};
    TypeIntoCell(1, 1, u"*MR("_s);
    EXPECT_EQ(state->asked.size(), 1);
    EXPECT_FALSE(window->MouseCaptureArmed());
    EXPECT_FALSE(hooks->IsRunning(InputHooks::Hook::Mouse));

    TypeIntoCell(1, 2, u"*MR(1,2)"_s);
    TypeIntoCell(1, 3, u"ML("_s);
    EXPECT_EQ(state->asked.size(), 1);

    // Without a mouse hook there is nothing to arm.
    hooks->FailStart(InputHooks::Hook::Mouse, 5, u"refused"_s);
    state->answers = {QMessageBox::Ok};
    TypeIntoCell(1, 4, u"*DL("_s);
    EXPECT_EQ(state->asked.size(), 2);
    EXPECT_FALSE(window->MouseCaptureArmed());
}

} // namespace
} // namespace qv
