// The simulated receiver as the serial device "sim", on the host's clock.
#include <gtest/gtest.h>

#include <cstdlib>
#include <poll.h>

#include "sim_commands.h"
#include "sim_register.h"
#include "sim_test_util.h"

namespace {

// Week 2300, second 345600 is 4 x 86400 s into the week, so the simulated receiver starts at
// Thursday 00:00 GPS. It has no "sim:" prefix, so tests can add other options in front of it.
const char* const START = "start=2300:345600";

class SimDevice : public ::testing::Test {
  protected:
    void SetUp() override {
        dorv_sim_register();
        open_device(std::string("sim:seed=3,") + START);
    }
    // Opens the named device in place of the one before, which is freed once the new one exists.
    // The io callbacks capture the fixture, not the device, so they follow dev when a test reopens
    // it. A failed ASSERT leaves only this helper, and the caller goes on.
    void open_device(const std::string& name) {
        std::string err;
        dev = serial_open(name, SERIAL_SETTINGS{}, err);
        ASSERT_TRUE(dev) << err;
        io.send = [this](const uint8_t* p, size_t n) {
            ASSERT_EQ(dev->write_bytes(p, n, 100), static_cast<ssize_t>(n));
        };
        io.recv = [this](uint8_t* buf, size_t n, int timeout_ms) -> size_t {
            pollfd p{dev->poll_fd(), POLLIN, 0};
            // The wait ends at the caller's timeout or the device's next event, whichever is
            // sooner, and lasts at least 1 ms: 500 ms with an event due in 40 ms waits 40. The
            // result of poll is not needed, since the read is tried either way.
            poll(&p, 1, std::min(timeout_ms, std::max(dev->next_event_ms(), 1)));
            const ssize_t k = dev->read_some(buf, n);
            EXPECT_GE(k, 0);
            return k > 0 ? static_cast<size_t>(k) : 0;
        };
    }

    std::unique_ptr<SerialDevice> dev;
    LINK_IO io;
    FRAMED f;
    DORVPKT rx{};
};

TEST_F(SimDevice, EveryCommandGetsItsAnswer) {
    run_every_command(io);
}

TEST_F(SimDevice, PollFdWakesForTheAutomaticReports) {
    ASSERT_GE(dev->poll_fd(), 0);
    int positions = 0;
    // The count starts again on each call, because the condition may run many times over the same
    // growing list.
    EXPECT_TRUE(receive_until(io, f, rx, 4000, [&] {
        positions = 0;
        for (const DORVPKT& p : f.packets)
            positions += p.code == 0x4A;
        return positions >= 2;
    }));
    EXPECT_GE(dev->next_event_ms(), 0);
    EXPECT_LE(dev->next_event_ms(), 1000);
}

TEST_F(SimDevice, BreakGetsTheSettingsTextAndPortChangesNeedThePcToFollow) {
    ASSERT_EQ(dev->set_break(true), 0);
    ASSERT_EQ(dev->set_break(false), 0);
    EXPECT_TRUE(receive_until(io, f, rx, 2000, [&] {
        return f.text.find("9600,8,1,N") != std::string::npos;
    })) << f.text;

    DORVPKT cmd{};
    cmd_0xBCs(cmd, 0, 6, 6, 3, 2, 0, 0, 2, 2, 0); // 4800 8E1
    ASSERT_TRUE(exchange(io, f, rx, cmd, 0xBC));
    // The answer was read at the old settings; the output is drained too before the PC end changes
    // to 4800 8E1.
    ASSERT_EQ(dev->drain(), 0);
    ASSERT_EQ(dev->configure(SERIAL_SETTINGS{4800, 8, 1, 'E'}), 0);
    cmd_0x1F(cmd);
    EXPECT_TRUE(exchange(io, f, rx, cmd, 0x45));
}

TEST_F(SimDevice, OptionsComeFromTheNameAndTheEnvironment) {
    setenv(SIM_OPTIONS_ENV, "firmware=old", 1);
    open_device(std::string("sim:") + START);
    // Cleared at once so that later tests in this process do not inherit the option.
    unsetenv(SIM_OPTIONS_ENV);
    DORVPKT cmd{};
    cmd_0x1F(cmd);
    ASSERT_TRUE(exchange(io, f, rx, cmd, 0x45));
    for (const DORVPKT& p : f.packets)
        if (p.code == 0x45) {
            EXPECT_EQ(p.buf[0], 5);
        }
}

TEST(SimDeviceErrors, BadNamesGiveOneLine) {
    dorv_sim_register();
    for (const char* name : {"sim:seed=x", "sim:start=yesterday", "sim:faults=fire", "simulator",
                             "sim:almanac=/nonexistent/yuma.txt", "sim:bogus=1"}) {
        std::string err;
        EXPECT_FALSE(serial_open(name, SERIAL_SETTINGS{}, err)) << name;
        EXPECT_FALSE(err.empty()) << name;
        EXPECT_EQ(err.find('\n'), std::string::npos) << err;
        EXPECT_NE(err.find("sim"), std::string::npos) << err;
    }
}

} // namespace
