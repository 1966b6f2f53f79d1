#pragma once

#include <QString>

namespace qv {

// Anything a sheet keeps in a cell's object slot. Title cells hold the owner's objects (the
// column's browser field); data cells hold a CellInfo.
class CellObject {
public:
    CellObject() = default;
    CellObject(const CellObject&) = default;
    CellObject& operator=(const CellObject&) = default;
    virtual ~CellObject() = default;
};

// What a data cell carries besides its text. Created on demand; the sheet drops it again once
// it is neither marked invalid nor commented.
class CellInfo : public CellObject {
public:
    QString Comment;
    // The text the cell held just before a change; the unique-value check consumes it.
    QString OldData;
    // The cell breaks its column's rule.
    bool Invalid = false;
};

} // namespace qv
