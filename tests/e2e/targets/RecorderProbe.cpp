// The macro recorder, or the main window, on a real X server with the system desktop and its
// hooks, driven over standard input. Message boxes are not shown: questions are answered OK and
// every box is printed ("asked <text>", "told <text>", percent-encoded).
//
// qv_test_recorder recorder
//   mouse on     tick "Record mouse clicks"; answers "mouse on"
//   state        "state <hook state>" (0 off, 1 running, 2 waiting)
//   cells        "cells <cell> <cell> ..." of the encoding grid, percent-encoded
//   copy         activates the recorder, then Select All and Copy on the grid; answers
//                "copy <clipboard text>"
// qv_test_recorder main
//   focus <col> <row>   makes the main sheet's cell current; answers "focused"
//   cell <col> <row>    "cell <text>"
//   armed               "armed 1" while a mouse command waits for a click, else "armed 0"
#include "../../support/AnsweringPrompts.h"
#include "CommandLines.h"
#include "app/TfrmQuorvane.h"
#include "grid/ui/TEditGrid.h"
#include "macro/ui/TfrmRecorder.h"
#include "platform/SystemDesktop.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDeadlineTimer>
#include <QMenu>
#include <QTextStream>
#include <QUrl>

namespace {

QTextStream& Out() {
    static QTextStream out(stdout);
    return out;
}

// Questions are answered OK and every box is printed.
std::unique_ptr<qv::UserPrompts> PrintedPrompts() {
    return std::make_unique<qv::test::AnsweringPrompts>(
        QMessageBox::Ok, [](const char* kind, const QString&, const QString& text) {
            Out() << kind << ' ' << QUrl::toPercentEncoding(text) << '\n';
            Out().flush();
        });
}

void PopupCommand(qv::TfrmRecorder& recorder, const QString& text) {
    for (QAction* action : recorder.popupMenu()->actions()) {
        if (action->text() == text) {
            action->trigger();
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const bool mainWindow = app.arguments().value(1) == QStringLiteral("main");
    std::optional<qv::LoadDesktopRec> system = qv::OpenSystemDesktop();
    if (!system) {
        Out() << "no desktop\n";
        return 1;
    }
    const std::unique_ptr<qv::UserPrompts> prompts = PrintedPrompts();
    std::unique_ptr<qv::TfrmRecorder> recorder;
    std::unique_ptr<qv::TfrmQuorvane> window;
    if (mainWindow) {
        window = std::make_unique<qv::TfrmQuorvane>(qv::LoadDefaults{}, PrintedPrompts());
        window->show();
        window->StartUp(QString());
        window->SetLoadDesktop(std::move(*system));
    } else {
        recorder = std::make_unique<qv::TfrmRecorder>(system->hooks.get(), system->desktop.get(),
                                                      *prompts);
        recorder->show();
    }

    const auto input = qv::test::ReadCommandLines([&](const QByteArray& line) {
        const QList<QByteArray> words = line.split(' ');
        const QByteArray& command = words.first();
        if (recorder && command == "mouse") {
            recorder->chkMouseClicks()->setChecked(true);
            Out() << "mouse on\n";
        } else if (recorder && command == "state") {
            Out() << "state " << static_cast<int>(recorder->hookState()) << '\n';
        } else if (recorder && command == "cells") {
            Out() << "cells";
            for (const QString& cell : recorder->encoder().cells()) {
                Out() << ' ' << QUrl::toPercentEncoding(cell);
            }
            Out() << '\n';
        } else if (recorder && command == "copy") {
            // As the user does: back in the recorder, the grid has the focus.
            recorder->activateWindow();
            QDeadlineTimer deadline(5000);
            while (!recorder->isActiveWindow() && !deadline.hasExpired()) {
                QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            }
            recorder->grdEncoding()->setFocus();
            PopupCommand(*recorder, QStringLiteral("Select All"));
            PopupCommand(*recorder, QStringLiteral("Copy"));
            Out() << "copy " << QUrl::toPercentEncoding(QGuiApplication::clipboard()->text())
                  << '\n';
        } else if (window && command == "focus" && words.size() == 3) {
            qv::TEditGrid* grid = window->Sheet(qv::LoadDocument::Main);
            grid->setFocus();
            grid->FocusCell(words[1].toInt(), words[2].toInt());
            Out() << "focused\n";
        } else if (window && command == "cell" && words.size() == 3) {
            Out() << "cell "
                  << QUrl::toPercentEncoding(
                         window->Load().main().GetCells(words[1].toInt(), words[2].toInt()))
                  << '\n';
        } else if (window && command == "armed") {
            Out() << "armed " << (window->MouseCaptureArmed() ? 1 : 0) << '\n';
        } else if (command == "quit") {
            if (window) {
                window->Load().modified = false;
            }
            QApplication::quit();
        }
        Out().flush();
    });
    Out() << "ready\n";
    Out().flush();
    return QApplication::exec();
}
