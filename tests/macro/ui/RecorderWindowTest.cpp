#include "ScriptedPrompts.h"
#include "grid/SheetModel.h"
#include "grid/ui/TEditGrid.h"
#include "macro/ui/TfrmRecorder.h"
#include "platform/memory/MemoryDesktop.h"
#include "platform/memory/MemoryHooks.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

inline void PrintTo(const QString& text, std::ostream* os) {
    *os << text.toStdString();
}
inline void PrintTo(const QStringList& list, std::ostream* os) {
    *os << '{' << list.join(u" | ").toStdString() << '}';
}

namespace qv {
namespace {

using State = RecorderHooks::State;

// The recorder over an in-memory desktop with the program's own window and a terminal of
// another process.
class RecorderWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        own = desktop.AddWindow(u"Quorvane"_s);
        desktop.SetProcess(own, QCoreApplication::applicationPid());
        other = desktop.AddWindow(u"Terminal"_s, u"XTerm"_s);
        desktop.SetProcess(other, 4242);
        desktop.SetForeground(own);
        recorder = std::make_unique<TfrmRecorder>(&hooks, &desktop, prompts);
        recorder->show();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !prompts.script().told.isEmpty(); }));
    }

    void UseOtherApplication() {
        desktop.SetForeground(other);
        recorder->CheckActiveApplication();
    }
    void UseProgram() {
        desktop.SetForeground(own);
        recorder->CheckActiveApplication();
    }
    void HookKey(Key key, const QString& text = {}) {
        hooks.RaiseRecorderKey({true, key, 0, text, false});
        hooks.RaiseRecorderKey({false, key, 0, {}, false});
    }
    void HookType(const QString& text) {
        for (const QChar c : text) {
            HookKey(Key::LayoutKey, QString(c));
        }
    }
    QStringList Cells() const {
        const SheetModel& grid = recorder->grdEncoding()->Model();
        QStringList cells;
        for (int col = 1; col <= grid.LastCol(); ++col) {
            cells << grid.GetCells(col, 1);
        }
        return cells;
    }
    QString Encoding() const { return recorder->memEncoding()->toPlainText(); }
    // A command of the pop-up menu, as if chosen over `box`.
    void Popup(QWidget* box, const QString& command) {
        box->setFocus();
        QApplication::processEvents();
        for (QAction* action : recorder->popupMenu()->actions()) {
            if (action->text() == command) {
                action->trigger();
                return;
            }
        }
        ADD_FAILURE() << "no command " << command.toStdString();
    }

    MemoryDesktop desktop;
    MemoryHooks hooks;
    test::ScriptedPrompts prompts;
    WindowId own = 0;
    WindowId other = 0;
    std::unique_ptr<TfrmRecorder> recorder;
};

TEST_F(RecorderWindowTest, OpensWithItsMessageAndListensOnlyWhileAnotherApplicationIsActive) {
    EXPECT_EQ(recorder->windowTitle(), u"Macro Recording & Encoding"_s);
    EXPECT_EQ(prompts.script().told,
              QStringList{u"Quorvane Macro Recorder: "_s + TfrmRecorder::OpeningMessage()});
    EXPECT_TRUE(TfrmRecorder::OpeningMessage().startsWith(
        u"Quorvane will now record keys pressed in all Windows applications.\n"_s));
    EXPECT_EQ(recorder->hookState(), State::Waiting);

    // The watch notices the other application without being asked.
    desktop.SetForeground(other);
    EXPECT_TRUE(QTest::qWaitFor([&] { return recorder->hookState() == State::Running; }));
    EXPECT_TRUE(hooks.IsRunning(InputHooks::Hook::RecorderKeys));
    HookType(u"ab"_s);
    HookKey(Key::Tab);
    HookKey(Key::Tab);
    HookType(u"c"_s);
    EXPECT_EQ(Cells(), QStringList({u"ab"_s, u"\\{TAB 2}"_s, u"c"_s}));
    EXPECT_EQ(Encoding(), u"ab\\{TAB}\\{TAB 2}c"_s);
    // Keys of other applications do not appear in the keystroke box.
    EXPECT_EQ(recorder->memKeystrokes()->toPlainText(), QString());

    UseProgram();
    EXPECT_EQ(recorder->hookState(), State::Waiting);
    EXPECT_FALSE(hooks.IsRunning(InputHooks::Hook::RecorderKeys));
    EXPECT_FALSE(hooks.IsRunning(InputHooks::Hook::Mouse));
    HookType(u"z"_s);
    EXPECT_EQ(Encoding(), u"ab\\{TAB}\\{TAB 2}c"_s);

    recorder.reset();
    EXPECT_FALSE(hooks.IsRunning(InputHooks::Hook::RecorderKeys));
}

TEST_F(RecorderWindowTest, KeysTypedIntoTheKeystrokeBoxAreShownAndEncoded) {
    QPlainTextEdit* box = recorder->memKeystrokes();
    box->setFocus();
    QTest::keyClicks(box, u"ab"_s);
    QTest::keyClick(box, Qt::Key_Tab);
    QTest::keyClick(box, Qt::Key_Tab);
    QTest::keyClicks(box, u"c"_s);
    QTest::keyClick(box, Qt::Key_Backtab, Qt::ShiftModifier);
    QTest::keyClick(box, Qt::Key_C, Qt::ControlModifier);
    QTest::keyClick(box, Qt::Key_F5);
    EXPECT_EQ(box->toPlainText(), u"ab\t\tc"_s);
    EXPECT_EQ(Cells(), QStringList({u"ab"_s, u"\\{TAB 2}"_s, u"c"_s, u"\\+{TAB}"_s, u"\\^C"_s,
                                    u"\\{F5}"_s}));
    EXPECT_EQ(Encoding(), u"ab\\{TAB}\\{TAB 2}c\\+{TAB}\\^C\\{F5}"_s);
}

TEST_F(RecorderWindowTest, ClicksAreRecordedWithTheOptionAndNotOnTheRecorderItself) {
    recorder->move(500, 350); // out of the way of the clicks below
    UseOtherApplication();
    desktop.MovePointer({412, 230});
    hooks.RaiseMouse(MouseMessage::LeftDown);
    EXPECT_EQ(Cells(), QStringList());

    recorder->chkMouseClicks()->setChecked(true);
    HookType(u"x"_s);
    hooks.RaiseMouse(MouseMessage::LeftDown);
    hooks.RaiseMouse(MouseMessage::LeftUp);
    desktop.MovePointer({5, 7});
    hooks.RaiseMouse(MouseMessage::NcRightDown);
    // The click that brings the user back to the recorder.
    desktop.MovePointer(recorder->geometry().topLeft() + QPoint(20, 20));
    hooks.RaiseMouse(MouseMessage::LeftDown);
    EXPECT_EQ(Cells(), QStringList({u"x"_s, u"*ML(412,230)"_s, u"*MR(5,7)"_s}));
    EXPECT_EQ(Encoding(), u"x*ML(412,230)*MR(5,7)"_s);
}

TEST_F(RecorderWindowTest, PauseRecordsNothingUntilUnpaused) {
    QTest::mouseClick(recorder->btnPause(), Qt::LeftButton);
    EXPECT_EQ(recorder->btnPause()->text(), u"Unpause"_s);
    // Paused, leaving the program starts no hook at all.
    UseOtherApplication();
    EXPECT_EQ(recorder->hookState(), State::Waiting);
    recorder->memKeystrokes()->setFocus();
    QTest::keyClicks(recorder->memKeystrokes(), u"pq"_s);
    EXPECT_EQ(recorder->memKeystrokes()->toPlainText(), u"pq"_s);
    EXPECT_EQ(Encoding(), QString());

    QTest::mouseClick(recorder->btnPause(), Qt::LeftButton);
    EXPECT_EQ(recorder->btnPause()->text(), u"Pause"_s);
    UseOtherApplication();
    EXPECT_EQ(recorder->hookState(), State::Running);
    HookType(u"r"_s);
    EXPECT_EQ(Cells(), QStringList{u"r"_s});
}

TEST_F(RecorderWindowTest, PopupCommandsMergeDeleteCopyAndClear) {
    UseOtherApplication();
    HookKey(Key::Tab);
    HookType(u"x"_s);
    HookKey(Key::Enter);
    HookType(u"y\"z"_s);
    HookKey(Key::Home);
    ASSERT_EQ(Cells(),
              QStringList({u"\\{TAB}"_s, u"x"_s, u"\\{ENTER}"_s, u"y\"z"_s, u"\\{HOME}"_s}));
    TEditGrid* grid = recorder->grdEncoding();
    SheetModel& model = grid->Model();

    model.SetSelection({1, 1}, {2, 1});
    Popup(grid, u"Merge Cells"_s);
    EXPECT_EQ(Cells(), QStringList({u"\\{TAB}x"_s, u"\\{ENTER}"_s, u"y\"z"_s, u"\\{HOME}"_s}));

    model.SetSelection({2, 1}, {2, 1});
    Popup(grid, u"Delete Columns"_s);
    EXPECT_EQ(Cells(), QStringList({u"\\{TAB}x"_s, u"y\"z"_s, u"\\{HOME}"_s}));
    // Recording goes on after the edits: a new key takes a cell of its own.
    HookKey(Key::Home);
    EXPECT_EQ(Cells(), QStringList({u"\\{TAB}x"_s, u"y\"z"_s, u"\\{HOME}"_s, u"\\{HOME}"_s}));

    // The cells copied from the grid paste into a sheet as the same cells.
    Popup(grid, u"Select All"_s);
    Popup(grid, u"Copy"_s);
    SheetModel sheet;
    sheet.SetRowCount(10);
    sheet.SetColCount(10);
    sheet.MoveCurrent(1, 1);
    sheet.Paste(QGuiApplication::clipboard()->text());
    QStringList pasted;
    for (int col = 1; col <= sheet.LastCol(); ++col) {
        pasted << sheet.GetCells(col, 1);
    }
    EXPECT_EQ(pasted, Cells());
    EXPECT_EQ(sheet.LastRow(), 1);

    // The encoding box's Select All and Copy take its text.
    Popup(recorder->memEncoding(), u"Select All"_s);
    Popup(recorder->memEncoding(), u"Copy"_s);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), Encoding());

    Popup(recorder->memEncoding(), u"Clear All"_s);
    EXPECT_EQ(Encoding(), QString());
    EXPECT_EQ(Cells().size(), 4); // the grid is another box
    Popup(grid, u"Clear All"_s);
    EXPECT_EQ(Cells(), QStringList());
    EXPECT_EQ(model.Current(), (CellPos{1, 1}));
    HookType(u"k"_s);
    EXPECT_EQ(Cells(), QStringList{u"k"_s});
    EXPECT_EQ(Encoding(), u"k"_s);
}

TEST_F(RecorderWindowTest, TheGridGrowsToTheRightAndKeepsTheLastCellInView) {
    UseOtherApplication();
    for (int i = 0; i < 75; ++i) {
        HookKey(Key::Tab);
        HookType(u"word"_s);
    }
    const QStringList cells = Cells();
    ASSERT_EQ(cells.size(), 150);
    EXPECT_EQ(cells.constLast(), u"word"_s);
    const TEditGrid* grid = recorder->grdEncoding();
    EXPECT_GT(grid->Model().ColCount(), 151);
    const int last = 150;
    EXPECT_LE(grid->LeftCol(), last);
    EXPECT_LT(last, grid->LeftCol() + grid->VisibleColCount());
}

} // namespace
} // namespace qv
