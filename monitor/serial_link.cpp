/*
 * Moves bytes between a SerialDevice and the program, and closes and retries a device that goes
 * away. poll_receive drives the receiving side: it reopens if needed, reads once and passes each
 * byte to feed_byte, whose state lives in SerialLink so that a packet may span several reads.
 * Commands go out through send_packet, which obeys sending_enabled, to write_packet, which does
 * not check it. probe_read takes bytes from the same device and buffer but bypasses the framing.
 */
#include "serial_link.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

#include "dorvincl.h"
#include "t_format.h"

namespace {

void reset_framing(SerialLink& link) {
    link.read_pos = 0;
    link.packet_len = 0;
    link.bytes_left = 0;
    link.completed_len = 0;
    link.dle_seen = 0;
    link.packet_id = 0;
    link.in_packet = false;
}

int64_t now_ms(const SerialLink& link) {
    if (link.clock_ms) return link.clock_ms();
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Reported once: the device is closed, so nothing reads it until it is
// opened again.
void report_lost(SerialLink& link) {
    // Name and error are read before reset() destroys the device; device_lost gets the name
    // separately, hence the cut prefix.
    std::string reason = link.device->error();
    const std::string prefix = link.device->name() + ": ";
    if (reason.compare(0, prefix.size(), prefix) == 0) reason.erase(0, prefix.size());
    if (reason.empty()) reason = "device lost";
    link.device.reset();
    link.lost = true;
    serial_reopen_start(link.reopen, link.device_name, link.line, now_ms(link));
    if (link.events.device_lost) link.events.device_lost(link.device_name, reason);
}

// A packet cut by the loss is not finished with bytes from after it.
void try_reopen(SerialLink& link) {
    if (!link.reopen.waiting) return;
    std::unique_ptr<SerialDevice> dev = serial_reopen_try(link.reopen, now_ms(link));
    if (!dev) return;
    reset_framing(link);
    link.device = std::move(dev);
    link.lost = false;
    if (link.events.device_back) link.events.device_back(link.device_name);
}

} // namespace

int open_port(SerialLink& link, int port) {
    return open_port(link, port, serial_device_for_port(port));
}

int open_port(SerialLink& link, int port, const std::string& device) {
    close_port(link);
    link.error.clear();
    // The order here is baud, data bits, stop bits, parity; set_port_params takes parity before
    // stop bits.
    const SERIAL_SETTINGS line{9600, 8, 1, 'N'};
    std::string error;
    std::unique_ptr<SerialDevice> dev = serial_open(device, line, error);
    if (!dev) {
        link.error = error;
        return -1;
    }
    attach_port(link, port, std::move(dev));
    // Replaces the name attach_port took from the device with the one asked for, which report_lost
    // passes to the reopen.
    link.device_name = device;
    return 0;
}

int attach_port(SerialLink& link, int port, std::unique_ptr<SerialDevice> device) {
    close_port(link);
    serial_reopen_stop(link.reopen);
    if (!device) {
        link.error = "no serial device";
        return -1;
    }
    reset_framing(link);
    link.port = port;
    link.device_name = device->name();
    link.lost = false;
    link.device = std::move(device);
    link.device->purge();
    set_port_params(link, 9600, 8, 'N', 1);
    return 0;
}

void close_port(SerialLink& link) {
    // Comes before the device check: a lost link has no device but may still be waiting to reopen,
    // and closing must end that too.
    serial_reopen_stop(link.reopen);
    if (!link.device) return;
    link.device->purge();
    link.device.reset();
}

bool port_is_open(const SerialLink& link) {
    return link.device != nullptr;
}

int set_port_params(SerialLink& link, int baud, int data_bits, char parity, int stop_bits) {
    if (!link.device) return -1;
    SERIAL_SETTINGS line;
    line.baud = baud;
    line.data_bits = data_bits;
    line.parity = parity;
    line.stop_bits = stop_bits;
    if (link.device->configure(line) != 0) return -1;
    // Kept only once the device has accepted it, since a reopen starts from these settings.
    link.line = line;
    return 0;
}

int set_line_break(SerialLink& link, bool on) {
    if (!link.device) return -1;
    return link.device->set_break(on) == 0 ? 0 : -1;
}

void poll_receive(SerialLink& link, const REPORT_CALLBACK& callback) {
    if (!link.device) try_reopen(link);
    if (!link.device) return;
    const ssize_t n = link.device->read_some(link.rx_buf, LINK_RX_BUF);
    if (n == SERIAL_LOST) {
        report_lost(link);
        return;
    }
    if (n <= 0) return;
    link.read_pos = 0;
    link.bytes_left = static_cast<uint32_t>(n);
    while (link.bytes_left > 0) {
        // Counted down before framing: if the callback attaches another device, reset_framing sets
        // bytes_left to 0 and the loop ends, where a later decrement would wrap the unsigned
        // count.
        --link.bytes_left;
        feed_byte(link, link.rx_buf[link.read_pos++], callback);
    }
    link.read_pos = 0;
}

// dle_seen says whether the byte before was an unpaired DLE. The bytes DLE 41 01 DLE DLE 02 DLE
// ETX give ID 41 with the data 01, DLE, 02.
void feed_byte(SerialLink& link, uint8_t b, const REPORT_CALLBACK& callback) {
    // Runs before any store, so the index stays in range. The 512th data byte still fits, but the
    // byte after it, even the closing DLE, drops the packet; at most 511 are delivered.
    if (link.packet_len >= LINK_PKT_BUF) {
        link.packet_len = 0;
        link.packet_id = 0;
        link.dle_seen = 0;
        link.in_packet = false;
    }
    if (!link.dle_seen) {
        if (b == DLE)
            link.dle_seen = 1;
        else if (link.in_packet)
            link.pkt_buf[link.packet_len++] = b;
        return;
    }
    link.dle_seen = 0;
    switch (b) {
    case DLE: // a doubled DLE is one data byte
        if (link.in_packet) link.pkt_buf[link.packet_len++] = DLE;
        break;
    case ETX:
        if (!link.in_packet) break; // DLE ETX with no packet open
        // The callback's data points into pkt_buf, which the next packet overwrites, so whoever
        // needs it longer must copy it.
        link.completed_len = static_cast<uint32_t>(link.packet_len);
        link.packet_len = 0;
        link.in_packet = false;
        if (callback)
            callback(LINK_PACKET{static_cast<uint8_t>(link.packet_id), link.pkt_buf,
                                 link.completed_len});
        break;
    default: // DLE + any other byte starts a packet, dropping one half collected
        link.packet_id = b;
        link.packet_len = 0;
        link.in_packet = true;
        break;
    }
}

void send_packet(SerialLink& link, int count, const uint8_t* bytes) {
    if (!link.sending_enabled) return;
    if (link.events.tx_activity) link.events.tx_activity();
    write_packet(link, count, bytes);
}

void send_packet(SerialLink& link, const DORVPKT& cmd) {
    uint8_t bytes[1 + DORV_MAX_DATA];
    // A negative len would turn into a huge size_t in memcpy, and one too large would overrun
    // bytes.
    const int len = std::clamp<int>(cmd.len, 0, DORV_MAX_DATA);
    bytes[0] = cmd.code;
    std::memcpy(bytes + 1, cmd.buf, static_cast<size_t>(len));
    send_packet(link, len + 1, bytes);
}

int write_packet(SerialLink& link, int count, const uint8_t* bytes) {
    if (!link.device || count < 1) return -1;
    uint8_t frame[LINK_FRAME_BUF];
    size_t n = 0;
    frame[n++] = DLE;
    // The ID at index 0 is doubled like data. With four free bytes asked for each time, 508 bytes
    // without a DLE fit, or 254 that are all DLE. Giving up here sends nothing, as the write
    // follows the loop.
    for (int i = 0; i < count; ++i) {
        // Room for this byte, its stuffing DLE and the closing DLE ETX.
        if (n + 4 > sizeof frame) return -1;
        if (bytes[i] == DLE) frame[n++] = DLE;
        frame[n++] = bytes[i];
    }
    frame[n++] = DLE;
    frame[n++] = ETX;
    // The line takes the frame in the background; waiting here would stall
    // the poll tick.
    return link.device->write_bytes(frame, n, 0) == static_cast<ssize_t>(n) ? 0 : -1;
}

ProbeResult probe_read(SerialLink& link, char (&text)[PROBE_TEXT_MAX + 1]) {
    text[0] = '\0';
    if (!link.device) return PROBE_SILENT;
    const ssize_t n = link.device->read_some(link.rx_buf, LINK_RX_BUF);
    if (n == SERIAL_LOST) {
        report_lost(link);
        return PROBE_SILENT;
    }
    if (n <= 0) return PROBE_SILENT;
    const uint8_t* end = link.rx_buf + n;
    // Stops one short because the test reads p[1], so a single received byte counts as
    // PROBE_BINARY. A "PR" split over two reads is not found.
    for (const uint8_t* p = link.rx_buf; p + 1 < end; ++p) {
        if (p[0] != 'P' || p[1] != 'R') continue;
        const size_t take = std::min<size_t>(PROBE_TEXT_MAX, static_cast<size_t>(end - p));
        std::memcpy(text, p, take);
        text[take] = '\0';
        link.read_pos = 0;
        return PROBE_TEXT;
    }
    return PROBE_BINARY;
}

void configure_both_ports(SerialLink& link, const PortSettings& ps) {
    if (link.events.break_timer_off) link.events.break_timer_off();
    DORVPKT cmd{};
    cmd_0xBCs(cmd, 0, ps.baud, ps.baud, ps.data_bits, ps.parity, ps.stop_bits, 0,
              DORV_PORT_PROTOCOL_DORV, DORV_PORT_PROTOCOL_DORV, 0);
    send_packet(link, cmd);
    reconfigure_pc_port(link, ps);
}

void reconfigure_pc_port(SerialLink& link, const PortSettings& ps) {
    if (link.events.break_timer_off) link.events.break_timer_off();
    if (link.events.port_status) link.events.port_status(port_status_text(link.port, ps));
    // From here to the end send_packet drops what it is given, so no command leaves while the line
    // settings change.
    link.sending_enabled = false;
    if (link.device) {
        // The receiver must have the whole 0xBC before the PC end changes.
        link.device->drain();
        std::this_thread::sleep_for(std::chrono::milliseconds(LINK_SETTLE_MS));
        SERIAL_SETTINGS line;
        // When port_line returns false, the port keeps the settings it had.
        if (port_line(ps, line))
            set_port_params(link, line.baud, line.data_bits, line.parity, line.stop_bits);
    }
    // Turned on whatever it was before, even with no device open.
    link.sending_enabled = true;
}
