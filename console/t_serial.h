// DORVCHAT's port driver: numbered PC ports on top of the serial layer, with
// the receive ring that the main loop drains one byte at a time.
#pragma once

#include <cstdint>

// PC port settings, in the codes of the line-control register.
struct PORT_DEF {
    int16_t port;        // 1 = COM1, 2 = COM2
    int16_t baud_code;   // baud = 75 << baud_code
    int16_t databits;    // data bits - 5
    int16_t stopbits;    // stop bits - 1
    int16_t parity_code; // 0 none, 8 odd, 24 even
};

// Opens the port described by pdef, closing whatever was open; on any error
// writes the message to stderr and ends the program with status 1.
void initsio(const PORT_DEF& pdef);
// Closes every open port; harmless when none is open.
void closeserial();
// Next received byte 0..255, or -1 when none (or port above 2).
int16_t get_char(int16_t port);
// 0 when the byte was written, -1 on time-out or a port other than 1 or 2.
int16_t put_char(int16_t port, uint8_t x);
