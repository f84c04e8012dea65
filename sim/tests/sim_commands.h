// The commands of the two programs and the reports that answer them, shared
// by the tests of the line, the in-process device and dorvsim.
#pragma once

#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "sim_test_util.h"
#include "t_format.h"

// Drives a receiver link through a table of commands and checks the reports that come back. Each
// row pairs a function that builds one command packet with the report numbers expected in answer,
// and the runner walks the rows in table order over a single link. It sends a row without an
// answer and moves on, and otherwise waits for the row's first report. Packets collected along the
// way are decoded at the end, so a report that no row waited for is checked too.
struct COMMAND_CASE {
    const char* name;
    // Takes plain command functions as well as lambdas that fix the arguments, so each row can be
    // called with just the packet to fill.
    std::function<void(DORVPKT&)> build;
    // Report numbers, with 0x8E superpackets written as 0x100 plus the second byte: the 0x8E15
    // commands expect 0x115. Empty means that no report is awaited.
    std::vector<int> answer;
};

// The values are matched to the fields of DORV_RCVR_CFG by position, so a change in the order of
// its fields changes what the "config set" row sends.
inline DORV_RCVR_CFG a_config() {
    DORV_RCVR_CFG c{0, 0, 3, 1, 0, 0.1f, 32.0f, 10.0f, 5.0f, 20};
    return c;
}

// Every command the two programs send, with the reports that answer it (in
// order). The resets come last, since they change what later commands get.
inline const std::vector<COMMAND_CASE>& sim_commands() {
    // Built once, on the first call; later calls return a reference to the same table.
    static const std::vector<COMMAND_CASE> commands = {
        {"version", cmd_0x1F, {0x45}},
        {"time", cmd_0x21, {0x41}},
        {"initial XYZ", [](DORVPKT& c) { cmd_0x23(c, 4.2e6f, 1.7e5f, 4.78e6f); }, {}},
        {"initial LLA", [](DORVPKT& c) { cmd_0x2B(c, 0.85f, 0.04f, 60); }, {}},
        {"accurate XYZ", [](DORVPKT& c) { cmd_0x31(c, 4.2e6f, 1.7e5f, 4.78e6f); }, {}},
        {"accurate LLA", [](DORVPKT& c) { cmd_0x32(c, 0.85f, 0.04f, 60); }, {}},
        {"selection", cmd_0x24, {0x6D}},
        {"health", cmd_0x26, {0x46, 0x4B}},
        {"signal levels", cmd_0x27, {0x47}},
        {"altitude query", cmd_0x2Aq, {0x4A}},
        {"altitude set", [](DORVPKT& c) { cmd_0x2As(c, 100); }, {0x4A}},
        {"altitude off", cmd_0x2Ad, {0x4A}},
        {"oscillator", cmd_0x2D, {0x4D}},
        {"set time", [](DORVPKT& c) { cmd_0x2E(c, 345600, 2300); }, {0x4E}},
        {"I/O query", cmd_0x35q, {0x55}},
        {"I/O set", [](DORVPKT& c) { cmd_0x35s(c, 0x13, 0x03, 0, 0); }, {0x55}},
        {"last fix", cmd_0x37, {0x57, 0x4A, 0x56}},
        {"almanac", [](DORVPKT& c) { cmd_0x38q(c, 2, 5); }, {0x58}},
        {"health page", [](DORVPKT& c) { cmd_0x38q(c, 3, 0); }, {0x58}},
        {"ionosphere", [](DORVPKT& c) { cmd_0x38q(c, 4, 0); }, {0x58}},
        {"UTC", [](DORVPKT& c) { cmd_0x38q(c, 5, 0); }, {0x58}},
        {"ephemeris", [](DORVPKT& c) { cmd_0x38q(c, 6, 5); }, {0x58}},
        {"track one", [](DORVPKT& c) { cmd_0x3C(c, 7); }, {0x5C}},
        {"DGPS query", cmd_0x62q, {0x82}},
        {"DGPS set", [](DORVPKT& c) { cmd_0x62s(c, 2); }, {0x82}},
        {"DGPS one", [](DORVPKT& c) { cmd_0x65(c, 7); }, {0x85}},
        {"filter query", cmd_0x70q, {0x70}},
        {"filter set", [](DORVPKT& c) { cmd_0x70s(c, 0, 1, 0, 0); }, {0x70}},
        {"NMEA query", cmd_0x7Aq, {0x7B}},
        {"NMEA set", [](DORVPKT& c) { cmd_0x7As(c, 5, 0); }, {0x7B}},
        {"BEXA query", cmd_0x7Eq, {0x7F}},
        {"BEXA set",
         [](DORVPKT& c) { cmd_0x7Es(c, 1, 0, 0, 0, 0, 0, 10, 0, 0, 0, "CAR"); },
         {0x7F}},
        {"config query 0", [](DORVPKT& c) { cmd_0xBBq(c, 0); }, {0xBB}},
        {"config query 3", [](DORVPKT& c) { cmd_0xBBq(c, 3); }, {0xBB}},
        {"config set", [](DORVPKT& c) { cmd_0xBBs(c, a_config()); }, {0xBB}},
        {"port query 0", [](DORVPKT& c) { cmd_0xBCq(c, 0); }, {0xBC}},
        {"port query 1", [](DORVPKT& c) { cmd_0xBCq(c, 1); }, {0xBC}},
        {"port 1 set", [](DORVPKT& c) { cmd_0xBCs(c, 1, 6, 6, 3, 1, 0, 0, 2, 2, 0); }, {0xBC}},
        {"datum query", cmd_0x8E15q, {0x115}},
        {"datum set", [](DORVPKT& c) { cmd_0x8E15s(c, 0); }, {0x115}},
        {"UTM query", cmd_0x8E19q, {0x119}},
        {"UTM on", [](DORVPKT& c) { cmd_0x8E19(c, 1); }, {0x119}},
        {"superpacket query", cmd_0x8E20q, {0x120}},
        {"superpacket off", [](DORVPKT& c) { cmd_0x8E20(c, 0); }, {0x120}},
        {"superpacket on", [](DORVPKT& c) { cmd_0x8E20(c, 1); }, {0x120}},
        {"save settings", cmd_0x8E26s, {0x126}},
        {"unknown ID",
         [](DORVPKT& c) {
             // The last argument of cmd_0xxx must match the number of bytes in the array, here 3.
             const uint8_t b[] = {0x99, 1, 2};
             cmd_0xxx(c, b, 3);
         },
         {0x13}},
        {"wrong length",
         [](DORVPKT& c) {
             // The ID of the "time" row with one extra byte, so the expected report changes from
             // 0x41 to 0x13.
             const uint8_t b[] = {0x21, 7};
             cmd_0xxx(c, b, 2);
         },
         {0x13}},
        {"no such port", [](DORVPKT& c) { cmd_0xBCq(c, 5); }, {0x13}},
        {"bad port codes",
         [](DORVPKT& c) { cmd_0xBCs(c, 0, 12, 12, 3, 0, 0, 0, 2, 2, 0); },
         {0x13}},
        {"no such data type", [](DORVPKT& c) { cmd_0x38q(c, 9, 0); }, {0x13}},
        {"unknown superpacket",
         [](DORVPKT& c) {
             // The first byte is the one the superpacket rows use; the second is what makes this
             // an unknown one.
             const uint8_t b[] = {0x8E, 0x77};
             cmd_0xxx(c, b, 2);
         },
         {0x13}},
        {"warm reset", cmd_0x25, {0x45}},
        {"cold reset", [](DORVPKT& c) { cmd_0x1E(c, DORV_RESET_ERASE_RAM); }, {0x45}},
        {"factory reset", [](DORVPKT& c) { cmd_0x1E(c, DORV_RESET_FACTORY); }, {0x45}},
    };
    return commands;
}

// Sends every command over io, each answered by its report; every report that
// comes back decodes, and a 0x13 (packet not understood) comes back only
// where one is expected.
inline void run_every_command(LINK_IO& io) {
    // Shared by all the exchanges, so that its packets build up over the whole run for the checks
    // after the loop.
    FRAMED f;
    DORVPKT rx{};
    size_t bad_expected = 0;
    for (const COMMAND_CASE& c : sim_commands()) {
        // Adds the row's name to any failure reported in this pass of the loop.
        SCOPED_TRACE(c.name);
        // A fresh zeroed packet for each row, so nothing is left over from the previous command.
        DORVPKT cmd{};
        c.build(cmd);
        // Must come before answer[0] is read, since indexing an empty vector is undefined.
        if (c.answer.empty()) {
            const std::vector<uint8_t> b = wire_bytes(cmd);
            io.send(b.data(), b.size());
            continue;
        }
        // The comparison adds 1 or 0; with the present table the total reaches 6.
        bad_expected += c.answer[0] == 0x13;
        // Only the first number is awaited: for "last fix" that is 0x57, while 0x4A and 0x56 are
        // not checked by number here. A failed EXPECT does not stop the loop, so the later rows
        // still run.
        EXPECT_TRUE(exchange(io, f, rx, cmd, c.answer[0]));
    }
    size_t bad = 0;
    for (const DORVPKT& p : f.packets) {
        EXPECT_EQ(decode_any(p), 0) << std::hex << dorv_report_number(p);
        bad += p.code == 0x13;
    }
    // Equality catches both a missing rejection and an extra one, such as a 0x13 sent in reply to
    // a row that expects no answer.
    EXPECT_EQ(bad, bad_expected);
}
