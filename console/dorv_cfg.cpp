// Receiver configuration dialogues: one per keystroke row, each built from
// the same few steps (query or change, one prompt per field, a summary and
// a confirmation), so that every dialogue aborts and refuses alike.
#include "dorv_cfg.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "dorv_options.h"
#include "dorv_utl.h"
#include "t_format.h"

namespace {

// Dialogues that turn keyboard answers into a receiver command in r.cmd; sending is left to the
// caller. Control runs from change_wanted, where a query is built at once without a confirmation,
// through prompts chained with ||, to confirm and then the cmd_ builder. Esc, or a refusal at
// confirm, leaves through an early return before the builder is called, with the shared abort flag
// telling the caller why. The text tables double as code lists: the index picked is the value that
// goes into the packet. The serial port dialogue also records how the PC port must change to keep
// contact.
const char* const OFF_ON[] = {"off", "on"};

// Each step returns false once the user has aborted (abort flag set).

bool choose(const char* prompt, const char* const* txt, short n, uint8_t& out) {
    // The abort flag is tested before the pick is used, so after Esc out keeps its old value,
    // which may be uninitialised; callers must not read it once false comes back.
    const short v = pick_one(prompt, txt, n);
    if (cmd_esc()) return false;
    out = static_cast<uint8_t>(v);
    return true;
}

// A number in lo..hi, asked again until it is in range.
bool number(const char* what, double lo, double hi, double& out, bool whole = false) {
    char prompt[120];
    std::snprintf(prompt, sizeof prompt, "%s (%g to %g): ", what, lo, hi);
    for (;;) {
        const double v = ask_dbl(prompt);
        if (cmd_esc()) return false;
        // NaN fails both comparisons and is asked again like a value out of range. With whole set,
        // 2.5 is refused because floor gives 2.
        if (v >= lo && v <= hi && (!whole || v == std::floor(v))) {
            out = v;
            return true;
        }
        con_printf(whole ? "Enter a whole number from %g to %g" : "Enter a value from %g to %g", lo,
                   hi);
        show_crlf();
    }
}

// T comes from the caller's variable and the cast does not check, so lo..hi must fit T: 0..255 for
// a uint8_t, up to 65535 for a uint16_t.
template <typename T> bool whole(const char* what, long lo, long hi, T& out) {
    double v;
    if (!number(what, static_cast<double>(lo), static_cast<double>(hi), v, true)) return false;
    out = static_cast<T>(v);
    return true;
}

// One off/on prompt per named bit; unnamed bits stay clear.
bool flags(const char* const* names, int nbits, uint32_t& mask) {
    // Cleared first because bits are only ever set below. Answering on for bits 0 and 2 alone
    // gives 0x05. After an abort the mask is half filled and must not be used.
    mask = 0;
    for (int bit = 0; bit < nbits; ++bit) {
        if (!names[bit][0]) continue;
        char prompt[80];
        std::snprintf(prompt, sizeof prompt, "%s: ", names[bit]);
        uint8_t on;
        if (!choose(prompt, OFF_ON, 2, on)) return false;
        if (on) mask |= 1u << bit;
    }
    return true;
}

// Sets change only when it returns true; callers leave it uninitialised and return on false before
// reading it.
bool change_wanted(bool& change) {
    static const char* const op_txt[] = {"query current setting", "change setting"};
    uint8_t op;
    if (!choose("Enter operation: ", op_txt, 2, op)) return false;
    change = op == 1;
    return true;
}

// The one-line summary of what will be sent, then Y/N. Anything but yes
// aborts the command.
[[gnu::format(printf, 1, 2)]] bool confirm(const char* fmt, ...) {
    // A longer summary is cut to 239 characters. It is shown with con_puts, so a % in text the
    // user typed is not taken as a format.
    char line[240];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(line, sizeof line, fmt, ap);
    va_end(ap);
    con_puts(line);
    show_crlf();
    con_puts("Send this command?");
    if (ask_verify()) return true;
    // Raising the abort flag makes a plain No look the same to the caller as Esc at an earlier
    // prompt.
    set_cmd_esc(1);
    return false;
}

// For summaries: codes past the end of the table and blank entries both show as "?", so PROTO_TXT
// code 1 gives "?". N is deduced from the array, so the bound follows the table.
template <size_t N> const char* text_of(const char* const (&txt)[N], unsigned code) {
    return code < N && txt[code][0] ? txt[code] : "?";
}

// ---- Code lists ----------------------------------------------------------------------

const char* const NMEA_BITS[] = {"GGA sentence", "GLL sentence", "VTG sentence", "GSV sentence",
                                 "GSA sentence", "ZDA sentence", "RMC sentence"};
// Short names for the summary, in the same bit order as NMEA_BITS; the two tables must be changed
// together.
const char* const NMEA_NAMES[] = {"GGA", "GLL", "VTG", "GSV", "GSA", "ZDA", "RMC"};

const char* const BEXA_BITS[] = {"Flag ID", "Flag CS", "Flag EC", "Flag FR", "Flag CR"};
// In the order in which cmd_0x7Es takes the periods; period[i] belongs to entry i.
const char* const BEXA_PERIODS[] = {"AL", "CP", "ID", "LN", "PV", "ST", "TM", "VR"};

// The index is the subcode itself, so the blanks hold places 1 and 2 and must stay.
const char* const LAYOUT_TXT[] = {"basic layout (subcode 0)", "", "", "full layout (subcode 3)"};
const char* const PORT_TXT[] = {"A", "B"};
// Indexed by the receiver's baud code. Codes 2 to 9 follow 75 << code, so 7 is 9600; 110 at code 1
// does not fit that rule.
const char* const BAUD_TXT[] = {"",     "110",  "300",  "600",   "1200",
                                "2400", "4800", "9600", "19200", "38400"};
// Code 2 means 7 bits and code 3 means 8; the codes, not the bit counts, are passed on.
const char* const DATA_TXT[] = {"", "", "7", "8"};
const char* const PARITY_TXT[] = {"none", "odd", "even"};
const char* const STOP_TXT[] = {"1", "2"};
const char* const PROTO_TXT[] = {"none", "", "DORV"};

constexpr double PI = 3.14159265358979323846;

} // namespace

bool rcvr_port_to_pc(uint8_t baud, uint8_t data_bits, uint8_t parity, uint8_t stop_bits,
                     PORT_DEF& pc) {
    // 300..38400 baud are 75 << 2..9: the receiver's codes 2..9 are the PC's.
    static constexpr int16_t parity_codes[] = {0, 8, 24};
    // Checked before parity indexes parity_codes and before pc is written, so a refusal leaves pc
    // untouched. Code 1, 110 baud, fails here.
    if (baud < 2 || baud > 9 || data_bits < 2 || data_bits > 3 || parity > 2 || stop_bits > 1)
        return false;
    pc.baud_code = baud;
    pc.databits = data_bits;
    // None, odd and even (0, 1, 2) become 0, 8 and 24.
    pc.parity_code = parity_codes[parity];
    pc.stopbits = stop_bits;
    return true;
}

void set_IO_options(CMD_RESULT& r) {
    bool change;
    if (!change_wanted(change)) return;
    if (!change) return cmd_0x35q(r.cmd);
    uint32_t pos, vel, tim, aux;
    // The || chain stops at the first abort, so Esc in the position flags skips the other three
    // groups. With at most 6 bits a group, the masks fit the uint8_t casts below.
    if (!flags(DORV_IO_POS_BITS, 6, pos) || !flags(DORV_IO_VEL_BITS, 2, vel) ||
        !flags(DORV_IO_TIME_BITS, 1, tim) || !flags(DORV_IO_AUX_BITS, 4, aux))
        return;
    if (!confirm("I/O options: position 0x%02X, velocity 0x%02X, timing 0x%02X, auxiliary 0x%02X",
                 pos, vel, tim, aux))
        return;
    cmd_0x35s(r.cmd, static_cast<uint8_t>(pos), static_cast<uint8_t>(vel),
              static_cast<uint8_t>(tim), static_cast<uint8_t>(aux));
}

void set_dgps_mode(CMD_RESULT& r) {
    bool change;
    if (!change_wanted(change)) return;
    if (!change) return cmd_0x62q(r.cmd);
    uint8_t mode;
    if (!choose("DGPS mode: ", DORV_DGPS_MODES, 3, mode)) return;
    if (!confirm("DGPS mode %d: %s", mode, DORV_DGPS_MODES[mode])) return;
    cmd_0x62s(r.cmd, mode);
}

void set_pos_filter_operation(CMD_RESULT& r) {
    bool change;
    if (!change_wanted(change)) return;
    if (!change) return cmd_0x70q(r.cmd);
    uint8_t dyn, stat, alt, extra;
    if (!choose("Position/velocity filter: ", OFF_ON, 2, dyn) ||
        !choose("Static filter: ", OFF_ON, 2, stat) ||
        !choose("Altitude filter: ", OFF_ON, 2, alt) ||
        !whole("Extra byte (0 unless told otherwise)", 0, 255, extra))
        return;
    // The picks are 0 or 1, so they index OFF_ON here and go unchanged into the command.
    if (!confirm("Filters: position/velocity %s, static %s, altitude %s, extra byte %d",
                 OFF_ON[dyn], OFF_ON[stat], OFF_ON[alt], extra))
        return;
    cmd_0x70s(r.cmd, dyn, stat, alt, extra);
}

void set_NMEA_parameters(CMD_RESULT& r) {
    bool change;
    if (!change_wanted(change)) return;
    if (!change) return cmd_0x7Aq(r.cmd);
    uint8_t interval;
    uint32_t mask;
    if (!whole("Output interval in seconds", 1, 255, interval) || !flags(NMEA_BITS, 7, mask))
        return;
    std::string names;
    // Each name brings its own leading space, since the format has none after the colon. GGA and
    // ZDA set bits 0 and 5: mask 0x21, text " GGA ZDA". A mask of 0 is allowed and shows as none.
    for (int bit = 0; bit < 7; ++bit)
        if (mask & (1u << bit)) names = names + " " + NMEA_NAMES[bit];
    if (!confirm("NMEA output every %d s, mask 0x%02X:%s", interval, mask,
                 names.empty() ? " none" : names.c_str()))
        return;
    cmd_0x7As(r.cmd, interval, static_cast<int32_t>(mask));
}

void set_BEXA_cfg(CMD_RESULT& r) {
    bool change;
    if (!change_wanted(change)) return;
    if (!change) return cmd_0x7Eq(r.cmd);
    uint32_t fl;
    uint16_t toh, period[8];
    if (!flags(BEXA_BITS, 5, fl) || !whole("Top-of-hour offset in seconds", 0, 3599, toh)) return;
    for (int i = 0; i < 8; ++i) {
        char what[60];
        std::snprintf(what, sizeof what, "Output period for %s in seconds, 0 = off",
                      BEXA_PERIODS[i]);
        // Esc at any period drops the whole dialogue; the answers so far live only in locals.
        if (!whole(what, 0, 65535, period[i])) return;
    }
    char id[61];
    for (;;) {
        const short n = ask_char_string("Vehicle ID (1 to 4 characters): ", id);
        if (cmd_esc()) return;
        // A longer ID is asked for again without losing the answers already given.
        if (n <= 4) break;
        con_puts("Enter at most 4 characters");
        show_crlf();
    }
    if (!confirm("Flags 0x%02X, offset %u s, ID '%s', periods AL-VR %u/%u/%u/%u/%u/%u/%u/%u", fl,
                 toh, id, period[0], period[1], period[2], period[3], period[4], period[5],
                 period[6], period[7]))
        return;
    cmd_0x7Es(r.cmd, static_cast<uint8_t>(fl), toh, period[0], period[1], period[2], period[3],
              period[4], period[5], period[6], period[7], id);
}

void set_marlo_rcvr_config(CMD_RESULT& r) {
    bool change;
    if (!change_wanted(change)) return;
    uint8_t layout;
    // Asked before the query branch because the query needs the layout too.
    if (!choose("Layout: ", LAYOUT_TXT, 4, layout)) return;
    if (!change) return cmd_0xBBq(r.cmd, layout);
    // Zeroed so that fields without a prompt below have a defined value.
    DORV_RCVR_CFG cfg{};
    cfg.bSubcode = layout;
    double elev_deg, cno, dop_mask, dop_switch;
    if (!choose("Operating mode: ", DORV_OP_MODES, 8, cfg.operating_mode) ||
        !choose("DGPS mode: ", DORV_DGPS_MODES, 3, cfg.dgps_mode) ||
        !choose("Dynamics: ", DORV_DYNAMICS, 5, cfg.dyn_code) ||
        !whole("Track mode", 0, 255, cfg.trackmode) ||
        !number("Elevation mask in degrees", 0, 89.9, elev_deg) ||
        !number("Signal level mask", 0, 100, cno) || !number("PDOP mask", 1, 99, dop_mask) ||
        !number("PDOP switch 2-D/3-D", 0, 99, dop_switch) ||
        !whole("DGPS correction age limit in seconds", 0, 255, cfg.dgps_age_limit))
        return;
    // Entered and summarised in degrees but stored in radians: 10 degrees becomes about 0.1745.
    cfg.elev_mask = static_cast<float>(elev_deg * PI / 180.0);
    cfg.cno_mask = static_cast<float>(cno);
    cfg.dop_mask = static_cast<float>(dop_mask);
    cfg.dop_switch = static_cast<float>(dop_switch);
    // \xB0 is the Latin-1 degree sign, one byte as the console expects. A hex digit straight after
    // it would be read as part of the escape.
    if (!confirm("Mode %d, DGPS %d, %s, track %d, elev %.1f\xB0, sig %.1f, PDOP %.1f/%.1f, age %d",
                 cfg.operating_mode, cfg.dgps_mode, DORV_DYNAMICS[cfg.dyn_code], cfg.trackmode,
                 elev_deg, cno, dop_mask, dop_switch, cfg.dgps_age_limit))
        return;
    cmd_0xBBs(r.cmd, cfg);
}

void set_rcvr_serial_port_config(CMD_RESULT& r) {
    bool change;
    if (!change_wanted(change)) return;
    uint8_t port;
    if (!choose("Receiver port: ", PORT_TXT, 2, port)) return;
    if (!change) return cmd_0xBCq(r.cmd, port);
    uint8_t in, out, bits, par, stop, flow, p_in, p_out;
    if (!choose("Input baud rate: ", BAUD_TXT, 10, in) ||
        !choose("Output baud rate: ", BAUD_TXT, 10, out) ||
        !choose("Data bits: ", DATA_TXT, 4, bits) || !choose("Parity: ", PARITY_TXT, 3, par) ||
        !choose("Stop bits: ", STOP_TXT, 2, stop) ||
        !whole("Flow control code, 0 = none", 0, 255, flow) ||
        !choose("Protocols in: ", PROTO_TXT, 3, p_in) ||
        !choose("Protocols out: ", PROTO_TXT, 3, p_out))
        return;
    con_printf("Is the PC connected to receiver port %s?", PORT_TXT[port]);
    const bool pc_here = ask_verify();
    // ask_verify gives false for No as well as Esc, so the flag decides whether to go on with
    // pc_here false or to stop.
    if (cmd_esc()) return;
    // Worked on as a copy, so r.pc_port keeps its value if the user declines at confirm.
    PORT_DEF pc = r.pc_port;
    bool follow = false;
    if (pc_here) {
        // The PC port runs one rate both ways and cannot run 110 baud, so
        // settings it cannot follow would cut the PC off the receiver.
        if (in != out || !rcvr_port_to_pc(out, bits, par, stop, pc)) {
            con_puts("The PC port cannot follow: it needs equal in and out rates of 300 baud or "
                     "more");
            set_cmd_esc(1);
            return;
        }
        // Only a real difference makes the PC port change; setting the receiver to what the PC
        // already uses leaves pc_change_com alone.
        follow = pc.baud_code != r.pc_port.baud_code || pc.databits != r.pc_port.databits ||
                 pc.parity_code != r.pc_port.parity_code || pc.stopbits != r.pc_port.stopbits;
        // This only warns; the user can still go ahead or refuse at the confirmation.
        if (p_in != DORV_PORT_PROTOCOL_DORV || p_out != DORV_PORT_PROTOCOL_DORV) {
            con_puts("Warning: without DORV in and out this program loses the receiver");
            show_crlf();
        }
    }
    if (!confirm("Port %s: %s/%s in/out, %s-%s-%s, flow %d, protocols in %s, out %s",
                 PORT_TXT[port], BAUD_TXT[in], BAUD_TXT[out], DATA_TXT[bits], PARITY_TXT[par],
                 STOP_TXT[stop], flow, text_of(PROTO_TXT, p_in), text_of(PROTO_TXT, p_out)))
        return;
    // Done only after the confirmation. The port is not switched here: the new settings and the
    // flag are left in r, because the command must still go out at the old rate.
    if (follow) {
        r.pc_port = pc;
        r.pc_change_com = 1;
        con_printf("PC port follows to %s baud, %s-%s-%s once the command is sent", BAUD_TXT[out],
                   DATA_TXT[bits], PARITY_TXT[par], STOP_TXT[stop]);
        show_crlf();
    }
    cmd_0xBCs(r.cmd, port, in, out, bits, par, stop, flow, p_in, p_out, 0);
}

void set_datum(CMD_RESULT& r) {
    bool change;
    if (!change_wanted(change)) return;
    if (!change) return cmd_0x8E15q(r.cmd);
    int16_t idx;
    if (!whole("Standard datum index, 0 = WGS-84", 0, 255, idx)) return;
    if (!confirm("Datum index %d", idx)) return;
    cmd_0x8E15s(r.cmd, idx);
}

void set_UTM_status(CMD_RESULT& r) {
    static const char* const utm_txt[] = {"disabled", "enabled"};
    bool change;
    if (!change_wanted(change)) return;
    if (!change) return cmd_0x8E19q(r.cmd);
    uint8_t on;
    if (!choose("UTM position output: ", utm_txt, 2, on)) return;
    if (!confirm("UTM position output %s", utm_txt[on])) return;
    // The pick, 0 or 1, is passed directly as the enable value.
    cmd_0x8E19(r.cmd, on);
}

void superpacket_20_control(CMD_RESULT& r) {
    bool change;
    if (!change_wanted(change)) return;
    if (!change) return cmd_0x8E20q(r.cmd);
    uint8_t on;
    if (!choose("Superpacket 0x8F-20 output: ", OFF_ON, 2, on)) return;
    if (!confirm("Superpacket 0x8F-20 output %s", OFF_ON[on])) return;
    cmd_0x8E20(r.cmd, on);
}
