// Every report kind that the monitor shows, written by the simulated
// receiver in answer to the command that asks for it, reaches its panels.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "display_recorder.h"
#include "gps_time.h"
#include "mon_reports.h"
#include "sim_receiver.h"
#include "t_format.h"

namespace {

// Week 2400 plus 3.5 days. 2400 weeks are 16800 days after 1980-01-06, which is Sunday 2026-01-04,
// so the date panel must read 2026-01-07.
constexpr double START = 2400 * 604800.0 + 302400.0; // a Wednesday noon, GPS

// One line of the table: what to ask the receiver, the report that must come back, and what the
// display must then hold. check is for results kept in MON_REPORTS that no fixed panel text can
// show, and may stay empty.
struct ROW {
    const char* name;
    // The command that asks for the report; none: a second of automatic output.
    std::function<void(DORVPKT&)> command;
    // Compared with dorv_report_number: the plain code, or 256 plus the subcode for the 0x8F
    // reports, so 0x8F-15 is 256 + 0x15.
    int report; // the report number it must bring
    // Control -> text, computed from the receiver's state at START.
    std::function<std::vector<std::pair<std::string, std::string>>(const SIM_STATE&)> panels;
    std::function<void(const MON_REPORTS&)> check = nullptr;
};

using PANELS = std::vector<std::pair<std::string, std::string>>;

TEST(HandlerTable, EachReportFromTheSimulatorReachesItsPanels) {
    const std::vector<ROW> rows = {
        {"time", cmd_0x21, 0x41,
         [](const SIM_STATE&) {
             return PANELS{{"Panel_Week", "2400"}, {"Panel_Date", "2026-01-07"}};
         }},
        {"version", cmd_0x1F, 0x45,
         [](const SIM_STATE&) {
             return PANELS{{"Panel_Version", "Ver 7.14"},
                           {"Panel_NavVersion", "7.14"},
                           {"Panel_NavDate", "12/6/21"},
                           {"Panel_DspVersion", "3.2"}};
         }},
        {"health", cmd_0x26, 0x46,
         [](const SIM_STATE&) {
             return PANELS{{"Panel_Health", "Doing Position Fixes"},
                           {"Label_BBRAMLed", "available at start"},
                           {"Label_RTCLed", "available at start"}}; // 0x4B comes along
         }},
        {"selection", cmd_0x24, 0x6D,
         [](const SIM_STATE&) {
             // The number of satellites in use comes from the simulated sky, so the check asks
             // only for four or more.
             return PANELS{{"Panel_RecMode", "3-D Auto"}};
         },
         [](const MON_REPORTS& m) { EXPECT_GE(m.nused, 4); }},
        {"tracking", [](DORVPKT& p) { cmd_0x3C(p, 0); }, 0x5C,
         [](const SIM_STATE& st) {
             // The first two tracked satellites of the simulated sky must land in the first two
             // rows, in the same order. at() throws if the sky holds fewer, instead of reading
             // past the end.
             return PANELS{{"Panel_SV1", std::to_string(st.sky.tracked.at(0).prn)},
                           {"Panel_SV2", std::to_string(st.sky.tracked.at(1).prn)}};
         },
         [](const MON_REPORTS& m) { EXPECT_TRUE(track_live(m.track->sat[m.rows[0].prn])); }},
        {"I/O options", cmd_0x35q, 0x55,
         [](const SIM_STATE&) {
             return PANELS{{"Label_TimeMode", "GPS"}, {"Label_Datum", "HAE"}};
         }},
        {"DGPS", cmd_0x62q, 0x82,
         [](const SIM_STATE&) {
             return PANELS{{"Panel_DGPS", "Auto, On"}};
         }},
        {"datum", cmd_0x8E15q, 256 + 0x15,
         [](const SIM_STATE&) {
             return PANELS{{"Panel_Datum", "WGS-84"}};
         }},
        {"filters", cmd_0x70q, 0x70, [](const SIM_STATE&) { return PANELS{}; },
         [](const MON_REPORTS& m) { EXPECT_TRUE(m.settings.have_filters); }},
        {"receiver configuration", [](DORVPKT& p) { cmd_0xBBq(p, 0); }, 0xBB,
         [](const SIM_STATE&) { return PANELS{}; },
         [](const MON_REPORTS& m) { EXPECT_TRUE(m.settings.have_rcvr); }},
        {"port configuration", [](DORVPKT& p) { cmd_0xBCq(p, 1); }, 0xBC,
         [](const SIM_STATE&) { return PANELS{}; },
         [](const MON_REPORTS& m) { EXPECT_TRUE(m.settings.have_port[1]); }},
        {"automatic LLA and ENU velocity", nullptr, 0x4A,
         [](const SIM_STATE&) {
             // This fix is the first one that the new MON_REPORTS sees, so it becomes the
             // reference for the delta, which must read 0.00.
             return PANELS{{"Panel_NorthSouth", "N"},  {"Panel_LatDeg", "48\u00B0"},
                           {"Panel_EastWest", "E"},    {"Panel_LonDeg", "2\u00B0"},
                           {"Panel_Time", "12:00:00"}, {"Panel_DeltaLat", "0.00"},
                           {"Label_Vel1", "East"}};
         }},
    };

    // Each row gets its own receiver, display, track model and MON_REPORTS, so a panel written for
    // one row cannot satisfy another.
    for (const ROW& row : rows) {
        SCOPED_TRACE(row.name);
        SIM_OPTIONS opt;
        opt.start_set = true;
        opt.start = START;
        SIM_RECEIVER rx;
        std::string error;
        ASSERT_TRUE(sim_receiver_init(rx, opt, START, error)) << error;
        std::vector<SIM_EMIT> out;
        if (row.command) {
            DORVPKT cmd{};
            row.command(cmd);
            sim_command(rx, cmd, START, out);
        } else {
            sim_second(rx, START, out);
        }

        DISPLAY_RECORDER d;
        auto track = std::make_unique<TRACK_MODEL>();
        MON_REPORTS m;
        m.display = &d;
        m.track = track.get();
        bool seen = false;
        for (const SIM_EMIT& e : out) {
            // Output that carries text is not a packet, so there is nothing in it to show.
            if (!e.text.empty()) continue;
            seen |= dorv_report_number(e.pkt) == row.report;
            show_report(m, e.pkt.code, e.pkt.buf, static_cast<uint32_t>(e.pkt.len));
        }
        // Checked before the panels, so that a command that did not bring its report is named as
        // the cause, rather than a list of unset panels. It also matters for the rows whose panel
        // list is empty.
        ASSERT_TRUE(seen);
        EXPECT_EQ(m.refused, 0u);
        // The expected texts come from the simulator's state, not from the packets. A control that
        // no handler wrote compares as "<unset>" and fails.
        for (const auto& [control, want] : row.panels(sim_state_at(rx, START)))
            EXPECT_EQ(d.get(control), want) << control;
        if (row.check) row.check(m);
    }
}

// The position and velocity reports that the I/O options switch on.
TEST(HandlerTable, EveryPositionAndVelocityFormReachesItsGroup) {
    // pos and vel are the first two option bytes of cmd_0x35s. In these cases 0x01 asks for ECEF
    // and 0x02 for LLA or ENU, and the added 0x10 in pos changes the position report from 0x42 to
    // 0x83. Report 0x4A has no case here, because the automatic row of the table above covers it.
    struct {
        uint8_t pos, vel;
        const char* caption;
        const char* hint;
        const char* velocity;
    } cases[] = {
        {0x01, 0x01, "ECEF Position", "Position: Packet 42", "ECEF Velocity"},
        {0x11, 0x01, "ECEF Position", "Position: Packet 83", "ECEF Velocity"},
        {0x12, 0x02, "LLA Position", "Position: Packet 84", "ENU Velocity"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hint);
        SIM_OPTIONS opt;
        opt.start_set = true;
        opt.start = START;
        SIM_RECEIVER rx;
        std::string error;
        ASSERT_TRUE(sim_receiver_init(rx, opt, START, error)) << error;
        std::vector<SIM_EMIT> out;
        DORVPKT cmd{};
        cmd_0x35s(cmd, c.pos, c.vel, 0, 0);
        sim_command(rx, cmd, START, out);
        // The answer to the command is dropped, so that the panels are filled only by the next
        // second of output, made under the new options.
        out.clear();
        sim_second(rx, START + 1, out);

        DISPLAY_RECORDER d;
        MON_REPORTS m;
        m.display = &d;
        for (const SIM_EMIT& e : out)
            if (e.text.empty())
                show_report(m, e.pkt.code, e.pkt.buf, static_cast<uint32_t>(e.pkt.len));
        EXPECT_EQ(m.refused, 0u);
        EXPECT_EQ(d.caption["GroupBox_Position"], c.caption);
        EXPECT_EQ(d.hint["GroupBox_Position"], c.hint);
        EXPECT_EQ(d.caption["GroupBox_Velocity"], c.velocity);
        // START is noon and the output was made for START + 1.
        EXPECT_EQ(d.get("Panel_Time"), "12:00:01");
    }
}

} // namespace
