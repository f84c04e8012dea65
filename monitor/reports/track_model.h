// What the tracking window draws, kept apart from any widget: the tracked
// satellites, their signal history, the best signal seen in each part of
// the sky, and the scatter of the fixes around their mean. Fixed memory:
// every series is a ring buffer sized here, nothing is allocated per point.
#pragma once

#include <cstdint>

inline constexpr int TRACK_MAX_PRN = 32;
// Ticks (one a second) without a report before a satellite leaves the sky.
inline constexpr int TRACK_MAX_AGE = 5;
inline constexpr int TRACK_HISTORY = 600; // ticks of signal history: 10 minutes
inline constexpr int TRACK_CELL_DEG = 5;  // obstruction map cells, both ways
inline constexpr int TRACK_AZ_CELLS = 360 / TRACK_CELL_DEG;
inline constexpr int TRACK_EL_CELLS = 90 / TRACK_CELL_DEG;
inline constexpr int TRACK_SCATTER = 3600; // fixes kept for the scatter: an hour at 1 Hz

// A level below every real one: no signal, or no sample.
inline constexpr float TRACK_NO_LEVEL = -1.0f;

struct TRACK_SAT {
    bool seen = false; // reported at least once
    bool used = false; // in the last used-in-fix list
    uint8_t chan = 0;
    float level = 0;      // signal level as the receiver reports it (AMU)
    float az = 0, el = 0; // degrees, azimuth 0..360 from north
    int age = 0;          // ticks since its last report
};

struct TRACK_FIX {
    double x, y, z;    // Earth-fixed, metres
    float time_of_fix; // s of week; a second report of one fix replaces the first
};

// The scatter as drawn: east and north of the run's mean, and the radii
// that hold half and 95 % of the fixes kept.
struct TRACK_SCATTER_VIEW {
    int count = 0;
    float east[TRACK_SCATTER], north[TRACK_SCATTER]; // metres
    double cep50 = 0, cep95 = 0;                     // metres
    double mean_lat = 0, mean_lon = 0, mean_alt = 0; // radians, metres
    uint64_t generation = ~uint64_t{0};              // fixes_added it was made for
};

struct TRACK_MODEL {
    TRACK_SAT sat[TRACK_MAX_PRN + 1]; // by PRN; 0 unused
    uint64_t sat_changes = 0;         // changes whenever a satellite does

    // One column per tick: the level of every live satellite, by PRN.
    float history[TRACK_HISTORY][TRACK_MAX_PRN + 1];
    int history_head = 0; // next column to write
    int history_count = 0;
    uint64_t ticks = 0;

    // Best level seen per cell over the run; TRACK_NO_LEVEL where none was.
    float sky_best[TRACK_EL_CELLS][TRACK_AZ_CELLS];
    uint64_t sky_changes = 0; // changes whenever a cell does

    TRACK_FIX fixes[TRACK_SCATTER];
    int fix_head = 0;
    int fix_count = 0;
    // Every fix of the run, kept or not, counts in the mean.
    double sum_x = 0, sum_y = 0, sum_z = 0;
    uint64_t run_fixes = 0;
    uint64_t fixes_added = 0; // changes whenever the fixes do

    TRACK_SCATTER_VIEW scatter;
    float scratch[TRACK_SCATTER]; // distances, for the CEPs

    TRACK_MODEL();
};

void track_clear(TRACK_MODEL& m);

// A tracking report. Degrees; a PRN outside 1..32, or a value that is not a
// number, and the report is ignored.
void track_satellite(TRACK_MODEL& m, int prn, int chan, float level, float az_deg, float el_deg);
// The satellites used in the fix; every other one is not.
void track_used(TRACK_MODEL& m, const uint8_t* prn, int n);
// Once a second: a history column of the live satellites, then everyone ages.
void track_tick(TRACK_MODEL& m);
// A satellite reported within the last TRACK_MAX_AGE ticks.
bool track_live(const TRACK_SAT& s);

// A fix, geodetic (radians, metres) or Earth-fixed.
void track_fix_lla(TRACK_MODEL& m, double lat, double lon, double alt, float time_of_fix);
void track_fix_ecef(TRACK_MODEL& m, double x, double y, double z, float time_of_fix);

// The level of prn `ago` ticks back (0 = the last column), or
// TRACK_NO_LEVEL when it was not live then or the history is shorter.
float track_history_level(const TRACK_MODEL& m, int prn, int ago);

// The scatter of the kept fixes around the run's mean, made again only
// when a fix came in since.
const TRACK_SCATTER_VIEW& track_scatter(TRACK_MODEL& m);

// The radius within which the fraction p of the distances lie (p in 0..1),
// interpolating between neighbours in order. Reorders d; 0 when n is 0.
double track_percentile(float* d, int n, double p);
