/*
 * Runs the console helpers against a scripted keyboard and an in-memory screen, then checks the
 * returned value, the text on screen and the shared abort flag that cmd_esc() reads. Keys are
 * queued before the call under test, because a prompt takes them while it runs. Since 0 or an
 * empty string can also be a real answer, the flag is what tells an abort from an answer. The
 * clock tests put a settable time source and a fixed time zone underneath, and the storage tests
 * create, extend and truncate real files.
 */
#include "dorv_utl.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "test_files.h"

namespace fs = std::filesystem;

// The helpers keep windows, clock and abort flag in globals, so this fixture sets them up again
// for each test; otherwise one test's leftovers would decide the next one's result.
class Utl : public ::testing::Test {
  protected:
    // Screen memory comes first because the later calls work on it. Clock tests install their own
    // time function and never take it out, so it is replaced here.
    void SetUp() override {
        con_start_memory(25);
        set_key_reader(nullptr);
        set_pc_clock(nullptr);
        initialize_screen();
        switch_window(1);
        set_cmd_esc(0);
    }
    // Searches the whole screen, so text left by an earlier call in the same test also counts. A
    // test that needs to see new text clears the window first.
    static bool screen_has(const std::string& s) {
        return con_screen_text().find(s) != std::string::npos;
    }
};

// The verdict is both returned and stored in the flag. The flag isn't reset between rows, so the
// last row also shows that a harmless key clears it: 200 sets it to 1 and CON_KEY_FOREIGN must
// bring it back to 0.
TEST_F(Utl, EscOutAbortsOnControlKeysButBackspaceAndReturn) {
    struct {
        int key;
        short aborts;
    } cases[] = {{8, 0},
                 {13, 0},
                 {' ', 0},
                 {'a', 0},
                 {'~', 0},
                 {27, 1},
                 {26, 1},
                 {9, 1},
                 {0, 1},
                 {3, 1},
                 {127, 1},
                 {200, 1},
                 {CON_KEY_FOREIGN, 0}};
    for (auto c : cases) {
        EXPECT_EQ(esc_out(c.key), c.aborts) << c.key;
        EXPECT_EQ(cmd_esc(), c.aborts) << c.key;
    }
}

// Digits at the start of the answer are enough: "12x" gives 12, while "x" has none and counts as
// an abort. An aborted prompt returns 0, which a typed 0 would return too.
TEST_F(Utl, AskByteConvertsWhatItCanAndAbortsOnNothing) {
    struct {
        // In "15\b2\r" the backspace removes the 5, so the 2 makes 12. In "1\x1b" the digit
        // already typed is thrown away by Esc.
        const char* keys;
        int16_t value;
        short aborted;
    } cases[] = {{"\r", 0, 1},
                 {"12x\r", 12, 0},
                 {"x\r", 0, 1},
                 {"15\b2\r", 12, 0},
                 {"-7\r", -7, 0},
                 {"1\x1b", 0, 1},
                 // Beyond 16 bits: held at the end of the range, never wrapped.
                 {"65537\r", INT16_MAX, 0},
                 {"-70000\r", INT16_MIN, 0}};
    for (auto c : cases) {
        con_script_keys(c.keys);
        set_cmd_esc(0);
        EXPECT_EQ(ask_byte("Value: "), c.value) << c.keys;
        EXPECT_EQ(cmd_esc(), c.aborted) << c.keys;
    }
}

TEST_F(Utl, AskLongAndAskDbl) {
    // 4000000000 is above the signed 32-bit maximum of 2147483647, so it comes through only if the
    // conversion and the result are unsigned.
    con_script_keys("4000000000\r");
    EXPECT_EQ(ask_long("n: "), 4000000000u);
    EXPECT_EQ(cmd_esc(), 0);
    con_script_keys("-8.5\r");
    EXPECT_DOUBLE_EQ(ask_dbl("tz: "), -8.5);
    con_script_keys("\r");
    EXPECT_DOUBLE_EQ(ask_dbl("tz: "), 0.0);
    EXPECT_EQ(cmd_esc(), 1);
    // 4294967297 is 2^32 + 1 and would wrap to 1; it is held at the maximum instead. The flag is
    // still 1 from the empty answer before, so the call itself has to clear it.
    con_script_keys("4294967297\r");
    EXPECT_EQ(ask_long("n: "), UINT32_MAX);
    EXPECT_EQ(cmd_esc(), 0);
    // The C library's number parser accepts the words for infinity and not-a-number, and 1e999
    // overflows to infinity. A result that isn't finite counts as no answer.
    for (const char* keys : {"nan\r", "inf\r", "-infinity\r", "1e999\r"}) {
        con_script_keys(keys);
        set_cmd_esc(0);
        EXPECT_DOUBLE_EQ(ask_dbl("x: "), 0.0) << keys;
        EXPECT_EQ(cmd_esc(), 1) << keys;
    }
}

// Keys past the limit, and keys that an answer cannot hold, are refused
// with the bell; only Enter or an aborting key ends the prompt.
TEST_F(Utl, PromptRefusesKeysAtItsLimitAndKeysItCannotHold) {
    // The limit is 3 characters. In the first row d and e find the buffer full, giving two beeps.
    // In the second only d does: the backspace then frees the place of c, and x takes it. Esc and
    // key 0 empty the buffer.
    const struct {
        std::vector<int> keys;
        const char* kept;
        int beeps;
        short aborted;
    } cases[] = {
        {{'a', 'b', 'c', 'd', 'e', 13}, "abc", 2, 0},
        {{'a', 'b', 'c', 'd', 8, 'x', 13}, "abx", 1, 0},
        {{'a', CON_KEY_FOREIGN, 'b', 13}, "ab", 1, 0},
        {{'a', 'b', 'c', 'd', 27}, "", 1, 1},
        {{'a', 'b', 'c', 'd', 0}, "", 1, 1},
    };
    for (const auto& c : cases) {
        for (int k : c.keys)
            con_script_key(k);
        con_script_key('z'); // the next reader's key
        // Three characters and the terminating null.
        char buf[4];
        const int before = con_beep_count();
        EXPECT_EQ(get_prompt_string(buf, 3), static_cast<short>(std::strlen(c.kept)));
        EXPECT_STREQ(buf, c.kept);
        EXPECT_EQ(con_beep_count() - before, c.beeps) << c.kept;
        EXPECT_EQ(cmd_esc(), c.aborted) << c.kept;
        EXPECT_EQ(get_key(), 'z'); // nothing of the prompt's keys was left over
    }
}

// The result is the number of bytes stored, and blanks separate the numbers: "8e 15" stores 0x8E
// and 0x15 and returns 2. A result of 0 comes with the abort flag set.
TEST_F(Utl, AskHexString) {
    unsigned char h[21] = {};
    con_script_keys("8e 15\r");
    EXPECT_EQ(ask_hex_string("hex: ", h, 21), 2);
    EXPECT_EQ(h[0], 0x8E);
    EXPECT_EQ(h[1], 0x15);
    EXPECT_EQ(cmd_esc(), 0);

    con_script_keys("1 2 3 4\r");
    EXPECT_EQ(ask_hex_string("hex: ", h, 2), 2); // cut to maxchar

    con_script_keys("zz\r");
    EXPECT_EQ(ask_hex_string("hex: ", h, 21), 0);
    EXPECT_EQ(cmd_esc(), 1);

    // One bad number refuses the line, so no shortened command goes out.
    for (const char* keys : {"21 123 4\r", "35 20 0g 0\r", "8e,15\r"}) {
        // The filler shows whether anything was stored. The valid numbers 21 and 35 come before
        // the bad ones, so a helper that stored as it parsed would leave 0x21 or 0x35 in h[0].
        std::fill(std::begin(h), std::end(h), 0xAA);
        con_script_keys(keys);
        set_cmd_esc(0);
        EXPECT_EQ(ask_hex_string("hex: ", h, 21), 0) << keys;
        EXPECT_EQ(cmd_esc(), 1) << keys;
        EXPECT_EQ(h[0], 0xAA) << keys;
    }
    // A comma doesn't separate numbers, so the message quotes the whole word up to the next blank.
    EXPECT_TRUE(screen_has("Not a hex byte: '8e,15'"));
}

// An empty name sets the abort flag just as Esc does in other prompts, so a caller needs one check
// for both.
TEST_F(Utl, AskCharStringEmptyIsAbort) {
    char h[61];
    con_script_keys("GPSALM\r");
    EXPECT_EQ(ask_char_string("name: ", h), 6);
    EXPECT_STREQ(h, "GPSALM");
    con_script_keys("\r");
    EXPECT_EQ(ask_char_string("name: ", h), 0);
    EXPECT_EQ(cmd_esc(), 1);
}

// Both the digit typed and the result are indexes into opts, with the empty entries counted. "3"
// goes to 3-D; the space then moves on, wraps past the empty entries 0 and 1, and stops at 2-D,
// index 2.
TEST_F(Utl, PickOneSkipsEmptyOptions) {
    const char* const opts[] = {"", "", "2-D", "3-D"};
    con_script_keys("3");
    // Holds back the later keys until the screen shows the choice made by "3", so the middle state
    // is checked and not just the end result.
    con_script_until([] { return con_screen_text().find("3-D (3)") != std::string::npos; });
    con_script_keys(" \r");
    EXPECT_EQ(pick_one("Mode: ", opts, 4), 2);
    EXPECT_EQ(cmd_esc(), 0);

    // After an abort the result is 0, the index of an entry that can't be chosen here; in a list
    // whose first entry is filled, only the flag tells the two apart.
    con_script_keys("\x1a");
    EXPECT_EQ(pick_one("Mode: ", opts, 4), 0);
    EXPECT_EQ(cmd_esc(), 1);

    con_script_keys("x \x1b");
    EXPECT_EQ(pick_one("Mode: ", opts, 4), 0);
    EXPECT_EQ(cmd_esc(), 1);
}

// Enter alone means no, and Esc also returns 0. A caller that treats "no" and "abort" differently
// has to read cmd_esc() after the call.
TEST_F(Utl, AskVerify) {
    con_script_keys("\r");
    EXPECT_EQ(ask_verify(), 0);
    EXPECT_EQ(cmd_esc(), 0);
    EXPECT_TRUE(screen_has("(Y/N) NO"));
    con_script_keys("\x1b");
    EXPECT_EQ(ask_verify(), 0);
    EXPECT_EQ(cmd_esc(), 1);
    con_script_keys("y");
    EXPECT_EQ(ask_verify_nocmdcrlf(), 1);
    EXPECT_TRUE(screen_has("(Y/N) YES"));
}

TEST_F(Utl, NewCommandWindowWritesTheBannerAndTheReportWindowFollowsTheCursor) {
    new_cmd_window();
    EXPECT_EQ(con_line(1),
              "       DORVCHAT 1.50(7.82)    Use <Esc> to Exit; Use '?' for Help Screen");
    // Column 8 is the first letter of the banner, after seven blanks. In PC text attributes 0x1F
    // is bright white on blue, and 0x17, set for the text that follows, is light grey on blue.
    EXPECT_EQ(con_attr_at(8, 1), 0x1F);
    EXPECT_EQ(con_getattr(), 0x17);
    EXPECT_EQ(con_wherey(), 1);
    con_puts("line one");
    show_crlf();
    con_puts("line two");
    show_crlf();
    // Two finished lines moved the command cursor from row 1 to row 3, so the report window starts
    // right below it, on row 4.
    switch_window(0);
    text_info ti;
    con_gettextinfo(ti);
    EXPECT_EQ(ti.wintop, 4);
    EXPECT_EQ(ti.winbottom, 24);
    EXPECT_EQ(ti.attribute, 0x07);
    con_puts("\r\nreport");
    switch_window(1);
    // Each window keeps its own cursor while the other is selected: "more" continues on row 3, and
    // "next" later follows directly under "report".
    con_puts("more");
    EXPECT_EQ(con_line(3), "more");
    switch_window(0);
    con_puts("\r\nnext");
    EXPECT_NE(con_screen_text().find("report\nnext"), std::string::npos);
}

// The report window ends on the second-to-last line and the command window
// three lines above that; a terminal smaller than 80x25 keeps the 25-line
// layout underneath.
TEST_F(Utl, ResizeKeepsBothWindowsEndingAboveTheLastLine) {
    new_cmd_window();
    switch_window(0);
    // For 40 lines the windows end at 39 and 36. For 24 lines the result is that of 25, not 23 and
    // 20. The order mixes growing and shrinking, so each size starts from a different one.
    const struct {
        int height, report_bottom, cmd_bottom;
    } cases[] = {{40, 39, 36}, {24, 24, 21}, {25, 24, 21}, {30, 29, 26}};
    for (const auto& c : cases) {
        con_resize(c.height);
        text_info ti;
        switch_window(0);
        con_gettextinfo(ti);
        EXPECT_EQ(ti.winbottom, c.report_bottom) << c.height;
        switch_window(1);
        con_gettextinfo(ti);
        EXPECT_EQ(ti.winbottom, c.cmd_bottom) << c.height;
    }
}

// ---- PC clock ----------------------------------------------------------------

class Clock : public Utl {
  protected:
    void SetUp() override {
        Utl::SetUp();
        // Local time is pinned to UTC so that results don't depend on the machine; tzset makes the
        // C library read the changed variable. The offset of -24 lies outside the accepted range
        // of -14 to 14 and goes with "not asked yet".
        setenv("TZ", "UTC", 1);
        tzset();
        timezone_set = 0;
        timezone_hrs = -24.0;
    }
    // struct tm counts years from 1900 and months from 0. timegm reads the fields as UTC, whatever
    // TZ says.
    static time_t at(int y, int mo, int d, int h, int mi, int s) {
        struct tm t = {};
        t.tm_year = y - 1900, t.tm_mon = mo - 1, t.tm_mday = d;
        t.tm_hour = h, t.tm_min = mi, t.tm_sec = s;
        return timegm(&t);
    }
    // Static, because now() is installed as a plain function without a fixture object. SetUp
    // doesn't reset the value, so a test that depends on the time assigns it first.
    static inline time_t now_value = 0;
    static time_t now() { return now_value; }
};

TEST_F(Clock, GpsSecondsOfDates) {
    // The first date is the start of GPS time. 1 March 1980 is 25 days left in January, 29 in
    // leap-year February and 1 more, 55 in all. Neither side of the comparison counts leap
    // seconds.
    struct {
        int y, mo, d, h, mi, s;
        double expect;
    } cases[] = {
        {1980, 1, 6, 0, 0, 0, 0.0},     {1980, 3, 1, 0, 0, 0, 55 * 86400.0},
        {1980, 1, 6, 1, 2, 3, 3723.0},  {2000, 2, 29, 12, 0, 0, -1}, // only against the C library
        {2026, 12, 31, 23, 59, 59, -1},
    };
    for (auto c : cases) {
        double v = gps_seconds_of_date(c.y, c.mo, c.d, c.h, c.mi, c.s);
        const double lib =
            static_cast<double>(at(c.y, c.mo, c.d, c.h, c.mi, c.s) - at(1980, 1, 6, 0, 0, 0));
        EXPECT_DOUBLE_EQ(v, lib) << c.y << "-" << c.mo << "-" << c.d;
        if (c.expect >= 0) {
            EXPECT_DOUBLE_EQ(v, c.expect);
        }
    }
    now_value = at(1980, 3, 1, 0, 0, 0);
    set_pc_clock(now);
    EXPECT_DOUBLE_EQ(raw_PC_time(), 4752000.0);
}

TEST_F(Clock, TimeZoneIsAskedUntilInRangeAndOnlyOnce) {
    // With the clock at the start of GPS time the PC time is 0, so the result shows the zone
    // correction alone: 0 - (-14 * 3600) = 50400.
    now_value = at(1980, 1, 6, 0, 0, 0);
    set_pc_clock(now);
    con_script_keys("15\r-14\r");
    double t = 1.0;
    GPS_time_from_PC(&t);
    EXPECT_EQ(cmd_esc(), 0);
    EXPECT_DOUBLE_EQ(timezone_hrs, -14.0);
    EXPECT_DOUBLE_EQ(t, 14 * 3600.0);
    EXPECT_TRUE(screen_has("Current PC time is Sun Jan  6 00:00:00 1980"));
    EXPECT_TRUE(screen_has("(Value must be between -14 and 14)."));

    // Clears the first dialogue from the screen, so the offset text checked below can only come
    // from the second call.
    new_cmd_window();
    GPS_time_from_PC(&t); // no keys needed the second time
    EXPECT_TRUE(screen_has("Local offset relative to GMT is -14.0 hours"));
    EXPECT_TRUE(con_script_empty());

    timezone_set = 0;
    con_script_keys("14\r");
    GPS_time_from_PC(&t);
    EXPECT_DOUBLE_EQ(t, -14 * 3600.0);
}

// The 123 marks a value the function must not write to. With timezone_set still 0, a later call
// asks again.
TEST_F(Clock, TimeZoneAbortLeavesTheTimeAlone) {
    set_pc_clock(now);
    con_script_keys("\x1b");
    double t = 123.0;
    GPS_time_from_PC(&t);
    EXPECT_EQ(cmd_esc(), 1);
    EXPECT_DOUBLE_EQ(t, 123.0);
    EXPECT_EQ(timezone_set, 0);
    EXPECT_DOUBLE_EQ(timezone_hrs, -24.0);
    EXPECT_TRUE(screen_has("Timezone set failure"));
}

// ---- PC port dialogue -----------------------------------------------------------

TEST_F(Utl, PortAlreadyAt4800SkipsTheFirstPreset) {
    // The fields hold codes: baud 6 is 4800 and 7 is 9600, databits 3 is 8 bits, stopbits 0 is one
    // bit, and parity 0, 8 and 24 are none, odd and even. The first y agrees to a change, the
    // second takes the 9600 preset.
    PORT_DEF p{1, 6, 3, 0, 0};
    con_script_keys("yy");
    EXPECT_EQ(set_buf_serial_port(&p), 0);
    EXPECT_FALSE(screen_has("Set to 4800 8-none-1?"));
    EXPECT_TRUE(screen_has("Set to 9600 8-odd-1?"));
    EXPECT_EQ(p.baud_code, 7);
    EXPECT_EQ(p.parity_code, 8);
}

TEST_F(Utl, PortPickListsAndTheirAbort) {
    PORT_DEF p{1, 7, 3, 0, 8};
    // change: yes; 4800 preset: no; then baud 9, data 8, parity 3 (even), stop 1; yes.
    con_script_keys("yn9\r\r\r3\r\r\ry");
    EXPECT_EQ(set_buf_serial_port(&p), 0);
    EXPECT_TRUE(screen_has("Current serial I\\O setting: 9600, 8-ODD -1"));
    EXPECT_TRUE(screen_has("Set port to 38400, 8-EVEN-1?"));
    EXPECT_EQ(p.baud_code, 9);
    EXPECT_EQ(p.databits, 3);
    EXPECT_EQ(p.parity_code, 24);
    EXPECT_EQ(p.stopbits, 0);

    PORT_DEF q{1, 7, 3, 0, 8};
    // Esc at the first pick list returns 1 and leaves the caller's settings as they were.
    // Declining the change altogether returns 1 as well, so 0 is the one result that means new
    // settings.
    con_script_keys("yn\x1b");
    EXPECT_EQ(set_buf_serial_port(&q), 1);
    EXPECT_TRUE(screen_has("-- aborted --"));
    EXPECT_EQ(q.baud_code, 7);

    con_script_keys("n");
    EXPECT_EQ(set_buf_serial_port(&q), 1);
}

// ---- Storage file ------------------------------------------------------------------

class Storage : public Utl {
  protected:
    // As a member it exists before SetUp and until the test object is destroyed, so the relative
    // file names below fall within its lifetime.
    const IN_TEMP_DIR cwd{"dorv_utl"};
};

TEST_F(Storage, NewNameIsCreated) {
    // The helpers take the address of the pointer: opening fills it in, and a confirmed close sets
    // it back to nullptr. A declined close leaves the stream open and usable.
    FILE* f = nullptr;
    char name[81] = "rec.dvp";
    open_file_storage(&f, name);
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(screen_has("Saving to 'rec.dvp'."));
    std::fputs("ab", f);
    close_file_storage(&f, name); // answered by the exhausted script: Esc = keep
    EXPECT_NE(f, nullptr);
    EXPECT_EQ(cmd_esc(), 1);
    con_script_keys("y");
    close_file_storage(&f, name);
    EXPECT_EQ(f, nullptr);
    EXPECT_TRUE(screen_has("Closing 'rec.dvp'."));
    EXPECT_EQ(slurp_text("rec.dvp"), "ab");
}

TEST_F(Storage, ExistingNameAppendOrOverwrite) {
    spill_text("a.dvp", "old");
    FILE* f = nullptr;
    char name[81] = "a.dvp";
    con_script_keys("y");
    open_file_storage(&f, name);
    ASSERT_NE(f, nullptr);
    std::fputs("+new", f);
    // Closed directly, since close_file_storage would ask for a confirmation and use up a key.
    std::fclose(f);
    EXPECT_EQ(slurp_text("a.dvp"), "old+new");

    f = nullptr;
    // n declines appending and y accepts overwriting. The file is emptied on opening, so it has no
    // content even though nothing was written.
    con_script_keys("ny");
    open_file_storage(&f, name);
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    EXPECT_EQ(slurp_text("a.dvp"), "");
}

TEST_F(Storage, AnsweringNoTwiceAsksForANewName) {
    spill_text("a.dvp", "old");
    FILE* f = nullptr;
    char name[81] = "a.dvp";
    // The new name replaces the old one in the caller's buffer, and a.dvp keeps its content
    // because neither question was answered with yes.
    con_script_keys("nnb.dvp\r");
    open_file_storage(&f, name);
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    EXPECT_TRUE(screen_has("Enter new output file name ('^Z' to abort): "));
    EXPECT_STREQ(name, "b.dvp");
    EXPECT_EQ(slurp_text("a.dvp"), "old");
    EXPECT_TRUE(fs::exists("b.dvp"));
}

TEST_F(Storage, EmptyNameAsksAndUnopenableNameAsksAgain) {
    FILE* f = nullptr;
    char name[81] = "";
    // The first name lies in a directory that doesn't exist, so the prompt comes back, and Ctrl-Z
    // ends it. The name that failed isn't left in the caller's buffer.
    con_script_keys("no/such/dir.dvp\r\x1a");
    open_file_storage(&f, name);
    EXPECT_EQ(f, nullptr);
    EXPECT_TRUE(screen_has("No previous storage file."));
    EXPECT_TRUE(screen_has("Could not open 'no/such/dir.dvp'."));
    EXPECT_EQ(cmd_esc(), 1);
    EXPECT_STREQ(name, "");
}
