// Device names, line settings and the backend registry.
#include "dorv_serial.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <utility>
#include <vector>

#include "serial_backends.h"

namespace {

constexpr int standard_bauds[] = {50,   75,   110,  134,  150,   200,   300,   600,    1200,
                                  1800, 2400, 4800, 9600, 19200, 38400, 57600, 115200, 230400};

struct REGISTRY {
    std::mutex lock;
    std::vector<std::pair<std::string, SERIAL_FACTORY>> backends;
};

// Built on first use, so a backend may register from a static initialiser.
REGISTRY& registry() {
    static REGISTRY r;
    return r;
}

bool starts_with(const std::string& s, const std::string& prefix) {
    return s.compare(0, prefix.size(), prefix) == 0;
}

} // namespace

bool serial_baud_supported(int baud) {
    return std::find(std::begin(standard_bauds), std::end(standard_bauds), baud) !=
           std::end(standard_bauds);
}

std::string serial_check_settings(const SERIAL_SETTINGS& s) {
    if (s.baud <= 0) return "baud rate " + std::to_string(s.baud) + " is not usable";
    if (s.data_bits < 5 || s.data_bits > 8)
        return "data bits must be 5 to 8, not " + std::to_string(s.data_bits);
    if (s.stop_bits != 1 && s.stop_bits != 2)
        return "stop bits must be 1 or 2, not " + std::to_string(s.stop_bits);
    if (s.parity != 'N' && s.parity != 'O' && s.parity != 'E')
        return std::string("parity must be N, O or E, not '") + s.parity + "'";
    return {};
}

int serial_bits_per_char(const SERIAL_SETTINGS& s) {
    return 1 + s.data_bits + (s.parity == 'N' ? 0 : 1) + s.stop_bits;
}

int ms_until(std::chrono::steady_clock::time_point deadline) {
    auto left =
        std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

std::unique_ptr<SerialDevice> serial_open(const std::string& device, const SERIAL_SETTINGS& s,
                                          std::string& error) {
    error.clear();
    if (device.empty()) {
        error = "no serial device named";
        return nullptr;
    }
    if (std::string why = serial_check_settings(s); !why.empty()) {
        error = device + ": " + why;
        return nullptr;
    }

    SERIAL_FACTORY factory;
    size_t best = 0;
    {
        REGISTRY& r = registry();
        std::lock_guard<std::mutex> hold(r.lock);
        for (const auto& [prefix, f] : r.backends)
            if (starts_with(device, prefix) && prefix.size() >= best) {
                factory = f;
                best = prefix.size();
            }
    }
    if (factory) {
        auto dev = factory(device.substr(best), s, error);
        if (!dev) {
            if (error.empty()) error = "cannot open";
            if (error.find(device) == std::string::npos) error = device + ": " + error;
        }
        return dev;
    }
    if (starts_with(device, "tcp:")) return tcp_open(device, device.substr(4), s, error);
    if (starts_with(device, "replay:")) return replay_open(device, device.substr(7), s, error);
    return tty_open(device, s, error);
}

std::string serial_device_for_port(int n) {
    if (n < 1) return {};
    const std::string var = "DORV_COM" + std::to_string(n);
    if (const char* v = std::getenv(var.c_str()); v != nullptr && *v != '\0') return v;
    return "/dev/ttyS" + std::to_string(n - 1);
}

void serial_register_backend(const std::string& prefix, SERIAL_FACTORY factory) {
    REGISTRY& r = registry();
    std::lock_guard<std::mutex> hold(r.lock);
    for (auto& entry : r.backends)
        if (entry.first == prefix) {
            entry.second = std::move(factory);
            return;
        }
    r.backends.emplace_back(prefix, std::move(factory));
}
