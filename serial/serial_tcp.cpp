// tcp backend: a raw TCP serial server. The server owns the real line, so
// line settings and break are accepted and change nothing.
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "serial_backends.h"

namespace {

constexpr int connect_timeout_ms = 5000;

class TcpDevice final : public SerialDevice {
  public:
    TcpDevice(const std::string& name, int fd) : fd_(fd) { name_ = name; }
    ~TcpDevice() override { close(fd_); }

    int configure(const SERIAL_SETTINGS& s) override {
        if (std::string why = serial_check_settings(s); !why.empty()) {
            error_ = name_ + ": " + why;
            return -1;
        }
        return 0;
    }

    ssize_t read_some(uint8_t* buf, size_t n) override {
        if (lost_) return SERIAL_LOST;
        if (n == 0) return 0;
        const ssize_t r = recv(fd_, buf, n, MSG_DONTWAIT);
        if (r > 0) return r;
        if (r < 0 && (errno == EAGAIN || errno == EINTR)) return 0;
        lost_ = true;
        error_ = name_ + ": device lost (" +
                 (r == 0 ? std::string("the server closed the connection")
                         : std::string(std::strerror(errno))) +
                 ")";
        return SERIAL_LOST;
    }

    ssize_t write_bytes(const uint8_t* p, size_t n, int timeout_ms) override {
        if (lost_) {
            error_ = name_ + ": device lost";
            return -1;
        }
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
        size_t done = 0;
        while (done < n) {
            const ssize_t w = send(fd_, p + done, n - done, MSG_DONTWAIT | MSG_NOSIGNAL);
            if (w > 0) {
                done += static_cast<size_t>(w);
                continue;
            }
            if (w < 0 && errno == EINTR) continue;
            if (w < 0 && errno != EAGAIN) {
                error_ = name_ + ": write failed: " + std::strerror(errno);
                return -1;
            }
            const int left = ms_until(deadline);
            if (left == 0) break;
            pollfd pf{fd_, POLLOUT, 0};
            poll(&pf, 1, left);
        }
        return static_cast<ssize_t>(done);
    }

    int set_break(bool) override { return 0; }
    int drain() override { return 0; }

    int purge() override {
        // Only received bytes can be taken back; an end of stream stays for
        // read_some to report.
        uint8_t junk[4096];
        for (int i = 0; i < 256; ++i)
            if (recv(fd_, junk, sizeof junk, MSG_DONTWAIT) <= 0) break;
        return 0;
    }

    int poll_fd() const override { return lost_ ? -1 : fd_; }

  private:
    int fd_;
    bool lost_ = false;
};

// One non-blocking connect with a time limit; the socket or -1 with errno.
int connect_one(const addrinfo* ai) {
    const int fd =
        socket(ai->ai_family, ai->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, ai->ai_protocol);
    if (fd < 0) return -1;
    if (connect(fd, ai->ai_addr, ai->ai_addrlen) == 0) return fd;
    if (errno == EINPROGRESS) {
        pollfd p{fd, POLLOUT, 0};
        const int n = poll(&p, 1, connect_timeout_ms);
        int err = ETIMEDOUT;
        socklen_t len = sizeof err;
        if (n > 0 && getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0) err = errno;
        if (err == 0) return fd;
        errno = err;
    }
    const int saved = errno;
    close(fd);
    errno = saved;
    return -1;
}

} // namespace

std::unique_ptr<SerialDevice> tcp_open(const std::string& name, const std::string& hostport,
                                       const SERIAL_SETTINGS&, std::string& error) {
    // HOST:PORT, or [ADDR]:PORT for an IPv6 address.
    std::string host, port;
    if (!hostport.empty() && hostport[0] == '[') {
        const size_t close = hostport.find(']');
        if (close != std::string::npos && close + 1 < hostport.size() &&
            hostport[close + 1] == ':') {
            host = hostport.substr(1, close - 1);
            port = hostport.substr(close + 2);
        }
    } else if (const size_t colon = hostport.rfind(':'); colon != std::string::npos) {
        host = hostport.substr(0, colon);
        port = hostport.substr(colon + 1);
    }
    if (host.empty() || port.empty()) {
        error = name + ": expected tcp:HOST:PORT";
        return nullptr;
    }

    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* list = nullptr;
    if (const int rc = getaddrinfo(host.c_str(), port.c_str(), &hints, &list); rc != 0) {
        error = name + ": " + gai_strerror(rc);
        return nullptr;
    }
    int fd = -1;
    int err = ECONNREFUSED;
    for (const addrinfo* ai = list; ai != nullptr && fd < 0; ai = ai->ai_next) {
        fd = connect_one(ai);
        if (fd < 0) err = errno;
    }
    freeaddrinfo(list);
    if (fd < 0) {
        error = name + ": " + std::strerror(err);
        return nullptr;
    }
    // Packets are small and latency matters more than segment count.
    const int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return std::make_unique<TcpDevice>(name, fd);
}
