// dorvsim: the simulated receiver on a pty, on a TCP port, or written to a
// file at full speed.
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include "sim_wire.h"

namespace {

// A signal handler may store to this type without a data race with the loops, which test it on
// each pass. The handler does nothing else; cleaning up is left to the serving functions.
volatile std::sig_atomic_t stop_signal = 0;
void on_signal(int sig) {
    stop_signal = sig;
}

using clock_type = std::chrono::steady_clock;
// Wake-ups are rounded up to multiples of this, so bytes leave in small groups instead of one
// wake-up for each.
constexpr int64_t BATCH_NS = 4000000;

const char* usage_text =
    "usage: dorvsim [MODE] [RECEIVER OPTIONS]\n"
    "Serves a simulated DORV receiver.\n"
    "\n"
    "Modes (default --pty):\n"
    "  --pty             on a new pseudo-terminal; its path is printed\n"
    "  --link PATH       with --pty: also make PATH a symbolic link to it\n"
    "  --tcp PORT        on 127.0.0.1:PORT, one client at a time (0: any free port)\n"
    "  --seconds N       write N simulated seconds of output at full speed and exit\n"
    "  --out FILE        with --seconds: the file to write (default: standard output)\n"
    "  --help            this text\n"
    "  --version         the version\n"
    "\n"
    "Receiver options, as --KEY VALUE, --KEY=VALUE, or all at once with\n"
    "--options \"KEY=VALUE,...\" (the same as in the device name sim:KEY=VALUE,...):\n";

// The last of --pty, --tcp and --seconds on the command line decides the mode. options collects
// the receiver options for sim_parse_options.
struct ARGS {
    enum { PTY, TCP, FILE_OUT } mode = PTY;
    std::string link, out, options;
    int port = 0;
    long seconds = 0;
};

// True only for a whole decimal number from lo to hi. errno is cleared first because strtol
// reports overflow through it; "" fails on *s and "80x" on *end. v is written even on failure, so
// use it only after true.
bool to_long(const char* s, long lo, long hi, long& v) {
    char* end = nullptr;
    errno = 0;
    v = std::strtol(s, &end, 10);
    return *s != 0 && *end == 0 && errno == 0 && v >= lo && v <= hi;
}

// A device, port or file that cannot be used, a write error.
int fail(const std::string& msg) {
    std::fprintf(stderr, "dorvsim: %s\n", msg.c_str());
    return 1;
}

// A bad option or argument, before anything is made.
int usage_error(const std::string& msg) {
    std::fprintf(stderr, "dorvsim: %s\n", msg.c_str());
    return 2;
}

// 0 to go on, else the exit status (help, version: 0 after printing;
// errors: 2).
int parse_args(int argc, char** argv, ARGS& a, bool& done) {
    done = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i], val;
        // Splits at the first '=', so a value may hold more of them: "--options=A=1" gives
        // "--options" and "A=1".
        const bool has_eq = arg.rfind("--", 0) == 0 && arg.find('=') != std::string::npos;
        if (has_eq) {
            val = arg.substr(arg.find('=') + 1);
            arg = arg.substr(0, arg.find('='));
        }
        // Without '=' it takes the next argument and moves i past it, even if that argument starts
        // with "--". False means the command line has ended.
        auto value = [&](std::string& v) {
            if (has_eq) return true;
            if (i + 1 >= argc) return false;
            v = argv[++i];
            return true;
        };
        if (arg == "--help" || arg == "-h") {
            std::printf("%s%s", usage_text, sim_options_help());
            done = true;
            return 0;
        }
        if (arg == "--version") {
            std::printf("dorvsim %s\n", DORV_VERSION);
            done = true;
            return 0;
        }
        if (arg == "--pty") {
            a.mode = ARGS::PTY;
            continue;
        }
        if (arg.rfind("--", 0) != 0)
            return usage_error("unexpected argument \"" + arg + "\" (see --help)");
        if (!value(val)) return usage_error(arg + " needs a value (see --help)");
        long n = 0;
        if (arg == "--link") {
            a.link = val;
        } else if (arg == "--tcp") {
            if (!to_long(val.c_str(), 0, 65535, n))
                return usage_error("--tcp: not a port number: " + val);
            a.mode = ARGS::TCP;
            a.port = static_cast<int>(n);
        } else if (arg == "--seconds") {
            if (!to_long(val.c_str(), 1, 100000000, n))
                return usage_error("--seconds: not a whole number of seconds: " + val);
            a.mode = ARGS::FILE_OUT;
            a.seconds = n;
        } else if (arg == "--out") {
            a.out = val;
        } else if (arg == "--options") {
            // The pieces join with a leading comma, in the order given: "--a 1 --options b=2"
            // becomes ",a=1,b=2".
            a.options += "," + val;
        } else {
            // Unknown names are not refused here; they go on as receiver options for
            // sim_parse_options to judge.
            a.options += "," + arg.substr(2) + "=" + val;
        }
    }
    // An option that the chosen mode would ignore is a mistake worth saying.
    if (!a.out.empty() && a.mode != ARGS::FILE_OUT) return usage_error("--out needs --seconds");
    if (!a.link.empty() && a.mode != ARGS::PTY) return usage_error("--link goes with --pty only");
    return 0;
}

int64_t elapsed_ns(clock_type::time_point t0) {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(clock_type::now() - t0).count();
}

// Time to sleep in poll. With output due at 5 ms the batch ends at 8 ms; at 6.5 ms the 1.5 ms left
// become 2, because rounding down would wake too early. The limit of 1000 ms makes the loops look
// around at least once a second.
int timeout_ms(const SIM_WIRE& w, int64_t now) {
    const int64_t due = (sim_wire_next_due_ns(w) + BATCH_NS - 1) / BATCH_NS * BATCH_NS;
    const int64_t left = due - now;
    if (left <= 0) return 0;
    return static_cast<int>(std::min<int64_t>((left + 999999) / 1000000, 1000));
}

// The settings the program on the pty's other end has given its line.
SIM_LINE pty_line(int master, const SIM_LINE& keep) {
    termios t{};
    if (tcgetattr(master, &t) != 0) return keep;
    static const struct {
        speed_t code;
        int baud;
    } speeds[] = {{B50, 50},         {B75, 75},        {B110, 110},     {B134, 134},
                  {B150, 150},       {B200, 200},      {B300, 300},     {B600, 600},
                  {B1200, 1200},     {B1800, 1800},    {B2400, 2400},   {B4800, 4800},
                  {B9600, 9600},     {B19200, 19200},  {B38400, 38400}, {B57600, 57600},
                  {B115200, 115200}, {B230400, 230400}};
    SIM_LINE l = keep;
    const speed_t sp = cfgetospeed(&t);
    for (const auto& s : speeds)
        if (s.code == sp) l.baud = s.baud;
    switch (t.c_cflag & CSIZE) {
    case CS5: l.data_bits = 5; break;
    case CS6: l.data_bits = 6; break;
    case CS7: l.data_bits = 7; break;
    default: l.data_bits = 8; break;
    }
    l.parity = (t.c_cflag & PARENB) ? ((t.c_cflag & PARODD) ? 'O' : 'E') : 'N';
    l.stop_bits = (t.c_cflag & CSTOPB) ? 2 : 1;
    return l;
}

// Moves what is due to fd; output nobody takes is lost, as on a real line.
void pump_out(SIM_WIRE& w, int fd, int64_t now) {
    uint8_t buf[4096];
    size_t n;
    while ((n = sim_wire_read(w, buf, sizeof buf, now)) > 0) {
        // Reads on without a client, so old output does not pile up for the next one to receive.
        if (fd < 0) continue;
        size_t off = 0;
        while (off < n) {
            const ssize_t k = write(fd, buf + off, n - off);
            // The descriptors are non-blocking, so a full buffer ends up here. If 1000 of 4096
            // bytes were taken, the other 3096 are dropped and the next chunk is tried.
            if (k <= 0) break;
            off += static_cast<size_t>(k);
        }
    }
}

// Reads what the PC sent; false when the peer is gone.
bool pump_in(SIM_WIRE& w, int fd, int64_t now) {
    uint8_t buf[4096];
    // Reads until the descriptor is empty, which needs it to be non-blocking. After EINTR it
    // returns true, and bytes still queued make the next poll return at once.
    for (;;) {
        const ssize_t k = read(fd, buf, sizeof buf);
        if (k > 0) {
            sim_wire_write(w, buf, static_cast<size_t>(k), now);
            continue;
        }
        if (k == 0) return false;
        return errno == EAGAIN || errno == EINTR;
    }
}

// One thread does everything. Each pass sleeps until output is due or input comes, takes over the
// client's line settings, then passes input and output with the same time stamp.
int serve_pty(SIM_WIRE& w, const ARGS& a) {
    const int master = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0)
        return fail(std::string("cannot make a pseudo-terminal: ") + std::strerror(errno));
    const char* path = ptsname(master);
    if (path == nullptr) return fail(std::string("pseudo-terminal: ") + std::strerror(errno));
    // Copied because ptsname returns a static buffer that a later call may overwrite.
    const std::string slave_path = path;
    // Held open so that the master never sees a hang-up between clients.
    const int slave = open(slave_path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (slave < 0) return fail(slave_path + ": " + std::strerror(errno));
    termios t{};
    tcgetattr(slave, &t);
    // Raw from the start: with echo on, output written to the master would come back as input from
    // the PC, and a client might not have set the line yet.
    cfmakeraw(&t);
    cfsetispeed(&t, B9600);
    cfsetospeed(&t, B9600);
    t.c_cflag |= CLOCAL | CREAD;
    tcsetattr(slave, TCSANOW, &t);
    if (!a.link.empty()) {
        // Only an old link is replaced; anything else at that path is the user's.
        struct stat st;
        // lstat looks at the link itself; stat would follow it and report the device behind it.
        if (lstat(a.link.c_str(), &st) == 0 && !S_ISLNK(st.st_mode))
            return fail(a.link + ": exists and is not a symbolic link");
        unlink(a.link.c_str());
        if (symlink(slave_path.c_str(), a.link.c_str()) != 0)
            return fail(a.link + ": cannot make the link: " + std::strerror(errno));
    }
    std::printf("dorvsim: receiver on %s%s%s\n", slave_path.c_str(), a.link.empty() ? "" : " = ",
                a.link.c_str());
    // Into a pipe stdout is fully buffered, and a program waiting for the path would not see it
    // while the loop runs.
    std::fflush(stdout);

    const auto t0 = clock_type::now();
    while (!stop_signal) {
        const int64_t before = elapsed_ns(t0);
        pollfd p{master, POLLIN, 0};
        const int r = poll(&p, 1, timeout_ms(w, before));
        // A signal gives EINTR and does not break here; the loop condition then sees stop_signal.
        if (r < 0 && errno != EINTR) break;
        const int64_t now = elapsed_ns(t0);
        // The other end may have changed its settings while we slept.
        sim_wire_set_pc(w, pty_line(master, w.pc), now);
        // The result can be ignored, since the slave held open above keeps the master from seeing
        // a hang-up. Input goes first, so an answer due by now leaves in the same pass.
        if (r > 0 && (p.revents & POLLIN)) pump_in(w, master, now);
        pump_out(w, master, now);
    }
    // Another dorvsim may have taken the link over since: leave it theirs.
    if (!a.link.empty()) {
        char target[PATH_MAX];
        // readlink does not end the text with a zero byte, so the string is built from the
        // returned length.
        const ssize_t n = readlink(a.link.c_str(), target, sizeof target - 1);
        if (n > 0 && std::string(target, static_cast<size_t>(n)) == slave_path)
            unlink(a.link.c_str());
    }
    close(slave);
    close(master);
    return 0;
}

// Serves the newest connection and goes on simulating when there is none, so a client joins a
// receiver that is already running.
int serve_tcp(SIM_WIRE& w, const ARGS& a) {
    const int ls = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (ls < 0) return fail(std::string("socket: ") + std::strerror(errno));
    const int one = 1;
    // Lets a restarted simulator bind its port while old connections are still in TIME_WAIT.
    setsockopt(ls, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<uint16_t>(a.port));
    if (bind(ls, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(ls, 1) != 0)
        return fail("127.0.0.1:" + std::to_string(a.port) + ": " + std::strerror(errno));
    // With port 0 the kernel picks one; this reads it back for the message.
    socklen_t len = sizeof addr;
    getsockname(ls, reinterpret_cast<sockaddr*>(&addr), &len);
    std::printf("dorvsim: receiver on 127.0.0.1:%d\n", ntohs(addr.sin_port));
    std::fflush(stdout);

    w.transparent = true; // a TCP serial server carries the bytes whatever the settings
    int client = -1;
    const auto t0 = clock_type::now();
    while (!stop_signal) {
        int64_t now = elapsed_ns(t0);
        sim_wire_advance(w, now);
        pollfd p[2] = {{ls, POLLIN, 0}, {client, POLLIN, 0}};
        // The second entry is polled only with a client, and its revents stay 0 otherwise.
        const int r = poll(p, client >= 0 ? 2 : 1, timeout_ms(w, now));
        if (r < 0 && errno != EINTR) break;
        now = elapsed_ns(t0);
        if (r > 0 && (p[0].revents & POLLIN)) {
            const int c = accept4(ls, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
            if (c >= 0) {
                // p[1] still describes the old client after this. If it had events, pump_in below
                // runs on the new socket, which is non-blocking, so finding nothing there counts
                // as still connected.
                if (client >= 0) close(client); // the newest client takes the line
                client = c;
            }
        }
        if (client >= 0 && r > 0 && (p[1].revents & (POLLIN | POLLHUP | POLLERR))) {
            if (!pump_in(w, client, now)) {
                close(client);
                // With -1 pump_out throws the output away until someone connects.
                client = -1;
            }
        }
        pump_out(w, client, now);
    }
    if (client >= 0) close(client);
    close(ls);
    return 0;
}

// Runs on simulated time without waiting: pass s fetches what is due by second s, so --seconds 3
// asks for times up to 1, 2 and 3 billion ns. The option's limit of 100000000 seconds gives 1e17
// ns, well inside 64 bits. A signal ends it between two seconds.
int write_file(SIM_WIRE& w, const ARGS& a) {
    FILE* f = a.out.empty() || a.out == "-" ? stdout : std::fopen(a.out.c_str(), "wb");
    if (f == nullptr) return fail(a.out + ": " + std::strerror(errno));
    std::vector<uint8_t> buf(65536);
    bool ok = true;
    for (long s = 1; s <= a.seconds && ok && !stop_signal; ++s) {
        size_t n;
        while ((n = sim_wire_read(w, buf.data(), buf.size(), s * 1000000000LL)) > 0)
            if (std::fwrite(buf.data(), 1, n, f) != n) ok = false;
    }
    // fwrite may just fill the buffer, so a full disk can show up first here or in fclose.
    if (std::fflush(f) != 0) ok = false;
    const std::string name = f == stdout ? "standard output" : a.out;
    if (f != stdout && std::fclose(f) != 0) ok = false;
    if (!ok) return fail(name + ": write failed: " + std::strerror(errno));
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    ARGS a;
    bool done = false;
    // Help and version return 0 with done set, so rc alone cannot tell them from going on.
    if (int rc = parse_args(argc, argv, a, done); rc != 0 || done) return rc;
    SIM_OPTIONS opt;
    std::string error;
    // A bad option exits with status 2, like other usage errors; a receiver that cannot be set up
    // exits with 1.
    if (!sim_parse_options(a.options, opt, error)) return usage_error(error);
    SIM_WIRE w;
    if (!sim_wire_init(w, opt, sim_start_time(opt), error)) return fail(error);

    struct sigaction sa {};
    // Ending through the flag instead of the default action lets serve_pty remove its link and
    // write_file flush what it has.
    sa.sa_handler = on_signal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGHUP, &sa, nullptr);
    // Writing to a client that has gone then fails with EPIPE, which pump_out handles, instead of
    // ending the process.
    std::signal(SIGPIPE, SIG_IGN);

    switch (a.mode) {
    case ARGS::TCP: return serve_tcp(w, a);
    case ARGS::FILE_OUT: return write_file(w, a);
    default: return serve_pty(w, a);
    }
}
