// A lost device opened again under its name: a pty behind a link that is
// pointed at a new pty, and a TCP serial server that restarts on its port.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <filesystem>
#include <netinet/in.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include "pty_pair.h"
#include "serial_reopen.h"
#include "test_files.h"

namespace fs = std::filesystem;

namespace {

const SERIAL_SETTINGS line_4800{4800, 7, 2, 'E'};

// Reads until the device reports its loss.
void until_lost(SerialDevice& dev) {
    bool lost = false;
    read_dev_for(dev, 1 << 20, 5000, &lost);
    ASSERT_TRUE(lost);
}

// A listening socket on a port of 127.0.0.1 (0: any), one that a restarted
// server can open again while the old connection is in TIME_WAIT.
int listen_on(int port) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int on = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(port));
    if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(fd, 1) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

} // namespace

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
    EXPECT_EQ(serial_reopen_due_ms(r, 20000), -1);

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
    dev.reset();
    SERIAL_REOPEN r;
    serial_reopen_start(r, link, line_4800, 0);
    first.reset();
    EXPECT_EQ(serial_reopen_try(r, 1000), nullptr); // still away
    EXPECT_TRUE(r.waiting);

    PTY_PAIR second; // plugged in again, under the same link
    fs::remove(link);
    fs::create_symlink(second.path, link);
    dev = serial_reopen_try(r, 2000);
    ASSERT_TRUE(dev) << r.last_error;
    EXPECT_FALSE(r.waiting);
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
    const int server = listen_on(0);
    ASSERT_GE(server, 0);
    sockaddr_in a{};
    socklen_t len = sizeof a;
    getsockname(server, reinterpret_cast<sockaddr*>(&a), &len);
    const int port = ntohs(a.sin_port);
    const std::string name = "tcp:127.0.0.1:" + std::to_string(port);
    std::string err;
    auto dev = serial_open(name, SERIAL_SETTINGS{}, err);
    ASSERT_TRUE(dev) << err;
    int peer = accept(server, nullptr, nullptr);
    ASSERT_GE(peer, 0);

    close(peer); // the server goes down
    close(server);
    until_lost(*dev);
    dev.reset();
    SERIAL_REOPEN r;
    serial_reopen_start(r, name, SERIAL_SETTINGS{}, 0);
    EXPECT_EQ(serial_reopen_try(r, 1000), nullptr);
    EXPECT_NE(r.last_error.find("Connection refused"), std::string::npos) << r.last_error;

    const int again = listen_on(port); // and comes back
    ASSERT_GE(again, 0);
    dev = serial_reopen_try(r, 2000);
    ASSERT_TRUE(dev) << r.last_error;
    peer = accept(again, nullptr, nullptr);
    ASSERT_GE(peer, 0);
    const Bytes data = all_byte_values(100);
    ASSERT_EQ(send(peer, data.data(), data.size(), 0), ssize_t(data.size()));
    EXPECT_EQ(read_dev_for(*dev, data.size(), 5000), data);
    close(peer);
    close(again);
}
