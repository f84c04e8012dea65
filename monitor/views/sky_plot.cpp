#include "sky_plot.h"

#include <QPainter>

#include "track_model.h"
#include "view_style.h"

SkyPlot::SkyPlot(TRACK_MODEL* model, QWidget* parent)
    : QWidget(parent), model_(model ? model : &empty_track_model()) {
    // Every pixel is painted: nothing beneath needs drawing first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void SkyPlot::set_model(TRACK_MODEL* model) {
    model_ = model ? model : &empty_track_model();
    update();
}

void SkyPlot::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), VIEW_BACKGROUND);
    sky_transform(p, size());
    draw_sky_grid(p);
    draw_level_legend(p);

    QFont f = p.font();
    f.setPixelSize(8);
    p.setFont(f);
    for (int prn = 1; prn <= TRACK_MAX_PRN; ++prn) {
        const TRACK_SAT& s = model_->sat[prn];
        if (!track_live(s) || s.el < 0) continue;
        const QPointF at = sky_point(s.az, s.el);
        const QColor c = signal_colour(s.level);
        p.setPen(QPen(c.darker(140), 1.2));
        p.setBrush(s.used ? QBrush(c) : QBrush(Qt::NoBrush));
        p.drawEllipse(at, DOT_RADIUS, DOT_RADIUS);
        // Beside the dot, so the dot itself shows only its level; on the
        // inner side near the east edge, where the outer side is cut off.
        p.setPen(VIEW_TEXT);
        const bool inner = at.x() > SKY_RADIUS - 25;
        const QRectF label(inner ? at.x() - DOT_RADIUS - 16 : at.x() + DOT_RADIUS,
                           at.y() - DOT_RADIUS - 8, 16, 9);
        p.drawText(label, (inner ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter,
                   QString::number(prn));
    }
}
