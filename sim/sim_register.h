// The in-process simulated receiver as a serial device.
#pragma once

#include <memory>
#include <string>

#include "dorv_serial.h"

// Environment variable with default options for every "sim" device; options
// in the device name are applied after it.
inline constexpr const char* SIM_OPTIONS_ENV = "DORV_SIM";

// Makes serial_open serve "sim" and "sim:OPTIONS" (see sim_options.h).
// Programs call it once at start-up: a static initialiser in a static
// library would be dropped by the linker.
void dorv_sim_register();

// The device itself. rest is what follows "sim" in the name: empty, or ':'
// and the options. Null with error set (one line) on a bad option or an
// unreadable almanac.
std::unique_ptr<SerialDevice> sim_device_open(const std::string& rest, const SERIAL_SETTINGS& s,
                                              std::string& error);
