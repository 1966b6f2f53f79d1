// The grid paints a screenful in a few passes (fills, grid lines, texts, marks) to keep big sheets
// fast. These tests hold its pixels to a plain painter that draws every visible cell on its own,
// one after the other, exactly as a cell should look: any difference is a visible fault.
#include "SheetTestSupport.h"
#include "grid/CellInfo.h"
#include "grid/ui/TEditGrid.h"

#include <QApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPlainTextEdit>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace qv {
namespace {

const QColor kSelected(234, 236, 245);
const QColor kInvalid(254, 209, 206);
const QColor kHighlight(255, 128, 0);
const QColor kTitleTop(255, 255, 255);
const QColor kTitleBottom(214, 219, 233);
const QColor kFixed(240, 240, 240);
const QColor kLine(208, 208, 208);

void PaintOneCell(const TEditGrid& grid, QPainter& painter, int col, int row, const QRect& rect) {
    const SheetModel& sheet = grid.Model();
    QFont font = grid.font();
    font.setBold(false);
    const CellRect sel = sheet.Selection();
    const CellPos cur = sheet.Current();
    if (col == 0 || row == 0) {
        const bool selectedRow = col == 0 && row > 0 && row >= sel.Top && row <= sel.Bottom;
        const bool selectedCol = row == 0 && col > 0 && col >= sel.Left && col <= sel.Right;
        if (sheet.FixedCellHighlight && (selectedRow || selectedCol)) {
            font.setBold(true);
            QLinearGradient gradient(rect.topLeft(),
                                     row == 0 ? rect.bottomLeft() : rect.topRight());
            gradient.setColorAt(0, Qt::white);
            gradient.setColorAt(1, kHighlight);
            painter.fillRect(rect, gradient);
        } else if (row == 0) {
            QLinearGradient gradient(rect.topLeft(), rect.bottomLeft());
            gradient.setColorAt(0, kTitleTop);
            gradient.setColorAt(1, kTitleBottom);
            painter.fillRect(rect, gradient);
        } else {
            painter.fillRect(rect, kFixed);
        }
    } else {
        const bool current = col == cur.Col && row == cur.Row;
        const CellInfo* info = sheet.GetCellInfo(col, row);
        QColor fill = Qt::white;
        if (current) {
            fill = Qt::white;
        } else if (col >= sel.Left && col <= sel.Right && row >= sel.Top && row <= sel.Bottom) {
            fill = kSelected;
        } else if (info && info->Invalid) {
            fill = kInvalid;
        } else if (grid.OnCellColour) {
            fill = grid.OnCellColour(col, row);
        }
        painter.fillRect(rect, fill);
        if (current) {
            const bool focused =
                grid.hasFocus() || (grid.CellEditor() && grid.CellEditor()->hasFocus());
            painter.setPen(focused ? QColor(Qt::black) : QColor(Qt::gray));
            painter.drawRect(rect.adjusted(0, 0, -1, -1));
        }
    }
    painter.setPen(kLine);
    painter.drawLine(rect.right() + 1, rect.top(), rect.right() + 1, rect.bottom() + 1);
    painter.drawLine(rect.left(), rect.bottom() + 1, rect.right() + 1, rect.bottom() + 1);

    const QString text = sheet.GetCells(col, row);
    if (!text.isEmpty()) {
        painter.setFont(font);
        painter.setPen(grid.palette().color(QPalette::WindowText));
        painter.setClipRect(rect);
        const bool multiLine = text.contains(u'\r') || text.contains(u'\n');
        const bool centred = row == 0 && col > 0 && !multiLine &&
                             painter.fontMetrics().horizontalAdvance(text) < rect.width();
        if (!multiLine && !centred) {
            painter.drawText(
                QPoint(rect.left() + 2, rect.top() + 2 + painter.fontMetrics().ascent()), text);
        } else {
            QString lines = text;
            lines.replace(u"\r\n"_s, u"\n"_s);
            lines.replace(u'\r', u'\n');
            if (centred) {
                painter.drawText(rect, Qt::AlignCenter, lines);
            } else {
                painter.drawText(rect.adjusted(2, 2, 0, 0), Qt::AlignLeft | Qt::AlignTop, lines);
            }
        }
        painter.setClipping(false);
    }
    if (grid.OnDrawCell) {
        grid.OnDrawCell(painter, col, row, rect);
    }
}

// Every visible cell on its own, titles and row numbers first, then from the top-left cell on.
QImage PaintCellByCell(const TEditGrid& grid) {
    const QWidget* view = grid.viewport();
    QImage image(view->size(), QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    painter.fillRect(image.rect(), grid.palette().color(QPalette::Window));
    const SheetModel& sheet = grid.Model();
    int y = 0;
    for (int r = 0; r < sheet.RowCount() && y < view->height();
         r = r == 0 ? grid.TopRow() : r + 1) {
        const int h = sheet.RowHeights(r);
        int x = 0;
        for (int c = 0; c < sheet.ColCount() && x < view->width();
             c = c == 0 ? grid.LeftCol() : c + 1) {
            const int w = sheet.ColWidths(c);
            if (w > 0 && h > 0) {
                PaintOneCell(grid, painter, c, r, QRect(x, y, w, h));
            }
            x += w + 1;
        }
        y += h + 1;
    }
    return image;
}

QImage PaintedByGrid(TEditGrid& grid) {
    QImage image(grid.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    grid.viewport()->render(&image);
    return image;
}

// The number of pixels that differ, and where the first one is.
struct Difference {
    int pixels = 0;
    QPoint first{-1, -1};
};

Difference Compare(const QImage& a, const QImage& b) {
    Difference d;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            if (a.pixel(x, y) != b.pixel(x, y)) {
                if (d.pixels++ == 0) {
                    d.first = {x, y};
                }
            }
        }
    }
    return d;
}

class GridPaintTest : public ::testing::Test {
protected:
    void SetUp() override {
        sheet = test::MakeSheet();
        sheet->SetRowCount(60);
        sheet->SetColCount(16);
        for (int col = 1; col < 16; ++col) {
            sheet->SetCells(col, 0,
                            col % 3 == 0 ? u"A title wider than the column"_s : u"T%1"_s.arg(col));
            for (int row = 1; row < 50; ++row) {
                if ((row + col) % 7 != 0) { // a few empty cells
                    sheet->SetCells(col, row, u"R%1C%2 text"_s.arg(row).arg(col));
                }
            }
        }
        sheet->SetCells(4, 0, u"Two\r\nlines"_s);
        sheet->SetCells(2, 3, u"first\r\nsecond"_s);
        sheet->SetCells(3, 4, u"Ä&&Éý wide ĀŒ"_s);
        sheet->SetCells(5, 5, u"x"_s);
        sheet->SetRowHeights(3, 40);
        sheet->SetRowHeights(6, 0); // hidden row
        sheet->SetRowHeights(8, 8); // lower than the text
        sheet->SetColWidths(6, 0);  // hidden column
        sheet->SetColWidths(7, 150);
        sheet->SetColWidths(8, 3);
        sheet->EnsureCellInfo(2, 9)->Invalid = true;
        sheet->EnsureCellInfo(7, 10)->Invalid = true;
        grid = std::make_unique<TEditGrid>(sheet.get());
        grid->resize(900, 600);
        // Colours by column like cell kinds, and a corner mark on every fifth cell.
        grid->OnCellColour = [](int col, int row) {
            return col % 4 == 1 ? QColor(255, 255, 200)
                   : row == 11  ? QColor(200, 255, 200)
                                : QColor(Qt::white);
        };
        grid->OnDrawCell = [](QPainter& painter, int col, int row, const QRect& rect) {
            if ((col + row) % 5 == 0) {
                painter.fillRect(QRect(rect.right() - 4, rect.top(), 5, 5), Qt::red);
            }
        };
        grid->show();
        QApplication::processEvents();
    }

    void ExpectSamePixels() {
        const Difference d = Compare(PaintedByGrid(*grid), PaintCellByCell(*grid));
        EXPECT_EQ(d.pixels, 0) << "first differing pixel at (" << d.first.x() << ", " << d.first.y()
                               << ")";
    }

    std::unique_ptr<SheetModel> sheet;
    std::unique_ptr<TEditGrid> grid;
};

TEST_F(GridPaintTest, ScreenLooksAsEveryCellPaintedOnItsOwn) {
    struct Case {
        const char* what;
        bool highlight;
        bool focused;
        int topRow;
        int leftCol;
        CellPos anchor;
        CellPos current;
    };
    const Case cases[] = {
        {"top left, focused, one cell", false, true, 1, 1, {3, 2}, {3, 2}},
        {"block selection with highlighted titles", true, true, 1, 1, {2, 2}, {7, 12}},
        {"unfocused, block reaching off the view", true, false, 1, 1, {4, 1}, {15, 40}},
        {"scrolled down and right", true, true, 20, 3, {5, 25}, {9, 22}},
        {"scrolled, current cell over a coloured row", false, false, 5, 2, {5, 11}, {5, 11}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sheet->FixedCellHighlight = c.highlight;
        sheet->SetSelection(c.anchor, c.current);
        grid->SetTopRow(c.topRow);
        grid->SetLeftCol(c.leftCol);
        if (c.focused) {
            grid->activateWindow();
            grid->setFocus();
        } else {
            grid->clearFocus();
        }
        QApplication::processEvents();
        ASSERT_EQ(grid->hasFocus(), c.focused);
        ExpectSamePixels();
    }
}

TEST_F(GridPaintTest, BoldTitlesFollowTheirOwnMetricsInABigFont) {
    QFont big = grid->font();
    big.setPointSize(big.pointSize() + 6);
    grid->setFont(big);
    sheet->FixedCellHighlight = true;
    sheet->SetSelection({1, 1}, {5, 3});
    QApplication::processEvents();
    ExpectSamePixels();
}

TEST_F(GridPaintTest, RepaintOfAPatchGivesTheSamePixels) {
    sheet->SetSelection({2, 2}, {2, 2});
    const QImage before = PaintedByGrid(*grid);
    QImage image = before;
    // A patch from the middle of one cell to the middle of another is repainted: the cells it
    // cuts through must come out as they were, partly covered ones included.
    const QRect patch(grid->CellRect(3, 4).center(), grid->CellRect(7, 6).center());
    grid->viewport()->render(&image, patch.topLeft(), QRegion(patch));
    EXPECT_EQ(Compare(image, before).pixels, 0);
}

} // namespace
} // namespace qv
