// Text console: rectangular windows with a cursor, attributes and scrolling,
// and the keyboard. The screen itself is a model in memory; a backend shows
// it (ncurses) or keeps it for tests (the in-memory screen with a scripted
// key queue). Coordinates are 1-based, relative to the current window.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

// Layout is fixed at 80 columns; the line count follows the terminal.
inline constexpr int CON_WIDTH = 80;
// The screen model never has fewer lines than this; a smaller terminal
// shows a note instead of the windows (see con_too_small) while the model
// keeps the 25-line layout.
inline constexpr int CON_MIN_HEIGHT = 25;

// Key codes: 1..255 are characters (Ctrl-letters 1..26, Esc 27, backspace
// 8, Enter 13). An extended key (arrows, function keys) arrives as one
// event, code 0, whose PC scan code con_extended_scan() then gives; a
// character outside ASCII arrives as CON_KEY_FOREIGN.
inline constexpr int CON_KEY_EXTENDED = 0;
inline constexpr int CON_KEY_FOREIGN = 256;
inline constexpr int CON_KEY_CTRL_C = 3;
inline constexpr int CON_KEY_BACKSPACE = 8;
inline constexpr int CON_KEY_CTRL_L = 12;
inline constexpr int CON_KEY_ENTER = 13;
inline constexpr int CON_KEY_ESC = 27;

struct text_info {
    int16_t winleft, wintop, winright, winbottom; // screen coordinates
    uint8_t attribute, normattr;
    int16_t screenwidth, screenheight;
    int16_t curx, cury; // relative to the window
};

// ---- Output ----------------------------------------------------------------
void con_window(int left, int top, int right, int bottom); // ignored if invalid
void con_gettextinfo(text_info& ti);
void con_gotoxy(int x, int y); // ignored outside the window
int con_wherex();
int con_wherey();
void con_clrscr();
void con_clreol();
// '\r' to column 1, '\n' one line down (scrolling the window at its bottom),
// '\b' one column left, '\a' nothing; text wraps at the window's right edge.
void con_puts(std::string_view s);
void con_printf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void con_textattr(uint8_t attr); // PC attribute: fg bits 0-3, bg bits 4-6
uint8_t con_getattr();
void con_highvideo(); // sets the intensity bit of the foreground
void con_lowvideo();
int con_screen_height();
// Shows what changed. Called before every wait for input.
void con_flush();
// True while the model holds changes not yet shown.
bool con_output_pending();

// ---- The terminal around the model -----------------------------------------
// The terminal's last line, below both windows: a status line (UTF-8).
void con_set_status(const std::string& text);
const std::string& con_status();
// True while the terminal is smaller than 80 columns by CON_MIN_HEIGHT
// lines: it shows one centred note, the model goes on underneath.
bool con_too_small();
int con_term_width();
int con_term_height();
// Paints the whole terminal afresh at the next flush (Ctrl-L).
void con_redraw();

// Scroll-back of the report window: the current window feeds it with every
// line that scrolls off its top while keep is set (con_window clears it).
inline constexpr int CON_HISTORY_LINES = 10000;
void con_keep_history(bool keep);
// The screen lines the scroll-back is shown on.
void con_history_region(int top, int bottom);
// Scrolls the view back (lines > 0) or forward (< 0); the view stays on the
// same lines while new ones arrive. con_scroll_live returns to the live view.
void con_scroll_back(int lines);
// By pages of the region less one line, so each page shows one line of the last.
void con_scroll_pages(int pages);
void con_scroll_live();
int con_scrolled_back(); // lines back from the live view; 0 = live
int con_history_lines();

// ---- Keyboard ----------------------------------------------------------------
bool con_kbhit();
int con_getch(); // waits for a key; no echo
// PC scan code of the last CON_KEY_EXTENDED that con_getch returned (0 if
// it has none): PgUp 73, PgDn 81, Home 71, End 79.
int con_extended_scan();
inline constexpr int CON_SCAN_HOME = 71, CON_SCAN_PGUP = 73, CON_SCAN_END = 79, CON_SCAN_PGDN = 81;
// The terminal bell (a refused key).
void con_beep();
int con_beep_count(); // beeps so far, for tests
// Descriptor that poll() reports readable when a key may be waiting; -1 none.
int con_input_fd();
// The loop's wait tells whether that descriptor was readable, so that
// con_kbhit need not ask the terminal on every pass.
void con_input_hint(bool readable);
// Called after the screen changed size (the model has been resized).
void con_set_resize_hook(std::function<void()> hook);

// ---- Backends ----------------------------------------------------------------
// ncurses on the controlling terminal, raw mode. 0, or -1 with a message.
int con_start_curses(std::string& error);
// In-memory screen of the given height for tests (also the state before start).
void con_start_memory(int height = 25);
bool con_started_curses();
// Restores the terminal; harmless when not started or already stopped.
// Safe to call from a fatal path.
void con_stop();

// ---- In-memory screen: inspection and scripted keys ----------------------------
std::string con_line(int y);   // screen line y, trailing blanks dropped
std::string con_screen_text(); // all lines, joined by '\n'
uint8_t con_attr_at(int x, int y);
void con_resize(int height, int width = CON_WIDTH); // as a terminal resize would
// Terminal line y (1-based, up to con_term_height) as shown: the status line,
// the scroll-back, or the note of a terminal too small. UTF-8, trailing
// blanks dropped.
std::string con_shown_line(int y);

void con_script_key(int key);
void con_script_extended(int scan); // an extended key with its scan code
void con_script_keys(std::string_view keys);
// Runs once when the script reaches it.
void con_script_action(std::function<void()> action);
// No key is waiting until pred() holds (checked on each test), at most
// max_polls tests; then the script goes on.
void con_script_until(std::function<bool()> pred, int max_polls = 100000);
bool con_script_empty();
// An exhausted script reads as Esc, so every prompt and loop ends.
