/*
 * Drives the column setup dialog over a sheet the way a user would. A double click on a data-grid
 * cell opens a check panel, a drop list, a text editor or a date picker, and edits stay in a
 * working copy until Save & Close writes titles, rules and pages to the sheet. Insert and delete
 * act on the sheet at once. A RecordingPage added as an extra tab logs, in order, the calls the
 * dialog makes to its pages. The fixture's helpers map a 1-based dialog column to the grid's
 * 0-based one and fake mouse and key input through QTest.
 */
#include "SheetTestSupport.h"
#include "WhenShown.h"
#include "grid/ui/ColumnSetupPage.h"
#include "grid/ui/TfrmDatePicker.h"
#include "grid/ui/TfrmTitle.h"

#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace qv {
namespace {

using test::WhenShown;

// A further per-column tab that records what the dialog asks of it.
class RecordingPage : public ColumnSetupPage {
public:
    // The grid starts with one row and no columns, and ShowColumns sizes it. log_ is a reference,
    // so the test's list must outlive the page.
    explicit RecordingPage(QStringList& log) : log_(log), grid_(new QTableWidget(1, 0, this)) {}
    QString Title() const override { return u"Browser Control"_s; }
    QTableWidget* Grid() const override { return grid_; }
    void ShowColumns(const SheetModel&, int columnCount) override {
        grid_->setColumnCount(columnCount);
        log_ << u"show %1"_s.arg(columnCount);
    }
    // col is 1-based like the sheet's columns, hence col - 1 for the grid.
    void InsertColumn(int col) override {
        grid_->insertColumn(col - 1);
        log_ << u"insert %1"_s.arg(col);
    }
    void DeleteColumn(int col) override {
        grid_->removeColumn(col - 1);
        log_ << u"delete %1"_s.arg(col);
    }
    void ClearColumn(int col) override { log_ << u"clear %1"_s.arg(col); }
    // Only columns 1 and 2 are logged, with the title and whether a rule is set as the target
    // sheet holds them at that moment.
    void StoreColumn(SheetModel& target, int col) override {
        // Stored before the column's rule and title.
        if (col <= 2) {
            log_ << u"store %1 title '%2' rule %3"_s.arg(col)
                        .arg(target.GetCells(col, 0))
                        .arg(target.GetValidationRule(col).IsSet());
        }
    }

private:
    QStringList& log_;
    QTableWidget* grid_;
};

// Whether the grid's cell editor is open.
bool EditorOpen(const QTableWidget* grid) {
    // Item views place their editor under the viewport, so a visible QLineEdit there means an
    // editor is open.
    const auto editors = grid->viewport()->findChildren<QLineEdit*>();
    return std::any_of(editors.begin(), editors.end(),
                       [](const QLineEdit* editor) { return editor->isVisible(); });
}

class ColumnSetupDialogTest : public ::testing::Test {
protected:
    // Each test gets a fresh sheet, so nothing a dialog saved carries into the next test.
    void SetUp() override { sheet = test::MakeSheet(); }

    // The dialog over the sheet, shown (not modally, so the test drives it).
    std::unique_ptr<TfrmTitle> Open(const QString& name = u"Main"_s) {
        // show() rather than exec() keeps the dialog modeless, so the test keeps control. Waiting
        // for activation lets clicks and keyboard focus reach it.
        auto dialog = std::make_unique<TfrmTitle>(*sheet, name);
        dialog->show();
        dialog->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
        return dialog;
    }

    // Scrolls first, so the cell is on screen and visualRect gives real viewport coordinates.
    static QPoint CellCentre(QTableWidget* grid, int row, int column) {
        grid->scrollTo(grid->model()->index(row, column));
        return grid->visualRect(grid->model()->index(row, column)).center();
    }
    static void DoubleClick(TfrmTitle& dialog, int row, int col) {
        QTableWidget* grid = dialog.DataGrid();
        // Dialog columns are 1-based and grid columns 0-based.
        const QPoint at = CellCentre(grid, row, col - 1);
        // The press and release before the second press that makes the double click.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
    }
    // Chooses `text` in the drop list as a click on its item does.
    static void Choose(TfrmTitle& dialog, const QString& text) {
        // setCurrentIndex alone does not emit activated, the signal a user's choice sends, so it
        // is emitted by hand.
        QComboBox* list = dialog.DropList();
        const int index = list->findText(text);
        ASSERT_GE(index, 0) << text.toStdString();
        list->setCurrentIndex(index);
        emit list->activated(index);
    }
    static void TypeBound(TfrmTitle& dialog, int row, int col, const QString& text) {
        DoubleClick(dialog, row, col);
        // After the double click the focused widget should be the editor; if focus stayed on the
        // grid, no editor opened.
        QWidget* editor = QApplication::focusWidget();
        ASSERT_NE(editor, dialog.DataGrid()) << "no cell editor opened";
        QTest::keyClicks(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
        QApplication::processEvents(); // the editor hands its text over from the event loop
    }

    std::unique_ptr<SheetModel> sheet;
};

// The same sheet is shown under three names, and only the caption changes. Row 0 holds titles and
// column 0 is fixed, so the dialog has one column fewer than the sheet. MoveCurrent(2, 1)
// therefore selects dialog column 2, which is grid column 1.
TEST_F(ColumnSetupDialogTest, ShowsTheSheetsTitlesAndRules) {
    sheet->SetCells(1, 0, u"Code"_s);
    sheet->SetCells(2, 0, u"Amount"_s);
    ValidationRule rule;
    rule.NotNull = true;
    rule.DataType = DataTypeCode::Numeric;
    rule.DataFormat = DataFormatCode::Whole;
    rule.Min = u"5"_s;
    sheet->SetValidationRule(2, rule);
    sheet->MoveCurrent(2, 1);
    for (const QString& name : {u"Header"_s, u"Main"_s, u"Footer"_s}) {
        const auto dialog = Open(name);
        EXPECT_EQ(dialog->windowTitle(), u"Quorvane Column Setup - "_s + name + u" Sheet"_s);
        EXPECT_EQ(dialog->ColumnCount(), sheet->ColCount() - 1);
        EXPECT_EQ(dialog->DataGrid()->columnCount(), dialog->ColumnCount());
        EXPECT_EQ(dialog->TitleText(1), u"Code"_s);
        EXPECT_EQ(dialog->TitleText(2), u"Amount"_s);
        // RuleTexts follow the data-grid rows from NotNull through Unique, type, format and Min to
        // Max. A set flag shows "Yes" and anything unset stays empty.
        EXPECT_EQ(dialog->RuleTexts(2), (ColumnRuleTexts{u"Yes"_s, QString(), u"Numeric"_s,
                                                         u"Whole"_s, u"5"_s, QString()}));
        EXPECT_EQ(dialog->RuleTexts(1), ColumnRuleTexts{});
        EXPECT_EQ(dialog->CurrentColumn(), 2);
        EXPECT_EQ(dialog->DataGrid()->currentColumn(), 1);
        EXPECT_EQ(dialog->DataGrid()->verticalHeaderItem(0)->text(), u"Not NULL?"_s);
        EXPECT_EQ(dialog->DataGrid()->verticalHeaderItem(5)->text(), u"Max Value"_s);
        EXPECT_EQ(dialog->OkButton()->text(), u"Save && Close"_s);
    }
}

// With no rule, nothing is marked. After Save & Close the new rule sits on the sheet and is
// checked against the existing rows at once.
TEST_F(ColumnSetupDialogTest, EditedRulesAreSavedAndTheSheetValidatesWithThem) {
    test::FillRows(*sheet, {{u"3"}, {u"abc"}, {u"7"}, {u""}, {u"12"}});
    ASSERT_EQ(sheet->InvalidCells(), 0);
    const auto dialog = Open();
    QSignalSpy modified(dialog.get(), &TfrmTitle::loadModified);

    // A double click on the NotNull cell shows the check panel unticked, and one click ticks it
    // and hides it again.
    DoubleClick(*dialog, TfrmTitle::NotNullRow, 1);
    ASSERT_TRUE(dialog->CheckPanel()->isVisible());
    EXPECT_FALSE(dialog->CheckPanel()->isChecked());
    QTest::mouseClick(dialog->CheckPanel(), Qt::LeftButton);
    EXPECT_FALSE(dialog->CheckPanel()->isVisible());
    DoubleClick(*dialog, TfrmTitle::TypeRow, 1);
    ASSERT_TRUE(dialog->DropList()->isVisible());
    Choose(*dialog, u"Numeric"_s);
    EXPECT_FALSE(dialog->DropList()->isVisible());
    DoubleClick(*dialog, TfrmTitle::FormatRow, 1);
    Choose(*dialog, u"Whole"_s);
    TypeBound(*dialog, TfrmTitle::MinRow, 1, u"5"_s);
    TypeBound(*dialog, TfrmTitle::MaxRow, 1, u"10"_s);
    EXPECT_EQ(dialog->RuleTexts(1),
              (ColumnRuleTexts{u"Yes"_s, QString(), u"Numeric"_s, u"Whole"_s, u"5"_s, u"10"_s}));
    // The working copy is not the sheet's until Save & Close.
    EXPECT_FALSE(sheet->GetValidationRule(1).IsSet());

    // Save & Close accepts the dialog, writes the working copy to the sheet and emits
    // loadModified.
    QTest::mouseClick(dialog->OkButton(), Qt::LeftButton);
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_FALSE(modified.isEmpty());
    const ValidationRule saved = sheet->GetValidationRule(1);
    EXPECT_TRUE(saved.NotNull);
    EXPECT_EQ(saved.DataType, DataTypeCode::Numeric);
    EXPECT_EQ(saved.DataFormat, DataFormatCode::Whole);
    EXPECT_EQ(saved.Min, u"5"_s);
    EXPECT_EQ(saved.Max, u"10"_s);
    // 3 below Min, abc not a number, the empty cell inside the data area, 12 above Max.
    EXPECT_EQ(test::InvalidRows(*sheet, 1), (QList<int>{1, 2, 4, 5}));
    EXPECT_EQ(sheet->InvalidCells(), 4);
}

// Each case starts from an Any/Uppercase rule with its own bounds, then picks a new type. Date
// brings its one format and drops bounds 5 and 9. Numeric drops the text format and keeps Min 5
// but not Max 1.5. Alpha drops Min "abc" and keeps Max "-3", and no type keeps only Min 7.
TEST_F(ColumnSetupDialogTest, ChoosingATypeAdjustsFormatAndBounds) {
    const struct {
        const char16_t* type;
        const char16_t* min;
        const char16_t* max;
        ColumnRuleTexts expected;
    } cases[] = {
        {u"Date", u"5", u"9", {{}, {}, u"Date"_s, u"DD-Mon-YYYY"_s, {}, {}}},
        {u"Numeric", u"5", u"1.5", {{}, {}, u"Numeric"_s, {}, u"5"_s, {}}},
        {u"Alpha", u"abc", u"-3", {{}, {}, u"Alpha"_s, {}, {}, u"-3"_s}},
        {u"", u"7", u"", {{}, {}, {}, {}, u"7"_s, {}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.type).toStdString());
        ValidationRule start;
        start.DataType = DataTypeCode::Any;
        start.DataFormat = DataFormatCode::Uppercase;
        start.Min = QString::fromUtf16(c.min);
        start.Max = QString::fromUtf16(c.max);
        // A new dialog each round reads the rule that was just set.
        sheet->SetValidationRule(1, start);
        const auto dialog = Open();
        DoubleClick(*dialog, TfrmTitle::TypeRow, 1);
        Choose(*dialog, QString::fromUtf16(c.type));
        EXPECT_EQ(dialog->RuleTexts(1), c.expected);
    }
}

// Date offers a single format, and a column with no type gets no list at all.
TEST_F(ColumnSetupDialogTest, FormatListFollowsTheType) {
    const struct {
        const char16_t* type;
        QStringList formats; // empty: no list is shown
    } cases[] = {
        {u"Any", {QString(), u"Any"_s, u"Uppercase"_s, u"Lowercase"_s}},
        {u"Alphanumeric", {QString(), u"Any"_s, u"Uppercase"_s, u"Lowercase"_s}},
        {u"Numeric", {QString(), u"Any"_s, u"Whole"_s, u"Decimal"_s}},
        {u"Date", {u"DD-Mon-YYYY"_s}},
        {u"", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.type).toStdString());
        ValidationRule rule;
        rule.DataType = DataTypeFromText(QString::fromUtf16(c.type));
        sheet->SetValidationRule(3, rule);
        const auto dialog = Open();
        DoubleClick(*dialog, TfrmTitle::FormatRow, 3);
        ASSERT_EQ(dialog->DropList()->isVisible(), !c.formats.isEmpty());
        QStringList shown;
        for (int i = 0; i < dialog->DropList()->count(); ++i) {
            shown << dialog->DropList()->itemText(i);
        }
        if (!c.formats.isEmpty()) {
            EXPECT_EQ(shown, c.formats);
        }
    }
}

TEST_F(ColumnSetupDialogTest, CheckPanelAndDropListEditTheirCellOnly) {
    ValidationRule rule;
    rule.Unique = true;
    rule.DataType = DataTypeCode::Alpha;
    sheet->SetValidationRule(2, rule);
    const auto dialog = Open();
    // The panel opens ticked for "Yes" over the cell, 5 pixels wider; a click unticks.
    DoubleClick(*dialog, TfrmTitle::UniqueRow, 2);
    ASSERT_TRUE(dialog->CheckPanel()->isVisible());
    EXPECT_TRUE(dialog->CheckPanel()->isChecked());
    const QRect cell =
        dialog->DataGrid()->visualRect(dialog->DataGrid()->model()->index(TfrmTitle::UniqueRow, 1));
    EXPECT_EQ(dialog->CheckPanel()->geometry(), cell.adjusted(0, 0, 5, 0));
    QTest::mouseClick(dialog->CheckPanel(), Qt::LeftButton);
    EXPECT_EQ(dialog->RuleTexts(2).Unique, QString());
    EXPECT_EQ(QApplication::focusWidget(), dialog->DataGrid());

    // The type list selects the cell's text; a click elsewhere hides it without a change.
    DoubleClick(*dialog, TfrmTitle::TypeRow, 2);
    EXPECT_EQ(dialog->DropList()->currentText(), u"Alpha"_s);
    EXPECT_EQ(dialog->DropList()->count(), 6);
    QTest::mouseClick(dialog->DataGrid()->viewport(), Qt::LeftButton, {},
                      CellCentre(dialog->DataGrid(), TfrmTitle::NotNullRow, 0));
    EXPECT_FALSE(dialog->DropList()->isVisible());
    EXPECT_EQ(dialog->RuleTexts(2).Type, u"Alpha"_s);
    // Typing into the read-only data grid opens no editor.
    dialog->DataGrid()->setFocus();
    QTest::keyClicks(dialog->DataGrid(), u"x"_s);
    EXPECT_FALSE(EditorOpen(dialog->DataGrid()));
    // Column 1 still has no rule, so the stray key changed nothing.
    EXPECT_EQ(dialog->RuleTexts(1), ColumnRuleTexts{});
}

// Insert and delete change the sheet immediately rather than on Save & Close. The titles, rule and
// marks of column 2 shift to column 3.
TEST_F(ColumnSetupDialogTest, InsertAndDeleteColMoveTitlesAndRulesInDialogAndSheet) {
    sheet->SetCells(1, 0, u"A"_s);
    sheet->SetCells(2, 0, u"B"_s);
    test::FillRows(*sheet, {{u"a1", u"x"}, {u"a2", u"x"}});
    ValidationRule unique;
    unique.Unique = true;
    sheet->SetValidationRule(2, unique);
    ASSERT_EQ(test::InvalidRows(*sheet, 2), (QList<int>{1, 2}));
    sheet->MoveCurrent(1, 1);
    const auto dialog = Open();
    const int columns = dialog->ColumnCount();

    // Inserting at the current column 1 pushes every column from 1 onward one place right.
    dialog->InsertCol();
    EXPECT_EQ(dialog->ColumnCount(), columns + 1);
    EXPECT_EQ(dialog->TitleText(1), QString());
    EXPECT_EQ(dialog->TitleText(2), u"A"_s);
    EXPECT_EQ(dialog->RuleTexts(3).Unique, u"Yes"_s);
    // Header labels are renumbered, so grid column 2 shows 3.
    EXPECT_EQ(dialog->TitleGrid()->model()->headerData(2, Qt::Horizontal).toString(), u"3"_s);
    // The sheet moved at once: its rule and marks are now in column 3.
    EXPECT_EQ(sheet->GetCells(2, 0), u"A"_s);
    EXPECT_TRUE(sheet->GetUnique(3));
    EXPECT_FALSE(sheet->GetUnique(2));
    EXPECT_EQ(test::InvalidRows(*sheet, 3), (QList<int>{1, 2}));

    // Column 3 now holds title B and the unique rule. Deleting it takes both along with the two
    // marks, and A stays in column 2.
    dialog->SetCurrentColumn(3);
    dialog->DeleteCol();
    EXPECT_EQ(dialog->ColumnCount(), columns);
    EXPECT_EQ(dialog->RuleTexts(3), ColumnRuleTexts{});
    EXPECT_FALSE(sheet->GetUnique(3));
    EXPECT_EQ(sheet->InvalidCells(), 0);
    EXPECT_EQ(sheet->GetCells(2, 0), u"A"_s);

    // Not allowed: the menu items are disabled and the commands change nothing.
    dialog->SetColumnEditsAllowed(false, false);
    EXPECT_FALSE(dialog->InsertColAction()->isEnabled());
    EXPECT_FALSE(dialog->DeleteColAction()->isEnabled());
    dialog->SetCurrentColumn(2);
    dialog->InsertCol();
    dialog->DeleteCol();
    EXPECT_EQ(dialog->ColumnCount(), columns);
    EXPECT_EQ(sheet->GetCells(2, 0), u"A"_s);
}

// Cancel runs first, then save, each on a fresh dialog. Cancel must leave both the old title and
// the Alpha rule, while save writes the typed title and the cleared rule.
TEST_F(ColumnSetupDialogTest, SaveAndCloseStoresTitlesCancelDropsEdits) {
    sheet->SetCells(1, 0, u"Old"_s);
    ValidationRule rule;
    rule.DataType = DataTypeCode::Alpha;
    sheet->SetValidationRule(1, rule);
    for (const bool save : {false, true}) {
        SCOPED_TRACE(save);
        const auto dialog = Open();
        QSignalSpy modified(dialog.get(), &TfrmTitle::loadModified);
        QTableWidget* titles = dialog->TitleGrid();
        titles->setFocus();
        titles->setCurrentCell(0, 0);
        for (const char key : {'N', 'e', 'w'}) {
            QTest::keyClick(QApplication::focusWidget(), key); // the editor after the first
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QApplication::processEvents();
        EXPECT_EQ(dialog->TitleText(1), u"New"_s);
        EXPECT_FALSE(modified.isEmpty()) << "typing a title changes the load";
        // Clears the validation part of column 1, the column being edited, which holds the Alpha
        // rule.
        dialog->ClearCol(TfrmTitle::ClearWhat::Validation);
        QTest::mouseClick(save ? dialog->OkButton() : dialog->CancelButton(), Qt::LeftButton);
        EXPECT_EQ(sheet->GetCells(1, 0), save ? u"New"_s : u"Old"_s);
        EXPECT_EQ(sheet->GetValidationRule(1).IsSet(), !save);
    }
}

// The page is added before the dialog is shown, so the log opens with one ShowColumns call sized
// to the dialog's columns.
TEST_F(ColumnSetupDialogTest, PagesFollowTheColumnsAndStoreFirst) {
    sheet->SetCells(1, 0, u"Old"_s);
    // A text in column 3 widens the sheet, so the grids have columns to scroll and resize.
    sheet->SetCells(3, 1, u"wide"_s);
    sheet->MoveCurrent(1, 1);
    QStringList log;
    auto dialog = std::make_unique<TfrmTitle>(*sheet, u"Main"_s);
    auto* page = new RecordingPage(log);
    dialog->AddPage(page);
    dialog->show();
    ASSERT_EQ(dialog->Pages()->count(), 2);
    EXPECT_EQ(dialog->Pages()->tabText(0), u"Data Validation"_s);
    EXPECT_EQ(dialog->Pages()->tabText(1), u"Browser Control"_s);
    const int columns = dialog->ColumnCount();
    EXPECT_EQ(log, QStringList{u"show %1"_s.arg(columns)});

    // The grids keep the same first column, current column and widths.
    dialog->TitleGrid()->horizontalScrollBar()->setValue(2);
    EXPECT_EQ(dialog->DataGrid()->horizontalScrollBar()->value(), 2);
    EXPECT_EQ(page->Grid()->horizontalScrollBar()->value(), 2);
    dialog->TitleGrid()->setColumnWidth(2, 150);
    EXPECT_EQ(dialog->DataGrid()->columnWidth(2), 150);
    EXPECT_EQ(page->Grid()->columnWidth(2), 150);
    // Grid column 3 is dialog column 4; the page grid follows with its own 0-based index 3.
    dialog->DataGrid()->setCurrentCell(TfrmTitle::MinRow, 3);
    EXPECT_EQ(dialog->CurrentColumn(), 4);
    EXPECT_EQ(page->Grid()->currentColumn(), 3);

    log.clear();
    dialog->SetCurrentColumn(2);
    dialog->InsertCol();
    EXPECT_EQ(page->Grid()->columnCount(), columns + 1);
    dialog->DeleteCol();
    dialog->ClearCol(TfrmTitle::ClearWhat::All);
    // Items set straight on the grids stand in for typed edits: title New and type Alpha for
    // column 1.
    dialog->TitleGrid()->setItem(0, 0, new QTableWidgetItem(u"New"_s));
    dialog->DataGrid()->setItem(TfrmTitle::TypeRow, 0, new QTableWidgetItem(u"Alpha"_s));
    // btnOKClick runs Save & Close directly. The log shows pages store before titles and rules:
    // column 1 still reads 'Old' with no rule, though afterwards the sheet holds New and Alpha.
    dialog->btnOKClick();
    EXPECT_EQ(log, (QStringList{u"insert 2"_s, u"delete 2"_s, u"clear 2"_s,
                                u"store 1 title 'Old' rule 0"_s, u"store 2 title '' rule 0"_s}));
    EXPECT_EQ(sheet->GetCells(1, 0), u"New"_s);
    EXPECT_EQ(sheet->GetDataType(1), DataTypeCode::Alpha);
}

TEST_F(ColumnSetupDialogTest, DatePickerWritesTheSheetsDateFormat) {
    // Cancel gives nothing; OK the chosen day in the sheet's dd-MMM-yyyy with its month names,
    // which the sheet reads back as that day.
    WhenShown(u"frmDatePicker"_s,
              [](QWidget* w) { static_cast<TfrmDatePicker*>(w)->CancelButton()->click(); });
    // PickDate returns only once the picker closes, so the callback must be registered beforehand.
    // Here Cancel gives an empty result.
    EXPECT_FALSE(PickDate(QString(), sheet->LocaleContext(), nullptr));

    WhenShown(u"frmDatePicker"_s, [](QWidget* w) {
        auto* picker = static_cast<TfrmDatePicker*>(w);
        EXPECT_EQ(picker->windowTitle(), u"Enter the date"_s);
        EXPECT_EQ(picker->SelectedDate(), QDate(2021, 2, 3)) << "opens on the cell's date";
        picker->Calendar()->setSelectedDate(QDate(2024, 3, 5));
        picker->OkButton()->click();
    });
    // 03-FEB-2021 is read despite its capitals and opens the picker on 3 February 2021. The chosen
    // day comes back as 05-Mar-2024.
    const auto picked = PickDate(u"03-FEB-2021"_s, sheet->LocaleContext(), nullptr);
    ASSERT_TRUE(picked);
    EXPECT_EQ(*picked, u"05-Mar-2024"_s);
    QDate read;
    ASSERT_TRUE(sheet->StringToDate(*picked, DataFormatCode::DayMonYear, &read));
    EXPECT_EQ(read, QDate(2024, 3, 5));

    WhenShown(u"frmDatePicker"_s, [](QWidget* w) {
        auto* picker = static_cast<TfrmDatePicker*>(w);
        EXPECT_EQ(picker->SelectedDate(), QDate::currentDate()) << "unreadable: today";
        picker->CancelButton()->click();
    });
    // Text that is no date opens the picker on today, and Cancel still gives nothing.
    EXPECT_FALSE(PickDate(u"hello"_s, sheet->LocaleContext(), nullptr));
}

// Double-clicking a Min cell of a date column opens the picker instead of a text editor, and the
// picked 05-Mar-2024 becomes Min. After saving, 01-Mar-2024 in row 1 falls below it, while
// 10-Mar-2024 in row 2 does not.
TEST_F(ColumnSetupDialogTest, DateBoundsComeFromThePickerAndBindTheSheet) {
    test::FillRows(*sheet, {{u"01-Mar-2024"}, {u"10-Mar-2024"}});
    ValidationRule date;
    date.DataType = DataTypeCode::Date;
    date.DataFormat = DataFormatCode::DayMonYear;
    sheet->SetValidationRule(1, date);
    ASSERT_EQ(sheet->InvalidCells(), 0);
    const auto dialog = Open();
    WhenShown(u"frmDatePicker"_s, [](QWidget* w) {
        auto* picker = static_cast<TfrmDatePicker*>(w);
        picker->Calendar()->setSelectedDate(QDate(2024, 3, 5));
        picker->OkButton()->click();
    });
    DoubleClick(*dialog, TfrmTitle::MinRow, 1);
    EXPECT_EQ(dialog->RuleTexts(1).Min, u"05-Mar-2024"_s);
    EXPECT_FALSE(EditorOpen(dialog->DataGrid())) << "no typing editor";
    dialog->btnOKClick();
    EXPECT_EQ(test::InvalidRows(*sheet, 1), (QList<int>{1}));
}

} // namespace
} // namespace qv
