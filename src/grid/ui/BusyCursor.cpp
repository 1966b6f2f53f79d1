#include "grid/ui/BusyCursor.h"

#include <QCursor>
#include <QGuiApplication>

namespace qv {

void BusyCursor::Begin() {
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

void BusyCursor::End() {
    QGuiApplication::restoreOverrideCursor();
}

} // namespace qv
