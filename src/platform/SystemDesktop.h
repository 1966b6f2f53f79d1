#pragma once

#include "platform/Clipboard.h"
#include "platform/ClipboardWatch.h"
#include "platform/Clock.h"
#include "platform/Desktop.h"
#include "platform/InputHooks.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

namespace qv {

// What a load types into: the desktop with its hooks and clipboard, and the clock of its waits.
struct LoadDesktopRec {
    std::unique_ptr<Desktop> desktop;
    std::unique_ptr<InputHooks> hooks; // may be null: no Esc hook, no Load Control
    std::unique_ptr<Clipboard> clipboard;
    std::unique_ptr<Clock> clock;
};

// The system the program runs on, as the backend chosen when the program is built offers it.
// Everything above the platform layer opens the system through these calls only.

// Why no GUI application can start on this system's display; empty when one can. Asked before the
// application object is made, because making it without a display ends the process.
QString SystemDisplayProblem();

// The desktop of the running GUI application's own display, so that synthetic input and the
// program's clipboard reach it in order; nothing when loads cannot type there, with the reason in
// `problem`.
std::optional<LoadDesktopRec> OpenSystemDesktop(QString* problem = nullptr);

// The system clipboard as another program fills it: who took it last, and what it offers, read
// without blocking on a slow owner. Nothing when this system cannot watch it, with the reason in
// `problem`.
std::unique_ptr<ClipboardWatch> OpenSystemClipboardWatch(QString* problem = nullptr);

// Hands the requests to end the program that come from outside it (TERM, INT and HUP on Linux)
// to `onStop` on the GUI thread, with the request's name, for as long as the answer lives,
// instead of ending the process at once. Nothing when this system cannot.
std::unique_ptr<QObject> WatchSystemStopSignals(std::function<void(const QString&)> onStop);

// Registers load files (.qvn, .qvnx) and forms playback files (.frp) with the system's desktop,
// to open with `executable`. Failures are silent: the program works without the registration.
void RegisterSystemFileTypes(const QString& executable);

// The command line of the desktop's default text editor, "%f" standing for the file to open; the
// desktop's generic opener when no editor is set up. Empty when there is neither.
QStringList SystemTextEditorCommand();

} // namespace qv
