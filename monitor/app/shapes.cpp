/*
 * Paints three small widgets. The light and the reel keep one value each: a setter stores it and
 * calls update(), and the paint event that Qt delivers later draws from it. The reel and the
 * picture draw in a 200-unit square centred on the origin and scaled to the widget's shorter side,
 * so their coordinates do not depend on its pixel size.
 */
#include "shapes.h"

#include <QPainter>
#include <QPainterPath>
#include <QtMath>

TShape::TShape(QWidget* parent) : QWidget(parent) {
    setFixedSize(7, 7);
}

void TShape::setBrushColor(const QColor& c) {
    // Setting the colour it already has schedules no repaint.
    if (c == colour_) return;
    colour_ = c;
    update();
}

void TShape::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Logical units: the circle is 7 wide whatever the device pixel ratio.
    p.setPen(QPen(Qt::black, 0.8));
    p.setBrush(colour_);
    // The 0.8 pen straddles the edge, so the outline runs from 0.1 to 6.9 and stays inside the
    // 7-wide widget.
    p.drawEllipse(QRectF(0.5, 0.5, 6.0, 6.0));
}

TReel::TReel(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void TReel::setFrame(int f) {
    // Taken without a range check: the holes repeat every 120 degrees, so frame 3 would look like
    // frame 0.
    frame_ = f;
    update();
}

QSize TReel::sizeHint() const {
    const int side = fontMetrics().height();
    return {side, side};
}

void TReel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const int side = qMin(width(), height());
    p.translate(width() / 2.0, height() / 2.0);
    p.scale(side / 200.0, side / 200.0);

    p.setPen(QPen(palette().color(QPalette::WindowText), 8));
    p.setBrush(palette().color(QPalette::Base));
    p.drawEllipse(QPointF(0, 0), 90, 90);
    // Three holes between three spokes; the frame turns them.
    p.rotate(40.0 * frame_);
    p.setBrush(palette().color(QPalette::Mid));
    for (int i = 0; i < 3; ++i) {
        // Drawn at the same spot each time; the turn below moves it round. With half the pen a
        // hole reaches 52 + 24 + 4 = 80, short of the rim's inner edge at 86.
        p.drawEllipse(QPointF(0, -52), 24, 24);
        p.rotate(120.0);
    }
    p.setBrush(palette().color(QPalette::WindowText));
    p.drawEllipse(QPointF(0, 0), 14, 14);
}

TPicture::TPicture(QWidget* parent) : QWidget(parent) {
    setFixedSize(64, 64);
}

void TPicture::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(width() / 2.0, height() / 2.0);
    p.scale(qMin(width(), height()) / 200.0, qMin(width(), height()) / 200.0);
    // The orbit.
    p.setPen(QPen(QColor(0, 0, 128), 4, Qt::DashLine));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(0, 0), 90, 50);
    // The satellite: a body with two solar panels, turned along the orbit.
    p.rotate(-30);
    p.setPen(QPen(Qt::black, 3));
    p.setBrush(QColor(0, 0, 160));
    p.drawRect(QRectF(-85, -16, 55, 32));
    p.drawRect(QRectF(30, -16, 55, 32));
    p.setBrush(QColor(200, 200, 200));
    p.drawRect(QRectF(-30, -5, 60, 10));
    p.setBrush(QColor(220, 180, 40));
    p.drawEllipse(QPointF(0, 0), 22, 22);
    p.drawLine(QPointF(0, 22), QPointF(0, 45));
    p.drawEllipse(QPointF(0, 50), 6, 6);
}
