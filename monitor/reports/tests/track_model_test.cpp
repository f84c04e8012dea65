/*
 * Drives the tracking model through its free functions, with a fresh model per test: fixes lie at
 * known metre offsets from one site, and satellite reports and ticks are issued by hand, so no
 * clock takes part. Fix times must differ between fixes, because one with the same time as the fix
 * before it replaces that fix.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "track_model.h"
#include "wgs84.h"

namespace {

constexpr double D2R = M_PI / 180.0;
const LLA_POS SITE{52 * D2R, 5 * D2R, 40};

// A fix east and north of the site, in metres.
void fix_at(TRACK_MODEL& m, double east, double north, float tof) {
    const GNSS_VEC r = lla_to_ecef(SITE.lat, SITE.lon, SITE.alt);
    const GNSS_VEC d = enu_to_ecef({east, north, 0}, SITE.lat, SITE.lon);
    track_fix_ecef(m, r.x + d.x, r.y + d.y, r.z + d.z, tof);
}

struct Track : ::testing::Test {
    std::unique_ptr<TRACK_MODEL> owner = std::make_unique<TRACK_MODEL>();
    // Bound from owner, so it must stay declared after it: members are initialised in declaration
    // order.
    TRACK_MODEL& m = *owner;
};

TEST_F(Track, CepOfKnownDistancesAroundTheMean) {
    // Pairs at opposite sides, so the mean is the site: distances 1, 1, 2,
    // 2, ... 20, 20 m in all directions.
    float tof = 0;
    for (int k = 1; k <= 20; ++k) {
        const double a = k * 0.7;
        fix_at(m, k * std::cos(a), k * std::sin(a), ++tof);
        fix_at(m, -k * std::cos(a), -k * std::sin(a), ++tof);
    }
    const TRACK_SCATTER_VIEW& v = track_scatter(m);
    ASSERT_EQ(v.count, 40);
    // With 40 distances the 0.50 position is 0.5 * 39 = 19.5, halfway between 10 and 11; the 0.95
    // one is 37.05, just past the second 19.
    EXPECT_NEAR(v.cep50, 10.5, 1e-3);  // between the 20th and 21st of 40
    EXPECT_NEAR(v.cep95, 19.05, 1e-3); // 5 % of the way from 19 to 20
    EXPECT_NEAR(v.mean_lat, SITE.lat, 1e-9);
    EXPECT_NEAR(v.mean_alt, SITE.alt, 0.01);
    EXPECT_NEAR(v.east[0], std::cos(0.7), 1e-3);
    EXPECT_NEAR(v.north[0], std::sin(0.7), 1e-3);
}

TEST_F(Track, ASecondReportOfTheSameFixReplacesTheFirst) {
    fix_at(m, 0, 0, 5);
    fix_at(m, 10, 0, 6);
    fix_at(m, 20, 0, 6); // the double-precision report of the same fix
    const TRACK_SCATTER_VIEW& v = track_scatter(m);
    ASSERT_EQ(v.count, 2);
    EXPECT_EQ(m.run_fixes, 2u);
    // The sums must lose the 10 m fix too: the mean of 0 and 20 is 10 m east, which puts the two
    // at -10 and 10.
    EXPECT_NEAR(v.east[0], -10, 1e-3);
    EXPECT_NEAR(v.east[1], 10, 1e-3);
}

TEST_F(Track, TheScatterKeepsTheLatestFixesAroundTheMeanOfTheWholeRun) {
    for (int i = 0; i < 10; ++i)
        fix_at(m, 1000, 0, static_cast<float>(i));
    for (int i = 0; i < TRACK_SCATTER; ++i)
        fix_at(m, 0, 0, static_cast<float>(10 + i));
    const TRACK_SCATTER_VIEW& v = track_scatter(m);
    EXPECT_EQ(v.count, TRACK_SCATTER);
    // All 3610 fixes count in the mean, though the ten at 1000 m have been overwritten: 10000 /
    // 3610 is about 2.77 m.
    const double shift = 1000.0 * 10 / (TRACK_SCATTER + 10);
    for (int i : {0, TRACK_SCATTER / 2, TRACK_SCATTER - 1})
        EXPECT_NEAR(v.east[i], -shift, 1e-3) << i;
    EXPECT_NEAR(v.cep95, shift, 1e-3);
    // Made again only when a fix came in.
    const uint64_t g = v.generation;
    EXPECT_EQ(track_scatter(m).generation, g);
    fix_at(m, 0, 0, 1e5f);
    EXPECT_NE(track_scatter(m).generation, g);
}

TEST_F(Track, SignalHistoryHoldsTheLastTenMinutesOfLiveSatellites) {
    EXPECT_EQ(track_history_level(m, 3, 0), TRACK_NO_LEVEL);
    track_satellite(m, 3, 1, 40, 10, 20);
    track_tick(m);
    EXPECT_EQ(track_history_level(m, 3, 0), 40);
    EXPECT_EQ(track_history_level(m, 4, 0), TRACK_NO_LEVEL);
    // No more reports: live for TRACK_MAX_AGE ticks, then gone.
    for (int t = 1; t < TRACK_MAX_AGE; ++t)
        track_tick(m);
    EXPECT_EQ(track_history_level(m, 3, 0), 40);
    EXPECT_FALSE(track_live(m.sat[3]));
    // Five columns hold 40, written at ages 0 to 4. This sixth tick is the first to write no
    // level, which leaves the first column 5 ticks back.
    track_tick(m);
    EXPECT_EQ(track_history_level(m, 3, 0), TRACK_NO_LEVEL);
    EXPECT_EQ(track_history_level(m, 3, TRACK_MAX_AGE), 40);

    // The ring: a level older than TRACK_HISTORY ticks is gone.
    for (int t = 0; t < TRACK_HISTORY; ++t) {
        track_satellite(m, 3, 1, static_cast<float>(t), 10, 20);
        track_tick(m);
    }
    // 606 ticks have run, but the count stops at 600; the levels 0 to 599 fill the ring exactly.
    EXPECT_EQ(m.history_count, TRACK_HISTORY);
    EXPECT_EQ(track_history_level(m, 3, 0), TRACK_HISTORY - 1);
    EXPECT_EQ(track_history_level(m, 3, TRACK_HISTORY - 1), 0);
    EXPECT_EQ(track_history_level(m, 3, TRACK_HISTORY), TRACK_NO_LEVEL);
}

TEST_F(Track, ObstructionMapKeepsTheBestLevelPerCell) {
    struct {
        float az, el, level;
        int az_cell, el_cell;
        float best;
    } cases[] = {
        {92, 33, 40, 18, 6, 40},  {93, 34, 35, 18, 6, 40},
        {94, 31, 45, 18, 6, 45},  {-1, 10, 30, 71, 2, 30}, // 359 degrees
        {360, 89, 20, 0, 17, 20}, {10, 90, 25, 2, 17, 25},
    };
    // Cells are 5 degrees: 92 / 5 gives column 18 and 33 / 5 row 6. Elevation 90 would give row 18
    // and is held to 17, the last.
    for (const auto& c : cases) {
        track_satellite(m, 9, 1, c.level, c.az, c.el);
        EXPECT_EQ(m.sky_best[c.el_cell][c.az_cell], c.best) << c.az << " " << c.el;
    }
    track_satellite(m, 9, 1, 50, 100, -3); // below the horizon: not in the map
    int filled = 0;
    for (const auto& row : m.sky_best)
        for (float v : row)
            filled += v != TRACK_NO_LEVEL;
    EXPECT_EQ(filled, 4);
}

TEST_F(Track, UsedListMarksOnlyItsSatellites) {
    const uint8_t used[] = {2, 40, 5}; // 40 is no PRN
    track_satellite(m, 2, 1, 1, 1, 1);
    track_satellite(m, 7, 2, 1, 1, 1);
    track_used(m, used, 3);
    EXPECT_TRUE(m.sat[2].used);
    // Never reported, yet marked: the used flag does not depend on seen.
    EXPECT_TRUE(m.sat[5].used);
    EXPECT_FALSE(m.sat[7].used);
    track_used(m, used, 0);
    EXPECT_FALSE(m.sat[2].used);
}

TEST(Percentile, EmptyAndSingle) {
    float one[] = {3};
    EXPECT_EQ(track_percentile(nullptr, 0, 0.5), 0);
    EXPECT_EQ(track_percentile(one, 1, 0.95), 3);
}

} // namespace
