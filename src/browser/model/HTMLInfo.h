#pragma once

#include "grid/CellInfo.h"

#include <QString>

namespace qv {

// The browser field a sheet column is tied to, kept in the column's title cell. Name, ID, Type
// and Link are masks (ID is exact unless it holds "*" or "?"); Number is the 1-based ordinal
// among the matching elements, -1 for the first match.
class HTMLInfo : public CellObject {
public:
    QString Name;
    QString ID;
    QString Type;
    QString Tag;
    QString Link;
    int Number = 1;

    friend bool operator==(const HTMLInfo& a, const HTMLInfo& b) {
        return a.Name == b.Name && a.ID == b.ID && a.Type == b.Type && a.Tag == b.Tag &&
               a.Link == b.Link && a.Number == b.Number;
    }
};

} // namespace qv
