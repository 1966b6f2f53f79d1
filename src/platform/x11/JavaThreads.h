#pragma once

#include <QList>
#include <QString>
#include <optional>

namespace qv::x11 {

// The threads of a Java program that handle its window input, read from /proc: the toolkit
// thread that reads the display's events ("AWT-XAWT"), the event dispatch threads
// ("AWT-EventQueue-<n>"), and the virtual machine's own threads that can halt them. A program
// whose threads all wait has handled everything delivered to it.
class JavaThreads {
public:
    // The toolkit thread, which reads the display's events and turns key presses into
    // characters: how often it has gone to sleep so far, whether it sleeps now, whether in a poll
    // of its connection, and whether that poll is its wait for new events (of the connection and
    // its wake-up pipe: it goes there only once it has handled every event it was sent) rather
    // than a wait for the reply to a request of its own (the connection alone). Unknown where the
    // kernel does not tell (no symbol names, another user's process, a restricted ptrace).
    struct Toolkit {
        quint64 sleeps = 0;
        bool sleeping = false;
        std::optional<bool> polls;
        std::optional<bool> waitsForEvents;
    };

    std::optional<Toolkit> ToolkitOf(qint64 pid);

    // Whether every input thread of process `pid` waits; nothing when it has none that can be
    // read (not a Java program, another user's, no /proc).
    std::optional<bool> Idle(qint64 pid);

private:
    // Finds the input threads of `pid` anew.
    void Scan(qint64 pid);

    qint64 pid_ = 0;
    QList<QString> statPaths_;
    // The task folder of the toolkit thread of `pid_`, empty when it has none.
    QString toolkitTask_;
};

} // namespace qv::x11
