#include "XServer.h"

#include "platform/x11/X11Desktop.h"

#include <QDeadlineTimer>
#include <QThread>
#include <QUrl>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace qv::test {

std::unique_ptr<XServer> XServer::Start(bool windowManager, QString* error) {
    int fds[2];
    if (pipe(fds) != 0) {
        *error = QStringLiteral("no pipe");
        return nullptr;
    }
    const std::string fd = std::to_string(fds[1]);
    const char* argv[] = {"Xvfb",         "-displayfd", fd.c_str(), "-screen", "0",
                          "1280x1024x24", "-nolisten",  "tcp",      nullptr};
    pid_t pid = 0;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    const int rc = posix_spawnp(&pid, "Xvfb", &actions, nullptr, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (rc != 0) {
        close(fds[0]);
        *error = QStringLiteral("Xvfb does not start (is it installed?)");
        return nullptr;
    }
    std::unique_ptr<XServer> server(new XServer);
    server->serverPid_ = pid;
    QByteArray number;
    pollfd p{fds[0], POLLIN, 0};
    QDeadlineTimer deadline(15000);
    while (!number.endsWith('\n') && !deadline.hasExpired()) {
        if (poll(&p, 1, static_cast<int>(deadline.remainingTime())) <= 0) {
            break;
        }
        char c;
        if (read(fds[0], &c, 1) != 1) {
            break;
        }
        number.append(c);
    }
    close(fds[0]);
    if (!number.endsWith('\n')) {
        *error = QStringLiteral("Xvfb gave no display number");
        return nullptr;
    }
    server->display_ = ':' + number.trimmed();
    if (windowManager) {
        server->wm_ = std::make_unique<QProcess>();
        server->wm_->setProcessEnvironment(server->Environment());
        server->wm_->setProgram(QStringLiteral("openbox"));
        server->wm_->setArguments({QStringLiteral("--sm-disable")});
        server->wm_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        server->wm_->start();
        if (!server->wm_->waitForStarted(10000)) {
            *error = QStringLiteral("openbox does not start (is it installed?)");
            return nullptr;
        }
        auto desktop = X11Desktop::Open(server->display_);
        QDeadlineTimer wmDeadline(15000);
        while (desktop && !desktop->HasWindowManager() && !wmDeadline.hasExpired()) {
            QThread::msleep(20);
        }
        if (!desktop || !desktop->HasWindowManager()) {
            *error = QStringLiteral("openbox did not take the display");
            return nullptr;
        }
    }
    return server;
}

XServer::~XServer() {
    if (wm_) {
        wm_->terminate();
        if (!wm_->waitForFinished(3000)) {
            wm_->kill();
            wm_->waitForFinished(3000);
        }
    }
    if (serverPid_ > 0) {
        kill(static_cast<pid_t>(serverPid_), SIGTERM);
        int status = 0;
        waitpid(static_cast<pid_t>(serverPid_), &status, 0);
    }
}

QProcessEnvironment XServer::Environment() const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(display_));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    return env;
}

bool XServer::SetKeyboardLayout(const QString& layouts) const {
    return QProcess::execute(
               QStringLiteral("setxkbmap"),
               {QStringLiteral("-display"), QString::fromLatin1(display_), QStringLiteral("-rules"),
                QStringLiteral("evdev"), QStringLiteral("-model"), QStringLiteral("pc105"),
                QStringLiteral("-option"), QString(), QStringLiteral("-layout"), layouts}) == 0;
}

Target::Target(const XServer& server, const QString& program, const QStringList& arguments,
               const QProcessEnvironment& extra) {
    QProcessEnvironment env = server.Environment();
    for (const QString& key : extra.keys()) {
        env.insert(key, extra.value(key));
    }
    process_.setProcessEnvironment(env);
    process_.setProcessChannelMode(QProcess::SeparateChannels);
    process_.setReadChannel(QProcess::StandardOutput);
    process_.start(program, arguments);
    started_ = process_.waitForStarted(10000);
}

Target::~Target() {
    if (process_.state() != QProcess::NotRunning) {
        process_.closeWriteChannel();
        if (!process_.waitForFinished(2000)) {
            process_.kill();
            process_.waitForFinished(3000);
        }
    }
}

void Target::Send(const QByteArray& command) {
    process_.write(command + '\n');
    process_.waitForBytesWritten(2000);
}

QByteArray Target::WaitForLine(const QByteArray& prefix, int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        qsizetype eol;
        while ((eol = buffer_.indexOf('\n')) >= 0) {
            const QByteArray line = buffer_.left(eol);
            buffer_.remove(0, eol + 1);
            transcript_.append(line).append('\n');
            if (line.startsWith(prefix)) {
                return line;
            }
        }
        // Output an event loop has already read in waits in the process, not on the pipe.
        if (process_.bytesAvailable() > 0) {
            buffer_.append(process_.readAllStandardOutput());
            continue;
        }
        if (deadline.hasExpired() || !process_.waitForReadyRead(static_cast<int>(
                                         std::max<qint64>(1, deadline.remainingTime())))) {
            buffer_.append(process_.readAllStandardOutput());
            if (buffer_.indexOf('\n') < 0) {
                return {};
            }
            continue;
        }
        buffer_.append(process_.readAllStandardOutput());
    }
}

QMap<QString, QString> Target::Fields() {
    Send("dump");
    QMap<QString, QString> fields;
    for (;;) {
        const QByteArray line = WaitForLine("");
        if (line.isEmpty() || line == "end") {
            return fields;
        }
        if (line.startsWith("field ")) {
            const QList<QByteArray> parts = line.split(' ');
            fields.insert(QString::fromLatin1(parts.value(1)),
                          QUrl::fromPercentEncoding(parts.value(2)));
        }
    }
}

} // namespace qv::test

namespace qv::test {

QMap<QString, QString> Target::FieldsOnceEqual(const QMap<QString, QString>& expected,
                                               int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        QMap<QString, QString> fields = Fields();
        bool equal = true;
        for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
            equal = equal && fields.value(it.key()) == it.value();
        }
        if (equal || deadline.hasExpired()) {
            return fields;
        }
        QThread::msleep(20);
    }
}

} // namespace qv::test
