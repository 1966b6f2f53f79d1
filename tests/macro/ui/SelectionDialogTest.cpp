#include "ScriptedPrompts.h"
#include "loadfile/LoadDocument.h"
#include "macro/ui/TfrmSelection.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace qv {
namespace {

// The Run Load dialog over a load whose header uses columns 1..6 and whose main sheet uses
// columns 1..4 of rows 1..120.
class SelectionDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        LoadDefaults defaults;
        defaults.commands = CommandTable::fromLines(
            {u"Command\tForms\tWeb\tDescription"_s, u"*SAVE\t^s\t{ENTER}\tsave"_s});
        load = std::make_unique<LoadDocument>(std::move(defaults));
        for (int c = 1; c <= 6; ++c) {
            load->header().SetCells(c, 1, u"h"_s);
        }
        for (int r = 1; r <= 120; ++r) {
            for (int c = 1; c <= 4; ++c) {
                load->main().SetCells(c, r, u"m"_s);
            }
        }
        load->targetWindow = u"Target"_s;
        load->modified = false;
        dialog = std::make_unique<TfrmSelection>(*load, prompts);
    }

    template <typename T>
    T* Control(const QString& name) const {
        auto* control = dialog->findChild<T*>(name);
        EXPECT_NE(control, nullptr) << name.toStdString();
        return control;
    }
    void Click(const QString& name) const {
        // Near the left edge: a check box takes clicks on its box and caption only.
        auto* button = Control<QAbstractButton>(name);
        QTest::mouseClick(button, Qt::LeftButton, {},
                          QPoint(std::min(8, button->width() / 2), button->height() / 2));
    }
    void Type(const QString& box, const QString& text) const {
        auto* edit = Control<QLineEdit>(box);
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, text);
    }
    // Asks for the scope with the dialog answered by `answer` once it shows.
    bool Ask(LoadParamsRec& params, bool force, std::function<void()> answer) {
        shown = false;
        QTimer::singleShot(0, dialog.get(), [this, answer] {
            shown = dialog->isVisible();
            answer();
            if (dialog->isVisible()) {
                dialog->reject();
            }
        });
        const bool ok = dialog->AskLoadScope(params, force);
        QCoreApplication::processEvents(); // the timer, when no dialog ran it
        return ok;
    }

    std::unique_ptr<LoadDocument> load;
    test::ScriptedPrompts prompts;
    std::unique_ptr<TfrmSelection> dialog;
    bool shown = false;
};

TEST_F(SelectionDialogTest, ShowsTheLoadsChoices) {
    load->runLoad = RunLoadSettings{true, true, true, true, false};
    load->commandGroup = u"Web"_s;
    dialog->show();
    EXPECT_EQ(dialog->windowTitle(), u"Run Load"_s);
    EXPECT_TRUE(dialog->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(Control<QComboBox>(u"cmbMain"_s)->currentText(), u"All cells"_s);
    EXPECT_EQ(Control<QComboBox>(u"cmbHeader"_s)->count(), 3);
    EXPECT_EQ(Control<QComboBox>(u"cmbMain"_s)->count(), 4);
    auto* group = Control<QComboBox>(u"cmbGroup"_s);
    EXPECT_EQ(group->count(), 2);
    EXPECT_EQ(group->currentText(), u"Web"_s);
    EXPECT_EQ(Control<QComboBox>(u"cmbWindow"_s)->currentText(), u"Target"_s);
    EXPECT_EQ(Control<QComboBox>(u"cmbWindow"_s)->toolTip(), u"Target"_s);
    EXPECT_TRUE(Control<QRadioButton>(u"rdoIEWindow"_s)->isChecked());
    EXPECT_TRUE(Control<QCheckBox>(u"chkIECheck"_s)->isChecked());
    EXPECT_TRUE(Control<QCheckBox>(u"chkLoadControl"_s)->isChecked());
    EXPECT_TRUE(Control<QCheckBox>(u"chkUseBC"_s)->isChecked());
    EXPECT_FALSE(Control<QCheckBox>(u"chkSkipBlank"_s)->isChecked());
}

TEST_F(SelectionDialogTest, BrowserControlsFollowUseBrowserControl) {
    dialog->show();
    auto* useBC = Control<QCheckBox>(u"chkUseBC"_s);
    auto* named = Control<QRadioButton>(u"rdoIEWindow"_s);
    auto* stop = Control<QCheckBox>(u"chkIECheck"_s);
    EXPECT_FALSE(useBC->isChecked());
    EXPECT_TRUE(Control<QRadioButton>(u"rdoActiveWindow"_s)->isChecked());
    EXPECT_TRUE(Control<QCheckBox>(u"chkSkipBlank"_s)->isChecked());
    for (QWidget* w :
         std::initializer_list<QWidget*>{named, stop, Control<QCheckBox>(u"chkSkipBlank"_s)}) {
        EXPECT_FALSE(w->isEnabled());
    }
    Click(u"chkUseBC"_s);
    EXPECT_TRUE(named->isEnabled());
    EXPECT_TRUE(stop->isEnabled());
    EXPECT_FALSE(stop->isChecked());
    Click(u"rdoIEWindow"_s);
    EXPECT_TRUE(stop->isChecked());
    Click(u"chkIECheck"_s);
    EXPECT_TRUE(stop->isChecked()) << "cannot be unticked in the named mode";
    Click(u"rdoActiveWindow"_s);
    Click(u"chkIECheck"_s);
    EXPECT_FALSE(stop->isChecked());
}

TEST_F(SelectionDialogTest, WindowAndGroupNeedMacroLoads) {
    load->options.enableMacro = false;
    dialog->show();
    EXPECT_FALSE(Control<QComboBox>(u"cmbWindow"_s)->isEnabled());
    EXPECT_FALSE(Control<QComboBox>(u"cmbGroup"_s)->isEnabled());
}

TEST_F(SelectionDialogTest, RowBoxesChooseTheseRowsAndStayWithinTheData) {
    dialog->show();
    Type(u"txtRow1"_s, u"5"_s);
    EXPECT_EQ(Control<QComboBox>(u"cmbMain"_s)->currentText(), u"All cells"_s);
    Type(u"txtRow2"_s, u"9x00"_s);
    EXPECT_EQ(Control<QLineEdit>(u"txtRow2"_s)->text(), u"120"_s) << "digits only, then clipped";
    EXPECT_EQ(Control<QComboBox>(u"cmbMain"_s)->currentText(), u"These rows:"_s);

    Type(u"txtRow2"_s, u"3"_s);
    Click(u"btnOK"_s);
    EXPECT_EQ(prompts.script().told,
              QStringList{u"Quorvane Error: The first row to be loaded must not be greater than "
                          u"the last row."_s});
    EXPECT_TRUE(dialog->isVisible()) << "the dialog stays open";
    EXPECT_EQ(dialog->result(), 0);
}

TEST_F(SelectionDialogTest, SeveralFailingChecksShowOnlyTheLast) {
    dialog->show();
    Control<QComboBox>(u"cmbWindow"_s)->setEditText(QString());
    Type(u"txtRow1"_s, u"200"_s);
    Type(u"txtRow2"_s, u"150"_s);
    Click(u"btnOK"_s);
    ASSERT_EQ(prompts.script().told.size(), 1);
    EXPECT_EQ(prompts.script().told[0], u"Quorvane Error: "_s + kFirstRowBeyondDataText);
    EXPECT_EQ(Control<QComboBox>(u"cmbWindow"_s)->toolTip(),
              u"Name of the window to be first used in Macro loads"_s);
}

TEST_F(SelectionDialogTest, NamedBrowserWindowsAreLookedForWithTheFinder) {
    load->runLoad.useBC = true;
    load->runLoad.stopIfNotIE = true;
    dialog->show();
    Click(u"btnOK"_s);
    EXPECT_EQ(prompts.script().told, QStringList{u"Quorvane Error: "_s + kBrowserNotFoundText})
        << "no finder: no browser";
    QStringList looked;
    dialog->SetNamedBrowserFinder([&](const QString& title) {
        looked << title;
        return true;
    });
    Click(u"btnOK"_s);
    EXPECT_EQ(looked, QStringList{u"Target"_s});
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), int(QDialog::Accepted));
}

TEST_F(SelectionDialogTest, HeaderSelectedCellsGiveTheSelectedColumns) {
    load->header().SetSelection({3, 1}, {5, 1});
    LoadParamsRec params = NewLoadParams(*load);
    ASSERT_TRUE(Ask(params, false, [this] {
        EXPECT_EQ(Control<QComboBox>(u"cmbHeader"_s)->currentText(), u"Selected cells"_s);
        Click(u"chkStepMode"_s);
        Click(u"btnOK"_s);
    }));
    EXPECT_TRUE(shown);
    EXPECT_EQ(params.headerScope, SheetScope::SelectedCells);
    EXPECT_EQ(params.headerFirstCol, 3);
    EXPECT_EQ(params.headerLastCol, 5);
    EXPECT_EQ(params.mainFirstRow, 1);
    EXPECT_EQ(params.mainLastRow, 120);
    EXPECT_TRUE(params.stepMode);
    EXPECT_FALSE(load->modified) << "nothing that the load keeps changed";
}

TEST_F(SelectionDialogTest, AsksOncePerStartLoadUnlessForced) {
    LoadParamsRec params = NewLoadParams(*load);
    EXPECT_FALSE(Ask(params, false, [this] { Click(u"btnCancel"_s); })) << "cancel";
    EXPECT_TRUE(shown);

    ASSERT_TRUE(Ask(params, false, [this] {
        Type(u"txtRow1"_s, u"5"_s);
        Type(u"txtRow2"_s, u"900"_s);
        Click(u"btnOK"_s);
    }));
    EXPECT_EQ(params.mainFirstRow, 5);
    EXPECT_EQ(params.mainLastRow, 120);

    LoadParamsRec again = NewLoadParams(*load);
    EXPECT_TRUE(Ask(again, false, [] {}));
    EXPECT_FALSE(shown) << "already confirmed in this Start Load";
    EXPECT_EQ(again.mainFirstRow, 5);

    EXPECT_TRUE(Ask(again, true, [this] { Click(u"btnOK"_s); }));
    EXPECT_TRUE(shown) << "forced";

    dialog->ResetConfirmation();
    EXPECT_FALSE(Ask(again, false, [this] { Click(u"btnCancel"_s); }));
    EXPECT_TRUE(shown) << "a new Start Load asks again";
    EXPECT_EQ(dialog->Choices().main, SheetScope::TheseRows) << "answers last until a new load";

    dialog->ResetForNewLoad();
    EXPECT_EQ(dialog->Choices().main, SheetScope::AllCells);
    EXPECT_TRUE(dialog->Choices().firstRow.isEmpty());
}

TEST_F(SelectionDialogTest, ChangedChoicesGoBackToTheLoad) {
    QSignalSpy changed(dialog.get(), &TfrmSelection::loadChanged);
    LoadParamsRec params = NewLoadParams(*load);
    ASSERT_TRUE(Ask(params, true, [this] {
        Control<QComboBox>(u"cmbGroup"_s)->setCurrentText(u"Web"_s);
        auto* window = Control<QComboBox>(u"cmbWindow"_s);
        window->setFocus();
        window->lineEdit()->selectAll();
        QTest::keyClicks(window, u"Other"_s);
        Click(u"chkUseBC"_s);
        Click(u"chkSkipBlank"_s);
        Click(u"chkLoadControl"_s);
        Click(u"btnOK"_s);
    }));
    EXPECT_EQ(load->commandGroup, u"Web"_s);
    EXPECT_EQ(load->targetWindow, u"Other"_s);
    EXPECT_EQ(load->runLoad, (RunLoadSettings{false, false, true, true, false}));
    EXPECT_TRUE(load->modified);
    EXPECT_EQ(changed.count(), 1);

    // Cancel leaves the load as it was.
    load->modified = false;
    EXPECT_FALSE(Ask(params, true, [this] {
        Control<QComboBox>(u"cmbGroup"_s)->setCurrentText(u"Forms"_s);
        Click(u"chkUseBC"_s);
        Click(u"btnCancel"_s);
    }));
    EXPECT_EQ(load->commandGroup, u"Web"_s);
    EXPECT_TRUE(load->runLoad.useBC);
    EXPECT_FALSE(load->modified);
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(SelectionDialogTest, WindowBoxListsWindowsWhenItDropsDown) {
    dialog->SetWindowLister([] { return QStringList{u"Zeta"_s, u"Alpha"_s}; });
    dialog->show();
    auto* window = Control<QComboBox>(u"cmbWindow"_s);
    window->showPopup();
    EXPECT_EQ(window->count(), 2);
    EXPECT_EQ(window->itemText(0), u"Alpha"_s);
    EXPECT_EQ(window->currentText(), u"Target"_s) << "the typed text stays";
    window->hidePopup();
}

} // namespace
} // namespace qv
