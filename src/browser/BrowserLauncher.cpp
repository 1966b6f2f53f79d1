/*
 * Starts a Chromium-family browser or connects to one already running on this computer, and
 * returns a protocol connection or a reason in `problem`. LaunchPiped runs the browser as a child
 * and speaks the protocol over its pipes. StartWithPort runs it detached with a browser-chosen
 * loopback port and waits for the port file, which AttachToProfile reads afterwards to open a
 * WebSocket. AttachToAddress instead asks a user-started browser's HTTP endpoint for its WebSocket
 * path, after ParseLoopbackAddress has checked that the host is loopback.
 */
#include "browser/BrowserLauncher.h"

#include "browser/CdpPipeTransport.h"
#include "browser/CdpSocketTransport.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTcpSocket>
#include <QThread>
#include <QUrl>
#include <unistd.h>

namespace qv {

namespace {

// The 30 s bound applies twice: to the first protocol call of a piped browser, and to the wait for
// a detached browser's port file.
constexpr int kStartTimeoutMs = 30000;
// The 5 s bound covers the socket open, the HTTP connect, and the whole HTTP response read as one
// budget.
constexpr int kConnectTimeoutMs = 5000;

// The browser writes its port on the first line of this file and its WebSocket path on the second,
// as AttachToProfile reads them.
QString PortFile(const QString& profileFolder) {
    return QDir(profileFolder).filePath(QStringLiteral("DevToolsActivePort"));
}

// On failure the transport's own message is left in `problem` and null is returned; callers may
// replace that message.
std::unique_ptr<CdpConnection> OpenSocket(const QUrl& url, QString& problem) {
    auto transport = std::make_unique<CdpSocketTransport>();
    if (!transport->Open(url, kConnectTimeoutMs, problem)) {
        return nullptr;
    }
    return std::make_unique<CdpConnection>(std::move(transport));
}

// GET `path` from the browser's HTTP endpoint; the body, or nothing.
std::optional<QByteArray> HttpGet(const BrowserLauncher::Address& address, const QString& path,
                                  QString& problem) {
    // A synchronous request on a fresh socket: a single GET, read until the peer stops sending or
    // the deadline passes.
    QTcpSocket socket;
    socket.connectToHost(address.host, address.port);
    if (!socket.waitForConnected(kConnectTimeoutMs)) {
        problem = QStringLiteral("No browser answers on %1:%2 (%3). Start it with "
                                 "--remote-debugging-port=%2.")
                      .arg(address.host)
                      .arg(address.port)
                      .arg(socket.errorString());
        return std::nullopt;
    }
    // The browser accepts only a Host header naming localhost or an IP address.
    socket.write("GET " + path.toLatin1() + " HTTP/1.1\r\nHost: " + address.host.toLatin1() + ":" +
                 QByteArray::number(address.port) + "\r\nConnection: close\r\n\r\n");
    QByteArray response;
    // One deadline for all reads together, so a slow trickle of data cannot extend the read past 5
    // s.
    QDeadlineTimer deadline(kConnectTimeoutMs);
    while (!deadline.hasExpired()) {
        // A false return means no data came in the remaining time or the peer closed after
        // "Connection: close"; either way reading ends.
        if (!socket.waitForReadyRead(static_cast<int>(deadline.remainingTime()))) {
            break;
        }
        response += socket.readAll();
    }
    // Picks up any bytes that arrived together with the last wait's end.
    response += socket.readAll();
    // Headers end at the first blank line; for "HTTP/1.1 200 OK\r\n...\r\n\r\n{...}" the body
    // returned is "{...}", four bytes past the match.
    const qsizetype body = response.indexOf("\r\n\r\n");
    if (!response.startsWith("HTTP/1.1 200") || body < 0) {
        problem = QStringLiteral("The program on %1:%2 does not answer as a browser's debugging "
                                 "port.")
                      .arg(address.host)
                      .arg(address.port);
        return std::nullopt;
    }
    return response.mid(body + 4);
}

} // namespace

QStringList BrowserLauncher::QuietArguments(const QString& profileFolder) {
    QStringList arguments{
        QStringLiteral("--user-data-dir=") + profileFolder,
        QStringLiteral("--no-first-run"),
        QStringLiteral("--no-default-browser-check"),
        QStringLiteral("--disable-background-networking"),
        QStringLiteral("--disable-component-update"),
        QStringLiteral("--disable-sync"),
        QStringLiteral("--disable-default-apps"),
        // The system keyring may ask for a password at start; the profile's own store does not.
        QStringLiteral("--password-store=basic"),
    };
    // An effective user id of 0 means root.
    if (::geteuid() == 0) {
        arguments << QStringLiteral("--no-sandbox");
    }
    return arguments;
}

std::unique_ptr<CdpConnection> BrowserLauncher::LaunchPiped(const QString& program,
                                                            const QStringList& arguments,
                                                            QString& problem) {
    if (program.isEmpty()) {
        problem = QStringLiteral("No Chromium-family browser was found. Install Chromium, or "
                                 "give the browser's path in the options.");
        return nullptr;
    }
    auto process = std::make_unique<PipedProcess>();
    QStringList all = arguments;
    // Appended to a copy, so the caller's list stays as it was.
    all << QStringLiteral("--remote-debugging-pipe");
    if (!process->Start(program, all, problem)) {
        // `problem` at this point holds Start's message, which is folded into the fuller text.
        problem = QStringLiteral("The browser %1 could not be started: %2").arg(program, problem);
        return nullptr;
    }
    auto connection =
        std::make_unique<CdpConnection>(std::make_unique<CdpPipeTransport>(std::move(process)));
    // Browser.getVersion serves as a handshake: a connection is returned only after the browser
    // has answered on its pipes within 30 s.
    const CdpReply version =
        connection->Call(QStringLiteral("Browser.getVersion"), {}, {}, kStartTimeoutMs);
    if (!version.ok()) {
        problem = QStringLiteral("The browser %1 did not answer: %2").arg(program, version.error);
        return nullptr;
    }
    return connection;
}

bool BrowserLauncher::StartWithPort(const QString& program, const QString& profileFolder,
                                    const QString& url, QString& problem) {
    if (program.isEmpty()) {
        problem = QStringLiteral("No Chromium-family browser was found. Install Chromium, or "
                                 "give the browser's path in the options.");
        return false;
    }
    // The profile folder must exist before the browser can write its port file into it.
    QDir().mkpath(profileFolder);
    const QString portFile = PortFile(profileFolder);
    QFile::remove(portFile); // a file left by a browser that crashed
    QStringList arguments = QuietArguments(profileFolder);
    // Port 0 lets the browser pick a free port; the port it picked reaches us only through the
    // port file.
    arguments << QStringLiteral("--remote-debugging-address=127.0.0.1")
              << QStringLiteral("--remote-debugging-port=0");
    if (!url.isEmpty()) {
        arguments << url;
    }
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    // Detached, the browser is no child of ours and keeps running after we exit; its output goes
    // to the null device, so nothing fills a pipe.
    if (!process.startDetached()) {
        problem = QStringLiteral("The browser %1 could not be started.").arg(program);
        return false;
    }
    QDeadlineTimer deadline(kStartTimeoutMs);
    while (!deadline.hasExpired()) {
        QFile file(portFile);
        // The file may still be partly written; a first newline means the port line is complete.
        // Reading is left to AttachToProfile.
        if (file.open(QIODevice::ReadOnly) && file.readAll().count('\n') >= 1) {
            return true;
        }
        // Polls every 50 ms, roughly 600 looks over the 30 s.
        QThread::msleep(50);
    }
    problem = QStringLiteral("The browser %1 did not open its debugging port.").arg(program);
    return false;
}

std::unique_ptr<CdpConnection> BrowserLauncher::AttachToProfile(const QString& profileFolder,
                                                                QString& problem) {
    QFile file(PortFile(profileFolder));
    if (!file.open(QIODevice::ReadOnly)) {
        problem = QStringLiteral("Quorvane's browser is not open. Open it with Tools > Browser "
                                 "Control > Open Browser.");
        return nullptr;
    }
    const QList<QByteArray> lines = file.readAll().split('\n');
    bool ok = false;
    const int port = lines.value(0).trimmed().toInt(&ok);
    const QByteArray path = lines.value(1).trimmed();
    // A missing second line gives an empty path, which fails the prefix test just as a bad port
    // does.
    if (!ok || port <= 0 || port > 65535 || !path.startsWith("/devtools/browser/")) {
        problem = QStringLiteral("Quorvane's browser left an unreadable DevToolsActivePort file.");
        return nullptr;
    }
    QUrl url;
    url.setScheme(QStringLiteral("ws"));
    url.setHost(QStringLiteral("127.0.0.1"));
    url.setPort(port);
    url.setPath(QString::fromLatin1(path));
    auto connection = OpenSocket(url, problem);
    if (!connection) {
        // A port file can outlast its browser, so a refused connection is reported as a closed
        // browser, replacing the transport's message.
        problem = QStringLiteral("Quorvane's browser is not open. Open it with Tools > Browser "
                                 "Control > Open Browser.");
    }
    return connection;
}

std::optional<BrowserLauncher::Address>
BrowserLauncher::ParseLoopbackAddress(const QString& address, QString& problem) {
    QString text = address.trimmed();
    if (text.startsWith(QStringLiteral("http://"), Qt::CaseInsensitive)) {
        text = text.mid(7);
    }
    while (text.endsWith(u'/')) {
        text.chop(1);
    }
    Address result;
    QString portText = text;
    // The last colon splits host from port, so "[::1]:9222" gives host "[::1]" and port 9222, and
    // the brackets are stripped next.
    if (const qsizetype colon = text.lastIndexOf(u':'); colon >= 0) {
        result.host = text.left(colon);
        portText = text.mid(colon + 1);
        if (result.host.startsWith(u'[') && result.host.endsWith(u']')) {
            result.host = result.host.mid(1, result.host.size() - 2);
        }
    } else {
        result.host = QStringLiteral("127.0.0.1");
    }
    bool ok = false;
    const int port = portText.toInt(&ok);
    if (!ok || port <= 0 || port > 65535) {
        problem = QStringLiteral("The browser's debugging port \"%1\" is not a port number.")
                      .arg(address);
        return std::nullopt;
    }
    result.port = static_cast<quint16>(port);
    // Text that is no IP address makes a null QHostAddress, so any host name other than localhost
    // fails the loopback test.
    const QHostAddress host(result.host);
    const bool loopback =
        result.host.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0 ||
        (!host.isNull() && host.isLoopback());
    if (!loopback) {
        problem = QStringLiteral("The browser's debugging address \"%1\" is not on this computer. "
                                 "Quorvane only connects to a browser on the loopback address "
                                 "(127.0.0.1), because anyone who can reach that port controls "
                                 "the browser.")
                      .arg(address);
        return std::nullopt;
    }
    if (result.host.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0) {
        result.host = QStringLiteral("127.0.0.1");
    }
    return result;
}

std::unique_ptr<CdpConnection> BrowserLauncher::AttachToAddress(const QString& address,
                                                                QString& problem) {
    const std::optional<Address> parsed = ParseLoopbackAddress(address, problem);
    if (!parsed) {
        return nullptr;
    }
    const std::optional<QByteArray> body =
        HttpGet(*parsed, QStringLiteral("/json/version"), problem);
    if (!body) {
        return nullptr;
    }
    // Text that is no JSON, or a missing key, gives an empty string and so an invalid URL, handled
    // below.
    const QUrl announced(QJsonDocument::fromJson(*body)
                             .object()
                             .value(QStringLiteral("webSocketDebuggerUrl"))
                             .toString());
    if (!announced.isValid() || announced.path().isEmpty()) {
        problem = QStringLiteral("The browser on %1:%2 did not give its debugging address.")
                      .arg(parsed->host)
                      .arg(parsed->port);
        return nullptr;
    }
    // Only the path is taken from the answer: the host stays the loopback one we checked.
    QUrl url;
    url.setScheme(QStringLiteral("ws"));
    url.setHost(parsed->host);
    url.setPort(parsed->port);
    url.setPath(announced.path());
    // On a failed open the transport's message stays in `problem`.
    return OpenSocket(url, problem);
}

} // namespace qv
