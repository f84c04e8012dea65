// A lost device opened again under its name: a pty behind a link that is
// pointed at a new pty, and a TCP serial server that restarts on its port.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include "pty_pair.h"
#include "serial_reopen.h"
#include "tcp_listener.h"
#include "test_files.h"

namespace fs = std::filesystem;

namespace {

// A pty keeps the rate and the stop bits, so 4800 with two stop bits can be checked after the
// reopen.
const SERIAL_SETTINGS line_4800{4800, 7, 2, 'E'};

// Reads until the device reports its loss.
void until_lost(SerialDevice& dev) {
    bool lost = false;
    // The size is far more than these tests send, so the read ends through the loss or the 5000 ms
    // limit. A failed ASSERT leaves this helper but not the test that called it.
    read_dev_for(dev, 1 << 20, 5000, &lost);
    ASSERT_TRUE(lost);
}

} // namespace

// The time is an argument, so nothing sleeps. Started at 10000, the first try falls due at 11000:
// 10999 is too early. The next is then due at 12000, so the call at 11500 leaves tries at 1.
TEST(Reopen, TriesOncePerIntervalAndNeverForAReplay) {
    SERIAL_REOPEN r;
    serial_reopen_start(r, "/nonexistent/tty", line_4800, 10000);
    EXPECT_TRUE(r.waiting);
    EXPECT_EQ(serial_reopen_due_ms(r, 10000), SERIAL_REOPEN_MS);
    EXPECT_EQ(serial_reopen_try(r, 10999), nullptr);
    EXPECT_EQ(r.tries, 0); // not due yet
    EXPECT_EQ(serial_reopen_try(r, 11000), nullptr);
    EXPECT_EQ(r.tries, 1);
    EXPECT_EQ(r.last_error, "/nonexistent/tty: No such file or directory");
    EXPECT_EQ(serial_reopen_due_ms(r, 11000), SERIAL_REOPEN_MS);
    EXPECT_EQ(serial_reopen_try(r, 11500), nullptr);
    EXPECT_EQ(r.tries, 1);
    serial_reopen_stop(r);
    // -1 stands for no try pending.
    EXPECT_EQ(serial_reopen_due_ms(r, 20000), -1);

    // Starting on a replay name leaves waiting false, so later calls do not try to open it.
    serial_reopen_start(r, "replay:/tmp/x.dvp", line_4800, 0);
    EXPECT_FALSE(r.waiting);
    EXPECT_EQ(serial_reopen_try(r, 5000), nullptr);
    EXPECT_EQ(r.tries, 0);
}

TEST(Reopen, PtyBehindTheSameLinkComesBackWithTheSameLine) {
    const TEMP_DIR tmp("dorv_reopen");
    const std::string link = tmp.file("receiver");
    auto first = std::make_unique<PTY_PAIR>();
    fs::create_symlink(first->path, link);
    std::string err;
    auto dev = serial_open(link, line_4800, err);
    ASSERT_TRUE(dev) << err;

    first->close_master(); // unplugged
    until_lost(*dev);
    // The old device lets go of its descriptor and its lock before the name is tried again.
    dev.reset();
    SERIAL_REOPEN r;
    serial_reopen_start(r, link, line_4800, 0);
    first.reset();
    // This try is due and fails, and a failed try must keep the reopen waiting.
    EXPECT_EQ(serial_reopen_try(r, 1000), nullptr); // still away
    EXPECT_TRUE(r.waiting);

    PTY_PAIR second; // plugged in again, under the same link
    // create_symlink fails on a path that exists, so the old link goes first.
    fs::remove(link);
    fs::create_symlink(second.path, link);
    dev = serial_reopen_try(r, 2000);
    ASSERT_TRUE(dev) << r.last_error;
    EXPECT_FALSE(r.waiting);
    // The device keeps the name it was opened by, not the pty path behind the link, which differs
    // between the two ptys.
    EXPECT_EQ(dev->name(), link);
    termios t{};
    ASSERT_EQ(tcgetattr(second.master, &t), 0);
    EXPECT_EQ(cfgetospeed(&t), B4800);
    EXPECT_EQ(t.c_cflag & CSTOPB, tcflag_t(CSTOPB));
    const Bytes data = all_byte_values(300);
    ASSERT_EQ(write(second.master, data.data(), data.size()), ssize_t(data.size()));
    EXPECT_EQ(read_dev_for(*dev, data.size(), 5000), data);
}

TEST(Reopen, TcpServerThatRestartsOnItsPort) {
    auto server = std::make_unique<LISTENER>();
    ASSERT_GE(server->fd, 0);
    const int port = server->port;
    const std::string name = server->device();
    std::string err;
    auto dev = serial_open(name, SERIAL_SETTINGS{}, err);
    ASSERT_TRUE(dev) << err;
    int peer = accept(server->fd, nullptr, nullptr);
    ASSERT_GE(peer, 0);

    close(peer); // the server goes down
    // Closing the listener as well makes the port refuse connections, which the try at 1000
    // expects.
    server.reset();
    until_lost(*dev);
    dev.reset();
    SERIAL_REOPEN r;
    serial_reopen_start(r, name, SERIAL_SETTINGS{}, 0);
    EXPECT_EQ(serial_reopen_try(r, 1000), nullptr);
    EXPECT_NE(r.last_error.find("Connection refused"), std::string::npos) << r.last_error;

    const LISTENER again(port); // and comes back
    ASSERT_GE(again.fd, 0);
    // The kernel completes a connection to a listening socket before accept is called, so one
    // thread can connect here and accept afterwards.
    dev = serial_reopen_try(r, 2000);
    ASSERT_TRUE(dev) << r.last_error;
    peer = accept(again.fd, nullptr, nullptr);
    ASSERT_GE(peer, 0);
    const Bytes data = all_byte_values(100);
    ASSERT_EQ(send(peer, data.data(), data.size(), 0), ssize_t(data.size()));
    EXPECT_EQ(read_dev_for(*dev, data.size(), 5000), data);
    close(peer);
}
