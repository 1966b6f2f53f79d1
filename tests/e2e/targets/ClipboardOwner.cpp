// Holds the clipboard for end-to-end tests through the program's own clipboard code. Commands on
// standard input (texts percent-encoded):
//   announce <text>   announce the text for rendering on request; answers "announced 1/0"
//   set <text>        put the text on the clipboard at once; answers "set 1/0"
//   state             "pending 1/0 failed <count>"
//   windows           "windows <n>": top-level windows seen by the desktop on Qt's own connection
#include "CommandLines.h"
#include "platform/Clipboard.h"
#include "platform/gui/QtClipboard.h"
#include "platform/x11/X11Desktop.h"

#include <QGuiApplication>
#include <QTextStream>
#include <QUrl>

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    qv::QtClipboard clipboard;
    qv::PendingPaste paste;
    int failures = 0;
    QObject::connect(&paste, &qv::PendingPaste::renderFailed, [&] { ++failures; });
    QTextStream out(stdout);
    const auto input = qv::test::ReadCommandLines([&](const QByteArray& line) {
        const qsizetype blank = line.indexOf(' ');
        const QByteArray command = blank < 0 ? line : line.left(blank);
        const QString text =
            QUrl::fromPercentEncoding(blank < 0 ? QByteArray() : line.mid(blank + 1));
        if (command == "announce") {
            out << "announced " << (paste.Announce(clipboard, text) ? 1 : 0) << '\n';
        } else if (command == "set") {
            out << "set " << (clipboard.SetText(text) ? 1 : 0) << '\n';
        } else if (command == "windows") {
            const auto desktop = qv::X11Desktop::OnQtConnection();
            out << "windows " << (desktop ? desktop->TopLevelWindows().size() : -1) << '\n';
        } else if (command == "state") {
            out << "pending " << (paste.isPending() ? 1 : 0) << " failed " << failures << '\n';
        }
        out.flush();
    });
    out << "ready\n";
    out.flush();
    return QGuiApplication::exec();
}
