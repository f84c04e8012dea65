/*
 * Converts almanac data between GPSALM_BLOCK records and the bytes of the data file, and moves
 * those bytes to and from disk. One rule for a valid block serves both directions: decoding
 * applies it to each record, writing applies it before any file is touched. Encoding and decoding
 * work on memory only, while the read and write functions wrap them in POSIX calls. The decoder's
 * error text lacks the path, which the reader puts in front.
 */
#include "gpsalm.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "rpt_layout.h"

uint32_t gpsalm_crc32(const uint8_t* data, size_t n) {
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < n; ++i) {
        crc ^= data[i];
        // The mask is all ones when the low bit is set and 0 otherwise, so the polynomial is
        // folded in without a branch.
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

int gpsalm_block_length(uint8_t data_type) {
    switch (data_type) {
    case GPSALM_ALMANAC:
    case GPSALM_HEALTH:
    case GPSALM_IONOSPHERE:
    case GPSALM_UTC:
        // The report decoder's layout is the one place these lengths live.
        return dorv_0x58_data_layout(data_type)->len;
    default: return -1;
    }
}

std::string gpsalm_block_name(uint8_t data_type, uint8_t sv_prn) {
    char text[40];
    switch (data_type) {
    case GPSALM_ALMANAC: std::snprintf(text, sizeof text, "Almanac SV%02d", sv_prn); break;
    case GPSALM_HEALTH: return "Health page";
    case GPSALM_IONOSPHERE: return "Ionosphere";
    case GPSALM_UTC: return "UTC";
    default: std::snprintf(text, sizeof text, "data type %d", data_type); break;
    }
    return text;
}

std::string gpsalm_check_block(const GPSALM_BLOCK& b) {
    char text[80];
    const int want = gpsalm_block_length(b.data_type);
    if (want < 0) {
        std::snprintf(text, sizeof text, "unknown data type %d", b.data_type);
        return text;
    }
    if (b.len != want) {
        std::snprintf(text, sizeof text, "%s has %d bytes, %d expected",
                      gpsalm_block_name(b.data_type, b.sv_prn).c_str(), b.len, want);
        return text;
    }
    const bool per_sv = b.data_type == GPSALM_ALMANAC;
    if (per_sv ? (b.sv_prn < 1 || b.sv_prn > 32) : b.sv_prn != 0) {
        std::snprintf(text, sizeof text, "%s with satellite number %d",
                      per_sv ? "Almanac" : gpsalm_block_name(b.data_type, 0).c_str(), b.sv_prn);
        return text;
    }
    return {};
}

namespace {

void put16(std::vector<uint8_t>& out, uint16_t v) {
    uint8_t b[2];
    bPutShort(&v, b);
    out.insert(out.end(), b, b + 2);
}
void put32(std::vector<uint8_t>& out, uint32_t v) {
    uint8_t b[4];
    bPutULong(&v, b);
    out.insert(out.end(), b, b + 4);
}

} // namespace

std::vector<uint8_t> gpsalm_encode(const GPSALM_FILE& f) {
    std::vector<uint8_t> out(GPSALM_MAGIC, GPSALM_MAGIC + sizeof GPSALM_MAGIC);
    // The header carries the full length ahead of the records, so it is added up first: one
    // 40-byte block gives 16 + 4 + 3 + 40 = 63.
    size_t total = GPSALM_HEADER_SIZE + GPSALM_CHECK_SIZE;
    for (const GPSALM_BLOCK& b : f.blocks)
        total += 3 + b.len;
    put16(out, GPSALM_VERSION);
    put16(out, static_cast<uint16_t>(f.blocks.size()));
    put32(out, static_cast<uint32_t>(total));
    for (const GPSALM_BLOCK& b : f.blocks) {
        out.push_back(b.data_type);
        out.push_back(b.sv_prn);
        out.push_back(b.len);
        out.insert(out.end(), b.data, b.data + b.len);
    }
    put32(out, gpsalm_crc32(out.data(), out.size()));
    return out;
}

// The checks run from the outside in, each making the next one's reads valid: minimum size before
// the fixed offsets, exact length before the check value, check value before the records.
short gpsalm_decode(const uint8_t* bytes, size_t n, GPSALM_FILE& out, std::string& error) {
    char text[120];
    // Only the bytes present are compared, so a file cut off inside the magic is called truncated
    // and not foreign: the 5 bytes "GPSAL" pass this test and fail the size test.
    const size_t magic_seen = n < sizeof GPSALM_MAGIC ? n : sizeof GPSALM_MAGIC;
    if (n == 0 || std::memcmp(bytes, GPSALM_MAGIC, magic_seen) != 0) {
        error = "is not an almanac data file";
        return 1;
    }
    if (n < GPSALM_HEADER_SIZE + GPSALM_CHECK_SIZE) {
        std::snprintf(text, sizeof text, "is truncated (%zu bytes)", n);
        error = text;
        return 1;
    }
    // Tested ahead of the lengths and the check value, so a file of another version is named as
    // such even where the rest of it differs.
    const uint16_t version = static_cast<uint16_t>(bGetShort(bytes + 8));
    if (version != GPSALM_VERSION) {
        std::snprintf(text, sizeof text, "has format version %u; this program reads version %u",
                      version, GPSALM_VERSION);
        error = text;
        return 1;
    }
    const uint16_t count = static_cast<uint16_t>(bGetShort(bytes + 10));
    const uint32_t total = bGetULong(bytes + 12);
    if (n < total) {
        std::snprintf(text, sizeof text, "is truncated (%zu of %u bytes)", n, total);
        error = text;
        return 1;
    }
    if (n > total) {
        std::snprintf(text, sizeof text, "is damaged (%zu bytes, its header says %u)", n, total);
        error = text;
        return 1;
    }
    const size_t body_end = n - GPSALM_CHECK_SIZE;
    if (gpsalm_crc32(bytes, body_end) != bGetULong(bytes + body_end)) {
        error = "is damaged (check value does not match)";
        return 1;
    }

    GPSALM_FILE f;
    f.blocks.reserve(count);
    size_t at = GPSALM_HEADER_SIZE;
    for (unsigned i = 0; i < count; ++i) {
        // at never passes body_end, so the unsigned differences do not wrap, and the first test
        // must come first as it makes bytes[at + 2] a readable length. With 43 bytes left a
        // 40-byte block just fits; with 42 it is refused.
        if (body_end - at < 3 || body_end - at - 3 < bytes[at + 2]) {
            error = "is damaged (records overrun the file)";
            return 1;
        }
        GPSALM_BLOCK b;
        b.data_type = bytes[at];
        b.sv_prn = bytes[at + 1];
        b.len = bytes[at + 2];
        // Must come before the copy, because b.data has room for no more; gpsalm_check_block sees
        // the record only afterwards.
        if (b.len > DORV_SYSDATA_MAX_BLOCK) {
            error = "is damaged (record too long)";
            return 1;
        }
        std::memcpy(b.data, bytes + at + 3, b.len);
        at += 3 + b.len;
        const std::string why = gpsalm_check_block(b);
        if (!why.empty()) {
            std::snprintf(text, sizeof text, "has a bad record %u: %s", i + 1, why.c_str());
            error = text;
            return 1;
        }
        // Two almanacs of one satellite would be loaded twice and counted
        // twice; no transfer writes such a file.
        for (const GPSALM_BLOCK& seen : f.blocks)
            if (seen.data_type == b.data_type && seen.sv_prn == b.sv_prn) {
                std::snprintf(text, sizeof text, "has a second record of %s (record %u)",
                              gpsalm_block_name(b.data_type, b.sv_prn).c_str(), i + 1);
                error = text;
                return 1;
            }
        f.blocks.push_back(b);
    }
    // Catches a header count lower than the records present, which a matching check value does not
    // rule out.
    if (at != body_end) {
        error = "is damaged (bytes after the last record)";
        return 1;
    }
    out = std::move(f);
    return 0;
}

namespace {

std::string errno_line(const char* what, const std::string& path, int err) {
    return std::string(what) + " " + path + ": " + std::strerror(err);
}

// write may take fewer bytes than asked or be interrupted by a signal, so the loop carries on from
// where it stopped. On false, errno still holds the cause.
bool write_all(int fd, const uint8_t* p, size_t n) {
    while (n > 0) {
        const ssize_t w = ::write(fd, p, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += w;
        n -= static_cast<size_t>(w);
    }
    return true;
}

mode_t file_mode(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) return st.st_mode & 07777;
    // umask reports the mask only by replacing it, so it goes to 0 and straight back. With a mask
    // of 022 a new file gets 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

} // namespace

short gpsalm_read(const std::string& path, GPSALM_FILE& out, std::string& error) {
    // Without O_NONBLOCK a FIFO would hold the open until a writer came;
    // it is refused below like any other file that is not a regular one.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        error = errno_line("Cannot open", path, errno);
        return 1;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        error = errno_line("Cannot read", path, errno);
        ::close(fd);
        return 1;
    }
    if (!S_ISREG(st.st_mode) || static_cast<uint64_t>(st.st_size) > GPSALM_MAX_FILE) {
        error = path + " is not an almanac data file";
        ::close(fd);
        return 1;
    }
    // Read to the end rather than trusting the size, in case it is growing.
    std::vector<uint8_t> bytes(static_cast<size_t>(st.st_size) + 1);
    // The buffer is one byte longer than the size reported, so growth since the fstat shows up in
    // have: 63 bytes expected, 64 read.
    size_t have = 0;
    while (have < bytes.size()) {
        const ssize_t r = ::read(fd, bytes.data() + have, bytes.size() - have);
        if (r < 0) {
            if (errno == EINTR) continue;
            error = errno_line("Cannot read", path, errno);
            ::close(fd);
            return 1;
        }
        if (r == 0) break;
        have += static_cast<size_t>(r);
    }
    ::close(fd);
    if (have > GPSALM_MAX_FILE) {
        error = path + " is not an almanac data file";
        return 1;
    }
    std::string why;
    if (gpsalm_decode(bytes.data(), have, out, why) != 0) {
        error = path + " " + why;
        return 1;
    }
    return 0;
}

short gpsalm_check_writable(const std::string& path, std::string& error) {
    struct stat st {};
    // A missing file passes. A device or FIFO needs the test because the rename in gpsalm_write
    // would replace it with a plain file.
    if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        error = "Cannot write " + path + ": not a regular file";
        return 1;
    }
    std::string tmp = path + ".XXXXXX";
    const int fd = ::mkstemp(tmp.data());
    if (fd < 0) {
        error = errno_line("Cannot write", path, errno);
        return 1;
    }
    ::close(fd);
    ::unlink(tmp.c_str());
    return 0;
}

short gpsalm_write(const std::string& path, const GPSALM_FILE& f, std::string& error) {
    for (const GPSALM_BLOCK& b : f.blocks) {
        const std::string why = gpsalm_check_block(b);
        if (!why.empty()) {
            error = "Not writing " + path + ": " + why;
            return 1;
        }
    }
    const std::vector<uint8_t> bytes = gpsalm_encode(f);

    // The temporary file sits in the same directory so the rename stays on
    // one file system and is atomic.
    std::string tmp = path + ".XXXXXX";
    const int fd = ::mkstemp(tmp.data());
    if (fd < 0) {
        error = errno_line("Cannot write", path, errno);
        return 1;
    }
    // Keeps the first failure: later steps are skipped once it is set, except close, which must
    // run to release the descriptor.
    int err = 0;
    if (!write_all(fd, bytes.data(), bytes.size())) err = errno;
    // The data must reach the disk before the rename, or a crash could leave the new name on an
    // incomplete file.
    if (err == 0 && ::fsync(fd) != 0) err = errno;
    // mkstemp makes the file private; keep the mode the old file had, or
    // what a plain create would have given.
    if (err == 0 && ::fchmod(fd, file_mode(path)) != 0) err = errno;
    if (::close(fd) != 0 && err == 0) err = errno;
    if (err == 0 && ::rename(tmp.c_str(), path.c_str()) != 0) err = errno;
    if (err != 0) {
        ::unlink(tmp.c_str());
        error = errno_line("Cannot write", path, err);
        return 1;
    }
    // Make the rename itself durable.
    const size_t slash = path.rfind('/');
    // The slash is kept, so "/GPSALM.DAT" gives "/" and not an empty name; a bare file name gives
    // ".".
    const std::string dir = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // The new file is already in place, so a failure from here on is not reported.
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return 0;
}
