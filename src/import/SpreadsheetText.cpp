#include "import/SpreadsheetText.h"

#include <QString>

namespace qv {

namespace {

bool IsRowEnd(QChar c) {
    return c == u'\r' || c == u'\n';
}

bool IsFieldEnd(QChar c) {
    return c == u'\t' || IsRowEnd(c);
}

// The quoted field that starts at `at` (a double quote): its text, with `end` after the closing
// quote. Nothing when no closing quote is followed by a field's end, or when the text holds no
// tab or line break (the program would not have quoted it).
std::optional<QString> ReadQuotedField(QStringView text, qsizetype at, qsizetype& end) {
    QString field;
    bool special = false;
    qsizetype from = at + 1;
    for (;;) {
        const qsizetype quote = text.indexOf(u'"', from);
        if (quote < 0) {
            return std::nullopt;
        }
        const QStringView part = text.sliced(from, quote - from);
        for (const QChar c : part) {
            special = special || IsFieldEnd(c);
        }
        field += part;
        if (quote + 1 < text.size() && text[quote + 1] == u'"') {
            field += u'"';
            from = quote + 2;
            continue;
        }
        end = quote + 1;
        if (end < text.size() && !IsFieldEnd(text[end])) {
            return std::nullopt;
        }
        if (!special) {
            return std::nullopt;
        }
        return field;
    }
}

// Whether `field` is written as a quoted field: enclosed in quotes, with every inner quote
// doubled.
bool LooksQuoted(QStringView field) {
    if (field.size() < 2 || !field.startsWith(u'"') || !field.endsWith(u'"')) {
        return false;
    }
    const QStringView inner = field.sliced(1, field.size() - 2);
    for (qsizetype i = 0; i < inner.size(); ++i) {
        if (inner[i] == u'"') {
            if (i + 1 >= inner.size() || inner[i + 1] != u'"') {
                return false;
            }
            ++i;
        }
    }
    return true;
}

} // namespace

SheetPasteText PasteTextFromQuotedTabs(QString source) {
    if (!source.contains(u'"') && !source.contains(u'\r')) {
        SheetPasteText out;
        if (!source.isEmpty() && !source.endsWith(u'\n')) {
            source += u'\n';
        }
        out.rows = int(source.count(u'\n'));
        out.separators = source.count(u'\t');
        out.text = std::move(source.replace(u'\n', u'\r'));
        return out;
    }
    const QStringView text(source);
    SheetPasteTextBuilder builder(text);
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        qsizetype end = 0;
        std::optional<QString> quoted;
        if (text[i] == u'"') {
            quoted = ReadQuotedField(text, i, end);
        }
        if (quoted) {
            builder.AddCell(*quoted);
            i = end;
        } else {
            qsizetype j = i;
            while (j < n && !IsFieldEnd(text[j])) {
                ++j;
            }
            builder.AddPlainCell(text.sliced(i, j - i));
            i = j;
        }
        if (i >= n) {
            builder.EndRow();
            break;
        }
        if (text[i] == u'\t') {
            ++i;
            if (i >= n) {
                builder.AddPlainCell({});
                builder.EndRow();
            }
            continue;
        }
        if (text[i] == u'\r' && i + 1 < n && text[i + 1] == u'\n') {
            ++i;
        }
        ++i;
        builder.EndRow();
    }
    return std::move(builder).Finish();
}

std::optional<SheetPasteText> PasteTextFromShapedPlain(QStringView plain,
                                                       const HtmlTableShape& shape) {
    const auto& rows = shape.rows();
    if (rows.empty()) {
        return std::nullopt;
    }
    SheetPasteTextBuilder builder(plain);
    const qsizetype n = plain.size();
    qsizetype i = 0;
    for (size_t r = 0; r < rows.size(); ++r) {
        const auto& cells = rows[r];
        if (cells.empty()) {
            return std::nullopt;
        }
        for (size_t c = 0; c < cells.size(); ++c) {
            const HtmlTableShape::Cell& cell = cells[c];
            const bool lastInRow = c + 1 == cells.size();
            const bool lastOfAll = lastInRow && r + 1 == rows.size();
            int tabs = 0;
            int breaks = 0;
            qsizetype j = i;
            // The cell ends at the separator after its own tabs and line feeds.
            for (; j < n; ++j) {
                const QChar ch = plain[j];
                if (ch == u'\t') {
                    if (!lastInRow && tabs == cell.tabs) {
                        break;
                    }
                    ++tabs;
                } else if (ch == u'\n') {
                    if (lastInRow && breaks == cell.lineBreaks) {
                        break;
                    }
                    ++breaks;
                }
            }
            if (tabs != cell.tabs || breaks != cell.lineBreaks) {
                return std::nullopt;
            }
            if (j >= n && !lastOfAll) {
                return std::nullopt;
            }
            const QStringView field = plain.sliced(i, j - i);
            if ((tabs > 0 || breaks > 0) && LooksQuoted(field)) {
                return std::nullopt;
            }
            builder.AddCell(field);
            i = j < n ? j + 1 : j;
        }
        builder.EndRow();
    }
    if (i < n) {
        return std::nullopt;
    }
    return std::move(builder).Finish();
}

std::optional<SheetPasteText> PasteTextFromBudgetedPlain(QStringView plain,
                                                         const GnumericCellShape& shape) {
    SheetPasteTextBuilder builder(plain);
    const qsizetype n = plain.size();
    qsizetype i = 0;
    int row = 0;
    int col = 0;
    size_t listed = 0;
    while (i < n) {
        const GnumericCellShape::Cell budget = shape.At(row, col);
        if (budget != GnumericCellShape::Cell()) {
            ++listed;
        }
        int tabs = 0;
        int breaks = 0;
        bool rowEnds = false;
        qsizetype j = i;
        // The cell's own tabs and line feeds come first; the next one separates.
        for (; j < n; ++j) {
            const QChar ch = plain[j];
            if (ch == u'\t') {
                if (tabs == budget.tabs) {
                    break;
                }
                ++tabs;
            } else if (ch == u'\n') {
                if (breaks == budget.lineBreaks) {
                    rowEnds = true;
                    break;
                }
                ++breaks;
            }
        }
        if (tabs != budget.tabs || breaks != budget.lineBreaks) {
            return std::nullopt;
        }
        const QStringView field = plain.sliced(i, j - i);
        if ((tabs > 0 || breaks > 0) && LooksQuoted(field)) {
            return std::nullopt;
        }
        builder.AddCell(field);
        if (j >= n) {
            builder.EndRow();
            break;
        }
        i = j + 1;
        if (rowEnds) {
            builder.EndRow();
            ++row;
            col = 0;
        } else {
            ++col;
            if (i >= n) {
                builder.AddPlainCell({});
                builder.EndRow();
            }
        }
    }
    if (listed != shape.cells().size()) {
        return std::nullopt;
    }
    return std::move(builder).Finish();
}

} // namespace qv
