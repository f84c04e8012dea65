// A serial line to a receiver, whatever carries it: a tty, a TCP serial
// server, a recorded stream, or the simulated receiver in process.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <sys/types.h>

// Line settings. Parity is 'N', 'O' or 'E'.
struct SERIAL_SETTINGS {
    int baud = 9600;
    int data_bits = 8; // 5..8
    int stop_bits = 1; // 1 or 2
    char parity = 'N';
};

// Result of read_some when the line is gone (adapter unplugged, peer closed,
// end of a replay). Reported once; later calls keep returning it.
inline constexpr ssize_t SERIAL_LOST = -1;

class SerialDevice {
  public:
    virtual ~SerialDevice() = default;

    // Changes the line settings. 0 on success, -1 with error() set.
    virtual int configure(const SERIAL_SETTINGS& s) = 0;
    // Takes whatever bytes are queued, without waiting: >0 bytes read,
    // 0 nothing queued, SERIAL_LOST when the line is gone.
    virtual ssize_t read_some(uint8_t* buf, size_t n) = 0;
    // Writes bytes, waiting at most timeout_ms for room. Returns the number
    // written (less than n on time-out) or -1 with error() set.
    virtual ssize_t write_bytes(const uint8_t* p, size_t n, int timeout_ms) = 0;
    virtual int set_break(bool on) = 0; // 0 or -1
    virtual int drain() = 0;            // waits until queued output has left
    virtual int purge() = 0;            // discards queued input and output
    // A descriptor that poll() reports readable when read_some may have
    // bytes (or the loss) to give; -1 when the device has none, and -1 once
    // the loss has been reported (a hung-up descriptor would wake poll for ever).
    virtual int poll_fd() const = 0;
    // Milliseconds until the device next has something to deliver even
    // though poll_fd is quiet (paced replay, simulator); -1 = no such time.
    virtual int next_event_ms() const { return -1; }

    const std::string& name() const { return name_; }
    const std::string& error() const { return error_; }

  protected:
    std::string name_;
    std::string error_;
};

// The baud rates a tty can be set to: every standard rate from 50 to 230400.
bool serial_baud_supported(int baud);
// Checks line settings: empty when usable, else the reason in a few words.
std::string serial_check_settings(const SERIAL_SETTINGS& s);
// Bits on the line per character: start, data, parity and stop bits.
int serial_bits_per_char(const SERIAL_SETTINGS& s);

// Opens a device by name: a path (/dev/ttyUSB0, a pty), "tcp:HOST:PORT",
// "replay:FILE[,options]", or a name a backend registered ("sim...").
// A tty is put in raw mode, opened exclusively, DTR and RTS raised; the
// destructor drops them. Replay options, after the file: "fast" (no pacing)
// or "speed=F" (F times the line rate); without them bytes come at the line
// rate of the current settings.
// On failure returns null and sets error to one line naming the device and
// the reason.
std::unique_ptr<SerialDevice> serial_open(const std::string& device, const SERIAL_SETTINGS& s,
                                          std::string& error);

// The device of port n (1 and up): $DORV_COM<n> if set and not empty, else
// /dev/ttyS<n-1>. Empty for n below 1.
std::string serial_device_for_port(int n);

// Lets a library that the serial layer does not know (the simulator) serve
// device names starting with prefix. The rest of the name is passed on.
// Registering a prefix again replaces its factory; the longest prefix wins.
using SERIAL_FACTORY = std::function<std::unique_ptr<SerialDevice>(
    const std::string& rest, const SERIAL_SETTINGS& s, std::string& error)>;
void serial_register_backend(const std::string& prefix, SERIAL_FACTORY factory);
