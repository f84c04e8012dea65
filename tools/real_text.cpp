#include "real_text.h"

#include <charconv>
#include <cmath>
#include <cstring>

#include <fmt/format.h>

namespace {

template <typename T> char* shortest(char* out, T v) {
    if (std::signbit(v)) {
        *out++ = '-';
        v = -v;
    }
    if (v == 0) {
        *out++ = '0';
        return out;
    }
    // v = digits * 10^e, with the fewest digits that read back to v.
    const auto dec = fmt::detail::dragonbox::to_decimal(v);
    char digits[24];
    const int n = static_cast<int>(
        std::to_chars(digits, digits + sizeof digits, dec.significand).ptr - digits);
    const int e = dec.exponent;
    const int x = e + n - 1; // the exponent of the scientific form
    const int ax = x < 0 ? -x : x;
    const int sci_len = n + (n > 1) + 2 + (ax >= 100 ? 3 : 2);
    const int fixed_len = e >= 0 ? n + e : (n + e > 0 ? n + 1 : 2 - (n + e) + n);
    if (sci_len < fixed_len) {
        *out++ = digits[0];
        if (n > 1) {
            *out++ = '.';
            std::memcpy(out, digits + 1, static_cast<size_t>(n - 1));
            out += n - 1;
        }
        *out++ = 'e';
        *out++ = x < 0 ? '-' : '+';
        if (ax >= 100) *out++ = static_cast<char>('0' + ax / 100);
        *out++ = static_cast<char>('0' + ax / 10 % 10);
        *out++ = static_cast<char>('0' + ax % 10);
        return out;
    }
    if (e > 0) {
        // An integer in fixed form is written as its exact value, not the
        // shortest digits padded with zeros (397605984, not 397605980); it
        // has as many digits either way, and is below 10^23 here.
        unsigned __int128 u = static_cast<unsigned __int128>(v);
        char rev[40];
        int k = 0;
        for (; u; u /= 10)
            rev[k++] = static_cast<char>('0' + static_cast<int>(u % 10));
        while (k)
            *out++ = rev[--k];
        return out;
    }
    if (e == 0) {
        std::memcpy(out, digits, static_cast<size_t>(n));
        return out + n;
    }
    if (n + e > 0) {
        std::memcpy(out, digits, static_cast<size_t>(n + e));
        out += n + e;
        *out++ = '.';
        std::memcpy(out, digits + n + e, static_cast<size_t>(-e));
        return out - e;
    }
    *out++ = '0';
    *out++ = '.';
    std::memset(out, '0', static_cast<size_t>(-(n + e)));
    out += -(n + e);
    std::memcpy(out, digits, static_cast<size_t>(n));
    return out + n;
}

} // namespace

char* real_text(char* out, double v) {
    return shortest(out, v);
}
char* real_text(char* out, float v) {
    return shortest(out, v);
}
