// What the link tests share: packets as the callback delivers them, wire
// frames built with the protocol's sender, and a link on a fake line.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "fake_serial.h"
#include "serial_link.h"
#include "t_format.h"

using Bytes = std::vector<uint8_t>;

struct Pkt {
    uint8_t id;
    Bytes data;
    bool operator==(const Pkt&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const Pkt& p) {
    os << "0x" << std::hex << int(p.id) << std::dec << "[" << p.data.size() << "]";
    return os;
}

inline Bytes text_bytes(const std::string& s) {
    return Bytes(s.begin(), s.end());
}

// A report as the receiver frames it.
inline Bytes frame(uint8_t id, const Bytes& data) {
    DORVPKT p{};
    p.code = id;
    p.len = static_cast<int16_t>(data.size());
    std::copy(data.begin(), data.end(), p.buf);
    return framed(p);
}

inline Bytes cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// A callback that keeps every packet.
inline REPORT_CALLBACK collect(std::vector<Pkt>& into) {
    return [&into](const LINK_PACKET& p) {
        into.push_back({p.id, Bytes(p.data, p.data + p.length)});
    };
}

// A link on a fake line whose record the test keeps.
struct SCRIPTED_LINK {
    std::unique_ptr<SerialLink> link = std::make_unique<SerialLink>();
    std::shared_ptr<FAKE_SERIAL> line = std::make_shared<FAKE_SERIAL>();

    explicit SCRIPTED_LINK(int port = 1) {
        attach_port(*link, port, fake_serial_device(line, "script"));
        link->sending_enabled = true;
    }
    // Every chunk, delivered by one poll tick each.
    std::vector<Pkt> poll_all() {
        std::vector<Pkt> got;
        while (port_is_open(*link) && !line->rx.empty())
            poll_receive(*link, collect(got));
        return got;
    }
};
