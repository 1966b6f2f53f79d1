#pragma once

#include <QFile>
#include <QString>
#include <functional>

class QDateTime;

namespace qv {

// The row log of a load: one CSV line per row that went out whole, stopped or failed, so that
// afterwards it is known which rows went in. Lines are added to an existing log (a continued
// load logs beside the stopped one) and each is flushed at once: a killed run leaves a true log.
class RowLog {
public:
    enum class Result { Sent, Stopped, Error };

    // The log at `path`, not yet opened; `now` gives the time of each line (the wall clock when
    // empty).
    explicit RowLog(const QString& path, std::function<QDateTime()> now = {});

    // Opens the log, creating it with its header line when it is new or empty; false with
    // `error` set when the file cannot be written. Nothing touches the file before.
    bool Open(QString* error);
    bool isOpen() const { return file_.isOpen(); }

    // One line: the sheet (0 header, 1 main, 2 footer), its row, the result, the time and, for a
    // stop or an error, the message. False when the line could not be written.
    bool Write(int sheet, int row, Result result, const QString& message = {});

    QString path() const { return file_.fileName(); }
    QString errorString() const { return file_.errorString(); }

    // The log beside a load file: "orders.qvn" logs to "orders.rows.csv".
    static QString PathBeside(const QString& loadFile);

    static const char* const kHeaderLine;

private:
    QFile file_;
    std::function<QDateTime()> now_;
};

} // namespace qv
