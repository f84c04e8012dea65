/*
 * Feeds single report packets to show_report through the Monitor fixture and checks what comes
 * out: the writes to the recording display, the MON_REPORTS state, the track model and the calls
 * to the hooks. The packets come from the simulator's encoders, or are filled by hand where those
 * do not reach. Within a test, state carries over from one report to the next, such as the delta
 * reference, the GPS week and the satellite rows, so the order of the calls is part of what is
 * tested. Calls to age_satellite_rows stand for seconds going by.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "display_recorder.h"
#include "gps_time.h"
#include "mon_reports.h"
#include "sim_reports.h"
#include "t_format.h"
#include "wgs84.h"

namespace {

constexpr double D2R = M_PI / 180.0;
// At namespace scope, so that the encoder lambdas below can use it without a capture.
constexpr uint8_t TWO_SVS[] = {1, 2};

// googletest builds a new fixture for each test, so nothing carries over between tests. m holds
// plain pointers to d and track; both are declared before it and so are destroyed after it. The
// hooks capture this and only record what they are given, so no real clock is set and no dialog
// opens.
struct Monitor : ::testing::Test {
    DISPLAY_RECORDER d;
    std::unique_ptr<TRACK_MODEL> track = std::make_unique<TRACK_MODEL>();
    MON_REPORTS m;
    std::vector<std::pair<std::string, std::string>> messages;
    std::vector<double> clock_sets;
    // What the set_clock hook returns: 0 for success, or an errno value such as EPERM.
    int clock_result = 0;
    int disables = 0;

    Monitor() {
        m.display = &d;
        m.track = track.get();
        m.hooks.message = [this](const std::string& t, const std::string& s) {
            messages.emplace_back(t, s);
        };
        m.hooks.set_clock = [this](double t) {
            clock_sets.push_back(t);
            return clock_result;
        };
        m.hooks.disable_config_items = [this] { ++disables; };
    }
    void feed(const DORVPKT& p) { show_report(m, p.code, p.buf, static_cast<uint32_t>(p.len)); }
    // Takes radians and narrows them to single precision for report 0x4A. Near 0.8 rad two
    // neighbouring floats are 6e-8 rad apart, about 0.4 m on the ground, so a check at the
    // millimetre level needs lla_double.
    void lla(double lat, double lon, float tof = 1000.0f) {
        DORVPKT p{};
        sim_rpt_0x4A(p, static_cast<float>(lat), static_cast<float>(lon), 100.0f, 0.0f, tof);
        feed(p);
    }
    void lla_double(const LLA_POS& pos, float tof = 1000.0f) {
        DORVPKT p{};
        sim_rpt_0x84(p, pos.lat, pos.lon, pos.alt, 0.0, tof);
        feed(p);
    }
    // The values are exact in single precision: floats just above 4000000 are 0.25 apart, so
    // 4000000.5 must show as 4000000.50 with no rounding error to allow for.
    void xyz() {
        DORVPKT p{};
        sim_rpt_0x42(p, {4000000.5f, 300000.25f, 4900000.0f}, 1001.0f);
        feed(p);
    }
    // The angles go in as radians, elevation 0.5 before azimuth 1.0. Calling it again for the same
    // satellite renews its row.
    void track_sat(uint8_t prn, float level = 40.0f) {
        DORVPKT p{};
        sim_rpt_0x5C(p, prn, 1, prn, 1, 1, level, 0, 0.5f, 1.0f, 0, 1, 0, 0);
        feed(p);
    }
    // The count is taken from the list, so the two agree. The four DOPs are all different, so a
    // handler that swapped two of them would be caught.
    void used(std::vector<uint8_t> prns) {
        DORVPKT p{};
        sim_rpt_0x6D(p, static_cast<uint8_t>(prns.size()), 0, 4, 1.5f, 1.0f, 1.2f, 0.8f,
                     prns.data());
        feed(p);
    }
    void gps_time(float tow, int16_t week, float utc_offset = 18.0f) {
        DORVPKT p{};
        sim_rpt_0x41(p, tow, week, utc_offset);
        feed(p);
    }
    // stod throws on "<unset>" and on an empty text, so reading a panel that was never filled
    // fails the test.
    double panel(const char* c) { return std::stod(d.get(c)); }
};

// ---- Position -----------------------------------------------------------------

TEST_F(Monitor, LatitudeAndLongitudeShowHemisphereDegreesAndMinutes) {
    // 180 / pi, not 180 / 3.14159: the old factor gives 38.87489' here.
    lla(-0.5, -0.5);
    EXPECT_EQ(d.get("Panel_NorthSouth"), "S");
    EXPECT_EQ(d.get("Panel_LatDeg"), "28\u00B0");
    // 0.5 rad is 28.6478898 degrees. Rounded to single precision the fraction is 0.6478901, and
    // times 60 that is 38.87341'. Worked in double precision it would be 38.87339', so the last
    // digits depend on the type that holds the degrees.
    EXPECT_EQ(d.get("Panel_LatMin"), "38.87341'");
    EXPECT_EQ(d.get("Panel_EastWest"), "W");
    EXPECT_EQ(d.get("Panel_LonDeg"), "28\u00B0");
    EXPECT_EQ(d.get("Panel_LonMin"), "38.87341'");
    EXPECT_EQ(d.get("Panel_Alt_Z"), "100.0");
    EXPECT_EQ(d.caption["GroupBox_Position"], "LLA Position");
    EXPECT_EQ(d.hint["GroupBox_Position"], "Position: Packet 4A");
    EXPECT_EQ(d.get("Label_Lat_X"), "Latitude");
    // Degrees and minutes carry their own marks, so the unit label is written empty. After an ECEF
    // report Label_Pmode2 reads m instead.
    EXPECT_EQ(d.get("Label_Pmode1"), "");
    EXPECT_TRUE(d.hidden("Panel_X"));

    lla(0.5, 2.5);
    EXPECT_EQ(d.get("Panel_NorthSouth"), "N");
    EXPECT_EQ(d.get("Panel_EastWest"), "E");
    // 2.5 rad is 143.24 degrees, which covers three digits of longitude.
    EXPECT_EQ(d.get("Panel_LonDeg"), "143\u00B0");
}

TEST_F(Monitor, EcefPositionHidesTheDeltaAndTheNextFixShowsItAgainstTheSameReference) {
    const double lat0 = 0.8, lon0 = 0.04, step = 1e-5;
    lla(lat0, lon0);
    lla(lat0 + step, lon0 + step);
    const double north1 = panel("Panel_DeltaLat"), east1 = panel("Panel_DeltaLon");
    // 1e-5 rad of latitude is about 64 m. Along the parallel at 0.8 rad it shrinks by cos 0.8 =
    // 0.70 to about 44 m. The limits make sure that the later comparison with twice the value
    // means something.
    ASSERT_GT(north1, 50.0);
    ASSERT_GT(east1, 30.0);
    EXPECT_TRUE(d.shown("Panel_DeltaLat"));
    EXPECT_TRUE(d.hidden("Panel_DeltaXYZ"));

    xyz();
    EXPECT_EQ(d.caption["GroupBox_Position"], "ECEF Position");
    EXPECT_EQ(d.hint["GroupBox_Position"], "Position: Packet 42");
    EXPECT_EQ(d.get("Panel_X"), "4000000.50");
    EXPECT_EQ(d.get("Panel_Y"), "300000.25");
    EXPECT_EQ(d.get("Label_Lat_X"), "X");
    EXPECT_EQ(d.get("Label_Pmode2"), "m");
    EXPECT_TRUE(d.shown("Panel_X"));
    EXPECT_TRUE(d.hidden("Panel_LatDeg"));
    // An ECEF report hides the delta values and shows two other panels in their place.
    for (const char* delta : {"Panel_DeltaLat", "Panel_DeltaLon"})
        EXPECT_TRUE(d.hidden(delta)) << delta;
    for (const char* cover : {"Panel_DeltaXYZ", "Panel_DeltaXYZ2"})
        EXPECT_TRUE(d.shown(cover)) << cover;

    lla(lat0 + 2 * step, lon0 + 2 * step);
    EXPECT_TRUE(d.shown("Panel_DeltaLat"));
    EXPECT_TRUE(d.hidden("Panel_DeltaXYZ2"));
    // Twice the first delta proves that the ECEF report left the reference alone. A reference
    // taken anew would give 0, and one that moved along with the fixes would give north1 again.
    EXPECT_NEAR(panel("Panel_DeltaLat"), 2 * north1, 0.5); // single precision input
    EXPECT_NEAR(panel("Panel_DeltaLon"), 2 * east1, 0.5);

    // Reset initial position: the next fix is the new reference.
    reset_delta_reference(m);
    lla(lat0 + 3 * step, lon0 + 3 * step);
    EXPECT_EQ(d.get("Panel_DeltaLat"), "0.00");
    EXPECT_EQ(d.get("Panel_DeltaLon"), "0.00");
}

TEST_F(Monitor, DeltaOfA100MetreStepMatchesAStepInLocalCoordinates) {
    // The step is taken along the local east and north axes and converted
    // back to latitude and longitude: no use of the delta scales. On the
    // ellipsoid: the scales are the surface's, so at a height h a step shows
    // h / R smaller (4.7 mm in 100 m at 300 m).
    struct {
        double east, north;
    } steps[] = {{0, 100}, {100, 0}, {0, -100}, {-100, 0}};
    const LLA_POS ref{45 * D2R, 7 * D2R, 0};
    for (const auto& s : steps) {
        // Without the reset the second and later steps would still be measured from the first
        // reference; with it, the next fix at ref sets the zero point for each step.
        reset_delta_reference(m);
        lla_double(ref);
        const GNSS_VEC r = lla_to_ecef(ref.lat, ref.lon, ref.alt);
        const GNSS_VEC dx = enu_to_ecef({s.east, s.north, 0}, ref.lat, ref.lon);
        const LLA_POS p = ecef_to_lla(r.x + dx.x, r.y + dx.y, r.z + dx.z);
        lla_double(p);
        // The step runs along a flat plane, so 100 m east at 45 degrees also lowers the latitude a
        // little: 100 * 100 / (2 * 6.39e6) is about 0.8 mm. That is within the 1 mm limit, and the
        // panel must show it as 0.00 without a minus sign.
        EXPECT_NEAR(m.delta.north, s.north, 1e-3) << s.east << " " << s.north;
        EXPECT_NEAR(m.delta.east, s.east, 1e-3) << s.east << " " << s.north;
        char north[32], east[32];
        std::snprintf(north, sizeof north, "%.2f", s.north);
        std::snprintf(east, sizeof east, "%.2f", s.east);
        EXPECT_EQ(d.get("Panel_DeltaLat"), north);
        EXPECT_EQ(d.get("Panel_DeltaLon"), east);
        EXPECT_EQ(d.hint["GroupBox_Position"], "Position: Packet 84");
    }
}

TEST_F(Monitor, VelocityGroupFollowsTheReportKind) {
    DORVPKT p{};
    sim_rpt_0x56(p, {1.234f, -2.0f, -0.004f}, 0, 0);
    feed(p);
    EXPECT_EQ(d.caption["GroupBox_Velocity"], "ENU Velocity");
    EXPECT_EQ(d.hint["GroupBox_Velocity"], "Velocity: Packet 56");
    EXPECT_EQ(d.get("Label_Vel1") + d.get("Label_Vel2") + d.get("Label_Vel3"), "EastNorthUp");
    // A small negative value shows as 0.00, not -0.00.
    EXPECT_EQ(d.get("Panel_Vel1") + " " + d.get("Panel_Vel2") + " " + d.get("Panel_Vel3"),
              "1.23 -2.00 0.00");
    // The same display now gets the other kind of velocity, so the caption, the hint and all three
    // axis labels have to be rewritten, not only the numbers.
    sim_rpt_0x43(p, {10.0f, 20.0f, -30.0f}, 0, 0);
    feed(p);
    EXPECT_EQ(d.caption["GroupBox_Velocity"], "ECEF Velocity");
    EXPECT_EQ(d.hint["GroupBox_Velocity"], "Velocity: Packet 43");
    EXPECT_EQ(d.get("Label_Vel1") + d.get("Label_Vel2") + d.get("Label_Vel3"), "XYZ");
    EXPECT_EQ(d.get("Panel_Vel3"), "-30.00");
}

// ---- Health, status and versions ------------------------------------------------

TEST_F(Monitor, HealthTextsAndLights) {
    // In error, bit 0x01 turns the first light yellow and bit 0x10 turns the antenna light red;
    // 0x11 does both. The cases share one display, so a status that is not in the list must write
    // an empty text, or the text of status 12 would still stand.
    struct {
        uint8_t status, error;
        const char* text;
        MON_COLOUR bbram, antenna;
        const char* antenna_label;
    } cases[] = {
        {0, 0x00, "Doing Position Fixes", MON_LIME, MON_LIME, "feed line OK"},
        {1, 0x01, "Don't have GPS time", MON_YELLOW, MON_LIME, "feed line OK"},
        {8, 0x10, "No usuable satellites", MON_LIME, MON_RED, "feed line fault"},
        {12, 0x11, "Choosen SV is unusable", MON_YELLOW, MON_RED, "feed line fault"},
        {4, 0, "", MON_LIME, MON_LIME, "feed line OK"}, // not in the list
        {13, 0, "", MON_LIME, MON_LIME, "feed line OK"},
        {255, 0, "", MON_LIME, MON_LIME, "feed line OK"},
    };
    for (const auto& c : cases) {
        DORVPKT p{};
        sim_rpt_0x46(p, c.status, c.error);
        feed(p);
        EXPECT_EQ(d.get("Panel_Health"), c.text) << int(c.status);
        EXPECT_EQ(d.colour["Shape_Err1"], c.bbram) << int(c.status);
        EXPECT_EQ(d.colour["Shape_Err2"], c.antenna) << int(c.status);
        EXPECT_EQ(d.get("Label_AntennaLed"), c.antenna_label) << int(c.status);
    }
}

TEST_F(Monitor, MachineStatusLightsTheClockAndAlmanacRows) {
    DORVPKT p{};
    // 0x0A sets bits 0x02 and 0x08 together, so a single report turns both rows yellow. The 0x00
    // report that follows must turn both back, in colour and in text.
    sim_rpt_0x4B(p, 90, 0x0A, 1);
    feed(p);
    EXPECT_EQ(d.colour["Shape_Err3"], MON_YELLOW);
    EXPECT_EQ(d.colour["Shape_Err4"], MON_YELLOW);
    EXPECT_EQ(d.get("Label_RTCLed"), "not available at start");
    EXPECT_EQ(d.get("Label_AlmanacLed"), "not complete/current");
    sim_rpt_0x4B(p, 90, 0x00, 1);
    feed(p);
    EXPECT_EQ(d.colour["Shape_Err3"], MON_LIME);
    EXPECT_EQ(d.colour["Shape_Err4"], MON_LIME);
    EXPECT_EQ(d.get("Label_RTCLed"), "available at start");
    EXPECT_EQ(d.get("Label_AlmanacLed"), "complete & current");
}

TEST_F(Monitor, OldNavigationFirmwareDisablesTheConfigurationItemsOnce) {
    // Versions below 6 count as old: 5 and 3 disable the items, 6 and 7 do not. An old version
    // also changes the probe result to PROBE_BINARY, and a result that is already PROBE_BINARY
    // means that there is nothing left to do.
    struct {
        uint8_t major;
        ProbeResult probe;
        int disables;
        ProbeResult probe_after;
    } cases[] = {
        {5, PROBE_TEXT, 1, PROBE_BINARY},   {3, PROBE_SILENT, 1, PROBE_BINARY},
        {6, PROBE_TEXT, 0, PROBE_TEXT},     {7, PROBE_SILENT, 0, PROBE_SILENT},
        {5, PROBE_BINARY, 0, PROBE_BINARY}, // the probe found it already
    };
    for (const auto& c : cases) {
        // The counter and the probe result are set afresh for each case. Major 3 must act again
        // although 5 has acted before it, so what stops the repeat has to be the probe result and
        // not a lasting flag.
        disables = 0;
        m.probe_result = c.probe;
        DORVPKT p{};
        // Five bytes for the navigation firmware, major, minor and three for the date, and then
        // five of the same kind for the DSP.
        sim_rpt_0x45(p, {c.major, 10, 3, 4, 98, 2, 13, 1, 4, 99});
        feed(p);
        feed(p); // polled once a second: only the first one acts
        EXPECT_EQ(disables, c.disables) << int(c.major);
        EXPECT_EQ(m.probe_result, c.probe_after) << int(c.major);
        EXPECT_EQ(d.get("Panel_Version"), "Ver " + std::to_string(c.major) + ".10");
    }
    // The panels still hold the last case, whose major version is 5.
    EXPECT_EQ(d.get("Panel_NavVersion"), "5.10");
    EXPECT_EQ(d.get("Panel_NavDate"), "3/4/98");
    EXPECT_EQ(d.get("Panel_DspVersion"), "2.13");
    EXPECT_EQ(d.get("Panel_DspDate"), "1/4/99");
}

// ---- Refused reports ------------------------------------------------------------

TEST_F(Monitor, AReportOfTheWrongLengthChangesNoPanelAndIsCounted) {
    struct CASE {
        const char* name;
        DORVPKT p;
        int len_change;
    };
    std::vector<CASE> cases;
    // Encodes a proper report and then changes nothing but its length, which leaves the length as
    // the only reason to refuse it.
    auto add = [&](const char* name, auto encode, int change) {
        CASE c{name, {}, change};
        encode(c.p);
        c.p.len = static_cast<int16_t>(c.p.len + change);
        cases.push_back(c);
    };
    // One byte too few and one too many, so a handler that checks only for a minimum length fails
    // the test.
    for (int change : {-1, +1}) {
        add(
            "0x41", [](DORVPKT& p) { sim_rpt_0x41(p, 1, 2, 3); }, change);
        add(
            "0x42",
            [](DORVPKT& p) {
                sim_rpt_0x42(p, {1, 2, 3}, 4);
            },
            change);
        add(
            "0x45",
            [](DORVPKT& p) {
                sim_rpt_0x45(p, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
            },
            change);
        add(
            "0x46", [](DORVPKT& p) { sim_rpt_0x46(p, 0, 0); }, change);
        add(
            "0x4A", [](DORVPKT& p) { sim_rpt_0x4A(p, 0.5f, 0.5f, 1, 2, 3); }, change);
        add(
            "0x4B", [](DORVPKT& p) { sim_rpt_0x4B(p, 1, 2, 3); }, change);
        add(
            "0x56",
            [](DORVPKT& p) {
                sim_rpt_0x56(p, {1, 2, 3}, 4, 5);
            },
            change);
        add(
            "0x5C", [](DORVPKT& p) { sim_rpt_0x5C(p, 3, 1, 1, 1, 1, 9, 0, 0, 0, 0, 0, 0, 0); },
            change);
        // The right length depends on the count inside the report: 17 bytes plus one for each
        // satellite, so 19 for two.
        add(
            "0x6D", [](DORVPKT& p) { sim_rpt_0x6D(p, 2, 0, 4, 1, 1, 1, 1, TWO_SVS); }, change);
        add(
            "0x82", [](DORVPKT& p) { sim_rpt_0x82(p, 1); }, change);
        add(
            "0x84", [](DORVPKT& p) { sim_rpt_0x84(p, 0.5, 0.5, 1, 2, 3); }, change);
        add(
            "0x8F-15",
            [](DORVPKT& p) {
                sim_rpt_0x8F15(p, 3, {1, 2, 3, 4, 5});
            },
            change);
    }
    // Longer than any packet the protocol allows.
    DORVPKT big{};
    big.code = 0x41;
    cases.push_back({"0x41, 300 bytes", big, 300});

    for (const CASE& c : cases) {
        d.calls.clear();
        // The count is kept from before the call, because m.refused goes on rising from case to
        // case.
        const uint64_t refused = m.refused;
        std::vector<uint8_t> data(c.p.buf, c.p.buf + sizeof c.p.buf);
        data.resize(static_cast<size_t>(std::max<int>(c.p.len, 0)));
        show_report(m, c.p.code, data.data(), static_cast<uint32_t>(data.size()));
        EXPECT_EQ(m.refused, refused + 1) << c.name << " " << c.len_change;
        // These two writes and no others, in this order. As calls also logs captions, hints,
        // colours and visibility, a handler that wrote anything before it refused would show up
        // here.
        const std::vector<std::string> only = {"text Panel_Refused", "text Panel_Received"};
        EXPECT_EQ(d.calls, only) << c.name << " " << c.len_change;
        EXPECT_EQ(d.get("Panel_Refused"), "reports refused: " + std::to_string(m.refused));
    }
    // The short altitude form of 0x4A is a report of its own, not a refusal.
    DORVPKT p{};
    sim_rpt_0x4A_2(p, 100, 0, 1);
    const uint64_t refused = m.refused;
    feed(p);
    EXPECT_EQ(m.refused, refused);
}

TEST_F(Monitor, EveryReportCountsAsReceivedAndOnlyItsOwnPanelsChange) {
    DORVPKT p{};
    sim_rpt_0x46(p, 0, 0);
    feed(p);
    const uint8_t unknown[] = {0x10, 0x03, 0x99};
    show_report(m, 0x99, unknown, sizeof unknown); // no handler
    // The first byte is the subcode; the others are zero.
    const uint8_t datum_20[56] = {0x20};
    show_report(m, 0x8F, datum_20, sizeof datum_20); // 0x8F-20: none either
    show_report(m, 0x8F, nullptr, 0);                // no subcode at all
    EXPECT_EQ(m.received, 4u);
    // A code or subcode without a handler, and a 0x8F report with no data to hold a subcode, count
    // as received but not as refused.
    EXPECT_EQ(m.refused, 0u);
    EXPECT_EQ(d.get("Panel_Received"), "reports received: 4");
    EXPECT_EQ(d.calls.back(), "text Panel_Received");
    // Two writes of the counter in a row show that the empty 0x8F report wrote nothing else.
    EXPECT_EQ(d.calls[d.calls.size() - 2], "text Panel_Received");
}

// ---- Satellite rows -----------------------------------------------------------

TEST_F(Monitor, SatelliteRowsAgeOutAndShowWhichAreUsed) {
    track_sat(5, 44.5f);
    track_sat(12, 30.0f);
    used({5});
    EXPECT_EQ(d.get("Panel_SV1"), "5");
    EXPECT_EQ(d.get("Panel_AMU1"), "44.5");
    EXPECT_EQ(d.get("Panel_AZ1"), "57"); // 1 rad
    EXPECT_EQ(d.get("Panel_EL1"), "29"); // 0.5 rad
    EXPECT_EQ(d.get("Panel_SV2"), "12");
    EXPECT_EQ(d.colour["Panel_SV1"], MON_LIME);
    EXPECT_EQ(d.colour["Panel_SV2"], MON_WINDOW);
    EXPECT_NE(d.get("Panel_TS1").find("used in fix"), std::string::npos);
    EXPECT_EQ(d.get("Panel_TS2").find("used in fix"), std::string::npos);
    EXPECT_NE(d.get("Panel_TS1").find("Age 0 s"), std::string::npos);
    EXPECT_EQ(d.get("Panel_RecMode"), "3-D Auto");
    EXPECT_EQ(d.get("Panel_PDOP") + d.get("Panel_HDOP") + d.get("Panel_VDOP") + d.get("Panel_TDOP"),
              "1.501.001.200.80");

    // The first tick after a report still shows age 0 and the second shows age 1, so the age is
    // one less than the number of ticks.
    age_satellite_rows(m); // right after the report
    EXPECT_NE(d.get("Panel_TS1").find("Age 0 s"), std::string::npos);
    age_satellite_rows(m);
    EXPECT_NE(d.get("Panel_TS1").find("Age 1 s"), std::string::npos);
    // Coming after two ticks, this report restarts the countdown of 12, whose row therefore
    // outlives that of 5.
    track_sat(12); // 12 keeps its row
    EXPECT_EQ(d.get("Panel_SV2"), "12");
    // Two ticks have gone by for satellite 5. The loop brings them to MON_ROW_COUNTDOWN - 1, where
    // the row must still stand, and the single tick after it must clear the row.
    for (int tick = 3; tick < MON_ROW_COUNTDOWN; ++tick)
        age_satellite_rows(m);
    EXPECT_EQ(d.get("Panel_SV1"), "5");
    age_satellite_rows(m); // five seconds without a report of 5
    for (const char* c : {"Panel_SV1", "Panel_AMU1", "Panel_AZ1", "Panel_EL1", "Panel_TS1"})
        EXPECT_EQ(d.get(c), "") << c;
    EXPECT_EQ(d.colour["Panel_SV1"], MON_WINDOW);
    EXPECT_EQ(d.get("Panel_SV2"), "12");

    // A newcomer takes the empty row; with every row taken, the one
    // reported longest ago.
    track_sat(20);
    EXPECT_EQ(d.get("Panel_SV1"), "20");
    // Six more satellites fill the eight rows, which then hold 20, 12 and 21 to 26.
    for (uint8_t prn = 21; prn <= 26; ++prn)
        track_sat(prn);
    age_satellite_rows(m);
    // 12 was reported longest ago and would have to give up its row to 30; this report saves it.
    // 20 to 26 have all aged by one tick, and among them the first row gives way.
    track_sat(12);
    track_sat(30);
    EXPECT_EQ(d.get("Panel_SV1"), "30");
    EXPECT_EQ(d.get("Panel_SV2"), "12");
}

TEST_F(Monitor, ASelectionOfTwelveSatellitesMarksEveryOne) {
    for (uint8_t prn = 1; prn <= 8; ++prn)
        track_sat(prn);
    // Later receivers use up to twelve; the simulator's encoder stops at eight.
    DORVPKT p{};
    p.code = 0x6D;
    p.buf[0] = 0xC4; // 12 satellites, 3-D
    const float dop = 1.0f;
    // The four DOPs lie at offsets 1, 5, 9 and 13 and the satellite numbers start at 17, so twelve
    // of them make the length 17 + 12 = 29.
    for (int k = 0; k < 4; ++k)
        bPutFloat(&dop, p.buf + 1 + 4 * k);
    const uint8_t prns[12] = {1, 2, 3, 4, 5, 6, 7, 8, 20, 21, 22, 23};
    std::copy(prns, prns + 12, p.buf + 17);
    p.len = 29;
    feed(p);
    EXPECT_EQ(m.refused, 0u);
    EXPECT_EQ(m.nused, 12);
    for (const char* sv : {"Panel_SV1", "Panel_SV8"})
        EXPECT_EQ(d.colour[sv], MON_LIME) << sv;
    // 20 to 23 were not tracked and have no row, so the mark on the last of the twelve can only be
    // seen in the model.
    EXPECT_TRUE(track->sat[23].used);
}

TEST_F(Monitor, TrackingReportsFeedTheModel) {
    track_sat(7, 42.0f);
    used({7});
    const TRACK_SAT& s = track->sat[7];
    EXPECT_TRUE(track_live(s));
    EXPECT_TRUE(s.used);
    EXPECT_FLOAT_EQ(s.level, 42.0f);
    EXPECT_NEAR(s.az, 57.2958, 1e-3);
    EXPECT_NEAR(s.el, 28.6479, 1e-3);
    // After one tick, entry 0 of the history must hold the level just reported.
    age_satellite_rows(m);
    EXPECT_FLOAT_EQ(track_history_level(*track, 7, 0), 42.0f);
}

// ---- Time ----------------------------------------------------------------------

std::string iso_date_after_gps_epoch(double seconds) {
    using namespace std::chrono;
    // Works out the date with the C++ calendar instead of the code under test. floor drops the
    // part of a day: week 2400 plus 302400 s is 16803.5 days, and 16803 days after 1980-01-06 is
    // 2026-01-07.
    const sys_days day =
        sys_days{year{1980} / January / 6} + days{static_cast<int>(std::floor(seconds / 86400.0))};
    const year_month_day ymd{day};
    char s[16];
    std::snprintf(s, sizeof s, "%04d-%02u-%02u", int(ymd.year()), unsigned(ymd.month()),
                  unsigned(ymd.day()));
    return s;
}

TEST_F(Monitor, TimeWeekAndDate) {
    gps_time(302400.0f, 2400);
    EXPECT_EQ(d.get("Panel_Week"), "2400");
    EXPECT_EQ(d.get("Panel_Date"), iso_date_after_gps_epoch(2400 * 604800.0 + 302400));
    lla(0.5, 0.5, 302400.0f + 3723.0f);
    EXPECT_EQ(d.get("Panel_Time"), "13:02:03"); // 3.5 days into the week, plus 1:02:03
    EXPECT_EQ(d.get("Panel_TOW"), "306123.00");

    DORVPKT p{};
    // The third option byte chooses the time scale, 0x01 for UTC and 0x00 for GPS. In the first
    // byte, going from 0x02 to 0x06 adds bit 0x04, which changes the height label from HAE to MSL.
    sim_rpt_0x55(p, 0x02, 0x02, 0x01, 0x00);
    feed(p);
    EXPECT_EQ(d.get("Label_TimeMode"), "UTC");
    EXPECT_EQ(d.get("Label_Datum"), "HAE");
    sim_rpt_0x55(p, 0x06, 0x02, 0x00, 0x00);
    feed(p);
    EXPECT_EQ(d.get("Label_TimeMode"), "GPS");
    EXPECT_EQ(d.get("Label_Datum"), "MSL");

    // A time of week of -1 means that the receiver has no time, so the week sent with it must not
    // be turned into a date.
    gps_time(-1.0f, 0); // no time yet
    EXPECT_EQ(d.get("Panel_Date"), "?");
}

TEST_F(Monitor, FixesCarryTheDateAcrossTheEndOfTheWeek) {
    gps_time(604790.0f, 2400);
    // A fix brings only a time of week, so its week must come from the last time report. In week
    // 2400 a time of 5 would lie 604785 s in the past, in week 2401 only 15 s ahead.
    lla(0.5, 0.5, 5.0f); // 15 s later, in the next week
    EXPECT_EQ(d.get("Panel_Week"), "2401");
    EXPECT_EQ(d.get("Panel_Date"), iso_date_after_gps_epoch(2401 * 604800.0));

    // Times of fix in UTC lag GPS by the offset: a UTC time late in the
    // week can belong to the start of the next GPS week.
    DORVPKT p{};
    sim_rpt_0x55(p, 0x02, 0x02, 0x01, 0x00);
    feed(p);
    gps_time(10.0f, 2401, 18.0f);
    // 604795 + 18 is 604813, which is 13 s into the next GPS week. The week panel therefore stays
    // at 2401 while the date, which follows UTC, is still the day before that week begins.
    lla(0.5, 0.5, 604795.0f); // GPS 2401:13, UTC five seconds before the week
    EXPECT_EQ(d.get("Panel_Week"), "2401");
    EXPECT_EQ(d.get("Panel_Date"), iso_date_after_gps_epoch(2401 * 604800.0 - 5));
}

TEST_F(Monitor, AUtcDateTurnsAtUtcMidnight) {
    DORVPKT p{};
    sim_rpt_0x55(p, 0x02, 0x02, 0x01, 0x00); // times of fix in UTC
    feed(p);
    // 86410 - 18 is 86392, still short of 86400, so the time report must show the Sunday on which
    // week 2401 begins, although its own time of week is already in Monday.
    gps_time(86410.0f, 2401, 18.0f); // Monday 00:00:10 GPS, Sunday 23:59:52 UTC
    EXPECT_EQ(d.get("Panel_Date"), iso_date_after_gps_epoch(2401 * 604800.0));
    lla(0.5, 0.5, 86392.0f);
    EXPECT_EQ(d.get("Panel_Date"), iso_date_after_gps_epoch(2401 * 604800.0));
    lla(0.5, 0.5, 86401.0f); // Monday 00:00:01 UTC
    EXPECT_EQ(d.get("Panel_Date"), iso_date_after_gps_epoch(2401 * 604800.0 + 86400));
    EXPECT_EQ(d.get("Panel_Time"), "00:00:01");
}

TEST_F(Monitor, DownloadTimeToPcSetsTheClockFromTheNextTimeReport) {
    gps_time(1000.0f, 2400);
    // The report before the request proves that time reports alone do not touch the PC clock.
    EXPECT_TRUE(clock_sets.empty()); // not asked for

    m.pc_time_requested = true;
    gps_time(345600.5f, 2400, 18.0f);
    ASSERT_EQ(clock_sets.size(), 1u);
    // GPS time is ahead of UTC by the offset, so the 18 s come off; otherwise the PC clock would
    // be 18 s fast. 345600.5 is exact in single precision, so the half second must arrive too.
    EXPECT_DOUBLE_EQ(clock_sets[0], GPS_UNIX_EPOCH + 2400 * 604800.0 + 345600.5 - 18.0);
    // The report that serves the request also ends it, so the reports of the following seconds do
    // not set the clock again.
    EXPECT_FALSE(m.pc_time_requested);
    EXPECT_TRUE(messages.empty());
    gps_time(345601.0f, 2400);
    EXPECT_EQ(clock_sets.size(), 1u); // once per request
}

TEST_F(Monitor, WithoutTheRightToSetTheClockAMessageSaysHowToGrantIt) {
    // The hook still records the attempt and then returns EPERM in place of 0.
    clock_result = EPERM;
    m.program_path = "/opt/dorv/DORVMonitor32";
    m.pc_time_requested = true;
    // Erased so that "<unset>" below proves that the failure was told in a message and not in the
    // hint panel.
    d.text.erase("Panel_Hint");
    gps_time(345600.0f, 2400);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].second.find("does not have the right to set the system clock"),
              std::string::npos);
    EXPECT_NE(messages[0].second.find("setcap cap_sys_time+ep /opt/dorv/DORVMonitor32"),
              std::string::npos);
    EXPECT_EQ(d.get("Panel_Hint"), "<unset>");

    // With no time in the receiver the clock is left alone.
    messages.clear();
    // Needed because the failed attempt above was recorded as well.
    clock_sets.clear();
    m.pc_time_requested = true;
    // A request that meets a report without time must end in a message, with no call to set_clock.
    gps_time(-1.0f, 0);
    EXPECT_TRUE(clock_sets.empty());
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].second.find("no GPS time"), std::string::npos);
}

// ---- Settings for the dialogs ----------------------------------------------------

TEST_F(Monitor, SettingsReportsKeepTheDialogValues) {
    // Captured by reference in the hook, so no report may be fed to m after this test body has
    // ended.
    std::vector<int> notified;
    m.hooks.settings_received = [&](int r) { notified.push_back(r); };
    DORVPKT p{};
    cmd_0x70s(p, 1, 0, 1, 0);
    // The set command's encoder supplies the data, and the code is then put to 0x70 so that the
    // packet is read as the report.
    p.code = 0x70;
    feed(p);
    DORV_RCVR_CFG cfg{0, 1, 3, 2, 0, 0.1f, 30.0f, 12.0f, 5.0f, 30};
    // The packets for 0xBB and 0xBC also come from set-command encoders; here the code is used as
    // the encoder leaves it.
    cmd_0xBBs(p, cfg);
    feed(p);
    cmd_0xBCs(p, 1, 8, 8, 3, 1, 0, 0, 2, 2, 0);
    feed(p);
    sim_rpt_0x82(p, 2);
    feed(p);
    // Datum index -1 stands for a user datum, which the panel names User; the five values after it
    // go along with it.
    sim_rpt_0x8F15(p, -1, {1, 2, 3, 6378137.0, 0.0066});
    feed(p);
    sim_rpt_0x4E(p, 'Y');
    feed(p);
    // One notice for each report, in the order they were fed, with 0x8F-15 numbered 256 + 0x15.
    EXPECT_EQ(notified, (std::vector<int>{0x70, 0xBB, 0xBC, 0x82, 256 + 0x15, 0x4E}));
    const MON_SETTINGS& s = m.settings;
    EXPECT_TRUE(s.have_filters);
    EXPECT_EQ(s.filters[0] + s.filters[2], 2);
    EXPECT_TRUE(s.have_rcvr);
    EXPECT_EQ(s.rcvr.dyn_code, 2);
    // The report was for port 1, so only that slot may be filled; port 0 must still count as not
    // received.
    EXPECT_FALSE(s.have_port[0]);
    EXPECT_TRUE(s.have_port[1]);
    EXPECT_EQ(s.port[1][1], 8);
    EXPECT_EQ(d.get("Panel_DGPS"), "Auto, Off");
    EXPECT_EQ(d.get("Panel_Datum"), "User");
    EXPECT_EQ(s.time_set_reply, "Time set accepted");
    // The reply goes to two places: the settings keep it for a dialog and the hint panel shows it
    // at once.
    EXPECT_EQ(d.get("Panel_Hint"), "Time set accepted");
}

} // namespace
