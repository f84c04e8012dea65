/*
 * Formats text in the manner of vsnprintf, into a buffer of limited size. The main loop copies
 * literal text, reads each conversion's flags, width, precision and length, then fetches the
 * argument of the matching type and hands it to an emitter. Integers, text and ordinary
 * fixed-point numbers are formatted here, while the remaining floating forms, pointers and the '#'
 * variants go to the C library. Everything is written through one sink, which stops storing when
 * the buffer is full but goes on counting, and that count becomes the return value.
 */
#include "dorv_fmt.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

// Output with a bound; counts what would have been written past it.
struct SINK {
    char* out;
    size_t room;
    // Length of the whole output so far, stored or not; it may grow beyond room.
    size_t n = 0;
    void put(char c) {
        // The last place is kept for the terminator: with room 4 only positions 0 to 2 are filled.
        // Writing the test as n + 1 < room also covers a room of 0.
        if (n + 1 < room) out[n] = c;
        ++n;
    }
    void put(const char* s, size_t len) {
        if (n + 1 < room) {
            // The check above must come first, as room - 1 - n would wrap around once the buffer
            // is full.
            const size_t k = len < room - 1 - n ? len : room - 1 - n;
            std::memcpy(out + n, s, k);
        }
        n += len;
    }
    void pad(char c, int count) {
        for (int i = 0; i < count; ++i)
            put(c);
    }
};

// Flags, width and precision of one printf conversion ("%-8.3f").
struct CONVERSION {
    bool left = false, plus = false, space = false, zero = false, alt = false;
    int width = 0;
    // -1 means that no precision was given, which differs from 0: a zero printed with "%.0d" has
    // no digits at all.
    int prec = -1;
};

// sign, then body, padded to the width as the flags say.
void emit(SINK& s, const CONVERSION& cv, char sign, const char* body, size_t len, bool zero_ok) {
    // The sign counts towards the width. For -42 in width 6 the fill is 3, giving "   -42", "-42
    // " when left-aligned, or "-00042" with zeros.
    const int used = static_cast<int>(len) + (sign ? 1 : 0);
    const int fill = cv.width > used ? cv.width - used : 0;
    if (cv.left) {
        if (sign) s.put(sign);
        s.put(body, len);
        s.pad(' ', fill);
    } else if (cv.zero && zero_ok) {
        // The sign must go before the zeros but after blanks, hence the separate branches. Left
        // alignment is tested first and so overrides the zero flag.
        if (sign) s.put(sign);
        s.pad('0', fill);
        s.put(body, len);
    } else {
        s.pad(' ', fill);
        if (sign) s.put(sign);
        s.put(body, len);
    }
}

// Takes the magnitude apart from the sign, so the most negative value needs no special case.
void emit_integer(SINK& s, const CONVERSION& cv, bool negative, unsigned long long mag, int base,
                  bool upper, bool is_signed) {
    char digits[72];
    char* end = digits;
    if (!(cv.prec == 0 && mag == 0)) {
        end = std::to_chars(digits, digits + sizeof digits, mag, base).ptr;
        if (upper)
            for (char* c = digits; c < end; ++c)
                if (*c >= 'a') *c = static_cast<char>(*c - 'a' + 'A');
    }
    size_t len = static_cast<size_t>(end - digits);
    char body[160];
    size_t b = 0;
    // A precision sets the least number of digits: "%.5d" of 42 adds three zeros. The limit of 80
    // keeps the zeros and digits together within body.
    for (size_t k = len; static_cast<int>(k) < cv.prec && b < 80; ++k)
        body[b++] = '0';
    std::memcpy(body + b, digits, len);
    b += len;
    char sign = 0;
    if (is_signed) sign = negative ? '-' : cv.plus ? '+' : cv.space ? ' ' : 0;
    // A given precision turns off zero padding to the width, as in printf.
    emit(s, cv, sign, body, b, cv.prec < 0);
}

// Fixed-point digits of a >= 0 by scaling to an integer, when the rounding
// is certain: the scaled value must be exact enough that it is not near a
// tie, where the exact decimal expansion decides. Returns 0 when unsure.
size_t fast_fixed(char* out, double a, int prec) {
    static constexpr double pow10[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};
    if (prec > 9) return 0;
    // For 3.14159 and two decimals r is 314.159, so q becomes 314 and the point is put back as
    // "3.14".
    const double r = a * pow10[prec];
    // Below 1e15 a double still has bits left for a fraction. Written with a negation, the test
    // also turns away NaN.
    if (!(r < 1e15)) return 0;
    const double fl = std::floor(r);
    const double frac = r - fl;
    // The product is off by at most one unit in its last place.
    const double ulp = r * 0x1p-52 + 0x1p-1074;
    // 2.675 with two decimals shows the need: the product rounds to 267.5, but the stored double
    // is slightly below 2.675, so the right answer is 2.67. Products next to a whole number are
    // refused too, so 3.0 also takes the slower path.
    if (std::fabs(frac - 0.5) <= 4 * ulp || frac <= 4 * ulp || 1.0 - frac <= 4 * ulp) return 0;
    // Rounding up in the integer makes carries work by themselves: 9.996 gives 1000 and then
    // "10.00".
    uint64_t q = static_cast<uint64_t>(fl) + (frac > 0.5 ? 1 : 0);
    char digits[24];
    char* end = std::to_chars(digits, digits + sizeof digits, q).ptr;
    size_t nd = static_cast<size_t>(end - digits);
    size_t k = 0;
    // Too few digits to reach the point: 0.0123 with three decimals gives q = 12, so one zero is
    // put in front for "0.012".
    if (nd <= static_cast<size_t>(prec)) { // 0.00ddd
        out[k++] = '0';
        out[k++] = '.';
        for (size_t z = nd; z < static_cast<size_t>(prec); ++z)
            out[k++] = '0';
        std::memcpy(out + k, digits, nd);
        return k + nd;
    }
    const size_t whole = nd - static_cast<size_t>(prec);
    std::memcpy(out, digits, whole);
    k = whole;
    if (prec > 0) {
        out[k++] = '.';
        std::memcpy(out + k, digits + whole, static_cast<size_t>(prec));
        k += static_cast<size_t>(prec);
    }
    return k;
}

void emit_fixed(SINK& s, const CONVERSION& cv, double v, bool upper) {
    const int prec = cv.prec < 0 ? 6 : cv.prec;
    // signbit also catches negative zero, which a comparison with 0 would miss. The digits are
    // then made from the absolute value.
    const char sign = std::signbit(v) ? '-' : cv.plus ? '+' : cv.space ? ' ' : 0;
    if (!std::isfinite(v)) {
        const char* t = std::isnan(v) ? (upper ? "NAN" : "nan") : (upper ? "INF" : "inf");
        // Zero padding is refused for these words, so they are filled with blanks.
        emit(s, cv, sign, t, 3, false);
        return;
    }
    char body[400];
    size_t len = fast_fixed(body, std::fabs(v), prec);
    // A length of 0 means that the quick way was not certain. to_chars then rounds from the exact
    // value of the double.
    if (len == 0) {
        const auto r =
            std::to_chars(body, body + sizeof body, std::fabs(v), std::chars_format::fixed, prec);
        len = static_cast<size_t>(r.ptr - body);
    }
    emit(s, cv, sign, body, len, true);
}

// One conversion the fast path does not take, handed to the C library.
template <typename T>
void emit_libc(SINK& s, const char* start, const char* stop, const CONVERSION& cv, T value) {
    // Rebuild the conversion with '*' already resolved.
    char f[48];
    // The width and precision are written out as numbers, so the value is the only argument left
    // to pass, even if the format used '*'.
    size_t k = 0;
    f[k++] = '%';
    if (cv.left) f[k++] = '-';
    if (cv.plus) f[k++] = '+';
    if (cv.space) f[k++] = ' ';
    if (cv.zero) f[k++] = '0';
    if (cv.alt) f[k++] = '#';
    if (cv.width > 0) k += static_cast<size_t>(std::snprintf(f + k, sizeof f - k, "%d", cv.width));
    if (cv.prec >= 0) k += static_cast<size_t>(std::snprintf(f + k, sizeof f - k, ".%d", cv.prec));
    // Length modifiers and the conversion letter, as written.
    const char* p = start;
    // Steps over the original flags, width and precision, which were already written above, and
    // leaves the length modifier and letter to copy.
    while (p < stop && std::strchr("-+ 0#", *p))
        ++p;
    while (p < stop && (std::isdigit(static_cast<unsigned char>(*p)) || *p == '*' || *p == '.'))
        ++p;
    while (p < stop && k + 1 < sizeof f)
        f[k++] = *p++;
    f[k] = '\0';
    char tmp[512];
    const int n = std::snprintf(tmp, sizeof tmp, f, value);
    // snprintf returns the full length even when it had to cut the text, so the count is limited
    // to what tmp really holds. An error writes nothing.
    if (n > 0)
        s.put(tmp, static_cast<size_t>(n) < sizeof tmp ? static_cast<size_t>(n) : sizeof tmp - 1);
}

} // namespace

int dorv_vsnprintf(char* out, size_t room, const char* fmt, va_list ap) {
    SINK s{out, room};
    const char* p = fmt;
    while (*p) {
        if (*p != '%') {
            const char* q = std::strchr(p, '%');
            const size_t len = q ? static_cast<size_t>(q - p) : std::strlen(p);
            // Literal text is copied in one stretch up to the next '%' or the end.
            s.put(p, len);
            p += len;
            continue;
        }
        // Marks the text after the '%', which emit_libc and the unknown conversions need again
        // later.
        const char* start = ++p;
        if (*p == '%') {
            s.put('%');
            ++p;
            continue;
        }
        CONVERSION cv;
        for (;; ++p) {
            if (*p == '-')
                cv.left = true;
            else if (*p == '+')
                cv.plus = true;
            else if (*p == ' ')
                cv.space = true;
            else if (*p == '0')
                cv.zero = true;
            else if (*p == '#')
                cv.alt = true;
            else
                break;
        }
        if (*p == '*') {
            cv.width = va_arg(ap, int);
            // A negative width argument means left alignment: -8 acts like "-8" in the format.
            if (cv.width < 0) {
                cv.left = true;
                cv.width = -cv.width;
            }
            ++p;
        } else {
            while (*p >= '0' && *p <= '9')
                cv.width = cv.width * 10 + (*p++ - '0');
        }
        if (*p == '.') {
            ++p;
            // A point without digits counts as precision 0. A negative '*' argument is treated as
            // if no precision had been given.
            cv.prec = 0;
            if (*p == '*') {
                cv.prec = va_arg(ap, int);
                if (cv.prec < 0) cv.prec = -1;
                ++p;
            } else {
                while (*p >= '0' && *p <= '9')
                    cv.prec = cv.prec * 10 + (*p++ - '0');
            }
        }
        int lng = 0; // -2 hh, -1 h, 1 l, 2 ll/j/z/t, 3 L
        for (;; ++p) {
            if (*p == 'h')
                lng = lng == -1 ? -2 : -1;
            else if (*p == 'l')
                lng = lng == 1 ? 2 : 1;
            else if (*p == 'j' || *p == 'z' || *p == 't')
                lng = 2;
            else if (*p == 'L')
                lng = 3;
            else
                break;
        }
        const char conv = *p;
        // The format ended inside a conversion: the loop stops, and nothing is written for it.
        if (conv == '\0') break;
        ++p;
        switch (conv) {
        case 'd':
        case 'i': {
            // The type fetched must match what the caller passed, or later arguments are misread.
            // short and char arrive promoted to int and are cut back below: 300 with "%hhd" prints
            // 44.
            long long v = lng >= 2   ? va_arg(ap, long long)
                          : lng == 1 ? va_arg(ap, long)
                                     : va_arg(ap, int);
            if (lng == -1) v = static_cast<short>(v);
            if (lng == -2) v = static_cast<signed char>(v);
            // Subtracting in unsigned arithmetic gives the magnitude of the lowest long long too,
            // where -v would overflow.
            const unsigned long long mag = v < 0 ? 0ull - static_cast<unsigned long long>(v)
                                                 : static_cast<unsigned long long>(v);
            emit_integer(s, cv, v < 0, mag, 10, false, true);
            break;
        }
        case 'u':
        case 'x':
        case 'X':
        case 'o': {
            unsigned long long v = lng >= 2   ? va_arg(ap, unsigned long long)
                                   : lng == 1 ? va_arg(ap, unsigned long)
                                              : va_arg(ap, unsigned);
            if (lng == -1) v = static_cast<unsigned short>(v);
            if (lng == -2) v = static_cast<unsigned char>(v);
            if (cv.alt) {
                emit_libc(s, start, p, cv, v);
                break;
            }
            const int base = conv == 'u' ? 10 : conv == 'o' ? 8 : 16;
            emit_integer(s, cv, false, v, base, conv == 'X', false);
            break;
        }
        case 'c': {
            const char c = static_cast<char>(va_arg(ap, int));
            emit(s, cv, 0, &c, 1, false);
            break;
        }
        case 's': {
            const char* str = va_arg(ap, const char*);
            if (!str) str = "(null)";
            // With a precision, at most that many characters are looked at, so the text then needs
            // no terminator.
            size_t len =
                cv.prec >= 0 ? strnlen(str, static_cast<size_t>(cv.prec)) : std::strlen(str);
            emit(s, cv, 0, str, len, false);
            break;
        }
        case 'f':
        case 'F':
            if (lng == 3) {
                emit_libc(s, start, p, cv, va_arg(ap, long double));
            } else if (cv.alt) {
                emit_libc(s, start, p, cv, va_arg(ap, double));
            } else {
                emit_fixed(s, cv, va_arg(ap, double), conv == 'F');
            }
            break;
        case 'e':
        case 'E':
        case 'g':
        case 'G':
        case 'a':
        case 'A':
            if (lng == 3)
                emit_libc(s, start, p, cv, va_arg(ap, long double));
            else
                emit_libc(s, start, p, cv, va_arg(ap, double));
            break;
        case 'p': emit_libc(s, start, p, cv, va_arg(ap, void*)); break;
        // No argument is fetched, so the conversions after it still get theirs in order.
        default: // unknown conversion: written as it stands
            s.put('%');
            s.put(start, static_cast<size_t>(p - start));
            break;
        }
    }
    // Ends the text at its length, or in the last place if it was cut. With room 0 the buffer is
    // not touched.
    if (room > 0) out[s.n < room ? s.n : room - 1] = '\0';
    // The length the full text would have, so a result of room or more tells the caller that it
    // was cut.
    return static_cast<int>(s.n);
}

int dorv_snprintf(char* out, size_t room, const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    const int n = dorv_vsnprintf(out, room, fmt, ap);
    va_end(ap);
    return n;
}
