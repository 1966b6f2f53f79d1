#include "ScriptedPrompts.h"
#include "browser/BrowserSettings.h"
#include "core/SecretStore.h"
#include "core/Settings.h"
#include "loadfile/LoadDocument.h"
#include "macro/ui/TfrmOptions.h"
#include "ui/UserPrompts.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace qv {
namespace {

LoadDefaults FreshDefaults() {
    LoadDefaults defaults;
    defaults.options = DefaultOptions(u"Sans Serif"_s, u"10"_s);
    return defaults;
}

// Every question of the dialog is answered Yes unless a case says otherwise.
test::ScriptedPrompts YesToEverything() {
    test::ScriptedPrompts prompts;
    prompts.script().otherAnswers = QMessageBox::Yes;
    return prompts;
}

class OptionsDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        OpenSettings(SettingsScope::User)->clear();
        OpenSettings(SettingsScope::System)->clear();
    }

    // A load created the way a new load is: the user's defaults read from the settings.
    std::unique_ptr<LoadDocument> NewLoadFromSettings(LoadMode mode = LoadMode::Macro) {
        auto load = std::make_unique<LoadDocument>(FreshDefaults());
        load->NewLoad(mode);
        TfrmOptions reader(*load, secrets, prompts);
        reader.ReadDefaults();
        return load;
    }

    template <typename T>
    static T* Control(const TfrmOptions& dialog, const QString& caption) {
        for (T* control : dialog.findChildren<T*>()) {
            if (control->text() == caption) {
                return control;
            }
        }
        ADD_FAILURE() << "no control " << caption.toStdString();
        return nullptr;
    }
    static QCheckBox* Check(const TfrmOptions& d, const QString& c) {
        return Control<QCheckBox>(d, c);
    }
    static QRadioButton* Radio(const TfrmOptions& d, const QString& c) {
        return Control<QRadioButton>(d, c);
    }

    SessionSecretStore secrets;
    test::ScriptedPrompts prompts = YesToEverything();
};

TEST_F(OptionsDialogTest, WithoutSettingsShowsTheDefaults) {
    auto load = NewLoadFromSettings();
    TfrmOptions dialog(*load, secrets, prompts);
    dialog.show();
    const struct {
        QString caption;
        bool on;
    } checks[] = {
        {u"Enable Macro Loads"_s, true},
        {u"Auto Insert Commands"_s, true},
        {u"Show Progress Bar"_s, true},
        {u"Use Date Picker in Date Cells"_s, true},
        {u"Show Toolbar && News Messages"_s, true},
        {u"Show Quorvane Flash Screen at Startup"_s, true},
        {u"Wait if Hourglass Cursor"_s, false},
        {u"Legacy Keystroke Mode"_s, false},
        {u"Automatically Fit Columns to Title Widths"_s, false},
        {u"TAB After Every Data Cell"_s, false},
        {u"Exit Oracle E-Business Suite after load"_s, false},
    };
    for (const auto& check : checks) {
        EXPECT_EQ(Check(dialog, check.caption)->isChecked(), check.on)
            << check.caption.toStdString();
    }
    EXPECT_TRUE(Radio(dialog, u"Copy && Paste"_s)->isChecked());
    EXPECT_TRUE(Radio(dialog, u"Ctrl + V"_s)->isChecked());
    EXPECT_TRUE(Radio(dialog, u"Selected Data"_s)->isChecked());
    EXPECT_TRUE(Radio(dialog, u"Import Data Only"_s)->isChecked());
    EXPECT_EQ(dialog.findChild<QComboBox*>(u"cmbCharSet"_s)->currentText(), u"Default ANSI"_s);
    EXPECT_EQ(load->options.dataColour, 16777215);
    EXPECT_EQ(load->options.keystrokeColour, 16777215);
    EXPECT_FALSE(dialog.Changed());
}

TEST_F(OptionsDialogTest, TheFocusGuardIsTheUsersSettingOnUntilTurnedOff) {
    const QString caption = u"Stop the load when another application takes the focus"_s;
    auto load = NewLoadFromSettings();
    TfrmOptions dialog(*load, secrets, prompts);
    dialog.show();
    ASSERT_NE(Check(dialog, caption), nullptr);
    EXPECT_TRUE(Check(dialog, caption)->isChecked());
    EXPECT_TRUE(Check(dialog, caption)->isEnabled());

    Check(dialog, caption)->setChecked(false);
    dialog.cancelButton()->click();
    EXPECT_TRUE(FocusGuardSetting(*OpenSettings(SettingsScope::User)));

    dialog.show();
    EXPECT_TRUE(Check(dialog, caption)->isChecked());
    Check(dialog, caption)->setChecked(false);
    dialog.okButton()->click();
    EXPECT_FALSE(FocusGuardSetting(*OpenSettings(SettingsScope::User)));

    // Not an option of the load: another load shows the user's choice.
    auto other = NewLoadFromSettings();
    TfrmOptions second(*other, secrets, prompts);
    second.show();
    EXPECT_FALSE(Check(second, caption)->isChecked());
    Check(second, u"Enable Macro Loads"_s)->setChecked(false);
    EXPECT_FALSE(Check(second, caption)->isEnabled());
}

TEST_F(OptionsDialogTest, OkKeepsTheDefaultsButCancelDiscardsEdits) {
    auto load = NewLoadFromSettings();
    TfrmOptions dialog(*load, secrets, prompts);
    dialog.show();
    Check(dialog, u"Auto Insert Commands"_s)->setChecked(false);
    Check(dialog, u"Show Quorvane Flash Screen at Startup"_s)->setChecked(false);
    dialog.findChild<QComboBox*>(u"cmbCharSet"_s)->setCurrentText(u"ZHS16GBK"_s);
    dialog.cancelButton()->click();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_TRUE(load->options.autoInsert);
    dialog.show();
    EXPECT_TRUE(Check(dialog, u"Auto Insert Commands"_s)->isChecked());

    Check(dialog, u"Auto Insert Commands"_s)->setChecked(false);
    Check(dialog, u"Show Quorvane Flash Screen at Startup"_s)->setChecked(false);
    dialog.findChild<QComboBox*>(u"cmbCharSet"_s)->setCurrentText(u"ZHS16GBK"_s);
    dialog.okButton()->click();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_FALSE(load->options.autoInsert);
    EXPECT_EQ(load->options.charSet, u"ZHS16GBK"_s);

    // Only the global options outlive the load.
    load->NewLoad();
    EXPECT_TRUE(load->options.autoInsert);
    EXPECT_FALSE(load->options.showFlash);
    auto next = NewLoadFromSettings();
    EXPECT_TRUE(next->options.autoInsert);
    EXPECT_FALSE(next->options.showFlash);
    EXPECT_EQ(next->options.charSet, u"ZHS16GBK"_s);
}

TEST_F(OptionsDialogTest, MakeDefaultThenLoadDefaults) {
    auto load = NewLoadFromSettings();
    TfrmOptions dialog(*load, secrets, prompts);
    dialog.show();
    Check(dialog, u"Wait if Hourglass Cursor"_s)->setChecked(true);
    Radio(dialog, u"All Data"_s)->setChecked(true);
    dialog.findChild<QLineEdit*>(u"txtCellComment"_s)->setText(u"--"_s);
    dialog.makeDefaultButton()->click();
    EXPECT_TRUE(prompts.script().told.isEmpty()) << "no password, nothing to warn about";
    // Make Default leaves the load's own options alone.
    EXPECT_FALSE(load->options.hourGlass);

    Check(dialog, u"Wait if Hourglass Cursor"_s)->setChecked(false);
    dialog.okButton()->click();
    EXPECT_FALSE(load->options.hourGlass);

    dialog.show();
    dialog.loadDefaultsButton()->click();
    EXPECT_TRUE(load->options.hourGlass);
    EXPECT_EQ(load->options.dataSource, 1);
    EXPECT_EQ(load->options.cellComment, u"--"_s);
    EXPECT_TRUE(Check(dialog, u"Wait if Hourglass Cursor"_s)->isChecked());
    EXPECT_TRUE(Radio(dialog, u"All Data"_s)->isChecked());

    auto next = NewLoadFromSettings();
    EXPECT_TRUE(next->options.hourGlass);
    load->NewLoad();
    EXPECT_TRUE(load->options.hourGlass) << "a new load starts from the saved defaults";
}

TEST_F(OptionsDialogTest, MakeDefaultWithoutKeychainSaysThePasswordIsKeptForTheSession) {
    auto load = NewLoadFromSettings(LoadMode::FormsPlayback);
    TfrmOptions dialog(*load, secrets, prompts);
    dialog.show();
    dialog.findChild<QLineEdit*>(u"txtPassword"_s)->setText(u"secret"_s);
    dialog.makeDefaultButton()->click();
    ASSERT_EQ(prompts.script().told.size(), 1);
    EXPECT_TRUE(prompts.script().told.front().contains(u"session only"_s));
    EXPECT_EQ(secrets.read(kOptionsPasswordSecret).value_or(QString()), u"SECRET"_s);
    EXPECT_FALSE(OpenSettings(SettingsScope::User)->allKeys().join(u' ').contains(u"Password"_s));
}

TEST_F(OptionsDialogTest, SwitchingTheLoadMethodSwapsTitlesInEverySheet) {
    const struct {
        QString choice;
        bool switched;
    } cases[] = {{u"Keystrokes"_s, true}, {u"Copy && Paste"_s, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.choice.toStdString());
        prompts.script().told.clear();
        auto load = NewLoadFromSettings();
        for (int i = 0; i < 3; ++i) {
            load->sheet(i).SetCells(1, 0, u"Keystrokes"_s);
            load->sheet(i).SetCells(2, 0, u"Data"_s);
            load->sheet(i).SetCells(3, 0, u"Data Type"_s);
            load->sheet(i).SetLastCol(3);
        }
        TfrmOptions dialog(*load, secrets, prompts);
        dialog.show();
        Radio(dialog, c.choice)->setChecked(true);
        dialog.okButton()->click();
        EXPECT_EQ(load->options.pasteLoad, !c.switched);
        for (int i = 0; i < 3; ++i) {
            const SheetModel& sheet = load->sheet(i);
            EXPECT_EQ(sheet.GetCells(1, 0), c.switched ? u"Data"_s : u"Keystrokes"_s) << i;
            EXPECT_EQ(sheet.GetCells(2, 0), c.switched ? u"Keystrokes"_s : u"Data"_s) << i;
            EXPECT_EQ(sheet.GetCells(3, 0), u"Data Type"_s) << i;
        }
        if (c.switched) {
            ASSERT_EQ(prompts.script().told.size(), 1);
            EXPECT_TRUE(prompts.script().told.front().startsWith(
                u"Quorvane: Load Mode has changed.\n\n"_s));
        } else {
            EXPECT_TRUE(prompts.script().told.isEmpty());
        }
    }
}

TEST_F(OptionsDialogTest, ColourPanelsShowTheirColours) {
    auto load = NewLoadFromSettings();
    // Red in the low byte.
    load->options.dataColour = 0x0000FF;
    load->options.commandColour = 0x00FF00;
    load->options.keystrokeColour = 0xFF8000;
    TfrmOptions dialog(*load, secrets, prompts);
    dialog.show();
    dialog.findChild<QTabWidget*>()->setCurrentIndex(1);
    QApplication::processEvents();
    const struct {
        QString name;
        QColor colour;
    } panels[] = {
        {u"setDataColour"_s, QColor(255, 0, 0)},
        {u"setCommandColour"_s, QColor(0, 255, 0)},
        {u"setKeystrokeColour"_s, QColor(0, 128, 255)},
    };
    // As the dialog shows them, not each panel on its own.
    const QImage shown = dialog.grab().toImage();
    for (const auto& panel : panels) {
        const auto* widget = dialog.findChild<QWidget*>(panel.name);
        ASSERT_NE(widget, nullptr) << panel.name.toStdString();
        EXPECT_GE(widget->width(), 20) << panel.name.toStdString();
        EXPECT_GE(widget->height(), 10) << panel.name.toStdString();
        const QPoint centre = widget->mapTo(&dialog, widget->rect().center());
        EXPECT_EQ(shown.pixelColor(centre), panel.colour) << panel.name.toStdString();
    }
}

TEST_F(OptionsDialogTest, ChoosingTheSeparatorSelectsUtf8) {
    auto load = NewLoadFromSettings();
    TfrmOptions dialog(*load, secrets, prompts);
    dialog.show();
    auto* charSet = dialog.findChild<QComboBox*>(u"cmbCharSet"_s);
    charSet->setCurrentIndex(charSet->findText(CharacterSetSeparator()) - 1);
    QTest::keyClick(charSet, Qt::Key_Down);
    EXPECT_EQ(charSet->currentText(), u"UTF8"_s);
    dialog.okButton()->click();
    EXPECT_EQ(load->options.charSet, u"UTF8"_s);
}

TEST_F(OptionsDialogTest, LegacyLoginIsUpperCase) {
    auto load = NewLoadFromSettings(LoadMode::FormsPlayback);
    TfrmOptions dialog(*load, secrets, prompts);
    dialog.show();
    auto* userName = dialog.findChild<QLineEdit*>(u"txtUserName"_s);
    auto* password = dialog.findChild<QLineEdit*>(u"txtPassword"_s);
    ASSERT_TRUE(userName->isEnabled());
    QTest::keyClicks(userName, u"sysadmin"_s);
    EXPECT_EQ(userName->text(), u"SYSADMIN"_s);
    QTest::keyClicks(password, u"welcome1"_s);
    EXPECT_EQ(password->text(), u"WELCOME1"_s);
    dialog.okButton()->click();
    EXPECT_EQ(load->options.userName, u"SYSADMIN"_s);
    EXPECT_EQ(load->options.password, u"WELCOME1"_s);
    EXPECT_TRUE(dialog.Changed());
}

TEST_F(OptionsDialogTest, ControlsFollowTheLoadMode) {
    auto macro = NewLoadFromSettings(LoadMode::Macro);
    TfrmOptions macroDialog(*macro, secrets, prompts);
    macroDialog.show();
    EXPECT_TRUE(Check(macroDialog, u"Enable Macro Loads"_s)->isEnabled());
    EXPECT_TRUE(Check(macroDialog, u"TAB After Every Data Cell"_s)->isEnabled());
    EXPECT_FALSE(macroDialog.findChild<QLineEdit*>(u"txtUserName"_s)->isEnabled());
    Check(macroDialog, u"Enable Macro Loads"_s)->setChecked(false);
    EXPECT_FALSE(Check(macroDialog, u"TAB After Every Data Cell"_s)->isEnabled());

    auto forms = NewLoadFromSettings(LoadMode::FormsPlayback);
    TfrmOptions formsDialog(*forms, secrets, prompts);
    formsDialog.show();
    EXPECT_FALSE(Check(formsDialog, u"Enable Macro Loads"_s)->isEnabled());
    EXPECT_FALSE(Check(formsDialog, u"TAB After Every Data Cell"_s)->isEnabled());
    EXPECT_TRUE(Check(formsDialog, u"Exit Oracle E-Business Suite after load"_s)->isEnabled());
}

TEST_F(OptionsDialogTest, TurningOffToolbarMessagesAsksFirst) {
    const struct {
        QMessageBox::StandardButton answer;
        bool staysOn;
    } cases[] = {{QMessageBox::No, true}, {QMessageBox::Yes, false}};
    for (const auto& c : cases) {
        prompts.script().asked.clear();
        prompts.script().otherAnswers = c.answer;
        auto load = NewLoadFromSettings();
        TfrmOptions dialog(*load, secrets, prompts);
        dialog.show();
        QCheckBox* showMsg = Check(dialog, u"Show Toolbar && News Messages"_s);
        showMsg->setChecked(false);
        ASSERT_EQ(prompts.script().asked.size(), 1);
        EXPECT_TRUE(prompts.script().asked.front().endsWith(
            u"Are you sure you wish to turn off this functionality?"_s));
        EXPECT_EQ(showMsg->isChecked(), c.staysOn);
        showMsg->setChecked(true);
        EXPECT_EQ(prompts.script().asked.size(), 1) << "turning it on asks nothing";
    }
}

TEST_F(OptionsDialogTest, BrowserSettingsAreTheUsersAndSurviveOkOnly) {
    BrowserSettings stored;
    stored.path = u"/opt/chromium/chrome"_s;
    stored.debuggingPort = u"9222"_s;
    stored.home = u"http://127.0.0.1:8080/home"_s;
    stored.trustedClicks = true;
    stored.Write(*OpenSettings(SettingsScope::User));
    auto load = NewLoadFromSettings();
    TfrmOptions dialog(*load, secrets, prompts);
    const auto edit = [&dialog](const char* name) {
        return dialog.findChild<QLineEdit*>(QString::fromLatin1(name));
    };
    auto* trusted = dialog.findChild<QCheckBox*>(u"chkTrustedClicks"_s);
    const auto shown = [&] {
        return QStringList{edit("txtBrowserPath")->text(), edit("txtDebuggingPort")->text(),
                           edit("txtBrowserHome")->text(),
                           trusted->isChecked() ? u"trusted"_s : u"plain"_s};
    };
    const auto read = [] {
        const BrowserSettings s = BrowserSettings::Read(*OpenSettings(SettingsScope::User));
        return QStringList{s.path, s.debuggingPort, s.home,
                           s.trustedClicks ? u"trusted"_s : u"plain"_s};
    };
    const QStringList before = read();
    const QStringList after{u"/usr/lib/chromium/chromium"_s, u"127.0.0.1:9333"_s, QString(),
                            u"plain"_s};
    const auto change = [&] {
        prompts.script().files = {UserPrompts::FileChoice{after[0], 1}};
        QTest::mouseClick(dialog.findChild<QPushButton*>(u"btnBrowserPath"_s), Qt::LeftButton);
        edit("txtDebuggingPort")->setText(after[1]);
        edit("txtBrowserHome")->clear();
        trusted->setChecked(false);
        EXPECT_EQ(shown(), after);
    };

    for (const bool ok : {false, true}) {
        SCOPED_TRACE(ok);
        dialog.show();
        EXPECT_EQ(shown(), read());
        change();
        // The browser settings belong to the user, not to the load.
        EXPECT_FALSE(dialog.Changed());
        (ok ? dialog.okButton() : dialog.cancelButton())->click();
        EXPECT_EQ(read(), ok ? after : before);
    }
    EXPECT_FALSE(load->modified);
}

} // namespace
} // namespace qv
