#include "sim_wire.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "t_format.h"
#include "t_parser.h"

namespace {

constexpr int64_t SECOND_NS = 1000000000;
// A receiver keeps at most this much output waiting for the line; more is
// lost, as from a full transmit buffer.
constexpr int64_t MAX_BACKLOG_NS = 2 * SECOND_NS;
// What has reached the PC but was not read is kept up to this many bytes,
// then the oldest are lost, as in an overrun receive buffer.
constexpr size_t MAX_UNREAD = 65536;
// The break reply goes out at the receiver's start-up settings, which the
// PC opens the port with, so that it can be read whatever the port is set to.
constexpr SIM_LINE BREAK_LINE{9600, 8, 'N', 1};

double gps_at(const SIM_WIRE& w, int64_t ns) {
    return w.rx.start + static_cast<double>(ns) * 1e-9;
}
int64_t ns_at(const SIM_WIRE& w, double t) {
    return static_cast<int64_t>(std::llround((t - w.rx.start) * 1e9));
}

uint64_t next_u64(SIM_WIRE& w) {
    w.rng += 0x9E3779B97F4A7C15ull;
    return sim_mix(w.rng);
}
double next01(SIM_WIRE& w) {
    return static_cast<double>(next_u64(w) >> 11) * 0x1.0p-53;
}
int next_int(SIM_WIRE& w, int lo, int hi) {
    return lo + static_cast<int>(next_u64(w) % static_cast<uint64_t>(hi - lo + 1));
}

SIM_LINE line_of(const SIM_PORT& p, bool transmit) {
    SIM_LINE l;
    SIM_PORT q = p;
    if (!transmit) q.out_baud = p.in_baud;
    sim_port_line(q, l.baud, l.data_bits, l.parity, l.stop_bits);
    return l;
}

// What a byte sent with one set of line settings looks like when read with
// another: deterministic, and seldom the byte itself.
uint8_t garble(uint64_t seed, uint64_t& count, uint8_t b) {
    return static_cast<uint8_t>(sim_mix(seed ^ (count++ << 8) ^ b) >> 24);
}

void put_bytes(SIM_WIRE& w, const uint8_t* p, size_t n, const SIM_LINE& line, int64_t at_ns) {
    int64_t t = std::max(at_ns, w.line_free_ns);
    if (t - at_ns > MAX_BACKLOG_NS) return;
    const int64_t step = sim_char_ns(line);
    for (size_t i = 0; i < n; ++i) {
        t += step;
        w.out.push_back({p[i], t, line, false});
    }
    w.line_free_ns = t;
}

void put_text(SIM_WIRE& w, const std::string& s, const SIM_LINE& line, int64_t at_ns) {
    put_bytes(w, reinterpret_cast<const uint8_t*>(s.data()), s.size(), line, at_ns);
}

std::vector<uint8_t> framed(const DORVPKT& p) {
    std::vector<uint8_t> v;
    v.reserve(2 * static_cast<size_t>(p.len) + 4);
    send_cmd(p, [&v](uint8_t b) -> int16_t {
        v.push_back(b);
        return 0;
    });
    return v;
}

std::string fault_sentence(SIM_WIRE& w) {
    char b[96];
    if (next01(w) < 0.5) {
        std::snprintf(b, sizeof b, "GPGGA,%06d.00,4851.396,N,00221.132,E,1,%02d,1.1,60.0,M,,M,,",
                      next_int(w, 0, 235959), next_int(w, 4, 12));
        uint8_t cs = 0;
        for (const char* c = b; *c; ++c)
            cs ^= static_cast<uint8_t>(*c);
        char out[128];
        std::snprintf(out, sizeof out, "$%s*%02X\r\n", b, cs);
        return out;
    }
    std::snprintf(b, sizeof b, ">RPV%05d+4885660+0023522%03d%03d1;ID=SIM1;*%02X<\r\n",
                  next_int(w, 0, 86399), next_int(w, 0, 999), next_int(w, 0, 359),
                  next_int(w, 0, 255));
    return b;
}

// One report onto the line, with whatever faults the dice give it.
void put_packet(SIM_WIRE& w, const DORVPKT& pkt, int64_t at_ns) {
    const unsigned f = w.rx.opt.faults;
    const double rate = w.rx.opt.fault_rate;
    auto hit = [&](unsigned bit) { return (f & bit) && next01(w) < rate; };
    if (hit(SIM_FAULT_NOISE)) {
        uint8_t noise[8];
        const int n = next_int(w, 1, 8);
        for (int i = 0; i < n; ++i)
            noise[i] = static_cast<uint8_t>(next_u64(w));
        put_bytes(w, noise, static_cast<size_t>(n), w.rx_out, at_ns);
    }
    if (hit(SIM_FAULT_TEXT)) put_text(w, fault_sentence(w), w.rx_out, at_ns);
    if (hit(SIM_FAULT_LONG)) {
        std::vector<uint8_t> v = {DLE, 0x8F};
        const int n = next_int(w, DORV_MAX_DATA + 1, DORV_MAX_DATA + 40);
        for (int i = 0; i < n; ++i)
            v.push_back(static_cast<uint8_t>(0x20 + next_int(w, 0, 0x5E)));
        v.push_back(DLE);
        v.push_back(ETX);
        put_bytes(w, v.data(), v.size(), w.rx_out, at_ns);
    }
    DORVPKT p = pkt;
    if (p.len > 0 && hit(SIM_FAULT_CORRUPT))
        p.buf[next_int(w, 0, p.len - 1)] ^= static_cast<uint8_t>(1u << next_int(w, 0, 7));
    if (hit(SIM_FAULT_LENGTH)) {
        if (p.len > 0 && next01(w) < 0.5)
            --p.len;
        else if (p.len < DORV_MAX_DATA)
            p.buf[p.len++] = static_cast<uint8_t>(next_u64(w));
    }
    std::vector<uint8_t> v = framed(p);
    if (hit(SIM_FAULT_DROP)) v.erase(v.begin() + next_int(w, 0, static_cast<int>(v.size()) - 1));
    put_bytes(w, v.data(), v.size(), w.rx_out, at_ns);
}

void apply_line(SIM_WIRE& w, const SIM_PORT& p) {
    w.rx_out = line_of(p, true);
    w.rx_in = line_of(p, false);
}

void release(SIM_WIRE& w, const SIM_EMIT& e) {
    if (e.line_before) apply_line(w, e.line);
    const int64_t at = ns_at(w, e.at);
    if (!e.text.empty())
        put_text(w, e.text, w.rx_out, at);
    else
        put_packet(w, e.pkt, at);
    if (e.line_after) apply_line(w, e.line);
}

void add_pending(SIM_WIRE& w, std::vector<SIM_EMIT>& emits) {
    for (SIM_EMIT& e : emits) {
        auto pos = std::upper_bound(w.pending.begin(), w.pending.end(), e.at,
                                    [](double t, const SIM_EMIT& x) { return t < x.at; });
        w.pending.insert(pos, std::move(e));
    }
    emits.clear();
}

void release_until(SIM_WIRE& w, int64_t ns) {
    size_t k = 0;
    while (k < w.pending.size() && ns_at(w, w.pending[k].at) <= ns)
        release(w, w.pending[k++]);
    w.pending.erase(w.pending.begin(), w.pending.begin() + static_cast<long>(k));
}

// A byte as the other end reads it: garbled while the two ends' settings
// differ, cut to 7 bits on a 7-bit line.
uint8_t carried(const SIM_WIRE& w, uint8_t b, const SIM_LINE& sent, uint64_t& count,
                uint64_t salt) {
    if (w.transparent) return b;
    if (!(sent == w.pc)) return garble(w.rx.opt.seed ^ salt, count, b);
    return sent.data_bits == 7 ? b & 0x7F : b;
}

} // namespace

int64_t sim_char_ns(const SIM_LINE& l) {
    const int bits = 1 + l.data_bits + (l.parity == 'N' ? 0 : 1) + l.stop_bits;
    return static_cast<int64_t>(bits) * SECOND_NS / std::max(l.baud, 1);
}

bool sim_wire_init(SIM_WIRE& w, const SIM_OPTIONS& opt, double start, std::string& error) {
    w = SIM_WIRE{};
    if (!sim_receiver_init(w.rx, opt, std::floor(start), error)) return false;
    apply_line(w, w.rx.cur.port[0]);
    w.pc = w.rx_out;
    w.rng = sim_mix(opt.seed ^ 0x5EEDF00Dull);
    return true;
}

void sim_wire_advance(SIM_WIRE& w, int64_t now_ns) {
    if (now_ns < w.now_ns) now_ns = w.now_ns;
    std::vector<SIM_EMIT> emits;
    while (w.next_second_ns <= now_ns) {
        release_until(w, w.next_second_ns - 1);
        sim_second(w.rx, gps_at(w, w.next_second_ns), emits);
        add_pending(w, emits);
        release_until(w, w.next_second_ns);
        w.next_second_ns += SECOND_NS;
    }
    release_until(w, now_ns);
    w.now_ns = now_ns;
    while (w.out.size() > MAX_UNREAD && w.out.front().due_ns <= now_ns)
        w.out.pop_front();
}

void sim_wire_write(SIM_WIRE& w, const uint8_t* p, size_t n, int64_t now_ns) {
    sim_wire_advance(w, now_ns);
    if (w.break_on) return; // nothing gets through a line held in break
    std::vector<SIM_EMIT> emits;
    for (size_t i = 0; i < n; ++i) {
        // Per byte: a command earlier in the same write may change the line.
        const uint8_t b = carried(w, p[i], w.rx_in, w.garbled_in, 0xC0FFEEull);
        dorv_input_proc(w.in, b);
        if (w.in.status != RX_COMPLETE) continue;
        sim_command(w.rx, w.in, gps_at(w, w.now_ns), emits);
        w.in.status = RX_IDLE;
        add_pending(w, emits);
        release_until(w, w.now_ns);
    }
}

size_t sim_wire_read(SIM_WIRE& w, uint8_t* buf, size_t n, int64_t now_ns) {
    sim_wire_advance(w, now_ns);
    size_t k = 0;
    while (k < n && !w.out.empty() && w.out.front().due_ns <= w.now_ns) {
        const SIM_OUT_BYTE& o = w.out.front();
        buf[k++] = o.latched ? o.b : carried(w, o.b, o.line, w.garbled_out, 0);
        w.out.pop_front();
    }
    return k;
}

void sim_wire_set_pc(SIM_WIRE& w, const SIM_LINE& pc, int64_t now_ns) {
    sim_wire_advance(w, now_ns);
    if (pc == w.pc) return;
    // What the UART already holds was received under the old settings.
    for (SIM_OUT_BYTE& o : w.out) {
        if (o.due_ns > w.now_ns) break;
        if (!o.latched) {
            o.b = carried(w, o.b, o.line, w.garbled_out, 0);
            o.latched = true;
        }
    }
    w.pc = pc;
}

int64_t sim_wire_next_due_ns(const SIM_WIRE& w) {
    int64_t t = w.next_second_ns;
    if (!w.out.empty()) t = std::min(t, w.out.front().due_ns);
    if (!w.pending.empty()) t = std::min(t, ns_at(w, w.pending.front().at));
    return t;
}

void sim_wire_break(SIM_WIRE& w, bool on, int64_t now_ns) {
    sim_wire_advance(w, now_ns);
    if (on) {
        w.break_on = true;
        w.in = DORVPKT{}; // a break ends any command being received
        return;
    }
    if (!w.break_on) return;
    w.break_on = false;
    put_text(w, sim_break_text(w.rx), BREAK_LINE, w.now_ns);
}

void sim_wire_purge(SIM_WIRE& w, int64_t now_ns) {
    sim_wire_advance(w, now_ns);
    while (!w.out.empty() && w.out.front().due_ns <= w.now_ns)
        w.out.pop_front();
}
