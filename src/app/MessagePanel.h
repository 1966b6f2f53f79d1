#pragma once

#include <QString>

class QLabel;
class QWidget;

namespace qv {

// The toolbar's message panel: the page "message.htm" of the program folder, when there is one.
// Nullptr when the folder holds no such file (or it cannot be read).
QLabel* CreateMessagePanel(const QString& programFolder, QWidget* parent);

} // namespace qv
