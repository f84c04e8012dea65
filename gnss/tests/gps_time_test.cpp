#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

#include "gps_time.h"

namespace {

constexpr double W = GPS_WEEK_SECONDS;

TEST(GpsWeekTow, SplitsIntoWeekAndTimeOfWeek) {
    struct Case {
        double t;
        int week;
        double tow;
    } cases[] = {
        {0, 0, 0},
        {604799.5, 0, 604799.5},
        {W, 1, 0},
        {2300 * W + 345600.25, 2300, 345600.25},
        {65535 * W + 604799.9375, 65535, 604799.9375},
        // Before the epoch the week goes negative and tow stays in the week.
        {-1, -1, 604799},
        {-W, -1, 0},
        {-W - 0.5, -2, 604799.5},
        {-5 * W + 1000, -5, 1000},
    };
    for (const Case& c : cases) {
        const GPS_WEEK_TOW s = gps_week_tow(c.t);
        EXPECT_EQ(s.week, c.week) << c.t;
        EXPECT_EQ(s.tow, c.tow) << c.t;
        EXPECT_EQ(gps_week(c.t), c.week) << c.t;
        EXPECT_EQ(gps_tow(c.t), c.tow) << c.t;
        EXPECT_EQ(gps_time_of(s.week, s.tow), c.t) << c.t;
    }
}

// The last double before a whole week is still in the week before; a
// remainder that rounds up to a whole week belongs to the next.
TEST(GpsWeekTow, TimesOfWeekStayBelowAWholeWeek) {
    for (int k : {1, 3, 1000, 2300, 4095, 65535, 1 << 20}) {
        const double t = std::nextafter(k * W, 0.0);
        const GPS_WEEK_TOW s = gps_week_tow(t);
        EXPECT_GE(s.tow, 0.0) << k;
        EXPECT_LT(s.tow, W) << k;
        EXPECT_TRUE(s.week == k - 1 || (s.week == k && s.tow == 0.0)) << k;
        EXPECT_NEAR(gps_time_of(s.week, s.tow), t, 1e-6) << k;
    }
    // Just before the epoch, W - 1e-11 is no double: it is tow 0 of week 0.
    for (double t : {-1e-11, -1e-300}) {
        const GPS_WEEK_TOW s = gps_week_tow(t);
        EXPECT_EQ(s.week, 0) << t;
        EXPECT_EQ(s.tow, 0.0) << t;
    }
    EXPECT_EQ(gps_week_tow(-1e-9).week, -1);
    EXPECT_LT(gps_week_tow(-1e-9).tow, W);
}

TEST(GpsWeekTow, HugeAndNonFiniteTimesSaturate) {
    constexpr double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(gps_week(1e300), INT_MAX);
    EXPECT_EQ(gps_week(-1e300), INT_MIN);
    EXPECT_EQ(gps_week(3.4e38), INT_MAX); // the largest time of week a single holds
    const GPS_WEEK_TOW up = gps_week_tow(inf);
    EXPECT_EQ(up.week, INT_MAX);
    EXPECT_EQ(up.tow, inf);
    EXPECT_EQ(gps_week(-inf), INT_MIN);
    const GPS_WEEK_TOW nan = gps_week_tow(std::nan(""));
    EXPECT_EQ(nan.week, 0);
    EXPECT_TRUE(std::isnan(nan.tow));
    // The last whole week an int counts still splits exactly.
    EXPECT_EQ(gps_week_tow((INT_MAX - 1.0) * W + 7).week, INT_MAX - 1);
    EXPECT_EQ(gps_week_tow((INT_MAX - 1.0) * W + 7).tow, 7);
}

// A single holds a time of week near its end in steps of 1/16 s: what rounds
// up to 604800.0f is tow 0 of the next week.
TEST(GpsWeekTow, SinglePrecisionCarriesTheEndOfAWeek) {
    struct Case {
        double t;
        int week;
        float tow;
    } cases[] = {
        {1000 * W - 0.01, 1000, 0.0f},
        {1000 * W - 1.0 / 32, 1000, 0.0f}, // halfway: rounds to even, up
        {1000 * W - 0.04, 999, 604799.9375f},
        {1000 * W - 0.0625, 999, 604799.9375f},
        {1000 * W, 1000, 0.0f},
        {1000 * W + 0.5, 1000, 0.5f},
        {2300 * W + 345600.3, 2300, 345600.3f},
        {-0.01, 0, 0.0f}, // from week -1
        {0, 0, 0.0f},
    };
    for (const Case& c : cases) {
        const GPS_WEEK_TOW_SGL s = gps_week_tow_sgl(c.t);
        EXPECT_EQ(s.week, c.week) << c.t;
        EXPECT_EQ(s.tow, c.tow) << c.t;
        EXPECT_LT(s.tow, static_cast<float>(W)) << c.t;
    }
}

TEST(GpsWeekTow, ValidTimesOfWeek) {
    struct Case {
        double tow;
        bool valid;
    } cases[] = {
        {0, true},      {604799.9375, true},   {W, false},
        {-1, false}, // no time yet
        {-1e-9, false}, {std::nan(""), false}, {std::numeric_limits<double>::infinity(), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(gps_tow_valid(c.tow), c.valid) << c.tow;
}

TEST(GpsUtc, EpochAndALeapSecond) {
    EXPECT_EQ(unix_to_gps(GPS_UNIX_EPOCH, 0), 0.0);
    EXPECT_EQ(gps_to_unix(0, 0), 315964800.0);
    // 2016-12-31 23:59:59 UTC, 17 leap seconds, and 2017-01-01 00:00:00 UTC,
    // 18: one UTC second, two GPS seconds (23:59:60 in between).
    const double before = unix_to_gps(1483228799, 17), after = unix_to_gps(1483228800, 18);
    EXPECT_EQ(gps_week(before), 1930);
    EXPECT_EQ(gps_tow(before), 16);
    EXPECT_EQ(gps_week(after), 1930);
    EXPECT_EQ(gps_tow(after), 18);
    // Week 2451, 100000 s: 2026-12-28 03:46:22 UTC with 18 leap seconds.
    EXPECT_EQ(gps_to_unix(gps_time_of(2451, 100000), 18), 1798429582.0);
    for (double leap : {0.0, 17.0, 18.0})
        for (double u : {315964800.0, 1483228800.0, 1798429582.5})
            EXPECT_EQ(gps_to_unix(unix_to_gps(u, leap), leap), u) << u << " " << leap;
}

TEST(GpsUtc, UtcTimeOfWeekWrapsIntoTheWeek) {
    struct Case {
        double gps_tow, leap, utc_tow;
    } cases[] = {
        {100, 18, 82},       {18, 18, 0},         {17.5, 18, 604799.5},
        {0, 18, 604782},     {604799.5, -1, 0.5}, // a count below zero wraps forward
        {345600, 0, 345600},
    };
    for (const Case& c : cases)
        EXPECT_EQ(utc_tow(c.gps_tow, c.leap), c.utc_tow) << c.gps_tow << " " << c.leap;
}

} // namespace
