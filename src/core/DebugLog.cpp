/*
 * Writes the run's diagnostic lines to a file that the first write opens. Each line is stamped and
 * encoded in the system ANSI code page. A failed open is remembered, so later writes return at
 * once.
 */
#include "core/DebugLog.h"

#include "core/CodePage.h"

#include <QDir>
#include <QStandardPaths>

namespace qv {

DebugLog::DebugLog(AppPaths paths) : paths_(std::move(paths)) {}

DebugLog::~DebugLog() = default;

QString DebugLog::formatLine(const QDateTime& when, const QString& message) {
    const QDate d = when.date();
    const QTime t = when.time();
    return QStringLiteral("%1/%2/%3 %4:%5:%6.%7: %8\r\n")
        .arg(d.day())
        .arg(d.month())
        .arg(d.year())
        .arg(t.hour())
        .arg(t.minute())
        .arg(t.second())
        .arg(t.msec())
        .arg(message);
}

QString DebugLog::logFolder(const AppPaths& paths) {
    const QString root = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    // The data root is created first; when it or the Quorvane subfolder cannot be made, the
    // program folder is used.
    if (!root.isEmpty() && QDir().mkpath(root)) {
        const QString folder = root + QStringLiteral("/Quorvane");
        if (QDir().mkpath(folder)) {
            return folder + u'/';
        }
    }
    return paths.programFolder();
}

bool DebugLog::open() {
    if (file_) {
        return true;
    }
    // Without this flag every later write would try again to open the file.
    if (openFailed_) {
        return false;
    }
    auto file = std::make_unique<QFile>(logFolder(paths_) + QStringLiteral("quorvane.log"));
    // Truncate replaces the previous run's log; Unbuffered hands each line to the file at once
    // rather than holding it in a QFile buffer.
    if (!file->open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
        openFailed_ = true;
        return false;
    }
    file_ = std::move(file);
    return true;
}

void DebugLog::write(const QString& message) {
    write(message, QDateTime::currentDateTime());
}

void DebugLog::write(const QString& message, const QDateTime& when) {
    if (!open()) {
        return; // the log is optional; its absence changes nothing else
    }
    file_->write(EncodeCodePage(formatLine(when, message), CodePage::SystemAnsi));
}

QString DebugLog::path() const {
    return file_ ? file_->fileName() : QString();
}

} // namespace qv
