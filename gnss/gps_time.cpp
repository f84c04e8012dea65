/*
 * Splits GPS seconds into week and time of week, the single-precision form building on the double
 * one, and converts to and from UTC by the caller's leap-second count.
 */
#include "gps_time.h"

#include <climits>
#include <cmath>

GPS_WEEK_TOW gps_week_tow(double gps_time) {
    if (std::isnan(gps_time)) return {0, gps_time};
    const double w = std::floor(gps_time / GPS_WEEK_SECONDS);
    // Saturate before the cast below: converting a double outside int's range is undefined.
    if (w >= static_cast<double>(INT_MAX)) return {INT_MAX, gps_time - INT_MAX * GPS_WEEK_SECONDS};
    if (w <= static_cast<double>(INT_MIN)) return {INT_MIN, gps_time - INT_MIN * GPS_WEEK_SECONDS};
    // The quotient is correctly rounded, so its floor is the exact week.
    GPS_WEEK_TOW s{static_cast<int>(w), 0.0};
    s.tow = gps_time - s.week * GPS_WEEK_SECONDS;
    // A hair before the epoch the remainder rounds up to a whole week.
    if (s.tow >= GPS_WEEK_SECONDS) {
        ++s.week;
        s.tow = 0.0;
    }
    return s;
}

GPS_WEEK_TOW_SGL gps_week_tow_sgl(double gps_time) {
    const GPS_WEEK_TOW s = gps_week_tow(gps_time);
    GPS_WEEK_TOW_SGL r{s.week, static_cast<float>(s.tow)};
    // A saturated week keeps its oversized tow, since incrementing INT_MAX would overflow.
    if (r.tow >= static_cast<float>(GPS_WEEK_SECONDS) && r.week < INT_MAX) {
        ++r.week;
        r.tow = 0.0f;
    }
    return r;
}

double gps_to_unix(double gps_time, double leap_seconds) {
    return GPS_UNIX_EPOCH + gps_time - leap_seconds;
}

double unix_to_gps(double unix_time, double leap_seconds) {
    return unix_time - GPS_UNIX_EPOCH + leap_seconds;
}

double utc_tow(double gps_tow, double leap_seconds) {
    double tow = gps_tow - leap_seconds;
    if (tow < 0) tow += GPS_WEEK_SECONDS;
    // Runs second so that it also catches a tiny negative tow, such as -1e-11, which the addition
    // above rounds to exactly 604800.
    if (tow >= GPS_WEEK_SECONDS) tow -= GPS_WEEK_SECONDS;
    return tow;
}
