// The sheet's clipboard texts (Copy, Paste) and the import of delimited lines.
#include "core/CellEscapes.h"
#include "core/TextFile.h"
#include "core/TextHelpers.h"
#include "grid/BusyScope.h"
#include "grid/SheetModel.h"

#include <algorithm>
#include <iterator>
#include <span>
#include <vector>

namespace qv {

namespace {

const QString kCommentPrefix = QStringLiteral("Comment");

struct PastedField {
    int Row; // offset from the block's first row
    int Col; // offset from the block's first column
    QString Text;
};

// Where a field lies in its line, and whether it holds a percent sign (only then can it hold an
// escape token).
struct FieldSpan {
    qsizetype Begin;
    qsizetype End;
    bool Percent;
};

// The fields of a line split at every `delimiter`; with `findPercent`, which of them hold a percent
// sign. False when a field begins with a double quote: the delimited splitter reads those. An
// empty line has no field.
bool SplitAtEveryDelimiter(QStringView line, char16_t delimiter, bool findPercent,
                           std::vector<FieldSpan>& spans) {
    spans.clear();
    const char16_t* const text = line.utf16();
    const qsizetype n = line.size();
    if (n == 0) {
        return true;
    }
    // Most lines hold no percent sign at all; only the others have their fields searched.
    const bool percents = findPercent && line.contains(u'%');
    qsizetype begin = 0;
    for (;;) {
        if (begin < n && text[begin] == u'"') {
            return false;
        }
        qsizetype end = begin;
        while (end < n && text[end] != delimiter) {
            ++end;
        }
        const bool percent = percents && line.sliced(begin, end - begin).contains(u'%');
        spans.push_back({begin, end, percent});
        if (end == n) {
            return true;
        }
        begin = end + 1;
    }
}

// The decimal digits of a row number (from 1) in `buffer`, as QString::number writes them.
QStringView RowNumberText(int row, char16_t (&buffer)[16]) {
    qsizetype begin = std::size(buffer);
    auto value = unsigned(row);
    do {
        buffer[--begin] = char16_t(u'0' + value % 10);
        value /= 10;
    } while (value != 0);
    return QStringView(buffer + begin, std::size(buffer) - begin);
}

// A field that Copy wrote quoted (it held a line break) loses its quotes and its doubled quotes.
QString UnquoteField(QString field) {
    if (field.size() >= 2 && field.startsWith(u'"') && field.endsWith(u'"') &&
        field.contains(QStringLiteral("\r\n"))) {
        field = field.mid(1, field.size() - 2);
        field.replace(QStringLiteral("\"\""), QStringLiteral("\""));
    }
    return field;
}

// Reads the pasted text into fields: a tab ends a field, a carriage return ends a row, a line
// feed not after a carriage return is a line break inside the cell.
std::vector<PastedField> ReadPastedFields(QStringView text) {
    std::vector<PastedField> fields;
    QString field;
    int row = 0;
    int col = 0;
    QChar before;
    for (const QChar c : text) {
        if (c == u'\t') {
            fields.push_back({row, col, UnquoteField(std::move(field))});
            field = QString();
            ++col;
        } else if (c == u'\r') {
            fields.push_back({row, col, UnquoteField(std::move(field))});
            field = QString();
            col = 0;
            ++row;
        } else if (c == u'\n') {
            if (before != u'\r') {
                field += QStringLiteral("\r\n");
            }
        } else {
            field += c;
        }
        before = c;
    }
    if (!field.isEmpty()) {
        fields.push_back({row, col, UnquoteField(std::move(field))});
    }
    return fields;
}

struct PastedComment {
    int Col;
    int Row;
    QString Text;
};

// "Comment" + column + "," + row + "=" + text; lines that do not name a cell of the block from
// (1, 1) on are left out.
std::vector<PastedComment> ReadPastedComments(const QString& comments) {
    std::vector<PastedComment> out;
    for (const QString& line : SplitTextLines(comments)) {
        if (!line.startsWith(kCommentPrefix)) {
            continue;
        }
        const qsizetype comma = line.indexOf(u',');
        const qsizetype equals = line.indexOf(u'=');
        if (comma < 0 || equals < comma) {
            continue;
        }
        bool colOk = false;
        bool rowOk = false;
        const int col = QStringView(line)
                            .sliced(kCommentPrefix.size(), comma - kCommentPrefix.size())
                            .toInt(&colOk);
        const int row = QStringView(line).sliced(comma + 1, equals - comma - 1).toInt(&rowOk);
        if (!colOk || !rowOk || col < 1 || row < 1) {
            continue;
        }
        out.push_back({col, row, UnescapeLineBreaks(line.mid(equals + 1), Qt::CaseSensitive)});
    }
    return out;
}

// A cell holding a CR LF pair is written quoted: each pair becomes a line feed, each double
// quote is doubled.
bool NeedsQuotes(QStringView text) {
    const qsizetype cr = text.indexOf(u'\r');
    return cr >= 0 && text.indexOf(u"\r\n", cr) >= 0;
}

qsizetype QuotedLength(QStringView text) {
    return text.size() + 2 - text.count(u"\r\n") + text.count(u'"');
}

QChar* WriteQuoted(QStringView text, QChar* at) {
    *at++ = u'"';
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
            continue; // the line feed that follows stands for the pair
        }
        if (c == u'"') {
            *at++ = u'"';
        }
        *at++ = c;
    }
    *at++ = u'"';
    return at;
}

} // namespace

ClipboardText SheetModel::Copy(CellRect block) const {
    ClipboardText out;
    const int top = std::max(block.Top, kFixedRows);
    const int left = std::max(block.Left, kFixedCols);
    const int bottom = std::min(block.Bottom, lastRow_);
    const int right = std::min(block.Right, lastCol_);
    if (top > bottom || left > right) {
        return out;
    }
    // Two passes over the cells: the exact length first, then the characters, so that a whole
    // sheet is written without growing the text.
    auto cellsOf = [&](int row) -> std::span<const CellText> {
        if (size_t(row) >= rows_.size()) {
            return {};
        }
        const auto& cells = rows_[size_t(row)].Cells;
        if (cells.size() <= size_t(left)) {
            return {};
        }
        return std::span<const CellText>(cells).subspan(
            size_t(left), std::min(cells.size(), size_t(right) + 1) - size_t(left));
    };
    qsizetype length = 0;
    for (int row = top; row <= bottom; ++row) {
        for (const CellText& cell : cellsOf(row)) {
            length += cell.Contains(u'\r') ? cell.Visit([](QStringView text) {
                return NeedsQuotes(text) ? QuotedLength(text) : text.size();
            })
                                           : cell.Size();
        }
        length += (right - left) + 2;
    }
    out.Plain.resize(length);
    QChar* at = out.Plain.data();
    for (int row = top; row <= bottom; ++row) {
        const auto cells = cellsOf(row);
        for (int col = left; col <= right; ++col) {
            const size_t i = size_t(col - left);
            if (i < cells.size()) {
                const CellText& cell = cells[i];
                if (cell.Contains(u'\r')) {
                    cell.Visit([&](QStringView text) {
                        at = NeedsQuotes(text) ? WriteQuoted(text, at)
                                               : std::copy(text.begin(), text.end(), at);
                    });
                } else {
                    at += cell.WriteTo(at);
                }
            }
            if (col < right) {
                *at++ = u'\t';
            }
        }
        *at++ = u'\r';
        *at++ = u'\n';
        if (size_t(row) < rows_.size() && rows_[size_t(row)].Objects) {
            for (const ObjectSlot& slot : *rows_[size_t(row)].Objects) {
                const auto* info = static_cast<const CellInfo*>(slot.Object.get());
                if (slot.Col >= left && slot.Col <= right && !info->Comment.isEmpty()) {
                    out.Comments += kCommentPrefix + QString::number(slot.Col - left + 1) + u',' +
                                    QString::number(row - top + 1) + u'=' +
                                    EscapeLineBreaks(info->Comment) + QStringLiteral("\r\n");
                }
            }
        }
    }
    return out;
}

PasteResult SheetModel::Paste(const QString& plain, const QString& comments) {
    PasteResult result;
    // Clipboard text ends at its first zero character.
    QStringView text(plain);
    if (const qsizetype nul = text.indexOf(QChar(u'\0')); nul >= 0) {
        text = text.first(nul);
    }
    if (text.isEmpty()) {
        return result;
    }
    BusyScope busy(busy_);
    const CellRect sel = Selection();
    const int left = std::max(sel.Left, kFixedCols);
    const int top = std::max(sel.Top, kFixedRows);
    const int right = std::max(sel.Right, left);
    const int bottom = std::max(sel.Bottom, top);
    const int oldLastRow = lastRow_;
    const int oldLastCol = lastCol_;
    const bool validating = !rules_.empty();

    const qint64 k = std::max<qint64>(text.count(u'\r'), 1);
    const qint64 l = text.count(u'\t') / k + 1;
    const qint64 down = std::max<qint64>((bottom - top + 1) / k, 1);
    const qint64 across = std::max<qint64>((right - left + 1) / l, 1);
    const std::vector<PastedField> fields = ReadPastedFields(text);
    int maxRowOffset = 0;
    int maxColOffset = 0;
    for (const PastedField& f : fields) {
        maxRowOffset = std::max(maxRowOffset, f.Row);
        maxColOffset = std::max(maxColOffset, f.Col);
    }
    const qint64 blockRows = std::max<qint64>(k, maxRowOffset + 1);
    const qint64 blockCols = std::max<qint64>(l, maxColOffset + 1);
    if (top + (down - 1) * k + blockRows > kMaxRowCount - 1 ||
        left + (across - 1) * l + blockCols > kMaxColCount - 1) {
        result.Refused = true;
        result.Message = QStringLiteral(
            "The data to paste needs more rows or columns than a sheet can hold. Nothing was "
            "pasted.");
        return result;
    }
    Change();

    if (colCount_ < left + l * across) {
        if (autoCol_) {
            SetColCount(int(left + l * across));
        } else {
            result.Message = QStringLiteral("There are more columns to paste than can be "
                                            "accommodated and columns cannot be added in this "
                                            "mode.");
        }
    }
    if (lastRow_ < top + k * down - 1) {
        SetLastRow(int(top + k * down - 1));
    }

    int highestRow = 0;
    for (qint64 ra = 0; ra < across; ++ra) {
        for (qint64 rd = 0; rd < down; ++rd) {
            const int row0 = int(top + rd * k);
            const int col0 = int(left + ra * l);
            for (const PastedField& f : fields) {
                const int row = row0 + f.Row;
                const int col = col0 + f.Col;
                if (validating && !IsCellEmpty(col, row)) {
                    BackupCellData(col, row);
                }
                Store(col, row, f.Text);
                if (!f.Text.isEmpty()) {
                    if (col > lastCol_) {
                        SetLastCol(col);
                    }
                    highestRow = std::max(highestRow, row);
                }
            }
        }
    }

    for (const PastedComment& comment : ReadPastedComments(comments)) {
        for (qint64 ra = 0; ra < across; ++ra) {
            for (qint64 rd = 0; rd < down; ++rd) {
                const qint64 col = left + ra * l + comment.Col - 1;
                const qint64 row = top + rd * k + comment.Row - 1;
                if (col >= kMaxColCount - 1 || row >= kMaxRowCount - 1) {
                    continue;
                }
                if (col > lastCol_) {
                    SetLastCol(int(col));
                }
                highestRow = std::max(highestRow, int(row));
                if (CellInfo* info = EnsureCellInfo(int(col), int(row))) {
                    info->Comment = comment.Text;
                }
            }
        }
    }

    const int pastedBottom = std::max(int(top + k * down - 1), highestRow);
    const int pastedRight = int(left + (across - 1) * l + blockCols - 1);
    if (lastRow_ < highestRow) {
        SetLastRow(highestRow);
    } else if (lastRow_ >= top && lastRow_ <= pastedBottom) {
        // The pasted rows reach the extent's end: empty cells may have lowered it.
        ScanLastRow();
    }
    if (oldLastCol >= left && pastedRight >= oldLastCol && lastCol_ == oldLastCol) {
        ScanLastCol();
    }

    if (validating) {
        if (lastRow_ > oldLastRow) {
            ValidateCell(kFixedCols, lastCol_, oldLastRow + 1, lastRow_);
        }
        ValidateCell(left, pastedRight, top, pastedBottom);
        if (lastRow_ < oldLastRow) {
            ResetValidationFailures(kFixedCols, std::max(lastCol_, oldLastCol), lastRow_ + 1,
                                    oldLastRow);
        }
    }
    return result;
}

void SheetModel::ImportDelimitedFile(const QStringList& lines, QStringView delimiter, int firstRow,
                                     bool unescape) {
    BusyScope busy(busy_);
    firstRow = std::max(firstRow, 0);
    const bool validating = !rules_.empty();
    const int oldLastRow = lastRow_;
    const qsizetype lineCount =
        std::min<qsizetype>(lines.size(), qsizetype(kMaxRowCount - 1 - firstRow));
    if (lineCount <= 0) {
        Change();
        return;
    }
    const int lastLineRow = int(firstRow + lineCount - 1);
    const int wanted = int(std::max<qsizetype>(lineCount, lastLineRow));
    if (lastRow_ < wanted) {
        SetLastRow(wanted);
    }
    const bool numbered = firstRow > 0;
    const QChar delimiterChar = delimiter.size() == 1 ? delimiter.front() : QChar();
    // With a one-character delimiter a line without a field that begins with a quote splits at
    // every delimiter; the delimited splitter takes the others.
    const bool fast = delimiter.size() == 1 && delimiterChar != u'"';
    int maxIndex = -1;
    QStringList fields;
    std::vector<FieldSpan> spans;
    for (qsizetype i = 0; i < lineCount; ++i) {
        const int row = int(firstRow + i);
        const QString& line = lines[i];
        Row& target = EnsureRow(row);
        int col = 0;
        auto put = [&](QStringView field) {
            if (col >= kMaxColCount - 1) {
                return;
            }
            if (validating && col >= kFixedCols && row >= kFixedRows && !IsCellEmpty(col, row)) {
                BackupCellData(col, row);
            }
            if (size_t(col) >= target.Cells.size()) {
                // Past the row's kept cells an empty field changes nothing; any other is added
                // after empty cells up to it, as Store would.
                if (!field.isEmpty()) {
                    target.Cells.resize(size_t(col));
                    target.Cells.emplace_back(field);
                }
            } else {
                Store(col, row, field);
            }
            maxIndex = std::max(maxIndex, col);
            ++col;
        };
        const bool plain =
            fast && SplitAtEveryDelimiter(line, delimiterChar.unicode(), unescape, spans);
        if (!plain) {
            fields.clear();
            SplitDelimited(line, delimiter, QStringView(), fields);
        }
        const size_t width = size_t(numbered) + size_t(plain ? spans.size() : fields.size());
        if (target.Cells.capacity() < width) {
            target.Cells.reserve(width);
        }
        if (numbered) {
            char16_t digits[16];
            put(RowNumberText(row, digits));
        }
        if (plain) {
            for (const FieldSpan& span : spans) {
                const QStringView field =
                    QStringView(line).sliced(span.Begin, span.End - span.Begin);
                if (unescape && span.Percent) {
                    put(UnescapeCellText(field.toString()));
                } else {
                    put(field);
                }
            }
            continue;
        }
        for (const QString& field : std::as_const(fields)) {
            put(unescape ? UnescapeCellText(field) : field);
        }
    }
    if (maxIndex > lastCol_) {
        SetLastCol(maxIndex);
    }
    if (validating) {
        // The imported rows and any rows that entered the data area above them.
        const int from = std::min(firstRow, oldLastRow + 1);
        ValidateCell(kFixedCols, lastCol_, from, lastRow_);
    }
    Change();
}

} // namespace qv
