// The built-in backends behind serial_open. Each returns null with error set
// to one line naming the device and the reason.
#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "dorv_serial.h"

std::unique_ptr<SerialDevice> tty_open(const std::string& path, const SERIAL_SETTINGS& s,
                                       std::string& error);
// name is the whole device name, hostport what follows "tcp:".
std::unique_ptr<SerialDevice> tcp_open(const std::string& name, const std::string& hostport,
                                       const SERIAL_SETTINGS& s, std::string& error);
// name is the whole device name, rest what follows "replay:".
std::unique_ptr<SerialDevice> replay_open(const std::string& name, const std::string& rest,
                                          const SERIAL_SETTINGS& s, std::string& error);

// Milliseconds left until deadline, never below 0.
int ms_until(std::chrono::steady_clock::time_point deadline);
