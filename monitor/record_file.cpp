/*
 * Frames reports and writes them to the one file a RECORD_FILE holds open, with a negative fd as
 * its closed state. record_packet lets record_frame build the whole frame on the stack, then
 * writes it out. System call failures go through fail, which puts the path and reason into
 * rf.error.
 */
#include "record_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "dorvincl.h"

namespace {

int fail(RECORD_FILE& rf, const std::string& what, int err) {
    rf.error = rf.path + ": " + what + ": " + std::strerror(err);
    return -1;
}

} // namespace

int record_open(RECORD_FILE& rf, const std::string& path) {
    record_close(rf);
    rf.path = path;
    rf.error.clear();
    rf.fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (rf.fd < 0) return fail(rf, "cannot create", errno);
    return 0;
}

void record_close(RECORD_FILE& rf) {
    if (rf.fd >= 0) ::close(rf.fd);
    rf.fd = -1;
}

bool record_is_open(const RECORD_FILE& rf) {
    return rf.fd >= 0;
}

size_t record_frame(uint8_t id, const uint8_t* data, uint32_t length, uint8_t* out) {
    if (id == 0x00 || id == ETX || id == DLE || length > RECORD_MAX_DATA) return 0;
    size_t n = 0;
    out[n++] = DLE;
    out[n++] = id;
    for (uint32_t i = 0; i < length; ++i) {
        if (data[i] == DLE) out[n++] = DLE;
        out[n++] = data[i];
    }
    out[n++] = DLE;
    out[n++] = ETX;
    return n;
}

int record_packet(RECORD_FILE& rf, uint8_t id, const uint8_t* data, uint32_t length) {
    if (rf.fd < 0) {
        rf.error = "no record file is open";
        return -1;
    }
    // Worst case: 256 data bytes, all DLE, double to 512, and the four framing bytes make 516.
    uint8_t frame[2 * RECORD_MAX_DATA + 4];
    const size_t n = record_frame(id, data, length, frame);
    size_t done = 0;
    // A report left out has n = 0 and falls through to success; a short write continues from done.
    while (done < n) {
        const ssize_t w = ::write(rf.fd, frame + done, n - done);
        if (w < 0 && errno == EINTR) continue;
        if (w < 0) return fail(rf, "cannot write", errno);
        if (w == 0) return fail(rf, "cannot write", ENOSPC);
        done += static_cast<size_t>(w);
    }
    return 0;
}
