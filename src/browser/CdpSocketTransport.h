#pragma once

#include "browser/CdpTransport.h"

#include <QUrl>
#include <QWebSocket>

namespace qv {

// The DevTools protocol over the browser's loopback WebSocket (--remote-debugging-port).
class CdpSocketTransport : public CdpTransport {
    Q_OBJECT

public:
    CdpSocketTransport();

    // Opens `url` (ws://127.0.0.1:port/devtools/browser/...), waiting up to `timeoutMs`.
    bool Open(const QUrl& url, int timeoutMs, QString& problem);

    void Send(const QByteArray& message) override;
    bool IsOpen() const override;

private:
    QWebSocket socket_;
};

} // namespace qv
