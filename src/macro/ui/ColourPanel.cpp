/*
 * Draws a frame filled with one colour and turns a left click released inside it, or Space, Return
 * or Enter while it has the focus, into the clicked signal. SetColour repaints only when the
 * colour really changes. Painting fills the contents area, adds the style's focus rectangle inset
 * by two pixels when focused, and then lets QFrame draw the sunken border.
 */
#include "macro/ui/ColourPanel.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionFocusRect>

namespace qv {

ColourPanel::ColourPanel(QWidget* parent) : QFrame(parent) {
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(1);
    // Strong focus lets Tab and clicks give the panel the focus, which the keys in keyPressEvent
    // need.
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void ColourPanel::SetColour(const QColor& colour) {
    if (colour != colour_) {
        colour_ = colour;
        update();
    }
}

QSize ColourPanel::sizeHint() const {
    // One text line plus 8 pixels of padding; for example, a 16-pixel font gives a height of 24.
    return {80, fontMetrics().height() + 8};
}

void ColourPanel::paintEvent(QPaintEvent* event) {
    {
        // The painter lives in its own block so it ends before QFrame::paintEvent paints on the
        // same widget, because a widget takes one active painter at a time.
        QPainter painter(this);
        painter.fillRect(contentsRect(), colour_);
        if (hasFocus()) {
            QStyleOptionFocusRect option;
            option.initFrom(this);
            option.rect = contentsRect().adjusted(2, 2, -2, -2);
            option.backgroundColor = colour_;
            style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
        }
    }
    QFrame::paintEvent(event); // the sunken frame around it
}

void ColourPanel::mousePressEvent(QMouseEvent* event) {
    // Taking the press keeps the release here.
    if (event->button() == Qt::LeftButton) {
        event->accept();
        return;
    }
    QFrame::mousePressEvent(event);
}

void ColourPanel::mouseReleaseEvent(QMouseEvent* event) {
    // A press that is dragged off the panel before release counts as no click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        emit clicked();
        return;
    }
    QFrame::mouseReleaseEvent(event);
}

void ColourPanel::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    if (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter) {
        emit clicked();
        return;
    }
    QFrame::keyPressEvent(event);
}

} // namespace qv
