// Test helpers: a pty pair standing in for a receiver on a serial line, and
// waits with a time-out instead of fixed sleeps.
#pragma once

#include <chrono>
#include <cstdint>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "dorv_serial.h"

using Bytes = std::vector<uint8_t>;

// The master plays the receiver; the slave's path is the device to open.
struct PTY_PAIR {
    int master = -1;
    std::string path;

    PTY_PAIR() {
        int slave = -1;
        char name[256] = {};
        if (openpty(&master, &slave, name, nullptr, nullptr) != 0) return;
        path = name;
        // Reopened by path from the device layer; this descriptor is not needed.
        close(slave);
        fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
    }
    ~PTY_PAIR() { close_master(); }
    void close_master() {
        if (master >= 0) close(master);
        master = -1;
    }
    PTY_PAIR(const PTY_PAIR&) = delete;
    PTY_PAIR& operator=(const PTY_PAIR&) = delete;
};

// Every byte value, repeated until the block is `size` long.
inline Bytes all_byte_values(size_t size) {
    Bytes b(size);
    for (size_t i = 0; i < size; ++i)
        b[i] = static_cast<uint8_t>(i);
    return b;
}

// Reads from fd until `want` bytes arrived or the time-out passed.
inline Bytes read_fd_for(int fd, size_t want, int timeout_ms = 5000) {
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

// Waits the way a main loop does: poll on the device's descriptor, bounded
// by its next event time.
inline void wait_for_device(const SerialDevice& dev, int max_ms) {
    int timeout = dev.next_event_ms();
    if (timeout < 0 || timeout > max_ms) timeout = max_ms;
    pollfd p{dev.poll_fd(), POLLIN, 0};
    poll(&p, dev.poll_fd() >= 0 ? 1 : 0, timeout);
}

// Reads from the device until `want` bytes, the loss, or the time-out.
// lost is set when read_some reported the line gone.
inline Bytes read_dev_for(SerialDevice& dev, size_t want, int timeout_ms, bool* lost = nullptr) {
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
            continue;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        wait_for_device(dev, static_cast<int>(left.count()));
    }
    return got;
}
