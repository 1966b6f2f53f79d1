#include "Child.h"
#include "ScriptedPrompts.h"
#include "TestEnvironment.h"
#include "app/TfrmQuorvane.h"
#include "grid/ui/TEditGrid.h"
#include "loadfile/LoadFile.h"
#include "macro/ui/TfrmCommands.h"
#include "macro/ui/TfrmSelection.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace qv {
namespace {

class MainWindowCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        LoadDefaults defaults;
        defaults.commands = CommandTable::fromLines(
            {u"Command\tForms\tWeb\tDescription"_s, u"*SAVE\t^s\t{ENTER}\tsave"_s});
        // Every question is answered No.
        script->otherAnswers = QMessageBox::No;
        window = std::make_unique<TfrmQuorvane>(std::move(defaults),
                                                std::make_unique<test::ScriptedPrompts>(script));
        window->show();
        window->StartUp(QString());
        QApplication::processEvents();
    }
    std::shared_ptr<test::ScriptedPrompts::State> script =
        std::make_shared<test::ScriptedPrompts::State>();

    void TearDown() override { window->Load().modified = false; }

    QAction* Action(const QString& name) const {
        auto* action = window->findChild<QAction*>(name);
        EXPECT_NE(action, nullptr) << name.toStdString();
        return action;
    }
    SheetModel& Main() { return window->Load().main(); }

    std::unique_ptr<TfrmQuorvane> window;
};

TEST_F(MainWindowCommandsTest, ConvertToChangesTheSelectedCells) {
    const struct {
        const char* what;
        QString action;
        bool pasteLoad;
        QString commentPrefix;
        QStringList before; // row 1, columns 1..3, all selected
        QStringList after;
    } cases[] = {
        {"keystrokes with copy and paste",
         u"mnuConvertKeystrokes"_s,
         true,
         QString(),
         {u"abc"_s, u"*SAVE"_s, u"\\x"_s},
         {u"\\abc"_s, u"*SAVE"_s, u"\\x"_s}},
        {"keystrokes with keystrokes",
         u"mnuConvertKeystrokes"_s,
         false,
         QString(),
         {u"abc"_s, u"\\x"_s, u"\\\\y"_s},
         {u"abc"_s, u"x"_s, u"\\\\y"_s}},
        {"copy and paste with copy and paste",
         u"mnuConvertCopyPaste"_s,
         true,
         QString(),
         {u"\\abc"_s, u"x"_s, u"\\\\y"_s},
         {u"abc"_s, u"x"_s, u"\\\\y"_s}},
        {"switch load method",
         u"mnuSwitchLoadMethod"_s,
         true,
         QString(),
         {u"abc"_s, u"\\x"_s, u"*save"_s},
         {u"\\abc"_s, u"x"_s, u"*save"_s}},
        {"no auto tab",
         u"mnuConvertNoAutoTab"_s,
         true,
         QString(),
         {u"abc"_s, u"&x"_s, u"GOBACK"_s},
         {u"&abc"_s, u"&x"_s, u"GOBACK"_s}},
        {"auto tab",
         u"mnuConvertAutoTab"_s,
         true,
         QString(),
         {u"&abc"_s, u"x"_s, u"&&y"_s},
         {u"abc"_s, u"x"_s, u"&y"_s}},
        {"comment",
         u"mnuConvertComment"_s,
         true,
         u"//"_s,
         {u"abc"_s, u"//x"_s, u"y"_s},
         {u"//abc"_s, u"//x"_s, u"//y"_s}},
        {"no comment",
         u"mnuConvertNoComment"_s,
         true,
         u"//"_s,
         {u"//abc"_s, u"x"_s, u"//y"_s},
         {u"abc"_s, u"x"_s, u"y"_s}},
        {"comment without a prefix",
         u"mnuConvertComment"_s,
         true,
         QString(),
         {u"abc"_s, u"x"_s, u"y"_s},
         {u"abc"_s, u"x"_s, u"y"_s}},
    };
    for (const auto& c : cases) {
        window->Load().options.pasteLoad = c.pasteLoad;
        window->Load().options.cellComment = c.commentPrefix;
        for (int col = 1; col <= 3; ++col) {
            Main().SetCells(col, 1, c.before[col - 1]);
        }
        Main().SetCells(1, 2, u"below"_s); // outside the selection
        Main().SetSelection({1, 1}, {5, 1});
        window->Load().modified = false;
        Action(c.action)->trigger();
        QStringList after;
        for (int col = 1; col <= 3; ++col) {
            after << Main().GetCells(col, 1);
        }
        EXPECT_EQ(after, c.after) << c.what;
        EXPECT_EQ(Main().GetCells(1, 2), u"below"_s) << c.what;
        EXPECT_EQ(window->Modified(), c.after != c.before) << c.what;
    }
}

TEST_F(MainWindowCommandsTest, ConvertMenusAreInTheEditAndPopUpMenus) {
    QStringList editItems;
    for (QAction* menu : window->menuBar()->actions()) {
        if (menu->text() == u"&Edit"_s) {
            for (QAction* item : menu->menu()->actions()) {
                editItems << item->objectName();
            }
        }
    }
    EXPECT_TRUE(editItems.contains(u"mnuSwitchLoadMethod"_s));
    auto* convert = window->findChild<QMenu*>(u"mnuConvertTo"_s);
    ASSERT_NE(convert, nullptr);
    EXPECT_EQ(convert->actions().size(), 6);
    EXPECT_EQ(convert->title(), u"Con&vert to..."_s);
}

TEST_F(MainWindowCommandsTest, ProtectionGovernsTheCommandsAndConvertMenus) {
    QAction* convert = window->findChild<QMenu*>(u"mnuConvertTo"_s)->menuAction();
    const struct {
        int flag;
        std::vector<QAction*> governed;
    } cases[] = {
        {ProtectionRec::Commands, {Action(u"mnuCommands"_s), Action(u"icnCommands"_s)}},
        {ProtectionRec::CellConversion, {convert}},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(window->NewLoad());
        window->ApplyProtection();
        for (QAction* action : c.governed) {
            EXPECT_TRUE(action->isEnabled()) << c.flag;
        }
        window->Load().protection.setAllowed(c.flag, false);
        window->ApplyProtection();
        for (QAction* action : c.governed) {
            EXPECT_FALSE(action->isEnabled()) << c.flag;
        }
    }
}

TEST_F(MainWindowCommandsTest, TheCommandGridTakesTheFontOptions) {
    window->Load().options.fontSize = u"17"_s;
    ASSERT_TRUE(window->ApplyFontOptions());
    EXPECT_EQ(test::Child<TfrmCommands>(window.get(), u"frmCommands"_s)->Grid()->font().pointSize(),
              17);
}

TEST_F(MainWindowCommandsTest, ConfirmedCommandsBringTheDelaysAlong) {
    auto* toolbarButton = Action(u"icnCommands"_s);
    toolbarButton->trigger();
    TfrmCommands* dialog = test::Child<TfrmCommands>(window.get(), u"frmCommands"_s);
    ASSERT_TRUE(dialog->isVisible());
    QAbstractItemModel* grid = dialog->Grid()->model();
    grid->setData(grid->index(1, 0), u"*NEXT"_s); // the blank row
    QTest::mouseClick(dialog->findChild<QPushButton*>(u"btnOK"_s), Qt::LeftButton);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_TRUE(window->Modified());
    QStringList names;
    for (const Delays::CommandDelay& delay : window->Load().delays.commandDelays) {
        names << delay.name;
    }
    EXPECT_EQ(names, (QStringList{u"*SAVE"_s, u"*NEXT"_s}));

    // A renamed chosen group is chosen in the window's group box under its new name.
    window->Load().commandGroup = u"Web"_s;
    Action(u"mnuCommands"_s)->trigger();
    script->texts = {u"Browser"_s};
    dialog->Grid()->setCurrentIndex(grid->index(0, 2));
    QTest::mouseClick(dialog->findChild<QAbstractButton*>(u"btnRenameGroup"_s), Qt::LeftButton);
    auto* groupBox = window->findChild<QComboBox*>(u"cmbGroup"_s);
    EXPECT_EQ(groupBox->currentText(), u"Browser"_s);
    dialog->reject();
    EXPECT_EQ(groupBox->currentText(), u"Web"_s);
    EXPECT_EQ(window->Load().commandGroup, u"Web"_s);
}

TEST_F(MainWindowCommandsTest, RunLoadDialogBelongsToTheWindowUntilANewLoad) {
    LoadScopeAsker& asker = *test::Child<TfrmSelection>(window.get(), u"frmSelection"_s);
    TfrmSelection* dialog = test::Child<TfrmSelection>(window.get(), u"frmSelection"_s);
    ASSERT_EQ(&asker, static_cast<LoadScopeAsker*>(dialog));
    Main().SetCells(1, 1, u"data"_s);
    window->Load().targetWindow = u"Target"_s;
    window->Load().modified = false;

    LoadParamsRec params = NewLoadParams(window->Load());
    QTimer::singleShot(0, dialog, [dialog] {
        dialog->findChild<QComboBox*>(u"cmbWindow"_s)->setEditText(u"Other window"_s);
        dialog->findChild<QComboBox*>(u"cmbMain"_s)->setCurrentIndex(int(SheetScope::DontLoad));
        QTest::mouseClick(dialog->findChild<QPushButton*>(u"btnOK"_s), Qt::LeftButton);
    });
    ASSERT_TRUE(asker.AskLoadScope(params, true));
    EXPECT_EQ(params.mainScope, SheetScope::DontLoad);
    EXPECT_EQ(window->findChild<QComboBox*>(u"cmbWindow"_s)->currentText(), u"Other window"_s);
    EXPECT_TRUE(window->Modified());

    window->Load().modified = false;
    ASSERT_TRUE(window->NewLoad());
    EXPECT_EQ(
        static_cast<LoadScopeAsker*>(test::Child<TfrmSelection>(window.get(), u"frmSelection"_s)),
        &asker)
        << "the same dialog, reset";
    EXPECT_EQ(dialog->Choices().main, SheetScope::AllCells);
}

TEST_F(MainWindowCommandsTest, ChoosingAnotherGroupModifiesTheLoad) {
    auto* groupBox = window->findChild<QComboBox*>(u"cmbGroup"_s);
    ASSERT_EQ(groupBox->count(), 2);
    EXPECT_FALSE(window->Modified()) << "filling the box on a new load";
    groupBox->setCurrentText(u"Web"_s);
    EXPECT_EQ(window->Load().commandGroup, u"Web"_s);
    EXPECT_TRUE(window->Modified());
}

TEST_F(MainWindowCommandsTest, DialogChangesTravelThroughASaveAndReopen) {
    Main().SetCells(1, 1, u"data"_s);
    window->Load().targetWindow = u"Target"_s;
    TfrmSelection* selection = test::Child<TfrmSelection>(window.get(), u"frmSelection"_s);
    LoadParamsRec params = NewLoadParams(window->Load());
    QTimer::singleShot(0, selection, [selection] {
        for (const char* box : {"chkUseBC", "chkLoadControl", "chkSkipBlank"}) {
            selection->findChild<QCheckBox*>(QString::fromLatin1(box))->toggle();
        }
        selection->findChild<QComboBox*>(u"cmbGroup"_s)->setCurrentText(u"Web"_s);
        QTest::mouseClick(selection->findChild<QPushButton*>(u"btnOK"_s), Qt::LeftButton);
    });
    ASSERT_TRUE(selection->AskLoadScope(params, true));

    Action(u"mnuCommands"_s)->trigger();
    TfrmCommands* commands = test::Child<TfrmCommands>(window.get(), u"frmCommands"_s);
    QAbstractItemModel* grid = commands->Grid()->model();
    grid->setData(grid->index(1, 0), u"*NEXT"_s);
    grid->setData(grid->index(1, 2), u"{TAB}"_s);
    QTest::mouseClick(commands->findChild<QPushButton*>(u"btnOK"_s), Qt::LeftButton);

    const QString path = test::MakeTempFolder(u"travel"_s) + u"/load.qvn"_s;
    ASSERT_TRUE(qv::SaveLoadFile(window->Load(), path, false).saved);
    window->Load().modified = false;
    ASSERT_TRUE(window->NewLoad());
    ASSERT_EQ(window->Load().runLoad, RunLoadSettings());
    window->OpenLoadFile(path);

    EXPECT_EQ(window->Load().runLoad, (RunLoadSettings{false, false, true, true, false}));
    EXPECT_EQ(window->Load().commandGroup, u"Web"_s);
    EXPECT_EQ(window->Load().commands.ExpandCommand(u"*next"_s, u"Web"_s), u"{TAB}"_s);
    selection->show();
    EXPECT_TRUE(selection->findChild<QCheckBox*>(u"chkUseBC"_s)->isChecked());
    EXPECT_FALSE(selection->findChild<QCheckBox*>(u"chkSkipBlank"_s)->isChecked());
    EXPECT_EQ(selection->findChild<QComboBox*>(u"cmbGroup"_s)->currentText(), u"Web"_s);
    selection->reject();
    commands->show();
    EXPECT_EQ(commands->Grid()->model()->index(1, 0).data().toString(), u"*NEXT"_s);
    commands->reject();
}

} // namespace
} // namespace qv
