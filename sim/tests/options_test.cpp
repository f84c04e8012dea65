// The receiver options: every numeric option is refused outside its range,
// with one line naming it; the ends of each range are taken.
#include <gtest/gtest.h>

#include <string>

#include "sim_model.h"
#include "sim_options.h"

namespace {

// Most texts lie just past a limit: 18446744073709551616 is 2^64, one more than a 64-bit seed can
// hold. Others are no plain number, such as nan, or a seed with a space or a fraction.
TEST(SimOptions, NumbersOutsideTheirRangeAreRefused) {
    const char* refused[] = {
        "seed=-1",
        "seed= 1",
        "seed=18446744073709551616",
        "seed=1.5",
        "start=1e300",
        "start=nan",
        "start=inf",
        "start=-1",
        "start=32768:0",
        "start=2300:nan",
        "start=2300:-1",
        "start=1e300:0",
        "start=9999-01-01T00:00:00",
        "rate=-0.01",
        "rate=1.01",
        "rate=nan",
        "lat=89.91",
        "lat=-90",
        "lat=nan",
        "lon=180.01",
        "lon=-181",
        "lon=inf",
        "alt=-501",
        "alt=20001",
        "alt=1e20",
        "speed=-1",
        "speed=301",
        "speed=nan",
        "heading=361",
        "heading=-361",
        "heading=1e300",
        "heading=nan",
    };
    for (const char* text : refused) {
        SIM_OPTIONS opt;
        std::string error;
        EXPECT_FALSE(sim_parse_options(text, opt, error)) << text;
        // The message starts by quoting the option as it was typed, name and value, so the user
        // sees which one of a list was refused.
        EXPECT_EQ(error.rfind(std::string("simulator option \"") + text + "\": ", 0), 0u) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    }
}

// 18446744073709551615 is 2^64 - 1, and 19818086399 is the last whole second of week 32767.
TEST(SimOptions, EndsOfEachRangeAreTaken) {
    const char* taken[] = {
        "seed=0",
        "seed=18446744073709551615",
        "start=0",
        "start=32767:604799.5",
        "start=19818086399",
        "rate=0",
        "rate=1",
        "lat=-89.9",
        "lat=89.9",
        "lon=-180",
        "lon=180",
        "alt=-500",
        "alt=20000",
        "speed=0",
        "speed=300",
        "heading=-360",
        "heading=360",
    };
    for (const char* text : taken) {
        SIM_OPTIONS opt;
        std::string error;
        EXPECT_TRUE(sim_parse_options(text, opt, error)) << text << ": " << error;
    }
    SIM_OPTIONS opt;
    std::string error;
    ASSERT_TRUE(sim_parse_options("start=32767:604799.5", opt, error)) << error;
    // Half a second before week 32768, the start must neither round up nor spill into a week that
    // the reports cannot hold.
    EXPECT_EQ(gps_week(opt.start), SIM_MAX_WEEK);
}

} // namespace
