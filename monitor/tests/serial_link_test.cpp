/*
 * Drives the serial link from both ends: bytes queued in a device come out of poll_receive as
 * packets, and packets sent through the link are compared with the bytes the device was given.
 * Other tests cover opening, probing, moving both ends to a new rate, and losing a device and
 * getting it back. With SCRIPTED_LINK each receive() call stands for one read, unless it is longer
 * than the link's buffer. Events are seen through callbacks set on the link, and the last test
 * uses a real pty, a TCP connection and a replay file.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <random>

#include "link_test_util.h"
#include "pty_pair.h"
#include "tcp_listener.h"
#include "test_files.h"

namespace {

// The byte comes first and the count second, the reverse of the Bytes constructor.
Bytes run(uint8_t b, size_t n) {
    return Bytes(n, b);
}

// Packets framed from the stream in one tick.
std::vector<Pkt> framed(const Bytes& stream) {
    SCRIPTED_LINK s;
    s.line->receive(stream);
    return s.poll_all();
}

struct FRAMING_CASE {
    const char* name;
    Bytes stream;
    std::vector<Pkt> expected;
};

// The limit is 511 data bytes counted after unstuffing, so 1022 DLEs on the wire still make a
// complete packet. A 0x03 ends a packet only after an undoubled DLE; alone it is data, as in the
// packet 0x45.
TEST(FeedByte, EdgeCases) {
    const Bytes filler511 = run(0x20, 511);
    const Bytes dles511 = run(DLE, 511);
    const FRAMING_CASE cases[] = {
        {"doubled DLE is one data byte",
         {0x10, 0x41, 0x10, 0x10, 0x05, 0x10, 0x03},
         {{0x41, {0x10, 0x05}}}},
        {"no data", {0x10, 0x1F, 0x10, 0x03}, {{0x1F, {}}}},
        {"DLE + ID inside a packet drops it and starts anew",
         {0x10, 0x41, 0x01, 0x02, 0x10, 0x45, 0x03, 0x10, 0x03},
         {{0x45, {0x03}}}},
        {"DLE + 0x00 starts a packet as well", {0x10, 0x00, 0x05, 0x10, 0x03}, {{0x00, {0x05}}}},
        {"DLE ETX with no packet open", {0x10, 0x03, 0x10, 0x10, 0x10, 0x03}, {}},
        {"bytes before the first DLE + ID are dropped",
         {0x41, 0x42, 0x10, 0x10, 0x43, 0x10, 0x41, 0x01, 0x10, 0x03},
         {{0x41, {0x01}}}},
        {"a run after a packet ending in DLE ETX is not a packet",
         {0x10, 0x41, 0x01, 0x10, 0x03, 0x55, 0x66, 0x10, 0x03, 0x10, 0x42, 0x10, 0x03},
         {{0x41, {0x01}}, {0x42, {}}}},
        {"longer than a DORV packet",
         cat({{0x10, 0x8F}, run(0x20, 300), {0x10, 0x03}}),
         {{0x8F, run(0x20, 300)}}},
        {"511 data bytes complete",
         cat({{0x10, 0x41}, filler511, {0x10, 0x03}}),
         {{0x41, filler511}}},
        {"511 doubled DLEs complete",
         cat({{0x10, 0x41}, run(DLE, 1022), {0x10, 0x03}}),
         {{0x41, dles511}}},
        {"at 512 the packet is dropped, and what follows up to the next DLE + ID",
         cat({{0x10, 0x41},
              run(0x20, 512),
              {0x10, 0x03, 0x30, 0x10, 0x03},
              {0x10, 0x42, 0x07, 0x10, 0x03}}),
         {{0x42, {0x07}}}},
        {"a dropped packet does not hide a DLE + ID right after it",
         cat({{0x10, 0x41}, run(0x20, 512), {0x10, 0x42, 0x10, 0x03}}),
         {{0x42, {}}}},
    };
    for (const FRAMING_CASE& c : cases)
        EXPECT_EQ(framed(c.stream), c.expected) << c.name;
}

// Reports, text, noise, a stray DLE ETX run and an over-long packet.
Bytes mixed_stream() {
    // The fixed seed keeps the stream the same from run to run, so a failing cut can be repeated.
    // At least a quarter of the noise is expected to be DLE, which gives many false packet starts
    // and ends.
    std::mt19937 rng(7);
    Bytes noise(200);
    for (uint8_t& b : noise)
        b = rng() % 4 == 0 ? DLE : static_cast<uint8_t>(rng());
    Bytes data(40);
    // The data includes both framing bytes: i = 0 gives 0x10, and i = 37 gives 259, which is cut
    // to 0x03.
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<uint8_t>(i * 7) | (i % 5 == 0 ? 0x10 : 0);
    return cat({text_bytes("$GPGGA,123519,4807.038,N*47\r\n"),
                frame(0x4A, data),
                frame(0x8F, {0x20, 0x10, 0x10, 0x03}),
                noise,
                frame(0x56, Bytes(20, 0x10)),
                {0x11, 0x22, 0x10, 0x03},
                cat({{0x10, 0x8F}, run(0x41, 700), {0x10, 0x03}}),
                frame(0x6D, {0x04, 0x10, 0x20}),
                text_bytes("PR0;PORT,0,DORV;READY;"),
                frame(0x41, Bytes(10, 0x03)),
                frame(0x13, {})});
}

// The framing state has to survive from one tick to the next, as a cut can fall between a DLE and
// its ID, inside a doubled DLE or just before the closing ETX. The cuts at 0 and at the full size
// leave one of the two parts empty.
TEST(PollReceive, AStreamCutAnywhereAcrossTicksGivesTheSamePackets) {
    const Bytes stream = mixed_stream();
    const std::vector<Pkt> whole = framed(stream);
    // Without this the comparisons below would also pass if no packet were framed at all.
    ASSERT_GE(whole.size(), 5u);
    for (size_t cut = 0; cut <= stream.size(); ++cut) {
        SCRIPTED_LINK s;
        s.line->receive(Bytes(stream.begin(), stream.begin() + static_cast<long>(cut)));
        s.line->receive(Bytes(stream.begin() + static_cast<long>(cut), stream.end()));
        ASSERT_EQ(s.poll_all(), whole) << "cut at " << cut;
    }
    // Here each byte is a read of its own, so every DLE is split from the byte after it.
    SCRIPTED_LINK bytewise;
    for (uint8_t b : stream)
        bytewise.line->receive(Bytes{b});
    EXPECT_EQ(bytewise.poll_all(), whole);
}

TEST(PollReceive, TakesAtMostOneBufferPerTick) {
    Bytes stream;
    std::vector<Pkt> expected;
    // The frames carry 0 to 59 data bytes, so the end of a buffer can fall inside a packet. Frame
    // 16 holds sixteen 0x10 bytes, which are doubled on the wire.
    for (int i = 0; stream.size() < 3 * LINK_RX_BUF; ++i) {
        const Bytes data(static_cast<size_t>(i % 60), static_cast<uint8_t>(i));
        stream = cat({stream, frame(0x5C, data)});
        expected.push_back({0x5C, data});
    }
    SCRIPTED_LINK s;
    s.line->receive(stream);
    std::vector<Pkt> got;
    int ticks = 0;
    while (!s.line->rx.empty()) {
        poll_receive(*s.link, collect(got));
        ++ticks;
    }
    // Rounded up, since the last tick may take less than a full buffer: one byte more than three
    // buffers makes four ticks.
    EXPECT_EQ(ticks, int((stream.size() + LINK_RX_BUF - 1) / LINK_RX_BUF));
    EXPECT_EQ(got, expected);
}

// The length counts the ID, which is the first byte of cmd. Here the ID is itself 0x10, so the
// frame opens with three of them: the DLE that starts the packet and the doubled ID. The 0x03 in
// the data goes out single.
TEST(SendPacket, FramesWithTheIdStuffedLikeTheData) {
    SCRIPTED_LINK s;
    int lit = 0;
    s.link->events.tx_activity = [&lit] { ++lit; };
    const uint8_t cmd[] = {0x10, 0x01, 0x10, 0x03};
    send_packet(*s.link, 4, cmd);
    EXPECT_EQ(s.line->written, (Bytes{0x10, 0x10, 0x10, 0x01, 0x10, 0x10, 0x03, 0x10, 0x03}));
    EXPECT_EQ(lit, 1);

    DORVPKT pkt{};
    cmd_0x3C(pkt, 0);
    s.line->written.clear();
    send_packet(*s.link, pkt);
    EXPECT_EQ(s.line->written, (Bytes{0x10, 0x3C, 0x00, 0x10, 0x03}));
}

// A dropped packet must not signal activity either, as nothing went out.
TEST(SendPacket, DroppedWhileSendingIsDisabled) {
    SCRIPTED_LINK s;
    int lit = 0;
    s.link->events.tx_activity = [&lit] { ++lit; };
    s.link->sending_enabled = false;
    const uint8_t cmd[] = {0x21};
    send_packet(*s.link, 1, cmd);
    EXPECT_TRUE(s.line->written.empty());
    EXPECT_EQ(lit, 0);
}

TEST(WritePacket, RefusesAFrameThatDoesNotFitItsBuffer) {
    SCRIPTED_LINK s;
    // 1 + 2 * 254 stuffed bytes + 2 = 511 fits; one more DLE does not.
    const Bytes fits = run(DLE, 254), too_long = run(DLE, 255);
    EXPECT_EQ(write_packet(*s.link, int(fits.size()), fits.data()), 0);
    EXPECT_EQ(s.line->written.size(), 511u);
    s.line->written.clear();
    // 255 DLEs would need 1 + 2 * 255 + 2 = 513 bytes. The packet is refused as a whole, with no
    // part of the frame written.
    EXPECT_EQ(write_packet(*s.link, int(too_long.size()), too_long.data()), -1);
    EXPECT_TRUE(s.line->written.empty());
}

// The argument is the COM number. configured gathers the settings calls, so its size of 1 also
// shows that the port was set just once.
TEST(OpenPort, OpensAt9600With8N1AfterAPurge) {
    SCRIPTED_LINK s(3);
    EXPECT_EQ(s.line->purges, 1);
    ASSERT_EQ(s.line->configured.size(), 1u);
    const SERIAL_SETTINGS& line = s.line->configured[0];
    EXPECT_EQ(line.baud, 9600);
    EXPECT_EQ(line.data_bits, 8);
    EXPECT_EQ(line.parity, 'N');
    EXPECT_EQ(line.stop_bits, 1);
}

TEST(OpenPort, AFailureNamesTheDevice) {
    SerialLink link;
    EXPECT_EQ(open_port(link, 7, "/nonexistent/ttyUSB9"), -1);
    EXPECT_FALSE(port_is_open(link));
    EXPECT_NE(link.error.find("/nonexistent/ttyUSB9"), std::string::npos) << link.error;
}

// With no device given, open_port takes the one for COM42 from DORV_COM42. An ASSERT before the
// unsetenv could return early and leave the variable set for later tests.
TEST(OpenPort, ComNumbersFollowTheEnvironment) {
    ::setenv("DORV_COM42", "/nonexistent/dorv42", 1);
    SerialLink link;
    EXPECT_EQ(open_port(link, 42), -1);
    EXPECT_NE(link.error.find("/nonexistent/dorv42"), std::string::npos) << link.error;
    ::unsetenv("DORV_COM42");
}

TEST(SetPortParams, MinusOneWhenRefused) {
    SCRIPTED_LINK s;
    s.line->refuse_baud = 38400;
    EXPECT_EQ(set_port_params(*s.link, 38400, 8, 'N', 1), -1);
    EXPECT_EQ(set_port_params(*s.link, 19200, 7, 'E', 2), 0);
    SerialLink closed;
    EXPECT_EQ(set_port_params(closed, 9600, 8, 'N', 1), -1);
}

TEST(ClosePort, PurgesAndCloses) {
    SCRIPTED_LINK s;
    close_port(*s.link);
    EXPECT_FALSE(port_is_open(*s.link));
    EXPECT_TRUE(s.line->closed);
    EXPECT_EQ(s.line->purges, 2); // at the open and at the close
    // Closing a closed port is allowed. No expectation follows; the call only has to return.
    close_port(*s.link);
}

struct PROBE_CASE {
    const char* name;
    std::vector<Bytes> reads; // earlier reads, then the probe's own
    ProbeResult result;
    const char* text;
};

// Bytes of an earlier read stay in the link's buffer, so the search for PR must stop at the length
// of the present read. After "xRxxxx" and then "P" the buffer would begin with PR, but only the P
// is new.
TEST(ProbeRead, JudgesOnlyWhatThisReadReturned) {
    const Bytes reply = text_bytes("PR0;PORT,0,DORV,9600,8,1,N,NONE,;READY;\r\n");
    const Bytes long_reply = cat({text_bytes("PR"), run('x', 300)});
    // 2 + 198 = 200 bytes. The string has to outlive cases, which holds only its c_str() pointer.
    const std::string two_hundred = "PR" + std::string(198, 'x');
    const PROBE_CASE cases[] = {
        {"nothing read", {}, PROBE_SILENT, ""},
        {"nothing read, though an earlier read left a reply in the buffer",
         {reply, {}},
         PROBE_SILENT,
         ""},
        {"zero bytes are data", {{0x00, 0x00, 0x10}}, PROBE_BINARY, ""},
        {"binary reports", {frame(0x4A, Bytes(20, 0x50))}, PROBE_BINARY, ""},
        {"the reply after binary",
         {cat({frame(0x56, Bytes(20, 1)), reply})},
         PROBE_TEXT,
         "PR0;PORT,0,DORV,9600,8,1,N,NONE,;READY;\r\n"},
        {"a P as the last byte read", {text_bytes("abcP")}, PROBE_BINARY, ""},
        {"an R of an earlier read does not complete a P",
         {text_bytes("xRxxxx"), text_bytes("P")},
         PROBE_BINARY,
         ""},
        {"a reply left in the buffer by an earlier read is not looked at",
         {cat({text_bytes("ab"), reply}), text_bytes("zz")},
         PROBE_BINARY,
         ""},
        {"the copy ends where the read ended", {text_bytes("--PR0;x")}, PROBE_TEXT, "PR0;x"},
        {"the copy is at most 200 bytes", {long_reply}, PROBE_TEXT, two_hundred.c_str()},
    };
    for (const PROBE_CASE& c : cases) {
        SCRIPTED_LINK s;
        for (const Bytes& r : c.reads)
            s.line->receive(r);
        char text[PROBE_TEXT_MAX + 1];
        // The filler shows whether probe_read ends the text itself, also when it found none: an
        // untouched buffer would not compare equal to an empty string.
        std::memset(text, '#', sizeof text);
        ProbeResult got = PROBE_SILENT;
        // An empty list still gets one probe, of a device with nothing to read. Otherwise there is
        // one probe per read, and only the last result is judged.
        const size_t probes = c.reads.empty() ? 1 : c.reads.size();
        for (size_t i = 0; i < probes; ++i)
            got = probe_read(*s.link, text);
        EXPECT_EQ(got, c.result) << c.name;
        EXPECT_STREQ(text, c.text) << c.name;
    }
}

TEST(ConfigureBothPorts, TellsTheReceiverThenSwitchesThePcPort) {
    SCRIPTED_LINK s(2);
    std::vector<std::string> status;
    int timer_off = 0;
    s.link->events.port_status = [&status](const std::string& t) { status.push_back(t); };
    s.link->events.break_timer_off = [&timer_off] { ++timer_off; };
    // Forgets the settings made at the open, so that entry 0 below is the switch to the new rate.
    s.line->configured.clear();

    const PortSettings ps{1, 8, 2, 2, 1}; // 19200, 7 data bits, even, 2 stop bits
    configure_both_ports(*s.link, ps);

    DORVPKT expect{};
    // The baud code 8 is passed twice, followed by the codes for data bits, parity and stop bits.
    // buf holds the data without the ID, which is why frame() gets 0xBC separately.
    cmd_0xBCs(expect, 0, 8, 8, 2, 2, 1, 0, DORV_PORT_PROTOCOL_DORV, DORV_PORT_PROTOCOL_DORV, 0);
    EXPECT_EQ(s.line->written, frame(0xBC, Bytes(expect.buf, expect.buf + expect.len)));
    // The command has to leave at the old rate. If the PC port changed with bytes still waiting,
    // the receiver could not read them.
    EXPECT_EQ(s.line->drains, 1);
    ASSERT_EQ(s.line->configured.size(), 1u);
    EXPECT_EQ(s.line->configured[0].baud, 19200);
    EXPECT_EQ(s.line->configured[0].data_bits, 7);
    EXPECT_EQ(s.line->configured[0].parity, 'E');
    EXPECT_EQ(s.line->configured[0].stop_bits, 2);
    EXPECT_EQ(status, std::vector<std::string>{"COM2 19200, 7-Even-2"});
    EXPECT_GE(timer_off, 1);
    // With sending left off, later send_packet calls would be dropped.
    EXPECT_TRUE(s.link->sending_enabled);
}

// The status shows the code's own text, 0000, while the line runs at 9600. Nothing is written,
// because this call changes the PC side only and does not tell the receiver.
TEST(ReconfigurePcPort, CodeZeroRunsAt9600) {
    SCRIPTED_LINK s;
    std::string status;
    s.link->events.port_status = [&status](const std::string& t) { status = t; };
    s.line->configured.clear();
    reconfigure_pc_port(*s.link, PortSettings{});
    EXPECT_EQ(status, "COM1 0000, 5-None-1");
    ASSERT_EQ(s.line->configured.size(), 1u);
    EXPECT_EQ(s.line->configured[0].baud, 9600);
    EXPECT_EQ(s.line->configured[0].data_bits, 5);
    EXPECT_TRUE(s.line->written.empty());
}

struct LOSSES {
    std::vector<std::pair<std::string, std::string>> seen;
    // The callback keeps a pointer to this object, so it must neither move nor go away while the
    // link is being polled.
    void watch(SerialLink& link) {
        link.events.device_lost = [this](const std::string& device, const std::string& reason) {
            seen.emplace_back(device, reason);
        };
    }
};

TEST(DeviceLoss, ReportedOnceAndThenNothingIsRead) {
    SCRIPTED_LINK s;
    LOSSES losses;
    losses.watch(*s.link);
    // This report was queued before the loss and must still be delivered.
    s.line->receive(frame(0x41, Bytes(10, 1)));
    s.line->lost = true;
    s.line->lost_why = "hung up";
    std::vector<Pkt> got;
    poll_receive(*s.link, collect(got));
    poll_receive(*s.link, collect(got));
    EXPECT_EQ(got.size(), 1u);
    ASSERT_EQ(losses.seen.size(), 1u);
    EXPECT_EQ(losses.seen[0].first, "script");
    EXPECT_EQ(losses.seen[0].second, "device lost (hung up)");
    EXPECT_TRUE(s.line->closed);
    EXPECT_TRUE(s.link->lost);

    // From here on the read count must stand still: polling, probing and sending on a lost link
    // may neither touch the device's input nor report the loss again.
    const int reads = s.line->reads;
    char text[PROBE_TEXT_MAX + 1];
    for (int i = 0; i < 3; ++i)
        poll_receive(*s.link, collect(got));
    EXPECT_EQ(probe_read(*s.link, text), PROBE_SILENT);
    const uint8_t cmd[] = {0x26};
    send_packet(*s.link, 1, cmd);
    EXPECT_EQ(s.line->reads, reads);
    EXPECT_EQ(losses.seen.size(), 1u);
}

// A lost device is opened again once a second under its name, with the
// line settings last set, and reports flow again; a replay that ended is not.
TEST(DeviceLoss, TheDeviceIsOpenedAgainWhenItIsBack) {
    // The test keeps a share of the device registered under the prefix, so it can script the line
    // and count the opens across reopenings.
    auto line = std::make_shared<FAKE_SERIAL>();
    fake_serial_register("reopen-test:", line);
    SerialLink link;
    int64_t now = 0;
    // The link takes its time from now, so the test moves the clock by hand and needs no sleeping.
    link.clock_ms = [&now] { return now; };
    LOSSES losses;
    losses.watch(link);
    std::vector<std::string> back;
    link.events.device_back = [&back](const std::string& device) { back.push_back(device); };
    ASSERT_EQ(open_port(link, 3, "reopen-test:a"), 0) << link.error;
    // These differ from the 9600 and N of a fresh open, so the checks after the return can tell
    // whether they were set again.
    ASSERT_EQ(set_port_params(link, 19200, 8, 'O', 1), 0);

    line->receive(frame(0x46, {0, 0}));
    line->lost = true;
    std::vector<Pkt> got;
    poll_receive(link, collect(got));
    poll_receive(link, collect(got));
    ASSERT_EQ(losses.seen.size(), 1u);
    const int opens = line->opens;

    // Still away at the first try, a second after the loss.
    line->lost = false;
    // An unplugged device makes the open itself fail, so the try at 1000 leaves the port closed.
    line->unplugged = true;
    now = 999;
    poll_receive(link, collect(got));
    EXPECT_EQ(line->opens, opens) << "no try before a second has passed";
    now = 1000;
    poll_receive(link, collect(got));
    EXPECT_FALSE(port_is_open(link));
    EXPECT_TRUE(back.empty());

    line->unplugged = false;
    // The device is back, but the last try was at 1000, so the next is not due until 2000.
    now = 1500;
    poll_receive(link, collect(got));
    EXPECT_FALSE(port_is_open(link)) << "one try a second";
    now = 2000;
    line->receive(frame(0x41, Bytes(10, 2)));
    poll_receive(link, collect(got));
    ASSERT_TRUE(port_is_open(link));
    EXPECT_FALSE(link.lost);
    EXPECT_EQ(back, std::vector<std::string>{"reopen-test:a"});
    EXPECT_EQ(line->settings.baud, 19200);
    EXPECT_EQ(line->settings.parity, 'O');
    // A second poll, so that the report is read even if the first one did no more than reopen the
    // port.
    poll_receive(link, collect(got));
    EXPECT_EQ(got, (std::vector<Pkt>{{0x46, {0, 0}}, {0x41, Bytes(10, 2)}}));
    EXPECT_EQ(losses.seen.size(), 1u);

    // Closing the port ends the trying.
    line->lost = true;
    poll_receive(link, collect(got));
    ASSERT_EQ(losses.seen.size(), 2u);
    close_port(link);
    line->lost = false;
    // Eight seconds after the loss, long past the time of the next try.
    now = 10000;
    poll_receive(link, collect(got));
    EXPECT_FALSE(port_is_open(link));

    // An ended replay would play again: it stays closed.
    TEMP_DIR dir("link_replay_end");
    spill(dir.file("r.dvp"), frame(0x46, {0, 0}));
    SerialLink rl;
    rl.clock_ms = [&now] { return now; };
    ASSERT_EQ(open_port(rl, 1, "replay:" + dir.file("r.dvp") + ",fast"), 0) << rl.error;
    // Bounded at 200 rounds of up to 20 ms, about 4 seconds. The wait needs an open port, as the
    // poll before it may just have closed it.
    for (int i = 0; i < 200 && !rl.lost; ++i) {
        poll_receive(rl, collect(got));
        if (port_is_open(rl)) wait_for_device(*rl.device, 20);
    }
    ASSERT_TRUE(rl.lost);
    // The clock stood still during the loop, so this is five seconds after the loss, enough for
    // several tries.
    now += 5000;
    poll_receive(rl, collect(got));
    EXPECT_FALSE(port_is_open(rl));
}

// The loss of each kind of device, as the link sees it through the device
// layer: polled until the loss or a time limit, then polled some more.
TEST(DeviceLoss, EveryKindOfDevice) {
    struct KIND {
        const char* name;
        const char* reason; // part of it
    };
    const KIND kinds[] = {
        {"pty", "lost"}, {"tcp", "closed the connection"}, {"replay", "end of the recording"}};
    for (const KIND& k : kinds) {
        SerialLink link;
        LOSSES losses;
        losses.watch(link);
        // Only the one for the present kind is filled. It lives until the end of the loop pass, so
        // the listener or the replay file stays there while the link is polled.
        std::unique_ptr<PTY_PAIR> pty;
        std::unique_ptr<LISTENER> server;
        std::unique_ptr<TEMP_DIR> dir;
        std::string device;
        if (k.name == std::string("pty")) {
            pty = std::make_unique<PTY_PAIR>();
            device = pty->path;
            ASSERT_EQ(open_port(link, 1, device), 0) << link.error;
            // Closing the master end hangs up the pty. Nothing was written before, so this kind
            // delivers no packets.
            pty->close_master();
        } else if (k.name == std::string("tcp")) {
            server = std::make_unique<LISTENER>();
            device = server->device();
            ASSERT_EQ(open_port(link, 1, device), 0) << link.error;
            const int peer = accept(server->fd, nullptr, nullptr);
            ASSERT_GE(peer, 0);
            // Sent before the connection is closed: the link has to deliver what has already
            // arrived and only then report the loss.
            const Bytes report = frame(0x46, {0, 0});
            ASSERT_EQ(write(peer, report.data(), report.size()), ssize_t(report.size()));
            close(peer);
        } else {
            dir = std::make_unique<TEMP_DIR>("link_replay");
            spill(dir->file("r.dvp"), frame(0x46, {0, 0}));
            device = "replay:" + dir->file("r.dvp") + ",fast";
            ASSERT_EQ(open_port(link, 1, device), 0) << link.error;
        }
        std::vector<Pkt> got;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        // The deadline keeps a loss that is never reported from hanging the test; the size check
        // below then fails.
        while (losses.seen.empty() && std::chrono::steady_clock::now() < deadline) {
            poll_receive(link, collect(got));
            if (port_is_open(link)) wait_for_device(*link.device, 50);
        }
        // Further polls right after the loss would bring out a second report of it.
        for (int i = 0; i < 3; ++i)
            poll_receive(link, collect(got));
        ASSERT_EQ(losses.seen.size(), 1u) << k.name;
        EXPECT_EQ(losses.seen[0].first, device);
        EXPECT_NE(losses.seen[0].second.find(k.reason), std::string::npos)
            << k.name << ": " << losses.seen[0].second;
        EXPECT_FALSE(port_is_open(link));
        if (k.name != std::string("pty")) {
            EXPECT_EQ(got, (std::vector<Pkt>{{0x46, {0, 0}}}));
        }
    }
}

} // namespace
