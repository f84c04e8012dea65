// The simulated receiver: its settings, its state after resets, the answer
// to every command, and the reports it sends by itself. Works on whole
// packets at a given simulated time; the line (framing, pacing, faults) is
// sim_wire.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "sim_model.h"
#include "sim_options.h"
#include "t_struct.h"

// One receiver serial port, in the codes of the port configuration report:
// baud 1..9 = 110..38400, data bits 2 = 7 and 3 = 8, parity 0/1/2 =
// none/odd/even, stop bits 0/1 = 1/2, protocol 2 = DORV.
struct SIM_PORT {
    uint8_t in_baud = 7, out_baud = 7, data_bits = 3, parity = 0, stop_bits = 0;
    uint8_t flow_control = 0, protocols_in = 2, protocols_out = 2, reserved = 0;
    bool operator==(const SIM_PORT&) const = default;
};

// Everything a command can change; survives a warm reset once saved.
struct SIM_SETTINGS {
    uint8_t io[4] = {0x02, 0x02, 0x00, 0x00}; // position, velocity, timing, auxiliary
    uint8_t filter[4] = {1, 1, 1, 0};         // dynamic, static, altitude, extra
    uint8_t nmea_interval = 1;
    int32_t nmea_mask = 0;
    uint8_t bexa_flags = 0;
    uint16_t bexa[9] = {}; // top-of-hour offset, then the AL..VR periods
    char vehicle_id[5] = "SIM1";
    DORV_RCVR_CFG rcvr{0, 0, 3, 1, 0, 0.0872665f, 30.0f, 12.0f, 5.0f, 30};
    SIM_PORT port[2] = {{}, {7, 7, 3, 0, 0, 0, 2, 2, 0}};
    int16_t datum_idx = 0;
    double datum[5] = {0, 0, 0, WGS84_A, WGS84_E2};
    uint8_t utm = 0;
    float ref_alt = 0;
    uint8_t alt_hold = 0;
};

// A packet (or, when text is not empty, text between packets) to send at a
// simulated time. line_before/line_after: the port 0 line changes to `line`
// before or after it leaves.
struct SIM_EMIT {
    double at = 0;
    DORVPKT pkt{};
    std::string text;
    bool line_before = false, line_after = false;
    SIM_PORT line;
};

enum SIM_PHASE { SIM_NO_TIME, SIM_NO_FIX, SIM_FIXING };

struct SIM_STATE {
    SIM_PHASE phase = SIM_FIXING;
    uint8_t health = 0;   // 0x46 byte 0
    uint8_t error = 0;    // 0x46 byte 1
    uint8_t status_1 = 0; // 0x4B byte 1
    int ephemerides = 0;  // satellites with ephemeris collected
    SIM_SKY sky;          // what the receiver tracks and uses now
    SIM_PV fix;           // valid when phase is SIM_FIXING
};

struct SIM_RECEIVER {
    SIM_OPTIONS opt;
    SIM_ALMANAC alm;
    SIM_SITE site;
    double start = 0; // GPS time when the simulation began
    SIM_SETTINGS cur, saved;
    // Reset history: kind 0 none (steady since start), 1 warm, 2 cold.
    int reset_kind = 0;
    double reset_at = 0;
    std::map<int, std::vector<uint8_t>> uploads; // (type << 8 | prn) -> block
    double last_fix = -1;                        // GPS time of the last fix
    int last_fix_week = 0;
    size_t next_other = 0; // rotation of the optional reports
};

// Sets up a receiver from options; false with error set when the almanac
// file cannot be read. start is the GPS time of simulated time 0.
bool sim_receiver_init(SIM_RECEIVER& rx, const SIM_OPTIONS& opt, double start, std::string& error);
// The state at GPS time t.
SIM_STATE sim_state_at(const SIM_RECEIVER& rx, double t);
// Answers one command received at GPS time t.
void sim_command(SIM_RECEIVER& rx, const DORVPKT& cmd, double t, std::vector<SIM_EMIT>& out);
// The reports sent by themselves at the whole second t.
void sim_second(SIM_RECEIVER& rx, double t, std::vector<SIM_EMIT>& out);
// The reply to a line break: the port settings as text, or nothing from a
// binary-only receiver.
std::string sim_break_text(const SIM_RECEIVER& rx);
// Line settings of a port record. False when a code is out of range.
bool sim_port_line(const SIM_PORT& p, int& baud, int& data_bits, char& parity, int& stop_bits);
