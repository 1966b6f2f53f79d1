/*
 * Drives a TEditGrid over a test sheet with real Qt key, mouse and wheel events, then checks the
 * outcome on the SheetModel or on grabbed viewport pixels. The fixture gives each test a fresh
 * sheet and a shown, focused 640x400 grid. Its helpers send keys to whichever widget holds focus,
 * so the first typed character reaches the grid and later ones reach the cell editor it opens.
 * Parameterised suites list cases for Ctrl-arrow jumps, wheel accumulation and column case
 * formats. Painting checks count dark pixels inside cell rectangles and compare two cells, rather
 * than matching exact images.
 */
#include "SheetTestSupport.h"
#include "grid/FillCells.h"
#include "grid/ui/TEditGrid.h"

#include <QApplication>
#include <QClipboard>
#include <QDateEdit>
#include <QFontMetrics>
#include <QImage>
#include <QPlainTextEdit>
#include <QTest>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

using namespace Qt::StringLiterals;

namespace qv {
namespace {

// Base fixture for every test here and for the three parameterised suites below. Row 0 and column
// 0 are the grid's title row and row-number column. Clicking them selects whole columns or rows,
// so data starts at (1,1).
class EditGridTest : public ::testing::Test {
protected:
    // The grid is shown, activated and focused, and pending events are processed, so the first
    // synthesised key lands on a visible, focused grid.
    void SetUp() override {
        sheet = test::MakeSheet();
        grid = std::make_unique<TEditGrid>(sheet.get());
        grid->resize(640, 400);
        grid->show();
        grid->activateWindow();
        grid->setFocus();
        QApplication::processEvents();
    }

    // Viewport coordinates of the middle of a cell. Mouse tests use this to aim at titles (row 0),
    // row numbers (column 0) or data cells.
    QPoint CellCentre(int col, int row) const { return grid->CellRect(col, row).center(); }
    QWidget* View() const { return grid->viewport(); }
    // Keys go to the current focus widget, falling back to the grid when nothing has focus. Once
    // the editor is open it receives them.
    void Key(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : grid.get();
        QTest::keyClick(target, key, mods);
    }
    void Type(const QString& text) {
        // The focus widget is looked up again for each character, because the first character can
        // open the editor and move focus into it. Each character is clicked through its Latin-1
        // code.
        for (const QChar c : text) {
            QWidget* target =
                QApplication::focusWidget() ? QApplication::focusWidget() : grid.get();
            QTest::keyClick(target, c.toLatin1());
        }
    }
    // Sends one vertical wheel event at the viewport's centre. The angle is in eighths of a
    // degree, so 120 is one notch; negative angles scroll down in these tests.
    void Wheel(int angle) {
        const QPoint at = View()->rect().center();
        QWheelEvent event(at, View()->mapToGlobal(at), {}, {0, angle}, Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(View(), &event);
    }
    // Grabs the whole viewport on every call. It reads one pixel offset (5,5) from the cell's
    // top-left corner, which stays inside the cell and clear of its grid lines.
    QColor PixelAt(int col, int row, QPoint offset = {5, 5}) {
        const QImage image = View()->grab().toImage();
        return image.pixelColor(grid->CellRect(col, row).topLeft() + offset);
    }

    // Declared before grid, so it is destroyed after the grid that was built on sheet.get().
    std::unique_ptr<SheetModel> sheet;
    std::unique_ptr<TEditGrid> grid;
};

TEST_F(EditGridTest, TypingOverwritesTheCellAndF2KeepsItsText) {
    // Typing a printable key on a non-editing cell opens the editor and replaces the old text, not
    // appends to it.
    sheet->SetCells(1, 1, u"xyz"_s);
    Type(u"a"_s);
    ASSERT_TRUE(grid->EditMode());
    EXPECT_EQ(grid->CellEditor()->toPlainText(), u"a"_s);
    EXPECT_EQ(sheet->GetCells(1, 1), u"a"_s); // the cell follows the editor
    Key(Qt::Key_Escape);
    EXPECT_FALSE(grid->EditMode());
    // Escape closes the editor without restoring "xyz", because the cell was already written while
    // typing.
    EXPECT_EQ(sheet->GetCells(1, 1), u"a"_s);

    sheet->SetCells(1, 1, u"xyz"_s);
    Key(Qt::Key_F2);
    ASSERT_TRUE(grid->EditMode());
    EXPECT_EQ(grid->CellEditor()->toPlainText(), u"xyz"_s);
    // F2 keeps the text and puts the caret at its end: position 3 for "xyz". That is why the typed
    // "q" gives "xyzq".
    EXPECT_EQ(grid->CellEditor()->textCursor().position(), 3);
    Type(u"q"_s);
    Key(Qt::Key_Escape);
    EXPECT_FALSE(grid->EditMode());
    EXPECT_EQ(sheet->GetCells(1, 1), u"xyzq"_s);
}

TEST_F(EditGridTest, ClosingTheEditorBringsTheExtentUpToDate) {
    // Starts from an empty sheet, so the extent is 0 until something is committed.
    grid->FocusCell(3, 7);
    Type(u"v"_s);
    EXPECT_EQ(sheet->LastRow(), 0); // not while typing
    Key(Qt::Key_Return);
    // Return commits "v" at (3,7), so the extent becomes column 3, row 7, and the current cell
    // moves down one row to (3,8).
    EXPECT_EQ(sheet->LastRow(), 7);
    EXPECT_EQ(sheet->LastCol(), 3);
    EXPECT_EQ(sheet->Current(), (CellPos{3, 8}));
    // Emptying the only cell shrinks the extent again.
    grid->FocusCell(3, 7);
    // After the Backspaces the cell is empty, and Tab commits it and moves the current cell right
    // to (4,7). With no data left, LastRow falls back to 0.
    Key(Qt::Key_Backspace);
    Key(Qt::Key_Backspace);
    Key(Qt::Key_Tab);
    EXPECT_EQ(sheet->GetCells(3, 7), QString());
    EXPECT_EQ(sheet->LastRow(), 0);
    EXPECT_EQ(sheet->Current(), (CellPos{4, 7}));
}

TEST_F(EditGridTest, AltEnterMakesTwoLinesAndEnterOnTheLastRowStays) {
    // The bottom row of the grid as it stands before typing.
    const int lastRow = sheet->RowCount() - 1;
    grid->FocusCell(2, lastRow);
    Type(u"a"_s);
    // Alt+Return inserts a line break into the editor instead of committing. The break is stored
    // as CR LF, so the cell becomes "a\r\nb".
    Key(Qt::Key_Return, Qt::AltModifier);
    Type(u"b"_s);
    EXPECT_EQ(sheet->GetCells(2, lastRow), u"a\r\nb"_s);
    Key(Qt::Key_Return);
    EXPECT_FALSE(grid->EditMode());
    // The row grew with the data: the sheet keeps spare rows below the last one.
    const int rowsNow = sheet->RowCount() - 1;
    // Repeats the check on the new bottom row, because the previous commit added rows below the
    // old one.
    grid->FocusCell(2, rowsNow);
    Type(u"c"_s);
    Key(Qt::Key_Return);
    EXPECT_FALSE(grid->EditMode());
    // Return on the bottom row keeps the current row in place instead of moving down. The commit
    // still extends the data and adds spare rows, so RowCount()-1 ends up above rowsNow.
    EXPECT_EQ(sheet->Current().Row, rowsNow);
    EXPECT_EQ(sheet->LastRow(), rowsNow); // the grid grew below it all the same
    EXPECT_GT(sheet->RowCount() - 1, rowsNow);
}

TEST_F(EditGridTest, TwoLineCellIsPaintedOnTwoLines) {
    // A 60-pixel row leaves room for two text lines. FocusCell(5,5) and SetTopRow(1) keep the
    // current cell off the measured cells and put row 1 at the top of the view.
    sheet->SetRowHeights(1, 60);
    sheet->SetCells(1, 1, u"W\r\nW"_s);
    sheet->SetCells(2, 1, u"W"_s);
    grid->FocusCell(5, 5);
    grid->SetTopRow(1);
    const QImage image = View()->grab().toImage();
    // Counts pixel rows inside the cell that hold at least one dark pixel. The loops start one
    // pixel in and stop before the last, skipping the cell's border lines.
    const auto inkRows = [&](int col) {
        const QRect rect = grid->CellRect(col, 1);
        int rows = 0;
        for (int y = rect.top() + 1; y < rect.bottom(); ++y) {
            for (int x = rect.left() + 1; x < rect.right(); ++x) {
                if (image.pixelColor(x, y).lightness() < 128) {
                    ++rows;
                    break;
                }
            }
        }
        return rows;
    };
    // Two lines of "W" must cover more than 1.5 times the rows of one "W". For example, if one
    // line inks 10 rows, the two-line cell needs at least 16.
    EXPECT_GT(inkRows(1), inkRows(2) * 3 / 2);
}

// One Ctrl+arrow case: the starting row in column 2, the arrow pressed and the row where the
// current cell should land.
struct JumpCase {
    const char* name;
    int fromRow;
    Qt::Key key;
    int expectedRow; // -1: the grid's last row
};

class EditGridJumpTest : public EditGridTest, public ::testing::WithParamInterface<JumpCase> {};

TEST_P(EditGridJumpTest, CtrlArrowsJumpToTheEndsOfBlocks) {
    // Column 2 holds two blocks, rows 1 to 10 and rows 30 to 31, separated by empty rows 11 to 29.
    for (int row = 1; row <= 10; ++row) {
        sheet->SetCells(2, row, QString::number(row));
    }
    sheet->SetCells(2, 30, u"x"_s);
    sheet->SetCells(2, 31, u"y"_s);
    const JumpCase& c = GetParam();
    grid->FocusCell(2, c.fromRow);
    Key(c.key, Qt::ControlModifier);
    // The -1 marker is turned into the bottom row only here, because the row count is read from
    // the sheet after it has been filled.
    const int expected = c.expectedRow < 0 ? sheet->RowCount() - 1 : c.expectedRow;
    EXPECT_EQ(sheet->Current(), (CellPos{2, expected})) << c.name;
    // A jump without Shift collapses the selection to the single cell it lands on.
    EXPECT_EQ(sheet->Selection(), (CellRect{2, expected, 2, expected}));
}

// Traces against the blocks at rows 1-10 and 30-31. Down from 3 stops at the block end, 10; down
// from 10 crosses the gap to 30; down from 31 finds no more data and goes to the bottom row. Up
// from 50 or 20 lands on the nearest block end above (31 or 10). Up within a block reaches its
// first row, 1, and up from row 1 stays there.
INSTANTIATE_TEST_SUITE_P(
    Jumps, EditGridJumpTest,
    ::testing::Values(JumpCase{"down within a block", 3, Qt::Key_Down, 10},
                      JumpCase{"down from a block's end to the next block", 10, Qt::Key_Down, 30},
                      JumpCase{"down from the last data row", 31, Qt::Key_Down, -1},
                      JumpCase{"up from an empty cell below the data", 50, Qt::Key_Up, 31},
                      JumpCase{"up from an empty cell between blocks", 20, Qt::Key_Up, 10},
                      JumpCase{"up within a block", 7, Qt::Key_Up, 1},
                      JumpCase{"up from the first row stays", 1, Qt::Key_Up, 1}));

// With only one block, Ctrl+Down from its last row has no next block and goes to the grid's bottom
// row. Ctrl+Up from below comes back to row 10.
TEST_F(EditGridTest, CtrlDownFromTheEndOfTheOnlyBlockGoesToTheLastRow) {
    for (int row = 1; row <= 10; ++row) {
        sheet->SetCells(1, row, u"d"_s);
    }
    grid->FocusCell(1, 10);
    Key(Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(sheet->Current().Row, sheet->RowCount() - 1);
    grid->FocusCell(1, 50);
    Key(Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(sheet->Current().Row, 10);
    // Shift extends the selection from the anchor.
    grid->FocusCell(1, 3);
    // With Shift added, (1,3) stays the anchor and the selection grows to the jump target, row 10.
    Key(Qt::Key_Down, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(sheet->Selection(), (CellRect{1, 3, 1, 10}));
}

TEST_F(EditGridTest, KeyFilterRefusesCharactersTheColumnDoesNotTake) {
    // A Numeric rule on column 1 makes the grid drop characters that do not fit, both before and
    // inside the editor.
    ValidationRule rule;
    rule.DataType = DataTypeCode::Numeric;
    sheet->SetValidationRule(1, rule);
    grid->FocusCell(1, 1);
    // "x" is refused before any editor opens, so edit mode never starts.
    Type(u"x"_s);
    EXPECT_FALSE(grid->EditMode());
    Type(u"7"_s);
    ASSERT_TRUE(grid->EditMode());
    // Inside the open editor "y" is dropped and "8" accepted, leaving "78".
    Type(u"y8"_s);
    EXPECT_EQ(grid->CellEditor()->toPlainText(), u"78"_s);
}

TEST_F(EditGridTest, DeleteClearsTheSelectionAndTheEnterKeysMove) {
    test::FillRows(*sheet, {{u"a", u"b"}, {u"c", u"d"}});
    grid->FocusCell(1, 1);
    // The third argument extends the selection from the anchor (1,1) instead of moving it, giving
    // (1,1)-(2,1) with current (2,1).
    grid->FocusCell(2, 1, true);
    // Delete empties every cell of the selection and only those cells; row 2 keeps "c".
    Key(Qt::Key_Delete);
    EXPECT_TRUE(sheet->IsCellEmpty(1, 1));
    EXPECT_TRUE(sheet->IsCellEmpty(2, 1));
    EXPECT_EQ(sheet->GetCells(1, 2), u"c"_s);
    // Return, with no editor open, moves the current cell down one row to (2,2).
    Key(Qt::Key_Return);
    EXPECT_EQ(sheet->Current(), (CellPos{2, 2}));
    // Two Shift+Return presses from (2,2) are expected to end on (2,1). The upward move stops at
    // data row 1 instead of entering title row 0.
    Key(Qt::Key_Return, Qt::ShiftModifier);
    Key(Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(sheet->Current(), (CellPos{2, 1}));
}

TEST_F(EditGridTest, TitlesSelectWholeColumnsAndRowsAndRightClicksKeepSelections) {
    test::FillRows(*sheet, {{u"a", u"b", u"c"}, {u"d", u"e", u"f"}, {u"g", u"h", u"i"}});
    // A left click on column 2's title selects that column across the data rows only, 1 to 3, not
    // down to the grid's bottom.
    QTest::mouseClick(View(), Qt::LeftButton, {}, CellCentre(2, 0));
    EXPECT_EQ(sheet->Selection(), (CellRect{2, 1, 2, 3}));
    // A right click on the wholly selected column keeps it for the pop-up menu.
    QTest::mouseClick(View(), Qt::RightButton, {}, CellCentre(2, 0));
    EXPECT_EQ(sheet->Selection(), (CellRect{2, 1, 2, 3}));
    // A click on row 2's number selects the row across the data columns 1 to 3. A click on the
    // corner (0,0) selects the whole data extent.
    QTest::mouseClick(View(), Qt::LeftButton, {}, CellCentre(0, 2));
    EXPECT_EQ(sheet->Selection(), (CellRect{1, 2, 3, 2}));
    QTest::mouseClick(View(), Qt::LeftButton, {}, CellCentre(0, 0));
    EXPECT_EQ(sheet->Selection(), (CellRect{1, 1, 3, 3}));

    grid->FocusCell(1, 1);
    grid->FocusCell(2, 2, true);
    // A right click inside a multi-cell selection keeps it. A right click outside it, at (3,3),
    // replaces it with that single cell.
    QTest::mouseClick(View(), Qt::RightButton, {}, CellCentre(2, 1));
    EXPECT_EQ(sheet->Selection(), (CellRect{1, 1, 2, 2}));
    QTest::mouseClick(View(), Qt::RightButton, {}, CellCentre(3, 3));
    EXPECT_EQ(sheet->Selection(), (CellRect{3, 3, 3, 3}));
}

TEST_F(EditGridTest, RowNumberDragSelectsWholeRows) {
    test::FillRows(*sheet, {{u"a", u"b"}, {u"c", u"d"}, {u"e", u"f"}, {u"g", u"h"}});
    // Press on row 1's number, drag to row 3's number, release. The selection spans rows 1 to 3
    // over data columns 1 and 2.
    QTest::mousePress(View(), Qt::LeftButton, {}, CellCentre(0, 1));
    // The move is built by hand so that its buttons state carries the held left button.
    QMouseEvent move(QEvent::MouseMove, CellCentre(0, 3), View()->mapToGlobal(CellCentre(0, 3)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(View(), &move);
    QTest::mouseRelease(View(), Qt::LeftButton, {}, CellCentre(0, 3));
    EXPECT_EQ(sheet->Selection(), (CellRect{1, 1, 2, 3}));
}

TEST_F(EditGridTest, DoubleClickOpensTheEditorAndWheelScrollsOneRow) {
    sheet->SetCells(2, 2, u"text"_s);
    // A double click makes that cell current and opens the editor with its existing text.
    QTest::mouseDClick(View(), Qt::LeftButton, {}, CellCentre(2, 2));
    ASSERT_TRUE(grid->EditMode());
    EXPECT_EQ(sheet->Current(), (CellPos{2, 2}));
    EXPECT_EQ(grid->CellEditor()->toPlainText(), u"text"_s);
    Key(Qt::Key_Escape);

    const CellPos before = sheet->Current();
    // One notch down moves the top row from 1 to 2. Two notches up then stop at row 1, since there
    // is no data row above it. The wheel never moves the current cell.
    QWheelEvent down(CellCentre(2, 2), View()->mapToGlobal(CellCentre(2, 2)), {}, {0, -120},
                     Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(View(), &down);
    EXPECT_EQ(grid->TopRow(), 2);
    QWheelEvent up(CellCentre(2, 2), View()->mapToGlobal(CellCentre(2, 2)), {}, {0, 120},
                   Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(View(), &up);
    QApplication::sendEvent(View(), &up);
    EXPECT_EQ(grid->TopRow(), 1);
    EXPECT_EQ(sheet->Current(), before);
}

// One wheel case: the top row before scrolling, one or more wheel angles, and the top row expected
// afterwards.
struct WheelCase {
    const char* name;
    int fromTop;
    std::vector<int> angles; // one wheel event each, in eighths of a degree
    int expectedTop;
};

class EditGridWheelTest : public EditGridTest, public ::testing::WithParamInterface<WheelCase> {};

TEST_P(EditGridWheelTest, TheWheelScrollsByTheAngleItTurned) {
    const WheelCase& c = GetParam();
    // The current cell at (3,12) must stay put whatever the wheel does.
    grid->FocusCell(3, 12);
    grid->SetTopRow(c.fromTop);
    for (const int angle : c.angles) {
        Wheel(angle);
    }
    EXPECT_EQ(grid->TopRow(), c.expectedTop) << c.name;
    EXPECT_EQ(sheet->Current(), (CellPos{3, 12})) << c.name;
}

// Turns add up until they reach 120 per row: four -30s make -120, one row down, while three (-90)
// do nothing yet. Five -60s make -300, two rows with -60 left over. After -90, a turn the other
// way drops the stored -90, so 60+60 scrolls up one row, 10 to 9. Three notches up from row 2 stop
// at row 1.
INSTANTIATE_TEST_SUITE_P(
    Wheel, EditGridWheelTest,
    ::testing::Values(
        WheelCase{"four quarter notches down scroll one row", 10, {-30, -30, -30, -30}, 11},
        WheelCase{"three quarter notches are not a notch yet", 10, {-30, -30, -30}, 10},
        WheelCase{"four quarter notches up scroll one row", 10, {30, 30, 30, 30}, 9},
        WheelCase{"three notches in one event scroll three rows", 10, {-360}, 13},
        WheelCase{"two notches up in one event scroll two rows", 10, {240}, 8},
        WheelCase{"half notches add up", 10, {-60, -60, -60, -60, -60}, 12},
        WheelCase{"turning back forgets the other way's remainder", 10, {-90, 60, 60}, 9},
        WheelCase{"no row above the first", 2, {360}, 1}));

TEST_F(EditGridTest, DoubleClickOnTheLastBordersOutsideEveryCellFitsTheDataExtent) {
    // Fewer columns and rows than the view holds, so there is room beyond the last border.
    sheet->SetAutoCol(false);
    sheet->SetAutoRow(false);
    sheet->SetColCount(6);
    sheet->SetRowCount(6);
    sheet->SetCells(3, 1, u"a text much wider than a column"_s);
    sheet->SetCells(1, 3, u"one\r\ntwo\r\nthree"_s);
    ASSERT_EQ(sheet->LastCol(), 3);
    ASSERT_EQ(sheet->LastRow(), 3);
    // Distinct sizes for the last column and row, checked afterwards to show that the fit changes
    // the data extent's column and row (3), not the grid's last one (5).
    sheet->SetColWidths(5, 30);
    sheet->SetRowHeights(5, 12);
    grid->viewport()->update();

    const QRect lastCol = grid->CellRect(5, 0);
    const QPoint rightOfAll(lastCol.right() + 3, lastCol.center().y());
    // Three pixels past the last column's right edge hits no cell. CellAt returns (-1,-1) there,
    // which the double click below relies on.
    ASSERT_EQ(grid->CellAt(rightOfAll), (CellPos{-1, -1}));
    QTest::mouseDClick(View(), Qt::LeftButton, {}, rightOfAll);
    // Column 3 holds the wide text, so fitting it grows it past the default width.
    EXPECT_GT(sheet->ColWidths(3), kDefaultColWidth);
    EXPECT_EQ(sheet->ColWidths(5), 30);

    const QRect lastRow = grid->CellRect(0, 5);
    const QPoint belowAll(lastRow.center().x(), lastRow.bottom() + 3);
    ASSERT_EQ(grid->CellAt(belowAll), (CellPos{-1, -1}));
    QTest::mouseDClick(View(), Qt::LeftButton, {}, belowAll);
    // Row 3 holds three lines, so fitting it grows it past the default height.
    EXPECT_GT(sheet->RowHeights(3), kDefaultRowHeight);
    EXPECT_EQ(sheet->RowHeights(5), 12);

    // On a border between two titles the column left of it is fitted.
    sheet->SetCells(1, 0, u"a title wider than its column"_s);
    const QRect first = grid->CellRect(1, 0);
    // One pixel right of title 1 lies on the border between titles 1 and 2. Double-clicking there
    // fits column 1 to its long title.
    QTest::mouseDClick(View(), Qt::LeftButton, {}, QPoint(first.right() + 1, first.center().y()));
    EXPECT_GT(sheet->ColWidths(1), kDefaultColWidth);
}

TEST_F(EditGridTest, SelectedTitlesAreBoldOnWhiteToOrangeWhenHighlighted) {
    // Turns on the title highlighting that this test measures. Both columns are widened to 120 so
    // "MMMM" fits uncut in each title.
    sheet->FixedCellHighlight = true;
    sheet->SetColWidths(1, 120);
    sheet->SetColWidths(2, 120);
    sheet->SetCells(1, 0, u"MMMM"_s);
    sheet->SetCells(2, 0, u"MMMM"_s);
    // Making (1,2) current highlights column 1's title and row 2's number.
    grid->FocusCell(1, 2);
    const QImage image = View()->grab().toImage();
    // Colour bands with some tolerance. They let the gradient ends be recognised without exact
    // pixel values.
    const auto orange = [](QColor c) {
        return c.red() > 240 && c.green() > 115 && c.green() < 145 && c.blue() < 25;
    };
    const auto white = [](QColor c) {
        return c.red() > 250 && c.green() > 240 && c.blue() > 230;
    };
    // Counts pixels darker than lightness 60 inside a cell, skipping its border lines. This gives
    // a rough measure of how heavy the text is.
    const auto ink = [&](int col, int row) {
        const QRect rect = grid->CellRect(col, row);
        int count = 0;
        for (int y = rect.top() + 1; y < rect.bottom(); ++y) {
            for (int x = rect.left() + 1; x < rect.right(); ++x) {
                count += image.pixelColor(x, y).lightness() < 60 ? 1 : 0;
            }
        }
        return count;
    };
    const QRect title = grid->CellRect(1, 0);
    const QRect number = grid->CellRect(0, 2);
    // Vertical for the column's title, horizontal for the row's number.
    EXPECT_TRUE(orange(image.pixelColor(title.left() + 2, title.bottom())));
    EXPECT_TRUE(white(image.pixelColor(title.left() + 2, title.top())));
    EXPECT_TRUE(orange(image.pixelColor(number.right(), number.top() + 2)));
    EXPECT_TRUE(white(image.pixelColor(number.left(), number.top() + 2)));
    // The others keep their plain look.
    const QRect other = grid->CellRect(2, 0);
    EXPECT_FALSE(orange(image.pixelColor(other.left() + 2, other.bottom())));
    const QRect otherNumber = grid->CellRect(0, 3);
    EXPECT_FALSE(orange(image.pixelColor(otherNumber.right(), otherNumber.top() + 2)));
    // Same text and width in both titles, so the bold one needs more than 1.2 times the dark
    // pixels of the plain one.
    EXPECT_GT(ink(1, 0), ink(2, 0) * 6 / 5); // bold
}

TEST_F(EditGridTest, TheRowNumberColumnFitsItsTextsInTheGridsFont) {
    sheet->SetCells(0, 0, u"Main Load"_s);
    grid->SetFixedColTexts({u"Header Load"_s, u"Footer Load"_s});
    // Width the row-number column needs: the widest of the three fixed texts in the plain font, or
    // the bottom row's number in bold, plus 4. For example, text 70 pixels wide needs at least 74.
    const auto needed = [&] {
        QFont bold = grid->font();
        bold.setBold(true); // the numbers of selected rows are drawn bold
        const QFontMetrics plain(grid->font());
        // The text starts 2 pixels in from the cell's left edge.
        return std::max(
                   {plain.horizontalAdvance(u"Header Load"_s),
                    plain.horizontalAdvance(u"Main Load"_s),
                    plain.horizontalAdvance(u"Footer Load"_s),
                    QFontMetrics(bold).horizontalAdvance(QString::number(sheet->RowCount() - 1))}) +
               4;
    };
    const auto pointSize = [&](int size) {
        QFont font = grid->font();
        font.setPointSize(size);
        grid->setFont(font);
    };
    // Width seen after the large font and many rows, compared at the end with the width after
    // shrinking.
    int large = 0;
    const struct {
        const char* name;
        std::function<void()> step;
    } steps[] = {
        {"a large font",
         [&] {
             pointSize(24);
         }},
        {"many rows",
         [&] {
             // A cell this far down grows the row count, so the bottom row number has many digits.
             sheet->SetCells(1, 1234567, u"x"_s);
         }},
        {"a cleared grid",
         [&] {
             // Read before ClearGrid, while the 24-point font and the long row numbers are still
             // in effect.
             large = sheet->ColWidths(0);
             sheet->ClearGrid();
         }},
        {"a small font",
         [&] {
             pointSize(7);
         }},
    };
    // The steps run cumulatively, each on the state the previous one left. The width must meet the
    // texts and the default after every step.
    for (const auto& step : steps) {
        step.step();
        EXPECT_GE(sheet->ColWidths(0), needed()) << step.name;
        EXPECT_GE(sheet->ColWidths(0), kDefaultColWidth) << step.name;
    }
    // After clearing and a 7-point font, the column is narrower than it was at 24 points with many
    // rows.
    EXPECT_LT(sheet->ColWidths(0), large); // it shrank back with the font
    // A width the user chose beyond the texts stays.
    sheet->SetColWidths(0, 300);
    pointSize(9);
    EXPECT_EQ(sheet->ColWidths(0), 300);
}

TEST_F(EditGridTest, LongOperationsShowTheHourglassOverTheApplication) {
    std::vector<int> shapes; // the application's cursor whenever the sheet reports a change
    // Records the application's override cursor shape at each change signal, or -1 when there is
    // none. This shows what the cursor was while the operation ran.
    const auto probe = [&] {
        const QCursor* cursor = QApplication::overrideCursor();
        shapes.push_back(cursor ? int(cursor->shape()) : -1);
    };
    QObject::connect(sheet.get(), &SheetModel::OnChange, probe);
    QObject::connect(sheet.get(), &SheetModel::OnValidationChange, probe);
    const struct {
        const char* name;
        std::function<void()> run;
    } operations[] = {
        {"clear",
         [&] {
             sheet->ClearCells({1, 1, 1, 1});
         }},
        {"insert rows",
         [&] {
             sheet->InsertRows(2, 1);
         }},
        {"delete rows",
         [&] {
             sheet->DeleteRows(2, 2);
         }},
        {"insert columns",
         [&] {
             sheet->InsertCols(2, 1);
         }},
        {"delete columns",
         [&] {
             sheet->DeleteCols(2, 2);
         }},
        {"sort",
         [&] {
             sheet->Sort(1, 3, 2, false);
         }},
        {"fill",
         [&] {
             sheet->SetSelection({2, 1}, {2, 3});
             FillCells(*sheet, u"DOWN");
         }},
        {"validation",
         [&] {
             ValidationRule numbers; // the letters of column 1 break it
             numbers.DataType = DataTypeCode::Numeric;
             sheet->SetValidationRule(1, numbers);
         }},
    };
    for (const auto& operation : operations) {
        // Each operation starts from the same 3x3 data. shapes is cleared after the fill so the
        // fill's own signals are not counted.
        test::FillRows(*sheet, {{u"a", u"b", u"c"}, {u"d", u"e", u"f"}, {u"g", u"h", u"i"}});
        shapes.clear();
        operation.run();
        // Every operation must report at least one change. Every report must have seen the wait
        // cursor, and none may remain once it returns.
        ASSERT_FALSE(shapes.empty()) << operation.name;
        EXPECT_EQ(shapes, std::vector<int>(shapes.size(), int(Qt::WaitCursor))) << operation.name;
        EXPECT_EQ(QApplication::overrideCursor(), nullptr) << operation.name;
    }
}

// One case-format case: the DataFormat code for column 2, the text typed and the text expected in
// the editor and the cell.
struct CaseCase {
    const char* name;
    int format;
    const char* typed;
    const char* expected;
};

class EditGridCaseTest : public EditGridTest, public ::testing::WithParamInterface<CaseCase> {};

TEST_P(EditGridCaseTest, TheEditorFollowsTheColumnsCaseWhileTyping) {
    const CaseCase& c = GetParam();
    ValidationRule rule;
    rule.DataFormat = c.format;
    sheet->SetValidationRule(2, rule);
    // The first typed character opens the editor on (2,2). Case conversion applies to each
    // character as it arrives, and the cell follows the editor.
    grid->FocusCell(2, 2);
    Type(QString::fromLatin1(c.typed));
    ASSERT_TRUE(grid->EditMode());
    const QString expected = QString::fromLatin1(c.expected);
    EXPECT_EQ(grid->CellEditor()->toPlainText(), expected) << c.name;
    EXPECT_EQ(sheet->GetCells(2, 2), expected) << c.name;
    // A character typed in the middle lands where the caret is.
    Key(Qt::Key_Left);
    Type(u"q"_s);
    // Left moves the caret before the last character, so "q" goes in there, converted by the
    // column's format. For example, "ABC" becomes "ABQC" with the caret at 3, just after the Q.
    const QString middle = expected.left(expected.size() - 1) +
                           (c.format == DataFormatCode::Uppercase ? u"Q"_s : u"q"_s) +
                           expected.right(1);
    EXPECT_EQ(grid->CellEditor()->toPlainText(), middle) << c.name;
    EXPECT_EQ(grid->CellEditor()->textCursor().position(), middle.size() - 1) << c.name;
    // So does a paste.
    QApplication::clipboard()->setText(u"Pa"_s);
    Key(Qt::Key_End);
    Key(Qt::Key_V, Qt::ControlModifier);
    // The pasted "Pa" goes through the same conversion as typed text, then Return commits it to
    // the cell.
    const QString pasted = c.format == DataFormatCode::Uppercase   ? u"PA"_s
                           : c.format == DataFormatCode::Lowercase ? u"pa"_s
                                                                   : u"Pa"_s;
    EXPECT_EQ(grid->CellEditor()->toPlainText(), middle + pasted) << c.name;
    Key(Qt::Key_Return);
    EXPECT_EQ(sheet->GetCells(2, 2), middle + pasted) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Case, EditGridCaseTest,
    ::testing::Values(CaseCase{"upper case", DataFormatCode::Uppercase, "abC", "ABC"},
                      CaseCase{"lower case", DataFormatCode::Lowercase, "AbC", "abc"},
                      CaseCase{"as typed", DataFormatCode::Any, "AbC", "AbC"}));

TEST_F(EditGridTest, CellColoursFollowCurrentSelectionAndInvalidMarks) {
    test::FillRows(*sheet, {{u"a", u"b", u"c"}, {u"d", u"e", u"f"}});
    sheet->SetCellInvalid(2, 1, true);
    sheet->SetCellInvalid(3, 2, true);
    // The grid owner's colour callback: blue for column 1 and white elsewhere. It is used only
    // where no current, selected or invalid colour applies.
    grid->OnCellColour = [](int col, int) {
        return col == 1 ? QColor(0, 0, 255) : QColor(Qt::white);
    };
    grid->FocusCell(1, 1);
    grid->FocusCell(2, 1, true); // selection (1,1)-(2,1), current (2,1)
    grid->FocusCell(1, 1);
    grid->FocusCell(2, 1, true);
    // The second point becomes current, so (1,1) is current inside a selection spanning columns 1
    // to 3 of row 1.
    sheet->SetSelection({3, 1}, {1, 1}); // current (1,1), selection includes the invalid (2,1)
    grid->viewport()->update();
    // The current cell is drawn white even though the owner asks for blue in column 1.
    EXPECT_EQ(PixelAt(1, 1), QColor(Qt::white));     // current
    // (2,1) is both invalid and selected; the selection colour is expected.
    EXPECT_EQ(PixelAt(2, 1), QColor(234, 236, 245)); // selected beats invalid
    EXPECT_EQ(PixelAt(3, 2), QColor(254, 209, 206)); // invalid
    EXPECT_EQ(PixelAt(1, 2), QColor(0, 0, 255));     // the owner's colour
    EXPECT_EQ(PixelAt(2, 2), QColor(Qt::white));
}

TEST_F(EditGridTest, AmpersandIsPaintedAsText) {
    // "&&" drawn with mnemonic processing would show one character; unprocessed it shows two.
    sheet->SetColWidths(1, 120);
    sheet->SetColWidths(2, 120);
    // Both cells are 120 wide so the text is not cut. The ratio compares four ampersands with two.
    sheet->SetCells(1, 1, u"&&&&"_s);
    sheet->SetCells(2, 1, u"&&"_s);
    grid->FocusCell(5, 5);
    const QImage image = View()->grab().toImage();
    // Counts pixel columns in a row-1 cell that hold any dark pixel, as a measure of how wide the
    // drawn text is.
    const auto inkColumns = [&](int col) {
        const QRect rect = grid->CellRect(col, 1);
        int count = 0;
        for (int x = rect.left() + 1; x < rect.right(); ++x) {
            for (int y = rect.top() + 1; y < rect.bottom(); ++y) {
                if (image.pixelColor(x, y).lightness() < 128) {
                    ++count;
                    break;
                }
            }
        }
        return count;
    };
    EXPECT_GT(inkColumns(1), inkColumns(2) * 3 / 2);
    EXPECT_GT(inkColumns(2), 0);
}

TEST_F(EditGridTest, ScrollingAJumpToTheEndOfALargeSheetShowsTheCurrentCell) {
    sheet->SetCells(1, 5000, u"end"_s);
    grid->FocusCell(1, 1);
    // The only data in column 1 below row 1 is at row 5000, so Ctrl+Down lands there.
    Key(Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(sheet->Current().Row, 5000);
    // A non-empty CellRect is taken to mean the grid scrolled far enough to show the cell.
    EXPECT_FALSE(grid->CellRect(1, 5000).isEmpty());
    // Ctrl+End goes to the grid's last column and bottom row, not just the data extent, and
    // scrolls it into view too.
    Key(Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(sheet->Current(), (CellPos{sheet->ColCount() - 1, sheet->RowCount() - 1}));
    EXPECT_FALSE(grid->CellRect(sheet->ColCount() - 1, sheet->RowCount() - 1).isEmpty());
}

TEST_F(EditGridTest, DateColumnsShowTheDateBoxWhichWritesTheCell) {
    ValidationRule rule;
    // A Date rule with the DayMonYear format puts a date picker over the current cell of column 2.
    rule.DataType = DataTypeCode::Date;
    rule.DataFormat = DataFormatCode::DayMonYear;
    sheet->SetValidationRule(2, rule);
    sheet->SetCells(2, 3, u"05-Mar-2024"_s);
    sheet->SetCells(2, 4, u"not a date"_s);
    grid->FocusCell(2, 3);
    QDateEdit* box = grid->DateBox();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(box->displayFormat(), u"dd-MMM-yyyy"_s);
    // The box shows the cell's text parsed with the dd-MMM-yyyy pattern. Changing the box's date
    // writes it back to the cell in that pattern.
    EXPECT_EQ(box->date(), QDate(2024, 3, 5));
    box->setDate(QDate(2025, 12, 24));
    EXPECT_EQ(sheet->GetCells(2, 3), u"24-Dec-2025"_s);
    // A text that is no date leaves the box's date alone and the cell unchanged.
    grid->FocusCell(2, 4);
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(box->date(), QDate(2025, 12, 24));
    EXPECT_EQ(sheet->GetCells(2, 4), u"not a date"_s);
    // Other columns hide it; so does switching the picker off.
    grid->FocusCell(1, 4);
    EXPECT_FALSE(box->isVisible());
    sheet->UseDatePicker = false;
    grid->FocusCell(2, 3);
    EXPECT_FALSE(box->isVisible());
}

TEST_F(EditGridTest, AltPageKeysAskForAnotherSheet) {
    std::vector<int> directions;
    // Collects each SheetSwitch argument in order of emission.
    QObject::connect(grid.get(), &TEditGrid::SheetSwitch,
                     [&](int direction) { directions.push_back(direction); });
    Key(Qt::Key_PageDown, Qt::AltModifier);
    Key(Qt::Key_PageUp, Qt::AltModifier);
    // Alt+PageDown asks for the next sheet (+1) and Alt+PageUp for the previous one (-1).
    EXPECT_EQ(directions, (std::vector<int>{1, -1}));
}

} // namespace
} // namespace qv
