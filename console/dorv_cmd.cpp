// Keystroke tables, help screens, menus, the key dispatch of proc_kbd, and
// the receiver initialisation and query dialogues.
#include "dorv_cmd.h"

#include "dorv_cfg.h"
#include "dorv_rpt.h"
#include "dorv_utl.h"
#include "gps_time.h"
#include "t_format.h"

namespace {

// Rows are written with their plain text; the table stores it padded with
// blanks to 17 characters, as the help screen's columns need.
constexpr KB_CMD row(int key, uint16_t cmdcode, uint16_t replycode, const char* text,
                     void (*fn)(CMD_RESULT&)) {
    // The key is kept as a signed char, so a key above 127 is stored negative; key_code turns it
    // back for display.
    KB_CMD r{static_cast<signed char>(key), cmdcode, replycode, {}, fn};
    int i = 0;
    // At most 17 characters are copied, so a longer text is cut. The index carries over into the
    // padding loop: "show time" fills 9 places and the next loop adds 8 blanks.
    for (; i < 17 && text[i]; ++i)
        r.cmdtext[i] = text[i];
    for (; i < 17; ++i)
        r.cmdtext[i] = ' ';
    r.cmdtext[17] = '\0';
    return r;
}
// The zero cmdcode is what stops count_rows and confirm_keystroke_in; the text is not shown. Each
// table must end with this row, or the reader runs on to its room limit and reports the table as
// not terminated.
constexpr KB_CMD end_row() {
    return row(0, 0, 0, "end record", nullptr);
}
// A request with no dialogue: the row's handler is its encoder.
template <void (*ENCODE)(DORVPKT&)> void at_once(CMD_RESULT& r) {
    ENCODE(r.cmd);
}
// Holds for capital letters only: 'W' gives 23, the code that Ctrl-W sends.
constexpr int ctrl(char letter) {
    return letter - 'A' + 1;
}

// Menu colours: light grey on blue.
constexpr uint8_t LIST_ATTR = 0x17;

// Passing through unsigned char undoes the sign of a stored key: -80 comes back as 176, where a
// plain widening would leave it negative and fail the range tests on it.
int key_code(signed char k) {
    return static_cast<unsigned char>(k);
}

// " ^A" for Ctrl-letters, "  x" for the rest: three characters.
void show_key(int k) {
    // Adding 64 turns the control code into its letter: 1 becomes 65, 'A'. Both branches print
    // three characters, so the columns of the help screen stay in line.
    if (k >= 1 && k <= 26)
        con_printf(" ^%c", k + 64);
    else
        con_printf("  %c", k);
}

// Counts the rows before the end row. Both limits are tested before the row is read, so a table
// without an end row is not read past its room.
int count_rows(const KB_CMD* list, int rows) {
    int n = 0;
    while (n < rows && n < KB_MAX_ROWS && list[n].cmdcode != 0)
        ++n;
    return n;
}

// A count that stopped at an end row is below both limits. One that equals a limit means the end
// row was never met, and the callers then show the warning line.
bool reached_guard(int n, int rows) {
    return n >= KB_MAX_ROWS || n >= rows;
}

void show_cell(const KB_CMD& r) {
    const int k = key_code(r.kbch);
    // Local rows share the one code 0x10, which names no packet, so they show dashes in its place
    // and are highlighted. The menu colour is put back afterwards for the next cell.
    if (r.cmdcode == KB_LOCAL_CMD) {
        con_highvideo();
        show_key(k);
        con_printf("  --  %s", r.cmdtext);
        con_textattr(LIST_ATTR);
    } else {
        show_key(k);
        con_printf(" 0x%2.2X %s", r.cmdcode, r.cmdtext);
    }
}

} // namespace

// clang-format off
const KB_CMD kb_all_cmd[60] = {
    row('V',       0x10, 0,     "show dorvchat ver", nullptr),
    row(ctrl('W'), 0x10, 0,     "repeat command",    nullptr),
    row(ctrl('F'), 0x10, 0,     "log DORV to file",  nullptr),
    row(ctrl('G'), 0x10, 0,     "log DORV hourly",   nullptr),
    row('%',       0x10, 0,     "DORV cmd string",   nullptr),
    row('!',       0x10, 0,     "download almanac",  nullptr),
    row('@',       0x10, 0,     "upload almanac",    nullptr),
    row(ctrl('I'), 0x10, 0,     "set PC serial prt", nullptr),
    row('=',       0x10, 0,     "Superpkt 8Eh menu", nullptr),
    row(ctrl('K'), 0x1E, 0x45,  "clear battery RAM", cold_start),
    row('v',       0x1F, 0x45,  "show S/W version",  at_once<cmd_0x1F>),
    row('t',       0x21, 0x41,  "show time",         at_once<cmd_0x21>),
    row('i',       0x23, 0,     "input XYZ pos",     set_initial_ECEF_position),
    row('M',       0x24, 0x6D,  "show 2D/3D mode",   at_once<cmd_0x24>),
    row(ctrl('R'), 0x25, 0x45,  "reset receiver",    at_once<cmd_0x25>),
    row('h',       0x26, 0x46,  "receiver health",   at_once<cmd_0x26>),
    row('s',       0x27, 0x47,  "show sig levels",   at_once<cmd_0x27>),
    row(ctrl('A'), 0x2A, 0x4A,  "altitude for 2-D",  set_altitude),
    row('I',       0x2B, 0,     "input LLA pos",     set_initial_lla_position),
    row('o',       0x2D, 0x4D,  "show osc offset",   at_once<cmd_0x2D>),
    row('T',       0x2E, 0x4E,  "set time from PC",  set_time),
    row('b',       0x31, 0,     "set acc ECEF pos",  set_accurate_ECEF_position),
    row('B',       0x32, 0,     "set acc LLA pos",   set_accurate_LLA_position),
    row('O',       0x35, 0x55,  "set  I/O options",  set_IO_options),
    row('w',       0x37, 0x57,  "show last fix",     at_once<cmd_0x37>),
    row('$',       0x38, 0x58,  "receive SV data",   request_SV_system_data),
    row('>',       0x3C, 0x5C,  "show track status", request_track_info),
    row('D',       0x62, 0x82,  "*set DGPS mode",    set_dgps_mode),
    row('/',       0x65, 0x85,  "show DGPS info",    request_DGPS_corrections),
    row('l',       0x70, 0x70,  "filter control",    set_pos_filter_operation),
    row('q',       0x7A, 0x7B,  "NMEA output cntrl", set_NMEA_parameters),
    row('a',       0x7E, 0x7F,  "BEXA output cntrl", set_BEXA_cfg),
    row('p',       0xBB, 0xBB,  "rcvr configure",    set_marlo_rcvr_config),
    row('U',       0xBC, 0xBC,  "port configure",    set_rcvr_serial_port_config),
    end_row(),
};

// The reply codes are 0x100 plus the subcode, which keeps them apart from the one-byte report
// numbers in the same counter array. proc_kbd takes the 0x100 off again to print 0x115 as 0x8F-15.
const KB_CMD kb_8e_cmd[11] = {
    row('d', 0x15, 0x115, "Datum Index",       set_datum),
    row('f', 0x19, 0x119, "UTM Control",       set_UTM_status),
    row('p', 0x20, 0x120, "Std PosVel spkt",   superpacket_20_control),
    row('s', 0x26, 0x126, "Save to NV Memory", at_once<cmd_0x8E26s>),
    end_row(),
};

// These rows have no handler: picking one only hands its packet and report codes to the caller of
// menu_cmd_prompt. The end row is still needed, as in the other tables.
const KB_CMD kb_repeat_cmd[10] = {
    row('t', 0x21,  0x41,  "show time",         nullptr),
    row('o', 0x2D,  0x4D,  "show osc offset",   nullptr),
    row('s', 0x27,  0x47,  "show sig levels",   nullptr),
    row('>', 0x3C,  0x5C,  "show track status", nullptr),
    row('/', 0x65,  0x85,  "show DGPS info",    nullptr),
    row('=', 0x120, 0x120, "Pos/Vel fixes",     nullptr),
    end_row(),
};
// clang-format on

short get_menu(short code, const KB_CMD** list, int* rows) {
    const KB_CMD* l;
    int n;
    // The row counts repeat the array sizes declared in dorv_cmd.h and bound every read of the
    // tables, so a table that changes size must change here too.
    switch (code) {
    case MENU_ALL: l = kb_all_cmd, n = 60; break;
    case MENU_REPEAT: l = kb_repeat_cmd, n = 10; break;
    case MENU_8E: l = kb_8e_cmd, n = 11; break;
    default: return 1;
    }
    *list = l;
    if (rows) *rows = n;
    return 0;
}

// ---- Help screen ----------------------------------------------------------------------

void display_cmd_list(const KB_CMD* list, int rows) {
    con_highvideo();
    con_puts("Keystroke Command List (Key Pkt-ID Description):");
    con_textattr(LIST_ATTR);
    con_clreol();
    const int n = count_rows(list, rows);
    if (reached_guard(n, rows)) {
        show_crlf();
        con_puts("Menu too large or not terminated!");
    }
    // A third of the rows, rounded up. The 34 rows of the full table give 12 lines, with columns
    // of 12, 12 and 10; the 4 rows of the 8E menu give 2 lines.
    const int col_len = (n + 2) / 3;
    for (int r = 0; r < col_len; ++r) {
        show_crlf();
        for (int c = 0; c < 3; ++c) {
            // The list runs down the columns, not across. With 12 lines, the first line shows rows
            // 0, 12 and 24. The first index past the end closes the line, since those to its right
            // are larger still.
            const int i = c * col_len + r;
            if (i >= n) break;
            show_cell(list[i]);
        }
    }
    show_crlf();
}

void display_cmds(short code) {
    const KB_CMD* list = nullptr;
    int rows = 0;
    // An unknown menu code shows nothing at all.
    if (get_menu(code, &list, &rows) != 0) return;
    display_cmd_list(list, rows);
}

// ---- Key lookup -----------------------------------------------------------------------

void confirm_keystroke_in(const KB_CMD* list, int rows, KB_CMD* kb_cmd) {
    // The key is saved first because *kb_cmd, which brought it in, is overwritten on both ways
    // out.
    const signed char key = kb_cmd->kbch;
    const int k = key_code(key);
    int i = 0;
    // A null list skips the search and ends as an unknown key. Of two rows with the same key the
    // first one wins, so keys must be unique within a table.
    for (; list && i < rows && i < KB_MAX_ROWS && list[i].cmdcode != 0; ++i) {
        if (list[i].kbch != key) continue;
        con_clreol();
        *kb_cmd = list[i];
        if (k <= 26)
            con_printf(" '^%c' 0x%2.2X %s", k + 64, kb_cmd->cmdcode, kb_cmd->cmdtext);
        else
            con_printf(" ' %c' 0x%2.2X %s", k, kb_cmd->cmdcode, kb_cmd->cmdtext);
        // The mark is part of the row's text, so putting '*' first in a table entry is enough to
        // get this hint.
        if (kb_cmd->cmdtext[0] == '*') con_puts("  (old form; newer command preferred)");
        show_crlf();
        return;
    }
    if (list && reached_guard(i, rows)) {
        show_crlf();
        con_puts("Menu too large or not terminated!");
    }
    // Only printable keys and Ctrl-letters are answered with a message. Esc (27), zero and bytes
    // above 0x7E become the nothing row silently.
    if ((k >= 0x20 && k <= 0x7E) || (k >= 1 && k <= 26)) con_puts("Keystroke Unknown");
    con_clreol();
    *kb_cmd = KB_CMD{KB_NOTHING, 0, 0, {}, nullptr};
}

void confirm_keystroke(short code, KB_CMD* kb_cmd) {
    const KB_CMD* list = nullptr;
    int rows = 0;
    // The result can be ignored: for an unknown code list stays null and rows 0, which
    // confirm_keystroke_in handles as no match.
    get_menu(code, &list, &rows);
    confirm_keystroke_in(list, rows, kb_cmd);
}

short menu_cmd_prompt(short code, KB_CMD* kb_cmd) {
    // The menu colour set here must be undone by end_menu_window on the way out; there is no early
    // return between the two.
    start_menu_window();
    display_cmds(code);
    con_highvideo();
    con_puts("Enter Keystroke: ");
    con_textattr(LIST_ATTR);
    const int key = get_key();
    // Keys beyond one byte cannot name a row; they become the nothing key.
    kb_cmd->kbch = static_cast<signed char>(key >= 0 && key <= 255 ? key : KB_NOTHING);
    confirm_keystroke(code, kb_cmd);
    end_menu_window();
    // Esc has the same value as KB_NOTHING and no table binds it, so pressing it cancels the menu
    // in the same way as an unknown key.
    return kb_cmd->kbch == KB_NOTHING ? 1 : 0;
}

// ---- Dispatch -------------------------------------------------------------------------

CMD_RESULT proc_kbd(int kbch, const PORT_DEF& pdef, int16_t* reply) {
    CMD_RESULT r;
    r.pc_port = pdef;
    // A flag left from an earlier prompt would make the test after the handler discard a good
    // packet, since the handlers made by at_once never touch the flag.
    set_cmd_esc(0);
    KB_CMD picked{};
    // The '=' row of the main table serves the help screen only; the key itself is caught here and
    // opens the second menu, whose handlers then run through the same path below.
    if (kbch == '=') {
        menu_cmd_prompt(MENU_8E, &picked);
    } else {
        picked.kbch = static_cast<signed char>(kbch >= 0 && kbch <= 255 ? kbch : KB_NOTHING);
        confirm_keystroke(MENU_ALL, &picked);
    }
    // Local rows have been echoed by now but have no handler, so they return with cmd.code 0 and
    // no counter touched.
    if (picked.kbch == KB_NOTHING || picked.cmdfn == nullptr) return r;

    picked.cmdfn(r);
    if (cmd_esc()) {
        show_crlf();
        con_puts("-- aborted --");
        // Nothing to send, to await or to follow.
        r.cmd = DORVPKT{};
        // The dialogue may have asked for a port change before the abort. Without this reset the
        // PC port would switch although the receiver was told nothing.
        r.pc_change_com = 0;
        return r;
    }
    con_clreol();
    if (picked.replycode == 0) return r;
    // The array must reach past the highest reply code in the tables, 0x126. A num_replies of 0 is
    // stored as well, which cancels an earlier wait for this report.
    reply[picked.replycode] = r.num_replies;
    if (r.num_replies == 0) return r;
    // These requests are answered by more than the one report named in their row, so the counters
    // of the companions are set too.
    switch (picked.replycode) {
    case 0x46: reply[0x4B] = 1; break;
    case 0x57:
        // The receiver sends its position and velocity reports again.
        for (int code : {0x118, 0x117, 0x120, 0x56, 0x43, 0x84, 0x4A, 0x83, 0x42})
            reply[code] = 1;
        break;
    case 0x6D: reply[0x44] = 1; break;
    default: break;
    }
    if (picked.replycode <= 0x100)
        con_printf("...waiting for reply (0x%X)\r", picked.replycode);
    else
        con_printf("...waiting for reply (0x8F-%X)\r", picked.replycode - 0x100);
    return r;
}

// ---- Receiver initialisation and query dialogues ---------------------------------------

short prn_valid(uint8_t sv_prn) {
    if (sv_prn >= 1 && sv_prn <= 32) return 1;
    con_puts("SV number must be between 1 and 32 inclusive");
    return 0;
}

namespace {

// A satellite number as typed. A number beyond 8 bits is refused like any
// other out-of-range number instead of being cut to a valid-looking PRN.
uint8_t sv_number(int16_t typed) {
    return typed >= 0 && typed <= 255 ? static_cast<uint8_t>(typed) : 0;
}

using XYZ_ENCODER = void (*)(DORVPKT&, float, float, float);

// The encoder is called only after the third answer, so an abort at any coordinate leaves the
// packet empty.
void ask_ecef(DORVPKT& pkt, XYZ_ENCODER encode) {
    const double x = ask_dbl("Enter ECEF x: ");
    if (cmd_esc()) return;
    const double y = ask_dbl("Enter ECEF y: ");
    if (cmd_esc()) return;
    const double z = ask_dbl("Enter ECEF z: ");
    if (cmd_esc()) return;
    encode(pkt, static_cast<float>(x), static_cast<float>(y), static_cast<float>(z));
}

void ask_lla(DORVPKT& pkt, XYZ_ENCODER encode) {
    // The degree sign as Latin-1, which the terminal layer shows as the
    // character itself on a UTF-8 terminal.
    const double lat = ask_dbl("Enter lat (\xB0, negative for south): ");
    if (cmd_esc()) return;
    const double lon = ask_dbl("Enter lon (\xB0, negative for west): ");
    if (cmd_esc()) return;
    const double alt = ask_dbl("Enter alt (m): ");
    if (cmd_esc()) return;
    // The angles are typed in degrees but handed to the encoder in radians; the altitude stays in
    // metres.
    encode(pkt, dorv_deg_to_rad(lat), dorv_deg_to_rad(lon), static_cast<float>(alt));
}

void caution_line() {
    con_puts("CAUTION: Position should be accurate to 50 km");
    show_crlf();
}

// Satellite 0 asks for all: awaits all_replies reports.
void ask_sv_or_all(CMD_RESULT& r, const char* prompt, void (*encode)(DORVPKT&, uint8_t),
                   int16_t all_replies) {
    const int16_t typed = ask_byte(prompt);
    if (cmd_esc()) return;
    const uint8_t sv = sv_number(typed);
    // The test is on the number typed, not on sv: 300 becomes 0 in sv_number and would otherwise
    // pass as a request for all satellites. As typed is not 0, prn_valid refuses it.
    if (typed != 0 && !prn_valid(sv)) {
        // Raising the abort flag is how a refused number reaches proc_kbd, which then clears the
        // result.
        set_cmd_esc(1);
        return;
    }
    encode(r.cmd, sv);
    r.num_replies = sv == 0 ? all_replies : 1;
}

} // namespace

void cold_start(CMD_RESULT& r) {
    static const char* const reset_txt[] = {"Erase RAM, Restart",
                                            "Erase RAM, Set Dalvo SQ to Factory Settings, Restart"};
    const short choice = pick_one("Enter Reset Type: ", reset_txt, 2);
    if (cmd_esc()) return;
    cmd_0x1E(r.cmd, choice == 1 ? DORV_RESET_FACTORY : DORV_RESET_ERASE_RAM);
}

void set_initial_ECEF_position(CMD_RESULT& r) {
    ask_ecef(r.cmd, cmd_0x23);
}

void set_accurate_ECEF_position(CMD_RESULT& r) {
    caution_line();
    ask_ecef(r.cmd, cmd_0x31);
}

void set_initial_lla_position(CMD_RESULT& r) {
    ask_lla(r.cmd, cmd_0x2B);
}

void set_accurate_LLA_position(CMD_RESULT& r) {
    caution_line();
    ask_lla(r.cmd, cmd_0x32);
}

void set_altitude(CMD_RESULT& r) {
    static const char* const op_txt[] = {"query", "set alt", "disable"};
    const short op = pick_one("Enter operation: ", op_txt, 3);
    if (cmd_esc()) return;
    // The position in op_txt is compared directly with the DORV_ALT_ constants, so the order of
    // the texts must follow their values. Whatever matches neither is sent as a query.
    switch (op) {
    case DORV_ALT_SET: {
        const double alt = ask_dbl("Enter reference altitude: ");
        if (cmd_esc()) return;
        cmd_0x2As(r.cmd, static_cast<float>(alt));
        break;
    }
    case DORV_ALT_DISABLE: cmd_0x2Ad(r.cmd); break;
    default: cmd_0x2Aq(r.cmd); break;
    }
}

void set_time(CMD_RESULT& r) {
    double gps_time = 0.0;
    GPS_time_from_PC(&gps_time);
    // On an abort GPS_time_from_PC has not written the time, so the flag must be tested before the
    // value.
    if (cmd_esc()) return;
    if (!(gps_time >= 0.0)) {
        // An unset PC clock (1970) lies before the start of GPS time.
        show_crlf();
        con_puts("PC clock is before the start of GPS time");
        set_cmd_esc(1);
        return;
    }
    const GPS_WEEK_TOW_SGL split = gps_week_tow_sgl(gps_time);
    const int16_t week = static_cast<int16_t>(split.week);
    const float tow = split.tow;
    con_printf("GPS week %3d%s", week, show_time(tow));
    show_crlf();
    cmd_0x2E(r.cmd, tow, week);
}

void request_SV_system_data(CMD_RESULT& r) {
    // The two empty texts hold places 0 and 1, which pick_one skips. The position chosen is
    // thereby the type code that goes into the packet, and the list starts at 2.
    static const char* const type_txt[] = {
        "", "", "almanac", "health page, t_oa, wn_oa", "ionosphere", "UTC", "ephemeris"};
    const short type = pick_one("Type of data: ", type_txt, 7);
    if (cmd_esc()) return;
    uint8_t sv = 0;
    // Only almanac (2) and ephemeris (6) are asked for by satellite; the other types are sent with
    // satellite 0.
    if (type == 2 || type == 6) {
        const int16_t typed = ask_byte("Enter SV number: ");
        if (cmd_esc()) return;
        sv = sv_number(typed);
        if (!prn_valid(sv)) {
            set_cmd_esc(1);
            return;
        }
    }
    cmd_0x38q(r.cmd, static_cast<uint8_t>(type), sv);
}

void request_track_info(CMD_RESULT& r) {
    ask_sv_or_all(r, "Enter SV PRN number or 0 for all: ", cmd_0x3C, 8);
}

void request_DGPS_corrections(CMD_RESULT& r) {
    ask_sv_or_all(r, "Enter SV PRN number (0 for all): ", cmd_0x65, 12);
}
