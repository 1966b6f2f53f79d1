// The forms dialogs driven as a user would, on the offscreen platform.
#include "ScriptedPrompts.h"
#include "forms/ui/TfrmHeader.h"
#include "forms/ui/TfrmLOV.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

using namespace Qt::StringLiterals;

namespace qv {
namespace {

HeaderQuestion InvoiceQuestion() {
    HeaderQuestion q;
    q.entries = {{u"invoice type - \"Standard\""_s, 1, 1},
                 {u"Supplier Flexfield - \"Office Depot\""_s, 1, 2},
                 {u"invoice num - \"INV-7781\""_s, 1, 3},
                 {u" - \"01\""_s, 2, 5},
                 {u"amount - \"10\""_s, 1, 6}};
    q.clickFields = {u"HOLD_FLAG.INV.AP"_s, u"PAID_FLAG.INV.AP"_s};
    q.clickPositions = {u"HOLD_FLAG.INV.AP=2"_s, u"PAID_FLAG.INV.AP=7"_s};
    return q;
}

TEST(TfrmHeader, ChoosesTheSectionAndEditableClicks) {
    TfrmHeader dialog;
    EXPECT_EQ(dialog.windowTitle(), u"Header Value Selection"_s);
    EXPECT_TRUE(dialog.windowFlags() & Qt::WindowStaysOnTopHint);
    dialog.SetQuestion(InvoiceQuestion());
    dialog.show();
    EXPECT_EQ(dialog.cmbFirst->count(), 5);
    EXPECT_EQ(dialog.cmbFirst->currentIndex(), 0);
    EXPECT_EQ(dialog.cmbLast->currentIndex(), 0);
    EXPECT_EQ(dialog.lstEditClicks->count(), 2);

    dialog.cmbFirst->setCurrentIndex(2);
    dialog.cmbLast->setCurrentIndex(4);
    // A click on the hold flag, which comes before the first field.
    const QRect hold = dialog.lstEditClicks->visualItemRect(dialog.lstEditClicks->item(0));
    QTest::mouseClick(dialog.lstEditClicks->viewport(), Qt::LeftButton, {}, hold.center());
    EXPECT_EQ(dialog.Answer(), (RepeatingSection{4, 7, {u"HOLD_FLAG.INV.AP"_s}}));

    // Esc does not close it; OK does.
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_TRUE(dialog.isVisible());
    QTest::mouseClick(dialog.btnOK, Qt::LeftButton);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

// Both dialogs open over the main window, wherever that stands, and show in the middle of the
// screen.
TEST(FormsDialogs, CentredOnTheScreen) {
    QWidget owner;
    owner.setGeometry(
        QRect(QGuiApplication::primaryScreen()->availableGeometry().topLeft() + QPoint(20, 30),
              QSize(320, 240)));
    owner.show();
    test::ScriptedPrompts prompts;
    const std::pair<const char*, std::function<std::unique_ptr<QDialog>()>> dialogs[] = {
        {"TfrmHeader",
         [&] {
             return std::make_unique<TfrmHeader>(&owner);
         }},
        {"TfrmLOV",
         [&] {
             return std::make_unique<TfrmLOV>(prompts, &owner);
         }},
    };
    const QPoint centre = QGuiApplication::primaryScreen()->availableGeometry().center();
    for (const auto& [name, make] : dialogs) {
        SCOPED_TRACE(name);
        const std::unique_ptr<QDialog> dialog = make();
        dialog->show();
        const QPoint shown = dialog->frameGeometry().center();
        // Halves of odd sizes round either way.
        EXPECT_LE(std::abs(shown.x() - centre.x()), 1) << shown.x() << " " << centre.x();
        EXPECT_LE(std::abs(shown.y() - centre.y()), 1) << shown.y() << " " << centre.y();
    }
}

TEST(TfrmHeader, NoEntriesGiveZeroPositions) {
    TfrmHeader dialog;
    dialog.SetQuestion({});
    EXPECT_EQ(dialog.Answer(), (RepeatingSection{0, 0, {}}));
}

struct LovDialog : ::testing::Test {
    void SetUp() override {
        dialog.SetValues({u"Vision Operations"_s, u"Vision Services"_s, u"Acme Corp"_s});
        dialog.show();
    }
    QStringList Shown() const {
        QStringList texts;
        for (int i = 0; i < dialog.lstValues->count(); ++i) {
            texts << dialog.lstValues->item(i)->text();
        }
        return texts;
    }
    test::ScriptedPrompts prompts;
    TfrmLOV dialog{prompts};
    QStringList& messages = prompts.script().told;
};

TEST_F(LovDialog, ShowsTheValuesSortedAndFilters) {
    EXPECT_EQ(dialog.windowTitle(), u"Select Value"_s);
    EXPECT_GE(dialog.minimumWidth(), 340);
    EXPECT_EQ(Shown(), (QStringList{u"Acme Corp"_s, u"Vision Operations"_s, u"Vision Services"_s}));
    EXPECT_EQ(dialog.lblValues->text(), u"3"_s);
    QTest::keyClicks(dialog.txtFilter, u"Vision"_s);
    EXPECT_EQ(Shown(), (QStringList{u"Vision Operations"_s, u"Vision Services"_s}));
    EXPECT_EQ(dialog.lblValues->text(), u"2"_s);
    QTest::keyClicks(dialog.txtFilter, u" O"_s);
    EXPECT_EQ(Shown(), QStringList{u"Vision Operations"_s});
    EXPECT_TRUE(dialog.lstValues->item(0)->isSelected());
    // Letters are compared exactly.
    dialog.txtFilter->setText(u"vision"_s);
    EXPECT_TRUE(Shown().isEmpty());
    EXPECT_EQ(dialog.lblValues->text(), u"0"_s);
}

TEST_F(LovDialog, EnterReturnsTheOnlyMatch) {
    QTest::keyClicks(dialog.txtFilter, u"Acme"_s);
    QTest::keyClick(dialog.txtFilter, Qt::Key_Return);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.Value(), u"Acme Corp"_s);
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(LovDialog, EnterWithSeveralMatchesStays) {
    QTest::keyClicks(dialog.txtFilter, u"Vision"_s);
    QTest::keyClick(dialog.txtFilter, Qt::Key_Return);
    EXPECT_TRUE(dialog.isVisible());
}

TEST_F(LovDialog, OkNeedsAChoice) {
    QTest::mouseClick(dialog.btnOK, Qt::LeftButton);
    EXPECT_EQ(messages, QStringList{u"Select Value: Please select a value"_s});
    EXPECT_TRUE(dialog.isVisible());
    dialog.lstValues->setCurrentRow(2);
    QTest::mouseClick(dialog.btnOK, Qt::LeftButton);
    EXPECT_EQ(dialog.Value(), u"Vision Services"_s);
    EXPECT_FALSE(dialog.isVisible());
}

TEST_F(LovDialog, CancelLeavesNoValue) {
    dialog.lstValues->setCurrentRow(0);
    QTest::mouseClick(dialog.btnCancel, Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(dialog.Value(), QString());
}

} // namespace
} // namespace qv
