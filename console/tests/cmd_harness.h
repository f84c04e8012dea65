// Test bench for the keystroke commands: the in-memory screen, scripted keys
// and a port device that keeps every byte sent and delivers queued reports.
#pragma once

#include <cstdlib>
#include <ctime>
#include <deque>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "dorv_cmd.h"
#include "dorv_serial.h"
#include "dorv_utl.h"
#include "dorvchat.h"
#include "t_format.h"
#include "t_parser.h"

namespace cmd_harness {

// Both byte stores are globals because the device is made by the backend's factory, so a test has
// no handle on it. CaptureDevice appends here, and the bytes stay until SetUp or press clears
// them.
inline std::vector<uint8_t> sent_bytes;
inline std::deque<uint8_t> incoming;

class CaptureDevice : public SerialDevice {
  public:
    CaptureDevice() { name_ = "capture"; }
    int configure(const SERIAL_SETTINGS&) override { return 0; }
    // Hands over at most n queued bytes and returns 0, not an error, when the queue is empty.
    ssize_t read_some(uint8_t* buf, size_t n) override {
        size_t k = 0;
        while (k < n && !incoming.empty()) {
            buf[k++] = incoming.front();
            incoming.pop_front();
        }
        return static_cast<ssize_t>(k);
    }
    ssize_t write_bytes(const uint8_t* p, size_t n, int) override {
        sent_bytes.insert(sent_bytes.end(), p, p + n);
        return static_cast<ssize_t>(n);
    }
    int set_break(bool) override { return 0; }
    int drain() override { return 0; }
    int purge() override { return 0; }
    int poll_fd() const override { return -1; }
    // There is no descriptor to poll, so waiting input is announced here: 0 while bytes are
    // queued, -1 when there are none.
    int next_event_ms() const override { return incoming.empty() ? -1 : 0; }
};

// The packets framed from everything sent so far.
inline std::vector<DORVPKT> sent_packets() {
    std::vector<DORVPKT> out;
    DORVPKT p{};
    // The bytes are parsed from the start on each call and left in place, so a second call gives
    // the same packets again. A packet cut off at the end is left out, as it does not reach
    // RX_COMPLETE.
    for (uint8_t b : sent_bytes) {
        dorv_input_proc(p, b);
        if (p.status == RX_COMPLETE) {
            out.push_back(p);
            p = DORVPKT{};
        }
    }
    return out;
}

// Queues a report as the receiver would send it.
inline void queue_report(const DORVPKT& r) {
    // send_cmd does the framing and the lambda takes the place of the port's byte writer, so the
    // program has to parse the report from raw bytes.
    send_cmd(r, [](uint8_t b) {
        incoming.push_back(b);
        return int16_t{0};
    });
}

inline bool same_packet(const DORVPKT& a, const DORVPKT& b) {
    if (a.code != b.code || a.len != b.len) return false;
    for (int i = 0; i < a.len; ++i)
        if (a.buf[i] != b.buf[i]) return false;
    return true;
}

inline bool screen_has(const std::string& s) {
    return con_screen_text().find(s) != std::string::npos;
}

// Screen line (1-based) that holds s, or 0.
inline int line_of(const std::string& s, int from = 1) {
    for (int y = from; y <= 25; ++y)
        if (con_line(y).find(s) != std::string::npos) return y;
    return 0;
}

class CmdBench : public ::testing::Test {
  protected:
    void SetUp() override {
        // SetUp runs before each test but the backend registration outlasts them, so the static
        // flag keeps it to one per process.
        static bool registered = false;
        if (!registered) {
            serial_register_backend("capture",
                                    [](const std::string&, const SERIAL_SETTINGS&,
                                       std::string&) -> std::unique_ptr<SerialDevice> {
                                        return std::make_unique<CaptureDevice>();
                                    });
            registered = true;
        }
        // Names the backend for port 1, so it has to be set before initsio opens that port.
        setenv("DORV_COM1", "capture", 1);
        setenv("TZ", "UTC", 1);
        tzset();
        con_start_memory(25);
        chat_init_state();
        chat_platform.wait = [](int, bool) {};
        chat_platform.sleep_ms = [](int) {};
        chat.pdef = PORT_DEF{1, 7, 3, 0, 8};
        initsio(chat.pdef);
        // Emptied after initsio, so bytes written while the port opens are not taken for a
        // command's.
        sent_bytes.clear();
        incoming.clear();
        set_key_reader(read_rpts_wait_for_kbhit);
        set_pc_clock(nullptr);
        initialize_screen();
        set_cmd_esc(0);
    }
    void TearDown() override {
        closeserial();
        set_key_reader(nullptr);
    }

    // One key through do_command, its dialogue answered by keys.
    static std::vector<DORVPKT> press(int key, const std::string& keys = "") {
        sent_bytes.clear();
        con_script_keys(keys);
        do_command(key);
        return sent_packets();
    }
};

} // namespace cmd_harness
