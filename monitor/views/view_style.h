// What the tracking window's views share: the colours of signal levels and
// satellites, and the sky's geometry (north up, east right, the horizon at
// the edge, the zenith at the centre).
#pragma once

#include <QColor>
#include <QPointF>
#include <QSize>

class QPainter;
struct TRACK_MODEL;

// What a view without a model of its own draws: nothing tracked yet.
TRACK_MODEL& empty_track_model();

// Levels from SIGNAL_LOW (red) through yellow to SIGNAL_HIGH (green).
inline constexpr float SIGNAL_LOW = 30.0f;
inline constexpr float SIGNAL_HIGH = 50.0f;
// The level axis of the bars and the strip chart.
inline constexpr float SIGNAL_AXIS_MAX = 60.0f;

QColor signal_colour(float level);
// One colour per PRN that neighbours can tell apart.
QColor prn_colour(int prn);

inline const QColor VIEW_BACKGROUND{250, 250, 247};
inline const QColor VIEW_GRID{170, 170, 165};
inline const QColor VIEW_TEXT{40, 40, 40};

// The sky in logical units: a 200 x 200 square around the centre, the
// horizon at radius SKY_RADIUS, labels outside it.
inline constexpr double SKY_RADIUS = 88.0;
QPointF sky_point(float az_deg, float el_deg);
// Sets up the painter for the sky of a widget of that size: the centre at
// the origin, 200 units across the shorter side.
void sky_transform(QPainter& p, QSize size);
// Where sky_point lands in the widget's pixels.
QPointF sky_pixel(QSize size, float az_deg, float el_deg);
// Rings at elevations 0, 30 and 60, the cross and the compass letters.
void draw_sky_grid(QPainter& p);
// The colour scale of the levels, in the sky's bottom-left corner.
void draw_level_legend(QPainter& p);
