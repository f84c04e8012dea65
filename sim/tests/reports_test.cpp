// Every report encoder against our decoder: what the simulator writes is
// what the programs read.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>

#include "sim_reports.h"
#include "sim_test_util.h"
#include "t_format.h"
#include "t_parser.h"

namespace {

struct ROUND_TRIP {
    const char* name;
    uint8_t code;
    std::function<void(DORVPKT&)> encode;
    std::function<void(const DORVPKT&)> check; // decodes and compares
};

const ROUND_TRIP cases[] = {
    {"0x13", 0x13,
     [](DORVPKT& r) {
         DORVPKT bad{};
         bad.code = 0x99;
         bad.len = 2;
         bad.buf[0] = 0x10;
         bad.buf[1] = 0x42;
         sim_rpt_0x13(r, bad);
     },
     [](const DORVPKT& r) {
         ASSERT_EQ(r.len, 3);
         EXPECT_EQ(r.buf[0], 0x99);
         EXPECT_EQ(r.buf[1], 0x10);
         EXPECT_EQ(r.buf[2], 0x42);
     }},
    {"0x3D", 0x3D, [](DORVPKT& r) { sim_rpt_0x3D(r, 7, 6, 3, 1, 2, 4); },
     [](const DORVPKT& r) {
         uint8_t a, b, c, d, e, f;
         ASSERT_EQ(rpt_0x3D(r, a, b, c, d, e, f), 0);
         EXPECT_EQ(a, 7);
         EXPECT_EQ(b, 6);
         EXPECT_EQ(c, 3);
         EXPECT_EQ(d, 1);
         EXPECT_EQ(e, 2);
         EXPECT_EQ(f, 4);
     }},
    {"0x40", 0x40,
     [](DORVPKT& r) {
         sim_rpt_0x40(r, 9, 1.5f, 2300, 0.01f, 61440, 0.96f, -8e-9f, 5153.6f, 1, 2, 3);
     },
     [](const DORVPKT& r) {
         uint8_t prn;
         int16_t wk;
         float tzc, e, toa, i0, od, sa, o0, w, m0;
         ASSERT_EQ(rpt_0x40(r, prn, tzc, wk, e, toa, i0, od, sa, o0, w, m0), 0);
         EXPECT_EQ(prn, 9);
         EXPECT_EQ(wk, 2300);
         EXPECT_EQ(e, 0.01f);
         EXPECT_EQ(sa, 5153.6f);
         EXPECT_EQ(m0, 3.0f);
     }},
    {"0x41", 0x41, [](DORVPKT& r) { sim_rpt_0x41(r, 345600.5f, 2300, 18); },
     [](const DORVPKT& r) {
         float tow, off;
         int16_t wk;
         ASSERT_EQ(rpt_0x41(r, tow, wk, off), 0);
         EXPECT_EQ(tow, 345600.5f);
         EXPECT_EQ(wk, 2300);
         EXPECT_EQ(off, 18.0f);
     }},
    {"0x42", 0x42,
     [](DORVPKT& r) {
         sim_rpt_0x42(r, {4.2e6f, 1.7e5f, 4.78e6f}, 12.0f);
     },
     [](const DORVPKT& r) {
         float p[3], t;
         ASSERT_EQ(rpt_0x42(r, p, t), 0);
         EXPECT_EQ(p[0], 4.2e6f);
         EXPECT_EQ(p[2], 4.78e6f);
         EXPECT_EQ(t, 12.0f);
     }},
    {"0x43", 0x43,
     [](DORVPKT& r) {
         sim_rpt_0x43(r, {1, -2, 3}, 4, 5);
     },
     [](const DORVPKT& r) {
         float v[3], f, t;
         ASSERT_EQ(rpt_0x43(r, v, f, t), 0);
         EXPECT_EQ(v[1], -2.0f);
         EXPECT_EQ(f, 4.0f);
         EXPECT_EQ(t, 5.0f);
     }},
    {"0x45", 0x45,
     [](DORVPKT& r) {
         sim_rpt_0x45(r, {7, 14, 12, 6, 5, 2, 21, 18, 5, 5});
     },
     [](const DORVPKT& r) {
         uint8_t v[10];
         ASSERT_EQ(rpt_0x45(r, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9]), 0);
         EXPECT_EQ(v[0], 7);
         EXPECT_EQ(v[6], 21);
         EXPECT_EQ(v[9], 5);
     }},
    {"0x46", 0x46, [](DORVPKT& r) { sim_rpt_0x46(r, 8, 0x11); },
     [](const DORVPKT& r) {
         uint8_t s, e;
         ASSERT_EQ(rpt_0x46(r, s, e), 0);
         EXPECT_EQ(s, 8);
         EXPECT_EQ(e, 0x11);
     }},
    {"0x47", 0x47,
     [](DORVPKT& r) {
         const uint8_t prn[] = {3, 16, 31};
         const float snr[] = {40.5f, 44.0f, 35.25f};
         sim_rpt_0x47(r, 3, prn, snr);
     },
     [](const DORVPKT& r) {
         uint8_t n, prn[RPT_0x47_MAX_SVS];
         float snr[RPT_0x47_MAX_SVS];
         ASSERT_EQ(rpt_0x47(r, n, prn, snr), 0);
         ASSERT_EQ(n, 3);
         EXPECT_EQ(prn[1], 16);
         EXPECT_EQ(snr[2], 35.25f);
     }},
    {"0x48", 0x48, [](DORVPKT& r) { sim_rpt_0x48(r, "SIMULATED SKY"); },
     [](const DORVPKT& r) {
         char m[23];
         ASSERT_EQ(rpt_0x48(r, m), 0);
         EXPECT_STREQ(m, "SIMULATED SKY         ");
     }},
    {"0x49", 0x49,
     [](DORVPKT& r) {
         uint8_t h[32] = {};
         h[31] = 0x3F;
         sim_rpt_0x49(r, h);
     },
     [](const DORVPKT& r) {
         uint8_t h[32];
         ASSERT_EQ(rpt_0x49(r, h), 0);
         EXPECT_EQ(h[0], 0);
         EXPECT_EQ(h[31], 0x3F);
     }},
    {"0x4A", 0x4A, [](DORVPKT& r) { sim_rpt_0x4A(r, 0.85f, -0.04f, 60, 1234, 345600); },
     [](const DORVPKT& r) {
         float la, lo, al, cb, t;
         ASSERT_EQ(rpt_0x4A(r, la, lo, al, cb, t), 0);
         EXPECT_EQ(la, 0.85f);
         EXPECT_EQ(lo, -0.04f);
         EXPECT_EQ(t, 345600.0f);
     }},
    {"0x4A 9-byte", 0x4A, [](DORVPKT& r) { sim_rpt_0x4A_2(r, 120.5f, 0, 1); },
     [](const DORVPKT& r) {
         float a, d;
         uint8_t f;
         ASSERT_EQ(rpt_0x4A_2(r, a, d, f), 0);
         EXPECT_EQ(a, 120.5f);
         EXPECT_EQ(f, 1);
     }},
    {"0x4B", 0x4B, [](DORVPKT& r) { sim_rpt_0x4B(r, 90, 0x0A, 1); },
     [](const DORVPKT& r) {
         uint8_t m, a, b;
         ASSERT_EQ(rpt_0x4B(r, m, a, b), 0);
         EXPECT_EQ(m, 90);
         EXPECT_EQ(a, 0x0A);
         EXPECT_EQ(b, 1);
     }},
    {"0x4C", 0x4C, [](DORVPKT& r) { sim_rpt_0x4C(r, 1, 0.0873f, 30, 12, 5); },
     [](const DORVPKT& r) {
         uint8_t d;
         float a, b, c, e;
         ASSERT_EQ(rpt_0x4C(r, d, a, b, c, e), 0);
         EXPECT_EQ(d, 1);
         EXPECT_EQ(a, 0.0873f);
         EXPECT_EQ(e, 5.0f);
     }},
    {"0x4D", 0x4D, [](DORVPKT& r) { sim_rpt_0x4D(r, 123.25f); },
     [](const DORVPKT& r) {
         float o;
         ASSERT_EQ(rpt_0x4D(r, o), 0);
         EXPECT_EQ(o, 123.25f);
     }},
    {"0x4E", 0x4E, [](DORVPKT& r) { sim_rpt_0x4E(r, 'Y'); },
     [](const DORVPKT& r) {
         uint8_t y;
         ASSERT_EQ(rpt_0x4E(r, y), 0);
         EXPECT_EQ(y, 'Y');
     }},
    {"0x4F", 0x4F, [](DORVPKT& r) { sim_rpt_0x4F(r, 1e-9, 2e-15f, 18, 61440, 2300, 2301, 7, 18); },
     [](const DORVPKT& r) {
         double a0;
         float a1, tod;
         int16_t dt, wnt, wnl, dn, dtl;
         ASSERT_EQ(rpt_0x4F(r, a0, a1, dt, tod, wnt, wnl, dn, dtl), 0);
         EXPECT_EQ(a0, 1e-9);
         EXPECT_EQ(dt, 18);
         EXPECT_EQ(wnl, 2301);
         EXPECT_EQ(dtl, 18);
     }},
    {"0x54", 0x54, [](DORVPKT& r) { sim_rpt_0x54(r, 1, 2, 3); },
     [](const DORVPKT& r) {
         float a, b, c;
         ASSERT_EQ(rpt_0x54(r, a, b, c), 0);
         EXPECT_EQ(c, 3.0f);
     }},
    {"0x55", 0x55, [](DORVPKT& r) { sim_rpt_0x55(r, 0x12, 0x02, 0x01, 0x04); },
     [](const DORVPKT& r) {
         uint8_t a, b, c, d;
         ASSERT_EQ(rpt_0x55(r, a, b, c, d), 0);
         EXPECT_EQ(a, 0x12);
         EXPECT_EQ(d, 0x04);
     }},
    {"0x56", 0x56,
     [](DORVPKT& r) {
         sim_rpt_0x56(r, {0.5f, -1, 0}, 2, 3);
     },
     [](const DORVPKT& r) {
         float v[3], f, t;
         ASSERT_EQ(rpt_0x56(r, v, f, t), 0);
         EXPECT_EQ(v[0], 0.5f);
         EXPECT_EQ(t, 3.0f);
     }},
    {"0x57", 0x57, [](DORVPKT& r) { sim_rpt_0x57(r, 1, 0, 345600, 2300); },
     [](const DORVPKT& r) {
         uint8_t s, d;
         float t;
         int16_t w;
         ASSERT_EQ(rpt_0x57(r, s, d, t, w), 0);
         EXPECT_EQ(s, 1);
         EXPECT_EQ(w, 2300);
     }},
    {"0x58 almanac", 0x58,
     [](DORVPKT& r) {
         ALM_INFO a{};
         a.t_oa_raw = 15;
         a.e = 0.004f;
         a.sqrt_A = 5153.6f;
         a.M_0 = -1.25f;
         a.wn_oa = 2300;
         uint8_t blk[layout_0x58_alm.len];
         sim_alm_block(a, blk);
         sim_rpt_0x58(r, 2, 2, 7, blk, layout_0x58_alm.len);
     },
     [](const DORVPKT& r) {
         const SYSTEM_DATA d = decode_0x58(r);
         ASSERT_EQ(d.result, 0);
         EXPECT_EQ(d.prn, 7);
         EXPECT_EQ(d.n, layout_0x58_alm.len);
         EXPECT_EQ(d.a.t_oa_raw, 15);
         EXPECT_EQ(d.a.e, 0.004f);
         EXPECT_EQ(d.a.M_0, -1.25f);
         EXPECT_EQ(d.a.wn_oa, 2300);
     }},
    {"0x58 health page", 0x58,
     [](DORVPKT& r) {
         uint8_t hl[32] = {};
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
     }},
    {"0x58 ionosphere", 0x58,
     [](DORVPKT& r) {
         ION_INFO ion{1e-8f, 2e-8f, -6e-8f, -1e-7f, 9e4f, 1e5f, -6e4f, -3e5f};
         uint8_t blk[layout_0x58_ion.len];
         sim_ion_block(ion, blk);
         sim_rpt_0x58(r, 2, 4, 0, blk, layout_0x58_ion.len);
     },
     [](const DORVPKT& r) {
         const SYSTEM_DATA d = decode_0x58(r);
         ASSERT_EQ(d.result, 0);
         EXPECT_EQ(d.i.alpha_0, 1e-8f);
         EXPECT_EQ(d.i.beta_3, -3e5f);
     }},
    {"0x58 UTC", 0x58,
     [](DORVPKT& r) {
         UTC_INFO u{-9.3e-10, 1e-14f, 18, 405504, 2300, 2301, 7, 18};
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
         EXPECT_EQ(d.u.delta_t_LSF, 18);
     }},
    {"0x58 ephemeris", 0x58,
     [](DORVPKT& r) {
         NAV_INFO nav{};
         nav.sv_number = 12;
         nav.t_ephem = 3600;
         nav.ephclk.IODC = 345;
         nav.ephclk.a_f0 = 1e-5f;
         nav.ephorb.e = 0.0123;
         nav.ephorb.sqrt_A = 5153.65;
         nav.ephorb.ODOT_n = -7.29e-5;
         uint8_t blk[layout_0x58_nav.len];
         sim_nav_block(nav, blk);
         sim_rpt_0x58(r, 2, 6, 12, blk, layout_0x58_nav.len);
     },
     [](const DORVPKT& r) {
         const SYSTEM_DATA d = decode_0x58(r);
         ASSERT_EQ(d.result, 0);
         EXPECT_EQ(d.v.sv_number, 12);
         EXPECT_EQ(d.v.t_ephem, 3600.0f);
         EXPECT_EQ(d.v.ephclk.IODC, 345);
         EXPECT_EQ(d.v.ephclk.a_f0, 1e-5f);
         EXPECT_EQ(d.v.ephorb.e, 0.0123);
         EXPECT_EQ(d.v.ephorb.sqrt_A, 5153.65);
         EXPECT_EQ(d.v.ephorb.ODOT_n, -7.29e-5);
     }},
    {"0x58 acknowledgement", 0x58, [](DORVPKT& r) { sim_rpt_0x58(r, 1, 2, 5, nullptr, 0); },
     [](const DORVPKT& r) {
         const SYSTEM_DATA d = decode_0x58(r);
         ASSERT_EQ(d.result, 0);
         EXPECT_EQ(d.op, 1);
         EXPECT_EQ(d.ty, 2);
         EXPECT_EQ(d.prn, 5);
     }},
    {"0x59", 0x59,
     [](DORVPKT& r) {
         uint8_t s[32] = {};
         s[4] = 1;
         sim_rpt_0x59(r, 3, s);
     },
     [](const DORVPKT& r) {
         uint8_t c, s[32];
         ASSERT_EQ(rpt_0x59(r, c, s), 0);
         EXPECT_EQ(c, 3);
         EXPECT_EQ(s[4], 1);
     }},
    {"0x5A", 0x5A, [](DORVPKT& r) { sim_rpt_0x5A(r, 4, 1, 45.5f, 512.25f, -1234.5f, 345600.125); },
     [](const DORVPKT& r) {
         uint8_t p;
         float a, b, c, d;
         double t;
         ASSERT_EQ(rpt_0x5A(r, p, a, b, c, d, t), 0);
         EXPECT_EQ(p, 4);
         EXPECT_EQ(d, -1234.5f);
         EXPECT_EQ(t, 345600.125);
     }},
    {"0x5B", 0x5B, [](DORVPKT& r) { sim_rpt_0x5B(r, 5, 100, 0, 77, 7200, 0, 2.4f); },
     [](const DORVPKT& r) {
         uint8_t p, h, io, f;
         float tc, te, acc;
         ASSERT_EQ(rpt_0x5B(r, p, tc, h, io, te, f, acc), 0);
         EXPECT_EQ(io, 77);
         EXPECT_EQ(acc, 2.4f);
     }},
    {"0x5C", 0x5C,
     [](DORVPKT& r) { sim_rpt_0x5C(r, 17, 1, 12, 1, 1, 44.5f, 345599, 0.7f, 3.1f, 0, 1, 0, 1); },
     [](const DORVPKT& r) {
         uint8_t p, sl, ch, aq, eph, o, im, bd, dc;
         float s, t, el, az;
         ASSERT_EQ(rpt_0x5C(r, p, sl, ch, aq, eph, s, t, el, az, o, im, bd, dc), 0);
         EXPECT_EQ(p, 17);
         EXPECT_EQ(sl, 1);
         EXPECT_EQ(ch, 12);
         EXPECT_EQ(s, 44.5f);
         EXPECT_EQ(az, 3.1f);
         EXPECT_EQ(dc, 1);
     }},
    {"0x6D", 0x6D,
     [](DORVPKT& r) {
         const uint8_t prn[] = {1, 5, 9, 30};
         sim_rpt_0x6D(r, 4, 0, 4, 1.8f, 1.0f, 1.5f, 0.9f, prn);
     },
     [](const DORVPKT& r) {
         uint8_t n, man, nd, prn[8];
         float p, h, v, t;
         ASSERT_EQ(rpt_0x6D(r, n, man, nd, p, h, v, t, prn), 0);
         EXPECT_EQ(r.buf[0], 0x44);
         EXPECT_EQ(n, 4);
         EXPECT_EQ(nd, 4);
         EXPECT_EQ(p, 1.8f);
         EXPECT_EQ(prn[3], 30);
     }},
    {"0x6E", 0x6E, [](DORVPKT& r) { sim_rpt_0x6E(r, 1, 1, 5); },
     [](const DORVPKT& r) {
         uint8_t a, b, c;
         ASSERT_EQ(rpt_0x6E(r, a, b, c), 0);
         EXPECT_EQ(c, 5);
     }},
    {"0x6F-01", 0x6F,
     [](DORVPKT& r) {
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
         EXPECT_EQ(m.sv_blocks[0].elev, -2);
         EXPECT_EQ(m.sv_blocks[0].azim, 270);
         EXPECT_EQ(m.sv_blocks[0].pseudorange, 21e6);
         EXPECT_EQ(m.sv_blocks[1].Doppler, -800.5f);
         EXPECT_EQ(m.postamble, 0x03);
     }},
    {"0x70", 0x70, [](DORVPKT& r) { cmd_0x70s(r, 1, 0, 1, 0); },
     [](const DORVPKT& r) {
         uint8_t a, b, c, d;
         ASSERT_EQ(rpt_0x70(r, a, b, c, d), 0);
         EXPECT_EQ(a, 1);
         EXPECT_EQ(b, 0);
         EXPECT_EQ(c, 1);
     }},
    {"0x72", 0x72,
     [](DORVPKT& r) {
         sim_rpt_0x72(r, 2, DORV_POS_FILT_PARMS{1.5f, 1, 2, 3, 4, 5, 6, 7, 8, 9});
     },
     [](const DORVPKT& r) {
         int16_t pf;
         DORV_POS_FILT_PARMS p{};
         ASSERT_EQ(rpt_0x72(r, pf, p), 0);
         EXPECT_EQ(pf, 2);
         EXPECT_EQ(p.flt1, 1.5f);
         EXPECT_EQ(p.chr4, 4);
         EXPECT_EQ(p.flt5, 8.0f);
         EXPECT_EQ(p.chr5, 9);
     }},
    {"0x74", 0x74, [](DORVPKT& r) { sim_rpt_0x74(r, 0.25f); },
     [](const DORVPKT& r) {
         float a;
         ASSERT_EQ(rpt_0x74(r, a), 0);
         EXPECT_EQ(a, 0.25f);
     }},
    {"0x78", 0x78, [](DORVPKT& r) { sim_rpt_0x78(r, 30); },
     [](const DORVPKT& r) {
         int16_t a;
         ASSERT_EQ(rpt_0x78(r, a), 0);
         EXPECT_EQ(a, 30);
     }},
    {"0x7B", 0x7B, [](DORVPKT& r) { sim_rpt_0x7B(r, 0, 5, 0x13); },
     [](const DORVPKT& r) {
         uint8_t s, i;
         int32_t m;
         ASSERT_EQ(rpt_0x7B(r, s, i, m), 0);
         EXPECT_EQ(i, 5);
         EXPECT_EQ(m, 0x13);
     }},
    {"0x7F", 0x7F, [](DORVPKT& r) { sim_rpt_0x7F(r, 0, 1, 2, 3, 4, 5, 6, 60000, 8, 9, 10, "SIM"); },
     [](const DORVPKT& r) {
         uint8_t s, f;
         uint16_t p[10];
         char id[5];
         ASSERT_EQ(rpt_0x7F(r, s, f, p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], p[8], id), 0);
         EXPECT_EQ(f, 1);
         EXPECT_EQ(p[0], 2);
         EXPECT_EQ(p[5], 60000);
         EXPECT_EQ(p[8], 10);
         EXPECT_STREQ(id, "SIM");
     }},
    {"0x82", 0x82, [](DORVPKT& r) { sim_rpt_0x82(r, 3); },
     [](const DORVPKT& r) {
         uint8_t m;
         ASSERT_EQ(rpt_0x82(r, m), 0);
         EXPECT_EQ(m, 3);
     }},
    {"0x83", 0x83,
     [](DORVPKT& r) {
         sim_rpt_0x83(r, {4.2e6, 1.7e5, 4.78e6}, 1234.5, 7);
     },
     [](const DORVPKT& r) {
         double p[3], cb;
         float t;
         ASSERT_EQ(rpt_0x83(r, p, cb, t), 0);
         EXPECT_EQ(p[1], 1.7e5);
         EXPECT_EQ(cb, 1234.5);
     }},
    {"0x84", 0x84, [](DORVPKT& r) { sim_rpt_0x84(r, 0.852708, 0.041053, 60.25, 5, 7); },
     [](const DORVPKT& r) {
         double la, lo, al, cb;
         float t;
         ASSERT_EQ(rpt_0x84(r, la, lo, al, cb, t), 0);
         EXPECT_EQ(la, 0.852708);
         EXPECT_EQ(al, 60.25);
     }},
    {"0x85", 0x85, [](DORVPKT& r) { sim_rpt_0x85(r, 6, 0, 1, 2, 3, 4, 5, 6.5f, 7, 8); },
     [](const DORVPKT& r) {
         uint8_t a, b, c, d, e, f;
         float z, rc, rr, dr;
         ASSERT_EQ(rpt_0x85(r, a, b, c, d, e, f, z, rc, rr, dr), 0);
         EXPECT_EQ(a, 6);
         EXPECT_EQ(f, 4);
         EXPECT_EQ(rc, 6.5f);
     }},
    {"0xBB subcode 0", 0xBB,
     [](DORVPKT& r) {
         cmd_0xBBs(r, DORV_RCVR_CFG{0, 4, 3, 1, 0, 0.0873f, 30, 12, 5, 30});
     },
     [](const DORVPKT& r) {
         DORV_RCVR_CFG c{};
         ASSERT_EQ(rpt_0xBB(r, c), 0);
         EXPECT_EQ(c.operating_mode, 4);
         EXPECT_EQ(c.elev_mask, 0.0873f);
         EXPECT_EQ(c.dgps_age_limit, 30);
     }},
    {"0xBB subcode 3", 0xBB,
     [](DORVPKT& r) {
         cmd_0xBBs(r, DORV_RCVR_CFG{3, 4, 3, 1, 2, 0.1f, 31, 11, 6, 20});
     },
     [](const DORVPKT& r) {
         DORV_RCVR_CFG c{};
         ASSERT_EQ(rpt_0xBB(r, c), 0);
         EXPECT_EQ(c.bSubcode, 3);
         EXPECT_EQ(c.trackmode, 2);
         EXPECT_EQ(c.dop_switch, 6.0f);
         EXPECT_EQ(c.dgps_age_limit, 20);
     }},
    {"0xBC", 0xBC, [](DORVPKT& r) { cmd_0xBCs(r, 0, 7, 7, 3, 0, 0, 0, 2, 2, 0); },
     [](const DORVPKT& r) {
         uint8_t v[10];
         ASSERT_EQ(rpt_0xBC(r, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9]), 0);
         EXPECT_EQ(v[1], 7);
         EXPECT_EQ(v[3], 3);
         EXPECT_EQ(v[8], 2);
     }},
    {"0x8F-03", 0x8F, [](DORVPKT& r) { sim_rpt_0x8F03(r, 7, 7, 3, 2, 1, 1); },
     [](const DORVPKT& r) {
         uint8_t a, b, c, d, e, f;
         ASSERT_EQ(rpt_0x8F03(r, a, b, c, d, e, f), 0);
         EXPECT_EQ(d, 2);
         EXPECT_EQ(f, 1);
     }},
    {"0x8F-15", 0x8F,
     [](DORVPKT& r) {
         sim_rpt_0x8F15(r, 0, {0, 0, 0, 6378137.0, 0.00669438});
     },
     [](const DORVPKT& r) {
         int16_t i;
         double c[5];
         ASSERT_EQ(rpt_0x8F15(r, i, c), 0);
         EXPECT_EQ(i, 0);
         EXPECT_EQ(c[3], 6378137.0);
     }},
    {"0x8F-17", 0x8F, [](DORVPKT& r) { sim_rpt_0x8F17(r, 'U', 31, 5411935, 448252, 60, 1, 2); },
     [](const DORVPKT& r) {
         uint8_t l;
         int16_t z;
         float n, e, a, cb, t;
         ASSERT_EQ(rpt_0x8F17(r, l, z, n, e, a, cb, t), 0);
         EXPECT_EQ(l, 'U');
         EXPECT_EQ(z, 31);
         EXPECT_EQ(e, 448252.0f);
     }},
    {"0x8F-18", 0x8F,
     [](DORVPKT& r) { sim_rpt_0x8F18(r, 'U', 31, 5411935.25, 448252.5, 60, 1, 2); },
     [](const DORVPKT& r) {
         uint8_t l;
         int16_t z;
         double n, e, a, cb;
         float t;
         ASSERT_EQ(rpt_0x8F18(r, l, z, n, e, a, cb, t), 0);
         EXPECT_EQ(n, 5411935.25);
         EXPECT_EQ(t, 2.0f);
     }},
    {"0x8F-19", 0x8F, [](DORVPKT& r) { sim_rpt_0x8F19(r, 1); },
     [](const DORVPKT& r) {
         uint8_t e;
         ASSERT_EQ(rpt_0x8F19(r, e), 0);
         EXPECT_EQ(e, 1);
     }},
    {"0x8F-20", 0x8F,
     [](DORVPKT& r) {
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
         EXPECT_NEAR(v[0], 5.0, 1e-9);
         EXPECT_NEAR(v[1], -2.5, 1e-9);
         EXPECT_NEAR(v[2], 0.1, 0.003);
         EXPECT_NEAR(t, 345600.5, 1e-9);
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
         ASSERT_EQ(rpt_0x8F20_utc(r, utc), 0);
         EXPECT_EQ(utc, 18);
     }},
    {"0x8F-20 fast", 0x8F,
     [](DORVPKT& r) {
         const uint8_t prn[8] = {};
         const int16_t iodc[8] = {};
         sim_rpt_0x8F20(r, {250.0, 0, 0}, 0, 0, 3.0, 0, 0, 0, 0, 2300, prn, iodc, 0);
     },
     [](const DORVPKT& r) {
         uint8_t sub, info, n, prn[8];
         double v[3], t, la, lo, al;
         int16_t datum, wk, iodc[8];
         ASSERT_EQ(rpt_0x8F20(r, sub, v, t, la, lo, al, datum, info, n, wk, prn, iodc), 0);
         EXPECT_NEAR(v[0], 250.0, 1e-9);
         EXPECT_NEAR(lo, 3.0, 2e-9);
     }},
    {"0x8F-23", 0x8F,
     [](DORVPKT& r) {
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
         EXPECT_EQ(lon, 0xC0000000u);
         EXPECT_EQ(u, 3);
     }},
    {"0x8F-24", 0x8F, [](DORVPKT& r) { sim_rpt_0x8F24(r, 10, 20); },
     [](const DORVPKT& r) {
         int16_t a, b;
         ASSERT_EQ(rpt_0x8F24(r, a, b), 0);
         EXPECT_EQ(b, 20);
     }},
    {"0x8F-25", 0x8F, [](DORVPKT& r) { sim_rpt_0x8F25(r, 0x0F); },
     [](const DORVPKT& r) {
         int16_t a;
         ASSERT_EQ(rpt_0x8F25(r, a), 0);
         EXPECT_EQ(a, 0x0F);
     }},
    {"0x8F-26", 0x8F, [](DORVPKT& r) { sim_rpt_0x8F26(r, 3); },
     [](const DORVPKT& r) {
         int32_t a;
         ASSERT_EQ(rpt_0x8F26(r, a), 0);
         EXPECT_EQ(a, 3);
     }},
    {"0x8F-27", 0x8F, [](DORVPKT& r) { sim_rpt_0x8F27(r, 3600, 120); },
     [](const DORVPKT& r) {
         uint32_t p;
         int16_t a;
         ASSERT_EQ(rpt_0x8F27(r, p, a), 0);
         EXPECT_EQ(p, 3600u);
         EXPECT_EQ(a, 120);
     }},
    {"0x8F-40", 0x8F, [](DORVPKT& r) { sim_rpt_0x8F40(r, 1, 2, 30, 60, "SIM1"); },
     [](const DORVPKT& r) {
         uint8_t f, h;
         int16_t o, q;
         char id[5];
         ASSERT_EQ(rpt_0x8F40(r, f, h, o, q, id), 0);
         EXPECT_EQ(q, 60);
         EXPECT_STREQ(id, "SIM1");
     }},
};

TEST(SimReports, EveryEncoderDecodesAsWritten) {
    for (const ROUND_TRIP& c : cases) {
        SCOPED_TRACE(c.name);
        DORVPKT r;
        std::memset(&r, 0xEE, sizeof r); // stale bytes must not matter
        c.encode(r);
        EXPECT_EQ(r.code, c.code);
        EXPECT_EQ(r.status, 0);
        ASSERT_GE(r.len, 0);
        ASSERT_LE(r.len, DORV_MAX_DATA);
        c.check(r);
    }
}

TEST(SimReports, ListsAreCutToWhatTheirReportCanHold) {
    uint8_t prn[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    DORVPKT r{};
    sim_rpt_0x6D(r, 12, 0, 4, 1, 1, 1, 1, prn);
    uint8_t n, man, nd, out[8];
    float p, h, v, t;
    EXPECT_EQ(rpt_0x6D(r, n, man, nd, p, h, v, t, out), 0);
    EXPECT_EQ(n, 8);

    DORVPKT big{};
    big.code = 0x77;
    big.len = DORV_MAX_DATA;
    sim_rpt_0x13(r, big);
    EXPECT_EQ(r.len, DORV_MAX_DATA);
    EXPECT_EQ(r.buf[0], 0x77);
}

} // namespace
