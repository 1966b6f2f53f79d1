#include "import/HtmlTableShape.h"

#include <QString>
#include <algorithm>

namespace qv {

namespace {

// A larger span is taken for a broken document rather than a real merge.
constexpr int kMaxSpan = 1 << 16;

struct Tag {
    QString name; // lower case
    bool closing = false;
    QStringView attributes;
};

// The tag that starts at `at` (a '<'); `end` is set after its '>'. Comments and declarations
// come back without a name.
Tag ReadTag(QStringView html, qsizetype at, qsizetype& end) {
    Tag tag;
    if (html.sliced(at).startsWith(u"<!--")) {
        const qsizetype close = html.indexOf(u"-->", at + 4);
        end = close < 0 ? html.size() : close + 3;
        return tag;
    }
    const qsizetype close = html.indexOf(u'>', at);
    end = close < 0 ? html.size() : close + 1;
    qsizetype i = at + 1;
    if (i < html.size() && html[i] == u'/') {
        tag.closing = true;
        ++i;
    }
    const qsizetype nameStart = i;
    while (i < end - 1 && (html[i].isLetterOrNumber())) {
        ++i;
    }
    tag.name = html.sliced(nameStart, i - nameStart).toString().toLower();
    tag.attributes = html.sliced(i, std::max<qsizetype>(end - 1 - i, 0));
    return tag;
}

// The value of a whole-number attribute such as colspan="2"; 1 when missing or odd.
int SpanAttribute(QStringView attributes, QStringView name) {
    const QString lower = attributes.toString().toLower();
    qsizetype at = lower.indexOf(name);
    while (at >= 0) {
        const bool wordStart = at == 0 || !lower[at - 1].isLetterOrNumber();
        qsizetype i = at + name.size();
        while (i < lower.size() && lower[i].isSpace()) {
            ++i;
        }
        if (wordStart && i < lower.size() && lower[i] == u'=') {
            ++i;
            while (i < lower.size() &&
                   (lower[i].isSpace() || lower[i] == u'"' || lower[i] == u'\'')) {
                ++i;
            }
            qsizetype digits = i;
            while (digits < lower.size() && lower[digits].isDigit()) {
                ++digits;
            }
            bool ok = false;
            const int value = QStringView(lower).sliced(i, digits - i).toInt(&ok);
            return ok && value >= 1 && value <= kMaxSpan ? value : 1;
        }
        at = lower.indexOf(name, at + 1);
    }
    return 1;
}

// The character a numeric entity ("&#9;", "&#x0A;") at `at` stands for; 0 for any other.
char32_t NumericEntity(QStringView html, qsizetype at, qsizetype& end) {
    end = at + 1;
    const qsizetype semi = html.indexOf(u';', at);
    if (semi < 0 || semi - at > 12 || semi <= at + 2 || html[at + 1] != u'#') {
        return 0;
    }
    QStringView digits = html.sliced(at + 2, semi - at - 2);
    int base = 10;
    if (digits.startsWith(u'x') || digits.startsWith(u'X')) {
        digits = digits.sliced(1);
        base = 16;
    }
    bool ok = false;
    const uint value = digits.toUInt(&ok, base);
    end = semi + 1;
    return ok ? char32_t(value) : 0;
}

} // namespace

std::optional<HtmlTableShape> HtmlTableShape::Read(QStringView html) {
    HtmlTableShape shape;
    // Rows still covered by a cell above, per column.
    std::vector<int> coveredBelow;
    std::vector<HtmlTableShape::Cell>* row = nullptr;
    HtmlTableShape::Cell* cell = nullptr;
    bool inTable = false;
    bool done = false;
    int col = 0;

    // Columns that a cell of an earlier row still spans are empty cells of this row.
    const auto skipCovered = [&] {
        while (size_t(col) < coveredBelow.size() && coveredBelow[size_t(col)] > 0) {
            --coveredBelow[size_t(col)];
            row->push_back({});
            ++col;
        }
    };
    const auto endRow = [&] {
        if (row == nullptr) {
            return;
        }
        skipCovered();
        for (size_t c = size_t(col); c < coveredBelow.size(); ++c) {
            if (coveredBelow[c] > 0) {
                --coveredBelow[c];
                while (row->size() < c) {
                    row->push_back({});
                }
                row->push_back({});
            }
        }
        row = nullptr;
        cell = nullptr;
    };

    qsizetype i = 0;
    while (i < html.size() && !done) {
        const QChar c = html[i];
        if (c == u'<') {
            qsizetype end = 0;
            const Tag tag = ReadTag(html, i, end);
            i = end;
            if (tag.name == u"table") {
                if (tag.closing) {
                    endRow();
                    done = inTable;
                } else if (inTable) {
                    return std::nullopt;
                } else {
                    inTable = true;
                }
            } else if (!inTable) {
                continue;
            } else if (tag.name == u"tr") {
                endRow();
                if (!tag.closing) {
                    shape.rows_.emplace_back();
                    row = &shape.rows_.back();
                    col = 0;
                }
            } else if (tag.name == u"td" || tag.name == u"th") {
                if (tag.closing) {
                    cell = nullptr;
                    continue;
                }
                if (row == nullptr) {
                    shape.rows_.emplace_back();
                    row = &shape.rows_.back();
                    col = 0;
                }
                skipCovered();
                const int colspan = SpanAttribute(tag.attributes, u"colspan");
                const int rowspan = SpanAttribute(tag.attributes, u"rowspan");
                row->push_back({});
                const size_t index = row->size() - 1;
                for (int k = 1; k < colspan; ++k) {
                    row->push_back({});
                }
                if (coveredBelow.size() < size_t(col + colspan)) {
                    coveredBelow.resize(size_t(col + colspan), 0);
                }
                for (int k = 0; k < colspan; ++k) {
                    coveredBelow[size_t(col + k)] = rowspan - 1;
                }
                col += colspan;
                cell = &(*row)[index];
            } else if (tag.name == u"br" && cell != nullptr) {
                ++cell->lineBreaks;
            }
            continue;
        }
        if (cell != nullptr) {
            if (c == u'\t') {
                ++cell->tabs;
            } else if (c == u'&') {
                qsizetype end = 0;
                const char32_t entity = NumericEntity(html, i, end);
                if (entity == U'\t') {
                    ++cell->tabs;
                } else if (entity == U'\n') {
                    ++cell->lineBreaks;
                }
                i = end;
                continue;
            }
        }
        ++i;
    }
    if (!inTable) {
        return std::nullopt;
    }
    endRow();
    return shape;
}

} // namespace qv
