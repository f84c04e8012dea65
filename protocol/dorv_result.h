// Result of decoding one report: what the rpt_0x.. decoders return, and
// what the field view and dorvdecode report for a packet.
#pragma once

enum DORV_RESULT : short {
    DORV_OK = 0,
    // The data length (or, for a few reports, the subcode or mode) does not
    // fit the report's layout.
    DORV_BAD_LENGTH = 1,
    // No decoder for this ID or 0x8F subcode (in the report text: no
    // display); the field view gives it, a typed decoder never does.
    DORV_NO_DECODER = 2,
};

// Number of results, for tables indexed by one.
inline constexpr int DORV_RESULT_COUNT = 3;

// The result's name as the exporters write it (status fields, statistics).
constexpr const char* dorv_result_name(DORV_RESULT r) {
    switch (r) {
    case DORV_OK: return "decoded";
    case DORV_BAD_LENGTH: return "bad_length";
    case DORV_NO_DECODER: return "unsupported";
    }
    return "invalid";
}
