// The simulated receiver on its serial line: commands framed from the PC's
// bytes, answers and automatic reports framed onto the line at its rate,
// faults from the seed, a line break, and garbling while the two ends'
// settings differ. Time is simulated nanoseconds since the start; nothing
// here reads a clock.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "sim_receiver.h"

struct SIM_LINE {
    int baud = 9600;
    int data_bits = 8;
    char parity = 'N';
    int stop_bits = 1;
    bool operator==(const SIM_LINE&) const = default;
};

// Nanoseconds one character takes on a line: start, data, parity, stop bits.
int64_t sim_char_ns(const SIM_LINE& l);

struct SIM_OUT_BYTE {
    uint8_t b;
    int64_t due_ns; // when its last bit has arrived
    SIM_LINE line;  // the settings it was sent with
    bool latched;   // b is already as the PC end took it (see sim_wire_set_pc)
};

struct SIM_WIRE {
    SIM_RECEIVER rx;
    SIM_LINE rx_out, rx_in;        // the receiver's port 0, transmit and receive side
    SIM_LINE pc;                   // the PC end of the line
    DORVPKT in{};                  // commands being framed
    std::vector<SIM_EMIT> pending; // by time
    std::deque<SIM_OUT_BYTE> out;
    int64_t now_ns = 0;
    int64_t next_second_ns = 0;
    int64_t line_free_ns = 0;
    uint64_t rng = 0;
    uint64_t garbled_out = 0, garbled_in = 0;
    bool break_on = false;
    bool transparent = false; // no line between the ends (TCP): nothing is garbled
};

// start: GPS time of simulated time 0, a whole second. False with error set
// when the options name an almanac that cannot be read.
bool sim_wire_init(SIM_WIRE& w, const SIM_OPTIONS& opt, double start, std::string& error);
// Runs the receiver up to now_ns: automatic reports, delayed answers.
void sim_wire_advance(SIM_WIRE& w, int64_t now_ns);
// Bytes from the PC, arriving at now_ns.
void sim_wire_write(SIM_WIRE& w, const uint8_t* p, size_t n, int64_t now_ns);
// Bytes that have reached the PC by now_ns, at most n.
size_t sim_wire_read(SIM_WIRE& w, uint8_t* buf, size_t n, int64_t now_ns);
// The PC end changes its line settings at now_ns. Bytes that have already
// arrived were taken with the old settings and keep what those made of them.
void sim_wire_set_pc(SIM_WIRE& w, const SIM_LINE& pc, int64_t now_ns);
// Simulated time at which the next byte reaches the PC, or the receiver
// next has something to do.
int64_t sim_wire_next_due_ns(const SIM_WIRE& w);
// The PC holds the line in the break state, or releases it.
void sim_wire_break(SIM_WIRE& w, bool on, int64_t now_ns);
// Drops what has reached the PC but was not read.
void sim_wire_purge(SIM_WIRE& w, int64_t now_ns);
