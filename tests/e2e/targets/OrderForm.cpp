// An order-entry window for the demo and the end-to-end loads: customer, order date, reference,
// item, quantity and notes in Tab order; Ctrl+S saves the order (printed as one line), empties
// the fields and puts the focus back on the customer. Lines on standard output:
//   ready
//   order <n> customer=<text> date=<text> reference=<text> item=<text> quantity=<text> notes=<text>
// (texts percent-encoded UTF-8). Commands on standard input: "active" ("active 1" once the
// window has the keyboard focus), "dump" (the fields as they are now, as one "fields …" line in
// the form of an order line), "quit". Options: --title <text> (default "Quorvane Demo
// Orders"), --plain (the order lines with the texts as they are, for people to read), --confirm
// <n> (saving order n opens the modal dialog "Confirm Order" with one text box; Enter closes it
// and prints "confirmed <n> <text>"), --times (for benchmarks: each order line ends with
// " at=<µs>", the steady clock when the form handled the save, and the first key press after
// the start or after the command "mark" prints "key <µs>"; the clock is the system's monotonic
// one, comparable between processes).
#include <QApplication>
#include <QDialog>
#include <QFormLayout>
#include <QLineEdit>
#include <QShortcut>
#include <QSocketNotifier>
#include <QTextStream>
#include <QUrl>
#include <QWidget>
#include <chrono>
#include <unistd.h>

namespace {

qint64 SteadyMicroseconds() {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Prints the time of the first key press it sees once armed.
class FirstKeyClock final : public QObject {
public:
    explicit FirstKeyClock(QTextStream& out) : out_(out) {}
    void Arm() { armed_ = true; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (armed_ && event->type() == QEvent::KeyPress) {
            armed_ = false;
            out_ << "key " << SteadyMicroseconds() << '\n';
            out_.flush();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QTextStream& out_;
    bool armed_ = true;
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QString title = QStringLiteral("Quorvane Demo Orders");
    bool plain = false;
    int confirm = 0;
    bool times = false;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == u"--title" && i + 1 < args.size()) {
            title = args[++i];
        } else if (args[i] == u"--plain") {
            plain = true;
        } else if (args[i] == u"--confirm" && i + 1 < args.size()) {
            confirm = args[++i].toInt();
        } else if (args[i] == u"--times") {
            times = true;
        }
    }
    QTextStream out(stdout);
    FirstKeyClock firstKey(out);
    if (times) {
        app.installEventFilter(&firstKey);
    }

    QWidget window;
    window.setWindowTitle(title);
    auto* layout = new QFormLayout(&window);
    const QStringList names{QStringLiteral("customer"),  QStringLiteral("date"),
                            QStringLiteral("reference"), QStringLiteral("item"),
                            QStringLiteral("quantity"),  QStringLiteral("notes")};
    const QStringList labels{QStringLiteral("Customer"),  QStringLiteral("Order date"),
                             QStringLiteral("Reference"), QStringLiteral("Item"),
                             QStringLiteral("Quantity"),  QStringLiteral("Notes")};
    QList<QLineEdit*> fields;
    for (qsizetype i = 0; i < names.size(); ++i) {
        auto* edit = new QLineEdit(&window);
        edit->setObjectName(names[i]);
        layout->addRow(labels[i], edit);
        fields.append(edit);
    }
    int saved = 0;
    auto* save = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_S), &window);
    QObject::connect(save, &QShortcut::activated, [&] {
        out << "order " << ++saved;
        for (qsizetype i = 0; i < fields.size(); ++i) {
            const QString text = fields[i]->text();
            out << ' ' << names[i] << '='
                << (plain ? text : QString::fromLatin1(QUrl::toPercentEncoding(text)));
            fields[i]->clear();
        }
        if (times) {
            out << " at=" << SteadyMicroseconds();
        }
        out << '\n';
        out.flush();
        fields.first()->setFocus();
        if (saved != confirm) {
            return;
        }
        // A window of the form's own, as an application's confirmation would be.
        auto* dialog = new QDialog(&window);
        dialog->setWindowTitle(QStringLiteral("Confirm Order"));
        dialog->setModal(true);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        auto* answer = new QLineEdit(dialog);
        (new QFormLayout(dialog))->addRow(QStringLiteral("Answer"), answer);
        QObject::connect(answer, &QLineEdit::returnPressed, dialog,
                         [&out, &window, dialog, answer, saved] {
                             out << "confirmed " << saved << ' ' << answer->text() << '\n';
                             out.flush();
                             dialog->accept();
                             // As applications do: the form's own window has the focus again
                             // (without a window manager nobody else gives it back).
                             window.activateWindow();
                         });
        dialog->show();
        dialog->activateWindow();
        answer->setFocus();
        out << "dialog " << saved << '\n';
        out.flush();
    });
    window.move(60, 60);
    window.resize(480, 260);
    window.show();
    fields.first()->setFocus();

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QByteArray pending;
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buffer[256];
        const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
        if (n <= 0) {
            input.setEnabled(false); // standard input closed: keep running until quit or killed
            return;
        }
        pending.append(buffer, n);
        qsizetype eol;
        while ((eol = pending.indexOf('\n')) >= 0) {
            const QByteArray command = pending.left(eol).trimmed();
            pending.remove(0, eol + 1);
            if (command == "dump") {
                out << "fields";
                for (qsizetype i = 0; i < fields.size(); ++i) {
                    out << ' ' << names[i] << '='
                        << QString::fromLatin1(QUrl::toPercentEncoding(fields[i]->text()));
                }
                out << '\n';
            } else if (command == "active") {
                out << "active " << (QApplication::activeWindow() == &window ? 1 : 0) << '\n';
            } else if (command == "mark") {
                firstKey.Arm();
            } else if (command == "quit") {
                QApplication::quit();
            }
            out.flush();
        }
    });
    out << "ready\n";
    out.flush();
    return QApplication::exec();
}
