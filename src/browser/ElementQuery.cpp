/*
 * Turns a column's browser-field description into an ElementQuery for one row, and tells exact ids
 * from masks.
 */
#include "browser/ElementQuery.h"

#include "browser/model/HTMLInfo.h"

namespace qv {

bool ElementQuery::IsExactId() const {
    // Examples: "user1" is exact, while "user*" and "user?" are masks. An empty id is never exact.
    return !id.isEmpty() && !id.contains(u'*') && !id.contains(u'?');
}

ElementQuery ElementQuery::FromHTMLInfo(const HTMLInfo& info, int row, int loadRow) {
    const auto substitute = [&](QString text) {
        // Replacement ignores case. For example, "cell{$rownum}" with row 3 becomes "cell3".
        text.replace(QStringLiteral("{$RowNum}"), QString::number(row), Qt::CaseInsensitive);
        text.replace(QStringLiteral("{$LoadRowNum}"), QString::number(loadRow),
                     Qt::CaseInsensitive);
        return text;
    };
    ElementQuery query;
    query.tag = info.Tag;
    query.id = substitute(info.ID);
    // "*" lets the page script pass any inner HTML without reading it. Only the id and the name
    // are substituted.
    query.inner = QStringLiteral("*");
    query.link = info.Link;
    query.type = info.Type;
    query.name = substitute(info.Name);
    query.number = info.Number;
    return query;
}

} // namespace qv
