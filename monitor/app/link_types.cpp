/*
 * Records packets to a file, one frame per record_packet call. record_open closes what was open
 * before and empties the target file. Failures return -1, and those of the system calls leave
 * their text in the record's error.
 */
#include "link_types.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

int fail(RECORD_FILE& rf, const char* what, int err) {
    rf.error = rf.path + ": " + what + ": " + std::strerror(err);
    return -1;
}

} // namespace

int record_open(RECORD_FILE& rf, const std::string& path) {
    record_close(rf);
    rf.path = path;
    rf.error.clear();
    rf.fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    return rf.fd < 0 ? fail(rf, "cannot create", errno) : 0;
}

void record_close(RECORD_FILE& rf) {
    if (rf.fd >= 0) ::close(rf.fd);
    rf.fd = -1;
}

bool record_is_open(const RECORD_FILE& rf) {
    return rf.fd >= 0;
}

int record_packet(RECORD_FILE& rf, uint8_t id, const uint8_t* data, uint32_t length) {
    if (rf.fd < 0) return -1;
    uint8_t frame[2 * 512 + 4];
    size_t n = 0;
    frame[n++] = 0x10;
    frame[n++] = id;
    for (uint32_t i = 0; i < length && i < 512; ++i) {
        // A 0x10 in the data is doubled so that it cannot pass for the start of the closing 0x10
        // 0x03: id 0x41 with data 01 10 02 is written as 10 41 01 10 10 02 10 03.
        if (data[i] == 0x10) frame[n++] = 0x10;
        frame[n++] = data[i];
    }
    frame[n++] = 0x10;
    frame[n++] = 0x03;
    const ssize_t w = ::write(rf.fd, frame, n);
    if (w < 0) return fail(rf, "cannot write", errno);
    // A short write sets no errno, so a full disk is given as the reason.
    if (static_cast<size_t>(w) != n) return fail(rf, "cannot write", ENOSPC);
    return 0;
}
