// DORVMonitor32's serial link: the port on the serial device layer, framing
// of received reports, framed command writes, and the probe that reads the
// receiver's port settings after a line break. No window code: the program
// sees the link through the callbacks of LINK_EVENTS and the report
// callback of poll_receive.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "dorv_serial.h"
#include "port_settings.h"
#include "serial_reopen.h"
#include "t_struct.h"

inline constexpr int LINK_RX_BUF = 8192;   // one read's worth of raw bytes
inline constexpr int LINK_PKT_BUF = 512;   // data bytes of one packet; reaching it drops the packet
inline constexpr int LINK_FRAME_BUF = 512; // one framed command
inline constexpr int PROBE_TEXT_MAX = 200;

// After queued output has left, the receiver gets this long to act on the
// last command before the PC port changes under it.
inline constexpr int LINK_SETTLE_MS = 20;

enum ProbeResult { PROBE_SILENT = 0, PROBE_BINARY = 1, PROBE_TEXT = 2 };

// A completed report as the callback sees it: data stuffing removed,
// length the number of data bytes that arrived (below LINK_PKT_BUF).
struct LINK_PACKET {
    uint8_t id;
    const uint8_t* data;
    uint32_t length;
};
using REPORT_CALLBACK = std::function<void(const LINK_PACKET&)>;

// What the link tells the program. Any of them may be empty.
struct LINK_EVENTS {
    std::function<void()> tx_activity;                   // a packet is being sent
    std::function<void(const std::string&)> port_status; // text for the port panel
    std::function<void()> break_timer_off;               // the port settings are being set
    // The device went away (unplugged, server gone, end of a replay); once.
    std::function<void(const std::string& device, const std::string& reason)> device_lost;
    // A lost device is open again under its name, with the same line settings.
    std::function<void(const std::string& device)> device_back;
};

struct SerialLink {
    int32_t read_pos = 0;       // next byte of rx_buf to frame
    int32_t packet_len = 0;     // data bytes of the packet being assembled
    uint32_t bytes_left = 0;    // bytes of rx_buf not yet framed
    uint32_t completed_len = 0; // length of the packet just completed
    int32_t dle_seen = 0;
    int32_t packet_id = 0;
    // A DLE + ID opened the packet being assembled since the last one ended;
    // bytes outside such a packet are never delivered.
    bool in_packet = false;

    int port = 0;                 // COM number, for the status text
    std::string device_name;      // what was opened
    std::string error;            // why open_port failed
    bool sending_enabled = false; // send_packet drops packets while clear
    bool lost = false;            // the device went away and was closed
    std::unique_ptr<SerialDevice> device;
    LINK_EVENTS events;
    // The line settings last set, for reopening a lost device with them.
    SERIAL_SETTINGS line{9600, 8, 1, 'N'};
    SERIAL_REOPEN reopen;
    // Milliseconds on a steady clock; tests put their own here.
    std::function<int64_t()> clock_ms;

    uint8_t rx_buf[LINK_RX_BUF] = {};
    // Last, so that a write past it leaves the object where a checker sees it.
    uint8_t pkt_buf[LINK_PKT_BUF] = {};
};

// Opens COM<port>: the device serial_device_for_port names, or the one
// given. Purges it and sets 9600 8-N-1 with DTR and RTS up. 0, or -1 with
// link.error set to one line naming the device and the reason.
int open_port(SerialLink& link, int port);
int open_port(SerialLink& link, int port, const std::string& device);
// The same for a device that is already open.
int attach_port(SerialLink& link, int port, std::unique_ptr<SerialDevice> device);
// Purges both directions and closes; harmless when nothing is open.
void close_port(SerialLink& link);
bool port_is_open(const SerialLink& link);

// 0, or -1 when the device refuses the settings (or none is open).
int set_port_params(SerialLink& link, int baud, int data_bits, char parity, int stop_bits);
// Holds the line in the break state, or releases it. 0 or -1.
int set_line_break(SerialLink& link, bool on);

// One read of what the port holds, framed; callback once per completed
// report. A lost device is reported through events.device_lost and closed;
// later polls try to open it again once a second (not an ended replay) and
// report events.device_back when it is there.
void poll_receive(SerialLink& link, const REPORT_CALLBACK& callback);
// Frames one received byte.
void feed_byte(SerialLink& link, uint8_t b, const REPORT_CALLBACK& callback);

// bytes[0] is the command ID, the rest its data. Dropped while sending is
// disabled; otherwise events.tx_activity and write_packet.
void send_packet(SerialLink& link, int count, const uint8_t* bytes);
void send_packet(SerialLink& link, const DORVPKT& cmd);
// DLE, ID and data with every 0x10 doubled (the ID too), DLE, ETX, in one
// write that does not wait for room. -1 when no device is open, the frame
// does not fit LINK_FRAME_BUF or the write fails.
int write_packet(SerialLink& link, int count, const uint8_t* bytes);

// One read after a break: PROBE_SILENT when it returned nothing,
// PROBE_TEXT when "PR" starts within what it returned (text then holds up
// to PROBE_TEXT_MAX bytes from there, NUL-terminated), else PROBE_BINARY.
ProbeResult probe_read(SerialLink& link, char (&text)[PROBE_TEXT_MAX + 1]);

// Tells the receiver's port 0 to use ps (0xBC, DORV in and out), then
// reconfigure_pc_port.
void configure_both_ports(SerialLink& link, const PortSettings& ps);
// Shows the new settings through events.port_status, lets queued output
// leave, and switches the PC port to ps. Sending is disabled meanwhile.
void reconfigure_pc_port(SerialLink& link, const PortSettings& ps);
