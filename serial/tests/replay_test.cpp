/*
 * Plays a 960-byte file through the replay backend and checks both the bytes and the time they
 * take. The fixture writes the file afresh for each test, open puts the options after its path to
 * form the device name, and play reads to the end and returns the seconds taken. The timing tests
 * hold that figure between loose bounds, and the others cover the end of the stream, writes and
 * error texts.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "pty_pair.h"
#include "test_files.h"

namespace {

using std::chrono::steady_clock;

class ReplayTest : public ::testing::Test {
  protected:
    void SetUp() override {
        path = tmp.file("stream.dvp");
        data = all_byte_values(960);
        spill(path, data);
        ASSERT_EQ(slurp(path), data);
    }

    std::unique_ptr<SerialDevice> open(const std::string& options, SERIAL_SETTINGS s = {}) {
        std::string err;
        auto dev = serial_open("replay:" + path + options, s, err);
        // EXPECT, not ASSERT: a fatal assertion needs a function that returns void.
        EXPECT_TRUE(dev) << err;
        return dev;
    }
    // Seconds taken to receive the whole file, checking it arrived unchanged
    // and that its end is then reported.
    double play(SerialDevice& dev) {
        const auto t0 = steady_clock::now();
        bool lost = false;
        // Asks for one byte more than the file holds, so the read cannot stop on its count and has
        // to run into the end of the stream.
        const Bytes got = read_dev_for(dev, data.size() + 1, 10000, &lost);
        const double took = std::chrono::duration<double>(steady_clock::now() - t0).count();
        EXPECT_EQ(got, data);
        EXPECT_TRUE(lost);
        return took;
    }

    const TEMP_DIR tmp{"dorv_replay"};
    std::string path;
    Bytes data;
};

// 960 bytes at 9600 baud, ten bits a byte, is one second of line time.
TEST_F(ReplayTest, PacedAtTheLineRate) {
    auto dev = open("");
    const double took = play(*dev);
    EXPECT_GT(took, 0.9);
    EXPECT_LT(took, 2.0);
}

TEST_F(ReplayTest, SpeedFactorAndFastPlayQuicker) {
    // One second of line time at four times the speed is 0.25 s.
    auto quad = open(",speed=4");
    const double took = play(*quad);
    EXPECT_GT(took, 0.2);
    EXPECT_LT(took, 0.6);

    auto fast = open(",fast");
    EXPECT_LT(play(*fast), 0.2);
    // A speed too large for the byte count to hold is as fast as possible.
    auto huge = open(",speed=1e300");
    EXPECT_LT(play(*huge), 0.2);
}

TEST_F(ReplayTest, BaudChangeChangesThePace) {
    // Twice the baud rate halves the second to about 0.5 s.
    auto dev = open("", {19200, 8, 1, 'N'});
    const double took = play(*dev);
    EXPECT_GT(took, 0.4);
    EXPECT_LT(took, 1.0);
}

TEST_F(ReplayTest, EndIsReportedOnceThenStaysQuiet) {
    auto dev = open(",fast");
    play(*dev);
    EXPECT_EQ(dev->error(), "replay:" + path + ",fast: end of the recording");
    uint8_t b;
    EXPECT_EQ(dev->read_some(&b, 1), SERIAL_LOST);
    EXPECT_EQ(dev->next_event_ms(), -1); // no more wake-ups for a finished stream
}

TEST_F(ReplayTest, WritesAreDiscardedAndControlsAccepted) {
    auto dev = open(",fast");
    const uint8_t cmd[] = {0x10, 0x21, 0x10, 0x03};
    EXPECT_EQ(dev->write_bytes(cmd, sizeof cmd, 0), 4);
    EXPECT_EQ(dev->set_break(true), 0);
    EXPECT_EQ(dev->drain(), 0);
    // There is no descriptor to wait on; the wake-up time comes from next_event_ms.
    EXPECT_EQ(dev->poll_fd(), -1);
    EXPECT_EQ(play(*dev) >= 0, true); // the stream itself is untouched
}

// The text is the device name as given, options included, then ": " and the reason. For the bare
// name "replay:" that makes two colons in a row.
TEST_F(ReplayTest, ErrorsNameTheDeviceAndTheReason) {
    struct CASE {
        std::string device, error;
    } cases[] = {
        {"replay:/nonexistent/x.dvp", "replay:/nonexistent/x.dvp: No such file or directory"},
        {"replay:/tmp", "replay:/tmp: Is a directory"},
        {"replay:" + path + ",speed=0",
         "replay:" + path + ",speed=0: replay option speed=0 wants a number above 0"},
        {"replay:", "replay:: expected replay:FILE[,fast|,speed=F]"},
    };
    for (const CASE& c : cases) {
        std::string err;
        EXPECT_FALSE(serial_open(c.device, SERIAL_SETTINGS{}, err));
        EXPECT_EQ(err, c.error);
    }
}

} // namespace
