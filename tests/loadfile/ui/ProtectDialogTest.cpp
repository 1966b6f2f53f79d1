#include "ScriptedPrompts.h"
#include "WhenShown.h"
#include "loadfile/ui/TfrmPassword.h"
#include "loadfile/ui/TfrmProtect.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace qv {
namespace {

using test::WhenShown;

class ProtectDialogTest : public ::testing::Test {
protected:
    void SetUp() override { dialog = std::make_unique<TfrmProtect>(protection, prompts); }

    QListWidgetItem* Item(int flag) const {
        return dialog->PermissionList()->item(TfrmProtect::RowOfFlag(flag));
    }
    // Answers the confirmation box with `text` (OK), or cancels it when there is none.
    static void AnswerPassword(const std::optional<QString>& text) {
        WhenShown(u"frmPassword"_s, [text](QWidget* w) {
            auto* box = static_cast<TfrmPassword*>(w);
            EXPECT_EQ(box->windowTitle(), u"Enter Password"_s);
            EXPECT_EQ(box->PasswordBox()->echoMode(), QLineEdit::Password);
            if (!text) {
                box->CancelButton()->click();
                return;
            }
            QTest::keyClicks(box->PasswordBox(), *text);
            QTest::keyClick(box->PasswordBox(), Qt::Key_Return); // Enter acts as OK
        });
    }

    ProtectionRec protection;
    test::ScriptedPrompts prompts;
    QStringList& told = prompts.script().told;
    std::unique_ptr<TfrmProtect> dialog;
};

TEST_F(ProtectDialogTest, ListShowsEveryFlagUnderItsSection) {
    protection.setAllowed(5, false);
    protection.setAllowed(40, false);
    dialog->show();
    EXPECT_EQ(dialog->windowTitle(), u"Protect Load"_s);
    EXPECT_EQ(dialog->PasswordBox()->echoMode(), QLineEdit::Password);
    QListWidget* list = dialog->PermissionList();
    ASSERT_EQ(list->count(), 55);
    const struct {
        int row;
        const char16_t* text;
        int flag; // 0: a section line that cannot be ticked
    } rows[] = {
        {0, u"      Quorvane Options", 0},
        {1, u"", 0},
        {2, u"Enable Window Name droplist", 1},
        {6, u"View & edit Options", 5},
        {13, u"Allow unencrypted files", 12},
        {14, u"", 0},
        {15, u"      Header Spreadsheet", 0},
        {17, u"Insert columns", 13},
        {22, u"Dynamic rows", 18},
        {27, u"Allow hiding & showing", 23},
        {29, u"      Main Spreadsheet", 0},
        {31, u"Insert columns", 24},
        {36, u"Dynamic rows", 29},
        {40, u"Excel import", 33},
        {41, u"", 0},
        {42, u"      Footer Spreadsheet", 0},
        {44, u"Insert columns", 34},
        {53, u"Excel import", 43},
        {54, u"Allow hiding & showing", 44},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.row);
        QListWidgetItem* item = list->item(r.row);
        EXPECT_EQ(item->text(), QString::fromUtf16(r.text));
        EXPECT_EQ(TfrmProtect::FlagOfRow(r.row), r.flag);
        EXPECT_EQ(bool(item->flags() & Qt::ItemIsUserCheckable), r.flag != 0);
        if (r.flag != 0) {
            EXPECT_EQ(TfrmProtect::RowOfFlag(r.flag), r.row);
            EXPECT_EQ(item->checkState() == Qt::Checked, protection.allows(r.flag));
        }
    }
    EXPECT_TRUE(dialog->ChangeAllBox()->isChecked());
    EXPECT_EQ(dialog->ChangeAllBox()->text(), u"Tick / untick all checkboxes"_s);
}

TEST_F(ProtectDialogTest, OkStoresTheTickedFlagsAndAppliesThem) {
    dialog->show();
    QSignalSpy applied(dialog.get(), &TfrmProtect::protectionApplied);
    Item(ProtectionRec::Options)->setCheckState(Qt::Unchecked);
    Item(ProtectionRec::kMainSheetFirst + 5)->setCheckState(Qt::Unchecked); // main: dynamic rows
    dialog->OkButton()->click();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(applied.count(), 1);
    ProtectionRec expected;
    expected.setAllowed(ProtectionRec::Options, false);
    expected.setAllowed(ProtectionRec::kMainSheetFirst + 5, false);
    EXPECT_EQ(protection, expected);
    EXPECT_TRUE(told.isEmpty());
}

TEST_F(ProtectDialogTest, NewPasswordMustBeConfirmed) {
    const struct {
        const char* name;
        std::optional<QString> confirmation; // nothing: Cancel in the confirmation box
        bool stored;
        QStringList told;
    } cases[] = {
        {"matching", u"S3cret"_s, true, {}},
        {"other case", u"s3cret"_s, false, {u"Quorvane: The passwords do not match."_s}},
        {"different", u"S3cre"_s, false, {u"Quorvane: The passwords do not match."_s}},
        {"cancelled", std::nullopt, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        protection = ProtectionRec{};
        told.clear();
        dialog->show();
        QSignalSpy applied(dialog.get(), &TfrmProtect::protectionApplied);
        dialog->PasswordBox()->setText(u"S3cret"_s);
        Item(ProtectionRec::Commands)->setCheckState(Qt::Unchecked);
        AnswerPassword(c.confirmation);
        dialog->OkButton()->click();
        EXPECT_EQ(told, c.told);
        EXPECT_EQ(applied.count(), c.stored ? 1 : 0);
        EXPECT_EQ(protection.password, c.stored ? u"S3cret"_s : QString());
        EXPECT_EQ(protection.allows(ProtectionRec::Commands), !c.stored);
        // A refused confirmation keeps the dialog open with what was typed.
        EXPECT_EQ(dialog->isVisible(), !c.stored);
        if (!c.stored) {
            EXPECT_EQ(dialog->PasswordBox()->text(), u"S3cret"_s);
            dialog->CancelButton()->click();
        }
        EXPECT_TRUE(dialog->PasswordBox()->text().isEmpty()) << "the box is emptied on close";
    }
}

TEST_F(ProtectDialogTest, UnchangedOrEmptyPasswordNeedsNoConfirmation) {
    protection.password = u"pw"_s;
    for (const QString& entry : {u"pw"_s, QString()}) {
        dialog->show();
        EXPECT_EQ(dialog->PasswordBox()->text(), protection.password);
        dialog->PasswordBox()->setText(entry);
        dialog->OkButton()->click(); // a confirmation box would stay open and fail the test
        EXPECT_EQ(dialog->result(), QDialog::Accepted);
        EXPECT_EQ(protection.password, entry);
    }
}

TEST_F(ProtectDialogTest, TickAllAndCancel) {
    dialog->show();
    dialog->ChangeAllBox()->click();
    for (int flag = 1; flag <= ProtectionRec::kFlagCount; ++flag) {
        EXPECT_EQ(Item(flag)->checkState(), Qt::Unchecked) << flag;
    }
    // Cancel stores nothing and puts the box back; the next show reloads the flags.
    dialog->CancelButton()->click();
    EXPECT_EQ(protection, ProtectionRec{});
    EXPECT_TRUE(dialog->ChangeAllBox()->isChecked());
    dialog->show();
    EXPECT_EQ(Item(ProtectionRec::Options)->checkState(), Qt::Checked);

    // Unticked all and confirmed: the box stays unticked until a new load resets it.
    dialog->ChangeAllBox()->click();
    Item(ProtectionRec::UnencryptedFiles)->setCheckState(Qt::Checked);
    dialog->OkButton()->click();
    for (int flag = 1; flag <= ProtectionRec::kFlagCount; ++flag) {
        EXPECT_EQ(protection.allows(flag), flag == ProtectionRec::UnencryptedFiles) << flag;
    }
    EXPECT_FALSE(dialog->ChangeAllBox()->isChecked());
    protection.password = u"x"_s;
    dialog->ResetProtection();
    EXPECT_EQ(protection, ProtectionRec{});
    EXPECT_TRUE(dialog->ChangeAllBox()->isChecked());
}

TEST_F(ProtectDialogTest, ProtectLoadAsksForTheLoadsPassword) {
    const struct {
        const char* name;
        QString password;               // the load's
        std::optional<QString> entered; // nothing: Cancel
        bool dialogShown;
        QStringList told;
    } cases[] = {
        {"no password", QString(), std::nullopt, true, {}},
        {"right", u"Open Sesame"_s, u"Open Sesame"_s, true, {}},
        {"wrong case",
         u"Open Sesame"_s,
         u"open sesame"_s,
         false,
         {u"Quorvane: Incorrect password."_s}},
        {"wrong", u"Open Sesame"_s, u"Open"_s, false, {u"Quorvane: Incorrect password."_s}},
        {"cancelled", u"Open Sesame"_s, std::nullopt, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        protection = ProtectionRec{};
        protection.password = c.password;
        told.clear();
        bool shown = false;
        const auto answerProtect = [&shown] {
            WhenShown(u"frmProtect"_s, [&shown](QWidget* w) {
                shown = true;
                auto* protect = static_cast<TfrmProtect*>(w);
                protect->PermissionList()
                    ->item(TfrmProtect::RowOfFlag(ProtectionRec::Notes))
                    ->setCheckState(Qt::Unchecked);
                protect->OkButton()->click();
            });
        };
        if (c.password.isEmpty()) {
            answerProtect();
        } else {
            WhenShown(u"frmPassword"_s, [&c, answerProtect](QWidget* w) {
                auto* box = static_cast<TfrmPassword*>(w);
                if (!c.entered) {
                    box->CancelButton()->click();
                    return;
                }
                if (c.dialogShown) {
                    answerProtect();
                }
                box->PasswordBox()->setText(*c.entered);
                box->OkButton()->click();
            });
        }
        // A permission dialog that should not show is failed and closed instead of waited on.
        QPointer<QTimer> unexpected;
        if (!c.dialogShown) {
            unexpected = WhenShown(u"frmProtect"_s, [](QWidget* w) {
                ADD_FAILURE() << "the permission dialog was shown";
                static_cast<QDialog*>(w)->reject();
            });
        }
        EXPECT_EQ(ProtectLoad(*dialog), c.dialogShown);
        delete unexpected;
        EXPECT_EQ(shown, c.dialogShown);
        EXPECT_EQ(told, c.told);
        EXPECT_EQ(protection.allows(ProtectionRec::Notes), !c.dialogShown);
        EXPECT_EQ(protection.password, c.password);
    }
}

} // namespace
} // namespace qv
