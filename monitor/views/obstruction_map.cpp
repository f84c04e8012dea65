/*
 * Paints the best level of each sky cell into an image and copies that image to the widget on
 * every paint. The image is drawn again when its size in pixels or the model's sky_changes counter
 * differs from what it was last drawn for. Drawing is done in the logical units set up by
 * sky_transform, with the zenith at the origin and the horizon at SKY_RADIUS.
 */
#include "obstruction_map.h"

#include <QPainter>
#include <QPainterPath>

#include "track_model.h"
#include "view_style.h"

namespace {

// Linear in elevation: 90 gives 0 (the centre), 45 gives half of SKY_RADIUS and 0 gives all of it.
double radius_of(double el) {
    return SKY_RADIUS * (90.0 - el) / 90.0;
}

// One cell: the ring between two elevations and two azimuths (clockwise
// from north; Qt's angles run counter-clockwise from east).
QPainterPath cell_path(int az_cell, int el_cell) {
    const double az0 = az_cell * TRACK_CELL_DEG, el0 = el_cell * TRACK_CELL_DEG;
    const double ro = radius_of(el0), ri = radius_of(el0 + TRACK_CELL_DEG);
    QPainterPath path;
    // 90 - az0 turns a compass azimuth into Qt's angle: north (0) becomes 90, east (90) becomes 0.
    // The outer arc sweeps clockwise and the inner one back, so the outline does not cross itself.
    path.arcMoveTo(QRectF(-ro, -ro, 2 * ro, 2 * ro), 90 - az0);
    path.arcTo(QRectF(-ro, -ro, 2 * ro, 2 * ro), 90 - az0, -TRACK_CELL_DEG);
    // In the topmost row the inner radius is 0, so the cell is a wedge that ends at the centre.
    if (ri > 0)
        path.arcTo(QRectF(-ri, -ri, 2 * ri, 2 * ri), 90 - az0 - TRACK_CELL_DEG, TRACK_CELL_DEG);
    else
        path.lineTo(0, 0);
    path.closeSubpath();
    return path;
}

} // namespace

ObstructionMap::ObstructionMap(TRACK_MODEL* model, QWidget* parent)
    : QWidget(parent), model_(model ? model : &empty_track_model()) {
    // Every pixel is painted: nothing beneath needs drawing first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void ObstructionMap::set_model(TRACK_MODEL* model) {
    model_ = model ? model : &empty_track_model();
    // The new model's counter may happen to equal the old one's; the all-ones value forces the
    // redraw.
    cache_changes_ = ~uint64_t{0};
    update();
}

void ObstructionMap::paintEvent(QPaintEvent*) {
    const qreal dpr = devicePixelRatioF();
    const QSize pixels = size() * dpr;
    if (cache_.size() != pixels || cache_changes_ != model_->sky_changes) {
        cache_changes_ = model_->sky_changes;
        cache_ = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        cache_.setDevicePixelRatio(dpr);
        cache_.fill(VIEW_BACKGROUND);
        QPainter p(&cache_);
        p.setRenderHint(QPainter::Antialiasing);
        sky_transform(p, size());
        p.setPen(Qt::NoPen);
        p.setBrush(HOLE);
        p.drawEllipse(QPointF(0, 0), SKY_RADIUS, SKY_RADIUS);
        for (int e = 0; e < TRACK_EL_CELLS; ++e) {
            for (int a = 0; a < TRACK_AZ_CELLS; ++a) {
                const float best = model_->sky_best[e][a];
                // A cell without a level keeps the HOLE colour of the disc beneath.
                if (best == TRACK_NO_LEVEL) continue;
                const QColor c = signal_colour(best);
                // The cell's own colour as its outline closes the seams
                // that antialiasing leaves between neighbours.
                p.setPen(QPen(c, 0.6));
                p.setBrush(c);
                p.drawPath(cell_path(a, e));
            }
        }
        // Drawn last so that the cells do not cover them.
        draw_sky_grid(p);
        draw_level_legend(p);
    }
    QPainter p(this);
    p.drawImage(0, 0, cache_);
}
