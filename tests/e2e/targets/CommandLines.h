#pragma once

// The programs the end-to-end tests drive read their commands from standard input, one a line;
// the program ends when the input closes.
#include <QByteArray>
#include <QCoreApplication>
#include <QSocketNotifier>
#include <functional>
#include <memory>
#include <unistd.h>

namespace qv::test {

// Calls `command` with each line of standard input, trimmed, as it arrives.
inline std::unique_ptr<QSocketNotifier>
ReadCommandLines(std::function<void(const QByteArray& line)> command) {
    auto input = std::make_unique<QSocketNotifier>(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(input.get(), &QSocketNotifier::activated,
                     [command = std::move(command), pending = QByteArray()]() mutable {
                         char buffer[4096];
                         const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
                         if (n <= 0) {
                             QCoreApplication::quit();
                             return;
                         }
                         pending.append(buffer, n);
                         qsizetype eol;
                         while ((eol = pending.indexOf('\n')) >= 0) {
                             const QByteArray line = pending.left(eol).trimmed();
                             pending.remove(0, eol + 1);
                             command(line);
                         }
                     });
    return input;
}

} // namespace qv::test
