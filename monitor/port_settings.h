// PC and receiver port settings in the codes that the monitor's port table,
// the receiver's 0xBC command and the probe reply parser share, with the
// texts that the status panel and the port dialogs show.
#pragma once

#include <cstdint>
#include <string>

struct SERIAL_SETTINGS;

// Codes index the tables below.
struct PortSettings {
    uint8_t flag = 0; // receiver port named in the probe reply, 1 or 2; never read
    uint8_t baud = 0;
    uint8_t data_bits = 0;
    uint8_t parity = 0;
    uint8_t stop_bits = 0;
    bool operator==(const PortSettings&) const = default;
};

struct PORT_CODE {
    const char* text;
    int value; // baud, bits, or the parity letter 'N', 'O', 'E'
};

// Code 0 of the baud table is what an unset record holds: shown as "0000",
// run at 9600.
inline constexpr PORT_CODE PORT_BAUD_CODES[] = {
    {"0000", 9600}, {"110", 110},   {"300", 300},   {"600", 600},     {"1200", 1200},
    {"2400", 2400}, {"4800", 4800}, {"9600", 9600}, {"19200", 19200}, {"38400", 38400},
};
inline constexpr PORT_CODE PORT_DATA_BITS_CODES[] = {{"5", 5}, {"6", 6}, {"7", 7}, {"8", 8}};
inline constexpr PORT_CODE PORT_PARITY_CODES[] = {{"None", 'N'}, {"Odd", 'O'}, {"Even", 'E'}};
inline constexpr PORT_CODE PORT_STOP_BITS_CODES[] = {{"1", 1}, {"2", 2}};

// The line a record asks for; false when a code is outside its table.
bool port_line(const PortSettings& ps, SERIAL_SETTINGS& line);

// "COM%d %s, %s-%s-%s": port number, baud, data bits, parity and stop bits
// texts, as the status panel shows them. A code outside its table shows "?".
std::string port_status_text(int port, const PortSettings& ps);

// Reads the receiver's reply to a line break, "<x>;f1,f2,...": f2 the port
// ('0' or '1'), f4 the baud, f5 data bits, f6 stop bits, f7 parity, and two
// ';' after f8. Each field is stored in ps as soon as it is read, so on a
// failure the fields before it keep their new values. Returns 0, or the
// code of the first failure:
//   -1 no ';', or no ',' after it      -2 f2 not '0'/'1', or no ',' after f2 or f3
//   -3 f4 not a baud of the table      -4 no ',' after f4 or f5
//   -5 f5 not 7 or 8                   -6 no ',' after f6
//   -7 f6 not 1 or 2                   -8 no ',' after f7
//   -9 f7 not N, O or E                -10 no ',' after f8
//   -11 fewer than two ';' after f8
int parse_probe_reply(const char* text, PortSettings& ps);
