// Report display text: dispatch, table headers, dumps, times, and the exact
// text of every report.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "dorv_rpt.h"
#include "rpt_layout.h"
#include "t_format.h"

namespace {

// Builds a report packet field by field, in wire order.
struct PKT {
    // The braces start len at 0. The appending methods below use len both as the write position
    // and as the count of data bytes, so a finished packet carries its right length without a
    // separate step.
    DORVPKT p{};
    // The ID goes into code, outside buf, so the first byte appended is data byte 0. The packet is
    // marked complete at once because the tests hand it straight to rpt_packet, with no receiver
    // in between.
    explicit PKT(uint8_t code) {
        p.code = code;
        p.status = RX_COMPLETE;
    }
    // Takes an unsigned and keeps the low 8 bits, so u8(rng()) and u8(0x40 | 17) need no cast at
    // the call. The room left in buf is not checked here: callers must append at most
    // DORV_MAX_DATA bytes in total. Returning *this lets a packet be written as one chain, with .p
    // at the end to copy it out.
    PKT& u8(unsigned v) {
        p.buf[p.len++] = static_cast<uint8_t>(v);
        return *this;
    }
    // The int is narrowed to 16 bits first because bPutShort reads an int16_t through a pointer. A
    // negative argument keeps its bit pattern: i16(-1) puts FF FF, which the 0x7F display shows as
    // 65535 while 0x57 shows it as -1.
    PKT& i16(int v) {
        const int16_t s = static_cast<int16_t>(v);
        bPutShort(&s, p.buf + p.len);
        p.len += 2;
        return *this;
    }
    // Also serves for signed 32-bit fields, which are given by their bit pattern: 0xE0000000
    // stands for -536870912, the southern latitude of the 0x8F-20 golden cases.
    PKT& u32(uint32_t v) {
        bPutULong(&v, p.buf + p.len);
        p.len += 4;
        return *this;
    }
    PKT& sgl(float v) {
        bPutFloat(&v, p.buf + p.len);
        p.len += 4;
        return *this;
    }
    // Takes eight bytes where sgl takes four. Using the wrong one moves every later field and
    // changes the total length, so a report of fixed length would come out as "Bad length".
    PKT& dbl(double v) {
        bPutDouble(&v, p.buf + p.len);
        p.len += 8;
        return *this;
    }
    // Appends the characters without the terminating zero, as a fixed-width text field needs:
    // text("V001") adds exactly 4 bytes.
    PKT& text(const char* s) {
        while (*s)
            u8(static_cast<uint8_t>(*s++));
        return *this;
    }
    // A count of zero or less adds nothing, so a computed remainder such as L->len - p.p.len may
    // come out as 0.
    PKT& fill(int n, uint8_t v) {
        while (n-- > 0)
            u8(v);
        return *this;
    }
};

class RptTest : public ::testing::Test {
  public:
    // last_rptcode outlives a test, since it belongs to the thread. With 0, which is no table
    // report, the first table row of each test gets its heading whatever ran before.
    void SetUp() override { last_rptcode = 0; }
    // The text of one report, as DORVCHAT's buffer would hold it.
    std::string show(const DORVPKT& p) {
        // The result depends on last_rptcode as well as on the packet: a table row shown twice in
        // a row has its heading the first time only. Tests that compare whole texts therefore
        // reset last_rptcode before each call.
        std::vector<char> out(DORV_RPT_BUFSIZE, '\0');
        rpt_packet(p, out.data(), out.data() + out.size());
        // The std::string is built here from the characters up to the first zero, so the text is
        // copied before the vector is released.
        return out.data();
    }
};

// What show_time gives for a time of week of 0, including the blank before the day and the three
// after the clock. Many packets below carry a zero time, so their expected text ends with it.
constexpr const char* SUN0 = " Sun 00:00:00.00   ";

// ---- Dispatch, headers and dumps ----------------------------------------------

TEST_F(RptTest, TableHeaderOnceOverConsecutiveRowsAndAgainAfterAnotherReport) {
    const std::string header =
        "\nTracking Info"
        "\n   SV  C S Acq Eph   SNR     Time of Meas       Elev  Azim   Old Msec BadD DCol";
    // 1 + 1 + 2 + 16 + 4 = 24 data bytes, the length 0x5C requires. A shorter row would still get
    // the heading, but then the failure line in place of its values.
    const DORVPKT row =
        PKT(0x5C).u8(9).u8(0x22).fill(2, 1).sgl(45).sgl(60).sgl(0).sgl(0).fill(4, 0).p;
    const DORVPKT time = PKT(0x41).sgl(0).i16(1000).sgl(13).p;

    // SetUp left last_rptcode at 0, so this text is the heading followed by the row. Asserting
    // that it begins with the heading makes the substr below valid.
    const std::string first = show(row);
    ASSERT_EQ(first.rfind(header, 0), 0u);
    EXPECT_EQ(show(row), first.substr(header.size()));
    // The time report has no heading of its own, but it becomes the previous code. The next 0x5C
    // row is then no longer consecutive and must repeat the whole first text.
    show(time);
    EXPECT_EQ(show(row), first);
}

TEST_F(RptTest, ForcedHeaderIgnoresThePreviousCodeAndIsCountedExactly) {
    char out[200] = {};
    // SetUp has cleared last_rptcode, so the heading is due even with force 0. n is kept as the
    // reference for the forced call further down.
    const int n = print_msg_table_header(0x5B, out, out + sizeof out, 0);
    EXPECT_EQ(n, static_cast<int>(std::strlen(out)));
    EXPECT_EQ(std::string(out), "\nEphemeris Status"
                                "\n    SV     Time collected     Health  IODE        t oe      "
                                "   Fit   URA");
    // The code is the same as in the call before and force is 0, so nothing is written and the
    // count is 0. The next call differs only in force and must give the full length n again.
    EXPECT_EQ(print_msg_table_header(0x5B, out, out + sizeof out, 0), 0);
    EXPECT_EQ(print_msg_table_header(0x5B, out, out + sizeof out, 1), n);
    // Not a table report: nothing, but it still counts as the previous code.
    EXPECT_EQ(print_msg_table_header(0x41, out, out + sizeof out, 1), 0);
    // The call with 0x41 wrote nothing but was still recorded. That is why the 0x5A call below
    // gets its heading without force.
    EXPECT_EQ(last_rptcode, 0x41);
    EXPECT_EQ(
        print_msg_table_header(0x5A, out, out + sizeof out, 0),
        static_cast<int>(std::strlen("\nRaw Measurement Data\n   SV  Sample   SNR  Code Phase "
                                     "  Doppler    Seconds     Time of Meas")));
}

TEST_F(RptTest, HeaderInASmallBufferIsCutAndCountsWhatItWrote) {
    char out[12];
    std::memset(out, 'x', sizeof out);
    // The room is 10 bytes, so 9 characters and the terminator fit: the line feed and the 8
    // letters of "Tracking". The return value counts the characters stored, not the length of the
    // full heading, because callers add it to their write position.
    EXPECT_EQ(print_msg_table_header(0x5C, out, out + 10, 1), 9);
    EXPECT_EQ(std::string(out), "\nTracking");
    // out[10] is the first byte past the room, and must keep the 'x' put there beforehand.
    EXPECT_EQ(out[10], 'x');
}

// What a packet shows when it is not an ordinary report, and what parsed
// says about it: 0 shown (or nothing to show), 1 no display for the ID or
// subcode, 2 refused by the decoder.
TEST_F(RptTest, FallbacksAndTheirOutcome) {
    // buf[0] is set directly, without u8, so len stays 0. The display must look at the length
    // before it takes a subcode; otherwise this packet would be handled as 0x8F-20 and refused
    // with 2 instead of being reported as unsupported with 1.
    PKT stale(0x8F);
    stale.p.buf[0] = 0x20; // a byte left from an earlier packet is no subcode
    // 45 bytes make two full dump lines of 20 and a last one of 5, so the line break is tested
    // both between full lines and before a partial one.
    PKT dump(0x99);
    for (int i = 0; i < 45; ++i)
        dump.u8(i);
    // The length decides what 0x4A is: 20 bytes are a position, 9 a reference altitude, and any
    // other number, here 14, gives an empty text with parsed 0 rather than a failure. For 0x41,
    // which needs 10 bytes, 9 are a bad length. The 0x85 case shows the order of work: the heading
    // is written before the decoder looks at the row, so it stands above the failure line.
    const struct {
        const char* what;
        DORVPKT pkt;
        std::string text;
        // The expected outcome. In the loop below, c.parsed is this value and plain parsed is the
        // display's own variable.
        int parsed;
    } cases[] = {
        {"0x4A of 20 bytes is a position", PKT(0x4A).sgl(0).sgl(0).sgl(10).sgl(0).sgl(0).p,
         "\nSLLA:    0: 00.000  N    0:00.000  E     10.00          0.00" + std::string(SUN0), 0},
        {"0x4A of 9 bytes is the reference altitude", PKT(0x4A).sgl(250).sgl(0).u8(1).p,
         "\nReference Alt:   250.0 m;    ON", 0},
        {"0x4A of any other length shows nothing", PKT(0x4A).fill(14, 0x55).p, "", 0},
        {"unknown superpacket subcode, dumped on one line",
         PKT(0x8F).u8(0x99).u8(1).u8(2).u8(3).u8(0xAB).p,
         "\nDORV report packet ID 8Fh, length 5: translation not supported"
         "\n 99 01 02 03 AB",
         1},
        {"superpacket without data", stale.p,
         "\nDORV report packet ID 8Fh, length 0: translation not supported", 1},
        {"unknown report, twenty bytes a line", dump.p,
         "\nDORV report packet ID 99h, length 45: translation not supported"
         "\n 00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F 10 11 12 13"
         "\n 14 15 16 17 18 19 1A 1B 1C 1D 1E 1F 20 21 22 23 24 25 26 27"
         "\n 28 29 2A 2B 2C",
         1},
        {"wrong length", PKT(0x41).fill(9, 0).p,
         "\nDORV report packet ID 41h, length 9: Bad length\n 00 00 00 00 00 00 00 00 00", 2},
        {"superpacket of the wrong length", PKT(0x8F).u8(0x20).fill(3, 0xFF).p,
         "\nDORV report packet ID 8Fh, length 4: Bad length\n 20 FF FF FF", 2},
        {"table row of the wrong length still gets its header", PKT(0x85).fill(3, 0).p,
         "\nDifferential Correction Status"
         "\n    SV  Status  StaH  SV H  IODE1  IODE2  Z-count time        PRC    RRC    DRC"
         "\nDORV report packet ID 85h, length 3: Bad length"
         "\n 00 00 00",
         2},
    };
    for (const auto& c : cases) {
        // Makes the cases independent of their order; the 0x85 case expects its heading.
        last_rptcode = 0;
        EXPECT_EQ(show(c.pkt), c.text) << c.what;
        EXPECT_EQ(parsed, c.parsed) << c.what;
    }
}

// A report the library can decode by its layout must also have its text.
TEST_F(RptTest, EveryFixedLayoutHasADisplay) {
    for (const DORV_LAYOUT* L : dorv_fixed_layouts) {
        // Layout codes from 256 up mean a 0x8F superpacket with the subcode added to 256: 0x120 is
        // 0x8F-20. Such a code does not fit the one-byte packet ID, so it is split into
        // DORV_SUPER_RPT and a first data byte.
        const bool super = L->rpt >= 256;
        PKT p(super ? DORV_SUPER_RPT : static_cast<uint8_t>(L->rpt));
        if (super) p.u8(L->rpt - 256);
        // L->len includes the subcode, so what has been appended already is subtracted: a
        // superpacket of 56 bytes gets its subcode and 55 bytes of filler, an ordinary report gets
        // L->len bytes.
        p.fill(L->len - p.p.len, 3); // 3, a code type that 0x59 shows
        last_rptcode = 0;
        const std::string text = show(p.p);
        // A 1 here means that a layout has no display, a 2 that the display's decoder and the
        // layout disagree on the length. Whoever adds a fixed layout must add its display too.
        EXPECT_EQ(parsed, 0) << std::hex << L->rpt << ": " << text;
        EXPECT_FALSE(text.empty()) << std::hex << L->rpt;
    }
}

TEST(ShowTime, Texts) {
    const struct {
        // Held as a double so that the table can contain values a single cannot. The call in the
        // loop converts them to float: near 604800 singles are 0.0625 apart, so 604799.99999
        // becomes 604800 and falls outside the week.
        double tow;
        const char* text;
    } cases[] = {
        {-1.0, "   <No time yet>   "},
        {604800.0, "     <Bad time>     "},
        {-0.5, "     <Bad time>     "},
        {NAN, "     <Bad time>     "},
        {0.0, " Sun 00:00:00.00   "},
        {90061.5, " Mon 01:01:01.50   "},
        {604799.0, " Sat 23:59:59.00   "},
        // Rounded only by the format: the minutes do not carry.
        {59.996, " Sun 00:00:60.00   "},
        // The time is a single: these doubles round to -1, to a whole
        // week, and to just under 100.005 s.
        {-1.00000001, "   <No time yet>   "},
        {604799.99999, "     <Bad time>     "},
        {100.005, " Sun 00:01:40.00   "},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(show_time(c.tow), c.text) << c.tow;
    // The first and last entries fix the numbering of the days, Sunday 0 to Saturday 6.
    EXPECT_STREQ(dayname[0], "Sun");
    EXPECT_STREQ(dayname[6], "Sat");
}

// ---- Buffer bounds ---------------------------------------------------------------

TEST_F(RptTest, TextIsCutCleanlyAtTheEndOfTheBuffer) {
    // 0x99 has no display and is no table report, so each call gives the same text: the failure
    // line and 45 bytes of dump, with no heading that depends on earlier calls.
    PKT p(0x99);
    p.fill(45, 0xEE);
    const std::string full = show(p.p);
    // Size 1 leaves room for the terminator only. The failure line has 64 characters including its
    // line feed, and the first dump byte ends at character 68, so sizes 70, 71 and 72 keep one,
    // two and all three characters of the second " EE".
    for (int size : {1, 2, 10, 40, 70, 71, 72}) {
        // The 8 bytes beyond size are a guard zone filled with '#'. rpt_packet is told that the
        // buffer ends at size, so a changed '#' shows a write past the end.
        std::vector<char> out(size + 8, '#');
        rpt_packet(p.p, out.data(), out.data() + size);
        // The cut text must be an exact prefix of the full one, with size - 1 characters because
        // the last byte belongs to the terminator.
        EXPECT_EQ(std::string(out.data()), full.substr(0, size - 1)) << size;
        for (int i = size; i < size + 8; ++i)
            ASSERT_EQ(out[i], '#') << size;
    }
    // pbuf points into the caller's buffer and must not outlast the call; by now these vectors are
    // gone.
    EXPECT_EQ(pbuf, nullptr);
}

// A caller may print the heading itself and let the packet follow in the same buffer.
TEST_F(RptTest, TextStartsAtTheCallersPosition) {
    char out[DORV_RPT_BUFSIZE] = {};
    // The returned count excludes the terminator, so pos lands on it and the packet's text
    // overwrites it; both parts then form one string. The call also records 0x5A as the previous
    // code, which keeps rpt_packet from writing a second heading.
    char* pos = out + print_msg_table_header(0x5A, out, out + sizeof out, 1);
    rpt_packet(PKT(0x5A).fill(25, 0).p, pos, out + sizeof out);
    EXPECT_EQ(std::string(out).rfind("\nRaw Measurement Data\n", 0), 0u);
    // Read from pos, the text is the row alone. A heading here would mean that the call above was
    // not remembered.
    EXPECT_EQ(std::string(pos),
              "\n   00     0     0.0       0.00       0.00        0.000 " + std::string(SUN0));
}

// Largest valid content of every report, with a few byte patterns in its
// fields: realistic ones must fit whole, and even absurd values stay inside.
std::vector<DORVPKT> largest_reports(uint8_t f) {
    std::vector<DORVPKT> v;
    // Pairs of report ID and data length. 0x4A is listed with both of its lengths, as each has a
    // different display. Reports whose first bytes select a layout or a count are built one by one
    // further down, since plain filler there could make the packet invalid.
    const int fixed[][2] = {{0x3D, 6},  {0x40, 39}, {0x41, 10}, {0x42, 16}, {0x43, 20}, {0x45, 10},
                            {0x46, 2},  {0x48, 22}, {0x49, 32}, {0x4A, 20}, {0x4A, 9},  {0x4B, 3},
                            {0x4C, 17}, {0x4D, 4},  {0x4E, 1},  {0x4F, 26}, {0x54, 12}, {0x55, 4},
                            {0x56, 20}, {0x57, 8},  {0x5A, 25}, {0x5B, 16}, {0x5C, 24}, {0x6E, 3},
                            {0x70, 4},  {0x72, 32}, {0x74, 4},  {0x78, 2},  {0x82, 1},  {0x83, 36},
                            {0x84, 36}, {0x85, 22}, {0xBC, 10}};
    for (const auto& r : fixed)
        v.push_back(PKT(r[0]).fill(r[1], f).p);
    // Here the pairs are subcode and length, and the length counts the subcode itself, hence r[1]
    // - 1 bytes of filler: 0x8F-20 is 1 + 55 = 56 bytes.
    const int super[][2] = {{0x03, 7},  {0x15, 43}, {0x17, 24}, {0x18, 40}, {0x19, 3},  {0x20, 56},
                            {0x23, 29}, {0x24, 5},  {0x25, 3},  {0x26, 5},  {0x27, 14}, {0x40, 11}};
    for (const auto& r : super)
        v.push_back(PKT(0x8F).u8(r[0]).fill(r[1] - 1, f).p);
    // Each satellite takes 5 bytes, a number and a single, so 51 of them need 255 bytes. With the
    // count byte the data is 256 bytes long.
    v.push_back(PKT(0x47).u8(51).fill(255, f).p);
    // The flags are set to 1 rather than f: a zero flag leaves its satellite out, so f = 0 would
    // give "None" instead of the full list of 32.
    v.push_back(PKT(0x59).u8(3).fill(32, 1).p);
    // The high four bits of the first byte are the number of satellites: 0x8F announces 8, which
    // need 16 bytes of DOP values and 8 satellite numbers, 24 in all.
    v.push_back(PKT(0x6D).u8(0x8F).fill(24, f).p);
    // The same with 12 satellites: 16 + 12 = 28 bytes after the first.
    v.push_back(PKT(0x6D).u8(0xCF).fill(28, f).p);
    // The long form of 0x8F-20: 1 + 63 = 64 bytes, the usual 56 and 8 more that the display prints
    // on its "Extra" line.
    v.push_back(PKT(0x8F).u8(0x20).fill(63, f).p);
    v.push_back(PKT(0x7B).u8(0).fill(5, f).p);
    // After the leading zero come one byte of flags, nine 16-bit values and a 4-character vehicle
    // ID: 1 + 18 + 4 = 23.
    v.push_back(PKT(0x7F).u8(0).fill(23, f).p);
    // Both accepted forms, subcodes 0 and 3, have 40 data bytes including the subcode.
    v.push_back(PKT(0xBB).u8(0).fill(39, f).p);
    v.push_back(PKT(0xBB).u8(3).fill(39, f).p);
    // Eight satellites of 27 bytes and 3 closing bytes make the 219. The whole data is 4 + 16 + 1
    // + 219 = 240 bytes, and the 16-bit length inside the packet is one less, 239. The
    // one-satellite golden case follows the same rule with 51 bytes and a length of 50.
    v.push_back(PKT(0x6F).u8(1).u8(f).i16(239).fill(16, f).u8(8).fill(219, f).p);
    // Pairs of system data type and block length. Each packet is the operation 2, the type,
    // satellite 1, the length and then that many bytes. Satellite 1 is used throughout because the
    // almanac and the ephemeris are not shown for a number outside 1 to 32.
    const int system_data[][2] = {{2, 66}, {3, 37}, {4, 40}, {5, 39}, {6, 167}};
    for (const auto& s : system_data)
        v.push_back(PKT(0x58).u8(2).u8(s[0]).u8(1).u8(s[1]).fill(s[1], f).p);
    return v;
}

TEST_F(RptTest, LargestRealisticReportsFitTheBuffer) {
    // 0x00 zeros, 0xFF NaN and -1, 0x41 and 0xC1 moderate magnitudes.
    for (uint8_t f : {0x00, 0xFF, 0x41, 0xC1}) {
        for (const DORVPKT& p : largest_reports(f)) {
            const std::string text = show(p);
            // The filler must not make a packet invalid: a refused one would be shown as a hex
            // dump, and the size check below would then measure the wrong text.
            EXPECT_EQ(parsed, 0) << std::hex << int(p.code) << " fill " << int(f);
            EXPECT_FALSE(text.empty()) << std::hex << int(p.code);
            // The buffer holds at most DORV_RPT_BUFSIZE - 1 = 1999 characters, and a text of
            // exactly that length may have been cut. Demanding less than 1999 proves that the text
            // is whole.
            EXPECT_LT(text.size(), DORV_RPT_BUFSIZE - 1u) << std::hex << int(p.code);
        }
    }
}

TEST_F(RptTest, AbsurdValuesStayInsideTheBuffer) {
    // Repeated over a field, 0x7F gives a single of about 3.4e38 and a double of about 1.4e306,
    // which takes 307 digits in fixed-point form. 0xFE gives huge negative numbers and 0x80 tiny
    // negative ones. Such texts may be cut, so the test checks the bounds and not the content.
    for (uint8_t f : {0x7F, 0xFE, 0x80, 0x47}) {
        for (const DORVPKT& p : largest_reports(f)) {
            // The last 16 bytes lie past the end given to rpt_packet and are checked for changes
            // after each call.
            std::vector<char> out(DORV_RPT_BUFSIZE + 16, '#');
            out[0] = '\0';
            rpt_packet(p, out.data(), out.data() + DORV_RPT_BUFSIZE);
            // strlen finds the terminator, so a result below the buffer size proves that it lies
            // inside the room.
            EXPECT_LT(std::strlen(out.data()), static_cast<size_t>(DORV_RPT_BUFSIZE));
            for (int i = DORV_RPT_BUFSIZE; i < DORV_RPT_BUFSIZE + 16; ++i)
                ASSERT_EQ(out[i], '#');
        }
    }
}

TEST_F(RptTest, RandomPacketsStayInsideTheBuffer) {
    // A fixed seed gives the same packets on each run, so a failure can be repeated.
    std::mt19937 rng(7);
    // Two kinds of packets are tried. These start from valid layouts and get random field values,
    // so they reach the display code; the fully random ones added below mostly exercise the
    // failure line and the dump.
    std::vector<DORVPKT> packets = largest_reports(0);
    for (DORVPKT& p : packets) {
        // Keep the bytes that select the layout, randomise the rest.
        const int keep = p.code == 0x58 ? 4 : (p.code == 0x6F ? 4 : 1);
        // For 0x58 the four bytes kept are operation, type, satellite and length; for 0x6F they
        // are the subcode, the byte after it and the 16-bit length. Elsewhere the single byte kept
        // is a subcode, a count or simply the first field.
        for (int i = keep; i < p.len; ++i)
            p.buf[i] = static_cast<uint8_t>(rng());
    }
    for (int n = 0; n < 2000; ++n) {
        PKT p(static_cast<uint8_t>(rng()));
        // The + 1 makes a completely full packet possible, and 0 gives a packet without data.
        const int len = static_cast<int>(rng() % (DORV_MAX_DATA + 1));
        for (int i = 0; i < len; ++i)
            p.u8(rng());
        packets.push_back(p.p);
    }
    for (const DORVPKT& p : packets) {
        // Filled entirely with '#', with no zero in advance: rpt_packet has to write the
        // terminator itself even when a packet has no text, such as 0x4A with an odd length.
        std::vector<char> out(DORV_RPT_BUFSIZE + 16, '#');
        rpt_packet(p, out.data(), out.data() + DORV_RPT_BUFSIZE);
        ASSERT_LT(std::strlen(out.data()), static_cast<size_t>(DORV_RPT_BUFSIZE));
        for (int i = DORV_RPT_BUFSIZE; i < DORV_RPT_BUFSIZE + 16; ++i)
            ASSERT_EQ(out[i], '#');
    }
}

TEST_F(RptTest, EveryFullSizeDumpFitsTheBuffer) {
    for (int code = 0; code < 256; ++code) {
        PKT p(static_cast<uint8_t>(code));
        // Byte i has the value i, so the last of the 256 bytes is FF and the end of the dump can
        // be recognised. The first byte is 0, which also serves as the subcode or count: 0x47
        // could fill 256 bytes with 51 satellites, but with a count of 0 it is refused.
        for (int i = 0; i < DORV_MAX_DATA; ++i)
            p.u8(i);
        const std::string text = show(p.p);
        if (code == 0x4A) continue; // 256 bytes selects no layout at all
        // Neither shown nor empty: each remaining ID must end in the failure line, as unsupported
        // or as a bad length, followed by the dump.
        ASSERT_NE(parsed, 0) << code;
        // The dump takes 256 * 3 = 768 characters and 13 line feeds, 781 in all, so it fits
        // together with the failure line and the longest heading.
        EXPECT_LT(text.size(), DORV_RPT_BUFSIZE - 1u) << code;
        // Ending in the last data byte shows that the dump is complete and that nothing is written
        // after it.
        EXPECT_EQ(text.substr(text.size() - 3), " FF") << code;
    }
}

// ---- Display details of selected reports -------------------------------------------

struct TEXT_CASE {
    DORVPKT pkt;
    std::string text;
};

// A free function has no access to the fixture's members by itself, so a test passes *this and
// &RptTest::show. This works because the fixture declares show public.
void expect_texts(RptTest& t, const std::vector<TEXT_CASE>& cases,
                  std::string (RptTest::*show)(const DORVPKT&)) {
    for (size_t i = 0; i < cases.size(); ++i) {
        // Each case starts as if no report had been shown before, so its text does not depend on
        // its place in the list.
        last_rptcode = 0;
        // The parameter show is a pointer to a member function, hence the call through t. The
        // index in the message is the only way to tell which packet failed, as these cases have no
        // names.
        EXPECT_EQ((t.*show)(cases[i].pkt), cases[i].text) << "case " << i;
    }
}

TEST_F(RptTest, HealthStatusTexts) {
    // Indexed by the status code, 0x00 to 0x0C. The blanks at the end of "DOP too high" and "No
    // satellites usable" are part of the text sent to the buffer, so they must stay.
    const char* texts[] = {"Doing position fixes",           "Don't have GPS time yet",
                           "Waiting for almanac collection", "DOP too high          ",
                           "No satellites available",        "Only 1 satellite available",
                           "Only 2 satellites available",    "Only 3 satellites available",
                           "No satellites usable   ",        "Only 1 satellite usable",
                           "Only 2 satellites usable",       "Only 3 satellites usable",
                           "Chosen satellite unusable"};
    const std::string health = "\nReceiver health byte          (0x00)";
    // The health byte is 0 throughout, which leaves just its heading line. This keeps the
    // comparison to the status text.
    for (int code = 0; code <= 0x0C; ++code) {
        char line[80];
        std::snprintf(line, sizeof line, "\nRcvr status code = 0x%02X (%s)", code, texts[code]);
        EXPECT_EQ(show(PKT(0x46).u8(code).u8(0).p), line + health);
    }
    // 0x0D is the first code past the table and 0xFF the last possible one. Both must take the
    // "unknown" line instead of an index into the texts, while the health line still follows.
    EXPECT_EQ(show(PKT(0x46).u8(0x0D).u8(0).p), "\nUnknown status code 0x0D" + health);
    EXPECT_EQ(show(PKT(0x46).u8(0xFF).u8(0).p), "\nUnknown status code 0xFF" + health);
}

TEST_F(RptTest, HealthBits) {
    // Bits are listed from the lowest up, one line each. The 0x10 line depends on a second bit:
    // alone it reads "open", but with 0x20 set as well it reads "short", and the 0x20 line still
    // follows. The top two bits have no text, so 0xC0 appears in the heading line and nowhere
    // else.
    const struct {
        uint8_t bits;
        const char* lines;
    } cases[] = {
        {0x01, "\n   RAM cleared at power-up    (0x01)"},
        {0x02, "\n   Signal processor error     (0x02)"},
        {0x04, "\n   Channel 1 Misalignment     (0x04)"},
        {0x08, "\n   Channel 2 Misalignment     (0x08)"},
        {0x10, "\n   Antenna line fault:  open  (0x10)"},
        {0x20, "\n   Antenna short indicator    (0x20)"},
        {0x30, "\n   Antenna line fault:  short (0x10)"
               "\n   Antenna short indicator    (0x20)"},
        {0x11, "\n   RAM cleared at power-up    (0x01)"
               "\n   Antenna line fault:  open  (0x10)"},
        {0xC0, ""},
    };
    for (const auto& c : cases) {
        // The heading repeats the raw byte in hex, so even bits without a text of their own can be
        // read from the report.
        char head[120];
        std::snprintf(head, sizeof head,
                      "\nRcvr status code = 0x00 (Doing position fixes)"
                      "\nReceiver health byte          (0x%02X)",
                      c.bits);
        EXPECT_EQ(show(PKT(0x46).u8(0).u8(c.bits).p), std::string(head) + c.lines) << int(c.bits);
    }
}

// Reaches branches that the golden cases do not. In 0x59 the position after the type byte is the
// satellite number and any non-zero value counts: 0 then 7 gives "02", and the 7 is not shown. In
// 0x4D, L1 is 1575.42 MHz, so -787.71 Hz is -787.71 / 1575.42 = -0.500 PPM.
TEST_F(RptTest, SelectedReportDetails) {
    // Byte 0 of 0x6D packs three values. In 0x3B the high four bits give 3 satellites, bit 3 means
    // Manual, and the low three bits, 3, are shown less one as 2-D. The 0x44 case announces 4
    // satellites and so needs 1 + 16 + 4 = 21 bytes; its 20 are refused. In 0x7B the mask bits run
    // upward from GGA at bit 0 to RMC at bit 6, and higher bits appear in the hex value alone.
    expect_texts(
        *this,
        {
            // 0x4B: bits 0 and 2 have empty texts; no superpacket support.
            {PKT(0x4B).u8(3).u8(0x0F).u8(0).p, "\nMachine/Code ID: 3   Status: (0x0F) "
                                               "\n    (0x01)"
                                               "\n   No RTC Timeset at power-up (0x02)"
                                               "\n    (0x04)"
                                               "\n   Almanac not complete       (0x08)"},
            // 0x57 source texts, with the bound.
            {PKT(0x57).u8(0).u8(0).sgl(-1).i16(0).p, "\nno current fix (0);   diag code:  0h"
                                                     "\n    Time of last fix:   <No time yet>   "
                                                     "\n    Week of last fix: 0"},
            {PKT(0x57).u8(2).u8(0xFF).sgl(604800).i16(-1).p,
             "\nunknown (2);   diag code: FFh"
             "\n    Time of last fix:     <Bad time>     "
             "\n    Week of last fix: -1"},
            {PKT(0x57).u8(8).u8(1).sgl(0).i16(1).p,
             "\nunknown (8);   diag code:  1h\n    Time of last fix: Sun 00:00:00.00   "
             "\n    Week of last fix: 1"},
            {PKT(0x57).u8(200).u8(1).sgl(0).i16(1).p,
             "\nunknown (200);   diag code:  1h\n    Time of last fix: Sun 00:00:00.00   "
             "\n    Week of last fix: 1"},
            // 0x4D: offset in Hz and in parts per million of L1.
            {PKT(0x4D).sgl(1575.42f).p, "\nOscillator offset: 1575.42 Hz = 1.000 PPM"},
            {PKT(0x4D).sgl(-787.71f).p, "\nOscillator offset: -787.71 Hz = -0.500 PPM"},
            // 0x4E responses.
            {PKT(0x4E).u8('N').p, "\nTime set rejected or not required"},
            {PKT(0x4E).u8('y').p, "\nTime set response error"},
            // 0x59: empty list, the second code type, and a type with no text.
            {PKT(0x59).u8(3).fill(32, 0).p, "\nSVs Disabled:\nNone"},
            {PKT(0x59).u8(6).u8(0).u8(7).fill(30, 0).p, "\nSVs with Health Ignored:\n 02"},
            {PKT(0x59).u8(4).fill(32, 1).p, ""},
            // 0x6D: manual mode and fix dimension from byte 0.
            {PKT(0x6D).u8(0x3B).sgl(2).sgl(1).sgl(1.5f).sgl(0.5f).u8(4).u8(9).u8(31).p,
             "\nMode: 3 SV (2-D, Manual): 04 09 31"
             "\n      P, H, V, TDOP = 2.00, 1.00, 1.50, 0.50"},
            {PKT(0x6D).u8(0x44).fill(19, 0).p,
             "\nDORV report packet ID 6Dh, length 20: Bad length"
             "\n 44 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"},
            // 0x7B: every sentence name, and mask bits beyond them.
            {PKT(0x7B).u8(0).u8(5).u32(0x7F).p,
             "\nNMEA output interval: 5"
             "\n   NMEA output mask:  0x0000007F GGA GLL VTG GSV GSA ZDA RMC"},
            {PKT(0x7B).u8(0).u8(5).u32(0xFFFFFF80u).p,
             "\nNMEA output interval: 5\n   NMEA output mask:  0xFFFFFF80"},
            // 0x7F: all named flags; the upper three have no text.
            {PKT(0x7F).u8(0).u8(0x1F).fill(18, 0).text("V001").p,
             "\n   Flags (1F):  ID  CS  EC  FR  CR "
             "\n   Top-of-hour offset:   0\n   Output period for AL: 0"
             "\n   Output period for CP: 0\n   Output period for ID: 0"
             "\n   Output period for LN: 0\n   Output period for PV: 0"
             "\n   Output period for ST: 0\n   Output period for TM: 0"
             "\n   Output period for VR: 0\n   VehicleID = V001"},
            {PKT(0x7F).u8(0).u8(0xE0).fill(18, 0).text("V001").p,
             "\n   Flags (E0): "
             "\n   Top-of-hour offset:   0\n   Output period for AL: 0"
             "\n   Output period for CP: 0\n   Output period for ID: 0"
             "\n   Output period for LN: 0\n   Output period for PV: 0"
             "\n   Output period for ST: 0\n   Output period for TM: 0"
             "\n   Output period for VR: 0\n   VehicleID = V001"},
        },
        &RptTest::show);
}

TEST_F(RptTest, SystemDataHeaders) {
    // Indexed by the data type. Types 0 and 1 have empty names, and "UTC " carries a blank of its
    // own, so its header has three blanks before the satellite.
    const char* names[] = {"",           "",     "Almanac",  "Health Page, T_oa, WN_oa",
                           "Ionosphere", "UTC ", "Ephemeris"};
    for (int type = 0; type <= 6; ++type) {
        // Operation 0 with a type and a satellite and no data gives the header line alone.
        // Operation 1 is the same packet with "Acknowledgment" after the satellite; operation 2,
        // tested below, adds the length and the data.
        EXPECT_EQ(show(PKT(0x58).u8(0).u8(type).u8(1).p),
                  "\nSystem data [" + std::to_string(type) + "]:  " + names[type] + "  SV01");
        EXPECT_EQ(show(PKT(0x58).u8(1).u8(type).u8(1).p), "\nSystem data [" + std::to_string(type) +
                                                              "]:  " + names[type] +
                                                              "  SV01  Acknowledgment");
    }
    // The display checks the satellite where the data belongs to one: an almanac for 0 or an
    // ephemeris for 33 ends with "Binary PRN invalid" and shows no fields, while the health page
    // and UTC data are shown with SV00. In the health page the satellites follow the first byte,
    // so four zeros and then 0x3F put 3F at SV05. Values have a blank in place of a plus sign, and
    // columns of doubles are wider than those of singles.
    expect_texts(
        *this,
        {
            {PKT(0x58).u8(2).u8(9).u8(4).u8(0).p,
             "\nSystem data [9]:  unknown  SV04  length = 0 bytes"},
            {PKT(0x58).u8(2).u8(2).u8(0).u8(66).fill(66, 0).p,
             "\nSystem data [2]:  Almanac  SV00  length = 66 bytes  Binary PRN invalid"},
            {PKT(0x58).u8(2).u8(6).u8(33).u8(167).fill(167, 0).p,
             "\nSystem data [6]:  Ephemeris  SV33  length = 167 bytes  Binary PRN invalid"},
            // The health page needs no PRN.
            {PKT(0x58)
                 .u8(2)
                 .u8(3)
                 .u8(0)
                 .u8(37)
                 .u8(7)
                 .fill(4, 0)
                 .u8(0x3F)
                 .fill(27, 0)
                 .u8(144)
                 .fill(3, 0)
                 .p,
             "\nSystem data [3]:  Health Page, T_oa, WN_oa  SV00  length = 37 bytes"
             "\n   WN_a     =  7              t_oa     =  144          "
             "\n    SV01   0    SV02   0    SV03   0    SV04   0    SV05  3F"
             "\n    SV06   0    SV07   0    SV08   0    SV09   0    SV10   0"
             "\n    SV11   0    SV12   0    SV13   0    SV14   0    SV15   0"
             "\n    SV16   0    SV17   0    SV18   0    SV19   0    SV20   0"
             "\n    SV21   0    SV22   0    SV23   0    SV24   0    SV25   0"
             "\n    SV26   0    SV27   0    SV28   0    SV29   0    SV30   0"
             "\n    SV31   0    SV32   0"},
            {PKT(0x58)
                 .u8(2)
                 .u8(2)
                 .u8(9)
                 .u8(66)
                 .u8(144)
                 .u8(0)
                 .sgl(0.005f)
                 .sgl(589824)
                 .sgl(0.95f)
                 .fill(20, 0)
                 .sgl(-1.5f)
                 .fill(24, 0)
                 .i16(1021)
                 .i16(1024)
                 .p,
             "\nSystem data [2]:  Almanac  SV09  length = 66 bytes"
             "\n   t_oa_raw =  144            SV_hlth  =  0            "
             "\n   e        =  0.005          t_oa     =  589824       "
             "\n   i_0      =  0.95           OMEGADOT =  0            "
             "\n   sqrt_A   =  0              OMEGA_0  =  0            "
             "\n   omega    =  0              M_0      =  0            "
             "\n   a_f0     = -1.5            a_f1     =  0            "
             "\n   Axis     =  0              n        =  0            "
             "\n   OMEGA_n  =  0              ODOT_n   =  0            "
             "\n   t_zc     =  0              weeknum  =  1021         "
             "\n   wn_oa    =  1024         "},
            {PKT(0x58)
                 .u8(2)
                 .u8(5)
                 .u8(0)
                 .u8(39)
                 .fill(13, 0)
                 .dbl(-2.7939677238e-09)
                 .sgl(0)
                 .i16(18)
                 .sgl(405504)
                 .i16(2200)
                 .i16(2185)
                 .i16(7)
                 .i16(18)
                 .p,
             "\nSystem data [5]:  UTC   SV00  length = 39 bytes"
             "\n   A_0      = -2.7939677238e-09     A_1      =  0            "
             "\n   dt_LS    =  18             t_ot     =  405504       "
             "\n   WN_t     =  2200           WN_LSF   =  2185         "
             "\n   DN       =  7              dt_LSF   =  18           "},
            // Ephemeris: every field under its own label, in wire order.
            {PKT(0x58)
                 .u8(2)
                 .u8(6)
                 .u8(9)
                 .u8(167)
                 .u8(9)
                 .sgl(3600)
                 .i16(2200)
                 .u8(1)
                 .u8(0)
                 .u8(2)
                 .u8(0)
                 .i16(77)
                 .sgl(-1.5e-8f)
                 .sgl(7200)
                 .sgl(0)
                 .sgl(1e-12f)
                 .sgl(-2.5e-5f)
                 .sgl(2.4f)
                 .u8(77)
                 .u8(0)
                 .sgl(-12.5f)
                 .sgl(4.5e-9f)
                 .dbl(1.25)
                 .sgl(-6e-7f)
                 .dbl(0.0125)
                 .sgl(8e-6f)
                 .dbl(5153.625)
                 .sgl(7200)
                 .sgl(1e-7f)
                 .dbl(-2.5)
                 .sgl(-5e-8f)
                 .dbl(0.96)
                 .sgl(250.25f)
                 .dbl(0.75)
                 .sgl(-8e-9f)
                 .sgl(3e-10f)
                 .dbl(26559710.5)
                 .dbl(1.4585e-4)
                 .dbl(0.99992)
                 .dbl(-2.4)
                 .dbl(-7.29e-5)
                 .p,
             "\nSystem data [6]:  Ephemeris  SV09  length = 167 bytes"
             "\n   sv_num   =  9              t_ephem  =  3600         "
             "\n   weeknum  =  2200           codeL2   =  1            "
             "\n   L2Pdata  =  0              SVacc_r  =  2            "
             "\n   SV_hlth  =  0              IODC     =  77           "
             "\n   T_GD     = -1.5e-08        t_oc     =  7200         "
             "\n   a_f2     =  0              a_f1     =  1e-12        "
             "\n   a_f0     = -2.5e-05        SVacc    =  2.4          "
             "\n   IODE     =  77             fit_intv =  0            "
             "\n   C_rs     = -12.5           delta_n  =  4.5e-09      "
             "\n   M_0      =  1.25                 C_uc     = -6e-07        "
             "\n   e        =  0.0125               C_us     =  8e-06        "
             "\n   sqrt_A   =  5153.625             t_oe     =  7200         "
             "\n   C_ic     =  1e-07          OMEGA_0  = -2.5                "
             "\n   C_is     = -5e-08          i_0      =  0.96               "
             "\n   C_rc     =  250.25         omega    =  0.75               "
             "\n   OMEGADOT = -8e-09          IDOT     =  3e-10        "
             "\n   Axis     =  26559710.5           n        =  0.00014585         "
             "\n   r1me2    =  0.99992              OMEGA_n  = -2.4                "
             "\n   ODOT_n   = -7.29e-05           "},
        },
        &RptTest::show);
}

// ---- Golden text of every report ---------------------------------------------------

struct GOLDEN {
    // Used just as the label of a failed comparison.
    const char* name;
    DORVPKT pkt;
    std::string text;
};

// Angles go in as radians: the 0x4A latitude 0.5 is 28.6479 degrees, shown as 28: 38.873 N, and
// the longitude -2 is 114.5916 degrees west, shown as 114:35.494 W. The 0x5C byte 0x22 is split
// into 0x22 >> 3 = 4 and 0x22 & 7 = 2, each shown plus one, as 5 and 3. The 0x6D list leaves out a
// zero satellite: 3, 0, 17, 22 becomes "03 17 22", although the count still says 4.
std::vector<GOLDEN> golden_cases() {
    // A std::string because two string literals cannot be added with +. In the entries below the
    // adjacent literals are joined first, and the result is then added to this string.
    const std::string sun0 = SUN0;
    const std::string s0(" Sun 00:00:00.00   ");
    // The 0x8F-20 cases carry scaled integers. A velocity of 1000 times 0.005 is 5.000 m/s, and
    // 123456 mm is 123.456 m. 0xE0000000 as a signed number is -2^29; times 180 / 2^31 that is -45
    // degrees, shown as 45:00.00000 S. The time 90061500 ms is Monday 01:01:01.500. An SV/IODC
    // pair has the satellite in the low 6 bits of its first byte and the top of the IODC in the
    // other two: 0x40 | 17 and 3 give 17 and 256 + 3 = 259.
    std::vector<GOLDEN> g = {
        {"3D channel A", PKT(0x3D).u8(7).u8(7).u8(3).u8(7).u8(2).u8(2).p,
         "\nChannel A Configuration"
         "\n   Transmit: 9600 baud   Receive: 9600 baud"
         "\n   Character format: 3   Stop bits: 1"
         "\n   Transmit mode: 2   Receive mode: 2"},
        {"40 almanac page",
         PKT(0x40)
             .u8(5)
             .sgl(100)
             .i16(1000)
             .sgl(0.01f)
             .sgl(61440)
             .sgl(0)
             .sgl(0)
             .sgl(5153.5f)
             .sgl(1)
             .sgl(-1)
             .sgl(0.5f)
             .p,
         "\nAlmanac for SV 05"
         "\n   t_zc: 100.0 s   week: 1000   t_oa: 61440 s   e: 0.0100000"
         "\n   sqrt_A: 5153.5000 m^1/2   i_0: 0.0000 deg   OMEGA_dot: 0.0000e+00 deg/s"
         "\n   OMEGA_0: 57.2958 deg   omega: -57.2958 deg   M_0: 28.6479 deg"},
        {"41 time", PKT(0x41).sgl(90061.5f).i16(1234).sgl(13).p,
         "\nGPS time: Mon 01:01:01.50    GPS week: 1234   UTC offset 13.0"},
        {"42 ECEF", PKT(0x42).sgl(1).sgl(2).sgl(-3).sgl(-1).p,
         "\nSXYZ:  "
         "              1"
         "  "
         "              2"
         "  "
         "             -3"
         "    "
         "   <No time yet>   "},
        {"43 ECEF velocity", PKT(0x43).sgl(1.5f).sgl(-2.25f).sgl(0.125f).sgl(10.5f).sgl(0).p,
         "\nVelECEF: "
         "      1.500"
         "  "
         "     -2.250"
         "  "
         "      0.125"
         "  "
         "      10.500" +
             sun0},
        {"45 versions", PKT(0x45).u8(1).u8(2).u8(3).u8(4).u8(5).u8(6).u8(7).u8(8).u8(9).u8(10).p,
         "\nApplication Layer Firmware  1.02   3/04/ 5"
         "\nNavigation Firmware         6.07   8/09/10"},
        {"46 health", PKT(0x46).u8(0).u8(0).p,
         "\nRcvr status code = 0x00 (Doing position fixes)"
         "\nReceiver health byte          (0x00)"},
        {"47 signal levels", PKT(0x47).u8(2).u8(3).sgl(45.5f).u8(17).sgl(8).p,
         "\nSNR for satellites: 2\n   SV03  45.5 SV17   8.0"},
        {"48 message", PKT(0x48).text("HELLO WORLD 0123456789").p,
         "\nGPS message: HELLO WORLD 0123456789"},
        {"49 health page", PKT(0x49).u8(0).u8(0).u8(0x3F).fill(29, 0).p,
         "\nAlmanac health page:"
         "\n    SV01   0    SV02   0    SV03  3F    SV04   0    SV05   0"
         "\n    SV06   0    SV07   0    SV08   0    SV09   0    SV10   0"
         "\n    SV11   0    SV12   0    SV13   0    SV14   0    SV15   0"
         "\n    SV16   0    SV17   0    SV18   0    SV19   0    SV20   0"
         "\n    SV21   0    SV22   0    SV23   0    SV24   0    SV25   0"
         "\n    SV26   0    SV27   0    SV28   0    SV29   0    SV30   0"
         "\n    SV31   0    SV32   0"},
        {"4A position", PKT(0x4A).sgl(0.5f).sgl(-2).sgl(100.25f).sgl(5.5f).sgl(0).p,
         "\nSLLA: "
         "  28: 38.873  N"
         "  114:35.494  W"
         "    100.25"
         "  "
         "        5.50" +
             sun0},
        {"4A reference altitude", PKT(0x4A).sgl(-12.5f).sgl(0).u8(0).p,
         "\nReference Alt:   -12.5 m;    OFF"},
        {"4B id and status", PKT(0x4B).u8(90).u8(0x0A).u8(1).p,
         "\nMachine/Code ID: 90   Status: (0x0A)   Superpkts supported"
         "\n   No RTC Timeset at power-up (0x02)"
         "\n   Almanac not complete       (0x08)"},
        {"4C operating parameters", PKT(0x4C).u8(1).sgl(0.1745329f).sgl(2).sgl(12).sgl(5).p,
         "\nOperating Parameters:"
         "\n   Dynamics code: 1 (Land)   Elevation mask: 10.00 deg"
         "\n   SNR mask: 2.00   DOP mask: 12.00   DOP switch: 5.00"},
        {"4D oscillator", PKT(0x4D).sgl(15.5f).p, "\nOscillator offset: 15.50 Hz = 0.010 PPM"},
        {"4E time set", PKT(0x4E).u8('Y').p, "\nTime set accepted"},
        {"4F UTC",
         PKT(0x4F).dbl(1.5e-9).sgl(0.5f).i16(18).sgl(147456).i16(2000).i16(1929).i16(7).i16(18).p,
         "\nUTC Correction Data"
         "\n   A_0: 1.5e-09 s   A_1: 0.5 s/s   delta_t_LS: 18 s"
         "\n   t_ot: 147456 s   WN_t: 2000   WN_LSF: 1929   DN: 7   delta_t_LSF: 18 s"},
        {"54 bias", PKT(0x54).sgl(12.5f).sgl(-0.25f).sgl(3600).p,
         "\nTime Only Mode   Bias:  12.50   Bias Rate:  -0.25 Sun 01:00:00.00   "},
        {"55 I/O options", PKT(0x55).u8(0x20).u8(0x02).u8(0).u8(0x08).p,
         "\nI/O Options:20 2 0 8"
         "\n   Position: 0x20   Velocity: 0x02   Timing: 0x00   Auxiliary: 0x08"},
        {"56 ENU velocity", PKT(0x56).sgl(1.5f).sgl(-2.25f).sgl(0.125f).sgl(10.5f).sgl(0).p,
         "\nVel ENU: "
         "      1.500"
         "  "
         "     -2.250"
         "  "
         "      0.125"
         "  "
         "      10.500" +
             sun0},
        {"57 last fix", PKT(0x57).u8(1).u8(0x1A).sgl(86400).i16(1500).p,
         "\ngood current fix (1);   diag code: 1Ah"
         "\n    Time of last fix: Mon 00:00:00.00   "
         "\n    Week of last fix: 1500"},
        {"58 ionosphere",
         PKT(0x58)
             .u8(2)
             .u8(4)
             .u8(0)
             .u8(40)
             .fill(8, 0)
             .sgl(1.5e-8f)
             .sgl(0)
             .sgl(-6e-8f)
             .sgl(0)
             .sgl(90112)
             .sgl(0)
             .sgl(-196608)
             .sgl(65536)
             .p,
         "\nSystem data [4]:  Ionosphere  SV00  length = 40 bytes"
         "\n   alpha_0  =  1.5e-08        alpha_1  =  0            "
         "\n   alpha_2  = -6e-08          alpha_3  =  0            "
         "\n   beta_0   =  90112          beta_1   =  0            "
         "\n   beta_2   = -196608         beta_3   =  65536        "},
        {"59 disabled", PKT(0x59).u8(3).u8(1).fill(3, 0).u8(1).fill(26, 0).u8(1).p,
         "\nSVs Disabled:\n 01 05 32"},
        {"5A raw measurement",
         PKT(0x5A).u8(7).sgl(1000).sgl(40.5f).sgl(1234.5f).sgl(-250.25f).dbl(172800.5).p,
         "\nRaw Measurement Data"
         "\n   SV  Sample   SNR  Code Phase   Doppler    Seconds     Time of Meas"
         "\n   07"
         "  1000"
         "    40.5"
         "    1234.50"
         "    -250.25"
         "   172800.500"
         "  Tue 00:00:00.50   "},
        {"5A time of a double rounded to a single",
         PKT(0x5A).u8(7).sgl(1000).sgl(40.5f).sgl(1234.5f).sgl(-250.25f).dbl(100.005).p,
         "\nRaw Measurement Data"
         "\n   SV  Sample   SNR  Code Phase   Doppler    Seconds     Time of Meas"
         "\n   07  1000    40.5    1234.50    -250.25      100.005  Sun 00:01:40.00   "},
        {"5B ephemeris status", PKT(0x5B).u8(12).sgl(0).u8(0).u8(0x4F).sgl(7200).u8(1).sgl(2.8f).p,
         "\nEphemeris Status"
         "\n    SV     Time collected     Health  IODE        t oe         Fit   URA"
         "\n  SV12"
         "   Sun 00:00:00.00   "
         "    0h     4Fh "
         " Sun 02:00:00.00   "
         "   1    2.8"},
        {"5C tracking",
         PKT(0x5C)
             .u8(9)
             .u8(0x22)
             .u8(1)
             .u8(1)
             .sgl(45)
             .sgl(60)
             .sgl(0.5f)
             .sgl(1)
             .u8(0)
             .u8(1)
             .u8(0)
             .u8(1)
             .p,
         "\nTracking Info"
         "\n   SV  C S Acq Eph   SNR     Time of Meas       Elev  Azim   Old Msec BadD DCol"
         "\n SV 9  5 3  1   1   45.0"
         "   Sun 00:01:00.00   "
         "   28.6   57.3   0    1    0    1"},
        {"6D selection",
         PKT(0x6D).u8(0x44).sgl(1.5f).sgl(1).sgl(1.25f).sgl(0.75f).u8(3).u8(0).u8(17).u8(22).p,
         "\nMode: 4 SV (3-D, Auto): 03 17 22"
         "\n      P, H, V, TDOP = 1.50, 1.00, 1.25, 0.75"},
        {"6D twelve satellites of a later receiver",
         PKT(0x6D)
             .u8(0xC4)
             .sgl(1.5f)
             .sgl(1)
             .sgl(1.25f)
             .sgl(0.75f)
             .u8(1)
             .u8(2)
             .u8(3)
             .u8(5)
             .u8(8)
             .u8(13)
             .u8(17)
             .u8(20)
             .u8(24)
             .u8(27)
             .u8(30)
             .u8(32)
             .p,
         "\nMode: 12 SV (3-D, Auto): 01 02 03 05 08 13 17 20 24 27 30 32"
         "\n      P, H, V, TDOP = 1.50, 1.00, 1.25, 0.75"},
        {"6D widest list", PKT(0x6D).u8(0xC8).fill(16, 0).fill(12, 255).p,
         "\nMode: 12 SV (-1-D, Manual): 255 255 255 255 255 255 255 255 255 255 255 255"
         "\n      P, H, V, TDOP = 0.00, 0.00, 0.00, 0.00"},
        {"6E controls on", PKT(0x6E).u8(1).u8(1).u8(5).p,
         "\nFull msmt packet (6F-01) enabled with 5 sec interval"},
        {"6E controls off", PKT(0x6E).u8(1).u8(0).u8(5).p, "\nFull msmt packet disabled"},
        {"6F full measurement",
         PKT(0x6F)
             .u8(1)
             .u8(0xAA)
             .i16(50)
             .dbl(123456)
             .dbl(0.5)
             .u8(1)
             .u8(5)
             .u8(3)
             .u8(0)
             .u8(30)
             .i16(120)
             .u8(180)
             .dbl(21000000.5)
             .dbl(123456.75)
             .sgl(-1000.5f)
             .i16(0x1234)
             .u8(0x55)
             .p,
         "\n(6E-01)  Time = 123.456 secs, off = 0.500 msec, numsvs = 1"
         "\n  *SV05 (03) S 45.00  PR 21000000.5  Cph    123456.75  Dp -1000.50"},
        {"70 filters", PKT(0x70).u8(1).u8(0).u8(1).u8(0).p,
         "\nFilter status:\n   Dynamic: on   Static: off   Altitude: on   Extra: 0"},
        {"72 position filter",
         PKT(0x72)
             .i16(1)
             .sgl(1.5f)
             .i16(1)
             .i16(2)
             .i16(3)
             .i16(4)
             .sgl(0.25f)
             .sgl(0.5f)
             .sgl(1)
             .sgl(2)
             .i16(9)
             .p,
         "\nPosition filter enabled (1)"
         "\n   flt1: 1.5   chr1: 1   chr2: 2   chr3: 3   chr4: 4"
         "\n   flt2: 0.25   flt3: 0.5   flt4: 1   flt5: 2   chr5: 9"},
        {"74 altitude filter", PKT(0x74).sgl(10).p, "\nAlt filter max N =   10 fixes"},
        {"74 altitude filter off", PKT(0x74).sgl(0).p, "\nAltitude filter disabled"},
        {"78 max age", PKT(0x78).i16(30).p, "\nDifferential Correction Max Age:  30 sec"},
        {"7B NMEA", PKT(0x7B).u8(0).u8(1).u32(0x45).p,
         "\nNMEA output interval: 1\n   NMEA output mask:  0x00000045 GGA VTG RMC"},
        {"7F BEXA",
         PKT(0x7F)
             .u8(0)
             .u8(0x05)
             .i16(0)
             .i16(1)
             .i16(2)
             .i16(3)
             .i16(4)
             .i16(5)
             .i16(6)
             .i16(7)
             .i16(-1)
             .text("AB12")
             .p,
         "\n   Flags (05):  ID  EC "
         "\n   Top-of-hour offset:   0"
         "\n   Output period for AL: 1"
         "\n   Output period for CP: 2"
         "\n   Output period for ID: 3"
         "\n   Output period for LN: 4"
         "\n   Output period for PV: 5"
         "\n   Output period for ST: 6"
         "\n   Output period for TM: 7"
         "\n   Output period for VR: 65535"
         "\n   VehicleID = AB12"},
        {"82 DGPS mode", PKT(0x82).u8(3).p, "\nFix is DGPS-corrected (auto mode)  (3)"},
        {"82 DGPS mode manual off", PKT(0x82).u8(0).p,
         "\nFix is not DGPS-corrected (manual mode)  (0)"},
        {"83 double ECEF", PKT(0x83).dbl(1.25).dbl(-2.5).dbl(3.75).dbl(100).sgl(0).p,
         "\nDXYZ:"
         "        1.25"
         "  "
         "        -2.50"
         "  "
         "         3.75"
         " "
         "      100.00" +
             sun0},
        {"84 double LLA", PKT(0x84).dbl(0.5).dbl(-2).dbl(100.25).dbl(5.5).sgl(0).p,
         "\nDLLA: 28:38.87339 N; 114:35.49354 W;     100.25         5.50" + sun0},
        {"85 DGPS info",
         PKT(0x85)
             .u8(14)
             .u8(0)
             .u8(0)
             .u8(1)
             .u8(0x4F)
             .u8(0x50)
             .sgl(3600)
             .sgl(12.5f)
             .sgl(-0.5f)
             .sgl(0)
             .p,
         "\nDifferential Correction Status"
         "\n    SV  Status  StaH  SV H  IODE1  IODE2  Z-count time        PRC    RRC    DRC"
         "\n    14  0=good    0    1    4F    50  "
         " Sun 01:00:00.00   "
         "   12.5   -0.5    0.0"},
        {"BB receiver configuration",
         PKT(0xBB)
             .u8(0)
             .u8(0)
             .u8(1)
             .u8(2)
             .u8(0)
             .sgl(0.0872665f)
             .sgl(6)
             .sgl(12)
             .sgl(5)
             .u8(30)
             .fill(18, 0)
             .p,
         "\nMarlo receiver configuration parameters (subcode 0):"
         "\n   Operating mode: 0   DGPS mode: 1   Dynamics: 2 (Sea)   Track mode: 0"
         "\n   Elevation mask: 5.00 deg   Signal mask: 6.00   DGPS age limit: 30 sec"
         "\n   DOP mask: 12.00   DOP switch: 5.00"},
        {"BC serial port", PKT(0xBC).u8(0).u8(7).u8(7).u8(3).u8(1).u8(0).u8(0).u8(2).u8(2).u8(0).p,
         "\n   RECEIVER serial port A config:"
         "\n      I/O Baud 9600/9600, 8 - Odd - 1"
         "\n      Protocols in: DORV (2)   out: DORV (2)   Flow control: 0   Reserved: 0"},
        {"8F-03 channel B", PKT(0x8F).u8(0x03).u8(6).u8(7).u8(3).u8(0).u8(1).u8(1).p,
         "\nChannel B Configuration"
         "\n   Transmit: 4800 baud   Receive: 9600 baud"
         "\n   Character format: 3   Stop bits: 2"
         "\n   Transmit mode: 1   Receive mode: 1"},
        {"8F-15 WGS-84",
         PKT(0x8F).u8(0x15).i16(0).dbl(0).dbl(0).dbl(0).dbl(6378137).dbl(0.00669438).p,
         "\nWGS-84 datum, Index 0 "
         "\n   DX: 0.000 m   DY: 0.000 m   DZ: 0.000 m"
         "\n   Semi-major axis: 6378137.000 m   Eccentricity squared: 0.006694380"},
        {"8F-15 standard",
         PKT(0x8F).u8(0x15).i16(12).dbl(-87).dbl(-98).dbl(-121).dbl(6378388).dbl(0.00672267).p,
         "\nStandard Datum, Index  12 "
         "\n   DX: -87.000 m   DY: -98.000 m   DZ: -121.000 m"
         "\n   Semi-major axis: 6378388.000 m   Eccentricity squared: 0.006722670"},
        {"8F-15 user", PKT(0x8F).u8(0x15).i16(-1).fill(40, 0).p,
         "\nUser-Entered Datum:"
         "\n   DX: 0.000 m   DY: 0.000 m   DZ: 0.000 m"
         "\n   Semi-major axis: 0.000 m   Eccentricity squared: 0.000000000"},
        {"8F-17 UTM",
         PKT(0x8F).u8(0x17).u8('S').i16(10).sgl(4150000).sgl(580000).sgl(35).sgl(2.5f).sgl(0).p,
         "\nSP UTM: 10S Nrthg: 4150000   Eastg: 580000   Alt:    35  " + sun0 +
             "\n   Clock bias: 2.50 m"},
        {"8F-18 UTM",
         PKT(0x8F)
             .u8(0x18)
             .u8('S')
             .i16(10)
             .dbl(4150000.5)
             .dbl(580000.5)
             .dbl(35.5)
             .dbl(2.5)
             .sgl(0)
             .p,
         "\nDP UTM: 10S Nrthg: 4150000.5 Eastg: 580000.5 Alt:    35.5" + sun0 +
             "\n   Clock bias: 2.50 m"},
        {"8F-19 UTM on", PKT(0x8F).u8(0x19).u8(0).u8('E').p, "\nUTM Position Output is enabled"},
        {"8F-19 UTM off", PKT(0x8F).u8(0x19).u8(0).u8('D').p, "\nUTM Position Output is disabled"},
        {"8F-20 position and velocity",
         PKT(0x8F)
             .u8(0x20)
             .u8(0)
             .i16(1000)
             .i16(-200)
             .i16(0)
             .u32(90061500)
             .u32(0xE0000000u)
             .u32(0x20000000u)
             .u32(123456)
             .u8(0)
             .u8(0)
             .u8(1)
             .u8(0x02)
             .u8(2)
             .u8(18)
             .i16(2100)
             .u8(5)
             .u8(10)
             .u8(0x40 | 17)
             .u8(3)
             .fill(20, 0)
             .p,
         "\nGPS time (UTC + 18): 2100:Mon:01:01:01.500     FixType: 3D DGPS"
         "\n   Position: 45:00.00000 S   45:00.00000 E  Alt: 123.456 m"
         "\n   Velocity ENU: 5.000  -1.000  0.000 m/s"
         "\n   Datum index: 0   Info: 0x02   Satellites: 2"
         "\n   SV/IODC: 05/10 17/259"},
        {"8F-20 of a later receiver, with eight more bytes",
         PKT(0x8F)
             .u8(0x20)
             .u8(0)
             .i16(1000)
             .i16(-200)
             .i16(0)
             .u32(90061500)
             .u32(0xE0000000u)
             .u32(0x20000000u)
             .u32(123456)
             .u8(0)
             .u8(0)
             .u8(1)
             .u8(0x02)
             .u8(8)
             .u8(18)
             .i16(2100)
             .fill(16, 0xFF)
             .fill(8, 0)
             .u8(0x01)
             .u8(0x23)
             .u8(0x45)
             .u8(0x67)
             .u8(0x89)
             .u8(0xAB)
             .u8(0xCD)
             .u8(0xEF)
             .p,
         "\nGPS time (UTC + 18): 2100:Mon:01:01:01.500     FixType: 3D DGPS"
         "\n   Position: 45:00.00000 S   45:00.00000 E  Alt: 123.456 m"
         "\n   Velocity ENU: 5.000  -1.000  0.000 m/s"
         "\n   Datum index: 0   Info: 0x02   Satellites: 8"
         "\n   SV/IODC: 63/1023 63/1023 63/1023 63/1023 63/1023 63/1023 63/1023 63/1023"
         "\n   Extra: 01 23 45 67 89 AB CD EF"},
        {"8F-23 compact position",
         PKT(0x8F)
             .u8(0x23)
             .u32(90061500)
             .i16(2100)
             .u8(18)
             .u8(0)
             .u32(0x20000000u)
             .u32(0x20000000u)
             .u32(5000)
             .i16(200)
             .i16(0)
             .i16(-400)
             .u8(0)
             .u8(0)
             .p,
         "\nGPS Time (UTC+18): Mon:01:01:01.000     Week: 2100     FixType: 3D"
         "\n   Position: 45:00.00000 N   45:00.00000 E  Alt: 5.000 m"
         "\n   Velocity ENU: 1.000  0.000  -2.000 m/s"},
        {"8F-24 shutdown", PKT(0x8F).u8(0x24).i16(30).i16(600).p,
         "\nTime until shutdown : 30 seconds\nShutdown length     : 600 seconds"},
        {"8F-25 LP modes", PKT(0x8F).u8(0x25).i16(0x0F).p, "\nLP Modes: 0F"},
        {"8F-26 flash write", PKT(0x8F).u8(0x26).u32(0).p,
         "\nFlash write completed\n   Result code: 0"},
        {"8F-26 flash write failed", PKT(0x8F).u8(0x26).u32(3).p,
         "\nFlash write failed\n   Result code: 3"},
        {"8F-27 ST period", PKT(0x8F).u8(0x27).u32(3600).i16(60).fill(7, 0).p,
         "\nST Period                  :   3600 s\nST Awake time              :     60 s"},
        {"8F-40 heartbeat", PKT(0x8F).u8(0x40).u8(0x03).u8(1).i16(0).i16(10).text("CAR1").p,
         "\nFlags (3): ID CS"
         "\n   Heartbeat sentence: 1   Top-of-hour offset: 0   Frequency: 10"
         "\n   VehicleID = CAR1"},
    };
    return g;
}

TEST_F(RptTest, GoldenTextOfEveryReport) {
    for (const GOLDEN& c : golden_cases()) {
        // The table rows in the list, 0x5A, 0x5B, 0x5C and 0x85, are expected with their headings.
        // The two 0x5A cases stand next to each other, so without the reset the second would lack
        // its heading.
        last_rptcode = 0;
        const std::string text = show(c.pkt);
        EXPECT_EQ(text, c.text) << c.name;
        // Checked as well as the text, because the outcome is reported apart from it.
        EXPECT_EQ(parsed, 0) << c.name;
        // Besides the exact text, each line is held to 80 characters. The texts begin with a line
        // feed, so the first piece measured is empty.
        size_t start = 0;
        while (start < text.size()) {
            size_t nl = text.find('\n', start);
            // The last line has no line feed after it, so it is measured up to the end of the
            // text.
            if (nl == std::string::npos) nl = text.size();
            // The line feed is not counted. The widest 0x6D list, twelve times 255, comes to 27 +
            // 12 * 4 = 75 characters and so stays on one line.
            EXPECT_LE(nl - start, 80u) << c.name << ": " << text.substr(start, nl - start);
            // Steps over the line feed. After the last line this passes text.size() and ends the
            // loop.
            start = nl + 1;
        }
    }
}

} // namespace
