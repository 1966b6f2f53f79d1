#include "loadfile/SheetLines.h"

#include "browser/HtmlInfo.h"
#include "core/CellEscapes.h"
#include "core/TextHelpers.h"
#include "grid/SheetModel.h"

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
        titles << QuoteLeadingQuote(sheet.GetCells(c, 0));
    }
    return titles.join(u'\t');
}

void ApplyTitlesLine(SheetModel& sheet, const QString& line) {
    const QStringList parts = SplitDelimited(line, u"\t");
    for (int i = 0; i < parts.size(); ++i) {
        sheet.SetCells(i + 1, 0, parts[i]);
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

void WriteDataLines(const SheetModel& sheet, QStringList& lines) {
    const int lastRow = sheet.LastRow();
    const int lastCol = sheet.LastCol();
    lines.reserve(lines.size() + lastRow);
    QString line;
    for (int r = 1; r <= lastRow; ++r) {
        line.clear();
        for (int c = 1; c <= lastCol; ++c) {
            if (c > 1) {
                line += u'\t';
            }
            line += QuoteLeadingQuote(EscapeCellText(sheet.GetCells(c, r)));
        }
        lines << line;
    }
}

void WriteFormatLines(const SheetModel& sheet, QStringList& lines) {
    for (int c = 1; c <= sheet.LastCol(); ++c) {
        const int width = sheet.ColWidths(c);
        if (width != kDefaultColWidth) {
            lines << u"ColumnWidth%1=%2"_s.arg(c).arg(width);
        }
    }
    // Comments of every cell, also of empty cells outside the data extent, so that none is lost.
    QStringList comments;
    for (int r = 1; r < sheet.RowCount(); ++r) {
        for (int c = 1; c < sheet.ColCount(); ++c) {
            const QString comment = sheet.GetComment(c, r);
            if (!comment.isEmpty()) {
                comments << u"Comment%1,%2="_s.arg(c).arg(r) + EscapeLineBreaks(comment);
            }
        }
    }
    for (auto it = comments.crbegin(); it != comments.crend(); ++it) {
        lines << *it;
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
