/*
 * Draws a strip chart for each satellite that has a level somewhere in the history, stacked in PRN
 * order over a common time axis. paintEvent first collects those PRNs, because the height of a
 * strip depends on their number, then draws the time lines and labels, then the traces.
 * history_point turns an age and a level into a pixel. points_ is scratch space that is filled and
 * drawn run by run, and carries nothing from one paint to the next.
 */
#include "signal_history.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

#include "view_style.h"

namespace {

// Strips are low: they show the levels that matter, from a weak signal up.
constexpr float HISTORY_LEVEL_MIN = 20.0f;
constexpr double MARGIN_LEFT = 30, MARGIN_RIGHT = 6, MARGIN_TOP = 4, MARGIN_BOTTOM = 16;

// At least one row is assumed, so no satellites does not mean a division by zero. In a height of
// 260, four rows get (260 - 4 - 16) / 4 = 60 pixels each.
QRectF strip_area(QSize size, int row, int rows) {
    const double h = (size.height() - MARGIN_TOP - MARGIN_BOTTOM) / std::max(rows, 1);
    return QRectF(MARGIN_LEFT, MARGIN_TOP + row * h, size.width() - MARGIN_LEFT - MARGIN_RIGHT, h);
}

} // namespace

QPointF history_point(QSize size, int row, int rows, int ago, float level) {
    const QRectF s = strip_area(size, row, rows);
    // Age 0 falls on the right edge and age TRACK_HISTORY - 1 on the left.
    const double x = s.right() - s.width() * ago / (TRACK_HISTORY - 1);
    // f is 0 at or below HISTORY_LEVEL_MIN and 1 at or above SIGNAL_AXIS_MAX, so a trace cannot
    // leave its strip.
    const float f = (std::clamp(level, HISTORY_LEVEL_MIN, SIGNAL_AXIS_MAX) - HISTORY_LEVEL_MIN) /
                    (SIGNAL_AXIS_MAX - HISTORY_LEVEL_MIN);
    // A pixel is kept free at the top and bottom: in a strip 60 high the trace moves over 58,
    // clear of the dividing lines.
    const double y = s.bottom() - 1 - (s.height() - 2) * f;
    return {x, y};
}

SignalHistory::SignalHistory(TRACK_MODEL* model, QWidget* parent)
    : QWidget(parent), model_(model ? model : &empty_track_model()) {
    // Every pixel is painted: nothing beneath needs drawing first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void SignalHistory::set_model(TRACK_MODEL* model) {
    model_ = model ? model : &empty_track_model();
    update();
}

void SignalHistory::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), VIEW_BACKGROUND);
    QFont f = font();
    f.setPixelSize(10);
    p.setFont(f);

    // A strip for every satellite seen in the window.
    int prns[TRACK_MAX_PRN];
    // The break below adds a PRN at most once, so prns cannot overflow.
    int rows = 0;
    for (int prn = 1; prn <= TRACK_MAX_PRN; ++prn) {
        for (int ago = 0; ago < model_->history_count; ++ago) {
            if (track_history_level(*model_, prn, ago) != TRACK_NO_LEVEL) {
                prns[rows++] = prn;
                break;
            }
        }
    }

    const QRectF all = strip_area(size(), 0, 1); // the strips together
    p.setPen(QPen(VIEW_GRID, 0, Qt::DotLine));
    // Ages are counted in ticks, taken here as 60 to the minute. With 600 ticks the lines run from
    // 0 to 10 minutes.
    for (int minute = 0; minute <= TRACK_HISTORY / 60; minute += 2) {
        const double x = all.right() - all.width() * minute * 60 / (TRACK_HISTORY - 1);
        p.drawLine(QPointF(x, all.top()), QPointF(x, all.bottom()));
    }
    p.setPen(VIEW_TEXT);
    for (int minute = 0; minute <= TRACK_HISTORY / 60; minute += 2) {
        const double x = all.right() - all.width() * minute * 60 / (TRACK_HISTORY - 1);
        // "now" ends at the right edge; the others centre on their line.
        if (minute == 0)
            p.drawText(QRectF(x - 60, all.bottom() + 2, 60, MARGIN_BOTTOM - 2),
                       Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("now"));
        else
            p.drawText(QRectF(x - 30, all.bottom() + 2, 60, MARGIN_BOTTOM - 2), Qt::AlignCenter,
                       QString("-%1 min").arg(minute));
    }

    for (int row = 0; row < rows; ++row) {
        const int prn = prns[row];
        const QRectF s = strip_area(size(), row, rows);
        p.setPen(QPen(VIEW_GRID, 0));
        p.drawLine(s.bottomLeft(), s.bottomRight());
        p.setPen(VIEW_TEXT);
        p.drawText(QRectF(0, s.top(), MARGIN_LEFT - 4, s.height()),
                   Qt::AlignRight | Qt::AlignVCenter, QString::number(prn));
        p.setPen(QPen(prn_colour(prn), 1));
        // Runs of samples between the gaps, oldest first, about one point
        // per pixel across: more cost time and show nothing more.
        const int step = std::max(1, static_cast<int>(std::ceil(TRACK_HISTORY / s.width())));
        int n = 0;
        // Goes one step past the newest sample: age -1 counts as a gap, so a run that lasts until
        // now is drawn by the same code as the others.
        for (int ago = model_->history_count - 1; ago >= -1; --ago) {
            const float level = ago >= 0 ? track_history_level(*model_, prn, ago) : TRACK_NO_LEVEL;
            if (level != TRACK_NO_LEVEL) {
                // The first sample of a run is kept whatever its age, so a run shorter than step
                // still shows. Age 0 is a multiple of any step, so the newest sample is kept too.
                if (n == 0 || ago % step == 0)
                    points_[n++] = history_point(size(), row, rows, ago, level);
                continue;
            }
            // A line needs two points; a lone sample between gaps is drawn as a dot.
            if (n == 1) p.drawPoint(points_[0]);
            if (n > 1) p.drawPolyline(points_.data(), n);
            n = 0;
        }
    }
}
