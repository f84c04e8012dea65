// The dorvsim program: on a pty, on TCP, and to a file.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include "child_process.h"
#include "sim_commands.h"
#include "sim_test_util.h"
#include "test_files.h"

namespace {

// A running dorvsim with its standard output on a pipe.
struct PROGRAM : CHILD_PROCESS {
    explicit PROGRAM(const std::vector<std::string>& args) : CHILD_PROCESS(DORVSIM_PATH, args) {}
};

// Runs dorvsim to the end: exit status, with stdout and stderr collected.
int run(const std::string& args, std::string* output = nullptr) {
    // The shell splits the arguments, and 2>&1 puts error lines into the same text as standard
    // output.
    const std::string cmd = std::string(DORVSIM_PATH) + " " + args + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    if (p == nullptr) return -1;
    std::string text;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0)
        text.append(buf, n);
    if (output) *output = text;
    const int status = pclose(p);
    // -1 stands both for a program that could not be started and for one ended by a signal, so
    // neither can pass for an exit status.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Wraps an open descriptor, pty or socket, for the shared exchange helpers. The descriptor is
// captured by value and stays the caller's to close.
LINK_IO fd_link(int fd) {
    LINK_IO io;
    io.send = [fd](const uint8_t* p, size_t n) {
        // write may take only part of the bytes, so the loop sends the rest; an error is recorded
        // as a test failure and ends the send.
        while (n > 0) {
            const ssize_t k = write(fd, p, n);
            if (k <= 0) {
                ADD_FAILURE() << "write: " << std::strerror(errno);
                return;
            }
            p += k;
            n -= static_cast<size_t>(k);
        }
    };
    io.recv = [fd](uint8_t* buf, size_t n, int timeout_ms) -> size_t {
        pollfd p{fd, POLLIN, 0};
        // A timeout, a poll error, a read error and end of file all come back as 0 bytes, so the
        // caller's own time limit has to end the wait.
        if (poll(&p, 1, timeout_ms) <= 0) return 0;
        const ssize_t k = read(fd, buf, n);
        return k > 0 ? static_cast<size_t>(k) : 0;
    };
    return io;
}

TEST(Dorvsim, ServesEveryCommandOnAPty) {
    const TEMP_DIR dir("dorvsim_test");
    const std::string link = dir.file("gps");
    PROGRAM sim({"--pty", "--link", link, "--seed", "3", "--start", "2300:345600"});
    const std::string line = sim.first_line();
    // rfind with position 0 can match only at the start of the line, which makes it a "starts
    // with" test.
    ASSERT_EQ(line.rfind("dorvsim: receiver on /dev/pts/", 0), 0u) << line;
    const int fd = open(link.c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(fd, 0) << link << ": " << std::strerror(errno);
    termios t{};
    ASSERT_EQ(tcgetattr(fd, &t), 0);
    // Without raw mode the terminal layer would echo bytes, hold input until a newline and
    // translate carriage returns, all of which spoil binary packets.
    cfmakeraw(&t);
    cfsetispeed(&t, B9600);
    cfsetospeed(&t, B9600);
    ASSERT_EQ(tcsetattr(fd, TCSANOW, &t), 0);
    // Drops whatever was queued while the terminal was not yet raw.
    tcflush(fd, TCIOFLUSH);
    LINK_IO io = fd_link(fd);
    run_every_command(io);

    // The pty's settings are the PC end of the line: a port change needs them.
    FRAMED f;
    DORVPKT rx{}, cmd{};
    cmd_0xBCs(cmd, 0, 8, 8, 3, 0, 0, 0, 2, 2, 0); // 19200 8N1
    ASSERT_TRUE(exchange(io, f, rx, cmd, 0xBC));
    cfsetispeed(&t, B19200);
    cfsetospeed(&t, B19200);
    // TCSADRAIN lets written bytes go out before the new speed takes effect.
    ASSERT_EQ(tcsetattr(fd, TCSADRAIN, &t), 0);
    cmd_0x1F(cmd);
    EXPECT_TRUE(exchange(io, f, rx, cmd, 0x45));
    close(fd);

    EXPECT_EQ(sim.interrupt(), 0);
    struct stat st;
    // lstat looks at the link itself. stat would follow it and also fail on a dangling link left
    // behind, hiding the very thing tested.
    EXPECT_NE(lstat(link.c_str(), &st), 0) << "the link goes with the program";
}

// A second simulator given the same link takes it over; the first one, at
// its exit, must not remove the link that is now the second's.
TEST(Dorvsim, ALinkTakenOverIsLeftToItsNewOwner) {
    const TEMP_DIR dir("dorvsim_test");
    const std::string link = dir.file("gps");
    PROGRAM first({"--link", link, "--start", "2300:345600"});
    // Waiting for the first program's line before the second starts fixes the order in which the
    // two take the link.
    ASSERT_EQ(first.first_line().rfind("dorvsim: receiver on /dev/pts/", 0), 0u);
    PROGRAM second({"--link", link, "--start", "2300:345600"});
    const std::string line = second.first_line();
    // "dorvsim: receiver on " is 21 characters long, so the device name starts at index 21 and
    // runs to the next space, or to the end of the line if there is none.
    const std::string pts = line.substr(21, line.find(' ', 21) - 21);
    ASSERT_EQ(pts.rfind("/dev/pts/", 0), 0u) << line;
    EXPECT_EQ(first.interrupt(), 0);
    char target[256] = {};
    // readlink adds no terminator; the zeroed buffer and the size less one keep the target a
    // proper string.
    ASSERT_GT(readlink(link.c_str(), target, sizeof target - 1), 0) << std::strerror(errno);
    EXPECT_EQ(std::string(target), pts);
    EXPECT_EQ(second.interrupt(), 0);
    struct stat st;
    EXPECT_NE(lstat(link.c_str(), &st), 0) << "the link goes with its owner";
}

TEST(Dorvsim, ServesOnTcp) {
    // Port 0 lets the system pick a free port, so the real number has to be read from the
    // program's first line.
    PROGRAM sim({"--tcp", "0", "--start", "2300:345600"});
    const std::string line = sim.first_line();
    int port = 0;
    ASSERT_EQ(std::sscanf(line.c_str(), "dorvsim: receiver on 127.0.0.1:%d", &port), 1) << line;
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a), 0) << std::strerror(errno);
    LINK_IO io = fd_link(s);
    FRAMED f;
    DORVPKT rx{}, cmd{};
    cmd_0x26(cmd);
    EXPECT_TRUE(exchange(io, f, rx, cmd, 0x4B));
    close(s);
    EXPECT_EQ(sim.interrupt(), 0);
}

TEST(Dorvsim, SameSeedAndStartGiveTheSameFile) {
    const TEMP_DIR tmp("dorvsim_test");
    const std::string dir = tmp.dir.string();
    // The text ends in "--seed " so that each run can put its own number straight after it.
    const std::string opts = " --seconds 60 --start 2300:345600 --all 1 --faults all --seed ";
    ASSERT_EQ(run(opts + "5 --out " + dir + "/a"), 0);
    ASSERT_EQ(run(opts + "5 --out " + dir + "/b"), 0);
    ASSERT_EQ(run(opts + "6 --out " + dir + "/c"), 0);
    const std::vector<uint8_t> a = slurp(dir + "/a");
    EXPECT_GT(a.size(), 60u * 40);
    EXPECT_EQ(a, slurp(dir + "/b"));
    // A different seed must change the file; otherwise the equality above could hold with the seed
    // ignored.
    EXPECT_NE(a, slurp(dir + "/c"));
    const FRAMED f = frame_all(a);
    int good = 0;
    for (const DORVPKT& p : f.packets)
        good += decode_any(p) == 0;
    // Faults are switched on, so the test does not ask that every packet decode, only that more
    // than 150 do in 60 s, about 2.5 a second.
    EXPECT_GT(good, 150);
}

TEST(Dorvsim, HelpListsEveryOptionAndErrorsAreOneLine) {
    std::string out;
    ASSERT_EQ(run("--help", &out), 0);
    for (const char* opt :
         {"--pty", "--link", "--tcp", "--seconds", "--out", "--options",
          "seed=", "start=", "faults=", "rate=", "firmware=", "all=", "almanac=", "lat=", "speed="})
        EXPECT_NE(out.find(opt), std::string::npos) << opt;

    const TEMP_DIR tmp("dorvsim_test");
    const std::string mine = tmp.file("not_a_link");
    spill_text(mine, "keep me");
    EXPECT_EQ(run("--link " + mine, &out), 1);
    EXPECT_NE(out.find("not a symbolic link"), std::string::npos) << out;
    // "keep me" is 7 bytes; the same size afterwards shows that the refused run did not empty or
    // replace the file.
    EXPECT_EQ(slurp(mine).size(), 7u) << "the file is left alone";

    // A bad option or argument is status 2; what cannot be made or read, 1.
    const struct {
        const char* args;
        int status;
    } bad[] = {
        {"--seed x", 2},
        {"--seconds 0", 2},
        {"--tcp 70000", 2},
        {"--faults fire", 2},
        {"extra", 2},
        {"--out f.dvp", 2},
        {"--tcp 0 --link /tmp/x", 2},
        {"--seconds 1 --start 1e300", 2},
        {"--seconds 1 --start nan", 2},
        {"--seconds 1 --heading 1e300", 2},
        {"--seconds 1 --out /nonexistent/dir/file", 1},
        {"--seconds 1 --almanac /nonexistent/yuma.txt", 1},
    };
    // Some rows join options that are good by themselves: --tcp 0 and --link each work alone but
    // are refused together, and --out is refused without --seconds.
    for (const auto& c : bad) {
        EXPECT_EQ(run(c.args, &out), c.status) << c.args;
        EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << c.args << ": " << out;
        EXPECT_EQ(out.rfind("dorvsim: ", 0), 0u) << out;
    }
}

} // namespace
