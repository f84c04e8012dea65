/*
 * Checks the dialogues that set up the receiver: the keys typed at the prompts must lead to
 * exactly the packet that the encoders build for the same values. Tables list each dialogue's key,
 * answers and expected packet, and the tests run them through press in full, as queries, broken
 * off at each prompt, or with values out of range. The last part covers the receiver's serial
 * port, where the PC's own port may have to change along with it. fresh is called before each
 * table row, so no screen text or awaited reply carries over.
 */
#include "dorv_cfg.h"

#include <array>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "chat_bench.h"

using namespace chat_bench;

namespace {

// One dialogue run: the key (and the 0x8E menu key when key is '='), the
// answers in prompt order, and the packet the encoders give for them.
struct DIALOGUE {
    const char* name;
    int key;
    std::vector<std::string> answers;
    // Fills a zeroed packet by calling the encoder directly, past the dialogue.
    std::function<void(DORVPKT&)> expect;
};

DORVPKT expected(const DIALOGUE& d) {
    DORVPKT p{};
    d.expect(p);
    return p;
}

// Joins the first n answers; n must not exceed the size of the list. A smaller n stops the typing
// just before prompt n, counted from 0.
std::string joined(const std::vector<std::string>& a, size_t n) {
    std::string s;
    for (size_t i = 0; i < n; ++i)
        s += a[i];
    return s;
}

// Numbers end with Enter, while yes is a single key. The first answer picks between changing (1)
// and asking (0), so these strings equal on and off and differ in meaning only.
const std::string on = "1\r", off = "0\r", change = "1\r", query = "0\r", yes = "y";

std::vector<DIALOGUE> changes() {
    // The on and off answers become bit masks. For NMEA, seven answers with the first and last on
    // give bits 0 and 6, or 0x41; for BEXA, five answers with the first and last on give 0x11. The
    // "n" in the serial port row says that the PC is not on that port, so the PC port stays as it
    // is.
    return {
        {"I/O options",
         'O',
         {change, on, on, off, off, on, off, on, off, off, off, on, yes},
         [](DORVPKT& p) { cmd_0x35s(p, 0x23, 0x02, 0x00, 0x08); }},
        {"DGPS mode", 'D', {change, "2\r", yes}, [](DORVPKT& p) { cmd_0x62s(p, 2); }},
        {"filters",
         'l',
         {change, on, off, on, "0\r", yes},
         [](DORVPKT& p) { cmd_0x70s(p, 1, 0, 1, 0); }},
        {"NMEA",
         'q',
         {change, "5\r", on, off, off, off, off, off, on, yes},
         [](DORVPKT& p) { cmd_0x7As(p, 5, 0x41); }},
        {"BEXA",
         'a',
         {change, on, off, off, off, on, "30\r", "1\r", "0\r", "60\r", "0\r", "2\r", "0\r", "0\r",
          "65535\r", "AB\r", yes},
         [](DORVPKT& p) { cmd_0x7Es(p, 0x11, 30, 1, 0, 60, 0, 2, 0, 0, 65535, "AB"); }},
        {"receiver config",
         'p',
         {change, "3\r", "4\r", "2\r", "1\r", "0\r", "10\r", "3.5\r", "12\r", "6\r", "30\r", yes},
         [](DORVPKT& p) {
             // The angle is typed in degrees and sent in radians: 10 becomes about 0.1745.
             DORV_RCVR_CFG c{3, 4, 2, 1, 0, static_cast<float>(10 * M_PI / 180), 3.5f, 12, 6, 30};
             cmd_0xBBs(p, c);
         }},
        {"serial port, PC elsewhere",
         'U',
         {change, "1\r", "6\r", "6\r", "3\r", "2\r", "1\r", "0\r", "2\r", "2\r", "n", yes},
         [](DORVPKT& p) { cmd_0xBCs(p, 1, 6, 6, 3, 2, 1, 0, 2, 2, 0); }},
        {"datum", '=', {"d", change, "5\r", yes}, [](DORVPKT& p) { cmd_0x8E15s(p, 5); }},
        {"UTM", '=', {"f", change, "1\r", yes}, [](DORVPKT& p) { cmd_0x8E19(p, 1); }},
        {"0x8F-20 output", '=', {"p", change, "1\r", yes}, [](DORVPKT& p) { cmd_0x8E20(p, 1); }},
    };
}

std::vector<DIALOGUE> queries() {
    // A query has no yes at its end, as it is sent without confirmation. Receiver config and
    // serial port take one more number, which goes into the query packet.
    return {
        {"I/O options", 'O', {query}, cmd_0x35q},
        {"DGPS mode", 'D', {query}, cmd_0x62q},
        {"filters", 'l', {query}, cmd_0x70q},
        {"NMEA", 'q', {query}, cmd_0x7Aq},
        {"BEXA", 'a', {query}, cmd_0x7Eq},
        {"receiver config", 'p', {query, "3\r"}, [](DORVPKT& p) { cmd_0xBBq(p, 3); }},
        {"serial port", 'U', {query, "1\r"}, [](DORVPKT& p) { cmd_0xBCq(p, 1); }},
        {"datum", '=', {"d", query}, cmd_0x8E15q},
        {"UTM", '=', {"f", query}, cmd_0x8E19q},
        {"0x8F-20 output", '=', {"p", query}, cmd_0x8E20q},
    };
}

class Cfg : public ChatBench {
  protected:
    void SetUp() override { fresh(); }
};

TEST_F(Cfg, EachChangeSendsItsPacketAfterConfirmation) {
    for (const auto& d : changes()) {
        fresh();
        const auto sent = press(d.key, joined(d.answers, d.answers.size()));
        ASSERT_EQ(sent.size(), 1u) << d.name << "\n" << con_screen_text();
        EXPECT_TRUE(same_packet(sent[0], expected(d))) << d.name;
        EXPECT_TRUE(screen_has("Send this command? (Y/N) YES")) << d.name;
        EXPECT_FALSE(screen_has("-- aborted --")) << d.name;
        EXPECT_EQ(chat.pc_change_com, 0) << d.name;
    }
}

TEST_F(Cfg, EachQuerySendsTheQueryForm) {
    for (const auto& d : queries()) {
        fresh();
        const auto sent = press(d.key, joined(d.answers, d.answers.size()));
        ASSERT_EQ(sent.size(), 1u) << d.name;
        EXPECT_TRUE(same_packet(sent[0], expected(d))) << d.name;
        EXPECT_FALSE(screen_has("Send this command?")) << d.name;
    }
}

// Escape at each prompt in turn (the menu key of the 0x8E rows excepted),
// and No at the confirmation: nothing sent, nothing awaited.
TEST_F(Cfg, AbortAtEveryPromptSendsNothing) {
    for (const auto& d : changes()) {
        const size_t first = d.key == '=' ? 1 : 0;
        // DGPS mode has three answers: k from 0 to 2 gives Esc at each prompt, and k = 3 types the
        // first two answers and then "n" in place of the yes.
        for (size_t k = first; k <= d.answers.size(); ++k) {
            fresh();
            std::string keys = joined(d.answers, k == d.answers.size() ? k - 1 : k);
            keys += k == d.answers.size() ? "n" : "\x1b";
            EXPECT_TRUE(press(d.key, keys).empty()) << d.name << " at prompt " << k;
            EXPECT_TRUE(screen_has("-- aborted --")) << d.name << " at prompt " << k;
            EXPECT_EQ(chat.pc_change_com, 0) << d.name;
            // reply holds the number of awaited answers for each report code; a count left behind
            // by an aborted command would make the sum differ from 0.
            int awaited = 0;
            for (int16_t r : chat.reply)
                awaited += r;
            EXPECT_EQ(awaited, 0) << d.name << " at prompt " << k;
        }
    }
}

TEST_F(Cfg, OutOfRangeNumbersAreAskedAgain) {
    struct {
        int key;
        const char* keys;
        const char* message;
        std::function<void(DORVPKT&)> expect;
    } cases[] = {
        {'q', "1\r0\r256\r2.5\r9\r0\r0\r0\r0\r0\r0\r0\ry", "Enter a whole number from 1 to 255",
         [](DORVPKT& p) { cmd_0x7As(p, 9, 0); }},
        {'p', "1\r0\r0\r0\r4\r0\r90\r-1\r5\r0\r1\r0\r0\ry", "Enter a value from 0 to 89.9",
         [](DORVPKT& p) {
             // 90 and -1 are refused, and the 5 degrees that follow are sent in radians.
             DORV_RCVR_CFG c{0, 0, 0, 4, 0, static_cast<float>(5 * M_PI / 180), 0, 1, 0, 0};
             cmd_0xBBs(p, c);
         }},
        {'a', "1\r0\r0\r0\r0\r0\r3600\r0\r0\r0\r0\r0\r0\r0\r0\r0\rLONGER\rID12\ry",
         "Enter at most 4 characters",
         [](DORVPKT& p) { cmd_0x7Es(p, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "ID12"); }},
    };
    for (const auto& c : cases) {
        fresh();
        const auto sent = press(c.key, c.keys);
        ASSERT_EQ(sent.size(), 1u) << c.keys << "\n" << con_screen_text();
        DORVPKT want{};
        c.expect(want);
        EXPECT_TRUE(same_packet(sent[0], want)) << c.keys;
        EXPECT_TRUE(screen_has(c.message)) << c.keys;
    }
}

TEST_F(Cfg, PickListsShowTheMeaningOfEachCode) {
    struct {
        int key;
        const char* keys;
        const char* shown;
    } cases[] = {
        {'D', "1\r2\r\x1b", "DGPS mode: auto: corrected when corrections arrive (2)"},
        {'U', "1\r0\r7\r\x1b", "Input baud rate: 9600 (7)"},
    };
    for (const auto& c : cases) {
        fresh();
        press(c.key, c.keys);
        EXPECT_TRUE(screen_has(c.shown)) << c.keys;
    }
}

// ---- Receiver port and the PC port ------------------------------------------------------

// Port, baud, data bits, stop bits and parity codes, for one comparison.
std::array<int, 5> codes(const PORT_DEF& p) {
    return {p.port, p.baud_code, p.databits, p.stopbits, p.parity_code};
}

TEST_F(Cfg, ReceiverPortCodesAsPcPortSettings) {
    struct {
        uint8_t baud, bits, parity, stop;
        bool ok;
        PORT_DEF pc;
    } cases[] = {
        {7, 3, 1, 0, true, {1, 7, 3, 0, 8}},
        {9, 2, 2, 1, true, {1, 9, 2, 1, 24}},
        {2, 3, 0, 0, true, {1, 2, 3, 0, 0}},
        {1, 3, 0, 0, false, {}},
        {10, 3, 0, 0, false, {}},
        {7, 1, 0, 0, false, {}},
        {7, 3, 3, 0, false, {}},
        {7, 3, 0, 2, false, {}},
    };
    for (auto c : cases) {
        // The port number is set beforehand, and the conversion must leave it alone while it fills
        // in the other four.
        PORT_DEF pc{1, 0, 0, 0, 0};
        EXPECT_EQ(rcvr_port_to_pc(c.baud, c.bits, c.parity, c.stop, pc), c.ok) << int(c.baud);
        if (!c.ok) continue;
        EXPECT_EQ(codes(pc), codes(c.pc)) << int(c.baud);
    }
}

TEST_F(Cfg, PcPortFollowsTheReceiverPortItUses) {
    // Port A to 19200 8-none-1; the PC runs 9600 8-odd-1 on it.
    const auto sent = press('U', "1\r0\r8\r8\r3\r0\r0\r0\r2\r2\ryy");
    ASSERT_EQ(sent.size(), 1u);
    DORVPKT want{};
    // The values follow the typed order: port 0, rate code 8 in and out, data bits code 3, then
    // parity, stop bits and the rest. The two y keys say that the PC is on this port and confirm
    // the sending.
    cmd_0xBCs(want, 0, 8, 8, 3, 0, 0, 0, 2, 2, 0);
    EXPECT_TRUE(same_packet(sent[0], want));
    EXPECT_TRUE(screen_has("PC port follows to 19200 baud, 8-none-1 once the command is sent"));
    // do_command has reopened the PC port with the new settings.
    EXPECT_EQ(chat.pc_change_com, 0);
    EXPECT_EQ(codes(chat.pdef), (std::array<int, 5>{1, 8, 3, 0, 0}));
}

// The dialogue only says where the PC port must go; the main program moves
// it once the packet is out.
TEST_F(Cfg, PortDialogueReturnsTheSettingsToFollow) {
    con_script_keys("1\r0\r8\r8\r3\r0\r0\r0\r2\r2\ryy");
    // Calls the dialogue without do_command, which would also send the packet and reopen the port,
    // so the result can be seen before either happens.
    const CMD_RESULT r = proc_kbd('U', chat.pdef, chat.reply);
    EXPECT_EQ(r.cmd.code, 0xBC);
    EXPECT_EQ(r.num_replies, 1);
    // The reply is already counted as awaited although nothing has been sent yet.
    EXPECT_EQ(chat.reply[0xBC], 1);
    EXPECT_EQ(r.pc_change_com, 1);
    EXPECT_EQ(codes(r.pc_port), (std::array<int, 5>{1, 8, 3, 0, 0}));
    // Packet, line settings and chat.pdef are all untouched at this point: a port moved too early
    // would send the command at the new rate to a receiver still on the old one.
    EXPECT_TRUE(line.sent.empty());
    EXPECT_EQ(line.settings.baud, 9600);
    EXPECT_EQ(codes(chat.pdef), (std::array<int, 5>{1, 7, 3, 0, 8}));
    EXPECT_EQ(chat.pc_change_com, 0);
}

TEST_F(Cfg, PcPortUnchangedWhenItNeedNotOrCannotFollow) {
    static const char cannot_follow[] =
        "The PC port cannot follow: it needs equal in and out rates of 300 baud or more";
    struct {
        const char* keys;
        bool sent;
        const char* shown;
    } cases[] = {
        // The same settings the PC already runs: nothing to follow.
        {"1\r0\r7\r7\r3\r1\r0\r0\r2\r2\ryy", true, "Send this command? (Y/N) YES"},
        // Another receiver port.
        {"1\r1\r8\r8\r3\r0\r0\r0\r2\r2\rny", true, "Send this command? (Y/N) YES"},
        // Rates the PC port cannot run: said on one screen line.
        {"1\r0\r1\r1\r3\r0\r0\r0\r2\r2\ry", false, cannot_follow},
        {"1\r0\r7\r8\r3\r0\r0\r0\r2\r2\ry", false, cannot_follow},
    };
    for (auto c : cases) {
        fresh();
        const auto sent = press('U', c.keys);
        EXPECT_EQ(sent.size(), c.sent ? 1u : 0u) << c.keys;
        EXPECT_TRUE(screen_has(c.shown)) << c.keys;
        EXPECT_FALSE(screen_has("PC port follows")) << c.keys;
        EXPECT_EQ(chat.pdef.baud_code, 7);
        EXPECT_EQ(chat.pdef.parity_code, 8);
    }
}

TEST_F(Cfg, ProtocolWithoutDorvOnThePcPortIsWarned) {
    // The first protocol answer is 0 where the other scripts give 2, which is enough for the
    // warning. The closing n declines to send.
    press('U', "1\r0\r7\r7\r3\r1\r0\r0\r0\r2\ryn");
    EXPECT_TRUE(screen_has("Warning: without DORV in and out this program loses the receiver"));
}

} // namespace
