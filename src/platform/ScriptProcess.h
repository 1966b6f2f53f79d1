#pragma once

#include <QProcess>

namespace qv {

// A script interpreter run as a child: this program writes its standard input and reads its
// standard error through QProcess, while its standard output comes through a pipe of its own,
// read by a thread of the caller. It never outlives this program: it is ended when the program
// ends, however the program ends (a crash or a kill included).
class ScriptProcess final : public QProcess {
    Q_OBJECT

public:
    explicit ScriptProcess(QObject* parent = nullptr);
    ~ScriptProcess() override;
    ScriptProcess(const ScriptProcess&) = delete;
    ScriptProcess& operator=(const ScriptProcess&) = delete;

    // Starts the program set with setProgram() and the rest; false with `problem` when it did
    // not start.
    bool StartWithOutputPipe(QString& problem);
    // The read end of the child's standard output, handed to the caller, who closes it; -1
    // once taken or when nothing was started.
    int TakeOutputPipe();

private:
    int outputRead_ = -1;
};

} // namespace qv
