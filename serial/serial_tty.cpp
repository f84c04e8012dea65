// tty backend: termios in raw mode, so every byte value passes unchanged.
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

#include "serial_backends.h"

namespace {

// Returns B0 for a rate without a constant here, such as 12345. In termios B0 means hang up, so
// configure must turn it away before it reaches cfsetospeed.
speed_t speed_of(int baud) {
    switch (baud) {
    case 50: return B50;
    case 75: return B75;
    case 110: return B110;
    case 134: return B134;
    case 150: return B150;
    case 200: return B200;
    case 300: return B300;
    case 600: return B600;
    case 1200: return B1200;
    case 1800: return B1800;
    case 2400: return B2400;
    case 4800: return B4800;
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    case 230400: return B230400;
    default: return B0;
    }
}

// Takes the errno value as an argument, so the text and the added hint come from the same failure
// even if a later call changes errno.
std::string open_reason(int err) {
    std::string why = std::strerror(err);
    if (err == EACCES || err == EPERM)
        why += " (add your user to the dialout group, then log in again)";
    else if (err == EBUSY)
        why += " (another program has it open)";
    return why;
}

// Used in error texts: {4800, 7, 2, 'E'} gives "4800 7E2".
std::string settings_text(const SERIAL_SETTINGS& s) {
    return std::to_string(s.baud) + " " + std::to_string(s.data_bits) + s.parity +
           std::to_string(s.stop_bits);
}

// Owns the descriptor. Once read_some sets lost_, nothing clears it: reads return SERIAL_LOST,
// writes fail and poll_fd gives -1, so a lost line needs a new device object.
class TtyDevice final : public SerialDevice {
  public:
    // From here on the destructor closes fd, so the caller must not.
    TtyDevice(const std::string& path, int fd) : fd_(fd) { name_ = path; }

    ~TtyDevice() override {
        int lines = TIOCM_DTR | TIOCM_RTS;
        ioctl(fd_, TIOCMBIC, &lines);
        // The exclusive flag lives on the tty, which outlives this descriptor
        // when the other side of a pty stays open.
        ioctl(fd_, TIOCNXCL);
        close(fd_);
    }

    // The settings are checked first because the table index below depends on data_bits being 5 to
    // 8. The new flags are then built on top of the tty's current ones and read back after
    // setting.
    int configure(const SERIAL_SETTINGS& s) override {
        if (std::string why = serial_check_settings(s); !why.empty()) return fail(why);
        const speed_t speed = speed_of(s.baud);
        if (speed == B0) return fail("unsupported baud rate " + std::to_string(s.baud));

        termios t{};
        if (tcgetattr(fd_, &t) != 0) return fail_errno("cannot read line settings");
        cfmakeraw(&t);
        // cfmakeraw leaves IXOFF, IXANY, INPCK and IUTF8 alone, so they are cleared here by name.
        t.c_iflag &= ~(IXON | IXOFF | IXANY | INPCK | PARMRK | ISTRIP | IUTF8);
        // Must follow cfmakeraw, which clears this flag. Without it a break on the line would be
        // read as a zero byte.
        t.c_iflag |= IGNBRK;
        t.c_cflag &= ~(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS);
        // CLOCAL makes the tty ignore carrier, CREAD turns the receiver on, and HUPCL drops the
        // modem lines at the last close.
        t.c_cflag |= CLOCAL | CREAD | HUPCL;
        static constexpr tcflag_t sizes[] = {CS5, CS6, CS7, CS8};
        // 7 data bits pick sizes[2], which is CS7.
        t.c_cflag |= sizes[s.data_bits - 5];
        if (s.stop_bits == 2) t.c_cflag |= CSTOPB;
        if (s.parity != 'N') t.c_cflag |= PARENB;
        if (s.parity == 'O') t.c_cflag |= PARODD;
        t.c_cc[VMIN] = 0;
        t.c_cc[VTIME] = 0;
        cfsetispeed(&t, speed);
        cfsetospeed(&t, speed);
        if (tcsetattr(fd_, TCSANOW, &t) != 0)
            return fail_errno("cannot set line to " + settings_text(s));

        // tcsetattr succeeds when any part was taken: check the whole. A pty
        // keeps the rate but always reads back 8 bits without parity.
        termios got{};
        const tcflag_t line_bits = is_pty() ? CSTOPB : CSIZE | PARENB | PARODD | CSTOPB;
        if (tcgetattr(fd_, &got) != 0 || cfgetospeed(&got) != speed ||
            (got.c_cflag & line_bits) != (t.c_cflag & line_bits))
            return fail("the device refused " + settings_text(s));
        // drain works out its time limit from settings_, so they are stored only once the tty has
        // confirmed them.
        settings_ = s;
        return 0;
    }

    // Gives the byte count, 0 when nothing is there yet, or SERIAL_LOST. It does not wait for
    // input; callers wait on poll_fd.
    ssize_t read_some(uint8_t* buf, size_t n) override {
        if (lost_) return SERIAL_LOST;
        if (n == 0) return 0;
        const ssize_t r = ::read(fd_, buf, n);
        if (r > 0) return r;
        // Saved before poll can overwrite it. After r == 0 the value is stale, so the tests below
        // look at it only when r is negative.
        int err = errno;
        if (r < 0 && (err == EAGAIN || err == EINTR)) return 0;
        if (r == 0) {
            // With VMIN=0 and VTIME=0 an empty read is "nothing queued";
            // only poll tells it from a hang-up.
            pollfd p{fd_, POLLIN, 0};
            if (poll(&p, 1, 0) <= 0 || (p.revents & (POLLHUP | POLLERR | POLLNVAL)) == 0) return 0;
            // Zero selects the "hung up" text below instead of an errno text.
            err = 0;
        }
        lost_ = true;
        error_ = name_ + ": device lost (" + (err ? std::strerror(err) : "hung up") + ")";
        return SERIAL_LOST;
    }

    // Writes first and looks at the clock only when the driver takes nothing, so a timeout of 0
    // still sends what fits. At the deadline it returns the count so far, which may be less than
    // n; -1 means an error.
    ssize_t write_bytes(const uint8_t* p, size_t n, int timeout_ms) override {
        if (lost_) return fail("device lost");
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(timeout_ms, 0));
        size_t done = 0;
        while (done < n) {
            const ssize_t w = ::write(fd_, p + done, n - done);
            if (w > 0) {
                done += static_cast<size_t>(w);
                continue;
            }
            if (w < 0 && errno == EINTR) continue;
            if (w < 0 && errno != EAGAIN) return fail_errno("write failed");
            const int left = ms_until(deadline);
            if (left == 0) break;
            pollfd pf{fd_, POLLOUT, 0};
            // The result is not needed: the next write shows whether there is room, an error or
            // still nothing.
            poll(&pf, 1, left);
        }
        return static_cast<ssize_t>(done);
    }

    int set_break(bool on) override {
        if (ioctl(fd_, on ? TIOCSBRK : TIOCCBRK) != 0)
            return fail_errno(on ? "cannot start a break" : "cannot end a break");
        return 0;
    }

    int drain() override {
        // tcdrain has no time limit; wait for the driver's queue ourselves,
        // allowing its line time plus a second.
        const double char_ms = 1000.0 * serial_bits_per_char(settings_) / settings_.baud;
        int queued = 0;
        if (ioctl(fd_, TIOCOUTQ, &queued) == 0 && queued > 0) {
            const auto deadline = std::chrono::steady_clock::now() +
                                  std::chrono::milliseconds(1000 + int(queued * char_ms));
            while (ioctl(fd_, TIOCOUTQ, &queued) == 0 && queued > 0) {
                if (ms_until(deadline) == 0) return fail("output did not drain");
                // Sleeps about as long as the queue needs, but at least 1 ms to avoid spinning and
                // at most 10 ms so that the deadline is checked often.
                const int wait = std::clamp(int(queued * char_ms), 1, 10);
                std::this_thread::sleep_for(std::chrono::milliseconds(wait));
            }
        }
        // Reached with the queue empty, or at once if the driver cannot report its queue.
        if (tcdrain(fd_) != 0) return fail_errno("cannot drain output");
        return 0;
    }

    int purge() override {
        if (tcflush(fd_, TCIOFLUSH) != 0) return fail_errno("cannot purge");
        return 0;
    }

    // poll ignores a negative descriptor, so a lost line does not keep waking the caller.
    int poll_fd() const override { return lost_ ? -1 : fd_; }

  private:
    bool is_pty() const {
        struct stat st {};
        // Unix 98 pty slaves use majors 136 to 143.
        return fstat(fd_, &st) == 0 && major(st.st_rdev) >= 136 && major(st.st_rdev) <= 143;
    }
    int fail(const std::string& why) {
        error_ = name_ + ": " + why;
        return -1;
    }
    // Call it straight after the failing system call, since it reads errno.
    int fail_errno(const std::string& what) { return fail(what + ": " + std::strerror(errno)); }

    int fd_;
    bool lost_ = false;
    SERIAL_SETTINGS settings_;
};

} // namespace

// Returns null with error set on failure. Up to the lock each failure closes fd by hand; once dev
// exists, its destructor does that.
std::unique_ptr<SerialDevice> tty_open(const std::string& path, const SERIAL_SETTINGS& s,
                                       std::string& error) {
    // O_NONBLOCK: a modem line without carrier must not hold up open().
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = path + ": " + open_reason(errno);
        return nullptr;
    }
    if (!isatty(fd)) {
        close(fd);
        error = path + ": not a serial device";
        return nullptr;
    }
    // TIOCEXCL keeps other programs out but not root; the lock covers that.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // The text is built before close, which could change errno.
        error =
            path + ": " + (errno == EWOULDBLOCK ? "in use by another program" : open_reason(errno));
        close(fd);
        return nullptr;
    }
    auto dev = std::make_unique<TtyDevice>(path, fd);
    if (ioctl(fd, TIOCEXCL) != 0) {
        error = path + ": cannot open exclusively: " + std::strerror(errno);
        return nullptr;
    }
    if (dev->configure(s) != 0) {
        // Copied out first, because returning destroys dev and its error text.
        error = dev->error();
        return nullptr;
    }
    // A pty has no modem lines; that is no reason to refuse it.
    int lines = TIOCM_DTR | TIOCM_RTS;
    if (ioctl(fd, TIOCMBIS, &lines) != 0 && errno != ENOTTY && errno != EINVAL) {
        error = path + ": cannot raise DTR and RTS: " + std::strerror(errno);
        return nullptr;
    }
    return dev;
}
