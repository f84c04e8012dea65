// Send side of the protocol: the big-endian field codec, send_cmd and the
// command packet encoders.
#pragma once

#include <bit>
#include <cstdint>
#include <functional>

#include "t_struct.h"

// ---- Field codec -------------------------------------------------------
// Built from shifts and bit casts, so the wire order is right on any host.

inline int16_t bGetShort(const uint8_t* bp) {
    return static_cast<int16_t>(static_cast<uint16_t>((bp[0] << 8) | bp[1]));
}
inline uint32_t bGetULong(const uint8_t* bp) {
    return (static_cast<uint32_t>(bp[0]) << 24) | (static_cast<uint32_t>(bp[1]) << 16) |
           (static_cast<uint32_t>(bp[2]) << 8) | static_cast<uint32_t>(bp[3]);
}
inline int32_t bGetLong(const uint8_t* bp) { return static_cast<int32_t>(bGetULong(bp)); }
inline float bGetSingle(const uint8_t* bp) { return std::bit_cast<float>(bGetULong(bp)); }
inline double bGetDouble(const uint8_t* bp) {
    const uint64_t v = (static_cast<uint64_t>(bGetULong(bp)) << 32) | bGetULong(bp + 4);
    return std::bit_cast<double>(v);
}

inline void bPutShort(const uint16_t* in, uint8_t* out) {
    out[0] = static_cast<uint8_t>(*in >> 8);
    out[1] = static_cast<uint8_t>(*in);
}
inline void bPutShort(const int16_t* in, uint8_t* out) {
    const uint16_t u = static_cast<uint16_t>(*in);
    bPutShort(&u, out);
}
inline void bPutULong(const uint32_t* in, uint8_t* out) {
    out[0] = static_cast<uint8_t>(*in >> 24);
    out[1] = static_cast<uint8_t>(*in >> 16);
    out[2] = static_cast<uint8_t>(*in >> 8);
    out[3] = static_cast<uint8_t>(*in);
}
inline void bPutULong(const int32_t* in, uint8_t* out) {
    const uint32_t u = static_cast<uint32_t>(*in);
    bPutULong(&u, out);
}
inline void bPutFloat(const float* in, uint8_t* out) {
    const uint32_t u = std::bit_cast<uint32_t>(*in);
    bPutULong(&u, out);
}
inline void bPutDouble(const double* in, uint8_t* out) {
    const uint64_t u = std::bit_cast<uint64_t>(*in);
    const uint32_t hi = static_cast<uint32_t>(u >> 32), lo = static_cast<uint32_t>(u);
    bPutULong(&hi, out);
    bPutULong(&lo, out + 4);
}

// ---- Sending -------------------------------------------------------------

// Byte sink: takes one byte, returns a status that send_cmd ignores.
using DORV_SENDB = std::function<int16_t(uint8_t)>;

// Writes DLE, ID, the data with every 0x10 doubled, DLE, ETX; byte by byte,
// nothing buffered. The ID is never doubled.
void send_cmd(const DORVPKT& cmd, const DORV_SENDB& sendb);
