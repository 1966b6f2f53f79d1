#pragma once

#include <QString>

namespace qv {

class HTMLInfo;

// What identifies an element of a page: the tag to search, masks for the id (exact when it holds
// neither "*" nor "?"), the inner HTML, the link text of "A" elements, the "type" and "name"
// attributes, and the wanted 1-based ordinal among the elements that pass (-1: the first one).
struct ElementQuery {
    QString tag;
    QString id;
    QString inner = QStringLiteral("*");
    QString link;
    QString type;
    QString name;
    int number = -1;
    // Whether a "type" or "name" mask of "*" also takes an element without that attribute (the
    // list-of-values rows are spans, which have neither); otherwise only an empty mask does.
    bool anyMaskTakesAbsent = false;

    // Whether the id is looked up exactly rather than matched as a mask.
    bool IsExactId() const;

    // The query of a column's browser field for sheet row `row`, the `loadRow`-th row of the
    // load: "{$RowNum}" and "{$LoadRowNum}" in the id and the name become those numbers.
    static ElementQuery FromHTMLInfo(const HTMLInfo& info, int row, int loadRow);

    friend bool operator==(const ElementQuery&, const ElementQuery&) = default;
};

} // namespace qv
