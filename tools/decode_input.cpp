/*
 * Turns a named file, standard input or a pipe into one stream of plain bytes, whatever its
 * compression. input_open settles the codec and sets up its decoder, input_read hands out bytes
 * through it, and input_close releases everything. Compressed input passes through raw: fill_raw
 * loads it, and the gzip and zstd readers move raw_at forward by what the codec consumed. Bytes
 * that input_open read to recognise a pipe wait in raw too, so they are not lost.
 */
#include "decode_input.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>
#include <zstd.h>

namespace {

// The size test comes first because s.size() - n would wrap round for a name shorter than the
// tail.
bool ends_with(const std::string& s, const char* tail) {
    const size_t n = std::strlen(tail);
    return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

std::string display_name(const DECODE_INPUT& in) {
    return in.name == "-" ? "standard input" : in.name;
}

// One read of the input's file, retried when a signal cuts it short.
ssize_t read_fd(const DECODE_INPUT& in, void* out, size_t n, std::string& err) {
    for (;;) {
        const ssize_t got = read(in.fd, out, n);
        if (got >= 0) return got;
        if (errno != EINTR) {
            err = display_name(in) + ": " + std::strerror(errno);
            return -1;
        }
    }
}

// Refills raw when it is used up; false on a read error.
bool fill_raw(DECODE_INPUT& in, std::string& err) {
    // Once set, raw_eof stops further reads, so at the end callers get true with raw_at ==
    // raw_len. That pair is how they recognise the end of the file.
    if (in.raw_at < in.raw_len || in.raw_eof) return true;
    in.raw_at = in.raw_len = 0;
    const ssize_t n = read_fd(in, in.raw.data(), in.raw.size(), err);
    if (n < 0) return false;
    if (n == 0) in.raw_eof = true;
    in.raw_len = static_cast<size_t>(n);
    return true;
}

// The two counts differ: at is a position in the compressed file, while decoded counts stream
// bytes from earlier successful input_read calls, without output of the call that failed.
std::string damaged(const DECODE_INPUT& in, const char* codec, const char* what, uint64_t at) {
    return display_name(in) + ": " + codec + " data " + what + " after byte " + std::to_string(at) +
           " of the file (" + std::to_string(in.decoded) + " bytes of stream read)";
}

// Both codecs may hold output back when the last call filled the buffer,
// so the end of the file is only an early end when a call with no more
// input gives nothing.
ssize_t read_gzip(DECODE_INPUT& in, uint8_t* out, size_t n, std::string& err) {
    z_stream& z = *in.gz;
    z.next_out = out;
    z.avail_out = static_cast<uInt>(n);
    // Goes round until inflate gives at least one byte, since a return of 0 would tell the caller
    // the stream has ended. A header alone, for example, uses up input and yields nothing.
    while (z.avail_out == n) {
        if (!fill_raw(in, err)) return -1;
        const bool at_end = in.raw_at == in.raw_len;
        if (at_end && in.gz_member_done) break;
        if (in.gz_member_done) { // another member follows, as cat of .gz files makes
            inflateReset(&z);
            in.gz_member_done = false;
        }
        z.next_in = in.raw.data() + in.raw_at;
        z.avail_in = static_cast<uInt>(in.raw_len - in.raw_at);
        const int rc = inflate(&z, Z_NO_FLUSH);
        // inflate lowers avail_in by what it took: with 1000 bytes offered and 200 left, used is
        // 800 and the next call starts at those 200.
        const size_t used = (in.raw_len - in.raw_at) - z.avail_in;
        in.raw_at += used;
        in.raw_offset += used;
        if (rc == Z_STREAM_END) {
            in.gz_member_done = true;
        } else if (rc != Z_OK && rc != Z_BUF_ERROR) {
            // Z_BUF_ERROR only means that no progress was possible, as when inflate is called with
            // no input left. Whether that is an early end is decided by the next test.
            err = damaged(in, "gzip", "damaged", in.raw_offset);
            return -1;
        } else if (at_end && z.avail_out == n) {
            err = damaged(in, "gzip", "ends early", in.raw_offset);
            return -1;
        }
    }
    return static_cast<ssize_t>(n - z.avail_out);
}

ssize_t read_zstd(DECODE_INPUT& in, uint8_t* out, size_t n, std::string& err) {
    ZSTD_outBuffer ob{out, n, 0};
    while (ob.pos == 0) {
        if (!fill_raw(in, err)) return -1;
        const bool at_end = in.raw_at == in.raw_len;
        // With a frame still open the loop goes on to call the decoder with empty input, which
        // lets out any output it still holds.
        if (at_end && !in.zs_frame_open) break;
        ZSTD_inBuffer ib{in.raw.data() + in.raw_at, in.raw_len - in.raw_at, 0};
        const size_t rc = ZSTD_decompressStream(in.zs, &ob, &ib);
        in.raw_at += ib.pos;
        in.raw_offset += ib.pos;
        if (ZSTD_isError(rc)) {
            err = damaged(in, "zstd", "damaged", in.raw_offset);
            return -1;
        }
        // A result of 0 means the frame is complete and fully handed out; any other value that is
        // not an error means more is to come. A following frame needs no reset here, unlike a gzip
        // member.
        in.zs_frame_open = rc != 0;
        if (at_end && ob.pos == 0) {
            err = damaged(in, "zstd", "ends early", in.raw_offset);
            return -1;
        }
    }
    return static_cast<ssize_t>(ob.pos);
}

} // namespace

// Only the ending counts, and case matters: "a.tar.gz" is gzip, "A.GZ" is plain.
INPUT_CODEC input_codec_of(const std::string& name) {
    if (ends_with(name, ".gz")) return INPUT_CODEC::gzip;
    if (ends_with(name, ".zst")) return INPUT_CODEC::zstd;
    return INPUT_CODEC::plain;
}

// stat follows symbolic links, so a link to an ordinary file counts as one.
bool input_is_regular(const std::string& name) {
    struct stat st;
    return name != "-" && stat(name.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool input_open(DECODE_INPUT& in, const std::string& name, std::string& err) {
    // Releases the descriptor and decoder of an earlier input before the assignment below
    // overwrites the only handles to them. After a failed open, what was already acquired stays in
    // in until input_close.
    input_close(in);
    in = DECODE_INPUT{};
    in.name = name;
    in.fd = name == "-" ? STDIN_FILENO : open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (in.fd < 0) {
        err = name + ": " + std::strerror(errno);
        return false;
    }
    in.codec = input_codec_of(name);
    if (in.codec == INPUT_CODEC::plain && !input_is_regular(name)) {
        in.raw.resize(1 << 18);
        // A pipe has no name to go by: its first bytes tell. They stay in
        // raw and are read first either way.
        while (in.raw_len < 4 && !in.raw_eof) {
            // A pipe may deliver fewer bytes than asked for, so reads are added up: 1 byte, then
            // 3. An input shorter than 4 bytes ends the loop through raw_eof.
            const ssize_t n = read_fd(in, in.raw.data() + in.raw_len, 4 - in.raw_len, err);
            if (n < 0) return false;
            if (n == 0) in.raw_eof = true;
            in.raw_len += static_cast<size_t>(n);
        }
        const uint8_t* b = in.raw.data();
        if (in.raw_len >= 3 && b[0] == 0x1F && b[1] == 0x8B && b[2] == 8)
            in.codec = INPUT_CODEC::gzip;
        else if (in.raw_len == 4 && b[0] == 0x28 && b[1] == 0xB5 && b[2] == 0x2F && b[3] == 0xFD)
            in.codec = INPUT_CODEC::zstd;
        in.raw_eof = false; // the end is found again by the next read
    }
    if (in.codec == INPUT_CODEC::plain) return true;
    // Growing or keeping the size leaves the first bytes of a pipe in place at the front of raw.
    in.raw.resize(1 << 18);
    if (in.codec == INPUT_CODEC::gzip) {
        in.gz = new z_stream{};
        // 15 + 32: a gzip or zlib header, told apart by its first bytes.
        if (inflateInit2(in.gz, 15 + 32) != Z_OK) {
            err = name + ": cannot start gzip";
            return false;
        }
        in.gz_member_done = true; // an empty file is an empty stream
    } else {
        in.zs = ZSTD_createDCtx();
        if (!in.zs) {
            err = name + ": cannot start zstd";
            return false;
        }
    }
    return true;
}

ssize_t input_read(DECODE_INPUT& in, uint8_t* out, size_t n, std::string& err) {
    ssize_t got = 0;
    switch (in.codec) {
    case INPUT_CODEC::plain:
        if (in.raw_at < in.raw_len) { // bytes looked at by input_open
            // Hands out only what is held, without reading on: with 4 bytes held and n of 3, calls
            // give 3, then 1, and later ones read straight into out.
            got = static_cast<ssize_t>(std::min(n, in.raw_len - in.raw_at));
            std::memcpy(out, in.raw.data() + in.raw_at, static_cast<size_t>(got));
            in.raw_at += static_cast<size_t>(got);
            break;
        }
        got = read_fd(in, out, n, err);
        if (got < 0) return -1;
        break;
    case INPUT_CODEC::gzip: got = read_gzip(in, out, n, err); break;
    case INPUT_CODEC::zstd: got = read_zstd(in, out, n, err); break;
    }
    // Skips both the end (0) and a codec's error (-1), which would wrap the unsigned count.
    if (got > 0) in.decoded += static_cast<uint64_t>(got);
    return got;
}

bool input_seek(DECODE_INPUT& in, uint64_t offset, std::string& err) {
    if (in.codec == INPUT_CODEC::plain &&
        lseek(in.fd, static_cast<off_t>(offset), SEEK_SET) == static_cast<off_t>(offset))
        return true;
    // errno is used only for a plain input, where lseek was really tried; for a compressed one it
    // would be left over from something else.
    err = display_name(in) + ": " +
          (in.codec == INPUT_CODEC::plain ? std::strerror(errno) : "cannot seek");
    return false;
}

// Standard input stays open for the process. Each handle is cleared once released, so a second
// call does nothing, and input_open can call this on a fresh DECODE_INPUT.
void input_close(DECODE_INPUT& in) {
    if (in.fd >= 0 && in.fd != STDIN_FILENO) close(in.fd);
    in.fd = -1;
    if (in.gz) {
        inflateEnd(in.gz);
        delete in.gz;
        in.gz = nullptr;
    }
    if (in.zs) {
        ZSTD_freeDCtx(in.zs);
        in.zs = nullptr;
    }
}
