/*
 * Checks the stream decoder from single packets up to the finished program. Tests build packets as
 * Pkt values, append_packet frames them with the library's own send_cmd into a byte vector, and
 * run() decodes that vector with one decoder and returns the text to compare. Streams made by hand
 * have counts and offsets that can be worked out on paper, while the simulator supplies long ones
 * with faults. The file tests then cut such a stream into plain and compressed files and hold
 * decode_files to the bytes run() gives. The last tests start the program itself and look at its
 * status, output and messages.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>
#include <zlib.h>
#include <zstd.h>

#include "decode_jobs.h"
#include "dorvdecode.h"
#include "gps_time.h"
#include "real_text.h"
#include "sim_model.h"
#include "sim_receiver.h"
#include "t_format.h"
#include "t_parser.h"
#include "test_files.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A packet before framing: data starts right after the ID and, for a superpacket, includes the
// subcode.
struct Pkt {
    uint8_t code;
    Bytes data;
};

// Collects the bytes send_cmd emits for the packet at the end of s. The data must fit in cmd.buf.
void append_packet(Bytes& s, const Pkt& p) {
    DORVPKT cmd{};
    cmd.code = p.code;
    cmd.len = static_cast<int16_t>(p.data.size());
    std::memcpy(cmd.buf, p.data.data(), p.data.size());
    send_cmd(cmd, [&](uint8_t b) -> int16_t {
        s.push_back(b);
        return 0;
    });
}

// Adds the bytes as they are, outside any packet. It stops at the first NUL, so streams with zero
// bytes between packets are written as byte lists instead.
void append_text(Bytes& s, const char* t) {
    for (; *t; ++t)
        s.push_back(static_cast<uint8_t>(*t));
}

// The three field builders write through the library's bPut functions, which leaves the byte order
// of the reports to them, and return exactly 4, 8 and 2 bytes.
Bytes f32(float v) {
    Bytes b(4);
    bPutFloat(&v, b.data());
    return b;
}
Bytes f64(double v) {
    Bytes b(8);
    bPutDouble(&v, b.data());
    return b;
}
Bytes i16(int16_t v) {
    Bytes b(2);
    bPutShort(&v, b.data());
    return b;
}
// Joins fields without padding. A braced part is a list of byte values: {2, 5} is the two bytes 2
// and 5, and {9} is one byte, not nine zeros.
Bytes cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// 4 + 2 + 4 = 10 bytes of data, the "len":10 that the JSON test expects.
Pkt gps_time(float tow, int16_t week, float utc) {
    return {0x41, cat({f32(tow), i16(week), f32(utc)})};
}
// The report holds radians, so the degrees are converted here. Four doubles and a float make 36
// bytes; the fourth double stays 0, and the time of fix comes last.
Pkt dlla(double lat_deg, double lon_deg, double alt, float tof) {
    return {0x84, cat({f64(lat_deg * M_PI / 180), f64(lon_deg * M_PI / 180), f64(alt), f64(0),
                       f32(tof)})};
}

// Runs the decoder over the stream, cut into pieces of the given size, and
// returns what it wrote.
std::string run(const Bytes& s, DECODE_OPTIONS opt, size_t piece = 1 << 20) {
    std::FILE* f = std::tmpfile();
    // One decoder serves all calls, so each result also depends on decoder_init clearing what the
    // stream before left behind.
    static DECODER d;
    decoder_init(d, opt, f);
    // piece must be above 0, or the loop would not advance. The last piece is whatever remains.
    for (size_t i = 0; i < s.size(); i += piece)
        decoder_feed(d, s.data() + i, std::min(piece, s.size() - i));
    // Must come before the file is read back: the decoder holds output in its own buffer until it
    // is full or the stream ends.
    EXPECT_EQ(decoder_finish(d), 0);
    // Besides going back to the start, this is the step stdio requires between writing a stream
    // and reading it.
    std::rewind(f);
    std::string out;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        out.append(buf, n);
    std::fclose(f);
    return out;
}

// A stream of known composition: three 0x41, a 0x46 of the wrong length, an
// unsupported ID, NMEA text, an over-long packet, two 0x84 fixes.
Bytes known_stream() {
    Bytes s;
    // 13 bytes with the CR and LF, so the first packet starts at offset 13.
    append_text(s, "$GPGGA,1*47\r\n");
    append_packet(s, gps_time(7300.0f, 1190, 18.0f));
    // One byte, where this report takes two (the text test decodes a 0x46 of two bytes), so it
    // counts as a bad length.
    append_packet(s, {0x46, {0x00}});
    append_packet(s, {0x99, {1, 2, 3}});
    append_packet(s, dlla(37.5, -122.25, 10.0, 7300.0f));
    append_packet(s, gps_time(7301.0f, 1190, 18.0f));
    // Written by hand because send_cmd would close the packet. DLE and ID open a 0x41 that never
    // ends; of the 300 blanks, 256 are dropped with it, and the other 44 count as text.
    s.insert(s.end(), {0x10, 0x41});
    s.insert(s.end(), 300, 0x20); // dropped at the 257th byte
    append_packet(s, dlla(37.5001, -122.25, 11.0, 7301.0f));
    append_packet(s, gps_time(7302.0f, 1190, 18.0f));
    return s;
}

// A small JSON validator: enough to say that each line is one well-formed
// JSON value.
struct JsonCheck {
    // The read position, which the methods move forward, and the end of the line. After a method
    // has returned false the position no longer matters, except for lit, which leaves it alone.
    const char* p;
    const char* end;
    void ws() {
        while (p < end && (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r'))
            ++p;
    }
    // Moves only on a match, so that value() can try one word after another from the same place.
    bool lit(const char* w) {
        const size_t n = std::strlen(w);
        if (static_cast<size_t>(end - p) < n || std::strncmp(p, w, n) != 0) return false;
        p += n;
        return true;
    }
    // Expects p on the opening quote and leaves it just after the closing one. A line that ends
    // inside the string is refused.
    bool str() {
        if (p >= end || *p != '"') return false;
        for (++p; p < end; ++p) {
            if (*p == '"') {
                ++p;
                return true;
            }
            // JSON wants control characters escaped. Without the cast, bytes of UTF-8 sequences
            // would be negative where char is signed and be refused too.
            if (static_cast<unsigned char>(*p) < 0x20) return false;
            if (*p == '\\') {
                ++p;
                if (p >= end) return false;
                // Stops on the fourth hex digit; the step of the outer loop then passes it.
                if (*p == 'u') {
                    for (int k = 0; k < 4; ++k)
                        if (++p >= end || !std::isxdigit(static_cast<unsigned char>(*p)))
                            return false;
                } else if (!std::strchr("\"\\/bfnrt", *p)) {
                    return false;
                }
            }
        }
        return false;
    }
    // The start must be a digit after an optional minus, which keeps out nan and inf. What follows
    // may be any run of digits, points, exponent letters and signs.
    bool num() {
        const char* s = p;
        if (p < end && *p == '-') ++p;
        if (p >= end || !std::isdigit(static_cast<unsigned char>(*p))) return false;
        while (p < end &&
               (std::isdigit(static_cast<unsigned char>(*p)) || std::strchr(".eE+-", *p)))
            ++p;
        return p > s;
    }
    // Reads one value of any kind, calling itself for the members of objects and arrays, and
    // leaves p right after it.
    bool value() {
        ws();
        if (p >= end) return false;
        if (*p == '{') {
            ++p;
            ws();
            // The empty object is handled apart because the loop below insists on a name.
            if (p < end && *p == '}') return ++p, true;
            for (;;) {
                ws();
                if (!str()) return false;
                ws();
                if (p >= end || *p++ != ':') return false;
                if (!value()) return false;
                ws();
                // After a comma the loop demands another name, so {"a":1,} fails at the closing
                // brace.
                if (p < end && *p == ',') {
                    ++p;
                    continue;
                }
                return p < end && *p++ == '}';
            }
        }
        if (*p == '[') {
            ++p;
            ws();
            if (p < end && *p == ']') return ++p, true;
            // As with objects, a comma must be followed by a value, and [1,] fails.
            for (;;) {
                if (!value()) return false;
                ws();
                if (p < end && *p == ',') {
                    ++p;
                    continue;
                }
                return p < end && *p++ == ']';
            }
        }
        if (*p == '"') return str();
        if (lit("true") || lit("false") || lit("null")) return true;
        return num();
    }
    // The value must use up the whole line apart from blanks, so two objects written on one line
    // fail.
    static bool valid(const std::string& line) {
        JsonCheck c{line.data(), line.data() + line.size()};
        if (!c.value()) return false;
        c.ws();
        return c.p == c.end;
    }
};

// Splits at newlines and leaves them out. "a\nb\n" gives two lines, not a third empty one; a last
// line without a newline is kept, and so are empty lines in between.
std::vector<std::string> lines(const std::string& s) {
    std::vector<std::string> out;
    size_t i = 0;
    while (i < s.size()) {
        size_t j = s.find('\n', i);
        if (j == std::string::npos) j = s.size();
        out.push_back(s.substr(i, j - i));
        i = j + 1;
    }
    return out;
}

// The total of 7 packets is 3 + 1 + 1 + 2 over the four reports; the over-long one is counted only
// as dropped. The times run from 7300 to 7302, hence the span of 2 s.
TEST(DorvDecode, StatsCountAKnownComposition) {
    DECODE_OPTIONS opt;
    opt.stats = true;
    const std::string out = run(known_stream(), opt);
    const char* want[] = {
        "report          decoded   bad_length  unsupported\n",
        "0x41                  3            0            0\n",
        "0x46                  0            1            0\n",
        "0x99                  0            0            1\n",
        "0x84                  2            0            0\n",
        "packets                7\n",
        "dropped (over 256)     1\n",
        // 13 bytes of NMEA, and the 257th byte of the dropped packet with the
        // 43 blanks after it up to the next DLE.
        "text bytes             57\n",
        "time span              2 s",
    };
    // The heading must be the very start of the output: rfind with position 0 can match nowhere
    // else. The other rows are looked for anywhere, so their order is free.
    EXPECT_EQ(out.rfind(want[0], 0), 0u) << out;
    for (const char* line : want)
        EXPECT_NE(out.find(line), std::string::npos) << line << "\nin\n" << out;
}

TEST(DorvDecode, OutputDoesNotDependOnHowTheInputIsCut) {
    const Bytes s = known_stream();
    for (DECODE_FORMAT f : {DECODE_FORMAT::text, DECODE_FORMAT::jsonl, DECODE_FORMAT::gpx}) {
        DECODE_OPTIONS opt;
        opt.format = f;
        const std::string whole = run(s, opt);
        // Pieces of one byte put a cut between every two bytes, including between a DLE and the
        // byte that gives it its meaning. The larger sizes leave cuts in the middle of fields and
        // text.
        for (size_t piece : {1, 3, 7, 64})
            EXPECT_EQ(run(s, opt, piece), whole) << "piece " << piece;
    }
}

TEST(DorvDecode, JsonLinesAreValidAndCarryFields) {
    DECODE_OPTIONS opt;
    opt.format = DECODE_FORMAT::jsonl;
    const std::string out = run(known_stream(), opt);
    const auto ls = lines(out);
    // Nine lines come from the seven packets and the two runs of text. This is an ASSERT because
    // the lines are indexed below.
    ASSERT_GE(ls.size(), 9u);
    for (const std::string& l : ls)
        EXPECT_TRUE(JsonCheck::valid(l)) << l;
    EXPECT_EQ(ls[0], "{\"offset\":0,\"text_bytes\":13,\"text\":\"$GPGGA,1*47\\r\\n\"}");
    // Compared whole, so the order of the keys and the plain 7300 without decimals are fixed too.
    // 65 is 0x41 in decimal.
    EXPECT_EQ(ls[1], "{\"offset\":13,\"id\":65,\"len\":10,\"status\":\"decoded\",\"fields\":"
                     "{\"time_of_week\":7300,\"week_num\":1190,\"UTC_offset\":18}}");
    EXPECT_NE(ls[2].find("\"id\":70,\"len\":1,\"status\":\"bad_length\"}"), std::string::npos)
        << ls[2];
    EXPECT_NE(ls[3].find("\"id\":153,\"len\":3,\"status\":\"unsupported\"}"), std::string::npos)
        << ls[3];
    // 37.5 degrees in radians, with as many digits as it takes to read back the same double.
    EXPECT_NE(ls[4].find("\"lat\":0.6544984694978736"), std::string::npos) << ls[4];
}

TEST(DorvDecode, JsonListsNaNAndSuperpackets) {
    Bytes s;
    // 0x47 with two satellites, one level NaN.
    append_packet(s, {0x47, cat({{2, 5}, f32(40.5f), {9}, f32(NAN)})});
    // 0x8F-26 flash write result.
    append_packet(s, {0x8F, {0x26, 0, 0, 0, 1}});
    DECODE_OPTIONS opt;
    opt.format = DECODE_FORMAT::jsonl;
    const auto ls = lines(run(s, opt));
    ASSERT_EQ(ls.size(), 2u);
    for (const std::string& l : ls)
        EXPECT_TRUE(JsonCheck::valid(l)) << l;
    EXPECT_NE(ls[0].find("\"sv_prn\":[5,9]"), std::string::npos) << ls[0];
    // JSON has no NaN. The null keeps its place in the list, so the second level still belongs to
    // satellite 9.
    EXPECT_NE(ls[0].find("\"snr\":[40.5,null]"), std::string::npos) << ls[0];
    // The ID and the subcode are decimal, 0x8F = 143 and 0x26 = 38, and the length of 5 counts the
    // subcode.
    EXPECT_NE(ls[1].find("\"id\":143,\"subcode\":38,\"len\":5"), std::string::npos) << ls[1];
}

// A 0x6F-01 carrier-phase report with one block per satellite.
Pkt carrier_phase(std::initializer_list<uint8_t> prns) {
    // A block is 4 + 2 + 1 + 8 + 8 + 4 = 27 bytes. The satellite number also goes into two of the
    // reals, so a value that lands in the wrong block shows.
    Bytes blocks;
    for (uint8_t prn : prns)
        blocks =
            cat({blocks, {prn, 0, 0, 45}, i16(90), {40}, f64(2.0e7 + prn), f64(1.0e8), f32(prn)});
    // 21 bytes stand before the blocks and 3 after them; the field holds that total less one. For
    // two satellites it is 21 + 54 + 3 - 1 = 77.
    const int16_t length = static_cast<int16_t>(21 + blocks.size() + 3 - 1);
    return {0x6F, cat({{0x01, 0x5A},
                       i16(length),
                       f64(14000.0),
                       f64(0.5),
                       {static_cast<uint8_t>(prns.size())},
                       blocks,
                       i16(7),
                       {0x3C}})};
}

// Counts occurrences from every position, so neighbours that share a character, such as the comma
// in ",a,a,", are both found.
size_t count_of(const std::string& s, const std::string& what) {
    size_t n = 0;
    for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + 1))
        ++n;
    return n;
}

// Each block repeats the same names; a JSON reader keeps only the last of a
// repeated key, so every list must come out whole, under one key.
TEST(DorvDecode, JsonBlocksOfOneReportFormOneListPerField) {
    Bytes s;
    append_packet(s, carrier_phase({3, 17}));
    DECODE_OPTIONS opt;
    opt.format = DECODE_FORMAT::jsonl;
    const auto ls = lines(run(s, opt));
    ASSERT_EQ(ls.size(), 1u);
    EXPECT_TRUE(JsonCheck::valid(ls[0])) << ls[0];
    // Text that runs on into the next field shows that each list is closed with both satellites in
    // it before the following one opens.
    EXPECT_NE(ls[0].find("\"numsvs\":2,\"prn\":[3,17],\"flagbyte\":[0,0]"), std::string::npos)
        << ls[0];
    EXPECT_NE(ls[0].find("\"Doppler\":[3,17],\"checksum\":7"), std::string::npos) << ls[0];
    // The validator accepts repeated keys, so that the key occurs once has to be tested
    // separately.
    EXPECT_EQ(count_of(ls[0], "\"prn\":"), 1u) << ls[0];
}

// Every row has the columns of the header above it, whatever the number of
// blocks or the layout of the report.
TEST(DorvDecode, CsvRowsMatchTheirHeader) {
    Bytes s;
    append_packet(s, carrier_phase({3, 17}));
    append_packet(s, carrier_phase({5}));
    append_packet(s, {0x4A, cat({f32(120.0f), f32(0.0f), {1}})}); // reference altitude
    append_packet(s, {0x4A, cat({f32(0.6f), f32(0.04f), f32(60.0f), f32(0.0f), f32(7300.0f)})});
    append_packet(s, {0x4A, cat({f32(0.6f), f32(0.04f), f32(61.0f), f32(0.0f), f32(7301.0f)})});
    DECODE_OPTIONS opt;
    opt.format = DECODE_FORMAT::csv;
    opt.csv_report = 0x6F;
    auto ls = lines(run(s, opt));
    // One header and two rows: a report with one block has the same columns as one with two, so no
    // second header is written.
    ASSERT_EQ(ls.size(), 3u);
    EXPECT_EQ(
        ls[0].rfind("offset,subcode,preamble,length,receive_time,clock_offset,numsvs,prn,", 0), 0u)
        << ls[0];
    EXPECT_EQ(count_of(ls[0], ",prn,"), 1u) << ls[0];
    // Commas can be counted as columns because the values of a list are joined with semicolons
    // within one cell.
    for (const std::string& l : ls)
        EXPECT_EQ(count_of(l, ","), count_of(ls[0], ",")) << l;
    // 2 satellites, then the numbers 3;17, then a flag byte of 0 for each.
    EXPECT_NE(ls[1].find(",2,3;17,0;0,"), std::string::npos) << ls[1];

    opt.csv_report = 0x4A;
    ls = lines(run(s, opt));
    // This report comes in two layouts, of 9 and 20 bytes. The change of layout brings a new
    // header: header, row, header, two rows.
    ASSERT_EQ(ls.size(), 5u);
    EXPECT_EQ(ls[0], "offset,alt,dummy,alt_flag");
    // Cutting at the first comma leaves out the offset, which depends on the framed size of the
    // packets before.
    EXPECT_EQ(ls[1].substr(ls[1].find(',')), ",120,0,1");
    EXPECT_EQ(ls[2], "offset,lat,lon,alt,clock_bias,time_of_fix");
    EXPECT_EQ(ls[3].substr(ls[3].find(',')), ",0.6,0.04,60,0,7300");
    EXPECT_EQ(ls[4].substr(ls[4].find(',')), ",0.6,0.04,61,0,7301");
}

TEST(DorvDecode, CsvRowsOfOneReport) {
    DECODE_OPTIONS opt;
    opt.format = DECODE_FORMAT::csv;
    opt.csv_report = 0x41;
    const auto ls = lines(run(known_stream(), opt));
    // The header and the three 0x41 reports; packets of other IDs leave no row, not even an empty
    // one.
    ASSERT_EQ(ls.size(), 4u);
    EXPECT_EQ(ls[0], "offset,time_of_week,week_num,UTC_offset");
    // The offset is where the packet starts in the input, just after the 13 bytes of text.
    EXPECT_EQ(ls[1], "13,7300,1190,18");
    EXPECT_EQ(ls[3].substr(ls[3].find(',')), ",7302,1190,18");
}

// A text field is one valid UTF-8 cell whatever bytes the receiver put in it.
TEST(DorvDecode, CsvTextCellsAreQuotedAndValidUtf8) {
    Bytes msg(22, ' ');
    // 11 bytes without the terminator, so 11 of the 22 blanks remain behind them in the field.
    const char text[] = "say \"hi\" \xB0\n";
    std::copy(text, text + sizeof text - 1, msg.begin());
    Bytes s;
    append_packet(s, {0x48, msg});
    DECODE_OPTIONS opt;
    opt.format = DECODE_FORMAT::csv;
    opt.csv_report = 0x48;
    const auto ls = lines(run(s, opt));
    // The line feed inside the field must not break the row, or there would be three lines here.
    ASSERT_EQ(ls.size(), 2u);
    // Quotes are doubled, the single byte B0 becomes the two-byte UTF-8 degree sign, and the line
    // feed becomes a question mark. The blanks at the end are kept.
    EXPECT_EQ(ls[1], "0,\"say \"\"hi\"\" \xC2\xB0?" + std::string(11, ' ') + "\"");
}

TEST(DorvDecode, GpxTrackOfPositionReports) {
    DECODE_OPTIONS opt;
    opt.format = DECODE_FORMAT::gpx;
    const std::string out = run(known_stream(), opt);
    EXPECT_EQ(out.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<gpx version=\"1.1\"", 0), 0u);
    // The week and UTC offset come from the 0x41 before the fix. 7300 s into the week is 02:01:40
    // on Sunday, less 18 s gives 02:01:22.
    EXPECT_NE(out.find("<trkpt lat=\"37.500000000\" lon=\"-122.250000000\"><ele>10.000</ele>"
                       "<time>2002-10-27T02:01:22.000Z</time></trkpt>"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("</trkseg></trk>\n</gpx>\n"), std::string::npos);
}

// A damaged fix can hold any altitude; the point is still written whole.
TEST(DorvDecode, GpxPointWithAHugeAltitudeIsWrittenWhole) {
    Bytes s;
    append_packet(s, dlla(37.5, -122.25, -1.5e300, 7300.0f));
    append_packet(s, dlla(37.5, -122.25, 10.0, 7301.0f));
    DECODE_OPTIONS opt;
    opt.format = DECODE_FORMAT::gpx;
    const std::string out = run(s, opt);
    // The altitude alone takes 306 characters: a sign, 301 digits, the point and 3 decimals. With
    // the text around it the line still fits in 400.
    char want[400];
    std::snprintf(want, sizeof want,
                  "<trkpt lat=\"37.500000000\" lon=\"-122.250000000\"><ele>%.3f</ele></trkpt>\n",
                  -1.5e300);
    EXPECT_NE(out.find(want), std::string::npos) << out;
    // The next point and the closing tags must follow as usual, so the long number has not upset
    // what comes after it.
    EXPECT_NE(out.find("<ele>10.000</ele></trkpt>\n</trkseg></trk>\n</gpx>\n"), std::string::npos)
        << out;
}

// Receivers of a later generation send 0x8F-20 with 8 more bytes and 0x6D
// with up to 12 satellites; their recordings decode in every format.
TEST(DorvDecode, RecordingOfALaterReceiver) {
    Bytes pv(64, 0);
    pv[0] = 0x20;
    // The time is in milliseconds and the height in millimetres. For the angles 2^31 is 180
    // degrees, so 2^30 is 90 and 2^28 is 22.5.
    const uint32_t tof = 7300000, lon = 0x40000000u; // 7300 s; 90 degrees east
    const int32_t lat = 0x10000000, alt = 25000;     // 22.5 degrees north; 25 m
    bPutULong(&tof, &pv[8]);
    bPutULong(&lat, &pv[12]);
    bPutULong(&lon, &pv[16]);
    bPutULong(&alt, &pv[20]);
    pv[26] = 1;
    pv[28] = 12;
    pv[29] = 18;
    const int16_t week = 1190;
    bPutShort(&week, &pv[30]);
    // The satellite numbers sit in every other byte from 32 to 46.
    for (int i = 0; i < 8; ++i)
        pv[32 + 2 * i] = static_cast<uint8_t>(i + 1);
    // Values found nowhere else in the packet, so the 8 additional bytes can be recognised in each
    // format.
    const uint8_t tail[8] = {0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7};
    std::copy(tail, tail + 8, pv.begin() + 56);
    // The upper four bits of the first byte are the number of satellites, C = 12, and one byte for
    // each follows the four reals.
    Bytes sel = cat({{0xC4}, f32(1.5f), f32(1.0f), f32(1.25f), f32(0.75f)});
    for (uint8_t prn = 1; prn <= 12; ++prn)
        sel.push_back(prn);
    Bytes s;
    append_packet(s, {0x8F, pv});
    append_packet(s, {0x6D, sel});

    DECODE_OPTIONS opt;
    opt.format = DECODE_FORMAT::gpx;
    std::string out = run(s, opt);
    // The stream has no 0x41, so the week that dates this point is the one inside the report
    // itself.
    EXPECT_NE(out.find("<trkpt lat=\"22.500000000\" lon=\"90.000000000\"><ele>25.000</ele>"
                       "<time>2002-10-27T02:01:22.000Z</time></trkpt>"),
              std::string::npos)
        << out;

    opt.format = DECODE_FORMAT::jsonl;
    const auto ls = lines(run(s, opt));
    ASSERT_EQ(ls.size(), 2u);
    for (const std::string& l : ls)
        EXPECT_TRUE(JsonCheck::valid(l)) << l;
    EXPECT_NE(ls[0].find("\"len\":64,\"status\":\"decoded\""), std::string::npos) << ls[0];
    // The additional bytes come as one hex string after the known fields; the two braces show that
    // nothing follows it.
    EXPECT_NE(ls[0].find(",\"extra\":\"A0A1A2A3A4A5A6A7\"}}"), std::string::npos) << ls[0];
    EXPECT_NE(ls[1].find("\"nsvs\":12,"), std::string::npos) << ls[1];
    EXPECT_NE(ls[1].find("\"sv_prn\":[1,2,3,4,5,6,7,8,9,10,11,12]"), std::string::npos) << ls[1];

    opt.format = DECODE_FORMAT::csv;
    // 256 plus the subcode 0x20, the form in which csv_report names a superpacket.
    opt.csv_report = 0x120;
    const auto rows = lines(run(s, opt));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_NE(rows[0].find(",sv_IODC,extra"), std::string::npos) << rows[0];
    EXPECT_NE(rows[1].find(",\"A0A1A2A3A4A5A6A7\""), std::string::npos) << rows[1];

    // Starts from the defaults again, so that the CSV report number does not carry over.
    opt = DECODE_OPTIONS{};
    opt.format = DECODE_FORMAT::text;
    out = run(s, opt);
    EXPECT_NE(out.find("\n   Extra: A0 A1 A2 A3 A4 A5 A6 A7\n"), std::string::npos) << out;
    EXPECT_NE(out.find("\nMode: 12 SV (3-D, Auto): 01 02 03 04 05 06 07 08 09 10 11 12\n"),
              std::string::npos)
        << out;
    // Neither report may fall back to the message for a length the decoder does not know.
    EXPECT_EQ(out.find("Bad length"), std::string::npos) << out;
}

// The number after a label in the stats table.
long long stat_of(const std::string& out, const std::string& label) {
    // The newline before and the blank after tie the match to a whole label at the start of a
    // line. -999 stands for a missing row, as 0 and small negative numbers are possible counts.
    const size_t at = out.find("\n" + label + " ");
    if (at == std::string::npos) return -999;
    // Skips the newline, the label and one blank; atoll passes over the remaining blanks and stops
    // after the number.
    return std::atoll(out.c_str() + at + label.size() + 2);
}

std::string stats_of(const Bytes& s) {
    DECODE_OPTIONS opt;
    opt.stats = true;
    return run(s, opt);
}

// Only the last of the five reals, the time, matters to the tests; the velocities are 0.
Bytes enu_velocity(float tof) {
    return cat({f32(0), f32(0), f32(0), f32(0), f32(tof)});
}

// Fixes of a new week come before the report of the new week number, and a
// late report of the old week can follow it.
TEST(DorvDecode, TimesAcrossAWeekChangeBelongToTheirWeek) {
    Bytes s;
    append_packet(s, gps_time(604798.0f, 2400, 18.0f));
    append_packet(s, dlla(37.5, -122.25, 10.0, 604798.0f));
    append_packet(s, dlla(37.5, -122.25, 10.0, 604799.0f));
    // The week last reported is still 2400, yet 0.5 s after 604799 s can only be the start of the
    // next one, since a week has 604800 s.
    append_packet(s, dlla(37.5, -122.25, 10.0, 0.5f));
    append_packet(s, gps_time(1.0f, 2401, 18.0f));
    // The reverse case: week 2401 is known by now, but this time belongs to the end of 2400. It is
    // no position, so it adds no point to the track.
    append_packet(s, {0x56, enu_velocity(604799.75f)});
    append_packet(s, dlla(37.5, -122.25, 10.0, 1.0f));
    DECODE_OPTIONS opt;
    opt.format = DECODE_FORMAT::gpx;
    const std::string gpx = run(s, opt);
    std::vector<std::string> times;
    // "<time>" is 6 characters long and the time itself 24.
    for (size_t at = gpx.find("<time>"); at != std::string::npos; at = gpx.find("<time>", at + 1))
        times.push_back(gpx.substr(at + 6, 24));
    const std::vector<std::string> want = {"2026-01-10T23:59:40.000Z", "2026-01-10T23:59:41.000Z",
                                           "2026-01-10T23:59:42.500Z", "2026-01-10T23:59:43.000Z"};
    EXPECT_EQ(times, want) << gpx;
    const std::string st = stats_of(s);
    // From 604798 s to 1 s of the next week is 3 s. The late velocity report neither moves the end
    // back nor counts as ignored.
    EXPECT_NE(st.find("time span              3 s (week 2400 604798.000 s to week 2401 1.000 s)"),
              std::string::npos)
        << st;
    EXPECT_EQ(stat_of(st, "ignored times"), 0) << st;
}

// A time counts for the span when it agrees within a minute with the last
// accepted one, or when the next report agrees with it (a receiver that
// starts again with another time).
TEST(DorvDecode, TimeSpanIgnoresImplausibleTimes) {
    // In the first case 100 waits until 101 agrees with it, 16000 is left out, and 103 is within a
    // minute of 101: span 3 s, one ignored. In the third, 5000 waits until 5001 confirms it, so
    // the span is 5001 - 100 and the count returns to 0. A lone time is never confirmed and leaves
    // the span unknown.
    struct Case {
        const char* name;
        std::vector<std::pair<int16_t, float>> times; // (week, time of week) of 0x41s
        const char* span;
        long long ignored;
    } cases[] = {
        {"one damaged week", {{1190, 100}, {1190, 101}, {16000, 102}, {1190, 103}}, "3 s", 1},
        {"damaged first", {{16000, 99}, {1190, 100}, {1190, 101}}, "1 s", 1},
        {"a new start confirmed",
         {{1190, 100}, {1190, 101}, {1190, 5000}, {1190, 5001}},
         "4901 s",
         0},
        {"a lone time", {{1190, 100}}, "unknown", 1},
    };
    for (const Case& c : cases) {
        Bytes s;
        for (const auto& [week, tow] : c.times)
            append_packet(s, gps_time(tow, week, 18.0f));
        const std::string st = stats_of(s);
        EXPECT_NE(st.find(std::string("time span              ") + c.span), std::string::npos)
            << c.name << "\n"
            << st;
        EXPECT_EQ(stat_of(st, "ignored times"), c.ignored) << c.name << "\n" << st;
    }
}

// Every input byte is in exactly one category of the stats.
TEST(DorvDecode, StatsAccountForEveryInputByte) {
    // In the first case DLE 4A 01 02 is given up when DLE 55 begins, 4 bytes, and the remaining 6
    // are the packet. In the second, two DLEs stand before the one that opens the packet. A
    // doubled DLE counts with both its bytes as packet data, which makes 7.
    struct Case {
        const char* name;
        Bytes in;
        long long packet, text, dropped, abandoned, unfinished;
    } cases[] = {
        {"cut off by a restart",
         {0x10, 0x4A, 0x01, 0x02, 0x10, 0x55, 0x03, 0x04, 0x10, 0x03},
         6,
         0,
         0,
         4,
         0},
        {"lone DLEs before a packet", {0x10, 0x10, 0x10, 0x46, 0x00, 0x10, 0x03}, 5, 0, 0, 2, 0},
        {"DLE + NUL and DLE + ETX between text", {'a', 0x10, 0x00, 'b', 0x10, 0x03}, 0, 4, 0, 2, 0},
        {"a doubled DLE in the data", {0x10, 0x46, 0x10, 0x10, 0x00, 0x10, 0x03}, 7, 0, 0, 0, 0},
        {"open at the end", {'x', 0x10, 0x41, 0x01}, 0, 1, 0, 0, 3},
    };
    for (const Case& c : cases) {
        const std::string st = stats_of(c.in);
        // The whole table is printed with the first comparison only; the later ones name the case.
        EXPECT_EQ(stat_of(st, "packet bytes"), c.packet) << c.name << "\n" << st;
        EXPECT_EQ(stat_of(st, "text bytes"), c.text) << c.name;
        EXPECT_EQ(stat_of(st, "dropped bytes"), c.dropped) << c.name;
        EXPECT_EQ(stat_of(st, "abandoned bytes"), c.abandoned) << c.name;
        EXPECT_EQ(stat_of(st, "unfinished bytes"), c.unfinished) << c.name;
        EXPECT_EQ(stat_of(st, "input bytes"), static_cast<long long>(c.in.size())) << c.name;
    }
    // The known stream: a packet dropped at its 257th byte (DLE, ID and
    // 256 blanks), and the sum over the categories.
    const Bytes k = known_stream();
    const std::string st = stats_of(k);
    EXPECT_EQ(stat_of(st, "dropped bytes"), 258) << st;
    EXPECT_EQ(stat_of(st, "packet bytes") + stat_of(st, "text bytes") +
                  stat_of(st, "dropped bytes") + stat_of(st, "abandoned bytes") +
                  stat_of(st, "unfinished bytes"),
              static_cast<long long>(k.size()));
}

// Reals are written as std::to_chars writes them: the JSON lines and CSV
// keep their bytes. Edge values, then random bit patterns and integers.
TEST(DorvDecode, RealTextIsToCharsText) {
    // The list holds both zeros, the smallest and largest values, integers past 2^53, and values
    // where the two layouts are close in length: 100000 is written 1e+05, as that is 5 characters
    // against 6.
    std::vector<double> doubles = {0.0,
                                   -0.0,
                                   1.0,
                                   0.1,
                                   1e22,
                                   1e23,
                                   123456789012345680.0,
                                   9007199254740993.0,
                                   5e-324,
                                   std::numeric_limits<double>::max(),
                                   std::numeric_limits<double>::min(),
                                   1e-5,
                                   1.5e-5,
                                   100000.0,
                                   1e16};
    // 397605984 has the shortest digits 39760598 and one more place; in fixed form it must come
    // out exactly, not with a 0 at the end.
    std::vector<float> floats = {
        0.0f,         -0.0f,  1.0f,      0.1f,    397605984.0f,
        1e10f,        1e-45f, 3.4e38f,   1.5e-5f, 16777217.0f,
        123456790.0f, -7.25f, 604799.5f, 1e-4f,   std::numeric_limits<float>::min()};
    // The fixed seed gives the same numbers on each run, so a failure can be repeated.
    std::mt19937_64 rng(7);
    for (int i = 0; i < 200000; ++i) {
        // One random number serves five values: its bits as a double, its upper half as a float,
        // two integers and a decimal.
        const uint64_t b = rng();
        double d;
        std::memcpy(&d, &b, 8);
        float f;
        const uint32_t b32 = static_cast<uint32_t>(b >> 32);
        std::memcpy(&f, &b32, 4);
        // real_text requires finite input, and random bits can also be an infinity or NaN.
        if (std::isfinite(d)) doubles.push_back(d);
        if (std::isfinite(f)) floats.push_back(f);
        // Up to 17 digits for double and 11 for float, more than either holds exactly, which
        // exercises the layout of rounded integers.
        doubles.push_back(static_cast<double>(static_cast<int64_t>(b % 100000000000000000ull)));
        floats.push_back(static_cast<float>(static_cast<int64_t>(b % 100000000000ull)));
        // Thousandths from 0 to 1999.999, short decimals that random bits would hardly ever
        // produce.
        doubles.push_back(static_cast<double>(b % 2000000) / 1000.0);
    }
    // Generic, so that a float reaches the float overloads; widened to double it would get more
    // digits. Returns an empty string when the texts agree.
    auto check = [](auto v) {
        char want[64], got[64];
        const char* w = std::to_chars(want, want + sizeof want, v).ptr;
        const char* g = real_text(got, v);
        const std::string a(want, static_cast<size_t>(w - want));
        const std::string b(got, static_cast<size_t>(g - got));
        return a == b ? std::string() : a + " written " + b;
    };
    // Counts failures over both loops but prints only the first five, as one mistake in the layout
    // could fail for many thousands of values.
    int bad = 0;
    for (double v : doubles)
        if (const std::string e = check(v); !e.empty() && bad++ < 5) ADD_FAILURE() << e;
    for (float v : floats)
        if (const std::string e = check(v); !e.empty() && bad++ < 5) ADD_FAILURE() << e;
    EXPECT_EQ(bad, 0);
}

TEST(DorvDecode, ReportIdForms) {
    // 8F with a subcode gives 256 + subcode, so 8F-20 is 0x120. 8E20 is refused although it has
    // the same form, as are empty text, letters that are not hex, and too many digits.
    struct Case {
        const char* in;
        int want;
    } cases[] = {{"41", 0x41}, {"0x84", 0x84}, {"8F-20", 0x120}, {"0x8f20", 0x120},
                 {"8E20", -1}, {"", -1},       {"zz", -1},       {"12345", -1}};
    for (const Case& c : cases)
        EXPECT_EQ(parse_report_id(c.in), c.want) << c.in;
}

// Text between packets and reports as the report window shows them: each
// report piece on a fresh line, NMEA sentences on their own lines, control
// bytes as letters, long text wrapped after 75 characters.
TEST(DorvDecode, TextIsTheReportWindowText) {
    Bytes s;
    append_text(s, "$GPGGA,1*47\r\n");
    // 90061.5 s is one day and 3661.5 s, hence Mon 01:01:01.50.
    append_packet(s, gps_time(90061.5f, 1190, 18.0f));
    // The control byte 01 is shown as the letter A.
    append_text(s, "\x01x");
    append_packet(s, {0x4A, Bytes(19, 0)}); // neither 0x4A length: shows nothing
    // The packet before showed nothing, so this y goes on in the line of the text before it:
    // "Axy".
    append_text(s, "y");
    // 0x30 is 0x10 and 0x20 together, so both antenna lines appear.
    append_packet(s, {0x46, {0x00, 0x30}});
    append_packet(s, {0x99, {1, 2, 3}});
    // Five characters more than a line holds: 75, a break, then 5.
    append_text(s, std::string(80, 'a').c_str());
    append_packet(s, {0x4E, {'Y'}});
    DECODE_OPTIONS opt;
    // The sentence's CR/LF ends its line, and the report starts a new one.
    const std::string want = "\n$GPGGA,1*47\n"
                             "\nGPS time: Mon 01:01:01.50    GPS week: 1190   UTC offset 18.0Axy"
                             "\nRcvr status code = 0x00 (Doing position fixes)"
                             "\nReceiver health byte          (0x30)"
                             "\n   Antenna line fault:  short (0x10)"
                             "\n   Antenna short indicator    (0x20)"
                             "\nDORV report packet ID 99h, length 3: translation not supported"
                             "\n 01 02 03" +
                             std::string(75, 'a') + "\n" + std::string(5, 'a') +
                             "\nTime set accepted\n";
    EXPECT_EQ(run(s, opt), want);
}

// A simulated drive: every point of the track is the simulator's fix of that
// second, to well under a centimetre, and carries its UTC time.
TEST(DorvDecode, GpxTrackOfASimulatedDrive) {
    SIM_OPTIONS o;
    o.start_set = true;
    // 86400 + 13600 s, that is Monday and 3 h 46 min 40 s.
    o.start = gps_time_of(2451, 100000.0); // a Monday, 03:46:40 GPS
    o.speed = 25.0;
    o.heading_deg = 30.0;
    SIM_RECEIVER rx;
    std::string err;
    ASSERT_TRUE(sim_receiver_init(rx, o, o.start, err)) << err;
    std::vector<SIM_EMIT> out;
    DORVPKT cmd{};
    // With one kind of position report switched on, each second yields one point, which the count
    // at the end relies on.
    cmd_0x35s(cmd, 0x12, 0x00, 0x00, 0x00); // double-precision LLA only
    sim_command(rx, cmd, o.start, out);
    cmd_0x21(cmd);
    sim_command(rx, cmd, o.start, out);
    const int seconds = 60;
    for (int k = 1; k <= seconds; ++k)
        sim_second(rx, o.start + k, out);
    Bytes s;
    // An entry is either text or a packet; text that is not empty marks the first kind.
    for (const SIM_EMIT& e : out) {
        if (!e.text.empty())
            append_text(s, e.text.c_str());
        else
            append_packet(s, {e.pkt.code, Bytes(e.pkt.buf, e.pkt.buf + e.pkt.len)});
    }
    DECODE_OPTIONS opt;
    opt.format = DECODE_FORMAT::gpx;
    const std::string gpx = run(s, opt);
    int points = 0;
    for (size_t at = gpx.find("<trkpt "); at != std::string::npos;
         at = gpx.find("<trkpt ", at + 1)) {
        double lat, lon, ele;
        int h, m;
        double sec;
        // The date is part of the pattern, so a point of another day stops the match after three
        // values. ASSERT, because the comparisons below need all six.
        ASSERT_EQ(
            std::sscanf(gpx.c_str() + at,
                        "<trkpt lat=\"%lf\" lon=\"%lf\"><ele>%lf</ele><time>2026-12-28T%d:%d:%lfZ",
                        &lat, &lon, &ele, &h, &m, &sec),
            6)
            << gpx.substr(at, 120);
        // Monday begins 86400 s into the week, and 18 s turn UTC into GPS time. The first point,
        // 03:46:23, gives 86400 + 13583 + 18 = 100001, one second after the start.
        const double t = gps_time_of(2451, 86400 + h * 3600 + m * 60 + sec + 18); // back to GPS
        const SIM_PV f = sim_fix_at(rx.site, t, o.seed);
        // Turns the limits from metres into degrees of latitude. A degree of longitude is shorter
        // away from the equator, so the same error in metres is more degrees; its limit is twice
        // as wide.
        const double m_per_deg = 111320.0;
        EXPECT_NEAR(lat, f.lat * 180 / M_PI, 0.005 / m_per_deg) << "at " << t;
        EXPECT_NEAR(lon, f.lon * 180 / M_PI, 0.01 / m_per_deg) << "at " << t;
        EXPECT_NEAR(ele, f.alt, 0.005) << "at " << t;
        ++points;
    }
    // One point for each second: none lost and none written twice.
    EXPECT_EQ(points, seconds);
    // Well-formed, with the elements a GPX 1.1 reader requires.
    EXPECT_EQ(
        gpx.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<gpx version=\"1.1\" creator=", 0),
        0u);
    EXPECT_NE(gpx.find("xmlns=\"http://www.topografix.com/GPX/1/1\""), std::string::npos);
    EXPECT_NE(gpx.find("<trk><name>DORV track</name><trkseg>\n"), std::string::npos);
    // The closing tags with their newlines are 23 characters and must be the very end of the
    // output.
    EXPECT_EQ(gpx.substr(gpx.size() - 23), "</trkseg></trk>\n</gpx>\n");
}

// ---- Many files: parallel decoding and compressed inputs --------------------

void write_bytes(const std::string& path, const uint8_t* p, size_t n) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    // An ASSERT leaves only this function, not the test that called it; a caller that must stop
    // has to ask HasFatalFailure.
    ASSERT_NE(f, nullptr) << path;
    std::fwrite(p, 1, n, f);
    std::fclose(f);
}

void write_gzip(const std::string& path, const uint8_t* p, size_t n) {
    gzFile g = gzopen(path.c_str(), "wb");
    ASSERT_NE(g, nullptr) << path;
    // An empty part has nothing to write; its file is what gzclose leaves.
    if (n) gzwrite(g, p, static_cast<unsigned>(n));
    gzclose(g);
}

// With the checksum, as the zstd program writes.
void write_zstd(const std::string& path, const uint8_t* p, size_t n) {
    // compressBound is the most n bytes can need, so one call does the whole job without running
    // out of room.
    std::vector<uint8_t> z(ZSTD_compressBound(n));
    ZSTD_CCtx* c = ZSTD_createCCtx();
    ZSTD_CCtx_setParameter(c, ZSTD_c_checksumFlag, 1);
    const size_t len = ZSTD_compress2(c, z.data(), z.size(), p, n);
    // Freed before the check, since a failing ASSERT returns at once.
    ZSTD_freeCCtx(c);
    // The result is either a size or an error code, so it must be tested before it is used as a
    // length.
    ASSERT_FALSE(ZSTD_isError(len));
    write_bytes(path, z.data(), len);
}

// A simulated stream with every report, text between packets and every
// fault the simulator injects.
const Bytes& simulated_stream() {
    // Made by the first test that asks and shared by the later ones, which must not change it. If
    // the simulator fails it stays empty, and the next call tries again.
    static Bytes s;
    if (s.empty()) {
        const TEMP_DIR dir("dorvdecode_files");
        const std::string path = dir.file("sim.dvp");
        // 2400 s from second 603600 run past the end of the week at 604800, so the week number
        // changes halfway through.
        const std::string cmd = "'" DORVSIM_EXE "' --seconds 2400 --start 2400:603600 --options "
                                "all=1,faults=all,seed=5 --out '" +
                                path + "'";
        EXPECT_EQ(std::system(cmd.c_str()), 0);
        const std::string b = slurp_text(path);
        s.assign(b.begin(), b.end());
    }
    return s;
}

// Cut points of the stream into files: inside a doubled DLE, between the
// DLE and ETX that end a packet, right after DLE + ID, inside an NMEA line,
// an empty file, and the rest spread over the stream.
std::vector<size_t> cuts_of(const Bytes& s, size_t files) {
    std::vector<size_t> cuts;
    // The first position from 1000 on that satisfies pred, or 0 if there is none. The bounds let
    // pred read one byte on either side.
    auto first = [&](auto pred) {
        for (size_t i = 1000; i + 1 < s.size(); ++i)
            if (pred(i)) return i;
        return size_t{0};
    };
    // The byte before must not be a DLE, so i is the first of the pair, and + 1 cuts between the
    // two.
    cuts.push_back(
        first([&](size_t i) { return s[i - 1] != DLE && s[i] == DLE && s[i + 1] == DLE; }) + 1);
    // Starting 500 bytes after the cut before keeps the special places apart, so that each lies in
    // a file of its own.
    cuts.push_back(
        first([&](size_t i) { return i > cuts[0] + 500 && s[i] == DLE && s[i + 1] == ETX; }) + 1);
    // A DLE after an ETX opens the next packet; + 2 cuts behind its ID, before any data.
    cuts.push_back(
        first([&](size_t i) { return i > cuts[1] + 500 && s[i - 1] == ETX && s[i] == DLE; }) + 2);
    cuts.push_back(first([&](size_t i) { return i > cuts[2] + 500 && s[i] == '$'; }) + 5);
    // The same cut twice leaves a file with no bytes between them.
    cuts.push_back(cuts.back());
    // One cut fewer than files, since the last file runs to the end of the stream. The growing 7 *
    // k keeps the cuts from lying at equal distances.
    for (size_t k = cuts.size(); k + 1 < files; ++k)
        cuts.push_back(s.size() * k / files + 7 * k);
    // The searched cuts can lie beyond the first evenly spread ones, and write_parts needs them in
    // rising order.
    std::sort(cuts.begin(), cuts.end());
    return cuts;
}

// Writes the stream as files cut at the given points, each plain, .gz or
// .zst by the codec function; returns the names in order.
std::vector<std::string> write_parts(const std::string& dir, const Bytes& s,
                                     const std::vector<size_t>& cuts,
                                     const char* (*codec)(size_t)) {
    std::vector<std::string> names;
    size_t from = 0;
    // Runs once more than there are cuts; the last part ends with the stream.
    for (size_t k = 0; k <= cuts.size(); ++k) {
        const size_t to = k < cuts.size() ? cuts[k] : s.size();
        char name[64];
        std::snprintf(name, sizeof name, "/T%03zu.DVP%s", k, codec(k));
        const std::string path = dir + name;
        const std::string ext = codec(k);
        // Any other ending is written as plain bytes and serves only to make the name different.
        if (ext == ".gz")
            write_gzip(path, s.data() + from, to - from);
        else if (ext == ".zst")
            write_zstd(path, s.data() + from, to - from);
        else
            write_bytes(path, s.data() + from, to - from);
        names.push_back(path);
        from = to;
    }
    return names;
}

// Hands back the result through rc and the messages through errors. Callers pass a new errors
// vector each time, so that its size belongs to this call alone.
std::string decode_files_to_string(const DECODE_OPTIONS& opt, const std::vector<std::string>& files,
                                   unsigned jobs, std::vector<std::string>& errors, int& rc) {
    std::FILE* f = std::tmpfile();
    DECODE_RUN r;
    r.jobs = jobs;
    rc = decode_files(opt, files, r, f, errors);
    std::rewind(f);
    std::string out;
    char buf[1 << 16];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        out.append(buf, n);
    std::fclose(f);
    return out;
}

// The first entry keeps the default, text. The CSV one takes 0x4A, whose two layouts make the
// header depend on what came before a cut.
std::vector<DECODE_OPTIONS> every_format() {
    std::vector<DECODE_OPTIONS> all(5);
    all[1].format = DECODE_FORMAT::jsonl;
    all[2].format = DECODE_FORMAT::csv;
    all[2].csv_report = 0x4A;
    all[3].format = DECODE_FORMAT::gpx;
    all[4].stats = true;
    return all;
}

// Files decoded at once give the output of one decoder over the whole
// stream, however the files cut it, for every format, plain or compressed.
TEST(DorvDecodeFiles, ManyFilesDecodeAsOneStream) {
    const Bytes& s = simulated_stream();
    ASSERT_GT(s.size(), 300000u); // more than two zstd blocks, more than one piece
    const TEMP_DIR dir("dorvdecode_files");
    const std::vector<size_t> cuts = cuts_of(s, 48);
    const auto plain = write_parts(dir.dir.string(), s, cuts, [](size_t) { return ""; });
    // Catches an ASSERT that failed inside the writing helpers, which by itself would not stop
    // this test.
    ASSERT_TRUE(::testing::Test::HasFatalFailure() == false);
    // The ending .plain keeps these files from overwriting those of the plain set, which are still
    // to be read.
    const auto mixed = write_parts(dir.dir.string(), s, cuts, [](size_t k) {
        return k % 3 == 0 ? ".gz" : k % 3 == 1 ? ".zst" : ".plain";
    });
    // One file is shared out in pieces of its own.
    const std::vector<std::string> whole = {dir.file("whole.dvp")};
    write_bytes(whole[0], s.data(), s.size());
    for (const DECODE_OPTIONS& opt : every_format()) {
        // The reference is one decoder over the stream in memory, without files or threads.
        const std::string want = run(s, opt);
        for (const auto* files : {&plain, &mixed, &whole})
            for (unsigned jobs : {1u, 3u, 8u}) {
                std::vector<std::string> errors;
                // A value decode_files is not expected to return, so the 0 below must have come
                // from it.
                int rc = -2;
                const std::string got = decode_files_to_string(opt, *files, jobs, errors, rc);
                EXPECT_EQ(rc, 0);
                EXPECT_TRUE(errors.empty());
                // Compared as true or false because EXPECT_EQ would print both outputs in full;
                // the sizes are given instead.
                EXPECT_TRUE(got == want)
                    << "format " << static_cast<int>(opt.format) << (opt.stats ? " stats" : "")
                    << ", "
                    << (files == &plain   ? "plain"
                        : files == &mixed ? "compressed"
                                          : "one file")
                    << ", jobs " << jobs << ": " << got.size() << " bytes for " << want.size();
            }
    }
}

// A damaged compressed file is one line naming the file and where, and the
// output is that of the stream read up to there, complete; the files after
// it are still decoded.
TEST(DorvDecodeFiles, DamagedCompressedFiles) {
    const Bytes& s = simulated_stream();
    const TEMP_DIR dir("dorvdecode_files");
    // The first half goes into the damaged file, the second into a sound one that follows it.
    const size_t half = s.size() / 2;
    struct Case {
        const char* name;
        bool zstd;
        bool truncate; // else a run of bytes in the middle is overwritten
        const char* message;
    } cases[] = {
        {"cut.gz", false, true, "gzip data ends early after byte "},
        {"cut.zst", true, true, "zstd data ends early after byte "},
        {"bad.gz", false, false, "gzip data damaged after byte "},
        {"bad.zst", true, false, "zstd data damaged after byte "},
    };
    for (const Case& c : cases) {
        const std::string path = dir.file(c.name);
        if (c.zstd)
            write_zstd(path, s.data(), half);
        else
            write_gzip(path, s.data(), half);
        std::string z = slurp_text(path);
        // Cutting off a tenth removes the end of the data; overwriting 64 bytes keeps the size but
        // spoils the contents.
        if (c.truncate)
            z.resize(z.size() * 9 / 10);
        else
            std::fill(z.begin() + static_cast<long>(z.size() / 2),
                      z.begin() + static_cast<long>(z.size() / 2) + 64, '\xA5');
        write_bytes(path, reinterpret_cast<const uint8_t*>(z.data()), z.size());
        const std::string after = dir.file("after.dvp");
        write_bytes(after, s.data() + half, s.size() - half);
        for (unsigned jobs : {1u, 4u}) {
            std::vector<std::string> errors;
            int rc = 0;
            DECODE_OPTIONS opt;
            opt.format = DECODE_FORMAT::jsonl;
            const std::string got = decode_files_to_string(opt, {path, after}, jobs, errors, rc);
            // 1 means that an input was damaged while the output was still written; a failed
            // output would be negative.
            EXPECT_EQ(rc, 1) << c.name;
            ASSERT_EQ(errors.size(), 1u) << c.name;
            const std::string& e = errors[0];
            EXPECT_EQ(e.rfind(path + ": " + c.message, 0), 0u) << e;
            // Finds the count in "(N bytes of stream read)" by going back from its words to the
            // bracket before the number.
            const size_t read_at = e.find(" bytes of stream read)");
            ASSERT_NE(read_at, std::string::npos) << e;
            const size_t open = e.rfind('(', read_at);
            const size_t good = std::strtoull(e.c_str() + open + 1, nullptr, 10);
            EXPECT_LE(good, half) << e;
            // Only a cut file promises this: overwritten bytes may decompress to something else
            // before the damage is noticed.
            if (c.truncate) { // what was read is the stream's own start
                EXPECT_GT(good, 0u) << e;
                // What the decoder should have seen: the bytes read before the cut, followed
                // directly by the second half.
                Bytes joined(s.begin(), s.begin() + static_cast<long>(good));
                joined.insert(joined.end(), s.begin() + static_cast<long>(half), s.end());
                EXPECT_TRUE(got == run(joined, opt)) << c.name << ", jobs " << jobs;
            }
            EXPECT_EQ(got.back(), '\n') << c.name;
        }
    }
}

// ---- The program: exit statuses and messages ------------------------------

class DorvDecodeProgram : public ::testing::Test {
  protected:
    void SetUp() override {
        rec = tmp.file("rec.dvp");
        spill(rec, known_stream());
        // Confirms that the file holds the stream, so that later failures are not due to the
        // setup.
        ASSERT_EQ(slurp(rec), known_stream());
    }
    // Runs dorvdecode in the test's directory; stdout and stderr are kept.
    int exec(const std::string& args) {
        // Runs inside the directory so that the messages show the short names of the table. args
        // stands before the redirections and may bring its own "< file".
        const std::string cmd =
            "cd '" + dir + "' && '" DORVDECODE_EXE "' " + args + " >out.txt 2>err.txt";
        const int st = std::system(cmd.c_str());
        out = slurp_text(tmp.file("out.txt"));
        err = slurp_text(tmp.file("err.txt"));
        // -1 when the program was ended by a signal and so has no exit status.
        return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    }
    // Must stay above dir, which is initialised from it: members are set up in the order they are
    // declared.
    const TEMP_DIR tmp{"dorvdecode_test"};
    const std::string dir = tmp.dir.string();
    std::string rec, out, err;
};

TEST_F(DorvDecodeProgram, FailuresAreOneLineAndAStatus) {
    ASSERT_EQ(mkdir((dir + "/adir").c_str(), 0755), 0);
    struct Case {
        const char* args;
        int status;
        const char* first_line;
    } cases[] = {
        {"rec.dvp", 0, ""},
        {"missing.dvp", 1, "dorvdecode: missing.dvp: No such file or directory\n"},
        {"rec.dvp missing.dvp", 1, "dorvdecode: missing.dvp: No such file or directory\n"},
        {"rec.dvp adir", 1, "dorvdecode: adir: Is a directory\n"},
        {"-o rec.dvp rec.dvp", 1, "dorvdecode: rec.dvp: is also an input; not overwritten\n"},
        {"-o ./rec.dvp - < rec.dvp", 1,
         "dorvdecode: ./rec.dvp: is also an input; not overwritten\n"},
        {"-o /dev/full rec.dvp", 1, "dorvdecode: /dev/full: No space left on device\n"},
        {"-o nodir/x.txt rec.dvp", 1, "dorvdecode: nodir/x.txt: No such file or directory\n"},
        {"--format xml rec.dvp", 2, "dorvdecode: unknown format: xml\n"},
        {"--format csv rec.dvp", 2, "dorvdecode: --format csv needs --report ID\n"},
        {"--frobnicate", 2, "dorvdecode: unknown option: --frobnicate\n"},
        {"-j0 rec.dvp", 2, "dorvdecode: --jobs needs a number from 1 to 1024: 0\n"},
        {"--jobs=2x rec.dvp", 2, "dorvdecode: --jobs needs a number from 1 to 1024: 2x\n"},
        {"rec.dvp -j", 2, "dorvdecode: --jobs needs a number\n"},
    };
    // Kept to show after each case that the recording is unchanged, above all where -o names it.
    const std::string original = slurp_text(rec);
    for (const Case& c : cases) {
        EXPECT_EQ(exec(c.args), c.status) << c.args;
        // Only the first line is compared, as the usage text follows a wrong option. With nothing
        // on standard error find gives npos, which + 1 wraps to 0, and the text is empty.
        EXPECT_EQ(err.substr(0, err.find('\n') + 1), c.first_line) << c.args;
        // Failures of input or output print no usage text, so the first newline must be the last
        // character.
        if (c.status == 1) {
            EXPECT_EQ(err.find('\n'), err.size() - 1) << c.args << ": " << err;
        }
        // In "rec.dvp missing.dvp" the first file is good, yet nothing of it may be written.
        if (c.status != 0) {
            EXPECT_EQ(out, "") << c.args;
        }
        EXPECT_EQ(slurp_text(rec), original) << c.args;
    }
}

// Through the program: a cut-off compressed file is one line and status 1,
// with the output of what it gave and of the file after it; every job
// count gives the same output, and --stats ends with the throughput.
TEST_F(DorvDecodeProgram, CompressedInputsAndJobs) {
    const Bytes s = known_stream();
    write_gzip(dir + "/rec.dvp.gz", s.data(), s.size());
    write_zstd(dir + "/rec.dvp.zst", s.data(), s.size());
    std::string z = slurp_text(dir + "/rec.dvp.zst");
    // The frame ends in a checksum of 4 bytes, so cutting 6 also takes the end of the compressed
    // data.
    z.resize(z.size() - 6);
    write_bytes(dir + "/cut.zst", reinterpret_cast<const uint8_t*>(z.data()), z.size());
    // The recording read twice in a row is the reference for all the combinations below.
    ASSERT_EQ(exec("--format jsonl rec.dvp rec.dvp"), 0);
    const std::string twice = out;
    // The last two send compressed data through standard input, which has no name ending to go by.
    for (const char* args :
         {"-j1 --format jsonl rec.dvp.gz rec.dvp.zst", "-j3 --format jsonl rec.dvp.zst rec.dvp",
          "--format jsonl - rec.dvp.gz < rec.dvp", "--format jsonl - rec.dvp < rec.dvp.zst",
          "--format jsonl - rec.dvp < rec.dvp.gz"}) {
        EXPECT_EQ(exec(args), 0) << args << ": " << err;
        EXPECT_EQ(out, twice) << args;
    }
    EXPECT_EQ(exec("cut.zst rec.dvp"), 1);
    EXPECT_EQ(err.rfind("dorvdecode: cut.zst: zstd data ends early after byte ", 0), 0u) << err;
    // One newline, at the end: the damage is told once, without usage text.
    EXPECT_EQ(err.find('\n'), err.size() - 1) << err;
    EXPECT_NE(out.find("GPS week: 1190"), std::string::npos) << out; // rec.dvp's own
    EXPECT_EQ(exec("--stats -j2 rec.dvp rec.dvp.gz"), 0);
    // The newline in front makes this a row of its own; its figures depend on the machine, so only
    // the label and unit are checked.
    EXPECT_NE(out.find("\nthroughput             "), std::string::npos) << out;
    EXPECT_NE(out.find(" MB/s ("), std::string::npos) << out;
}

} // namespace
