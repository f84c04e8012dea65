// GPS time: seconds since the start of week 0 (1980-01-06 00:00:00 UTC), its
// split into week and time of week, and UTC by a leap-second count.
#pragma once

inline constexpr double GPS_WEEK_SECONDS = 604800.0;
inline constexpr double GPS_UNIX_EPOCH = 315964800.0; // 1980-01-06 00:00:00 UTC in Unix time

struct GPS_WEEK_TOW {
    int week;
    double tow; // seconds into the week
};

// As a command carries it: the time of week in single precision.
struct GPS_WEEK_TOW_SGL {
    int week;
    float tow;
};

// For any time whose week fits an int, tow is in [0, 604800); a time before
// the epoch has a negative week. Beyond that the week saturates and tow is
// the rest; NaN gives week 0 and a NaN tow.
GPS_WEEK_TOW gps_week_tow(double gps_time);
// The last 1/32 s of a week rounds up to 604800.0f as a single; that instant
// is tow 0 of the next week.
GPS_WEEK_TOW_SGL gps_week_tow_sgl(double gps_time);

inline int gps_week(double gps_time) {
    return gps_week_tow(gps_time).week;
}
inline double gps_tow(double gps_time) {
    return gps_week_tow(gps_time).tow;
}
inline double gps_time_of(int week, double tow) {
    return week * GPS_WEEK_SECONDS + tow;
}
// A time of week from a report; false for NaN and for -1, "no time yet".
inline bool gps_tow_valid(double tow) {
    return tow >= 0.0 && tow < GPS_WEEK_SECONDS;
}

// Unix time counts UTC, which runs behind GPS time by the leap seconds
// inserted since 1980.
double gps_to_unix(double gps_time, double leap_seconds);
double unix_to_gps(double unix_time, double leap_seconds);
// The UTC time of week of a GPS time of week, wrapped into the week.
double utc_tow(double gps_tow, double leap_seconds);
