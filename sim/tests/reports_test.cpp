// Every report encoder against our decoder: what the simulator writes is
// what the programs read.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "field_text.h"
#include "rpt_layout.h"
#include "sim_reports.h"
#include "sim_test_util.h"
#include "t_format.h"
#include "t_parser.h"

namespace {

using S = std::vector<std::string>;

// Bytes unlike each other, so that a list out of order shows.
struct BYTES {
    // The array sits in a struct because a function cannot return a bare array, while the helpers
    // below hand these lists back by value at compile time.
    uint8_t v[32];
};
// Gives 32 bytes counting up from first: distinct_bytes(0x20) runs from 0x20 to 0x3F.
constexpr BYTES distinct_bytes(int first) {
    BYTES b{};
    for (int i = 0; i < 32; ++i)
        b.v[i] = static_cast<uint8_t>(first + i);
    return b;
}
// Bytes 0 to 30 hold their own index, while the last is 0x3F instead of 31, so an encoder that
// merely counted upwards would be caught.
constexpr BYTES HEALTH = [] {
    BYTES b = distinct_bytes(0);
    b.v[31] = 0x3F;
    return b;
}();
// Counts from 0x20, except that byte 4 is 1 instead of 0x24. That makes index 4 easy to recognise
// when the 0x59 row reads it back.
constexpr BYTES STATUS = [] {
    BYTES b = distinct_bytes(0x20);
    b.v[4] = 1;
    return b;
}();

// The field view of a list given as bytes, after the fields before it.
S with_items(S head, const char* name, const BYTES& b) {
    // Appends one text per byte, such as "status_code[4]=1". std::to_string takes the byte as an
    // integer, so it prints a number and not a character. The head was passed by value, so the
    // caller's list does not change.
    for (int i = 0; i < 32; ++i)
        head.push_back(std::string(name) + "[" + std::to_string(i) + "]=" + std::to_string(b.v[i]));
    return head;
}

// One row of the table: how to build a packet, how to read it back, and what else must hold. A row
// with a null layout skips the comparison of report number and length, and a row with empty fields
// skips the field view, so in such rows check has to carry the proof.
struct ROUND_TRIP {
    const char* name;
    // The packet code alone, which is not unique in the table: the 0x58 rows differ in their data
    // type or operation, and the 0x8F rows in their subpacket.
    uint8_t code;
    // Gets a packet full of stale bytes, so it must set the code, status, length and every data
    // byte that counts.
    std::function<void(DORVPKT&)> encode;
    std::function<void(const DORVPKT&)> check; // decodes and compares
    const DORV_LAYOUT* layout;                 // the fixed layout it packs, if any
    S fields;                                  // the whole field view, where it has one
};

// Arguments next to each other mostly differ, so two swapped fields show up. Floats appear in the
// field texts with up to 9 significant digits and doubles with up to 17, enough to tell
// neighbouring values apart: 0.01f reads 0.00999999978, the nearest float to 0.01. That is why the
// expected texts look odd where the value has no exact binary form.
const ROUND_TRIP cases[] = {
    {"0x13", 0x13,
     [](DORVPKT& r) {
         // Stands for a received packet that the receiver refuses. The report answers with its
         // code followed by its data, so two data bytes give a length of three.
         DORVPKT bad{};
         bad.code = 0x99;
         bad.len = 2;
         bad.buf[0] = 0x10;
         bad.buf[1] = 0x42;
         sim_rpt_0x13(r, bad);
     },
     [](const DORVPKT& r) {
         // Checked first, because the three bytes below mean something only if the encoder wrote
         // them.
         ASSERT_EQ(r.len, 3);
         EXPECT_EQ(r.buf[0], 0x99);
         EXPECT_EQ(r.buf[1], 0x10);
         EXPECT_EQ(r.buf[2], 0x42);
     },
     nullptr, S{}},
    {"0x3D", 0x3D, [](DORVPKT& r) { sim_rpt_0x3D(r, 7, 6, 3, 1, 2, 4); },
     [](const DORVPKT& r) {
         // Six one-byte settings, all different, so each variable can match only its own position
         // in the packet.
         uint8_t a, b, c, d, e, f;
         ASSERT_EQ(rpt_0x3D(r, a, b, c, d, e, f), 0);
         EXPECT_EQ(a, 7);
         EXPECT_EQ(b, 6);
         EXPECT_EQ(c, 3);
         EXPECT_EQ(d, 1);
         EXPECT_EQ(e, 2);
         EXPECT_EQ(f, 4);
     },
     &layout_0x3D,
     S{"tx_baud_index=7", "rx_baud_index=6", "char_format_index=3", "stop_bits=1",
       "tx_mode_index=2", "rx_mode_index=4"}},
    {"0x40", 0x40,
     [](DORVPKT& r) {
         sim_rpt_0x40(r, 9, 1.5f, 2300, 0.01f, 61440, 0.96f, -8e-9f, 5153.6f, 1, 2, 3);
     },
     [](const DORVPKT& r) {
         uint8_t prn;
         int16_t wk;
         float tzc, e, toa, i0, od, sa, o0, w, m0;
         ASSERT_EQ(rpt_0x40(r, prn, tzc, wk, e, toa, i0, od, sa, o0, w, m0), 0);
         // The floats are compared exactly: they travel as their own bits, so no rounding is
         // allowed on the way.
         EXPECT_EQ(prn, 9);
         EXPECT_EQ(wk, 2300);
         EXPECT_EQ(e, 0.01f);
         EXPECT_EQ(sa, 5153.6f);
         EXPECT_EQ(m0, 3.0f);
     },
     &layout_0x40,
     S{"sv_prn=9", "t_zc=1.5", "week_num=2300", "eccentricity=0.00999999978", "t_oa=61440",
       "i_0=0.959999979", "OMEGA_dot=-7.99999977e-09", "sqrt_A=5153.6001", "OMEGA_0=1", "omega=2",
       "M_0=3"}},
    {"0x41", 0x41, [](DORVPKT& r) { sim_rpt_0x41(r, 345600.5f, 2300, 18); },
     [](const DORVPKT& r) {
         float tow, off;
         int16_t wk;
         ASSERT_EQ(rpt_0x41(r, tow, wk, off), 0);
         // Floats near 345600 are 1/32 s apart, so the half second survives even in single
         // precision.
         EXPECT_EQ(tow, 345600.5f);
         EXPECT_EQ(wk, 2300);
         EXPECT_EQ(off, 18.0f);
     },
     &layout_0x41, S{"time_of_week=345600.5", "week_num=2300", "UTC_offset=18"}},
    {"0x42", 0x42,
     [](DORVPKT& r) {
         sim_rpt_0x42(r, {4.2e6f, 1.7e5f, 4.78e6f}, 12.0f);
     },
     [](const DORVPKT& r) {
         // The encoder takes the position as one vector and the decoder gives an array. Only the
         // first and last components are compared here; the middle one is covered by the field
         // texts.
         float p[3], t;
         ASSERT_EQ(rpt_0x42(r, p, t), 0);
         EXPECT_EQ(p[0], 4.2e6f);
         EXPECT_EQ(p[2], 4.78e6f);
         EXPECT_EQ(t, 12.0f);
     },
     &layout_0x42,
     S{"pos_ECEF[0]=4200000", "pos_ECEF[1]=170000", "pos_ECEF[2]=4780000", "time_of_fix=12"}},
    {"0x43", 0x43,
     [](DORVPKT& r) {
         sim_rpt_0x43(r, {1, -2, 3}, 4, 5);
     },
     [](const DORVPKT& r) {
         float v[3], f, t;
         ASSERT_EQ(rpt_0x43(r, v, f, t), 0);
         // A negative component between two positive ones shows both a lost sign and a wrong
         // order.
         EXPECT_EQ(v[1], -2.0f);
         EXPECT_EQ(f, 4.0f);
         EXPECT_EQ(t, 5.0f);
     },
     &layout_0x43,
     S{"ECEF_vel[0]=1", "ECEF_vel[1]=-2", "ECEF_vel[2]=3", "freq_offset=4", "time_of_fix=5"}},
    {"0x45", 0x45,
     [](DORVPKT& r) {
         sim_rpt_0x45(r, {7, 14, 12, 6, 3, 2, 21, 18, 4, 5});
     },
     [](const DORVPKT& r) {
         uint8_t v[10];
         // Ten single bytes in the order of the field texts: the version and date of one part,
         // then those of the other. The years are compared as the raw bytes, with no century
         // added.
         ASSERT_EQ(rpt_0x45(r, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9]), 0);
         EXPECT_EQ(v[0], 7);
         EXPECT_EQ(v[6], 21);
         EXPECT_EQ(v[9], 5);
     },
     &layout_0x45,
     S{"major_nav_version=7", "minor_nav_version=14", "nav_day=12", "nav_month=6", "nav_year=3",
       "major_dsp_version=2", "minor_dsp_version=21", "dsp_day=18", "dsp_month=4", "dsp_year=5"}},
    {"0x46", 0x46, [](DORVPKT& r) { sim_rpt_0x46(r, 8, 0x11); },
     [](const DORVPKT& r) {
         uint8_t s, e;
         ASSERT_EQ(rpt_0x46(r, s, e), 0);
         EXPECT_EQ(s, 8);
         // The field view prints bytes in decimal, so 0x11 here is error_code=17 there.
         EXPECT_EQ(e, 0x11);
     },
     &layout_0x46, S{"status_code=8", "error_code=17"}},
    {"0x47", 0x47,
     [](DORVPKT& r) {
         // The length of this report depends on the number of satellites, so it has no fixed
         // layout and the row gives nullptr. The field view lists all the PRNs first and then all
         // the signal levels.
         const uint8_t prn[] = {3, 16, 31};
         const float snr[] = {40.5f, 44.0f, 35.25f};
         sim_rpt_0x47(r, 3, prn, snr);
     },
     [](const DORVPKT& r) {
         // Sized for the largest list the report can carry, as the decoder fills as many entries
         // as the packet says.
         uint8_t n, prn[RPT_0x47_MAX_SVS];
         float snr[RPT_0x47_MAX_SVS];
         ASSERT_EQ(rpt_0x47(r, n, prn, snr), 0);
         // Has to hold before the entries are read: with a smaller count prn[1] or snr[2] would
         // never have been filled.
         ASSERT_EQ(n, 3);
         EXPECT_EQ(prn[1], 16);
         EXPECT_EQ(snr[2], 35.25f);
     },
     nullptr,
     S{"nsvs=3", "sv_prn[0]=3", "sv_prn[1]=16", "sv_prn[2]=31", "snr[0]=40.5", "snr[1]=44",
       "snr[2]=35.25"}},
    {"0x48", 0x48, [](DORVPKT& r) { sim_rpt_0x48(r, "SIMULATED SKY"); },
     [](const DORVPKT& r) {
         // The message is 22 characters and a terminator. "SIMULATED SKY" has 13, so the encoder
         // must fill up with 9 spaces; if it did not, the stale bytes of the packet would show in
         // the text.
         char m[23];
         ASSERT_EQ(rpt_0x48(r, m), 0);
         EXPECT_STREQ(m, "SIMULATED SKY         ");
     },
     &layout_0x48, S{"message='SIMULATED SKY         '"}},
    {"0x49", 0x49, [](DORVPKT& r) { sim_rpt_0x49(r, HEALTH.v); },
     [](const DORVPKT& r) {
         uint8_t h[32];
         ASSERT_EQ(rpt_0x49(r, h), 0);
         // Only the two ends are compared here; the field texts cover all 32 bytes and their
         // order.
         EXPECT_EQ(h[0], 0);
         EXPECT_EQ(h[31], 0x3F);
     },
     &layout_0x49, with_items({}, "sv_health", HEALTH)},
    {"0x4A", 0x4A, [](DORVPKT& r) { sim_rpt_0x4A(r, 0.85f, -0.04f, 60, 1234, 345600); },
     [](const DORVPKT& r) {
         float la, lo, al, cb, t;
         ASSERT_EQ(rpt_0x4A(r, la, lo, al, cb, t), 0);
         // Five floats, with the angles in radians. The negative longitude checks that the sign is
         // carried.
         EXPECT_EQ(la, 0.85f);
         EXPECT_EQ(lo, -0.04f);
         EXPECT_EQ(t, 345600.0f);
     },
     &layout_0x4A,
     S{"lat=0.850000024", "lon=-0.0399999991", "alt=60", "clock_bias=1234", "time_of_fix=345600"}},
    {"0x4A 9-byte", 0x4A, [](DORVPKT& r) { sim_rpt_0x4A_2(r, 120.5f, 0, 1); },
     [](const DORVPKT& r) {
         // A second report under code 0x4A: two floats and a byte, 9 bytes, against the 20 bytes
         // of the five floats above. With the code the same, the length is what tells the two
         // apart.
         float a, d;
         uint8_t f;
         ASSERT_EQ(rpt_0x4A_2(r, a, d, f), 0);
         EXPECT_EQ(a, 120.5f);
         EXPECT_EQ(f, 1);
     },
     &layout_0x4A_2, S{"alt=120.5", "dummy=0", "alt_flag=1"}},
    {"0x4B", 0x4B, [](DORVPKT& r) { sim_rpt_0x4B(r, 90, 0x0A, 1); },
     [](const DORVPKT& r) {
         uint8_t m, a, b;
         ASSERT_EQ(rpt_0x4B(r, m, a, b), 0);
         EXPECT_EQ(m, 90);
         EXPECT_EQ(a, 0x0A);
         EXPECT_EQ(b, 1);
     },
     &layout_0x4B, S{"machine_id=90", "status_1=10", "status_2=1"}},
    {"0x4C", 0x4C, [](DORVPKT& r) { sim_rpt_0x4C(r, 1, 0.0873f, 30, 12, 5); },
     [](const DORVPKT& r) {
         uint8_t d;
         float a, b, c, e;
         ASSERT_EQ(rpt_0x4C(r, d, a, b, c, e), 0);
         EXPECT_EQ(d, 1);
         // The elevation mask is in radians; 0.0873 is about 5 degrees.
         EXPECT_EQ(a, 0.0873f);
         EXPECT_EQ(e, 5.0f);
     },
     &layout_0x4C,
     S{"dyn_code=1", "el_mask=0.0873000026", "snr_mask=30", "dop_mask=12", "dop_switch=5"}},
    {"0x4D", 0x4D, [](DORVPKT& r) { sim_rpt_0x4D(r, 123.25f); },
     [](const DORVPKT& r) {
         float o;
         ASSERT_EQ(rpt_0x4D(r, o), 0);
         EXPECT_EQ(o, 123.25f);
     },
     &layout_0x4D, S{"osc_offset=123.25"}},
    {"0x4E", 0x4E, [](DORVPKT& r) { sim_rpt_0x4E(r, 'Y'); },
     [](const DORVPKT& r) {
         uint8_t y;
         ASSERT_EQ(rpt_0x4E(r, y), 0);
         // The answer is a character, but the field view shows the byte as a number, and 'Y' is
         // 89.
         EXPECT_EQ(y, 'Y');
     },
     &layout_0x4E, S{"response=89"}},
    {"0x4F", 0x4F, [](DORVPKT& r) { sim_rpt_0x4F(r, 1e-9, 2e-15f, 18, 61440, 2300, 2301, 7, 19); },
     [](const DORVPKT& r) {
         // a0 is a double and a1 a float, which is why their expected texts have 17 and 9 digits.
         double a0;
         float a1, tod;
         int16_t dt, wnt, wnl, dn, dtl;
         ASSERT_EQ(rpt_0x4F(r, a0, a1, dt, tod, wnt, wnl, dn, dtl), 0);
         EXPECT_EQ(a0, 1e-9);
         EXPECT_EQ(dt, 18);
         // 2301 against wn_t=2300, and 19 against dt_ls=18: the weeks and the leap seconds come in
         // pairs of the same type, so equal values would hide a swap.
         EXPECT_EQ(wnl, 2301);
         EXPECT_EQ(dtl, 19);
     },
     &layout_0x4F,
     S{"a0=1.0000000000000001e-09", "a1=2.00000001e-15", "dt_ls=18", "time_of_data=61440",
       "wn_t=2300", "wn_lsf=2301", "dn=7", "dt_lsf=19"}},
    {"0x54", 0x54, [](DORVPKT& r) { sim_rpt_0x54(r, 1, 2, 3); },
     [](const DORVPKT& r) {
         float a, b, c;
         ASSERT_EQ(rpt_0x54(r, a, b, c), 0);
         EXPECT_EQ(c, 3.0f);
     },
     &layout_0x54, S{"clock_bias=1", "freq_offset=2", "time_of_fix=3"}},
    {"0x55", 0x55, [](DORVPKT& r) { sim_rpt_0x55(r, 0x12, 0x02, 0x01, 0x04); },
     [](const DORVPKT& r) {
         uint8_t a, b, c, d;
         ASSERT_EQ(rpt_0x55(r, a, b, c, d), 0);
         // The first and last of four like bytes are read here; the two between them are checked
         // by the field texts.
         EXPECT_EQ(a, 0x12);
         EXPECT_EQ(d, 0x04);
     },
     &layout_0x55, S{"pos_code=18", "vel_code=2", "time_code=1", "aux_code=4"}},
    {"0x56", 0x56,
     [](DORVPKT& r) {
         sim_rpt_0x56(r, {0.5f, -1, 0}, 2, 3);
     },
     [](const DORVPKT& r) {
         float v[3], f, t;
         ASSERT_EQ(rpt_0x56(r, v, f, t), 0);
         EXPECT_EQ(v[0], 0.5f);
         EXPECT_EQ(t, 3.0f);
     },
     &layout_0x56,
     S{"vel_ENU[0]=0.5", "vel_ENU[1]=-1", "vel_ENU[2]=0", "freq_offset=2", "time_of_fix=3"}},
    {"0x57", 0x57, [](DORVPKT& r) { sim_rpt_0x57(r, 1, 0, 345600, 2300); },
     [](const DORVPKT& r) {
         uint8_t s, d;
         float t;
         int16_t w;
         ASSERT_EQ(rpt_0x57(r, s, d, t, w), 0);
         EXPECT_EQ(s, 1);
         EXPECT_EQ(w, 2300);
     },
     &layout_0x57, S{"source_code=1", "diag_code=0", "time_of_fix=345600", "week_num=2300"}},
    {"0x58 almanac", 0x58,
     [](DORVPKT& r) {
         // t_oa_raw and t_oa agree as in the broadcast almanac, which counts in units of 4096 s:
         // 15 x 4096 = 61440. The two weeks at the end differ on purpose of the check, 2299 and
         // 2300, so that one cannot pass for the other.
         const ALM_INFO a{15,   2,       0.004f,  61440,  0.96875f, -0.03125f,   5153.6f,
                          2.5f, -0.75f,  -1.25f,  0.125f, -0.0625f, 26560000.0f, 0.25f,
                          1.5f, -0.375f, 4096.0f, 2299,   2300};
         uint8_t blk[layout_0x58_alm.len];
         // System data is built in two steps: the block first, then the 0x58 packet around it with
         // the operation, the data type, the PRN and the block's length. Here that length is 2
         // bytes, 15 floats and 2 weeks of 16 bits: 2 + 60 + 4 = 66.
         sim_alm_block(a, blk);
         sim_rpt_0x58(r, 2, 2, 7, blk, layout_0x58_alm.len);
     },
     [](const DORVPKT& r) {
         const SYSTEM_DATA d = decode_0x58(r);
         // decode_0x58 returns everything in one structure, with a member for each data type. The
         // others are worth reading only when result is 0.
         ASSERT_EQ(d.result, 0);
         EXPECT_EQ(d.prn, 7);
         EXPECT_EQ(d.n, layout_0x58_alm.len);
         EXPECT_EQ(d.a.t_oa_raw, 15);
         EXPECT_EQ(d.a.e, 0.004f);
         EXPECT_EQ(d.a.M_0, -1.25f);
         EXPECT_EQ(d.a.wn_oa, 2300);
     },
     nullptr,
     S{"op_code=2",        "data_type=2",     "sv_prn=7",    "data_length=66", "t_oa_raw=15",
       "SV_health=2",      "e=0.00400000019", "t_oa=61440",  "i_0=0.96875",    "OMEGADOT=-0.03125",
       "sqrt_A=5153.6001", "OMEGA_0=2.5",     "omega=-0.75", "M_0=-1.25",      "a_f0=0.125",
       "a_f1=-0.0625",     "Axis=26560000",   "n=0.25",      "OMEGA_n=1.5",    "ODOT_n=-0.375",
       "t_zc=4096",        "weeknum=2299",    "wn_oa=2300"}},
    {"0x58 health page", 0x58,
     [](DORVPKT& r) {
         uint8_t hl[32] = {};
         // Health entry 30 comes back as raw[31], because the block starts with one byte of its
         // own, 252. After the 32 health bytes, raw[33] holds the 15.
         hl[30] = 0x3F;
         uint8_t blk[layout_0x58_alh.len];
         sim_health_block(252, hl, 15, blk);
         sim_rpt_0x58(r, 2, 3, 0, blk, layout_0x58_alh.len);
     },
     [](const DORVPKT& r) {
         const SYSTEM_DATA d = decode_0x58(r);
         ASSERT_EQ(d.result, 0);
         EXPECT_EQ(d.h.raw[0], 252);
         EXPECT_EQ(d.h.raw[31], 0x3F);
         EXPECT_EQ(d.h.raw[33], 15);
     },
     nullptr, S{}},
    {"0x58 ionosphere", 0x58,
     [](DORVPKT& r) {
         // The eight floats take 32 bytes, yet the block is 40 bytes long, so the field view does
         // not show the whole of it.
         ION_INFO ion{1e-8f, 2e-8f, -6e-8f, -1e-7f, 9e4f, 1e5f, -6e4f, -3e5f};
         uint8_t blk[layout_0x58_ion.len];
         sim_ion_block(ion, blk);
         sim_rpt_0x58(r, 2, 4, 0, blk, layout_0x58_ion.len);
     },
     [](const DORVPKT& r) {
         const SYSTEM_DATA d = decode_0x58(r);
         ASSERT_EQ(d.result, 0);
         // The first and last coefficients are compared: a block shifted by one float would fail
         // at both ends.
         EXPECT_EQ(d.i.alpha_0, 1e-8f);
         EXPECT_EQ(d.i.beta_3, -3e5f);
     },
     nullptr,
     S{"op_code=2", "data_type=4", "sv_prn=0", "data_length=40", "alpha_0=9.99999994e-09",
       "alpha_1=1.99999999e-08", "alpha_2=-5.99999979e-08", "alpha_3=-1.00000001e-07",
       "beta_0=90000", "beta_1=100000", "beta_2=-60000", "beta_3=-300000"}},
    {"0x58 UTC", 0x58,
     [](DORVPKT& r) {
         // A_0 is a double and A_1 a float, and the leap seconds before and after the change are
         // 18 and 19, so a wrong width or a swapped pair shows in the values that follow.
         UTC_INFO u{-9.3e-10, 1e-14f, 18, 405504, 2300, 2301, 7, 19};
         uint8_t blk[layout_0x58_utc.len];
         sim_utc_block(u, blk);
         sim_rpt_0x58(r, 2, 5, 0, blk, layout_0x58_utc.len);
     },
     [](const DORVPKT& r) {
         const SYSTEM_DATA d = decode_0x58(r);
         ASSERT_EQ(d.result, 0);
         EXPECT_EQ(d.u.A_0, -9.3e-10);
         EXPECT_EQ(d.u.delta_t_LS, 18);
         EXPECT_EQ(d.u.t_ot, 405504.0f);
         EXPECT_EQ(d.u.delta_t_LSF, 19);
     },
     nullptr,
     S{"op_code=2", "data_type=5", "sv_prn=0", "data_length=39", "A_0=-9.2999999999999999e-10",
       "A_1=9.99999982e-15", "delta_t_LS=18", "t_ot=405504", "WN_t=2300", "WN_LSF=2301", "DN=7",
       "delta_t_LSF=19"}},
    {"0x58 ephemeris", 0x58,
     [](DORVPKT& r) {
         // The record nests a clock part and an orbit part. The block packs them one after the
         // other behind the PRN and t_ephem: 5 + 32 + 130 bytes, which is the data_length of 167
         // below.
         NAV_INFO nav{};
         nav.sv_number = 12;
         nav.t_ephem = 3600;
         nav.ephclk = {2300, 1, 2, 3, 4, 345, -0.5f, 7200.0f, 0.25f, -0.125f, 1e-5f, 2.5f};
         nav.ephorb = {77,         5,           10.5f,   0.75f,    1.25,      -0.375f,
                       0.0123,     0.625f,      5153.65, 14400.0f, -0.0625f,  -2.5,
                       0.03125f,   0.96875,     250.25f, 1.75,     -0.15625f, 0.1875f,
                       26559710.5, 0.001953125, 0.9375,  2.125,    -7.29e-5};
         uint8_t blk[layout_0x58_nav.len];
         sim_nav_block(nav, blk);
         // The PRN goes in twice, once in the packet's head as sv_prn and once inside the block as
         // sv_number; both are 12 here.
         sim_rpt_0x58(r, 2, 6, 12, blk, layout_0x58_nav.len);
     },
     [](const DORVPKT& r) {
         const SYSTEM_DATA d = decode_0x58(r);
         ASSERT_EQ(d.result, 0);
         EXPECT_EQ(d.v.sv_number, 12);
         EXPECT_EQ(d.v.t_ephem, 3600.0f);
         // 345 is more than 255, so an issue number cut to one byte would come back as 89.
         EXPECT_EQ(d.v.ephclk.IODC, 345);
         EXPECT_EQ(d.v.ephclk.a_f0, 1e-5f);
         // Neither 0.0123 nor 5153.65 has an exact float, so these comparisons fail if a double
         // passes through single precision anywhere on the way.
         EXPECT_EQ(d.v.ephorb.e, 0.0123);
         EXPECT_EQ(d.v.ephorb.sqrt_A, 5153.65);
         EXPECT_EQ(d.v.ephorb.ODOT_n, -7.29e-5);
     },
     nullptr,
     S{"op_code=2",
       "data_type=6",
       "sv_prn=12",
       "data_length=167",
       "sv_number=12",
       "t_ephem=3600",
       "weeknum=2300",
       "codeL2=1",
       "L2Pdata=2",
       "SVacc_raw=3",
       "SV_health=4",
       "IODC=345",
       "T_GD=-0.5",
       "t_oc=7200",
       "a_f2=0.25",
       "a_f1=-0.125",
       "a_f0=9.99999975e-06",
       "SVacc=2.5",
       "IODE=77",
       "fit_interval=5",
       "C_rs=10.5",
       "delta_n=0.75",
       "M_0=1.25",
       "C_uc=-0.375",
       "e=0.0123",
       "C_us=0.625",
       "sqrt_A=5153.6499999999996",
       "t_oe=14400",
       "C_ic=-0.0625",
       "OMEGA_0=-2.5",
       "C_is=0.03125",
       "i_0=0.96875",
       "C_rc=250.25",
       "omega=1.75",
       "OMEGADOT=-0.15625",
       "IDOT=0.1875",
       "Axis=26559710.5",
       "n=0.001953125",
       "r1me2=0.9375",
       "OMEGA_n=2.125",
       "ODOT_n=-7.2899999999999997e-05"}},
    {"0x58 acknowledgement", 0x58, [](DORVPKT& r) { sim_rpt_0x58(r, 1, 2, 5, nullptr, 0); },
     [](const DORVPKT& r) {
         // An acknowledgement carries no block: the encoder gets a null pointer with length 0, and
         // the field view ends after the PRN, with no data_length.
         const SYSTEM_DATA d = decode_0x58(r);
         ASSERT_EQ(d.result, 0);
         EXPECT_EQ(d.op, 1);
         EXPECT_EQ(d.ty, 2);
         EXPECT_EQ(d.prn, 5);
     },
     nullptr, S{"op_code=1", "data_type=2", "sv_prn=5"}},
    {"0x59", 0x59, [](DORVPKT& r) { sim_rpt_0x59(r, 3, STATUS.v); },
     [](const DORVPKT& r) {
         uint8_t c, s[32];
         ASSERT_EQ(rpt_0x59(r, c, s), 0);
         EXPECT_EQ(c, 3);
         // Byte 4 is the one that breaks the count in STATUS, so this fails if the list is shifted
         // by one against the code_type byte before it.
         EXPECT_EQ(s[4], 1);
     },
     &layout_0x59, with_items({"code_type=3"}, "status_code", STATUS)},
    {"0x5A", 0x5A, [](DORVPKT& r) { sim_rpt_0x5A(r, 4, 1, 45.5f, 512.25f, -1234.5f, 345600.125); },
     [](const DORVPKT& r) {
         uint8_t p;
         float a, b, c, d;
         double t;
         ASSERT_EQ(rpt_0x5A(r, p, a, b, c, d, t), 0);
         EXPECT_EQ(p, 4);
         EXPECT_EQ(d, -1234.5f);
         // The time is a double here, unlike the float times of the reports above. An eighth of a
         // second is exact in binary, so it can be compared exactly.
         EXPECT_EQ(t, 345600.125);
     },
     &layout_0x5A,
     S{"sv_prn=4", "sample_length=1", "signal_level=45.5", "code_phase=512.25", "Doppler=-1234.5",
       "time_of_fix=345600.125"}},
    {"0x5B", 0x5B, [](DORVPKT& r) { sim_rpt_0x5B(r, 5, 100, 0, 77, 7200, 1, 2.4f); },
     [](const DORVPKT& r) {
         uint8_t p, h, io, f;
         float tc, te, acc;
         ASSERT_EQ(rpt_0x5B(r, p, tc, h, io, te, f, acc), 0);
         // The two single bytes after the first float are the health, 0, and the issue number, 77;
         // reading them in the wrong order would give 0 here.
         EXPECT_EQ(io, 77);
         EXPECT_EQ(acc, 2.4f);
     },
     &layout_0x5B,
     S{"sv_prn=5", "time_of_collection=100", "sv_health=0", "sv_iode=77", "time_of_eph=7200",
       "fit_interval_flag=1", "sv_accy=2.4000001"}},
    {"0x5C", 0x5C,
     [](DORVPKT& r) { sim_rpt_0x5C(r, 17, 1, 12, 2, 3, 44.5f, 345599, 0.7f, 3.1f, 4, 5, 6, 1); },
     [](const DORVPKT& r) {
         // Single bytes stand on both sides of four floats, so a field of the wrong width moves
         // all that come after it; the last byte, data_collect_flag, would then be wrong.
         uint8_t p, sl, ch, aq, eph, o, im, bd, dc;
         float s, t, el, az;
         ASSERT_EQ(rpt_0x5C(r, p, sl, ch, aq, eph, s, t, el, az, o, im, bd, dc), 0);
         EXPECT_EQ(p, 17);
         EXPECT_EQ(sl, 1);
         EXPECT_EQ(ch, 12);
         EXPECT_EQ(s, 44.5f);
         EXPECT_EQ(az, 3.1f);
         EXPECT_EQ(dc, 1);
     },
     &layout_0x5C,
     S{"sv_prn=17", "slot=1", "chan=12", "acq_flag=2", "eph_flag=3", "signal_level=44.5",
       "time_of_last_msmt=345599", "elev=0.699999988", "azim=3.0999999", "old_msmt_flag=4",
       "integer_msec_flag=5", "bad_data_flag=6", "data_collect_flag=1"}},
    {"0x6D", 0x6D,
     [](DORVPKT& r) {
         // The report has one PRN for each satellite used, so its length varies and no fixed
         // layout is given.
         const uint8_t prn[] = {1, 5, 9, 30};
         sim_rpt_0x6D(r, 4, 0, 4, 1.8f, 1.0f, 1.5f, 0.9f, prn);
     },
     [](const DORVPKT& r) {
         uint8_t n, man, nd, prn[RPT_0x6D_MAX_SVS];
         float p, h, v, t;
         ASSERT_EQ(rpt_0x6D(r, n, man, nd, p, h, v, t, prn), 0);
         // The number of satellites and the dimension of the fix share the first byte: 4 in each
         // half makes 0x44.
         EXPECT_EQ(r.buf[0], 0x44);
         EXPECT_EQ(n, 4);
         EXPECT_EQ(nd, 4);
         EXPECT_EQ(p, 1.8f);
         EXPECT_EQ(prn[3], 30);
     },
     nullptr,
     S{"nsvs=4", "manual_mode=0", "ndim=4", "pdop=1.79999995", "hdop=1", "vdop=1.5",
       "tdop=0.899999976", "sv_prn[0]=1", "sv_prn[1]=5", "sv_prn[2]=9", "sv_prn[3]=30"}},
    {"0x6E", 0x6E, [](DORVPKT& r) { sim_rpt_0x6E(r, 1, 0, 5); },
     [](const DORVPKT& r) {
         uint8_t a, b, c;
         ASSERT_EQ(rpt_0x6E(r, a, b, c), 0);
         EXPECT_EQ(c, 5);
     },
     &layout_0x6E, S{"subcode=1", "enable=0", "interval=5"}},
    {"0x6F-01", 0x6F,
     [](DORVPKT& r) {
         // Both blocks start out zeroed and each sets only some members, so a value that turned up
         // in the wrong block would be seen.
         cph1_datablock_struct b[2] = {};
         b[0].prn = 3;
         b[0].elev = -2;
         b[0].azim = 270;
         b[0].pseudorange = 21e6;
         b[1].prn = 9;
         b[1].Doppler = -800.5f;
         sim_rpt_0x6F01(r, 0x10, 345600.0, 1.5e-4, 2, b, 0x03);
     },
     [](const DORVPKT& r) {
         cph1_msg_struct m{};
         ASSERT_EQ(rpt_0x6F01(r, m), 0);
         EXPECT_EQ(m.numsvs, 2);
         EXPECT_EQ(m.receive_time, 345600.0);
         // The elevation is signed, as a satellite may be below the horizon, and an azimuth of 270
         // does not fit in one byte.
         EXPECT_EQ(m.sv_blocks[0].elev, -2);
         EXPECT_EQ(m.sv_blocks[0].azim, 270);
         EXPECT_EQ(m.sv_blocks[0].pseudorange, 21e6);
         EXPECT_EQ(m.sv_blocks[1].Doppler, -800.5f);
         // Comes after the two blocks, so it is right only if both had the expected size.
         EXPECT_EQ(m.postamble, 0x03);
     },
     nullptr, S{}},
    {"0x70", 0x70, [](DORVPKT& r) { cmd_0x70s(r, 1, 0, 2, 3); },
     [](const DORVPKT& r) {
         // The packet is built with the command that sets these switches: it has the same code and
         // layout as the report, so the report's decoder reads it.
         uint8_t a, b, c, d;
         ASSERT_EQ(rpt_0x70(r, a, b, c, d), 0);
         EXPECT_EQ(a, 1);
         EXPECT_EQ(b, 0);
         EXPECT_EQ(c, 2);
     },
     &layout_0x70, S{"dyn_switch=1", "static_switch=0", "alt_switch=2", "extra=3"}},
    {"0x72", 0x72,
     [](DORVPKT& r) {
         sim_rpt_0x72(r, 2, DORV_POS_FILT_PARMS{1.5f, 1, 2, 3, 4, 5, 6, 7, 8, 9});
     },
     [](const DORVPKT& r) {
         int16_t pf;
         // Zeroed first, so that a member the decoder leaves out reads 0 and fails against the
         // values set above, none of which is 0.
         DORV_POS_FILT_PARMS p{};
         ASSERT_EQ(rpt_0x72(r, pf, p), 0);
         EXPECT_EQ(pf, 2);
         EXPECT_EQ(p.flt1, 1.5f);
         // chr4 is the last of four bytes between floats, and flt5 and chr5 end the record, so
         // these comparisons show whether the packing holds after each change of width.
         EXPECT_EQ(p.chr4, 4);
         EXPECT_EQ(p.flt5, 8.0f);
         EXPECT_EQ(p.chr5, 9);
     },
     &layout_0x72,
     S{"pf=2", "flt1=1.5", "chr1=1", "chr2=2", "chr3=3", "chr4=4", "flt2=5", "flt3=6", "flt4=7",
       "flt5=8", "chr5=9"}},
    {"0x74", 0x74, [](DORVPKT& r) { sim_rpt_0x74(r, 0.25f); },
     [](const DORVPKT& r) {
         float a;
         ASSERT_EQ(rpt_0x74(r, a), 0);
         EXPECT_EQ(a, 0.25f);
     },
     &layout_0x74, S{"alt_filter_parm=0.25"}},
    {"0x78", 0x78, [](DORVPKT& r) { sim_rpt_0x78(r, 30); },
     [](const DORVPKT& r) {
         int16_t a;
         ASSERT_EQ(rpt_0x78(r, a), 0);
         EXPECT_EQ(a, 30);
     },
     &layout_0x78, S{"maxage=30"}},
    {"0x7B", 0x7B, [](DORVPKT& r) { sim_rpt_0x7B(r, 0, 5, 0x13); },
     [](const DORVPKT& r) {
         uint8_t s, i;
         int32_t m;
         ASSERT_EQ(rpt_0x7B(r, s, i, m), 0);
         EXPECT_EQ(i, 5);
         // The mask is a 32-bit value; 0x13 is the 19 of the field texts.
         EXPECT_EQ(m, 0x13);
     },
     nullptr, S{"subcode=0", "nmea_interval=5", "nmea_mask=19"}},
    {"0x7F", 0x7F, [](DORVPKT& r) { sim_rpt_0x7F(r, 0, 1, 2, 3, 4, 5, 6, 60000, 8, 9, 10, "SIM"); },
     [](const DORVPKT& r) {
         uint8_t s, f;
         // Nine 16-bit values follow the two bytes, so the last element of p stays unused.
         uint16_t p[10];
         // Four characters and a terminator. "SIM" has three, so the unused fourth place must not
         // bring a stale byte into the text.
         char id[5];
         ASSERT_EQ(rpt_0x7F(r, s, f, p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], p[8], id), 0);
         EXPECT_EQ(f, 1);
         EXPECT_EQ(p[0], 2);
         // 60000 is past the signed 16-bit limit of 32767; read as signed it would be -5536.
         EXPECT_EQ(p[5], 60000);
         EXPECT_EQ(p[8], 10);
         EXPECT_STREQ(id, "SIM");
     },
     &layout_0x7F,
     S{"subcode=0", "Flags=1", "toh_offset=2", "AL_period=3", "CP_period=4", "ID_period=5",
       "LN_period=6", "PV_period=60000", "ST_period=8", "TM_period=9", "VR_period=10",
       "VehicleID='SIM'"}},
    {"0x82", 0x82, [](DORVPKT& r) { sim_rpt_0x82(r, 3); },
     [](const DORVPKT& r) {
         uint8_t m;
         ASSERT_EQ(rpt_0x82(r, m), 0);
         EXPECT_EQ(m, 3);
     },
     &layout_0x82, S{"diff_mode=3"}},
    {"0x83", 0x83,
     [](DORVPKT& r) {
         sim_rpt_0x83(r, {4.2e6, 1.7e5, 4.78e6}, 1234.5, 7);
     },
     [](const DORVPKT& r) {
         double p[3], cb;
         float t;
         ASSERT_EQ(rpt_0x83(r, p, cb, t), 0);
         // The position and clock bias are doubles here, where report 0x42 carries the position as
         // floats; only the time stays a float.
         EXPECT_EQ(p[1], 1.7e5);
         EXPECT_EQ(cb, 1234.5);
     },
     &layout_0x83,
     S{"ECEF_pos[0]=4200000", "ECEF_pos[1]=170000", "ECEF_pos[2]=4780000", "clock_bias=1234.5",
       "time_of_fix=7"}},
    {"0x84", 0x84, [](DORVPKT& r) { sim_rpt_0x84(r, 0.852708, 0.041053, 60.25, 5, 7); },
     [](const DORVPKT& r) {
         double la, lo, al, cb;
         float t;
         ASSERT_EQ(rpt_0x84(r, la, lo, al, cb, t), 0);
         // 0.852708 has no exact float, so equality shows that the latitude kept its full double
         // precision.
         EXPECT_EQ(la, 0.852708);
         EXPECT_EQ(al, 60.25);
     },
     &layout_0x84,
     S{"lat=0.85270800000000002", "lon=0.041052999999999999", "alt=60.25", "clock_bias=5",
       "time_of_fix=7"}},
    {"0x85", 0x85, [](DORVPKT& r) { sim_rpt_0x85(r, 6, 0, 1, 2, 3, 4, 5, 6.5f, 7, 8); },
     [](const DORVPKT& r) {
         uint8_t a, b, c, d, e, f;
         float z, rc, rr, dr;
         ASSERT_EQ(rpt_0x85(r, a, b, c, d, e, f, z, rc, rr, dr), 0);
         EXPECT_EQ(a, 6);
         // f is the last of the six bytes before the four floats, and rc the second float, so one
         // comparison falls on each side of the change of width.
         EXPECT_EQ(f, 4);
         EXPECT_EQ(rc, 6.5f);
     },
     &layout_0x85,
     S{"sv_prn=6", "summary_status=0", "station_health=1", "SV_UDRE_parm=2", "iode1=3", "iode2=4",
       "z_cnt_tow=5", "range_corr=6.5", "range_rate_corr=7", "delta_range_corr=8"}},
    {"0xBB subcode 0", 0xBB,
     [](DORVPKT& r) {
         // As with 0x70, the setting command doubles as the encoder, since the report has the same
         // form. This row has no layout to compare, so the field texts check the members one by
         // one.
         cmd_0xBBs(r, DORV_RCVR_CFG{0, 4, 3, 1, 0, 0.0873f, 30, 12, 5, 30});
     },
     [](const DORVPKT& r) {
         // Zeroed first, so a member that the decoder skipped would read 0 and not the value
         // expected.
         DORV_RCVR_CFG c{};
         ASSERT_EQ(rpt_0xBB(r, c), 0);
         EXPECT_EQ(c.operating_mode, 4);
         EXPECT_EQ(c.elev_mask, 0.0873f);
         EXPECT_EQ(c.dgps_age_limit, 30);
     },
     nullptr,
     S{"bSubcode=0", "operating_mode=4", "dgps_mode=3", "dyn_code=1", "trackmode=0",
       "elev_mask=0.0873000026", "cno_mask=30", "dop_mask=12", "dop_switch=5",
       "dgps_age_limit=30"}},
    {"0xBB subcode 3", 0xBB,
     [](DORVPKT& r) {
         // The same record with the other subcode. Values such as the track mode, masks and age
         // limit differ from those in the row before, so fixed numbers in an encoder or decoder
         // cannot satisfy both rows.
         cmd_0xBBs(r, DORV_RCVR_CFG{3, 4, 3, 1, 2, 0.1f, 31, 11, 6, 20});
     },
     [](const DORVPKT& r) {
         DORV_RCVR_CFG c{};
         ASSERT_EQ(rpt_0xBB(r, c), 0);
         EXPECT_EQ(c.bSubcode, 3);
         EXPECT_EQ(c.trackmode, 2);
         EXPECT_EQ(c.dop_switch, 6.0f);
         EXPECT_EQ(c.dgps_age_limit, 20);
     },
     nullptr,
     S{"bSubcode=3", "operating_mode=4", "dgps_mode=3", "dyn_code=1", "trackmode=2",
       "elev_mask=0.100000001", "cno_mask=31", "dop_mask=11", "dop_switch=6", "dgps_age_limit=20"}},
    {"0xBC", 0xBC, [](DORVPKT& r) { cmd_0xBCs(r, 0, 7, 6, 3, 1, 4, 5, 9, 2, 8); },
     [](const DORVPKT& r) {
         uint8_t v[10];
         ASSERT_EQ(rpt_0xBC(r, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9]), 0);
         // The input speed comes before the output speed, 7 and then 6; the pair would be easy to
         // swap, as both are speed indexes.
         EXPECT_EQ(v[1], 7);
         EXPECT_EQ(v[3], 3);
         EXPECT_EQ(v[8], 2);
     },
     &layout_0xBC,
     S{"port_num=0", "in_baud=7", "out_baud=6", "data_bits=3", "parity=1", "stop_bits=4",
       "flow_control=5", "protocols_in=9", "protocols_out=2", "reserved=8"}},
    {"0x8F-03", 0x8F, [](DORVPKT& r) { sim_rpt_0x8F03(r, 7, 6, 3, 2, 4, 1); },
     [](const DORVPKT& r) {
         uint8_t a, b, c, d, e, f;
         ASSERT_EQ(rpt_0x8F03(r, a, b, c, d, e, f), 0);
         // The six settings of report 0x3D in a subpacket of 0x8F. The last three values are in
         // another order than in that row, so an encoder that borrowed the wrong arguments would
         // be noticed.
         EXPECT_EQ(d, 2);
         EXPECT_EQ(f, 1);
     },
     &layout_0x8F03,
     S{"tx_baud_index=7", "rx_baud_index=6", "char_format_index=3", "stop_bits=2",
       "tx_mode_index=4", "rx_mode_index=1"}},
    {"0x8F-15", 0x8F,
     [](DORVPKT& r) {
         sim_rpt_0x8F15(r, 0, {-87, -98, -121, 6378137.0, 0.00669438});
     },
     [](const DORVPKT& r) {
         int16_t i;
         double c[5];
         ASSERT_EQ(rpt_0x8F15(r, i, c), 0);
         EXPECT_EQ(i, 0);
         // 6378137 m is the semi-major axis of WGS 84. It is the fourth of five doubles, so a
         // wrong start or width of the list would show here.
         EXPECT_EQ(c[3], 6378137.0);
     },
     &layout_0x8F15,
     S{"datum_idx=0", "datum_coeffs[0]=-87", "datum_coeffs[1]=-98", "datum_coeffs[2]=-121",
       "datum_coeffs[3]=6378137", "datum_coeffs[4]=0.0066943799999999998"}},
    {"0x8F-17", 0x8F, [](DORVPKT& r) { sim_rpt_0x8F17(r, 'U', 31, 5411935, 448252, 60, 1, 2); },
     [](const DORVPKT& r) {
         uint8_t l;
         int16_t z;
         float n, e, a, cb, t;
         ASSERT_EQ(rpt_0x8F17(r, l, z, n, e, a, cb, t), 0);
         EXPECT_EQ(l, 'U');
         // The zone is a 16-bit number right after the one-byte grid letter, so it comes out right
         // only if the two are packed without padding.
         EXPECT_EQ(z, 31);
         EXPECT_EQ(e, 448252.0f);
     },
     &layout_0x8F17,
     S{"UTM_grid_letter=85", "UTM_grid_number=31", "UTM_northing_value=5411935",
       "UTM_easting_value=448252", "UTM_altitude=60", "clock_bias=1", "time_of_fix=2"}},
    {"0x8F-18", 0x8F,
     [](DORVPKT& r) { sim_rpt_0x8F18(r, 'U', 31, 5411935.25, 448252.5, 60, 1, 2); },
     [](const DORVPKT& r) {
         uint8_t l;
         int16_t z;
         double n, e, a, cb;
         float t;
         ASSERT_EQ(rpt_0x8F18(r, l, z, n, e, a, cb, t), 0);
         // Floats near 5411935 are half a metre apart, so the quarter metre gets through only as a
         // double. That is the difference from 0x8F-17, which carries the same position as floats.
         EXPECT_EQ(n, 5411935.25);
         EXPECT_EQ(t, 2.0f);
     },
     &layout_0x8F18,
     S{"UTM_grid_letter=85", "UTM_grid_number=31", "UTM_northing_value=5411935.25",
       "UTM_easting_value=448252.5", "UTM_altitude=60", "clock_bias=1", "time_of_fix=2"}},
    {"0x8F-19", 0x8F, [](DORVPKT& r) { sim_rpt_0x8F19(r, 1); },
     [](const DORVPKT& r) {
         uint8_t e;
         ASSERT_EQ(rpt_0x8F19(r, e), 0);
         EXPECT_EQ(e, 1);
     },
     &layout_0x8F19, S{"UTM_enabled=1"}},
    {"0x8F-20", 0x8F,
     [](DORVPKT& r) {
         // The last PRN and the last issue number are the largest that fit in 6 and 10 bits, 63
         // and 1023, so a bit lost from either, or carried from one into the other, shows at the
         // end of the lists.
         const uint8_t prn[8] = {1, 2, 3, 4, 5, 6, 7, 63};
         const int16_t iodc[8] = {0, 1, 2, 3, 4, 5, 6, 1023};
         sim_rpt_0x8F20(r, {5.0, -2.5, 0.1}, 345600.5, 0.85, -0.5, 61.5, 0, 2, 7, 2300, prn, iodc,
                        18);
     },
     [](const DORVPKT& r) {
         uint8_t sub, info, n, prn[8];
         double v[3], t, la, lo, al;
         int16_t datum, wk, iodc[8];
         ASSERT_EQ(rpt_0x8F20(r, sub, v, t, la, lo, al, datum, info, n, wk, prn, iodc), 0);
         // This report is compared within tolerances because it does not carry the doubles
         // themselves. 0.1 gets a wider limit, 0.003, than 5 and -2.5, which must come back almost
         // exactly.
         EXPECT_NEAR(v[0], 5.0, 1e-9);
         EXPECT_NEAR(v[1], -2.5, 1e-9);
         EXPECT_NEAR(v[2], 0.1, 0.003);
         EXPECT_NEAR(t, 345600.5, 1e-9);
         // 2e-9 rad is about 1.3 cm on the ground.
         EXPECT_NEAR(la, 0.85, 2e-9);
         EXPECT_NEAR(lo, -0.5, 2e-9);
         EXPECT_NEAR(al, 61.5, 1e-9);
         EXPECT_EQ(datum, 0);
         EXPECT_EQ(info, 2);
         EXPECT_EQ(n, 7);
         EXPECT_EQ(wk, 2300);
         EXPECT_EQ(prn[7], 63);
         EXPECT_EQ(iodc[7], 1023);
         uint8_t utc = 0;
         // The UTC offset is read from the same packet by a decoder of its own, so both must agree
         // with the encoder on where it lies.
         ASSERT_EQ(rpt_0x8F20_utc(r, utc), 0);
         EXPECT_EQ(utc, 18);
     },
     nullptr, S{}},
    {"0x8F-20 fast", 0x8F,
     [](DORVPKT& r) {
         const uint8_t prn[8] = {};
         const int16_t iodc[8] = {};
         // A velocity of 250, far above the 5 of the row before, with everything else plain. The
         // longitude of 3 rad lies close to the half circle, where a wrong sign or scale would
         // fold it over.
         sim_rpt_0x8F20(r, {250.0, 0, 0}, 0, 0, 3.0, 0, 0, 0, 0, 2300, prn, iodc, 0);
     },
     [](const DORVPKT& r) {
         uint8_t sub, info, n, prn[8];
         double v[3], t, la, lo, al;
         int16_t datum, wk, iodc[8];
         ASSERT_EQ(rpt_0x8F20(r, sub, v, t, la, lo, al, datum, info, n, wk, prn, iodc), 0);
         // The large velocity must return as exactly as the small one, so it may neither be
         // clipped nor wrap round to a negative number.
         EXPECT_NEAR(v[0], 250.0, 1e-9);
         EXPECT_NEAR(lo, 3.0, 2e-9);
     },
     nullptr, S{}},
    {"0x8F-23", 0x8F,
     [](DORVPKT& r) {
         // The time goes in as milliseconds and comes out as whole seconds: 345600999 must give
         // 345600, cut off and not rounded up to 345601.
         sim_rpt_0x8F23(r, 345600999, 2300, 18, 4, -1000, 0xC0000000u, 61500, 1, -2, 3);
     },
     [](const DORVPKT& r) {
         uint8_t sub, off, fix;
         uint32_t tow, lon;
         int16_t wk, e, n, u;
         int32_t lat, alt;
         ASSERT_EQ(rpt_0x8F23(r, sub, tow, wk, off, fix, lat, lon, alt, e, n, u), 0);
         EXPECT_EQ(tow, 345600u);
         EXPECT_EQ(lat, -1000);
         // The longitude is unsigned while the latitude is signed: read as signed, 0xC0000000
         // would be -1073741824 and not the 3221225472 of the field texts.
         EXPECT_EQ(lon, 0xC0000000u);
         EXPECT_EQ(u, 3);
     },
     &layout_0x8F23,
     S{"subpacket_id=35", "TOW=345600", "week=2300", "UTC_Offset=18", "fix_type=4", "lat=-1000",
       "lon=3221225472", "alt=61500", "east=1", "north=-2", "up=3"}},
    {"0x8F-24", 0x8F, [](DORVPKT& r) { sim_rpt_0x8F24(r, 10, 20); },
     [](const DORVPKT& r) {
         int16_t a, b;
         ASSERT_EQ(rpt_0x8F24(r, a, b), 0);
         // The second of two values of the same type; 10 here would mean that the two were
         // swapped.
         EXPECT_EQ(b, 20);
     },
     &layout_0x8F24, S{"shutdown_in=10", "shutdown_len=20"}},
    {"0x8F-25", 0x8F, [](DORVPKT& r) { sim_rpt_0x8F25(r, 0x0F); },
     [](const DORVPKT& r) {
         int16_t a;
         ASSERT_EQ(rpt_0x8F25(r, a), 0);
         EXPECT_EQ(a, 0x0F);
     },
     &layout_0x8F25, S{"mode_mask=15"}},
    {"0x8F-26", 0x8F, [](DORVPKT& r) { sim_rpt_0x8F26(r, 3); },
     [](const DORVPKT& r) {
         int32_t a;
         ASSERT_EQ(rpt_0x8F26(r, a), 0);
         EXPECT_EQ(a, 3);
     },
     &layout_0x8F26, S{"flash_write=3"}},
    {"0x8F-27", 0x8F, [](DORVPKT& r) { sim_rpt_0x8F27(r, 3600, 120); },
     [](const DORVPKT& r) {
         uint32_t p;
         // The two fields differ in width, 32 bits and then 16, so the second is right only if the
         // first took its full four bytes.
         int16_t a;
         ASSERT_EQ(rpt_0x8F27(r, p, a), 0);
         EXPECT_EQ(p, 3600u);
         EXPECT_EQ(a, 120);
     },
     &layout_0x8F27, S{"ST_period=3600", "ST_awake_time=120"}},
    {"0x8F-40", 0x8F, [](DORVPKT& r) { sim_rpt_0x8F40(r, 1, 2, 30, 60, "SIM1"); },
     [](const DORVPKT& r) {
         uint8_t f, h;
         int16_t o, q;
         char id[5];
         ASSERT_EQ(rpt_0x8F40(r, f, h, o, q, id), 0);
         EXPECT_EQ(q, 60);
         // All four places of the identifier are in use here, where the 0x7F row leaves one free,
         // so the terminator must come from the decoder and not from the data.
         EXPECT_STREQ(id, "SIM1");
     },
     &layout_0x8F40,
     S{"Flags=1", "HeartBeatSentence=2", "TopOfHourOffset=30", "Frequency=60", "VehicleID='SIM1'"}},
};

TEST(SimReports, EveryEncoderDecodesAsWritten) {
    for (const ROUND_TRIP& c : cases) {
        SCOPED_TRACE(c.name);
        DORVPKT r;
        // Each row starts from the same garbage, so nothing left by the row before can help a
        // later one.
        std::memset(&r, 0xEE, sizeof r); // stale bytes must not matter
        c.encode(r);
        EXPECT_EQ(r.code, c.code);
        EXPECT_EQ(r.status, 0);
        ASSERT_GE(r.len, 0);
        // The length must be within the data buffer before a decoder or the field view reads by
        // it. These two stop the whole test, while an ASSERT inside check ends only that row's
        // check.
        ASSERT_LE(r.len, DORV_MAX_DATA);
        c.check(r);
        if (c.layout) {
            // The report number worked out from the packet and its length must both match the
            // layout, which ties the encoder to the description used by the field view.
            EXPECT_EQ(dorv_report_number(r), c.layout->rpt);
            EXPECT_EQ(r.len, c.layout->len);
        }
        if (!c.fields.empty()) {
            // Compares the two lists as a whole, so a missing, extra or misplaced field fails as
            // well as a wrong value.
            EXPECT_EQ(field_texts(r), c.fields);
        }
    }
}

// A fixed layout without an encoder here is a report the simulator cannot
// send, or one whose encoder nothing checks field by field.
TEST(SimReports, EveryFixedLayoutHasAnEncoderCheckedFieldByField) {
    for (const DORV_LAYOUT* L : dorv_fixed_layouts) {
        const bool found =
            std::any_of(std::begin(cases), std::end(cases),
                        [&](const ROUND_TRIP& c) { return c.layout == L && !c.fields.empty(); });
        EXPECT_TRUE(found) << "report " << std::hex << L->rpt << std::dec << ", length " << L->len;
    }
}

TEST(SimReports, ListsAreCutToWhatTheirReportCanHold) {
    uint8_t prn[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    DORVPKT r{};
    // Twelve satellites are offered, but the report has room for eight, so the encoder must lower
    // the count it writes as well as the list.
    sim_rpt_0x6D(r, 12, 0, 4, 1, 1, 1, 1, prn);
    uint8_t n, man, nd, out[RPT_0x6D_MAX_SVS];
    float p, h, v, t;
    EXPECT_EQ(rpt_0x6D(r, n, man, nd, p, h, v, t, out), 0);
    EXPECT_EQ(n, 8);

    DORVPKT big{};
    big.code = 0x77;
    // A refused packet that is already full: its code and its data together are one byte too many
    // for the answer, so the last data byte has to go while the code stays in front.
    big.len = DORV_MAX_DATA;
    sim_rpt_0x13(r, big);
    EXPECT_EQ(r.len, DORV_MAX_DATA);
    EXPECT_EQ(r.buf[0], 0x77);
}

} // namespace
