// The toolbar's pictures: the desktop theme's icon where the theme has one, the drawn one
// otherwise, and every drawn one a picture at every size.
#include "ui/ToolbarIcons.h"

#include <QImage>
#include <QPixmap>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace qv {
namespace {

using Glyph = ToolbarIcons::Glyph;

// The share of the picture's pixels that are not transparent.
double Coverage(const QIcon& icon, int size) {
    const QImage image = icon.pixmap(size, size).toImage().convertToFormat(QImage::Format_ARGB32);
    int painted = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            painted += qAlpha(image.pixel(x, y)) > 0 ? 1 : 0;
        }
    }
    return image.isNull() ? 0 : double(painted) / (image.width() * image.height());
}

TEST(ToolbarIcons, TheThemesIconWinsAndADrawnOneStandsInForAMissingOne) {
    // Debian's Adwaita theme, which the tests install, has the freedesktop name. The tests' own
    // data folders stand in for the user's, so the system's icon folder is named.
    QIcon::setThemeSearchPaths({u"/usr/share/icons"_s});
    QIcon::setThemeName(u"Adwaita"_s);
    ASSERT_TRUE(QIcon::hasThemeIcon(u"document-open"_s));
    EXPECT_EQ(ToolbarIcons::Icon(u"document-open"_s, Glyph::OpenFile).name(), u"document-open"_s);
    // No theme has this name: the drawn picture, which has no theme name.
    const QIcon drawn = ToolbarIcons::Icon(u"quorvane-no-such-icon"_s, Glyph::OpenFile);
    EXPECT_TRUE(drawn.name().isEmpty());
    EXPECT_GT(Coverage(drawn, 24), 0.2);
    QIcon::setThemeName(u"quorvane-no-such-theme"_s);
    EXPECT_TRUE(ToolbarIcons::Icon(u"document-open"_s, Glyph::OpenFile).name().isEmpty());
}

TEST(ToolbarIcons, EveryDrawnPictureFillsItsBoxAtEverySizeAndDiffersFromTheOthers) {
    const Glyph glyphs[] = {Glyph::NewFile,
                            Glyph::OpenFile,
                            Glyph::SaveFile,
                            Glyph::Cut,
                            Glyph::Copy,
                            Glyph::Paste,
                            Glyph::Delays,
                            Glyph::Options,
                            Glyph::Commands,
                            Glyph::StartLoad,
                            Glyph::SpreadsheetImport,
                            Glyph::Recorder,
                            Glyph::Help,
                            Glyph::Grids};
    QList<QImage> seen;
    for (const Glyph glyph : glyphs) {
        const QIcon icon = ToolbarIcons::Drawn(glyph);
        for (const int size : {16, 24, 48}) {
            const double coverage = Coverage(icon, size);
            EXPECT_GT(coverage, 0.08) << int(glyph) << " at " << size;
            EXPECT_LT(coverage, 0.95) << int(glyph) << " at " << size;
        }
        const QImage image = icon.pixmap(24, 24).toImage();
        EXPECT_FALSE(seen.contains(image)) << int(glyph) << " looks like another";
        seen << image;
    }
}

} // namespace
} // namespace qv
