#include "TestHttpServer.h"

#include <QDir>
#include <QFile>
#include <QTcpSocket>
#include <QUrlQuery>

TestHttpServer::TestHttpServer(QString folder) : folder_(std::move(folder)) {
    server_.listen(QHostAddress::LocalHost, 0);
    connect(&server_, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = server_.nextPendingConnection()) {
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { Serve(socket); });
            connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
                pending_.remove(socket);
                socket->deleteLater();
            });
        }
    });
}

QString TestHttpServer::Url(const QString& path) const {
    return QStringLiteral("http://127.0.0.1:%1/%2").arg(port()).arg(path);
}

QString TestHttpServer::OtherOriginUrl(const QString& path) const {
    return QStringLiteral("http://localhost:%1/%2").arg(port()).arg(path);
}

void TestHttpServer::Serve(QTcpSocket* socket) {
    QByteArray& request = pending_[socket];
    request += socket->readAll();
    const qsizetype headerEnd = request.indexOf("\r\n\r\n");
    if (headerEnd < 0) {
        return;
    }
    const QList<QByteArray> lines = request.left(headerEnd).split('\n');
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    qsizetype length = 0;
    for (const QByteArray& line : lines) {
        if (line.toLower().startsWith("content-length:")) {
            length = line.mid(15).trimmed().toLongLong();
        }
    }
    if (request.size() < headerEnd + 4 + length) {
        return;
    }
    const QByteArray method = first.value(0);
    QString path = QString::fromUtf8(first.value(1)).section(u'?', 0, 0);
    const QByteArray body = request.mid(headerEnd + 4, length);
    pending_.remove(socket);

    if (path == QLatin1String("/never-ends")) {
        // Headers and the start of a page, then nothing: the page never finishes loading.
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\n\r\n"
                      "<html><head><title>Never Ends</title></head><body>"
                      "<input id=\"early\" name=\"early\">");
        socket->flush();
        return;
    }
    if (method == "POST") {
        QList<std::pair<QString, QString>> fields;
        for (const QByteArray& pair : body.split('&')) {
            const qsizetype eq = pair.indexOf('=');
            const auto decode = [](QByteArray text) {
                return QUrl::fromPercentEncoding(text.replace('+', ' '));
            };
            fields.append({decode(pair.left(eq)), decode(pair.mid(eq + 1))});
        }
        posts_.append(fields);
        path = path + QStringLiteral(".html"); // the answer page of the form
    }
    QFile file(QDir(folder_).filePath(path.mid(1)));
    if (path == QLatin1String("/") || !file.open(QIODevice::ReadOnly)) {
        socket->write("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        socket->disconnectFromHost();
        return;
    }
    const QByteArray content = file.readAll().replace("{{PORT}}", QByteArray::number(port()));
    socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: " +
                  QByteArray::number(content.size()) + "\r\nConnection: close\r\n\r\n" + content);
    socket->disconnectFromHost();
}
