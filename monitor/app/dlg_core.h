// The configuration dialogs without widgets: each dialog's fields as data,
// their current values from the receiver's last reports, the checks of what
// is typed, and the commands that a valid input sends. The forms lay the
// fields out and pass their texts here; the tests call this directly.
//
// Values travel as text, by the field's object name: a choice as its code in
// decimal, a check box as "0" or "1", a number as typed.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "mon_reports.h"
#include "port_settings.h"
#include "t_struct.h"

enum DLG_KIND { DLG_CHECK, DLG_CHOICE, DLG_NUMBER, DLG_TEXT };

struct DLG_ITEM {
    int code;
    const char* text;
};

// Reports that hold a dialog's current values; a field stays disabled until
// its report came. The two receiver ports come in the same report.
inline constexpr int DLG_ALWAYS = 0;
inline constexpr int DLG_DATUM = 256 + 0x15;
inline constexpr int DLG_PORT_A = 0xBC;
inline constexpr int DLG_PORT_B = 0x1000 + 0xBC;

struct DLG_FIELD {
    const char* name = ""; // the control's object name
    const char* label = "";
    DLG_KIND kind = DLG_CHECK;
    int report = DLG_ALWAYS;
    std::vector<DLG_ITEM> items; // DLG_CHOICE
    double lo = 0, hi = 0;       // DLG_NUMBER
    bool whole = false;
    const char* unit = "";
};

struct DLG_GROUP {
    const char* name; // the group box's object name
    const char* caption;
    std::vector<DLG_FIELD> fields;
};

using DLG_VALUES = std::map<std::string, std::string>;

struct DLG_RESULT {
    std::vector<DORVPKT> packets; // in order; none while any field is invalid
    DLG_VALUES errors;            // field name -> what is wrong, shown beside it
    std::string warning;          // asked before sending: the change can cut the PC off
    // The serial dialog: the PC's port follows to these settings once the
    // packets have left, and the break sequence restarts.
    std::optional<PortSettings> pc_port;
    bool ok() const { return errors.empty(); }
};

inline constexpr const char* DLG_WAITING = "waiting for the receiver...";

const DLG_FIELD* dlg_field(const std::vector<DLG_GROUP>& groups, const std::string& name);
// Whether the report that feeds a field has come.
bool dlg_have(const MON_SETTINGS& s, int report);
// A number field's text: the value, or nullopt with error set.
std::optional<double> dlg_number(const DLG_FIELD& f, const std::string& text, std::string& error);
// A number as the fields show it: no trailing zeros, at most six digits.
std::string dlg_format(double v);

// ---- I/O Options: 0x35 and the datum (0x8E-15) ---------------------------------

const std::vector<DLG_GROUP>& io_options_groups();
// The values of the fields whose report came.
DLG_VALUES io_options_values(const MON_SETTINGS& s);
// 0x35 with the option bits (bits without a field keep their reported
// value), then 0x8E-15 when the datum index was changed.
DLG_RESULT io_options_build(const DLG_VALUES& v, const MON_SETTINGS& s);

// ---- Receiver Configuration: 0xBB ------------------------------------------------

const std::vector<DLG_GROUP>& rcvr_config_groups();
DLG_VALUES rcvr_config_values(const MON_SETTINGS& s);
DLG_RESULT rcvr_config_build(const DLG_VALUES& v, const MON_SETTINGS& s);
// The query sent when the dialog opens.
DORVPKT rcvr_config_query();

// ---- Configure Filters: 0x70 -------------------------------------------------------

const std::vector<DLG_GROUP>& filters_groups();
DLG_VALUES filters_values(const MON_SETTINGS& s);
DLG_RESULT filters_build(const DLG_VALUES& v, const MON_SETTINGS& s);

// ---- Serial Port Configuration: 0xBC for receiver ports A (0) and B (1) ---------
// The PC is on port A: the start-up sequence configures that one.

const std::vector<DLG_GROUP>& serial_groups();
DLG_VALUES serial_values(const MON_SETTINGS& s);
// A 0xBC for each port whose fields were changed. A change of port A must
// be one that the PC's port can follow; it comes with pc_port and a warning.
DLG_RESULT serial_build(const DLG_VALUES& v, const MON_SETTINGS& s);

// ---- Initial Position: 0x2B / 0x32 (LLA), 0x23 / 0x31 (ECEF) ---------------------

const std::vector<DLG_GROUP>& initial_pos_groups();
// The position the main window shows now, as the default.
DLG_VALUES initial_pos_values(const MON_REPORTS& m);
// Whether a field counts with the format chosen.
bool initial_pos_used(const DLG_VALUES& v, const std::string& field);
DLG_RESULT initial_pos_build(const DLG_VALUES& v);
// "37.5", "-122.25", "37 30.5 N", "37°30.5' S", "W 122 15": degrees, or
// degrees and minutes, with a hemisphere letter (pos or neg) or a sign.
std::optional<double> parse_angle(const std::string& text, char pos, char neg, double limit,
                                  std::string& error);

// ---- Time From PC: 0x2E ------------------------------------------------------------

// The leap seconds of the last time report; 18 until one came with them (a
// receiver without UTC data reports 0).
int time_leap_seconds(const MON_REPORTS& m);
struct PC_GPS_TIME {
    int week;
    float tow;
    std::string text; // "GPS week 2300, Tue 12:34:56.00 (TOW 217496.00 s)"
};
PC_GPS_TIME pc_gps_time(double unix_time, int leap_seconds);
DORVPKT initial_time_command(const PC_GPS_TIME& t);
