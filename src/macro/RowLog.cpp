#include "macro/RowLog.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

namespace qv {

namespace {

QString SheetWord(int sheet) {
    switch (sheet) {
    case 0:
        return QStringLiteral("header");
    case 2:
        return QStringLiteral("footer");
    default:
        return QStringLiteral("main");
    }
}

QString ResultWord(RowLog::Result result) {
    switch (result) {
    case RowLog::Result::Stopped:
        return QStringLiteral("stopped");
    case RowLog::Result::Error:
        return QStringLiteral("error");
    case RowLog::Result::Sent:
        break;
    }
    return QStringLiteral("sent");
}

// A field quoted when it holds a separator, a quote or a line break, as spreadsheets read it.
QString CsvField(const QString& text) {
    if (!text.contains(u',') && !text.contains(u'"') && !text.contains(u'\n') &&
        !text.contains(u'\r')) {
        return text;
    }
    QString quoted = text;
    quoted.replace(u'"', QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

} // namespace

const char* const RowLog::kHeaderLine = "sheet,row,result,time,message";

RowLog::RowLog(const QString& path, std::function<QDateTime()> now)
    : file_(path), now_(std::move(now)) {
    if (!now_) {
        now_ = [] {
            return QDateTime::currentDateTime();
        };
    }
}

bool RowLog::Open(QString* error) {
    const auto fail = [&] {
        if (error != nullptr) {
            *error = QStringLiteral("The row log %1 cannot be written: %2")
                         .arg(QFileInfo(file_.fileName()).absoluteFilePath(), file_.errorString());
        }
        file_.close();
        return false;
    };
    if (!file_.open(QIODevice::WriteOnly | QIODevice::Append)) {
        return fail();
    }
    // A new log starts with the byte order mark that tells spreadsheets it is UTF-8.
    if (file_.size() == 0) {
        const QByteArray header = QByteArray("\xEF\xBB\xBF") + kHeaderLine + "\r\n";
        if (file_.write(header) != header.size() || !file_.flush()) {
            return fail();
        }
    }
    return true;
}

bool RowLog::Write(int sheet, int row, Result result, const QString& message) {
    const QDateTime time = now_();
    const QString line = SheetWord(sheet) + u',' + QString::number(row) + u',' +
                         ResultWord(result) + u',' +
                         time.toOffsetFromUtc(time.offsetFromUtc()).toString(Qt::ISODateWithMs) +
                         u',' + CsvField(message) + QStringLiteral("\r\n");
    const QByteArray bytes = line.toUtf8();
    return file_.write(bytes) == bytes.size() && file_.flush();
}

QString RowLog::PathBeside(const QString& loadFile) {
    const QFileInfo info(loadFile);
    return info.dir().filePath(info.completeBaseName() + QStringLiteral(".rows.csv"));
}

} // namespace qv
