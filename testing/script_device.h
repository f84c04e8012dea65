// A serial device that plays a script: each read takes the next chunk the
// test queued (at most what the reader asked for), then nothing, then the
// loss if the test asked for it. What was done to it is kept in a record
// that the test shares, so it can be looked at after the device is closed.
#pragma once

#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "dorv_serial.h"

struct SCRIPT_LINE {
    std::deque<std::vector<uint8_t>> chunks;
    bool lose_at_end = false; // once the chunks are gone, reads give the loss
    int refuse_baud = 0;      // configure fails for this rate
    std::vector<uint8_t> written;
    std::vector<SERIAL_SETTINGS> configured;
    std::vector<bool> breaks;
    int purges = 0, drains = 0, reads = 0;
    bool closed = false;

    void queue(const std::vector<uint8_t>& b) { chunks.push_back(b); }
};

class ScriptDevice final : public SerialDevice {
  public:
    explicit ScriptDevice(std::shared_ptr<SCRIPT_LINE> line, const std::string& name = "script")
        : line_(std::move(line)) {
        name_ = name;
    }
    ~ScriptDevice() override { line_->closed = true; }

    int configure(const SERIAL_SETTINGS& s) override {
        if (s.baud == line_->refuse_baud) {
            error_ = name_ + ": the device refused " + std::to_string(s.baud);
            return -1;
        }
        line_->configured.push_back(s);
        return 0;
    }
    ssize_t read_some(uint8_t* buf, size_t n) override {
        ++line_->reads;
        auto& chunks = line_->chunks;
        if (chunks.empty()) {
            if (!line_->lose_at_end) return 0;
            error_ = name_ + ": device lost (hung up)";
            return SERIAL_LOST;
        }
        std::vector<uint8_t>& c = chunks.front();
        const size_t take = c.size() < n ? c.size() : n;
        if (take > 0) std::memcpy(buf, c.data(), take);
        c.erase(c.begin(), c.begin() + static_cast<long>(take));
        if (c.empty()) chunks.pop_front();
        return static_cast<ssize_t>(take);
    }
    ssize_t write_bytes(const uint8_t* p, size_t n, int) override {
        line_->written.insert(line_->written.end(), p, p + n);
        return static_cast<ssize_t>(n);
    }
    int set_break(bool on) override {
        line_->breaks.push_back(on);
        return 0;
    }
    int drain() override {
        ++line_->drains;
        return 0;
    }
    int purge() override {
        ++line_->purges;
        return 0;
    }
    int poll_fd() const override { return -1; }

  private:
    std::shared_ptr<SCRIPT_LINE> line_;
};
