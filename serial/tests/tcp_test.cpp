/*
 * Runs the TCP backend against a listener in the same process. SetUp connects the device and
 * accepts the other end as peer, so a test can act as the serial server by sending, receiving or
 * hanging up on that socket. Line settings have nothing to act on here but are still validated.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include "pty_pair.h"
#include "tcp_listener.h"

namespace {

class TcpTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string err;
        dev = serial_open(server.device(), SERIAL_SETTINGS{}, err);
        ASSERT_TRUE(dev) << err;
        // The connection waits in the listener's queue, so accepting after serial_open has
        // returned does not block it.
        peer = accept(server.fd, nullptr, nullptr);
        ASSERT_GE(peer, 0);
    }
    void TearDown() override {
        if (peer >= 0) close(peer);
    }
    LISTENER server;
    std::unique_ptr<SerialDevice> dev;
    int peer = -1;
};

TEST_F(TcpTest, BytesPassBothWays) {
    const Bytes block = all_byte_values(4096);
    // One thread plays both ends, so the whole block has to fit in the socket buffers before the
    // device reads it.
    ASSERT_EQ(send(peer, block.data(), block.size(), 0), ssize_t(block.size()));
    EXPECT_EQ(read_dev_for(*dev, block.size(), 5000), block);

    ASSERT_EQ(dev->write_bytes(block.data(), block.size(), 1000), ssize_t(block.size()));
    EXPECT_EQ(read_fd_for(peer, block.size()), block);
}

TEST_F(TcpTest, LineSettingsAndBreakAreAcceptedWithoutEffect) {
    EXPECT_EQ(dev->configure({4800, 7, 2, 'E'}), 0);
    EXPECT_EQ(dev->set_break(true), 0);
    EXPECT_EQ(dev->set_break(false), 0);
    EXPECT_EQ(dev->drain(), 0);
    EXPECT_EQ(dev->purge(), 0);
    EXPECT_EQ(dev->configure({9600, 9, 1, 'N'}), -1); // still checked
}

TEST_F(TcpTest, PeerHangingUpIsReportedAsLost) {
    close(peer);
    // Keeps TearDown from closing the same descriptor number a second time.
    peer = -1;
    bool lost = false;
    read_dev_for(*dev, 1, 2000, &lost);
    ASSERT_TRUE(lost);
    EXPECT_EQ(dev->error(), server.device() + ": device lost (the server closed the connection)");
    uint8_t b;
    EXPECT_EQ(dev->read_some(&b, 1), SERIAL_LOST);
    EXPECT_EQ(dev->poll_fd(), -1);
    EXPECT_EQ(dev->write_bytes(&b, 1, 10), -1);
}

TEST(TcpOpen, ErrorsNameTheDeviceAndTheReason) {
    std::string refused;
    {
        LISTENER gone; // a port that was just free: nobody listens there now
        refused = gone.device();
    }
    // After the refused port come a name without a port, one without a host, and a bracketed
    // address with no colon before its port.
    struct CASE {
        std::string device, error;
    } cases[] = {
        {refused, refused + ": Connection refused"},
        {"tcp:localhost", "tcp:localhost: expected tcp:HOST:PORT"},
        {"tcp::4000", "tcp::4000: expected tcp:HOST:PORT"},
        {"tcp:[::1]4000", "tcp:[::1]4000: expected tcp:HOST:PORT"},
    };
    for (const CASE& c : cases) {
        std::string err;
        EXPECT_FALSE(serial_open(c.device, SERIAL_SETTINGS{}, err));
        EXPECT_EQ(err, c.error);
    }
}

} // namespace
