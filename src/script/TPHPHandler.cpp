#include "script/TPHPHandler.h"

#include <cerrno>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace qv {

namespace {

constexpr qsizetype kChunkBytes = 64 * 1024;
// How much the reader keeps ahead of the dispatcher before it waits for it.
constexpr qsizetype kMaxQueuedBytes = qsizetype(8) << 20;
constexpr size_t kMaxQueuedMessages = 4096;
// How much of an unfinished message is kept to be shown.
constexpr qsizetype kUnfinishedShown = 256;

} // namespace

TPHPHandler::TPHPHandler(int readPipe, std::function<void()> notify)
    : ReadPipe(readPipe), wakeFd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)),
      notify_(std::move(notify)) {}

TPHPHandler::~TPHPHandler() {
    Shutdown();
    if (ReadPipe >= 0) {
        ::close(ReadPipe);
    }
    if (wakeFd_ >= 0) {
        ::close(wakeFd_);
    }
}

void TPHPHandler::Shutdown() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    room_.notify_all();
    if (wakeFd_ >= 0) {
        const quint64 one = 1;
        [[maybe_unused]] const ssize_t written = ::write(wakeFd_, &one, sizeof one);
    }
    wait();
}

std::optional<ScriptMessageSplitter::Piece> TPHPHandler::Take() {
    std::optional<ScriptMessageSplitter::Piece> piece;
    {
        const std::lock_guard lock(mutex_);
        if (queue_.empty()) {
            return piece;
        }
        piece = std::move(queue_.front());
        queue_.pop_front();
        queuedBytes_ -= piece->bytes.size();
    }
    room_.notify_one();
    return piece;
}

bool TPHPHandler::Finished() const {
    const std::lock_guard lock(mutex_);
    return eof_ && queue_.empty();
}

QByteArray TPHPHandler::Unfinished() const {
    const std::lock_guard lock(mutex_);
    return unfinished_;
}

bool TPHPHandler::WaitForEnd(int ms) {
    std::unique_lock lock(mutex_);
    return ended_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return eof_; });
}

bool TPHPHandler::ReadChunk(QList<ScriptMessageSplitter::Piece>& out) {
    char buffer[kChunkBytes];
    for (;;) {
        pollfd fds[2] = {{ReadPipe, POLLIN, 0}, {wakeFd_, POLLIN, 0}};
        const int ready = ::poll(fds, wakeFd_ >= 0 ? 2 : 1, -1);
        if (ready < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        if (fds[1].revents != 0) {
            return false;
        }
        const ssize_t n = ::read(ReadPipe, buffer, sizeof buffer);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        splitter_.Feed(QByteArrayView(buffer, n), out);
        const QByteArray unfinished = splitter_.Unfinished(kUnfinishedShown);
        const std::lock_guard lock(mutex_);
        unfinished_ = unfinished;
        return true;
    }
}

void TPHPHandler::run() {
    QList<ScriptMessageSplitter::Piece> pieces;
    for (;;) {
        pieces.clear();
        const bool more = ReadChunk(pieces);
        bool wasEmpty = false;
        {
            std::unique_lock lock(mutex_);
            wasEmpty = queue_.empty();
            for (ScriptMessageSplitter::Piece& piece : pieces) {
                queuedBytes_ += piece.bytes.size();
                queue_.push_back(std::move(piece));
            }
            if (!more) {
                eof_ = true;
            }
        }
        if ((wasEmpty && !pieces.isEmpty()) || !more) {
            notify_();
        }
        if (!more) {
            ended_.notify_all();
            return;
        }
        std::unique_lock lock(mutex_);
        room_.wait(lock, [this] {
            return stopping_ || queue_.empty() ||
                   (queuedBytes_ < kMaxQueuedBytes && queue_.size() < kMaxQueuedMessages);
        });
        if (stopping_) {
            eof_ = true;
            lock.unlock();
            ended_.notify_all();
            return;
        }
    }
}

} // namespace qv
