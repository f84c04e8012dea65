// The link against the simulated receiver through the device layer: the
// break, the probe in each of its outcomes, and moving both ends to a new
// rate.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

#include "link_test_util.h"
#include "pty_pair.h"
#include "sim_register.h"

namespace {

using clock_type = std::chrono::steady_clock;

// Passes a device through, keeping what arrives in a queue of its own until
// the link reads it, so that a test can wait until the bytes it needs are
// there without taking them from the link.
class TapDevice final : public SerialDevice {
  public:
    explicit TapDevice(std::unique_ptr<SerialDevice> inner) : inner_(std::move(inner)) {
        name_ = inner_->name();
    }
    Bytes queued;
    SERIAL_SETTINGS line; // as last set

    // Moves what the device has into the queue.
    void pump() {
        uint8_t buf[4096];
        ssize_t n;
        while ((n = inner_->read_some(buf, sizeof buf)) > 0)
            queued.insert(queued.end(), buf, buf + n);
    }
    // Waits until pred(queued) holds or max_ms pass; whether it held.
    template <class PRED> bool wait_for(PRED pred, int max_ms) {
        const auto deadline = clock_type::now() + std::chrono::milliseconds(max_ms);
        for (;;) {
            pump();
            if (pred(queued)) return true;
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock_type::now());
            if (left.count() <= 0) return false;
            wait_for_device(*inner_, static_cast<int>(left.count()));
        }
    }

    int configure(const SERIAL_SETTINGS& s) override {
        line = s;
        return inner_->configure(s);
    }
    ssize_t read_some(uint8_t* buf, size_t n) override {
        pump();
        const size_t take = std::min(n, queued.size());
        std::copy(queued.begin(), queued.begin() + static_cast<long>(take), buf);
        queued.erase(queued.begin(), queued.begin() + static_cast<long>(take));
        return static_cast<ssize_t>(take);
    }
    ssize_t write_bytes(const uint8_t* p, size_t n, int timeout_ms) override {
        return inner_->write_bytes(p, n, timeout_ms);
    }
    int set_break(bool on) override { return inner_->set_break(on); }
    int drain() override { return inner_->drain(); }
    int purge() override {
        queued.clear();
        return inner_->purge();
    }
    int poll_fd() const override { return inner_->poll_fd(); }
    int next_event_ms() const override { return inner_->next_event_ms(); }

  private:
    std::unique_ptr<SerialDevice> inner_;
};

class SimLink : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { dorv_sim_register(); }

    // COM1 on the simulated receiver with the given options.
    TapDevice& open(const std::string& options) {
        std::string error;
        auto sim = serial_open("sim:seed=3,start=2300:345000" + options,
                               SERIAL_SETTINGS{9600, 8, 1, 'N'}, error);
        EXPECT_TRUE(sim) << error;
        auto tap = std::make_unique<TapDevice>(std::move(sim));
        TapDevice& t = *tap;
        EXPECT_EQ(attach_port(link, 1, std::move(tap)), 0);
        link.sending_enabled = true;
        return t;
    }
    void send_break() {
        ASSERT_EQ(set_line_break(link, true), 0);
        ASSERT_EQ(set_line_break(link, false), 0);
    }
    // Polls, as the poll tick does, until want is among the reports or
    // max_ms pass.
    bool poll_until(const std::function<bool(const Pkt&)>& want, int max_ms) {
        const auto deadline = clock_type::now() + std::chrono::milliseconds(max_ms);
        bool seen = false;
        while (!seen && clock_type::now() < deadline) {
            poll_receive(link, [&](const LINK_PACKET& p) {
                if (want({p.id, Bytes(p.data, p.data + p.length)})) seen = true;
            });
            wait_for_device(*link.device, 100);
        }
        return seen;
    }

    SerialLink link;
};

bool has_reply(const Bytes& b) {
    const auto pr = std::search(b.begin(), b.end(), std::begin("PR"), std::end("PR") - 1);
    return pr != b.end() && std::find(pr, b.end(), '\n') != b.end();
}

TEST_F(SimLink, TheBreakReplyGivesTheReceiversPortSettings) {
    struct CASE {
        const char* options;
        PortSettings expected;
    };
    const CASE cases[] = {{"", {1, 7, 3, 0, 0}}, {",parity=odd", {1, 7, 3, 1, 0}}};
    for (const CASE& c : cases) {
        TapDevice& tap = open(c.options);
        send_break();
        ASSERT_TRUE(tap.wait_for(has_reply, 3000)) << c.options;
        char text[PROBE_TEXT_MAX + 1];
        ASSERT_EQ(probe_read(link, text), PROBE_TEXT) << c.options;
        PortSettings ps;
        EXPECT_EQ(parse_probe_reply(text, ps), 0) << text;
        EXPECT_EQ(ps, c.expected) << text;
        close_port(link);
    }
}

TEST_F(SimLink, AnOldReceiverSendsOnlyBinary) {
    TapDevice& tap = open(",firmware=old");
    send_break();
    // Its first reports come at once; a reply would have followed them.
    ASSERT_TRUE(tap.wait_for([](const Bytes& b) { return b.size() >= 40; }, 3000));
    char text[PROBE_TEXT_MAX + 1];
    EXPECT_EQ(probe_read(link, text), PROBE_BINARY);
    EXPECT_STREQ(text, "");
}

TEST_F(SimLink, NoReceiverIsSilent) {
    PTY_PAIR pty; // nobody writes to the other end
    ASSERT_EQ(open_port(link, 1, pty.path), 0) << link.error;
    send_break();
    char text[PROBE_TEXT_MAX + 1];
    EXPECT_EQ(probe_read(link, text), PROBE_SILENT);
}

TEST_F(SimLink, BothPortsMoveTo19200AndReportsFlowAgain) {
    TapDevice& tap = open("");
    std::string status;
    link.events.port_status = [&status](const std::string& t) { status = t; };
    const PortSettings fast{1, 8, 3, 0, 0};
    configure_both_ports(link, fast);
    EXPECT_EQ(status, "COM1 19200, 8-None-1");

    // The PC end moved; that reports are readable there shows the receiver
    // did too, since bytes are garbled while the two ends differ.
    EXPECT_EQ(tap.line.baud, 19200);
    EXPECT_TRUE(poll_until([](const Pkt& p) { return p.id == 0x4A && p.data.size() == 20; }, 3000))
        << "no position report at 19200";
}

} // namespace
