/*
 * Finds the primary screen's usable area, falling back to 1024×768 at the origin when there is no
 * screen, and centres a window's whole frame in it.
 */
#include "ui/ScreenPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace qv {

QRect MainScreenArea() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

void CentreOnScreen(QWidget& window) {
    const QSize outer = window.frameGeometry().size();
    window.move(MainScreenArea().center() - QPoint(outer.width() / 2, outer.height() / 2));
}

} // namespace qv
