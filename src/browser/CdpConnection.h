#pragma once

#include "browser/CdpTransport.h"

#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QSet>
#include <QString>
#include <functional>
#include <memory>

namespace qv {

// The answer to one protocol call.
struct CdpReply {
    enum class Status { Ok, Error, TimedOut, Stopped, Closed };
    Status status = Status::Closed;
    QJsonObject result;
    QString error; // the browser's error message, or why no answer came

    bool ok() const { return status == Status::Ok; }
};

// Calls and events of the DevTools protocol over one transport. A call waits for its answer
// while the event loop runs (so Esc, timers and other answers are handled meanwhile), and gives
// up when its time-out passes, a stop is requested or the browser goes away.
class CdpConnection : public QObject {
    Q_OBJECT

public:
    explicit CdpConnection(std::unique_ptr<CdpTransport> transport);
    ~CdpConnection() override;

    // `target` is the attached target's id of flat mode ("sessionId"); empty for the browser.
    CdpReply Call(const QString& method, const QJsonObject& params = {}, const QString& target = {},
                  int timeoutMs = -1);
    // Sends a call without waiting for its answer.
    void Post(const QString& method, const QJsonObject& params = {}, const QString& target = {});

    bool IsOpen() const;
    CdpTransport& transport() { return *transport_; }

    // The time-out of calls that give none.
    void SetDefaultTimeout(int ms) { defaultTimeoutMs_ = ms; }
    int defaultTimeout() const { return defaultTimeoutMs_; }
    // Asked while a call waits: true ends the wait with Status::Stopped.
    void SetStopCheck(std::function<bool()> stop) { stop_ = std::move(stop); }

signals:
    // An event: its method, parameters and the attached target it came from (empty: the
    // browser).
    void eventReceived(const QString& method, const QJsonObject& params, const QString& target);
    void closed();

private:
    int Send(const QString& method, const QJsonObject& params, const QString& target);
    void OnMessage(const QByteArray& message);

    std::unique_ptr<CdpTransport> transport_;
    int nextId_ = 1;
    QHash<int, CdpReply> answers_;
    QSet<int> waiting_; // the calls whose answers are kept
    int defaultTimeoutMs_ = 10000;
    std::function<bool()> stop_;
};

} // namespace qv
