/*
 * Plots the fixes as dots around the widget's centre and lays the CEP50 and CEP95 circles over
 * them, at a scale that follows the CEP95 radius. paintEvent takes the offsets from track_scatter
 * and the scale from the two free functions, which can also be called without a widget. North is
 * up while Qt's y grows downward, so north offsets are subtracted. Nothing is cached: each paint
 * computes the points again.
 */
#include "position_scatter.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

#include "view_style.h"

namespace {

constexpr double MARGIN = 8;

} // namespace

double scatter_extent_m(const TRACK_SCATTER_VIEW& v) {
    // A fifth more than CEP95 keeps that circle inside the outer ring. The floor of 0.5 m keeps
    // the logarithm and the later division away from zero when cep95 is 0.
    const double want = std::max(v.cep95 * 1.2, 0.5);
    // Example: cep95 = 19.05 gives want = 22.86 and decade = 10; 10 and 20 are too small, so the
    // extent is 50 m.
    const double decade = std::pow(10.0, std::floor(std::log10(want)));
    for (double step : {1.0, 2.0, 5.0, 10.0})
        if (want <= step * decade) return step * decade;
    // want lies below ten decades, so this is reached only if the logarithm was rounded.
    return 10 * decade;
}

double scatter_pixels_per_metre(QSize size, const TRACK_SCATTER_VIEW& v) {
    // The shorter side decides, so the outer ring fits both ways: 260 x 260 leaves 130 - 8 = 122
    // pixels for the extent.
    const double half = std::min(size.width(), size.height()) / 2.0 - MARGIN;
    return half / scatter_extent_m(v);
}

PositionScatter::PositionScatter(TRACK_MODEL* model, QWidget* parent)
    : QWidget(parent), model_(model ? model : &empty_track_model()) {
    // Every pixel is painted: nothing beneath needs drawing first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void PositionScatter::set_model(TRACK_MODEL* model) {
    model_ = model ? model : &empty_track_model();
    update();
}

void PositionScatter::paintEvent(QPaintEvent*) {
    const TRACK_SCATTER_VIEW& v = track_scatter(*model_);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), VIEW_BACKGROUND);
    const QPointF c(width() / 2.0, height() / 2.0);
    const double extent = scatter_extent_m(v);
    const double ppm = scatter_pixels_per_metre(size(), v);
    QFont f = font();
    f.setPixelSize(10);
    p.setFont(f);

    // Rings at half and the whole of the extent, and the axes.
    p.setPen(QPen(VIEW_GRID.lighter(112), 0));
    p.setBrush(Qt::NoBrush);
    for (double r : {extent / 2, extent})
        p.drawEllipse(c, r * ppm, r * ppm);
    p.setPen(QPen(VIEW_GRID, 0));
    p.drawLine(QPointF(c.x() - extent * ppm, c.y()), QPointF(c.x() + extent * ppm, c.y()));
    p.drawLine(QPointF(c.x(), c.y() - extent * ppm), QPointF(c.x(), c.y() + extent * ppm));
    p.setPen(VIEW_GRID);
    p.drawText(QPointF(c.x() + 3, c.y() - extent * ppm + 11), QString("%1 m").arg(extent));
    p.drawText(QPointF(c.x() + 3, c.y() - extent * ppm / 2 + 11), QString("%1 m").arg(extent / 2));

    // The points keep their index from the view, which the lookup of the newest fix below relies
    // on. count must not exceed TRACK_SCATTER, the size of points_.
    for (int i = 0; i < v.count; ++i)
        points_[i] = QPointF(c.x() + v.east[i] * ppm, c.y() - v.north[i] * ppm);
    // Thousands of points: small squares filled as rectangles cost a
    // seventh of wide translucent points.
    const QColor dot(60, 70, 90, 150);
    for (int i = 0; i < v.count; ++i)
        p.fillRect(QRectF(points_[i].x() - 1, points_[i].y() - 1, 2, 2), dot);
    // The newest fix.
    if (v.count > 0) {
        // The fixes lie in a ring and the newest is one slot before fix_head. Adding TRACK_SCATTER
        // first makes a head of 0 wrap to the last slot instead of giving -1.
        const int last = (model_->fix_head - 1 + TRACK_SCATTER) % TRACK_SCATTER;
        p.setPen(QPen(QColor(200, 30, 30), 4.0, Qt::SolidLine, Qt::RoundCap));
        p.drawPoint(points_[last]);
    }

    // The circles come after the dots, so a dense cloud does not hide them.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(CEP50_COLOUR, 1.6));
    p.drawEllipse(c, v.cep50 * ppm, v.cep50 * ppm);
    p.setPen(QPen(CEP95_COLOUR, 1.6));
    p.drawEllipse(c, v.cep95 * ppm, v.cep95 * ppm);

    p.setPen(CEP50_COLOUR);
    p.drawText(QPointF(4, 12), QString("CEP50 %1 m").arg(v.cep50, 0, 'f', 2));
    p.setPen(CEP95_COLOUR);
    p.drawText(QPointF(4, 24), QString("CEP95 %1 m").arg(v.cep95, 0, 'f', 2));
    p.setPen(VIEW_TEXT);
    p.drawText(QPointF(4, height() - 4), QString("%1 fixes").arg(model_->run_fixes));
    p.drawText(QRectF(width() - 20, 0, 16, 14), Qt::AlignRight | Qt::AlignVCenter, "N");
}
