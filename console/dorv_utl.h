// DORVCHAT's two text windows, the prompts that command dialogues use, and
// the storage file, PC clock and PC port dialogues.
//
// Window 1 is the command window (banner, prompts, answers) at the top;
// window 0 is the report window below it, where report text scrolls. All
// prompts write at the command window's cursor and wait for keys through the
// key reader (the main loop's wait routine), so reports keep coming in.
#pragma once

#include <cstdint>
#include <cstdio>
#include <ctime>

#include "conio.h"
#include "t_serial.h"

inline constexpr char DORVCHAT_VERSION[] = "1.50";
inline constexpr char DORVCHAT_SUBVERSION[] = "7.82";

// ---- Windows ---------------------------------------------------------------
extern int16_t curr_win;      // 0 report window, 1 command window
extern text_info w_info[2];   // each window's state as last left
extern text_info t_info;      // the screen as found at start
extern int16_t auto_y;        // report cursor's screen line + 1, kept while window 1 is active
extern uint8_t text_color[3]; // report, command, menu attributes

// Last screen line of the report window: the terminal's second-to-last line.
int utl_bottom_line();
// Last screen line of the command window: it leaves the report window at
// least UTL_MIN_REPORT_LINES below it.
inline constexpr int UTL_MIN_REPORT_LINES = 3;
int utl_cmd_bottom_line();

void initialize_screen();
// Tells the scroll-back view where the report window is now, the command
// window having grown or been cleared since it was last entered.
void utl_sync_history_region();
void reset_screen();
short which_window();
void switch_window(short new_win);
void new_cmd_window();
void clr_cmd_window(short mode);
void start_menu_window();
void end_menu_window();
void show_crlf();

// ---- Abort flag --------------------------------------------------------------
short cmd_esc();
void set_cmd_esc(short x);
// 1 when key c aborts a prompt: every control key but backspace and carriage
// return (so Esc, ^Z, Tab and the 0 of an extended key), and the codes 127
// to 255. A character outside ASCII (CON_KEY_FOREIGN) does not abort; a
// prompt refuses it. Stores the result with set_cmd_esc.
short esc_out(int c);

// ---- Key reader ----------------------------------------------------------------
// Every prompt takes its keys from here. The main program installs its wait
// routine (read_rpts_wait_for_kbhit); the default is con_getch.
using UTL_KEY_READER = int (*)();
void set_key_reader(UTL_KEY_READER reader);
int get_key();

// ---- Prompts -------------------------------------------------------------------
// Reads up to maxi characters into kbbuf (room for maxi + 1) until carriage
// return or an aborting key; further characters, and keys it cannot hold,
// are refused with the bell. Returns the count kept; an empty answer sets
// the abort flag.
short get_prompt_string(char* kbbuf, short maxi);
int16_t ask_byte(const char* prompt);  // "%d"; nothing converted = abort, 0
uint32_t ask_long(const char* prompt); // "%lu"
double ask_dbl(const char* prompt);    // "%lf"
// Up to 20 blank-separated two-digit hex bytes, cut to maxchar; 0 = abort.
short ask_hex_string(const char* prompt, unsigned char* h, unsigned char maxchar);
// Up to 60 characters into h (room for 61); 0 = abort.
short ask_char_string(const char* prompt, char* h);
// Cycles through the non-empty texts of code_txt[0..nopts-1]; returns the
// chosen index, or 0 with the abort flag set.
short pick_one(const char* prompt, const char* const* code_txt, short nopts);
short ask_verify();           // " (Y/N) "; 1 = yes
short ask_verify_nocmdcrlf(); // the same, without the final line break

// ---- Storage file ----------------------------------------------------------------
// Opens *stream_ptr unless a file is already open: asks append or overwrite
// for an existing name, or a new name. filename (81 bytes) gets the name used.
void open_file_storage(FILE** stream_ptr, char* filename);
// 1 when a new name is needed, 0 when newname is to be used; sets
// *append_mode.
short append_or_overwrite(const char* newname, short* append_mode);
// Asks, then closes. A failed close is shown and the handle is dropped all
// the same, since a closed stream can never be used again.
void close_file_storage(FILE** stream_ptr, char* filename);

// ---- PC clock ----------------------------------------------------------------------
extern double timezone_hrs; // hours east of Greenwich; -24.0 = not known
extern int16_t timezone_set;
// The PC clock; tests replace it.
using UTL_PC_CLOCK = time_t (*)();
void set_pc_clock(UTL_PC_CLOCK clock);
// Seconds since 1980-01-06 00:00 of a calendar date and time.
double gps_seconds_of_date(int year, int month, int day, int hour, int minute, int second);
// The PC's local date and time as seconds since the GPS epoch.
double raw_PC_time();
// Shows the PC time, asks the time zone once per run, and stores the PC
// time as GPS time through gpstime; on abort gpstime is left alone.
void GPS_time_from_PC(double* gpstime);

// ---- PC port -----------------------------------------------------------------------
// 0 when *pdef was changed, 1 when not.
short set_buf_serial_port(PORT_DEF* pdef);
