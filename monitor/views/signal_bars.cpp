/*
 * Draws the level axis and one bar for each live satellite, with the PRN below and the level
 * above. paintEvent goes through the PRNs twice: the width of a slot depends on the number of
 * bars, so they are counted before the first is placed. The axis lines and signal_bar_rect both
 * work from plot_area, so a bar's top meets the line of its level.
 */
#include "signal_bars.h"

#include <QPainter>
#include <algorithm>

#include "track_model.h"
#include "view_style.h"

namespace {

constexpr double MARGIN_LEFT = 26, MARGIN_RIGHT = 6, MARGIN_TOP = 14, MARGIN_BOTTOM = 16;
constexpr int MIN_SLOTS = 8; // a few satellites still get narrow bars

// The margins hold the text: axis numbers left, PRNs below, a full bar's level above. A 360 x 160
// widget leaves 328 x 130.
QRectF plot_area(QSize size) {
    return QRectF(MARGIN_LEFT, MARGIN_TOP, size.width() - MARGIN_LEFT - MARGIN_RIGHT,
                  size.height() - MARGIN_TOP - MARGIN_BOTTOM);
}

} // namespace

QRectF signal_bar_rect(QSize size, int index, int count, float level) {
    const QRectF a = plot_area(size);
    // With 3 satellites in a width of 328 there are still 8 slots of 41 pixels; the bars stand at
    // the left and the rest stays empty.
    const double slot = a.width() / std::max(count, MIN_SLOTS);
    // A level off the axis is cut to its ends, though the text above the bar still gives the real
    // number.
    const double h = a.height() * std::clamp(level, 0.0f, SIGNAL_AXIS_MAX) / SIGNAL_AXIS_MAX;
    return QRectF(a.left() + slot * (index + 0.15), a.bottom() - h, slot * 0.7, h);
}

SignalBars::SignalBars(TRACK_MODEL* model, QWidget* parent)
    : QWidget(parent), model_(model ? model : &empty_track_model()) {
    // Every pixel is painted: nothing beneath needs drawing first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void SignalBars::set_model(TRACK_MODEL* model) {
    model_ = model ? model : &empty_track_model();
    update();
}

void SignalBars::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), VIEW_BACKGROUND);
    const QRectF a = plot_area(size());
    QFont f = font();
    f.setPixelSize(10);
    p.setFont(f);

    for (int level = 0; level <= SIGNAL_AXIS_MAX; level += 10) {
        const double y = a.bottom() - a.height() * level / SIGNAL_AXIS_MAX;
        p.setPen(QPen(VIEW_GRID, 0, level == 0 ? Qt::SolidLine : Qt::DotLine));
        p.drawLine(QPointF(a.left(), y), QPointF(a.right(), y));
        p.setPen(VIEW_TEXT);
        p.drawText(QRectF(0, y - 6, MARGIN_LEFT - 4, 12), Qt::AlignRight | Qt::AlignVCenter,
                   QString::number(level));
    }

    int count = 0;
    for (int prn = 1; prn <= TRACK_MAX_PRN; ++prn)
        count += track_live(model_->sat[prn]);
    // i counts live satellites only, so the bars stand without gaps. The test must be the same as
    // in the count above, or the slots would not match.
    int i = 0;
    for (int prn = 1; prn <= TRACK_MAX_PRN; ++prn) {
        const TRACK_SAT& s = model_->sat[prn];
        if (!track_live(s)) continue;
        const QRectF bar = signal_bar_rect(size(), i++, count, s.level);
        const QColor c = signal_colour(s.level);
        p.setPen(QPen(c.darker(150), 1));
        // Not used in the fix: a pale bar with the level's outline.
        p.setBrush(s.used ? c : c.lighter(160));
        p.drawRect(bar);
        p.setPen(VIEW_TEXT);
        p.drawText(QRectF(bar.left() - 6, a.bottom() + 1, bar.width() + 12, MARGIN_BOTTOM - 1),
                   Qt::AlignCenter, QString::number(prn));
        // The box is wider than the bar, so the number has room over a narrow one, and ends a
        // pixel above it.
        p.drawText(QRectF(bar.left() - 8, bar.top() - 13, bar.width() + 16, 12), Qt::AlignCenter,
                   QString::number(s.level, 'f', 1));
    }
}
