#pragma once

#include "script/ScriptMessageSplitter.h"

#include <QList>
#include <QThread>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

namespace qv {

// The reader thread of a running script: reads the script's standard output (`ReadPipe`) in
// chunks, cuts it into messages and queues them for the GUI thread, which takes them one by one
// and runs the dispatcher on each. It never touches the GUI's objects. When the GUI falls behind
// (a script flooding its output), the reader stops reading until the queue has room, so the
// script blocks on its writes instead of the program filling its memory.
class TPHPHandler : public QThread {
    Q_OBJECT

public:
    // `readPipe` is a descriptor the handler owns from now on (closed when it is destroyed).
    // `notify` is called on the reader thread whenever the queue turns from empty to not empty,
    // and once when the stream has ended.
    TPHPHandler(int readPipe, std::function<void()> notify);
    ~TPHPHandler() override;
    TPHPHandler(const TPHPHandler&) = delete;
    TPHPHandler& operator=(const TPHPHandler&) = delete;

    // The next message, when one is queued.
    std::optional<ScriptMessageSplitter::Piece> Take();
    // Whether the script's output has ended (end of file or a read error) and every message of
    // it has been taken.
    bool Finished() const;
    // Waits up to `ms` for the end of the script's output (it has exited, but a program it
    // started may still hold the pipe).
    bool WaitForEnd(int ms);

    // The first bytes of a message the script has begun and not ended (text it printed without
    // the protocol's end byte, which would otherwise never be seen).
    QByteArray Unfinished() const;

    // Ends the thread without waiting for the script: wakes it from its read and joins it.
    void Shutdown();

protected:
    void run() override;

private:
    bool ReadChunk(QList<ScriptMessageSplitter::Piece>& out);

    const int ReadPipe;
    int wakeFd_ = -1;
    std::function<void()> notify_;
    ScriptMessageSplitter splitter_;

    mutable std::mutex mutex_;
    std::condition_variable room_;
    std::condition_variable ended_;
    std::deque<ScriptMessageSplitter::Piece> queue_;
    qsizetype queuedBytes_ = 0;
    QByteArray unfinished_;
    bool eof_ = false;
    bool stopping_ = false;
};

} // namespace qv
