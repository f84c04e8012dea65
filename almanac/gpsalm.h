// GPSALM.DAT: the almanac and system data file, read and written by both
// directions of the transfer and by the monitor's almanac loader. No console
// or device code here.
//
// Layout, every number big-endian:
//   offset 0   8 bytes  magic "GPSALMDT"
//          8   U16      format version (GPSALM_VERSION)
//         10   U16      number of records
//         12   U32      length of the whole file, check value included
//         16            the records, each:
//                         U8 data type, U8 satellite PRN (0 for pages that
//                         belong to no satellite), U8 block length n,
//                         n bytes: the block exactly as the receiver sent it
//   last 4     U32      CRC-32 (IEEE 802.3) of every byte before it
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "t_format.h"

inline constexpr char GPSALM_FILENAME[] = "GPSALM.DAT";
inline constexpr char GPSALM_MAGIC[8] = {'G', 'P', 'S', 'A', 'L', 'M', 'D', 'T'};
inline constexpr uint16_t GPSALM_VERSION = 1;
inline constexpr size_t GPSALM_HEADER_SIZE = 16;
inline constexpr size_t GPSALM_CHECK_SIZE = 4;
// Far above what 32 almanacs and three pages need; anything bigger is not ours
// and is refused before it is read into memory.
inline constexpr size_t GPSALM_MAX_FILE = 64 * 1024;

// System data types that the file carries.
inline constexpr uint8_t GPSALM_ALMANAC = 2;
inline constexpr uint8_t GPSALM_HEALTH = 3;
inline constexpr uint8_t GPSALM_IONOSPHERE = 4;
inline constexpr uint8_t GPSALM_UTC = 5;

struct GPSALM_BLOCK {
    uint8_t data_type = 0;
    uint8_t sv_prn = 0;
    uint8_t len = 0;
    uint8_t data[DORV_SYSDATA_MAX_BLOCK] = {};
};

struct GPSALM_FILE {
    std::vector<GPSALM_BLOCK> blocks; // in file order, which is the upload order
};

uint32_t gpsalm_crc32(const uint8_t* data, size_t n);

// Block length that a data type must have, or -1 for a type the file does
// not carry.
int gpsalm_block_length(uint8_t data_type);
// "Almanac SV07", "Health page", "Ionosphere", "UTC".
std::string gpsalm_block_name(uint8_t data_type, uint8_t sv_prn);
// Empty when the block may be stored and sent, else why not.
std::string gpsalm_check_block(const GPSALM_BLOCK& b);

// The file's bytes. Blocks must pass gpsalm_check_block.
std::vector<uint8_t> gpsalm_encode(const GPSALM_FILE& f);
// 0 when bytes hold a complete, undamaged file of this version whose every
// record passes gpsalm_check_block; else 1 and error says why, in words that
// follow the file's name ("is truncated ..."). out is only written on 0.
short gpsalm_decode(const uint8_t* bytes, size_t n, GPSALM_FILE& out, std::string& error);

// Reads and validates path. On failure error is one line naming the file.
short gpsalm_read(const std::string& path, GPSALM_FILE& out, std::string& error);
// 0 when gpsalm_write could put a file at path (its temporary file can be
// created beside it and path is no device, FIFO or folder); else 1 and error
// is the line gpsalm_write would give.
short gpsalm_check_writable(const std::string& path, std::string& error);
// Writes a temporary file beside path, syncs it and renames it over path, so
// path holds either its old content or the complete new one, never a part.
// On failure the temporary file is removed and error is one line.
short gpsalm_write(const std::string& path, const GPSALM_FILE& f, std::string& error);
