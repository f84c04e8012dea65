// A report through its handler to its panels: decoding, the texts, the
// tracking model. The display stores each text under its control's name, as
// a widget lookup by name and a text copy would. Budget: 50 us per report.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "mon_reports.h"
#include "sim_reports.h"

namespace {

// Times show_report on one fixed packet per benchmark. Each BM_Dispatch function fills a DORVPKT
// with a simulator encoder and passes it to run, which wires a MON_REPORTS to a STORING_DISPLAY
// and a TRACK_MODEL and sends the same bytes on every iteration. The display's map keys are views
// that compare by content but do not own the characters, so the control names must outlive the
// display.
struct STORING_DISPLAY : MON_DISPLAY {
    std::unordered_map<std::string_view, std::string> text;
    std::unordered_map<std::string_view, int> state;
    void set_text(const char* c, std::string_view t) override { text[c].assign(t); }
    void set_caption(const char* c, std::string_view t) override { text[c].assign(t); }
    void set_hint(const char* c, std::string_view t) override { text[c].assign(t); }
    void set_visible(const char* c, bool v) override { state[c] = v; }
    void set_colour(const char* c, MON_COLOUR k) override { state[c] = k; }
};

void run(benchmark::State& state, const DORVPKT& p) {
    STORING_DISPLAY d;
    auto track = std::make_unique<TRACK_MODEL>();
    MON_REPORTS m;
    // m holds plain pointers, so the display and the model stay owned by this function until the
    // loop is over.
    m.display = &d;
    m.track = track.get();
    for (auto _ : state) {
        show_report(m, p.code, p.buf, static_cast<uint32_t>(p.len));
        benchmark::DoNotOptimize(m.received);
    }
    // One report counts as one item, so the item rate reads as reports per second.
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}

void BM_Dispatch_LLA(benchmark::State& state) {
    DORVPKT p{};
    sim_rpt_0x4A(p, 0.85f, 0.04f, 60.0f, 1.0f, 302400.0f);
    run(state, p);
}
void BM_Dispatch_DoubleLLA(benchmark::State& state) {
    DORVPKT p{};
    sim_rpt_0x84(p, 0.85, 0.04, 60.0, 1.0, 302400.0f);
    run(state, p);
}
void BM_Dispatch_Tracking(benchmark::State& state) {
    DORVPKT p{};
    sim_rpt_0x5C(p, 14, 1, 3, 1, 1, 45.5f, 302400.0f, 0.7f, 2.1f, 0, 1, 0, 0);
    run(state, p);
}
void BM_Dispatch_Selection(benchmark::State& state) {
    DORVPKT p{};
    const uint8_t prn[8] = {1, 4, 7, 9, 14, 17, 22, 28};
    sim_rpt_0x6D(p, 8, 0, 4, 1.8f, 1.1f, 1.4f, 0.9f, prn);
    run(state, p);
}
void BM_Dispatch_Health(benchmark::State& state) {
    DORVPKT p{};
    sim_rpt_0x46(p, 0, 0);
    run(state, p);
}
void BM_Dispatch_Time(benchmark::State& state) {
    DORVPKT p{};
    sim_rpt_0x41(p, 302400.0f, 2400, 18.0f);
    run(state, p);
}
void BM_Dispatch_Refused(benchmark::State& state) {
    DORVPKT p{};
    sim_rpt_0x4A(p, 0.85f, 0.04f, 60.0f, 1.0f, 302400.0f);
    // Cut after encoding, since the encoder fills the packet. 19 is one byte short of the 20 that
    // the framing benchmark lists for 0x4A, so this times a report of the wrong length.
    p.len = 19;
    run(state, p);
}

BENCHMARK(BM_Dispatch_LLA);
BENCHMARK(BM_Dispatch_DoubleLLA);
BENCHMARK(BM_Dispatch_Tracking);
BENCHMARK(BM_Dispatch_Selection);
BENCHMARK(BM_Dispatch_Health);
BENCHMARK(BM_Dispatch_Time);
BENCHMARK(BM_Dispatch_Refused);

} // namespace
