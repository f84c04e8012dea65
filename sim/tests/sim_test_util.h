// Helpers shared by the simulator's tests: framing a byte stream into
// packets and checking each against the decoder of its report.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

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
// report no decoder knows.
inline int decode_any(const DORVPKT& r) {
    uint8_t a, b, c, d, e, f, g, h, i, j;
    float fa, fb, fc, fd, fe, ff, fg, fh, fi;
    float f3[3];
    double d3[3], da, db, dc, dd;
    double d5[5];
    int16_t sa, sb, sc, sd;
    int16_t s8[8];
    int32_t la, lb;
    uint32_t ua, ub;
    uint16_t w[9];
    char id[5], msg[23];
    switch (dorv_report_number(r)) {
    case 0x13: return r.len >= 1 ? 0 : 1;
    case 0x3D: return rpt_0x3D(r, a, b, c, d, e, f);
    case 0x40: return rpt_0x40(r, a, fa, sa, fb, fc, fd, fe, ff, fg, fh, fi);
    case 0x41: return rpt_0x41(r, fa, sa, fb);
    case 0x42: return rpt_0x42(r, f3, fa);
    case 0x43: return rpt_0x43(r, f3, fa, fb);
    case 0x45: return rpt_0x45(r, a, b, c, d, e, f, g, h, i, j);
    case 0x46: return rpt_0x46(r, a, b);
    case 0x47: {
        uint8_t prn[RPT_0x47_MAX_SVS];
        float snr[RPT_0x47_MAX_SVS];
        return rpt_0x47(r, a, prn, snr);
    }
    case 0x48: return rpt_0x48(r, msg);
    case 0x49: {
        uint8_t hl[32];
        return rpt_0x49(r, hl);
    }
    case 0x4A: return r.len == 9 ? rpt_0x4A_2(r, fa, fb, a) : rpt_0x4A(r, fa, fb, fc, fd, fe);
    case 0x4B: return rpt_0x4B(r, a, b, c);
    case 0x4C: return rpt_0x4C(r, a, fa, fb, fc, fd);
    case 0x4D: return rpt_0x4D(r, fa);
    case 0x4E: return rpt_0x4E(r, a);
    case 0x4F: return rpt_0x4F(r, da, fa, sa, fb, sb, sc, sd, s8[0]);
    case 0x54: return rpt_0x54(r, fa, fb, fc);
    case 0x55: return rpt_0x55(r, a, b, c, d);
    case 0x56: return rpt_0x56(r, f3, fa, fb);
    case 0x57: return rpt_0x57(r, a, b, fa, sa);
    case 0x58: {
        ALM_INFO al{};
        ALH_PARMS hp{};
        ION_INFO io{};
        UTC_INFO ut{};
        NAV_INFO nv{};
        return rpt_0x58(r, a, b, c, d, al, hp, io, ut, nv);
    }
    case 0x59: {
        uint8_t s[32];
        return rpt_0x59(r, a, s);
    }
    case 0x5A: return rpt_0x5A(r, a, fa, fb, fc, fd, da);
    case 0x5B: return rpt_0x5B(r, a, fa, b, c, fb, d, fc);
    case 0x5C: return rpt_0x5C(r, a, b, c, d, e, fa, fb, fc, fd, f, g, h, i);
    case 0x6D: {
        uint8_t prn[RPT_0x6D_MAX_SVS];
        return rpt_0x6D(r, a, b, c, fa, fb, fc, fd, prn);
    }
    case 0x6E: return rpt_0x6E(r, a, b, c);
    case 0x6F: {
        cph1_msg_struct m{};
        return rpt_0x6F01(r, m);
    }
    case 0x70: return rpt_0x70(r, a, b, c, d);
    case 0x72: {
        DORV_POS_FILT_PARMS pf{};
        return rpt_0x72(r, sa, pf);
    }
    case 0x74: return rpt_0x74(r, fa);
    case 0x78: return rpt_0x78(r, sa);
    case 0x7B: return rpt_0x7B(r, a, b, la);
    case 0x7F: return rpt_0x7F(r, a, b, w[0], w[1], w[2], w[3], w[4], w[5], w[6], w[7], w[8], id);
    case 0x82: return rpt_0x82(r, a);
    case 0x83: return rpt_0x83(r, d3, da, fa);
    case 0x84: return rpt_0x84(r, da, db, dc, dd, fa);
    case 0x85: return rpt_0x85(r, a, b, c, d, e, f, fa, fb, fc, fd);
    case 0xBB: {
        DORV_RCVR_CFG cfg{};
        return rpt_0xBB(r, cfg);
    }
    case 0xBC: return rpt_0xBC(r, a, b, c, d, e, f, g, h, i, j);
    case 0x103: return rpt_0x8F03(r, a, b, c, d, e, f);
    case 0x115: return rpt_0x8F15(r, sa, d5);
    case 0x117: return rpt_0x8F17(r, a, sa, fa, fb, fc, fd, fe);
    case 0x118: return rpt_0x8F18(r, a, sa, da, db, dc, dd, fa);
    case 0x119: return rpt_0x8F19(r, a);
    case 0x120: {
        double v[3];
        uint8_t prn[8];
        return rpt_0x8F20(r, a, v, da, db, dc, dd, sa, b, c, sb, prn, s8);
    }
    case 0x123: return rpt_0x8F23(r, a, ua, sa, b, c, la, ub, lb, sb, sc, sd);
    case 0x124: return rpt_0x8F24(r, sa, sb);
    case 0x125: return rpt_0x8F25(r, sa);
    case 0x126: return rpt_0x8F26(r, la);
    case 0x127: return rpt_0x8F27(r, ua, sa);
    case 0x140: return rpt_0x8F40(r, a, b, sa, sb, id);
    default: return -1;
    }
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
