// Options of the simulated receiver, as given in a device name
// ("sim:seed=7,start=2300:345600,faults=noise+drop") or on dorvsim's
// command line.
#pragma once

#include <cstdint>
#include <string>

// Faults the line can inject, from the seed.
enum SIM_FAULT : unsigned {
    SIM_FAULT_NOISE = 1u << 0,   // random bytes between packets
    SIM_FAULT_TEXT = 1u << 1,    // NMEA and BEXA-style sentences between packets
    SIM_FAULT_CORRUPT = 1u << 2, // a data byte of a report changed
    SIM_FAULT_DROP = 1u << 3,    // a byte of a framed report lost
    SIM_FAULT_LENGTH = 1u << 4,  // a report one byte short or long
    SIM_FAULT_LONG = 1u << 5,    // an over-long packet
    SIM_FAULT_ALL = (1u << 6) - 1,
};

struct SIM_OPTIONS {
    uint64_t seed = 1;
    bool start_set = false;    // false: the host clock at start-up
    double start = 0;          // GPS seconds
    unsigned faults = 0;       // SIM_FAULT bits
    double fault_rate = 0.05;  // chance per report of each enabled fault
    bool old_firmware = false; // binary only, navigation major version 5
    bool all_reports = false;  // also one of every other report each second
    std::string almanac_file;  // YUMA; empty = the built-in almanac
    double lat_deg = 48.8566, lon_deg = 2.3522, alt_m = 60.0;
    double speed = 0.0, heading_deg = 0.0; // m/s, degrees from north
    uint8_t parity = 0;                    // port 0's factory parity: 0 none, 1 odd, 2 even
};

// Applies "key=value,key=value,..." to opt. Keys: seed, start, faults
// (names joined by '+', or "all", "none"), rate, firmware (new|old), all
// (0|1), almanac (file), lat, lon, alt, speed, heading, parity. On an error returns
// false with one line naming the option and the reason; opt may then be
// partly changed.
bool sim_parse_options(const std::string& text, SIM_OPTIONS& opt, std::string& error);

// GPS time the simulation starts at: the start option, else the host clock
// cut to a whole second.
double sim_start_time(const SIM_OPTIONS& opt);

// The option keys with one line of help each, for --help texts.
const char* sim_options_help();
