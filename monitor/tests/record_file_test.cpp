#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>

#include "dorvdecode.h"
#include "link_test_util.h"
#include "record_file.h"
#include "sim_options.h"
#include "sim_wire.h"
#include "test_files.h"

namespace {

struct RECORDED {
    Pkt report;
    bool written;
};

// Each report is written as it arrived, whatever its ID and length; only
// what no DORV reader could frame back is left out.
TEST(RecordPacket, WritesEachReportWithTheDataItArrivedWith) {
    const Bytes long_6d(20, 0x10), short_6d = {0x04, 0x10, 0x03};
    const RECORDED reports[] = {
        {{0x6D, long_6d}, true},
        {{0x6D, short_6d}, true},        // no stale bytes of the report before
        {{0x41, Bytes(14, 0x41)}, true}, // longer than its layout: not cut
        {{0x99, {1, 2, 3}}, true},       // no handler
        {{0x8F, {0x99, 0x10}}, true},    // a subcode without a handler
        {{0x8F, {}}, true},
        {{0x1C, Bytes(256, 0x55)}, true},
        {{0x1C, Bytes(257, 0x55)}, false}, // longer than any DORV packet
        {{0x00, {0x05}}, false},           // no reader takes 0x00 as an ID
    };
    TEMP_DIR dir("record");
    RECORD_FILE rf;
    ASSERT_EQ(record_open(rf, dir.file("r.dvp")), 0) << rf.error;
    Bytes expected;
    for (const RECORDED& r : reports) {
        EXPECT_EQ(record_packet(rf, r.report.id, r.report.data.data(),
                                static_cast<uint32_t>(r.report.data.size())),
                  0);
        if (r.written) expected = cat({expected, frame(r.report.id, r.report.data)});
    }
    record_close(rf);
    EXPECT_EQ(slurp(dir.file("r.dvp")), expected);
}

TEST(RecordPacket, FailuresAreReported) {
    RECORD_FILE rf;
    const uint8_t data[] = {1};
    EXPECT_EQ(record_packet(rf, 0x41, data, 1), -1);
    EXPECT_FALSE(rf.error.empty());

    EXPECT_EQ(record_open(rf, "/nonexistent/dir/r.dvp"), -1);
    EXPECT_NE(rf.error.find("/nonexistent/dir/r.dvp"), std::string::npos) << rf.error;
    EXPECT_FALSE(record_is_open(rf));

    ASSERT_EQ(record_open(rf, "/dev/full"), 0) << rf.error;
    EXPECT_EQ(record_packet(rf, 0x41, data, 1), -1);
    EXPECT_NE(rf.error.find("No space"), std::string::npos) << rf.error;
    record_close(rf);
}

// Output of the simulated receiver for a while, with text and over-long
// packets between the reports and reports of wrong length among them.
Bytes receiver_output(int seconds) {
    SIM_OPTIONS opt;
    std::string error;
    EXPECT_TRUE(sim_parse_options(
        "start=2300:345000,all=1,faults=text+long+length+corrupt,rate=0.2", opt, error))
        << error;
    SIM_WIRE w;
    EXPECT_TRUE(sim_wire_init(w, opt, opt.start, error)) << error;
    Bytes out;
    uint8_t buf[4096];
    for (int64_t ms = 0; ms <= seconds * 1000LL; ms += 200) {
        size_t n;
        while ((n = sim_wire_read(w, buf, sizeof buf, ms * 1000000)) > 0)
            out.insert(out.end(), buf, buf + n);
    }
    return out;
}

// dorvdecode's packets, one JSON line each without its offset; text runs
// between packets left out.
std::vector<std::string> decoded_packets(const Bytes& stream) {
    std::FILE* f = std::tmpfile();
    static DECODER d;
    DECODE_OPTIONS opt;
    opt.format = DECODE_FORMAT::jsonl;
    decoder_init(d, opt, f);
    decoder_feed(d, stream.data(), stream.size());
    EXPECT_EQ(decoder_finish(d), 0);
    std::rewind(f);
    std::vector<std::string> packets;
    char line[65536];
    while (std::fgets(line, sizeof line, f)) {
        std::string s = line;
        if (s.find("\"id\":") == std::string::npos) continue;
        s.erase(0, s.find(','));
        packets.push_back(s);
    }
    std::fclose(f);
    return packets;
}

TEST(RecordFile, DorvdecodeReadsTheSameReportsFromIt) {
    const Bytes line = receiver_output(120);
    TEMP_DIR dir("record");
    RECORD_FILE rf;
    ASSERT_EQ(record_open(rf, dir.file("r.dvp")), 0) << rf.error;
    SCRIPTED_LINK s;
    for (size_t at = 0; at < line.size(); at += 192) // 200 ms of a 9600-baud line
        s.line->receive(Bytes(line.begin() + static_cast<long>(at),
                              line.begin() + static_cast<long>(std::min(at + 192, line.size()))));
    while (!s.line->rx.empty())
        poll_receive(*s.link, [&rf](const LINK_PACKET& p) {
            EXPECT_EQ(record_packet(rf, p.id, p.data, p.length), 0) << rf.error;
        });
    record_close(rf);

    const std::vector<std::string> from_line = decoded_packets(line);
    const std::vector<std::string> from_record = decoded_packets(slurp(dir.file("r.dvp")));
    ASSERT_GT(from_line.size(), 300u);
    EXPECT_EQ(from_record, from_line);
    for (const char* status : {"\"decoded\"", "\"bad_length\""})
        EXPECT_TRUE(std::any_of(
            from_record.begin(), from_record.end(),
            [status](const std::string& p) { return p.find(status) != std::string::npos; }))
            << "no packet " << status;
}

} // namespace
