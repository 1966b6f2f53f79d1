/*
 * Tests the delays dialog against a Delays record with two stored command delays and a list of
 * three command names. Boxes are found by object name and typed into with simulated keys, so the
 * dialog's checks on each key run. OK writes the boxes and the grid into the record and emits
 * loadModified only when something changed. Cancel brings back the stored values, Reset zeroes the
 * grid's command delays, and SyncCommandDelays trims the rows to a new command list.
 */
#include "macro/ui/TfrmDelay.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace qv {
namespace {

class DelayDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        delays.commandDelays = {{u"TAB"_s, u"0.5"_s}, {u"SAVE"_s, u"1"_s}};
        // NEXT has no stored delay, so the dialog adds a row for it at 0. The C locale makes the
        // dot the separator in every box.
        dialog = std::make_unique<TfrmDelay>(delays, QStringList{u"TAB"_s, u"SAVE"_s, u"NEXT"_s},
                                             nullptr, QLocale::c());
        dialog->show();
    }

    QLineEdit* Box(const QString& name) const {
        auto* box = dialog->findChild<QLineEdit*>(name);
        EXPECT_NE(box, nullptr) << name.toStdString();
        return box;
    }
    QTableWidget* Table() const { return dialog->findChild<QTableWidget*>(u"grdDelays"_s); }
    void Click(const QString& button) const {
        QTest::mouseClick(dialog->findChild<QPushButton*>(button), Qt::LeftButton);
    }
    // Replaces a box's text by typing, as the user would.
    void Retype(const QString& name, const QString& text) const {
        QLineEdit* box = Box(name);
        box->setFocus();
        box->selectAll();
        // Backspace over the selection empties the box, then keyClicks types one character at a
        // time, so each character passes the box's check on its own.
        QTest::keyClick(box, Qt::Key_Backspace);
        QTest::keyClicks(box, text);
    }
    // Reads the grid in row order as name=value strings, with column 0 holding the name and column
    // 1 the value.
    QStringList CommandValues() const {
        QStringList values;
        for (int row = 0; row < Table()->rowCount(); ++row) {
            values << Table()->item(row, 0)->text() + u"="_s + Table()->item(row, 1)->text();
        }
        return values;
    }

    Delays delays;
    std::unique_ptr<TfrmDelay> dialog;
};

TEST_F(DelayDialogTest, ShowsTheStoredValuesOnItsPages) {
    EXPECT_EQ(dialog->windowTitle(), u"Quorvane Delays & Timeouts"_s);
    // The dialog stays above other windows but does not block them.
    EXPECT_TRUE(dialog->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(dialog->isModal());
    const auto* pages = dialog->findChild<QTabWidget*>();
    ASSERT_NE(pages, nullptr);
    ASSERT_EQ(pages->count(), 3);
    EXPECT_EQ(pages->tabText(0), u"Standard"_s);
    EXPECT_EQ(pages->tabText(1), u"Advanced"_s);
    EXPECT_EQ(pages->tabText(2), u"Timeouts"_s);
    // The boxes hold the record's defaults: seconds as decimals, HourGlass in milliseconds as 250,
    // and time-outs as whole numbers.
    EXPECT_EQ(Box(u"txtDataDelay"_s)->text(), u"0"_s);
    EXPECT_EQ(Box(u"txtCellDelay"_s)->text(), u"0.2"_s);
    EXPECT_EQ(Box(u"txtFormDelay"_s)->text(), u"0.25"_s);
    EXPECT_EQ(Box(u"txtHourGlass"_s)->text(), u"250"_s);
    EXPECT_EQ(Box(u"txtCWTimeout"_s)->text(), u"10"_s);
    // One row per command: kept values stay, a new command starts at 0.
    EXPECT_EQ(CommandValues(), (QStringList{u"TAB=0.5"_s, u"SAVE=1"_s, u"NEXT=0"_s}));
}

TEST_F(DelayDialogTest, TypingThatDoesNotReadIsUndone) {
    struct Case {
        QString box;
        QString typed;
        QString expected;
    };
    const Case cases[] = {
        {u"txtCellDelay"_s, u"0.2x"_s, u"0.2"_s},  // a letter in a decimal box
        {u"txtCellDelay"_s, u"0.25"_s, u"0.25"_s}, // a decimal is kept as typed
        {u"txtKeyHold"_s, u"5.5"_s, u"55"_s},      // the millisecond boxes take digits only
        {u"txtCWTimeout"_s, u"-3"_s, u"3"_s},      // as do the time-outs
    };
    for (const Case& c : cases) {
        // Only the rejected characters vanish, and the rest stay in the order typed.
        Retype(c.box, c.typed);
        EXPECT_EQ(Box(c.box)->text(), c.expected) << c.box.toStdString();
    }
    // The caret goes back to where the rejected character was typed.
    QLineEdit* cell = Box(u"txtCellDelay"_s);
    // Typing Q at position 1 of 0.25 is rejected, so the text is unchanged and the caret stays at
    // 1.
    cell->setCursorPosition(1);
    QTest::keyClick(cell, Qt::Key_Q);
    EXPECT_EQ(cell->text(), u"0.25"_s);
    EXPECT_EQ(cell->cursorPosition(), 1);
}

TEST_F(DelayDialogTest, OkStoresTheBoxesWithTheirFallbacks) {
    Retype(u"txtCellDelay"_s, QString());
    Retype(u"txtFormDelay"_s, u"1.5"_s);
    Retype(u"txtKeyHold"_s, u"99999999999"_s);   // too large to read: 0
    Retype(u"txtHourGlass"_s, u"99999999999"_s); // too large to read: 1000
    Retype(u"txtSystemHold"_s, QString());       // empty: 0
    Retype(u"txtCWTimeout"_s, QString());        // empty time-out: 10
    Retype(u"txtBrowserTimeout"_s, u"30"_s);
    Table()->item(1, 1)->setText(QString()); // an empty command delay: 0
    QSignalSpy modified(dialog.get(), &TfrmDelay::loadModified);

    // OK hides the dialog, writes the values back and emits loadModified once. The boxes then show
    // the stored values, so the emptied cell box reads 0.
    Click(u"btnOK"_s);

    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(modified.count(), 1);
    EXPECT_EQ(delays.cellDelay, 0.0);
    EXPECT_EQ(delays.formDelay, 1.5);
    EXPECT_EQ(delays.keyHold, 0);
    EXPECT_EQ(delays.hourGlass, 1000);
    EXPECT_EQ(delays.systemHold, 0);
    EXPECT_EQ(delays.cwTimeout, 10);
    EXPECT_EQ(delays.browserTimeout, 30);
    // "save" matches SAVE without case; its emptied grid cell was stored as 0.
    EXPECT_EQ(delays.GetDelay(u"save"), 0.0);
    EXPECT_EQ(Box(u"txtCellDelay"_s)->text(), u"0"_s);
}

TEST_F(DelayDialogTest, OkWithoutChangesLeavesTheLoadUnmodified) {
    const Delays before = delays;
    QSignalSpy modified(dialog.get(), &TfrmDelay::loadModified);
    // With nothing edited, OK leaves the record equal and emits nothing.
    Click(u"btnOK"_s);
    EXPECT_EQ(modified.count(), 0);
    EXPECT_EQ(delays, before);
}

TEST_F(DelayDialogTest, CancelShowsTheStoredValuesAgain) {
    const Delays before = delays;
    Retype(u"txtDataDelay"_s, u"3"_s);
    Table()->item(0, 1)->setText(u"9"_s);
    QSignalSpy modified(dialog.get(), &TfrmDelay::loadModified);

    // Cancel drops the typed value and the grid edit, and the boxes and grid are refilled from the
    // unchanged record.
    Click(u"btnCancel"_s);

    EXPECT_EQ(modified.count(), 0);
    EXPECT_EQ(delays, before);
    EXPECT_EQ(Box(u"txtDataDelay"_s)->text(), u"0"_s);
    EXPECT_EQ(CommandValues(), (QStringList{u"TAB=0.5"_s, u"SAVE=1"_s, u"NEXT=0"_s}));
}

TEST_F(DelayDialogTest, ResetZeroesTheCommandDelaysUntilCancel) {
    Retype(u"txtCellDelay"_s, u"4"_s);
    // Reset puts the boxes back to the stored values and zeroes every command row in the grid,
    // without touching the record; IsChanged is false afterwards.
    Click(u"btnReset"_s);
    EXPECT_EQ(Box(u"txtCellDelay"_s)->text(), u"0.2"_s);
    EXPECT_FALSE(dialog->IsChanged());
    EXPECT_EQ(CommandValues(), (QStringList{u"TAB=0"_s, u"SAVE=0"_s, u"NEXT=0"_s}));

    Click(u"btnCancel"_s);
    // Cancel after Reset finds TAB still at 0.5 in the record and refills the grid from it.
    EXPECT_EQ(delays.GetDelay(u"TAB"), 0.5);
    EXPECT_EQ(CommandValues(), (QStringList{u"TAB=0.5"_s, u"SAVE=1"_s, u"NEXT=0"_s}));
}

TEST_F(DelayDialogTest, ResetThenOkStoresZeroesAndModifiesTheLoad) {
    QSignalSpy modified(dialog.get(), &TfrmDelay::loadModified);
    Click(u"btnReset"_s);
    // OK after Reset stores zero for every command and emits loadModified.
    Click(u"btnOK"_s);
    EXPECT_EQ(delays.GetDelay(u"TAB"), 0.0);
    EXPECT_EQ(delays.GetDelay(u"SAVE"), 0.0);
    EXPECT_EQ(modified.count(), 1);
}

TEST_F(DelayDialogTest, SyncDropsRowsOfCommandsThatAreGone) {
    // EXTRA is added to the record only, so ShowStoredValues shows four rows. Syncing to TAB and
    // NEXT drops EXTRA and SAVE, and EXTRA then looks up as 0.
    delays.SetDelay(u"EXTRA"_s, 2); // as a load file naming an unknown command does
    dialog->ShowStoredValues();
    EXPECT_EQ(Table()->rowCount(), 4);
    dialog->SyncCommandDelays({u"TAB"_s, u"NEXT"_s});
    EXPECT_EQ(CommandValues(), (QStringList{u"TAB=0.5"_s, u"NEXT=0"_s}));
    EXPECT_EQ(delays.GetDelay(u"EXTRA"), 0.0);
}

} // namespace
} // namespace qv
