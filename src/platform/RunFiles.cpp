#include "platform/RunFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace qv {

namespace {

QRegularExpression RunFileName(const QString& stem, const QString& suffix) {
    return QRegularExpression(QRegularExpression::escape(stem) + QStringLiteral("-(\\d+)-\\w+\\.") +
                              QRegularExpression::escape(suffix));
}

bool ProcessAlive(qint64 pid) {
    // EPERM: it runs, as another user.
    return pid > 0 && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM);
}

} // namespace

std::optional<QString> RunFiles::Create(const QString& folder, const QString& stem,
                                        const QString& suffix, QString* problem) {
    QDir().mkpath(folder);
    for (int attempt = 0; attempt < 16; ++attempt) {
        const QString path = QDir(folder).filePath(
            QStringLiteral("%1-%2-%3.%4")
                .arg(stem)
                .arg(QCoreApplication::applicationPid())
                .arg(QRandomGenerator::system()->generate(), 8, 16, QChar(u'0'))
                .arg(suffix));
        const int fd = ::open(QFile::encodeName(path).constData(),
                              O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::close(fd);
            return path;
        }
        if (errno != EEXIST) {
            if (problem != nullptr) {
                *problem = QString::fromLocal8Bit(::strerror(errno));
            }
            return std::nullopt;
        }
    }
    if (problem != nullptr) {
        *problem = QStringLiteral("no free file name");
    }
    return std::nullopt;
}

void RunFiles::RemoveStale(const QString& folder, const QString& stem, const QString& suffix) {
    const QRegularExpression name(
        QRegularExpression::anchoredPattern(RunFileName(stem, suffix).pattern()));
    const QDir dir(folder);
    const QStringList candidates =
        dir.entryList({stem + QStringLiteral("-*.") + suffix}, QDir::Files | QDir::Hidden);
    for (const QString& file : candidates) {
        const QRegularExpressionMatch match = name.match(file);
        if (match.hasMatch() && !ProcessAlive(match.captured(1).toLongLong())) {
            QFile::remove(dir.filePath(file));
        }
    }
}

QString RunFiles::WithSharedName(const QString& text, const QString& stem, const QString& suffix) {
    QString shown = text;
    shown.replace(RunFileName(stem, suffix), stem + u'.' + suffix);
    return shown;
}

} // namespace qv
