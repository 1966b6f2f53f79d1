#pragma once

#include <QRect>

class QWidget;

namespace qv {

// The part of the main screen that windows may use (without panels and docks).
QRect MainScreenArea();

// Puts a top-level window, frame included, in the middle of the main screen.
void CentreOnScreen(QWidget& window);

} // namespace qv
