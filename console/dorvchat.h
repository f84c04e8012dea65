// DORVCHAT: command line, start-up, the receive loop, recording of the raw
// stream, the periodic request, the keys handled here, and the way out.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "dorv_rpt.h"
#include "t_serial.h"
#include "t_struct.h"

// ---- Program state -----------------------------------------------------------
// One instance, chat; the command dialogues never see it: they return what
// the program is to do (CMD_RESULT).
struct CHAT_STATE {
    DORVPKT rpt{};                     // receive record fed by the loop
    DORVPKT cmd{};                     // record of the periodic request
    PORT_DEF pdef{};                   // the PC port in use
    FILE* dorvstream = nullptr;        // recording file; null = not recording
    char dorvfilename[81] = {};        // current or last recording file
    int16_t dorvfiletype = 1;          // 1 storage file, 2 hourly files
    double file_start_time = -4000.0;  // GPS seconds of the current hourly file's hour
    int16_t reply[DORV_NUM_RPTS] = {}; // replies still awaited, by report number
    int16_t repeat_report_code = 0;    // report number repeated every 2 s; 0 = none
    int16_t new_repeat_report = 0;     // 1 = next repeated report starts a fresh command window
    int32_t last_repeat_clock = 0;     // ms of the last periodic request
    int16_t nprintchar = 0;            // characters echoed on the current text line
    int16_t serial_port_hold = 0;      // 1 = the loop leaves the port alone
    // A pending change of the PC port, in PORT_DEF codes.
    int16_t pc_change_com = 0, pc_baud_rate = 0, pc_data_bits = 0, pc_parity = 0, pc_stop_bits = 0;
    // The receiver's GPS time as last taken from a 0x41 and the clock (ms)
    // when it came: hourly files switch on the time extrapolated from it.
    bool gps_anchored = false;
    double gps_anchor = 0.0;
    int32_t gps_anchor_ms = 0;
    // A 0x41 that disagreed with the anchor; a next one agreeing with it
    // moves the anchor there.
    bool gps_candidate = false;
    double gps_candidate_time = 0.0;
    int32_t gps_candidate_ms = 0;
    // What the status line shows besides the port and the recording.
    int32_t last_rx_ms = 0;       // when the last byte came
    uint32_t reports_seen = 0;    // complete reports shown
    uint32_t reports_refused = 0; // of those, refused by their decoder
    uint32_t rate_seen = 0;       // reports_seen at rate_ms
    int32_t rate_ms = 0;
    double reports_per_s = 0.0;
    int32_t last_status = -1000000; // ms of the last status line update
    bool unflushed = false;         // recorded bytes not yet flushed
    int32_t last_flush = 0;         // ms of the last flush of the recording
    int32_t last_present = 0;       // ms the screen was last brought up to date
    char outbuf[DORV_RPT_BUFSIZE];
};
extern CHAT_STATE chat;

inline constexpr int32_t REPEAT_INTERVAL_MS = 2000;
// A 0x41 within this many seconds of the extrapolated time is believed.
inline constexpr double GPS_TIME_AGREE_S = 60.0;
inline constexpr int32_t RECORD_FLUSH_MS = 1000;
// The status line is brought up to date at most this often.
inline constexpr int32_t STATUS_MS = 250;
// A link that has been quiet this long is shown as silent.
inline constexpr int32_t SILENT_MS = 2000;

// ---- Operations ---------------------------------------------------------------
int dorvchat_main(int argc, char** argv);
// Puts the program's state at its start-up values, before the command line
// is read.
void chat_init_state();
// 0 when a port was opened, 1 on a syntax error.
int16_t ParseCommandLine(int argc, char** argv);
void print_usage(); // the syntax-error text, to standard output
// Runs the receive loop until a key is pressed and returns it. Every prompt
// waits here, so reports keep coming in; ^C ends the program.
int read_rpts_wait_for_kbhit();
// Flushes the recording file when a second has passed since the last flush
// (or at once with force), so a crash loses at most a second of data.
void flush_recording(bool force);
int16_t getb();                          // one received byte (recorded first), or -1
int16_t sendb(uint8_t outbyte);          // the byte sink of send_cmd
void chat_send_packet(const DORVPKT& p); // through sendb
void display_dorv_rpt(DORVPKT& r);
void display_panel(const char* obuf);
void rawprint(int16_t newbyte);
void timekeeper();
void open_auto_file(double current_time);
// A GPS time from a 0x41 report: believed when it agrees with the time
// extrapolated from the last one, or with the 0x41 before it; else the
// recording stays where it is and the jump is shown.
void take_gps_time(double gps_time);
// The receiver's GPS time now, extrapolated; false when none is known.
bool chat_gps_now(double& gps_time);
// Switches the hourly file when the extrapolated time crosses the hour,
// though no 0x41 came.
void hourly_clock();
// The status line's text: port and line, link state, recording, reports per
// second and refused reports; while scrolled back, "scrolled back — End for
// live" in place of the port.
std::string chat_status_text();
// Puts chat_status_text on the terminal's last line, at most every
// STATUS_MS unless forced.
void chat_status_update(bool force);
// Keys that act on the view wherever they come (a prompt included) and are
// never commands: Ctrl-L redraws, PgUp/PgDn/Home/End scroll the report
// window. True when key was one.
bool chat_view_key(int key);
void do_command(int kbch);
// Asks that the PC port follow new settings once the current command is out.
void change_PC_serial_settings(int16_t baud_code, int16_t databits, int16_t parity_code,
                               int16_t stopbits);
int closechat();
[[noreturn]] void ctrlchandler(int sig);
// Takes the ctrlchandler path once SIGINT, SIGTERM or SIGHUP has arrived;
// for loops that wait for the receiver outside read_rpts_wait_for_kbhit.
void chat_check_signal();

// The pieces of main, for tests: the screen and banner, the key loop (until
// Esc Esc), and the handlers of SIGINT, SIGTERM and SIGHUP (they only note
// the signal; the loop then takes the ctrlchandler path).
void chat_start_screen();
// With -f and no name: asks the receiver for its time, whose answer opens
// the first hourly file.
void chat_start_hourly_files();
void chat_run();
void chat_install_signals();

// ---- Platform --------------------------------------------------------------------
// What the loop needs of the system; tests put a virtual clock here.
struct CHAT_PLATFORM {
    int32_t (*now_ms)(); // milliseconds since program start
    // Until a key, a signal, the port (when watch_port) or the time-out (-1 = none).
    void (*wait)(int timeout_ms, bool watch_port);
    void (*sleep_ms)(int ms);
    void (*exit)(int status); // must not return
};
extern CHAT_PLATFORM chat_platform;
// Tests drive the loop on the in-memory screen; the program starts ncurses.
extern bool chat_console_ready;
