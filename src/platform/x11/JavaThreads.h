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
    // Whether every input thread of process `pid` waits; nothing when it has none that can be
    // read (not a Java program, another user's, no /proc).
    std::optional<bool> Idle(qint64 pid);

private:
    // Finds the input threads of `pid` anew.
    void Scan(qint64 pid);

    qint64 pid_ = 0;
    QList<QString> statPaths_;
};

} // namespace qv::x11
