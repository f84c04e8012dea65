// Framing throughput over a realistic mix of reports: lengths 2 to 64 with
// stuffed bytes, as a receiver sends them.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "t_format.h"
#include "t_parser.h"

namespace {

std::vector<uint8_t> make_stream(size_t bytes) {
    std::mt19937 rng(42);
    std::vector<uint8_t> s;
    s.reserve(bytes + 300);
    DORVPKT cmd{};
    while (s.size() < bytes) {
        cmd.code = static_cast<uint8_t>(0x40 + rng() % 0x50);
        cmd.len = static_cast<int16_t>(2 + rng() % 63);
        for (int i = 0; i < cmd.len; ++i)
            cmd.buf[i] = (rng() % 64 == 0) ? DLE : static_cast<uint8_t>(rng());
        send_cmd(cmd, [&](uint8_t b) -> int16_t {
            s.push_back(b);
            return 0;
        });
    }
    return s;
}

const std::vector<uint8_t>& stream() {
    static const std::vector<uint8_t> s = make_stream(4 << 20);
    return s;
}

void BM_FramingByteAtATime(benchmark::State& state) {
    const auto& s = stream();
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
BENCHMARK(BM_FramingByteAtATime);

void BM_FramingBlock(benchmark::State& state) {
    const auto& s = stream();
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
BENCHMARK(BM_FramingBlock);

} // namespace
