// A report through the link's callback, dispatch_report, to the panels of
// the real forms: the Rx light, the handler with its decoding and texts,
// the display's widget lookup and QLabel::setText, the tracking model. The
// windows are shown on Qt's offscreen platform; painting follows later in
// the message loop and is the views' benchmark. Budget: 50 us per report.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <memory>

#include "ProdVers.h"
#include "Track.h"
#include "main.h"
#include "sim_reports.h"

namespace {

struct NO_DIALOGS : MonitorDialogs {
    bool confirm(const std::string&, const std::string&) override { return false; }
    void message(const std::string&, const std::string&, const std::string&) override {}
    std::optional<std::string> choose_record_file() override { return std::nullopt; }
};

struct FORMS {
    NO_DIALOGS dialogs;
    std::unique_ptr<TForm_Main> main;
    FORMS() {
        static int argc = 1;
        static char name[] = "bench_monitor_dispatch";
        static char* argv[] = {name, nullptr};
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        static QApplication app(argc, argv);
        main = std::make_unique<TForm_Main>(dialogs);
        MONITOR_FORMS f;
        f.track = new TForm_Track(main.get());
        f.product = new TForm_Product(main.get());
        main->set_forms(f);
        main->show();
        f.track->show();
        QApplication::processEvents();
    }
};

FORMS& forms() {
    static FORMS f;
    return f;
}

// Each report differs from the one before, as the receiver's do, so that
// every text changes.
template <class ENCODE> void run(benchmark::State& state, ENCODE encode) {
    MONITOR_SHELL& s = forms().main->shell;
    DORVPKT p{};
    int i = 0;
    for (auto _ : state) {
        encode(p, ++i);
        dispatch_report(s, {p.code, p.buf, static_cast<uint32_t>(p.len)});
        benchmark::DoNotOptimize(s.reports.received);
    }
    QApplication::processEvents();
}

void BM_MonitorDispatch_LLA(benchmark::State& state) {
    run(state, [](DORVPKT& p, int i) {
        sim_rpt_0x4A(p, 0.85f + i % 100 * 1e-7f, 0.04f, 60.0f + i % 7, 1.0f, 302400.0f + i % 1000);
    });
}
void BM_MonitorDispatch_Tracking(benchmark::State& state) {
    run(state, [](DORVPKT& p, int i) {
        sim_rpt_0x5C(p, static_cast<uint8_t>(1 + i % 12), 1, static_cast<uint8_t>(1 + i % 12), 1, 1,
                     40.0f + i % 10, 302400.0f, 0.7f, 2.1f, 0, 1, 0, 0);
    });
}
void BM_MonitorDispatch_Selection(benchmark::State& state) {
    run(state, [](DORVPKT& p, int i) {
        const uint8_t prn[8] = {1, 4, 7, 9, 14, 17, 22, static_cast<uint8_t>(23 + i % 8)};
        sim_rpt_0x6D(p, 8, 0, 4, 1.8f + i % 10 * 0.01f, 1.1f, 1.4f, 0.9f, prn);
    });
}
void BM_MonitorDispatch_Health(benchmark::State& state) {
    run(state, [](DORVPKT& p, int i) { sim_rpt_0x46(p, static_cast<uint8_t>(i % 2 * 8), 0); });
}

BENCHMARK(BM_MonitorDispatch_LLA);
BENCHMARK(BM_MonitorDispatch_Tracking);
BENCHMARK(BM_MonitorDispatch_Selection);
BENCHMARK(BM_MonitorDispatch_Health);

} // namespace
