// The main window with a 200,000 x 20 main sheet beside the same window with an empty sheet,
// measured in the same run: opening the load file into the window and showing it, and painting
// one screenful after jumping to the middle (Ctrl+Down through a gap) and to the end (Ctrl+End).
// Runs on the offscreen platform unless another is chosen.
#include "../tests/support/AnsweringPrompts.h"
#include "app/TfrmQuorvane.h"
#include "grid/ui/TEditGrid.h"
#include "loadfile/LoadFile.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPixmap>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

namespace {

constexpr int kRows = 200'000;
constexpr int kCols = 20;
constexpr int kPaints = 50;

QString WriteLoad(const QString& folder, const QString& name, int rows) {
    qv::LoadDocument load{qv::LoadDefaults{}};
    qv::SheetModel& sheet = load.main();
    for (int row = 1; row <= rows; ++row) {
        // A gap in the middle gives Ctrl+Down a block end to find.
        if (row == rows / 2 + 1) {
            continue;
        }
        for (int col = 1; col <= kCols; ++col) {
            sheet.SetCells(col, row, QStringLiteral("R%1C%2 text").arg(row).arg(col));
        }
    }
    const QString path = folder + u'/' + name;
    qv::SaveLoadFile(load, path, false);
    return path;
}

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

struct Figures {
    double openMs = 0;
    double paintTopMs = 0;
    double paintMiddleMs = 0;
    double paintEndMs = 0;
};

Figures Measure(const QString& path) {
    Figures figures;
    // The benchmark never asks the user; a message that comes all the same is printed.
    qv::TfrmQuorvane window(
        qv::LoadDefaults{},
        std::make_unique<qv::test::AnsweringPrompts>(
            QMessageBox::No, [](const char* kind, const QString&, const QString& text) {
                if (std::strcmp(kind, "told") == 0) {
                    std::fprintf(stderr, "message: %s\n", qPrintable(text));
                }
            }));
    window.resize(1280, 900);
    QElapsedTimer timer;
    timer.start();
    window.show();
    window.OpenLoadFile(path);
    QApplication::processEvents();
    figures.openMs = double(timer.nsecsElapsed()) / 1e6;
    qv::TEditGrid* grid = window.Sheet(qv::LoadDocument::Main);
    grid->setFocus();
    figures.paintTopMs = MedianPaintMs(grid);
    QTest::keyClick(grid, Qt::Key_Down, Qt::ControlModifier);
    QApplication::processEvents();
    figures.paintMiddleMs = MedianPaintMs(grid);
    QTest::keyClick(grid, Qt::Key_End, Qt::ControlModifier);
    QApplication::processEvents();
    figures.paintEndMs = MedianPaintMs(grid);
    window.Load().modified = false;
    return figures;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    QTemporaryDir folder;
    const QString full = WriteLoad(folder.path(), QStringLiteral("full.qvn"), kRows);
    const QString empty = WriteLoad(folder.path(), QStringLiteral("empty.qvn"), 0);
    const Figures e = Measure(empty);
    const Figures f = Measure(full);
    std::printf("window with a %d x %d main sheet against an empty one (same run)\n", kRows, kCols);
    const auto row = [](const char* what, double withData, double without) {
        std::printf("%-36s %9.2f ms   empty sheet %9.2f ms   ratio %6.2f\n", what, withData,
                    without, withData / without);
    };
    row("open the file and show the window", f.openMs, e.openMs);
    row("paint one screenful at the top", f.paintTopMs, e.paintTopMs);
    row("paint after Ctrl+Down (middle)", f.paintMiddleMs, e.paintMiddleMs);
    row("paint after Ctrl+End (end)", f.paintEndMs, e.paintEndMs);
    return 0;
}
