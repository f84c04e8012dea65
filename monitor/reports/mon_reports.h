// DORVMonitor32's report handling: the handler of each report decodes it
// with the protocol library and writes the panels through the display
// interface. The link's callback (the shell's dispatch_report) lights the
// Rx light, runs show_report and records the report while recording is on.
// No widget code: tests drive it with a recording display.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "mon_display.h"
#include "serial_link.h"
#include "t_parser.h"
#include "t_struct.h"
#include "track_model.h"
#include "wgs84.h"

inline constexpr int MON_ROWS = 8; // satellite rows of the main and tracking windows
// Seconds a satellite row stays after its last tracking report.
inline constexpr int MON_ROW_COUNTDOWN = 5;
inline constexpr int64_t MON_NO_DAY = INT64_MIN;

// What the handlers need from the rest of the program. Any may be empty.
struct MON_HOOKS {
    // An older receiver answers no configuration commands: the menu items
    // "&GPS...", "&Filters..." and "&Serial Ports..." go grey.
    std::function<void()> disable_config_items;
    // Sets the PC clock to a Unix time; 0, or an errno value. Left empty,
    // the clock is never touched.
    std::function<int(double unix_time)> set_clock;
    std::function<void(const std::string& title, const std::string& text)> message;
    // A report that holds the current values of a dialog came in (0x4E,
    // 0x55, 0x70, 0x82, 0xBB, 0xBC and 256 + 0x15); the values are in
    // MON_REPORTS::settings.
    std::function<void(int report)> settings_received;
};

// The receiver's settings as last reported, for the dialogs.
struct MON_SETTINGS {
    bool have_io = false;
    uint8_t io[4] = {}; // position, velocity, timing, auxiliary
    bool have_filters = false;
    uint8_t filters[4] = {}; // dynamic, static, altitude, extra
    bool have_rcvr = false;
    DORV_RCVR_CFG rcvr{};
    bool have_port[2] = {};
    uint8_t port[2][10] = {}; // the 0xBC fields of receiver ports 0 and 1
    bool have_datum = false;
    int16_t datum_idx = 0;
    double datum[5] = {};
    bool have_dgps = false;
    uint8_t dgps_mode = 0;
    std::string time_set_reply; // the answer to a time set, as shown
};

struct MON_ROW {
    int countdown = 0; // 0: the row is empty
    uint8_t prn = 0;
    uint8_t chan = 0;
    float level = 0;
    float az = 0, el = 0; // degrees
};

enum MON_POS_MODE { MON_POS_NONE, MON_POS_LLA, MON_POS_ECEF };
enum MON_VEL_MODE { MON_VEL_NONE, MON_VEL_ECEF, MON_VEL_ENU };

struct MON_REPORTS {
    MON_DISPLAY* display = nullptr; // none: the handlers only keep their state
    TRACK_MODEL* track = nullptr;   // fed when set
    MON_HOOKS hooks;
    std::string program_path = "DORVMonitor32"; // named in the clock message

    // Program state the handlers share with the shell.
    bool pc_time_requested = false;
    ProbeResult probe_result = PROBE_SILENT;

    // Display state kept between reports.
    double gps_time = 0; // week x 604800 + time of week, s
    bool have_week = false;
    int64_t shown_day = MON_NO_DAY; // of Panel_Date, days since the GPS epoch
    int week = 0;
    float utc_offset = 0;   // GPS - UTC, s, from the last time report
    bool utc_times = false; // times of fix are UTC (I/O options)
    bool reference_captured = false;
    DELTA_REF reference{};
    DELTA_POS delta{}; // as last shown
    MON_ROW rows[MON_ROWS];
    uint8_t used_prn[RPT_0x6D_MAX_SVS] = {}; // of the last selection report
    uint8_t nused = 0;
    MON_POS_MODE pos_mode = MON_POS_NONE;
    // The position now shown, by pos_mode: radians and metres, or metres.
    double shown_lla[3] = {};
    double shown_ecef[3] = {};
    MON_VEL_MODE vel_mode = MON_VEL_NONE;
    MON_SETTINGS settings;

    uint64_t received = 0;
    uint64_t refused = 0; // reports whose length their decoder refused
};

// One completed report through its handler: id, and the data bytes as they
// arrived (stuffing removed). A report longer than any decoder takes is
// refused by it; a refused report changes no panel and is counted.
void show_report(MON_REPORTS& m, uint8_t id, const uint8_t* data, uint32_t len);

// Once a second: rows not refreshed for MON_ROW_COUNTDOWN seconds are
// cleared, the others show their age, and the tracking model ticks.
void age_satellite_rows(MON_REPORTS& m);

// "Reset initial position": the next geodetic fix becomes the reference.
void reset_delta_reference(MON_REPORTS& m);

// The product window's link facts: the port text and the probe's verdict.
void show_link_state(MON_REPORTS& m, const std::string& port_text, int probe_result);
