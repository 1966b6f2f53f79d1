#include "platform/x11/JavaThreads.h"

#include <QDir>
#include <QFile>

namespace qv::x11 {

namespace {

// The threads that handle input, and those that stop them: while the virtual machine collects
// garbage or runs another operation that halts every thread, the input threads look as if they
// waited.
bool IsInputThread(const QByteArray& name) {
    return name.startsWith("AWT-EventQueue") || name == "AWT-XAWT" || name == "VM Thread" ||
           name.startsWith("GC Thread");
}

// The state letter of a /proc stat line: the field after the name in parentheses, which may
// itself hold blanks and parentheses.
std::optional<char> StateOf(const QString& statPath) {
    QFile stat(statPath);
    if (!stat.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    const QByteArray line = stat.read(512);
    const qsizetype close = line.lastIndexOf(')');
    if (close < 0 || close + 2 >= line.size()) {
        return std::nullopt;
    }
    return line[close + 2];
}

} // namespace

void JavaThreads::Scan(qint64 pid) {
    pid_ = pid;
    statPaths_.clear();
    toolkitTask_.clear();
    const QString tasks = QStringLiteral("/proc/%1/task").arg(pid);
    for (const QString& tid : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks + u'/' + tid + QStringLiteral("/comm"));
        const QByteArray name = comm.open(QIODevice::ReadOnly) ? comm.readAll().trimmed() : "";
        if (IsInputThread(name)) {
            statPaths_.append(tasks + u'/' + tid + QStringLiteral("/stat"));
        }
        if (name == "AWT-XAWT") {
            toolkitTask_ = tasks + u'/' + tid;
        }
    }
}

std::optional<bool> JavaThreads::Idle(qint64 pid) {
    if (pid <= 0) {
        return std::nullopt;
    }
    // Event dispatch threads come and go (an idle program ends its own and starts a new one
    // with the next event): a thread that can no longer be read sends us looking again.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (pid != pid_ || attempt > 0) {
            Scan(pid);
        }
        bool readable = !statPaths_.isEmpty();
        bool idle = true;
        for (const QString& path : statPaths_) {
            const std::optional<char> state = StateOf(path);
            if (!state || *state == 'Z' || *state == 'X') {
                readable = false;
                break;
            }
            // Running, or waiting on the disk: at work. Asleep or stopped: waiting.
            idle = idle && *state != 'R' && *state != 'D';
        }
        if (readable) {
            return idle;
        }
    }
    return std::nullopt;
}

std::optional<JavaThreads::Toolkit> JavaThreads::ToolkitOf(qint64 pid) {
    if (pid <= 0) {
        return std::nullopt;
    }
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (pid != pid_ || attempt > 0) {
            Scan(pid);
        }
        if (toolkitTask_.isEmpty()) {
            continue;
        }
        QFile status(toolkitTask_ + QStringLiteral("/status"));
        const std::optional<char> state = StateOf(toolkitTask_ + QStringLiteral("/stat"));
        if (!state || !status.open(QIODevice::ReadOnly)) {
            continue;
        }
        Toolkit toolkit;
        bool counted = false;
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("voluntary_ctxt_switches:")) {
                toolkit.sleeps = line.mid(line.indexOf(':') + 1).trimmed().toULongLong(&counted);
            }
        }
        if (!counted) {
            continue;
        }
        toolkit.sleeping = *state == 'S';
        // The kernel function it sleeps in; "0" where the kernel keeps it to itself.
        QFile wchan(toolkitTask_ + QStringLiteral("/wchan"));
        if (toolkit.sleeping && wchan.open(QIODevice::ReadOnly)) {
            const QByteArray where = wchan.readAll().trimmed();
            if (!where.isEmpty() && where != "0") {
                toolkit.polls = where.contains("poll") || where.contains("select");
            }
        }
        // The system call it sleeps in: its number, then its arguments; a poll's second is the
        // number of descriptors.
        QFile syscall(toolkitTask_ + QStringLiteral("/syscall"));
        if (toolkit.polls == true && syscall.open(QIODevice::ReadOnly)) {
            const QList<QByteArray> fields = syscall.readAll().trimmed().split(' ');
            bool read = false;
            const qulonglong descriptors = fields.value(2).toULongLong(&read, 16);
            if (fields.size() > 2 && fields[0] != "running" && read) {
                toolkit.waitsForEvents = descriptors >= 2;
            }
        }
        return toolkit;
    }
    return std::nullopt;
}

} // namespace qv::x11
