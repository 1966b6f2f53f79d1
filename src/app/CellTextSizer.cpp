#include "app/CellTextSizer.h"

#include "app/CellTextBox.h"

#include <QMouseEvent>
#include <QPainter>

namespace qv {

CellTextSizer::CellTextSizer(CellTextBox* box, QWidget* parent) : QWidget(parent), box_(box) {
    setObjectName(QStringLiteral("CellTextSizer"));
    setCursor(Qt::SizeVerCursor);
    setFixedWidth(12);
    setToolTip(QStringLiteral("Drag to show more lines of the cell"));
}

void CellTextSizer::paintEvent(QPaintEvent*) {
    // Three short ridges, as on a window's size grip.
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::Mid));
    const int y = height() / 2;
    for (int i = -3; i <= 3; i += 3) {
        painter.drawLine(2, y + i, width() - 3, y + i);
    }
}

void CellTextSizer::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        return;
    }
    dragging_ = true;
    pressY_ = int(event->globalPosition().y());
    pressHeight_ = box_->height();
}

void CellTextSizer::mouseMoveEvent(QMouseEvent* event) {
    if (!dragging_) {
        return;
    }
    const int wanted = pressHeight_ + int(event->globalPosition().y()) - pressY_;
    const int line = std::max(1, box_->fontMetrics().lineSpacing());
    // Whole lines only: the box is one line high or shows several full lines.
    const int lines = 1 + std::max(0, (wanted - box_->OneLineHeight() + line / 2) / line);
    box_->SetLines(std::min(lines, kMaxLines));
}

void CellTextSizer::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        dragging_ = false;
    }
}

} // namespace qv
