// Ten minutes of the simulated receiver, polled as the monitor polls it,
// through the report handlers into the model and the views. The pictures are
// left in the build tree to look at.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <memory>
#include <string>
#include <vector>

#include "mon_reports.h"
#include "obstruction_map.h"
#include "position_scatter.h"
#include "signal_bars.h"
#include "signal_history.h"
#include "sim_receiver.h"
#include "sky_plot.h"
#include "t_format.h"
#include "view_style.h"

namespace {

// Built on first use and kept until the program ends, since every view made below needs it.
QApplication& app() {
    static int argc = 1;
    static char name[] = "mon_views_sim_test";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication a(argc, argv);
    return a;
}

TEST(SimulatedViews, TenMinutesOfTheSimulatorFillEveryView) {
    app();
    // 2400 weeks of 604800 seconds plus half a week. The start is fixed, not read from the clock,
    // and ten minutes from midweek cross no week boundary.
    constexpr double START = 2400 * 604800.0 + 302400.0;
    SIM_OPTIONS opt;
    opt.start_set = true;
    opt.start = START;
    SIM_RECEIVER rx;
    std::string error;
    ASSERT_TRUE(sim_receiver_init(rx, opt, START, error)) << error;

    // Declared before the reports and the views, which hold plain pointers to it, so it is
    // destroyed after them.
    auto track = std::make_unique<TRACK_MODEL>();
    MON_REPORTS m;
    m.track = track.get(); // no display: the panels are not looked at
    // The two requests are built once and sent again in each simulated second.
    DORVPKT tracking{}, selection{};
    cmd_0x3C(tracking, 0);
    cmd_0x24(selection);
    std::vector<SIM_EMIT> out;
    // One pass is one second. The second's own output and the replies to both requests are shown
    // before the rows are aged, so ageing works on fresh data. out is emptied at the start of a
    // pass, so no packet is shown twice.
    for (int s = 0; s < TRACK_HISTORY; ++s) {
        const double t = START + s;
        out.clear();
        sim_second(rx, t, out);
        sim_command(rx, selection, t, out);
        sim_command(rx, tracking, t, out);
        for (const SIM_EMIT& e : out)
            if (e.text.empty())
                show_report(m, e.pkt.code, e.pkt.buf, static_cast<uint32_t>(e.pkt.len));
        age_satellite_rows(m);
    }
    // The handlers must have accepted every report they were shown.
    EXPECT_EQ(m.refused, 0u);

    int live = 0;
    for (const TRACK_SAT& s : track->sat)
        live += track_live(s);
    EXPECT_GE(live, 6);
    EXPECT_EQ(track->history_count, TRACK_HISTORY);
    const TRACK_SCATTER_VIEW& v = track_scatter(*track);
    // One fix a second with none dropped; this also needs TRACK_SCATTER to be no smaller than
    // TRACK_HISTORY.
    EXPECT_EQ(v.count, TRACK_HISTORY);
    // The simulator's fixes scatter by about a metre.
    EXPECT_GT(v.cep50, 0.1);
    // A wide bound: it catches a wrong unit or a stray fix, not a small loss of accuracy.
    EXPECT_LT(v.cep95, 10.0);

    SkyPlot sky(track.get());
    SignalBars bars(track.get());
    SignalHistory history(track.get());
    ObstructionMap map(track.get());
    PositionScatter scatter(track.get());
    // The sizes are those the views give as their sizeHint.
    const struct {
        QWidget* w;
        QSize size;
        const char* png;
    } views[] = {{&sky, {240, 240}, "sim_sky_plot.png"},
                 {&bars, {360, 160}, "sim_signal_bars.png"},
                 {&history, {360, 260}, "sim_signal_history.png"},
                 {&map, {240, 240}, "sim_obstruction_map.png"},
                 {&scatter, {260, 260}, "sim_position_scatter.png"}};
    for (const auto& view : views) {
        view.w->resize(view.size);
        QImage img(view.size, QImage::Format_ARGB32);
        // Paints into the image without showing the widget. The image is not filled beforehand, as
        // the views cover all their pixels.
        view.w->render(&img);
        EXPECT_TRUE(img.save(view.png)) << view.png;
    }
    // Every live satellite is drawn where the sky plot puts it.
    QImage img(240, 240, QImage::Format_ARGB32);
    // sky still has the 240 x 240 size from the loop above; the image and sky_pixel below must use
    // the same.
    sky.render(&img);
    for (int prn = 1; prn <= TRACK_MAX_PRN; ++prn) {
        const TRACK_SAT& s = track->sat[prn];
        // An unused satellite is drawn as an outline, so the background shows at its centre and
        // the check below would fail.
        if (!track_live(s) || !s.used) continue;
        // Rounding to a whole pixel stays inside the dot, whose radius is 5.5 x 240 / 200 = 6.6
        // pixels.
        const QColor c = img.pixelColor(sky_pixel({240, 240}, s.az, s.el).toPoint());
        EXPECT_NE(c, VIEW_BACKGROUND) << prn;
    }
}

} // namespace
