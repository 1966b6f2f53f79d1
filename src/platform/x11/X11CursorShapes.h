#pragma once

#include "platform/Desktop.h"
#include "platform/x11/X11Connection.h"

#include <QByteArray>
#include <QSet>
#include <map>

namespace qv::x11 {

// Tells the current cursor's shape through XFixes. The cursor's name decides when it has one;
// animated cursors carry no name, so their image is compared with the frames of the cursor
// theme's wait and progress cursors.
class CursorShapes {
public:
    explicit CursorShapes(Connection& connection);

    bool available() const { return xfixes_; }
    CursorShape Current();

    // The shape a cursor name stands for; Unknown for an empty name.
    static CursorShape ShapeOfName(const QByteArray& name);

private:
    struct ThemeImages {
        QSet<QByteArray> wait;
        QSet<QByteArray> busy;
    };
    const ThemeImages& ImagesForSize(int size);
    QByteArray ThemeName();

    Connection& conn_;
    bool xfixes_ = false;
    quint32 lastSerial_ = 0;
    CursorShape lastShape_ = CursorShape::Unknown;
    std::map<int, ThemeImages> themeImages_;
};

} // namespace qv::x11
