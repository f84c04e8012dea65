/*
 * Checks how a receiver's text reply becomes a set of port codes, and how those codes become line
 * settings and the status text of a COM port. Replies go through parse_probe_reply, where both the
 * result and the partly filled PortSettings are compared; codes go through port_line and
 * port_status_text. A code is a small number and not the value itself: baud code 7 stands for
 * 9600, data bits code 3 for 8.
 */
#include <gtest/gtest.h>

#include <ostream>

#include "dorv_serial.h"
#include "port_settings.h"

// Global, where the test macros' lookup finds it.
inline std::ostream& operator<<(std::ostream& os, const PortSettings& p) {
    // The casts print the codes as numbers, since a stream shows a uint8_t as a character.
    return os << "{flag " << int(p.flag) << ", baud " << int(p.baud) << ", bits "
              << int(p.data_bits) << ", parity " << int(p.parity) << ", stop " << int(p.stop_bits)
              << "}";
}

namespace {

// Fields the parser has not reached keep what they held before: 0xEE.
constexpr uint8_t U = 0xEE;

struct REPLY_CASE {
    const char* reply;
    int result;
    PortSettings after;
};

TEST(ParseProbeReply, EveryStepAndFailure) {
    // The failure results follow the order of the reply, which has stop bits before parity, while
    // PortSettings has parity before stop bits. A reply ending after 4800,8,1,N therefore gives -8
    // with stop_bits already 0 and parity still 0xEE.
    const REPLY_CASE cases[] = {
        {"PR0;PORT,0,DORV,9600,8,1,N,NONE,;READY;", 0, {1, 7, 3, 0, 0}},
        {"PR0;PORT,1,DORV,38400,7,2,E,NONE,;;", 0, {2, 9, 2, 2, 1}},
        {"PR0 PORT,0,DORV,9600,8,1,N,NONE,;READY;", -1, {U, U, U, U, U}},
        {"PR0;PORT 0 DORV", -1, {U, U, U, U, U}},
        {"PR0;PORT,2,DORV,9600,8,1,N,NONE,;READY;", -2, {U, U, U, U, U}},
        {"PR0;PORT,0", -2, {1, U, U, U, U}},
        {"PR0;PORT,0,DORV", -2, {1, U, U, U, U}},
        {"PR0;PORT,0,DORV,9601,8,1,N,NONE,;READY;", -3, {1, U, U, U, U}},
        {"PR0;PORT,0,DORV,,8,1,N,NONE,;READY;", -3, {1, U, U, U, U}},
        {"PR0;PORT,0,DORV,96x0,8,1,N,NONE,;READY;", -3, {1, U, U, U, U}},
        {"PR0;PORT,0,DORV,4800", -4, {1, 6, U, U, U}},
        {"PR0;PORT,0,DORV,4800,8", -4, {1, 6, U, U, U}},
        {"PR0;PORT,0,DORV,4800,6,1,N,NONE,;READY;", -5, {1, 6, U, U, U}},
        {"PR0;PORT,0,DORV,4800,8,1", -6, {1, 6, 3, U, U}},
        {"PR0;PORT,0,DORV,4800,8,3,N,NONE,;READY;", -7, {1, 6, 3, U, U}},
        {"PR0;PORT,0,DORV,4800,8,1,N", -8, {1, 6, 3, U, 0}},
        {"PR0;PORT,0,DORV,4800,8,1,M,NONE,;READY;", -9, {1, 6, 3, U, 0}},
        {"PR0;PORT,0,DORV,4800,8,1,O,NONE", -10, {1, 6, 3, 1, 0}},
        {"PR0;PORT,0,DORV,4800,8,1,O,NONE,;READY", -11, {1, 6, 3, 1, 0}},
        {"PR0;PORT,0,DORV,4800,8,1,O,NONE,READY", -11, {1, 6, 3, 1, 0}},
    };
    for (const REPLY_CASE& c : cases) {
        PortSettings ps{U, U, U, U, U};
        EXPECT_EQ(parse_probe_reply(c.reply, ps), c.result) << c.reply;
        EXPECT_EQ(ps, c.after) << c.reply;
    }
}

TEST(ParseProbeReply, The4800OddReplyAndItsStatusText) {
    PortSettings ps;
    ASSERT_EQ(parse_probe_reply("PR0;PORT,0,DORV,4800,8,1,O,NONE,;READY;\r\n", ps), 0);
    EXPECT_EQ(ps, (PortSettings{1, 6, 3, 1, 0}));
    EXPECT_EQ(port_status_text(1, ps), "COM1 4800, 8-Odd-1");
}

TEST(PortSettings, CodesToLineAndText) {
    SERIAL_SETTINGS line;
    ASSERT_TRUE(port_line(PortSettings{}, line));
    EXPECT_EQ(line.baud, 9600);
    EXPECT_EQ(line.data_bits, 5);
    EXPECT_EQ(line.parity, 'N');
    EXPECT_EQ(line.stop_bits, 1);
    // Code 0 is shown as 0000, although port_line gives 9600 for it.
    EXPECT_EQ(port_status_text(4, PortSettings{}), "COM4 0000, 5-None-1");

    ASSERT_TRUE(port_line(PortSettings{0, 1, 2, 2, 1}, line));
    EXPECT_EQ(line.baud, 110);
    EXPECT_EQ(line.data_bits, 7);
    EXPECT_EQ(line.parity, 'E');
    EXPECT_EQ(line.stop_bits, 2);
    EXPECT_EQ(port_status_text(12, PortSettings{0, 9, 3, 0, 1}), "COM12 38400, 8-None-2");

    // Each entry is one past the highest valid code in a single field: 9, 3, 2 and 1.
    const PortSettings out_of_range[] = {
        {0, 10, 0, 0, 0}, {0, 0, 4, 0, 0}, {0, 0, 0, 3, 0}, {0, 0, 0, 0, 2}};
    for (const PortSettings& ps : out_of_range)
        EXPECT_FALSE(port_line(ps, line)) << ps;
    // An unknown code becomes a question mark in its own place; the other fields are still written
    // out.
    EXPECT_EQ(port_status_text(1, PortSettings{0, 10, 0, 3, 0}), "COM1 ?, 5-?-1");
}

} // namespace
