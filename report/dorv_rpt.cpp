// Report display: one display routine per report, each calling the report's
// decoder and appending its lines at pbuf.
#include "dorv_rpt.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <iterator>

#include "dorv_fmt.h"
#include "gps_time.h"
#include "t_parser.h"

// The write cursor shared by the display routines on one thread. rpt_packet aims it at the
// caller's buffer, put moves it past each piece of text, and rpt_packet sets it back to null at
// the end. While it is null, put writes nothing, so a display routine called outside rpt_packet
// shows no text.
thread_local char* pbuf = nullptr;
// One past the last byte that may be written. It has to be set together with pbuf, because put
// takes the difference of the two as the room left.
thread_local char* pbuf_end = nullptr;
// Outcome of the packet being shown, as parsed_code gives it. rpt_packet sets it to the DORV_OK
// code, rejected and dispatch overwrite it on failure, and rpt_packet and unknown_rpt read it
// afterwards.
thread_local int16_t parsed = 0;
// The last code seen by print_msg_table_header. It makes a run of equal reports share one heading
// instead of repeating it above every row.
thread_local uint8_t last_rptcode = 0;
// Index 0 is Sunday because the GPS week starts at midnight between Saturday and Sunday. Seven
// entries and no more, so check the time of week before using a day number as index.
const char* const dayname[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

namespace {

// 180/pi as a float, for the single-precision reports.
constexpr float R2D = 57.29578f;
// 180/pi in double precision, for the double-precision positions.
constexpr double R2D_DBL = 57.29577951308232;
// The value of pi that the GPS interface defines, with fewer digits than a double can hold.
// rpt_8F23 uses it to fold longitudes into the range of plus or minus half a turn.
constexpr double GPS_PI = 3.1415926535898;

// Appends formatted text at pbuf, cut at the end of the buffer. The last
// byte always stays free for the terminating zero, so a full buffer simply
// stops taking text.
[[gnu::format(printf, 1, 2)]] void put(const char* fmt, ...) {
    // Besides stopping output without a buffer, this test keeps the subtraction below from going
    // negative, which would turn into a huge size_t.
    if (pbuf == nullptr || pbuf >= pbuf_end) return;
    const size_t room = static_cast<size_t>(pbuf_end - pbuf);
    va_list ap;
    va_start(ap, fmt);
    // n is the length the whole text would have had, so it can be larger than what fitted in the
    // buffer.
    const int n = dorv_vsnprintf(pbuf, room, fmt, ap);
    va_end(ap);
    // After a formatting failure the cursor stays where it was and the text is ended there, so
    // anything half written is dropped and the next put starts at the same place.
    if (n < 0) {
        *pbuf = '\0';
        return;
    }
    // Moves onto the terminating zero, so that the next put overwrites it. With room 10 and a text
    // of 25 characters, 9 were stored and the cursor moves 9; room is then 1, and later calls
    // store just the zero and advance by 0.
    pbuf += std::min(static_cast<size_t>(n), room - 1);
}

// Text of a code from a table with an explicit upper bound.
template <size_t N>
const char* lookup(const char* const (&table)[N], unsigned code, const char* unknown) {
    // code is unsigned, so a negative argument turns into a very large number and gives the
    // unknown text as well. A table lookup therefore needs no range check at the call.
    return code < N ? table[code] : unknown;
}

// Float to int without undefined behaviour on NaN or huge values from a
// damaged packet.
int trunc_int(double v) {
    // The comparison is negated so that NaN enters this branch too, since NaN fails every ordered
    // comparison. v != v then separates NaN, which gives 0, from values too low for an int, such
    // as -1e300, which give INT32_MIN.
    if (!(v > -2147483648.0)) return v != v ? 0 : INT32_MIN;
    if (v >= 2147483647.0) return INT32_MAX;
    // The cast drops the fraction toward zero, so 3.7 gives 3 and -3.7 gives -3.
    return static_cast<int>(v);
}

// Degrees, minutes and hemisphere letter of an angle in degrees, in the
// precision of the report it comes from.
template <typename REAL> struct DEG_MIN {
    // Whole degrees without a sign; the sign of the angle survives only in hemi.
    int deg;
    REAL min;
    char hemi;
};
// Splits an angle into whole degrees and the remaining minutes: -33.5 with letters N and S gives
// 33, 30.0 and S. Zero takes the positive letter. NaN also keeps the positive letter and gives 0
// degrees with NaN minutes.
template <typename REAL> DEG_MIN<REAL> deg_min(REAL degrees, char pos_letter, char neg_letter) {
    DEG_MIN<REAL> d{0, REAL{0}, pos_letter};
    // The sign comes off before the split. Otherwise both deg and min would be negative beside a
    // hemisphere letter that already says the same.
    if (degrees < 0) {
        d.hemi = neg_letter;
        degrees = -degrees;
    }
    d.deg = trunc_int(degrees);
    // The fraction is computed in REAL throughout, REAL{60} included, so a float report isn't
    // silently widened to double.
    d.min = (degrees - static_cast<REAL>(d.deg)) * REAL{60};
    return d;
}

// Day, hours, minutes and seconds of a time of week, as show_time splits it.
// The day index is only valid when in_week is true.
struct TOW_PARTS {
    // Result of gps_tow_valid for the time that was split. The other members are filled in either
    // way.
    bool in_week;
    int day, hours, minutes;
    double seconds;
};
TOW_PARTS split_tow(double tow) {
    TOW_PARTS t{gps_tow_valid(tow), 0, 0, 0, 0.0};
    t.day = trunc_int(tow / 86400.0);
    t.hours = trunc_int(std::fmod(tow / 3600.0, 24.0));
    t.minutes = trunc_int(std::fmod(tow / 60.0, 60.0));
    t.seconds = std::fmod(tow, 60.0);
    return t;
}
// The range test has to come before the table access: 700000 s would split into day 8, beyond the
// seven names.
const char* day_text(const TOW_PARTS& t) {
    return t.in_week ? dayname[t.day] : "???";
}

// One labelled value of the system data blocks. Each line starts with a
// line break and holds two fields.
struct FIELD {
    const char* name;
    // Selects the conversion and the number of significant digits in put_fields: 7 for 'f' and 11
    // for 'D'. A code other than 'd' or 'f' prints like 'D'.
    char kind; // 'd' integer, 'f' single, 'D' double
    // Holds integers as well as reals. A double represents every 32-bit integer exactly, so the
    // cast back to int in put_fields loses nothing for such values.
    double value;
};
// Prints the fields in list order, two to a line. Inserting or removing one shifts the pairing of
// those that follow.
void put_fields(std::initializer_list<FIELD> fields) {
    int i = 0;
    for (const FIELD& f : fields) {
        // i counts from 0, so fields 0, 2, 4 and so on open a new line, and a list of odd length
        // leaves its last line half filled.
        if (i++ % 2 == 0) put("\n ");
        switch (f.kind) {
        // The space flag puts a blank where a minus sign would stand, and the minus flag aligns to
        // the left, so positive and negative values start in the same column.
        case 'd': put("  %-8s = % -12d  ", f.name, static_cast<int>(f.value)); break;
        case 'f': put("  %-8s = % -12.7g  ", f.name, f.value); break;
        default: put("  %-8s = % -18.11g  ", f.name, f.value); break;
        }
    }
}

// The health byte of each of the 32 satellites, five to a line.
void put_sv_health(const uint8_t* health) {
    // Reads exactly 32 bytes, health[0] being SV 1, so the caller must pass at least that many.
    // The output takes seven lines, the last with only SV31 and SV32.
    for (int i = 0; i < 32; ++i) {
        if (i % 5 == 0) put("\n");
        put("    SV%02d  %2X", i + 1, health[i]);
    }
}

// Accepts the 32 PRN numbers of GPS satellites; 0 is refused. rpt_GPS_system_data applies it to
// the data types that belong to one satellite.
bool prn_ok(unsigned prn) {
    return prn >= 1 && prn <= 32;
}

// Receiver port codes, shared by the channel and serial port reports.
constexpr const char* baud_texts[] = {"unknown", "110",  "300",  "600",   "1200",
                                      "2400",    "4800", "9600", "19200", "38400"};
// The index is the code, not the number of bits: code 3 means 8 data bits.
constexpr const char* data_bits_texts[] = {"5", "6", "7", "8"};
constexpr const char* parity_texts[] = {"None", "Odd", "Even"};
// Code 0 stands for 1 stop bit and code 1 for 2.
constexpr const char* stop_bits_texts[] = {"1", "2"};
constexpr const char* off_on_texts[] = {"off", "on"};
// Dynamics codes of the 0x4C and 0xBB reports. Code 0 and any code above 4 both read "unknown",
// which is why the callers print the number beside the text.
constexpr const char* dyn_texts[] = {"unknown", "Land", "Sea", "Air", "Static"};

// Bit names of the output flags shared by the 0x7F and 0x8F-40 reports.
constexpr const char* output_flag_texts[] = {"ID", "CS", "EC", "FR", "CR"};

// Fix type words of the position superpackets: none, 2D or 3D, then DGPS and
// filtering when their bits are set.
struct FIX_TEXTS {
    const char *dim, *dgps, *filt;
};
// Bit 0 wins over bit 2, so a packet with both set reads "none". The DGPS and filter words carry
// their own leading space, which lets the caller join the three directly: 0x0E gives "2D DGPS
// filtered".
FIX_TEXTS fix_texts(uint8_t flags) {
    return {(flags & 0x01)   ? "none"
            : (flags & 0x04) ? "2D"
                             : "3D",
            (flags & 0x02) ? " DGPS" : "", (flags & 0x08) ? " filtered" : ""};
}

// Records a decoder's refusal, which makes rpt_packet show the bad-length
// line and the dump instead of the report.
bool rejected(DORV_RESULT r) {
    // A true result tells the display routine to return at once, before it reads outputs that the
    // decoder may not have set or prints part of a report.
    if (r == DORV_OK) return false;
    parsed = parsed_code(r);
    return true;
}

// Common body of the channel A report (0x3D) and the channel B superpacket (0x8F-03), which differ
// here only in the title. Baud codes are translated, while the character format, stop bits and
// modes appear as the raw numbers from the packet.
void show_chan_config(const char* title, uint8_t tx_baud, uint8_t rx_baud, uint8_t char_format,
                      uint8_t stop_bits, uint8_t tx_mode, uint8_t rx_mode) {
    put("%s", title);
    put("\n   Transmit: %s baud   Receive: %s baud", lookup(baud_texts, tx_baud, "unknown"),
        lookup(baud_texts, rx_baud, "unknown"));
    put("\n   Character format: %d   Stop bits: %d", char_format, stop_bits);
    put("\n   Transmit mode: %d   Receive mode: %d", tx_mode, rx_mode);
}

} // namespace

// ---- Time ----------------------------------------------------------------------

const char* show_time(float time_of_week) {
    // One buffer per thread, reused by every call, so the returned text lasts only until the next
    // show_time on that thread. A put may therefore contain one show_time call; a line with two
    // times needs two puts.
    static thread_local char timestring[80];
    // NaN from a damaged packet fails every comparison, so it lands on "bad".
    if (time_of_week == -1.0f) {
        dorv_snprintf(timestring, sizeof timestring, "   <No time yet>   ");
    } else if (!gps_tow_valid(time_of_week)) {
        dorv_snprintf(timestring, sizeof timestring, "     <Bad time>     ");
    } else {
        // This point is reached only for a time that passed gps_tow_valid, which is what allows
        // dayname[t.day] below without going through day_text.
        const TOW_PARTS t = split_tow(time_of_week);
        // Seconds are rounded only by the format, so 59.996 shows as 60.00.
        const float seconds = static_cast<float>(t.seconds);
        dorv_snprintf(timestring, sizeof timestring, " %s %02d:%02d:%05.2f   ", dayname[t.day],
                      t.hours, t.minutes, seconds);
    }
    return timestring;
}

// ---- Dispatch ------------------------------------------------------------------

namespace {

// One row of a dispatch table: the code to match and the routine that decodes and shows that
// report. A new report needs a row here to be reached through rpt_packet.
struct RPT_DISPLAY {
    uint8_t code;
    void (*show)(const DORVPKT&);
};

// 0x4A is chosen by length in rpt_packet, 0x8F by subcode below.
constexpr RPT_DISPLAY rpt_table[] = {
    {0x3D, show_chan_A_config},
    {0x40, rpt_almanac_data_page},
    {0x41, rpt_GPS_time},
    {0x42, rpt_single_ECEF_position},
    {0x43, rpt_single_ECEF_velocity},
    {0x45, rpt_SW_version},
    {0x46, rpt_rcvr_health},
    {0x47, rpt_SNR_all_SVs},
    {0x48, rpt_GPS_system_message},
    {0x49, rpt_almanac_health_page},
    {0x4B, rpt_rcvr_id_and_status},
    {0x4C, rpt_operating_parameters},
    {0x4D, rpt_oscillator_offset},
    {0x4E, rpt_GPS_time_set_response},
    {0x4F, rpt_UTC_offset},
    {0x54, rpt_1SV_bias},
    {0x55, rpt_io_opt},
    {0x56, rpt_ENU_velocity},
    {0x57, rpt_last_fix_info},
    {0x58, rpt_GPS_system_data},
    {0x59, rpt_SVs_enabled},
    {0x5A, rpt_raw_msmt},
    {0x5B, rpt_SV_ephemeris_status},
    {0x5C, rpt_SV_tracking_status},
    {0x6D, rpt_allSV_selection},
    {0x6E, rpt_full_msmt_packet_controls},
    {0x6F, rpt_full_msmt_packet},
    {0x70, show_pv_operation},
    {0x72, show_pos_filter},
    {0x74, show_altitude_filter},
    {0x78, rpt_DGPS_maxage},
    {0x7B, rpt_nmea_parameters},
    {0x7F, rpt_BEXA_parameters},
    {0x82, rpt_DGPS_position_mode},
    {0x83, rpt_double_ECEF_position},
    {0x84, rpt_double_lla_position},
    {0x85, rpt_dgps_info},
    {0xBB, rpt_marlo_rcvr_config},
    {0xBC, rpt_rcvr_serial_port_config},
};

// Keyed by the first data byte of a 0x8F packet. The numbers overlap those of rpt_table (0x40 is
// in both with different meanings), hence the separate table.
constexpr RPT_DISPLAY superpkt_table[] = {
    {0x03, rpt_8F03}, {0x15, rpt_8F15}, {0x17, rpt_8F17}, {0x18, rpt_8F18},
    {0x19, rpt_8F19}, {0x20, rpt_8F20}, {0x23, rpt_8F23}, {0x24, rpt_8F24},
    {0x25, rpt_8F25}, {0x26, rpt_8F26}, {0x27, rpt_8F27}, {0x40, rpt_8F40},
};

// Linear search in which the first matching row is shown and ends the search, so a duplicate code
// further down would have no effect.
template <size_t N> void dispatch(const RPT_DISPLAY (&table)[N], uint8_t code, const DORVPKT& rpt) {
    for (const RPT_DISPLAY& row : table) {
        if (row.code == code) {
            row.show(rpt);
            return;
        }
    }
    // No row matched. rpt_packet sees this code after the call and has unknown_rpt print the "not
    // supported" line and the dump.
    parsed = parsed_code(DORV_NO_DECODER);
}

// Heading for a report that prints one row per packet. The columns text has to line up with the
// format string of the matching display routine; change both together.
struct TABLE_HEADER {
    uint8_t code;
    const char* title;
    const char* columns;
};
constexpr TABLE_HEADER table_headers[] = {
    {0x5A, "\nRaw Measurement Data",
     "\n   SV  Sample   SNR  Code Phase   Doppler    Seconds     Time of Meas"},
    {0x5B, "\nEphemeris Status",
     "\n    SV     Time collected     Health  IODE        t oe         Fit   URA"},
    {0x5C, "\nTracking Info",
     "\n   SV  C S Acq Eph   SNR     Time of Meas       Elev  Azim   Old Msec BadD DCol"},
    {0x85, "\nDifferential Correction Status",
     "\n    SV  Status  StaH  SV H  IODE1  IODE2  Z-count time        PRC    RRC    DRC"},
};

} // namespace

// Writes the column heading when the report code differs from the previous one, or whenever force
// is nonzero. Returns the number of characters stored, without the terminating zero, so the caller
// can advance its cursor by it. It returns 0 when the heading is not due, there is no room, or the
// code has none.
int print_msg_table_header(int rptcode, char* pos, char* end, int force) {
    if (force == 0 && rptcode == last_rptcode) return 0;
    // Recorded for every code, including those without a heading. In the sequence 0x5A, 0x41, 0x5A
    // the second 0x5A thus gets its heading again, because other text has come between the rows.
    last_rptcode = static_cast<uint8_t>(rptcode);
    if (pos == nullptr || pos >= end) return 0;
    for (const TABLE_HEADER& h : table_headers) {
        if (h.code != rptcode) continue;
        const size_t room = static_cast<size_t>(end - pos);
        const int n = dorv_snprintf(pos, room, "%s%s", h.title, h.columns);
        // When the heading was cut, n exceeds what was stored, so the result is limited to the
        // characters really present.
        return n < 0 ? 0 : static_cast<int>(std::min(static_cast<size_t>(n), room - 1));
    }
    return 0;
}

// Shows a packet that couldn't be displayed: one line with the reason, then the data bytes in hex.
// The reason comes from parsed, and a value other than the two tested here gives the dump alone.
void unknown_rpt(const DORVPKT& rpt) {
    if (parsed == parsed_code(DORV_BAD_LENGTH)) {
        put("\nDORV report packet ID %2Xh, length %d: Bad length", rpt.code, rpt.len);
    } else if (parsed == parsed_code(DORV_NO_DECODER)) {
        put("\nDORV report packet ID %2Xh, length %d: translation not supported", rpt.code,
            rpt.len);
    }
    // A record built by hand could claim more than buf holds.
    const int n = std::clamp<int>(rpt.len, 0, DORV_MAX_DATA);
    for (int i = 0; i < n; ++i) {
        // Twenty bytes to a line. The break comes before bytes 0, 20, 40 and so on, so the dump
        // starts below the reason line and an empty packet adds nothing.
        if (i % 20 == 0) put("\n");
        put(" %02X", rpt.buf[i]);
    }
}

// Decides how one byte outside a packet is echoed. nprintchar is the caller's count of characters
// on the current line and must be kept between calls. The result holds the line break decision and
// the character to show, or -1 when there is none.
RPT_ECHO rpt_echo_byte(int16_t& nprintchar, uint8_t b) {
    bool wanted = false;
    int ch = -1;
    // CR and LF show no character and only ask for a break. For CR LF after 10 characters, CR
    // breaks and clears the count, and LF then finds 0 and adds no blank line.
    if (b == 0x0D || b == 0x0A) {
        wanted = true;
    } else if (b == '$' || b == '>') {
        // Counting before the test below makes the count nonzero, so '$' and '>' cause a break
        // even as the first character on a line.
        ++nprintchar;
        wanted = true;
        ch = b;
    } else {
        ++nprintchar;
        // Control bytes become a printable character by setting bit 6: 0x02 shows as 'B' (0x42).
        // Bytes from 0x20 up pass unchanged.
        ch = b < 0x20 ? ((b & 0x3F) | 0x40) : b;
    }
    bool line_break = false;
    // Without a requested break, the line is broken once the count reaches 76, and counting starts
    // over.
    if (wanted || nprintchar > 75) {
        line_break = nprintchar != 0;
        nprintchar = 0;
    }
    return {line_break, ch};
}

// Turns one packet into text at pos. It sets up the shared cursor, writes a heading if one is due,
// runs the display routine chosen by the code, and falls back to the hex dump if that routine or
// the dispatch reported a failure. The text ends with a zero and is cut at end.
void rpt_packet(const DORVPKT& rpt, char* pos, char* end) {
    if (pos == nullptr || pos >= end) return;
    *pos = '\0';
    pbuf = pos;
    pbuf_end = end;
    // Reset for every packet; otherwise a refusal of the previous one would add a dump to a report
    // that decoded properly.
    parsed = parsed_code(DORV_OK);
    // The heading is written before the packet is decoded, so a refused packet of a tabular report
    // can still have the heading above its dump. The returned length moves the cursor past it.
    pbuf += print_msg_table_header(rpt.code, pbuf, pbuf_end, 0);

    switch (rpt.code) {
    case 0x4A:
        // Two layouts share the ID; any other length shows nothing at all.
        if (rpt.len == 20)
            rpt_single_lla_position(rpt);
        else if (rpt.len == 9)
            rpt_ref_alt(rpt);
        // parsed is left at OK for the other lengths too, so the fallback below adds no dump
        // either.
        break;
    case DORV_SUPER_RPT:
        // Without a data byte there is no subcode to choose by.
        if (rpt.len < 1)
            parsed = parsed_code(DORV_NO_DECODER);
        else
            dispatch(superpkt_table, rpt.buf[0], rpt);
        break;
    default: dispatch(rpt_table, rpt.code, rpt); break;
    }

    // Runs after the display routine. The routines return before their first put when the decoder
    // refuses, so the dump doesn't follow half a report.
    if (parsed != parsed_code(DORV_OK)) unknown_rpt(rpt);
    // Drops the pointers into the caller's buffer, which may not outlive this call.
    pbuf = nullptr;
    pbuf_end = nullptr;
}

// ---- Display routines --------------------------------------------------------

void show_chan_A_config(const DORVPKT& rpt) {
    // The display routines below share one shape: declare the outputs, let the decoder fill them,
    // return if rejected says so, and only then print. Outputs declared without an initial value
    // mustn't be read before that check.
    uint8_t tx_baud, rx_baud, char_format, stop_bits, tx_mode, rx_mode;
    if (rejected(rpt_0x3D(rpt, tx_baud, rx_baud, char_format, stop_bits, tx_mode, rx_mode))) return;
    show_chan_config("\nChannel A Configuration", tx_baud, rx_baud, char_format, stop_bits, tx_mode,
                     rx_mode);
}

void rpt_almanac_data_page(const DORVPKT& rpt) {
    uint8_t sv_prn;
    int16_t week_num;
    float t_zc, e, t_oa, i_0, OMEGA_dot, sqrt_A, OMEGA_0, omega, M_0;
    if (rejected(rpt_0x40(rpt, sv_prn, t_zc, week_num, e, t_oa, i_0, OMEGA_dot, sqrt_A, OMEGA_0,
                          omega, M_0)))
        return;
    put("\nAlmanac for SV %02d", sv_prn);
    put("\n   t_zc: %.1f s   week: %d   t_oa: %.0f s   e: %.7f", t_zc, week_num, t_oa, e);
    // The angles arrive in radians and are shown in degrees. The rate uses an exponent because it
    // is tiny: -8e-9 rad/s is -4.5837e-07 deg/s, which %.4f would show as zero.
    put("\n   sqrt_A: %.4f m^1/2   i_0: %.4f deg   OMEGA_dot: %.4e deg/s", sqrt_A, i_0 * R2D,
        OMEGA_dot * R2D);
    put("\n   OMEGA_0: %.4f deg   omega: %.4f deg   M_0: %.4f deg", OMEGA_0 * R2D, omega * R2D,
        M_0 * R2D);
}

void rpt_GPS_time(const DORVPKT& rpt) {
    float time_of_week, UTC_offset;
    int16_t week_num;
    if (rejected(rpt_0x41(rpt, time_of_week, week_num, UTC_offset))) return;
    // show_time's text begins and ends with its own spaces, which is why the %s follows the label
    // without a gap here and in similar lines.
    put("\nGPS time:%s GPS week: %d   UTC offset %.1f", show_time(time_of_week), week_num,
        UTC_offset);
}

void rpt_single_ECEF_position(const DORVPKT& rpt) {
    float pos[3], time_of_fix;
    if (rejected(rpt_0x42(rpt, pos, time_of_fix))) return;
    // No decimals: near 6.4 million, the size of an earth-centred coordinate in metres, a float
    // moves in steps of 0.5. The double-precision report prints two decimals instead.
    put("\nSXYZ:  %15.0f  %15.0f  %15.0f    %s", pos[0], pos[1], pos[2], show_time(time_of_fix));
}

void rpt_single_ECEF_velocity(const DORVPKT& rpt) {
    float vel[3], freq_offset, time_of_fix;
    if (rejected(rpt_0x43(rpt, vel, freq_offset, time_of_fix))) return;
    put("\nVelECEF: %11.3f  %11.3f  %11.3f  %12.3f%s", vel[0], vel[1], vel[2], freq_offset,
        show_time(time_of_fix));
}

void rpt_SW_version(const DORVPKT& rpt) {
    uint8_t nav_major, nav_minor, nav_day, nav_month, nav_year;
    uint8_t dsp_major, dsp_minor, dsp_day, dsp_month, dsp_year;
    if (rejected(rpt_0x45(rpt, nav_major, nav_minor, nav_day, nav_month, nav_year, dsp_major,
                          dsp_minor, dsp_day, dsp_month, dsp_year)))
        return;
    // The labels don't follow the variable names: the nav_ group is printed as the application
    // layer and the dsp_ group as the navigation firmware.
    put("\nApplication Layer Firmware %2d.%02d  %2d/%02d/%2d\nNavigation Firmware        "
        "%2d.%02d  %2d/%02d/%2d",
        nav_major, nav_minor, nav_day, nav_month, nav_year, dsp_major, dsp_minor, dsp_day,
        dsp_month, dsp_year);
}

void rpt_rcvr_health(const DORVPKT& rpt) {
    static constexpr const char* status_texts[] = {
        "Doing position fixes",           "Don't have GPS time yet",
        "Waiting for almanac collection", "DOP too high          ",
        "No satellites available",        "Only 1 satellite available",
        "Only 2 satellites available",    "Only 3 satellites available",
        "No satellites usable   ",        "Only 1 satellite usable",
        "Only 2 satellites usable",       "Only 3 satellites usable",
        "Chosen satellite unusable"};
    // The index is the bit number in the health byte. Bits 6 and 7 have no text and can be seen
    // only in the hex value.
    static constexpr const char* health_texts[] = {
        "RAM cleared at power-up", "Signal processor error ", "Channel 1 Misalignment ",
        "Channel 2 Misalignment ", "Antenna line fault: ",    "Antenna short indicator"};
    uint8_t status_code, error_code;
    if (rejected(rpt_0x46(rpt, status_code, error_code))) return;
    // The table is indexed directly in this branch, so the size test guards it. Codes 0 to 12 have
    // a text and 13 upwards take the other line.
    if (status_code < std::size(status_texts)) {
        put("\nRcvr status code = 0x%02X (%s)", status_code, status_texts[status_code]);
    } else {
        put("\nUnknown status code 0x%02X", status_code);
    }
    put("\nReceiver health byte          (0x%02X)", error_code);
    // Prints one line per set bit. Byte 0x30 gives the antenna line fault marked "short" followed
    // by the short indicator on its own line; 0x10 alone gives the fault marked "open".
    for (int bit = 0; bit < 6; ++bit) {
        const unsigned mask = 1u << bit;
        if (!(error_code & mask)) continue;
        if (bit == 4) {
            // The fault line says which of the two the antenna line shows.
            put("\n   %s", health_texts[4]);
            put("%s", (error_code & 0x20) ? " short" : " open ");
            put(" (0x%02X)", 0x10);
        } else {
            put("\n   %s    (0x%02X)", health_texts[bit], mask);
        }
    }
}

void rpt_SNR_all_SVs(const DORVPKT& rpt) {
    uint8_t nsvs, sv_prn[RPT_0x47_MAX_SVS];
    float snr[RPT_0x47_MAX_SVS];
    if (rejected(rpt_0x47(rpt, nsvs, sv_prn, snr))) return;
    put("\nSNR for satellites: %d", nsvs);
    // The heading shows the count from the packet, but the loop stays within the arrays even if
    // that count is larger than their size.
    const int n = std::min<int>(nsvs, RPT_0x47_MAX_SVS);
    for (int i = 0; i < n; ++i) {
        if (i % 6 == 0) put("\n  ");
        put(" SV%02d %5.1f", sv_prn[i], snr[i]);
    }
}

void rpt_GPS_system_message(const DORVPKT& rpt) {
    // Room for the 22 characters of a GPS special message and a terminating zero, which the %s
    // below depends on.
    char message[23];
    if (rejected(rpt_0x48(rpt, message))) return;
    put("\nGPS message: %s", message);
}

void rpt_almanac_health_page(const DORVPKT& rpt) {
    uint8_t sv_health[32];
    if (rejected(rpt_0x49(rpt, sv_health))) return;
    put("\nAlmanac health page:");
    put_sv_health(sv_health);
}

void rpt_single_lla_position(const DORVPKT& rpt) {
    float lat, lon, alt, clock_bias, time_of_fix;
    if (rejected(rpt_0x4A(rpt, lat, lon, alt, clock_bias, time_of_fix))) return;
    // Latitude and longitude are in radians. From 128 degrees up a float moves in steps of 2^-16
    // degree, or about 0.0009 minute, so the three decimals shown use up its precision.
    const DEG_MIN<float> la = deg_min(lat * R2D, 'N', 'S');
    const DEG_MIN<float> lo = deg_min(lon * R2D, 'E', 'W');
    put("\nSLLA: %4d: %06.3f  %c%5d:%06.3f  %c%10.2f  %12.2f%s", la.deg, la.min, la.hemi, lo.deg,
        lo.min, lo.hemi, alt, clock_bias, show_time(time_of_fix));
}

void rpt_ref_alt(const DORVPKT& rpt) {
    // dummy takes a value that the decoder passes out and this report doesn't show.
    float alt, dummy;
    uint8_t alt_flag;
    if (rejected(rpt_0x4A_2(rpt, alt, dummy, alt_flag))) return;
    put("\nReference Alt:   %.1f m;    %s", alt, alt_flag ? "ON" : "OFF");
}

void rpt_rcvr_id_and_status(const DORVPKT& rpt) {
    // The index is the bit number in status_1. Bits 0 and 2 have an empty text, so when set they
    // print a line with just their mask.
    static constexpr const char* status_texts[] = {"", "No RTC Timeset at power-up", "",
                                                   "Almanac not complete      "};
    uint8_t machine_id, status_1, status_2;
    if (rejected(rpt_0x4B(rpt, machine_id, status_1, status_2))) return;
    // The hex value is status_1; from status_2 only bit 0 is used, to announce superpacket
    // support.
    put("\nMachine/Code ID: %d   Status: (0x%02X) %s", machine_id, status_1,
        (status_2 & 0x01) ? "  Superpkts supported" : "");
    for (int bit = 0; bit < 4; ++bit) {
        const unsigned mask = 1u << bit;
        if (status_1 & mask) put("\n   %s (0x%02X)", status_texts[bit], mask);
    }
}

void rpt_operating_parameters(const DORVPKT& rpt) {
    uint8_t dyn_code;
    float el_mask, snr_mask, dop_mask, dop_switch;
    if (rejected(rpt_0x4C(rpt, dyn_code, el_mask, snr_mask, dop_mask, dop_switch))) return;
    put("\nOperating Parameters:");
    // The elevation mask is stored in radians and shown in degrees; the other limits are printed
    // as they come.
    put("\n   Dynamics code: %d (%s)   Elevation mask: %.2f deg", dyn_code,
        lookup(dyn_texts, dyn_code, "unknown"), el_mask * R2D);
    put("\n   SNR mask: %.2f   DOP mask: %.2f   DOP switch: %.2f", snr_mask, dop_mask, dop_switch);
}

void rpt_oscillator_offset(const DORVPKT& rpt) {
    float osc_offset;
    if (rejected(rpt_0x4D(rpt, osc_offset))) return;
    // Dividing hertz by the L1 carrier frequency in megahertz gives parts per million directly:
    // 157.542 Hz / 1575.42 = 0.100 PPM.
    put("\nOscillator offset: %.2f Hz = %.3f PPM", osc_offset, osc_offset / 1575.42);
}

void rpt_GPS_time_set_response(const DORVPKT& rpt) {
    uint8_t response;
    if (rejected(rpt_0x4E(rpt, response))) return;
    // The answer is an ASCII letter. Anything except 'Y' and 'N' is reported as a response error.
    if (response == 'Y')
        put("\nTime set accepted");
    else if (response == 'N')
        put("\nTime set rejected or not required");
    else
        put("\nTime set response error");
}

void rpt_UTC_offset(const DORVPKT& rpt) {
    double a0;
    float a1, time_of_data;
    int16_t dt_ls, wn_t, wn_lsf, dn, dt_lsf;
    if (rejected(rpt_0x4F(rpt, a0, a1, dt_ls, time_of_data, wn_t, wn_lsf, dn, dt_lsf))) return;
    put("\nUTC Correction Data");
    // A_0 arrives as a double and gets ten significant digits, while A_1 is a float, for which
    // seven are about all it holds.
    put("\n   A_0: %.10g s   A_1: %.7g s/s   delta_t_LS: %d s", a0, a1, dt_ls);
    put("\n   t_ot: %.0f s   WN_t: %d   WN_LSF: %d   DN: %d   delta_t_LSF: %d s", time_of_data,
        wn_t, wn_lsf, dn, dt_lsf);
}

void rpt_1SV_bias(const DORVPKT& rpt) {
    float clock_bias, freq_offset, time_of_fix;
    if (rejected(rpt_0x54(rpt, clock_bias, freq_offset, time_of_fix))) return;
    put("\nTime Only Mode   Bias: %6.2f   Bias Rate: %6.2f%s", clock_bias, freq_offset,
        show_time(time_of_fix));
}

void rpt_io_opt(const DORVPKT& rpt) {
    uint8_t pos_code, vel_code, time_code, aux_code;
    if (rejected(rpt_0x55(rpt, pos_code, vel_code, time_code, aux_code))) return;
    // Shows the four option bytes packed together, then again with labels. %2X pads with a space,
    // so a byte of 2 appears as " 2" in the first line and 0x02 in the second.
    put("\nI/O Options:%2X%2X%2X%2X", pos_code, vel_code, time_code, aux_code);
    put("\n   Position: 0x%02X   Velocity: 0x%02X   Timing: 0x%02X   Auxiliary: 0x%02X", pos_code,
        vel_code, time_code, aux_code);
}

void rpt_ENU_velocity(const DORVPKT& rpt) {
    float vel[3], freq_offset, time_of_fix;
    if (rejected(rpt_0x56(rpt, vel, freq_offset, time_of_fix))) return;
    put("\nVel ENU: %11.3f  %11.3f  %11.3f  %12.3f%s", vel[0], vel[1], vel[2], freq_offset,
        show_time(time_of_fix));
}

void rpt_last_fix_info(const DORVPKT& rpt) {
    // Only codes 0 and 1 have a meaning here. The others read "unknown" whether inside the table
    // or beyond it, and the number printed beside the text tells them apart.
    static constexpr const char* source_texts[] = {"no current fix", "good current fix", "unknown",
                                                   "unknown",        "unknown",          "unknown",
                                                   "unknown",        "unknown",          "unknown"};
    uint8_t source_code, diag_code;
    float time_of_fix;
    int16_t week_num;
    if (rejected(rpt_0x57(rpt, source_code, diag_code, time_of_fix, week_num))) return;
    put("\n%s (%d);   diag code: %2Xh", lookup(source_texts, source_code, "unknown"), source_code,
        diag_code);
    put("\n    Time of last fix:%s", show_time(time_of_fix));
    put("\n    Week of last fix: %d", week_num);
}

void rpt_GPS_system_data(const DORVPKT& rpt) {
    static constexpr const char* type_texts[] = {
        "", "", "Almanac", "Health Page, T_oa, WN_oa", "Ionosphere", "UTC ", "Ephemeris"};
    // data_length starts at 0 and the five structures below start zeroed, so whatever the decoder
    // leaves untouched prints as zero and not as stray memory.
    uint8_t op_code, data_type, sv_prn, data_length = 0;
    ALM_INFO alm{};
    ALH_PARMS alh{};
    ION_INFO ion{};
    UTC_INFO utc{};
    NAV_INFO nav{};
    if (rejected(rpt_0x58(rpt, op_code, data_type, sv_prn, data_length, alm, alh, ion, utc, nav)))
        return;
    put("\nSystem data [%d]:  %s  SV%02d", data_type, lookup(type_texts, data_type, "unknown"),
        sv_prn);
    // op_code 1 is an acknowledgment without data and ends after the headline. Of the rest, only
    // op_code 2 goes on to the data blocks; others show the headline alone.
    if (op_code == 1) {
        put("  Acknowledgment");
        return;
    }
    if (op_code != 2) return;
    put("  length = %d bytes", data_length);
    // Almanac (2) and ephemeris (6) belong to one satellite, so their PRN must be from 1 to 32.
    // The health page, ionosphere and UTC blocks are not tied to a satellite, and a PRN of 0 is
    // accepted there.
    if ((data_type == 2 || data_type == 6) && !prn_ok(sv_prn)) {
        put("  Binary PRN invalid");
        return;
    }
    switch (data_type) {
    case 2:
        // These two integers form a line of their own. put_fields then opens a new line with its
        // first field, so its pairs are not disturbed.
        put("\n   t_oa_raw = % -12d    SV_hlth  = % -12d  ", alm.t_oa_raw, alm.SV_health);
        put_fields({{"e", 'f', alm.e},
                    {"t_oa", 'f', alm.t_oa},
                    {"i_0", 'f', alm.i_0},
                    {"OMEGADOT", 'f', alm.OMEGADOT},
                    {"sqrt_A", 'f', alm.sqrt_A},
                    {"OMEGA_0", 'f', alm.OMEGA_0},
                    {"omega", 'f', alm.omega},
                    {"M_0", 'f', alm.M_0},
                    {"a_f0", 'f', alm.a_f0},
                    {"a_f1", 'f', alm.a_f1},
                    {"Axis", 'f', alm.Axis},
                    {"n", 'f', alm.n},
                    {"OMEGA_n", 'f', alm.OMEGA_n},
                    {"ODOT_n", 'f', alm.ODOT_n},
                    {"t_zc", 'f', alm.t_zc},
                    {"weeknum", 'd', static_cast<double>(alm.weeknum)},
                    {"wn_oa", 'd', static_cast<double>(alm.wn_oa)}});
        break;
    case 3:
        // The page starts with its week, then one health byte per PRN and
        // the almanac reference time.
        put_fields({{"WN_a", 'd', static_cast<double>(alh.raw[0])},
                    {"t_oa", 'd', static_cast<double>(alh.raw[33])}});
        // raw[1] to raw[32] are SV 1 to SV 32. Skipping the week byte gives put_sv_health exactly
        // the 32 bytes it reads.
        put_sv_health(alh.raw + 1);
        break;
    case 4:
        put_fields({{"alpha_0", 'f', ion.alpha_0},
                    {"alpha_1", 'f', ion.alpha_1},
                    {"alpha_2", 'f', ion.alpha_2},
                    {"alpha_3", 'f', ion.alpha_3},
                    {"beta_0", 'f', ion.beta_0},
                    {"beta_1", 'f', ion.beta_1},
                    {"beta_2", 'f', ion.beta_2},
                    {"beta_3", 'f', ion.beta_3}});
        break;
    case 5:
        // The 'D' kind keeps 11 digits for A_0; the float fields have no more than the 7 digits of
        // 'f' to show.
        put_fields({{"A_0", 'D', utc.A_0},
                    {"A_1", 'f', utc.A_1},
                    {"dt_LS", 'd', static_cast<double>(utc.delta_t_LS)},
                    {"t_ot", 'f', utc.t_ot},
                    {"WN_t", 'd', static_cast<double>(utc.WN_t)},
                    {"WN_LSF", 'd', static_cast<double>(utc.WN_LSF)},
                    {"DN", 'd', static_cast<double>(utc.DN)},
                    {"dt_LSF", 'd', static_cast<double>(utc.delta_t_LSF)}});
        break;
    case 6: {
        const EPHEM_CLOCK& c = nav.ephclk;
        const EPHEM_ORBIT& o = nav.ephorb;
        // The clock values come first, then the orbit. The kind follows the precision of each
        // field: 'D' for the doubles, 'f' for the singles. A double listed as 'f' would still
        // print, but cut to 7 digits.
        put_fields({{"sv_num", 'd', static_cast<double>(nav.sv_number)},
                    {"t_ephem", 'f', nav.t_ephem},
                    {"weeknum", 'd', static_cast<double>(c.weeknum)},
                    {"codeL2", 'd', static_cast<double>(c.codeL2)},
                    {"L2Pdata", 'd', static_cast<double>(c.L2Pdata)},
                    {"SVacc_r", 'd', static_cast<double>(c.SVacc_raw)},
                    {"SV_hlth", 'd', static_cast<double>(c.SV_health)},
                    {"IODC", 'd', static_cast<double>(c.IODC)},
                    {"T_GD", 'f', c.T_GD},
                    {"t_oc", 'f', c.t_oc},
                    {"a_f2", 'f', c.a_f2},
                    {"a_f1", 'f', c.a_f1},
                    {"a_f0", 'f', c.a_f0},
                    {"SVacc", 'f', c.SVacc},
                    {"IODE", 'd', static_cast<double>(o.IODE)},
                    {"fit_intv", 'd', static_cast<double>(o.fit_interval)},
                    {"C_rs", 'f', o.C_rs},
                    {"delta_n", 'f', o.delta_n},
                    {"M_0", 'D', o.M_0},
                    {"C_uc", 'f', o.C_uc},
                    {"e", 'D', o.e},
                    {"C_us", 'f', o.C_us},
                    {"sqrt_A", 'D', o.sqrt_A},
                    {"t_oe", 'f', o.t_oe},
                    {"C_ic", 'f', o.C_ic},
                    {"OMEGA_0", 'D', o.OMEGA_0},
                    {"C_is", 'f', o.C_is},
                    {"i_0", 'D', o.i_0},
                    {"C_rc", 'f', o.C_rc},
                    {"omega", 'D', o.omega},
                    {"OMEGADOT", 'f', o.OMEGADOT},
                    {"IDOT", 'f', o.IDOT},
                    {"Axis", 'D', o.Axis},
                    {"n", 'D', o.n},
                    {"r1me2", 'D', o.r1me2},
                    {"OMEGA_n", 'D', o.OMEGA_n},
                    {"ODOT_n", 'D', o.ODOT_n}});
        break;
    }
    default: break;
    }
}

void rpt_SVs_enabled(const DORVPKT& rpt) {
    uint8_t code_type, status_code[32];
    if (rejected(rpt_0x59(rpt, code_type, status_code))) return;
    // The same 32-byte layout carries two lists, told apart by code_type. Any other type prints
    // nothing and doesn't count as a failure, so no dump follows.
    if (code_type == 3)
        put("\nSVs Disabled:\n");
    else if (code_type == 6)
        put("\nSVs with Health Ignored:\n");
    else
        return;
    // Counts the satellites listed, so that an empty list prints "None" and not a bare title.
    // Entry i belongs to SV i + 1.
    int shown = 0;
    for (int i = 0; i < 32; ++i) {
        if (status_code[i] == 0) continue;
        put(" %02d", i + 1);
        ++shown;
    }
    if (shown == 0) put("None");
}

void rpt_raw_msmt(const DORVPKT& rpt) {
    uint8_t sv_prn;
    float sample_length, signal_level, code_phase, Doppler;
    double time_of_fix;
    if (rejected(
            rpt_0x5A(rpt, sv_prn, sample_length, signal_level, code_phase, Doppler, time_of_fix)))
        return;
    // The time appears twice: in seconds with milliseconds from the double, and as day and clock
    // time after narrowing to float. Near 600000 s a float moves in steps of 1/16 s, so the first
    // is the exact one.
    put("\n   %02d %5.0f %7.1f %10.2f %10.2f %12.3f %s", sv_prn, sample_length, signal_level,
        code_phase, Doppler, time_of_fix, show_time(static_cast<float>(time_of_fix)));
}

void rpt_SV_ephemeris_status(const DORVPKT& rpt) {
    uint8_t sv_prn, sv_health, sv_iode, fit_interval_flag;
    float time_of_collection, time_of_eph, sv_accy;
    if (rejected(rpt_0x5B(rpt, sv_prn, time_of_collection, sv_health, sv_iode, time_of_eph,
                          fit_interval_flag, sv_accy)))
        return;
    // Two times on one row: the first must be written out before show_time
    // overwrites its buffer with the second.
    put("\n  SV%02d  %s", sv_prn, show_time(time_of_collection));
    // %1d and %2X here and in the next line set the columns under the 0x5B heading, so a changed
    // width needs the same change in table_headers.
    put("   %2Xh     %2Xh %s", sv_health, sv_iode, show_time(time_of_eph));
    put("   %1d   %4.1f", fit_interval_flag, sv_accy);
}

void rpt_SV_tracking_status(const DORVPKT& rpt) {
    uint8_t sv_prn, slot, chan, acq_flag, eph_flag, old_msmt, int_msec, bad_data, data_collect;
    float signal_level, time_of_last_msmt, elev, azim;
    if (rejected(rpt_0x5C(rpt, sv_prn, slot, chan, acq_flag, eph_flag, signal_level,
                          time_of_last_msmt, elev, azim, old_msmt, int_msec, bad_data,
                          data_collect)))
        return;
    // chan is printed before slot, the reverse of the decoder's order, to match the "C S" columns
    // of the heading. Elevation and azimuth are converted from radians.
    put("\n SV%2d  %1d %1d  %1d   %1d   %4.1f  %s  %5.1f  %5.1f   %d    %d    %d    %d", sv_prn,
        chan, slot, acq_flag, eph_flag, signal_level, show_time(time_of_last_msmt), elev * R2D,
        azim * R2D, old_msmt, int_msec, bad_data, data_collect);
}

void rpt_allSV_selection(const DORVPKT& rpt) {
    uint8_t nsvs, manual_mode, ndim, sv_prn[RPT_0x6D_MAX_SVS];
    float pdop, hdop, vdop, tdop;
    if (rejected(rpt_0x6D(rpt, nsvs, manual_mode, ndim, pdop, hdop, vdop, tdop, sv_prn))) return;
    // The stored dimension is one more than the one shown: 4 prints as 3-D and 3 as 2-D.
    put("\nMode: %d SV (%d-D, %s):", nsvs, ndim - 1, manual_mode ? "Manual" : "Auto");
    const int n = std::min<int>(nsvs, RPT_0x6D_MAX_SVS);
    for (int i = 0; i < n; ++i) {
        // A PRN of 0 marks an unused entry and is left out, so fewer numbers than nsvs may appear.
        if (sv_prn[i] != 0) put(" %02d", sv_prn[i]);
    }
    put("\n      P, H, V, TDOP = %.2f, %.2f, %.2f, %.2f", pdop, hdop, vdop, tdop);
}

void rpt_full_msmt_packet_controls(const DORVPKT& rpt) {
    uint8_t subcode, enable, interval;
    if (rejected(rpt_0x6E(rpt, subcode, enable, interval))) return;
    // With enable at 0 the subcode and interval are not shown.
    if (enable)
        put("\nFull msmt packet (6F-%02X) enabled with %d sec interval", subcode, interval);
    else
        put("\nFull msmt packet disabled");
}

void rpt_full_msmt_packet(const DORVPKT& rpt) {
    cph1_msg_struct msg{};
    if (rejected(rpt_0x6F01(rpt, msg))) return;
    // receive_time counts milliseconds and is shown in seconds: 302400000 prints as 302400.000.
    put("\n(6E-%02X)  Time = %.3f secs, off = %.3f msec, numsvs = %d", msg.subcode,
        msg.receive_time * 0.001, msg.clock_offset, msg.numsvs);
    // numsvs is printed as received, while the loop is limited to the blocks the structure has
    // room for.
    const int n = std::min<int>(msg.numsvs, CPH1_MAX_BLOCKS);
    for (int i = 0; i < n; ++i) {
        const cph1_datablock_struct& b = msg.sv_blocks[i];
        // The signal strength is stored in quarter units, so a raw value of 170 shows as 42.50.
        put("\n  *SV%02d (%02X) S %5.2f  PR %10.1f  Cph %12.2f  Dp %8.2f", b.prn, b.flagbyte,
            b.signal_strength * 0.25, b.pseudorange, b.carrier_phase, b.Doppler);
    }
}

void show_pv_operation(const DORVPKT& rpt) {
    uint8_t dyn_switch, static_switch, alt_switch, extra;
    if (rejected(rpt_0x70(rpt, dyn_switch, static_switch, alt_switch, extra))) return;
    put("\nFilter status:");
    // Each switch reads 0 as off and 1 as on; a higher value shows as "unknown". The fourth byte
    // is printed as a number without interpretation.
    put("\n   Dynamic: %s   Static: %s   Altitude: %s   Extra: %d",
        lookup(off_on_texts, dyn_switch, "unknown"), lookup(off_on_texts, static_switch, "unknown"),
        lookup(off_on_texts, alt_switch, "unknown"), extra);
}

void show_pos_filter(const DORVPKT& rpt) {
    static constexpr const char* pf_texts[] = {"disabled", "enabled"};
    int16_t pf;
    DORV_POS_FILT_PARMS p;
    if (rejected(rpt_0x72(rpt, pf, p))) return;
    // pf is signed, so negative values are sorted out before the lookup. The number follows in
    // brackets and keeps an unknown state readable.
    put("\nPosition filter %s (%d)", pf >= 0 ? lookup(pf_texts, pf, "unknown") : "unknown", pf);
    put("\n   flt1: %g   chr1: %d   chr2: %d   chr3: %d   chr4: %d", p.flt1, p.chr1, p.chr2, p.chr3,
        p.chr4);
    put("\n   flt2: %g   flt3: %g   flt4: %g   flt5: %g   chr5: %d", p.flt2, p.flt3, p.flt4, p.flt5,
        p.chr5);
}

void show_altitude_filter(const DORVPKT& rpt) {
    float alt_filter_parm;
    if (rejected(rpt_0x74(rpt, alt_filter_parm))) return;
    // Exactly 0 stands for a disabled filter; any other value is shown as the largest number of
    // fixes.
    if (alt_filter_parm == 0.0f)
        put("\nAltitude filter disabled");
    else
        put("\nAlt filter max N = %4.0f fixes", alt_filter_parm);
}

void rpt_DGPS_maxage(const DORVPKT& rpt) {
    int16_t maxage;
    if (rejected(rpt_0x78(rpt, maxage))) return;
    put("\nDifferential Correction Max Age: %3d sec", maxage);
}

void rpt_nmea_parameters(const DORVPKT& rpt) {
    static constexpr const char* sentence_texts[] = {"GGA", "GLL", "VTG", "GSV",
                                                     "GSA", "ZDA", "RMC"};
    uint8_t subcode, nmea_interval;
    int32_t nmea_mask;
    if (rejected(rpt_0x7B(rpt, subcode, nmea_interval, nmea_mask))) return;
    // Made unsigned before it is widened for %08lX. Where long has 64 bits, a negative mask would
    // otherwise print eight extra leading F digits.
    const uint32_t mask = static_cast<uint32_t>(nmea_mask);
    put("\nNMEA output interval: %d", nmea_interval);
    put("\n   NMEA output mask:  0x%08lX", static_cast<unsigned long>(mask));
    for (int bit = 0; bit < 7; ++bit) {
        // Bit 0 is GGA and bit 6 is RMC, so 0x41 lists these two. Higher bits show only in the hex
        // value above.
        if (mask & (1u << bit)) put(" %s", sentence_texts[bit]);
    }
}

void rpt_BEXA_parameters(const DORVPKT& rpt) {
    uint8_t subcode, Flags;
    uint16_t toh, AL, CP, ID, LN, PV, ST, TM, VR;
    // Four characters and a terminating zero, needed because it is printed with %s.
    char VehicleID[5];
    if (rejected(rpt_0x7F(rpt, subcode, Flags, toh, AL, CP, ID, LN, PV, ST, TM, VR, VehicleID)))
        return;
    put("\n   Flags (%02X): ", Flags);
    // Only the five low bits have names: 0x05 prints ID and EC. The periods below are printed
    // whether or not any flag is set.
    for (int bit = 0; bit < 5; ++bit) {
        if (Flags & (1u << bit)) put(" %s ", output_flag_texts[bit]);
    }
    put("\n   Top-of-hour offset:   %d", toh);
    put("\n   Output period for AL: %d", AL);
    put("\n   Output period for CP: %d", CP);
    put("\n   Output period for ID: %d", ID);
    put("\n   Output period for LN: %d", LN);
    put("\n   Output period for PV: %d", PV);
    put("\n   Output period for ST: %d", ST);
    put("\n   Output period for TM: %d", TM);
    put("\n   Output period for VR: %d", VR);
    put("\n   VehicleID = %s", VehicleID);
}

void rpt_DGPS_position_mode(const DORVPKT& rpt) {
    // Bit 0: the fix is corrected; bit 1: automatic mode.
    static constexpr const char* corrected_texts[] = {" not", "", " not", ""};
    static constexpr const char* mode_texts[] = {"manual", "manual", "auto", "auto"};
    uint8_t diff_mode;
    if (rejected(rpt_0x82(rpt, diff_mode))) return;
    // Both tables cover the four combinations of the two bits: 3 reads "Fix is DGPS-corrected
    // (auto mode)" and 2 reads "Fix is not DGPS-corrected (auto mode)". From 4 up the texts are "
    // (?)" and "unknown", with the number still shown.
    put("\nFix is%s DGPS-corrected (%s mode)  (%d)", lookup(corrected_texts, diff_mode, " (?)"),
        lookup(mode_texts, diff_mode, "unknown"), diff_mode);
}

void rpt_double_ECEF_position(const DORVPKT& rpt) {
    double pos[3], clock_bias;
    float time_of_fix;
    if (rejected(rpt_0x83(rpt, pos, clock_bias, time_of_fix))) return;
    put("\nDXYZ:%12.2f  %13.2f  %13.2f %12.2f%s", pos[0], pos[1], pos[2], clock_bias,
        show_time(time_of_fix));
}

void rpt_double_lla_position(const DORVPKT& rpt) {
    double lat, lon, alt, clock_bias;
    float time_of_fix;
    if (rejected(rpt_0x84(rpt, lat, lon, alt, clock_bias, time_of_fix))) return;
    // Needs the double constant. The float one would move a longitude near 180 degrees by about
    // 0.0001 minute, which is visible in the five decimals printed; the last of them is roughly 2
    // cm of latitude.
    const DEG_MIN<double> la = deg_min(lat * R2D_DBL, 'N', 'S');
    const DEG_MIN<double> lo = deg_min(lon * R2D_DBL, 'E', 'W');
    put("\nDLLA: %2d:%08.5f %c; %3d:%08.5f %c; %10.2f %12.2f%s", la.deg, la.min, la.hemi, lo.deg,
        lo.min, lo.hemi, alt, clock_bias, show_time(time_of_fix));
}

void rpt_dgps_info(const DORVPKT& rpt) {
    // Four characters each, to stay under the Status column.
    static constexpr const char* status_texts[] = {"good", "old ", "StaH", "UDRE", "IODE"};
    uint8_t sv_prn, summary_status, station_health, SV_UDRE_parm, iode1, iode2;
    float z_cnt_tow, range_corr, range_rate_corr, delta_range_corr;
    if (rejected(rpt_0x85(rpt, sv_prn, summary_status, station_health, SV_UDRE_parm, iode1, iode2,
                          z_cnt_tow, range_corr, range_rate_corr, delta_range_corr)))
        return;
    put("\n    %2d %2X=%s    %d    %d    %02X    %02X  %s %6.1f %6.1f %6.1f", sv_prn,
        summary_status, lookup(status_texts, summary_status, "????"), station_health, SV_UDRE_parm,
        iode1, iode2, show_time(z_cnt_tow), range_corr, range_rate_corr, delta_range_corr);
}

void rpt_marlo_rcvr_config(const DORVPKT& rpt) {
    DORV_RCVR_CFG cfg;
    if (rejected(rpt_0xBB(rpt, cfg))) return;
    put("\nMarlo receiver configuration parameters (subcode %d):", cfg.bSubcode);
    put("\n   Operating mode: %d   DGPS mode: %d   Dynamics: %d (%s)   Track mode: %d",
        cfg.operating_mode, cfg.dgps_mode, cfg.dyn_code, lookup(dyn_texts, cfg.dyn_code, "unknown"),
        cfg.trackmode);
    // The elevation mask is the only value here that needs converting, from radians to degrees.
    put("\n   Elevation mask: %.2f deg   Signal mask: %.2f   DGPS age limit: %d sec",
        cfg.elev_mask * R2D, cfg.cno_mask, cfg.dgps_age_limit);
    put("\n   DOP mask: %.2f   DOP switch: %.2f", cfg.dop_mask, cfg.dop_switch);
}

void rpt_rcvr_serial_port_config(const DORVPKT& rpt) {
    static constexpr const char* port_texts[] = {"A", "B"};
    static constexpr const char* protocol_texts[] = {"none", "unknown", "DORV"};
    uint8_t port_num, in_baud, out_baud, data_bits, parity, stop_bits, flow_control, protocols_in,
        protocols_out, reserved;
    if (rejected(rpt_0xBC(rpt, port_num, in_baud, out_baud, data_bits, parity, stop_bits,
                          flow_control, protocols_in, protocols_out, reserved)))
        return;
    put("\n   RECEIVER serial port %s config:", lookup(port_texts, port_num, "unknown"));
    // Written as input/output baud, then data bits, parity and stop bits. Codes 7, 7, 3, 0, 0
    // print "9600/9600, 8 - None - 1", and a code outside its table shows as "unknown" or "?".
    put("\n      I/O Baud %s/%s, %s - %s - %s", lookup(baud_texts, in_baud, "unknown"),
        lookup(baud_texts, out_baud, "unknown"), lookup(data_bits_texts, data_bits, "?"),
        lookup(parity_texts, parity, "?"), lookup(stop_bits_texts, stop_bits, "?"));
    put("\n      Protocols in: %s (%d)   out: %s (%d)   Flow control: %d   Reserved: %d",
        lookup(protocol_texts, protocols_in, "unknown"), protocols_in,
        lookup(protocol_texts, protocols_out, "unknown"), protocols_out, flow_control, reserved);
}

// ---- 0x8F superpackets ---------------------------------------------------------

void rpt_8F03(const DORVPKT& rpt) {
    uint8_t tx_baud, rx_baud, char_format, stop_bits, tx_mode, rx_mode;
    if (rejected(rpt_0x8F03(rpt, tx_baud, rx_baud, char_format, stop_bits, tx_mode, rx_mode)))
        return;
    show_chan_config("\nChannel B Configuration", tx_baud, rx_baud, char_format, stop_bits, tx_mode,
                     rx_mode);
}

void rpt_8F15(const DORVPKT& rpt) {
    int16_t datum_idx;
    double c[5];
    if (rejected(rpt_0x8F15(rpt, datum_idx, c))) return;
    // Index -1 marks a datum that the user entered.
    if (datum_idx == -1)
        put("\nUser-Entered Datum:");
    else if (datum_idx == 0)
        put("\nWGS-84 datum, Index 0 ");
    else
        put("\nStandard Datum, Index %3d ", datum_idx);
    put("\n   DX: %.3f m   DY: %.3f m   DZ: %.3f m", c[0], c[1], c[2]);
    put("\n   Semi-major axis: %.3f m   Eccentricity squared: %.9f", c[3], c[4]);
}

void rpt_8F17(const DORVPKT& rpt) {
    uint8_t letter;
    int16_t number;
    float northing, easting, alt, clock_bias, time_of_fix;
    if (rejected(rpt_0x8F17(rpt, letter, number, northing, easting, alt, clock_bias, time_of_fix)))
        return;
    // The zone number and its letter are printed together, as in 10S. The values are singles, so
    // northing and easting are shown without decimals.
    put("\nSP UTM: %d%c Nrthg: %7.0f   Eastg:%7.0f   Alt:%6.0f  %s", number, letter, northing,
        easting, alt, show_time(time_of_fix));
    put("\n   Clock bias: %.2f m", clock_bias);
}

void rpt_8F18(const DORVPKT& rpt) {
    uint8_t letter;
    int16_t number;
    double northing, easting, alt, clock_bias;
    float time_of_fix;
    if (rejected(rpt_0x8F18(rpt, letter, number, northing, easting, alt, clock_bias, time_of_fix)))
        return;
    // Same content as rpt_8F17 in double precision, which is why one decimal is printed here.
    put("\nDP UTM: %d%c Nrthg: %8.1f Eastg: %8.1f Alt:%8.1f%s", number, letter, northing, easting,
        alt, show_time(time_of_fix));
    put("\n   Clock bias: %.2f m", clock_bias);
}

void rpt_8F19(const DORVPKT& rpt) {
    uint8_t UTM_enabled;
    if (rejected(rpt_0x8F19(rpt, UTM_enabled))) return;
    put("\nUTM Position Output is %s", UTM_enabled ? "enabled" : "disabled");
}

void rpt_8F20(const DORVPKT& rpt) {
    uint8_t subpacket_id, info, nsvs, sv_prn[RPT_0x8F20_SVS];
    double vel[3], time_of_fix, lat, lon, alt;
    int16_t datum_index, week_num, sv_IODC[RPT_0x8F20_SVS];
    if (rejected(rpt_0x8F20(rpt, subpacket_id, vel, time_of_fix, lat, lon, alt, datum_index, info,
                            nsvs, week_num, sv_prn, sv_IODC)))
        return;
    // Starts at 0 so that the headline has a defined value whatever the second decoder does.
    uint8_t utc_offset = 0;
    rpt_0x8F20_utc(rpt, utc_offset); // same length check as above
    // Splits the double directly and not through show_time, whose float argument would lose the
    // milliseconds printed below. day_text covers a time outside the week.
    const TOW_PARTS t = split_tow(time_of_fix);
    const FIX_TEXTS fix = fix_texts(info);
    put("\nGPS time (UTC + %2d): %04d:%3s:%02d:%02d:%06.3f     FixType: %s%s%s", utc_offset,
        week_num, day_text(t), t.hours, t.minutes, t.seconds, fix.dim, fix.dgps, fix.filt);
    const DEG_MIN<double> la = deg_min(lat * R2D_DBL, 'N', 'S');
    const DEG_MIN<double> lo = deg_min(lon * R2D_DBL, 'E', 'W');
    put("\n   Position: %2d:%08.5f %c  %3d:%08.5f %c  Alt: %.3f m", la.deg, la.min, la.hemi, lo.deg,
        lo.min, lo.hemi, alt);
    put("\n   Velocity ENU: %.3f  %.3f  %.3f m/s", vel[0], vel[1], vel[2]);
    put("\n   Datum index: %d   Info: 0x%02X   Satellites: %d", datum_index, info, nsvs);
    put("\n   SV/IODC:");
    for (int i = 0; i < RPT_0x8F20_SVS; ++i) {
        // A PRN of 0 marks an empty slot. The two arrays run in parallel, so each IODC belongs to
        // the PRN at the same index.
        if (sv_prn[i] != 0) put(" %02d/%d", sv_prn[i], sv_IODC[i]);
    }
    uint8_t n, extra[RPT_0x8F20_EXTRA];
    // Fetches the remaining bytes of the packet, if there are any. The loop below has no limit of
    // its own and depends on n staying within RPT_0x8F20_EXTRA.
    rpt_0x8F20_extra(rpt, n, extra);
    if (n > 0) {
        put("\n   Extra:");
        for (int i = 0; i < n; ++i)
            put(" %02X", extra[i]);
    }
}

void rpt_8F23(const DORVPKT& rpt) {
    uint8_t subpacket_id, UTC_Offset, fix_type;
    uint32_t TOW, lon_word;
    int16_t week, east, north, up;
    int32_t lat_word, alt_word;
    if (rejected(rpt_0x8F23(rpt, subpacket_id, TOW, week, UTC_Offset, fix_type, lat_word, lon_word,
                            alt_word, east, north, up)))
        return;
    const TOW_PARTS t = split_tow(TOW);
    const FIX_TEXTS fix = fix_texts(fix_type);
    put("\nGPS Time (UTC+%d): %3s:%02d:%02d:%06.3f     Week: %d     FixType: %s%s%s", UTC_Offset,
        day_text(t), t.hours, t.minutes, t.seconds, week, fix.dim, fix.dgps, fix.filt);
    // Same scales as the full position superpacket: semicircles over 2^31,
    // millimetres, and 5 mm/s velocity steps.
    constexpr double angular_scale = 1.462918079267163e-09;
    // The longitude word is unsigned and covers a full turn from 0. Word 3221225472 gives 4.712
    // rad, or 270 degrees; subtracting one turn leaves -90, shown as 90 W. Without this step
    // western longitudes would print as more than 180 E. The latitude word is signed and needs no
    // such step.
    double lon = lon_word * angular_scale;
    if (lon > GPS_PI) lon -= 2.0 * GPS_PI;
    const DEG_MIN<double> la = deg_min(lat_word * angular_scale * R2D_DBL, 'N', 'S');
    const DEG_MIN<double> lo = deg_min(lon * R2D_DBL, 'E', 'W');
    put("\n   Position: %2d:%08.5f %c  %3d:%08.5f %c  Alt: %.3f m", la.deg, la.min, la.hemi, lo.deg,
        lo.min, lo.hemi, alt_word * 0.001);
    // A raw value of 200 therefore shows as 1.000 m/s, and -200 as -1.000.
    put("\n   Velocity ENU: %.3f  %.3f  %.3f m/s", east * 0.005, north * 0.005, up * 0.005);
}

void rpt_8F24(const DORVPKT& rpt) {
    int16_t shutdown_in, shutdown_len;
    if (rejected(rpt_0x8F24(rpt, shutdown_in, shutdown_len))) return;
    // The decoder delivers signed 16-bit values, but the times are shown as unsigned: the word
    // 0xEA60 arrives as -5536 and prints as 60000 seconds.
    put("\nTime until shutdown : %2u seconds", static_cast<uint16_t>(shutdown_in));
    put("\nShutdown length     : %2u seconds", static_cast<uint16_t>(shutdown_len));
}

void rpt_8F25(const DORVPKT& rpt) {
    int16_t mode_mask;
    if (rejected(rpt_0x8F25(rpt, mode_mask))) return;
    // Without the cast, a mask with its top bit set would be sign-extended when passed as int, and
    // 8000 would print as FFFF8000.
    put("\nLP Modes: %02X", static_cast<uint16_t>(mode_mask));
}

void rpt_8F26(const DORVPKT& rpt) {
    int32_t flash_write;
    if (rejected(rpt_0x8F26(rpt, flash_write))) return;
    // 0 is the only result that counts as success. The code is printed in both cases, so a failure
    // can be told from another.
    put("\nFlash write %s", flash_write == 0 ? "completed" : "failed");
    put("\n   Result code: %ld", static_cast<long>(flash_write));
}

void rpt_8F27(const DORVPKT& rpt) {
    uint32_t ST_period;
    int16_t ST_awake_time;
    if (rejected(rpt_0x8F27(rpt, ST_period, ST_awake_time))) return;
    // The casts to long types here and in rpt_8F26 match the %lu and %ld formats, since the
    // fixed-width types may be plain int on some platforms.
    put("\nST Period                  : %6lu s", static_cast<unsigned long>(ST_period));
    put("\nST Awake time              : %6d s", ST_awake_time);
}

void rpt_8F40(const DORVPKT& rpt) {
    uint8_t Flags, HeartBeatSentence;
    int16_t TopOfHourOffset, Frequency;
    char VehicleID[5];
    if (rejected(rpt_0x8F40(rpt, Flags, HeartBeatSentence, TopOfHourOffset, Frequency, VehicleID)))
        return;
    put("\nFlags (%d):", Flags);
    // Uses the same bit names as the 0x7F report, but the flag byte in the line above is printed
    // in decimal here and in hex there.
    for (int bit = 0; bit < 5; ++bit) {
        if (Flags & (1u << bit)) put(" %s", output_flag_texts[bit]);
    }
    put("\n   Heartbeat sentence: %d   Top-of-hour offset: %d   Frequency: %d", HeartBeatSentence,
        TopOfHourOffset, Frequency);
    put("\n   VehicleID = %s", VehicleID);
}
