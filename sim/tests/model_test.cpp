/*
 * Tests the simulator's model of time, orbits, satellite geometry, the receiver's track and the
 * almanac against hand-worked values, known properties and a brute-force search. The path under
 * test runs from an almanac to Earth-fixed satellite positions, from there to elevation and
 * azimuth at a site, and on to the tracked satellites, the set used for the fix and its DOPs.
 * Angles are in radians and times in seconds since the GPS epoch. The tests share only constants,
 * so they can run in any order.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <vector>

#include "sim_model.h"

namespace {

constexpr double DEG = SIM_PI / 180.0;
const double T0 = 2300 * GPS_WEEK_SECONDS + 3 * 86400.0; // a Wednesday, 00:00 GPS

// The three forms are week:second, plain seconds since the GPS epoch, and a UTC date and time.
TEST(SimTime, ParsesTheThreeForms) {
    double t = 0;
    ASSERT_TRUE(sim_parse_time("2300:345600", t));
    EXPECT_DOUBLE_EQ(t, 2300 * GPS_WEEK_SECONDS + 345600);
    ASSERT_TRUE(sim_parse_time("1234567", t));
    EXPECT_DOUBLE_EQ(t, 1234567);
    // The GPS epoch itself, in UTC, is 18 s of GPS time today.
    ASSERT_TRUE(sim_parse_time("1980-01-06T00:00:00Z", t));
    EXPECT_DOUBLE_EQ(t, SIM_UTC_OFFSET);
    for (const char* bad : {"", "x", "12:", "2300:700000", "2024-13-01T00:00:00", "-5"})
        EXPECT_FALSE(sim_parse_time(bad, t)) << bad;
    // Times beyond the 16-bit week of the reports, and no number at all.
    for (const char* bad : {"nan", "inf", "1e300", "19818086400", "32768:0", "2300:nan", "nan:0",
                            "9999-12-31T23:59:59"}) {
        // A marker value: a refused text must leave the caller's time untouched. Of the texts
        // here, 19818086400 is 32768 x 604800, the first second after week 32767, the last that a
        // signed 16-bit week can hold.
        t = -7;
        EXPECT_FALSE(sim_parse_time(bad, t)) << bad;
        EXPECT_EQ(t, -7) << bad;
    }
    ASSERT_TRUE(sim_parse_time("2600-01-01T00:00:00", t));
    // The year 2600 lies about 620 years, or some 32350 weeks, after the epoch, so it still fits.
    EXPECT_LE(gps_week(t), SIM_MAX_WEEK);
}

TEST(SimOrbit, CircularOrbitAtItsReferenceTimeSitsOnTheNode) {
    // The fields not set here keep their defaults; the test depends on eccentricity, argument of
    // perigee and mean anomaly being zero, so that the satellite stands exactly on its node at the
    // reference time.
    SIM_ALM a;
    a.prn = 1;
    a.sqrt_A = 5153.7;
    a.i_0 = 55 * DEG;
    a.week = 2300;
    a.t_oa = 61440;
    a.OMEGA_0 = 0.3;
    GNSS_VEC p, v;
    sim_sat_ecef(a, 2300 * GPS_WEEK_SECONDS + a.t_oa, p, v);
    // u = 0: on the ascending node, whose Earth-fixed longitude is OMEGA_0
    // less the Earth's turn since the start of the week.
    const double A = a.sqrt_A * a.sqrt_A, node = 0.3 - SIM_OMEGA_E * a.t_oa;
    EXPECT_NEAR(p.x, A * std::cos(node), 1e-3);
    EXPECT_NEAR(p.y, A * std::sin(node), 1e-3);
    EXPECT_NEAR(p.z, 0.0, 1e-3);
    // Climbing north at the orbital speed less the Earth's rotation.
    const double speed = std::sqrt(SIM_MU / A);
    // The z axis is the Earth's own axis, so the rotation takes nothing from this component: about
    // 3874 m/s x sin 55 degrees, or 3173 m/s.
    EXPECT_NEAR(v.z, speed * std::sin(a.i_0), 1.0);
    EXPECT_GT(v.z, 0);
}

TEST(SimOrbit, SatelliteOverTheEquatorIsAtZenith) {
    SIM_ALM a;
    a.prn = 3;
    a.sqrt_A = 5153.7;
    a.week = 2300;
    GNSS_VEC p, v;
    sim_sat_ecef(a, 2300 * GPS_WEEK_SECONDS, p, v);
    // The site is put on the equator at the satellite's own longitude, where the line up from the
    // ellipsoid passes through the Earth's centre and so through the satellite. The azimuth is not
    // checked, as it has no meaning at the zenith.
    const double lon = std::atan2(p.y, p.x);
    const GNSS_VEC site = lla_to_ecef(0, lon, 0);
    double el, az;
    sim_azel(site, 0, lon, p, el, az);
    EXPECT_NEAR(el, SIM_PI / 2, 1e-9);
}

TEST(SimGeometry, DopsOfZenithAndThreeOnTheHorizon) {
    // By hand: the normal matrix is diag(3/2, 3/2) for east and north and
    // [[1, -1], [-1, 4]] for up and clock.
    const double el[] = {SIM_PI / 2, 0, 0, 0};
    const double az[] = {0, 0, 120 * DEG, 240 * DEG};
    SIM_DOPS d;
    ASSERT_TRUE(sim_dops(el, az, 4, d));
    // The east and north variances are 2/3 each, so HDOP squared is 4/3. The inverse of the 2 x 2
    // block is [[4, 1], [1, 1]] / 3, which gives VDOP squared 4/3 and TDOP squared 1/3. PDOP
    // squared is 4/3 + 4/3 = 8/3.
    EXPECT_NEAR(d.hdop, std::sqrt(4.0 / 3), 1e-5);
    EXPECT_NEAR(d.vdop, std::sqrt(4.0 / 3), 1e-5);
    EXPECT_NEAR(d.tdop, std::sqrt(1.0 / 3), 1e-5);
    EXPECT_NEAR(d.pdop, std::sqrt(8.0 / 3), 1e-5);
}

TEST(SimGeometry, DegenerateGeometryHasNoDops) {
    const double el[] = {0.5, 0.5, 0.5, 0.5};
    const double az[] = {1, 1, 1, 1};
    SIM_DOPS d;
    // Four satellites in one direction give four equal rows, so the normal matrix has no inverse.
    // Three satellites are too few for the four unknowns, whatever their directions.
    EXPECT_FALSE(sim_dops(el, az, 4, d));
    EXPECT_FALSE(sim_dops(el, az, 3, d));
    // After a refusal the PDOP reads 0, the value that stands for "no DOPs" in the sky tests too.
    EXPECT_EQ(d.pdop, 0.0f);
}

TEST(SimGeometry, UtmOfAKnownPoint) {
    // The Eiffel Tower: zone 31U, about 448 250 E, 5 411 930 N.
    const SIM_UTM u = sim_utm(48.85826 * DEG, 2.2945 * DEG);
    // Longitude 2.2945 lies in the 6-degree zone from 0 to 6 east, number 31, and latitude 48.86
    // in the band from 48 to 56 north, letter U.
    EXPECT_EQ(u.zone, 31);
    EXPECT_EQ(u.letter, 'U');
    EXPECT_NEAR(u.easting, 448252, 5);
    EXPECT_NEAR(u.northing, 5411935, 5);
}

TEST(SimSite, MovesAlongItsTrack) {
    SIM_SITE s;
    s.speed = 10;
    s.heading = SIM_PI / 2; // east
    s.start = T0;
    const SIM_PV a = sim_site_at(s, T0), b = sim_site_at(s, T0 + 100);
    const GNSS_VEC d{b.ecef.x - a.ecef.x, b.ecef.y - a.ecef.y, b.ecef.z - a.ecef.z};
    // The difference of two Earth-fixed positions is turned into east, north and up at the
    // starting point: 10 m/s for 100 s is 1000 m east. The 2 m leave room for the Earth's
    // curvature over that distance.
    const GNSS_VEC enu = ecef_to_enu(d, a.lat, a.lon);
    EXPECT_NEAR(enu.x, 1000, 2);
    EXPECT_NEAR(enu.y, 0, 2);
    EXPECT_NEAR(b.vel_enu.x, 10, 1e-9);
}

TEST(SimSite, FixNoiseIsSmallAndRepeatable) {
    SIM_SITE s;
    const SIM_PV truth = sim_site_at(s, T0);
    // The last argument is the seed. The same time and seed must give the very same fix, compared
    // exactly, while another seed must move it.
    const SIM_PV f1 = sim_fix_at(s, T0, 7), f2 = sim_fix_at(s, T0, 7), f3 = sim_fix_at(s, T0, 8);
    EXPECT_EQ(f1.lat, f2.lat);
    EXPECT_NE(f1.lat, f3.lat);
    const double dx = f1.ecef.x - truth.ecef.x, dy = f1.ecef.y - truth.ecef.y,
                 dz = f1.ecef.z - truth.ecef.z;
    EXPECT_LT(std::sqrt(dx * dx + dy * dy + dz * dz), 20.0);
}

TEST(SimSky, PhysicallySaneOverADay) {
    const SIM_ALMANAC alm = sim_synthetic_almanac(T0);
    SIM_SITE site;
    const SIM_PV pv = sim_site_at(site, T0);
    int short_of_four = 0, samples = 0;
    // 86400 s in steps of 300 s make 288 samples. The count is raised in the loop header so that
    // samples skipped by continue are counted as well.
    for (double t = T0; t < T0 + 86400; t += 300, ++samples) {
        const SIM_SKY sky = sim_sky_at(alm, pv, t, 5 * DEG, 0, 1);
        ASSERT_LE(sky.tracked.size(), 12u);
        for (const SIM_SAT& s : sky.tracked) {
            EXPECT_GE(s.el, 5 * DEG);
            EXPECT_LE(s.el, SIM_PI / 2);
            EXPECT_GE(s.az, 0);
            EXPECT_LT(s.az, 2 * SIM_PI);
            EXPECT_LT(std::abs(s.doppler), 6000.0);
            EXPECT_GT(s.snr, 30.0f);
        }
        // Fewer than four satellites cannot give a position and clock, so there are no DOPs to
        // check at this time.
        if (sky.tracked.size() < 4) {
            ++short_of_four;
            continue;
        }
        EXPECT_LE(sky.nused, 8);
        EXPECT_GE(sky.dops.pdop, 1.0f);
        // PDOP squared is the sum of HDOP squared and VDOP squared, so it can be smaller than
        // neither.
        EXPECT_GE(sky.dops.pdop, sky.dops.hdop);
        EXPECT_GE(sky.dops.pdop, sky.dops.vdop);
        EXPECT_LT(sky.dops.pdop, 20.0f);
    }
    // Integer division: of 288 samples at most 5 may have fewer than four satellites.
    EXPECT_LE(short_of_four, samples / 50);
}

TEST(SimSky, SignalGrowsWithElevationAndMasksApply) {
    const SIM_ALMANAC alm = sim_synthetic_almanac(T0);
    const SIM_PV pv = sim_site_at(SIM_SITE{}, T0);
    const SIM_SKY all = sim_sky_at(alm, pv, T0, 5 * DEG, 0, 1);
    ASSERT_GE(all.tracked.size(), 4u);
    const SIM_SAT* lo = &all.tracked[0];
    const SIM_SAT* hi = &all.tracked[0];
    for (const SIM_SAT& s : all.tracked) {
        if (s.el < lo->el) lo = &s;
        if (s.el > hi->el) hi = &s;
    }
    EXPECT_GT(hi->snr, lo->snr);
    const SIM_SKY high = sim_sky_at(alm, pv, T0, 30 * DEG, 0, 1);
    EXPECT_LT(high.tracked.size(), all.tracked.size());
    // A signal mask of 99 lets no satellite into the fix, so both the number used and the PDOP
    // must be 0.
    const SIM_SKY none = sim_sky_at(alm, pv, T0, 5 * DEG, 99, 1);
    EXPECT_EQ(none.nused, 0);
    EXPECT_EQ(none.dops.pdop, 0.0f);
}

// Against every set of the candidates, by brute force. At T0 at the default
// site, and at T0 + 5235 s further south, dropping the cheapest satellite
// one at a time ends on a worse set of eight; with eight or fewer all are
// used.
TEST(SimSky, UsesTheSetOfLowestPdop) {
    struct Case {
        double lat, lon, dt, elev_mask;
        int candidates;
    } cases[] = {
        {0.852708, 0.041053, 0, 5 * DEG, 12},     {0.852708, 0.041053, 7500, 5 * DEG, 11},
        {0.852708, 0.041053, 11277, 5 * DEG, 10}, {-0.6, 2.5, 5235, 5 * DEG, 12},
        {-0.6, 2.5, 21955, 5 * DEG, 10},          {0.852708, 0.041053, 0, 20 * DEG, 6},
    };
    const SIM_ALMANAC alm = sim_synthetic_almanac(T0);
    for (const Case& c : cases) {
        SIM_SITE site;
        site.lat = c.lat;
        site.lon = c.lon;
        const double t = T0 + c.dt;
        const SIM_SKY sky = sim_sky_at(alm, sim_site_at(site, t), t, c.elev_mask, 30, 1);
        // cand holds indexes into sky.tracked of the satellites that pass the signal mask of 30
        // given to sim_sky_at. The bits of the masks below count positions in cand, not in
        // tracked.
        std::vector<int> cand;
        for (size_t i = 0; i < sky.tracked.size(); ++i)
            if (sky.tracked[i].snr >= 30) cand.push_back(static_cast<int>(i));
        const int n = static_cast<int>(cand.size()), size = std::min(n, 8);
        ASSERT_EQ(n, c.candidates) << c.dt;
        // PDOP of the satellites whose bits are set. A set without DOPs gets 1e9, so it can never
        // win the search for the smallest.
        auto pdop = [&](unsigned mask) {
            double el[12], az[12];
            int k = 0;
            for (int i = 0; i < n; ++i)
                if (mask >> i & 1) {
                    el[k] = sky.tracked[cand[i]].el;
                    az[k++] = sky.tracked[cand[i]].az;
                }
            SIM_DOPS d;
            return sim_dops(el, az, k, d) ? d.pdop : 1e9f;
        };
        float best = 1e9f;
        unsigned used = 0;
        // With 12 candidates this walks 4096 masks, of which the 495 with eight bits set are
        // tried. With 6 candidates only the full set has the right size.
        for (unsigned mask = 0; mask < (1u << n); ++mask) {
            if (std::popcount(mask) == size) best = std::min(best, pdop(mask));
        }
        for (int i = 0; i < n; ++i)
            if (sky.tracked[cand[i]].used) used |= 1u << i;
        EXPECT_EQ(sky.nused, size) << c.dt;
        EXPECT_EQ(std::popcount(used), size) << c.dt;
        // Compared exactly, not within a tolerance, so even a change in the order of summing
        // inside the DOPs could fail here by one rounding.
        EXPECT_EQ(sky.dops.pdop, best) << c.dt;
        EXPECT_EQ(pdop(used), best) << c.dt;
        // The list of used PRNs must name satellites that are also flagged as used in the tracked
        // list, so the two records of the set agree.
        for (int k = 0; k < sky.nused; ++k)
            EXPECT_TRUE(std::any_of(sky.tracked.begin(), sky.tracked.end(), [&](const SIM_SAT& s) {
                return s.used && s.prn == sky.used_prn[k];
            })) << c.dt;
    }
}

TEST(SimAlmanac, SameSatellitesWhicheverEpochTheAlmanacIsCutAt) {
    // T0 is day 3 of week 2300, so five days later is day 1 of week 2301. The second almanac thus
    // has another reference time and week, and its angles must be carried forward to match.
    const SIM_ALMANAC a = sim_synthetic_almanac(T0), b = sim_synthetic_almanac(T0 + 5 * 86400);
    GNSS_VEC pa, pb, v;
    // Slot 4 holds PRN 5: the index is the PRN less one, and a PRN of 0 marks an empty slot.
    sim_sat_ecef(a.sv[4], T0 + 3 * 86400, pa, v);
    sim_sat_ecef(b.sv[4], T0 + 3 * 86400, pb, v);
    EXPECT_NEAR(pa.x, pb.x, 1.0);
    EXPECT_NEAR(pa.y, pb.y, 1.0);
    EXPECT_NEAR(pa.z, pb.z, 1.0);
    EXPECT_EQ(a.sv[30].prn, 0); // PRN 31 and 32 are empty slots
}

const char* const YUMA_PRN5 = "******** Week 276 almanac for PRN-05 ********\n"
                              "ID:                         05\n"
                              "Health:                     000\n"
                              "Eccentricity:               0.5133628845E-002\n"
                              "Time of Applicability(s):  589824.0000\n"
                              "Orbital Inclination(rad):   0.9629325867\n"
                              "Rate of Right Ascen(r/s):  -0.7600316584E-008\n"
                              "SQRT(A)  (m 1/2):           5153.681152\n"
                              "Right Ascen at Week(rad):   0.1765248776E+001\n"
                              "Argument of Perigee(rad):   0.720856190\n"
                              "Mean Anom(rad):             0.1253024817E+001\n"
                              "Af0(s):                     0.4463195801E-003\n"
                              "Af1(s/s):                   0.0000000000E+000\n"
                              "week:                        276\n\n";

TEST(SimAlmanac, ReadsYuma) {
    const char* text = YUMA_PRN5;
    SIM_ALMANAC alm;
    std::string err;
    ASSERT_TRUE(sim_parse_yuma(text, alm, err)) << err;
    EXPECT_EQ(alm.sv[4].prn, 5);
    EXPECT_NEAR(alm.sv[4].e, 0.005133628845, 1e-12);
    EXPECT_NEAR(alm.sv[4].sqrt_A, 5153.681152, 1e-6);
    // The week is kept as the file gives it, with nothing added for the 1024-week rollovers.
    EXPECT_EQ(alm.sv[4].week, 276);
    EXPECT_EQ(alm.sv[0].prn, 0);
    EXPECT_FALSE(sim_parse_yuma("nothing here\n", alm, err));
    EXPECT_FALSE(err.empty());

    // Lines ended by CR LF read the same.
    std::string crlf;
    for (const char* c = text; *c; ++c) {
        if (*c == '\n') crlf += '\r';
        crlf += *c;
    }
    SIM_ALMANAC again;
    ASSERT_TRUE(sim_parse_yuma(crlf, again, err)) << err;
    EXPECT_EQ(again.sv[4].sqrt_A, alm.sv[4].sqrt_A);
    EXPECT_EQ(again.sv[4].week, 276);
}

// The entry above with one line changed: a value that no orbit can have, or
// that would not fit the field it goes into, refuses the whole file.
TEST(SimAlmanac, RefusesAFieldOutOfItsRange) {
    const struct {
        const char* key;
        const char* value;
        int line;
    } cases[] = {
        {"ID", "300", 2},
        {"ID", "0", 2},
        {"ID", "1.5", 2},
        {"ID", "nan", 2},
        {"Health", "1e9", 3},
        {"Health", "-1", 3},
        {"Eccentricity", "1", 4},
        {"Eccentricity", "1e20", 4},
        {"Eccentricity", "-0.001", 4},
        {"Eccentricity", "nan", 4},
        {"Eccentricity", "0.5x", 4},
        {"Eccentricity", "", 4},
        {"Time of Applicability", "604800", 5},
        {"Time of Applicability", "-1", 5},
        {"Inclination", "inf", 6},
        {"Rate of Right Ascen", "1e20", 7},
        {"SQRT(A)", "0", 8},
        {"SQRT(A)", "-5153.6", 8},
        {"SQRT(A)", "inf", 8},
        {"SQRT(A)", "nan", 8},
        {"SQRT(A)", "1e-300", 8},
        {"Right Ascen at Week", "-1e20", 9},
        {"Argument of Perigee", "nan", 10},
        {"Mean Anom", "1e20", 11},
        {"Af0", "-inf", 12},
        {"Af1", "nan", 13},
        {"week", "1e20", 14},
        {"week", "-1", 14},
        {"week", "276.5", 14},
    };
    for (const auto& c : cases) {
        std::string text = YUMA_PRN5;
        // Line c.line holds the key; its value is everything after the colon.
        size_t at = 0;
        for (int n = 1; n < c.line; ++n)
            at = text.find('\n', at) + 1;
        const size_t colon = text.find(':', at), eol = text.find('\n', at);
        // Guards the table itself: if the entry gains or loses a line, this stops the test before
        // the wrong field is changed.
        ASSERT_NE(text.substr(at, colon - at).find(c.key), std::string::npos) << c.key;
        text.replace(colon + 1, eol - colon - 1, std::string("  ") + c.value);

        SIM_ALMANAC alm;
        alm.sv[0].prn = 1; // left as it is
        std::string err;
        EXPECT_FALSE(sim_parse_yuma(text, alm, err)) << c.key << ": " << c.value;
        // The key as the file writes it, "Orbital Inclination(rad)" say.
        const std::string key = text.substr(at, colon - at);
        const std::string want = "line " + std::to_string(c.line) + ": " + key + ": \"" + c.value;
        EXPECT_EQ(err.rfind(want, 0), 0u) << err;
        // A refused file must leave the caller's almanac as it was: the marker in slot 0 stays and
        // PRN 5 does not appear in slot 4.
        EXPECT_EQ(alm.sv[0].prn, 1);
        EXPECT_EQ(alm.sv[4].prn, 0);
    }
}

} // namespace
