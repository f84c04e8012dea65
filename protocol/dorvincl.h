// Shared constants of the DORV wire protocol.
#pragma once

#include <cstdint>

inline constexpr uint8_t DLE = 0x10;
inline constexpr uint8_t ETX = 0x03;

// Receive states held in DORVPKT::status.
inline constexpr uint8_t RX_IDLE = 0;
inline constexpr uint8_t RX_COMPLETE = 1;
inline constexpr uint8_t RX_AFTER_START_DLE = 2;
inline constexpr uint8_t RX_IN_DATA = 3;
inline constexpr uint8_t RX_AFTER_DATA_DLE = 4;

// Largest number of data bytes a packet may carry.
inline constexpr int DORV_MAX_DATA = 256;

// Superpackets carry a subcode in buf[0].
inline constexpr uint8_t DORV_SUPER_CMD = 0x8E;
inline constexpr uint8_t DORV_SUPER_RPT = 0x8F;

// Per-report tables (reply counters, display dispatch) are indexed by report
// number: the ID, or 256 + subcode for 0x8F.
inline constexpr int DORV_NUM_RPTS = 512;
