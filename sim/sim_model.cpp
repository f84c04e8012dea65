/*
 * Computes what a GPS receiver at a given site and time would see and solve. An almanac, generated
 * for a time or parsed from YUMA text, supplies orbits; these become Earth-fixed positions, then
 * elevation, azimuth and Doppler from the site, and the visible satellites are cut to the channels
 * and to the set with the best geometry. Nothing is remembered between calls: noise depends only
 * on a seed and a key built from the whole second, so calls may come in any order and repeat
 * exactly. Angles are in radians and times in GPS seconds counted from week 0.
 */
#include "sim_model.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <iterator>
#include <sstream>

// ---- GPS time --------------------------------------------------------------

namespace {

bool time_in_range(double t) {
    return t >= 0 && t < (SIM_MAX_WEEK + 1.0) * GPS_WEEK_SECONDS; // false for NaN
}

} // namespace

// Accepts a UTC date and time, WEEK:SECONDS, or plain GPS seconds. For example, 2200:345600 gives
// 2200 * 604800 + 345600 = 1330905600. The result is written only on success.
bool sim_parse_time(const std::string& text, double& gps_time) {
    int y, mo, d, h, mi, s;
    char tail = 0;
    // The last conversion picks up a character after the seconds; without one the count is 6 and
    // tail stays 0. Text such as "2024" converts fewer fields and goes on to the number forms
    // below.
    if (std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%c", &y, &mo, &d, &h, &mi, &s, &tail) >=
            6 &&
        (tail == 0 || tail == 'Z')) {
        // Second 60 is let through for leap seconds; timegm carries it into the next minute.
        if (y < 1980 || mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || s > 60)
            return false;
        std::tm tm{};
        tm.tm_year = y - 1900;
        tm.tm_mon = mo - 1;
        tm.tm_mday = d;
        tm.tm_hour = h;
        tm.tm_min = mi;
        tm.tm_sec = s;
        const double t = unix_to_gps(static_cast<double>(timegm(&tm)), SIM_UTC_OFFSET);
        // The year test admits the first days of 1980, which lie before GPS time zero; they are
        // turned away here.
        if (!time_in_range(t)) return false;
        gps_time = t;
        return true;
    }
    const char* p = text.c_str();
    char* end = nullptr;
    const double first = std::strtod(p, &end);
    if (end == p) return false;
    if (*end == ':') {
        const char* q = end + 1;
        const double tow = std::strtod(q, &end);
        // The ranges are tested in negated form so that NaN, which strtod accepts, is refused too.
        if (end == q || *end != 0 || !(first >= 0 && first <= SIM_MAX_WEEK) ||
            first != std::floor(first) || !(tow >= 0 && tow < GPS_WEEK_SECONDS))
            return false;
        gps_time = first * GPS_WEEK_SECONDS + tow;
        return true;
    }
    if (*end != 0 || !time_in_range(first)) return false;
    gps_time = first;
    return true;
}

// ---- Noise ---------------------------------------------------------------

uint64_t sim_mix(uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

// Uniform in [0, 1): the top 53 bits, as many as a double holds exactly, are scaled by 2^-53. The
// seed is mixed before the key goes in; otherwise seed 1 with key 0 would equal seed 0 with key 1.
double sim_noise01(uint64_t seed, uint64_t key) {
    return static_cast<double>(sim_mix(sim_mix(seed) ^ key) >> 11) * (1.0 / 9007199254740992.0);
}

namespace {

// Roughly normal, unit variance: the sum of four uniforms.
double gauss(uint64_t seed, uint64_t key) {
    double s = 0;
    // Each key gets four draws of its own: key 5 uses 20 to 23, key 6 starts at 24.
    for (uint64_t i = 0; i < 4; ++i)
        s += sim_noise01(seed, key * 4 + i);
    // The sum has mean 2 and variance 4/12, so the factor sqrt(3) brings the variance to 1. No
    // value lies further out than 2 * sqrt(3), about 3.46.
    return (s - 2.0) * std::sqrt(3.0);
}

double wrap_pi(double a) {
    // fmod leaves less than one full turn either way, so a single correction is enough: 270
    // degrees becomes -90.
    a = std::fmod(a, 2 * SIM_PI);
    if (a > SIM_PI) a -= 2 * SIM_PI;
    if (a < -SIM_PI) a += 2 * SIM_PI;
    return a;
}

} // namespace

// ---- Almanac -------------------------------------------------------------

namespace {

// The synthetic constellation is fixed in inertial space at this epoch and
// propagated from it, so almanacs cut at different times describe the same
// satellites.
constexpr double ELEMENT_EPOCH = 2200 * GPS_WEEK_SECONDS;
constexpr double ALMANAC_STEP = 4096.0; // broadcast t_oa is a multiple of 2^12 s

} // namespace

// Fills PRNs 1 to 30, six planes of five. The reference time is rounded down to a step, so times
// within one step give the same almanac: 10000 s uses 8192 s. Negative times count as 0.
SIM_ALMANAC sim_synthetic_almanac(double gps_time) {
    SIM_ALMANAC alm;
    const double ref = std::floor(std::max(gps_time, 0.0) / ALMANAC_STEP) * ALMANAC_STEP;
    const int week = gps_week(ref);
    const double toa = ref - week * GPS_WEEK_SECONDS;
    const double week_start = week * GPS_WEEK_SECONDS;
    for (int plane = 0; plane < 6; ++plane) {
        for (int slot = 0; slot < 5; ++slot) {
            const int prn = plane * 5 + slot + 1;
            SIM_ALM& a = alm.sv[prn - 1];
            a.prn = static_cast<uint8_t>(prn);
            a.health = 0;
            // The remainders vary the elements from satellite to satellite without random draws.
            // PRN 1 has 7 % 5 = 2 and so an eccentricity of 0.008.
            a.e = 0.003 + 0.0025 * ((prn * 7) % 5);
            a.sqrt_A = 5153.6 + 0.15 * ((prn * 3) % 7) - 0.45;
            a.i_0 = (55.0 + 0.3 * ((prn * 5) % 5) - 0.6) * SIM_PI / 180.0;
            a.OMEGADOT = -8.1e-9;
            a.omega = wrap_pi((prn * 37 % 360) * SIM_PI / 180.0);
            a.a_f0 = 1e-5 * ((prn * 11) % 9 - 4);
            a.a_f1 = 1e-12 * ((prn * 13) % 5 - 2);
            a.week = week;
            a.t_oa = toa;
            // Planes 60 degrees apart, five slots 72 degrees apart, with a
            // phase step between planes so that the sky stays filled.
            const double raan_epoch = (plane * 60.0 + 15.0) * SIM_PI / 180.0;
            const double u_epoch = (slot * 72.0 + plane * 12.0) * SIM_PI / 180.0;
            const double n = std::sqrt(SIM_MU) / std::pow(a.sqrt_A, 3);
            // The angle from the node is perigee plus anomaly, so perigee comes off. Using it as
            // the mean anomaly is close enough at these small eccentricities.
            const double m_epoch = u_epoch - a.omega;
            // The difference is negative for times before the epoch, which carries the orbit
            // backwards just as well.
            a.M_0 = wrap_pi(m_epoch + n * (ref - ELEMENT_EPOCH));
            const double raan_ref = raan_epoch + a.OMEGADOT * (ref - ELEMENT_EPOCH);
            // Only the Earth's turn up to the start of the week comes off here. sat_pos takes off
            // the turn since then, and together they remove SIM_OMEGA_E times t; changing one side
            // alone would shift every ground track.
            a.OMEGA_0 = wrap_pi(raan_ref - SIM_OMEGA_E * week_start);
        }
    }
    return alm;
}

namespace {

// One line of a satellite's YUMA entry: the text its key holds, and the
// range the orbit model can work with. The order matters: "Rate of Right
// Ascen" holds "Right Ascen", and "Right Ascen at Week" holds "Week".
struct YUMA_FIELD {
    const char* key;
    double lo, hi;
    bool hi_excluded;
    bool whole;
    const char* range; // for the message
};

constexpr double TWO_PI = 2 * SIM_PI;

// A row's position is also its case number in set_field and its bit in the mask of seen fields, so
// moving a row means renumbering the cases.
constexpr YUMA_FIELD yuma_fields[] = {
    {"ID", 1, SIM_MAX_PRN, false, true, "a PRN from 1 to 32"},
    {"Health", 0, 255, false, true, "a whole number from 0 to 255"},
    {"Eccentricity", 0, 1, true, false, "from 0 to below 1"},
    {"Time of Applicability", 0, GPS_WEEK_SECONDS, true, false, "from 0 to below 604800 s"},
    {"Inclination", 0, SIM_PI, false, false, "from 0 to pi rad"},
    {"Rate of Right Ascen", -1e-6, 1e-6, false, false, "from -1e-6 to 1e-6 rad/s"},
    // Below 2500 the orbit would lie inside the Earth.
    {"SQRT(A)", 2500, 10000, false, false, "from 2500 to 10000 m^1/2"},
    {"Right Ascen at Week", -TWO_PI, TWO_PI, false, false, "from -2pi to 2pi rad"},
    {"Argument of Perigee", -TWO_PI, TWO_PI, false, false, "from -2pi to 2pi rad"},
    {"Mean Anom", -TWO_PI, TWO_PI, false, false, "from -2pi to 2pi rad"},
    {"Af0", -0.01, 0.01, false, false, "from -0.01 to 0.01 s"},
    {"Af1", -1e-6, 1e-6, false, false, "from -1e-6 to 1e-6 s/s"},
    {"week", 0, SIM_MAX_WEEK, false, true, "a whole number from 0 to 32767"},
};

bool in_range(const YUMA_FIELD& f, double v) {
    // Written so that NaN fails every test.
    if (!(v >= f.lo && (f.hi_excluded ? v < f.hi : v <= f.hi))) return false;
    return !f.whole || v == std::floor(v);
}

// The value must have passed in_range for the same field, or the narrowing casts could lose it.
void set_field(SIM_ALM& a, size_t field, double v) {
    switch (field) {
    case 0: a.prn = static_cast<uint8_t>(v); break;
    case 1: a.health = static_cast<uint8_t>(v); break;
    case 2: a.e = v; break;
    case 3: a.t_oa = v; break;
    case 4: a.i_0 = v; break;
    case 5: a.OMEGADOT = v; break;
    case 6: a.sqrt_A = v; break;
    case 7: a.OMEGA_0 = v; break;
    case 8: a.omega = v; break;
    case 9: a.M_0 = v; break;
    case 10: a.a_f0 = v; break;
    case 11: a.a_f1 = v; break;
    case 12: a.week = static_cast<int>(v); break;
    }
}

std::string trimmed(const std::string& s) {
    // The carriage return is included because getline leaves it on lines from files with CRLF
    // endings.
    const size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string::npos) return "";
    return s.substr(a, s.find_last_not_of(" \t\r") - a + 1);
}

} // namespace

// Entries gather in a local almanac, so alm is untouched on failure. A recognised key with a bad
// value fails the whole text, while unknown keys and lines without a colon are passed over. If a
// PRN comes twice, the later complete entry stands.
bool sim_parse_yuma(const std::string& text, SIM_ALMANAC& alm, std::string& error) {
    static_assert(std::size(yuma_fields) == 13, "set_field numbers the fields");
    std::istringstream in(text);
    std::string line;
    SIM_ALMANAC read;
    SIM_ALM cur;
    // One bit for each of the 13 fields: 2^13 - 1 = 8191.
    constexpr unsigned all = (1u << std::size(yuma_fields)) - 1;
    unsigned seen = 0; // fields of the current entry
    int count = 0, number = 0;
    // An entry that lacks a field is left out.
    auto flush = [&] {
        if (seen == all) { // so the PRN is in range
            read.sv[cur.prn - 1] = cur;
            ++count;
        }
        cur = SIM_ALM{};
        seen = 0;
    };
    while (std::getline(in, line)) {
        ++number;
        // Tested before the colon, so the title line between asterisks is never taken for a field.
        // At the first title nothing has been seen yet and flush stores nothing.
        if (line.find("********") != std::string::npos) {
            flush();
            continue;
        }
        const auto colon = line.find(':');
        if (colon == std::string::npos) continue;
        const std::string key = line.substr(0, colon);
        size_t field = 0;
        // The first row whose text occurs in the key wins, which is why the table order counts.
        while (field < std::size(yuma_fields) &&
               key.find(yuma_fields[field].key) == std::string::npos)
            ++field;
        if (field == std::size(yuma_fields)) continue;
        const YUMA_FIELD& f = yuma_fields[field];
        const std::string val = trimmed(line.substr(colon + 1));
        char* end = nullptr;
        const double v = std::strtod(val.c_str(), &end);
        // The empty test is needed because strtod on an empty string also stops at the terminator;
        // the *end test refuses trailing text such as a unit.
        if (val.empty() || *end != 0 || !in_range(f, v)) {
            error = "line " + std::to_string(number) + ": " + trimmed(key) + ": \"" + val +
                    "\" is not " + (val.empty() || *end != 0 ? "a number" : f.range);
            return false;
        }
        set_field(cur, field, v);
        seen |= 1u << field;
    }
    // The last entry has no title line after it to close it.
    flush();
    if (count == 0) {
        error = "no satellite almanac found";
        return false;
    }
    alm = read;
    return true;
}

// ---- Geometry --------------------------------------------------------------

namespace {

// Solves the Kepler orbit at time t and turns it into the Earth-fixed frame. The almanac week is a
// full week number, so tk needs no folding at the week's end.
GNSS_VEC sat_pos(const SIM_ALM& a, double t) {
    const double A = a.sqrt_A * a.sqrt_A;
    const double n = std::sqrt(SIM_MU / (A * A * A));
    const double tk = t - (a.week * GPS_WEEK_SECONDS + a.t_oa);
    const double M = a.M_0 + n * tk;
    double E = M;
    // Newton's method on E - e sin E = M, starting at M. The divisor stays positive because e is
    // below 1, and ten rounds are the limit if the step does not shrink below the tolerance first.
    for (int i = 0; i < 10; ++i) {
        const double step = (E - a.e * std::sin(E) - M) / (1 - a.e * std::cos(E));
        E -= step;
        if (std::abs(step) < 1e-13) break;
    }
    // The two-argument form keeps the true anomaly in the right quadrant all round the orbit.
    const double v = std::atan2(std::sqrt(1 - a.e * a.e) * std::sin(E), std::cos(E) - a.e);
    const double u = v + a.omega;
    const double r = A * (1 - a.e * std::cos(E));
    const double xp = r * std::cos(u), yp = r * std::sin(u);
    // Longitude of the ascending node at t, less the Earth's rotation since the start of the
    // almanac week.
    const double Om = a.OMEGA_0 + (a.OMEGADOT - SIM_OMEGA_E) * tk - SIM_OMEGA_E * a.t_oa;
    return {xp * std::cos(Om) - yp * std::cos(a.i_0) * std::sin(Om),
            xp * std::sin(Om) + yp * std::cos(a.i_0) * std::cos(Om), yp * std::sin(a.i_0)};
}

} // namespace

void sim_sat_ecef(const SIM_ALM& a, double t, GNSS_VEC& pos, GNSS_VEC& vel) {
    pos = sat_pos(a, t);
    // A central difference over exactly one second, so the plain difference is already in metres
    // per second. Both positions are Earth-fixed, and so the velocity includes the effect of the
    // Earth's rotation.
    const GNSS_VEC p1 = sat_pos(a, t + 0.5), p0 = sat_pos(a, t - 0.5);
    vel = {p1.x - p0.x, p1.y - p0.y, p1.z - p0.z};
}

// lat and lon must be those of site, as they orient the local axes. Azimuth runs clockwise from
// north in 0 to 2pi: due west comes out of atan2 as -pi/2 and is returned as 3pi/2.
void sim_azel(const GNSS_VEC& site, double lat, double lon, const GNSS_VEC& target, double& el,
              double& az) {
    const GNSS_VEC d{target.x - site.x, target.y - site.y, target.z - site.z};
    const GNSS_VEC enu = ecef_to_enu(d, lat, lon);
    el = std::atan2(enu.z, std::hypot(enu.x, enu.y));
    az = std::atan2(enu.x, enu.y);
    if (az < 0) az += 2 * SIM_PI;
}

namespace {

// DOPs from unit line-of-sight vectors (east, north, up).
bool dops_of(const GNSS_VEC* los, int n, SIM_DOPS& dops) {
    dops = SIM_DOPS{};
    // Three coordinates and the receiver clock are four unknowns, so fewer satellites cannot fix
    // them. On failure dops is left without results.
    if (n < 4) return false;
    // Normal matrix of the rows (-e, -n, -u, 1), inverted by Gauss-Jordan.
    double m[4][8] = {};
    for (int k = 0; k < n; ++k) {
        const double h[4] = {-los[k].x, -los[k].y, -los[k].z, 1.0};
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
                m[i][j] += h[i] * h[j];
    }
    // The right half starts as the identity and ends as the inverse once the left half has been
    // reduced.
    for (int i = 0; i < 4; ++i)
        m[i][4 + i] = 1.0;
    for (int c = 0; c < 4; ++c) {
        int piv = c;
        for (int r = c + 1; r < 4; ++r)
            if (std::abs(m[r][c]) > std::abs(m[piv][c])) piv = r;
        // Even the largest pivot is almost zero: the lines of sight do not separate the unknowns,
        // for instance when all satellites stand at one elevation.
        if (std::abs(m[piv][c]) < 1e-10) return false;
        for (int j = 0; j < 8; ++j)
            std::swap(m[c][j], m[piv][j]);
        // Copied first, because the loop overwrites this element at j == c; the same holds for f
        // below.
        const double d = m[c][c];
        for (int j = 0; j < 8; ++j)
            m[c][j] /= d;
        for (int r = 0; r < 4; ++r) {
            if (r == c) continue;
            const double f = m[r][c];
            for (int j = 0; j < 8; ++j)
                m[r][j] -= f * m[c][j];
        }
    }
    // The diagonal of the inverse holds the variance factors for east, north, up and clock.
    // Rounding in a poor geometry can turn one negative, which would make the roots below NaN.
    const double qe = m[0][4], qn = m[1][5], qu = m[2][6], qt = m[3][7];
    if (qe < 0 || qn < 0 || qu < 0 || qt < 0) return false;
    dops.pdop = static_cast<float>(std::sqrt(qe + qn + qu));
    dops.hdop = static_cast<float>(std::sqrt(qe + qn));
    dops.vdop = static_cast<float>(std::sqrt(qu));
    dops.tdop = static_cast<float>(std::sqrt(qt));
    return true;
}

GNSS_VEC los_of(double el, double az) {
    return {std::cos(el) * std::sin(az), std::cos(el) * std::cos(az), std::sin(el)};
}

} // namespace

bool sim_dops(const double* el, const double* az, int n, SIM_DOPS& dops) {
    GNSS_VEC los[SIM_CHANNELS * 3];
    // Entries beyond the array are ignored.
    if (n > static_cast<int>(std::size(los))) n = static_cast<int>(std::size(los));
    for (int k = 0; k < n; ++k)
        los[k] = los_of(el[k], az[k]);
    return dops_of(los, n, dops);
}

// Transverse Mercator series on the WGS84 ellipsoid, with lat and lon in radians.
SIM_UTM sim_utm(double lat, double lon) {
    SIM_UTM u;
    const double lon_deg = lon * 180.0 / SIM_PI, lat_deg = lat * 180.0 / SIM_PI;
    // Zones are 6 degrees wide from 180 west: longitude 9 gives floor(189 / 6) + 1 = 32, whose
    // central meridian is again 9. Longitude 180 would give 61 and is held at 60.
    u.zone = std::clamp(static_cast<int>(std::floor((lon_deg + 180.0) / 6.0)) + 1, 1, 60);
    static const char bands[] = "CDEFGHJKLMNPQRSTUVWXX";
    // Bands are 8 degrees high from 80 south: latitude 47.5 gives index 15, the letter T. The
    // second X covers 80 to 84 north, where the last band runs on.
    u.letter = bands[std::clamp(static_cast<int>(std::floor((lat_deg + 80.0) / 8.0)), 0, 20)];
    const double lon0 = ((u.zone - 1) * 6 - 180 + 3) * SIM_PI / 180.0;
    const double k0 = 0.9996, e2 = WGS84_E2, ep2 = e2 / (1 - e2), a = WGS84_A;
    const double c = std::cos(lat), t = std::tan(lat);
    const double N = wgs84_normal_radius(lat);
    const double T = t * t, C = ep2 * c * c, A = c * (lon - lon0);
    const double e4 = e2 * e2, e6 = e4 * e2;
    // Length of the meridian arc from the equator to lat.
    const double M = a * ((1 - e2 / 4 - 3 * e4 / 64 - 5 * e6 / 256) * lat -
                          (3 * e2 / 8 + 3 * e4 / 32 + 45 * e6 / 1024) * std::sin(2 * lat) +
                          (15 * e4 / 256 + 45 * e6 / 1024) * std::sin(4 * lat) -
                          (35 * e6 / 3072) * std::sin(6 * lat));
    u.easting = k0 * N *
                    (A + (1 - T + C) * std::pow(A, 3) / 6 +
                     (5 - 18 * T + T * T + 72 * C - 58 * ep2) * std::pow(A, 5) / 120) +
                500000.0;
    u.northing =
        k0 * (M + N * t *
                      (A * A / 2 + (5 - T + 9 * C + 4 * C * C) * std::pow(A, 4) / 24 +
                       (61 - 58 * T + T * T + 600 * C - 330 * ep2) * std::pow(A, 6) / 720));
    // The false northing keeps southern values positive.
    if (lat < 0) u.northing += 10000000.0;
    return u;
}

// ---- The site ----------------------------------------------------------

SIM_PV sim_site_at(const SIM_SITE& s, double t) {
    SIM_PV pv;
    const double dt = t - s.start;
    const double north = s.speed * std::cos(s.heading) * dt;
    const double east = s.speed * std::sin(s.heading) * dt;
    const double Mr = wgs84_meridian_radius(s.lat) + s.alt;
    const double Nr = wgs84_normal_radius(s.lat) + s.alt;
    pv.lat = std::clamp(s.lat + north / Mr, -SIM_PI / 2 + 1e-6, SIM_PI / 2 - 1e-6);
    pv.lon = wrap_pi(s.lon + east / (Nr * std::max(std::cos(s.lat), 1e-6)));
    pv.alt = s.alt;
    pv.ecef = lla_to_ecef(pv.lat, pv.lon, pv.alt);
    pv.vel_enu = {s.speed * std::sin(s.heading), s.speed * std::cos(s.heading), 0.0};
    // Rotated at the new position, since east and north point elsewhere than at the start.
    pv.vel_ecef = enu_to_ecef(pv.vel_enu, pv.lat, pv.lon);
    return pv;
}

// The true site plus receiver noise of 1.2 m east and north and 2 m up, one sigma. The noise
// depends on the whole second only, so it holds still within it.
SIM_PV sim_fix_at(const SIM_SITE& s, double t, uint64_t seed) {
    SIM_PV pv = sim_site_at(s, t);
    // Sixteen keys are set aside per second, so neighbouring seconds share none: t = 100.7 gives
    // 1600, and the draws use 1601 to 1606. t must not be negative for the unsigned cast.
    const uint64_t sec = static_cast<uint64_t>(std::floor(t)) * 16;
    const double de = 1.2 * gauss(seed, sec + 1), dn = 1.2 * gauss(seed, sec + 2);
    const double du = 2.0 * gauss(seed, sec + 3);
    const double Mr = wgs84_meridian_radius(pv.lat), Nr = wgs84_normal_radius(pv.lat);
    pv.lat += dn / Mr;
    pv.lon += de / (Nr * std::cos(pv.lat));
    pv.alt += du;
    // Computed again from the shifted coordinates, so both forms of the position agree.
    pv.ecef = lla_to_ecef(pv.lat, pv.lon, pv.alt);
    pv.vel_enu.x += 0.03 * gauss(seed, sec + 4);
    pv.vel_enu.y += 0.03 * gauss(seed, sec + 5);
    pv.vel_enu.z += 0.05 * gauss(seed, sec + 6);
    pv.vel_ecef = enu_to_ecef(pv.vel_enu, pv.lat, pv.lon);
    return pv;
}

// ---- The sky -------------------------------------------------------------

SIM_SKY sim_sky_at(const SIM_ALMANAC& alm, const SIM_PV& site, double t, double elev_mask,
                   double cno_mask, uint64_t seed) {
    SIM_SKY sky;
    const double lambda = SIM_C / SIM_L1;
    const uint64_t sec = static_cast<uint64_t>(std::floor(t));
    for (const SIM_ALM& a : alm.sv) {
        // PRN 0 marks an empty almanac slot.
        if (a.prn == 0 || a.health != 0) continue;
        // Velocity only for what is above the mask: it costs two more orbits.
        const GNSS_VEC p = sat_pos(a, t);
        SIM_SAT s;
        s.prn = a.prn;
        sim_azel(site.ecef, site.lat, site.lon, p, s.el, s.az);
        if (s.el < elev_mask) continue;
        GNSS_VEC p0, v;
        sim_sat_ecef(a, t, p0, v);
        const GNSS_VEC d{p.x - site.ecef.x, p.y - site.ecef.y, p.z - site.ecef.z};
        const double r = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        // Relative velocity projected on the line of sight. An approaching satellite has a
        // negative rate and therefore a positive Doppler.
        const double rate = ((v.x - site.vel_ecef.x) * d.x + (v.y - site.vel_ecef.y) * d.y +
                             (v.z - site.vel_ecef.z) * d.z) /
                            r;
        s.doppler = -rate / lambda;
        // Signal grows with elevation from 32 to 50, plus or minus 0.8 of noise: at 30 degrees it
        // is 41 before noise. PRNs stay below 64, so no two seconds share a key.
        s.snr = static_cast<float>(32.0 + 18.0 * std::sin(std::max(s.el, 0.0)) +
                                   1.6 * (sim_noise01(seed, sec * 64 + a.prn) - 0.5));
        sky.tracked.push_back(s);
    }
    // Sorted by elevation first so that the lowest satellites are the ones dropped when channels
    // run out, then by PRN to number the channels. A channel number can thus change when another
    // satellite rises or sets.
    std::stable_sort(sky.tracked.begin(), sky.tracked.end(),
                     [](const SIM_SAT& a, const SIM_SAT& b) { return a.el > b.el; });
    if (sky.tracked.size() > SIM_CHANNELS) sky.tracked.resize(SIM_CHANNELS);
    std::sort(sky.tracked.begin(), sky.tracked.end(),
              [](const SIM_SAT& a, const SIM_SAT& b) { return a.prn < b.prn; });
    for (size_t i = 0; i < sky.tracked.size(); ++i)
        sky.tracked[i].channel = static_cast<uint8_t>(i);

    // Candidates for the fix: every tracked satellite with enough signal.
    std::vector<int> cand;
    // Holds indices into sky.tracked, so the list must not be reordered after this point.
    for (size_t i = 0; i < sky.tracked.size(); ++i)
        if (sky.tracked[i].snr >= cno_mask) cand.push_back(static_cast<int>(i));
    GNSS_VEC los[SIM_CHANNELS];
    for (size_t i = 0; i < sky.tracked.size(); ++i)
        los[i] = los_of(sky.tracked[i].el, sky.tracked[i].az);
    auto pdop_of = [&](const int* set, int n, SIM_DOPS& d) {
        GNSS_VEC v[SIM_CHANNELS];
        for (int k = 0; k < n; ++k)
            v[k] = los[set[k]];
        // Unusable geometry counts as a huge PDOP that still lies below the starting value of
        // best_pdop, so best is filled even if no set can be solved.
        return dops_of(v, n, d) ? d.pdop : 1e9f;
    };
    // Of more than eight, the eight of lowest PDOP, trying every set (at
    // most 12 choose 8 = 495): dropping the cheapest satellite one at a time
    // misses the best set a few percent of the time. A satellite more never
    // raises the PDOP, so no smaller set needs trying. Ties go to the first
    // set in channel order.
    if (cand.size() > SIM_MAX_USED) {
        const int n = static_cast<int>(cand.size());
        int pick[SIM_MAX_USED], set[SIM_MAX_USED], best[SIM_MAX_USED];
        for (int k = 0; k < SIM_MAX_USED; ++k)
            pick[k] = k;
        float best_pdop = 2e9f;
        for (;;) {
            for (int k = 0; k < SIM_MAX_USED; ++k)
                set[k] = cand[pick[k]];
            SIM_DOPS d;
            const float p = pdop_of(set, SIM_MAX_USED, d);
            if (p < best_pdop) {
                best_pdop = p;
                std::copy(std::begin(set), std::end(set), std::begin(best));
            }
            int k = SIM_MAX_USED - 1; // the next set in lexicographic order
            // Finds the last position that can still advance; position k can reach n - 8 + k at
            // most. With n = 10, the set 0 to 6 and 9 has its last place at the limit, so 6
            // becomes 7 and the place after it 8.
            while (k >= 0 && pick[k] == n - SIM_MAX_USED + k)
                --k;
            if (k < 0) break;
            ++pick[k];
            for (int j = k + 1; j < SIM_MAX_USED; ++j)
                pick[j] = pick[j - 1] + 1;
        }
        cand.assign(std::begin(best), std::end(best));
    }
    // Run once more for the final set, because the search kept only its PDOP.
    pdop_of(cand.data(), static_cast<int>(cand.size()), sky.dops);
    for (int idx : cand) {
        sky.tracked[idx].used = true;
        // The candidates are in channel order, so the used PRNs come out ascending.
        sky.used_prn[sky.nused++] = sky.tracked[idx].prn;
    }
    return sky;
}
