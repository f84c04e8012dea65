/*
 * Checks the general field view, which turns a report packet into a list of named values, and the
 * text made from that list. The packets are built by hand, passed to dorv_decode_fields directly
 * or through field_texts, and compared with the expected names, order and values. Reports whose
 * fields depend on their content or length get separate cases, as do the result codes for packets
 * that cannot be decoded. The last test checks that a caller's vector is refilled without new
 * storage.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "field_text.h"
#include "rpt_fields.h"
#include "t_format.h"
#include "t_parser.h"

namespace {

// Builds a zeroed packet with the given first bytes. The length is taken as it is given, not from
// head, so a test can ask for a wrong or negative one.
DORVPKT packet(uint8_t code, int len, std::initializer_list<uint8_t> head = {}) {
    DORVPKT p{};
    p.code = code;
    p.len = static_cast<int16_t>(len);
    int i = 0;
    for (uint8_t b : head)
        p.buf[i++] = b;
    return p;
}

using S = std::vector<std::string>;

TEST(FieldView, ScalarsListsAndText) {
    DORVPKT p = packet(0x41, 10);
    // The two singles and the 16-bit week lie at 0, 6 and 4, which together fill the 10 bytes
    // exactly.
    const float tow = 302400.5f, utc = 18.0f;
    const int16_t wk = 1100;
    bPutFloat(&tow, p.buf);
    bPutShort(&wk, p.buf + 4);
    bPutFloat(&utc, p.buf + 6);
    EXPECT_EQ(field_texts(p), (S{"time_of_week=302400.5", "week_num=1100", "UTC_offset=18"}));

    DORVPKT q = packet(0x42, 16);
    const float xyz[4] = {1.5f, -2.5f, 3.0f, 99.0f};
    for (int k = 0; k < 4; ++k)
        bPutFloat(&xyz[k], q.buf + 4 * k);
    EXPECT_EQ(field_texts(q),
              (S{"pos_ECEF[0]=1.5", "pos_ECEF[1]=-2.5", "pos_ECEF[2]=3", "time_of_fix=99"}));

    DORVPKT t = packet(0x48, 22);
    std::memcpy(t.buf, "Receiver ready        ", 22);
    EXPECT_EQ(field_texts(t), (S{"message='Receiver ready        '"}));

    // Converted fields come out converted, superpacket subcode left out.
    DORVPKT u = packet(0x8F, 3, {0x19, 0, 'E'});
    EXPECT_EQ(field_texts(u), (S{"UTM_enabled=1"}));
}

TEST(FieldView, ContentDependentReports) {
    // 0x24 holds the satellite count 2 in its upper four bits and the dimension 4 in its lower
    // ones. The length follows from the count: 17 + 2 = 19.
    DORVPKT p = packet(0x6D, 19, {0x24});
    const float dop = 1.25f;
    for (int k = 0; k < 4; ++k)
        bPutFloat(&dop, p.buf + 1 + 4 * k);
    p.buf[17] = 7;
    p.buf[18] = 30;
    EXPECT_EQ(field_texts(p), (S{"nsvs=2", "manual_mode=0", "ndim=4", "pdop=1.25", "hdop=1.25",
                                 "vdop=1.25", "tdop=1.25", "sv_prn[0]=7", "sv_prn[1]=30"}));

    // The head gives a data length of 40, so the packet has 44 bytes. The block's first 8 bytes
    // are not listed as fields; the eight singles start at 4 + 8 = 12.
    DORVPKT ion = packet(0x58, 44, {2, 4, 0, 40});
    for (int k = 0; k < 8; ++k) {
        const float v = static_cast<float>(k);
        bPutFloat(&v, ion.buf + 4 + 8 + 4 * k);
    }
    EXPECT_EQ(field_texts(ion),
              (S{"op_code=2", "data_type=4", "sv_prn=0", "data_length=40", "alpha_0=0", "alpha_1=1",
                 "alpha_2=2", "alpha_3=3", "beta_0=4", "beta_1=5", "beta_2=6", "beta_3=7"}));

    // One carrier-phase block: its fields carry the block number.
    DORVPKT c = packet(0x6F, 51, {0x01, 0x02});
    const int16_t length = 50, sum = 0x1234;
    bPutShort(&length, c.buf + 2);
    c.buf[20] = 1;
    c.buf[21] = 12;
    c.buf[24] = 0xFB; // elev -5
    bPutShort(&sum, c.buf + 48);
    c.buf[50] = 0x03;
    const S cp = field_texts(c);
    // Six head fields, nine for the single satellite block and two after it, so the checksum comes
    // at index 6 + 9 = 15.
    ASSERT_EQ(cp.size(), 6u + 9u + 2u);
    EXPECT_EQ(cp[5], "numsvs=1");
    EXPECT_EQ(cp[6], "prn[0]=12");
    EXPECT_EQ(cp[9], "elev[0]=-5");
    EXPECT_EQ(cp[15], "checksum=4660");
    EXPECT_EQ(cp[16], "postamble=3");

    DORVPKT pv = packet(0x8F, 56, {0x20});
    // Three quarters of a full 32-bit turn, which must come out as a negative angle, -pi/2, and
    // not as 3pi/2.
    const uint32_t lon = 0xC0000000u;
    bPutULong(&lon, pv.buf + 16);
    std::vector<DORV_FIELD> v;
    ASSERT_EQ(dorv_decode_fields(pv, v), DORV_OK);
    ASSERT_EQ(v.size(), 1u + 3 + 4 + 4 + 16);
    EXPECT_STREQ(v[6].name, "lon");
    EXPECT_NEAR(v[6].d, -M_PI / 2, 1e-12);
    EXPECT_FALSE(v[6].single);
    // The packet holds zero here, so the index shown is one less than the number sent.
    EXPECT_EQ(field_text(v[8]), "datum_index=-1");

    // The longer form of later receivers: the same fields, then the extra
    // bytes as one hex text.
    pv.len = 64;
    const uint8_t tail[8] = {0x00, 0x01, 0x7F, 0x80, 0xAB, 0xCD, 0xEF, 0xFF};
    std::memcpy(pv.buf + 56, tail, 8);
    const S longer = field_texts(pv);
    ASSERT_EQ(longer.size(), v.size() + 1);
    EXPECT_EQ(longer[8], "datum_index=-1");
    EXPECT_EQ(longer.back(), "extra='00017F80ABCDEFFF'");

    // Twelve satellites of a later receiver's 0x6D, every one listed.
    DORVPKT sel = packet(0x6D, 29, {0xC3});
    for (int i = 0; i < 12; ++i)
        sel.buf[17 + i] = static_cast<uint8_t>(i + 1);
    const S twelve = field_texts(sel);
    ASSERT_EQ(twelve.size(), 7u + 12);
    EXPECT_EQ(twelve[0], "nsvs=12");
    EXPECT_EQ(twelve.back(), "sv_prn[11]=12");
}

TEST(FieldView, ResultCodes) {
    struct {
        const char* what;
        DORVPKT p;
        DORV_RESULT want;
    } cases[] = {
        {"wrong length", packet(0x41, 9), DORV_BAD_LENGTH},
        {"negative length", packet(0x41, -1), DORV_BAD_LENGTH},
        {"0x4A long form", packet(0x4A, 20), DORV_OK},
        {"0x4A altitude form", packet(0x4A, 9), DORV_OK},
        {"0x4A without text", packet(0x4A, 14), DORV_BAD_LENGTH},
        {"0x8F-20 between its two lengths", packet(0x8F, 60, {0x20}), DORV_BAD_LENGTH},
        {"0x8F-20 past the longer form", packet(0x8F, 65, {0x20}), DORV_BAD_LENGTH},
        {"0x6D of 13 satellites", packet(0x6D, 30, {0xD0}), DORV_BAD_LENGTH},
        {"0xBB refused subcode", packet(0xBB, 40, {1}), DORV_BAD_LENGTH},
        {"0x7B refused subcode", packet(0x7B, 6, {2}), DORV_BAD_LENGTH},
        {"unknown ID", packet(0x99, 4), DORV_NO_DECODER},
        {"unknown superpacket subcode", packet(0x8F, 4, {0x99}), DORV_NO_DECODER},
        {"superpacket without subcode", packet(0x8F, 0), DORV_BAD_LENGTH},
        {"0x6F other subcode", packet(0x6F, 30, {0x02}), DORV_NO_DECODER},
        {"0x58 unknown data type", packet(0x58, 5, {2, 9, 3, 1}), DORV_OK},
    };
    // Shared by all cases on purpose: a refused packet must also clear the fields that an accepted
    // one before it left behind.
    std::vector<DORV_FIELD> v;
    for (auto& c : cases) {
        EXPECT_EQ(dorv_decode_fields(c.p, v), c.want) << c.what;
        if (c.want != DORV_OK) {
            EXPECT_TRUE(v.empty()) << c.what;
        }
    }
}

TEST(FieldView, ReusesTheCallersVector) {
    std::vector<DORV_FIELD> v;
    // Reserving more than the 32 fields needed means that a changed data pointer can only come
    // from the decoder replacing the storage.
    v.reserve(64);
    const DORV_FIELD* data = v.data();
    DORVPKT p = packet(0x49, 32);
    ASSERT_EQ(dorv_decode_fields(p, v), DORV_OK);
    EXPECT_EQ(v.size(), 32u);
    EXPECT_EQ(v[31].index, 31);
    // Two fields must replace the earlier 32, not follow them.
    ASSERT_EQ(dorv_decode_fields(packet(0x46, 2, {1, 2}), v), DORV_OK);
    EXPECT_EQ(v.size(), 2u);
    EXPECT_EQ(v.data(), data);
}

} // namespace
