#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QTcpServer>

// A small HTTP server on the loopback address for browser tests: serves the files of a folder
// (with "{{PORT}}" replaced by its port, so a page can name the other origin, localhost, of the
// same server), records the bodies posted to it, and keeps "/never-ends" loading for ever.
class TestHttpServer : public QObject {
    Q_OBJECT

public:
    explicit TestHttpServer(QString folder);
    quint16 port() const { return server_.serverPort(); }
    // http://127.0.0.1:<port>/<path>
    QString Url(const QString& path) const;
    // The same path on the other origin, http://localhost:<port>/<path>.
    QString OtherOriginUrl(const QString& path) const;

    // The bodies of the POST requests, decoded form fields in order.
    const QList<QList<std::pair<QString, QString>>>& posts() const { return posts_; }

private:
    void Serve(class QTcpSocket* socket);

    QString folder_;
    QHash<QTcpSocket*, QByteArray> pending_;
    QList<QList<std::pair<QString, QString>>> posts_;
    // Last, so that its sockets go (and report their disconnection) before the state above.
    QTcpServer server_;
};
