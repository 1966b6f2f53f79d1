// Excel Import of a 100,000 × 20 block from a real LibreOffice Calc on a private X server, the
// program's clipboard and paste on the same server: the total time, the share spent on the
// spreadsheet (making its copy, handing it over) and the share that is ours (the text for the
// paste, the clipboard, the sheet's paste, emptying the clipboard). Ours is set beside the sheet
// model's own Paste of the same text, measured in the same run; it must stay within 120 % of it.
#include "../tests/import/SpreadsheetProcess.h"
#include "BenchTiming.h"
#include "grid/SheetModel.h"
#include "grid/ui/GridClipboard.h"
#include "import/SpreadsheetImport.h"
#include "import/SpreadsheetText.h"
#include "macro/KeySender.h"
#include "platform/SystemDesktop.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;
using qv::test::SpreadsheetProcess;
using qv::test::SpreadsheetProgram;
using qv::test::XServer;

namespace {

constexpr int kRows = 100000;
constexpr int kCols = 20;
constexpr qint64 kPatientMs = 600000;
// Each import beside a paste of the same text into a fresh sheet, so that both meet the same
// load of the machine; the first of each only warms the process up.
constexpr int kImports = 7;

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Text, whole numbers, decimals and dates, as a data load has them.
QString Cell(int row, int col) {
    switch (col % 4) {
    case 0:
        return u"item-"_s + QString::number(row) + u'-' + QString::number(col);
    case 1:
        return QString::number(row * 7 + col);
    case 2:
        return QString::number(row % 1000) + u".25"_s;
    default:
        return u"2024-"_s + QString::number(1 + row % 12).rightJustified(2, u'0') + u"-"_s +
               QString::number(1 + row % 28).rightJustified(2, u'0');
    }
}

bool WriteCsv(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    QByteArray line;
    for (int row = 0; row < kRows; ++row) {
        line.clear();
        for (int col = 0; col < kCols; ++col) {
            line += (col ? "," : "") + Cell(row, col).toUtf8();
        }
        line += '\n';
        if (file.write(line) < 0) {
            return false;
        }
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    // The program runs on the server, as it runs on the user's display.
    QString error;
    const auto server = XServer::Start(true, &error);
    if (!server) {
        std::printf("spreadsheet import: skipped (%s)\n", qPrintable(error));
        return 0;
    }
    qputenv("DISPLAY", server->display());
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    QTemporaryDir folder;
    const QString csv = folder.path() + u"/block.csv"_s;
    if (!WriteCsv(csv)) {
        std::printf("spreadsheet import: skipped (cannot write the data)\n");
        return 0;
    }
    std::optional<qv::LoadDesktopRec> desktop = qv::OpenSystemDesktop(&error);
    std::unique_ptr<qv::ClipboardWatch> watch = qv::OpenSystemClipboardWatch(&error);
    const auto x11 = qv::X11Desktop::Open(server->display());
    if (!desktop || !watch || !x11) {
        std::printf("spreadsheet import: skipped (%s)\n", qPrintable(error));
        return 0;
    }
    QWidget own;
    own.setWindowTitle(u"Import Bench"_s);
    own.resize(300, 200);
    own.show();

    QElapsedTimer loading;
    loading.start();
    SpreadsheetProcess calc(*server, SpreadsheetProgram::Calc, csv, folder.path());
    const qv::WindowId window = calc.WaitForWindow(*x11, int(kPatientMs));
    if (window == 0) {
        std::printf("spreadsheet import: skipped (Calc did not open the data)\n");
        return 0;
    }
    std::printf("Calc opened %d x %d cells in %.1f s\n", kRows, kCols, loading.elapsed() / 1000.0);

    // The text the import pastes: Calc's copy of the block, read and turned into the paste's
    // form, for the sheet model's own Paste beside each import.
    const qv::Waiter waiter(*desktop->clock, nullptr);
    x11->SetForegroundWindow(window);
    qv::KeySender keys(*x11, waiter, nullptr);
    keys.SendKeys(u"^a"_s, false);
    waiter.Wait(100);
    watch->Arm();
    keys.SendKeys(u"^c"_s, false);
    waiter.WaitUntil([&] { return watch->NewOwnerAnnounced(); }, kPatientMs);
    const qv::ClipboardData data =
        watch->Read(u"application/x-libreoffice-tsvc"_s, waiter, kPatientMs);
    const QString tsvc = QString::fromUtf8(data.bytes);
    qv::SheetPasteText text;
    const double convertMs = qv::bench::BestMs([&] { text = qv::PasteTextFromQuotedTabs(tsvc); });

    qv::SpreadsheetImportSettings settings;
    settings.copyTimeoutMs = int(kPatientMs);
    settings.transferTimeoutMs = int(kPatientMs);
    qv::SpreadsheetImport import(*desktop->desktop, *watch, *desktop->clipboard, *desktop->clock,
                                 settings);
    qv::SpreadsheetImportResult best;
    qint64 bestTotal = 0;
    std::vector<double> ours;
    std::vector<double> sheets;
    for (int run = 0; run <= kImports; ++run) {
        {
            qv::SheetModel fresh;
            QElapsedTimer timer;
            timer.start();
            fresh.Paste(text.text);
            if (run > 0) {
                sheets.push_back(double(timer.nsecsElapsed()) / 1e6);
            }
        }
        qv::SheetModel sheet;
        x11->SetForegroundWindow(own.winId());
        QElapsedTimer timer;
        timer.start();
        const qv::SpreadsheetImportResult r =
            import.Run(qv::SpreadsheetDataSource::All, sheet,
                       [&] { return !qv::PasteFromClipboard(sheet).Refused; });
        const qint64 total = timer.elapsed();
        if (!r.pasted || sheet.LastRow() != kRows || sheet.LastCol() != kCols ||
            sheet.GetCells(kCols, kRows) != Cell(kRows - 1, kCols - 1)) {
            std::printf("spreadsheet import: failed (%s; %d x %d pasted)\n", qPrintable(r.message),
                        sheet.LastRow(), sheet.LastCol());
            return 1;
        }
        if (run == 0) {
            continue;
        }
        std::printf("run %d: total %lld ms = copy %lld + transfer %lld + paste %lld (+ %lld); "
                    "the sheet's own Paste %.0f ms\n",
                    run, total, r.copyMs, r.transferMs, r.pasteMs,
                    total - r.copyMs - r.transferMs - r.pasteMs, sheets.back());
        ours.push_back(double(r.pasteMs));
        if (run == 1 || r.pasteMs < best.pasteMs) {
            best = r;
            bestTotal = total;
        }
    }

    const qint64 spreadsheet = best.copyMs + best.transferMs;
    std::printf("\nimport of %d x %d cells from Calc (%.1f MB of text), best of %d runs:\n", kRows,
                kCols, double(data.bytes.size()) / 1e6, kImports);
    std::printf("  total                                    %9lld ms\n", bestTotal);
    std::printf("  the spreadsheet: copy %lld + transfer %lld %9lld ms  (%4.1f %%)\n", best.copyMs,
                best.transferMs, spreadsheet, 100.0 * double(spreadsheet) / double(bestTotal));
    std::printf("  ours: the paste                          %9lld ms  (%4.1f %%)\n", best.pasteMs,
                100.0 * double(best.pasteMs) / double(bestTotal));
    std::printf("    of which turning Calc's text into the paste's  %7.1f ms\n", convertMs);
    const double sheetBest = *std::min_element(sheets.begin(), sheets.end());
    qv::bench::Report("our paste, best", double(best.pasteMs), "SheetModel::Paste of the same text",
                      sheetBest);
    qv::bench::Report("our paste, median", Median(ours), "SheetModel::Paste of the same text",
                      Median(sheets));
    const bool within = double(best.pasteMs) <= sheetBest * 1.2;
    std::printf("  our paste within 120 %% of the sheet's own Paste: %s\n", within ? "yes" : "NO");
    return 0;
}
