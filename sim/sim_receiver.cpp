/*
 * Plays the receiver: it answers command packets and produces the reports of each simulated
 * second, both as timed SIM_EMIT entries. sim_receiver_init must fill the SIM_RECEIVER first; then
 * sim_command applies one command and sim_second gives one second's output. Both ask sim_state_at
 * for the phase, health, sky and fix, which are not stored but derived from the settings, the last
 * reset and the time. What lasts between calls is in SIM_RECEIVER: current and saved settings,
 * uploaded blocks, the reset mark and the last fix. A command that answer refuses is returned to
 * the host in report 0x13.
 */
#include "sim_receiver.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "sim_reports.h"
#include "t_format.h"
#include "t_parser.h"

namespace {

constexpr uint8_t MACHINE_ID = 90;
constexpr uint8_t VERSION_NEW[10] = {7, 14, 12, 6, 21, 3, 2, 18, 5, 21};
constexpr uint8_t VERSION_OLD[10] = {5, 10, 3, 4, 98, 2, 13, 1, 4, 98};
// Phases after a reset, in simulated seconds.
constexpr double COLD_NO_TIME = 3.0;
// Counted from the reset, not from the end of COLD_NO_TIME: the search without a fix lasts from 3
// s to 10 s, which is 7 s.
constexpr double COLD_FIXED = 10.0;
constexpr double WARM_FIXED = 2.0;
constexpr double RESTART_DELAY = 0.5; // from the reset command to the version report
// Oscillator offset at L1. Times the wavelength C / L1 it is about 65.99 m/s, which is both the
// drift in clock_bias_m and the rate from freq_offset_mps, so bias and rate reports agree.
constexpr double OSC_OFFSET_HZ = 346.8;
constexpr double DEG = SIM_PI / 180.0;
// Indexed by the baud code of a SIM_PORT: code 7 is 9600. Entry 0 only fills the slot, since
// port_valid and sim_port_line accept codes 1 to 9.
constexpr int BAUDS[10] = {0, 110, 300, 600, 1200, 2400, 4800, 9600, 19200, 38400};

// Callers go on using the same p for the next report, as the answer to 0x26 does, so the entry has
// to hold a packet of its own.
void emit(std::vector<SIM_EMIT>& out, double t, const DORVPKT& p) {
    SIM_EMIT e;
    e.at = t;
    e.pkt = p;
    out.push_back(e);
}

// A float has 24 significant bits, so near the end of the week its steps are 1/16 s. Reports that
// need finer time take gps_tow directly.
float tow_f(double t) {
    return static_cast<float>(gps_tow(t));
}

// Time of fix as the timing option asks: GPS, or UTC when bit 0 is set.
double fix_tow(const SIM_RECEIVER& rx, double t) {
    const double tow = gps_tow(t);
    return (rx.cur.io[2] & 1) ? utc_tow(tow, SIM_UTC_OFFSET) : tow;
}

double clock_bias_m(const SIM_RECEIVER& rx, double t) {
    // The clock drifts and is steered back by a millisecond at a time.
    const double ms = SIM_C * 1e-3;
    // Starts at 12000 m at rx.start and grows by about 65.99 m/s. One millisecond of light is
    // 299792.458 m, so the first step back comes after about 287792 / 65.99 = 4361 s.
    return std::fmod(12000.0 + OSC_OFFSET_HZ * SIM_C / SIM_L1 * (t - rx.start), ms);
}
float freq_offset_mps() {
    return static_cast<float>(OSC_OFFSET_HZ * SIM_C / SIM_L1);
}

// A made-up but repeatable issue number, cut to 10 bits: PRN 5 in week 2300 gives 185 + 2300 =
// 2485, and 2485 & 0x3FF = 437. The reports that carry an IODE take its low eight bits, here 181.
// Go through this function everywhere, or the ephemeris, the corrections and the fix reports stop
// matching.
int16_t iodc_of(uint8_t prn, int week) {
    return static_cast<int16_t>((prn * 37 + week) & 0x3FF);
}

// The result points into st.sky.tracked, so it lasts only as long as st does. Null means that the
// satellite is not tracked.
const SIM_SAT* find_tracked(const SIM_STATE& st, uint8_t prn) {
    for (const SIM_SAT& s : st.sky.tracked)
        if (s.prn == prn) return &s;
    return nullptr;
}

// Copies the almanac into the report's form and adds the values that a receiver computes itself:
// axis, mean motion, and the node and its rate relative to the turning Earth. The raw reference
// time counts units of 4096 s, so 405504 s becomes 99.
ALM_INFO alm_info(const SIM_ALM& a, int week_now) {
    ALM_INFO r{};
    const double A = a.sqrt_A * a.sqrt_A;
    r.t_oa_raw = static_cast<uint8_t>(a.t_oa / 4096.0);
    r.SV_health = a.health;
    r.e = static_cast<float>(a.e);
    r.t_oa = static_cast<float>(a.t_oa);
    r.i_0 = static_cast<float>(a.i_0);
    r.OMEGADOT = static_cast<float>(a.OMEGADOT);
    r.sqrt_A = static_cast<float>(a.sqrt_A);
    r.OMEGA_0 = static_cast<float>(a.OMEGA_0);
    r.omega = static_cast<float>(a.omega);
    r.M_0 = static_cast<float>(a.M_0);
    r.a_f0 = static_cast<float>(a.a_f0);
    r.a_f1 = static_cast<float>(a.a_f1);
    r.Axis = static_cast<float>(A);
    r.n = static_cast<float>(std::sqrt(SIM_MU / (A * A * A)));
    r.OMEGA_n = static_cast<float>(a.OMEGA_0 - SIM_OMEGA_E * a.t_oa);
    r.ODOT_n = static_cast<float>(a.OMEGADOT - SIM_OMEGA_E);
    r.t_zc = 0;
    r.weeknum = static_cast<int16_t>(week_now);
    r.wn_oa = static_cast<int16_t>(a.week);
    return r;
}

// The broadcast ephemeris of the current two-hour epoch, from the same
// Keplerian orbit as the almanac (no harmonic corrections).
NAV_INFO nav_info(const SIM_ALM& a, double t) {
    NAV_INFO v{};
    const int week = gps_week(t);
    // Cuts the time of week to the two-hour epoch: 345700 s gives 48 * 7200 = 345600 s. Every call
    // within the same two hours thus builds the orbit for the same epoch.
    const double toe = std::floor(gps_tow(t) / 7200.0) * 7200.0;
    // Seconds from the almanac's reference to the new epoch, negative when the almanac is the
    // later one. It needs the full week in a.week, which is why sim_receiver_init resolves the
    // roll-over of a file's weeks.
    const double dt = week * GPS_WEEK_SECONDS + toe - (a.week * GPS_WEEK_SECONDS + a.t_oa);
    const double A = a.sqrt_A * a.sqrt_A;
    const double n = std::sqrt(SIM_MU / (A * A * A));
    v.sv_number = a.prn;
    // The maximum keeps this time from going negative in the first 900 s of a week.
    v.t_ephem = static_cast<float>(std::max(0.0, gps_tow(t) - 900.0));
    v.ephclk.weeknum = static_cast<int16_t>(week);
    v.ephclk.codeL2 = 1;
    v.ephclk.SV_health = a.health;
    v.ephclk.IODC = iodc_of(a.prn, week);
    v.ephclk.t_oc = static_cast<float>(toe);
    v.ephclk.a_f1 = static_cast<float>(a.a_f1);
    v.ephclk.a_f0 = static_cast<float>(a.a_f0 + a.a_f1 * dt);
    v.ephclk.SVacc = 2.0f;
    EPHEM_ORBIT& o = v.ephorb;
    o.IODE = static_cast<uint8_t>(v.ephclk.IODC & 0xFF);
    o.M_0 = std::remainder(a.M_0 + n * dt, 2 * SIM_PI);
    o.e = a.e;
    o.sqrt_A = a.sqrt_A;
    o.t_oe = static_cast<float>(toe);
    // The node is referred to the start of its week, and the Earth-fixed value below takes off
    // rotation for toe alone. The rotation over the whole weeks between almanac and epoch must
    // therefore come off here. One week is about 44.103 rad, or seven turns and 0.120 rad, so
    // leaving it out would shift the orbit by some 6.9 degrees per week.
    o.OMEGA_0 = std::remainder(
        a.OMEGA_0 + a.OMEGADOT * dt - SIM_OMEGA_E * GPS_WEEK_SECONDS * (week - a.week), 2 * SIM_PI);
    o.i_0 = a.i_0;
    o.omega = a.omega;
    o.OMEGADOT = static_cast<float>(a.OMEGADOT);
    o.Axis = A;
    o.n = n;
    o.r1me2 = std::sqrt(1 - a.e * a.e);
    o.OMEGA_n = o.OMEGA_0 - SIM_OMEGA_E * toe;
    o.ODOT_n = a.OMEGADOT - SIM_OMEGA_E;
    return v;
}

// Fills h by PRN - 1. An empty slot gets 0x3F, all six health bits set, so that a satellite absent
// from the almanac does not read as healthy.
void sv_health(const SIM_RECEIVER& rx, uint8_t (&h)[32]) {
    for (int i = 0; i < 32; ++i)
        h[i] = rx.alm.sv[i].prn == 0 ? 0x3F : rx.alm.sv[i].health;
}

// Falls back to slot 0 when no slot is in use, so the reference is valid even then; its prn is 0
// in that case.
const SIM_ALM& first_alm(const SIM_RECEIVER& rx) {
    for (const SIM_ALM& a : rx.alm.sv)
        if (a.prn != 0) return a;
    return rx.alm.sv[0];
}

// ---- Reports built from the state ------------------------------------------

void rpt_time(const SIM_STATE& st, double t, DORVPKT& p) {
    // Without time the report carries -1 as time of week, with week and UTC offset 0. This phase
    // occurs only in the first seconds after a cold reset.
    if (st.phase == SIM_NO_TIME)
        sim_rpt_0x41(p, -1.0f, 0, 0.0f);
    else
        sim_rpt_0x41(p, tow_f(t), static_cast<int16_t>(gps_week(t)), SIM_UTC_OFFSET);
}

void rpt_selection(const SIM_RECEIVER& rx, const SIM_STATE& st, DORVPKT& p) {
    // The sky can hold a used set and DOPs without a fix, for example when the PDOP is above the
    // mask. Zeros are sent so that the host does not take that set for a solution.
    if (st.phase != SIM_FIXING) {
        sim_rpt_0x6D(p, 0, 0, 1, 0, 0, 0, 0, nullptr);
        return;
    }
    // A held altitude removes one unknown, so the solution counts three instead of four.
    const uint8_t ndim = rx.cur.alt_hold ? 3 : 4;
    const SIM_DOPS& d = st.sky.dops;
    sim_rpt_0x6D(p, static_cast<uint8_t>(st.sky.nused), 0, ndim, d.pdop, d.hdop, d.vdop, d.tdop,
                 st.sky.used_prn);
}

// Both arrays rely on the rule in SIM_SKY that at most SIM_CHANNELS satellites are tracked. The
// loop does not check it, so any change to that limit has to keep the array sizes in step.
void rpt_levels(const SIM_STATE& st, DORVPKT& p) {
    uint8_t prn[SIM_CHANNELS];
    float snr[SIM_CHANNELS];
    int n = 0;
    for (const SIM_SAT& s : st.sky.tracked) {
        prn[n] = s.prn;
        snr[n++] = s.snr;
    }
    sim_rpt_0x47(p, static_cast<uint8_t>(n), prn, snr);
}

void rpt_track(const SIM_STATE& st, uint8_t prn, double t, DORVPKT& p) {
    const SIM_SAT* s = find_tracked(st, prn);
    if (s == nullptr) {
        sim_rpt_0x5C(p, prn, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
        return;
    }
    // Ephemerides arrive in channel order: with st.ephemerides at 2, channels 0 and 1 have theirs
    // and channel 2 does not. The report numbers channels from 1, hence the + 1 below.
    const bool eph = s->channel < st.ephemerides;
    sim_rpt_0x5C(p, prn, 1, static_cast<uint8_t>(s->channel + 1), 1, eph ? 1 : 0, s->snr,
                 std::floor(tow_f(t)), static_cast<float>(s->el), static_cast<float>(s->az), 0, 1,
                 0, eph ? 0 : 1);
}

void rpt_dgps(const SIM_RECEIVER& rx, const SIM_STATE& st, uint8_t prn, double t, DORVPKT& p) {
    const int week = gps_week(t);
    const uint8_t iode = static_cast<uint8_t>(iodc_of(prn, week) & 0xFF);
    const float z = static_cast<float>(std::floor(gps_tow(t) / 10.0) * 10.0);
    // The key changes once every 10 s, so a correction holds still for as long as the time z
    // beside it. The step of 64 leaves room for PRNs up to 32 in each interval. The correction
    // then lies within 5 of zero, and its rate within 0.01.
    const uint64_t key = static_cast<uint64_t>(t / 10.0) * 64 + prn;
    const float corr = static_cast<float>(10.0 * (sim_noise01(rx.opt.seed, key) - 0.5));
    const float rate = static_cast<float>(0.02 * (sim_noise01(rx.opt.seed, key + 1) - 0.5));
    const uint8_t status = find_tracked(st, prn) ? 0 : 1;
    sim_rpt_0x85(p, prn, status, 0, 1, iode, iode, z, corr, rate, 0.0f);
}

SIM_UTM utm_of(const SIM_PV& f) {
    return sim_utm(f.lat, f.lon);
}

// The position and velocity reports that the I/O options select.
void positions(const SIM_RECEIVER& rx, const SIM_STATE& st, double t, std::vector<SIM_EMIT>& out) {
    // st.fix is filled only in the phase SIM_FIXING, so in any other phase there is nothing to
    // report.
    if (st.phase != SIM_FIXING) return;
    const SIM_PV& f = st.fix;
    const uint8_t pos = rx.cur.io[0], vel = rx.cur.io[1];
    // One bit switches all positions to double precision: 0x83 replaces 0x42, 0x84 replaces 0x4A
    // and 0x8F18 replaces 0x8F17. The velocity reports are the same either way.
    const bool dbl = pos & 0x10;
    const float tof = static_cast<float>(fix_tow(rx, t));
    const double bias = clock_bias_m(rx, t);
    DORVPKT p;
    if (pos & 0x01) {
        if (dbl)
            sim_rpt_0x83(p, {f.ecef.x, f.ecef.y, f.ecef.z}, bias, tof);
        else
            sim_rpt_0x42(p,
                         {static_cast<float>(f.ecef.x), static_cast<float>(f.ecef.y),
                          static_cast<float>(f.ecef.z)},
                         tof);
        emit(out, t, p);
    }
    if (pos & 0x02) {
        if (dbl)
            sim_rpt_0x84(p, f.lat, f.lon, f.alt, bias, tof);
        else
            sim_rpt_0x4A(p, static_cast<float>(f.lat), static_cast<float>(f.lon),
                         static_cast<float>(f.alt), static_cast<float>(bias), tof);
        emit(out, t, p);
    }
    // UTM is a setting of its own, switched by superpacket command 0x19, and not one of the I/O
    // option bits.
    if (rx.cur.utm) {
        const SIM_UTM u = utm_of(f);
        if (dbl)
            sim_rpt_0x8F18(p, static_cast<uint8_t>(u.letter), static_cast<int16_t>(u.zone),
                           u.northing, u.easting, f.alt, bias, tof);
        else
            sim_rpt_0x8F17(p, static_cast<uint8_t>(u.letter), static_cast<int16_t>(u.zone),
                           static_cast<float>(u.northing), static_cast<float>(u.easting),
                           static_cast<float>(f.alt), static_cast<float>(bias), tof);
        emit(out, t, p);
    }
    if (vel & 0x01) {
        sim_rpt_0x43(p,
                     {static_cast<float>(f.vel_ecef.x), static_cast<float>(f.vel_ecef.y),
                      static_cast<float>(f.vel_ecef.z)},
                     freq_offset_mps(), tof);
        emit(out, t, p);
    }
    if (vel & 0x02) {
        sim_rpt_0x56(p,
                     {static_cast<float>(f.vel_enu.x), static_cast<float>(f.vel_enu.y),
                      static_cast<float>(f.vel_enu.z)},
                     freq_offset_mps(), tof);
        emit(out, t, p);
    }
}

// Fix type bits of the superpackets: 0 none, 1 DGPS, 2 2-D, 3 filtered.
uint8_t fix_flags(const SIM_RECEIVER& rx, const SIM_STATE& st) {
    if (st.phase != SIM_FIXING) return 0x01;
    // Altitude hold and a filter together give 0x04 | 0x08 = 0x0C. Bit 0 stays clear here, since
    // it marks a missing fix.
    return static_cast<uint8_t>((rx.cur.alt_hold ? 0x04 : 0) | (rx.cur.filter[0] ? 0x08 : 0));
}

// Superpacket command 0x20 sends this report even without a fix. Position and satellite count are
// then 0, and bit 0 of the flags tells the host so. Slots of prn and iodc past nused stay 0.
void rpt_superpacket_20(const SIM_RECEIVER& rx, const SIM_STATE& st, double t, DORVPKT& p) {
    uint8_t prn[8] = {};
    int16_t iodc[8] = {};
    const int week = gps_week(t);
    for (int i = 0; i < st.sky.nused && i < 8; ++i) {
        prn[i] = st.sky.used_prn[i];
        iodc[i] = iodc_of(prn[i], week);
    }
    const SIM_PV& f = st.fix;
    const bool fixed = st.phase == SIM_FIXING;
    sim_rpt_0x8F20(p, {f.vel_enu.x, f.vel_enu.y, f.vel_enu.z}, fix_tow(rx, t), f.lat, f.lon, f.alt,
                   rx.cur.datum_idx, fix_flags(rx, st),
                   static_cast<uint8_t>(fixed ? st.sky.nused : 0), static_cast<int16_t>(week), prn,
                   iodc, SIM_UTC_OFFSET);
}

// The reports a demo shows in turn, one each second.
constexpr uint16_t OTHERS[] = {0x3D,  0x40,  0x42,  0x43,  0x48,  0x49,  0x4C,  0x4F, 0x54, 0x56,
                               0x59,  0x5A,  0x5B,  0x6E,  0x16F, 0x72,  0x74,  0x78, 0x83, 0x84,
                               0x103, 0x117, 0x118, 0x123, 0x124, 0x125, 0x127, 0x140};

// which is a report code, or 0x100 plus the subcode of a superpacket: 0x117 is 0x8F17. 0x16F
// stands for 0x6F01. Each code in OTHERS needs a case here, because sim_second sends p whether or
// not a case has filled it.
void other_report(const SIM_RECEIVER& rx, const SIM_STATE& st, uint16_t which, double t,
                  DORVPKT& p) {
    const SIM_SETTINGS& c = rx.cur;
    // Computed afresh instead of taken from st.fix, because these reports go out in every phase
    // and st.fix is empty without a fix.
    const SIM_PV f = sim_fix_at(rx.site, t, rx.opt.seed);
    const float tof = static_cast<float>(fix_tow(rx, t));
    const double bias = clock_bias_m(rx, t);
    const int week = gps_week(t);
    // The tracked satellite in the first channel, or null when none is tracked. The cases that use
    // it therefore have a second form, with another almanac entry or zeros.
    const SIM_SAT* first = st.sky.tracked.empty() ? nullptr : &st.sky.tracked[0];
    const double lambda = SIM_C / SIM_L1;
    switch (which) {
    case 0x3D:
        // Ports store stop bits as 0 or 1 and the report wants their number, hence the + 1; the
        // report for port 1 does the same.
        sim_rpt_0x3D(p, c.port[0].out_baud, c.port[0].in_baud, c.port[0].data_bits,
                     c.port[0].stop_bits + 1, c.port[0].protocols_out, c.port[0].protocols_in);
        break;
    case 0x40: {
        const SIM_ALM& a = first ? rx.alm.sv[first->prn - 1] : first_alm(rx);
        sim_rpt_0x40(p, a.prn, 0, static_cast<int16_t>(a.week), static_cast<float>(a.e),
                     static_cast<float>(a.t_oa), static_cast<float>(a.i_0),
                     static_cast<float>(a.OMEGADOT), static_cast<float>(a.sqrt_A),
                     static_cast<float>(a.OMEGA_0), static_cast<float>(a.omega),
                     static_cast<float>(a.M_0));
        break;
    }
    case 0x42:
        sim_rpt_0x42(p,
                     {static_cast<float>(f.ecef.x), static_cast<float>(f.ecef.y),
                      static_cast<float>(f.ecef.z)},
                     tof);
        break;
    case 0x43:
        sim_rpt_0x43(p,
                     {static_cast<float>(f.vel_ecef.x), static_cast<float>(f.vel_ecef.y),
                      static_cast<float>(f.vel_ecef.z)},
                     freq_offset_mps(), tof);
        break;
    case 0x48: sim_rpt_0x48(p, "SIMULATED SKY, ALL OK"); break;
    case 0x49: {
        uint8_t h[32];
        sv_health(rx, h);
        sim_rpt_0x49(p, h);
        break;
    }
    case 0x4C:
        sim_rpt_0x4C(p, c.rcvr.dyn_code, c.rcvr.elev_mask, c.rcvr.cno_mask, c.rcvr.dop_mask,
                     c.rcvr.dop_switch);
        break;
    case 0x4F:
        sim_rpt_0x4F(p, -9.3132257e-10, -1.0e-14f, SIM_UTC_OFFSET, 405504.0f,
                     static_cast<int16_t>(week), static_cast<int16_t>(week), 7, SIM_UTC_OFFSET);
        break;
    case 0x54: sim_rpt_0x54(p, static_cast<float>(bias), freq_offset_mps(), tof); break;
    case 0x56:
        sim_rpt_0x56(p,
                     {static_cast<float>(f.vel_enu.x), static_cast<float>(f.vel_enu.y),
                      static_cast<float>(f.vel_enu.z)},
                     freq_offset_mps(), tof);
        break;
    case 0x59: {
        const uint8_t none[32] = {};
        sim_rpt_0x59(p, 3, none);
        break;
    }
    case 0x5A:
        if (first)
            sim_rpt_0x5A(p, first->prn, 1000.0f, first->snr,
                         static_cast<float>(std::fmod(bias, 300.0) * 16.0 / 293.0),
                         static_cast<float>(first->doppler), gps_tow(t));
        else
            sim_rpt_0x5A(p, 0, 0, 0, 0, 0, gps_tow(t));
        break;
    case 0x5B:
        if (first)
            sim_rpt_0x5B(p, first->prn, std::max(0.0f, tow_f(t) - 900.0f), 0,
                         static_cast<uint8_t>(iodc_of(first->prn, week) & 0xFF),
                         static_cast<float>(std::floor(gps_tow(t) / 7200.0) * 7200.0), 0, 2.0f);
        else
            sim_rpt_0x5B(p, 0, 0, 0, 0, 0, 0, 0);
        break;
    case 0x6E: sim_rpt_0x6E(p, 1, 0, 1); break;
    case 0x16F: {
        cph1_datablock_struct b[CPH1_MAX_BLOCKS] = {};
        int n = 0;
        for (const SIM_SAT& s : st.sky.tracked) {
            // The report has room for CPH1_MAX_BLOCKS satellites; those in later channels are left
            // out.
            if (n == CPH1_MAX_BLOCKS) break;
            GNSS_VEC sp, sv;
            sim_sat_ecef(rx.alm.sv[s.prn - 1], t, sp, sv);
            // Straight-line distance from the site to the satellite at the same instant. The clock
            // bias is added to it once for the pseudorange and once, divided by the wavelength,
            // for the carrier phase, so the two describe the same range.
            const double range = std::sqrt((sp.x - f.ecef.x) * (sp.x - f.ecef.x) +
                                           (sp.y - f.ecef.y) * (sp.y - f.ecef.y) +
                                           (sp.z - f.ecef.z) * (sp.z - f.ecef.z));
            cph1_datablock_struct& k = b[n++];
            k.prn = s.prn;
            k.elev = static_cast<int8_t>(std::lround(s.el / DEG));
            k.azim = static_cast<int16_t>(std::lround(s.az / DEG));
            // Sent in quarters of a dB-Hz: 45.3 becomes 181.
            k.signal_strength = static_cast<uint8_t>(std::lround(s.snr * 4.0f));
            k.pseudorange = range + bias;
            k.carrier_phase = (range + bias) / lambda;
            k.Doppler = static_cast<float>(s.doppler);
        }
        sim_rpt_0x6F01(p, 0x5A, gps_tow(t) * 1000.0, bias / SIM_C * 1000.0, static_cast<uint8_t>(n),
                       b, 0xA5);
        break;
    }
    case 0x72:
        sim_rpt_0x72(p, 0, DORV_POS_FILT_PARMS{1.0f, 1, 0, 1, 0, 0.5f, 2.0f, 10.0f, 100.0f, 1});
        break;
    case 0x74: sim_rpt_0x74(p, 0.5f); break;
    case 0x78: sim_rpt_0x78(p, c.rcvr.dgps_age_limit); break;
    case 0x83: sim_rpt_0x83(p, {f.ecef.x, f.ecef.y, f.ecef.z}, bias, tof); break;
    case 0x84: sim_rpt_0x84(p, f.lat, f.lon, f.alt, bias, tof); break;
    case 0x103:
        sim_rpt_0x8F03(p, c.port[1].out_baud, c.port[1].in_baud, c.port[1].data_bits,
                       c.port[1].stop_bits + 1, c.port[1].protocols_out, c.port[1].protocols_in);
        break;
    case 0x117:
    case 0x118: {
        const SIM_UTM u = utm_of(f);
        if (which == 0x117)
            sim_rpt_0x8F17(p, static_cast<uint8_t>(u.letter), static_cast<int16_t>(u.zone),
                           static_cast<float>(u.northing), static_cast<float>(u.easting),
                           static_cast<float>(f.alt), static_cast<float>(bias), tof);
        else
            sim_rpt_0x8F18(p, static_cast<uint8_t>(u.letter), static_cast<int16_t>(u.zone),
                           u.northing, u.easting, f.alt, bias, tof);
        break;
    }
    case 0x123: {
        // Scales angles so that pi radians is 2^31: a latitude of 90 degrees becomes 2^30 =
        // 1073741824.
        const double ang = 2147483648.0 / SIM_PI;
        // The longitude field is unsigned, so western values are moved up by a full turn: -90
        // degrees becomes 270, which is sent as 3 * 2^30 = 3221225472 and still fits 32 bits.
        const double lon = f.lon < 0 ? f.lon + 2 * SIM_PI : f.lon;
        sim_rpt_0x8F23(p, static_cast<uint32_t>(std::llround(gps_tow(t) * 1000.0)),
                       static_cast<int16_t>(week), SIM_UTC_OFFSET, fix_flags(rx, st),
                       static_cast<int32_t>(std::llround(f.lat * ang)),
                       static_cast<uint32_t>(std::llround(lon * ang)),
                       static_cast<int32_t>(std::llround(f.alt * 1000.0)),
                       static_cast<int16_t>(std::lround(f.vel_enu.x / 0.005)),
                       static_cast<int16_t>(std::lround(f.vel_enu.y / 0.005)),
                       static_cast<int16_t>(std::lround(f.vel_enu.z / 0.005)));
        break;
    }
    case 0x124: sim_rpt_0x8F24(p, 0, 0); break;
    case 0x125: sim_rpt_0x8F25(p, 0); break;
    case 0x127: sim_rpt_0x8F27(p, 0, 0); break;
    case 0x140:
        sim_rpt_0x8F40(p, c.bexa_flags, 0, static_cast<int16_t>(c.bexa[0]), 1, c.vehicle_id);
        break;
    default: break;
    }
}

// ---- NMEA output -------------------------------------------------------

std::string nmea(const std::string& body) {
    // The checksum is the XOR of the characters between '$' and '*', without those two. A body
    // "AB" would give 0x41 ^ 0x42 = 0x03 and end in "*03".
    uint8_t cs = 0;
    for (char ch : body)
        cs ^= static_cast<uint8_t>(ch);
    char tail[8];
    std::snprintf(tail, sizeof tail, "*%02X\r\n", cs);
    return "$" + body + tail;
}

// Writes degrees and minutes without a separator, then the hemisphere: 48.8566 degrees north is 48
// and 0.8566 * 60 = 51.396, so "4851.3960,N". Longitudes take three digits for the degrees. The
// sign of rad shows only in the letter.
std::string nmea_angle(double rad, bool lat) {
    double deg = std::abs(rad) / DEG;
    int d = static_cast<int>(deg);
    double m = (deg - d) * 60.0;
    if (m >= 59.99995) { // keep the minutes below 60 once rounded
        ++d;
        m = 0;
    }
    char buf[32];
    std::snprintf(buf, sizeof buf, lat ? "%02d%07.4f,%c" : "%03d%07.4f,%c", d, m,
                  lat ? (rad < 0 ? 'S' : 'N') : (rad < 0 ? 'W' : 'E'));
    return buf;
}

// Appends each sentence selected in the mask to text. It must be called only with a fix, as
// sim_second does, because the validity fields are written as fixed characters.
void nmea_sentences(const SIM_RECEIVER& rx, const SIM_STATE& st, double t, std::string& text) {
    const int32_t mask = rx.cur.nmea_mask;
    const SIM_PV& f = st.fix;
    const std::time_t unix = static_cast<std::time_t>(std::floor(gps_to_unix(t, SIM_UTC_OFFSET)));
    std::tm u{};
    gmtime_r(&unix, &u);
    char hms[40], dmy[40];
    std::snprintf(hms, sizeof hms, "%02d%02d%02d.00", u.tm_hour, u.tm_min, u.tm_sec);
    std::snprintf(dmy, sizeof dmy, "%02d%02d%02d", u.tm_mday, u.tm_mon + 1, u.tm_year % 100);
    const std::string lat = nmea_angle(f.lat, true), lon = nmea_angle(f.lon, false);
    const double speed = std::hypot(f.vel_enu.x, f.vel_enu.y);
    // With east as the first argument the angle runs clockwise from north. atan2 gives -180 to
    // 180, so due west comes out as -90 and is turned into 270 below.
    double course = std::atan2(f.vel_enu.x, f.vel_enu.y) / DEG;
    if (course < 0) course += 360.0;
    char b[160];
    if (mask & 0x01) {
        std::snprintf(b, sizeof b, "GPGGA,%s,%s,%s,1,%02d,%.1f,%.1f,M,0.0,M,,", hms, lat.c_str(),
                      lon.c_str(), st.sky.nused, st.sky.dops.hdop, f.alt);
        text += nmea(b);
    }
    if (mask & 0x02) {
        std::snprintf(b, sizeof b, "GPGLL,%s,%s,%s,A,A", lat.c_str(), lon.c_str(), hms);
        text += nmea(b);
    }
    if (mask & 0x04) {
        // Speed goes out in knots and in km/h: 10 m/s is 10 / 0.514444 = 19.44 knots and 36 km/h.
        std::snprintf(b, sizeof b, "GPVTG,%.1f,T,,M,%.2f,N,%.2f,K,A", course, speed / 0.514444,
                      speed * 3.6);
        text += nmea(b);
    }
    if (mask & 0x08) {
        const int n = static_cast<int>(st.sky.tracked.size());
        // Four satellites fit in a sentence: 9 tracked need (9 + 3) / 4 = 3 sentences. With none
        // tracked one sentence is still sent, with the count 0.
        const int msgs = std::max(1, (n + 3) / 4);
        for (int m = 0; m < msgs; ++m) {
            std::string body = "GPGSV," + std::to_string(msgs) + "," + std::to_string(m + 1) + "," +
                               std::to_string(n);
            for (int k = m * 4; k < n && k < m * 4 + 4; ++k) {
                const SIM_SAT& s = st.sky.tracked[k];
                char sv[32];
                // An azimuth of 359.6 degrees rounds to 360; the remainder turns it into 000.
                std::snprintf(sv, sizeof sv, ",%02d,%02ld,%03ld,%02ld", s.prn,
                              std::lround(s.el / DEG), std::lround(s.az / DEG) % 360,
                              std::lround(s.snr));
                body += sv;
            }
            text += nmea(body);
        }
    }
    if (mask & 0x10) {
        std::string body = "GPGSA,A,3";
        // The sentence has twelve satellite fields although at most eight are used; the others
        // stay empty so that the DOPs keep their place.
        for (int i = 0; i < 12; ++i) {
            char sv[8];
            if (i < st.sky.nused)
                std::snprintf(sv, sizeof sv, ",%02d", st.sky.used_prn[i]);
            else
                std::snprintf(sv, sizeof sv, ",");
            body += sv;
        }
        std::snprintf(b, sizeof b, ",%.1f,%.1f,%.1f", st.sky.dops.pdop, st.sky.dops.hdop,
                      st.sky.dops.vdop);
        text += nmea(body + b);
    }
    if (mask & 0x20) {
        std::snprintf(b, sizeof b, "GPZDA,%s,%02d,%02d,%04d,00,00", hms, u.tm_mday, u.tm_mon + 1,
                      u.tm_year + 1900);
        text += nmea(b);
    }
    if (mask & 0x40) {
        std::snprintf(b, sizeof b, "GPRMC,%s,A,%s,%s,%.2f,%.1f,%s,,,A", hms, lat.c_str(),
                      lon.c_str(), speed / 0.514444, course, dmy);
        text += nmea(b);
    }
}

// ---- Settings ------------------------------------------------------------

bool port_valid(const SIM_PORT& p) {
    // Data bits are a code, 5 less than their number, so 2 and 3 mean 7 and 8 bits. This check for
    // new settings is narrower than the one in sim_port_line, which can also describe 5 and 6
    // bits.
    return p.in_baud >= 1 && p.in_baud <= 9 && p.out_baud >= 1 && p.out_baud <= 9 &&
           (p.data_bits == 2 || p.data_bits == 3) && p.parity <= 2 && p.stop_bits <= 1;
}

// Resets the saved settings along with the current ones, so a later 0x25 reset also comes back to
// factory values. rx.opt must be set before the call, since port 0's parity is taken from it.
void factory(SIM_RECEIVER& rx) {
    rx.cur = SIM_SETTINGS{};
    rx.cur.port[0].parity = rx.opt.parity;
    rx.saved = rx.cur;
    rx.uploads.clear();
}

void send_version(const SIM_RECEIVER& rx, DORVPKT& p) {
    sim_rpt_0x45(p, rx.opt.old_firmware ? VERSION_OLD : VERSION_NEW);
}

// The answer is built with the builder of the set command, as command and report 0xBC share one
// layout.
void send_port(const SIM_RECEIVER& rx, uint8_t n, DORVPKT& p) {
    const SIM_PORT& s = rx.cur.port[n];
    cmd_0xBCs(p, n, s.in_baud, s.out_baud, s.data_bits, s.parity, s.stop_bits, s.flow_control,
              s.protocols_in, s.protocols_out, s.reserved);
}

// Works on a copy, so the subcode goes into the packet while the stored settings keep theirs.
void send_rcvr(const SIM_RECEIVER& rx, uint8_t subcode, DORVPKT& p) {
    DORV_RCVR_CFG c = rx.cur.rcvr;
    c.bSubcode = subcode;
    cmd_0xBBs(p, c);
}

void send_datum(const SIM_RECEIVER& rx, DORVPKT& p) {
    sim_rpt_0x8F15(p, rx.cur.datum_idx, rx.cur.datum);
}

void send_bexa(const SIM_RECEIVER& rx, DORVPKT& p) {
    const SIM_SETTINGS& c = rx.cur;
    sim_rpt_0x7F(p, 0, c.bexa_flags, c.bexa[0], c.bexa[1], c.bexa[2], c.bexa[3], c.bexa[4],
                 c.bexa[5], c.bexa[6], c.bexa[7], c.bexa[8], c.vehicle_id);
}

// System data of one type from the receiver's memory: an uploaded block
// first, else what the receiver knows of its own constellation. False when
// it has none for that satellite.
bool system_data(const SIM_RECEIVER& rx, uint8_t type, uint8_t prn, double t,
                 std::vector<uint8_t>& block) {
    // The key joins type and PRN: type 6 for PRN 12 is 0x60C. An uploaded block is returned just
    // as it came, even for a satellite that the almanac lacks, and it stays until factory clears
    // it. Types 3 to 5 also need the PRN byte they were loaded with to be found here.
    const auto up = rx.uploads.find(type << 8 | prn);
    if (up != rx.uploads.end()) {
        block = up->second;
        return true;
    }
    // The range test has to come before the index, since PRN 0 would address the element before
    // the array. Only types 2 and 6 need a; the others describe the whole system and answer
    // without it.
    const SIM_ALM* a = prn >= 1 && prn <= SIM_MAX_PRN && rx.alm.sv[prn - 1].prn != 0
                           ? &rx.alm.sv[prn - 1]
                           : nullptr;
    const int week = gps_week(t);
    switch (type) {
    case 2: {
        if (a == nullptr) return false;
        uint8_t b[layout_0x58_alm.len];
        sim_alm_block(alm_info(*a, week), b);
        block.assign(std::begin(b), std::end(b));
        return true;
    }
    case 3: {
        uint8_t h[32], b[layout_0x58_alh.len];
        sv_health(rx, h);
        const SIM_ALM& ref = first_alm(rx);
        sim_health_block(static_cast<uint8_t>(ref.week & 0xFF), h,
                         static_cast<uint8_t>(ref.t_oa / 4096.0), b);
        block.assign(std::begin(b), std::end(b));
        return true;
    }
    case 4: {
        const ION_INFO ion{1.1176e-08f, 7.4506e-09f, -5.9605e-08f, -5.9605e-08f,
                           90112.0f,    0.0f,        -196608.0f,   -65536.0f};
        uint8_t b[layout_0x58_ion.len];
        sim_ion_block(ion, b);
        block.assign(std::begin(b), std::end(b));
        return true;
    }
    case 5: {
        const UTC_INFO utc{-9.3132257e-10,
                           -1.0e-14f,
                           SIM_UTC_OFFSET,
                           405504.0f,
                           static_cast<int16_t>(week),
                           static_cast<int16_t>(week),
                           7,
                           SIM_UTC_OFFSET};
        uint8_t b[layout_0x58_utc.len];
        sim_utc_block(utc, b);
        block.assign(std::begin(b), std::end(b));
        return true;
    }
    case 6: {
        if (a == nullptr) return false;
        uint8_t b[layout_0x58_nav.len];
        sim_nav_block(nav_info(*a, t), b);
        block.assign(std::begin(b), std::end(b));
        return true;
    }
    default: return false;
    }
}

// Returns false when the packet is not one this receiver can parse.
bool answer(SIM_RECEIVER& rx, const DORVPKT& cmd, double t, std::vector<SIM_EMIT>& out) {
    DORVPKT p;
    // The state is taken before the command changes anything, so an answer shows the phase and sky
    // as they were when it arrived. The parsers return nonzero on failure. Each false below makes
    // sim_command send 0x13, so a case has to refuse before it emits or stores.
    const SIM_STATE st = sim_state_at(rx, t);
    SIM_SETTINGS& c = rx.cur;
    auto reply = [&] { emit(out, t, p); };
    switch (cmd.code) {
    case 0x1E: {
        uint8_t code = 0;
        if (cmd_0x1E_parse(cmd, code) ||
            (code != DORV_RESET_ERASE_RAM && code != DORV_RESET_FACTORY))
            return false;
        // Battery RAM and the saved settings are both gone.
        factory(rx);
        // Kind 2 is the cold start. Together with reset_at it makes sim_state_at run through the
        // phases without time and without a fix.
        rx.reset_kind = 2;
        rx.reset_at = t;
        send_version(rx, p);
        SIM_EMIT e;
        // The version report follows RESTART_DELAY later, and line_before asks for port 0's
        // settings to apply ahead of it, because the reset may have changed them.
        e.at = t + RESTART_DELAY;
        e.pkt = p;
        e.line_before = true;
        e.line = rx.cur.port[0];
        out.push_back(e);
        return true;
    }
    case 0x25: {
        if (cmd.len != 0) return false;
        // Changes that were not saved with superpacket command 0x26 are lost here. Uploaded blocks
        // stay, unlike in the reset 0x1E.
        rx.cur = rx.saved;
        rx.reset_kind = 1;
        rx.reset_at = t;
        send_version(rx, p);
        SIM_EMIT e;
        e.at = t + RESTART_DELAY;
        e.pkt = p;
        e.line_before = true;
        e.line = rx.cur.port[0];
        out.push_back(e);
        return true;
    }
    case 0x1F:
        if (cmd.len != 0) return false;
        send_version(rx, p);
        reply();
        return true;
    case 0x21:
        if (cmd.len != 0) return false;
        rpt_time(st, t, p);
        reply();
        return true;
    case 0x23:
    case 0x31:
    case 0x2B:
    case 0x32: {
        // Initial positions only speed up a real start; the model knows where it is.
        float a, b, d;
        // The packet is parsed only to judge it. The values are dropped, and a good command gets
        // no reply at all.
        const short bad = cmd.code == 0x23   ? cmd_0x23_parse(cmd, a, b, d)
                          : cmd.code == 0x31 ? cmd_0x31_parse(cmd, a, b, d)
                          : cmd.code == 0x2B ? cmd_0x2B_parse(cmd, a, b, d)
                                             : cmd_0x32_parse(cmd, a, b, d);
        return bad == 0;
    }
    case 0x24:
        if (cmd.len != 0) return false;
        rpt_selection(rx, st, p);
        reply();
        return true;
    case 0x26:
        if (cmd.len != 0) return false;
        sim_rpt_0x46(p, st.health, st.error);
        reply();
        sim_rpt_0x4B(p, MACHINE_ID, st.status_1, 1);
        reply();
        return true;
    case 0x27:
        if (cmd.len != 0) return false;
        rpt_levels(st, p);
        reply();
        return true;
    case 0x2A: {
        uint8_t op = 0;
        float alt = 0;
        if (cmd_0x2A_parse(cmd, op, alt)) return false;
        // Any other operation changes nothing and just reads the setting back. Once set, ref_alt
        // replaces the altitude of the fixes from sim_state_at.
        if (op == DORV_ALT_SET) {
            c.ref_alt = alt;
            c.alt_hold = 1;
        } else if (op == DORV_ALT_DISABLE) {
            c.alt_hold = 0;
        }
        sim_rpt_0x4A_2(p, c.ref_alt, 0.0f, c.alt_hold);
        reply();
        return true;
    }
    case 0x2D:
        if (cmd.len != 0) return false;
        sim_rpt_0x4D(p, static_cast<float>(OSC_OFFSET_HZ));
        reply();
        return true;
    case 0x2E: {
        float tow = 0;
        int16_t week = 0;
        if (cmd_0x2E_parse(cmd, tow, week)) return false;
        // Only a receiver without time takes it; it then starts searching.
        const bool take = st.phase == SIM_NO_TIME && gps_tow_valid(tow) && week > 0;
        // Moves the reset back so that exactly COLD_NO_TIME has passed: the phase without time
        // ends at once and 7 s of search remain. The time in the command is only checked for
        // validity, as the simulation keeps its own.
        if (take) rx.reset_at = t - COLD_NO_TIME;
        sim_rpt_0x4E(p, take ? 'Y' : 'N');
        reply();
        return true;
    }
    case 0x35:
        // Four bytes set the options and an empty packet asks for them; the answer is the same
        // report with the values now in force. Commands 0x70, 0x7A and 0x7E follow the same
        // pattern.
        if (cmd.len == 4)
            rpt_0x55(cmd, c.io[0], c.io[1], c.io[2], c.io[3]);
        else if (cmd.len != 0)
            return false;
        sim_rpt_0x55(p, c.io[0], c.io[1], c.io[2], c.io[3]);
        reply();
        return true;
    case 0x37: {
        if (cmd.len != 0) return false;
        const bool fixed = st.phase == SIM_FIXING;
        // With a fix now the answer names the current second, otherwise the last fix that
        // sim_second or an earlier run of it recorded. A negative last_fix means there was none,
        // and time and week are sent as 0.
        const double last = fixed ? std::floor(t) : rx.last_fix;
        sim_rpt_0x57(p, fixed ? 1 : 0, 0, last >= 0 ? static_cast<float>(fix_tow(rx, last)) : 0,
                     static_cast<int16_t>(last >= 0 ? gps_week(last) : 0));
        reply();
        positions(rx, st, t, out);
        if (fixed && (c.io[0] & 0x20)) {
            rpt_superpacket_20(rx, st, t, p);
            reply();
        }
        return true;
    }
    case 0x38: {
        uint8_t type = 0, prn = 0;
        // One code serves both as query and as load, so the query form is tried first and only a
        // packet that does not fit it is read as a load.
        if (cmd_0x38q_parse(cmd, type, prn) == 0) {
            if (type < 2 || type > 6) return false;
            std::vector<uint8_t> block;
            if (system_data(rx, type, prn, t, block))
                sim_rpt_0x58(p, 2, type, prn, block.data(), static_cast<int>(block.size()));
            else
                sim_rpt_0x58(p, 3, type, prn, nullptr, 0); // no data for that satellite
            reply();
            return true;
        }
        const uint8_t* data = nullptr;
        int n = 0;
        if (cmd_0x38s_parse(cmd, type, prn, data, n)) return false;
        // A load is the report's own layout: let its decoder judge the block.
        uint8_t op, ty, sv, dl;
        ALM_INFO a{};
        ALH_PARMS h{};
        ION_INFO i{};
        UTC_INFO u{};
        NAV_INFO v{};
        // The decoded values are thrown away; only the verdict of the report's decoder counts. The
        // raw bytes are kept and later returned by system_data.
        if (type < 2 || type > 6 || rpt_0x58(cmd, op, ty, sv, dl, a, h, i, u, v)) return false;
        // Almanac and ephemeris belong to one satellite, so these two types need a real PRN.
        if ((type == 2 || type == 6) && (prn < 1 || prn > SIM_MAX_PRN)) return false;
        rx.uploads[type << 8 | prn].assign(data, data + n);
        sim_rpt_0x58(p, 1, type, prn, nullptr, 0);
        reply();
        return true;
    }
    case 0x3C:
    case 0x65: {
        uint8_t prn = 0;
        if ((cmd.code == 0x3C ? cmd_0x3C_parse(cmd, prn) : cmd_0x65_parse(cmd, prn)) ||
            prn > SIM_MAX_PRN)
            return false;
        // PRN 0 asks for all tracked satellites, up to this many reports. With an empty sky no
        // report goes out, yet the command counts as answered.
        const size_t most = cmd.code == 0x3C ? 8 : 12;
        std::vector<uint8_t> list;
        if (prn != 0)
            list.push_back(prn);
        else
            for (const SIM_SAT& s : st.sky.tracked)
                if (list.size() < most) list.push_back(s.prn);
        for (uint8_t sv : list) {
            if (cmd.code == 0x3C)
                rpt_track(st, sv, t, p);
            else
                rpt_dgps(rx, st, sv, t, p);
            reply();
        }
        return true;
    }
    case 0x62: {
        uint8_t mode = 0;
        if (cmd_0x62_parse(cmd, mode) || mode > DORV_DGPS_QUERY) return false;
        if (mode != DORV_DGPS_QUERY) c.rcvr.dgps_mode = mode;
        sim_rpt_0x82(p, c.rcvr.dgps_mode);
        reply();
        return true;
    }
    case 0x70:
        if (cmd.len == 4)
            rpt_0x70(cmd, c.filter[0], c.filter[1], c.filter[2], c.filter[3]);
        else if (cmd.len != 0)
            return false;
        cmd_0x70s(p, c.filter[0], c.filter[1], c.filter[2], c.filter[3]);
        reply();
        return true;
    case 0x7A:
        if (cmd.len != 0) {
            uint8_t sub, interval;
            int32_t mask;
            // An interval of 0 is refused because sim_second divides by it. A mask of 0 is
            // accepted and turns the NMEA output off.
            if (rpt_0x7B(cmd, sub, interval, mask) || interval == 0) return false;
            c.nmea_interval = interval;
            c.nmea_mask = mask;
        }
        sim_rpt_0x7B(p, 0, c.nmea_interval, c.nmea_mask);
        reply();
        return true;
    case 0x7E:
        if (cmd.len != 0) {
            uint8_t sub, flags;
            uint16_t v[9];
            char id[5];
            // Decodes into locals, so a refused packet leaves the stored settings as they were.
            if (rpt_0x7F(cmd, sub, flags, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8],
                         id) ||
                sub != 0)
                return false;
            c.bexa_flags = flags;
            std::copy(std::begin(v), std::end(v), c.bexa);
            std::memcpy(c.vehicle_id, id, sizeof c.vehicle_id);
        }
        send_bexa(rx, p);
        reply();
        return true;
    case 0xBB: {
        uint8_t subcode = 0;
        if (cmd_0xBBq_parse(cmd, subcode) == 0) {
            if (subcode != 0 && subcode != 3) return false;
            send_rcvr(rx, subcode, p);
            reply();
            return true;
        }
        DORV_RCVR_CFG cfg{};
        // The comparisons are written as !(x >= 0) rather than x < 0 so that a NaN, which fails
        // every comparison, is refused too.
        if (rpt_0xBB(cmd, cfg) || cfg.dgps_mode > 3 || !(cfg.elev_mask >= 0) ||
            !(cfg.elev_mask < SIM_PI / 2) || !(cfg.cno_mask >= 0) || !(cfg.dop_mask > 0) ||
            !(cfg.dop_switch >= 0))
            return false;
        // The answer repeats the subcode that came with the command, while the settings are stored
        // with subcode 0.
        const uint8_t subcode_used = cfg.bSubcode;
        cfg.bSubcode = 0;
        c.rcvr = cfg;
        send_rcvr(rx, subcode_used, p);
        reply();
        return true;
    }
    case 0xBC: {
        uint8_t port = 0;
        if (cmd_0xBCq_parse(cmd, port) == 0) {
            if (port > 1) return false;
            send_port(rx, port, p);
            reply();
            return true;
        }
        SIM_PORT s;
        if (rpt_0xBC(cmd, port, s.in_baud, s.out_baud, s.data_bits, s.parity, s.stop_bits,
                     s.flow_control, s.protocols_in, s.protocols_out, s.reserved) ||
            port > 1 || !port_valid(s))
            return false;
        // The answer still leaves at the old settings; the line changes after it.
        c.port[port] = s;
        send_port(rx, port, p);
        SIM_EMIT e;
        e.at = t;
        e.pkt = p;
        // Only port 0 drives the simulated line. Settings for port 1 are stored and echoed but
        // change nothing on it.
        e.line_after = port == 0;
        e.line = s;
        out.push_back(e);
        return true;
    }
    case DORV_SUPER_CMD: {
        // The first data byte selects the superpacket, so an empty packet must be refused before
        // it is read.
        if (cmd.len < 1) return false;
        switch (cmd.buf[0]) {
        case 0x15:
            // The set form is 43 bytes long: the subcode, a two-byte index and five doubles, 1 + 2
            // + 40. Any other length has to pass as the query.
            if (cmd.len == 43) {
                int16_t idx = 0;
                double k[5];
                if (rpt_0x8F15(cmd, idx, k) || idx < 0) return false;
                c.datum_idx = idx;
                // Five zeros mean that the command gave an index alone. The WGS-84 figures are
                // then stored beside it, so that the datum never has an axis of 0.
                const bool given =
                    std::any_of(std::begin(k), std::end(k), [](double v) { return v != 0; });
                const double wgs84[5] = {0, 0, 0, WGS84_A, WGS84_E2};
                std::copy(given ? k : wgs84, (given ? k : wgs84) + 5, c.datum);
            } else if (cmd_0x8E15q_parse(cmd)) {
                return false;
            }
            send_datum(rx, p);
            reply();
            return true;
        case 0x19:
            if (cmd.len == 3) {
                if (cmd.buf[2] != 'E' && cmd.buf[2] != 'D') return false;
                rpt_0x8F19(cmd, c.utm);
            } else if (cmd.len != 1) {
                return false;
            }
            sim_rpt_0x8F19(p, c.utm);
            reply();
            return true;
        case 0x20: {
            uint8_t enable = 0;
            if (cmd_0x8E20_parse(cmd, enable) == 0) {
                if (enable > 1) return false;
                // Bit 0x20 is the same one that command 0x35 can set and that sim_second and the
                // answer to 0x37 test. The other option bits are kept.
                c.io[0] = static_cast<uint8_t>(enable ? c.io[0] | 0x20 : c.io[0] & ~0x20);
            } else if (cmd.len != 1) {
                return false;
            }
            rpt_superpacket_20(rx, st, t, p);
            reply();
            return true;
        }
        case 0x26:
            if (cmd.len != 1) return false;
            // The saved copy survives a 0x25 reset, but 0x1E overwrites it with factory values.
            rx.saved = rx.cur;
            sim_rpt_0x8F26(p, 0);
            reply();
            return true;
        default: return false;
        }
    }
    default: return false;
    }
}

} // namespace

// Translates the codes of a port into real line settings, with the baud rate of the output side.
// Baud code 7, data code 3, parity 0 and stop 0 give 9600, 8, 'N' and 1. On false the outputs are
// untouched, and the range check also guards the two table lookups.
bool sim_port_line(const SIM_PORT& p, int& baud, int& data_bits, char& parity, int& stop_bits) {
    if (p.out_baud < 1 || p.out_baud > 9 || p.data_bits > 3 || p.parity > 2 || p.stop_bits > 1)
        return false;
    baud = BAUDS[p.out_baud];
    data_bits = p.data_bits + 5;
    parity = "NOE"[p.parity];
    stop_bits = p.stop_bits + 1;
    return true;
}

bool sim_receiver_init(SIM_RECEIVER& rx, const SIM_OPTIONS& opt, double start, std::string& error) {
    // Clears everything from an earlier use. The options have to be in place before factory runs,
    // because it reads the parity from them.
    rx = SIM_RECEIVER{};
    rx.opt = opt;
    factory(rx);
    rx.start = start;
    rx.site.lat = opt.lat_deg * DEG;
    rx.site.lon = opt.lon_deg * DEG;
    rx.site.alt = opt.alt_m;
    rx.site.speed = opt.speed;
    rx.site.heading = opt.heading_deg * DEG;
    rx.site.start = start;
    if (opt.almanac_file.empty()) {
        rx.alm = sim_synthetic_almanac(start);
        return true;
    }
    // A directory opens and reads as empty: say what it is, not "no almanac".
    std::error_code ec;
    // The form with an error code does not throw: on a failure it returns false, and the open
    // below then reports the reason.
    if (std::filesystem::is_directory(opt.almanac_file, ec)) {
        error = "almanac " + opt.almanac_file + ": " + std::strerror(EISDIR);
        return false;
    }
    std::ifstream in(opt.almanac_file, std::ios::binary);
    if (!in) {
        error = "almanac " + opt.almanac_file + ": " + std::strerror(errno);
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    std::string why;
    if (!sim_parse_yuma(text.str(), rx.alm, why)) {
        error = "almanac " + opt.almanac_file + ": " + why;
        return false;
    }
    // YUMA weeks are counted modulo 1024: take the roll-over nearest the start.
    const int now = gps_week(start);
    for (SIM_ALM& a : rx.alm.sv) {
        if (a.prn == 0) continue;
        // Steps through w, w + 1024 and so on up to now + 1024 and keeps the nearest. For file
        // week 1020 and a start in week 2050 the candidates are 1020, 2044 and 3068, and 2044 wins
        // with a distance of 6. A tie keeps the earlier week.
        const int w = a.week % 1024;
        int best = w;
        for (int k = w; k <= now + 1024; k += 1024)
            if (std::abs(k - now) < std::abs(best - now)) best = k;
        a.week = best;
    }
    return true;
}

SIM_STATE sim_state_at(const SIM_RECEIVER& rx, double t) {
    SIM_STATE st;
    // The sky is computed from the true position, not from the noisy fix, so noise in the fix
    // cannot change which satellites are tracked.
    const SIM_PV truth = sim_site_at(rx.site, t);
    st.sky = sim_sky_at(rx.alm, truth, t, rx.cur.rcvr.elev_mask, rx.cur.rcvr.cno_mask, rx.opt.seed);
    const double dt = t - rx.reset_at;
    const int ntracked = static_cast<int>(st.sky.tracked.size());
    st.ephemerides = ntracked;
    bool starting = false;
    if (rx.reset_kind == 2) {
        // Error and status stay set long after the start has ended, for as long as reset_kind is
        // 2. A 0x25 reset makes it 1 and so ends them.
        st.error = 0x01;    // battery RAM lost at this start
        st.status_1 = 0x02; // no real-time clock at this start
        if (dt < COLD_FIXED) st.status_1 |= 0x08;
        if (dt < COLD_NO_TIME) {
            st.phase = SIM_NO_TIME;
            st.health = 1;
            st.sky.tracked.clear();
            starting = true;
        } else if (dt < COLD_FIXED) {
            st.phase = SIM_NO_FIX;
            // One more ephemeris arrives every 1.75 s: 7 s after the reset it is (7 - 3) / 1.75 =
            // 2.3, so 2, and health is 10. The limit of 3 keeps the count below the four that a
            // fix needs.
            st.ephemerides = std::min({3, ntracked, static_cast<int>((dt - COLD_NO_TIME) / 1.75)});
            st.health = static_cast<uint8_t>(8 + st.ephemerides);
            starting = true;
        }
    } else if (rx.reset_kind == 1 && dt < WARM_FIXED) {
        st.phase = SIM_NO_FIX;
        st.ephemerides = 0;
        st.health = 8;
        starting = true;
    }
    // During a start satellites may be tracked but none is used. Only the count is cleared, not
    // used_prn, so readers of that list must stop at nused.
    if (starting) {
        st.sky.nused = 0;
        st.sky.dops = SIM_DOPS{};
        for (SIM_SAT& s : st.sky.tracked)
            s.used = false;
        return st;
    }
    // The order of these tests decides which health is reported: too few tracked comes first (3
    // tracked give 7), then too few used (2 used give 10), then a PDOP above the mask. A fix is
    // made only when all three pass.
    if (ntracked < 4) {
        st.phase = SIM_NO_FIX;
        st.health = static_cast<uint8_t>(4 + ntracked);
    } else if (st.sky.nused < 4) {
        st.phase = SIM_NO_FIX;
        st.health = static_cast<uint8_t>(8 + st.sky.nused);
    } else if (st.sky.dops.pdop > rx.cur.rcvr.dop_mask) {
        st.phase = SIM_NO_FIX;
        st.health = 3;
    } else {
        st.phase = SIM_FIXING;
        st.health = 0;
        st.fix = sim_fix_at(rx.site, t, rx.opt.seed);
        if (rx.cur.alt_hold) {
            st.fix.alt = rx.cur.ref_alt;
            // The Earth-fixed position must be computed again from the held altitude, or it would
            // disagree with latitude, longitude and height in the other reports.
            st.fix.ecef = lla_to_ecef(st.fix.lat, st.fix.lon, st.fix.alt);
        }
    }
    return st;
}

void sim_command(SIM_RECEIVER& rx, const DORVPKT& cmd, double t, std::vector<SIM_EMIT>& out) {
    if (answer(rx, cmd, t, out)) return;
    DORVPKT p;
    sim_rpt_0x13(p, cmd);
    emit(out, t, p);
}

// Meant to be called once per simulated second. Position reports come first, then the superpacket,
// then NMEA, and last the extra report of the all option, which goes out even without a fix.
void sim_second(SIM_RECEIVER& rx, double t, std::vector<SIM_EMIT>& out) {
    const SIM_STATE st = sim_state_at(rx, t);
    if (st.phase == SIM_FIXING) {
        rx.last_fix = t;
        positions(rx, st, t, out);
        if (rx.cur.io[0] & 0x20) {
            DORVPKT p;
            rpt_superpacket_20(rx, st, t, p);
            emit(out, t, p);
        }
        const long sec = static_cast<long>(std::floor(gps_tow(t)));
        // The interval is aligned to the time of week and not to the command: with 5 the sentences
        // come at seconds divisible by 5. The maximum keeps the remainder from dividing by 0.
        if (rx.cur.nmea_mask != 0 && sec % std::max<int>(1, rx.cur.nmea_interval) == 0) {
            SIM_EMIT e;
            e.at = t;
            nmea_sentences(rx, st, t, e.text);
            out.push_back(e);
        }
    }
    if (rx.opt.all_reports) {
        DORVPKT p;
        // The counter lives in rx and takes one code per call, so the 28 entries of OTHERS come
        // round every 28 seconds.
        other_report(rx, st, OTHERS[rx.next_other++ % std::size(OTHERS)], t, p);
        emit(out, t, p);
    }
}

// Describes port 0 in the order baud, data bits, stop bits, parity: at 9600 baud, 8 bits, no
// parity and one stop bit the middle reads "9600,8,1,N". The result is empty for the old firmware,
// which is binary only, and for port codes that sim_port_line refuses.
std::string sim_break_text(const SIM_RECEIVER& rx) {
    if (rx.opt.old_firmware) return "";
    int baud, bits, stop;
    char parity;
    if (!sim_port_line(rx.cur.port[0], baud, bits, parity, stop)) return "";
    char text[128];
    std::snprintf(text, sizeof text, "PR0;PORT,0,DORV,%d,%d,%d,%c,NONE,;READY;\r\n", baud, bits,
                  stop, parity);
    return text;
}
