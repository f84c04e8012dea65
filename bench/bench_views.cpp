// A repaint of the tracking window's views with 12 satellites and ten
// minutes of history (and of fixes), each at the size the window gives it.
// Budget: 5 ms for all of them.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <cmath>
#include <memory>

#include "obstruction_map.h"
#include "position_scatter.h"
#include "signal_bars.h"
#include "signal_history.h"
#include "sky_plot.h"
#include "track_model.h"

namespace {

QApplication& app() {
    static int argc = 1;
    static char name[] = "bench_views";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication a(argc, argv);
    return a;
}

// Twelve satellites moving across the sky for ten minutes, one fix a second
// with a metre of noise.
std::unique_ptr<TRACK_MODEL> busy_model() {
    auto m = std::make_unique<TRACK_MODEL>();
    uint8_t used[8];
    for (int t = 0; t < TRACK_HISTORY; ++t) {
        for (int k = 0; k < 12; ++k) {
            const float el = 5.0f + 80.0f * std::fabs(std::sin(k * 0.7f + t * 0.0005f));
            const float az = std::fmod(k * 30.0f + t * 0.05f, 360.0f);
            const float level = 32 + 18 * std::sin(el * 3.14159f / 180) + std::sin(t * 0.3f + k);
            track_satellite(*m, k * 2 + 1, k + 1, level, az, el);
            if (k < 8) used[k] = static_cast<uint8_t>(k * 2 + 1);
        }
        track_used(*m, used, 8);
        track_fix_lla(*m, 0.85 + std::sin(t * 1.3) * 1e-7, 0.04 + std::cos(t * 1.7) * 1e-7,
                      60 + std::sin(t * 0.9), static_cast<float>(t));
        track_tick(*m);
    }
    return m;
}

template <class VIEW> void repaint(benchmark::State& state, QSize size, bool new_fix) {
    app();
    auto m = busy_model();
    VIEW view(m.get());
    view.resize(size);
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    int t = TRACK_HISTORY;
    for (auto _ : state) {
        // What changes between two repaints: a fix (the scatter is made
        // again) or a better cell (the obstruction map is drawn again).
        if (new_fix) {
            track_fix_lla(*m, 0.85, 0.04, 60, static_cast<float>(++t));
            ++m->sky_changes;
        }
        view.render(&img);
        benchmark::DoNotOptimize(img.constBits());
    }
}

void BM_Repaint_SkyPlot(benchmark::State& s) {
    repaint<SkyPlot>(s, {240, 240}, false);
}
void BM_Repaint_SignalBars(benchmark::State& s) {
    repaint<SignalBars>(s, {360, 160}, false);
}
void BM_Repaint_SignalHistory(benchmark::State& s) {
    repaint<SignalHistory>(s, {360, 260}, false);
}
void BM_Repaint_ObstructionMap(benchmark::State& s) {
    repaint<ObstructionMap>(s, {240, 240}, s.range(0) != 0);
}
void BM_Repaint_PositionScatter(benchmark::State& s) {
    repaint<PositionScatter>(s, {260, 260}, s.range(0) != 0);
}

// The whole tracking window's views after a second of news: the budget.
void BM_Repaint_AllViews(benchmark::State& state) {
    app();
    auto m = busy_model();
    SkyPlot sky(m.get());
    SignalBars bars(m.get());
    SignalHistory history(m.get());
    ObstructionMap map(m.get());
    PositionScatter scatter(m.get());
    const std::pair<QWidget*, QSize> views[] = {{&sky, {240, 240}},
                                                {&bars, {360, 160}},
                                                {&history, {360, 260}},
                                                {&map, {240, 240}},
                                                {&scatter, {260, 260}}};
    QImage img(360, 260, QImage::Format_ARGB32_Premultiplied);
    for (const auto& [w, size] : views)
        w->resize(size);
    int t = TRACK_HISTORY;
    for (auto _ : state) {
        track_fix_lla(*m, 0.85, 0.04, 60, static_cast<float>(++t));
        ++m->sky_changes;
        for (const auto& [w, size] : views)
            w->render(&img);
        benchmark::DoNotOptimize(img.constBits());
    }
}

BENCHMARK(BM_Repaint_AllViews)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Repaint_SkyPlot)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Repaint_SignalBars)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Repaint_SignalHistory)->Unit(benchmark::kMicrosecond);
// 0: nothing changed since the last repaint; 1: a fix and a cell changed.
BENCHMARK(BM_Repaint_ObstructionMap)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Repaint_PositionScatter)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace
