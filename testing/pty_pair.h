// Test helpers: a pty pair standing in for a receiver on a serial line, and
// waits with a time-out instead of fixed sleeps.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "dorv_serial.h"

using Bytes = std::vector<uint8_t>;

// The master plays the receiver; the slave's path is the device to open.
struct PTY_PAIR {
    int master = -1;
    std::string path;

    PTY_PAIR();
    ~PTY_PAIR() { close_master(); }
    void close_master();
    PTY_PAIR(const PTY_PAIR&) = delete;
    PTY_PAIR& operator=(const PTY_PAIR&) = delete;
};

// Every byte value, repeated until the block is `size` long.
Bytes all_byte_values(size_t size);

// Reads from fd until `want` bytes arrived or the time-out passed.
Bytes read_fd_for(int fd, size_t want, int timeout_ms = 5000);

// Waits the way a main loop does: poll on the device's descriptor, bounded
// by its next event time.
void wait_for_device(const SerialDevice& dev, int max_ms);

// Reads from the device until `want` bytes, the loss, or the time-out.
// lost is set when read_some reported the line gone.
Bytes read_dev_for(SerialDevice& dev, size_t want, int timeout_ms, bool* lost = nullptr);
