/*
 * Maps signal levels, PRNs and azimuth/elevation pairs to colours and positions, and paints the
 * sky's grid and level scale. Both draw functions work in sky units, so sky_transform has to be
 * applied to the painter first; they leave their pen, brush and font set on it. sky_pixel does the
 * same mapping without a painter, and the two must stay in step.
 */
#include "view_style.h"

#include <QLinearGradient>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "track_model.h"

TRACK_MODEL& empty_track_model() {
    static TRACK_MODEL empty;
    return empty;
}

QColor signal_colour(float level) {
    // Level 40 gives t = 0.5, so hue 60 (yellow) at value 0.75; levels outside the range take the
    // end colours.
    const float t = std::clamp((level - SIGNAL_LOW) / (SIGNAL_HIGH - SIGNAL_LOW), 0.0f, 1.0f);
    // Hue 0 (red) to 120 (green), a little darker in the middle so yellow
    // reads on a light background.
    return QColor::fromHsvF(t / 3.0f, 0.85f, 0.9f - 0.15f * std::sin(t * float(M_PI)));
}

QColor prn_colour(int prn) {
    // 67 and 360 share no factor, so hues repeat only after 360 PRNs: 1, 2 and 6 give 67, 134 and
    // 42.
    return QColor::fromHsv((prn * 67) % 360, 200, 190);
}

QPointF sky_point(float az_deg, float el_deg) {
    const double r = SKY_RADIUS * (90.0 - std::clamp(el_deg, 0.0f, 90.0f)) / 90.0;
    const double a = az_deg * M_PI / 180.0;
    // y grows downwards, hence the minus: azimuth 0 lands at (0, -r), azimuth 90 at (r, 0).
    return {r * std::sin(a), -r * std::cos(a)};
}

void sky_transform(QPainter& p, QSize size) {
    // Translating before scaling keeps the offset in widget pixels.
    p.translate(size.width() / 2.0, size.height() / 2.0);
    const double side = std::min(size.width(), size.height());
    p.scale(side / 200.0, side / 200.0);
}

QPointF sky_pixel(QSize size, float az_deg, float el_deg) {
    const double side = std::min(size.width(), size.height());
    return QPointF(size.width() / 2.0, size.height() / 2.0) +
           sky_point(az_deg, el_deg) * (side / 200.0);
}

void draw_sky_grid(QPainter& p) {
    p.setPen(QPen(VIEW_GRID, 0.8));
    p.setBrush(Qt::NoBrush);
    for (int el : {0, 30, 60}) {
        const double r = SKY_RADIUS * (90 - el) / 90.0;
        p.drawEllipse(QPointF(0, 0), r, r);
    }
    p.drawLine(QPointF(-SKY_RADIUS, 0), QPointF(SKY_RADIUS, 0));
    p.drawLine(QPointF(0, -SKY_RADIUS), QPointF(0, SKY_RADIUS));
    QFont f = p.font();
    f.setPixelSize(9);
    f.setBold(true);
    p.setFont(f);
    p.setPen(VIEW_TEXT);
    const double o = SKY_RADIUS + 6;
    p.drawText(QRectF(-10, -o - 6, 20, 12), Qt::AlignCenter, "N");
    p.drawText(QRectF(-10, o - 6, 20, 12), Qt::AlignCenter, "S");
    p.drawText(QRectF(o - 10, -6, 20, 12), Qt::AlignCenter, "E");
    p.drawText(QRectF(-o - 10, -6, 20, 12), Qt::AlignCenter, "W");
    f.setBold(false);
    f.setPixelSize(6);
    p.setFont(f);
    p.setPen(VIEW_GRID);
    for (int el : {30, 60})
        p.drawText(QPointF(2, -SKY_RADIUS * (90 - el) / 90.0 - 1),
                   QString::number(el) + QChar(0xB0));
}

void draw_level_legend(QPainter& p) {
    const QRectF bar(-98, 90, 30, 4);
    QLinearGradient g(bar.topLeft(), bar.topRight());
    // The gradient blends linearly between stops, so with the two ends alone the yellow in the
    // middle would be lost.
    for (int k = 0; k <= 4; ++k)
        g.setColorAt(k / 4.0, signal_colour(SIGNAL_LOW + (SIGNAL_HIGH - SIGNAL_LOW) * k / 4.0f));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawRect(bar);
    QFont f = p.font();
    f.setBold(false);
    f.setPixelSize(6);
    p.setFont(f);
    p.setPen(VIEW_TEXT);
    p.drawText(QRectF(bar.left() - 2, bar.top() - 8, 12, 7), Qt::AlignLeft | Qt::AlignBottom,
               QString::number(SIGNAL_LOW));
    p.drawText(QRectF(bar.right() - 10, bar.top() - 8, 12, 7), Qt::AlignRight | Qt::AlignBottom,
               QString::number(SIGNAL_HIGH));
}
