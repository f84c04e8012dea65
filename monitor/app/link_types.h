// Stand-ins for the serial link's types until the link library lands: the
// same names and layouts, so the shell does not change when it switches.
#pragma once

#include <cstdint>
#include <string>

enum ProbeResult { PROBE_SILENT = 0, PROBE_BINARY = 1, PROBE_TEXT = 2 };

struct PortSettings {
    uint8_t flag = 0;
    uint8_t baud = 0;
    uint8_t data_bits = 0;
    uint8_t parity = 0;
    uint8_t stop_bits = 0;
    bool operator==(const PortSettings&) const = default;
};

struct LINK_PACKET {
    uint8_t id;
    const uint8_t* data;
    uint32_t length;
};

struct RECORD_FILE {
    int fd = -1;
    std::string path;
    std::string error;
};

int record_open(RECORD_FILE& rf, const std::string& path);
void record_close(RECORD_FILE& rf);
bool record_is_open(const RECORD_FILE& rf);
int record_packet(RECORD_FILE& rf, uint8_t id, const uint8_t* data, uint32_t length);
