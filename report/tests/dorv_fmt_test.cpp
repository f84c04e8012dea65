/*
 * Checks dorv_snprintf against the C library's snprintf, comparing both the text and the returned
 * length. One template formats a value both ways; the table tests feed it reals, integers, texts
 * and flags, and the sweep feeds it pseudo-random doubles and rounding ties. A separate test uses
 * fixed expectations for a buffer that is too small for the text.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "dorv_fmt.h"

namespace {

// Our formatter must give the C library's text, character for character.
template <typename T> void same_as_libc(const char* fmt, T v) {
    // Large enough for the longest case here: -DBL_MAX with "%.9f" is a sign, 309 digits, a point
    // and 9 decimals, 320 characters, so neither side is cut.
    char want[600], got[600];
    const int wn = std::snprintf(want, sizeof want, fmt, v);
    const int gn = dorv_snprintf(got, sizeof got, fmt, v);
    EXPECT_STREQ(got, want) << "format \"" << fmt << "\"";
    EXPECT_EQ(gn, wn) << "format \"" << fmt << "\"";
}

TEST(DorvFmt, RealsMatchTheCLibrary) {
    const char* fmts[] = {"%f",     "%.3f",   "%.2f",      "%11.3f", "%08.5f", "%12.2f", "%.4f",
                          "%06.3f", "%15.0f", "%-10.2f",   "%+.1f",  "% .0f",  "%05.2f", "%.9f",
                          "%.4e",   "%.7g",   "% -18.11g", "%g",     "%F",     "%.0f",   "%#.0f"};
    const double vals[] = {0.0,       -0.0,   1.5,      -1.5,      0.125,
                           2.5,       0.5,    59.996,   1e6,       123456789.987654,
                           -4.3e-7,   1e20,   -1e20,    DBL_MAX,   -DBL_MAX,
                           DBL_MIN,   5e-324, 1.0 / 3,  0.045,     1.005,
                           NAN,       -NAN,   INFINITY, -INFINITY, 6378137.25,
                           -2700404.5};
    for (const char* f : fmts)
        for (double v : vals)
            same_as_libc(f, v);
}

TEST(DorvFmt, IntegersTextsAndFlagsMatchTheCLibrary) {
    const char* ifmts[] = {"%d",  "%2d", "%02d", "%-8d", "% -12d", "%+d", "%.3d", "%.0d",
                           "%5d", "%2X", "%02X", "%x",   "%u",     "%#x", "%o"};
    const int ivals[] = {0, 1, -1, 7, 255, -255, 4096, INT_MAX, INT_MIN};
    for (const char* f : ifmts)
        for (int v : ivals)
            same_as_libc(f, v);
    for (long v : {0L, -1L, LONG_MAX, LONG_MIN})
        same_as_libc("%ld", v);
    for (unsigned long v : {0UL, 1UL, ULONG_MAX}) {
        same_as_libc("%6lu", v);
        same_as_libc("%08lX", v);
    }
    for (const char* str : {"", "Sun", "GPS message longer than eight"}) {
        same_as_libc("%s", str);
        same_as_libc("%-8s|", str);
        same_as_libc("%3s", str);
        same_as_libc("%.2s", str);
    }
    for (int c : {'A', 'z', ' '})
        same_as_libc("[%c]", c);
    same_as_libc("100%% %d", 5);
}

TEST(DorvFmt, StopsAtTheEndOfTheBuffer) {
    char buf[8];
    std::memset(buf, 'x', sizeof buf);
    // The return value is the length of the whole text, "abcdef 12" with 9 characters, although
    // only 4 and the terminator are stored.
    EXPECT_EQ(dorv_snprintf(buf, 5, "%s %d", "abcdef", 12), 9);
    EXPECT_STREQ(buf, "abcd");
    EXPECT_EQ(buf[5], 'x'); // nothing past the room
    // With a room of 0 not even a terminator is written, so buf[0] keeps the 'a' from the call
    // before.
    EXPECT_EQ(dorv_snprintf(buf, 0, "%d", 1), 1);
    EXPECT_EQ(buf[0], 'a');
}

} // namespace

namespace {

// Random reals of every magnitude the reports carry, and values right at
// rounding ties, through the fast fixed-point path.
TEST(DorvFmt, FixedPointSweepMatchesTheCLibrary) {
    // Fixed and non-zero: each run tests the same values, and the shift-and-xor steps would turn 0
    // into 0 forever.
    uint64_t x = 88172645463325252ull;
    auto next = [&] {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        return x;
    };
    const char* fmts[] = {"%.0f", "%.1f", "%.2f", "%.3f", "%10.5f", "%.9f", "%12.2f"};
    for (int i = 0; i < 5000; ++i) {
        // Gives decimal exponents from -12 to 27.
        const int exp = static_cast<int>(next() % 40) - 12;
        double v = static_cast<double>(next() % 1000000007) / 1000000007.0 * std::pow(10.0, exp);
        if (next() & 1) v = -v;
        for (const char* f : fmts)
            same_as_libc(f, v);
        // Exact ties and their neighbours.
        const double tie = static_cast<double>(next() % 100000) + 0.5;
        // nextafter gives the closest double on either side of the tie, where the rounding
        // direction must change.
        for (double t : {tie, std::nextafter(tie, 0.0), std::nextafter(tie, 1e9), tie / 100})
            for (const char* f : fmts)
                same_as_libc(f, t);
    }
}

} // namespace
