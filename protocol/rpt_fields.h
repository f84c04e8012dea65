// Every decoded field of a report under its field name, for exporters that
// write JSON lines or CSV. Built on the same layouts and decoders as the
// rpt_0x.. functions, so a report is never parsed a second way.
#pragma once

#include <cstdint>
#include <vector>

#include "t_struct.h"

enum class DORV_FIELD_KIND : uint8_t { integer, real, text };

struct DORV_FIELD {
    const char* name; // the field's name, static storage
    DORV_FIELD_KIND kind;
    bool single;   // a real that was a 4-byte float: print with float precision
    int16_t index; // -1 for a scalar, else the element of a list (or block number)
    int64_t i;     // kind integer
    double d;      // kind real
    char text[24]; // kind text, NUL-terminated; empty otherwise
};

// Fills out (cleared first; its capacity is reused) with the fields of pkt in
// wire order. Returns DORV_OK, DORV_BAD_LENGTH (also for a refused subcode or
// mode) or DORV_NO_DECODER for an ID or subcode without a decoder; unless
// DORV_OK, out is left empty.
DORV_RESULT dorv_decode_fields(const DORVPKT& pkt, std::vector<DORV_FIELD>& out);
