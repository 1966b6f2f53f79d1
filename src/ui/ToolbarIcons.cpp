#include "ui/ToolbarIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace qv {

namespace {

const QColor kInk(0x37, 0x47, 0x5a);
const QColor kPaper(0xfb, 0xfc, 0xfe);
const QColor kAccent(0x2f, 0x6f, 0xb5);
const QColor kWarm(0xf5, 0xa6, 0x23);

// A sheet of paper with a folded corner, in a 24-unit box.
void Page(QPainter& p, const QRectF& r) {
    QPainterPath page;
    page.moveTo(r.topLeft());
    page.lineTo(r.right() - 5, r.top());
    page.lineTo(r.right(), r.top() + 5);
    page.lineTo(r.bottomRight());
    page.lineTo(r.bottomLeft());
    page.closeSubpath();
    p.setBrush(kPaper);
    p.drawPath(page);
}

void Arrow(QPainter& p, QPointF from, QPointF to) {
    p.drawLine(from, to);
    const QLineF back(to, from);
    QLineF wing = back;
    wing.setLength(5);
    wing.setAngle(back.angle() + 35);
    p.drawLine(wing);
    wing.setAngle(back.angle() - 35);
    p.drawLine(wing);
}

// Draws `glyph` in a 24 x 24 box.
void Draw(QPainter& p, ToolbarIcons::Glyph glyph) {
    using Glyph = ToolbarIcons::Glyph;
    QPen pen(kInk, 1.6);
    pen.setJoinStyle(Qt::RoundJoin);
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    switch (glyph) {
    case Glyph::NewFile:
        Page(p, {5, 3, 14, 18});
        p.setPen(QPen(kWarm, 2.2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(16, 14), QPointF(16, 22));
        p.drawLine(QPointF(12, 18), QPointF(20, 18));
        break;
    case Glyph::OpenFile:
        p.setBrush(kWarm);
        p.drawRect(QRectF(3, 7, 18, 13));
        p.setBrush(kPaper);
        p.drawRect(QRectF(3, 4, 8, 3));
        break;
    case Glyph::SaveFile:
        p.setBrush(kAccent);
        p.drawRoundedRect(QRectF(3, 3, 18, 18), 2, 2);
        p.setBrush(kPaper);
        p.drawRect(QRectF(7, 3, 10, 6));
        p.drawRect(QRectF(6, 13, 12, 8));
        break;
    case Glyph::Cut:
        p.drawEllipse(QRectF(4, 15, 6, 6));
        p.drawEllipse(QRectF(14, 15, 6, 6));
        p.drawLine(QPointF(9, 15), QPointF(17, 3));
        p.drawLine(QPointF(15, 15), QPointF(7, 3));
        break;
    case Glyph::Copy:
        Page(p, {4, 3, 11, 14});
        Page(p, {9, 7, 11, 14});
        break;
    case Glyph::Paste:
        p.setBrush(kWarm);
        p.drawRoundedRect(QRectF(4, 4, 14, 17), 2, 2);
        p.setBrush(kInk);
        p.drawRect(QRectF(8, 2, 6, 4));
        Page(p, {10, 10, 10, 12});
        break;
    case Glyph::Delays:
        p.setBrush(kPaper);
        p.drawEllipse(QRectF(3, 3, 18, 18));
        p.drawLine(QPointF(12, 12), QPointF(12, 6));
        p.drawLine(QPointF(12, 12), QPointF(16, 14));
        break;
    case Glyph::Options: {
        p.setBrush(kAccent);
        p.save();
        p.translate(12, 12);
        for (int i = 0; i < 8; ++i) {
            p.drawRect(QRectF(-1.8, -10, 3.6, 5));
            p.rotate(45);
        }
        p.restore();
        p.drawEllipse(QRectF(5, 5, 14, 14));
        p.setBrush(kPaper);
        p.drawEllipse(QRectF(9, 9, 6, 6));
        break;
    }
    case Glyph::Commands:
        Page(p, {4, 3, 16, 18});
        for (int y = 8; y <= 17; y += 3) {
            p.drawLine(QPointF(7, y), QPointF(17, y));
        }
        break;
    case Glyph::StartLoad: {
        QPainterPath play;
        play.moveTo(6, 4);
        play.lineTo(20, 12);
        play.lineTo(6, 20);
        play.closeSubpath();
        p.setBrush(QColor(0x3a, 0x9a, 0x48));
        p.drawPath(play);
        break;
    }
    case Glyph::SpreadsheetImport:
        p.setBrush(kPaper);
        p.drawRect(QRectF(2, 4, 13, 16));
        p.drawLine(QPointF(2, 9), QPointF(15, 9));
        p.drawLine(QPointF(2, 14), QPointF(15, 14));
        p.drawLine(QPointF(7, 4), QPointF(7, 20));
        p.setPen(QPen(kAccent, 2.2, Qt::SolidLine, Qt::RoundCap));
        Arrow(p, {11, 12}, {22, 12});
        break;
    case Glyph::Recorder:
        p.setBrush(QColor(0xd0, 0x30, 0x30));
        p.drawEllipse(QRectF(4, 4, 16, 16));
        break;
    case Glyph::Help: {
        p.setBrush(kAccent);
        p.drawEllipse(QRectF(3, 3, 18, 18));
        p.setPen(QPen(kPaper, 2.2, Qt::SolidLine, Qt::RoundCap));
        QPainterPath hook;
        hook.moveTo(9, 9.5);
        hook.cubicTo(9, 5.5, 15.5, 5.5, 15.5, 9.5);
        hook.cubicTo(15.5, 12, 12, 12, 12, 14.5);
        p.setBrush(Qt::NoBrush);
        p.drawPath(hook);
        p.drawPoint(QPointF(12, 18));
        break;
    }
    case Glyph::Grids:
        p.setBrush(kPaper);
        p.drawRect(QRectF(3, 4, 18, 16));
        p.drawLine(QPointF(3, 9.3), QPointF(21, 9.3));
        p.drawLine(QPointF(3, 14.6), QPointF(21, 14.6));
        p.drawLine(QPointF(9, 4), QPointF(9, 20));
        p.drawLine(QPointF(15, 4), QPointF(15, 20));
        break;
    }
}

} // namespace

QIcon ToolbarIcons::Drawn(Glyph glyph) {
    QIcon icon;
    for (const int size : {16, 22, 24, 32, 48}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(size / 24.0, size / 24.0);
        Draw(painter, glyph);
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

QIcon ToolbarIcons::Icon(const QString& themeName, Glyph glyph) {
    if (QIcon::hasThemeIcon(themeName)) {
        return QIcon::fromTheme(themeName);
    }
    return Drawn(glyph);
}

} // namespace qv
