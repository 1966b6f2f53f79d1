// The system calls of the platform layer on Linux/X11.
#include "platform/SystemDesktop.h"

#include "platform/gui/QtClipboard.h"
#include "platform/x11/PosixStopSignals.h"
#include "platform/x11/X11ClipboardWatch.h"
#include "platform/x11/X11Desktop.h"
#include "platform/x11/X11Hooks.h"
#include "platform/x11/XdgFileTypes.h"
#include "platform/x11/XdgTextEditor.h"

#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>

namespace qv {

QString SystemDisplayProblem() {
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        return QStringLiteral("DISPLAY is not set");
    }
    return QString();
}

std::optional<LoadDesktopRec> OpenSystemDesktop(QString* problem) {
    const auto fail = [problem](const QString& why) -> std::optional<LoadDesktopRec> {
        if (problem) {
            *problem = why;
        }
        return std::nullopt;
    };
    // Loads type into the windows of the X display the program itself runs on.
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        return fail(QStringLiteral("the program does not run on an X display"));
    }
    std::unique_ptr<X11Desktop> desktop = X11Desktop::OnQtConnection();
    if (!desktop) {
        return fail(QStringLiteral("the X display cannot be used for typing (the XTEST extension "
                                   "is missing)"));
    }
    LoadDesktopRec rec;
    rec.desktop = std::move(desktop);
    rec.hooks = std::make_unique<X11Hooks>();
    rec.clipboard = std::make_unique<QtClipboard>();
    rec.clock = std::make_unique<SystemClock>();
    return rec;
}

std::unique_ptr<ClipboardWatch> OpenSystemClipboardWatch(QString* problem) {
    // The program's own display: $DISPLAY, as Qt opened it.
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        if (problem) {
            *problem = QStringLiteral("the program does not run on an X display");
        }
        return nullptr;
    }
    std::unique_ptr<X11ClipboardWatch> watch = X11ClipboardWatch::Open();
    if (!watch && problem) {
        *problem = QStringLiteral("the X display cannot be watched for the clipboard (the XFIXES "
                                  "extension is missing)");
    }
    return watch;
}

std::unique_ptr<QObject> WatchSystemStopSignals(std::function<void(const QString&)> onStop) {
    auto watch = std::make_unique<x11::PosixStopSignals>(std::move(onStop));
    if (!watch->active()) {
        return nullptr;
    }
    return watch;
}

void RegisterSystemFileTypes(const QString& executable) {
    RegisterFileTypes(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation),
                      executable);
}

QStringList SystemTextEditorCommand() {
    // The desktop's own answer to "which program opens plain text", then that program's entry.
    const QString query = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (!query.isEmpty()) {
        QProcess process;
        process.setStandardInputFile(QProcess::nullDevice());
        process.start(query, {QStringLiteral("query"), QStringLiteral("default"),
                              QStringLiteral("text/plain")});
        if (process.waitForFinished(3000) && process.exitCode() == 0) {
            const QString entry = QString::fromUtf8(process.readAllStandardOutput()).trimmed();
            const QStringList command = DesktopEntryCommand(
                entry, QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation));
            if (!command.isEmpty()) {
                return command;
            }
        } else {
            process.kill();
            process.waitForFinished(1000);
        }
    }
    if (!QStandardPaths::findExecutable(QStringLiteral("xdg-open")).isEmpty()) {
        return {QStringLiteral("xdg-open"), QStringLiteral("%f")};
    }
    return {};
}

} // namespace qv
