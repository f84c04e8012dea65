// The packet record and the result structures of the report decoders.
#pragma once

#include <cstdint>

#include "dorvincl.h"

// One record serves both directions: commands being built and reports being
// received. Field order and size are part of the contract (262 bytes).
struct DORVPKT {
    int16_t counter; // not touched by framing or codec
    int16_t len;     // data bytes in buf, ID not counted, doubled DLEs once
    uint8_t status;  // RX_* receive state; 0 for a record being built
    uint8_t code;    // packet ID
    uint8_t buf[DORV_MAX_DATA];
};
static_assert(sizeof(DORVPKT) == 262, "DORVPKT must stay 262 bytes");

// Report number of a packet: the ID, or 256 + subcode for a 0x8F
// superpacket. A 0x8F without data has no subcode and keeps its bare ID.
inline int dorv_report_number(uint8_t code, int16_t len, const uint8_t* buf) {
    if (code == DORV_SUPER_RPT && len > 0) return 256 + buf[0];
    return code;
}
inline int dorv_report_number(const DORVPKT& p) { return dorv_report_number(p.code, p.len, p.buf); }
