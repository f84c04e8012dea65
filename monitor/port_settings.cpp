/*
 * Turns port setting codes into line values and display texts, and the receiver's reply to a break
 * back into codes. Lookups by code go through one range check, which port_line turns into a
 * failure and port_status_text into "?". The reply parser steps through the comma fields with
 * pointers into the caller's text and searches the same tables by value.
 */
#include "port_settings.h"

#include <cstdio>
#include <cstring>

#include "dorv_serial.h"

namespace {

template <size_t N> const PORT_CODE* entry(const PORT_CODE (&table)[N], uint8_t code) {
    return code < N ? &table[code] : nullptr;
}

template <size_t N> const char* text_of(const PORT_CODE (&table)[N], uint8_t code) {
    const PORT_CODE* e = entry(table, code);
    return e ? e->text : "?";
}

// The code of value in table, looking from code `first` on; -1 if absent.
template <size_t N> int code_of(const PORT_CODE (&table)[N], int first, int value) {
    // The start matters for baud: codes 0 and 7 both hold 9600, and starting at 1 makes "9600"
    // give 7.
    for (size_t i = static_cast<size_t>(first); i < N; ++i)
        if (table[i].value == value) return static_cast<int>(i);
    return -1;
}

// Fields of the reply run to the next ',' or the end of the text.
const char* field_end(const char* f) {
    const char* comma = std::strchr(f, ',');
    return comma ? comma : f + std::strlen(f);
}

// The field as an unsigned decimal made of digits only; -1 otherwise.
int decimal(const char* f) {
    const char* end = field_end(f);
    // Six digits at most keep v below a million, so it cannot overflow. The -1 matches no table
    // value.
    if (f == end || end - f > 6) return -1;
    int v = 0;
    for (; f < end; ++f) {
        if (*f < '0' || *f > '9') return -1;
        v = v * 10 + (*f - '0');
    }
    return v;
}

// The field after the ',' that ends f; null when there is none.
const char* next_field(const char* f) {
    const char* end = field_end(f);
    return *end == ',' ? end + 1 : nullptr;
}

} // namespace

bool port_line(const PortSettings& ps, SERIAL_SETTINGS& line) {
    const PORT_CODE* baud = entry(PORT_BAUD_CODES, ps.baud);
    const PORT_CODE* bits = entry(PORT_DATA_BITS_CODES, ps.data_bits);
    const PORT_CODE* parity = entry(PORT_PARITY_CODES, ps.parity);
    const PORT_CODE* stop = entry(PORT_STOP_BITS_CODES, ps.stop_bits);
    // Checked before the first assignment, so line stays untouched on failure.
    if (!baud || !bits || !parity || !stop) return false;
    line.baud = baud->value;
    line.data_bits = bits->value;
    line.parity = static_cast<char>(parity->value);
    line.stop_bits = stop->value;
    return true;
}

std::string port_status_text(int port, const PortSettings& ps) {
    char text[64];
    std::snprintf(text, sizeof text, "COM%d %s, %s-%s-%s", port, text_of(PORT_BAUD_CODES, ps.baud),
                  text_of(PORT_DATA_BITS_CODES, ps.data_bits),
                  text_of(PORT_PARITY_CODES, ps.parity),
                  text_of(PORT_STOP_BITS_CODES, ps.stop_bits));
    return text;
}

// For example, "x;a,0,b,4800,8,1,O,c,;;" returns 0 with flag 1, baud 6, data bits 3, parity 1,
// stop bits 0.
int parse_probe_reply(const char* text, PortSettings& ps) {
    const char* f = std::strchr(text, ';');
    if (!f || !(f = next_field(f + 1))) return -1; // f1 skipped

    if (*f != '0' && *f != '1') return -2;
    ps.flag = *f == '0' ? 1 : 2;
    if (!(f = next_field(f)) || !(f = next_field(f))) return -2; // f3 skipped

    const int baud = code_of(PORT_BAUD_CODES, 1, decimal(f));
    if (baud < 0) return -3;
    ps.baud = static_cast<uint8_t>(baud);
    const char* f5 = next_field(f);
    // Also guarantees that f6 below is not null, since next_field must not be given null.
    if (!f5 || !next_field(f5)) return -4;

    // Starts at code 2, so 5 and 6 data bits are refused.
    const int bits = code_of(PORT_DATA_BITS_CODES, 2, decimal(f5));
    if (bits < 0) return -5;
    ps.data_bits = static_cast<uint8_t>(bits);
    const char* f6 = next_field(f5);
    if (!next_field(f6)) return -6;

    const int stop = code_of(PORT_STOP_BITS_CODES, 0, decimal(f6));
    if (stop < 0) return -7;
    ps.stop_bits = static_cast<uint8_t>(stop);
    const char* f7 = next_field(f6);
    if (!next_field(f7)) return -8;

    // An empty f7 leaves its comma here, which is no parity letter, so it ends in -9.
    const int parity = code_of(PORT_PARITY_CODES, 0, static_cast<unsigned char>(*f7));
    if (parity < 0) return -9;
    ps.parity = static_cast<uint8_t>(parity);
    const char* f8 = next_field(f7);
    if (!next_field(f8)) return -10;

    const char* semi = std::strchr(field_end(f8), ';');
    if (!semi || !std::strchr(semi + 1, ';')) return -11;
    return 0;
}
