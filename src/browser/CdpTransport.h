#pragma once

#include <QByteArray>
#include <QObject>

namespace qv {

// One DevTools protocol channel to a browser: whole JSON messages each way.
class CdpTransport : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    virtual void Send(const QByteArray& message) = 0;
    virtual bool IsOpen() const = 0;
    // Hands over messages that arrived but were not yet signalled, so that a caller waiting for
    // an answer sees it without another turn of the event loop.
    virtual void Poll() {}

signals:
    void messageReceived(const QByteArray& message);
    void closed();
};

} // namespace qv
