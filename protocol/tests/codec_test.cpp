/*
 * Pins down the byte codec of the wire format in two ways: against fixed byte strings, and by
 * encoding values and decoding them again. The fixed strings are what settle the byte order,
 * because an encoder and a decoder that were both reversed would still agree in a round trip. The
 * last test covers how a packet gets its report number.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "t_format.h"

namespace {

TEST(Codec, KnownWireValues) {
    const uint8_t s[] = {0xFF, 0xFE};
    EXPECT_EQ(bGetShort(s), -2);
    const uint8_t ul[] = {0xFF, 0xFF, 0xFF, 0xFE};
    EXPECT_EQ(bGetULong(ul), 4294967294u);
    EXPECT_EQ(bGetLong(ul), -2);
    const uint8_t one[] = {0x3F, 0x80, 0x00, 0x00};
    EXPECT_EQ(bGetSingle(one), 1.0f);
    const uint8_t pi[] = {0x40, 0x09, 0x21, 0xFB, 0x54, 0x44, 0x2D, 0x18};
    EXPECT_EQ(bGetDouble(pi), 3.141592653589793);
}

TEST(Codec, EncoderWritesMostSignificantByteFirst) {
    uint8_t out[8] = {};
    int16_t s = 0x1234;
    bPutShort(&s, out);
    EXPECT_EQ(out[0], 0x12);
    EXPECT_EQ(out[1], 0x34);
    uint32_t u = 0xA1B2C3D4;
    bPutULong(&u, out);
    EXPECT_EQ(std::memcmp(out, "\xA1\xB2\xC3\xD4", 4), 0);
    double pi = 3.141592653589793;
    bPutDouble(&pi, out);
    EXPECT_EQ(std::memcmp(out, "\x40\x09\x21\xFB\x54\x44\x2D\x18", 8), 0);
}

// The encoder takes a pointer to a signed or an unsigned value and stores its bits, so uint16_t
// 0xFFFF comes back from bGetShort as -1 and needs the cast to compare equal.
TEST(Codec, IntegerRoundTrips) {
    uint8_t b[4];
    for (int16_t v : {int16_t(0), int16_t(-1), int16_t(1), std::numeric_limits<int16_t>::min(),
                      std::numeric_limits<int16_t>::max()}) {
        bPutShort(&v, b);
        EXPECT_EQ(bGetShort(b), v);
    }
    for (uint16_t v : {uint16_t(0), uint16_t(0xFFFF), uint16_t(0x8000)}) {
        bPutShort(&v, b);
        EXPECT_EQ(static_cast<uint16_t>(bGetShort(b)), v);
    }
    for (uint32_t v : {0u, 1u, 0xFFFFFFFFu, 0x80000000u, 0x7FFFFFFFu}) {
        bPutULong(&v, b);
        EXPECT_EQ(bGetULong(b), v);
    }
    for (int32_t v :
         {0, -1, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()}) {
        bPutULong(&v, b);
        EXPECT_EQ(bGetLong(b), v);
    }
}

TEST(Codec, FloatRoundTripsKeepBitPatterns) {
    // Bit patterns: +-0, denormals, largest, infinities, quiet and signalling NaN payloads.
    for (uint32_t bits : {0x00000000u, 0x80000000u, 0x00000001u, 0x807FFFFFu, 0x7F7FFFFFu,
                          0x7F800000u, 0xFF800000u, 0x7FC00001u, 0x7F800123u, 0xFFFFFFFFu}) {
        float f = std::bit_cast<float>(bits);
        uint8_t b[4];
        bPutFloat(&f, b);
        // Compared as bits, since a NaN is unequal even to itself and -0 equals +0 as a float
        // value.
        EXPECT_EQ(std::bit_cast<uint32_t>(bGetSingle(b)), bits);
        EXPECT_EQ(bGetULong(b), bits);
    }
    for (uint64_t bits :
         {0x0ull, 0x8000000000000000ull, 0x1ull, 0x7FEFFFFFFFFFFFFFull, 0x7FF0000000000000ull,
          0xFFF0000000000000ull, 0x7FF8000000000001ull, 0x7FF0000000000ABCull}) {
        double d = std::bit_cast<double>(bits);
        uint8_t b[8];
        bPutDouble(&d, b);
        EXPECT_EQ(std::bit_cast<uint64_t>(bGetDouble(b)), bits);
    }
}

TEST(Codec, ReportNumber) {
    DORVPKT p{};
    p.code = 0x41;
    EXPECT_EQ(dorv_report_number(p), 0x41);
    p.code = 0x8F;
    p.len = 1;
    p.buf[0] = 0x20;
    EXPECT_EQ(dorv_report_number(p), 0x120);
    // buf[0] still holds 0x20 here, but with len 0 it must not count as a subcode. With len 1 the
    // result was 256 + 0x20 = 0x120.
    p.len = 0;
    EXPECT_EQ(dorv_report_number(p), 0x8F);
}

} // namespace
