// Receive side of the protocol: the framing state machine and the report
// decoders.
#pragma once

#include <cstddef>
#include <cstdint>

#include "t_struct.h"

// Feeds one byte to the framing state machine. Values outside 0..255 (the
// serial driver's -1 for "nothing received") change nothing. After each call
// the caller reads rpt.status; a complete packet stays until the caller sets
// status back to RX_IDLE, and the next byte fed discards it.
void dorv_input_proc(DORVPKT& rpt, int16_t inbyte);

// Bulk form of dorv_input_proc with exactly the same result as feeding the
// bytes one at a time. It stops right after a byte that completes a packet,
// or right after a byte that leaves the machine idle (text between packets),
// so the caller sees every event in order.
struct DORV_FEED {
    size_t used; // bytes consumed from the input
    size_t text; // of those, how many at the end were outside any packet
};
DORV_FEED dorv_input_block(DORVPKT& rpt, const uint8_t* data, size_t n);
