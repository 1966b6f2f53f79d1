#include "platform/PipedProcess.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

namespace qv {

namespace {

void CloseFd(int& fd) {
    if (fd >= 0) {
        ::close(fd);
        fd = -1;
    }
}

} // namespace

PipedProcess::PipedProcess() = default;

PipedProcess::~PipedProcess() {
    Stop(500);
}

bool PipedProcess::Start(const QString& program, const QStringList& arguments, QString& problem) {
    int toChild[2] = {-1, -1};
    int fromChild[2] = {-1, -1};
    // Close-on-exec everywhere: only the copies made at 3 and 4 reach the child, and no other
    // child started meanwhile inherits our ends.
    if (::pipe2(toChild, O_CLOEXEC) != 0 || ::pipe2(fromChild, O_CLOEXEC) != 0) {
        problem = QStringLiteral("Could not create the pipes to the program: %1")
                      .arg(QString::fromLocal8Bit(strerror(errno)));
        CloseFd(toChild[0]);
        CloseFd(toChild[1]);
        return false;
    }
    const int childRead = toChild[0];
    const int childWrite = fromChild[1];
    process_.setProgram(program);
    process_.setArguments(arguments);
    process_.setStandardInputFile(QProcess::nullDevice());
    process_.setStandardOutputFile(QProcess::nullDevice());
    process_.setStandardErrorFile(QProcess::nullDevice());
    // Runs in the child between fork and exec: only async-signal-safe calls.
    process_.setChildProcessModifier([childRead, childWrite] {
        // Move the ends out of the way first so that dup2 onto 3 cannot clobber the other one.
        const int r = ::fcntl(childRead, F_DUPFD, 10);
        const int w = ::fcntl(childWrite, F_DUPFD, 10);
        if (r < 0 || w < 0 || ::dup2(r, 3) < 0 || ::dup2(w, 4) < 0) {
            ::_exit(127);
        }
        ::close(r);
        ::close(w);
    });
    process_.start();
    const bool started = process_.waitForStarted(10000);
    ::close(childRead);
    ::close(childWrite);
    if (!started) {
        problem = process_.errorString();
        ::close(toChild[1]);
        ::close(fromChild[0]);
        return false;
    }
    writeFd_ = toChild[1];
    readFd_ = fromChild[0];
    ::fcntl(writeFd_, F_SETFL, ::fcntl(writeFd_, F_GETFL) | O_NONBLOCK);
    ::fcntl(readFd_, F_SETFL, ::fcntl(readFd_, F_GETFL) | O_NONBLOCK);
    readNotifier_ = std::make_unique<QSocketNotifier>(readFd_, QSocketNotifier::Read);
    connect(readNotifier_.get(), &QSocketNotifier::activated, this, &PipedProcess::OnReadable);
    writeNotifier_ = std::make_unique<QSocketNotifier>(writeFd_, QSocketNotifier::Write);
    writeNotifier_->setEnabled(false);
    connect(writeNotifier_.get(), &QSocketNotifier::activated, this, &PipedProcess::OnWritable);
    return true;
}

void PipedProcess::Write(const QByteArray& bytes) {
    if (writeFd_ < 0) {
        return;
    }
    outgoing_.append(bytes);
    OnWritable();
}

QByteArray PipedProcess::ReadAll() {
    // Drain what is there now, so that a caller waiting for an answer need not wait for the
    // notifier's next turn of the event loop.
    OnReadable();
    return std::exchange(incoming_, {});
}

qint64 PipedProcess::ProcessId() const {
    return process_.processId();
}

void PipedProcess::Stop(int graceMs) {
    ClosePipes();
    if (process_.state() != QProcess::NotRunning) {
        process_.terminate();
        if (!process_.waitForFinished(graceMs)) {
            process_.kill();
            process_.waitForFinished(graceMs);
        }
    }
}

void PipedProcess::OnReadable() {
    if (readFd_ < 0) {
        return;
    }
    bool gotData = false;
    bool ended = false;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(readFd_, buffer, sizeof buffer);
        if (n > 0) {
            incoming_.append(buffer, n);
            gotData = true;
            continue;
        }
        if (n < 0 && errno == EINTR) {
            continue;
        }
        ended = n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
        break;
    }
    if (ended) {
        ClosePipes();
    }
    if (gotData) {
        emit readyRead();
    }
    if (ended) {
        emit closed();
    }
}

void PipedProcess::OnWritable() {
    while (writeFd_ >= 0 && !outgoing_.isEmpty()) {
        const ssize_t n = ::write(writeFd_, outgoing_.constData(), outgoing_.size());
        if (n > 0) {
            outgoing_.remove(0, n);
            continue;
        }
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            break;
        }
        // The child's end is gone; reading will report the close.
        outgoing_.clear();
        break;
    }
    if (writeNotifier_) {
        writeNotifier_->setEnabled(!outgoing_.isEmpty());
    }
}

void PipedProcess::ClosePipes() {
    readNotifier_.reset();
    writeNotifier_.reset();
    CloseFd(readFd_);
    CloseFd(writeFd_);
    outgoing_.clear();
}

} // namespace qv
