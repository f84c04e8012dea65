/*
 * Stands in for a serial port in memory, so that code using SerialDevice can be tested without
 * hardware or waiting. The test and the device share one FAKE_SERIAL: what the test queues with
 * receive comes out of read_some, and what the code writes is logged and framed into packets. Each
 * complete packet goes to the respond callback, if set, which can queue the answer for a later
 * read. The shared line outlives the device, so a test can look at it after closing.
 */
#include "fake_serial.h"

#include <cstdio>
#include <cstring>

#include "t_format.h"
#include "t_parser.h"

namespace {

class FakeSerialDevice final : public SerialDevice {
  public:
    FakeSerialDevice(std::shared_ptr<FAKE_SERIAL> line, const std::string& name)
        : line_(std::move(line)) {
        name_ = name;
    }
    ~FakeSerialDevice() override { line_->closed = true; }

    // A refused baud rate returns before anything is stored, so the line keeps its former settings
    // and the attempt isn't listed in configured.
    int configure(const SERIAL_SETTINGS& s) override {
        if (s.baud == line_->refuse_baud) {
            error_ = name_ + ": the device refused " + std::to_string(s.baud);
            return -1;
        }
        line_->settings = s;
        line_->configured.push_back(s);
        return 0;
    }
    ssize_t read_some(uint8_t* buf, size_t n) override {
        ++line_->reads;
        auto& rx = line_->rx;
        if (rx.empty()) {
            // A loss is reported only once the queue is empty, so data received before it is still
            // delivered.
            if (!line_->lost) return 0;
            error_ = name_ + ": device lost (" + line_->lost_why + ")";
            return SERIAL_LOST;
        }
        std::vector<uint8_t>& c = rx.front();
        // A call never joins two chunks. A chunk of 5 bytes read with n = 3 gives 3, then 2, so
        // tests can choose where reads split.
        const size_t take = c.size() < n ? c.size() : n;
        if (take > 0) std::memcpy(buf, c.data(), take);
        c.erase(c.begin(), c.begin() + static_cast<long>(take));
        if (c.empty()) rx.pop_front();
        return static_cast<ssize_t>(take);
    }
    ssize_t write_bytes(const uint8_t* p, size_t n, int) override {
        FAKE_SERIAL& l = *line_;
        for (size_t i = 0; i < n; ++i) {
            l.written.push_back(p[i]);
            // The framer belongs to the line, so a packet split over several writes is still put
            // together.
            dorv_input_proc(l.framer, p[i]);
            if (l.framer.status != RX_COMPLETE) continue;
            l.sent.push_back({l.now ? l.now() : 0, l.framer});
            // Reset before respond runs, so a write made from inside the callback starts on a
            // fresh packet.
            l.framer.status = RX_IDLE;
            // A copy: the far end may queue answers, or even clear sent.
            const DORVPKT pkt = l.sent.back().pkt;
            if (l.respond) l.respond(pkt);
        }
        return static_cast<ssize_t>(n);
    }
    int set_break(bool on) override {
        line_->breaks.push_back(on);
        return 0;
    }
    int drain() override {
        ++line_->drains;
        return 0;
    }
    int purge() override {
        ++line_->purges;
        return 0;
    }
    int poll_fd() const override { return -1; }
    // With no descriptor to poll, queued data is announced here: 0 means at once, -1 nothing due.
    int next_event_ms() const override { return line_->rx.empty() ? -1 : 0; }

  private:
    std::shared_ptr<FAKE_SERIAL> line_;
};

} // namespace

// Code 0x35 with data 1 and 2 gives "35 01 02".
std::string packet_hex(const DORVPKT& p) {
    std::string s;
    char b[4];
    std::snprintf(b, sizeof b, "%02X", p.code);
    s = b;
    for (int i = 0; i < p.len; ++i) {
        std::snprintf(b, sizeof b, " %02X", p.buf[i]);
        s += b;
    }
    return s;
}

std::vector<uint8_t> framed(const DORVPKT& p) {
    std::vector<uint8_t> out;
    send_cmd(p, [&out](uint8_t b) {
        out.push_back(b);
        return int16_t{0};
    });
    return out;
}

void FAKE_SERIAL::receive(const std::vector<uint8_t>& chunk) {
    rx.push_back(chunk);
}

void FAKE_SERIAL::receive(const std::string& text) {
    rx.emplace_back(text.begin(), text.end());
}

void FAKE_SERIAL::receive(const DORVPKT& report) {
    receive(framed(report));
}

std::vector<DORVPKT> FAKE_SERIAL::packets() const {
    std::vector<DORVPKT> out;
    for (const FAKE_SENT& s : sent)
        out.push_back(s.pkt);
    return out;
}

// Compares the code byte alone, so packets that differ only in a subcode are counted together.
int FAKE_SERIAL::sent_count(uint8_t code) const {
    int n = 0;
    for (const FAKE_SENT& s : sent)
        n += s.pkt.code == code;
    return n;
}

std::unique_ptr<SerialDevice> fake_serial_device(std::shared_ptr<FAKE_SERIAL> line,
                                                 const std::string& name) {
    return std::make_unique<FakeSerialDevice>(std::move(line), name);
}

void fake_serial_register(const std::string& prefix, std::shared_ptr<FAKE_SERIAL> line) {
    // The lambda keeps its own reference to the line, and each open makes a new device on it. An
    // unplugged line fails before opens is raised, so that counts successful opens only.
    serial_register_backend(prefix,
                            [prefix, line](const std::string& rest, const SERIAL_SETTINGS& s,
                                           std::string& error) -> std::unique_ptr<SerialDevice> {
                                if (line->unplugged) {
                                    error = "No such file or directory";
                                    return nullptr;
                                }
                                ++line->opens;
                                line->settings = s;
                                return fake_serial_device(line, prefix + rest);
                            });
}
