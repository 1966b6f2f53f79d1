/*
 * Runs protocol calls and events over one transport. Send stamps every outgoing message with a
 * fresh id, and Call spins the event loop until OnMessage files an answer under that id in
 * answers_, or until the connection closes, a stop is asked for or the time-out passes. waiting_
 * decides which answers are kept: only ids of calls still waiting. Messages with a method and no
 * id are passed on as events with their session.
 */
#include "browser/CdpConnection.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QScopeGuard>
#include <QTimer>

namespace qv {

CdpConnection::CdpConnection(std::unique_ptr<CdpTransport> transport)
    : transport_(std::move(transport)) {
    // Every message the transport hands over, from its signal or from Poll, goes through
    // OnMessage.
    connect(transport_.get(), &CdpTransport::messageReceived, this, &CdpConnection::OnMessage);
    connect(transport_.get(), &CdpTransport::closed, this, &CdpConnection::closed);
}

CdpConnection::~CdpConnection() = default;

bool CdpConnection::IsOpen() const {
    return transport_->IsOpen();
}

// Ids start at 1 and only grow. Empty params and an empty target are left out of the message
// entirely.
int CdpConnection::Send(const QString& method, const QJsonObject& params, const QString& target) {
    const int id = nextId_++;
    QJsonObject message{{QStringLiteral("id"), id}, {QStringLiteral("method"), method}};
    if (!params.isEmpty()) {
        message.insert(QStringLiteral("params"), params);
    }
    if (!target.isEmpty()) {
        message.insert(QStringLiteral("sessionId"), target);
    }
    transport_->Send(QJsonDocument(message).toJson(QJsonDocument::Compact));
    return id;
}

void CdpConnection::Post(const QString& method, const QJsonObject& params, const QString& target) {
    // While closed, nothing is sent and no error is given.
    if (IsOpen()) {
        // An id that no call waits for: its answer is dropped when it comes.
        Send(method, params, target);
    }
}

CdpReply CdpConnection::Call(const QString& method, const QJsonObject& params,
                             const QString& target, int timeoutMs) {
    CdpReply reply;
    if (!IsOpen()) {
        reply.error = QStringLiteral("The browser is not connected.");
        return reply;
    }
    const int id = Send(method, params, target);
    // The id is registered before any poll or event turn, so an answer that arrives during the
    // loop below is kept.
    waiting_.insert(id);
    // Runs on every exit. A call that timed out or stopped drops its id, so a late answer to it is
    // discarded by OnMessage rather than left in answers_.
    const auto forget = qScopeGuard([this, id] {
        waiting_.remove(id);
        answers_.remove(id);
    });
    // Any negative time-out means the default. For example, -1 with the default of 10000 waits
    // 10000 ms, while 0 gives up after the first poll that finds no answer.
    const int limit = timeoutMs < 0 ? defaultTimeoutMs_ : timeoutMs;
    QElapsedTimer elapsed;
    elapsed.start();
    // Wakes the wait below now and then, so the time-out and the stop check are seen even when
    // nothing else happens.
    QTimer wake;
    wake.start(10);
    for (;;) {
        transport_->Poll();
        // The answer is checked first, so an answer that arrived just as the connection closed or
        // time ran out is still returned.
        if (auto it = answers_.find(id); it != answers_.end()) {
            reply = std::move(*it);
            answers_.erase(it);
            return reply;
        }
        if (!IsOpen()) {
            reply.status = CdpReply::Status::Closed;
            reply.error = QStringLiteral("The browser closed the connection.");
            return reply;
        }
        if (stop_ && stop_()) {
            reply.status = CdpReply::Status::Stopped;
            reply.error = QStringLiteral("Stopped.");
            return reply;
        }
        if (elapsed.elapsed() >= limit) {
            reply.status = CdpReply::Status::TimedOut;
            reply.error = QStringLiteral("The browser did not answer %1 within %2 ms.")
                              .arg(method)
                              .arg(limit);
            return reply;
        }
        // Blocks until some event comes; the 10 ms wake timer bounds that sleep. Handlers run
        // here, so other code may act while this call waits.
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
}

void CdpConnection::OnMessage(const QByteArray& message) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(message, &error);
    // Unparsable text and non-object JSON are dropped.
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        return; // not ours to understand; the call waiting for it times out
    }
    const QJsonObject object = document.object();
    const QString target = object.value(QStringLiteral("sessionId")).toString();
    // A numeric id marks an answer. An "error" object makes it Error with the browser's message;
    // otherwise it is Ok, and a missing result becomes an empty object.
    if (const QJsonValue id = object.value(QStringLiteral("id")); id.isDouble()) {
        CdpReply reply;
        if (const QJsonValue failure = object.value(QStringLiteral("error")); failure.isObject()) {
            reply.status = CdpReply::Status::Error;
            reply.error = failure.toObject().value(QStringLiteral("message")).toString();
        } else {
            reply.status = CdpReply::Status::Ok;
            reply.result = object.value(QStringLiteral("result")).toObject();
        }
        const int key = id.toInt();
        if (waiting_.contains(key)) {
            answers_.insert(key, std::move(reply));
        }
        return;
    }
    // Anything with neither an id nor a method is ignored.
    const QString method = object.value(QStringLiteral("method")).toString();
    if (!method.isEmpty()) {
        emit eventReceived(method, object.value(QStringLiteral("params")).toObject(), target);
    }
}

} // namespace qv
