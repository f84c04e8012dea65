// The views rendered to images offscreen, checked at the pixels where the
// geometry puts things. Each picture is left in the build tree as a PNG.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <cmath>
#include <memory>
#include <string>

#include "obstruction_map.h"
#include "position_scatter.h"
#include "signal_bars.h"
#include "signal_history.h"
#include "sky_plot.h"
#include "track_model.h"
#include "view_style.h"
#include "wgs84.h"

namespace {

QApplication& app() {
    static int argc = 1;
    static char name[] = "mon_views_test";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication a(argc, argv);
    return a;
}

QImage render(QWidget& w, QSize size, const char* png) {
    app();
    w.resize(size);
    QImage img(size, QImage::Format_ARGB32);
    img.fill(Qt::black);
    w.render(&img);
    img.save(png);
    return img;
}

int distance(QColor a, QColor b) {
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) +
           std::abs(a.blue() - b.blue());
}

QColor at(const QImage& img, QPointF p) {
    return img.pixelColor(static_cast<int>(std::floor(p.x())), static_cast<int>(std::floor(p.y())));
}

// A colour close to c within a pixels of p (lines are antialiased).
bool colour_near(const QImage& img, QPointF p, QColor c, int a = 1, int tolerance = 40) {
    for (int dy = -a; dy <= a; ++dy)
        for (int dx = -a; dx <= a; ++dx)
            if (distance(at(img, p + QPointF(dx, dy)), c) <= tolerance) return true;
    return false;
}

struct Views : ::testing::Test {
    Views() { app(); }
    std::unique_ptr<TRACK_MODEL> owner = std::make_unique<TRACK_MODEL>();
    TRACK_MODEL& m = *owner;
};

TEST_F(Views, SkyPlotPutsTheHorizonAtTheEdgeAndTheZenithAtTheCentre) {
    track_satellite(m, 1, 1, 45, 90, 0);   // east, on the horizon
    track_satellite(m, 2, 2, 35, 0, 90);   // overhead
    track_satellite(m, 3, 3, 50, 225, 40); // south-west, not used
    const uint8_t used[] = {1, 2};
    track_used(m, used, 2);
    track_satellite(m, 4, 4, 40, 300, 50);
    for (int t = 0; t < TRACK_MAX_AGE; ++t)
        track_tick(m); // 4 is gone, the others too: report them again
    for (int prn : {1, 2, 3})
        track_satellite(m, prn, prn, m.sat[prn].level, m.sat[prn].az, m.sat[prn].el);

    SkyPlot w(&m);
    const QSize size(240, 240);
    const QImage img = render(w, size, "sky_plot.png");
    const QPointF centre(120, 120);
    // The horizon's radius is SKY_RADIUS of the 100 logical units to the edge.
    const QPointF east = centre + QPointF(120 * SKY_RADIUS / 100, 0);
    EXPECT_EQ(sky_pixel(size, 90, 0), east);
    EXPECT_EQ(sky_pixel(size, 0, 90), centre);
    EXPECT_LT(distance(at(img, east), signal_colour(45)), 30);
    EXPECT_LT(distance(at(img, centre), signal_colour(35)), 30);
    // Not used: an outline around the sky showing through.
    const QPointF sw = sky_pixel(size, 225, 40);
    EXPECT_EQ(at(img, sw), VIEW_BACKGROUND);
    const double dot = SkyPlot::DOT_RADIUS * 240 / 200;
    EXPECT_TRUE(colour_near(img, sw + QPointF(dot, 0), signal_colour(50).darker(140), 1, 110));
    // Aged out: not drawn.
    EXPECT_EQ(at(img, sky_pixel(size, 300, 50)), VIEW_BACKGROUND);
}

TEST_F(Views, ObstructionMapColoursTheCellsSeenAndLeavesHoles) {
    for (float az = 60; az < 120; az += 1)
        track_satellite(m, 5, 1, 48, az, 2);
    track_satellite(m, 6, 2, 31, 180, 47);
    ObstructionMap w(&m);
    const QSize size(240, 240);
    const QImage img = render(w, size, "obstruction_map.png");
    EXPECT_LT(distance(at(img, sky_pixel(size, 92.5f, 2.5f)), signal_colour(48)), 30);
    EXPECT_LT(distance(at(img, sky_pixel(size, 182.5f, 47.5f)), signal_colour(31)), 30);
    EXPECT_EQ(at(img, sky_pixel(size, 272.5f, 2.5f)), ObstructionMap::HOLE);
    EXPECT_EQ(at(img, sky_pixel(size, 92.5f, 12.5f)), ObstructionMap::HOLE);

    // A better level repaints the cell; the cache notices.
    track_satellite(m, 5, 1, 60, 92, 2);
    const QImage again = render(w, size, "obstruction_map_2.png");
    EXPECT_LT(distance(at(again, sky_pixel(size, 92.5f, 2.5f)), signal_colour(60)), 30);
}

TEST_F(Views, SignalBarsStandAsHighAsTheLevelsInPrnOrder) {
    track_satellite(m, 17, 1, 45, 10, 10);
    track_satellite(m, 4, 2, 30, 10, 10);
    track_satellite(m, 9, 3, 52, 10, 10);
    const uint8_t used[] = {4, 9};
    track_used(m, used, 2);
    SignalBars w(&m);
    const QSize size(360, 160);
    const QImage img = render(w, size, "signal_bars.png");
    struct {
        int index;
        float level;
        QColor fill;
    } bars[] = {{0, 30, signal_colour(30)},               // PRN 4
                {1, 52, signal_colour(52)},               // PRN 9
                {2, 45, signal_colour(45).lighter(160)}}; // PRN 17, not used
    for (const auto& b : bars) {
        const QRectF r = signal_bar_rect(size, b.index, 3, b.level);
        EXPECT_NEAR(r.height() / signal_bar_rect(size, b.index, 3, SIGNAL_AXIS_MAX).height(),
                    b.level / SIGNAL_AXIS_MAX, 1e-6);
        EXPECT_LT(distance(at(img, r.center()), b.fill), 30) << b.index;
        // Nothing above the bar but the level's text, well clear of it.
        EXPECT_EQ(at(img, QPointF(r.center().x(), r.top() - 20)), VIEW_BACKGROUND) << b.index;
    }
}

TEST_F(Views, SignalHistoryDrawsEachSatelliteInItsStripWithGaps) {
    for (int t = 0; t < TRACK_HISTORY; ++t) {
        track_satellite(m, 8, 1, 40, 10, 10);
        // 21 drops out for the last two minutes.
        if (t < TRACK_HISTORY - 120) track_satellite(m, 21, 2, 20, 10, 10);
        track_tick(m);
    }
    SignalHistory w(&m);
    const QSize size(360, 200);
    const QImage img = render(w, size, "signal_history.png");
    // Two strips: 8 then 21.
    EXPECT_TRUE(colour_near(img, history_point(size, 0, 2, 0, 40), prn_colour(8)));
    EXPECT_TRUE(colour_near(img, history_point(size, 0, 2, 300, 40), prn_colour(8)));
    // 21 ages out TRACK_MAX_AGE ticks after its last report.
    const int gone = 120 - TRACK_MAX_AGE;
    EXPECT_TRUE(colour_near(img, history_point(size, 1, 2, gone + 10, 20), prn_colour(21)));
    EXPECT_FALSE(colour_near(img, history_point(size, 1, 2, gone - 10, 20), prn_colour(21)));
}

TEST_F(Views, PositionScatterDrawsTheCepCirclesOfAKnownSet) {
    // Opposite pairs at 1 .. 20 m: CEP50 10.5 m, CEP95 19.05 m.
    const LLA_POS site{0.9, 0.1, 50};
    const GNSS_VEC r = lla_to_ecef(site.lat, site.lon, site.alt);
    float tof = 0;
    for (int k = 1; k <= 20; ++k) {
        for (int side : {1, -1}) {
            const double a = k * 0.9;
            const GNSS_VEC d = enu_to_ecef({side * k * std::cos(a), side * k * std::sin(a), 0},
                                           site.lat, site.lon);
            track_fix_ecef(m, r.x + d.x, r.y + d.y, r.z + d.z, ++tof);
        }
    }
    PositionScatter w(&m);
    const QSize size(260, 260);
    const QImage img = render(w, size, "position_scatter.png");
    const TRACK_SCATTER_VIEW& v = track_scatter(m);
    ASSERT_NEAR(v.cep50, 10.5, 1e-3);
    ASSERT_NEAR(v.cep95, 19.05, 1e-3);
    EXPECT_EQ(scatter_extent_m(v), 50.0); // 19.05 x 1.2 rounded up to 1, 2 or 5 in a decade
    const double ppm = scatter_pixels_per_metre(size, v);
    EXPECT_NEAR(ppm, (130.0 - 8) / 50, 1e-9);
    const QPointF c(130, 130);
    for (QPointF dir : {QPointF(0, -1), QPointF(-1, 0), QPointF(0.6, 0.8)}) {
        EXPECT_TRUE(colour_near(img, c + dir * (v.cep50 * ppm), PositionScatter::CEP50_COLOUR));
        EXPECT_TRUE(colour_near(img, c + dir * (v.cep95 * ppm), PositionScatter::CEP95_COLOUR));
        EXPECT_FALSE(
            colour_near(img, c + dir * (v.cep50 * ppm + 5), PositionScatter::CEP50_COLOUR));
    }
}

} // namespace
