// The user guide's pictures, taken from the real windows:
// `qv_guide_screenshots OUTDIR LOADFILE [RECORDING]` opens the main window with LOADFILE on the X
// display of $DISPLAY, then opens the dialogs the guide shows one after the other, and saves each
// as OUTDIR/<name>.png. With a forms RECORDING it also opens that, answers the header value
// selection and shows the sheets of forms playback. Exit 0 when every picture was saved;
// otherwise the names of the missing ones go to stderr.
//
// Run it through scripts/screenshots.sh, which gives it a virtual X server and an empty home, so
// that no settings of the user show up in the pictures or are changed by them.
#include "app/FileCommands.h"
#include "app/TfrmQuorvane.h"
#include "core/AppPaths.h"
#include "core/SecretStore.h"
#include "platform/SystemDesktop.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QMessageBox>
#include <QPixmap>
#include <QTabWidget>
#include <QTextStream>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <optional>

namespace {

QTextStream& Err() {
    static QTextStream err(stderr);
    return err;
}

// Lets the event loop run for `ms`, so that windows are mapped and painted.
void Settle(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

QWidget* VisibleTopLevel(const QString& name) {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if ((widget->objectName() == name || widget->windowTitle() == name) &&
            widget->isVisible()) {
            return widget;
        }
    }
    return nullptr;
}

// Rejects every dialog still shown; true when there was one.
bool CloseStrayDialogs() {
    bool any = false;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* dialog = qobject_cast<QDialog*>(widget); dialog && dialog->isVisible()) {
            dialog->reject();
            any = true;
        }
    }
    return any;
}

class Shooter {
public:
    explicit Shooter(QString folder) : folder_(std::move(folder)) {}

    bool Save(QWidget* widget, const QString& name) {
        const QString path = folder_ + u'/' + name + QStringLiteral(".png");
        // The smallest file: quality 0 is the strongest compression of PNG, without loss.
        const bool saved = widget->grab().save(path, "PNG", 0);
        if (saved) {
            Err() << "saved " << path << '\n';
        } else {
            Err() << "could not save " << path << '\n';
            missing_ << name;
        }
        Err().flush();
        return saved;
    }

    // Runs `open`, waits for the top-level window `windowName` to show (a modal dialog shows
    // while `open` is still running), lets `prepare` set it up, saves it as `name` and closes
    // it again.
    //
    // `finish` answers the window instead (a dialog that must be confirmed for the next
    // picture); other windows are cancelled.
    void Capture(const QString& name, const QString& windowName, const std::function<void()>& open,
                 const std::function<void(QWidget*)>& prepare = {},
                 const std::function<void(QWidget*)>& finish = {}) {
        bool done = false;
        bool shooting = false; // the poll runs again inside the wait for painting
        QElapsedTimer waited;
        waited.start();
        QTimer poll;
        poll.setInterval(20);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (done) {
                // A window may bring a message of its own (the recorder greets the user): it
                // goes too, or its loop would keep this one waiting.
                if (!CloseStrayDialogs()) {
                    poll.stop();
                }
                return;
            }
            if (shooting) {
                return;
            }
            QWidget* window = VisibleTopLevel(windowName);
            if (!window) {
                // A message on the way (a warning of the file read) is told and answered, so
                // that the awaited window can come.
                if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                    box && box->isVisible() && box->windowTitle() != windowName) {
                    Err() << "answered the message \"" << box->text() << "\"\n";
                    box->reject();
                }
                if (waited.elapsed() > 10000) {
                    done = true;
                    Err() << "no window " << windowName << " for " << name << '\n';
                    missing_ << name;
                }
                return;
            }
            shooting = true;
            window->raise();
            window->activateWindow();
            if (prepare) {
                prepare(window);
            }
            Settle(500);
            Save(window, name);
            if (finish) {
                finish(window);
            }
            done = true;
        });
        poll.start();
        open();
        while (poll.isActive()) {
            Settle(20);
        }
        Settle(200);
    }

    const QStringList& Missing() const { return missing_; }

private:
    QString folder_;
    QStringList missing_;
};

QAction* Action(QWidget& window, const QString& objectName, const QString& text = QString()) {
    for (QAction* action : window.findChildren<QAction*>()) {
        if ((!objectName.isEmpty() && action->objectName() == objectName) ||
            (!text.isEmpty() && action->text() == text)) {
            return action;
        }
    }
    return nullptr;
}

std::function<void()> Trigger(QWidget& window, const QString& objectName,
                              const QString& text = QString()) {
    return [&window, objectName, text] {
        if (QAction* action = Action(window, objectName, text)) {
            action->trigger();
        } else {
            Err() << "no menu command " << objectName << text << '\n';
        }
    };
}

std::function<void(QWidget*)> ShowTab(const QString& caption) {
    return [caption](QWidget* window) {
        for (auto* tabs : window->findChildren<QTabWidget*>()) {
            for (int i = 0; i < tabs->count(); ++i) {
                if (tabs->tabText(i) == caption) {
                    tabs->setCurrentIndex(i);
                }
            }
        }
    };
}

} // namespace

int main(int argc, char* argv[]) {
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quorvane"));
    QApplication::setApplicationVersion(QStringLiteral(QUORVANE_VERSION));
    const QStringList args = QApplication::arguments();
    if (args.size() != 3 && args.size() != 4) {
        Err() << "usage: qv_guide_screenshots OUTDIR LOADFILE [RECORDING]\n";
        return 2;
    }
    const QString folder = args.at(1);
    const QString loadFile = QFileInfo(args.at(2)).absoluteFilePath();
    if (!QDir().mkpath(folder) || !QFileInfo::exists(loadFile)) {
        Err() << "no folder " << folder << " or no load file " << loadFile << '\n';
        return 2;
    }

    // The installation's files (commands.dat, droplists.dat) are copied beside this program.
    const qv::AppPaths paths = qv::AppPaths::forRunningProgram();
    qv::SessionSecretStore secrets;
    qv::TfrmQuorvane window(qv::ReadLoadDefaults(paths, secrets), nullptr, nullptr, &secrets);
    if (std::optional<qv::LoadDesktopRec> desktop = qv::OpenSystemDesktop()) {
        window.SetLoadDesktop(std::move(*desktop));
    }
    window.resize(1000, 700);
    window.move(12, 12);
    window.show();
    window.StartUp(loadFile);
    Settle(1000);

    Shooter shooter(folder);
    shooter.Save(&window, QStringLiteral("main-window"));
    shooter.Capture(QStringLiteral("run-load"), QStringLiteral("frmSelection"),
                    Trigger(window, QStringLiteral("mnuSendData")));
    shooter.Capture(QStringLiteral("commands"), QStringLiteral("frmCommands"),
                    Trigger(window, QStringLiteral("mnuCommands")));
    shooter.Capture(QStringLiteral("delays"), QStringLiteral("frmDelay"),
                    Trigger(window, QString(), QStringLiteral("D&elays && Timeouts...")));
    shooter.Capture(QStringLiteral("options-macro"), QStringLiteral("frmOptions"),
                    Trigger(window, QString(), QStringLiteral("&Options...")),
                    ShowTab(QStringLiteral("Macro Loads")));
    shooter.Capture(QStringLiteral("options-forms"), QStringLiteral("frmOptions"),
                    Trigger(window, QString(), QStringLiteral("&Options...")),
                    ShowTab(QStringLiteral("Forms Playback")));
    shooter.Capture(QStringLiteral("column-setup"), QStringLiteral("frmTitle"),
                    Trigger(window, QStringLiteral("mnuValidation")));
    shooter.Capture(QStringLiteral("protect"), QStringLiteral("frmProtect"),
                    Trigger(window, QStringLiteral("mnuProtect")));
    shooter.Capture(QStringLiteral("recorder"), QStringLiteral("frmRecorder"),
                    Trigger(window, QStringLiteral("mnuMacroRecorder")));

    if (args.size() == 4) {
        // The recording's repeating part: from the first line's item number to its taxable flag.
        const QString recording = QFileInfo(args.at(3)).absoluteFilePath();
        window.Load().modified = false;
        shooter.Capture(
            QStringLiteral("forms-header"), QStringLiteral("Header Value Selection"),
            [&window, recording] { window.OpenLoadFile(recording); },
            [](QWidget* dialog) {
                const auto choose = [dialog](const char* box, const QString& start) {
                    if (auto* combo = dialog->findChild<QComboBox*>(QString::fromLatin1(box))) {
                        combo->setCurrentIndex(combo->findText(start, Qt::MatchStartsWith));
                    }
                };
                choose("cmbFirst", QStringLiteral("item number"));
                choose("cmbLast", QStringLiteral("taxable flag"));
            },
            [](QWidget* dialog) { static_cast<QDialog*>(dialog)->accept(); });
        Settle(1000);
        shooter.Save(&window, QStringLiteral("forms-playback"));
    }

    window.Load().modified = false;
    window.close();
    if (!shooter.Missing().isEmpty()) {
        Err() << "missing: " << shooter.Missing().join(u' ') << '\n';
        return 1;
    }
    return 0;
}
