// Inputs of dorvdecode: a file, standard input or a pipe, read as it is or
// through gzip or zstd: a file by its name's ending (".gz", ".zst"),
// standard input and pipes by their first bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <sys/types.h>

struct z_stream_s;
struct ZSTD_DCtx_s;

enum class INPUT_CODEC { plain, gzip, zstd };

struct DECODE_INPUT {
    std::string name; // as given; "-" is standard input
    int fd = -1;
    INPUT_CODEC codec = INPUT_CODEC::plain;
    std::vector<uint8_t> raw; // compressed bytes read but not yet used
    size_t raw_at = 0, raw_len = 0;
    uint64_t raw_offset = 0; // compressed bytes used so far
    bool raw_eof = false;
    uint64_t decoded = 0; // bytes handed out so far
    z_stream_s* gz = nullptr;
    bool gz_member_done = false;
    ZSTD_DCtx_s* zs = nullptr;
    bool zs_frame_open = false;
};

// The codec a name's ending asks for.
INPUT_CODEC input_codec_of(const std::string& name);
// True when the input is an ordinary file that can be opened again, which
// the parallel decoder needs.
bool input_is_regular(const std::string& name);

// Opens the input; false with a one-line reason in err.
bool input_open(DECODE_INPUT& in, const std::string& name, std::string& err);
// Up to n bytes of the stream: the count, 0 at its end, or -1 with a
// one-line reason in err (the name and where the damage is).
ssize_t input_read(DECODE_INPUT& in, uint8_t* out, size_t n, std::string& err);
// Skips to a byte of a plain file; false with a reason in err.
bool input_seek(DECODE_INPUT& in, uint64_t offset, std::string& err);
void input_close(DECODE_INPUT& in);
