#pragma once

#include <QByteArray>
#include <QObject>
#include <QProcess>
#include <QSocketNotifier>
#include <QStringList>
#include <memory>

namespace qv {

// A child process that talks over two extra pipes: the child reads descriptor 3 and writes
// descriptor 4 (the convention of browsers' --remote-debugging-pipe). Its standard streams are
// discarded. Writes never block: what the pipe does not take at once is queued.
class PipedProcess : public QObject {
    Q_OBJECT

public:
    PipedProcess();
    ~PipedProcess() override;
    PipedProcess(const PipedProcess&) = delete;
    PipedProcess& operator=(const PipedProcess&) = delete;

    // Starts `program` with `arguments`; false with `problem` when it could not be started.
    bool Start(const QString& program, const QStringList& arguments, QString& problem);

    void Write(const QByteArray& bytes);
    // What arrived from the child since the last call.
    QByteArray ReadAll();

    bool IsOpen() const { return readFd_ >= 0; }
    qint64 ProcessId() const;
    // Ends the child (terminate, then kill after a short grace) and closes the pipes.
    void Stop(int graceMs = 2000);

signals:
    void readyRead();
    // The child closed its end (it ended or crashed).
    void closed();

private:
    void OnReadable();
    void OnWritable();
    void ClosePipes();

    QProcess process_;
    int readFd_ = -1;  // our end of the child's descriptor 4
    int writeFd_ = -1; // our end of the child's descriptor 3
    std::unique_ptr<QSocketNotifier> readNotifier_;
    std::unique_ptr<QSocketNotifier> writeNotifier_;
    QByteArray incoming_;
    QByteArray outgoing_;
};

} // namespace qv
