// Helpers shared by the simulator's tests: framing a byte stream into
// packets and checking each against the decoder of its report.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "rpt_fields.h"
#include "t_format.h"
#include "t_parser.h"
#include "t_struct.h"

// Packets framed from a stream, and the bytes seen between packets.
struct FRAMED {
    std::vector<DORVPKT> packets;
    std::string text;
};

inline void frame_into(FRAMED& f, DORVPKT& rx, const uint8_t* p, size_t n) {
    while (n > 0) {
        const DORV_FEED r = dorv_input_block(rx, p, n);
        f.text.append(reinterpret_cast<const char*>(p + r.used - r.text), r.text);
        p += r.used;
        n -= r.used;
        if (rx.status == RX_COMPLETE) {
            f.packets.push_back(rx);
            rx.status = RX_IDLE;
        }
    }
}

inline FRAMED frame_all(const std::vector<uint8_t>& bytes) {
    FRAMED f;
    DORVPKT rx{};
    frame_into(f, rx, bytes.data(), bytes.size());
    return f;
}

inline std::vector<uint8_t> wire_bytes(const DORVPKT& p) {
    std::vector<uint8_t> v;
    send_cmd(p, [&v](uint8_t b) -> int16_t {
        v.push_back(b);
        return 0;
    });
    return v;
}

// The decoder's verdict on a report: 0 decoded, 1 wrong length, -1 a
// report no decoder knows. 0x13 echoes a rejected command, any bytes.
inline int decode_any(const DORVPKT& r) {
    if (r.code == 0x13) return r.len >= 1 ? 0 : 1;
    std::vector<DORV_FIELD> fields;
    const int v = dorv_decode_fields(r, fields);
    return v == 2 ? -1 : v;
}

// ---- Talking to a receiver in real time ------------------------------------

// A line to a receiver: send bytes; receive whatever arrives within a wait.
struct LINK_IO {
    std::function<void(const uint8_t*, size_t)> send;
    std::function<size_t(uint8_t*, size_t, int timeout_ms)> recv;
};

// True when p is the answer `want` (a report number) to cmd; the 9-byte
// 0x4A answers the altitude command, not the position.
inline bool answers(const DORVPKT& p, int want, const DORVPKT& cmd) {
    if (dorv_report_number(p) != want) return false;
    if (want == 0x4A && cmd.code == 0x2A) return p.len == 9;
    return true;
}

// Reads until `until` says so or timeout_ms passes; packets go into f.
inline bool receive_until(LINK_IO& io, FRAMED& f, DORVPKT& rx, int timeout_ms,
                          const std::function<bool()>& until) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    uint8_t buf[1024];
    while (!until()) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              deadline - std::chrono::steady_clock::now())
                              .count();
        if (left <= 0) return false;
        const size_t n = io.recv(buf, sizeof buf, static_cast<int>(left));
        frame_into(f, rx, buf, n);
    }
    return true;
}

// Sends cmd and waits for the report `want` to arrive after it.
inline bool exchange(LINK_IO& io, FRAMED& f, DORVPKT& rx, const DORVPKT& cmd, int want,
                     int timeout_ms = 3000) {
    const size_t before = f.packets.size();
    const std::vector<uint8_t> b = wire_bytes(cmd);
    io.send(b.data(), b.size());
    return receive_until(io, f, rx, timeout_ms, [&] {
        for (size_t i = before; i < f.packets.size(); ++i)
            if (answers(f.packets[i], want, cmd)) return true;
        return false;
    });
}

// Every output of the system data decoder.
struct SYSTEM_DATA {
    short result;
    uint8_t op, ty, prn, n;
    ALM_INFO a{};
    ALH_PARMS h{};
    ION_INFO i{};
    UTC_INFO u{};
    NAV_INFO v{};
};
inline SYSTEM_DATA decode_0x58(const DORVPKT& r) {
    SYSTEM_DATA d{};
    d.result = rpt_0x58(r, d.op, d.ty, d.prn, d.n, d.a, d.h, d.i, d.u, d.v);
    return d;
}
