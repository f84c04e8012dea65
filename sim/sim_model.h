// The simulated receiver's world: GPS time, the site, the constellation on
// Keplerian orbits, and what a receiver at the site sees of it. Pure
// functions of the simulated time; no I/O.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gps_time.h"
#include "wgs84.h"

// ---- Constants -----------------------------------------------------------

inline constexpr double SIM_PI = 3.1415926535897932;
inline constexpr double SIM_MU = 3.986005e14;          // m^3/s^2, as broadcast
inline constexpr double SIM_OMEGA_E = 7.2921151467e-5; // Earth rotation, rad/s
inline constexpr double SIM_C = 299792458.0;           // m/s
inline constexpr double SIM_L1 = 1575.42e6;            // Hz
inline constexpr int SIM_UTC_OFFSET = 18;              // GPS - UTC, s
inline constexpr int SIM_MAX_PRN = 32;
inline constexpr int SIM_CHANNELS = 12;
inline constexpr int SIM_MAX_USED = 8;
inline constexpr int SIM_MAX_WEEK = 32767; // reports carry the week in 16 signed bits

// ---- GPS time --------------------------------------------------------------
// Simulated time is GPS seconds since the start of week 0 (gps_time.h).

// Reads a start time: "YYYY-MM-DDTHH:MM:SS" (UTC), "WEEK:TOW" or plain GPS
// seconds. False when the text is none of these, or the time is not in GPS
// weeks 0 to SIM_MAX_WEEK.
bool sim_parse_time(const std::string& text, double& gps_time);

// ---- Almanac -------------------------------------------------------------

// One satellite's almanac, in the units of the broadcast message (angles in
// radians, times in seconds).
struct SIM_ALM {
    uint8_t prn = 0; // 0 = slot unused
    uint8_t health = 0;
    double e = 0, t_oa = 0, i_0 = 0, OMEGADOT = 0, sqrt_A = 0, OMEGA_0 = 0, omega = 0, M_0 = 0;
    double a_f0 = 0, a_f1 = 0;
    int week = 0; // full GPS week of t_oa
};

struct SIM_ALMANAC {
    SIM_ALM sv[SIM_MAX_PRN]; // index PRN - 1
};

// Thirty satellites in six planes at 55 degrees, referenced to the almanac
// epoch at or before gps_time. The same time gives the same almanac.
SIM_ALMANAC sim_synthetic_almanac(double gps_time);
// Reads a YUMA almanac text. Satellites it does not list stay unused; an
// entry that lacks a field is left out. False with error set, and alm
// unchanged, when no satellite could be read or a field is not a number in
// its range (the error gives the line and the field).
bool sim_parse_yuma(const std::string& text, SIM_ALMANAC& alm, std::string& error);

// ---- Geometry --------------------------------------------------------------
// Positions and directions are GNSS_VEC: Earth-fixed, or east, north, up.

// Earth-fixed position and velocity of a satellite at GPS time t.
void sim_sat_ecef(const SIM_ALM& a, double t, GNSS_VEC& pos, GNSS_VEC& vel);

// Elevation and azimuth (radians, azimuth 0..2pi from north) of target seen
// from a site.
void sim_azel(const GNSS_VEC& site, double lat, double lon, const GNSS_VEC& target, double& el,
              double& az);

struct SIM_DOPS {
    float pdop = 0, hdop = 0, vdop = 0, tdop = 0;
};
// DOPs of unit line-of-sight vectors given as elevation/azimuth pairs.
// False (DOPs 0) when the geometry gives no solution.
bool sim_dops(const double* el, const double* az, int n, SIM_DOPS& dops);

// Universal Transverse Mercator of a geodetic position on WGS-84.
struct SIM_UTM {
    int zone = 0;      // 1..60
    char letter = 'N'; // latitude band
    double northing = 0, easting = 0;
};
SIM_UTM sim_utm(double lat, double lon);

// ---- The site ----------------------------------------------------------

struct SIM_SITE {
    double lat = 0.852708, lon = 0.041053, alt = 60.0; // radians, radians, m
    double speed = 0.0;                                // m/s along the track
    double heading = 0.0;                              // radians from north
    double start = 0.0;                                // GPS time at which the site is at lat, lon
};

struct SIM_PV {
    double lat = 0, lon = 0, alt = 0;
    GNSS_VEC ecef;
    GNSS_VEC vel_enu;
    GNSS_VEC vel_ecef;
};
// Where the antenna truly is at GPS time t.
SIM_PV sim_site_at(const SIM_SITE& s, double t);
// The reported fix: the truth plus a small noise that depends only on the
// seed and the whole second, so runs are repeatable.
SIM_PV sim_fix_at(const SIM_SITE& s, double t, uint64_t seed);

// ---- The sky -------------------------------------------------------------

struct SIM_SAT {
    uint8_t prn = 0;
    uint8_t channel = 0;   // 0..11
    double el = 0, az = 0; // radians
    double doppler = 0;    // Hz at L1
    float snr = 0;         // dB-Hz, grows with elevation
    bool used = false;
};

struct SIM_SKY {
    std::vector<SIM_SAT> tracked; // by channel, at most SIM_CHANNELS
    uint8_t used_prn[SIM_MAX_USED] = {};
    int nused = 0;
    SIM_DOPS dops;
};

// Every healthy satellite above elev_mask is tracked (at most 12, highest
// first); of those with a signal at or above cno_mask up to eight are used:
// the set of lowest PDOP of all the sets of eight.
SIM_SKY sim_sky_at(const SIM_ALMANAC& alm, const SIM_PV& site, double t, double elev_mask,
                   double cno_mask, uint64_t seed);

// A repeatable pseudo-random value in [0, 1) for a seed and a key.
double sim_noise01(uint64_t seed, uint64_t key);
uint64_t sim_mix(uint64_t x);
