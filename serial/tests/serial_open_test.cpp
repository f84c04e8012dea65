/*
 * Checks the part of serial_open that does not depend on a real device, along with its helpers.
 * Names go to a backend by prefix, and bad settings are refused ahead of the open. The two
 * backends registered here put devices on one shared fake line, and the name of the device shows
 * which of them served the call. The last test changes environment variables of the whole process,
 * so it sets its own starting state.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "dorv_serial.h"
#include "fake_serial.h"

namespace {

// Backends that the layer does not know, as the simulator registers one.
const auto line = std::make_shared<FAKE_SERIAL>();

TEST(SerialOpen, RegisteredBackendsServeTheirPrefix) {
    // The prefix "fake" is also the start of "fakelong", so the names must be told apart by more
    // than their first letters. The backend gets the rest with its colon: "fake:x" passes ":x" and
    // yields "short:x".
    serial_register_backend("fake",
                            [](const std::string& rest, const SERIAL_SETTINGS&,
                               std::string& error) -> std::unique_ptr<SerialDevice> {
                                if (rest == ":broken") {
                                    error = "no such fake";
                                    return nullptr;
                                }
                                return fake_serial_device(line, "short" + rest);
                            });
    serial_register_backend("fakelong",
                            [](const std::string& rest, const SERIAL_SETTINGS&,
                               std::string&) -> std::unique_ptr<SerialDevice> {
                                return fake_serial_device(line, "long" + rest);
                            });

    std::string err;
    auto dev = serial_open("fake:x", SERIAL_SETTINGS{}, err);
    ASSERT_TRUE(dev) << err;
    EXPECT_EQ(dev->name(), "short:x");
    dev = serial_open("fakelong:y", SERIAL_SETTINGS{}, err);
    ASSERT_TRUE(dev) << err;
    EXPECT_EQ(dev->name(), "long:y");

    // A backend's reason is given the device name when it lacks one.
    EXPECT_FALSE(serial_open("fake:broken", SERIAL_SETTINGS{}, err));
    EXPECT_EQ(err, "fake:broken: no such fake");
}

// The path does not exist, so an open tried ahead of the check would report a missing file instead
// of the setting.
TEST(SerialOpen, BadSettingsAreRefusedBeforeTouchingTheDevice) {
    struct CASE {
        SERIAL_SETTINGS s;
        std::string why;
    } cases[] = {
        {{0, 8, 1, 'N'}, "baud rate 0 is not usable"},
        {{9600, 4, 1, 'N'}, "data bits must be 5 to 8, not 4"},
        {{9600, 8, 3, 'N'}, "stop bits must be 1 or 2, not 3"},
        {{9600, 8, 1, 'M'}, "parity must be N, O or E, not 'M'"},
    };
    for (const CASE& c : cases) {
        std::string err;
        EXPECT_FALSE(serial_open("/nonexistent", c.s, err));
        EXPECT_EQ(err, "/nonexistent: " + c.why);
    }
    std::string err;
    EXPECT_FALSE(serial_open("", SERIAL_SETTINGS{}, err));
    EXPECT_FALSE(err.empty());
}

TEST(SerialOpen, BitsPerCharCountStartParityAndStop) {
    // One start bit, the data bits, a parity bit unless 'N', and the stop bits: 1+8+0+1 = 10,
    // 1+7+1+2 = 11 and 1+5+1+1 = 8.
    EXPECT_EQ(serial_bits_per_char({9600, 8, 1, 'N'}), 10);
    EXPECT_EQ(serial_bits_per_char({9600, 7, 2, 'E'}), 11);
    EXPECT_EQ(serial_bits_per_char({9600, 5, 1, 'O'}), 8);
}

TEST(SerialDeviceForPort, EnvironmentOverridesTheDefault) {
    // Values from the caller's environment would hide the defaults.
    unsetenv("DORV_COM1");
    unsetenv("DORV_COM2");
    EXPECT_EQ(serial_device_for_port(1), "/dev/ttyS0");
    EXPECT_EQ(serial_device_for_port(2), "/dev/ttyS1");
    setenv("DORV_COM2", "tcp:gps:4001", 1);
    EXPECT_EQ(serial_device_for_port(2), "tcp:gps:4001");
    setenv("DORV_COM2", "", 1); // set but empty: the default
    EXPECT_EQ(serial_device_for_port(2), "/dev/ttyS1");
    unsetenv("DORV_COM2");
    // Port 0 gives an empty name, which serial_open refuses.
    EXPECT_EQ(serial_device_for_port(0), "");
}

} // namespace
