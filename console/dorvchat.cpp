// DORVCHAT's top: start-up, the one receive loop, recording and the way out.
#include "dorvchat.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <thread>
#include <unistd.h>

#include "conio.h"
#include "dorv_alm.h"
#include "dorv_cmd.h"
#include "dorv_serial.h"
#include "dorv_utl.h"
#include "gps_time.h"
#include "t_format.h"
#include "t_parser.h"

CHAT_STATE chat;
bool chat_console_ready = false;

namespace {

volatile sig_atomic_t pending_signal = 0;
// What the -f dialogue ended with, shown again under the start-up text that
// clears the screen.
std::string startup_note;
int sig_pipe[2] = {-1, -1};

const auto program_start = std::chrono::steady_clock::now();

int32_t steady_ms() {
    return static_cast<int32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                    std::chrono::steady_clock::now() - program_start)
                                    .count());
}

void poll_wait(int timeout_ms, bool watch_port) {
    pollfd fds[3];
    int n = 0;
    const int port_fd = watch_port ? serial_poll_fd() : -1;
    const int key_fd = con_input_fd();
    if (port_fd >= 0) fds[n++] = pollfd{port_fd, POLLIN, 0};
    const int key_at = n;
    if (key_fd >= 0) fds[n++] = pollfd{key_fd, POLLIN, 0};
    const int sig_at = n;
    if (sig_pipe[0] >= 0) fds[n++] = pollfd{sig_pipe[0], POLLIN, 0};
    const int r = poll(fds, n, timeout_ms);
    if (r < 0) con_input_hint(true); // a signal: perhaps a resize, which comes as input
    if (r <= 0) return;
    if (key_fd >= 0) {
        if (fds[key_at].revents & POLLIN) con_input_hint(true);
        if (fds[key_at].revents & (POLLHUP | POLLERR | POLLNVAL))
            pending_signal = SIGHUP; // the terminal is gone
    }
    if (sig_pipe[0] >= 0 && (fds[sig_at].revents & POLLIN)) {
        char drain[16];
        while (read(sig_pipe[0], drain, sizeof drain) > 0) {
        }
    }
}

void thread_sleep(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

[[noreturn]] void process_exit(int status) {
    std::exit(status);
}

void on_signal(int sig) {
    pending_signal = sig;
    if (sig_pipe[1] >= 0) {
        const char c = 0;
        const ssize_t r = write(sig_pipe[1], &c, 1);
        (void)r;
    }
}

// A crash still gives the terminal back before the default action runs.
void on_crash(int sig) {
    con_stop();
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

void install_signals() {
    if (sig_pipe[0] < 0 && pipe2(sig_pipe, O_NONBLOCK | O_CLOEXEC) != 0)
        sig_pipe[0] = sig_pipe[1] = -1;
    struct sigaction sa = {};
    sa.sa_handler = on_signal;
    sigemptyset(&sa.sa_mask);
    for (int sig : {SIGINT, SIGTERM, SIGHUP})
        sigaction(sig, &sa, nullptr);
    std::signal(SIGPIPE, SIG_IGN); // a TCP peer that goes away is a lost device, not a death
}

void install_crash_handlers() {
#ifndef __SANITIZE_ADDRESS__ // the sanitizers report crashes themselves
    for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT})
        std::signal(sig, on_crash);
#else
    (void)on_crash;
#endif
    std::set_terminate([] {
        con_stop();
        std::abort();
    });
}

// ---- Recording ------------------------------------------------------------------

// Shows a line in the command window and comes back to the window in use.
void cmd_window_line(const std::string& text) {
    const short win = which_window();
    switch_window(1);
    if (con_wherex() > 1) show_crlf();
    con_clreol();
    con_puts(text);
    show_crlf();
    switch_window(win);
}

// A write error (disk full, device gone) ends the recording: the file is
// closed and the error shown once.
void recording_failed(int err) {
    if (!chat.dorvstream) return;
    std::fclose(chat.dorvstream);
    chat.dorvstream = nullptr;
    chat.unflushed = false;
    cmd_window_line(std::string("Recording stopped: cannot write '") + chat.dorvfilename + "' (" +
                    std::strerror(err) + ").");
}

void close_recording_at_exit() {
    if (!chat.dorvstream) return;
    FILE* f = chat.dorvstream;
    chat.dorvstream = nullptr;
    if (std::fclose(f) != 0)
        std::fprintf(stderr, "dorvchat: could not finish writing '%s': %s\n", chat.dorvfilename,
                     std::strerror(errno));
}

void fatal_cleanup() {
    close_recording_at_exit();
    if (chat_console_ready) reset_screen();
    con_stop();
}

[[noreturn]] void chat_exit(int status) {
    closechat();
    close_recording_at_exit();
    chat_platform.exit(status);
    std::_Exit(status);
}

void ensure_console() {
    if (chat_console_ready) return;
    std::string err;
    if (con_start_curses(err) != 0) {
        closeserial();
        close_recording_at_exit();
        std::fprintf(stderr, "%s\n", err.c_str());
        chat_platform.exit(1);
        std::_Exit(1);
    }
    chat_console_ready = true;
    initialize_screen();
    switch_window(1);
}

// Text reaches the terminal at most this often, and never later than this
// after it was written.
constexpr int32_t SCREEN_MS = 8;

// Nothing more to read: report a lost device, then wait until the port, a
// key, a signal, the next periodic request or the next flush is due.
void idle_wait() {
    const std::string lost = serial_take_lost();
    if (!lost.empty()) cmd_window_line(lost);
    const std::string back = serial_take_reconnected();
    if (!back.empty()) cmd_window_line(back);
    const int32_t now = chat_platform.now_ms();
    int timeout = -1;
    auto at_most = [&timeout](int t) { timeout = timeout < 0 ? t : std::min(timeout, t); };
    if (chat.repeat_report_code != 0)
        at_most(std::max<int32_t>(0, REPEAT_INTERVAL_MS - (now - chat.last_repeat_clock)));
    if (!chat.serial_port_hold) {
        const int ev = serial_next_event_ms();
        if (ev >= 0) at_most(ev);
    }
    if (chat.dorvstream && chat.unflushed)
        at_most(std::max<int32_t>(0, RECORD_FLUSH_MS - (now - chat.last_flush)));
    chat_status_update(false);
    // A silent link's seconds count on the status line.
    if (now - chat.last_rx_ms >= SILENT_MS - STATUS_MS)
        at_most(std::max<int32_t>(0, 1000 - (now - chat.last_status)));
    if (double t; chat.dorvfiletype == 2 && chat_gps_now(t) && chat.file_start_time >= 0) {
        // The switch comes once the time is past the hour, so wake just after.
        const double left = std::clamp(chat.file_start_time + 3600.0 - t, 0.0, 3600.0);
        at_most(static_cast<int>(left * 1000.0) + 1);
    }
    if (con_output_pending()) {
        if (now - chat.last_present >= SCREEN_MS) {
            con_flush();
            chat.last_present = now;
        } else {
            at_most(SCREEN_MS - (now - chat.last_present));
        }
    }
    chat_platform.wait(timeout, !chat.serial_port_hold);
}

// Keys of the -f dialogue, before the loop runs. The port is not read yet,
// so nothing arrives before the recording file is chosen; ^C and signals end
// the program as they do later.
int startup_key() {
    for (;;) {
        chat_check_signal();
        if (con_kbhit()) break;
        con_flush();
        chat_platform.wait(-1, false);
    }
    const int k = con_getch();
    if (k == CON_KEY_CTRL_C) ctrlchandler(SIGINT);
    return k;
}

} // namespace

void chat_send_packet(const DORVPKT& p) {
    send_cmd(p, [](uint8_t b) { return sendb(b); });
}

void flush_recording(bool force) {
    if (!chat.dorvstream || !chat.unflushed) return;
    const int32_t now = chat_platform.now_ms();
    if (!force && now - chat.last_flush < RECORD_FLUSH_MS) return;
    chat.last_flush = now;
    chat.unflushed = false;
    if (std::fflush(chat.dorvstream) != 0) recording_failed(errno);
}

CHAT_PLATFORM chat_platform = {steady_ms, poll_wait, thread_sleep, process_exit};

// ---- Start-up -------------------------------------------------------------------------

void chat_init_state() {
    chat = CHAT_STATE{};
    pending_signal = 0;
    startup_note.clear();
}

void print_usage() {
    std::printf("\n\n");
    std::printf("\nSyntax error. Correct Syntax:"
                "\nDORVCHAT -c<n> -f<filename>"
                "\nComm Port must be specified by command line argument"
                "\n-c1 for COM1, -c2 for COM2, -c0 for KOLTAN"
                "\nBinary output file name optional: -f<filename>"
                "\nIf no filename specified, output is divided into hourly files.\n");
    std::fflush(stdout);
}

int16_t ParseCommandLine(int argc, char** argv) {
    bool have_port = false;
    // argv[0] is skipped: on this system a program's own path often starts
    // with "/", which would read as an option.
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        if (a[0] != '-' && a[0] != '/') continue;
        if (a[1] == '\0') continue;
        const char* value = a + 2;
        switch (std::tolower(static_cast<unsigned char>(a[1]))) {
        case 'c':
            if (value[0] < '0' || value[0] > '2') return 1;
            chat.pdef = PORT_DEF{static_cast<int16_t>(value[0] - '0'), 7, 3, 0, 8};
            initsio(chat.pdef);
            have_port = true;
            break;
        case 'f':
            if (value[0] != '\0') {
                ensure_console();
                set_key_reader(startup_key);
                if (std::strlen(value) < sizeof chat.dorvfilename) {
                    std::snprintf(chat.dorvfilename, sizeof chat.dorvfilename, "%s", value);
                } else {
                    // Cut short it would name another file; the dialogue
                    // asks for one instead.
                    con_printf("File name too long (%d characters at most): '%s'",
                               static_cast<int>(sizeof chat.dorvfilename - 1), value);
                    show_crlf();
                    chat.dorvfilename[0] = '\0';
                }
                open_file_storage(&chat.dorvstream, chat.dorvfilename);
                startup_note = chat.dorvstream
                                   ? std::string("Saving to '") + chat.dorvfilename + "'."
                                   : std::string("No storage file: recording is off.");
            } else {
                chat.dorvfiletype = 2;
            }
            break;
        default: break;
        }
    }
    return have_port ? 0 : 1;
}

// ---- The receive loop --------------------------------------------------------------------

namespace {

// The receive loop until a key is waiting; the key.
int receive_until_key() {
    const short win = which_window();
    for (;;) {
        chat_check_signal();
        if (con_kbhit()) break;
        int16_t b = -1;
        if (!chat.serial_port_hold) {
            b = getb();
            dorv_input_proc(chat.rpt, b);
            if (chat.rpt.status == RX_COMPLETE) {
                display_dorv_rpt(chat.rpt);
                switch_window(win);
            } else if (chat.rpt.status == RX_IDLE && b >= 0) {
                rawprint(b);
            }
        }
        timekeeper();
        hourly_clock();
        flush_recording(false);
        if (b < 0) {
            idle_wait();
        } else if (chat_platform.now_ms() - chat.last_present >= SCREEN_MS) {
            // A stream that never pauses still reaches the screen.
            chat_status_update(false);
            con_flush();
            chat.last_present = chat_platform.now_ms();
        }
    }
    const int k = con_getch();
    if (k == CON_KEY_CTRL_C) ctrlchandler(SIGINT);
    return k;
}

} // namespace

int read_rpts_wait_for_kbhit() {
    for (;;) {
        const int k = receive_until_key();
        if (chat_view_key(k)) continue;
        chat.repeat_report_code = 0; // any key stops the periodic request
        return k;
    }
}

bool chat_view_key(int key) {
    if (key == CON_KEY_CTRL_L) {
        con_redraw();
        return true;
    }
    if (key != CON_KEY_EXTENDED) return false;
    utl_sync_history_region(); // a page is the report window as it is now
    switch (con_extended_scan()) {
    case CON_SCAN_PGUP: con_scroll_pages(1); break;
    case CON_SCAN_PGDN: con_scroll_pages(-1); break;
    case CON_SCAN_HOME: con_scroll_back(con_history_lines()); break;
    case CON_SCAN_END: con_scroll_live(); break;
    default: return false;
    }
    chat_status_update(true);
    return true;
}

namespace {

void append_size(std::string& s, long long bytes) {
    char text[32];
    if (bytes < 10000)
        std::snprintf(text, sizeof text, " %lld B", bytes);
    else if (bytes < 10000000)
        std::snprintf(text, sizeof text, " %.1f kB", bytes / 1000.0);
    else
        std::snprintf(text, sizeof text, " %.1f MB", bytes / 1e6);
    s += text;
}

} // namespace

std::string chat_status_text() {
    const int32_t now = chat_platform.now_ms();
    std::string s;
    char text[96];
    // Scrolled back, that takes the place of the port: the line has 80 columns.
    if (con_scrolled_back() > 0) {
        s = "scrolled back \xE2\x80\x94 End for live | ";
    } else {
        const SERIAL_SETTINGS& line = serial_line_settings();
        std::snprintf(text, sizeof text, "%s %d %d-%c-%d | ", serial_device_name().c_str(),
                      line.baud, line.data_bits, line.parity, line.stop_bits);
        s += text;
    }
    if (serial_reconnecting())
        s += "lost, reconnecting";
    else if (!serial_device_open())
        s += "lost";
    else if (now - chat.last_rx_ms >= SILENT_MS)
        s += "silent for " + std::to_string((now - chat.last_rx_ms) / 1000) + " s";
    else
        s += "receiving";
    s += " | ";
    if (chat.dorvstream) {
        s += chat.dorvfiletype == 2 ? "hourly " : "recording ";
        s += chat.dorvfilename;
        const long long at = ftello(chat.dorvstream);
        if (at >= 0) append_size(s, at);
    } else {
        s += chat.dorvfiletype == 2 ? "hourly, waiting for GPS time" : "not recording";
    }
    std::snprintf(text, sizeof text, " | %.1f rpt/s | %u refused", chat.reports_per_s,
                  chat.reports_refused);
    s += text;
    return s;
}

void chat_status_update(bool force) {
    const int32_t now = chat_platform.now_ms();
    if (!force && now - chat.last_status < STATUS_MS) return;
    chat.last_status = now;
    utl_sync_history_region();
    // The rate over the last second or more.
    if (now - chat.rate_ms >= 1000) {
        chat.reports_per_s = (chat.reports_seen - chat.rate_seen) * 1000.0 / (now - chat.rate_ms);
        chat.rate_seen = chat.reports_seen;
        chat.rate_ms = now;
    }
    con_set_status(chat_status_text());
}

int16_t getb() {
    const int16_t b = get_char(chat.pdef.port);
    if (b >= 0) chat.last_rx_ms = chat_platform.now_ms();
    if (b >= 0 && chat.dorvstream) {
        if (std::fputc(b, chat.dorvstream) == EOF)
            recording_failed(errno);
        else
            chat.unflushed = true;
    }
    return b;
}

int16_t sendb(uint8_t outbyte) {
    return put_char(chat.pdef.port, outbyte);
}

void display_dorv_rpt(DORVPKT& r) {
    // rpt_packet ends the text with its zero, so the buffer needs no clearing.
    char* pos = chat.outbuf;
    char* const end = chat.outbuf + sizeof chat.outbuf;
    const int num = dorv_report_number(r);
    if (chat.reply[num] != 0) {
        if (chat.repeat_report_code == 0x120) chat.new_repeat_report = 1;
        if (num == chat.repeat_report_code && chat.new_repeat_report) {
            new_cmd_window();
            pos += print_msg_table_header(num, pos, end, 1);
            chat.new_repeat_report = 0;
        } else {
            switch_window(1);
        }
        --chat.reply[num];
    } else {
        switch_window(0);
    }
    rpt_packet(r, pos, end);
    ++chat.reports_seen;
    if (parsed != parsed_code(DORV_OK)) ++chat.reports_refused;
    display_panel(chat.outbuf);
    if (chat.repeat_report_code >= 0 && chat.repeat_report_code < DORV_NUM_RPTS)
        chat.reply[chat.repeat_report_code] = 1;
    chat.nprintchar = 0;
    r.status = RX_IDLE;
    if (r.code == 0x41) {
        float time_of_week, utc_offset;
        int16_t week_num;
        // A negative time of week means the receiver has no time yet; one
        // beyond the week is a damaged report.
        if (rpt_0x41(r, time_of_week, week_num, utc_offset) == 0 && gps_tow_valid(time_of_week) &&
            week_num >= 0)
            take_gps_time(gps_time_of(week_num, time_of_week));
    }
}

void display_panel(const char* obuf) {
    const char* p = obuf;
    if (*p == '\n') ++p;
    while (*p) {
        const char* nl = std::strchr(p, '\n');
        const size_t len = nl ? static_cast<size_t>(nl - p) : std::strlen(p);
        con_puts("\r\n");
        con_clreol();
        con_puts(std::string_view(p, len));
        if (!nl) break;
        p = nl + 1;
    }
}

void rawprint(int16_t newbyte) {
    const RPT_ECHO e = rpt_echo_byte(chat.nprintchar, static_cast<uint8_t>(newbyte));
    const short win = which_window();
    switch_window(0);
    // Coming from the command window the cursor is put at the last column;
    // text goes on where it left off instead, else each character of a
    // sentence received during a prompt would take a line of its own.
    if (win != 0) con_gotoxy(w_info[0].curx, con_wherey());
    if (e.line_break) con_puts("\r\n");
    if (e.ch >= 0) con_printf("%c", e.ch);
    switch_window(win);
}

void timekeeper() {
    const int32_t now = chat_platform.now_ms();
    if (now - chat.last_repeat_clock < REPEAT_INTERVAL_MS || chat.repeat_report_code == 0) return;
    if (chat.repeat_report_code < DORV_NUM_RPTS) chat.reply[chat.repeat_report_code] = 1;
    bool send = true;
    switch (chat.repeat_report_code) {
    case 0x41: cmd_0x21(chat.cmd); break;
    case 0x47: cmd_0x27(chat.cmd); break;
    case 0x4D: cmd_0x2D(chat.cmd); break;
    case 0x5C: cmd_0x3C(chat.cmd, 0); break;
    case 0x85: cmd_0x65(chat.cmd, 0); break;
    default: send = false; break; // 0x8F-20 comes by itself once enabled
    }
    if (send) {
        chat_send_packet(chat.cmd);
        chat.new_repeat_report = 1;
    }
    chat.last_repeat_clock = now;
}

void open_auto_file(double current_time) {
    if (chat.dorvfiletype != 2) return;
    // Nothing past here may see a time whose hour does not fit an int.
    if (!(current_time >= 0.0 && current_time < 1e12)) return;
    if (chat.file_start_time + 3600.0 >= current_time) return;
    new_cmd_window();
    chat.file_start_time = current_time - std::fmod(current_time, 3600.0);
    if (chat.dorvstream) {
        FILE* f = chat.dorvstream;
        chat.dorvstream = nullptr;
        chat.unflushed = false;
        if (std::fclose(f) != 0) {
            con_printf("File close error, '%s'", chat.dorvfilename);
            show_crlf();
            switch_window(0);
            return;
        }
        con_printf("Closing '%s'.", chat.dorvfilename);
        show_crlf();
    }
    const GPS_WEEK_TOW now = gps_week_tow(current_time);
    const int week = now.week;
    const int hour = static_cast<int>(now.tow / 3600.0);
    std::snprintf(chat.dorvfilename, sizeof chat.dorvfilename, "T%03d-%03d.DVP", week % 1000, hour);
    // Appended to, so that a restart within the hour keeps what was recorded.
    chat.dorvstream = std::fopen(chat.dorvfilename, "ab");
    if (chat.dorvstream) {
        con_printf("Opened '%s'", chat.dorvfilename);
        chat.last_flush = chat_platform.now_ms();
    } else {
        const int err = errno;
        con_printf("Could not open '%s'.", chat.dorvfilename);
        show_crlf();
        con_puts(std::strerror(err));
    }
    show_crlf();
    switch_window(0);
}

bool chat_gps_now(double& gps_time) {
    if (!chat.gps_anchored) return false;
    gps_time = chat.gps_anchor + (chat_platform.now_ms() - chat.gps_anchor_ms) / 1000.0;
    return true;
}

void take_gps_time(double gps_time) {
    const int32_t now = chat_platform.now_ms();
    double expected = 0.0;
    // The protocol carries no check value, so one damaged 0x41 must not move
    // the recording to another week for good.
    bool believed = !chat_gps_now(expected) || std::fabs(gps_time - expected) <= GPS_TIME_AGREE_S;
    if (!believed && chat.gps_candidate) {
        const double seconds = (now - chat.gps_candidate_ms) / 1000.0;
        believed = std::fabs(gps_time - (chat.gps_candidate_time + seconds)) <= GPS_TIME_AGREE_S;
    }
    if (!believed) {
        const bool first = !chat.gps_candidate;
        chat.gps_candidate = true;
        chat.gps_candidate_time = gps_time;
        chat.gps_candidate_ms = now;
        if (first && chat.dorvfiletype == 2) {
            char text[160];
            std::snprintf(text, sizeof text,
                          "The receiver's time jumped by %.0f s; recording stays in '%s'.",
                          gps_time - expected, chat.dorvstream ? chat.dorvfilename : "(none)");
            cmd_window_line(text);
        }
        return;
    }
    chat.gps_candidate = false;
    chat.gps_anchored = true;
    chat.gps_anchor = gps_time;
    chat.gps_anchor_ms = now;
    open_auto_file(gps_time);
}

void hourly_clock() {
    double t;
    if (chat.dorvfiletype != 2 || chat.file_start_time < 0 || !chat_gps_now(t)) return;
    if (t > chat.file_start_time + 3600.0) {
        const short win = which_window();
        open_auto_file(t);
        switch_window(win);
    }
}

// ---- The almanac keys' view of the loop -----------------------------------------------

namespace {

bool alm_next_report(DORVPKT& out, int32_t wait_ms) {
    const int32_t start = chat_platform.now_ms();
    for (;;) {
        chat_check_signal();    // a signal ends the program now, not after the transfer
        flush_recording(false); // a transfer takes seconds; the recording keeps its bound
        if (con_kbhit()) return false;
        const int16_t b = getb();
        if (b >= 0) {
            dorv_input_proc(chat.rpt, b);
            if (chat.rpt.status == RX_COMPLETE) {
                out = chat.rpt;
                chat.rpt.status = RX_IDLE;
                return true;
            }
            if (chat.rpt.status == RX_IDLE) rawprint(b);
            continue;
        }
        for (const std::string& news : {serial_take_lost(), serial_take_reconnected()}) {
            if (news.empty()) continue;
            show_crlf();
            con_puts(news);
            show_crlf();
        }
        const int32_t left = wait_ms - (chat_platform.now_ms() - start);
        if (left <= 0) return false;
        const int ev = serial_next_event_ms();
        con_flush();
        chat_platform.wait(ev >= 0 ? std::min<int32_t>(left, ev) : left, true);
    }
}

// Only Esc stops a transfer; other keys are dropped so they cannot hold the
// receive wait open.
bool alm_esc_pressed() {
    chat_check_signal();
    while (con_kbhit()) {
        const int k = con_getch();
        if (k == CON_KEY_CTRL_C) ctrlchandler(SIGINT);
        if (k == CON_KEY_ESC) return true;
    }
    return false;
}

const CHAT_ALM_HOOKS alm_hooks = {
    chat_send_packet, alm_next_report,  [] { return chat_platform.now_ms(); },
    alm_esc_pressed,  display_dorv_rpt,
};

} // namespace

// ---- Keys -----------------------------------------------------------------------------

void do_command(int kbch) {
    chat.repeat_report_code = 0;
    std::fill(std::begin(chat.reply), std::end(chat.reply), int16_t{0});
    new_cmd_window();
    switch (kbch) {
    case 6: // Ctrl-F
        if (!chat.dorvstream) {
            chat.dorvfiletype = 1;
            open_file_storage(&chat.dorvstream, chat.dorvfilename);
            chat.last_flush = chat_platform.now_ms();
        } else {
            close_file_storage(&chat.dorvstream, chat.dorvfilename);
        }
        break;
    case 7: // Ctrl-G
        if (chat.dorvfiletype == 1 && chat.dorvstream) {
            close_file_storage(&chat.dorvstream, chat.dorvfilename);
            // Kept open on purpose: the coming time reply must not close it.
            if (chat.dorvstream) break;
        }
        chat.dorvfiletype = 2;
        // The coming 0x41 reply must open a file even within the hour of an
        // earlier hourly file.
        if (!chat.dorvstream) chat.file_start_time = -4000.0;
        cmd_0x21(chat.cmd);
        chat_send_packet(chat.cmd);
        break;
    case 9: // Tab
        chat.serial_port_hold = 1;
        if (set_buf_serial_port(&chat.pdef) == 0) initsio(chat.pdef);
        chat.serial_port_hold = 0;
        break;
    case 13: break;
    case 23: { // Ctrl-W
        KB_CMD row{};
        if (menu_cmd_prompt(MENU_REPEAT, &row) == 0) {
            chat.repeat_report_code = static_cast<int16_t>(row.replycode);
            if (chat.repeat_report_code == 0x120) {
                cmd_0x35s(chat.cmd, 0x20, 0, 0, 0);
                chat_send_packet(chat.cmd);
            }
        }
        break;
    }
    case 27:
        con_highvideo();
        show_crlf();
        show_crlf();
        con_puts(
            "******** Press ESC to exit program; or press any other key to continue *********");
        show_crlf();
        show_crlf();
        con_lowvideo();
        break;
    case '!':
        con_puts("Transfer GPSALM.DAT from rcvr to PC?");
        con_clreol();
        if (ask_verify() && download_almanac(alm_hooks) != 0) {
            show_crlf();
            con_puts("Storage aborted");
        }
        break;
    case '%': {
        unsigned char h[21];
        const short n =
            ask_hex_string("DORV command string (ID, then 0-19 data bytes in Hex): ", h, 21);
        if (!cmd_esc()) {
            DORVPKT raw{};
            if (cmd_0xxx(raw, h, n) == 0)
                chat_send_packet(raw);
            else
                con_printf("Packet ID 0x%02X cannot be sent.", h[0]);
        }
        break;
    }
    case '?': {
        KB_CMD row{};
        if (menu_cmd_prompt(MENU_ALL, &row) == 0) {
            switch_window(0);
            do_command(static_cast<unsigned char>(row.kbch));
        }
        break;
    }
    case '@':
        con_puts("Transfer GPSALM.DAT from PC to rcvr?");
        con_clreol();
        if (ask_verify() && upload_almanac(alm_hooks) != 0) {
            show_crlf();
            con_puts("Loading aborted");
        }
        break;
    case 'V':
        con_printf("DORVCHAT part number: %s", "61820");
        show_crlf();
        con_printf("DORVCHAT version:     %s", "1.09  07 Jan 2003");
        break;
    default: {
        const CMD_RESULT r = proc_kbd(kbch, chat.pdef, chat.reply);
        if (r.cmd.code != 0) chat_send_packet(r.cmd);
        if (r.pc_change_com)
            change_PC_serial_settings(r.pc_port.baud_code, r.pc_port.databits,
                                      r.pc_port.parity_code, r.pc_port.stopbits);
        if (chat.pc_change_com) {
            chat_platform.sleep_ms(1000); // the receiver takes the command first
            chat.pc_change_com = 0;
            chat.serial_port_hold = 1;
            chat.pdef.baud_code = chat.pc_baud_rate;
            chat.pdef.databits = chat.pc_data_bits;
            chat.pdef.parity_code = chat.pc_parity;
            chat.pdef.stopbits = chat.pc_stop_bits;
            initsio(chat.pdef);
            chat.serial_port_hold = 0;
        }
        break;
    }
    }
    switch_window(0);
}

void change_PC_serial_settings(int16_t baud_code, int16_t databits, int16_t parity_code,
                               int16_t stopbits) {
    chat.pc_baud_rate = baud_code;
    chat.pc_data_bits = databits;
    chat.pc_parity = parity_code;
    chat.pc_stop_bits = stopbits;
    chat.pc_change_com = 1;
}

// ---- Exit --------------------------------------------------------------------------------

int closechat() {
    closeserial();
    reset_screen();
    con_stop();
    return 0;
}

void ctrlchandler(int sig) {
    chat_exit(sig);
}

void chat_check_signal() {
    if (pending_signal) ctrlchandler(pending_signal);
}

void chat_install_signals() {
    install_signals();
}

void chat_run() {
    set_key_reader(read_rpts_wait_for_kbhit);
    int previous = 0;
    for (;;) {
        const int k = read_rpts_wait_for_kbhit();
        if (k == CON_KEY_ESC && previous == CON_KEY_ESC) return;
        do_command(k);
        previous = k;
    }
}

int dorvchat_main(int argc, char** argv) {
    chat_init_state();
    install_signals();
    install_crash_handlers();
    serial_set_fatal_hook(fatal_cleanup);
    if (ParseCommandLine(argc, argv) != 0) {
        closeserial();
        con_stop();
        close_recording_at_exit();
        print_usage();
        return 0;
    }
    ensure_console();
    chat_start_screen();
    chat_start_hourly_files();
    chat_run();
    chat_exit(0);
}

void chat_start_hourly_files() {
    // As Ctrl-G does: a receiver that never sends its time by itself would
    // otherwise leave the hourly recording asked for with -f off for good.
    if (chat.dorvfiletype != 2 || chat.dorvstream) return;
    cmd_0x21(chat.cmd);
    chat_send_packet(chat.cmd);
}

void chat_start_screen() {
    initialize_screen();
    switch_window(1);
    con_highvideo();
    con_printf("   DORVCHAT %s ( for Dalvo SQ ), DORV Receiver Control Interface Software",
               DORVCHAT_VERSION);
    show_crlf();
    con_puts("   Copyright (c) the DORV receiver tools authors");
    show_crlf();
    con_lowvideo();
    con_puts("               Press '?' to access the Keystroke Command List");
    if (!startup_note.empty()) {
        show_crlf();
        con_puts(startup_note);
    }
    switch_window(0);
}
