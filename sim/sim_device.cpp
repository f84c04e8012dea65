// The simulated receiver behind the serial device interface, on the host's
// monotonic clock: bytes become readable no faster than the line carries
// them, and a timerfd wakes poll() when they are due.
#include "sim_register.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <sys/timerfd.h>
#include <unistd.h>

#include "sim_wire.h"

namespace {

using clock_type = std::chrono::steady_clock;

// One wake-up per byte at 9600 baud would cost more than it is worth; a few
// milliseconds gather bytes well inside the display's latency budget.
constexpr int64_t BATCH_NS = 4000000;

SIM_LINE line_of(const SERIAL_SETTINGS& s) {
    return SIM_LINE{s.baud, s.data_bits, s.parity, s.stop_bits};
}

// Each call that touches the wire passes now(), nanoseconds since t0_, and then calls arm(),
// because the call may have moved the time at which the next byte is due. The descriptor belongs
// to this object and is closed with it.
class SimDevice final : public SerialDevice {
  public:
    SimDevice(int tfd, const SERIAL_SETTINGS& s) : tfd_(tfd), t0_(clock_type::now()) {
        name_ = "sim";
        w_.pc = line_of(s);
    }
    ~SimDevice() override { close(tfd_); }
    SIM_WIRE& wire() { return w_; }

    int configure(const SERIAL_SETTINGS& s) override {
        // Checked before the wire is touched, so refused settings leave the old line in force.
        if (std::string why = serial_check_settings(s); !why.empty()) {
            error_ = name_ + ": " + why;
            return -1;
        }
        sim_wire_set_pc(w_, line_of(s), now());
        arm();
        return 0;
    }
    ssize_t read_some(uint8_t* buf, size_t n) override {
        uint64_t expirations;
        // Reading clears the expiration count that makes the descriptor readable. The timer is
        // non-blocking, so the loop ends with an error return once nothing is pending.
        while (read(tfd_, &expirations, sizeof expirations) > 0) {
        }
        const size_t got = sim_wire_read(w_, buf, n, now());
        arm();
        return static_cast<ssize_t>(got);
    }
    ssize_t write_bytes(const uint8_t* p, size_t n, int) override {
        sim_wire_write(w_, p, n, now());
        arm();
        return static_cast<ssize_t>(n);
    }
    int set_break(bool on) override {
        sim_wire_break(w_, on, now());
        arm();
        return 0;
    }
    int drain() override { return 0; } // the receiver takes bytes as they are written
    int purge() override {
        sim_wire_purge(w_, now());
        arm();
        return 0;
    }
    int poll_fd() const override { return tfd_; }
    int next_event_ms() const override {
        // Rounded up to whole milliseconds so that a wait does not end before the bytes are due: 1
        // ns left gives 1 ms, while a due time already past gives 0.
        const int64_t left = due_ns() - now();
        return left <= 0 ? 0 : static_cast<int>((left + 999999) / 1000000);
    }

    void arm() {
        // Absolute monotonic time of the next batch of bytes.
        const int64_t at =
            std::chrono::duration_cast<std::chrono::nanoseconds>(t0_.time_since_epoch()).count() +
            due_ns();
        // it_interval stays zero, so the timer fires once and has to be armed again.
        itimerspec its{};
        its.it_value.tv_sec = at / 1000000000;
        its.it_value.tv_nsec = at % 1000000000;
        // An all-zero it_value would disarm the timer instead of firing at once.
        if (its.it_value.tv_sec == 0 && its.it_value.tv_nsec == 0) its.it_value.tv_nsec = 1;
        timerfd_settime(tfd_, TFD_TIMER_ABSTIME, &its, nullptr);
    }

  private:
    int64_t now() const {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(clock_type::now() - t0_)
            .count();
    }
    int64_t due_ns() const {
        const int64_t due = sim_wire_next_due_ns(w_);
        // Rounds up to the next multiple of BATCH_NS: 5000000 becomes 8000000, and 4000000 stays.
        return (due + BATCH_NS - 1) / BATCH_NS * BATCH_NS;
    }

    int tfd_;
    clock_type::time_point t0_;
    SIM_WIRE w_;
};

} // namespace

std::unique_ptr<SerialDevice> sim_device_open(const std::string& rest, const SERIAL_SETTINGS& s,
                                              std::string& error) {
    // The environment is parsed first and the device string second, both into the same options.
    SIM_OPTIONS opt;
    if (const char* env = std::getenv(SIM_OPTIONS_ENV); env != nullptr && *env != '\0') {
        if (!sim_parse_options(env, opt, error)) {
            error = std::string("sim: ") + SIM_OPTIONS_ENV + ": " + error;
            return nullptr;
        }
    }
    if (!rest.empty()) {
        if (rest[0] != ':') {
            error = "sim" + rest + ": unknown device (use sim or sim:OPTIONS)";
            return nullptr;
        }
        if (!sim_parse_options(rest.substr(1), opt, error)) {
            error = "sim" + rest + ": " + error;
            return nullptr;
        }
    }
    if (std::string why = serial_check_settings(s); !why.empty()) {
        error = "sim: " + why;
        return nullptr;
    }
    // arm() sets absolute times taken from steady_clock, which on Linux reads this same clock.
    const int tfd = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    if (tfd < 0) {
        error = std::string("sim: timer: ") + std::strerror(errno);
        return nullptr;
    }
    // The device owns the descriptor from here on, so the failure return below closes it.
    auto dev = std::make_unique<SimDevice>(tfd, s);
    const double start = sim_start_time(opt);
    // Kept across sim_wire_init and put back after it, so the line ends up with the caller's
    // settings. The timer is armed only once the wire is complete.
    const SIM_LINE pc = dev->wire().pc;
    if (!sim_wire_init(dev->wire(), opt, start, error)) {
        error = "sim: " + error;
        return nullptr;
    }
    dev->wire().pc = pc;
    dev->arm();
    return dev;
}

void dorv_sim_register() {
    serial_register_backend("sim", sim_device_open);
}
