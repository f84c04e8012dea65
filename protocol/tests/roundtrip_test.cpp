// Set forms carry the layout of the report that answers them, so the
// report's decoder must read back what the encoder wrote. Every packet goes
// through send_cmd and the framer first, with 0x10 bytes in the data where
// the layout allows, so stuffing is part of each round trip.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "t_format.h"
#include "t_parser.h"

namespace {

// Sends a command into memory, feeds the bytes to the framer one at a time and returns the packet
// it builds. The tests decode this received copy, so their decoders see data that went through
// stuffing and back.
DORVPKT wire(const DORVPKT& cmd) {
    std::vector<uint8_t> bytes;
    // The sink stores each byte and returns 0 every time, so this test never exercises a failing
    // output.
    send_cmd(cmd, [&](uint8_t b) -> int16_t {
        bytes.push_back(b);
        return 0;
    });
    DORVPKT rx{};
    int completed = 0;
    for (size_t i = 0; i < bytes.size(); ++i) {
        dorv_input_proc(rx, bytes[i]);
        // The status is looked at after every byte. Completion must come exactly once and on the
        // last byte, so a data byte mistaken for the end of the packet fails here.
        if (rx.status == RX_COMPLETE) {
            ++completed;
            EXPECT_EQ(i + 1, bytes.size()) << "packet ended early";
        }
    }
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(rx.code, cmd.code);
    EXPECT_EQ(rx.len, cmd.len);
    // The comparison covers the unstuffed data, so a 0x10 that was lost or left doubled shows
    // before any decoder runs.
    EXPECT_EQ(std::memcmp(rx.buf, cmd.buf, cmd.len), 0);
    return rx;
}

TEST(RoundTrip, IoOptionsAnswer0x55) {
    DORVPKT cmd{};
    // The four values differ from one another, so two swapped fields cannot pass.
    cmd_0x35s(cmd, 0x20, 0x10, 0x03, 0x01);
    uint8_t pos = 0, vel = 0, time = 0, aux = 0;
    ASSERT_EQ(rpt_0x55(wire(cmd), pos, vel, time, aux), 0);
    EXPECT_EQ(pos, 0x20);
    EXPECT_EQ(vel, 0x10);
    EXPECT_EQ(time, 0x03);
    EXPECT_EQ(aux, 0x01);
}

TEST(RoundTrip, DgpsModeAnswer0x82) {
    for (uint8_t mode : {uint8_t(0), uint8_t(1), uint8_t(3), uint8_t(0x10)}) {
        DORVPKT cmd{};
        cmd_0x62s(cmd, mode);
        // The preset is none of the modes tried, so a decoder that leaves the output untouched
        // fails, even for mode 0.
        uint8_t diff_mode = 0xEE;
        ASSERT_EQ(rpt_0x82(wire(cmd), diff_mode), 0);
        EXPECT_EQ(diff_mode, mode);
    }
}

TEST(RoundTrip, FilterSwitchesAnswer0x70) {
    DORVPKT cmd{};
    cmd_0x70s(cmd, 1, 0, 1, 0x10);
    uint8_t dyn = 9, stat = 9, alt = 9, extra = 9;
    ASSERT_EQ(rpt_0x70(wire(cmd), dyn, stat, alt, extra), 0);
    EXPECT_EQ(dyn, 1);
    EXPECT_EQ(stat, 0);
    EXPECT_EQ(alt, 1);
    EXPECT_EQ(extra, 0x10);
}

TEST(RoundTrip, NmeaOutputAnswer0x7B) {
    // An empty mask, one whose four bytes all need stuffing, and one with every bit set.
    for (int32_t mask : {0, 0x10101010, -1}) {
        DORVPKT cmd{};
        cmd_0x7As(cmd, 0x10, mask);
        uint8_t subcode = 9, interval = 0;
        int32_t out = 0;
        ASSERT_EQ(rpt_0x7B(wire(cmd), subcode, interval, out), 0);
        // The encoder is given no subcode; it must write the 0 itself, and the preset 9 shows that
        // the decoder stored it.
        EXPECT_EQ(subcode, 0);
        EXPECT_EQ(interval, 0x10);
        EXPECT_EQ(out, mask);
    }
}

TEST(RoundTrip, BexaOutputAnswer0x7F) {
    DORVPKT cmd{};
    // The seven periods are numbered 1 to 7 in argument order, which lets the loop below find a
    // swapped pair. 0xFFFF checks that the last number stays unsigned.
    cmd_0x7Es(cmd, 0x10, 0x1010, 1, 2, 3, 4, 5, 6, 7, 0xFFFF, "VH1");
    uint8_t subcode = 9, flags = 0;
    uint16_t toh = 0, al = 0, cp = 0, id = 0, ln = 0, pv = 0, st = 0, tm = 0, vr = 0;
    // Room for four characters and a terminator. The old x characters would show in the comparison
    // if the shorter ID were not ended properly.
    char vehicle[5] = "xxxx";
    ASSERT_EQ(rpt_0x7F(wire(cmd), subcode, flags, toh, al, cp, id, ln, pv, st, tm, vr, vehicle), 0);
    EXPECT_EQ(subcode, 0);
    EXPECT_EQ(flags, 0x10);
    EXPECT_EQ(toh, 0x1010);
    const uint16_t periods[] = {al, cp, id, ln, pv, st, tm};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(periods[i], i + 1);
    EXPECT_EQ(vr, 0xFFFF);
    EXPECT_STREQ(vehicle, "VH1");
}

TEST(RoundTrip, ReceiverConfigAnswer0xBBInBothLayouts) {
    // Each subcode selects its own layout, so the same configuration has to survive both.
    for (uint8_t subcode : {uint8_t(0), uint8_t(3)}) {
        SCOPED_TRACE(int(subcode));
        const DORV_RCVR_CFG in{subcode, 4, 0x10, 2, 1, 0.1745f, 35.0f, 12.0f, 5.0f, 0x10};
        DORVPKT cmd{};
        cmd_0xBBs(cmd, in);
        DORV_RCVR_CFG out{};
        ASSERT_EQ(rpt_0xBB(wire(cmd), out), 0);
        EXPECT_EQ(out.bSubcode, in.bSubcode);
        EXPECT_EQ(out.operating_mode, in.operating_mode);
        EXPECT_EQ(out.dgps_mode, in.dgps_mode);
        EXPECT_EQ(out.dyn_code, in.dyn_code);
        EXPECT_EQ(out.trackmode, in.trackmode);
        // Exact comparison is right for the singles, as they are copied and not calculated with.
        EXPECT_EQ(out.elev_mask, in.elev_mask);
        EXPECT_EQ(out.cno_mask, in.cno_mask);
        EXPECT_EQ(out.dop_mask, in.dop_mask);
        EXPECT_EQ(out.dop_switch, in.dop_switch);
        EXPECT_EQ(out.dgps_age_limit, in.dgps_age_limit);
    }
}

TEST(RoundTrip, PortConfigAnswer0xBC) {
    struct Port {
        uint8_t v[10];
    };
    // The position in v is the argument position in both the encoder and the decoder. The second
    // row puts 0x10 in fields 6 and 9 so that stuffing happens here too.
    const Port ports[] = {
        {{0, 7, 7, 3, 1, 0, 0, DORV_PORT_PROTOCOL_DORV, DORV_PORT_PROTOCOL_DORV, 0}},
        {{1, 9, 4, 2, 2, 1, 0x10, 4, 4, 0x10}},
    };
    for (const auto& p : ports) {
        const uint8_t* v = p.v;
        DORVPKT cmd{};
        cmd_0xBCs(cmd, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9]);
        uint8_t o[10] = {};
        ASSERT_EQ(rpt_0xBC(wire(cmd), o[0], o[1], o[2], o[3], o[4], o[5], o[6], o[7], o[8], o[9]),
                  0);
        for (int i = 0; i < 10; ++i)
            EXPECT_EQ(o[i], v[i]) << "field " << i;
    }
}

TEST(RoundTrip, DatumAnswer0x8F15) {
    // Values such as 298.257223563 do not fit a single exactly, so the equality below fails if a
    // coefficient is narrowed on the way.
    const double coeffs[5] = {6378137.0, 298.257223563, -1.5, 0.0, 1e-9};
    DORVPKT cmd{};
    cmd_0x8E15s(cmd, 0x1010, coeffs);
    int16_t idx = 0;
    double out[5] = {};
    ASSERT_EQ(rpt_0x8F15(wire(cmd), idx, out), 0);
    EXPECT_EQ(idx, 0x1010);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(out[i], coeffs[i]);

    // Without coefficients the encoder must send five zeros. The array still holds the previous
    // set, so the zeros have to come from this packet.
    cmd_0x8E15s(cmd, 21);
    ASSERT_EQ(rpt_0x8F15(wire(cmd), idx, out), 0);
    EXPECT_EQ(idx, 21);
    for (double c : out)
        EXPECT_EQ(c, 0.0);
}

TEST(RoundTrip, UtmControlAnswer0x8F19) {
    for (uint8_t on : {uint8_t(0), uint8_t(1)}) {
        DORVPKT cmd{};
        cmd_0x8E19(cmd, on);
        // The flag travels as a letter, and the decoder must turn it back into exactly 0 or 1.
        uint8_t enabled = 0xEE;
        ASSERT_EQ(rpt_0x8F19(wire(cmd), enabled), 0);
        EXPECT_EQ(enabled, on);
    }
}

TEST(RoundTrip, AltitudeSetAndDisableAnswer0x4AShortForm) {
    DORVPKT cmd{};
    // Only the altitude is passed in; the encoder adds the zero and the flag of 1 that the decoder
    // expects after it.
    cmd_0x2As(cmd, 250.5f);
    float alt = 0, dummy = -1;
    uint8_t flag = 0;
    ASSERT_EQ(rpt_0x4A_2(wire(cmd), alt, dummy, flag), 0);
    EXPECT_EQ(alt, 250.5f);
    EXPECT_EQ(dummy, 0.0f);
    EXPECT_EQ(flag, 1);

    // The disabling form is told by its flag alone, so the altitude it carries is not checked.
    cmd_0x2Ad(cmd);
    ASSERT_EQ(rpt_0x4A_2(wire(cmd), alt, dummy, flag), 0);
    EXPECT_EQ(flag, 0);
}

// The almanac upload sends back blocks in the layout the download received.
class RoundTripSystemData : public ::testing::Test {
  protected:
    // Passes every output the decoder may fill. The data type in the packet decides which
    // structure receives the block, and each test looks only at its own.
    short decode(const DORVPKT& cmd) {
        return rpt_0x58(wire(cmd), op, type, sv, length, alm, alh, ion, utc, nav);
    }
    uint8_t op = 0, type = 0, sv = 0, length = 0;
    // googletest builds a new fixture for each test, so these start zeroed every time.
    ALM_INFO alm{};
    ALH_PARMS alh{};
    ION_INFO ion{};
    UTC_INFO utc{};
    NAV_INFO nav{};
};

TEST_F(RoundTripSystemData, AlmanacAnswer0x58) {
    // Singles e, t_oa, ..., t_zc from byte 2; the two week numbers at 62 and 64.
    uint8_t block[66] = {};
    block[0] = 0x10;
    block[1] = 0x3F;
    float singles[15];
    for (int i = 0; i < 15; ++i) {
        // Steps of 0.25 from -0.75 to 2.75 are exact in a single and all different. The last one,
        // at 2 + 4 * 14 = 58, ends just before the week numbers at 62.
        singles[i] = 0.25f * static_cast<float>(i + 1) - 1.0f;
        bPutFloat(&singles[i], block + 2 + 4 * i);
    }
    const int16_t weeknum = 1190, wn_oa = 0x1010;
    bPutShort(&weeknum, block + 62);
    bPutShort(&wn_oa, block + 64);

    DORVPKT cmd{};
    ASSERT_EQ(cmd_0x38s(cmd, 2, 17, block, sizeof block), 0);
    ASSERT_EQ(decode(cmd), 0);
    EXPECT_EQ(op, DORV_SYSDATA_LOAD);
    EXPECT_EQ(type, 2);
    EXPECT_EQ(sv, 17);
    // The length counts the block alone, without the four bytes of operation, type, satellite and
    // length before it.
    EXPECT_EQ(length, 66);
    EXPECT_EQ(alm.t_oa_raw, 0x10);
    EXPECT_EQ(alm.SV_health, 0x3F);
    // Listed in wire order, so that position i matches the i-th single written above.
    const float got[15] = {alm.e,       alm.t_oa,  alm.i_0,     alm.OMEGADOT, alm.sqrt_A,
                           alm.OMEGA_0, alm.omega, alm.M_0,     alm.a_f0,     alm.a_f1,
                           alm.Axis,    alm.n,     alm.OMEGA_n, alm.ODOT_n,   alm.t_zc};
    for (int i = 0; i < 15; ++i)
        EXPECT_EQ(got[i], singles[i]) << "single " << i;
    EXPECT_EQ(alm.weeknum, weeknum);
    EXPECT_EQ(alm.wn_oa, wn_oa);
}

TEST_F(RoundTripSystemData, HealthPageAnswer0x58Unchanged) {
    uint8_t block[37];
    // The bytes run from 0x10 to 0x34 without repeating, so a shifted or reordered copy cannot
    // match.
    for (int i = 0; i < 37; ++i)
        block[i] = static_cast<uint8_t>(0x10 + i);
    DORVPKT cmd{};
    ASSERT_EQ(cmd_0x38s(cmd, 3, 0, block, sizeof block), 0);
    ASSERT_EQ(decode(cmd), 0);
    EXPECT_EQ(type, 3);
    EXPECT_EQ(std::memcmp(alh.raw, block, sizeof block), 0);
}

} // namespace
