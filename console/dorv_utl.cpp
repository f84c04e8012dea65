// Windows, prompts and the storage, clock and port dialogues of DORVCHAT.
#include "dorv_utl.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

// The active window: 0 is the report window, 1 the command window. It also indexes w_info and
// text_color. w_info holds the state of each window as last saved, so for the active one the live
// cursor is newer.
int16_t curr_win = 0;
text_info w_info[2];
text_info t_info;
// The screen row just below the report cursor, kept as a screen position because the report
// window's top moves. A window top of 5 and a cursor on its row 3 (screen row 7) give 8.
int16_t auto_y = 1;
uint8_t text_color[3] = {0x07, 0x17, 0x17};

// A value outside the accepted -14 to 14, standing for no zone entered; timezone_set is the flag
// that is tested.
double timezone_hrs = -24.0;
int16_t timezone_set = 0;

namespace {

// Shared by all prompts and dialogues: a prompt returns 0 or an empty answer on abort, and only
// this flag tells that apart from a real zero.
short cmd_abort = 0;
short last_clr_line = 1; // the last command line that clr_cmd_window(0) recorded
UTL_KEY_READER key_reader = nullptr;
UTL_PC_CLOCK pc_clock = nullptr;

constexpr uint8_t BANNER_ATTR = 0x1F; // high-intensity white on blue
constexpr uint8_t CMD_TEXT_ATTR = 0x17;

// A resize moves the common bottom line; cursors beyond it are pulled in.
void on_resize() {
    const int16_t bottom = static_cast<int16_t>(utl_bottom_line());
    const int16_t cmd_bottom = static_cast<int16_t>(utl_cmd_bottom_line());
    text_info now;
    con_gettextinfo(now);
    // The cursor is relative to the window, whose top may change below, so its screen row is taken
    // first.
    const int screen_y = now.wintop + now.cury - 1;
    w_info[0].winbottom = bottom;
    w_info[1].winbottom = cmd_bottom;
    w_info[1].cury = std::min(w_info[1].cury, cmd_bottom);
    // The report window may start no lower than just under the last possible command line, and its
    // cursor is then limited to the lines that remain.
    w_info[0].wintop = std::min<int16_t>(w_info[0].wintop, static_cast<int16_t>(cmd_bottom + 1));
    w_info[0].cury =
        std::min<int16_t>(w_info[0].cury, static_cast<int16_t>(bottom - w_info[0].wintop + 1));
    auto_y = std::min<int16_t>(auto_y, static_cast<int16_t>(bottom + 1));
    const int top = curr_win == 0 ? w_info[1].cury + 1 : 1;
    con_window(1, top, CON_WIDTH, curr_win == 0 ? bottom : cmd_bottom);
    con_keep_history(curr_win == 0);
    con_history_region(std::min<int>(w_info[1].cury, cmd_bottom) + 1, bottom);
    // Limits the saved screen row to the new bottom and makes it relative again: row 30 with a
    // bottom of 23 and a top of 5 becomes row 19 of the window.
    con_gotoxy(now.curx, std::min<int>(screen_y, curr_win == 0 ? bottom : cmd_bottom) - top + 1);
}

// In these tables the position is the code held in PORT_DEF, so 6 is 4800 baud. An empty text
// marks a code that pick_one does not offer; entries must not be moved.
const char* const baud_txt[10] = {"", "", "", "", "", "2400", "4800", "9600", "19200", "38400"};
const char* const data_txt[4] = {"", "", "", "8"};
// Indexed by the parity code divided by 8: 8 is ODD and 24 is EVEN. Place 2 is empty and so is not
// offered.
const char* const parity_txt[4] = {"NONE", "ODD ", "", "EVEN"};
const char* const stop_txt[2] = {"1", "2"};

// A code outside the table shows as "?"; an unoffered code inside it shows as empty text.
const char* txt(const char* const* table, int n, int i) {
    return i >= 0 && i < n ? table[i] : "?";
}

// The format must hold four %s, in the order baud, data, parity, stop.
void show_port(const char* fmt, const PORT_DEF& p) {
    con_printf(fmt, txt(baud_txt, 10, p.baud_code), txt(data_txt, 4, p.databits),
               txt(parity_txt, 4, p.parity_code / 8), txt(stop_txt, 2, p.stopbits));
}

void aborted_line() {
    show_crlf();
    con_puts("-- aborted --");
}

} // namespace

// ---- Windows -------------------------------------------------------------------

int utl_bottom_line() {
    // The last screen line is left out of both windows.
    return con_screen_height() - 1;
}

int utl_cmd_bottom_line() {
    // The command window stops early enough to leave UTL_MIN_REPORT_LINES lines to the reports,
    // but on a very low screen it still keeps one line.
    return std::max(1, utl_bottom_line() - UTL_MIN_REPORT_LINES);
}

void utl_sync_history_region() {
    // While the command window is active its saved cursor is out of date, so the live one marks
    // where the report area begins.
    const int c = curr_win == 1 ? con_wherey() : w_info[1].cury;
    con_history_region(std::min(c, utl_cmd_bottom_line()) + 1, utl_bottom_line());
}

void initialize_screen() {
    con_set_resize_hook(on_resize);
    // Taken before the colours are changed, because reset_screen restores the start-up attribute
    // from here.
    con_gettextinfo(t_info);
    con_clrscr();
    text_color[0] = 0x07;
    text_color[1] = 0x17;
    text_color[2] = 0x17;
    const int16_t bottom = static_cast<int16_t>(utl_bottom_line());
    // Both windows start as copies of the start-up state with the cursor at the top left; the
    // command window then gets its own, higher bottom line.
    for (text_info& w : w_info) {
        w = t_info;
        w.winleft = 1;
        w.wintop = 1;
        w.winright = CON_WIDTH;
        w.winbottom = bottom;
        w.curx = w.cury = 1;
    }
    w_info[1].winbottom = static_cast<int16_t>(utl_cmd_bottom_line());
    curr_win = 0;
    auto_y = 1;
    con_textattr(0x07);
    con_clrscr();
    con_gotoxy(1, con_screen_height());
}

void reset_screen() {
    // The window must be the whole screen first, or the clearing below would reach only the active
    // part.
    con_window(1, 1, CON_WIDTH, con_screen_height());
    con_textattr(t_info.normattr);
    con_gotoxy(CON_WIDTH, con_screen_height());
    show_crlf();
    con_clrscr();
    con_flush();
}

short which_window() {
    return curr_win;
}

void switch_window(short new_win) {
    // The state is saved even when the window stays the same, so a call with the current window
    // serves to refresh w_info.
    con_gettextinfo(w_info[curr_win]);
    if (new_win == curr_win) return;
    curr_win = new_win;
    const int bottom = utl_bottom_line();
    if (new_win == 0) {
        // The command window never reaches below its own last line, so the
        // report window always has its lines and never writes over a prompt.
        const int c = std::min<int>(w_info[1].cury, utl_cmd_bottom_line());
        con_window(1, c + 1, CON_WIDTH, bottom);
        // What scrolls off its top is kept for scrolling back.
        con_keep_history(true);
        con_history_region(c + 1, bottom);
        con_textattr(text_color[0]);
        con_gotoxy(CON_WIDTH, auto_y - (c + 1));
    } else {
        // Must follow the save at the top, which supplies the report cursor used here.
        auto_y = static_cast<int16_t>(w_info[0].cury + w_info[0].wintop);
        // Text that reaches its last line scrolls within it: the top lines go.
        con_window(1, 1, CON_WIDTH, utl_cmd_bottom_line());
        con_textattr(text_color[1]);
        con_gotoxy(w_info[1].curx, w_info[1].cury);
        con_clreol();
    }
}

void new_cmd_window() {
    // The live cursor of the active window is newer than its saved state.
    con_gettextinfo(w_info[curr_win]);
    if (curr_win == 0) auto_y = static_cast<int16_t>(w_info[0].cury + w_info[0].wintop);
    con_textattr(text_color[0]);
    const int bottom = utl_bottom_line();
    if (w_info[1].cury > 1) {
        con_window(1, 2, CON_WIDTH, std::min<int>(w_info[1].cury, utl_cmd_bottom_line()));
        con_clrscr();
    }
    w_info[1].curx = 1;
    w_info[1].cury = 1;
    con_window(1, 2, CON_WIDTH, bottom);
    // The same conversion as in switch_window, for a command window of one line: auto_y - (1 + 1).
    con_gotoxy(CON_WIDTH, auto_y - 2);
    curr_win = 0; // the report window is the current one now
    // This call saves the report cursor just placed and moves to the command window. Had curr_win
    // still been 1 it would return at once, leaving the report window set.
    switch_window(1);
    con_clreol();
    con_textattr(BANNER_ATTR);
    con_printf("       DORVCHAT %s(%s)    Use <Esc> to Exit; Use '?' for Help Screen",
               DORVCHAT_VERSION, DORVCHAT_SUBVERSION);
    con_textattr(CMD_TEXT_ATTR);
    // The cursor goes back to the start of the banner line, so the next text in the command window
    // is written over it.
    con_gotoxy(1, 1);
}

void clr_cmd_window(short mode) {
    switch_window(1);
    if (mode != 0) {
        // Blanks the lines between the cursor and the last line that a mode 0 call recorded,
        // putting the cursor back after each. Before any such call last_clr_line is 1 and nothing
        // is cleared.
        for (int y = con_wherey() + 1; y <= last_clr_line; ++y) {
            const int x = con_wherex(), cy = con_wherey();
            con_gotoxy(1, y);
            con_clreol();
            con_gotoxy(x, cy);
        }
    } else {
        last_clr_line = static_cast<short>(con_wherey());
        for (int y = 1; y <= last_clr_line; ++y) {
            con_gotoxy(1, y);
            con_clreol();
        }
        con_gotoxy(1, 1);
        con_textattr(BANNER_ATTR);
        con_printf("            DORVCHAT %s:%s     Use <CR> to Return to Normal Mode",
                   DORVCHAT_VERSION, DORVCHAT_SUBVERSION);
        show_crlf();
        con_textattr(CMD_TEXT_ATTR);
    }
    switch_window(0);
}

void start_menu_window() {
    con_textattr(text_color[2]);
}
void end_menu_window() {
    con_textattr(text_color[1]);
}

void show_crlf() {
    // Clears the rest of the old line before leaving it and the new line after reaching it, so no
    // earlier text shows through on either.
    con_clreol();
    con_puts("\r\n");
    con_clreol();
}

// ---- Abort flag ----------------------------------------------------------------

short cmd_esc() {
    return cmd_abort;
}
void set_cmd_esc(short x) {
    cmd_abort = x;
}

short esc_out(int c) {
    short r = 0;
    // Backspace and Enter are taken first, so that the range of control keys below does not count
    // them as aborts. Codes above 0xFF are not aborts either.
    if (c == CON_KEY_BACKSPACE || c == CON_KEY_ENTER)
        r = 0;
    else if (c < 0x20 || (c >= 0x7F && c <= 0xFF))
        r = 1;
    // The flag is written for every key, so an ordinary key also clears an earlier abort. Code
    // that must keep an abort has to test it before the next key is read.
    set_cmd_esc(r);
    return r;
}

// ---- Key reader ------------------------------------------------------------------

void set_key_reader(UTL_KEY_READER reader) {
    key_reader = reader;
}
int get_key() {
    return key_reader ? key_reader() : con_getch();
}

// ---- Prompts -----------------------------------------------------------------------

// Only Enter or an aborting key ends the answer: a key that comes once the
// answer is full, or one that the answer cannot hold, is refused with the
// bell, so that nothing typed in a prompt runs as a command.
short get_prompt_string(char* kbbuf, short maxi) {
    // n is both the length so far and the next place to write. The buffer needs maxi + 1
    // characters for the closing zero.
    short n = 0;
    for (;;) {
        const int k = get_key();
        if (k == CON_KEY_ENTER) {
            esc_out(k);
            break;
        }
        if (k == CON_KEY_BACKSPACE) {
            esc_out(k);
            if (n > 0) {
                --n;
                con_puts("\b \b"); // rub the character out, not just step back
            }
            continue;
        }
        if (esc_out(k)) {
            // An abort throws away what was typed, so the caller gets an empty string and a length
            // of 0.
            n = 0;
            break;
        }
        // Codes above 0x7E that get here are special keys beyond one byte, which a char cannot
        // hold.
        if (n >= maxi || k < 0x20 || k > 0x7E) {
            con_beep();
            continue;
        }
        con_printf("%c", k);
        kbbuf[n++] = static_cast<char>(k);
    }
    kbbuf[n] = '\0';
    show_crlf();
    // Enter on an empty line counts as an abort as well. Callers can therefore rely on the flag
    // alone, without testing the length.
    if (n == 0) set_cmd_esc(1);
    return n;
}

namespace {
// Clears the line, shows the prompt and reads one answer of up to 30 keys.
void read_answer(const char* prompt, char (&buf)[31]) {
    con_clreol();
    con_puts(prompt);
    get_prompt_string(buf, 30);
}
} // namespace

// A number too big for the result is held at the end of its range rather
// than wrapped, so the caller's range check refuses it: 65537 must not turn
// into satellite 1.
int16_t ask_byte(const char* prompt) {
    char buf[31];
    read_answer(prompt, buf);
    char* end = nullptr;
    // Reading stops at the first character that is no digit, so "12abc" gives 12.
    const long long v = std::strtoll(buf, &end, 10);
    // No digits were found. This also covers an aborted prompt, whose buffer is empty, and the
    // flag then simply stays set.
    if (end == buf) {
        set_cmd_esc(1);
        return 0;
    }
    // 65537 comes out as 32767, which a check for 1 to 32 refuses.
    return static_cast<int16_t>(std::clamp<long long>(v, INT16_MIN, INT16_MAX));
}

uint32_t ask_long(const char* prompt) {
    char buf[31];
    read_answer(prompt, buf);
    char* end = nullptr;
    const unsigned long long v = std::strtoull(buf, &end, 10);
    if (end == buf) {
        set_cmd_esc(1);
        return 0;
    }
    // 5000000000 is held at 4294967295 rather than losing its upper bits.
    return static_cast<uint32_t>(std::min<unsigned long long>(v, UINT32_MAX));
}

// "nan" and "inf" are no numbers a receiver can use: they read as nothing.
double ask_dbl(const char* prompt) {
    char buf[31];
    read_answer(prompt, buf);
    double v = 0;
    // An empty or aborted answer gives no conversion and sets the flag. Text after a valid number
    // is ignored.
    if (std::sscanf(buf, "%lf", &v) != 1 || !std::isfinite(v)) {
        set_cmd_esc(1);
        return 0;
    }
    return v;
}

short ask_hex_string(const char* prompt, unsigned char* h, unsigned char maxchar) {
    con_clreol();
    con_puts(prompt);
    show_crlf();
    char buf[91];
    get_prompt_string(buf, 90);
    // The bytes are gathered here first, so a refused line leaves the caller's buffer as it was.
    unsigned char bytes[20];
    int n = 0;
    const char* p = buf;
    while (n < 20) {
        while (*p == ' ')
            ++p;
        int len = 0;
        // Looking for a third digit is what exposes an overlong number: "1F2" gives a length of 3
        // and is refused, where stopping at 2 would read it as 1F followed by 2.
        while (len < 3 && std::isxdigit(static_cast<unsigned char>(p[len])))
            ++len;
        if (len == 0 && *p == '\0') break;
        // A number is one or two hex digits followed by a blank or the end.
        // Anything else refuses the whole line: sending the bytes before it
        // would send a command the user did not type.
        if (len == 0 || len > 2 || (p[len] != ' ' && p[len] != '\0')) {
            // Finds the end of the offending word, so that the message shows that word alone and
            // not the rest of the line.
            const char* bad_end = p;
            while (*bad_end && *bad_end != ' ')
                ++bad_end;
            con_printf("Not a hex byte: '%.*s'", static_cast<int>(bad_end - p), p);
            show_crlf();
            set_cmd_esc(1);
            return 0;
        }
        // Only the digits just counted are converted: "1F 2" gives 0x1F and then 0x02.
        bytes[n++] =
            static_cast<unsigned char>(std::strtoul(std::string(p, len).c_str(), nullptr, 16));
        p += len;
    }
    if (n == 0) {
        set_cmd_esc(1);
        return 0;
    }
    n = std::min<int>(n, maxchar);
    std::memcpy(h, bytes, n);
    return static_cast<short>(n);
}

short ask_char_string(const char* prompt, char* h) {
    con_clreol();
    con_puts(prompt);
    // The caller's buffer must hold 61 characters: 60 typed and the closing zero.
    const short n = get_prompt_string(h, 60);
    return n;
}

short pick_one(const char* prompt, const char* const* code_txt, short nopts) {
    set_cmd_esc(0);
    // With no text in any option the search for the next one to show would never end, so such a
    // list is turned into an abort below.
    bool any = false;
    for (int i = 0; i < nopts; ++i)
        any = any || code_txt[i][0];
    con_printf("%s(<Space> cycle, <CR> select, ^Z abort)", prompt);
    // This key only answers the hint. Enter or a blank here does not select or step; it brings up
    // the first option, and a digit that names an option starts the list there.
    int k = get_key();
    con_clreol();
    if (esc_out(k) || !any) {
        set_cmd_esc(1);
        return 0;
    }
    // A digit picks by position in the list, but only where there is text: for the baud rates '7'
    // jumps to 9600 and '2' does nothing.
    auto names_option = [&](int key) {
        return key >= '0' && key <= '9' && key - '0' < nopts && code_txt[key - '0'][0];
    };
    int idx = names_option(k) ? k - '0' : 0;
    con_printf("\r%s                                      ", prompt);
    for (;;) {
        con_printf("\r%s", prompt);
        for (;;) {
            // Wraps past the end and then steps over the empty places. In the baud list, going on
            // from 9 leads to 10, back to 0, and on to 5.
            if (idx >= nopts) idx = 0;
            if (code_txt[idx][0]) break;
            ++idx;
        }
        con_highvideo();
        con_printf("%s (%d)", code_txt[idx], idx);
        con_lowvideo();
        con_clreol();
        for (;;) {
            k = get_key();
            // The abort flag is 0 here, since each key so far was either accepted or tested by
            // esc_out without aborting.
            if (k == CON_KEY_ENTER) {
                show_crlf();
                return static_cast<short>(idx);
            }
            if (k == ' ') {
                ++idx;
                break;
            }
            if (esc_out(k)) {
                show_crlf();
                // 0 is also a valid position, so the caller must test cmd_esc() before using the
                // result.
                return 0;
            }
            if (names_option(k)) {
                idx = k - '0';
                break;
            }
        }
    }
}

short ask_verify_nocmdcrlf() {
    con_puts(" (Y/N) ");
    const int k = get_key();
    // An abort and a plain No both return 0; only the flag tells them apart. Enter is not an abort
    // key and counts as No.
    if (esc_out(k)) return 0;
    if (k == 'Y' || k == 'y') {
        con_puts("YES");
        return 1;
    }
    con_puts("NO");
    return 0;
}

short ask_verify() {
    const short r = ask_verify_nocmdcrlf();
    if (cmd_esc()) return 0;
    show_crlf();
    return r;
}

// ---- Storage file ----------------------------------------------------------------------

short append_or_overwrite(const char* newname, short* append_mode) {
    if (!newname[0]) return 1;
    // Opening for reading is the test for an existing file. If it fails the name is taken as new,
    // and *append_mode keeps the value that the caller gave it.
    FILE* f = std::fopen(newname, "rb");
    if (!f) return 0;
    std::fclose(f);
    con_printf("Append to existing file '%s'?", newname);
    if (ask_verify()) {
        *append_mode = 1;
        return 0;
    }
    // Returns 1 as for a refused name, but with the flag set, which ends the caller's loop instead
    // of asking for another name.
    if (cmd_esc()) return 1;
    *append_mode = 0;
    con_printf("Overwrite existing file '%s'?", newname);
    if (ask_verify()) return 0;
    return 1;
}

void open_file_storage(FILE** stream_ptr, char* filename) {
    set_cmd_esc(0);
    // A file that is already open is kept, and the call does nothing more.
    if (*stream_ptr) return;
    char name[81];
    // The work is done on a copy; filename changes only once a file has been opened, so an abort
    // keeps the previous name. The caller's buffer must hold 81 characters.
    std::snprintf(name, sizeof name, "%s", filename);
    short append = 0;
    bool need_name;
    if (!name[0]) {
        con_puts("No previous storage file.");
        con_clreol();
        show_crlf();
        need_name = true;
    } else {
        need_name = append_or_overwrite(name, &append) != 0;
    }
    // Each pass either asks for a name or tries to open the one at hand. An abort in the question
    // about the previous file keeps the loop from starting.
    while (!cmd_esc()) {
        if (need_name) {
            con_puts("Enter new output file name ('^Z' to abort): ");
            con_clreol();
            char answer[71];
            if (get_prompt_string(answer, 70) == 0 || cmd_esc()) return;
            std::snprintf(name, sizeof name, "%s", answer);
            // An earlier Append answer belonged to another file and must not carry over to the new
            // name.
            append = 0;
            need_name = append_or_overwrite(name, &append) != 0;
            continue;
        }
        FILE* f = std::fopen(name, append ? "ab" : "wb");
        if (!f) {
            // Saved at once, because the output calls that follow may change errno before the
            // reason is printed.
            const int err = errno;
            con_printf("Could not open '%s'.", name);
            show_crlf();
            con_puts(std::strerror(err));
            show_crlf();
            need_name = true;
            continue;
        }
        std::snprintf(filename, 81, "%s", name);
        *stream_ptr = f;
        con_printf("Saving to '%s'.", name);
        show_crlf();
        return;
    }
}

void close_file_storage(FILE** stream_ptr, char* filename) {
    set_cmd_esc(0);
    if (!*stream_ptr) return;
    con_printf("Currently storing data to '%s'. Close file?", filename);
    if (!ask_verify()) {
        show_crlf();
        // The file stays open after a No as well, and the flag reports this to the caller just as
        // for an abort.
        set_cmd_esc(1);
        return;
    }
    // Closing writes out what is still buffered, so a full disk may only show up here. The stream
    // cannot be used after fclose even when it fails, so the pointer is cleared in both cases.
    const int rc = std::fclose(*stream_ptr);
    *stream_ptr = nullptr;
    if (rc != 0)
        con_printf("File close error, '%s'", filename);
    else
        con_printf("Closing '%s'.", filename);
    show_crlf();
}

// ---- PC clock ----------------------------------------------------------------------------

void set_pc_clock(UTL_PC_CLOCK clock) {
    pc_clock = clock;
}

namespace {
time_t pc_now() {
    return pc_clock ? pc_clock() : std::time(nullptr);
}
} // namespace

double gps_seconds_of_date(int year, int month, int day, int hour, int minute, int second) {
    static const int days_before[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
    // Days since 6 January 1980, first counting 365 days to a year: for that very date, 0 + 6 + 0
    // - 6 gives 0.
    long gpsday = days_before[(month - 1) % 12] + day + (year - 1980) * 365L - 6;
    // Adds the leap days, each from March of its year on. February 1980 gives 47 / 48 = 0 and
    // March 1980 gives 48 / 48 = 1, so 1 March 1980 is day 55. One leap year in every four holds
    // until February 2100.
    gpsday += ((year - 1976) * 12 + month - 3) / 48;
    // The sum is carried in double from the first product on, so the seconds do not overflow an
    // integer. Leap seconds are not counted.
    return ((static_cast<double>(gpsday) * 24 + hour) * 60 + minute) * 60 + second;
}

double raw_PC_time() {
    // The result is the local wall clock read as if it were GPS time. GPS_time_from_PC takes the
    // zone off afterwards: at -8 hours this adds 28800 seconds.
    const time_t now = pc_now();
    struct tm t;
    localtime_r(&now, &t);
    return gps_seconds_of_date(t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min,
                               t.tm_sec);
}

void GPS_time_from_PC(double* gpstime) {
    switch_window(1);
    const time_t now = pc_now();
    struct tm t;
    localtime_r(&now, &t);
    char text[32];
    asctime_r(&t, text);
    // asctime_r writes 24 characters and a line break; cutting there lets the format below supply
    // its own line end.
    text[24] = '\0';
    con_clreol();
    show_crlf();
    // The line ends in a line break, so the clear that follows does not wipe
    // the time just shown.
    con_printf("Current PC time is %s\r\n", text);
    con_clreol();
    // The offset is asked once and then reused by later calls, which only show it.
    if (timezone_set) {
        con_clreol();
        show_crlf();
        con_printf("Local offset relative to GMT is %.1f hours", timezone_hrs);
    } else {
        static const char* const intro[5] = {
            "Before setting the clock, the timezone offset must be entered.  If the PC is",
            "configured for local time, time must be adjusted to GPS (GMT) time with the",
            "proper timezone offset, equal to the number of timezones east of Greenwich.",
            "Timezones west of Greenwich are negative.  Add +1 for Daylight time.",
            "(Value must be between -14 and 14)."};
        for (const char* line : intro) {
            show_crlf();
            con_puts(line);
        }
        show_crlf();
        show_crlf();
        timezone_set = 1;
        do {
            timezone_hrs = ask_dbl("Enter timezone (PST=-8, PDT=-7, EST=-5, GMT=0, JST=9): ");
            // An unreadable number sets the flag too, so it ends the dialogue rather than
            // repeating the question. Both variables go back to their start values, so the next
            // call asks again, and *gpstime is not written.
            if (cmd_esc()) {
                timezone_set = 0;
                timezone_hrs = -24.0;
                con_puts("Timezone set failure");
                return;
            }
        } while (timezone_hrs < -14.0 || timezone_hrs > 14.0);
    }
    show_crlf();
    *gpstime = raw_PC_time() - timezone_hrs * 3600.0;
}

// ---- PC port ---------------------------------------------------------------------------------

short set_buf_serial_port(PORT_DEF* pdef) {
    // Returns 0 when *pdef has new settings and 1 when it is left as it was.
    con_puts("Change port parameters?");
    con_clreol();
    if (!ask_verify()) return 1;
    bool preset = false;
    // A reference, not a copy: the second test below sees what the first preset has stored.
    const PORT_DEF& p = *pdef;
    // A preset that is already in force is not offered. Answering No moves on to the next choice,
    // while an abort ends the dialogue.
    if (!(p.baud_code == 6 && p.databits == 3 && p.parity_code == 0 && p.stopbits == 0)) {
        con_puts("Set to 4800 8-none-1?");
        const short yes = ask_verify();
        if (cmd_esc()) return 1;
        if (yes) {
            pdef->baud_code = 6, pdef->databits = 3, pdef->parity_code = 0, pdef->stopbits = 0;
            preset = true;
        }
    }
    if (!preset &&
        !(p.baud_code == 7 && p.databits == 3 && p.parity_code == 8 && p.stopbits == 0)) {
        con_puts("Set to 9600 8-odd-1?");
        const short yes = ask_verify();
        if (cmd_esc()) return 1;
        if (yes) {
            pdef->baud_code = 7, pdef->databits = 3, pdef->parity_code = 8, pdef->stopbits = 0;
            preset = true;
        }
    }
    if (preset) return 0;
    set_cmd_esc(0);
    show_crlf();
    show_port("Current serial I\\O setting: %s, %s-%s-%s", *pdef);
    show_crlf();
    // The choices are collected in a copy, so an abort at any of the four lists, or a No at the
    // end, leaves the port settings whole.
    PORT_DEF chosen = *pdef;
    chosen.baud_code = pick_one("Baud rate: ", baud_txt, 10);
    if (cmd_esc()) return aborted_line(), 1;
    chosen.databits = pick_one("Data bits: ", data_txt, 4);
    if (cmd_esc()) return aborted_line(), 1;
    // The list position times 8 is the stored parity code, the reverse of the division in
    // show_port: EVEN at place 3 becomes 24.
    chosen.parity_code = static_cast<int16_t>(pick_one("Parity: ", parity_txt, 4) * 8);
    if (cmd_esc()) return aborted_line(), 1;
    chosen.stopbits = pick_one("Stop bits: ", stop_txt, 2);
    if (cmd_esc()) return aborted_line(), 1;
    show_port("Set port to %s, %s-%s-%s?", chosen);
    if (ask_verify_nocmdcrlf()) {
        *pdef = chosen;
        return 0;
    }
    aborted_line();
    return 1;
}
