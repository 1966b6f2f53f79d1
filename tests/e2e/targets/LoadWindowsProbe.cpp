// The program's progress window on a real X server, driven over standard input:
//   show          the window as a load shows it (stays on top); answers "shown" once it is exposed
//   rows <n>      rows done of 10; answers "rows <text of the counter>"
//   hide          as after a load; answers "hidden"
#include "CommandLines.h"
#include "macro/ui/LoadWindows.h"
#include "macro/ui/TfrmProgress.h"

#include <QApplication>
#include <QLabel>
#include <QTextStream>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    qv::TfrmProgress progress;
    qv::LoadWindows windows(progress);
    QTextStream out(stdout);
    const auto input = qv::test::ReadCommandLines([&](const QByteArray& line) {
        if (line == "show") {
            windows.ShowProgressForLoad(false);
            windows.SetRowTotal(10);
            out << "shown\n";
        } else if (line.startsWith("rows ")) {
            windows.SetRowsDone(line.mid(5).toInt());
            out << "rows " << progress.lblRowCnt()->text() << '\n';
        } else if (line == "hide") {
            windows.HideProgressAfterLoad();
            out << "hidden\n";
        }
        out.flush();
    });
    out << "ready\n";
    out.flush();
    return QApplication::exec();
}
