// The simulator's output for a fixed seed and start, as digests taken from
// a known-good build: a change that alters one byte of what the receiver
// sends (a report layout, a rounding, the order of reports) fails here.
// When such a change is meant, take the new digests and say why.
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <string>

#include "sim_commands.h"
#include "sim_wire.h"

namespace {

uint64_t fnv1a(uint64_t h, const uint8_t* p, size_t n) {
    for (size_t i = 0; i < n; ++i)
        h = (h ^ p[i]) * 0x100000001b3ULL;
    return h;
}

// seconds of output; with commands, every command of the two programs is
// sent once, one every 2 s from second 3.
uint64_t digest(const char* options, int seconds, bool commands) {
    SIM_OPTIONS opt;
    std::string error;
    EXPECT_TRUE(sim_parse_options(options, opt, error)) << error;
    SIM_WIRE w;
    EXPECT_TRUE(sim_wire_init(w, opt, opt.start, error)) << error;
    const auto& cmds = sim_commands();
    uint64_t h = 0xcbf29ce484222325ULL;
    uint8_t buf[4096];
    size_t next_cmd = 0;
    for (int64_t ms = 0; ms <= seconds * 1000LL; ms += 100) {
        const int64_t now = ms * 1000000;
        if (commands && next_cmd < cmds.size() &&
            ms >= 3000 + 2000 * static_cast<int64_t>(next_cmd)) {
            DORVPKT c{};
            cmds[next_cmd++].build(c);
            const auto bytes = wire_bytes(c);
            sim_wire_write(w, bytes.data(), bytes.size(), now);
        }
        size_t n;
        while ((n = sim_wire_read(w, buf, sizeof buf, now)) > 0)
            h = fnv1a(h, buf, n);
    }
    return h;
}

struct DIGEST_CASE {
    const char* options;
    int seconds;
    bool commands;
    uint64_t expected;
};

TEST(SimDigest, OutputForAFixedSeedAndStartIsUnchanged) {
    const DIGEST_CASE cases[] = {
        {"start=2300:345000", 600, false, 0xcb0f45cd7ee0c2b8ULL},
        {"start=2300:345000,all=1", 600, false, 0xf2cb8e674a255039ULL},
        {"start=2300:345000,faults=all,seed=7", 600, false, 0x8f1c8e3daea24b28ULL},
        {"start=2300:345000,firmware=old,all=1", 300, true, 0xf1834e211a1fd63bULL},
        {"start=2300:345000,speed=20,heading=45,all=1", 600, false, 0x879c8a9fd596ecf2ULL},
        {"start=2300:345000,parity=odd,all=1,faults=noise+text", 300, true, 0x23a6379a2220eac6ULL},
        {"start=2299:604000,all=1", 1200, true, 0xcbf6aca1ea231c1aULL},
        // 0x6D and 0x8F-20 while the lowest-PDOP set of eight is not the one
        // that dropping the cheapest satellite at a time would leave.
        {"start=2300:345290,all=1", 150, true, 0xe305314e7cc9fceeULL},
    };
    for (const auto& c : cases) {
        const uint64_t got = digest(c.options, c.seconds, c.commands);
        EXPECT_EQ(got, c.expected) << c.options << ": 0x" << std::hex << got;
    }
}

} // namespace
