// Shared between the screen model and its backends; not for other modules.
#pragma once

#include <cstdint>
#include <memory>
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
};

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
    // Scan code of the extended key read last.
    int scan = 0;
};

extern CON_SCREEN con_scr;
void con_set_backend(std::unique_ptr<ConBackend> b);
// A blank model of the given height, whole-screen window.
void con_reset_model(int height);
// Resizes the model and runs the resize hook.
void con_model_resize(int height);
