// replay backend: a recorded stream delivered as if received, paced at the
// line rate of the current settings. Written bytes are discarded.
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "serial_backends.h"

namespace {

using clock_type = std::chrono::steady_clock;

// A wake-up per byte at 9600 baud would cost more than the stream is worth;
// a few milliseconds batch bytes well inside the display's latency budget.
constexpr double batch_ms = 4.0;

class ReplayDevice final : public SerialDevice {
  public:
    ReplayDevice(const std::string& name, int fd, const SERIAL_SETTINGS& s, bool fast, double speed)
        : fd_(fd), fast_(fast), speed_(speed), buf_(65536) {
        name_ = name;
        settings_ = s;
        anchor();
    }
    ~ReplayDevice() override { close(fd_); }

    int configure(const SERIAL_SETTINGS& s) override {
        if (std::string why = serial_check_settings(s); !why.empty()) {
            error_ = name_ + ": " + why;
            return -1;
        }
        settings_ = s;
        anchor();
        return 0;
    }

    ssize_t read_some(uint8_t* out, size_t n) override {
        if (ended_) return SERIAL_LOST;
        if (pos_ == len_ && !fill()) return SERIAL_LOST;
        if (pos_ == len_) {
            ended_ = true;
            error_ = name_ + ": end of the recording";
            return SERIAL_LOST;
        }
        size_t take = len_ - pos_;
        if (take > n) take = n;
        if (!fast_) {
            const uint64_t due = due_now() - delivered_;
            if (take > due) take = static_cast<size_t>(due);
        }
        std::memcpy(out, buf_.data() + pos_, take);
        pos_ += take;
        delivered_ += take;
        return static_cast<ssize_t>(take);
    }

    ssize_t write_bytes(const uint8_t*, size_t n, int) override { return static_cast<ssize_t>(n); }
    int set_break(bool) override { return 0; }
    int drain() override { return 0; }

    int purge() override {
        // Bytes already due count as received: purging drops them.
        if (fast_ || ended_) return 0;
        uint64_t skip = due_now() - delivered_;
        while (skip > 0) {
            if (pos_ == len_ && (!fill() || pos_ == len_)) break;
            size_t take = len_ - pos_;
            if (take > skip) take = static_cast<size_t>(skip);
            pos_ += take;
            delivered_ += take;
            skip -= take;
        }
        return 0;
    }

    int poll_fd() const override { return -1; }

    int next_event_ms() const override {
        if (ended_) return -1;
        if (fast_ || pos_ == len_) return 0; // more to give, or the end to report
        const double rate = bytes_per_ms();
        const double next = static_cast<double>(delivered_ - base_ + 1) / rate;
        const double now = elapsed_ms();
        if (next <= now) return 0;
        return static_cast<int>(std::ceil(std::max(next - now, batch_ms)));
    }

  private:
    double bytes_per_ms() const {
        return speed_ * settings_.baud / serial_bits_per_char(settings_) / 1000.0;
    }
    double elapsed_ms() const {
        return std::chrono::duration<double, std::milli>(clock_type::now() - t0_).count();
    }
    uint64_t due_now() const {
        // A huge speed factor makes everything due; the cast must not overflow.
        const double more = elapsed_ms() * bytes_per_ms();
        if (!(more < 9.0e18)) return UINT64_MAX;
        const uint64_t due = base_ + static_cast<uint64_t>(more);
        return due > delivered_ ? due : delivered_;
    }
    // A change of rate starts a new time line from what was delivered.
    void anchor() {
        t0_ = clock_type::now();
        base_ = delivered_;
    }
    // Refills the buffer; false (and the loss set) on a read error.
    bool fill() {
        pos_ = len_ = 0;
        for (;;) {
            const ssize_t r = ::read(fd_, buf_.data(), buf_.size());
            if (r >= 0) {
                len_ = static_cast<size_t>(r);
                return true;
            }
            if (errno == EINTR) continue;
            ended_ = true;
            error_ = name_ + ": device lost (" + std::strerror(errno) + ")";
            return false;
        }
    }

    int fd_;
    bool fast_;
    double speed_;
    SERIAL_SETTINGS settings_;
    std::vector<uint8_t> buf_;
    size_t pos_ = 0, len_ = 0;
    bool ended_ = false;
    clock_type::time_point t0_;
    uint64_t base_ = 0, delivered_ = 0;
};

} // namespace

std::unique_ptr<SerialDevice> replay_open(const std::string& name, const std::string& rest,
                                          const SERIAL_SETTINGS& s, std::string& error) {
    // Options are peeled off the end, so a file name may itself hold commas.
    std::string file = rest;
    bool fast = false;
    double speed = 1.0;
    struct stat st {};
    if (stat(file.c_str(), &st) != 0) {
        for (size_t comma; (comma = file.rfind(',')) != std::string::npos;) {
            const std::string opt = file.substr(comma + 1);
            if (opt == "fast") {
                fast = true;
            } else if (opt.compare(0, 6, "speed=") == 0) {
                char* end = nullptr;
                speed = std::strtod(opt.c_str() + 6, &end);
                if (end == opt.c_str() + 6 || *end != '\0' || !(speed > 0) ||
                    !std::isfinite(speed)) {
                    error = name + ": replay option " + opt + " wants a number above 0";
                    return nullptr;
                }
            } else {
                break;
            }
            file.erase(comma);
        }
    }
    if (file.empty()) {
        error = name + ": expected replay:FILE[,fast|,speed=F]";
        return nullptr;
    }
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = name + ": " + std::strerror(errno);
        return nullptr;
    }
    if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        error = name + ": " + std::strerror(S_ISDIR(st.st_mode) ? EISDIR : errno);
        close(fd);
        return nullptr;
    }
    return std::make_unique<ReplayDevice>(name, fd, s, fast, speed);
}
