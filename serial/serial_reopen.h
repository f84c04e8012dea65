// Reopening a device that went away (USB adapter unplugged, TCP serial
// server restarted): the same name and line settings, tried at most once per
// interval until it is back. Both programs' links use it; the caller keeps
// the time, so tests need no real waiting.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "dorv_serial.h"

inline constexpr int SERIAL_REOPEN_MS = 1000;

struct SERIAL_REOPEN {
    std::string name;
    SERIAL_SETTINGS settings;
    bool waiting = false;    // lost and not back yet
    int64_t next_try_ms = 0; // on the caller's clock
    int tries = 0;           // since the loss
    std::string last_error;  // why the last try failed
};

// Whether a lost device of this name can come back: a replay that ended
// cannot (opening it again would play it again).
bool serial_reopenable(const std::string& name);
// Starts trying after a loss at now_ms; the first try is an interval later.
// Does nothing for a name that cannot come back.
void serial_reopen_start(SERIAL_REOPEN& r, const std::string& name, const SERIAL_SETTINGS& s,
                         int64_t now_ms);
void serial_reopen_stop(SERIAL_REOPEN& r);
// When a try is due, opens the device: it, once back (and the waiting ends);
// null while it is still away or no try is due.
std::unique_ptr<SerialDevice> serial_reopen_try(SERIAL_REOPEN& r, int64_t now_ms);
// Milliseconds until the next try, 0 when due; -1 when not waiting.
int serial_reopen_due_ms(const SERIAL_REOPEN& r, int64_t now_ms);
