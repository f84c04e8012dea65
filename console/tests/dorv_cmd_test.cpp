/*
 * Feeds scripted keystrokes to the console's keyboard commands and checks the packets sent, the
 * replies then awaited and the text and colours on screen. Most tests are tables: each row calls
 * fresh() for a clean state, runs a key through press() with the answers its dialogue will read,
 * and parses the returned packets back into values. The shared state is the global chat, above all
 * chat.reply, which holds for each report code how many reports are still awaited. A second
 * fixture, built when DORV_HAVE_SIM is defined, runs the same keys against a simulated receiver
 * and waits for real answers.
 */
#include "dorv_cmd.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "chat_bench.h"

using namespace chat_bench;

namespace {

// A Ctrl-letter arrives as the letter's place in the alphabet: A is 1, K is 11, W is 23. CTRL_A +
// 25 below is therefore Ctrl-Z, 26.
constexpr int CTRL_A = 1, CTRL_K = 11, CTRL_W = 23;

// SetUp gives each test a clean bench, but table rows within a test share one fixture object, so
// the loops call fresh() again to keep counts and screen text of one row out of the next.
class Cmd : public ChatBench {
  protected:
    void SetUp() override { fresh(); }
    // Sums the awaited counts over every report code. A test that finds its own codes at 1 and
    // this total equal to the number of those codes has also shown that no other code is awaited:
    // 'h' sets 0x46 and 0x4B, so the total must be 2.
    static int awaited_total() {
        int n = 0;
        for (int16_t r : chat.reply)
            n += r;
        return n;
    }
};

// ---- Tables and help screens ----------------------------------------------------------

TEST_F(Cmd, TablesHoldTheirRowsPaddedAndEndRow) {
    struct {
        short code;
        int rows;
    } menus[] = {{MENU_ALL, 34}, {MENU_8E, 4}, {MENU_REPEAT, 6}};
    for (auto m : menus) {
        const KB_CMD* list = nullptr;
        int room = 0;
        // Asserted, not merely expected, because the loop below dereferences list.
        ASSERT_EQ(get_menu(m.code, &list, &room), 0);
        int n = 0;
        // A cmdcode of 0 marks the end row, so n stops on that row and list[n] below is the end
        // row itself, not the last command.
        while (list[n].cmdcode != 0)
            ++n;
        EXPECT_EQ(n, m.rows) << m.code;
        EXPECT_STREQ(list[n].cmdtext, "end record       ");
        for (int i = 0; i < n; ++i)
            EXPECT_EQ(std::string(list[i].cmdtext).size(), 17u) << list[i].cmdtext;
    }
    const KB_CMD* list = nullptr;
    // An unknown menu code returns 1 and leaves the caller's pointer as it was, here null. The
    // room argument can be left out.
    EXPECT_EQ(get_menu(0x8F, &list), 1);
    EXPECT_EQ(list, nullptr);
    // Pins one row by position. With 34 rows set out 12 to a column, index 23 is the foot of the
    // second column (12 + 12 - 1), where the help screen below shows key O.
    EXPECT_STREQ(kb_all_cmd[23].cmdtext, "set  I/O options ");
}

TEST_F(Cmd, HelpScreensToTheCharacter) {
    // The rows run down the columns, three columns at most, in as many lines as a third of the
    // rows rounded up: 34 rows give 12 lines holding 12, 12 and 10 entries, 6 rows give 2 lines,
    // and 4 rows give 2 lines with the third column empty.
    struct {
        short code;
        std::vector<std::string> lines;
    } cases[] = {
        {MENU_ALL,
         {"  V  --  show dorvchat ver  i 0x23 input XYZ pos      w 0x37 show last fix",
          " ^W  --  repeat command     M 0x24 show 2D/3D mode    $ 0x38 receive SV data",
          " ^F  --  log DORV to file  ^R 0x25 reset receiver     > 0x3C show track status",
          " ^G  --  log DORV hourly    h 0x26 receiver health    D 0x62 *set DGPS mode",
          "  %  --  DORV cmd string    s 0x27 show sig levels    / 0x65 show DGPS info",
          "  !  --  download almanac  ^A 0x2A altitude for 2-D   l 0x70 filter control",
          "  @  --  upload almanac     I 0x2B input LLA pos      q 0x7A NMEA output cntrl",
          " ^I  --  set PC serial prt  o 0x2D show osc offset    a 0x7E BEXA output cntrl",
          "  =  --  Superpkt 8Eh menu  T 0x2E set time from PC   p 0xBB rcvr configure",
          " ^K 0x1E clear battery RAM  b 0x31 set acc ECEF pos   U 0xBC port configure",
          "  v 0x1F show S/W version   B 0x32 set acc LLA pos",
          "  t 0x21 show time          O 0x35 set  I/O options"}},
        {MENU_8E,
         {"  d 0x15 Datum Index        p 0x20 Std PosVel spkt",
          "  f 0x19 UTM Control        s 0x26 Save to NV Memory"}},
        {MENU_REPEAT,
         {"  t 0x21 show time          s 0x27 show sig levels    / 0x65 show DGPS info",
          "  o 0x2D show osc offset    > 0x3C show track status  = 0x120 Pos/Vel fixes"}},
    };
    for (const auto& c : cases) {
        fresh();
        switch_window(1);
        con_gotoxy(1, 1);
        display_cmds(c.code);
        EXPECT_EQ(con_line(1), "Keystroke Command List (Key Pkt-ID Description):");
        for (size_t i = 0; i < c.lines.size(); ++i)
            EXPECT_EQ(con_line(static_cast<int>(i) + 2), c.lines[i]) << c.code << " line " << i;
        // The title takes row 1 and the list starts on row 2, so 12 lines end on row 13. Row 14
        // must be blank with the cursor waiting on it, ready for whatever is printed next.
        EXPECT_EQ(con_line(static_cast<int>(c.lines.size()) + 2), "") << c.code;
        EXPECT_EQ(con_wherey(), static_cast<int>(c.lines.size()) + 2) << c.code;
    }
    // Local commands stand out in high intensity; the others do not.
    fresh();
    switch_window(1);
    con_gotoxy(1, 1);
    display_cmds(MENU_ALL);
    // The two attributes differ in bit 0x08, the intensity bit of a PC text attribute; the
    // background, 1 for blue, is the same in both.
    EXPECT_EQ(con_attr_at(3, 2), 0x1F);  // V
    EXPECT_EQ(con_attr_at(30, 2), 0x17); // i
    EXPECT_EQ(con_attr_at(1, 1), 0x1F);  // the title
}

TEST_F(Cmd, UnterminatedTableIsCutAtItsRoomOrTheLimit) {
    // None of the 120 rows has a cmdcode of 0, so a scan for the end row has to be stopped by
    // something else: the room passed in, or the built-in limit of 100 rows.
    std::vector<KB_CMD> rows(120, KB_CMD{'x', 0x21, 0x41, "show time        ", nullptr});
    struct {
        int room;
        int lines;
    } cases[] = {{120, 34}, {5, 2}};
    // Room 120 is cut to 100 rows, which fill 34 lines in three columns; room 5 is below the limit
    // and fills 2 lines. The warning stands on row 2, so with room 5 the list takes rows 3 and 4
    // and row 5 must be blank.
    for (auto c : cases) {
        fresh();
        con_start_memory(60); // a 100-row list needs 34 lines
        initialize_screen();
        switch_window(1);
        con_gotoxy(1, 1);
        display_cmd_list(rows.data(), c.room);
        EXPECT_EQ(con_line(2), "Menu too large or not terminated!") << c.room;
        EXPECT_NE(con_line(2 + c.lines), "") << c.room;
        EXPECT_EQ(con_line(3 + c.lines), "") << c.room;

        fresh();
        switch_window(1);
        // Every row holds key 'x', so looking up 'y' runs through the whole table without a match.
        // The lookup has to stop at the same bound, give the same warning, and hand the key back
        // as KB_NOTHING so that the caller has no command to run.
        KB_CMD r{};
        r.kbch = 'y';
        confirm_keystroke_in(rows.data(), c.room, &r);
        EXPECT_TRUE(screen_has("Menu too large or not terminated!")) << c.room;
        EXPECT_TRUE(screen_has("Keystroke Unknown")) << c.room;
        EXPECT_EQ(r.kbch, KB_NOTHING);
    }
}

// ---- Key lookup and dispatch ----------------------------------------------------------

TEST_F(Cmd, KeyEchoLines) {
    // Three outcomes are covered: a known key is echoed with its table row, an unknown printable
    // or Ctrl-letter key gets a message, and extended keys, 127 and codes above it such as 200
    // leave both lines blank.
    struct {
        int key;
        const char* keys; // answers to the dialogue, if any
        const char* line1;
        const char* line2;
    } cases[] = {
        {'t', "", " ' t' 0x21 show time", "...waiting for reply (0x41)"},
        {CTRL_K, "0\r", " '^K' 0x1E clear battery RAM", "Enter Reset Type: Erase RAM, Restart (0)"},
        {'D', "0\r", " ' D' 0x62 *set DGPS mode     (old form; newer command preferred)",
         "Enter operation: query current setting (0)"},
        {'x', "", "Keystroke Unknown", ""},
        {CTRL_A + 25, "", "Keystroke Unknown", ""}, // Ctrl-Z is a Ctrl-letter too
        {CON_KEY_EXTENDED, "", "", ""},
        {127, "", "", ""},
        {200, "", "", ""},
    };
    for (auto c : cases) {
        fresh();
        const auto sent = press(c.key, c.keys);
        EXPECT_EQ(con_line(1), c.line1) << c.key;
        EXPECT_EQ(con_line(2), c.line2) << c.key;
        // The echo of a known key starts with a space, so this picks out the unknown and the
        // silently ignored keys (an empty line1 starts with its terminator). Neither kind may send
        // a packet.
        if (c.line1[0] != ' ') {
            EXPECT_TRUE(sent.empty()) << c.key;
        }
    }
}

TEST_F(Cmd, RepliesAwaitedWithTheirCompanions) {
    // One request can bring several reports, and each of their codes is marked as awaited. The
    // waiting line names just the first: 'w' marks ten codes but shows 0x57.
    struct {
        int key;
        std::vector<int> awaited;
        const char* waiting;
    } cases[] = {
        {'t', {0x41}, "(0x41)"},
        {'h', {0x46, 0x4B}, "(0x46)"},
        {'w', {0x57, 0x118, 0x117, 0x120, 0x56, 0x43, 0x84, 0x4A, 0x83, 0x42}, "(0x57)"},
        {'M', {0x6D, 0x44}, "(0x6D)"},
        {'v', {0x45}, "(0x45)"},
        {'s', {0x47}, "(0x47)"},
    };
    for (const auto& c : cases) {
        fresh();
        new_cmd_window();
        // proc_kbd is called directly because the test inspects its CMD_RESULT, whereas press()
        // hands back the packets sent. num_replies stays 1 even for 'w', since it does not count
        // the companion codes.
        const CMD_RESULT r = proc_kbd(c.key, chat.pdef, chat.reply);
        EXPECT_NE(r.cmd.code, 0) << c.key;
        EXPECT_EQ(r.num_replies, 1) << c.key;
        EXPECT_EQ(r.pc_change_com, 0) << c.key;
        for (int code : c.awaited)
            EXPECT_EQ(chat.reply[code], 1) << c.key << " " << code;
        EXPECT_EQ(awaited_total(), static_cast<int>(c.awaited.size())) << c.key;
        EXPECT_EQ(con_line(2), std::string("...waiting for reply ") + c.waiting) << c.key;
    }
}

TEST_F(Cmd, AnsweredReportGoesToCommandWindowLaterOnesToReportWindow) {
    const auto sent = press('t');
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].code, 0x21);
    EXPECT_EQ(sent[0].len, 0);
    EXPECT_EQ(chat.reply[0x41], 1);

    line.receive(report_0x41(3600.0f, 1100));
    // The first report must bring the count down to 0 before the second is fed in. The count at
    // the time a report arrives decides its window, so this order is what sends the two to
    // different places.
    receive_until([] { return chat.reply[0x41] == 0; });
    line.receive(report_0x41(3601.0f, 1100));
    // The count is already 0 here and cannot signal the end. An empty line alone could leave a
    // packet half handled, so the parser must be idle as well.
    receive_until([] { return line.rx.empty() && chat.rpt.status == RX_IDLE; });

    const int first = line_of("GPS time:");
    ASSERT_GT(first, 0);
    // The search resumes one row below the first match; otherwise it would find the same line
    // again.
    const int second = line_of("GPS time:", first + 1);
    ASSERT_GT(second, first);
    // Mask 0x70 keeps the background bits of the attribute, so text colour and intensity do not
    // affect the comparison.
    EXPECT_EQ(con_attr_at(2, first) & 0x70, 0x10);  // command window: blue
    EXPECT_EQ(con_attr_at(2, second) & 0x70, 0x00); // report window: black
    // The waiting message was overwritten by the answer.
    EXPECT_FALSE(screen_has("...waiting for reply"));
}

TEST_F(Cmd, HelpMenuPromptEchoesTheChosenRow) {
    switch_window(1);
    KB_CMD row{};
    // The key is queued before the call because the prompt reads it while it runs.
    con_script_keys("V");
    EXPECT_EQ(menu_cmd_prompt(MENU_ALL, &row), 0);
    EXPECT_EQ(row.kbch, 'V');
    // V is a local command: the help screen prints "--" in place of its code, yet the row carries
    // 0x10 and the echo shows it.
    EXPECT_EQ(row.cmdcode, 0x10);
    EXPECT_TRUE(screen_has("Enter Keystroke:  ' V' 0x10 show dorvchat ver"));
}

// The help, 0x8E and repeat menus: what a choice (or Esc) sends, awaits,
// repeats and shows.
TEST_F(Cmd, MenuChoices) {
    // Replies that carry a sub-code are counted under 0x100 plus that sub-code, so the reply shown
    // as 0x8F-26 is found at 0x126. The repeat column holds a report code, not a command code:
    // repeating 't' stores 0x41, though its request is 0x21.
    struct {
        const char* name;
        int key;
        const char* keys;
        void (*sends)(DORVPKT&); // null = nothing sent
        int awaited;             // the one reply awaited; 0 = none
        int16_t repeat;
        std::vector<const char*> shown, not_shown;
    } cases[] = {
        {"help V runs the key",
         '?',
         "V",
         nullptr,
         0,
         0,
         {"DORVCHAT part number: 61820", "DORVCHAT version:     1.09  07 Jan 2003"},
         {}},
        {"help Esc", '?', "\x1b", nullptr, 0, 0, {}, {"Keystroke Unknown", "DORVCHAT part number"}},
        // A request chosen from the list is sent as if its key were pressed.
        {"help t", '?', "t", cmd_0x21, 0x41, 0, {"...waiting for reply (0x41)"}, {}},
        {"0x8E s saves at once",
         '=',
         "s",
         cmd_0x8E26s,
         0x126,
         0,
         {" ' s' 0x26 Save to NV Memory", "...waiting for reply (0x8F-26)"},
         {}},
        {"0x8E Esc", '=', "\x1b", nullptr, 0, 0, {}, {"-- aborted --"}},
        {"repeat 0x8F-20",
         CTRL_W,
         "=",
         [](DORVPKT& p) { cmd_0x35s(p, 0x20, 0, 0, 0); },
         0,
         0x120,
         {},
         {}},
        {"repeat t", CTRL_W, "t", nullptr, 0, 0x41, {}, {}},
        {"repeat Esc", CTRL_W, "\x1b", nullptr, 0, 0, {}, {}},
    };
    for (const auto& c : cases) {
        fresh();
        const auto sent = press(c.key, c.keys);
        if (c.sends) {
            ASSERT_EQ(sent.size(), 1u) << c.name;
            DORVPKT want{};
            // The expected packet is built by the same kind of builder function the command uses,
            // then compared whole, so a wrong length or data byte fails as well as a wrong code.
            c.sends(want);
            EXPECT_TRUE(same_packet(sent[0], want)) << c.name;
        } else {
            EXPECT_TRUE(sent.empty()) << c.name;
        }
        EXPECT_EQ(awaited_total(), c.awaited ? 1 : 0) << c.name;
        if (c.awaited) {
            EXPECT_EQ(chat.reply[c.awaited], 1) << c.name;
        }
        EXPECT_EQ(chat.repeat_report_code, c.repeat) << c.name;
        for (const char* text : c.shown)
            EXPECT_TRUE(screen_has(text)) << c.name << ": " << text;
        for (const char* text : c.not_shown)
            EXPECT_FALSE(screen_has(text)) << c.name << ": " << text;
    }
}

// ---- Initialisation and query dialogues --------------------------------------------------

TEST_F(Cmd, ColdStartResetCodes) {
    // A choice can be typed as a digit or reached with the space bar. The first space picks choice
    // 0 and the second choice 1, so one space and Enter gives 'K' and two give 'F'.
    struct {
        const char* keys;
        uint8_t code;
    } cases[] = {{"0\r", 'K'}, {"1\r", 'F'}, {"  \r", 'F'}, {" \r", 'K'}};
    for (auto c : cases) {
        fresh();
        const auto sent = press(CTRL_K, c.keys);
        ASSERT_EQ(sent.size(), 1u) << c.keys;
        uint8_t code = 0;
        ASSERT_EQ(cmd_0x1E_parse(sent[0], code), 0);
        EXPECT_EQ(code, c.code) << c.keys;
        // The reset request is followed by a 0x45 report, the same one that answers the 'v' key.
        EXPECT_EQ(chat.reply[0x45], 1);
    }
}

// ECEF in metres; LLA typed in degrees and sent in radians. The accurate
// forms warn first.
TEST_F(Cmd, PositionDialogues) {
    // -2700000.5 needs 23 significant bits and so fits a float exactly; the half metre survives
    // the trip through the packet.
    const char* const ecef = "-2700000.5\r-4300000\r3850000\r";
    const char* const lla = "37.5\r-122.25\r10\r";
    const std::vector<const char*> ecef_prompts = {
        "Enter ECEF x: -2700000.5", "Enter ECEF y: -4300000", "Enter ECEF z: 3850000"};
    // The degree sign is one Latin-1 cell, shown as itself on a UTF-8 terminal.
    const std::vector<const char*> lla_prompts = {"Enter lat (\xB0, negative for south): 37.5",
                                                  "Enter lon (\xB0, negative for west): -122.25",
                                                  "Enter alt (m): 10"};
    const float lat = dorv_deg_to_rad(37.5), lon = dorv_deg_to_rad(-122.25);
    // The expected values come from dorv_deg_to_rad, so they are first checked against plain
    // numbers: 37.5 * pi / 180 = 0.65450. Without this, an error in the conversion could cancel
    // out in the comparison below.
    EXPECT_NEAR(lat, 0.65450, 5e-6);
    EXPECT_NEAR(lon, -2.13367, 5e-6);
    struct {
        int key;
        uint8_t code;
        bool caution;
        const char* keys;
        float x, y, z;
        // A reference, so the rows share the two prompt vectors above, which must outlive the
        // table.
        const std::vector<const char*>& prompts;
    } cases[] = {
        {'i', 0x23, false, ecef, -2700000.5f, -4300000.0f, 3850000.0f, ecef_prompts},
        {'b', 0x31, true, ecef, -2700000.5f, -4300000.0f, 3850000.0f, ecef_prompts},
        {'I', 0x2B, false, lla, lat, lon, 10.0f, lla_prompts},
        {'B', 0x32, true, lla, lat, lon, 10.0f, lla_prompts},
    };
    for (const auto& c : cases) {
        fresh();
        const auto sent = press(c.key, c.keys);
        ASSERT_EQ(sent.size(), 1u) << c.key;
        EXPECT_EQ(sent[0].code, c.code);
        float x, y, z;
        // Starts at a failing value, so a code with no case in the switch stops at the assertion
        // before x, y and z are read uninitialised.
        short parsed = -1;
        switch (c.code) {
        case 0x23: parsed = cmd_0x23_parse(sent[0], x, y, z); break;
        case 0x31: parsed = cmd_0x31_parse(sent[0], x, y, z); break;
        case 0x2B: parsed = cmd_0x2B_parse(sent[0], x, y, z); break;
        case 0x32: parsed = cmd_0x32_parse(sent[0], x, y, z); break;
        }
        ASSERT_EQ(parsed, 0) << c.key;
        EXPECT_FLOAT_EQ(x, c.x) << c.key;
        EXPECT_FLOAT_EQ(y, c.y) << c.key;
        EXPECT_FLOAT_EQ(z, c.z) << c.key;
        // Comparing with the flag checks both directions: the accurate forms must show the caution
        // and the plain ones must not.
        EXPECT_EQ(screen_has("CAUTION: Position should be accurate to 50 km"), c.caution) << c.key;
        for (const char* p : c.prompts)
            EXPECT_TRUE(screen_has(p)) << c.key << ": " << p;
        // These commands are sent without expecting a report, so nothing may be left waiting.
        EXPECT_EQ(awaited_total(), 0) << c.key;
        EXPECT_FALSE(screen_has("...waiting")) << c.key;
    }
}

TEST_F(Cmd, AltitudeForms) {
    struct {
        const char* keys;
        uint8_t op;
        float alt;
    } cases[] = {{"0\r", DORV_ALT_QUERY, 0},
                 {"1\r120.5\r", DORV_ALT_SET, 120.5f},
                 {"2\r", DORV_ALT_DISABLE, 0}};
    for (auto c : cases) {
        fresh();
        const auto sent = press(CTRL_A, c.keys);
        ASSERT_EQ(sent.size(), 1u) << c.keys;
        uint8_t op = 99;
        float alt = 0;
        ASSERT_EQ(cmd_0x2A_parse(sent[0], op, alt), 0);
        EXPECT_EQ(op, c.op);
        // The altitude is compared for the set form alone; query and disable are told apart by
        // their operation code.
        if (c.op == DORV_ALT_SET) {
            EXPECT_FLOAT_EQ(alt, c.alt);
        }
        EXPECT_EQ(chat.reply[0x4A], 1);
    }
}

time_t week_1000_start() {
    // The start of GPS time in Unix seconds plus 1000 weeks of 604800 seconds, 920764800 in all,
    // which still fits a 32-bit int. No leap seconds are added, and the test expects exactly
    // 00:00:00 at this instant.
    return 315964800 + 1000 * 604800;
}
time_t mid_week() {
    // 90061 = 86400 + 3600 + 60 + 1: one day, one hour, one minute and one second into a week that
    // starts on Sunday.
    return week_1000_start() + 90061; // Mon 01:01:01
}

TEST_F(Cmd, SetTimeFromPcClock) {
    struct {
        time_t (*clock)();
        const char* shown;
        float tow;
    } cases[] = {{week_1000_start, "GPS week 1000 Sun 00:00:00.00", 0.0f},
                 {mid_week, "GPS week 1000 Mon 01:01:01.00", 90061.0f}};
    for (auto c : cases) {
        fresh();
        set_pc_clock(c.clock);
        // With the zone already set the dialogue does not ask for it, so press('T') needs no
        // answers. The last part of this test clears the flag to bring the question back and then
        // escapes from it.
        timezone_set = 1;
        timezone_hrs = 0.0;
        const auto sent = press('T');
        ASSERT_EQ(sent.size(), 1u);
        float tow = -1;
        int16_t week = 0;
        ASSERT_EQ(cmd_0x2E_parse(sent[0], tow, week), 0);
        EXPECT_EQ(week, 1000);
        EXPECT_FLOAT_EQ(tow, c.tow);
        EXPECT_TRUE(screen_has(c.shown)) << con_screen_text();
        // The time follows the time zone line directly.
        int y = 1;
        // rfind with position 0 tests for a prefix. If no row matches, y stops on the last row of
        // the screen and the comparison after the loop fails.
        while (y < con_screen_height() && con_line(y).rfind("Local offset", 0) != 0)
            ++y;
        EXPECT_EQ(con_line(y), "Local offset relative to GMT is 0.0 hours");
        EXPECT_EQ(con_line(y + 1).rfind("GPS week", 0), 0u) << con_screen_text();
        EXPECT_EQ(chat.reply[0x4E], 1);
    }
    // Giving up the time zone sends nothing.
    fresh();
    set_pc_clock(week_1000_start);
    timezone_set = 0;
    EXPECT_TRUE(press('T', "\x1b").empty());
    EXPECT_TRUE(screen_has("-- aborted --"));
}

time_t before_gps_epoch() {
    return 0;
}

TEST_F(Cmd, SetTimeRefusesAClockBeforeGpsTime) {
    // Unix time 0 lies 315964800 seconds before the start of GPS time, so no valid week number
    // exists for it. The command must stop before it builds a packet.
    set_pc_clock(before_gps_epoch);
    timezone_set = 1;
    timezone_hrs = 0.0;
    EXPECT_TRUE(press('T').empty());
    EXPECT_TRUE(screen_has("PC clock is before the start of GPS time"));
    EXPECT_TRUE(screen_has("-- aborted --"));
}

TEST_F(Cmd, SystemDataRequests) {
    // Types 2 and 6 ask for a satellite number; 3, 4 and 5 do not and send 0. The answer 257 would
    // become 1 if cut to a byte, so the range has to be judged on the full number before it is
    // narrowed.
    struct {
        const char* keys;
        bool sent;
        uint8_t type, sv;
    } cases[] = {
        {"3\r", true, 3, 0},
        {"4\r", true, 4, 0},
        {"5\r", true, 5, 0},
        {"2\r7\r", true, 2, 7},
        {"6\r32\r", true, 6, 32},
        {"2\r33\r", false, 0, 0},
        {"6\r0\r", false, 0, 0},
        {"2\r257\r", false, 0, 0},
        {"2\rx\r", false, 0, 0},
        // Types 0 and 1 are never offered: a digit naming them starts at type 2.
        {"0\r7\r", true, 2, 7},
    };
    for (auto c : cases) {
        fresh();
        const auto sent = press('$', c.keys);
        if (!c.sent) {
            EXPECT_TRUE(sent.empty()) << c.keys;
            EXPECT_TRUE(screen_has("-- aborted --")) << c.keys;
            EXPECT_EQ(awaited_total(), 0) << c.keys;
            continue;
        }
        ASSERT_EQ(sent.size(), 1u) << c.keys;
        // 99 is neither 0 nor a satellite number from 1 to 32, so a parser that left sv untouched
        // would be noticed.
        uint8_t type = 0, sv = 99;
        ASSERT_EQ(cmd_0x38q_parse(sent[0], type, sv), 0);
        EXPECT_EQ(type, c.type) << c.keys;
        EXPECT_EQ(sv, c.sv) << c.keys;
        // Fails if the satellite prompt appears for a type that takes no satellite. Rows with a
        // satellite number make the condition false whatever the screen shows.
        EXPECT_FALSE(screen_has("Enter SV number") && c.sv == 0) << c.keys;
        EXPECT_EQ(chat.reply[0x58], 1);
    }
    fresh();
    press('$', "2\r33\r");
    EXPECT_TRUE(screen_has("SV number must be between 1 and 32 inclusive"));
}

TEST_F(Cmd, TrackAndDgpsRequestsAwaitOneOrAll) {
    // Answer 0 asks for all satellites and raises the count by the number of reports that may
    // come, 8 for 0x5C and 12 for 0x85; a single satellite raises it by 1. Both 33 and -1 must be
    // refused.
    struct {
        int key;
        const char* keys;
        uint8_t code;
        int reply_code;
        int16_t awaited; // 0 = refused
        uint8_t sv;
    } cases[] = {
        {'>', "0\r", 0x3C, 0x5C, 8, 0},  {'>', "5\r", 0x3C, 0x5C, 1, 5},
        {'/', "0\r", 0x65, 0x85, 12, 0}, {'/', "32\r", 0x65, 0x85, 1, 32},
        {'>', "33\r", 0, 0x5C, 0, 0},    {'/', "-1\r", 0, 0x85, 0, 0},
    };
    for (auto c : cases) {
        fresh();
        const auto sent = press(c.key, c.keys);
        // Checked ahead of the branch so that it covers refusals too: a refused number must leave
        // the count at 0, or the program would go on expecting a report that nobody asked for.
        EXPECT_EQ(chat.reply[c.reply_code], c.awaited) << c.keys;
        if (c.awaited == 0) {
            EXPECT_TRUE(sent.empty());
            EXPECT_TRUE(screen_has("SV number must be between 1 and 32 inclusive"));
            EXPECT_TRUE(screen_has("-- aborted --"));
            continue;
        }
        ASSERT_EQ(sent.size(), 1u);
        uint8_t sv = 99;
        EXPECT_EQ(sent[0].code, c.code);
        ASSERT_EQ(c.code == 0x3C ? cmd_0x3C_parse(sent[0], sv) : cmd_0x65_parse(sent[0], sv), 0);
        EXPECT_EQ(sv, c.sv);
    }
}

TEST_F(Cmd, AbortedDialoguesSendAndAwaitNothing) {
    // The ways out are Esc, Ctrl-Z, an empty Enter and text that is not a number. Several rows
    // give up after valid answers, as in 'i' with two coordinates and then Esc, to show that a
    // half-filled dialogue sends nothing.
    struct {
        int key;
        const char* keys;
    } cases[] = {
        {CTRL_K, "\x1b"},   {'i', "1\r2\r\x1b"}, {'i', "\r"},      {'b', "1\r\x1a"},
        {CTRL_A, "1\rx\r"}, {'I', "37\r\r"},     {'B', "\x1b"},    {'$', "\x1b"},
        {'>', "\r"},        {'/', "\x1b"},       {CTRL_A, "\x1b"},
    };
    for (auto c : cases) {
        fresh();
        EXPECT_TRUE(press(c.key, c.keys).empty()) << c.key << " " << c.keys;
        EXPECT_TRUE(screen_has("-- aborted --")) << c.key << " " << c.keys;
        EXPECT_EQ(awaited_total(), 0) << c.key;
        EXPECT_FALSE(screen_has("...waiting")) << c.key;
    }
}

TEST(PrnValid, RangeAndMessage) {
    // This test does not use the fixture, so it has to set up its own screen and window before
    // prn_valid can print.
    con_start_memory(25);
    initialize_screen();
    switch_window(1);
    for (int sv : {1, 32})
        EXPECT_EQ(prn_valid(static_cast<uint8_t>(sv)), 1);
    // Must come before the bad numbers are tried: the screen is not cleared in between, and their
    // message would still be on it.
    EXPECT_EQ(con_screen_text().find("SV number"), std::string::npos);
    for (int sv : {0, 33, 255})
        EXPECT_EQ(prn_valid(static_cast<uint8_t>(sv)), 0);
    EXPECT_NE(con_screen_text().find("SV number must be between 1 and 32 inclusive"),
              std::string::npos);
}

} // namespace

#ifdef DORV_HAVE_SIM
#include <chrono>

#include "sim_register.h"

namespace {

// The real wait of the main loop, kept before the bench replaces it.
const CHAT_PLATFORM real_platform = chat_platform;

// Against the simulated receiver, at the line's own pace.
class EndToEnd : public Cmd {
  protected:
    void SetUp() override {
        // The base set-up runs first because the bench installs its own platform hooks there; the
        // real ones are put back further down. In the reverse order the bench would overwrite them
        // again.
        Cmd::SetUp();
        // SetUp runs once for each test, but the simulator is registered once per process, hence
        // the static flag.
        static bool registered = false;
        if (!registered) {
            dorv_sim_register();
            registered = true;
        }
        // The port is closed and DORV_COM1 set before initsio opens it again, so that the new
        // connection goes to the simulator.
        closeserial();
        setenv("DORV_COM1", "sim:seed=3,start=1200:300000", 1);
        chat_platform = real_platform;
        chat.pdef = PORT_DEF{1, 7, 3, 0, 0}; // the receiver's 9600 8-none-1
        initsio(chat.pdef);
        timezone_set = 1;
        timezone_hrs = 0.0;
    }

    // Runs the receive loop until the awaited reports of code have come
    // (or, for the all-satellites forms, until at least one came and the
    // line stayed quiet), at most a few seconds.
    static void await(int code) {
        using clock = std::chrono::steady_clock;
        // The count on entry is kept so that the lambda can tell whether at least one report has
        // come. A silent line does not end the wait before that; it runs on to the five-second
        // deadline.
        const int16_t first = chat.reply[code];
        const auto deadline = clock::now() + std::chrono::seconds(5);
        auto last_change = clock::now();
        int16_t seen = first;
        // The condition captures these locals by reference, which holds because the receive loop
        // that evaluates it finishes inside this function.
        con_script_until(
            [&] {
                const auto now = clock::now();
                if (chat.reply[code] != seen) {
                    seen = chat.reply[code];
                    last_change = now;
                }
                if (chat.reply[code] == 0 || now > deadline) return true;
                // An all-satellites request may bring fewer reports than were counted. If 6 of 8
                // arrive, the count rests at 2, and 300 ms without a change ends the wait.
                return seen < first && now - last_change > std::chrono::milliseconds(300);
            },
            1 << 30);
        // The receive loop returns on a keypress, so an Enter is queued behind the condition to
        // end it.
        con_script_key(CON_KEY_ENTER);
        read_rpts_wait_for_kbhit();
    }

    // A line holding text, drawn in the command window's colours.
    static bool in_command_window(const std::string& text) {
        // find() counts from 0 and screen columns from 1, hence the + 1. The colour is judged at
        // the first character of the first match in a row.
        for (int y = 1; y <= 24; ++y) {
            const std::string line = con_line(y);
            const size_t at = line.find(text);
            if (at != std::string::npos &&
                (con_attr_at(static_cast<int>(at) + 1, y) & 0x70) == 0x10)
                return true;
        }
        return false;
    }
};

TEST_F(EndToEnd, EachQueryIsAnsweredInTheCommandWindow) {
    // The rows run in order against one receiver with no fresh() in between, so settings made by
    // one row stay in force for the later ones.
    struct {
        int key;
        const char* keys;
        int code;
        const char* answer;
    } cases[] = {
        // Automatic output off first, so that a position report sent by
        // itself cannot pass for the answer to the 0x2A query.
        {'O', "1\r0\r0\r0\r0\r0\r0\r0\r0\r0\r0\r0\ry", 0x55, "I/O Options: 0 0 0 0"},
        {'v', "", 0x45, "Application Layer Firmware"},
        {'t', "", 0x41, "GPS time:"},
        {'M', "", 0x6D, "Mode: "},
        {'h', "", 0x46, "status code"},
        {'s', "", 0x47, "SNR for satellites"},
        {'o', "", 0x4D, "Oscillator offset"},
        {'w', "", 0x57, "diag code"},
        {CTRL_A, "0\r", 0x4A, "Reference Alt"},
        {'T', "", 0x4E, "Time set"},
        {'O', "0\r", 0x55, "I/O Options:"},
        {'$', "5\r", 0x58, "System data [5]"},
        {'$', "2\r3\r", 0x58, "System data [2]"},
        {'>', "0\r", 0x5C, "Tracking Info"},
        {'D', "0\r", 0x82, "DGPS-corrected"},
        {'/', "0\r", 0x85, "Differential Correction Status"},
        {'l', "0\r", 0x70, "Filter status:"},
        {'q', "0\r", 0x7B, "NMEA output interval"},
        {'a', "0\r", 0x7F, "Top-of-hour offset"},
        {'p', "0\r0\r", 0xBB, "Marlo receiver configuration parameters"},
        {'U', "0\r0\r", 0xBC, "RECEIVER serial port A config:"},
        {'=', "d0\r", 0x115, "datum"},
        {'=', "f0\r", 0x119, "UTM Position Output is"},
        {'=', "p0\r", 0x120, "GPS time (UTC"},
        {'=', "s", 0x126, "Flash write"},
    };
    for (auto c : cases) {
        press(c.key, c.keys);
        // Read before await() lets reports in. The check afterwards asks for a lower count, not
        // for 0, because the satellite requests may not receive every report they counted.
        const int16_t awaited = chat.reply[c.code];
        EXPECT_GT(awaited, 0) << c.key;
        await(c.code);
        EXPECT_LT(chat.reply[c.code], awaited) << c.key << " " << c.keys << "\n"
                                               << con_screen_text();
        EXPECT_TRUE(in_command_window(c.answer)) << c.key << " " << c.keys << "\n"
                                                 << con_screen_text();
    }
}

TEST_F(EndToEnd, ConfigurationChangeIsReadBack) {
    // NMEA every 3 s with GGA and RMC; the receiver answers with the new setting.
    press('q', "1\r3\r1\r0\r0\r0\r0\r0\r1\ry");
    await(0x7B);
    EXPECT_TRUE(in_command_window("NMEA output interval: 3"));
    // The seven answers after the interval are 1 0 0 0 0 0 1, which set bits 0 and 6 of the mask:
    // 0x01 + 0x40 = 0x41.
    EXPECT_TRUE(in_command_window("0x00000041 GGA RMC"));
}

TEST_F(EndToEnd, PortChangeMovesThePcPortWithTheReceiver) {
    // Port A to 19200 8-none-1: the answer comes at the old rate, then both
    // sides run the new one and the receiver still answers.
    press('U', "1\r0\r8\r8\r3\r0\r0\r0\r2\r2\ryy");
    // SetUp opened the port with baud code 7 for 9600; code 8 is 19200. This shows that the PC
    // side has moved, and the query that follows can be answered only if the receiver has moved
    // too.
    EXPECT_EQ(chat.pdef.baud_code, 8);
    press('t');
    await(0x41);
    // Just one 0x41 was awaited, so here the count must reach 0 exactly.
    EXPECT_EQ(chat.reply[0x41], 0);
    EXPECT_TRUE(in_command_window("GPS time:")) << con_screen_text();
}

} // namespace
#endif
