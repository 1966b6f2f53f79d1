#pragma once

#include "core/AppPaths.h"

#include <QDateTime>
#include <QFile>
#include <QString>
#include <memory>

namespace qv {

// The run's diagnostic log, quorvane.log. The file is created, replacing the previous run's, on
// the first line written, so a run that logs nothing leaves the old log alone; it stays open
// until the log is destroyed.
class DebugLog {
public:
    explicit DebugLog(AppPaths paths);
    ~DebugLog();
    DebugLog(const DebugLog&) = delete;
    DebugLog& operator=(const DebugLog&) = delete;

    // Appends one line stamped with the current local time.
    void write(const QString& message);
    void write(const QString& message, const QDateTime& when);

    // The log file's path; empty before the first line.
    QString path() const;

    // "7/3/2021 14:5:7.47: message" + CR LF: day/month/year hour:minute:second.millisecond, every
    // number without leading zeros.
    static QString formatLine(const QDateTime& when, const QString& message);

    // The folder for the log: <local application data>/Quorvane, created; the program folder when
    // that cannot be had.
    static QString logFolder(const AppPaths& paths);

private:
    bool open();

    AppPaths paths_;
    std::unique_ptr<QFile> file_;
    bool openFailed_ = false;
};

} // namespace qv
