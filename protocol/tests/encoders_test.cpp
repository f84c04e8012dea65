/*
 * Checks that packet builders write exact bytes, that parsers read those bytes back, and that both
 * refuse bad input without side effects. A table pairs build calls with the expected ID and data
 * in hex, and one loop compares them. Later tests send built packets through the matching parsers,
 * then feed the parsers wrong lengths and contradictory headers. Most builds start from a record
 * filled with stale values, and outputs start at sentinels, so a field left unwritten shows up as
 * a mismatch. The last test covers the bounded field writer on its own.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "t_format.h"

namespace {

// The keystroke table stores these as plain handlers.
using Handler = void (*)(DORVPKT&);
// Each assertion takes the address of one name, so it stops compiling if that function gains a
// parameter, a different return type or an overload that makes the address ambiguous. The breakage
// then shows here, at build time.
static_assert(std::is_same_v<decltype(&cmd_0x1F), Handler>);
static_assert(std::is_same_v<decltype(&cmd_0x21), Handler>);
static_assert(std::is_same_v<decltype(&cmd_0x24), Handler>);
static_assert(std::is_same_v<decltype(&cmd_0x25), Handler>);
static_assert(std::is_same_v<decltype(&cmd_0x26), Handler>);
static_assert(std::is_same_v<decltype(&cmd_0x27), Handler>);
static_assert(std::is_same_v<decltype(&cmd_0x2D), Handler>);
static_assert(std::is_same_v<decltype(&cmd_0x37), Handler>);
static_assert(std::is_same_v<decltype(&cmd_0x8E26s), Handler>);

// "3F80 0000 01" -> {0x3F, 0x80, 0x00, 0x00, 0x01}; blanks are ignored.
std::vector<uint8_t> hex(const std::string& s) {
    // Digits are gathered first and paired afterwards, so blanks may stand anywhere, even inside a
    // byte. An "0x" prefix must not be used: the x is skipped but its 0 counts as a digit, and
    // "0x1F" gives the digits 01F.
    std::vector<uint8_t> out;
    std::string digits;
    // The cast matters because isxdigit is undefined for negative values, which a plain char can
    // hold.
    for (char c : s)
        if (std::isxdigit(static_cast<unsigned char>(c))) digits += c;
    // Testing i + 1 keeps substr on whole pairs and drops a lone last digit: "ABC" gives just
    // 0xAB. An empty string gives an empty vector, which is how the table states a packet without
    // data.
    for (size_t i = 0; i + 1 < digits.size(); i += 2)
        out.push_back(static_cast<uint8_t>(std::stoul(digits.substr(i, 2), nullptr, 16)));
    return out;
}

// Copies the first len bytes and leaves out the ID, which is kept in code. len must lie between 0
// and the size of buf, or the range is invalid.
std::vector<uint8_t> data_of(const DORVPKT& p) {
    return {p.buf, p.buf + p.len};
}

// A record that still holds an earlier packet, so stale fields would show.
DORVPKT dirty() {
    // The fill reaches all bytes of the record, including data beyond len. len and status are then
    // set to plausible values, so a builder that appends to the old length or forgets to reset
    // status fails the comparison.
    DORVPKT p;
    std::memset(&p, 0xA5, sizeof p);
    p.len = 200;
    p.status = RX_COMPLETE;
    return p;
}

// One row of the encoding table. std::function lets a row hold either a plain handler or a lambda
// that supplies the arguments.
struct EncodeCase {
    const char* name;
    std::function<void(DORVPKT&)> build;
    // The ID is compared separately from the data. For superpackets code is 0x8E and the subcode
    // is the first byte of data, as in "26" for the save command.
    uint8_t code;
    const char* data;
};

// The two configurations differ only in the first member, which selects the layout. With 0 the
// value 04 directly follows 03; with 3 two zero bytes come between them and more padding follows.
// Distinct values in the other members make swapped fields visible, and the final 30 appears as
// 1E.
const DORV_RCVR_CFG kCfg0{0, 1, 2, 3, 4, 0.5f, -2.0f, 1.0f, 10.0f, 30};
const DORV_RCVR_CFG kCfg3{3, 1, 2, 3, 4, 0.5f, -2.0f, 1.0f, 10.0f, 30};
const uint8_t kBlock[] = {0xAA, 0x10};
// The raw builder takes the first byte as the ID and the rest as data, so one byte gives an empty
// packet and {0x8E, 0x15} gives code 0x8E with data 15.
const uint8_t kRawId[] = {0x1F};
const uint8_t kRawSuper[] = {0x8E, 0x15};

// Singles used below: 0.5 = 3F000000, 1.0 = 3F800000, 1.5 = 3FC00000,
// -2.0 = C0000000, 10.0 = 41200000, 100.0 = 42C80000.
const EncodeCase kEncodeCases[] = {
    {"0x1F version", cmd_0x1F, 0x1F, ""},
    {"0x21 time", cmd_0x21, 0x21, ""},
    {"0x24 selection", cmd_0x24, 0x24, ""},
    {"0x25 soft reset", cmd_0x25, 0x25, ""},
    {"0x26 health", cmd_0x26, 0x26, ""},
    {"0x27 signal levels", cmd_0x27, 0x27, ""},
    {"0x2D osc offset", cmd_0x2D, 0x2D, ""},
    {"0x37 last fix", cmd_0x37, 0x37, ""},
    {"0x1E erase RAM", [](DORVPKT& p) { cmd_0x1E(p, DORV_RESET_ERASE_RAM); }, 0x1E, "4B"},
    {"0x1E factory", [](DORVPKT& p) { cmd_0x1E(p, DORV_RESET_FACTORY); }, 0x1E, "46"},
    {"0x23 ECEF", [](DORVPKT& p) { cmd_0x23(p, 1.0f, -2.0f, 0.5f); }, 0x23,
     "3F800000 C0000000 3F000000"},
    {"0x31 accurate ECEF", [](DORVPKT& p) { cmd_0x31(p, 1.0f, -2.0f, 0.5f); }, 0x31,
     "3F800000 C0000000 3F000000"},
    {"0x2B LLA", [](DORVPKT& p) { cmd_0x2B(p, 0.5f, -2.0f, 10.0f); }, 0x2B,
     "3F000000 C0000000 41200000"},
    {"0x32 accurate LLA", [](DORVPKT& p) { cmd_0x32(p, 0.5f, -2.0f, 10.0f); }, 0x32,
     "3F000000 C0000000 41200000"},
    {"0x2A query", cmd_0x2Aq, 0x2A, ""},
    {"0x2A set", [](DORVPKT& p) { cmd_0x2As(p, 100.0f); }, 0x2A, "42C80000 00000000 01"},
    {"0x2A disable", cmd_0x2Ad, 0x2A, "00000000 00000000 00"},
    {"0x2E time", [](DORVPKT& p) { cmd_0x2E(p, 1.5f, 1190); }, 0x2E, "3FC00000 04A6"},
    {"0x35 query", cmd_0x35q, 0x35, ""},
    {"0x35 superpacket output on", [](DORVPKT& p) { cmd_0x35s(p, 0x20, 0, 0, 0); }, 0x35,
     "20 00 00 00"},
    {"0x35 set", [](DORVPKT& p) { cmd_0x35s(p, 1, 2, 3, 4); }, 0x35, "01 02 03 04"},
    {"0x38 request almanac", [](DORVPKT& p) { cmd_0x38q(p, 2, 5); }, 0x38, "01 02 05"},
    {"0x38 load", [](DORVPKT& p) { cmd_0x38s(p, 3, 0, kBlock, 2); }, 0x38, "02 03 00 02 AA 10"},
    {"0x3C one satellite", [](DORVPKT& p) { cmd_0x3C(p, 7); }, 0x3C, "07"},
    {"0x3C all", [](DORVPKT& p) { cmd_0x3C(p, 0); }, 0x3C, "00"},
    {"0x65 all", [](DORVPKT& p) { cmd_0x65(p, 0); }, 0x65, "00"},
    {"0x62 query", cmd_0x62q, 0x62, "04"},
    {"0x62 set", [](DORVPKT& p) { cmd_0x62s(p, 2); }, 0x62, "02"},
    {"0x70 query", cmd_0x70q, 0x70, ""},
    {"0x70 set", [](DORVPKT& p) { cmd_0x70s(p, 1, 0, 1, 0); }, 0x70, "01 00 01 00"},
    {"0x7A query", cmd_0x7Aq, 0x7A, ""},
    {"0x7A set", [](DORVPKT& p) { cmd_0x7As(p, 5, 0x0102A0FF); }, 0x7A, "00 05 0102A0FF"},
    {"0x7A negative mask", [](DORVPKT& p) { cmd_0x7As(p, 1, -2); }, 0x7A, "00 01 FFFFFFFE"},
    {"0x7E query", cmd_0x7Eq, 0x7E, ""},
    {"0x7E set, short ID",
     [](DORVPKT& p) { cmd_0x7Es(p, 3, 0x0102, 10, 11, 12, 13, 14, 15, 16, 0xFFFF, "AB"); }, 0x7E,
     "00 03 0102 000A 000B 000C 000D 000E 000F 0010 FFFF 41420000"},
    {"0x7E set, no ID", [](DORVPKT& p) { cmd_0x7Es(p, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, nullptr); },
     0x7E, "00 00 0000 0000 0000 0000 0000 0000 0000 0000 0000 00000000"},
    {"0x7E set, long ID cut",
     [](DORVPKT& p) { cmd_0x7Es(p, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "ABCDEF"); }, 0x7E,
     "00 00 0000 0000 0000 0000 0000 0000 0000 0000 0000 41424344"},
    {"0xBB query", [](DORVPKT& p) { cmd_0xBBq(p, 0); }, 0xBB, "00"},
    {"0xBB set, subcode 0", [](DORVPKT& p) { cmd_0xBBs(p, kCfg0); }, 0xBB,
     "00 01 02 03 04 3F000000 C0000000 3F800000 41200000 1E"
     "0000000000 0000000000 0000000000 000000"},
    {"0xBB set, subcode 3", [](DORVPKT& p) { cmd_0xBBs(p, kCfg3); }, 0xBB,
     "03 01 02 03 0000 04 0000000000 3F000000 C0000000 3F800000 41200000"
     "00000000000000 1E 00000000"},
    {"0xBC query", [](DORVPKT& p) { cmd_0xBCq(p, 1); }, 0xBC, "01"},
    {"0xBC set", [](DORVPKT& p) { cmd_0xBCs(p, 0, 7, 7, 3, 1, 0, 0, 2, 2, 0); }, 0xBC,
     "00 07 07 03 01 00 00 02 02 00"},
    {"0x8E-15 query", cmd_0x8E15q, 0x8E, "15"},
    {"0x8E-15 set index", [](DORVPKT& p) { cmd_0x8E15s(p, 3); }, 0x8E,
     "15 0003 0000000000000000 0000000000000000 0000000000000000 0000000000000000"
     "0000000000000000"},
    {"0x8E-15 set coefficients",
     [](DORVPKT& p) {
         // The index -1 is sent as FFFF and the five doubles take eight bytes each, high byte
         // first: 1.0 is 3FF0000000000000. With the subcode that makes 1 + 2 + 40 = 43 data bytes,
         // the same length as when the coefficients are omitted and go out as zeros.
         cmd_0x8E15s(p, -1, {1.0, 0.0, 0.0, 0.0, -2.0});
     },
     0x8E,
     "15 FFFF 3FF0000000000000 0000000000000000 0000000000000000 0000000000000000"
     "C000000000000000"},
    {"0x8E-19 UTM on", [](DORVPKT& p) { cmd_0x8E19(p, 1); }, 0x8E, "19 00 45"},
    {"0x8E-19 UTM off", [](DORVPKT& p) { cmd_0x8E19(p, 0); }, 0x8E, "19 00 44"},
    {"0x8E-20 output on", [](DORVPKT& p) { cmd_0x8E20(p, 1); }, 0x8E, "20 01"},
    {"0x8E-26 save", cmd_0x8E26s, 0x8E, "26"},
    {"raw ID only", [](DORVPKT& p) { cmd_0xxx(p, kRawId, 1); }, 0x1F, ""},
    {"raw superpacket", [](DORVPKT& p) { cmd_0xxx(p, kRawSuper, 2); }, 0x8E, "15"},
};

// Fixes the wire layout: multi-byte values go high byte first, so week 1190 is 04A6 and mask -2 is
// FFFFFFFE. The 0x7E name field is four bytes, zero-padded or cut: "AB" gives 41420000 and
// "ABCDEF" gives 41424344. A data byte of 10 appears once, because doubling it is left to the
// sending step.
TEST(Encoders, ExactBytes) {
    for (const auto& c : kEncodeCases) {
        SCOPED_TRACE(c.name);
        // A fresh record for each row keeps one builder's result from hiding what the next one
        // fails to write.
        DORVPKT p = dirty();
        c.build(p);
        EXPECT_EQ(p.code, c.code);
        EXPECT_EQ(p.status, 0);
        EXPECT_EQ(data_of(p), hex(c.data));
    }
}

TEST(Encoders, LatitudeAndLongitudeInDegreesBecomeSingleRadians) {
    DORVPKT p = dirty();
    // Only the two angles are converted. The altitude is passed on unchanged, so it can be
    // compared exactly below.
    cmd_0x2B(p, dorv_deg_to_rad(37.5), dorv_deg_to_rad(-122.25), 10.0f);
    float lat = 0, lon = 0, alt = 0;
    ASSERT_EQ(cmd_0x2B_parse(p, lat, lon, alt), 0);
    // These decimals are independent of the conversion code: 37.5 degrees is about 0.654498
    // radians and -122.25 about -2.133665. The tolerance only covers the rounding of the written
    // constants.
    EXPECT_NEAR(lat, 0.65450, 5e-6);
    EXPECT_NEAR(lon, -2.13367, 5e-6);
    EXPECT_EQ(alt, 10.0f);
    // Single, times the double factor, rounded to a single again.
    EXPECT_EQ(lat, static_cast<float>(37.5f * 0.017453292519943334));
    EXPECT_EQ(lon, static_cast<float>(-122.25f * 0.017453292519943334));
}

TEST(Encoders, PositionParsersReadBackTheirEncoders) {
    // The four position packets share one signature for building and one for parsing, so plain
    // function pointers are enough to run them through a single loop.
    struct Pair {
        const char* name;
        void (*enc)(DORVPKT&, float, float, float);
        short (*parse)(const DORVPKT&, float&, float&, float&);
    };
    const Pair pairs[] = {{"0x23", cmd_0x23, cmd_0x23_parse},
                          {"0x31", cmd_0x31, cmd_0x31_parse},
                          {"0x2B", cmd_0x2B, cmd_0x2B_parse},
                          {"0x32", cmd_0x32, cmd_0x32_parse}};
    for (const auto& pr : pairs) {
        SCOPED_TRACE(pr.name);
        DORVPKT p = dirty();
        // All three values are exact as singles, so equality is a fair test. Between 2^21 and 2^22
        // singles step by 0.25, which holds .5 and .25, and 4260894 is a whole number below 2^24.
        // Three different values also reveal swapped coordinates.
        pr.enc(p, -2707071.5f, -4260894.0f, 3885344.25f);
        float a = 0, b = 0, c = 0;
        ASSERT_EQ(pr.parse(p, a, b, c), 0);
        EXPECT_EQ(a, -2707071.5f);
        EXPECT_EQ(b, -4260894.0f);
        EXPECT_EQ(c, 3885344.25f);
    }
}

TEST(Encoders, SelectorParsersReadBackTheirEncoders) {
    // Packets with a single selector byte. The builders go through std::function, which converts
    // the argument where needed, while the parsers must match the pointer type exactly.
    struct Pair {
        const char* name;
        std::function<void(DORVPKT&, uint8_t)> enc;
        short (*parse)(const DORVPKT&, uint8_t&);
    };
    const Pair pairs[] = {
        {"0x1E", cmd_0x1E, cmd_0x1E_parse},   {"0x3C", cmd_0x3C, cmd_0x3C_parse},
        {"0x65", cmd_0x65, cmd_0x65_parse},   {"0x62", cmd_0x62s, cmd_0x62_parse},
        {"0xBB", cmd_0xBBq, cmd_0xBBq_parse}, {"0xBC", cmd_0xBCq, cmd_0xBCq_parse}};
    for (const auto& pr : pairs) {
        SCOPED_TRACE(pr.name);
        // The values cover both ends of the byte range and 0x10, the framing byte DLE, which has
        // to pass through builder and parser as ordinary data.
        for (uint8_t v : {uint8_t(0), uint8_t(0x10), uint8_t(32), uint8_t(255)}) {
            DORVPKT p = dirty();
            pr.enc(p, v);
            // 99 is not among the values sent, so a parser that reports success without writing
            // its output fails.
            uint8_t out = 99;
            ASSERT_EQ(pr.parse(p, out), 0);
            EXPECT_EQ(out, v);
        }
    }
    // The 0x62 query is not an empty packet: it carries a reserved mode value in the same single
    // byte as a set, so the same parser reads it. mode starts at 0 to prove that it was written.
    DORVPKT p = dirty();
    cmd_0x62q(p);
    uint8_t mode = 0;
    ASSERT_EQ(cmd_0x62_parse(p, mode), 0);
    EXPECT_EQ(mode, DORV_DGPS_QUERY);
}

TEST(Encoders, TimeAndAltitudeFormsReadBack) {
    // One record serves all the builds in this test, so each builder also has to replace what the
    // previous one left in it.
    DORVPKT p = dirty();
    // 7300.25 is exact as a single. The negative week checks that the 16-bit field comes back
    // signed, -1 and not 65535.
    cmd_0x2E(p, 7300.25f, -1);
    float tow = 0;
    int16_t week = 0;
    ASSERT_EQ(cmd_0x2E_parse(p, tow, week), 0);
    EXPECT_EQ(tow, 7300.25f);
    EXPECT_EQ(week, -1);

    // The parser tells the three 0x2A forms apart by length and last byte. No data is a query;
    // nine bytes ending in 01 are a set and ending in 00 a disable. Setting 0.0 therefore differs
    // from disabling in that one byte, which is why both are listed.
    struct Form {
        std::function<void(DORVPKT&)> enc;
        uint8_t op;
        float alt; // expected; -1 = left untouched
    };
    const Form forms[] = {{cmd_0x2Aq, DORV_ALT_QUERY, -1.0f},
                          {[](DORVPKT& q) { cmd_0x2As(q, 123.5f); }, DORV_ALT_SET, 123.5f},
                          {[](DORVPKT& q) { cmd_0x2As(q, 0.0f); }, DORV_ALT_SET, 0.0f},
                          {cmd_0x2Ad, DORV_ALT_DISABLE, -1.0f}};
    for (const auto& f : forms) {
        SCOPED_TRACE(int(f.op));
        f.enc(p);
        uint8_t op = 99;
        // Reset for each form, because a query and a disable must leave the altitude alone. A
        // value kept from the preceding set would hide that.
        float alt = -1.0f;
        ASSERT_EQ(cmd_0x2A_parse(p, op, alt), 0);
        EXPECT_EQ(op, f.op);
        EXPECT_EQ(alt, f.alt);
    }
}

TEST(Encoders, SystemDataRequestAndLoadReadBack) {
    DORVPKT p = dirty();
    // A request is three bytes, 01, type and satellite: here 01 06 20. A load starts with 02 and
    // adds a length byte before its block, so each parser can refuse the other's packet.
    cmd_0x38q(p, 6, 32);
    uint8_t type = 0, sv = 0;
    ASSERT_EQ(cmd_0x38q_parse(p, type, sv), 0);
    EXPECT_EQ(type, 6);
    EXPECT_EQ(sv, 32);
    const uint8_t* d = nullptr;
    int n = 0;
    EXPECT_EQ(cmd_0x38s_parse(p, type, sv, d, n), 1) << "a request is not a load";

    // The largest block fills the packet exactly.
    uint8_t block[DORV_SYSDATA_MAX_BLOCK];
    for (int i = 0; i < DORV_SYSDATA_MAX_BLOCK; ++i)
        block[i] = static_cast<uint8_t>(i);
    // The load header takes four bytes, so the largest block is DORV_MAX_DATA minus 4. Filling the
    // block with its own indexes makes a shifted or cut copy fail the memcmp.
    ASSERT_EQ(cmd_0x38s(p, 2, 17, block, DORV_SYSDATA_MAX_BLOCK), 0);
    EXPECT_EQ(p.len, DORV_MAX_DATA);
    ASSERT_EQ(cmd_0x38s_parse(p, type, sv, d, n), 0);
    EXPECT_EQ(type, 2);
    EXPECT_EQ(sv, 17);
    ASSERT_EQ(n, DORV_SYSDATA_MAX_BLOCK);
    EXPECT_EQ(std::memcmp(d, block, n), 0);
    EXPECT_EQ(cmd_0x38q_parse(p, type, sv), 1) << "a load is not a request";

    // An empty block is still a well-formed load.
    ASSERT_EQ(cmd_0x38s(p, 9, 0, block, 0), 0);
    // With no block the packet is just the four header bytes and its length byte is 0, which
    // agrees with the zero bytes that follow.
    ASSERT_EQ(cmd_0x38s_parse(p, type, sv, d, n), 0);
    EXPECT_EQ(n, 0);
}

TEST(Encoders, SuperpacketParsersReadBack) {
    DORVPKT p = dirty();
    cmd_0x8E15q(p);
    EXPECT_EQ(cmd_0x8E15q_parse(p), 0);
    // Query and set share ID and subcode and differ in length, 1 against 43 data bytes, so the
    // query parser has to check the length.
    cmd_0x8E15s(p, 4);
    EXPECT_EQ(cmd_0x8E15q_parse(p), 1) << "a set is not a query";

    for (uint8_t v : {uint8_t(0), uint8_t(1)}) {
        cmd_0x8E20(p, v);
        uint8_t out = 99;
        ASSERT_EQ(cmd_0x8E20_parse(p, out), 0);
        EXPECT_EQ(out, v);
    }
}

// Every parser refuses a length other than its own and then writes nothing.
TEST(Encoders, ParsersRefuseWrongLengthsWithoutWriting) {
    struct Case {
        const char* name;
        std::vector<int> good; // lengths that parse (zero-filled data)
        std::function<short(const DORVPKT&, bool& wrote)> parse;
    };
    // Adapts a parser with one byte of output to the common signature. The output starts at 0xEE,
    // and any change is reported through wrote; zero-filled data cannot put 0xEE back by chance.
    // The inner lambda captures f by value because it outlives this call.
    auto one = [](short (*f)(const DORVPKT&, uint8_t&)) {
        return [f](const DORVPKT& p, bool& wrote) {
            uint8_t v = 0xEE;
            const short r = f(p, v);
            wrote = v != 0xEE;
            return r;
        };
    };
    // The same adapter for three floats. -7 is exact as a float, so the direct comparison is
    // reliable, and a single changed output is enough to count as written.
    auto three = [](short (*f)(const DORVPKT&, float&, float&, float&)) {
        return [f](const DORVPKT& p, bool& wrote) {
            float a = -7, b = -7, c = -7;
            const short r = f(p, a, b, c);
            wrote = a != -7 || b != -7 || c != -7;
            return r;
        };
    };
    const Case cases[] = {
        {"0x1E", {1}, one(cmd_0x1E_parse)},
        {"0x3C", {1}, one(cmd_0x3C_parse)},
        {"0x65", {1}, one(cmd_0x65_parse)},
        {"0x62", {1}, one(cmd_0x62_parse)},
        {"0xBB query", {1}, one(cmd_0xBBq_parse)},
        {"0xBC query", {1}, one(cmd_0xBCq_parse)},
        {"0x8E-20", {2}, one(cmd_0x8E20_parse)},
        {"0x23", {12}, three(cmd_0x23_parse)},
        {"0x31", {12}, three(cmd_0x31_parse)},
        {"0x2B", {12}, three(cmd_0x2B_parse)},
        {"0x32", {12}, three(cmd_0x32_parse)},
        {"0x8E-15 query",
         {1},
         [](const DORVPKT& p, bool& wrote) {
             // This parser has no outputs, so there is nothing it could have written.
             wrote = false;
             return cmd_0x8E15q_parse(p);
         }},
        {"0x2E",
         {6},
         [](const DORVPKT& p, bool& wrote) {
             float t = -7;
             int16_t w = -7;
             const short r = cmd_0x2E_parse(p, t, w);
             wrote = t != -7 || w != -7;
             return r;
         }},
        {"0x2A",
         {0, 9},
         [](const DORVPKT& p, bool& wrote) {
             // Both lengths are good here: 0 reads as a query and 9 zero bytes as a disable.
             // Either way op changes while a stays at -7, so the two are combined with "or".
             uint8_t op = 0xEE;
             float a = -7;
             const short r = cmd_0x2A_parse(p, op, a);
             wrote = op != 0xEE || a != -7;
             return r;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The list surrounds the accepted lengths 1, 2, 6, 9 and 12 with near misses. It adds a
        // negative length, the 43 bytes of a 0x8E-15 set, a full packet, and 300, which exceeds
        // the buffer and must be refused on the number alone.
        for (int len : {-1, 0, 1, 2, 3, 5, 6, 7, 8, 9, 10, 11, 12, 13, 43, 256, 300}) {
            SCOPED_TRACE(len);
            // Code and data stay zero, so the length is the only thing that varies between
            // accepted and refused packets.
            DORVPKT p{};
            p.len = static_cast<int16_t>(len);
            bool wrote = false;
            const bool good = std::find(c.good.begin(), c.good.end(), len) != c.good.end();
            const short r = c.parse(p, wrote);
            EXPECT_EQ(r, good ? 0 : 1);
            // wrote is checked only after a refusal, since an accepted query may rightly have
            // nothing to write.
            if (!good) {
                EXPECT_FALSE(wrote);
            }
        }
    }
}

TEST(Encoders, SystemDataParsersRefuseInconsistentPackets) {
    // Builds a packet directly, bypassing the encoders, because they would not produce these
    // contradictions. The data must fit in buf.
    auto packet = [](std::vector<uint8_t> data) {
        DORVPKT p{};
        p.code = 0x38;
        p.len = static_cast<int16_t>(data.size());
        std::memcpy(p.buf, data.data(), data.size());
        return p;
    };
    // A load needs at least four bytes, a leading 02, and a length byte equal to len - 4. The last
    // two rows carry one block byte but claim 2 and 0, so a parser that checks only one direction
    // fails.
    const struct {
        const char* name;
        std::vector<uint8_t> data;
    } loads[] = {
        {"too short", {2, 2, 1}},
        {"not a load", {1, 2, 1, 0}},
        {"length byte too large", {2, 2, 1, 2, 0xAA}},
        {"length byte too small", {2, 2, 1, 0, 0xAA}},
    };
    for (const auto& c : loads) {
        SCOPED_TRACE(c.name);
        uint8_t type = 0xEE, sv = 0xEE;
        const uint8_t* d = nullptr;
        int n = -5;
        // The packet is a temporary that ends with this statement. That is harmless because a
        // refusal must leave d null, so nothing points into it afterwards.
        EXPECT_EQ(cmd_0x38s_parse(packet(c.data), type, sv, d, n), 1);
        EXPECT_EQ(type, 0xEE);
        EXPECT_EQ(n, -5);
        EXPECT_EQ(d, nullptr);
    }
    uint8_t type = 0xEE, sv = 0xEE;
    // Two and four bytes are wrong lengths, while the third packet has the right length but starts
    // with 02. type is checked once at the end, as none of the three calls may write it.
    EXPECT_EQ(cmd_0x38q_parse(packet({1, 2}), type, sv), 1);
    EXPECT_EQ(cmd_0x38q_parse(packet({1, 2, 3, 4}), type, sv), 1);
    EXPECT_EQ(cmd_0x38q_parse(packet({2, 2, 3}), type, sv), 1);
    EXPECT_EQ(type, 0xEE);
}

// A refused build leaves no packet behind, even in a record that held one.
TEST(Encoders, RefusedBuildsLeaveNothingToSend) {
    // The first byte becomes the ID, so 20 bytes mean 19 data bytes, the most the raw builder
    // accepts. Only the first two are given and the rest are zero.
    const uint8_t ok[20] = {0x8E, 0x26};
    const uint8_t too_long[21] = {0x8E};
    // These three IDs are refused because the receiver could not recognise them after the opening
    // DLE: 00 and ETX there do not start a packet, and a further DLE is absorbed as a repeat.
    const uint8_t zero_id[] = {0x00, 0x01};
    const uint8_t etx_id[] = {ETX};
    const uint8_t dle_id[] = {DLE, 0x01};
    const uint8_t block[DORV_SYSDATA_MAX_BLOCK + 1] = {};
    const struct {
        const char* name;
        std::function<short(DORVPKT&)> build;
        short result;
    } cases[] = {
        {"raw, 19 data bytes", [&](DORVPKT& p) { return cmd_0xxx(p, ok, 20); }, 0},
        {"raw, 20 data bytes", [&](DORVPKT& p) { return cmd_0xxx(p, too_long, 21); }, 1},
        {"raw, nothing typed", [&](DORVPKT& p) { return cmd_0xxx(p, ok, 0); }, 1},
        {"raw, negative count", [&](DORVPKT& p) { return cmd_0xxx(p, ok, -1); }, 1},
        {"raw, null", [&](DORVPKT& p) { return cmd_0xxx(p, nullptr, 3); }, 1},
        {"raw, ID 0x00", [&](DORVPKT& p) { return cmd_0xxx(p, zero_id, 2); }, 1},
        {"raw, ID ETX", [&](DORVPKT& p) { return cmd_0xxx(p, etx_id, 1); }, 1},
        {"raw, ID DLE", [&](DORVPKT& p) { return cmd_0xxx(p, dle_id, 2); }, 1},
        {"load, block too long",
         [&](DORVPKT& p) { return cmd_0x38s(p, 2, 1, block, DORV_SYSDATA_MAX_BLOCK + 1); }, 1},
        {"load, negative size", [&](DORVPKT& p) { return cmd_0x38s(p, 2, 1, block, -1); }, 1},
        {"load, null block", [&](DORVPKT& p) { return cmd_0x38s(p, 2, 1, nullptr, 4); }, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DORVPKT p = dirty();
        // Puts a complete 0x2A packet in the record first, so code and len are known to be nonzero
        // before the refused build has to clear them.
        cmd_0x2As(p, 1.0f);
        EXPECT_EQ(c.build(p), c.result);
        // The accepted row shows the split at the limit: 0x8E moves to code, 0x26 becomes the
        // first data byte, and 20 bytes give a length of 19.
        if (c.result == 0) {
            EXPECT_EQ(p.code, 0x8E);
            EXPECT_EQ(p.len, 19);
            EXPECT_EQ(p.buf[0], 0x26);
        } else {
            EXPECT_EQ(p.code, 0);
            EXPECT_EQ(p.len, 0);
        }
    }
}

} // namespace

namespace {

// The field writer stops at the end of its buffer, and a copy of a block
// writer goes on counting by itself.
TEST(FieldWriter, BoundedAndCopiesCountOnTheirOwn) {
    uint8_t b[5] = {};
    DORV_FIELDS w(b);
    // One byte plus two make three, leaving two free bytes in b.
    w.u8(1).i16(0x0203);
    // The copy shares the buffer b but has its own count and overflow flag, so writing through c
    // advances c and leaves w at 3.
    DORV_FIELDS c = w;
    // The byte lands in b[3] and brings c to 4. The float needs four bytes and one is left, so it
    // is refused whole: the length stays 4, the flag is set and b[4] keeps its 0.
    c.u8(4).sgl(1.0f); // no room for the float
    EXPECT_EQ(w.length(), 3);
    EXPECT_FALSE(w.overflow());
    EXPECT_EQ(c.length(), 4);
    EXPECT_TRUE(c.overflow());
    EXPECT_EQ(b[3], 4);
    EXPECT_EQ(b[4], 0);

    DORVPKT p{};
    // A writer built on a packet keeps p.len current as it goes, so no closing call is needed
    // before reading it. Of the 300 bytes those beyond DORV_MAX_DATA are dropped and raise the
    // flag.
    DORV_FIELDS big(p, 0x99);
    for (int i = 0; i < 300; ++i)
        big.u8(0xAA);
    EXPECT_EQ(p.len, DORV_MAX_DATA);
    EXPECT_TRUE(big.overflow());
}

} // namespace
