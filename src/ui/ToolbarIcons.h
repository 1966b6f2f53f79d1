#pragma once

#include <QIcon>
#include <QString>

namespace qv {

// The toolbar's pictures: the desktop icon theme's own where it has one by its freedesktop name,
// else one drawn here, so that the toolbar has pictures on a bare X server too.
class ToolbarIcons {
public:
    enum class Glyph {
        NewFile,
        OpenFile,
        SaveFile,
        Cut,
        Copy,
        Paste,
        Delays,
        Options,
        Commands,
        StartLoad,
        SpreadsheetImport,
        Recorder,
        Help,
        Grids,
    };

    // The theme's icon named `themeName`, with the drawn `glyph` where the theme has none.
    static QIcon Icon(const QString& themeName, Glyph glyph);

    // The drawn picture alone, at the toolbar's sizes.
    static QIcon Drawn(Glyph glyph);
};

} // namespace qv
