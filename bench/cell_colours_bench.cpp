// Painting one screenful of the main sheet with cells coloured by kind against the same screenful
// with the default white colours, measured in the same run. The sheet mixes data, commands and
// keystroke cells; with white options the kinds are never worked out.
// Runs on the offscreen platform unless another is chosen.
#include "../tests/support/AnsweringPrompts.h"
#include "app/TfrmQuorvane.h"
#include "grid/ui/TEditGrid.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPixmap>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kRows = 2'000;
constexpr int kCols = 20;
constexpr int kPaints = 200;

double MedianPaintMs(qv::TEditGrid* grid) {
    QPixmap target(grid->viewport()->size());
    std::vector<double> times;
    for (int i = 0; i < kPaints; ++i) {
        QElapsedTimer timer;
        timer.start();
        grid->viewport()->render(&target);
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::nth_element(times.begin(), times.begin() + kPaints / 2, times.end());
    return times[kPaints / 2];
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    qv::LoadDefaults defaults;
    defaults.commands = qv::CommandTable::fromLines(
        {QStringLiteral("Command\tForms\tDescription"), QStringLiteral("*SAVE\t^s\tsave")});
    qv::TfrmQuorvane window(std::move(defaults),
                            std::make_unique<qv::test::AnsweringPrompts>(QMessageBox::No));
    window.resize(1280, 900);
    window.show();
    QApplication::processEvents();
    qv::SheetModel& sheet = window.Load().main();
    for (int row = 1; row <= kRows; ++row) {
        for (int col = 1; col <= kCols; ++col) {
            const int kind = (row + col) % 3;
            sheet.SetCells(col, row,
                           kind == 0   ? QStringLiteral("*SAVE")
                           : kind == 1 ? QStringLiteral("\\{TAB}")
                                       : QStringLiteral("R%1C%2 text").arg(row).arg(col));
        }
    }
    qv::TEditGrid* grid = window.Sheet(qv::LoadDocument::Main);
    grid->setFocus();
    QApplication::processEvents();

    qv::OptionsRec& options = window.Load().options;
    const double white = MedianPaintMs(grid);
    options.dataColour = 0xCCFFCC;
    options.commandColour = 0xFFCCCC;
    options.keystrokeColour = 0xCCCCFF;
    const double coloured = MedianPaintMs(grid);
    window.Load().modified = false;

    std::printf("one screenful of a %d x %d main sheet (%d visible cells)\n", kRows, kCols,
                grid->VisibleRowCount() * grid->VisibleColCount());
    std::printf("%-36s %9.3f ms   white options %9.3f ms   ratio %6.2f\n",
                "paint with cells coloured by kind", coloured, white, coloured / white);
    return 0;
}
