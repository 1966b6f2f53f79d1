// A small form for end-to-end tests: three line edits and a multi-line box in Tab order. It prints
// every key press and "shortcut Ctrl+S" / "shortcut Alt+F" when those shortcuts fire, and answers
// commands on standard input:
//   dump      the fields, percent-encoded: "field <name> <text>", then "end"
//   where [<field>]   "where <x> <y> <w> <h>" of the field (the first by default) on the screen,
//                     and of the window
//   busy / progress / normal   show the wait cursor, the arrow with hourglass, or the normal one
//   clear     empty the fields and focus the first
//   active    "active 1" once the window has the keyboard focus, else "active 0"
//   focus     "focus <name>" of the field with the focus
//   quit
// Options: --title <text>, --quiet (no key lines).
#include "CommandLines.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QShortcut>
#include <QTextStream>
#include <QUrl>
#include <QVBoxLayout>
#include <QWidget>
#include <cstdio>

using qv::test::ReadCommandLines;

namespace {

QTextStream& Out() {
    static QTextStream out(stdout);
    return out;
}

class KeyPrinter : public QObject {
public:
    bool quiet = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!quiet && event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            Out() << "key " << watched->objectName() << ' ' << Qt::hex << key->key() << Qt::dec
                  << ' ' << QUrl::toPercentEncoding(key->text()) << '\n';
            Out().flush();
        }
        return false;
    }
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QString title = QStringLiteral("Quorvane Test Form");
    KeyPrinter printer;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == u"--title" && i + 1 < args.size()) {
            title = args[++i];
        } else if (args[i] == u"--quiet") {
            printer.quiet = true;
        }
    }

    QWidget window;
    window.setWindowTitle(title);
    auto* layout = new QVBoxLayout(&window);
    QList<QWidget*> fields;
    for (const char* name : {"first", "second", "third"}) {
        auto* edit = new QLineEdit(&window);
        edit->setObjectName(QString::fromLatin1(name));
        edit->installEventFilter(&printer);
        layout->addWidget(edit);
        fields.append(edit);
    }
    auto* notes = new QPlainTextEdit(&window);
    notes->setObjectName(QStringLiteral("notes"));
    notes->setTabChangesFocus(true);
    notes->installEventFilter(&printer);
    layout->addWidget(notes);
    fields.append(notes);
    // The shortcuts a load saves and opens menus with, matched by Qt as any program matches them
    // (on a layout without Latin letters, by the key that carries the letter elsewhere).
    for (const QKeySequence& sequence :
         {QKeySequence(Qt::CTRL | Qt::Key_S), QKeySequence(Qt::ALT | Qt::Key_F)}) {
        auto* shortcut = new QShortcut(sequence, &window);
        QObject::connect(shortcut, &QShortcut::activated, [sequence] {
            Out() << "shortcut " << sequence.toString(QKeySequence::PortableText) << '\n';
            Out().flush();
        });
    }
    window.move(40, 40);
    window.resize(420, 300);
    window.show();

    const auto input = ReadCommandLines([&](const QByteArray& command) {
        if (command == "dump") {
            for (QWidget* f : fields) {
                const QString text =
                    f == notes ? notes->toPlainText() : static_cast<QLineEdit*>(f)->text();
                Out() << "field " << f->objectName() << ' ' << QUrl::toPercentEncoding(text)
                      << '\n';
            }
            Out() << "end\n";
        } else if (command == "where" || command.startsWith("where ")) {
            const QString name = QString::fromUtf8(command.mid(6));
            QWidget* field = fields.first();
            for (QWidget* f : fields) {
                if (f->objectName() == name) {
                    field = f;
                }
            }
            const QPoint p = field->mapToGlobal(QPoint(0, 0));
            const QRect frame = window.frameGeometry();
            Out() << "where " << p.x() << ' ' << p.y() << ' ' << field->width() << ' '
                  << field->height() << ' ' << frame.x() << ' ' << frame.y() << ' ' << frame.width()
                  << ' ' << frame.height() << '\n';
        } else if (command == "busy" || command == "progress") {
            QApplication::restoreOverrideCursor();
            QApplication::setOverrideCursor(command == "busy" ? Qt::WaitCursor : Qt::BusyCursor);
            Out() << "ok\n";
        } else if (command == "normal") {
            while (QApplication::overrideCursor() != nullptr) {
                QApplication::restoreOverrideCursor();
            }
            Out() << "ok\n";
        } else if (command == "clear") {
            for (QWidget* f : fields) {
                f == notes ? notes->clear() : static_cast<QLineEdit*>(f)->clear();
            }
            fields.first()->setFocus();
            Out() << "ok\n";
        } else if (command == "active") {
            Out() << "active " << (QApplication::activeWindow() == &window ? 1 : 0) << '\n';
        } else if (command == "focus") {
            const QWidget* focus = QApplication::focusWidget();
            Out() << "focus " << (focus != nullptr ? focus->objectName() : QString()) << '\n';
        } else if (command == "quit") {
            QApplication::quit();
        }
        Out().flush();
    });
    Out() << "ready\n";
    Out().flush();
    return QApplication::exec();
}
