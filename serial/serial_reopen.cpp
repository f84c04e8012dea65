// Reopening a lost device by name.
#include "serial_reopen.h"

#include <algorithm>

bool serial_reopenable(const std::string& name) {
    return !name.empty() && name.compare(0, 7, "replay:") != 0;
}

void serial_reopen_start(SERIAL_REOPEN& r, const std::string& name, const SERIAL_SETTINGS& s,
                         int64_t now_ms) {
    r = SERIAL_REOPEN{};
    if (!serial_reopenable(name)) return;
    r.name = name;
    r.settings = s;
    r.waiting = true;
    r.next_try_ms = now_ms + SERIAL_REOPEN_MS;
}

void serial_reopen_stop(SERIAL_REOPEN& r) {
    r.waiting = false;
}

std::unique_ptr<SerialDevice> serial_reopen_try(SERIAL_REOPEN& r, int64_t now_ms) {
    if (!r.waiting || now_ms < r.next_try_ms) return nullptr;
    ++r.tries;
    // A device that is still away costs one failed open per interval.
    r.next_try_ms = now_ms + SERIAL_REOPEN_MS;
    auto dev = serial_open(r.name, r.settings, r.last_error);
    if (dev) r.waiting = false;
    return dev;
}

int serial_reopen_due_ms(const SERIAL_REOPEN& r, int64_t now_ms) {
    if (!r.waiting) return -1;
    return static_cast<int>(std::clamp<int64_t>(r.next_try_ms - now_ms, 0, SERIAL_REOPEN_MS));
}
