/*
 * Decodes receiver reports and turns them into texts, colours and visibility of named controls,
 * keeping in MON_REPORTS what later reports need. show_report finds the handler in a table built
 * at compile time; the handler unpacks the packet with an rpt_ function, stores values and writes
 * through the display. State crosses between handlers: time reports give the week and offset with
 * which fixes carry the date forward, I/O options choose the time scale, and the selection report
 * colours the satellite rows. Nothing here locks, so calls on one MON_REPORTS must not overlap.
 */
#include "mon_reports.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <limits>

#include "gps_time.h"
#include "t_parser.h"

namespace {

constexpr double R2D = 180.0 / M_PI;
#define DEGREE_SIGN "\xC2\xB0"

// ---- Writing to the display ------------------------------------------------

struct NO_DISPLAY : MON_DISPLAY {
    void set_text(const char*, std::string_view) override {}
    void set_caption(const char*, std::string_view) override {}
    void set_hint(const char*, std::string_view) override {}
    void set_visible(const char*, bool) override {}
    void set_colour(const char*, MON_COLOUR) override {}
};

// Puts a do-nothing display in place of a null pointer, so the helpers below can call through
// m.display unchecked. An entry point that writes to a control must call this first;
// reset_delta_reference writes none and does without.
void need_display(MON_REPORTS& m) {
    static NO_DISPLAY none;
    if (!m.display) m.display = &none;
}

[[gnu::format(printf, 3, 4)]] void put(MON_REPORTS& m, const char* control, const char* fmt, ...) {
    char text[160];
    va_list ap;
    va_start(ap, fmt);
    int n = std::vsnprintf(text, sizeof text, fmt, ap);
    va_end(ap);
    // vsnprintf returns the length the full text would have had, or a negative value on error. The
    // clamp makes 200 into 159, the characters really in the buffer, and -1 into 0, an empty text.
    n = std::clamp(n, 0, static_cast<int>(sizeof text) - 1);
    m.display->set_text(control, std::string_view(text, static_cast<size_t>(n)));
}

void text(MON_REPORTS& m, const char* control, std::string_view t) {
    m.display->set_text(control, t);
}

void visible(MON_REPORTS& m, const char* control, bool on) {
    m.display->set_visible(control, on);
}

// Handlers call this last, once the new values stand in m.settings, because the hook's receiver
// reads them from there. An empty hook is skipped.
void settings_received(MON_REPORTS& m, int report) {
    if (m.hooks.settings_received) m.hooks.settings_received(report);
}

// ---- Degrees and minutes ---------------------------------------------------

// Radians to degrees in the precision of T: the product is rounded once, to
// T. Beyond the range of a float it is infinite (a garbled report).
template <class T> T degrees(T rad) {
    const double d = rad * R2D;
    if constexpr (sizeof(T) < sizeof(double)) {
        if (std::fabs(d) > std::numeric_limits<T>::max())
            return std::copysign(std::numeric_limits<T>::infinity(), static_cast<T>(d));
    }
    return static_cast<T>(d);
}

template <class T> struct DEG_MIN {
    char hemi;
    int deg;
    T min;
};

// Truncated degrees and the remainder in minutes, in the precision of T.
// Values no angle has (NaN, 1e30 from a garbled report) show as they are,
// without being converted to an int.
template <class T> DEG_MIN<T> deg_min(T deg, char pos, char neg) {
    // The sign goes into the letter and the rest works on the magnitude: -33.8625 with 'N' and 'S'
    // gives 'S', 33 and 0.8625 x 60 = 51.75. Zero and NaN take the positive letter.
    const char hemi = deg < 0 ? neg : pos;
    const T a = std::fabs(deg);
    const int d = a < static_cast<T>(1e6) ? static_cast<int>(a) : 0;
    return {hemi, d, (a - static_cast<T>(d)) * static_cast<T>(60)};
}

// ---- Time ------------------------------------------------------------------

// The date in the time scale of the times of fix: a UTC date turns 18 s or
// so after the GPS one. Written only when the day changed.
void show_date(MON_REPORTS& m) {
    // gps_time stays in the GPS scale and the offset is taken off only for the date. With week
    // 2000, 10 s into the week and an offset of 18 s, t is 1209599992, so day is 13999 where GPS
    // time alone gives 14000.
    const double t = m.gps_time - (m.utc_times ? m.utc_offset : 0.0);
    const int64_t day = static_cast<int64_t>(std::floor(t / 86400.0));
    if (day == m.shown_day) return;
    m.shown_day = day;
    const time_t secs = static_cast<time_t>(std::floor(GPS_UNIX_EPOCH + t));
    tm cal{};
    if (!gmtime_r(&secs, &cal)) return;
    put(m, "Panel_Date", "%04d-%02d-%02d", cal.tm_year + 1900, cal.tm_mon + 1, cal.tm_mday);
}

// Time of day and time of week of a fix; the fix also carries the GPS time
// (and so the date) forward between time reports.
void show_time_of_fix(MON_REPORTS& m, float time_of_fix) {
    if (!gps_tow_valid(time_of_fix)) {
        text(m, "Panel_Time", "?");
    } else {
        // fmod drops the whole days of the week: 100000 s leaves 13600, shown as 03:46:40.
        // Fractions of a second are cut, not rounded.
        const int s = static_cast<int>(std::fmod(static_cast<double>(time_of_fix), 86400.0));
        put(m, "Panel_Time", "%02d:%02d:%02d", s / 3600, s / 60 % 60, s % 60);
    }
    put(m, "Panel_TOW", "%.2f", time_of_fix);
    if (!m.have_week || !gps_tow_valid(time_of_fix)) return;
    // Undoes the UTC shift so that the week arithmetic below runs in GPS time, the scale of
    // m.gps_time. Near the end of a week the sum may pass 604800.
    const double gps_tow = time_of_fix + (m.utc_times ? m.utc_offset : 0.0f);
    double t = gps_time_of(m.week, gps_tow);
    // The week of the last time report, unless the fix is nearer the next or
    // the previous one: fixes cross the end of a week before any new time
    // report does.
    if (t < m.gps_time - GPS_WEEK_SECONDS / 2) t += GPS_WEEK_SECONDS;
    // An example for the step above: gps_time at 604790 s of week 2000 and a fix at 5 s give a t
    // 604785 s behind, more than the half week of 302400, so a week is added and the fix falls in
    // week 2001. This line is the reverse case, a late fix from the week before.
    if (t > m.gps_time + GPS_WEEK_SECONDS / 2) t -= GPS_WEEK_SECONDS;
    m.gps_time = t;
    const int w = gps_week(t);
    if (w != m.week) {
        m.week = w;
        put(m, "Panel_Week", "%d", w);
    }
    show_date(m);
}

void set_pc_clock(MON_REPORTS& m, float tow, int week, float utc_offset) {
    static const std::string title = "Set PC Clock";
    if (!gps_tow_valid(tow)) {
        if (m.hooks.message)
            m.hooks.message(title, "The receiver has no GPS time yet; the PC clock was not set.");
        return;
    }
    const double unix_time = gps_to_unix(gps_time_of(week, tow), utc_offset);
    const int err = m.hooks.set_clock ? m.hooks.set_clock(unix_time) : EPERM;
    if (err == 0) {
        text(m, "Panel_Hint", "PC clock set from GPS time");
        return;
    }
    if (!m.hooks.message) return;
    if (err == EPERM)
        m.hooks.message(title,
                        "The PC clock was not set: this program does not have the right "
                        "to set the system clock.\n\nTo give it that right, run as root:\n    "
                        "setcap cap_sys_time+ep " +
                            m.program_path + "\nor start the program as root.");
    else
        m.hooks.message(title, std::string("The PC clock was not set: ") + std::strerror(err));
}

// ---- Position --------------------------------------------------------------

// A value that rounds to zero at two decimals shows as "0.00", not "-0.00".
double no_minus_zero(double v) {
    // -0.004 would print as "-0.00", so 0.0 is returned for it. NaN fails the comparison and is
    // returned as it is.
    return std::fabs(v) < 0.005 ? 0.0 : v;
}

// The controls of the position group that belong to one display mode.
void position_mode(MON_REPORTS& m, MON_POS_MODE mode) {
    // The mode starts as MON_POS_NONE, so the first fix of either kind sets up the whole group.
    // After that, fixes of the same kind leave before any display call.
    if (m.pos_mode == mode) return;
    m.pos_mode = mode;
    const bool lla = mode == MON_POS_LLA;
    for (const char* c : {"Panel_NorthSouth", "Panel_LatDeg", "Panel_LatMin", "Panel_EastWest",
                          "Panel_LonDeg", "Panel_LonMin"})
        visible(m, c, lla);
    visible(m, "Panel_X", !lla);
    visible(m, "Panel_Y", !lla);
    text(m, "Label_Lat_X", lla ? "Latitude" : "X");
    text(m, "Label_Lon_Y", lla ? "Longitude" : "Y");
    text(m, "Label_Alt_Z", lla ? "Altitude" : "Z");
    text(m, "Label_Pmode1", lla ? "" : "m");
    text(m, "Label_Pmode2", lla ? "" : "m");
    // The delta position belongs to geodetic fixes only.
    visible(m, "Panel_DeltaLat", lla);
    visible(m, "Panel_DeltaLon", lla);
    visible(m, "Panel_DeltaXYZ", !lla);
    visible(m, "Panel_DeltaXYZ2", !lla);
}

// The hint is written for every fix, not only on a mode change, because two packets share each
// mode: 42 and 83 are both ECEF, 4A and 84 both LLA.
void position_source(MON_REPORTS& m, MON_POS_MODE mode, const char* hint) {
    position_mode(m, mode);
    m.display->set_caption("GroupBox_Position",
                           mode == MON_POS_LLA ? "LLA Position" : "ECEF Position");
    m.display->set_hint("GroupBox_Position", hint);
}

// Serves packets 42 and 83; the floats of 42 widen to double without loss. Panel_Alt_Z also holds
// the altitude of show_lla, so position_source has to run here for its label to fit the value.
void show_ecef(MON_REPORTS& m, const char* hint, double x, double y, double z, float tof) {
    position_source(m, MON_POS_ECEF, hint);
    m.shown_ecef[0] = x;
    m.shown_ecef[1] = y;
    m.shown_ecef[2] = z;
    put(m, "Panel_X", "%.2f", x);
    put(m, "Panel_Y", "%.2f", y);
    put(m, "Panel_Alt_Z", "%.2f", z);
    show_time_of_fix(m, tof);
    if (m.track) track_fix_ecef(*m.track, x, y, z, tof);
}

// lat and lon in radians, in the precision the report carries them.
template <class T> void show_lla(MON_REPORTS& m, const char* hint, T lat, T lon, T alt, float tof) {
    m.shown_lla[0] = static_cast<double>(lat);
    m.shown_lla[1] = static_cast<double>(lon);
    m.shown_lla[2] = static_cast<double>(alt);
    position_source(m, MON_POS_LLA, hint);
    const DEG_MIN<T> la = deg_min(degrees(lat), 'N', 'S');
    const DEG_MIN<T> lo = deg_min(degrees(lon), 'E', 'W');
    put(m, "Panel_NorthSouth", "%c", la.hemi);
    put(m, "Panel_LatDeg", "%d" DEGREE_SIGN, la.deg);
    put(m, "Panel_LatMin", "%.5f'", static_cast<double>(la.min));
    put(m, "Panel_EastWest", "%c", lo.hemi);
    put(m, "Panel_LonDeg", "%d" DEGREE_SIGN, lo.deg);
    put(m, "Panel_LonMin", "%.5f'", static_cast<double>(lo.min));
    put(m, "Panel_Alt_Z", "%.1f", static_cast<double>(alt));
    show_time_of_fix(m, tof);

    // The first geodetic fix, and the first after reset_delta_reference, becomes the reference
    // before the delta is taken, so that fix is measured against itself. ECEF fixes go through
    // show_ecef and leave the reference alone.
    if (!m.reference_captured) {
        m.reference_captured = true;
        m.reference = delta_reference(lat, lon);
    }
    m.delta = delta_position(m.reference, lat, lon);
    put(m, "Panel_DeltaLat", "%.2f", no_minus_zero(m.delta.north));
    put(m, "Panel_DeltaLon", "%.2f", no_minus_zero(m.delta.east));
    if (m.track) track_fix_lla(*m.track, lat, lon, alt, tof);
}

void velocity_source(MON_REPORTS& m, MON_VEL_MODE mode, const char* hint) {
    const bool enu = mode == MON_VEL_ENU;
    if (m.vel_mode != mode) {
        m.vel_mode = mode;
        m.display->set_caption("GroupBox_Velocity", enu ? "ENU Velocity" : "ECEF Velocity");
        text(m, "Label_Vel1", enu ? "East" : "X");
        text(m, "Label_Vel2", enu ? "North" : "Y");
        text(m, "Label_Vel3", enu ? "Up" : "Z");
    }
    m.display->set_hint("GroupBox_Velocity", hint);
}

void show_velocity(MON_REPORTS& m, const float (&v)[3]) {
    put(m, "Panel_Vel1", "%.2f", no_minus_zero(v[0]));
    put(m, "Panel_Vel2", "%.2f", no_minus_zero(v[1]));
    put(m, "Panel_Vel3", "%.2f", no_minus_zero(v[2]));
}

// ---- Satellite rows ----------------------------------------------------------

constexpr const char* SV_PANELS[MON_ROWS] = {"Panel_SV1", "Panel_SV2", "Panel_SV3", "Panel_SV4",
                                             "Panel_SV5", "Panel_SV6", "Panel_SV7", "Panel_SV8"};
// These tables run parallel to SV_PANELS: element i of each belongs to m.rows[i]. Changing the
// order of one alone would spread a satellite's values over different rows of the window.
constexpr const char* AMU_PANELS[MON_ROWS] = {"Panel_AMU1", "Panel_AMU2", "Panel_AMU3",
                                              "Panel_AMU4", "Panel_AMU5", "Panel_AMU6",
                                              "Panel_AMU7", "Panel_AMU8"};
constexpr const char* AZ_PANELS[MON_ROWS] = {"Panel_AZ1", "Panel_AZ2", "Panel_AZ3", "Panel_AZ4",
                                             "Panel_AZ5", "Panel_AZ6", "Panel_AZ7", "Panel_AZ8"};
constexpr const char* EL_PANELS[MON_ROWS] = {"Panel_EL1", "Panel_EL2", "Panel_EL3", "Panel_EL4",
                                             "Panel_EL5", "Panel_EL6", "Panel_EL7", "Panel_EL8"};
constexpr const char* TS_PANELS[MON_ROWS] = {"Panel_TS1", "Panel_TS2", "Panel_TS3", "Panel_TS4",
                                             "Panel_TS5", "Panel_TS6", "Panel_TS7", "Panel_TS8"};

// Only the first nused entries count; the array may still hold numbers from a longer earlier
// selection behind them. With nused 0 no satellite is used.
bool is_used(const MON_REPORTS& m, uint8_t prn) {
    return std::find(m.used_prn, m.used_prn + m.nused, prn) != m.used_prn + m.nused;
}

void show_row_colour(MON_REPORTS& m, int i) {
    m.display->set_colour(SV_PANELS[i], is_used(m, m.rows[i].prn) ? MON_LIME : MON_WINDOW);
}

// Whole seconds since the row's last report. The poll ages the rows just
// after the tracking reports come in, so the first ageing is not a second.
int row_age(const MON_ROW& r) {
    // A fresh row has countdown 5, giving -1, which max lifts to 0. The first tick makes it 4 and
    // the age is still 0 s; then 3 gives 1 s, and the last value before clearing, 1, gives 3 s.
    return std::max(0, MON_ROW_COUNTDOWN - 1 - r.countdown);
}

void show_tracking_line(MON_REPORTS& m, int i) {
    const MON_ROW& r = m.rows[i];
    put(m, TS_PANELS[i],
        "PRN %2d   Ch %2d   AMU %5.1f   Az %3.0f" DEGREE_SIGN "   El %2.0f" DEGREE_SIGN
        "   Age %d s%s",
        r.prn, r.chan, r.level, r.az, r.el, row_age(r), is_used(m, r.prn) ? "   used in fix" : "");
}

void clear_row(MON_REPORTS& m, int i) {
    // Resetting the whole row sets countdown to 0, the mark of an empty row, so row_for can give
    // it to the next new satellite.
    m.rows[i] = MON_ROW{};
    for (const char* const* panels : {SV_PANELS, AMU_PANELS, AZ_PANELS, EL_PANELS, TS_PANELS})
        text(m, panels[i], "");
    m.display->set_colour(SV_PANELS[i], MON_WINDOW);
}

// The row a satellite keeps while it is reported; a new one takes the first
// empty row, or else the one reported longest ago.
int row_for(const MON_REPORTS& m, uint8_t prn) {
    for (int i = 0; i < MON_ROWS; ++i)
        if (m.rows[i].countdown > 0 && m.rows[i].prn == prn) return i;
    // Empty rows have countdown 0, the lowest value, so one search serves both cases. If all rows
    // are taken and the lowest countdown is 2, that row's satellite gives way. On equal values the
    // lowest index wins.
    int best = 0;
    for (int i = 0; i < MON_ROWS; ++i)
        if (m.rows[i].countdown < m.rows[best].countdown) best = i;
    return best;
}

// ---- Handlers: decode first, so that a refused report changes nothing -------

short show_gps_time(MON_REPORTS& m, const DORVPKT& p) {
    float tow, utc_offset;
    int16_t week;
    if (rpt_0x41(p, tow, week, utc_offset)) return 1;
    put(m, "Panel_Week", "%d", week);
    m.week = week;
    m.utc_offset = utc_offset;
    if (gps_tow_valid(tow)) {
        m.have_week = true;
        m.gps_time = gps_time_of(week, tow);
        show_date(m);
    } else {
        // Forgets the day shown, so that the next valid time writes the date over the "?" even if
        // the day is the same. Without this show_date would see no change and return.
        m.shown_day = MON_NO_DAY;
        text(m, "Panel_Date", "?");
    }
    if (m.pc_time_requested) {
        // Cleared before the attempt, so one request leads to one try and a failure does not
        // repeat with every time report.
        m.pc_time_requested = false;
        set_pc_clock(m, tow, week, utc_offset);
    }
    return 0;
}

short show_xyz_position(MON_REPORTS& m, const DORVPKT& p) {
    float pos[3], tof;
    if (rpt_0x42(p, pos, tof)) return 1;
    show_ecef(m, "Position: Packet 42", pos[0], pos[1], pos[2], tof);
    return 0;
}

short show_xyz_velocity(MON_REPORTS& m, const DORVPKT& p) {
    float v[3], freq_offset, tof;
    if (rpt_0x43(p, v, freq_offset, tof)) return 1;
    velocity_source(m, MON_VEL_ECEF, "Velocity: Packet 43");
    show_velocity(m, v);
    return 0;
}

short show_software_version(MON_REPORTS& m, const DORVPKT& p) {
    uint8_t v[10];
    if (rpt_0x45(p, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9])) return 1;
    put(m, "Panel_NavVersion", "%d.%d", v[0], v[1]);
    put(m, "Panel_NavDate", "%d/%d/%d", v[2], v[3], v[4]);
    put(m, "Panel_DspVersion", "%d.%d", v[5], v[6]);
    put(m, "Panel_DspDate", "%d/%d/%d", v[7], v[8], v[9]);
    put(m, "Panel_Version", "Ver %d.%d", v[0], v[1]);
    // Navigation firmware up to major version 5 takes no configuration
    // commands, whatever the probe found.
    if (v[0] <= 5 && m.probe_result != PROBE_BINARY) {
        // Recording the result here keeps the hook from running again on the next version report.
        // If the probe had already found PROBE_BINARY, this block and its hook are skipped.
        m.probe_result = PROBE_BINARY;
        if (m.hooks.disable_config_items) m.hooks.disable_config_items();
    }
    return 0;
}

short show_health(MON_REPORTS& m, const DORVPKT& p) {
    static constexpr std::array<const char*, 13> health_texts = {"Doing Position Fixes",
                                                                 "Don't have GPS time",
                                                                 "Need initialization",
                                                                 "PDOP too high",
                                                                 nullptr,
                                                                 nullptr,
                                                                 nullptr,
                                                                 nullptr,
                                                                 "No usuable satellites",
                                                                 "Only 1 usable SV",
                                                                 "Only 2 usable SVs",
                                                                 "Only 3 usable SVs",
                                                                 "Choosen SV is unusable"};
    uint8_t status, error;
    if (rpt_0x46(p, status, error)) return 1;
    // Codes 4 to 7 have null entries and codes from 13 up lie beyond the table; both end as a null
    // t, which the next line shows as an empty text.
    const char* t = status < health_texts.size() ? health_texts[status] : nullptr;
    text(m, "Panel_Health", t ? t : "");
    const bool no_bbram = error & 0x01, antenna = error & 0x10;
    m.display->set_colour("Shape_Err1", no_bbram ? MON_YELLOW : MON_LIME);
    text(m, "Label_BBRAMLed", no_bbram ? "not available at start" : "available at start");
    m.display->set_colour("Shape_Err2", antenna ? MON_RED : MON_LIME);
    text(m, "Label_AntennaLed", antenna ? "feed line fault" : "feed line OK");
    return 0;
}

short show_lla_position(MON_REPORTS& m, const DORVPKT& p) {
    float lat, lon, alt, clock_bias, tof;
    // Two layouts share this ID. The long one is tried first, and a nonzero result leads on to the
    // short one; only when both decoders refuse does the report count as refused.
    if (rpt_0x4A(p, lat, lon, alt, clock_bias, tof) == 0) {
        show_lla(m, "Position: Packet 4A", lat, lon, alt, tof);
        return 0;
    }
    // The short form answers an altitude query and shows nowhere.
    float dummy;
    uint8_t alt_flag;
    return rpt_0x4A_2(p, alt, dummy, alt_flag);
}

short show_machine_status(MON_REPORTS& m, const DORVPKT& p) {
    uint8_t machine_id, status_1, status_2;
    if (rpt_0x4B(p, machine_id, status_1, status_2)) return 1;
    const bool no_rtc = status_1 & 0x02, no_almanac = status_1 & 0x08;
    m.display->set_colour("Shape_Err3", no_rtc ? MON_YELLOW : MON_LIME);
    text(m, "Label_RTCLed", no_rtc ? "not available at start" : "available at start");
    m.display->set_colour("Shape_Err4", no_almanac ? MON_YELLOW : MON_LIME);
    text(m, "Label_AlmanacLed", no_almanac ? "not complete/current" : "complete & current");
    put(m, "Panel_MachineID", "%d", machine_id);
    return 0;
}

short show_time_set_reply(MON_REPORTS& m, const DORVPKT& p) {
    uint8_t response;
    if (rpt_0x4E(p, response)) return 1;
    m.settings.time_set_reply = response == 'Y'   ? "Time set accepted"
                                : response == 'N' ? "Time set rejected or not required"
                                                  : "Time set response error";
    text(m, "Panel_Hint", m.settings.time_set_reply);
    settings_received(m, 0x4E);
    return 0;
}

short show_io_options(MON_REPORTS& m, const DORVPKT& p) {
    uint8_t* io = m.settings.io;
    if (rpt_0x55(p, io[0], io[1], io[2], io[3])) return 1;
    m.settings.have_io = true;
    // Timing bit 0: times of fix in UTC. Position bit 2: altitudes above
    // mean sea level instead of the ellipsoid.
    m.utc_times = io[2] & 0x01;
    // The flag takes effect with the next fix or time report; the time and date on show are not
    // converted here.
    text(m, "Label_TimeMode", m.utc_times ? "UTC" : "GPS");
    const bool msl = io[0] & 0x04;
    text(m, "Label_Datum", msl ? "MSL" : "HAE");
    m.display->set_hint("Label_Datum",
                        msl ? "Height Above Mean Sea Level" : "Height Above Ellipsoid (datum)");
    settings_received(m, 0x55);
    return 0;
}

short show_enu_velocity(MON_REPORTS& m, const DORVPKT& p) {
    float v[3], freq_offset, tof;
    if (rpt_0x56(p, v, freq_offset, tof)) return 1;
    velocity_source(m, MON_VEL_ENU, "Velocity: Packet 56");
    show_velocity(m, v);
    return 0;
}

short show_tracking_status(MON_REPORTS& m, const DORVPKT& p) {
    uint8_t prn, slot, chan, acq, eph, old_msmt, int_msec, bad_data, collecting;
    float level, last_msmt, elev, azim;
    if (rpt_0x5C(p, prn, slot, chan, acq, eph, level, last_msmt, elev, azim, old_msmt, int_msec,
                 bad_data, collecting))
        return 1;
    // Returns 0, so a satellite number out of range is dropped without counting as refused and
    // without taking a row.
    if (prn < 1 || prn > TRACK_MAX_PRN) return 0;
    float az = std::fmod(degrees(azim), 360.0f);
    if (az < 0) az += 360.0f;
    const float el = degrees(elev);
    const int i = row_for(m, prn);
    // The values follow the field order of MON_ROW. The full countdown restarts the row's life,
    // and the row is stored before the two show calls below because they read it from m.rows.
    m.rows[i] = {MON_ROW_COUNTDOWN, prn, chan, level, az, el};
    put(m, SV_PANELS[i], "%d", prn);
    put(m, AMU_PANELS[i], "%.1f", level);
    // Degrees; the column heads say which.
    put(m, AZ_PANELS[i], "%.0f", az);
    put(m, EL_PANELS[i], "%.0f", el);
    show_row_colour(m, i);
    show_tracking_line(m, i);
    if (m.track) track_satellite(*m.track, prn, chan, level, az, el);
    return 0;
}

short show_selection(MON_REPORTS& m, const DORVPKT& p) {
    uint8_t nsvs, manual, ndim, prn[RPT_0x6D_MAX_SVS];
    float pdop, hdop, vdop, tdop;
    if (rpt_0x6D(p, nsvs, manual, ndim, pdop, hdop, vdop, tdop, prn)) return 1;
    m.nused = std::min<uint8_t>(nsvs, RPT_0x6D_MAX_SVS);
    std::copy(prn, prn + m.nused, m.used_prn);
    // ndim counts the unknowns: clock only is 1, a 3-D fix 4.
    if (ndim >= 1 && ndim <= 4)
        put(m, "Panel_RecMode", "%d-D %s", ndim - 1, manual ? "Manual" : "Auto");
    else
        put(m, "Panel_RecMode", "? %s", manual ? "Manual" : "Auto");
    put(m, "Panel_PDOP", "%.2f", pdop);
    put(m, "Panel_HDOP", "%.2f", hdop);
    put(m, "Panel_VDOP", "%.2f", vdop);
    put(m, "Panel_TDOP", "%.2f", tdop);
    // A new selection can add or drop satellites already listed, so occupied rows are redrawn at
    // once instead of waiting for the next tracking report or tick.
    for (int i = 0; i < MON_ROWS; ++i) {
        if (m.rows[i].countdown <= 0) continue;
        show_row_colour(m, i);
        show_tracking_line(m, i);
    }
    if (m.track) track_used(*m.track, m.used_prn, m.nused);
    return 0;
}

short show_filters(MON_REPORTS& m, const DORVPKT& p) {
    uint8_t* f = m.settings.filters;
    if (rpt_0x70(p, f[0], f[1], f[2], f[3])) return 1;
    m.settings.have_filters = true;
    settings_received(m, 0x70);
    return 0;
}

short show_dgps_mode(MON_REPORTS& m, const DORVPKT& p) {
    // Bit 0: fixes are corrected; bit 1: the receiver chooses.
    static constexpr const char* dgps_texts[] = {"Manual, Off", "Manual, On", "Auto, Off",
                                                 "Auto, On"};
    uint8_t mode;
    if (rpt_0x82(p, mode)) return 1;
    m.settings.have_dgps = true;
    // The mode byte is also the index into the texts: 2 has bit 1 set and bit 0 clear, giving
    // "Auto, Off". Larger values show as a number, so 4 appears as "? (4)".
    m.settings.dgps_mode = mode;
    if (mode < std::size(dgps_texts))
        text(m, "Panel_DGPS", dgps_texts[mode]);
    else
        put(m, "Panel_DGPS", "? (%d)", mode);
    settings_received(m, 0x82);
    return 0;
}

short show_double_xyz_position(MON_REPORTS& m, const DORVPKT& p) {
    double pos[3], clock_bias;
    float tof;
    if (rpt_0x83(p, pos, clock_bias, tof)) return 1;
    show_ecef(m, "Position: Packet 83", pos[0], pos[1], pos[2], tof);
    return 0;
}

short show_double_lla_position(MON_REPORTS& m, const DORVPKT& p) {
    double lat, lon, alt, clock_bias;
    float tof;
    if (rpt_0x84(p, lat, lon, alt, clock_bias, tof)) return 1;
    show_lla(m, "Position: Packet 84", lat, lon, alt, tof);
    return 0;
}

short show_datum(MON_REPORTS& m, const DORVPKT& p) {
    MON_SETTINGS& s = m.settings;
    if (rpt_0x8F15(p, s.datum_idx, s.datum)) return 1;
    s.have_datum = true;
    // Index -1 is a datum the user entered.
    if (s.datum_idx == 0)
        text(m, "Panel_Datum", "WGS-84");
    else if (s.datum_idx == -1)
        text(m, "Panel_Datum", "User");
    else
        put(m, "Panel_Datum", "Index %d", s.datum_idx);
    settings_received(m, 256 + 0x15);
    return 0;
}

short show_rcvr_config(MON_REPORTS& m, const DORVPKT& p) {
    // Decoded into a local first, so a refused report leaves the last good configuration and its
    // flag as they were.
    DORV_RCVR_CFG cfg;
    if (rpt_0xBB(p, cfg)) return 1;
    m.settings.rcvr = cfg;
    m.settings.have_rcvr = true;
    settings_received(m, 0xBB);
    return 0;
}

short show_port_config(MON_REPORTS& m, const DORVPKT& p) {
    uint8_t f[10];
    if (rpt_0xBC(p, f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7], f[8], f[9])) return 1;
    // Field 0 is the port number and the index of both arrays, which have two entries. Other
    // values are not stored, though the hook still runs.
    if (f[0] < 2) {
        std::copy(f, f + 10, m.settings.port[f[0]]);
        m.settings.have_port[f[0]] = true;
    }
    settings_received(m, 0xBC);
    return 0;
}

// ---- The handler table -------------------------------------------------------

using MON_HANDLER = short (*)(MON_REPORTS&, const DORVPKT&);

struct HANDLER_ROW {
    int report; // ID, or 256 + subcode for 0x8F
    MON_HANDLER handler;
};

// Reports not listed (0x4C, 0x8F-20 and the rest) are recorded, not shown.
constexpr HANDLER_ROW HANDLER_ROWS[] = {
    {0x41, show_gps_time},
    {0x42, show_xyz_position},
    {0x43, show_xyz_velocity},
    {0x45, show_software_version},
    {0x46, show_health},
    {0x4A, show_lla_position},
    {0x4B, show_machine_status},
    {0x4E, show_time_set_reply},
    {0x55, show_io_options},
    {0x56, show_enu_velocity},
    {0x5C, show_tracking_status},
    {0x6D, show_selection},
    {0x70, show_filters},
    {0x82, show_dgps_mode},
    {0x83, show_double_xyz_position},
    {0x84, show_double_lla_position},
    {256 + 0x15, show_datum},
    {0xBB, show_rcvr_config},
    {0xBC, show_port_config},
};

// Unlisted reports stay null. As the table is built at compile time, a row with a number outside
// the array stops the build; if a report were listed twice, the later handler would win.
constexpr std::array<MON_HANDLER, DORV_NUM_RPTS> make_handlers() {
    std::array<MON_HANDLER, DORV_NUM_RPTS> t{};
    for (const HANDLER_ROW& r : HANDLER_ROWS)
        t[r.report] = r.handler;
    return t;
}
constexpr std::array<MON_HANDLER, DORV_NUM_RPTS> HANDLERS = make_handlers();

MON_HANDLER handler_for(uint8_t id, const uint8_t* data, uint32_t len) {
    // The subcode is a data byte, so the index can reach 256 + 255 = 511 and the table must have
    // at least 512 entries. An empty 0x8F report has no subcode and finds no handler.
    if (id == DORV_SUPER_RPT) return len > 0 ? HANDLERS[256 + data[0]] : nullptr;
    return HANDLERS[id];
}

} // namespace

void show_report(MON_REPORTS& m, uint8_t id, const uint8_t* data, uint32_t len) {
    need_display(m);
    ++m.received;
    if (const MON_HANDLER h = handler_for(id, data, len)) {
        DORVPKT p;
        p.counter = 0;
        p.status = RX_COMPLETE;
        p.code = id;
        // Longer than any report: the decoder's length check refuses it.
        p.len = static_cast<int16_t>(std::min<uint32_t>(len, DORV_MAX_DATA + 1));
        // For a report over the limit, p.len says one byte more than is copied here, so a decoder
        // must refuse on the length before it reads the buffer.
        std::memcpy(p.buf, data, std::min<uint32_t>(len, DORV_MAX_DATA));
        if (h(m, p) != 0) {
            ++m.refused;
            put(m, "Panel_Refused", "reports refused: %llu",
                static_cast<unsigned long long>(m.refused));
        }
    }
    put(m, "Panel_Received", "reports received: %llu", static_cast<unsigned long long>(m.received));
}

void age_satellite_rows(MON_REPORTS& m) {
    need_display(m);
    for (int i = 0; i < MON_ROWS; ++i) {
        if (m.rows[i].countdown <= 0) continue;
        // A row set to 5 lasts through four ticks and is cleared by the fifth. Clearing must skip
        // the redraw below, which would write a line for PRN 0 into the emptied panel.
        if (--m.rows[i].countdown == 0) {
            clear_row(m, i);
            continue;
        }
        show_row_colour(m, i);
        show_tracking_line(m, i);
    }
    if (m.track) track_tick(*m.track);
}

void reset_delta_reference(MON_REPORTS& m) {
    // Only the flag is cleared: the old delta stays on show until show_lla takes the next geodetic
    // fix as reference.
    m.reference_captured = false;
}

void show_link_state(MON_REPORTS& m, const std::string& port_text, int probe_result) {
    need_display(m);
    static constexpr const char* probe_texts[] = {
        "no reply to the break", "binary reports only (older firmware)", "port settings reply"};
    text(m, "Panel_Port", port_text);
    // The texts are indexed by the probe value, so their order must follow its numbering. The
    // parameter is a plain int, hence the range check before the lookup: -1 or 3 shows "?".
    text(m, "Panel_Probe", probe_result >= 0 && probe_result < 3 ? probe_texts[probe_result] : "?");
}
