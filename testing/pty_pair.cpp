/*
 * Opens a pseudo-terminal so a test can play the far end of a serial line, and collects bytes from
 * either end against a deadline. The constructor keeps the master descriptor and the slave's path;
 * read_fd_for works on a raw descriptor, while read_dev_for drives a SerialDevice and sleeps in
 * wait_for_device whenever a read gives nothing.
 */
#include "pty_pair.h"

#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

PTY_PAIR::PTY_PAIR() {
    int slave = -1;
    char name[256] = {};
    if (openpty(&master, &slave, name, nullptr, nullptr) != 0) return;
    path = name;
    // Reopened by path from the device layer; this descriptor is not needed.
    close(slave);
    // poll in read_fd_for may time out with nothing to read; a blocking read after it would hang
    // past the deadline.
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
}

void PTY_PAIR::close_master() {
    if (master >= 0) close(master);
    master = -1;
}

Bytes all_byte_values(size_t size) {
    Bytes b(size);
    for (size_t i = 0; i < size; ++i)
        b[i] = static_cast<uint8_t>(i);
    return b;
}

Bytes read_fd_for(int fd, size_t want, int timeout_ms) {
    Bytes got;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    uint8_t buf[4096];
    while (got.size() < want && std::chrono::steady_clock::now() < deadline) {
        pollfd p{fd, POLLIN, 0};
        poll(&p, 1, 50);
        const ssize_t r = read(fd, buf, sizeof buf);
        if (r > 0) got.insert(got.end(), buf, buf + r);
    }
    return got;
}

void wait_for_device(const SerialDevice& dev, int max_ms) {
    int timeout = dev.next_event_ms();
    if (timeout < 0 || timeout > max_ms) timeout = max_ms;
    pollfd p{dev.poll_fd(), POLLIN, 0};
    // Without a descriptor poll watches nothing and only sleeps. An event due in 20 ms with max_ms
    // 100 waits 20.
    poll(&p, dev.poll_fd() >= 0 ? 1 : 0, timeout);
}

Bytes read_dev_for(SerialDevice& dev, size_t want, int timeout_ms, bool* lost) {
    Bytes got;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    uint8_t buf[4096];
    while (got.size() < want) {
        const ssize_t r = dev.read_some(buf, sizeof buf);
        if (r == SERIAL_LOST) {
            if (lost) *lost = true;
            break;
        }
        if (r > 0) {
            got.insert(got.end(), buf, buf + r);
            // The clock is looked at only after an empty read, so waiting bytes are taken even
            // with timeout_ms 0.
            continue;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        wait_for_device(dev, static_cast<int>(left.count()));
    }
    return got;
}
