// DORVCHAT's port driver on the serial device layer.
#include "t_serial.h"

#include "dorv_serial.h"
#include "serial_reopen.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>

// Maps numbered PC ports onto one serial device and passes received bytes through a ring. initsio
// checks the port codes, turns them into line settings by way of a UART divisor, and opens or
// reconfigures the device. get_char drains the ring and refills it from the device only when it is
// empty, while put_char writes straight to the device. A lost device is closed during a refill,
// and later get_char calls try to reopen it, so the caller has to keep calling.
SIOBUF siobuf = {siobuf.msgbuf, siobuf.msgbuf, siobuf.msgbuf + sizeof siobuf.msgbuf - 1, {}};

namespace {

// Until then writes do not wait (see put_char).
std::chrono::steady_clock::time_point stalled_until{};

// Null both when nothing was opened and after a loss; reopen.waiting tells the two apart.
// open_port is 0 whenever this is null.
std::unique_ptr<SerialDevice> device;
int16_t open_port = 0; // port number of device, 0 = none
std::string device_name;
SERIAL_SETTINGS device_settings;
std::string lost_message;
std::string back_message;
void (*fatal_hook)() = nullptr;
// A lost device is opened again under its name until it is back.
SERIAL_REOPEN reopen;
int16_t lost_port = 0;

int64_t steady_now_ms() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
int64_t (*clock_ms)() = steady_now_ms;

void try_reopen() {
    if (!reopen.waiting) return;
    auto dev = serial_reopen_try(reopen, clock_ms());
    if (!dev) return;
    device = std::move(dev);
    // siobuf_fill cleared open_port at the loss; without restoring it put_char would refuse the
    // reopened device.
    open_port = lost_port;
    back_message = device_name + ": reconnected";
}

uint8_t* ring_next(uint8_t* p) {
    return p == siobuf.endmsgbuf ? siobuf.msgbuf : p + 1;
}

void siobuf_reset() {
    siobuf.firstptr = siobuf.lastptr = siobuf.msgbuf;
    siobuf.endmsgbuf = siobuf.msgbuf + sizeof siobuf.msgbuf - 1;
}

[[noreturn]] void fatal(const std::string& message) {
    if (fatal_hook) fatal_hook();
    std::fputs(message.c_str(), stderr);
    std::fflush(stderr);
    std::exit(1);
}

std::string message(const char* format, int value) {
    char text[80];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// Moves what the device holds into the ring, at most what fits.
void siobuf_fill() {
    if (!device) return;
    uint8_t chunk[sizeof siobuf.msgbuf - 1];
    // On an empty ring this is the full 1023 bytes, so the siobuf_put calls below cannot run out
    // of slots.
    const size_t room = sizeof chunk - static_cast<size_t>(siobuf_count());
    const ssize_t n = device->read_some(chunk, room);
    if (n == SERIAL_LOST) {
        // The error text has to be fetched before reset destroys the device that holds it.
        lost_message = device->error().empty() ? device_name + ": device lost" : device->error();
        device.reset();
        lost_port = open_port;
        open_port = 0;
        serial_reopen_start(reopen, device_name, device_settings, clock_ms());
        return;
    }
    for (ssize_t i = 0; i < n; ++i)
        siobuf_put(chunk[i]);
}

} // namespace

std::string portdef_check(const PORT_DEF& pdef, UART_LINE& line) {
    if (pdef.port != 1 && pdef.port != 2) return "Serial Port setup error 1.\n";
    // The shift is 16-bit, as on the UART's side: codes past 15 leave nothing.
    line.speed = pdef.baud_code >= 0 && pdef.baud_code < 16
                     ? static_cast<uint16_t>(75u << pdef.baud_code)
                     : 0;
    // The zero test comes first because it guards the division. The rate tested is the one the
    // whole-number divisor really gives: code 7 is 9600, divisor 12, again 9600; code 10 is 76800,
    // which wraps to 11264, divisor 10, so 11520 is tested.
    if (line.speed == 0 || !serial_baud_supported(115200 / (115200 / line.speed)))
        return message("Serial Port setup error: baud rate = %d.\n", line.speed);
    line.divisor = static_cast<uint16_t>(115200 / line.speed);
    if (pdef.databits < 0 || pdef.databits > 3)
        return message("Serial Port setup error: databits = %d.\n", pdef.databits + 5);
    if (pdef.stopbits < 0 || pdef.stopbits > 1)
        return message("Serial Port setup error: stopbits = %d.\n", pdef.stopbits + 1);
    if (pdef.parity_code != 0 && pdef.parity_code != 8 && pdef.parity_code != 24)
        return message("Serial Port setup error: parity = %d.\n", pdef.parity_code);
    // 8 data bits, odd parity, 1 stop bit: 0 | 3 | 8 = 11, which uart_line_settings splits back
    // into the same three settings.
    line.line_control =
        static_cast<uint8_t>((pdef.stopbits ? 4 : 0) | pdef.databits | pdef.parity_code);
    return {};
}

// Needs a non-zero divisor, which portdef_check guarantees when it returns an empty string.
void uart_line_settings(const UART_LINE& line, SERIAL_SETTINGS& s) {
    s.baud = 115200 / line.divisor;
    s.data_bits = (line.line_control & 0x03) + 5;
    s.stop_bits = (line.line_control & 0x04) ? 2 : 1;
    // Bit 3 enables parity, bit 4 selects even.
    s.parity = !(line.line_control & 0x08) ? 'N' : (line.line_control & 0x10) ? 'E' : 'O';
}

void initsio(const PORT_DEF& pdef) {
    UART_LINE line{};
    if (std::string error = portdef_check(pdef, line); !error.empty()) {
        closeserial();
        fatal(error);
    }
    SERIAL_SETTINGS settings;
    uart_line_settings(line, settings);
    const std::string name = serial_device_for_port(pdef.port);
    siobuf_reset();
    serial_reopen_stop(reopen);
    device_settings = settings;

    // The same device again: change the line in place, so DTR stays up and
    // nothing the kernel already holds is thrown away.
    if (device && name == device_name && device->configure(settings) == 0) {
        open_port = pdef.port;
        return;
    }
    // Reached for another device, for none open, or when configure failed; the old one is closed
    // first so the same name can be opened afresh.
    closeserial();
    device_name = name;
    std::string error;
    device = serial_open(name, settings, error);
    if (!device) fatal("Serial Port setup error: RS232 not found.\n" + error + "\n");
    open_port = pdef.port;
}

// Leaves the ring, the name and the settings alone, so bytes already received can still be read.
void closeserial() {
    device.reset();
    open_port = 0;
    serial_reopen_stop(reopen);
}

int16_t get_char(int16_t port) {
    if (port > 2) return -1;
    // Comes before the refill, so a device that has just returned is read in the same call.
    if (!device) try_reopen();
    if (siobuf.firstptr == siobuf.lastptr) siobuf_fill();
    if (siobuf.firstptr == siobuf.lastptr) return -1;
    const uint8_t b = *siobuf.firstptr;
    siobuf.firstptr = ring_next(siobuf.firstptr);
    return b;
}

int16_t put_char(int16_t port, uint8_t x) {
    if ((port != 1 && port != 2) || !device || port != open_port) return -1;
    // After a time-out the line is taken as stalled for a while: the rest of
    // a packet is tried without waiting, so a wedged device costs one wait,
    // not one per byte.
    const auto now = std::chrono::steady_clock::now();
    const int wait = now < stalled_until ? 0 : PUT_CHAR_TIMEOUT_MS;
    if (device->write_bytes(&x, 1, wait) == 1) {
        stalled_until = {};
        return 0;
    }
    // Only a write that waited starts the stall period; failures without a wait do not extend it,
    // so waiting resumes even if every byte fails.
    if (wait > 0) stalled_until = now + std::chrono::milliseconds(PUT_CHAR_STALL_MS);
    return -1;
}

int16_t siobuf_put(uint8_t b) {
    uint8_t* next = ring_next(siobuf.lastptr);
    // With firstptr at slot 0 and lastptr at slot 1023, next wraps to slot 0: 1023 bytes are held,
    // and filling the last slot would make the ring look empty.
    if (next == siobuf.firstptr) return -1; // full: the newest byte is dropped
    *siobuf.lastptr = b;
    siobuf.lastptr = next;
    return 0;
}

int siobuf_count() {
    const auto n = siobuf.lastptr - siobuf.firstptr;
    // A negative difference means the data wraps: first at 1000 and last at 10 gives -990 + 1024 =
    // 34.
    return static_cast<int>(n >= 0 ? n : n + static_cast<long>(sizeof siobuf.msgbuf));
}

int serial_poll_fd() {
    return device ? device->poll_fd() : -1;
}

int serial_next_event_ms() {
    // Bytes already in the ring do not make the descriptor readable, so a poll would sleep on them
    // without this 0.
    if (siobuf.firstptr != siobuf.lastptr) return 0;
    if (!device) return serial_reopen_due_ms(reopen, clock_ms());
    return device->next_event_ms();
}

std::string serial_take_reconnected() {
    std::string m;
    // Swapping with an empty string hands the message over and clears it, so it is reported once.
    m.swap(back_message);
    return m;
}

bool serial_reconnecting() {
    return reopen.waiting;
}

bool serial_device_open() {
    return device != nullptr;
}

const SERIAL_SETTINGS& serial_line_settings() {
    return device_settings;
}

void serial_set_clock(int64_t (*now_ms)()) {
    // A reopen wait already under way was started with the old clock's reading, so set the clock
    // before a device can be lost.
    clock_ms = now_ms ? now_ms : steady_now_ms;
}

std::string serial_take_lost() {
    std::string m;
    m.swap(lost_message);
    return m;
}

const std::string& serial_device_name() {
    // The reference is to the live string, whose content changes when initsio opens another
    // device; copy it to keep the old name.
    return device_name;
}

void serial_set_fatal_hook(void (*hook)()) {
    fatal_hook = hook;
}
