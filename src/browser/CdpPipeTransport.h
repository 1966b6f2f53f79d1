#pragma once

#include "browser/CdpTransport.h"
#include "platform/PipedProcess.h"

#include <memory>

namespace qv {

// The DevTools protocol over --remote-debugging-pipe: the browser is our child, and messages are
// JSON texts each ended by a NUL byte.
class CdpPipeTransport : public CdpTransport {
    Q_OBJECT

public:
    explicit CdpPipeTransport(std::unique_ptr<PipedProcess> process);
    ~CdpPipeTransport() override;

    void Send(const QByteArray& message) override;
    bool IsOpen() const override;
    void Poll() override;

    qint64 ProcessId() const;
    PipedProcess& process() { return *process_; }

private:
    void Drain();

    std::unique_ptr<PipedProcess> process_;
    QByteArray buffer_;
};

} // namespace qv
