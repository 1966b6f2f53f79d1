#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <functional>

namespace qv {

class SheetModel;

// Where the writer puts the lines of a load file: a list of lines, or the bytes of the file
// straight away (the data rows of a big sheet then never become strings of their own).
class LineSink {
public:
    virtual ~LineSink() = default;
    virtual void line(const QString& text) = 0;
    // Row `row` of `sheet`: cells 1 to `lastCol` escaped and joined by tabs.
    virtual void dataRow(const SheetModel& sheet, int row, int lastCol) = 0;

    LineSink& operator<<(const QString& text) {
        line(text);
        return *this;
    }
    LineSink& operator<<(const QStringList& texts) {
        for (const QString& text : texts) {
            line(text);
        }
        return *this;
    }
};

class StringListSink final : public LineSink {
public:
    void line(const QString& text) override { lines.append(text); }
    void dataRow(const SheetModel& sheet, int row, int lastCol) override;
    QStringList lines;
};

// UTF-8, every line followed by CR LF. Writes through a raw cursor into a buffer: in memory it
// grows by doubling, since the data rows of a big sheet are millions of cells; given an output,
// the buffer stays one chunk long (longer only for a cell that needs more) and each full chunk is
// handed on as it is made, so a big file never sits in memory whole.
class Utf8Sink final : public LineSink {
public:
    // Takes a chunk of the bytes in order; false when it could not be written.
    using Output = std::function<bool(QByteArrayView chunk)>;
    static constexpr qsizetype kChunkSize = 256 * 1024;

    explicit Utf8Sink(QByteArrayView prefix = {}, qsizetype expectedSize = 0);
    Utf8Sink(QByteArrayView prefix, Output output, qsizetype chunkSize = kChunkSize);
    void line(const QString& text) override;
    void dataRow(const SheetModel& sheet, int row, int lastCol) override;
    // The bytes written so far; the sink is spent afterwards.
    QByteArray take();
    // Hands the last bytes to the output. False when the output failed at any time (later
    // chunks are then dropped).
    bool finish();

private:
    // Room for at least `most` more bytes; the cursor where they go.
    char* reserve(qsizetype most) {
        return used_ + most <= buffer_.size() ? buffer_.data() + used_ : makeRoom(most);
    }
    char* makeRoom(qsizetype most);
    void start(QByteArrayView prefix, qsizetype room);
    void append(QStringView text, bool escape);

    QByteArray buffer_;
    qsizetype used_ = 0;
    Output output_;
    bool failed_ = false;
};

// Titles of columns 1.., joined by tabs.
QString WriteTitlesLine(const SheetModel& sheet);
// Part i of the line (split at tabs, quote-aware) becomes the title of column i.
void ApplyTitlesLine(SheetModel& sheet, const QString& line);

// One entry per column joined by the character 30: Name, ID, Type, Tag, Link, Number joined by
// the character 31, or six empty fields for a column without a browser field. Line breaks and
// tabs in the texts are written as in cells ("%CR%", "%LF%", "%TB%"), the characters 30 and 31
// as "%RS%" and "%US%", the percent sign as "%PC%", and a text that begins with a double quote
// is quoted.
QString WriteBrowserFieldLine(const SheetModel& sheet);
// Puts a browser field on each column whose entry has a non-empty one of its first five fields.
// False when an entry has fewer than five fields (the file is damaged).
bool ApplyBrowserFieldLine(SheetModel& sheet, const QString& line);

// (The validation rules line is grid/ValidationRulesText.h.)

// Rows 1 to LastRow, cells 1 to LastCol escaped and joined by tabs.
void WriteDataLines(const SheetModel& sheet, LineSink& lines);

// "ColumnWidth<c>=<w>" for columns whose width is not the default, "Comment<c>,<r>=<text>" for
// commented cells (collected row by row and written in reverse), "RowHeight<r>=<h>" for rows
// whose height is not the default.
void WriteFormatLines(const SheetModel& sheet, LineSink& lines);
// Applies one such line; other lines are ignored. False when a column or row number or a size
// is not a number.
bool ApplyFormatLine(SheetModel& sheet, const QString& line);

} // namespace qv
