// The monitor's receive path: framing an hour of the simulated receiver's
// output (its fixes and every other report in turn) with feed_byte, with and
// without writing each report to a record file.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>
#include <vector>

#include "record_file.h"
#include "serial_link.h"
#include "sim_options.h"
#include "sim_wire.h"

namespace {

// Builds an hour of simulated receiver output once, then times feed_byte over it one byte at a
// time. The simulated clock steps by 200 ms from 0 to 3,600,000 ms, and each step is drained into
// one vector before the next. run fetches that vector before its timed loop, so generation is not
// measured, and its callback counts the packets and, given a record file, writes them to it.
const std::vector<uint8_t>& hour() {
    static const std::vector<uint8_t> s = [] {
        SIM_OPTIONS opt;
        std::string error;
        sim_parse_options("start=2300:345000,all=1", opt, error);
        SIM_WIRE w;
        sim_wire_init(w, opt, opt.start, error);
        std::vector<uint8_t> out;
        uint8_t buf[4096];
        for (int64_t ms = 0; ms <= 3600 * 1000LL; ms += 200) {
            size_t n;
            // One step may yield more than the 4096-byte buffer holds, so it reads until nothing
            // is left. The clock is passed in nanoseconds.
            while ((n = sim_wire_read(w, buf, sizeof buf, ms * 1000000)) > 0)
                out.insert(out.end(), buf, buf + n);
        }
        return out;
    }();
    return s;
}

void run(benchmark::State& state, RECORD_FILE* rf) {
    const auto& s = hour();
    // The link lives across iterations, so a packet begun at the end of one pass continues into
    // the next.
    SerialLink link;
    size_t packets = 0;
    const REPORT_CALLBACK count = [&](const LINK_PACKET& p) {
        ++packets;
        if (rf) record_packet(*rf, p.id, p.data, p.length);
    };
    for (auto _ : state)
        for (uint8_t b : s)
            feed_byte(link, b, count);
    benchmark::DoNotOptimize(packets);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * s.size()));
    // packets sums over all iterations, and kIsRate divides it by the elapsed time.
    state.counters["reports"] =
        benchmark::Counter(static_cast<double>(packets), benchmark::Counter::kIsRate);
}

void BM_LinkFraming(benchmark::State& state) {
    run(state, nullptr);
}

void BM_LinkFramingAndRecording(benchmark::State& state) {
    RECORD_FILE rf;
    // Writes to /dev/null exercise the recording path without disk storage.
    record_open(rf, "/dev/null");
    run(state, &rf);
    record_close(rf);
}

} // namespace

BENCHMARK(BM_LinkFraming);
BENCHMARK(BM_LinkFramingAndRecording);
