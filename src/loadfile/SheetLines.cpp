#include "loadfile/SheetLines.h"

#include "browser/model/HTMLInfo.h"
#include "core/CellEscapes.h"
#include "core/TextHelpers.h"
#include "grid/SheetModel.h"

#include <cstring>
#include <memory>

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

QString WriteBrowserFieldLine(const SheetModel& sheet) {
    QStringList entries;
    const QString empty(5, kUnitSeparator);
    for (int c = 1; c < sheet.ColCount(); ++c) {
        const auto* info = dynamic_cast<const HTMLInfo*>(sheet.GetTitleObject(c));
        if (!info) {
            entries << empty;
            continue;
        }
        entries << QStringList{QuoteLeadingQuote(info->Name), QuoteLeadingQuote(info->ID),
                               QuoteLeadingQuote(info->Type), QuoteLeadingQuote(info->Tag),
                               QuoteLeadingQuote(info->Link), QString::number(info->Number)}
                       .join(kUnitSeparator);
    }
    return entries.join(kRecordSeparator);
}

bool ApplyBrowserFieldLine(SheetModel& sheet, const QString& line) {
    if (line.isEmpty()) {
        return true;
    }
    const QStringList entries = SplitDelimited(line, QStringView(&kRecordSeparator, 1));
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
        info->Name = f[0];
        info->ID = f[1];
        info->Type = f[2];
        info->Tag = f[3];
        info->Link = f[4];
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
    buffer_.resize(std::max<qsizetype>(expectedSize, 4096) + prefix.size());
    std::memcpy(buffer_.data(), prefix.data(), size_t(prefix.size()));
    used_ = prefix.size();
}

QByteArray Utf8Sink::take() {
    buffer_.resize(used_);
    used_ = 0;
    return std::move(buffer_);
}

// Room for at least `most` more bytes; the cursor where they go.
char* Utf8Sink::reserve(qsizetype most) {
    if (used_ + most > buffer_.size()) {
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
    // Short cells kept as Latin-1 are copied byte for byte when they are plain ASCII.
    const auto latin1 = [&](const std::uint8_t* bytes, qsizetype n) {
        bool plain = n == 0 || bytes[0] != '"';
        for (qsizetype i = 0; plain && i < n; ++i) {
            plain = bytes[i] < 0x80 && bytes[i] != '\r' && bytes[i] != '\n' && bytes[i] != '\t';
        }
        if (plain) {
            if (n > 0) {
                std::memcpy(reserve(n), bytes, size_t(n));
                used_ += n;
            }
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
