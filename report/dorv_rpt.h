// Report display: turns one complete report packet into lines of text in a
// caller's buffer. Pure text, no terminal: DORVCHAT, dorvdecode and the tests
// share it.
#pragma once

#include <cstdint>

#include "t_struct.h"

// Size of the caller's output buffer (DORVCHAT's outbuf).
inline constexpr int DORV_RPT_BUFSIZE = 2000;

// ---- Module state ----------------------------------------------------------
// Per thread, so that several decoders can run at once.

// Write cursor and end of the buffer, valid only during rpt_packet; null
// otherwise. Every display routine appends at pbuf and never reaches pbuf_end:
// the last byte of the buffer always stays free for the terminating zero.
extern thread_local char* pbuf;
extern thread_local char* pbuf_end;
// Outcome of the current packet: 0 shown (or nothing to show), 1 no display
// for this ID or 0x8F subcode, 2 the decoder rejected the length. These are
// the display's own numbers, "no display" before "refused", the other way
// round from DORV_RESULT: parsed is set only through parsed_code.
extern thread_local int16_t parsed;
constexpr int16_t parsed_code(DORV_RESULT r) {
    switch (r) {
    case DORV_OK: return 0;
    case DORV_NO_DECODER: return 1;
    case DORV_BAD_LENGTH: return 2;
    }
    return 2;
}
// ID of the previous packet seen by print_msg_table_header; 0 at start.
extern thread_local uint8_t last_rptcode;
// Day abbreviations by day of the GPS week, 0 = Sunday.
extern const char* const dayname[7];

// ---- Entry points ----------------------------------------------------------

// Writes the text of one complete report into [pos, end): the table heading
// when one is due, then the report's lines, or the failure line and a hex
// dump. The text is always NUL-terminated inside the buffer and cut cleanly
// when it would not fit.
void rpt_packet(const DORVPKT& rpt, char* pos, char* end);

// Writes the title and column lines of the table-row reports (0x5A, 0x5B,
// 0x5C, 0x85) into [pos, end), unless force is 0 and rptcode is the same as
// the previous call's. Returns the number of characters written.
int print_msg_table_header(int rptcode, char* pos, char* end, int force);

// Failure line ("Bad length" or "translation not supported", by parsed) and
// a dump of the data bytes, 20 to a line. Writes at pbuf.
void unknown_rpt(const DORVPKT& rpt);

// Day and clock of a GPS time of week, or the no-time / bad-time text. The
// result is one buffer per thread that the next call overwrites. The time is a
// single: a double time of fix is rounded to one first, which decides
// "no time" and "bad time" the way the receiver's singles do.
const char* show_time(float time_of_week);

// Echo of one byte received between packets: CR and LF ask for a line
// break, "$" and ">" start a sentence on a new line, a control byte shows as
// a letter (0x01 as "A"), and a line wraps after 75 characters. nprintchar
// counts the characters echoed on the current line. The caller writes a
// line break first when line_break is set, then ch unless it is -1.
struct RPT_ECHO {
    bool line_break;
    int ch;
};
RPT_ECHO rpt_echo_byte(int16_t& nprintchar, uint8_t b);

// ---- Display routines --------------------------------------------------------
// Called by rpt_packet, which sets pbuf. Each calls its decoder; on a wrong
// length it sets parsed to parsed_code(DORV_BAD_LENGTH) and writes nothing.

void show_chan_A_config(const DORVPKT& rpt);            // 0x3D
void rpt_almanac_data_page(const DORVPKT& rpt);         // 0x40
void rpt_GPS_time(const DORVPKT& rpt);                  // 0x41
void rpt_single_ECEF_position(const DORVPKT& rpt);      // 0x42
void rpt_single_ECEF_velocity(const DORVPKT& rpt);      // 0x43
void rpt_SW_version(const DORVPKT& rpt);                // 0x45
void rpt_rcvr_health(const DORVPKT& rpt);               // 0x46
void rpt_SNR_all_SVs(const DORVPKT& rpt);               // 0x47
void rpt_GPS_system_message(const DORVPKT& rpt);        // 0x48
void rpt_almanac_health_page(const DORVPKT& rpt);       // 0x49
void rpt_single_lla_position(const DORVPKT& rpt);       // 0x4A, 20 bytes
void rpt_ref_alt(const DORVPKT& rpt);                   // 0x4A, 9 bytes
void rpt_rcvr_id_and_status(const DORVPKT& rpt);        // 0x4B
void rpt_operating_parameters(const DORVPKT& rpt);      // 0x4C
void rpt_oscillator_offset(const DORVPKT& rpt);         // 0x4D
void rpt_GPS_time_set_response(const DORVPKT& rpt);     // 0x4E
void rpt_UTC_offset(const DORVPKT& rpt);                // 0x4F
void rpt_1SV_bias(const DORVPKT& rpt);                  // 0x54
void rpt_io_opt(const DORVPKT& rpt);                    // 0x55
void rpt_ENU_velocity(const DORVPKT& rpt);              // 0x56
void rpt_last_fix_info(const DORVPKT& rpt);             // 0x57
void rpt_GPS_system_data(const DORVPKT& rpt);           // 0x58
void rpt_SVs_enabled(const DORVPKT& rpt);               // 0x59
void rpt_raw_msmt(const DORVPKT& rpt);                  // 0x5A
void rpt_SV_ephemeris_status(const DORVPKT& rpt);       // 0x5B
void rpt_SV_tracking_status(const DORVPKT& rpt);        // 0x5C
void rpt_allSV_selection(const DORVPKT& rpt);           // 0x6D
void rpt_full_msmt_packet_controls(const DORVPKT& rpt); // 0x6E
void rpt_full_msmt_packet(const DORVPKT& rpt);          // 0x6F
void show_pv_operation(const DORVPKT& rpt);             // 0x70
void show_pos_filter(const DORVPKT& rpt);               // 0x72
void show_altitude_filter(const DORVPKT& rpt);          // 0x74
void rpt_DGPS_maxage(const DORVPKT& rpt);               // 0x78
void rpt_nmea_parameters(const DORVPKT& rpt);           // 0x7B
void rpt_BEXA_parameters(const DORVPKT& rpt);           // 0x7F
void rpt_DGPS_position_mode(const DORVPKT& rpt);        // 0x82
void rpt_double_ECEF_position(const DORVPKT& rpt);      // 0x83
void rpt_double_lla_position(const DORVPKT& rpt);       // 0x84
void rpt_dgps_info(const DORVPKT& rpt);                 // 0x85
void rpt_marlo_rcvr_config(const DORVPKT& rpt);         // 0xBB
void rpt_rcvr_serial_port_config(const DORVPKT& rpt);   // 0xBC

// 0x8F superpackets, by subcode.
void rpt_8F03(const DORVPKT& rpt);
void rpt_8F15(const DORVPKT& rpt);
void rpt_8F17(const DORVPKT& rpt);
void rpt_8F18(const DORVPKT& rpt);
void rpt_8F19(const DORVPKT& rpt);
void rpt_8F20(const DORVPKT& rpt);
void rpt_8F23(const DORVPKT& rpt);
void rpt_8F24(const DORVPKT& rpt);
void rpt_8F25(const DORVPKT& rpt);
void rpt_8F26(const DORVPKT& rpt);
void rpt_8F27(const DORVPKT& rpt);
void rpt_8F40(const DORVPKT& rpt);
