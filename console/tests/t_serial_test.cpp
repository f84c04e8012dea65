/*
 * Exercises the serial layer through its public calls: port codes turned into line settings, the
 * fatal exits, the receive ring, and reading, writing, loss and reopening on an open line. A
 * pseudo-terminal plays the device; its path goes into DORV_COM1 before initsio opens it, and the
 * test works the master end. The port, its ring and the pending messages outlive a single test, so
 * tests that open a port close it and unset the variable again. A loss shows up only while
 * get_char is being called, so tests that wait for one loop over get_char and serial_take_lost.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include "pty_pair.h"
#include "serial_reopen.h"
#include "t_serial.h"
#include "test_files.h"

namespace {

using std::chrono::steady_clock;

// DORVCHAT's -c1 default: 9600 baud, 8 data bits, 1 stop bit, odd parity.
constexpr PORT_DEF com1_default{1, 7, 3, 0, 8};

double seconds_since(steady_clock::time_point t0) {
    return std::chrono::duration<double>(steady_clock::now() - t0).count();
}

// The rows can be worked by hand. Codes {1, 5, 2, 1, 24} give 75 << 5 = 2400 baud and divisor
// 115200 / 2400 = 48. The line control byte is 2 | 1 << 2 | 24 = 0x1E, which reads back as 7 data
// bits, 2 stop bits and even parity.
TEST(PortDef, CodesMapThroughTheUartArithmetic) {
    struct CASE {
        PORT_DEF pdef;
        uint16_t divisor;
        uint8_t line_control;
        SERIAL_SETTINGS settings;
    } cases[] = {
        {com1_default, 12, 0x0B, {9600, 8, 1, 'O'}},
        {{2, 0, 0, 0, 0}, 1536, 0x00, {75, 5, 1, 'N'}},
        {{1, 5, 2, 1, 24}, 48, 0x1E, {2400, 7, 2, 'E'}},
        {{2, 9, 3, 0, 0}, 3, 0x03, {38400, 8, 1, 'N'}},
    };
    for (const CASE& c : cases) {
        UART_LINE line{};
        ASSERT_EQ(portdef_check(c.pdef, line), "");
        EXPECT_EQ(line.divisor, c.divisor);
        EXPECT_EQ(line.line_control, c.line_control);
        SERIAL_SETTINGS s;
        uart_line_settings(line, s);
        EXPECT_EQ(s.baud, c.settings.baud);
        EXPECT_EQ(s.data_bits, c.settings.data_bits);
        EXPECT_EQ(s.stop_bits, c.settings.stop_bits);
        EXPECT_EQ(s.parity, c.settings.parity);
    }
}

// One code per row is out of range. The message shows the derived value, not the code: data bits
// are code + 5, so 4 reports 9 and -1 reports 4, and stop bits are code + 1. Parity is reported as
// given. Baud code 16 reports 0 because 75 << 16 has nothing left in its low 16 bits.
TEST(PortDef, BadCodesGiveTheSetupMessages) {
    struct CASE {
        PORT_DEF pdef;
        const char* message;
    } cases[] = {
        {{0, 7, 3, 0, 8}, "Serial Port setup error 1.\n"},
        {{3, 7, 3, 0, 8}, "Serial Port setup error 1.\n"},
        {{1, 16, 3, 0, 8}, "Serial Port setup error: baud rate = 0.\n"},
        {{1, -1, 3, 0, 8}, "Serial Port setup error: baud rate = 0.\n"},
        // 75 << 10 wraps to 11264 in 16 bits, a rate no line runs at.
        {{1, 10, 3, 0, 8}, "Serial Port setup error: baud rate = 11264.\n"},
        {{1, 7, 4, 0, 8}, "Serial Port setup error: databits = 9.\n"},
        {{1, 7, -1, 0, 8}, "Serial Port setup error: databits = 4.\n"},
        {{1, 7, 3, 2, 8}, "Serial Port setup error: stopbits = 3.\n"},
        {{1, 7, 3, 0, 16}, "Serial Port setup error: parity = 16.\n"},
    };
    for (const CASE& c : cases) {
        UART_LINE line{};
        EXPECT_EQ(portdef_check(c.pdef, line), c.message);
    }
}

// Writes to stderr, the stream the death test matches, so a pattern can prove that the hook ran
// before the message.
void say_hook() {
    std::fputs("terminal restored\n", stderr);
}

// initsio's fatal paths: the hook first, the message on stderr, status 1.
TEST(InitsioDeathTest, ErrorsEndTheProgramWithStatusOne) {
    // EXPECT_EXIT runs initsio in a child process, so its exit leaves this one running; the child
    // inherits the hook and DORV_COM1 set here. The first two rows pair bad codes with a missing
    // device and expect the code error, which pins the order: codes are checked before the device
    // is opened.
    const TEMP_DIR tmp("dorv_tser");
    const std::string dir = tmp.dir.string();
    const std::string missing = tmp.file("ttyGONE");
    const std::string plain = tmp.file("plain");
    spill_text(plain, "");

    struct CASE {
        std::string device;
        PORT_DEF pdef;
        std::string pattern;
    } cases[] = {
        {missing, {0, 7, 3, 0, 8}, "^terminal restored\nSerial Port setup error 1\\.\n$"},
        {missing, {1, 7, 3, 0, 16}, "Serial Port setup error: parity = 16\\.\n$"},
        {missing, com1_default,
         "^terminal restored\nSerial Port setup error: RS232 not found\\.\n" + missing +
             ": No such file or directory\n$"},
        {dir, com1_default, "RS232 not found\\.\n" + dir + ": Is a directory\n$"},
        {plain, com1_default, "RS232 not found\\.\n" + plain + ": not a serial device\n$"},
        {"tcp:127.0.0.1:1", com1_default,
         "RS232 not found\\.\ntcp:127\\.0\\.0\\.1:1: Connection refused\n$"},
    };
    serial_set_fatal_hook(say_hook);
    for (const CASE& c : cases) {
        setenv("DORV_COM1", c.device.c_str(), 1);
        EXPECT_EXIT(initsio(c.pdef), testing::ExitedWithCode(1), c.pattern) << c.device;
    }
    // The hook is process-wide; left in place it would also run for later tests.
    serial_set_fatal_hook(nullptr);
    unsetenv("DORV_COM1");
}

TEST(Ring, HoldsAtMost1023AndDropsTheNewest) {
    // The ring is shared by the whole process, so bytes left by an earlier test must be drained or
    // the count of 1023 below would be off.
    closeserial();
    while (get_char(1) >= 0) {
    }
    for (int i = 0; i < 1023; ++i)
        EXPECT_EQ(siobuf_put(static_cast<uint8_t>(i)), 0);
    EXPECT_EQ(siobuf_put(0xEE), -1);
    EXPECT_EQ(siobuf_count(), 1023);

    EXPECT_EQ(get_char(3), -1); // port above 2 takes nothing
    // Ports 1 and 2 read the same ring, so port 2 can drain it here. Byte i was stored as its low
    // 8 bits, so entry 256 reads back as 0. Matching all 1023 also shows that the refused 0xEE
    // overwrote nothing.
    for (int i = 0; i < 1023; ++i)
        ASSERT_EQ(get_char(2), i % 256) << i;
    EXPECT_EQ(get_char(1), -1);
}

// A pty stands in for the receiver on COM1.
class PortTest : public ::testing::Test {
  protected:
    // Without a pty the assertion ends the set-up before initsio, whose failure would end the
    // whole test program.
    void SetUp() override {
        ASSERT_GE(pty.master, 0);
        setenv("DORV_COM1", pty.path.c_str(), 1);
        initsio(com1_default);
    }
    void TearDown() override {
        closeserial();
        unsetenv("DORV_COM1");
        // Discards a pending loss message, which would otherwise reach the next test.
        serial_take_lost();
    }
    // Drains get_char as the main loop does, until `want` bytes or time-out.
    Bytes receive(size_t want, int timeout_ms = 5000) {
        Bytes got;
        const auto deadline = steady_clock::now() + std::chrono::milliseconds(timeout_ms);
        while (got.size() < want && steady_clock::now() < deadline) {
            // Sixteen bits keep the data byte 0xFF (255) apart from the -1 that means nothing is
            // waiting.
            int16_t b;
            while ((b = get_char(1)) >= 0)
                got.push_back(static_cast<uint8_t>(b));
            pollfd p{serial_poll_fd(), POLLIN, 0};
            // Once the device is lost the descriptor is -1; a count of 0 then turns poll into a
            // plain 20 ms sleep.
            poll(&p, serial_poll_fd() >= 0 ? 1 : 0, 20);
        }
        return got;
    }
    PTY_PAIR pty;
};

TEST_F(PortTest, OpensTheNamedDeviceAtTheDefaultLine) {
    EXPECT_EQ(serial_device_name(), pty.path);
    EXPECT_GE(serial_poll_fd(), 0);
    termios t{};
    // Both ends of a pty share one set of line settings, so the master shows what initsio applied
    // to the other end.
    ASSERT_EQ(tcgetattr(pty.master, &t), 0);
    EXPECT_EQ(cfgetospeed(&t), speed_t(B9600));
    EXPECT_EQ(t.c_lflag & (ECHO | ICANON), 0u);
}

// Bursts larger than the ring, LF, CR, XON, XOFF and 0xFF among them.
TEST_F(PortTest, EveryByteValuePassesBothWays) {
    const Bytes block = all_byte_values(4096);
    size_t sent = 0;
    Bytes got;
    const auto deadline = steady_clock::now() + std::chrono::seconds(5);
    // Writing and reading must alternate: the block is four times what the ring holds, and the pty
    // may take only part of a write. The deadline keeps a lost byte from hanging the test.
    while (got.size() < block.size() && steady_clock::now() < deadline) {
        if (sent < block.size()) {
            const ssize_t w = write(pty.master, block.data() + sent, block.size() - sent);
            if (w > 0) sent += size_t(w);
        }
        const Bytes more = receive(1, 20);
        got.insert(got.end(), more.begin(), more.end());
    }
    EXPECT_EQ(got, block);

    // Nothing reads the master until this loop ends, so the pty has to hold the whole block;
    // otherwise put_char would time out and return -1.
    for (uint8_t b : block)
        ASSERT_EQ(put_char(1, b), 0);
    EXPECT_EQ(read_fd_for(pty.master, block.size()), block);
}

// The limit covers all 100 calls together, so even a wait of 1 ms per call would fail. The -1 at
// the end means no timed event is due.
TEST_F(PortTest, EmptyGetCharReturnsAtOnce) {
    const auto t0 = steady_clock::now();
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(get_char(1), -1);
    EXPECT_LT(seconds_since(t0), 0.1);
    EXPECT_EQ(serial_next_event_ms(), -1);
}

TEST_F(PortTest, PutCharGivesUpWhenNobodyReads) {
    // Fill the pty until the first time-out; earlier bytes go at once.
    int16_t r = 0;
    double failed_call = 0;
    // The bound ends the test even if put_char never fails. The loop stops at the first failure,
    // so failed_call holds the duration of that call alone.
    for (int i = 0; i < 1 << 20 && r == 0; ++i) {
        const auto t0 = steady_clock::now();
        r = put_char(1, 0x55);
        failed_call = seconds_since(t0);
    }
    EXPECT_EQ(r, -1);
    EXPECT_GT(failed_call, PUT_CHAR_TIMEOUT_MS / 1000.0 * 0.8);
    EXPECT_LT(failed_call, 2.0);
    // The rest of a long packet does not wait byte by byte.
    const auto t0 = steady_clock::now();
    // After one time-out further calls must fail at once: 200 of them together may take less than
    // a single time-out.
    for (int i = 0; i < 200; ++i)
        EXPECT_EQ(put_char(1, 0x55), -1);
    EXPECT_LT(seconds_since(t0), PUT_CHAR_TIMEOUT_MS / 1000.0 * 0.8);
}

TEST_F(PortTest, PutCharOnlyOnTheOpenPort) {
    EXPECT_EQ(put_char(2, 'x'), -1);
    EXPECT_EQ(put_char(0, 'x'), -1);
    EXPECT_EQ(put_char(3, 'x'), -1);
    EXPECT_EQ(put_char(1, 'x'), 0);
}

TEST_F(PortTest, ReopeningChangesTheLineAndEmptiesTheRing) {
    siobuf_put('a');
    siobuf_put('b');
    // Called with the port still open, so initsio itself has to replace the old line and drop the
    // two bytes in the ring.
    initsio({1, 8, 3, 1, 0}); // 19200 8N2
    EXPECT_EQ(siobuf_count(), 0);
    termios t{};
    ASSERT_EQ(tcgetattr(pty.master, &t), 0);
    EXPECT_EQ(cfgetospeed(&t), speed_t(B19200));
    EXPECT_EQ(t.c_cflag & CSTOPB, tcflag_t(CSTOPB));

    // On a cooked terminal 0x03 is the interrupt character; its arrival as data shows the reopened
    // line is still raw.
    const uint8_t after[] = {0x10, 0x41, 0x10, 0x03};
    ASSERT_EQ(write(pty.master, after, sizeof after), 4);
    EXPECT_EQ(receive(4), Bytes(after, after + 4));
}

TEST_F(PortTest, ClosingTwiceIsHarmless) {
    closeserial();
    closeserial();
    EXPECT_EQ(get_char(1), -1);
    EXPECT_EQ(put_char(1, 'x'), -1);
    EXPECT_EQ(serial_poll_fd(), -1);
    EXPECT_EQ(serial_take_lost(), ""); // a close is not a loss
}

TEST_F(PortTest, LostDeviceIsReportedOnce) {
    const uint8_t last[] = {'$', 'G', 'P'};
    ASSERT_EQ(write(pty.master, last, sizeof last), 3);
    EXPECT_EQ(receive(3), Bytes(last, last + 3)); // what came before the loss is kept
    pty.close_master();

    const auto deadline = steady_clock::now() + std::chrono::seconds(2);
    std::string lost;
    // Closing the master raises nothing by itself; get_char has to be called for the hang-up to be
    // noticed.
    while (lost.empty() && steady_clock::now() < deadline) {
        get_char(1);
        lost = serial_take_lost();
    }
    // rfind with position 0 is a starts-with test, so the message may go on after these words.
    EXPECT_EQ(lost.rfind(pty.path + ": device lost", 0), 0u) << lost;
    EXPECT_EQ(serial_take_lost(), "");
    EXPECT_EQ(serial_poll_fd(), -1); // the loop must not spin on a hung-up line
    EXPECT_EQ(get_char(1), -1);
    EXPECT_EQ(put_char(1, 'x'), -1);
}

// Milliseconds returned by the test's clock function. The time moves only when the test adds to
// it, so the reopen delay passes without waiting.
int64_t port_clock = 0;

// Port 1 behind a link, as udev names an adapter: unplugged, the next reopen
// is due a second later and fails while it is away; plugged in again under
// the same link, it is back with the same line, said once.
TEST(LostPort, IsOpenedAgainUnderItsNameOnceItIsBack) {
    const TEMP_DIR tmp("dorv_tser_reopen");
    const std::string link = tmp.file("gps");
    auto first = std::make_unique<PTY_PAIR>();
    // The port is opened through the link, so the device behind it can change while the name stays
    // the same.
    std::filesystem::create_symlink(first->path, link);
    setenv("DORV_COM1", link.c_str(), 1);
    serial_set_clock([] { return port_clock; });
    initsio(PORT_DEF{1, 6, 3, 1, 0}); // 4800 8-N-2
    first->close_master();
    const auto deadline = steady_clock::now() + std::chrono::seconds(2);
    std::string lost;
    while (lost.empty() && steady_clock::now() < deadline) {
        get_char(1);
        lost = serial_take_lost();
    }
    EXPECT_NE(lost, "");
    EXPECT_TRUE(serial_reconnecting());
    // Exactly the full interval, because the test's clock has not moved since the loss.
    EXPECT_EQ(serial_next_event_ms(), SERIAL_REOPEN_MS);
    // Destroys the first pair before the retry falls due, so that the link leads nowhere when it
    // is tried.
    first.reset();
    port_clock += SERIAL_REOPEN_MS;
    EXPECT_EQ(get_char(1), -1); // tried, still away
    EXPECT_EQ(serial_take_reconnected(), "");
    // A failed try schedules the next one a full interval later.
    EXPECT_EQ(serial_next_event_ms(), SERIAL_REOPEN_MS);

    PTY_PAIR second;
    std::filesystem::remove(link);
    std::filesystem::create_symlink(second.path, link);
    port_clock += SERIAL_REOPEN_MS;
    EXPECT_EQ(get_char(1), -1); // opened again, nothing received yet
    // Written only now: before the line is raw, the pty would echo it.
    const uint8_t b = 0x10;
    ASSERT_EQ(write(second.master, &b, 1), 1);
    int16_t got = -1;
    // Gives the byte up to about a second of real time (200 rounds of 5 ms) to cross the pty.
    for (int i = 0; i < 200 && got < 0; ++i) {
        got = get_char(1);
        if (got < 0) poll(nullptr, 0, 5);
    }
    EXPECT_EQ(got, 0x10);
    EXPECT_EQ(serial_take_reconnected(), link + ": reconnected");
    EXPECT_EQ(serial_take_reconnected(), "");
    EXPECT_FALSE(serial_reconnecting());
    termios t{};
    ASSERT_EQ(tcgetattr(second.master, &t), 0);
    EXPECT_EQ(cfgetospeed(&t), speed_t(B4800));
    EXPECT_EQ(t.c_cflag & CSTOPB, tcflag_t(CSTOPB));
    EXPECT_EQ(put_char(1, 'x'), 0);
    EXPECT_EQ(read_fd_for(second.master, 1, 2000), Bytes{'x'});
    closeserial();
    serial_set_clock(nullptr);
    unsetenv("DORV_COM1");
}

// A recording as port 1: the loop learns when to look from the next event time.
TEST(ReplayPort, PacedStreamAndItsEnd) {
    const TEMP_DIR tmp("dorv_tser_replay");
    const std::string stream = tmp.file("stream.dvp");
    // Each byte takes 11 bits on the line: start, 8 data, parity and stop. 96 * 11 / 9600 is 0.11
    // s.
    const Bytes data = all_byte_values(96); // about 0.1 s at 9600 8O1
    spill(stream, data);
    ASSERT_EQ(slurp(stream), data);
    setenv("DORV_COM1", ("replay:" + stream).c_str(), 1);
    initsio(com1_default);
    EXPECT_EQ(serial_poll_fd(), -1);

    Bytes got;
    std::string lost;
    const auto deadline = steady_clock::now() + std::chrono::seconds(5);
    while (lost.empty() && steady_clock::now() < deadline) {
        int16_t b;
        while ((b = get_char(1)) >= 0)
            got.push_back(static_cast<uint8_t>(b));
        lost = serial_take_lost();
        const int wait = serial_next_event_ms();
        // While the recording runs there must be a next event time, since there is no descriptor
        // to wait on; -1 is accepted only once the end has been reported.
        ASSERT_GE(wait, lost.empty() ? 0 : -1);
        poll(nullptr, 0, wait < 0 ? 0 : wait);
    }
    EXPECT_EQ(got, data);
    EXPECT_EQ(lost, "replay:" + stream + ": end of the recording");
    EXPECT_FALSE(serial_reconnecting()); // played once, not again
    EXPECT_EQ(serial_next_event_ms(), -1);
    closeserial();
    unsetenv("DORV_COM1");
}

} // namespace
