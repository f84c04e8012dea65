// DORVCHAT's port driver: numbered PC ports on top of the serial layer, with
// the receive ring that the main loop drains one byte at a time.
//
// Port n is the device serial_device_for_port(n) names ($DORV_COM<n>, else
// /dev/ttyS<n-1>). One device is open at a time and one ring serves both
// port numbers. The kernel's tty buffer stands in for the receive interrupt:
// get_char refills the ring from the device when it finds the ring empty,
// taking at most what fits (1023 bytes), so nothing the kernel holds is
// dropped; one read then serves up to 1023 calls.
//
// Main loop on Linux: wait with poll() on serial_poll_fd() (POLLIN) and the
// keyboard, with a time-out no longer than serial_next_event_ms() (when not
// -1); then call get_char until it gives -1, then serial_take_lost() to learn
// whether the device went away.
#pragma once

#include <cstdint>
#include <string>

// From dorv_serial.h; kept out of this header so that users of PORT_DEF
// need not see the device layer.
struct SERIAL_SETTINGS;

// PC port settings, in the codes of the line-control register.
struct PORT_DEF {
    int16_t port;        // 1 = COM1, 2 = COM2
    int16_t baud_code;   // baud = 75 << baud_code
    int16_t databits;    // data bits - 5
    int16_t stopbits;    // stop bits - 1
    int16_t parity_code; // 0 none, 8 odd, 24 even
};

// Opens the port described by pdef, closing whatever was open; on any error
// writes the message to stderr and ends the program with status 1. Opening
// the device that is already open changes its settings in place. Either way
// the ring is emptied.
void initsio(const PORT_DEF& pdef);
// Closes every open port; harmless when none is open.
void closeserial();
// Next received byte 0..255, or -1 when none (or port above 2).
int16_t get_char(int16_t port);
// 0 when the byte was written, -1 on time-out or a port other than 1 or 2
// (or not the open one). Waits at most PUT_CHAR_TIMEOUT_MS for room; after
// a time-out it does not wait again for PUT_CHAR_STALL_MS (unless a byte goes
// through), so a stalled line holds the program once per packet, not once
// per byte.
int16_t put_char(int16_t port, uint8_t x);

inline constexpr int PUT_CHAR_TIMEOUT_MS = 250;
inline constexpr int PUT_CHAR_STALL_MS = 1000;

// ---- What the Linux main loop needs besides the four calls ------------

// Descriptor of the open device for poll(); -1 when none is open, the device
// has none (replay), or it was lost.
int serial_poll_fd();
// Milliseconds until get_char may have a byte although serial_poll_fd stays
// quiet: 0 while the ring holds bytes, else the device's next event time,
// or while the device is lost the next reopen try; -1 = no such time.
int serial_next_event_ms();
// Once after the open device was lost (adapter unplugged, peer closed, end
// of a replay): one line naming the device and the reason. Empty otherwise.
// The lost device is closed; put_char gives -1 until it is back.
std::string serial_take_lost();
// A lost device (not a replay that ended) is opened again under its name
// with the same line settings, once every SERIAL_REOPEN_MS, by get_char;
// serial_next_event_ms says when the next try is due. Once it is back:
// "NAME: reconnected", once. Empty otherwise.
std::string serial_take_reconnected();
// True from a loss until the device is back (never for a replay's end).
bool serial_reconnecting();
// True while a device is open (not lost).
bool serial_device_open();
// The line settings of the open (or last opened) port.
const SERIAL_SETTINGS& serial_line_settings();
// The clock of the reopen tries (milliseconds); null = the steady clock.
void serial_set_clock(int64_t (*now_ms)());
// Name of the device of the open (or last opened) port.
const std::string& serial_device_name();
// Called before initsio writes a fatal message and exits, so the program can
// restore the terminal first. The hook must return.
void serial_set_fatal_hook(void (*hook)());

// ---- The ring and the line-control arithmetic --------------------------

// The receive ring: empty when firstptr == lastptr; one slot always stays
// free, so it holds at most 1023 bytes.
struct SIOBUF {
    uint8_t* firstptr;  // next byte to take
    uint8_t* lastptr;   // next free slot
    uint8_t* endmsgbuf; // last slot
    uint8_t msgbuf[1024];
};
extern SIOBUF siobuf;

// The receive side of the ring (the interrupt handler's store): 0 when the
// byte was stored, -1 when the ring was full and the byte dropped.
int16_t siobuf_put(uint8_t b);
// Bytes waiting in the ring.
int siobuf_count();

// What a UART would be programmed with for a PORT_DEF.
struct UART_LINE {
    uint16_t speed;       // 75 << baud_code, in 16 bits
    uint16_t divisor;     // 115200 / speed
    uint8_t line_control; // bit 2 two stop bits, bits 3-4 parity, bits 0-1 word length
};
// Checks pdef as initsio does and fills line: empty when usable, else the
// message initsio prints. A rate the line cannot run at is refused like a
// zero speed.
std::string portdef_check(const PORT_DEF& pdef, UART_LINE& line);
// The line settings that a UART programmed with line runs at.
void uart_line_settings(const UART_LINE& line, SERIAL_SETTINGS& s);
