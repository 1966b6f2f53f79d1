#include "loadfile/SheetLines.h"

#include "browser/model/HTMLInfo.h"
#include "core/CellEscapes.h"
#include "core/TextHelpers.h"
#include "grid/SheetModel.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <utility>

using namespace Qt::StringLiterals;

namespace qv {

namespace {

constexpr QChar kRecordSeparator = QChar(0x1E);
constexpr QChar kUnitSeparator = QChar(0x1F);

std::optional<int> ToInt(QStringView text) {
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

// A field that begins with a double quote would be taken for a quoted field by the reader's
// splitter; written inside quotes it reads back as it was (tabs never occur inside a field, they
// are escaped).
QString QuoteLeadingQuote(const QString& text) {
    return text.startsWith(u'"') ? u'"' + text + u'"' : text;
}

} // namespace

QString WriteTitlesLine(const SheetModel& sheet) {
    QStringList titles;
    for (int c = 1; c < sheet.ColCount(); ++c) {
        // Escaped like the cells: a tab or line break in a title would move every later title.
        titles << QuoteLeadingQuote(EscapeCellText(sheet.GetCells(c, 0)));
    }
    return titles.join(u'\t');
}

void ApplyTitlesLine(SheetModel& sheet, const QString& line) {
    const QStringList parts = SplitDelimited(line, u"\t");
    for (int i = 0; i < parts.size(); ++i) {
        sheet.SetCells(i + 1, 0, UnescapeCellText(parts[i]));
    }
}

namespace {

// A browser field's text as the line carries it: a page's text may hold anything, and a line
// break would end the line, a tab or the line's own separators would move every later field.
// Each such character, and the percent sign that starts the tokens, becomes a token in one pass,
// so that every text comes back exactly; texts of older files, which hold none of the tokens,
// read as they were.
constexpr std::pair<QChar, QStringView> kBrowserFieldTokens[] = {
    {u'%', u"%PC%"},
    {u'\r', u"%CR%"},
    {u'\n', u"%LF%"},
    {u'\t', u"%TB%"},
    {kRecordSeparator, u"%RS%"},
    {kUnitSeparator, u"%US%"},
};

QString BrowserFieldText(const QString& text) {
    QString escaped;
    escaped.reserve(text.size());
    for (const QChar c : text) {
        const auto* token =
            std::find_if(std::begin(kBrowserFieldTokens), std::end(kBrowserFieldTokens),
                         [c](const auto& t) { return t.first == c; });
        if (token != std::end(kBrowserFieldTokens)) {
            escaped += token->second;
        } else {
            escaped += c;
        }
    }
    return QuoteLeadingQuote(escaped);
}

QString BrowserFieldFromLine(const QString& text) {
    QString plain;
    plain.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QStringView rest = QStringView(text).sliced(i);
        const auto* token = std::find_if(
            std::begin(kBrowserFieldTokens), std::end(kBrowserFieldTokens),
            [rest](const auto& t) { return rest.startsWith(t.second, Qt::CaseInsensitive); });
        if (token != std::end(kBrowserFieldTokens)) {
            plain += token->first;
            i += token->second.size() - 1;
        } else {
            plain += text[i];
        }
    }
    return plain;
}

} // namespace

QString WriteBrowserFieldLine(const SheetModel& sheet) {
    QStringList entries;
    const QString empty(5, kUnitSeparator);
    for (int c = 1; c < sheet.ColCount(); ++c) {
        const auto* info = dynamic_cast<const HTMLInfo*>(sheet.GetTitleObject(c));
        if (!info) {
            entries << empty;
            continue;
        }
        entries << QStringList{BrowserFieldText(info->Name), BrowserFieldText(info->ID),
                               BrowserFieldText(info->Type), BrowserFieldText(info->Tag),
                               BrowserFieldText(info->Link), QString::number(info->Number)}
                       .join(kUnitSeparator);
    }
    return entries.join(kRecordSeparator);
}

bool ApplyBrowserFieldLine(SheetModel& sheet, const QString& line) {
    if (line.isEmpty()) {
        return true;
    }
    // The entries are cut plainly: a quote at an entry's start belongs to its first field, and
    // the separator never stands inside a text (it is escaped).
    const QStringList entries = line.split(kRecordSeparator);
    for (int i = 0; i < entries.size(); ++i) {
        const QStringList f = SplitDelimited(entries[i], QStringView(&kUnitSeparator, 1));
        if (f.size() < 5) {
            return false;
        }
        if (f[0].isEmpty() && f[1].isEmpty() && f[2].isEmpty() && f[3].isEmpty() &&
            f[4].isEmpty()) {
            continue;
        }
        auto info = std::make_unique<HTMLInfo>();
        info->Name = BrowserFieldFromLine(f[0]);
        info->ID = BrowserFieldFromLine(f[1]);
        info->Type = BrowserFieldFromLine(f[2]);
        info->Tag = BrowserFieldFromLine(f[3]);
        info->Link = BrowserFieldFromLine(f[4]);
        info->Number = f.size() > 5 ? ToInt(f[5]).value_or(1) : 1;
        sheet.SetTitleObject(i + 1, std::move(info));
    }
    return true;
}

void StringListSink::dataRow(const SheetModel& sheet, int row, int lastCol) {
    QString text;
    for (int c = 1; c <= lastCol; ++c) {
        if (c > 1) {
            text += u'\t';
        }
        text += QuoteLeadingQuote(EscapeCellText(sheet.GetCells(c, row)));
    }
    lines.append(text);
}

Utf8Sink::Utf8Sink(QByteArrayView prefix, qsizetype expectedSize) {
    start(prefix, std::max<qsizetype>(expectedSize, 4096));
}

Utf8Sink::Utf8Sink(QByteArrayView prefix, Output output, qsizetype chunkSize)
    : output_(std::move(output)) {
    start(prefix, std::max<qsizetype>(chunkSize, 1));
}

void Utf8Sink::start(QByteArrayView prefix, qsizetype room) {
    buffer_.resize(room + prefix.size());
    std::memcpy(buffer_.data(), prefix.data(), size_t(prefix.size()));
    used_ = prefix.size();
}

QByteArray Utf8Sink::take() {
    buffer_.resize(used_);
    used_ = 0;
    return std::move(buffer_);
}

bool Utf8Sink::finish() {
    if (output_ && used_ > 0 && !failed_) {
        failed_ = !output_(QByteArrayView(buffer_.constData(), used_));
    }
    used_ = 0;
    return !failed_;
}

char* Utf8Sink::makeRoom(qsizetype most) {
    if (output_) {
        // The chunk is full: hand it on and start the next one in the same buffer.
        if (used_ > 0 && !failed_) {
            failed_ = !output_(QByteArrayView(buffer_.constData(), used_));
        }
        used_ = 0;
    }
    if (most > buffer_.size() - used_) {
        buffer_.resize(std::max(buffer_.size() * 2, used_ + most));
    }
    return buffer_.data() + used_;
}

// Appends `text` as UTF-8, with the cell escapes when `escape` is set.
void Utf8Sink::append(QStringView text, bool escape) {
    const qsizetype n = text.size();
    char* const start = reserve(n * 4); // "%TB%" and 3-byte sequences are the widest forms
    char* p = start;
    const char16_t* data = text.utf16();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = data[i];
        if (c < 0x80) {
            if (escape && (c == u'\r' || c == u'\n' || c == u'\t')) {
                std::memcpy(p, c == u'\r' ? "%CR%" : c == u'\n' ? "%LF%" : "%TB%", 4);
                p += 4;
            } else {
                *p++ = char(c);
            }
        } else if (c < 0x800) {
            *p++ = char(0xC0 | (c >> 6));
            *p++ = char(0x80 | (c & 0x3F));
        } else if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(data[i + 1])) {
            const char32_t u = QChar::surrogateToUcs4(c, data[++i]);
            *p++ = char(0xF0 | (u >> 18));
            *p++ = char(0x80 | ((u >> 12) & 0x3F));
            *p++ = char(0x80 | ((u >> 6) & 0x3F));
            *p++ = char(0x80 | (u & 0x3F));
        } else {
            // A lone surrogate has no UTF-8 form: written as U+FFFD, as Qt's encoder does.
            const char32_t u = QChar::isSurrogate(c) ? 0xFFFD : c;
            *p++ = char(0xE0 | (u >> 12));
            *p++ = char(0x80 | ((u >> 6) & 0x3F));
            *p++ = char(0x80 | (u & 0x3F));
        }
    }
    used_ += p - start;
}

void Utf8Sink::line(const QString& text) {
    append(text, false);
    std::memcpy(reserve(2), "\r\n", 2);
    used_ += 2;
}

namespace {

constexpr std::uint64_t kEach64 = 0x0101010101010101u;
constexpr std::uint32_t kEach32 = 0x01010101u;

// Whether bytes hold only characters a data cell writes as they are: none below a space (the
// escaped tab, CR and LF are among them) and none from 0x80 on (their UTF-8 is two bytes). Both
// show in the top bit of each byte of (x - 0x20...) | x; a byte of 0x20 or more never borrows.
inline bool PlainWord(std::uint64_t x) {
    return (((x - 0x20 * kEach64) | x) & (0x80 * kEach64)) == 0;
}
inline bool PlainWord(std::uint32_t x) {
    return (((x - 0x20 * kEach32) | x) & (0x80 * kEach32)) == 0;
}

template <class Word>
inline Word LoadWord(const std::uint8_t* bytes) {
    Word word;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

// Copies the `n` bytes (at most 15) of a short cell to `out` when all of them are plain; false
// otherwise, and what reached `out` is then written over. Lengths from 4 on move as two
// overlapping words, so no byte outside the cell is read and the copy is a few stores.
inline bool CopyPlainLatin1(const std::uint8_t* bytes, qsizetype n, char* out) {
    if (n >= 8) {
        const auto head = LoadWord<std::uint64_t>(bytes);
        const auto tail = LoadWord<std::uint64_t>(bytes + n - 8);
        if (!PlainWord(head) || !PlainWord(tail)) {
            return false;
        }
        std::memcpy(out, &head, 8);
        std::memcpy(out + n - 8, &tail, 8);
        return true;
    }
    if (n >= 4) {
        const auto head = LoadWord<std::uint32_t>(bytes);
        const auto tail = LoadWord<std::uint32_t>(bytes + n - 4);
        if (!PlainWord(head) || !PlainWord(tail)) {
            return false;
        }
        std::memcpy(out, &head, 4);
        std::memcpy(out + n - 4, &tail, 4);
        return true;
    }
    for (qsizetype i = 0; i < n; ++i) {
        if (bytes[i] < 0x20 || bytes[i] >= 0x80) {
            return false;
        }
        out[i] = char(bytes[i]);
    }
    return true;
}

} // namespace

void Utf8Sink::dataRow(const SheetModel& sheet, int row, int lastCol) {
    const auto text = [&](QStringView cell) {
        const bool quoted = cell.startsWith(u'"');
        if (quoted) {
            *reserve(1) = '"';
            ++used_;
        }
        append(cell, true);
        if (quoted) {
            *reserve(1) = '"';
            ++used_;
        }
    };
    // Short cells kept as Latin-1 are copied byte for byte when they are plain ASCII and do not
    // begin with a quote.
    const auto latin1 = [&](const std::uint8_t* bytes, qsizetype n) {
        if (n == 0) {
            return;
        }
        if (bytes[0] != '"' && CopyPlainLatin1(bytes, n, reserve(n))) {
            used_ += n;
            return;
        }
        char16_t wide[16];
        for (qsizetype i = 0; i < n; ++i) {
            wide[i] = bytes[i];
        }
        text(QStringView(wide, n));
    };
    for (int c = 1; c <= lastCol; ++c) {
        if (c > 1) {
            *reserve(1) = '\t';
            ++used_;
        }
        sheet.VisitCellEncoded(c, row, latin1, text);
    }
    std::memcpy(reserve(2), "\r\n", 2);
    used_ += 2;
}

void WriteDataLines(const SheetModel& sheet, LineSink& lines) {
    const int lastRow = sheet.LastRow();
    const int lastCol = sheet.LastCol();
    for (int r = 1; r <= lastRow; ++r) {
        lines.dataRow(sheet, r, lastCol);
    }
}

void WriteFormatLines(const SheetModel& sheet, LineSink& lines) {
    for (int c = 1; c <= sheet.LastCol(); ++c) {
        const int width = sheet.ColWidths(c);
        if (width != kDefaultColWidth) {
            lines << u"ColumnWidth%1=%2"_s.arg(c).arg(width);
        }
    }
    // Comments of every cell, also of empty cells outside the data extent, so that none is lost.
    QStringList comments;
    sheet.ForEachCellInfo([&](int c, int r, const CellInfo& info) {
        if (!info.Comment.isEmpty()) {
            comments << u"Comment%1,%2="_s.arg(c).arg(r) + EscapeLineBreaks(info.Comment);
        }
    });
    for (auto it = comments.crbegin(); it != comments.crend(); ++it) {
        lines.line(*it);
    }
    for (int r = 1; r <= sheet.LastRow(); ++r) {
        const int height = sheet.RowHeights(r);
        if (height != kDefaultRowHeight) {
            lines << u"RowHeight%1=%2"_s.arg(r).arg(height);
        }
    }
}

bool ApplyFormatLine(SheetModel& sheet, const QString& line) {
    const QStringView text(line);
    const qsizetype eq = text.indexOf(u'=');
    if (text.startsWith(u"ColumnWidth")) {
        const auto col = ToInt(text.sliced(11, std::max<qsizetype>(eq - 11, 0)));
        const auto width = eq < 0 ? std::nullopt : ToInt(text.sliced(eq + 1));
        if (!col || !width) {
            return false;
        }
        sheet.SetColWidths(*col, *width);
    } else if (text.startsWith(u"RowHeight")) {
        const auto row = ToInt(text.sliced(9, std::max<qsizetype>(eq - 9, 0)));
        const auto height = eq < 0 ? std::nullopt : ToInt(text.sliced(eq + 1));
        if (!row || !height) {
            return false;
        }
        sheet.SetRowHeights(*row, *height);
    } else if (text.startsWith(u"Comment")) {
        const qsizetype comma = text.indexOf(u',');
        if (comma < 0 || eq < 0 || eq < comma) {
            return false;
        }
        const auto col = ToInt(text.sliced(7, comma - 7));
        const auto row = ToInt(text.sliced(comma + 1, eq - comma - 1));
        if (!col || !row) {
            return false;
        }
        sheet.SetComment(*col, *row, UnescapeLineBreaks(line.mid(eq + 1)));
    }
    return true;
}

} // namespace qv
