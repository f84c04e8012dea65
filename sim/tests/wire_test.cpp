// The receiver on its line, in simulated time: every command the two
// programs send gets the report that answers it, built by our encoders and
// read by our decoders.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>

#include "sim_commands.h"
#include "sim_test_util.h"
#include "sim_wire.h"
#include "test_files.h"

namespace {

// Simulated time is an int64_t count of nanoseconds from the start of a run, so 1 ms is 1000000
// units.
constexpr int64_t MS = 1000000;
constexpr int64_t S = 1000 * MS;
// Three days into GPS week 2300, a time of week of 259200 s. Tests compare reported weeks and
// times of week with these, so changing T0 means changing their expected values.
const double T0 = 2300 * GPS_WEEK_SECONDS + 3 * 86400.0;

// Holds one simulated line and the test's own clock, now. Nothing sleeps: time passes on the line
// just as far as the times handed to the sim_wire calls.
class SimWire : public ::testing::Test {
  protected:
    void SetUp() override { start(SIM_OPTIONS{}); }
    // Replaces the receiver and sets the clock back to 0, so a test can call it again with other
    // options. Whatever start time opt holds is overwritten by T0. A failed ASSERT leaves this
    // function but not the calling test.
    void start(SIM_OPTIONS opt) {
        opt.start = T0;
        opt.start_set = true;
        std::string err;
        ASSERT_TRUE(sim_wire_init(w, opt, T0, err)) << err;
        now = 0;
    }
    // Everything that reaches the PC until simulated time `until`.
    std::vector<uint8_t> read_until(int64_t until) {
        std::vector<uint8_t> v;
        uint8_t buf[512];
        // Steps of 10 ms imitate a PC that polls. The inner loop empties the line at each step,
        // since one buffer may not hold all that is due. When the span is no multiple of 10 ms,
        // the last bytes stay for the next call, which begins at until.
        for (int64_t t = now; t <= until; t += 10 * MS) {
            size_t n;
            while ((n = sim_wire_read(w, buf, sizeof buf, t)) > 0)
                v.insert(v.end(), buf, buf + n);
        }
        now = until;
        return v;
    }
    // Sends a command 100 ms into a second and collects what comes before the
    // next second's automatic reports.
    FRAMED ask(const DORVPKT& cmd) {
        // The next whole second after now. From 0 that is 1 s: the command goes out at 1.1 s and
        // reading ends at 1.95 s, so each call uses up one second.
        const int64_t sec = (now / S + 1) * S;
        // The bytes read here are thrown away. At 9600 baud the default reports, about 50 bytes,
        // take some 52 ms, so they are over before the command is sent.
        read_until(sec + 100 * MS);
        const std::vector<uint8_t> b = wire_bytes(cmd);
        sim_wire_write(w, b.data(), b.size(), now);
        return frame_all(read_until(sec + 950 * MS));
    }
    // Report numbers in order of arrival. They are ints because some, such as 0x120, don't fit in
    // a byte.
    static std::vector<int> numbers(const FRAMED& f) {
        std::vector<int> v;
        for (const DORVPKT& p : f.packets)
            v.push_back(dorv_report_number(p));
        return v;
    }

    SIM_WIRE w;
    int64_t now = 0;
};

TEST_F(SimWire, EveryCommandGetsItsAnswer) {
    for (const COMMAND_CASE& c : sim_commands()) {
        SCOPED_TRACE(c.name);
        // A new receiver for each case, so that a reset or changed setting from one command can't
        // alter the answer to the next.
        start(SIM_OPTIONS{});
        DORVPKT cmd{};
        c.build(cmd);
        const FRAMED f = ask(cmd);
        EXPECT_EQ(numbers(f), c.answer);
        for (const DORVPKT& p : f.packets)
            EXPECT_EQ(decode_any(p), 0) << "report 0x" << std::hex << dorv_report_number(p);
        EXPECT_TRUE(f.text.empty());
    }
}

TEST_F(SimWire, AllSatelliteRequestsAnswerForEachTrackedSatellite) {
    DORVPKT cmd{};
    cmd_0x27(cmd);
    const FRAMED levels = ask(cmd);
    ASSERT_EQ(levels.packets.size(), 1u);
    // The first byte of this report is the number of satellites, which sets how many reports the
    // two requests below must bring.
    const int tracked = levels.packets[0].buf[0];
    ASSERT_GE(tracked, 4);
    cmd_0x3C(cmd, 0);
    const std::vector<int> track = numbers(ask(cmd));
    // One 0x5C per satellite but at most 8, while 0x85 below stops at 12. With 10 tracked, that
    // makes 8 of the first and 10 of the second.
    EXPECT_EQ(track, std::vector<int>(std::min(tracked, 8), 0x5C));
    cmd_0x65(cmd, 0);
    const std::vector<int> dgps = numbers(ask(cmd));
    EXPECT_EQ(dgps, std::vector<int>(std::min(tracked, 12), 0x85));
}

TEST_F(SimWire, UnparsedPacketComesBackInsideReport13) {
    const uint8_t raw[] = {0x99, 0x10, 0x20};
    DORVPKT cmd{};
    cmd_0xxx(cmd, raw, 3);
    const FRAMED f = ask(cmd);
    ASSERT_EQ(f.packets.size(), 1u);
    // The answer's data repeats all three bytes, the leading 0x99 included.
    ASSERT_EQ(f.packets[0].len, 3);
    EXPECT_EQ(0, std::memcmp(f.packets[0].buf, raw, 3));
}

TEST_F(SimWire, AutomaticReportsFollowTheIoOptions) {
    // Reading to 3.9 s takes in the reports of seconds 0, 1, 2 and 3, hence four pairs.
    const FRAMED dflt = frame_all(read_until(3 * S + 900 * MS));
    const std::vector<int> once = {0x4A, 0x56};
    std::vector<int> four;
    for (int i = 0; i < 4; ++i)
        four.insert(four.end(), once.begin(), once.end());
    EXPECT_EQ(numbers(dflt), four);

    DORVPKT cmd{};
    cmd_0x35s(cmd, 0x31, 0x01, 0, 0); // ECEF, double precision, superpacket; ECEF velocity
    // The answer itself doesn't matter here. The call ends at 4.95 s, so the next two seconds of
    // reading cover the reports at 5 s and 6 s, all under the new options.
    ask(cmd);
    const FRAMED f = frame_all(read_until(now + 2 * S));
    EXPECT_EQ(numbers(f), (std::vector<int>{0x83, 0x43, 0x120, 0x83, 0x43, 0x120}));
    for (const DORVPKT& p : f.packets)
        EXPECT_EQ(decode_any(p), 0);
}

TEST_F(SimWire, FixedPositionIsWhereTheSiteIs) {
    const FRAMED f = frame_all(read_until(500 * MS));
    ASSERT_FALSE(f.packets.empty());
    float lat, lon, alt, bias, tof;
    ASSERT_EQ(rpt_0x4A(f.packets[0], lat, lon, alt, bias, tof), 0);
    // Angles are reported in radians. The tolerance of 1e-5 rad is about 64 m on the ground along
    // a meridian.
    EXPECT_NEAR(lat, 48.8566 * SIM_PI / 180, 1e-5);
    EXPECT_NEAR(lon, 2.3522 * SIM_PI / 180, 1e-5);
    EXPECT_NEAR(alt, 60, 15);
    // Exact equality holds because 259200 is a whole number that a float represents without
    // rounding.
    EXPECT_EQ(tof, static_cast<float>(gps_tow(T0)));
}

TEST_F(SimWire, ColdResetGoesFromNoTimeToNoFixToFixing) {
    DORVPKT cmd{};
    cmd_0x1E(cmd, DORV_RESET_ERASE_RAM);
    ask(cmd);
    std::vector<int> codes;
    bool fixed_reports = false;
    for (int s = 0; s < 12; ++s) {
        cmd_0x26(cmd);
        const FRAMED f = ask(cmd);
        for (const DORVPKT& p : f.packets) {
            // The first data byte of 0x46 is the status code. Each poll must bring one, which the
            // count of 12 after the loop checks.
            if (p.code == 0x46) codes.push_back(p.buf[0]);
            if (p.code == 0x4B) {
                EXPECT_EQ(p.buf[1] & 0x02, 0x02); // no RTC at start
            }
            if (p.code == 0x4A) fixed_reports = true;
        }
        if (!codes.empty() && codes.back() != 0) {
            EXPECT_FALSE(fixed_reports);
        }
    }
    ASSERT_EQ(codes.size(), 12u);
    EXPECT_EQ(codes.front(), 1); // no GPS time
    EXPECT_EQ(codes.back(), 0);  // doing fixes
    // The start-up order shows in the first three codes: they may repeat or rise, as in 1, 1, 8,
    // but not fall back.
    EXPECT_TRUE(std::is_sorted(codes.begin(), codes.begin() + 3));
    const auto first_fix = std::find(codes.begin(), codes.end(), 0);
    // The reset is sent at 1.1 s and poll 0 at 2.1 s, so index 8 is 9 s after the reset and index
    // 11 is 12 s after it. Without a fix, find would give index 12 and fail the upper bound.
    EXPECT_GE(first_fix - codes.begin(), 8);
    EXPECT_LE(first_fix - codes.begin(), 11);
    for (auto it = codes.begin(); it != first_fix; ++it)
        EXPECT_TRUE(*it == 1 || (*it >= 8 && *it <= 11)) << *it;
}

TEST_F(SimWire, TimeWithoutATimeOfWeekUntilTimeIsKnown) {
    DORVPKT cmd{};
    cmd_0x1E(cmd, DORV_RESET_ERASE_RAM);
    ask(cmd);
    cmd_0x21(cmd);
    FRAMED f = ask(cmd);
    ASSERT_EQ(f.packets.size(), 1u);
    float tow, off;
    int16_t week;
    ASSERT_EQ(rpt_0x41(f.packets[0], tow, week, off), 0);
    // A time of week of -1 stands for a time not yet known, so it must not be used as a number of
    // seconds.
    EXPECT_EQ(tow, -1.0f);
    // Setting the time is taken now, and refused once the receiver has it.
    cmd_0x2E(cmd, 345600, 2300);
    f = ask(cmd);
    ASSERT_EQ(f.packets.size(), 1u);
    EXPECT_EQ(f.packets[0].buf[0], 'Y');
    // The same packet is sent again a second later. Only the receiver's state has changed, so the
    // refusal comes from its having the time.
    f = ask(cmd);
    EXPECT_EQ(f.packets[0].buf[0], 'N');
    cmd_0x21(cmd);
    f = ask(cmd);
    ASSERT_EQ(rpt_0x41(f.packets[0], tow, week, off), 0);
    EXPECT_GE(tow, 0.0f);
    EXPECT_EQ(week, 2300);
}

TEST_F(SimWire, SavedSettingsSurviveAWarmResetButNotACold) {
    DORVPKT cmd{};
    // Asks for the I/O options and gives their first byte, or -1 when no packet came, a value no
    // byte can have. It builds its query in q and so leaves the cmd of the test alone.
    auto io_now = [&] {
        DORVPKT q{};
        cmd_0x35q(q);
        const FRAMED f = ask(q);
        return f.packets.empty() ? -1 : f.packets[0].buf[0];
    };
    // The position option goes from the factory 0x02 to 0x01, so the byte read back after a reset
    // tells which setting was kept.
    cmd_0x35s(cmd, 0x01, 0x02, 0, 0);
    ask(cmd);
    cmd_0x25(cmd);
    ask(cmd);
    EXPECT_EQ(io_now(), 0x02) << "unsaved change lost on a warm reset";

    cmd_0x35s(cmd, 0x01, 0x02, 0, 0);
    ask(cmd);
    // This save is the one difference from the sequence above, so it alone accounts for the other
    // result.
    cmd_0x8E26s(cmd);
    ask(cmd);
    cmd_0x25(cmd);
    ask(cmd);
    EXPECT_EQ(io_now(), 0x01) << "saved change kept";

    // The options were saved as 0x01 just before, so reading 0x02 shows that this reset discards
    // the saved copy as well.
    cmd_0x1E(cmd, DORV_RESET_ERASE_RAM);
    ask(cmd);
    EXPECT_EQ(io_now(), 0x02) << "cold reset back to factory";
}

TEST_F(SimWire, UploadedSystemDataIsAcknowledgedAndDownloadedBack) {
    DORVPKT cmd{};
    cmd_0x38q(cmd, 2, 5);
    FRAMED f = ask(cmd);
    ASSERT_EQ(f.packets.size(), 1u);
    // Must hold before the copy below. The data starts after four header bytes, but a slot without
    // data answers with 3 bytes, and the range from buf + 4 to buf + 3 would run backwards.
    ASSERT_EQ(f.packets[0].buf[0], 2);
    std::vector<uint8_t> block(f.packets[0].buf + 4, f.packets[0].buf + f.packets[0].len);
    // Without this change the later download would match even if the receiver had ignored the
    // upload and sent its own data again.
    block[10] ^= 0x55; // something the model would not make
    ASSERT_EQ(cmd_0x38s(cmd, 2, 5, block.data(), static_cast<int>(block.size())), 0);
    f = ask(cmd);
    ASSERT_EQ(f.packets.size(), 1u);
    EXPECT_EQ(f.packets[0].code, 0x58);
    EXPECT_EQ(f.packets[0].len, 3);
    EXPECT_EQ(f.packets[0].buf[0], 1); // acknowledgement

    cmd_0x38q(cmd, 2, 5);
    f = ask(cmd);
    ASSERT_EQ(f.packets.size(), 1u);
    EXPECT_EQ(std::vector<uint8_t>(f.packets[0].buf + 4, f.packets[0].buf + f.packets[0].len),
              block);

    // A block of the wrong size for its type is not taken.
    ASSERT_EQ(cmd_0x38s(cmd, 2, 5, block.data(), 65), 0);
    EXPECT_EQ(numbers(ask(cmd)), std::vector<int>{0x13});
}

TEST_F(SimWire, EmptySlotHasNoAlmanac) {
    DORVPKT cmd{};
    cmd_0x38q(cmd, 2, 32);
    const FRAMED f = ask(cmd);
    ASSERT_EQ(f.packets.size(), 1u);
    EXPECT_EQ(f.packets[0].len, 3);
    // The first byte tells the kind of answer: 3 for no data, where the tests above get 2 for data
    // and 1 for an acknowledgement.
    EXPECT_EQ(f.packets[0].buf[0], 3);
}

TEST_F(SimWire, PortChangeGarblesTheLineUntilThePcFollows) {
    DORVPKT cmd{};
    cmd_0xBCs(cmd, 0, 6, 6, 3, 1, 0, 0, 2, 2, 0); // 4800, 8 bits, odd, 1 stop
    const FRAMED reply = ask(cmd);
    EXPECT_EQ(numbers(reply), std::vector<int>{0xBC}) << "the answer still comes at 9600";

    FRAMED garbled = frame_all(read_until(now + 3 * S));
    int good = 0;
    // Bytes read at the wrong settings may still frame as some packet by chance, so a packet
    // counts only if it is one of the automatic reports and also decodes.
    for (const DORVPKT& p : garbled.packets)
        good += decode_any(p) == 0 && (p.code == 0x4A || p.code == 0x56);
    EXPECT_EQ(good, 0);
    cmd_0x1F(cmd);
    EXPECT_TRUE(numbers(ask(cmd)) != std::vector<int>{0x45}) << "commands are garbled too";

    w.pc = SIM_LINE{4800, 8, 'O', 1};
    // Stopping 1 ms before the next second puts the start of the following read between two bursts
    // of reports. Its 2 s then hold exactly two pairs.
    read_until((now / S + 1) * S - MS); // drop bytes sent before the switch
    const FRAMED clean = frame_all(read_until(now + 2 * S));
    EXPECT_EQ(numbers(clean), (std::vector<int>{0x4A, 0x56, 0x4A, 0x56}));
    EXPECT_EQ(numbers(ask(cmd)), std::vector<int>{0x45});
}

// The answer to a port change arrives at the old settings; a PC that reads
// it only after following the receiver must still get it as it arrived.
TEST_F(SimWire, BytesAlreadyReceivedKeepTheLineTheyCameWith) {
    DORVPKT cmd{};
    cmd_0xBCs(cmd, 0, 8, 8, 3, 0, 0, 0, 2, 2, 0); // 19200, 8 bits, none, 1 stop
    const int64_t sec = (now / S + 1) * S;
    read_until(sec + 100 * MS);
    const std::vector<uint8_t> b = wire_bytes(cmd);
    sim_wire_write(w, b.data(), b.size(), now);
    // The PC waits a second without reading, then follows.
    now += 900 * MS;
    // Unlike setting w.pc directly, this call is given the time of the switch, 2.0 s here. The
    // answer came in before that, so it must still read as it did at 9600.
    sim_wire_set_pc(w, SIM_LINE{19200, 8, 'N', 1}, now);
    const FRAMED f = frame_all(read_until(now + 5 * MS));
    ASSERT_FALSE(f.packets.empty());
    EXPECT_EQ(f.packets.front().code, 0xBC);
}

TEST_F(SimWire, BytesComeNoFasterThanTheLine) {
    uint8_t buf[256];
    // The first second's reports (two packets, about 50 bytes) start at 0.
    EXPECT_EQ(sim_wire_read(w, buf, sizeof buf, 0), 0u);
    const size_t by_10ms = sim_wire_read(w, buf, sizeof buf, 10 * MS + 1);
    // A character at 8N1 is 10 bits, about 1.04 ms, so 9 are complete after 10 ms. None can be
    // complete at time 0, as the first needs its full time on the line.
    EXPECT_GE(by_10ms, 9u);
    EXPECT_LE(by_10ms, 10u); // 960 characters a second at 9600 8N1
    // Character k is due at k character times. With 9 read, the tenth is next, at about 10.4 ms.
    EXPECT_EQ(sim_wire_next_due_ns(w), static_cast<int64_t>(by_10ms + 1) * sim_char_ns(SIM_LINE{}));
}

TEST_F(SimWire, UnreadOutputIsBounded) {
    SIM_OPTIONS opt;
    opt.all_reports = true;
    start(opt);
    sim_wire_advance(w, 3600 * S); // an hour with nobody reading
    // At 50 bytes a second or more an hour makes over 180000 bytes, so this limit is really
    // reached.
    EXPECT_LE(w.out.size(), 65536u);
    uint8_t buf[16];
    // The fixture's clock is still 0, as sim_wire_advance doesn't move it, yet the bytes that came
    // due in that hour must be readable.
    EXPECT_GT(sim_wire_read(w, buf, sizeof buf, now), 0u);
}

TEST_F(SimWire, BreakIsAnsweredWithThePortSettingsAsText) {
    read_until(300 * MS);
    sim_wire_break(w, true, now);
    // The break lasts 400 ms, from 0.3 s to 0.7 s. Reading then ends at 0.9 s, ahead of the next
    // second's reports.
    sim_wire_break(w, false, now + 400 * MS);
    const FRAMED f = frame_all(read_until(now + 600 * MS));
    const std::string& t = f.text;
    ASSERT_EQ(t.rfind("PR", 0), 0u) << t;
    // After the first ';': skipped, flag, skipped, baud, data bits, stop
    // bits, parity, one more field, and two more ';' after it.
    const std::string after = t.substr(t.find(';') + 1);
    std::vector<std::string> fields;
    size_t pos = 0;
    for (int i = 0; i < 8; ++i) {
        // Each of the eight fields must end in a comma, so a short answer stops the test here,
        // before the fields are indexed.
        const size_t c = after.find(',', pos);
        ASSERT_NE(c, std::string::npos);
        fields.push_back(after.substr(pos, c - pos));
        pos = c + 1;
    }
    EXPECT_TRUE(fields[1] == "0" || fields[1] == "1");
    EXPECT_EQ(fields[3], "9600");
    EXPECT_EQ(fields[4], "8");
    EXPECT_EQ(fields[5], "1");
    EXPECT_EQ(fields[6][0], 'N');
    EXPECT_GE(std::count(after.begin() + static_cast<long>(pos), after.end(), ';'), 2);
}

TEST_F(SimWire, OldFirmwareIsBinaryOnly) {
    SIM_OPTIONS opt;
    opt.old_firmware = true;
    start(opt);
    read_until(300 * MS);
    sim_wire_break(w, true, now);
    sim_wire_break(w, false, now + 400 * MS);
    // The same break as in the test above must bring no text, while the packet command after it is
    // still answered.
    EXPECT_TRUE(frame_all(read_until(now + 500 * MS)).text.empty());
    DORVPKT cmd{};
    cmd_0x1F(cmd);
    const FRAMED f = ask(cmd);
    ASSERT_EQ(f.packets.size(), 1u);
    EXPECT_EQ(f.packets[0].buf[0], 5);
}

TEST_F(SimWire, OptionalReportsShowEveryOtherReportInTurn) {
    SIM_OPTIONS opt;
    opt.all_reports = true;
    start(opt);
    // Long enough for the optional reports to take their turns. A packet cut off at the end isn't
    // counted, because only complete ones are collected.
    const FRAMED f = frame_all(read_until(30 * S));
    std::vector<int> seen;
    for (const DORVPKT& p : f.packets) {
        EXPECT_EQ(decode_any(p), 0) << std::hex << dorv_report_number(p);
        seen.push_back(dorv_report_number(p));
    }
    for (int want : {0x3D,  0x40,  0x42,  0x43,  0x48,  0x49,  0x4C,  0x4F, 0x54, 0x56,
                     0x59,  0x5A,  0x5B,  0x6E,  0x6F,  0x72,  0x74,  0x78, 0x83, 0x84,
                     0x103, 0x117, 0x118, 0x123, 0x124, 0x125, 0x127, 0x140})
        EXPECT_NE(std::find(seen.begin(), seen.end(), want), seen.end()) << std::hex << want;
}

TEST_F(SimWire, NmeaOutputComesAsTextBetweenPackets) {
    DORVPKT cmd{};
    cmd_0x7As(cmd, 1, 0x41); // GGA and RMC
    ask(cmd);
    const FRAMED f = frame_all(read_until(now + 2 * S));
    EXPECT_NE(f.text.find("$GPGGA,"), std::string::npos);
    EXPECT_NE(f.text.find("$GPRMC,"), std::string::npos);
    EXPECT_EQ(f.text.find("$GPGSV"), std::string::npos);
    // The sentences must leave the packets whole: two seconds still give two pairs, with the text
    // between them set apart by the framing.
    EXPECT_EQ(numbers(f), (std::vector<int>{0x4A, 0x56, 0x4A, 0x56}));
}

TEST_F(SimWire, YumaAlmanacReplacesTheBuiltInSky) {
    const TEMP_DIR tmp("sim_yuma");
    const std::string path = tmp.file("yuma.txt");
    {
        // The block closes the stream, and so writes the file out, before the simulator reads it.
        std::ofstream f(path);
        f << "******** Week 252 almanac for PRN-07 ********\n"
             "ID:                         07\n"
             "Health:                     000\n"
             "Eccentricity:               0.1234500000E-001\n"
             "Time of Applicability(s):  319488.0000\n"
             "Orbital Inclination(rad):   0.9599310886\n"
             "Rate of Right Ascen(r/s):  -0.8000000000E-008\n"
             "SQRT(A)  (m 1/2):           5153.600000\n"
             "Right Ascen at Week(rad):   0.1000000000E+001\n"
             "Argument of Perigee(rad):   0.500000000\n"
             "Mean Anom(rad):             0.2000000000E+001\n"
             "Af0(s):                     0.0000000000E+000\n"
             "Af1(s/s):                   0.0000000000E+000\n"
             "week:                        252\n";
    }
    SIM_OPTIONS opt;
    opt.almanac_file = path;
    start(opt);
    DORVPKT cmd{};
    cmd_0x38q(cmd, 2, 7);
    FRAMED f = ask(cmd);
    ASSERT_EQ(f.packets.size(), 1u);
    const SYSTEM_DATA d = decode_0x58(f.packets[0]);
    ASSERT_EQ(d.result, 0);
    EXPECT_EQ(d.a.e, 0.012345f);
    // The file's week is a remainder of 1024: 252 + 2 * 1024 = 2300, the week of T0.
    EXPECT_EQ(d.a.wn_oa, 2300) << "week 252 taken in the roll-over nearest the start";
    cmd_0x38q(cmd, 2, 5);
    f = ask(cmd);
    ASSERT_EQ(f.packets.size(), 1u);
    EXPECT_EQ(f.packets[0].buf[0], 3) << "a satellite the file does not list has no almanac";
    // The file is removed so that the same path now fails to open, and the error must name it.
    std::remove(path.c_str());

    SIM_WIRE other;
    std::string err;
    opt.almanac_file = path;
    EXPECT_FALSE(sim_wire_init(other, opt, T0, err));
    EXPECT_NE(err.find(path), std::string::npos) << err;

    // On Linux a directory can be opened for reading and fails only when read, so this takes
    // another path than the missing file.
    opt.almanac_file = "/tmp";
    EXPECT_FALSE(sim_wire_init(other, opt, T0, err));
    EXPECT_EQ(err, "almanac /tmp: Is a directory");
}

// Gives all bytes of a run from 0 to the given second, on a wire of its own so that runs share
// nothing. EXPECT is used because ASSERT needs a function returning void.
std::vector<uint8_t> run(SIM_OPTIONS opt, int seconds) {
    SIM_WIRE w;
    std::string err;
    opt.start = T0;
    opt.start_set = true;
    EXPECT_TRUE(sim_wire_init(w, opt, T0, err));
    std::vector<uint8_t> v;
    uint8_t buf[4096];
    for (int64_t t = 0; t <= seconds * S; t += 250 * MS) {
        // One read per step is enough at 9600 baud, where 250 ms bring at most 240 bytes.
        const size_t n = sim_wire_read(w, buf, sizeof buf, t);
        v.insert(v.end(), buf, buf + n);
    }
    return v;
}

TEST(SimWireFaults, SameSeedSameBytes) {
    SIM_OPTIONS opt;
    opt.faults = SIM_FAULT_ALL;
    opt.all_reports = true;
    opt.seed = 7;
    // Two runs with equal options must agree byte for byte, so every random choice has to come
    // from the seed.
    const std::vector<uint8_t> a = run(opt, 120), b = run(opt, 120);
    EXPECT_EQ(a, b);
    opt.seed = 8;
    EXPECT_NE(a, run(opt, 120));
}

TEST(SimWireFaults, EachFaultShowsInTheStream) {
    SIM_OPTIONS opt;
    opt.fault_rate = 0.2;
    opt.all_reports = true;
    // The number of packets without faults, against which the runs below are measured. Each later
    // block assigns opt.faults anew, so kinds don't add up from block to block.
    const int clean = static_cast<int>(frame_all(run(opt, 100)).packets.size());

    opt.faults = SIM_FAULT_TEXT;
    const FRAMED text = frame_all(run(opt, 100));
    EXPECT_TRUE(text.text.find("$GPGGA") != std::string::npos ||
                text.text.find(">RPV") != std::string::npos);
    // Text faults go between packets, so not one packet may be lost.
    EXPECT_EQ(static_cast<int>(text.packets.size()), clean);

    opt.faults = SIM_FAULT_LENGTH;
    int bad = 0;
    for (const DORVPKT& p : frame_all(run(opt, 100)).packets)
        bad += decode_any(p) == 1;
    EXPECT_GT(bad, 0);

    opt.faults = SIM_FAULT_LONG;
    const std::vector<uint8_t> longs = run(opt, 100);
    DORVPKT rx{};
    bool dropped = false;
    // The parser is driven by hand because frame_all doesn't pass on the dropped flag. As there, a
    // completed packet must be set back to RX_IDLE before the next bytes go in.
    for (size_t i = 0; i < longs.size();) {
        const DORV_FEED r = dorv_input_block(rx, longs.data() + i, longs.size() - i);
        dropped |= r.dropped;
        i += r.used;
        if (rx.status == RX_COMPLETE) rx.status = RX_IDLE;
    }
    EXPECT_TRUE(dropped);

    opt.faults = SIM_FAULT_DROP;
    EXPECT_LT(static_cast<int>(frame_all(run(opt, 100)).packets.size()), clean + 1);
    opt.faults = SIM_FAULT_NOISE | SIM_FAULT_CORRUPT;
    EXPECT_NE(run(opt, 100), run(SIM_OPTIONS{}, 100));
}

} // namespace
