#include "fake_serial.h"

#include "t_format.h"
#include "t_parser.h"

namespace {

class FakeSerialDevice : public SerialDevice {
  public:
    FakeSerialDevice(FAKE_SERIAL& line, const std::string& name) : line_(line) { name_ = name; }
    int configure(const SERIAL_SETTINGS& s) override {
        line_.settings = s;
        return 0;
    }
    ssize_t read_some(uint8_t* buf, size_t n) override {
        if (line_.lost) {
            error_ = name_ + ": device lost (unplugged)";
            return SERIAL_LOST;
        }
        size_t k = 0;
        for (; k < n && !line_.rx.empty(); ++k) {
            buf[k] = line_.rx.front();
            line_.rx.pop_front();
        }
        return static_cast<ssize_t>(k);
    }
    ssize_t write_bytes(const uint8_t* p, size_t n, int) override {
        for (size_t i = 0; i < n; ++i) {
            line_.tx.push_back(p[i]);
            dorv_input_proc(line_.framer, p[i]);
            if (line_.framer.status != RX_COMPLETE) continue;
            line_.sent.push_back({line_.now ? line_.now() : 0, line_.framer});
            line_.framer.status = RX_IDLE;
            // A copy: the far end may queue answers, or even clear sent.
            const DORVPKT pkt = line_.sent.back().pkt;
            if (line_.respond) line_.respond(pkt);
        }
        return static_cast<ssize_t>(n);
    }
    int set_break(bool) override { return 0; }
    int drain() override { return 0; }
    int purge() override { return 0; }
    int poll_fd() const override { return -1; }
    int next_event_ms() const override { return line_.rx.empty() ? -1 : 0; }

  private:
    FAKE_SERIAL& line_;
};

} // namespace

std::vector<uint8_t> framed(const DORVPKT& p) {
    std::vector<uint8_t> out;
    send_cmd(p, [&out](uint8_t b) {
        out.push_back(b);
        return int16_t{0};
    });
    return out;
}

void FAKE_SERIAL::receive(const std::vector<uint8_t>& bytes) {
    rx.insert(rx.end(), bytes.begin(), bytes.end());
}

void FAKE_SERIAL::receive(const std::string& text) {
    rx.insert(rx.end(), text.begin(), text.end());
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

int FAKE_SERIAL::sent_count(uint8_t code) const {
    int n = 0;
    for (const FAKE_SENT& s : sent)
        n += s.pkt.code == code;
    return n;
}

std::unique_ptr<SerialDevice> fake_serial_device(FAKE_SERIAL& line, const std::string& name) {
    return std::make_unique<FakeSerialDevice>(line, name);
}

void fake_serial_register(const std::string& prefix, FAKE_SERIAL& line) {
    serial_register_backend(prefix,
                            [prefix, &line](const std::string& rest, const SERIAL_SETTINGS& s,
                                            std::string&) -> std::unique_ptr<SerialDevice> {
                                ++line.opens;
                                line.settings = s;
                                return fake_serial_device(line, prefix + rest);
                            });
}
