/*
 * Carries protocol messages over a WebSocket. Text and binary frames alike are signalled as bytes
 * (text as UTF-8), and a disconnect is signalled as closed. Open blocks in a local event loop
 * until the socket connects, fails or the time-out passes; Send always sends text frames.
 */
#include "browser/CdpSocketTransport.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

namespace qv {

CdpSocketTransport::CdpSocketTransport() {
    // Large pages (a page's source, a huge DOM's answer) come as one message.
    socket_.setMaxAllowedIncomingMessageSize(512 * 1024 * 1024);
    connect(&socket_, &QWebSocket::textMessageReceived, this,
            [this](const QString& text) { emit messageReceived(text.toUtf8()); });
    connect(&socket_, &QWebSocket::binaryMessageReceived, this,
            &CdpSocketTransport::messageReceived);
    connect(&socket_, &QWebSocket::disconnected, this, &CdpSocketTransport::closed);
}

// The local loop quits on whichever comes first: connected, disconnected or the timer. Both socket
// connections are dropped afterwards so that later connects and disconnects do not reach the
// finished loop.
bool CdpSocketTransport::Open(const QUrl& url, int timeoutMs, QString& problem) {
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    const auto opened = connect(&socket_, &QWebSocket::connected, &loop, &QEventLoop::quit);
    const auto failed = connect(&socket_, &QWebSocket::disconnected, &loop, &QEventLoop::quit);
    timer.start(timeoutMs);
    socket_.open(url);
    // The open may already be done here; then the wait is skipped.
    if (socket_.state() != QAbstractSocket::ConnectedState) {
        loop.exec();
    }
    disconnect(opened);
    disconnect(failed);
    if (socket_.state() != QAbstractSocket::ConnectedState) {
        problem = QStringLiteral("Could not connect to the browser at %1: %2")
                      .arg(url.toString(), socket_.errorString());
        // Abort resets the socket after a failed or timed-out attempt, so it does not keep
        // connecting in the background.
        socket_.abort();
        return false;
    }
    return true;
}

void CdpSocketTransport::Send(const QByteArray& message) {
    socket_.sendTextMessage(QString::fromUtf8(message));
}

bool CdpSocketTransport::IsOpen() const {
    return socket_.state() == QAbstractSocket::ConnectedState;
}

} // namespace qv
