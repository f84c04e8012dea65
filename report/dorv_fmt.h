// printf-style formatting into a bounded buffer, with the same output as the
// C library's for the conversions report texts use, but much faster for
// fixed-point reals: the report window and dorvdecode format millions of
// them.
#pragma once

#include <cstdarg>
#include <cstddef>

// Writes at most room - 1 characters and a terminating zero (nothing when
// room is 0). Returns the length of the whole text, as vsnprintf does.
int dorv_vsnprintf(char* out, size_t room, const char* fmt, va_list ap);
[[gnu::format(printf, 3, 4)]] int dorv_snprintf(char* out, size_t room, const char* fmt, ...);
