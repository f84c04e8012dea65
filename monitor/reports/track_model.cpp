/*
 * Keeps satellites, signal history, sky map and fixes in fixed arrays inside one TRACK_MODEL.
 * Satellite reports change the current state and the sky map at once, while track_tick alone
 * copies levels into the history ring. Fixes go into a ring and into running sums, from which
 * track_scatter makes a view on demand, cached by fixes_added. The change counters go up even on
 * track_clear, so a reader can compare a remembered value.
 */
#include "track_model.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "wgs84.h"

// history and sky_best have no initialisers of their own; this call gives them TRACK_NO_LEVEL.
TRACK_MODEL::TRACK_MODEL() {
    track_clear(*this);
}

void track_clear(TRACK_MODEL& m) {
    for (TRACK_SAT& s : m.sat)
        s = TRACK_SAT{};
    for (auto& col : m.history)
        std::fill(std::begin(col), std::end(col), TRACK_NO_LEVEL);
    m.history_head = m.history_count = 0;
    m.ticks = 0;
    ++m.sat_changes;
    for (auto& row : m.sky_best)
        std::fill(std::begin(row), std::end(row), TRACK_NO_LEVEL);
    ++m.sky_changes;
    m.fix_head = m.fix_count = 0;
    m.sum_x = m.sum_y = m.sum_z = 0;
    m.run_fixes = 0;
    ++m.fixes_added;
    m.scatter.count = 0;
    m.scatter.generation = ~uint64_t{0};
}

bool track_live(const TRACK_SAT& s) {
    return s.seen && s.age < TRACK_MAX_AGE;
}

void track_satellite(TRACK_MODEL& m, int prn, int chan, float level, float az_deg, float el_deg) {
    if (prn < 1 || prn > TRACK_MAX_PRN) return;
    // A garbled report draws nowhere.
    if (!std::isfinite(level) || !std::isfinite(az_deg) || !std::isfinite(el_deg)) return;
    TRACK_SAT& s = m.sat[prn];
    az_deg = std::fmod(az_deg, 360.0f);
    if (az_deg < 0) az_deg += 360.0f;
    s.seen = true;
    s.chan = static_cast<uint8_t>(chan);
    s.level = level;
    s.az = az_deg;
    s.el = el_deg;
    s.age = 0;
    ++m.sat_changes;
    if (!(el_deg >= 0.0f && el_deg <= 90.0f)) return;
    const int ea = std::min(static_cast<int>(el_deg) / TRACK_CELL_DEG, TRACK_EL_CELLS - 1);
    // A tiny negative azimuth plus 360 can round to 360.0f, whose cell would be 72; the limit
    // holds it to 71.
    const int aa = std::min(static_cast<int>(az_deg) / TRACK_CELL_DEG, TRACK_AZ_CELLS - 1);
    float& best = m.sky_best[ea][aa];
    if (level > best) {
        best = level;
        ++m.sky_changes;
    }
}

void track_used(TRACK_MODEL& m, const uint8_t* prn, int n) {
    for (TRACK_SAT& s : m.sat)
        s.used = false;
    for (int i = 0; i < n; ++i)
        if (prn[i] >= 1 && prn[i] <= TRACK_MAX_PRN) m.sat[prn[i]].used = true;
    ++m.sat_changes;
}

void track_tick(TRACK_MODEL& m) {
    float* col = m.history[m.history_head];
    for (int prn = 0; prn <= TRACK_MAX_PRN; ++prn) {
        TRACK_SAT& s = m.sat[prn];
        // Stored before ageing, so a satellite reported just before a tick fills TRACK_MAX_AGE
        // columns, at ages 0 to 4.
        col[prn] = track_live(s) ? s.level : TRACK_NO_LEVEL;
        if (s.seen && s.age < TRACK_MAX_AGE) ++s.age;
    }
    m.history_head = (m.history_head + 1) % TRACK_HISTORY;
    m.history_count = std::min(m.history_count + 1, TRACK_HISTORY);
    ++m.ticks;
    ++m.sat_changes; // ages, and satellites leave
}

float track_history_level(const TRACK_MODEL& m, int prn, int ago) {
    if (prn < 1 || prn > TRACK_MAX_PRN || ago < 0 || ago >= m.history_count) return TRACK_NO_LEVEL;
    // The lowest head - 1 - ago is 0 - 1 - 599 = -600; the two ring lengths added keep it
    // positive, as % would give a negative index otherwise.
    const int col = (m.history_head - 1 - ago + 2 * TRACK_HISTORY) % TRACK_HISTORY;
    return m.history[col][prn];
}

void track_fix_lla(TRACK_MODEL& m, double lat, double lon, double alt, float time_of_fix) {
    const GNSS_VEC e = lla_to_ecef(lat, lon, alt);
    track_fix_ecef(m, e.x, e.y, e.z, time_of_fix);
}

void track_fix_ecef(TRACK_MODEL& m, double x, double y, double z, float time_of_fix) {
    // One NaN or infinity would stay in the running sums until track_clear and spoil every later
    // mean.
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z)) return;
    const int last = (m.fix_head - 1 + TRACK_SCATTER) % TRACK_SCATTER;
    if (m.fix_count > 0 && m.fixes[last].time_of_fix == time_of_fix) {
        // Several reports of one fix (single and double precision): the
        // later one stands for it.
        TRACK_FIX& f = m.fixes[last];
        // The sums take only the difference and run_fixes stays, so the fix still counts once in
        // the mean.
        m.sum_x += x - f.x;
        m.sum_y += y - f.y;
        m.sum_z += z - f.z;
        f = {x, y, z, time_of_fix};
    } else {
        m.fixes[m.fix_head] = {x, y, z, time_of_fix};
        m.fix_head = (m.fix_head + 1) % TRACK_SCATTER;
        m.fix_count = std::min(m.fix_count + 1, TRACK_SCATTER);
        m.sum_x += x;
        m.sum_y += y;
        m.sum_z += z;
        ++m.run_fixes;
    }
    ++m.fixes_added;
}

double track_percentile(float* d, int n, double p) {
    if (n <= 0) return 0;
    const double pos = std::clamp(p, 0.0, 1.0) * (n - 1);
    const int k = static_cast<int>(pos);
    // Puts the k-th smallest at d[k] with nothing smaller after it, so the least of the tail is
    // the next in order. For {4, 1, 3, 2} and p 0.5, pos is 1.5, lo 2, hi 3 and the result 2.5.
    std::nth_element(d, d + k, d + n);
    const double lo = d[k];
    if (k + 1 >= n) return lo;
    const double hi = *std::min_element(d + k + 1, d + n);
    return lo + (hi - lo) * (pos - k);
}

const TRACK_SCATTER_VIEW& track_scatter(TRACK_MODEL& m) {
    TRACK_SCATTER_VIEW& v = m.scatter;
    if (v.generation == m.fixes_added) return v;
    v.generation = m.fixes_added;
    v.count = m.fix_count;
    if (m.run_fixes == 0) {
        v.count = 0;
        v.cep50 = v.cep95 = 0;
        return v;
    }
    const double n = static_cast<double>(m.run_fixes);
    const GNSS_VEC mean{m.sum_x / n, m.sum_y / n, m.sum_z / n};
    const LLA_POS c = ecef_to_lla(mean.x, mean.y, mean.z);
    v.mean_lat = c.lat;
    v.mean_lon = c.lon;
    v.mean_alt = c.alt;
    // Slots follow the ring, not time: once it has wrapped, the oldest fix sits at fix_head.
    for (int i = 0; i < m.fix_count; ++i) {
        const TRACK_FIX& f = m.fixes[i];
        const GNSS_VEC enu = ecef_to_enu({f.x - mean.x, f.y - mean.y, f.z - mean.z}, c.lat, c.lon);
        v.east[i] = static_cast<float>(enu.x);
        v.north[i] = static_cast<float>(enu.y);
        // A separate copy, because track_percentile reorders its input and east and north must
        // stay paired.
        m.scratch[i] = static_cast<float>(std::hypot(enu.x, enu.y));
    }
    v.cep50 = track_percentile(m.scratch, m.fix_count, 0.50);
    v.cep95 = track_percentile(m.scratch, m.fix_count, 0.95);
    return v;
}
