// Framing throughput. Two streams with stuffed bytes (about one data byte in
// 60 is a DLE): a receiver's repeating cycle of reports, the realistic case,
// and lengths drawn at random from 2 to 64, the worst case for the branch
// predictor.
#include <benchmark/benchmark.h>

#include <iterator>
#include <random>
#include <vector>

#include "t_format.h"
#include "t_parser.h"

namespace {

// ID and length of the reports of one second of a busy receiver: fixes,
// velocities, signal levels, selection, health and tracking rows.
constexpr uint8_t cycle[][2] = {{0x4A, 20}, {0x56, 20}, {0x8F, 56}, {0x47, 41}, {0x6D, 21},
                                {0x46, 2},  {0x4B, 3},  {0x41, 10}, {0x84, 36}, {0x5C, 24},
                                {0x5C, 24}, {0x5C, 24}, {0x83, 36}, {0x43, 20}};

std::vector<uint8_t> make_stream(size_t bytes, bool random_lengths) {
    std::mt19937 rng(42);
    std::vector<uint8_t> s;
    s.reserve(bytes + 300);
    DORVPKT cmd{};
    size_t k = 0;
    while (s.size() < bytes) {
        if (random_lengths) {
            cmd.code = static_cast<uint8_t>(0x40 + rng() % 0x50);
            cmd.len = static_cast<int16_t>(2 + rng() % 63);
        } else {
            const auto& c = cycle[k++ % std::size(cycle)];
            cmd.code = c[0];
            cmd.len = c[1];
        }
        for (int i = 0; i < cmd.len; ++i)
            cmd.buf[i] = (rng() % 64 == 0) ? DLE : static_cast<uint8_t>(rng());
        send_cmd(cmd, [&](uint8_t b) -> int16_t {
            s.push_back(b);
            return 0;
        });
    }
    return s;
}

const std::vector<uint8_t>& stream(bool random_lengths) {
    static const std::vector<uint8_t> cyc = make_stream(4 << 20, false);
    static const std::vector<uint8_t> rnd = make_stream(4 << 20, true);
    return random_lengths ? rnd : cyc;
}

void BM_FramingByteAtATime(benchmark::State& state) {
    const auto& s = stream(state.range(0) != 0);
    DORVPKT rpt{};
    for (auto _ : state) {
        size_t packets = 0;
        for (uint8_t b : s) {
            dorv_input_proc(rpt, b);
            if (rpt.status == RX_COMPLETE) {
                ++packets;
                rpt.status = RX_IDLE;
            }
        }
        benchmark::DoNotOptimize(packets);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * s.size()));
}
BENCHMARK(BM_FramingByteAtATime)->ArgName("random_lengths")->Arg(0)->Arg(1);

void BM_FramingBlock(benchmark::State& state) {
    const auto& s = stream(state.range(0) != 0);
    DORVPKT rpt{};
    for (auto _ : state) {
        size_t packets = 0, i = 0;
        while (i < s.size()) {
            i += dorv_input_block(rpt, s.data() + i, s.size() - i).used;
            if (rpt.status == RX_COMPLETE) {
                ++packets;
                rpt.status = RX_IDLE;
            }
        }
        benchmark::DoNotOptimize(packets);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * s.size()));
}
BENCHMARK(BM_FramingBlock)->ArgName("random_lengths")->Arg(0)->Arg(1);

} // namespace
