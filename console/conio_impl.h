// Shared between the screen model and its backends; not for other modules.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "conio.h"

struct CON_CELL {
    uint8_t ch = ' ';
    uint8_t attr = 0x07;
};

struct CON_SCREEN {
    int height = 25;
    // height * CON_WIDTH; valid from the start, so output before any backend
    // is started (a fatal message path) lands somewhere.
    std::vector<CON_CELL> cells = std::vector<CON_CELL>(25 * CON_WIDTH);
    std::vector<uint8_t> dirty = std::vector<uint8_t>(25, 1); // per line: changed since shown
    int left = 1, top = 1, right = 80, bottom = 25;           // current window
    int x = 1, y = 1;                                         // cursor, window-relative
    uint8_t attr = 0x07;
    uint8_t normattr = 0x07;
    int shown_x = 0, shown_y = 0; // cursor (screen) as last presented

    // The terminal's own size; below 80x25 it shows a note, not the model.
    int term_height = 25, term_width = CON_WIDTH;
    bool redraw = true; // the terminal is to be painted afresh

    std::string status; // the terminal's last line, UTF-8
    bool status_dirty = true;

    // Scroll-back: lines that scrolled off the top of the window that keeps
    // history (the report window), a ring of CON_HISTORY_LINES.
    bool keep_history = false;
    int region_top = 1, region_bottom = 24; // where the view shows them
    std::vector<uint8_t> history;           // CON_WIDTH characters a line
    int hist_first = 0, hist_count = 0;
    int back = 0; // lines scrolled back from the live view
};

// What the terminal shows on screen line y (1-based): the model's line, or
// while scrolled back the report window's lines from the scroll-back. Not
// for the status line or a terminal that is too small.
void con_view_row(int y, CON_CELL* out);
// The note a terminal too small shows, UTF-8.
std::string con_small_note();

class ConBackend {
  public:
    virtual ~ConBackend() = default;
    virtual bool key_ready() = 0;
    virtual int read_key() = 0;
    virtual void present(CON_SCREEN&) {}
    virtual int input_fd() const { return -1; }
    virtual void stop() {}
    virtual bool is_curses() const { return false; }
    virtual void input_hint(bool) {}
    virtual void beep() {}
    virtual void redraw() {}
    // Scan code of the extended key read last.
    int scan = 0;
};

extern CON_SCREEN con_scr;
void con_set_backend(std::unique_ptr<ConBackend> b);
// A blank model of the given height, whole-screen window.
void con_reset_model(int height, int width = CON_WIDTH);
// Takes the terminal's new size: resizes the model (never below
// CON_MIN_HEIGHT lines) and runs the resize hook.
void con_model_resize(int height, int width = CON_WIDTH);
