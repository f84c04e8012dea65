// The monitor's record file: completed reports, each framed again as it
// arrived (DLE, ID, data with every 0x10 doubled, DLE, ETX), and nothing
// else: no commands, no text between packets. Any DORV reader (dorvdecode)
// reads it back as the same reports.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct RECORD_FILE {
    int fd = -1;
    std::string path;
    std::string error; // the last failure, one line naming the file
};

// Creates or truncates path for writing, closing an earlier file first.
// 0, or -1 with error set.
int record_open(RECORD_FILE& rf, const std::string& path);
void record_close(RECORD_FILE& rf);
bool record_is_open(const RECORD_FILE& rf);

// Largest report a DORV reader can frame back. A longer run, or an ID that
// no reader takes as one (0x00, ETX, DLE), can only be noise and is not
// written.
inline constexpr uint32_t RECORD_MAX_DATA = 256;

// Writes one report in a single write, so a crash loses no more than the
// report being written. 0 (also for a report left out), or -1 with error
// set when no file is open or the write failed (disk full).
int record_packet(RECORD_FILE& rf, uint8_t id, const uint8_t* data, uint32_t length);

// The frame record_packet writes, into out (room for 2 * length + 4 bytes);
// its size, or 0 for a report that is left out.
size_t record_frame(uint8_t id, const uint8_t* data, uint32_t length, uint8_t* out);
