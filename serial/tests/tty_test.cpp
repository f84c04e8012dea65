/*
 * Runs the tty backend on a pseudo-terminal: the device opens the slave by its path, and the test
 * plays the far end through the master. The master also shows the line settings that the device
 * made, so they can be checked without a second open. Tests on the fixture cover raw mode, data
 * both ways, loss, exclusive use, new settings and purging. Those named TtyOpen need no pty and
 * check the texts for names that cannot be opened.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include "pty_pair.h"
#include "test_files.h"

namespace {

// The raw-line test expects 9600 baud, 8 data bits, no parity and one stop bit from these
// defaults.
const SERIAL_SETTINGS line_9600_8N1{};

class TtyTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_GE(pty.master, 0);
        std::string err;
        dev = serial_open(pty.path, line_9600_8N1, err);
        ASSERT_TRUE(dev) << err;
    }
    // Members are destroyed in reverse order, so dev closes the slave while the pty pair still
    // exists.
    PTY_PAIR pty;
    std::unique_ptr<SerialDevice> dev;
};

TEST_F(TtyTest, LineIsRawAndEightBitClean) {
    termios t{};
    ASSERT_EQ(tcgetattr(pty.master, &t), 0); // a pty master reports its slave's settings
    EXPECT_EQ(t.c_lflag & (ECHO | ICANON | ISIG | IEXTEN), 0u);
    // These flags would change, drop or act on bytes: ICRNL, for one, turns CR into LF.
    EXPECT_EQ(t.c_iflag & (IXON | IXOFF | ICRNL | INLCR | IGNCR | ISTRIP | PARMRK), 0u);
    EXPECT_EQ(t.c_oflag & OPOST, 0u);
    EXPECT_EQ(t.c_cflag & CSIZE, tcflag_t(CS8));
    EXPECT_EQ(t.c_cflag & (PARENB | CSTOPB | CRTSCTS), 0u);
    EXPECT_EQ(t.c_cc[VMIN], 0);
    EXPECT_EQ(t.c_cc[VTIME], 0);
    EXPECT_EQ(cfgetospeed(&t), speed_t(B9600));
}

// Bursts far larger than any one read, with LF, CR, XON, XOFF and 0xFF
// among every other value, must come through unchanged both ways.
TEST_F(TtyTest, EveryByteValuePassesBothWays) {
    const Bytes block = all_byte_values(4096);

    // Nothing reads until write returns, so the pty has to take the whole block in one call.
    ASSERT_EQ(write(pty.master, block.data(), block.size()), ssize_t(block.size()));
    EXPECT_EQ(read_dev_for(*dev, block.size(), 5000), block);

    ASSERT_EQ(dev->write_bytes(block.data(), block.size(), 1000), ssize_t(block.size()));
    EXPECT_EQ(read_fd_for(pty.master, block.size()), block);
}

TEST_F(TtyTest, NothingQueuedIsZeroNotLoss) {
    uint8_t b;
    EXPECT_EQ(dev->read_some(&b, 1), 0);
    EXPECT_EQ(dev->poll_fd() >= 0, true);
}

TEST_F(TtyTest, OtherSideClosingIsReportedAsLost) {
    // Closing the master hangs up the slave. The device sees an empty read, which looks like an
    // idle line until poll reports the hang-up.
    pty.close_master();
    uint8_t b;
    bool lost = false;
    read_dev_for(*dev, 1, 2000, &lost);
    ASSERT_TRUE(lost);
    EXPECT_NE(dev->error().find(pty.path), std::string::npos) << dev->error();
    EXPECT_NE(dev->error().find("lost"), std::string::npos) << dev->error();
    // Later calls keep saying so, and poll no longer wakes on the dead line.
    EXPECT_EQ(dev->read_some(&b, 1), SERIAL_LOST);
    EXPECT_EQ(dev->poll_fd(), -1);
}

// The refusal works inside one process too, because a lock from flock belongs to the open file and
// not to the process. An ordinary user is stopped by the exclusive flag at open and root by the
// lock; both texts contain "another program".
TEST_F(TtyTest, SecondOpenIsRefusedAsBusy) {
    std::string err;
    EXPECT_FALSE(serial_open(pty.path, line_9600_8N1, err));
    EXPECT_EQ(err.rfind(pty.path + ": ", 0), 0u) << err;
    EXPECT_NE(err.find("another program"), std::string::npos) << err;

    dev.reset(); // released on close
    EXPECT_TRUE(serial_open(pty.path, line_9600_8N1, err)) << err;
}

TEST_F(TtyTest, ConfigureChangesTheLineAndRefusesOddRates) {
    // Passes on a pty although 7E is not kept, because configure compares just the rate and the
    // stop bits there.
    ASSERT_EQ(dev->configure({19200, 7, 2, 'E'}), 0) << dev->error();
    termios t{};
    ASSERT_EQ(tcgetattr(pty.master, &t), 0);
    EXPECT_EQ(cfgetospeed(&t), speed_t(B19200));
    EXPECT_EQ(t.c_cflag & CSTOPB, tcflag_t(CSTOPB)); // a pty keeps no data bits or parity

    // No termios constant exists for this rate, so configure fails before it touches the line.
    EXPECT_EQ(dev->configure({12345, 8, 1, 'N'}), -1);
    EXPECT_EQ(dev->error(), pty.path + ": unsupported baud rate 12345");
}

TEST_F(TtyTest, PurgeDropsQueuedInput) {
    const uint8_t junk[] = {1, 2, 3};
    ASSERT_EQ(write(pty.master, junk, sizeof junk), 3);
    pollfd p{dev->poll_fd(), POLLIN, 0};
    // Waits until the bytes have reached the slave. A purge that ran earlier would find nothing to
    // drop, and the read below would then return them.
    ASSERT_EQ(poll(&p, 1, 2000), 1);
    EXPECT_EQ(dev->purge(), 0);
    uint8_t b;
    EXPECT_EQ(dev->read_some(&b, 1), 0);
    EXPECT_EQ(dev->drain(), 0);
    EXPECT_EQ(dev->set_break(true), 0) << dev->error();
    EXPECT_EQ(dev->set_break(false), 0) << dev->error();
}

// Each way a device name can be wrong gives one line: the name, then why.
TEST(TtyOpen, ErrorsNameTheDeviceAndTheReason) {
    const TEMP_DIR tmp("dorv_tty");
    const std::string dir = tmp.dir.string();
    const std::string file = tmp.file("plain");
    // An empty plain file opens without trouble and is refused by the isatty check, as is
    // /dev/null. The missing path and the directory fail in open itself.
    spill_text(file, "");

    struct CASE {
        std::string device, reason;
    } cases[] = {
        {tmp.file("missing"), "No such file or directory"},
        {dir, "Is a directory"},
        {file, "not a serial device"},
        {"/dev/null", "not a serial device"},
    };
    for (const CASE& c : cases) {
        std::string err;
        EXPECT_FALSE(serial_open(c.device, line_9600_8N1, err));
        EXPECT_EQ(err, c.device + ": " + c.reason);
        EXPECT_EQ(err.find('\n'), std::string::npos);
    }
}

TEST(TtyOpen, PermissionDeniedPointsAtTheDialoutGroup) {
    if (geteuid() == 0) GTEST_SKIP() << "root opens any file";
    const TEMP_DIR tmp("dorv_tty_noperm");
    const std::string path = tmp.file("ttyX");
    spill_text(path, "");
    // Mode 0 shuts out the owner as well, but not root, hence the skip above.
    chmod(path.c_str(), 0);
    std::string err;
    EXPECT_FALSE(serial_open(path, line_9600_8N1, err));
    EXPECT_NE(err.find("Permission denied"), std::string::npos) << err;
    EXPECT_NE(err.find("dialout"), std::string::npos) << err;
}

} // namespace
