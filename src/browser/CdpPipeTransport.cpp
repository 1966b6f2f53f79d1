/*
 * Frames protocol messages for a child browser's pipe. Send ends each message with a NUL byte.
 * Drain splits the bytes read on NUL and signals each whole message, keeping any partial tail in
 * buffer_ until the rest arrives. Drain runs both on readyRead and on Poll, so a waiting Call can
 * pull answers without an event turn.
 */
#include "browser/CdpPipeTransport.h"

namespace qv {

CdpPipeTransport::CdpPipeTransport(std::unique_ptr<PipedProcess> process)
    : process_(std::move(process)) {
    connect(process_.get(), &PipedProcess::readyRead, this, &CdpPipeTransport::Drain);
    connect(process_.get(), &PipedProcess::closed, this, &CdpPipeTransport::closed);
}

CdpPipeTransport::~CdpPipeTransport() = default;

void CdpPipeTransport::Send(const QByteArray& message) {
    QByteArray framed = message;
    framed.append('\0');
    process_->Write(framed);
}

bool CdpPipeTransport::IsOpen() const {
    return process_->IsOpen();
}

void CdpPipeTransport::Poll() {
    Drain();
}

qint64 CdpPipeTransport::ProcessId() const {
    return process_->ProcessId();
}

// Example: buffer "{a}\0{b" signals "{a}" and keeps "{b". Two NULs in a row signal an empty
// message.
void CdpPipeTransport::Drain() {
    buffer_.append(process_->ReadAll());
    qsizetype start = 0;
    for (;;) {
        const qsizetype end = buffer_.indexOf('\0', start);
        if (end < 0) {
            break;
        }
        const QByteArray message = buffer_.mid(start, end - start);
        start = end + 1;
        emit messageReceived(message);
    }
    buffer_.remove(0, start);
}

} // namespace qv
