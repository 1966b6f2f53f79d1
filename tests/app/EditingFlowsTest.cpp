// What a user does between the units of the main window: a save while a cell or a comment is being
// typed, multi-line notes through a save and reopen, the sheets' heights and the keyboard focus,
// the command group box, the default font and command table of a new load, the Edit and Help
// menus.
#include "Child.h"
#include "ScriptedPrompts.h"
#include "TestEnvironment.h"
#include "app/CellTextBox.h"
#include "app/TfrmQuorvane.h"
#include "core/TextFile.h"
#include "grid/ui/TEditGrid.h"

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QSplitter>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace qv {
namespace {

class EditingFlowsTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = test::MakeTempFolder(u"flows"_s);
        Start(LoadDefaults{});
    }
    void TearDown() override {
        if (window) {
            window->Load().modified = false;
        }
    }
    void Start(LoadDefaults defaults) {
        if (window) {
            window->Load().modified = false;
        }
        state = std::make_shared<test::ScriptedPrompts::State>();
        window = std::make_unique<TfrmQuorvane>(std::move(defaults),
                                                std::make_unique<test::ScriptedPrompts>(state));
        window->show();
        window->StartUp(QString());
        QApplication::processEvents();
    }

    SheetModel& Main() { return window->Load().main(); }
    TEditGrid* MainGrid() { return window->Sheet(LoadDocument::Main); }
    QString File(const QString& name) const { return folder + u'/' + name; }
    QAction* Action(const QString& name) { return test::Child<QAction>(window.get(), name); }

    // Types into a cell as a user does, leaving the cell editor open (no Enter).
    void TypeWithoutEnter(int col, int row, const QString& text) {
        MainGrid()->setFocus();
        MainGrid()->FocusCell(col, row);
        for (const QChar c : text) {
            QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
        }
        ASSERT_TRUE(MainGrid()->EditMode());
    }
    void SaveAs(const QString& path) {
        state->files = {UserPrompts::FileChoice{path, 1}};
        ASSERT_TRUE(window->SaveLoadFile(true));
    }
    void Reopen(const QString& path) {
        ASSERT_TRUE(window->NewLoad());
        window->OpenLoadFile(path);
        ASSERT_EQ(window->Load().currentFile, path);
    }

    QString folder;
    std::shared_ptr<test::ScriptedPrompts::State> state;
    std::unique_ptr<TfrmQuorvane> window;
};

TEST_F(EditingFlowsTest, SaveWhileACellIsBeingTypedKeepsTheText) {
    MainGrid()->setFocus();
    Main().SetCells(1, 1, u"data"_s);
    TypeWithoutEnter(1, 2, u"NEWROW"_s);
    // Ctrl+S with the editor still open.
    state->files = {UserPrompts::FileChoice{File(u"typed.qvn"_s), 1}};
    Action(u"mnuSave"_s)->trigger();
    EXPECT_FALSE(MainGrid()->EditMode());
    EXPECT_FALSE(window->Modified());
    EXPECT_EQ(Main().LastRow(), 2);
    // Nothing is left to save: closing asks nothing, and the file has the row.
    EXPECT_TRUE(window->close());
    EXPECT_TRUE(state->asked.isEmpty()) << state->asked.join(u'\n').toStdString();
    Start(LoadDefaults{});
    window->OpenLoadFile(File(u"typed.qvn"_s));
    EXPECT_EQ(Main().GetCells(1, 2), u"NEWROW"_s);
}

TEST_F(EditingFlowsTest, ClosingWhileACellIsBeingTypedAsksToSaveIt) {
    SaveAs(File(u"empty.qvn"_s));
    TypeWithoutEnter(2, 3, u"late"_s);
    state->answers = {QMessageBox::Yes};
    EXPECT_TRUE(window->close());
    EXPECT_EQ(state->asked.size(), 1);
    Start(LoadDefaults{});
    window->OpenLoadFile(File(u"empty.qvn"_s));
    EXPECT_EQ(Main().GetCells(2, 3), u"late"_s);
    EXPECT_EQ(Main().LastRow(), 3);
}

TEST_F(EditingFlowsTest, SaveWhileACommentIsBeingTypedKeepsTheComment) {
    MainGrid()->setFocus();
    Main().SetCells(1, 1, u"data"_s);
    MainGrid()->FocusCell(1, 1);
    window->AddComment();
    auto* box = test::Child<QPlainTextEdit>(window.get(), u"CommentBox"_s);
    ASSERT_TRUE(box->isVisible());
    QTest::keyClicks(box, u"check the price"_s);
    state->files = {UserPrompts::FileChoice{File(u"commented.qvn"_s), 1}};
    Action(u"mnuSave"_s)->trigger();
    EXPECT_FALSE(window->Modified());
    EXPECT_TRUE(window->close());
    EXPECT_TRUE(state->asked.isEmpty());
    Start(LoadDefaults{});
    window->OpenLoadFile(File(u"commented.qvn"_s));
    EXPECT_EQ(Main().GetComment(1, 1), u"check the price"_s);
}

TEST_F(EditingFlowsTest, MultiLineNotesAndCommentsTravelThroughASaveAndReopen) {
    auto* notes = test::Child<QPlainTextEdit>(window.get(), u"txtDescription"_s);
    notes->setFocus();
    QTest::keyClicks(notes, u"one"_s);
    QTest::keyClick(notes, Qt::Key_Return);
    QTest::keyClicks(notes, u"two"_s);
    Main().SetCells(1, 1, u"data"_s);
    MainGrid()->FocusCell(1, 1);
    window->AddComment();
    auto* box = test::Child<QPlainTextEdit>(window.get(), u"CommentBox"_s);
    // A second line that looks like a line of the file's comment section.
    QTest::keyClicks(box, u"first"_s);
    QTest::keyClick(box, Qt::Key_Return);
    QTest::keyClicks(box, u"Comment1,1=forged"_s);
    MainGrid()->setFocus();
    SaveAs(File(u"notes.qvn"_s));

    Reopen(File(u"notes.qvn"_s));
    EXPECT_TRUE(state->told.isEmpty()) << state->told.join(u'\n').toStdString();
    EXPECT_EQ(notes->toPlainText().split(u'\n'), (QStringList{u"one"_s, u"two"_s}));
    EXPECT_EQ(Main().GetComment(1, 1).split(QRegularExpression(u"\r?\n"_s)),
              (QStringList{u"first"_s, u"Comment1,1=forged"_s}));
    EXPECT_EQ(Main().GetCells(1, 1), u"data"_s);
}

TEST_F(EditingFlowsTest, HeaderAndFooterKeepTheirLeastHeightAndStartSmall) {
    auto* splitter = test::Child<QSplitter>(window.get(), QString());
    window->ShowSheet(LoadDocument::Header, true);
    window->ShowSheet(LoadDocument::Footer, true);
    QApplication::processEvents();
    splitter->setSizes({0, 600, 0});
    QApplication::processEvents();
    EXPECT_GE(window->Sheet(LoadDocument::Header)->height(), 72);
    EXPECT_GE(window->Sheet(LoadDocument::Footer)->height(), 72);

    // A new load brings them back to their least height when shown again.
    splitter->setSizes({300, 200, 250});
    ASSERT_TRUE(window->NewLoad());
    window->ShowSheet(LoadDocument::Header, true);
    window->ShowSheet(LoadDocument::Footer, true);
    QApplication::processEvents();
    EXPECT_EQ(window->Sheet(LoadDocument::Header)->height(), 72);
    EXPECT_EQ(window->Sheet(LoadDocument::Footer)->height(), 72);
}

TEST_F(EditingFlowsTest, TheMainSheetHoldsTheFocusAfterStartNewAndOpen) {
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    EXPECT_EQ(QApplication::focusWidget(), MainGrid()) << "after start-up";
    // Typing goes straight into the current cell.
    QTest::keyClick(QApplication::focusWidget(), 'a');
    QTest::keyClick(QApplication::focusWidget(), 'b'); // the cell editor's
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(Main().GetCells(1, 1), u"ab"_s);
    SaveAs(File(u"focus.qvn"_s));
    test::Child<CellTextBox>(window.get(), u"txtCellText"_s)->setFocus();
    ASSERT_TRUE(window->NewLoad());
    EXPECT_EQ(QApplication::focusWidget(), MainGrid()) << "after New";
    test::Child<CellTextBox>(window.get(), u"txtCellText"_s)->setFocus();
    window->OpenLoadFile(File(u"focus.qvn"_s));
    EXPECT_EQ(QApplication::focusWidget(), MainGrid()) << "after Open";
    EXPECT_EQ(window->CurrentSheet(), MainGrid());
}

TEST_F(EditingFlowsTest, ABrokenCommandTableIsReportedAtStartAndOnEveryNew) {
    LoadDefaults defaults;
    defaults.commandsError = u"Failed to open the macro commands file - no default commands "
                             u"loaded."_s;
    Start(defaults);
    const QString message = u"Quorvane Error: "_s + defaults.commandsError;
    EXPECT_EQ(state->told, QStringList{message});
    ASSERT_TRUE(window->NewLoad());
    EXPECT_EQ(state->told, (QStringList{message, message}));
}

TEST_F(EditingFlowsTest, TheGroupBoxShowsOnlyAGroupTheLoadHas) {
    LoadDefaults defaults;
    defaults.commands = CommandTable::fromLines(
        {u"Command\tForms\tWeb\tDescription"_s, u"*SAVE\t^s\t{ENTER}\tsave"_s});
    Start(defaults);
    auto* groups = test::Child<QComboBox>(window.get(), u"cmbGroup"_s);
    EXPECT_EQ(groups->currentText(), u"Forms"_s) << "a new load runs with the first group";

    // A file naming a group its table does not have.
    SaveAs(File(u"group.qvn"_s));
    QStringList lines = *ReadTextFileLines(File(u"group.qvn"_s));
    lines.replaceInStrings(u"CommandGroup=Forms"_s, u"CommandGroup=Gone"_s);
    ASSERT_TRUE(WriteTextFileLines(File(u"group.qvn"_s), lines));
    Reopen(File(u"group.qvn"_s));
    EXPECT_EQ(groups->currentIndex(), -1);
    EXPECT_TRUE(groups->currentText().isEmpty());
    EXPECT_FALSE(window->Modified());
    // Choosing the first group now chooses it for the load.
    groups->setCurrentIndex(0);
    EXPECT_EQ(window->Load().commandGroup, u"Forms"_s);
    EXPECT_TRUE(window->Modified());
}

TEST_F(EditingFlowsTest, TheDefaultFontIsTheSheetsFontAtStartAndOnNew) {
    LoadDefaults defaults;
    defaults.options.fontName = QApplication::font().family();
    defaults.options.fontSize = u"16"_s;
    Start(defaults);
    EXPECT_EQ(MainGrid()->font().pointSize(), 16) << "at start";
    window->Load().options.fontSize = u"11"_s;
    window->ApplyFontOptions();
    ASSERT_TRUE(window->NewLoad());
    EXPECT_EQ(MainGrid()->font().pointSize(), 16) << "after New";
    EXPECT_EQ(test::Child<CellTextBox>(window.get(), u"txtCellText"_s)->font().pointSize(), 16);
}

TEST_F(EditingFlowsTest, SelectAllSelectsTheWindowBoxText) {
    auto* box = test::Child<QComboBox>(window.get(), u"cmbWindow"_s);
    box->setEditText(u"Orders - Vision"_s);
    box->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), box);
    window->SelectAllCommand();
    EXPECT_EQ(box->lineEdit()->selectedText(), u"Orders - Vision"_s);
}

TEST_F(EditingFlowsTest, TheCommentBoxStaysOpenForMenusAndTheMenuActsOnIt) {
    MainGrid()->setFocus();
    Main().SetCells(2, 2, u"data"_s);
    Main().SetComment(2, 2, u"old note"_s);
    MainGrid()->FocusCell(1, 1); // the current cell has no comment
    window->ShowCommentBox(MainGrid(), 2, 2);
    auto* box = test::Child<QPlainTextEdit>(window.get(), u"CommentBox"_s);
    ASSERT_TRUE(box->isVisible());

    // A menu takes the focus for a moment: the box stays.
    QFocusEvent popupFocus(QEvent::FocusOut, Qt::PopupFocusReason);
    QApplication::sendEvent(box, &popupFocus);
    EXPECT_TRUE(box->isVisible());
    QMenu* edit = nullptr;
    for (QAction* action : window->menuBar()->actions()) {
        if (action->text() == u"&Edit"_s) {
            edit = action->menu();
        }
    }
    ASSERT_NE(edit, nullptr);
    emit edit->aboutToShow();
    EXPECT_FALSE(Action(u"mnuAddComment"_s)->isVisible());
    EXPECT_TRUE(Action(u"mnuDeleteComment"_s)->isVisible());
    Action(u"mnuDeleteComment"_s)->trigger();
    EXPECT_FALSE(Main().HasComment(2, 2));
    EXPECT_FALSE(box->isVisible());

    // Any other loss of the focus puts the text into the cell.
    window->ShowCommentBox(MainGrid(), 2, 2);
    QTest::keyClicks(box, u"new note"_s);
    QFocusEvent otherFocus(QEvent::FocusOut, Qt::MouseFocusReason);
    QApplication::sendEvent(box, &otherFocus);
    EXPECT_FALSE(box->isVisible());
    EXPECT_EQ(Main().GetComment(2, 2), u"new note"_s);
}

TEST_F(EditingFlowsTest, HelpOffersTheOnlineGuideAndAboutAndTheToolbarButtons) {
    EXPECT_EQ(Action(u"mnuUserGuide"_s)->shortcut(), QKeySequence(Qt::Key_F1));
    EXPECT_NE(Action(u"mnuUserGuideOnline"_s), nullptr);
    Action(u"mnuAbout"_s)->trigger();
    ASSERT_EQ(state->told.size(), 1);
    EXPECT_TRUE(state->told[0].startsWith(u"About Quorvane: Quorvane"_s));
    // The licence, and those of the libraries that bind it.
    for (const QString& licence : {u"GPL-3.0-or-later"_s, u"QScintilla (GPL-3.0)"_s,
                                   u"Qt (LGPL-3.0)"_s, u"QtKeychain (BSD-2-Clause)"_s}) {
        EXPECT_TRUE(state->told[0].contains(licence)) << licence.toStdString();
    }
    auto* toolbar = test::Child<QToolBar>(window.get(), u"ToolBar"_s);
    EXPECT_NE(toolbar->widgetForAction(Action(u"icnHelp"_s)), nullptr);
    auto* grids =
        qobject_cast<QToolButton*>(toolbar->widgetForAction(Action(u"icnShowHideGrids"_s)));
    ASSERT_NE(grids, nullptr);
    // A click opens the drop-down, not only a press and hold.
    EXPECT_EQ(grids->popupMode(), QToolButton::InstantPopup);
}

TEST_F(EditingFlowsTest, TheCellTextBoxGrowsWithItsSizerAndShowsTheCellsLines) {
    auto* box = test::Child<CellTextBox>(window.get(), u"txtCellText"_s);
    auto* sizer = test::Child<QWidget>(window.get(), u"CellTextSizer"_s);
    Main().SetCells(1, 1, u"first line\r\nsecond line"_s);
    MainGrid()->FocusCell(1, 1);
    MainGrid()->setFocus();
    // A click on the cell shows its text in the box.
    QTest::mouseClick(MainGrid()->viewport(), Qt::LeftButton, {},
                      MainGrid()->CellRect(1, 1).center());
    EXPECT_EQ(box->toPlainText(), u"first line\nsecond line"_s) << "line breaks as lines";
    const int oneLine = box->height();
    EXPECT_TRUE(box->OneLineHigh());

    // Dragging the sizer down by three lines makes the box taller by whole lines.
    const int line = box->fontMetrics().lineSpacing();
    const QPoint grip = sizer->rect().center();
    QTest::mousePress(sizer, Qt::LeftButton, {}, grip);
    QMouseEvent move(QEvent::MouseMove, QPointF(grip + QPoint(0, 3 * line)),
                     QPointF(sizer->mapToGlobal(grip + QPoint(0, 3 * line))), Qt::LeftButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(sizer, &move);
    QTest::mouseRelease(sizer, Qt::LeftButton, {}, grip + QPoint(0, 3 * line));
    EXPECT_EQ(box->height(), oneLine + 3 * line);
    EXPECT_FALSE(box->OneLineHigh());

    // Taller, Enter starts a new line of the cell instead of moving to the next row.
    box->setFocus();
    box->moveCursor(QTextCursor::End);
    QTest::keyClick(box, Qt::Key_Return);
    QTest::keyClicks(box, u"third"_s);
    EXPECT_EQ(Main().GetCells(1, 1), u"first line\r\nsecond line\r\nthird"_s);
    EXPECT_EQ(Main().Current().Row, 1);

    // One line high again, Enter gives the sheet the next row.
    QTest::mousePress(sizer, Qt::LeftButton, {}, grip);
    QMouseEvent back(QEvent::MouseMove, QPointF(grip - QPoint(0, 5 * line)),
                     QPointF(sizer->mapToGlobal(grip - QPoint(0, 5 * line))), Qt::LeftButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(sizer, &back);
    QTest::mouseRelease(sizer, Qt::LeftButton, {}, grip);
    EXPECT_EQ(box->height(), oneLine);
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(Main().Current().Row, 2);
    EXPECT_EQ(Main().GetCells(1, 1), u"first line\r\nsecond line\r\nthird"_s);
}

} // namespace
} // namespace qv
