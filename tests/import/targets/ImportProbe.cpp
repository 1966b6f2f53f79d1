// Excel Import as the main window runs it, in a program of its own on a test's X server: the
// system's desktop, clipboard and clipboard watch, a real sheet in its grid, and the sheet's
// paste from the clipboard. Commands on standard input, one per line:
//   current <col> <row>                 make the cell current
//   import <source> <importLoad> <macro>  run the import; prints "told <caption>: <text>" for
//                                       each message (percent-encoded), "load" when a load
//                                       starts, then "imported <pasted> <copy ms> <transfer ms>
//                                       <paste ms>"
//   cells <left> <top> <right> <bottom> "cells" and each cell's text percent-encoded after "="
//   extent                              "extent <last row> <last column>"
//   clear                               empty the sheet ("cleared")
#include "../../e2e/targets/CommandLines.h"
#include "../../support/AnsweringPrompts.h"
#include "grid/SheetModel.h"
#include "grid/ui/GridClipboard.h"
#include "grid/ui/TEditGrid.h"
#include "import/ui/ExcelImportCommand.h"
#include "platform/SystemDesktop.h"

#include <QApplication>
#include <QTextStream>
#include <cstring>

namespace {

QByteArray Encoded(const QString& text) {
    return text.toUtf8().toPercentEncoding();
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QTextStream out(stdout);
    qv::SheetModel sheet;
    qv::TEditGrid grid(&sheet);
    grid.setWindowTitle(QStringLiteral("Import Probe"));
    grid.resize(640, 400);
    grid.show();
    QString problem;
    std::optional<qv::LoadDesktopRec> desktop = qv::OpenSystemDesktop(&problem);
    if (!desktop) {
        out << "error " << Encoded(problem) << '\n';
        out.flush();
        return 1;
    }
    // Messages go to standard output instead of boxes.
    qv::test::AnsweringPrompts prompts(
        QMessageBox::Cancel, [&out](const char* kind, const QString& caption, const QString& text) {
            if (std::strcmp(kind, "told") == 0) {
                out << "told " << Encoded(caption + QStringLiteral(": ") + text) << '\n';
            }
        });
    qv::ExcelImportCommand command(prompts, &grid);

    const auto run = [&](const QList<QByteArray>& words) {
        const QByteArray& verb = words.value(0);
        if (verb == "current") {
            sheet.MoveCurrent(words.value(1).toInt(), words.value(2).toInt());
            out << "current " << sheet.Current().Col << ' ' << sheet.Current().Row << '\n';
        } else if (verb == "import") {
            qv::ExcelImportRec rec;
            rec.desktop = desktop->desktop.get();
            rec.clipboard = desktop->clipboard.get();
            rec.clock = desktop->clock.get();
            rec.dataSource = words.value(1).toInt();
            rec.importLoad = words.value(2).toInt();
            rec.macroMode = words.value(3) == "1";
            rec.sheet = &sheet;
            rec.paste = [&] {
                grid.setFocus();
                const qv::PasteResult result = qv::PasteFromClipboard(sheet);
                if (!result.Message.isEmpty()) {
                    out << "told " << Encoded(QStringLiteral("Quorvane: ") + result.Message)
                        << '\n';
                }
                grid.viewport()->update();
                return !result.Refused;
            };
            rec.startLoad = [&] {
                out << "load\n";
            };
            const qv::SpreadsheetImportResult r = command.Run(rec);
            out << "imported " << (r.pasted ? 1 : 0) << ' ' << r.copyMs << ' ' << r.transferMs
                << ' ' << r.pasteMs << '\n';
        } else if (verb == "cells") {
            out << "cells";
            for (int row = words.value(2).toInt(); row <= words.value(4).toInt(); ++row) {
                for (int col = words.value(1).toInt(); col <= words.value(3).toInt(); ++col) {
                    out << ' ' << Encoded(QStringLiteral("=") + sheet.GetCells(col, row));
                }
            }
            out << '\n';
        } else if (verb == "clear") {
            sheet.ClearGrid();
            out << "cleared\n";
        } else if (verb == "extent") {
            out << "extent " << sheet.LastRow() << ' ' << sheet.LastCol() << '\n';
        }
        out.flush();
    };
    // The import pumps events while it waits: each line is taken out before it runs.
    const auto input =
        qv::test::ReadCommandLines([&](const QByteArray& line) { run(line.split(' ')); });
    out << "ready\n";
    out.flush();
    return QApplication::exec();
}
