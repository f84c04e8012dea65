/*
 * Splits a Unix time into whole seconds and nanoseconds for clock_settime, refusing negative or
 * non-finite values with EINVAL.
 */
#include "mon_clock.h"

#include <cerrno>
#include <cmath>
#include <ctime>

int mon_set_pc_clock(double unix_time) {
    if (!std::isfinite(unix_time) || unix_time < 0) return EINVAL;
    timespec ts{};
    const double whole = std::floor(unix_time);
    ts.tv_sec = static_cast<time_t>(whole);
    ts.tv_nsec = static_cast<long>((unix_time - whole) * 1e9);
    if (clock_settime(CLOCK_REALTIME, &ts) != 0) return errno;
    return 0;
}
