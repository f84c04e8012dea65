/*
 * Checks the geodetic conversions and the delta display's scales against worked figures and
 * against each other. The forward conversion is held to fixed points first; the inverse and the
 * offset tests then feed on its output, so they prove no more than it does. Two sets of constants
 * are in play: the Wgs84 tests follow WGS84_A and WGS84_E2, the DeltaScales tests the display's
 * own squared axes. Latitudes and longitudes in the case tables are in degrees, while the
 * functions take radians.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "wgs84.h"

namespace {

constexpr double DEG = M_PI / 180;

TEST(Wgs84, EcefOfKnownPoints) {
    // b = a sqrt(1 - e2) at the poles.
    const double b = 6356752.3142451837;
    struct Case {
        double lat, lon, alt;
        GNSS_VEC ecef;
    } cases[] = {
        {0, 0, 0, {WGS84_A, 0, 0}},
        {0, 0, 100, {WGS84_A + 100, 0, 0}},
        {0, 90, 0, {0, WGS84_A, 0}},
        {0, 180, -10, {-WGS84_A + 10, 0, 0}},
        {90, 0, 0, {0, 0, b}},
        {-90, 0, 50, {0, 0, -b - 50}},
        // 45 N: N = a / sqrt(1 - e2 / 2), z = N (1 - e2) sin 45.
        {45, 0, 0, {4517590.8788489, 0, 4487348.4088659}},
    };
    for (const Case& c : cases) {
        const GNSS_VEC e = lla_to_ecef(c.lat * DEG, c.lon * DEG, c.alt);
        // The tolerance absorbs what rounded angles leave behind: at longitude 180, sin(M_PI) is
        // about 1.2e-16, so y comes out near 8e-10 m instead of 0.
        EXPECT_NEAR(e.x, c.ecef.x, 1e-6) << c.lat << " " << c.lon;
        EXPECT_NEAR(e.y, c.ecef.y, 1e-6) << c.lat << " " << c.lon;
        EXPECT_NEAR(e.z, c.ecef.z, 1e-6) << c.lat << " " << c.lon;
    }
}

TEST(Wgs84, EcefToLlaRoundTripsToAMillimetre) {
    struct Case {
        double lat, lon, alt;
    } cases[] = {{0, 0, 0},
                 {90, 0, 0},
                 {-90, 0, 100},
                 {37.5, -122.25, 10},
                 {-33.9, 151.2, 8848},
                 {60, 179.9, -50},
                 {48.8566, 2.3522, 35}};
    for (const Case& c : cases) {
        const GNSS_VEC e = lla_to_ecef(c.lat * DEG, c.lon * DEG, c.alt);
        const LLA_POS p = ecef_to_lla(e.x, e.y, e.z);
        // 1e-8 degrees is about 1.1 mm along the ground, in keeping with the height tolerance.
        EXPECT_NEAR(p.lat * 180 / M_PI, c.lat, 1e-8) << c.lat;
        // Longitude has no meaning at a pole. Both polar cases reach ecef_to_lla with x near 4e-10
        // m, under its 1e-3 limit, and so take its on-axis branch.
        if (std::fabs(c.lat) < 90) {
            EXPECT_NEAR(p.lon * 180 / M_PI, c.lon, 1e-8) << c.lon;
        }
        EXPECT_NEAR(p.alt, c.alt, 1e-3) << c.alt;
    }
}

TEST(Wgs84, EcefToLlaUndoesTheForwardConversionOfASite) {
    const GNSS_VEC e = lla_to_ecef(48.8566 * DEG, 2.3522 * DEG, 35.0);
    const LLA_POS p = ecef_to_lla(e.x, e.y, e.z);
    // Tighter than the round trip above: 1e-11 rad is about 0.06 mm. The inverse derives its own
    // e2 from the flattening, so exact equality is not expected.
    EXPECT_NEAR(p.lat, 48.8566 * DEG, 1e-11);
    EXPECT_NEAR(p.lon, 2.3522 * DEG, 1e-11);
    EXPECT_NEAR(p.alt, 35.0, 1e-4);
}

TEST(Wgs84, RadiiOfCurvature) {
    // Equator: a (1 - e2) along the meridian, a east-west; at the poles
    // both are a / sqrt(1 - e2).
    struct Case {
        double lat, meridian, normal;
    } cases[] = {
        {0, 6335439.3272928, WGS84_A},
        {90, 6399593.6257585, 6399593.6257585},
        {-90, 6399593.6257585, 6399593.6257585},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(wgs84_meridian_radius(c.lat * DEG), c.meridian, 1e-6) << c.lat;
        // Latitude enters both radii only through the square of its sine, so -90 must give the
        // same figures as 90.
        EXPECT_NEAR(wgs84_normal_radius(c.lat * DEG), c.normal, 1e-6) << c.lat;
    }
    // The same normal radius gives the forward conversion's equator.
    EXPECT_NEAR(wgs84_normal_radius(45 * DEG) * std::cos(45 * DEG), lla_to_ecef(45 * DEG, 0, 0).x,
                1e-6);
}

TEST(Wgs84, EnuAxesAtASite) {
    const double s = std::sqrt(0.5);
    struct Case {
        double lat, lon;
        GNSS_VEC d, enu;
    } cases[] = {
        {0, 0, {1, 0, 0}, {0, 0, 1}},       {0, 0, {0, 1, 0}, {1, 0, 0}},
        {0, 0, {0, 0, 1}, {0, 1, 0}},       {0, 90, {1, 0, 0}, {-1, 0, 0}},
        {90, 0, {0, 0, 1}, {0, 0, 1}},      {90, 0, {-1, 0, 0}, {0, 1, 0}},
        {45, 0, {-s, 0, s}, {0, 1, 0}},     {45, 0, {s, 0, s}, {0, 0, 1}},
        {-45, 180, {-s, 0, -s}, {0, 0, 1}},
    };
    for (const Case& c : cases) {
        // For latitude 45, longitude 0 and d = (-s, 0, s), north is s x s + s x s = 1 and up is -s
        // x s + s x s = 0, a vector pointing due north.
        const GNSS_VEC e = ecef_to_enu(c.d, c.lat * DEG, c.lon * DEG);
        EXPECT_NEAR(e.x, c.enu.x, 1e-15) << c.lat << " " << c.lon;
        EXPECT_NEAR(e.y, c.enu.y, 1e-15) << c.lat << " " << c.lon;
        EXPECT_NEAR(e.z, c.enu.z, 1e-15) << c.lat << " " << c.lon;
        // The two rotations are transposes of each other, so going back must return d itself.
        const GNSS_VEC back = enu_to_ecef(e, c.lat * DEG, c.lon * DEG);
        EXPECT_NEAR(back.x, c.d.x, 1e-15);
        EXPECT_NEAR(back.y, c.d.y, 1e-15);
        EXPECT_NEAR(back.z, c.d.z, 1e-15);
    }
}

TEST(Wgs84, EnuOffsetFromAReference) {
    const LLA_POS ref{30 * DEG, -100 * DEG, 50};
    const GNSS_VEC up = enu_offset(ref, lla_to_ecef(ref.lat, ref.lon, ref.alt + 100));
    EXPECT_NEAR(up.x, 0, 1e-6);
    EXPECT_NEAR(up.y, 0, 1e-6);
    EXPECT_NEAR(up.z, 100, 1e-6);
    const GNSS_VEC r = lla_to_ecef(ref.lat, ref.lon, ref.alt);
    // Three different sizes with one negative make a swapped axis or a lost sign show up in the
    // result.
    const GNSS_VEC d = enu_to_ecef({3, -4, 5}, ref.lat, ref.lon);
    const GNSS_VEC o = enu_offset(ref, {r.x + d.x, r.y + d.y, r.z + d.z});
    EXPECT_NEAR(o.x, 3, 1e-6);
    EXPECT_NEAR(o.y, -4, 1e-6);
    EXPECT_NEAR(o.z, 5, 1e-6);
    // A second of arc north is about 30.8 m at 30 degrees, less a hair of up.
    const GNSS_VEC n = enu_offset(ref, lla_to_ecef(ref.lat + DEG / 3600, ref.lon, ref.alt));
    // The reference's 50 m height lengthens the arc by 50 x 4.85e-6 = 0.00024 m over the radius at
    // the ellipsoid, which the 1e-3 tolerance takes in.
    EXPECT_NEAR(n.y, wgs84_meridian_radius(ref.lat) * DEG / 3600, 1e-3);
    EXPECT_NEAR(n.x, 0, 1e-6);
}

// Values worked out to 20 digits from the display's constants; at the
// equator north = b^2 / a and east = a, at the pole north = a^2 / b. True
// WGS-84 semi-axes would be off by 2e-5 to 9e-5 m per radian.
TEST(DeltaScales, MetresPerRadianAtALatitude) {
    struct Case {
        double lat_deg, north, east;
    } cases[] = {
        {0, 6335439.3272027633, 6378136.9999999999713},
        {28.6, 6350045.0779358609, 5604195.7398954122},
        {45, 6367381.8155966929, 4517590.8788649313},
        {51.5, 6374604.3056156025, 3978648.5306820758},
        {-33.9, 6355281.1556031150, 5299452.9577192146},
        {90, 6399593.6258039766, 3.9186209248423224e-10},
    };
    for (const Case& c : cases) {
        // cos(M_PI / 2) is about 6.1e-17 rather than 0, hence the polar east scale of 6399593.6 x
        // 6.1e-17 = 3.9e-10 in the table.
        const double lat = c.lat_deg == 90 ? M_PI / 2 : c.lat_deg * DEG;
        // 2e-8 is far below the 2e-5 that true semi-axes would shift the result by, so a change of
        // constants fails here.
        EXPECT_NEAR(delta_north_scale(lat), c.north, 2e-8) << c.lat_deg;
        EXPECT_NEAR(delta_east_scale(lat), c.east, 2e-8) << c.lat_deg;
    }
}

// The scales belong to the reference: a fix a degree away still uses them.
TEST(DeltaScales, OffsetsUseTheReferencesScales) {
    const DELTA_REF ref = delta_reference(45 * DEG, -2.0);
    EXPECT_EQ(ref.north_scale, delta_north_scale(45 * DEG));
    EXPECT_EQ(ref.east_scale, delta_east_scale(45 * DEG));
    const DELTA_POS zero = delta_position(ref, 45 * DEG, -2.0);
    // Exact, because equal doubles subtract to zero before the scale is applied.
    EXPECT_EQ(zero.north, 0.0);
    EXPECT_EQ(zero.east, 0.0);
    const DELTA_POS far = delta_position(ref, 46 * DEG, -2.0 - 1e-3);
    // A north scale taken at 46 degrees instead would move this by about 20 m.
    EXPECT_NEAR(far.north, DEG * 6367381.8155966929, 1e-6);
    EXPECT_NEAR(far.east, -1e-3 * 4517590.8788649313, 1e-7);
}

} // namespace
