// Painting one screenful of a 200,000 x 20 sheet (4 million cells): the main window's sheet and
// the same grid on its own, beside a QTableView over a plain QAbstractTableModel holding the same
// texts, and beside the bare QPainter::drawText of the same texts, all in the same run. The grid
// alone, the table and the floor copy the window's sheet: its widget size, font, titles, column
// widths and row heights. Each widget is rendered whole (frame and scroll bars too) into a QImage
// of that size, the painters taking turns, median of many paints: the same screen over and over
// (as when the current cell moves) at the top, middle and end, then a new screen each paint.
//
// What differs between the grid and the table: the table's headers are drawn by the style, the
// grid draws its own gradient titles and row numbers; the table fills its current cell with the
// selection colour, the grid frames it; the table is told neither to wrap nor to elide, so that
// both show the same clipped texts (the table's defaults would wrap the longer texts onto a second
// line). The window's sheet also asks the window for every cell's colour and marks. The floor
// draws the same titles, row numbers and cell texts at their baselines without clipping (one
// drawText per cell, strings made beforehand) and the grid lines in one drawLines, into a white
// image.
// Runs on the offscreen platform unless another is chosen.
#include "../tests/support/AnsweringPrompts.h"
#include "app/TfrmQuorvane.h"
#include "grid/SheetModel.h"
#include "grid/ui/TEditGrid.h"
#include "loadfile/LoadFile.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

namespace {

constexpr int kRows = 200'000;
constexpr int kCols = 20;
constexpr int kPaints = 200;

QString CellText(int col, int row) {
    return QStringLiteral("R%1C%2 text").arg(row).arg(col);
}

// The plain table model an application would write: every text stored as a QString.
class PlainTableModel : public QAbstractTableModel {
public:
    explicit PlainTableModel(const qv::SheetModel& sheet) : texts_(size_t(kRows) * kCols) {
        for (int col = 0; col < kCols; ++col) {
            titles_.push_back(sheet.GetCells(col + 1, 0));
        }
        for (int row = 0; row < kRows; ++row) {
            for (int col = 0; col < kCols; ++col) {
                texts_[size_t(row) * kCols + size_t(col)] = sheet.GetCells(col + 1, row + 1);
            }
        }
    }

    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : kRows; }
    int columnCount(const QModelIndex& parent) const override {
        return parent.isValid() ? 0 : kCols;
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (role != Qt::DisplayRole || !index.isValid()) {
            return {};
        }
        return texts_[size_t(index.row()) * kCols + size_t(index.column())];
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (role != Qt::DisplayRole) {
            return {};
        }
        return orientation == Qt::Horizontal ? titles_[size_t(section)]
                                             : QVariant(QString::number(section + 1));
    }

private:
    std::vector<QString> titles_;
    std::vector<QString> texts_;
};

// The cells a screenful at topRow shows, with their rectangles as the grid lays them out.
struct Screen {
    std::vector<QRect> rects;
    std::vector<QString> texts;
    std::vector<QLine> lines;
};

Screen LayOut(const qv::SheetModel& sheet, int topRow, QSize size) {
    Screen screen;
    int y = 0;
    for (int r = 0; r < sheet.RowCount() && y < size.height(); r = r == 0 ? topRow : r + 1) {
        const int h = sheet.RowHeights(r);
        int x = 0;
        for (int c = 0; c < sheet.ColCount() && x < size.width(); ++c) {
            const int w = sheet.ColWidths(c);
            screen.rects.emplace_back(x, y, w, h);
            screen.texts.push_back(sheet.GetCells(c, r));
            x += w + 1;
        }
        screen.lines.emplace_back(0, y + h, x, y + h);
        y += h + 1;
    }
    int x = 0;
    for (int c = 0; c < sheet.ColCount() && x < size.width(); ++c) {
        x += sheet.ColWidths(c);
        screen.lines.emplace_back(x, 0, x, y);
        ++x;
    }
    return screen;
}

void PaintFloor(QImage& image, const Screen& screen, const QFont& font) {
    QPainter painter(&image);
    painter.fillRect(image.rect(), Qt::white);
    painter.setPen(QColor(208, 208, 208));
    painter.drawLines(screen.lines.data(), int(screen.lines.size()));
    painter.setFont(font);
    painter.setPen(Qt::black);
    const int ascent = painter.fontMetrics().ascent();
    for (size_t i = 0; i < screen.rects.size(); ++i) {
        const QRect& rect = screen.rects[i];
        painter.drawText(QPoint(rect.left() + 2, rect.top() + 2 + ascent), screen.texts[i]);
    }
}

struct Spread {
    double median = 0;
    double low = 0;  // first quartile
    double high = 0; // third quartile
};

Spread Summarise(std::vector<double> times) {
    std::sort(times.begin(), times.end());
    const size_t n = times.size();
    return {times[n / 2], times[n / 4], times[n * 3 / 4]};
}

struct Painter {
    const char* name;
    std::function<void(QImage&)> paint;
    std::vector<double> times;
};

// The painters take turns, so that a slow stretch of the machine hits all of them alike;
// `between` runs untimed before each turn.
void MeasureAndPrint(const char* where, QSize size, std::vector<Painter>& painters,
                     const Painter* baseline, const std::function<void(int turn)>& between) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    for (int i = 0; i < kPaints; ++i) {
        between(i);
        for (Painter& painter : painters) {
            QElapsedTimer timer;
            timer.start();
            painter.paint(image);
            painter.times.push_back(double(timer.nsecsElapsed()) / 1e6);
        }
    }
    const double base = Summarise(baseline->times).median;
    std::printf("%s\n", where);
    for (Painter& painter : painters) {
        const Spread s = Summarise(painter.times);
        std::printf("  %-36s %7.3f ms  (quartiles %7.3f .. %7.3f)   / table %5.2f\n", painter.name,
                    s.median, s.low, s.high, s.median / base);
        painter.times.clear();
    }
}

// A load file with the texts from row 1 on, as the user would open it.
QString WriteLoad(const QString& folder) {
    qv::LoadDocument load{qv::LoadDefaults{}};
    qv::SheetModel& sheet = load.main();
    for (int row = 1; row <= kRows; ++row) {
        for (int col = 1; col <= kCols; ++col) {
            sheet.SetCells(col, row, CellText(col, row));
        }
    }
    const QString path = folder + QStringLiteral("/paint.qvn");
    qv::SaveLoadFile(load, path, false);
    return path;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);

    // The main window's sheet is the one users look at; the others copy it.
    QTemporaryDir folder;
    qv::TfrmQuorvane window(
        qv::LoadDefaults{},
        std::make_unique<qv::test::AnsweringPrompts>(
            QMessageBox::No, [](const char* kind, const QString&, const QString& text) {
                if (std::strcmp(kind, "told") == 0) {
                    std::fprintf(stderr, "message: %s\n", qPrintable(text));
                }
            }));
    window.resize(1280, 900);
    window.show();
    window.OpenLoadFile(WriteLoad(folder.path()));
    QApplication::processEvents();
    qv::TEditGrid* main = window.Sheet(qv::LoadDocument::Main);
    const qv::SheetModel& shown = main->Model();
    const QSize size = main->size();

    qv::SheetModel sheet;
    sheet.SetColCount(shown.ColCount());
    sheet.SetRowCount(shown.RowCount());
    for (int col = 0; col < shown.ColCount(); ++col) {
        sheet.SetColWidths(col, shown.ColWidths(col));
        sheet.SetCells(col, 0, shown.GetCells(col, 0));
    }
    for (int row = 1; row < shown.RowCount(); ++row) {
        sheet.SetRowHeights(row, shown.RowHeights(row));
        for (int col = 1; col < shown.ColCount(); ++col) {
            if (!shown.IsCellEmpty(col, row)) {
                sheet.SetCells(col, row, shown.GetCells(col, row));
            }
        }
    }
    sheet.SetRowHeights(0, shown.RowHeights(0));
    qv::TEditGrid grid(&sheet);
    grid.setFont(main->font());
    grid.resize(size);
    grid.show();

    PlainTableModel model(shown);
    QTableView table;
    table.setFont(main->font());
    table.setModel(&model);
    table.setWordWrap(false);
    table.setTextElideMode(Qt::ElideNone);
    QHeaderView* across = table.horizontalHeader();
    QHeaderView* down = table.verticalHeader();
    // A section takes its cell and the grid line after it, as a grid column does.
    across->setMinimumSectionSize(1);
    across->setSectionResizeMode(QHeaderView::Fixed);
    for (int col = 1; col <= kCols; ++col) {
        across->resizeSection(col - 1, shown.ColWidths(col) + 1);
    }
    across->setFixedHeight(shown.RowHeights(0) + 1);
    down->setMinimumSectionSize(1);
    down->setDefaultSectionSize(shown.RowHeights(1) + 1);
    down->setSectionResizeMode(QHeaderView::Fixed);
    down->setFixedWidth(shown.ColWidths(0) + 1);
    table.resize(size);
    table.show();
    QApplication::processEvents();

    std::printf("one screenful (%d x %d) of a %d x %d sheet, median of %d paints each\n",
                size.width(), size.height(), kRows, kCols, kPaints);
    Screen screen;
    std::vector<Painter> painters{
        {"TEditGrid in the main window", [&](QImage& image) { main->render(&image); }, {}},
        {"TEditGrid alone", [&](QImage& image) { grid.render(&image); }, {}},
        {"QTableView + QAbstractTableModel", [&](QImage& image) { table.render(&image); }, {}},
        {"bare QPainter::drawText floor",
         [&](QImage& image) { PaintFloor(image, screen, main->font()); },
         {}},
    };
    // At the end the last data row is at the bottom of the view.
    const struct {
        const char* where;
        int currentRow;
        int currentCol;
    } places[] = {{"at the top", 4, 2}, {"in the middle", kRows / 2, 5}, {"at the end", kRows, 3}};
    for (const auto& place : places) {
        for (qv::TEditGrid* g : {main, &grid}) {
            g->SetTopRow(place.currentRow == kRows ? 1 : place.currentRow - 3);
            g->FocusCell(place.currentCol, place.currentRow);
        }
        table.verticalScrollBar()->setValue(grid.TopRow() - 1);
        table.setCurrentIndex(model.index(place.currentRow - 1, place.currentCol - 1));
        QApplication::processEvents();
        if (main->TopRow() != grid.TopRow()) {
            std::fprintf(stderr, "the window's sheet and the grid alone show different rows\n");
            return 1;
        }
        screen = LayOut(sheet, grid.TopRow(), size);
        MeasureAndPrint(place.where, size, painters, &painters[2], [](int) {});
    }
    // Paging down from a quarter of the way: every paint shows texts the one before did not.
    const int page = grid.VisibleRowCount();
    MeasureAndPrint("a new screenful each paint (paging down)", size, painters, &painters[2],
                    [&](int turn) {
                        const int top = kRows / 4 + turn * page;
                        main->SetTopRow(top);
                        grid.SetTopRow(top);
                        table.verticalScrollBar()->setValue(top - 1);
                        screen = LayOut(sheet, top, size);
                    });
    window.Load().modified = false;
    return 0;
}
