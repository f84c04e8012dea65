// The main loop on the in-memory screen, with a scripted keyboard, a virtual
// clock and a fake serial line.
#include "dorvchat.h"

#include <cmath>
#include <csignal>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "chat_bench.h"
#include "t_format.h"
#include "t_parser.h"

namespace fs = std::filesystem;

namespace {

using namespace chat_bench;
using BYTES = std::vector<uint8_t>;

// A 0x5C report of satellite 5, with whatever length its decoder takes.
DORVPKT report_0x5C() {
    // Tries each length until the decoder accepts the packet, so the tests follow rpt_0x5C without
    // stating its length a second time. All data bytes but the satellite number are 0.
    DORVPKT p{};
    p.code = 0x5C;
    p.buf[0] = 5;
    for (p.len = 1; p.len <= DORV_MAX_DATA; ++p.len) {
        uint8_t a, b, c, d, e, f, g, h, i;
        float s, t, el, az;
        if (rpt_0x5C(p, a, b, c, d, e, s, t, el, az, f, g, h, i) == 0) break;
    }
    return p;
}

// The first text line that rpt_packet gives for a report.
std::string first_text_line(const DORVPKT& p) {
    // Report text can begin with line breaks, which are dropped first. A report without text gives
    // an empty string, which every line on screen would match, so a caller may want to check for
    // it.
    char buf[DORV_RPT_BUFSIZE] = {};
    rpt_packet(p, buf, buf + sizeof buf);
    std::string s = buf;
    s.erase(0, s.find_first_not_of('\n'));
    return s.substr(0, s.find('\n'));
}

// ---- Fixture ---------------------------------------------------------------------------

class Chat : public ChatBench {
  protected:
    // Opens port 1 the way -c1 does and shows the start-up screen.
    void start() {
        // The arguments are arrays because ParseCommandLine takes writable strings. A failed
        // ASSERT_EQ here leaves only start(), not the test that called it.
        char a0[] = "dorvchat", a1[] = "-c1";
        char* argv[] = {a0, a1};
        ASSERT_EQ(ParseCommandLine(2, argv), 0);
        chat_start_screen();
    }
};

// ---- Command line -------------------------------------------------------------------------

TEST_F(Chat, CommandLineSyntaxErrors) {
    // No port at all, a port number outside 0 to 2, -c without a number, recording without a port,
    // and an option without its leading sign.
    const std::vector<std::vector<std::string>> bad = {{"dorvchat"},
                                                       {"dorvchat", "-c3"},
                                                       {"dorvchat", "-c"},
                                                       {"dorvchat", "-f"},
                                                       {"dorvchat", "c1"}};
    for (const auto& args : bad) {
        // The table is const but the parser needs writable strings. The copy has to live as long
        // as argv, which points into it.
        std::vector<std::string> copy = args;
        std::vector<char*> argv;
        for (auto& a : copy)
            argv.push_back(a.data());
        // Set to zero for each row, so that the check below is about this command line alone.
        line.opens = 0;
        EXPECT_EQ(ParseCommandLine(static_cast<int>(argv.size()), argv.data()), 1) << args.back();
        EXPECT_EQ(line.opens, 0) << "no port touched: " << args.back();
    }
    testing::internal::CaptureStdout();
    print_usage();
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "\n\n\nSyntax error. Correct Syntax:"
              "\nDORVCHAT -c<n> -f<filename>"
              "\nComm Port must be specified by command line argument"
              "\n-c1 for COM1, -c2 for COM2, -c0 for KOLTAN"
              "\nBinary output file name optional: -f<filename>"
              "\nIf no filename specified, output is divided into hourly files.\n");
}

TEST_F(Chat, CommandLinePortAndRecordingOptions) {
    // A slash introduces an option as well as a dash does, and letters may be upper case. The
    // program's own path begins with "/f", so parsing argv[0] would open a recording named
    // "ake/path/dorvchat". The stray last argument is ignored.
    char a0[] = "/fake/path/dorvchat", a1[] = "/C2", a2[] = "-f", a3[] = "other";
    char* argv[] = {a0, a1, a2, a3};
    EXPECT_EQ(ParseCommandLine(4, argv), 0);
    EXPECT_EQ(chat.pdef.port, 2);
    EXPECT_EQ(chat.pdef.baud_code, 7);
    EXPECT_EQ(chat.pdef.parity_code, 8);
    EXPECT_EQ(line.settings.baud, 9600);
    EXPECT_EQ(line.settings.parity, 'O');
    // -f without a name selects hourly files. None is opened yet, because the name is made from
    // GPS time, which isn't known at this point.
    EXPECT_EQ(chat.dorvfiletype, 2);
    EXPECT_EQ(chat.dorvstream, nullptr);
    EXPECT_FALSE(fs::exists("ake/path/dorvchat")); // the program's name is no option

    // The second command line needs fresh state, or the hourly setting of the first would still be
    // in force.
    chat_init_state();
    char b1[] = "-c1", b2[] = "-frec.dvp";
    char* argv2[] = {a0, b1, b2};
    EXPECT_EQ(ParseCommandLine(3, argv2), 0);
    EXPECT_NE(chat.dorvstream, nullptr);
    EXPECT_STREQ(chat.dorvfilename, "rec.dvp");
}

TEST_F(Chat, CtrlCAndSignalsEndTheStartUpFileDialogue) {
    // Covers both ways to interrupt: Ctrl-C is delivered as key 3, SIGTERM as a real signal. The
    // existing rec.dvp makes the program ask a question, so that it is waiting at a prompt when
    // the interruption comes.
    for (int sig : {SIGINT, SIGTERM}) {
        reset();
        chat_install_signals();
        spill_text("rec.dvp", "old");
        if (sig == SIGINT) {
            con_script_key(3);
        } else {
            con_script_action([sig] { std::raise(sig); });
            // The condition never holds; the step merely keeps the prompt waiting for a few more
            // passes, in which the signal has to be noticed.
            con_script_until([] { return false; }, 5);
        }
        char a0[] = "dorvchat", a1[] = "-c1", a2[] = "-frec.dvp";
        char* argv[] = {a0, a1, a2};
        int status = -1;
        // Leaving the program shows up here as a thrown EXIT with the status. The -1 set before
        // stands for a parser that returned normally.
        try {
            ParseCommandLine(3, argv);
        } catch (const EXIT& e) {
            status = e.status;
        }
        EXPECT_EQ(status, sig);
        EXPECT_EQ(slurp_text("rec.dvp"), "old");
    }
    // Signal handlers belong to the whole process, so they are put back for the tests that follow.
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    std::signal(SIGHUP, SIG_DFL);
}

TEST_F(Chat, TooLongRecordingNameIsAskedAgainNotCut) {
    // 94 characters, 14 over the limit. Cutting the name would record into a file the user never
    // named, so the check at the end looks for a file called by the first 80 characters.
    const std::string name = std::string(90, 'n') + ".dvp";
    std::string opt = "-f" + name;
    char a0[] = "dorvchat", a1[] = "-c1";
    char* argv[] = {a0, a1, opt.data()};
    con_script_keys("short.dvp\r");
    EXPECT_EQ(ParseCommandLine(3, argv), 0);
    EXPECT_NE(line_of("File name too long (80 characters at most)"), 0);
    EXPECT_STREQ(chat.dorvfilename, "short.dvp");
    EXPECT_NE(chat.dorvstream, nullptr);
    EXPECT_FALSE(fs::exists(name.substr(0, 80)));
}

TEST_F(Chat, StartUpSaysWhetherItRecords) {
    spill_text("old.dvp", "x");
    // A new name needs no key, and for an existing one y appends. Esc gives up the file but not
    // the program: it starts with recording off and says so.
    const struct {
        const char* option;
        const char* keys;
        const char* note;
    } cases[] = {
        {"-fnew.dvp", "", "Saving to 'new.dvp'."},
        {"-fold.dvp", "y", "Saving to 'old.dvp'."},
        {"-fold.dvp", "\x1b", "No storage file: recording is off."},
    };
    for (const auto& c : cases) {
        reset();
        std::string opt = c.option;
        char a0[] = "dorvchat", a1[] = "-c1";
        char* argv[] = {a0, a1, opt.data()};
        con_script_keys(c.keys);
        ASSERT_EQ(ParseCommandLine(3, argv), 0);
        chat_start_screen();
        EXPECT_EQ(con_line(4), c.note) << c.option << " " << c.keys;
        EXPECT_NE(line_of("Press '?' to access the Keystroke Command List"), 0);
        // The stream is closed here because the next round resets the state that holds it.
        close_recording();
    }
}

// ---- Keys ---------------------------------------------------------------------------------

TEST_F(Chat, EscThenAnotherKeyContinuesEscEscEnds) {
    start();
    EXPECT_NE(line_of("DORVCHAT 1.50 ( for Dalvo SQ ), DORV Receiver Control Interface"), 0);
    // The first Esc brings up the question, and V merely answers it. The second pair of Esc ends
    // the program. The V still waiting in the script proves that the loop ended there and not
    // because the keys ran out.
    con_script_key(27);
    con_script_key('V');
    con_script_key(27);
    con_script_key(27);
    con_script_key('V'); // never read
    run();
    EXPECT_FALSE(con_script_empty());
    EXPECT_NE(line_of("Press ESC to exit program; or press any other key to continue"), 0);
}

TEST_F(Chat, VersionKey) {
    start();
    con_script_keys("V");
    stop_here();
    run();
    EXPECT_EQ(con_line(1), "DORVCHAT part number: 61820");
    EXPECT_EQ(con_line(2), "DORVCHAT version:     1.09  07 Jan 2003");
}

TEST_F(Chat, RawCommandStringIsSent) {
    start();
    // The first byte is the packet ID and the rest is its data: 8e 15 goes out as DLE 8E 15 DLE
    // ETX.
    con_script_keys("%8e 15\r");
    run();
    ASSERT_EQ(line.sent_count(0x8E), 1);
    EXPECT_EQ(line.written, (BYTES{DLE, 0x8E, 0x15, DLE, ETX}));

    // Cleared so that the check for an empty line covers the next command alone.
    line.written.clear();
    // 0x10 is DLE, the byte that frames every packet, so it can't serve as an ID.
    con_script_keys("%10 01\r");
    stop_here();
    run();
    EXPECT_TRUE(line.written.empty());
    EXPECT_NE(line_of("Packet ID 0x10 cannot be sent."), 0);

    // A mistyped byte sends nothing, not the bytes before it.
    con_script_keys("%21 123 4\r");
    stop_here();
    run();
    EXPECT_TRUE(line.written.empty());
    EXPECT_NE(line_of("Not a hex byte: '123'"), 0);
}

// Nothing typed into a prompt runs as a command: not the keys past its
// limit, nor the rest of an answer after a key it cannot take.
TEST_F(Chat, KeysNeverLeakOutOfAPrompt) {
    // The loop makes 30 groups of "01 ". The first 87 characters, 29 groups, follow "8e " to give
    // exactly 90, the prompt's limit. The h added in the table is the 91st key: it has to beep,
    // and if it leaked out it would run as a command and send 0x26.
    std::string hex90;
    while (hex90.size() < 88)
        hex90 += "01 ";
    hex90 = "8e " + hex90.substr(0, 87); // 90 characters
    ASSERT_EQ(hex90.size(), 90u);
    const struct {
        const char* name;
        std::vector<int> keys;
        int beeps;
    } cases[] = {
        {"91-character command string",
         [&] {
             std::vector<int> k{'%'};
             for (char c : hex90 + "h")
                 k.push_back(c);
             k.push_back('\r');
             return k;
         }(),
         1},
        {"40 digits for ECEF x",
         [] {
             // The i command asks for three coordinates. Of the 40 digits 30 fit and 10 beep; the
             // 2 and the 3 then answer the other two prompts. A leaked digit would show up as an
             // unknown keystroke.
             std::vector<int> k{'i'};
             for (int i = 0; i < 40; ++i)
                 k.push_back('1');
             k.insert(k.end(), {'\r', '2', '\r', '3', '\r'});
             return k;
         }(),
         10},
        {"a foreign letter in a file name", {6, 'a', 'b', CON_KEY_FOREIGN, 'v', 'p', '\r'}, 1},
    };
    for (const auto& c : cases) {
        // Each row starts afresh, so the counts of sent packets concern that row only. The beep
        // counter is compared with its value before the run instead.
        fresh();
        start();
        for (int k : c.keys)
            con_script_key(k);
        stop_here();
        const int before = con_beep_count();
        run();
        EXPECT_EQ(con_beep_count() - before, c.beeps) << c.name;
        EXPECT_EQ(line.sent_count(0x26), 0) << c.name; // 'h'
        EXPECT_EQ(line.sent_count(0x1F), 0) << c.name; // 'v'
        EXPECT_EQ(line.sent_count(0xBB), 0) << c.name; // 'p'
        EXPECT_FALSE(screen_has("Keystroke Unknown")) << c.name;
    }
    // The answers were taken as typed, up to the limit.
    EXPECT_STREQ(chat.dorvfilename, "abvp");
    // Ctrl-F opened the file under "abvp": the foreign letter was refused with a beep, while v and
    // p, commands elsewhere, were taken as part of the name.
    EXPECT_NE(chat.dorvstream, nullptr);
}

TEST_F(Chat, AlmanacTransfersAskFirstAndReportFailure) {
    start();
    // Both transfers ask first, and n must leave the line untouched. The action after the keys
    // checks this in the middle of the run, before the transfers that are accepted.
    con_script_keys("!n@n");
    con_script_action([] { EXPECT_TRUE(line.written.empty()); });
    // No GPSALM.DAT to upload; a receiver that never answers the download.
    con_script_keys("@y");
    // Waiting can also end at its limit without failing the test, so the action that follows
    // checks for the message itself.
    con_script_until([] { return line_of("Loading aborted") != 0; }, 20000);
    con_script_action([] { EXPECT_NE(line_of("Loading aborted"), 0); });
    con_script_keys("!y");
    con_script_until([] { return line_of("Storage aborted") != 0; }, 20000);
    con_script_action([] { EXPECT_NE(line_of("Storage aborted"), 0); });
    run();
}

TEST_F(Chat, SignalDuringAnAlmanacTransferEndsTheProgramAtOnce) {
    start();
    chat_install_signals();
    // A receiver that never answers: the download would wait out every try.
    con_script_keys("!y");
    // Raised from the script, so it arrives while the download is waiting for an answer.
    con_script_action([] { std::raise(SIGTERM); });
    // The limit is large enough for the download to go through retries if it missed the signal,
    // and these would show as further 0x38 packets.
    con_script_until([] { return false; }, 200000);
    int status = -1;
    try {
        run();
    } catch (const EXIT& e) {
        status = e.status;
    }
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    std::signal(SIGHUP, SIG_DFL);
    EXPECT_EQ(status, SIGTERM);
    EXPECT_EQ(line.sent_count(0x38), 1); // no retry after the signal
}

TEST_F(Chat, RepeatMenuAndHelpMenuChooseKeys) {
    start();
    // Ctrl-W opens the repeat menu and the next key chooses the report. Both choices set
    // repeat_report_code, but only = also sends a 0x35 packet, so the count stays at 1 after t.
    con_script_keys("\x17=");
    con_script_action([] {
        // Superpacket reports are numbered 0x100 plus their subcode, here 0x20, which is also the
        // first of the four data bytes sent.
        EXPECT_EQ(chat.repeat_report_code, 0x120);
        ASSERT_EQ(line.sent_count(0x35), 1);
        const DORVPKT& p = line.sent.back().pkt;
        EXPECT_EQ(p.len, 4);
        EXPECT_EQ((BYTES{p.buf, p.buf + 4}), (BYTES{0x20, 0, 0, 0}));
    });
    con_script_keys("\x17t");
    con_script_action([] {
        EXPECT_EQ(chat.repeat_report_code, 0x41);
        EXPECT_EQ(line.sent_count(0x35), 1);
    });
    // The key that closes the help screen also runs as a command, so V shows the version.
    con_script_keys("?V");
    stop_here();
    run();
    EXPECT_NE(line_of("DORVCHAT version:     1.09  07 Jan 2003"), 0);
}

TEST_F(Chat, TabChangesThePcPort) {
    start();
    const int opens = line.opens;
    // start() leaves the port at 9600 with odd parity, so the first preset offered is 4800 and the
    // second y takes it.
    con_script_keys("\tyy"); // change, 4800 8-none-1
    run();
    EXPECT_EQ(chat.pdef.baud_code, 6);
    EXPECT_EQ(line.settings.baud, 4800);
    EXPECT_EQ(line.settings.parity, 'N');
    EXPECT_GE(line.opens, opens);
    EXPECT_EQ(chat.serial_port_hold, 0);
}

TEST_F(Chat, PendingPcPortChangeFollowsTheCommand) {
    start();
    // The call only leaves the change pending: 19200, 8 data bits, even parity and 2 stop bits in
    // the port codes. The main loop carries it out after the next key, even one that is no
    // command, and at least 1000 ms go by on the virtual clock.
    change_PC_serial_settings(8, 3, 24, 1);
    const int32_t before = fake_now;
    con_script_keys("x");
    stop_here();
    run();
    EXPECT_GE(fake_now - before, 1000);
    EXPECT_EQ(chat.pc_change_com, 0);
    EXPECT_EQ(line.settings.baud, 19200);
    EXPECT_EQ(line.settings.parity, 'E');
    EXPECT_EQ(line.settings.stop_bits, 2);
    EXPECT_NE(line_of("Keystroke Unknown"), 0);
}

// ---- Reports and text ------------------------------------------------------------------------

TEST_F(Chat, ReplyGoesToTheCommandWindowOtherReportsToTheReportWindow) {
    start();
    const DORVPKT r = report_0x41(3600.5f, 1190);
    const std::string text = first_text_line(r);
    ASSERT_FALSE(text.empty());
    new_cmd_window();
    switch_window(0);
    // Marks report 0x41 as an awaited answer. The first one to arrive uses up the mark and goes to
    // the command window; the next finds it cleared and goes to the report window.
    chat.reply[0x41] = 1;
    line.receive(r);
    until_drained();
    // Sent from the script after the first has been drained, so the two can't be handled in the
    // same step.
    con_script_action([] { line.receive(report_0x41(3600.5f, 1190)); });
    until_drained();
    stop_here();
    run();
    EXPECT_EQ(chat.reply[0x41], 0);
    // The reply lands just under the banner; the second one below the
    // command window, in the report window.
    EXPECT_EQ(line_of(text), 2);
    EXPECT_EQ(count_on_screen(text), 2);
}

TEST_F(Chat, SuperpacketRepliesAreNumbered256PlusSubcode) {
    start();
    // Superpackets share the code 0x8F, and the first data byte tells them apart. 0x20 gives 256 +
    // 32 = 288, or 0x120, which keeps them clear of the ordinary codes up to 0xFF.
    DORVPKT p{};
    p.code = 0x8F;
    p.len = 1;
    p.buf[0] = 0x20;
    EXPECT_EQ(dorv_report_number(p), 0x120);
    new_cmd_window();
    switch_window(0);
    // The mark is looked up by the combined number, not by 0x8F. It is cleared even though this
    // packet carries nothing beyond its subcode.
    chat.reply[0x120] = 1;
    line.receive(p);
    until_drained();
    run();
    EXPECT_EQ(chat.reply[0x120], 0);
}

TEST_F(Chat, TextBetweenPacketsIsEchoedLineBySentence) {
    start();
    const std::string gga = "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47";
    const std::string rmc = "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A";
    line.receive(gga + "\r\n" + rmc + "\r\n");
    // A run of text without a line break is cut after 75 characters: 100 x make one line of 75 and
    // one of 25. The control byte 1 is shown as the letter A.
    line.receive(std::string(100, 'x') + "\x01\r\n");
    until_drained();
    stop_here();
    run();
    const int y1 = line_of(gga), y2 = line_of(rmc);
    ASSERT_NE(y1, 0);
    ASSERT_GT(y2, y1);
    EXPECT_EQ(con_line(y1), gga);
    EXPECT_EQ(con_line(y2), rmc);
    const int yx = line_of(std::string(75, 'x'));
    ASSERT_NE(yx, 0);
    EXPECT_EQ(con_line(yx), std::string(75, 'x'));
    EXPECT_EQ(con_line(yx + 1), std::string(25, 'x') + "A");
}

TEST_F(Chat, TextReceivedDuringAPromptKeepsItsLines) {
    start();
    const std::string gga = "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47";
    con_script_keys("I"); // the latitude prompt waits
    // The sentences arrive while the latitude prompt is open. Each has to be found whole on one
    // line, so neither the prompt nor the other sentence may break into it.
    con_script_action([&] { line.receive(gga + "\r\n" + gga + "\r\n"); });
    until_drained();
    stop_here();
    run();
    EXPECT_EQ(count_on_screen(gga), 2);
}

// However far the command text has grown, reports land below it and the
// line being typed stays as typed; the command window's top lines go first.
TEST_F(Chat, PromptStaysIntactWhileReportsArriveAtEveryCommandHeight) {
    const int cmd_bottom = utl_cmd_bottom_line();
    ASSERT_EQ(cmd_bottom, 21);
    // Thirty lines are more than the command window's 21, so the loop covers the growing window as
    // well as the scrolling one.
    for (int lines = 0; lines <= 30; ++lines) {
        fresh();
        start();
        new_cmd_window();
        for (int i = 0; i < lines; ++i) {
            con_printf("answer %d", i);
            show_crlf();
        }
        // Noted while the prompt is open, because Enter can scroll the line away from where it was
        // typed.
        static int prompt_y;
        con_script_keys("1");
        // Six reports are more than the three lines left to the report window when the command
        // window is at its tallest, so they have to scroll without touching the prompt.
        con_script_action([] {
            prompt_y = line_of("Number: 1");
            for (int i = 0; i < 6; ++i)
                line.receive(report_0x41(7.0f + i, 1));
        });
        until_drained();
        con_script_action([] { EXPECT_EQ(con_line(prompt_y), "Number: 1"); });
        con_script_keys("2\r");
        // Called directly rather than through run(): the prompt itself has to receive and show the
        // reports while it waits. The result 12 means the digit typed before them and the one
        // after both counted.
        EXPECT_EQ(ask_byte("Number: "), 12) << lines;
        // With no earlier lines the prompt is on row 1, and with 20 it reaches row 21. From there
        // on it stays, and the text above scrolls: 30 lines give min(31, 21) = 21.
        EXPECT_EQ(prompt_y, std::min(lines + 1, cmd_bottom)) << lines;
        // Enter at the last line scrolls the answer up by one.
        const int answer_y = line_of("Number: 12");
        EXPECT_EQ(answer_y, prompt_y - (prompt_y == cmd_bottom ? 1 : 0)) << lines;
        // The last three reports are all on the report window's lines, below.
        EXPECT_GT(line_of(first_text_line(report_0x41(10.0f, 1))), prompt_y) << lines;
    }
}

TEST_F(Chat, BadReportDoesNotBlockTheNext) {
    start();
    DORVPKT bad = report_0x41(1.0f, 1);
    // Too short for a 0x41, so its decoder refuses it. The report behind it still has to be shown.
    bad.len = 3;
    line.receive(bad);
    line.receive(report_0x41(7.0f, 1));
    until_drained();
    stop_here();
    run();
    EXPECT_NE(line_of(first_text_line(report_0x41(7.0f, 1))), 0);
}

// ---- Periodic request ------------------------------------------------------------------------

TEST_F(Chat, RepeatedTimeRequestEveryTwoSecondsUntilAKey) {
    start();
    // The fake receiver answers each time request at once, as a real one would after a short
    // delay.
    line.respond = [](const DORVPKT& p) {
        if (p.code == 0x21) line.receive(report_0x41(100.0f, 1190));
    };
    const std::string text = first_text_line(report_0x41(100.0f, 1190));
    chat.repeat_report_code = 0x41; // as the repeat menu leaves it
    con_script_until([] { return line.sent_count(0x21) >= 3; });
    until_drained();
    // Any key ends the repetition. The clock then moves on by five periods and the loop gets 20
    // more passes, so a repetition that went on would send a fourth request.
    con_script_key('x');
    con_script_action([] { fake_now += 10000; });
    con_script_until([] { return false; }, 20);
    run();
    ASSERT_EQ(line.sent_count(0x21), 3);
    EXPECT_EQ(line.sent[1].at - line.sent[0].at, 2000);
    EXPECT_EQ(line.sent[2].at - line.sent[1].at, 2000);
    EXPECT_EQ(chat.repeat_report_code, 0);
}

TEST_F(Chat, RepeatedReplyStartsAFreshCommandWindowWithItsHeading) {
    start();
    line.respond = [](const DORVPKT& p) {
        if (p.code == 0x3C) line.receive(report_0x5C());
    };
    chat.repeat_report_code = 0x5C;
    // Two rounds are needed to show that the second reply replaces the first: its heading is on
    // screen once, directly under the banner.
    con_script_until([] { return line.sent_count(0x3C) >= 2; });
    until_drained();
    stop_here();
    run();
    EXPECT_EQ(con_line(1),
              "       DORVCHAT 1.50(7.82)    Use <Esc> to Exit; Use '?' for Help Screen");
    EXPECT_EQ(con_line(2), "Tracking Info");
    EXPECT_EQ(count_on_screen("Tracking Info"), 1);
    ASSERT_EQ(line.sent.size(), 2u);
    // The request for 0x5C carries a single data byte, which is 0.
    EXPECT_EQ(line.sent[0].pkt.len, 1);
    EXPECT_EQ(line.sent[0].pkt.buf[0], 0);
}

// ---- Recording ---------------------------------------------------------------------------------

// The receiver's clock runs a little ahead of the PC's here, so the 0x41
// past the hour comes before the extrapolated time gets there.
TEST_F(Chat, HourlyFilesFollowTheTimeReports) {
    chat.dorvfiletype = 2;
    start();
    // The file name is T, the week modulo 1000 and the hour of the week: 7300 / 3600 is hour 2 of
    // week 1190, so T190-002.DVP. The first report opens the file and so isn't in it.
    const BYTES r1 = framed(report_0x41(7300.0f, 1190));
    const BYTES r2 = framed(report_0x41(7400.0f, 1190));
    const BYTES r3 = framed(report_0x41(10830.0f, 1190));
    line.receive(r1);
    until_drained();
    con_script_action([&] { EXPECT_TRUE(fs::exists("T190-002.DVP")); });
    con_script_action([&] {
        fake_now += 100000;
        line.receive(r2);
    });
    until_drained();
    con_script_action([&] {
        // The PC clock advances 3390 s while the receiver's advances 3430 s. Extrapolated time is
        // 7400 + 3390 = 10790, still short of the hour at 10800, so the report of 10830 makes the
        // switch. It is itself written to the old file.
        fake_now += 3390000;
        line.receive(r3);
    });
    until_drained();
    con_script_action([] { line.receive(std::string("after")); });
    until_drained();
    stop_here();
    run();
    close_recording();
    BYTES both = r2;
    both.insert(both.end(), r3.begin(), r3.end());
    EXPECT_EQ(slurp_text("T190-002.DVP"), std::string(both.begin(), both.end()));
    EXPECT_EQ(slurp_text("T190-003.DVP"), "after");
    EXPECT_NE(line_of("Opened 'T190-003.DVP'"), 0);
    // The two clocks differ by 40 s at the last report, which is accepted as drift and not
    // announced as a jump.
    EXPECT_FALSE(screen_has("jumped"));
}

// A receiver that sends its time only when asked: the hour still changes,
// on the time extrapolated from the last 0x41.
TEST_F(Chat, HourlyFilesSwitchAtTheHourWithoutANewTimeReport) {
    chat.dorvfiletype = 2;
    start();
    // 7100 s is in hour 1, with 100 s left.
    line.receive(report_0x41(7100.0f, 1190));
    until_drained();
    con_script_action([] { line.receive(std::string("before")); });
    until_drained();
    // At the hour, not before.
    con_script_action([] {
        // 7100 + 99 is 7199, the last second of hour 1. Another 1.001 s crosses 7200 and opens the
        // next file.
        fake_now += 99000;
        hourly_clock();
        EXPECT_FALSE(fs::exists("T190-002.DVP"));
        fake_now += 1001;
        hourly_clock();
        EXPECT_TRUE(fs::exists("T190-002.DVP"));
    });
    // Nothing arrives: the wait itself ends at the next hour.
    con_script_until([] { return fs::exists("T190-003.DVP"); }, 5000);
    con_script_action([] { line.receive(std::string("after")); });
    until_drained();
    stop_here();
    run();
    close_recording();
    // Nothing arrived during hour 2, yet its file exists and is empty: the hour alone decides, not
    // the data.
    EXPECT_EQ(slurp_text("T190-002.DVP"), "");
    EXPECT_EQ(slurp_text("T190-003.DVP"), "after");
    EXPECT_NE(slurp_text("T190-001.DVP").find("before"), std::string::npos);
}

// The protocol has no check value: one damaged 0x41 must not move the
// recording; two that agree with each other do.
TEST_F(Chat, HourlyFilesIgnoreOneTimeReportThatJumps) {
    chat.dorvfiletype = 2;
    start();
    line.receive(report_0x41(7300.0f, 1190));
    until_drained();
    // Each report is compared with the last accepted time carried on by the clock. 7302 fits 7300
    // plus two seconds and is accepted after the damaged week. Infinity and 1e30 change neither
    // the file nor the count of messages. 30001 in week 1191 confirms the 30000 of a second
    // before, so recording moves to hour 8, T191-008.DVP.
    const struct {
        const char* name;
        float tow;
        int16_t week;
        int32_t later_ms;
        const char* file; // recording into, afterwards
        int shown;        // lines on screen saying the time jumped
    } steps[] = {
        {"a damaged week", 7301.0f, 1500, 1000, "T190-002.DVP", 1},
        {"back in step", 7302.0f, 1190, 1000, "T190-002.DVP", 1},
        {"a damaged time of week", 500000.0f, 1190, 1000, "T190-002.DVP", 2},
        {"infinite time of week", INFINITY, 1190, 1000, "T190-002.DVP", 2},
        {"huge time of week", 1e30f, 1190, 1000, "T190-002.DVP", 2},
        {"a real jump, once", 30000.0f, 1191, 1000, "T190-002.DVP", 2},
        {"and again a second later", 30001.0f, 1191, 1000, "T191-008.DVP", 0},
    };
    for (const auto& st : steps) {
        // Copied into the action, since it runs inside run(), when the loop variable no longer
        // exists.
        con_script_action([st] {
            fake_now += st.later_ms;
            line.receive(report_0x41(st.tow, st.week));
        });
        until_drained();
        con_script_action([st] {
            EXPECT_STREQ(chat.dorvfilename, st.file) << st.name;
            EXPECT_EQ(count_on_screen("The receiver's time jumped by "), st.shown) << st.name;
        });
    }
    stop_here();
    run();
    // This is the file the damaged week 1500 would have opened.
    EXPECT_FALSE(fs::exists("T500-002.DVP"));
    EXPECT_TRUE(fs::exists("T191-008.DVP"));
}

// A restart within the hour goes on with the hour's file.
TEST_F(Chat, HourlyFileOfTheSameHourIsAppendedTo) {
    spill_text("T190-002.DVP", "recorded before the restart|");
    chat.dorvfiletype = 2;
    start();
    // 7300 s falls into hour 2 of week 1190, the same hour as the file written above.
    line.receive(report_0x41(7300.0f, 1190));
    until_drained();
    con_script_action([] { line.receive(std::string("after")); });
    until_drained();
    stop_here();
    run();
    close_recording();
    // A search from the end limited to position 0 tests whether the text begins with the given
    // words; the new data has to follow them.
    EXPECT_EQ(slurp_text("T190-002.DVP").rfind("recorded before the restart|", 0), 0u);
    EXPECT_NE(slurp_text("T190-002.DVP").find("after"), std::string::npos);
}

TEST_F(Chat, FilesThatCannotBeOpenedSayWhy) {
    chat.dorvfiletype = 2;
    start();
    // A directory in the place of the file makes opening fail whatever rights the test runs with,
    // and with a known reason.
    fs::create_directory("T190-002.DVP");
    line.receive(report_0x41(7300.0f, 1190));
    until_drained();
    con_script_action([] {
        const int y = line_of("Could not open 'T190-002.DVP'.");
        ASSERT_NE(y, 0) << con_screen_text();
        EXPECT_EQ(con_line(y + 1), "Is a directory");
    });
    // Ctrl-F meets a name that already exists. The two n decline appending and overwriting, and
    // the rest is typed as the new name.
    con_script_keys("\x06nn/nonexistent/x.dvp\r");
    stop_here();
    run();
    const int y = line_of("Could not open '/nonexistent/x.dvp'.");
    ASSERT_NE(y, 0) << con_screen_text();
    EXPECT_EQ(con_line(y + 1), "No such file or directory");
}

TEST_F(Chat, WeekZeroTimeZeroAndNoTimeYet) {
    chat.dorvfiletype = 2;
    start();
    line.receive(report_0x41(-1.0f, 0)); // the receiver has no time yet
    until_drained();
    con_script_action([] { EXPECT_EQ(chat.dorvstream, nullptr); });
    // Week 0 and second 0 are a valid time and open T000-000.DVP. Only a negative time, as in the
    // report before, means that none is known.
    con_script_action([] { line.receive(report_0x41(0.0f, 0)); });
    until_drained();
    run();
    EXPECT_TRUE(fs::exists("T000-000.DVP"));
}

TEST_F(Chat, CtrlGStartsHourlyRecordingWithATimeRequest) {
    start();
    line.respond = [](const DORVPKT& p) {
        // 3700 s is in hour 1, and week 2001 modulo 1000 is 1, hence T001-001.DVP.
        if (p.code == 0x21) line.receive(report_0x41(3700.0f, 2001));
    };
    con_script_key(7);
    until_drained();
    run();
    EXPECT_EQ(chat.dorvfiletype, 2);
    EXPECT_EQ(line.sent_count(0x21), 1);
    EXPECT_TRUE(fs::exists("T001-001.DVP"));
}

TEST_F(Chat, HourlyRecordingFromTheCommandLineAsksForTheTime) {
    char a0[] = "dorvchat", a1[] = "-c1", a2[] = "-f";
    char* argv[] = {a0, a1, a2};
    ASSERT_EQ(ParseCommandLine(3, argv), 0);
    line.respond = [](const DORVPKT& p) {
        if (p.code == 0x21) line.receive(report_0x41(7300.0f, 1190));
    };
    chat_start_screen();
    // The time request goes out here and not while the command line is parsed, so the fake
    // receiver set up after parsing still gets to answer it.
    chat_start_hourly_files();
    until_drained();
    run();
    EXPECT_EQ(line.sent_count(0x21), 1);
    EXPECT_TRUE(fs::exists("T190-002.DVP"));
}

TEST_F(Chat, CtrlGKeepsTheStorageFileWhenItsCloseIsDeclined) {
    start();
    line.respond = [](const DORVPKT& p) {
        if (p.code == 0x21) line.receive(report_0x41(3700.0f, 2001));
    };
    // Set directly to skip the file dialogue, so the script holds only the keys of the step under
    // test.
    std::snprintf(chat.dorvfilename, sizeof chat.dorvfilename, "rec.dvp");
    chat.dorvstream = std::fopen("rec.dvp", "wb");
    FILE* const kept = chat.dorvstream;
    // Ctrl-G has to close the open file before it can go hourly, and n refuses that. Recording
    // then stays as it was: same stream, file type still 1, and no request for the time.
    con_script_keys("\x07n");
    until_drained();
    stop_here();
    run();
    EXPECT_EQ(chat.dorvstream, kept);
    EXPECT_EQ(chat.dorvfiletype, 1);
    EXPECT_EQ(line.sent_count(0x21), 0);
    EXPECT_FALSE(fs::exists("T001-001.DVP"));
}

TEST_F(Chat, CtrlFOpensAndClosesTheStorageFile) {
    start();
    con_script_keys("\x06rec.dvp\r");
    // Inside a packet two DLE bytes stand for one data byte. The recording keeps both, because it
    // holds what came over the line and not what was decoded from it.
    con_script_action([] { line.receive(std::string("\x10\x10 raw")); });
    until_drained();
    // With a file already open, the same key offers to close it.
    con_script_keys("\x06y");
    run();
    EXPECT_EQ(chat.dorvstream, nullptr);
    EXPECT_EQ(slurp_text("rec.dvp"), std::string("\x10\x10 raw"));
}

TEST_F(Chat, RecordingIsFlushedWithinASecond) {
    start();
    chat.dorvstream = std::fopen("live.dvp", "wb");
    // Three bytes stay in the C library's buffer until something flushes them, so the size on disk
    // shows whether the main loop did. The stream isn't closed before the check.
    line.receive(std::string("abc"));
    until_drained();
    con_script_action([] { fake_now += 1000; });
    con_script_until([] { return false; }, 3);
    con_script_action([] { EXPECT_EQ(fs::file_size("live.dvp"), 3u); });
    run();
}

TEST_F(Chat, DiskFullIsShownOnceAndRecordingStops) {
    start();
    // Linux lets /dev/full be opened but refuses every write with "no space left".
    std::snprintf(chat.dorvfilename, sizeof chat.dorvfilename, "/dev/full");
    chat.dorvstream = std::fopen("/dev/full", "wb");
    ASSERT_NE(chat.dorvstream, nullptr);
    // More than the usual stream buffer holds, so the data reaches the device and the error shows
    // while the loop is running.
    line.receive(std::string(10000, 'z'));
    line.receive(report_0x41(5.0f, 1));
    until_drained();
    stop_here();
    run();
    // The failed stream is closed and forgotten, so later data isn't tried again and the message
    // appears once.
    EXPECT_EQ(chat.dorvstream, nullptr);
    EXPECT_EQ(count_on_screen("Recording stopped: cannot write '/dev/full'"), 1);
    EXPECT_NE(line_of(first_text_line(report_0x41(5.0f, 1))), 0); // the program goes on
}

TEST_F(Chat, LostDeviceIsShownOnce) {
    start();
    line.receive(std::string("x"));
    until_drained();
    con_script_action([] { line.lost = line.unplugged = true; });
    // Fifty more passes with the device gone, in which the message could be repeated.
    con_script_until([] { return false; }, 50);
    stop_here();
    run();
    EXPECT_EQ(count_on_screen("test:line: device lost (unplugged)"), 1);
}

// Unplugged and plugged in again: the same device is opened once a second
// with the same line, "reconnected" is said once, and the recording goes on
// in the same file with every byte that arrived.
TEST_F(Chat, LostDeviceIsOpenedAgainOnceItIsBack) {
    start();
    chat.dorvstream = std::fopen("rec.dvp", "wb");
    std::snprintf(chat.dorvfilename, sizeof chat.dorvfilename, "rec.dvp");
    line.receive(std::string("before|"));
    until_drained();
    // Static, so that the actions can use them without capturing anything.
    static int opens_at_loss;
    static int32_t lost_at;
    con_script_action([] {
        line.lost = line.unplugged = true;
        opens_at_loss = line.opens;
        lost_at = fake_now;
    });
    // Five seconds away: nothing is opened meanwhile, nothing said twice.
    con_script_until([] { return fake_now - lost_at >= 5000; });
    con_script_action([] {
        EXPECT_EQ(line.opens, opens_at_loss);
        EXPECT_EQ(count_on_screen("test:line: device lost (unplugged)"), 1);
        line.lost = line.unplugged = false;
        // Wiped while the device is away, so the 9600 and odd parity found at the end can only
        // come from the program setting the line again.
        line.settings = SERIAL_SETTINGS{};
        line.receive(std::string("after"));
    });
    until_drained();
    con_script_until([] { return false; }, 20);
    con_script_action([] { EXPECT_EQ(count_on_screen("test:line: reconnected"), 1); });
    con_script_keys("t"); // a command goes out on the device that is back
    stop_here();
    run();
    // Exactly one more opening: the tries while the device was away aren't counted, and after the
    // successful one the program stops trying.
    EXPECT_EQ(line.opens, opens_at_loss + 1);
    EXPECT_EQ(line.settings.baud, 9600);
    EXPECT_EQ(line.settings.parity, 'O');
    EXPECT_EQ(line.sent_count(0x21), 1);
    // The stream is still open, so what it buffers has to be written out before the file is read.
    std::fflush(chat.dorvstream);
    EXPECT_EQ(slurp_text("rec.dvp"), "before|after");
}

// ---- Status line, scroll-back, redraw, small terminals -------------------------------------

TEST_F(Chat, StatusLineSaysPortLinkRecordingAndReports) {
    start();
    DORVPKT bad = report_0x41(1.0f, 1);
    bad.len = 3;
    // The rows build on each other: each setup changes the state left by the row before, so their
    // order matters.
    const struct {
        const char* name;
        std::function<void()> setup;
        const char* text;
    } cases[] = {
        {"nothing yet", [] {}, "test:line 9600 8-O-1 | silent for 100 s | not recording"},
        {"receiving",
         [] {
             line.receive(std::string("abc"));
             receive_until(drained);
         },
         "test:line 9600 8-O-1 | receiving | not recording"},
        {"silent", [] { fake_now += 7500; },
         "test:line 9600 8-O-1 | silent for 7 s | not recording"},
        {"recording",
         [] {
             std::snprintf(chat.dorvfilename, sizeof chat.dorvfilename, "rec.dvp");
             chat.dorvstream = std::fopen("rec.dvp", "wb");
             // Sizes count 1000 bytes to the kB, so 12345 bytes show as 12.3 kB.
             line.receive(std::string(12345, 'z'));
             receive_until(drained);
         },
         "test:line 9600 8-O-1 | receiving | recording rec.dvp 12.3 kB"},
        {"hourly, no time yet",
         [] {
             close_recording();
             chat.dorvfiletype = 2;
         },
         " | hourly, waiting for GPS time |"},
        {"hourly",
         [] {
             // Opens the hourly file but isn't counted in it, so the size starts at 0 B.
             line.receive(report_0x41(7300.0f, 1190));
             receive_until(drained);
         },
         " | hourly T190-002.DVP 0 B |"},
        {"reports and refused ones",
         [&bad] {
             chat_status_update(true);
             fake_now += 1000;
             for (int i = 0; i < 3; ++i)
                 line.receive(report_0x41(7301.0f + i, 1190));
             line.receive(bad);
             receive_until(drained);
             // Moves the clock to exactly 1000 ms after rate_ms, the start of the measuring
             // interval. Three good reports and the refused one then give 4.0 per second; without
             // this the time spent receiving would lower the figure.
             fake_now += 1000 - (fake_now - chat.rate_ms);
             chat_status_update(true);
         },
         " | 4.0 rpt/s | 1 refused"},
        {"lost",
         [] {
             line.lost = line.unplugged = true;
             receive_until([] { return !serial_device_open(); });
         },
         "test:line 9600 8-O-1 | lost, reconnecting |"},
    };
    for (const auto& c : cases) {
        c.setup();
        // Most rows name just the parts they are about, so the text is searched and not compared
        // as a whole.
        EXPECT_NE(chat_status_text().find(c.text), std::string::npos)
            << c.name << ": " << chat_status_text();
    }
    chat_status_update(true);
    con_flush();
    EXPECT_EQ(con_shown_line(25), chat_status_text());
}

// PgUp and PgDn scroll the report window through what scrolled off it,
// End comes back; reports keep coming in and being recorded meanwhile.
TEST_F(Chat, ScrollBackWhileReportsKeepArriving) {
    start();
    chat.dorvstream = std::fopen("rec.dvp", "wb");
    std::string sent;
    for (int i = 0; i < 200; ++i)
        sent += "line " + std::to_string(i) + "\r\n";
    line.receive(sent);
    until_drained();
    static std::vector<std::string> live;
    con_script_action([] {
        live.clear();
        // Reads what the terminal shows, which differs from the live screen while the view is
        // scrolled back.
        for (int y = 1; y <= 24; ++y)
            live.push_back(con_shown_line(y));
        EXPECT_EQ(line_of("line 199"), 23); // the next line is begun
    });
    con_script_extended(CON_SCAN_PGUP);
    con_script_action([] {
        // The report window is lines 4 to 24 under the start-up text; a page
        // is one line less than that.
        EXPECT_EQ(con_scrolled_back(), 20);
        EXPECT_EQ(con_shown_line(24), "line 180");
        EXPECT_EQ(con_shown_line(4), "line 160");
        EXPECT_EQ(con_shown_line(3), live[2]); // the command window stays
        EXPECT_EQ(con_shown_line(25).rfind("scrolled back \xE2\x80\x94 End for live | ", 0), 0u);
        line.receive(std::string("$more\r\n$and more\r\n"));
    });
    until_drained();
    con_script_action([] {
        EXPECT_EQ(con_shown_line(24), "line 180"); // the view stays where it was
        EXPECT_EQ(line_of("$and more"), 23);       // while the live window moves on
    });
    // One page up and one down have to cancel out, although new lines came in since the first page
    // was turned.
    con_script_extended(CON_SCAN_PGUP);
    con_script_extended(CON_SCAN_PGDN);
    con_script_action([] { EXPECT_EQ(con_shown_line(24), "line 180"); });
    // Goes to the oldest line kept, and End returns to the live window and takes the note off the
    // status line.
    con_script_extended(CON_SCAN_HOME);
    con_script_action([] { EXPECT_EQ(con_shown_line(4), "line 0"); });
    con_script_extended(CON_SCAN_END);
    con_script_action([] {
        EXPECT_EQ(con_scrolled_back(), 0);
        EXPECT_EQ(con_shown_line(23), "$and more");
        EXPECT_EQ(con_shown_line(25).find("scrolled back"), std::string::npos);
    });
    stop_here();
    run();
    std::fflush(chat.dorvstream);
    // Every line is in the file, including the two that arrived while the view was scrolled back.
    EXPECT_EQ(slurp_text("rec.dvp"), sent + "$more\r\n$and more\r\n");
    EXPECT_FALSE(screen_has("Keystroke Unknown"));
}

TEST_F(Chat, ScrollBackKeepsTheLast10000Lines) {
    start();
    std::string sent;
    // 500 lines more than the history holds, so the oldest have to be dropped.
    for (int i = 0; i < CON_HISTORY_LINES + 500; ++i)
        sent += "line " + std::to_string(i) + "\n";
    line.receive(sent);
    con_script_until(drained, 1000000); // a byte a pass
    con_script_extended(CON_SCAN_HOME);
    stop_here();
    run();
    EXPECT_EQ(con_history_lines(), CON_HISTORY_LINES);
    // The oldest kept line, then the rest in order: of the 10500 lines, the
    // last 20 are still in the window (above the line begun after them) and
    // the first 480 are gone.
    EXPECT_EQ(con_shown_line(4), "line 480");
    EXPECT_EQ(con_shown_line(5), "line 481");
    EXPECT_EQ(con_shown_line(24), "line 500");
}

// Ctrl-L and the scrolling keys act in a prompt too, without ending it.
TEST_F(Chat, ViewKeysInAPromptNeitherEndItNorRunAsCommands) {
    start();
    // T opens a prompt and 1 starts the answer. After the redraw and the scrolling keys, 5
    // completes it to 15, so none of the keys between them ended the prompt or became part of it.
    con_script_keys("T1");
    con_script_key(CON_KEY_CTRL_L);
    // Ctrl-L leaves output waiting for the terminal, which shows that the redraw took place inside
    // the prompt.
    con_script_action([] { EXPECT_TRUE(con_output_pending()); });
    con_script_extended(CON_SCAN_PGUP);
    con_script_extended(CON_SCAN_END);
    con_script_keys("5\r");
    stop_here();
    run();
    EXPECT_FALSE(screen_has("-- aborted --"));
    EXPECT_FALSE(screen_has("Keystroke Unknown"));
    EXPECT_NE(line_of("15"), 0);
}

// Below 80x25 the terminal shows one centred line; the program goes on
// receiving and recording, and growing the terminal back shows both windows
// as they are.
TEST_F(Chat, SmallTerminalShowsOneLineAndGrowingBackRestoresIt) {
    start();
    chat.dorvstream = std::fopen("rec.dvp", "wb");
    line.receive(report_0x41(7.0f, 1));
    until_drained();
    static std::string before;
    con_script_action([] {
        before = con_screen_text();
        // Rows come first, then columns. The notice is 41 characters wide, so (60 - 41) / 2 leaves
        // 9 blanks before it, and it stands on row 6 of 12.
        con_resize(12, 60);
        // Arrives while the windows can't be shown. It still has to turn up on screen once the
        // terminal has grown back, and in the file.
        line.receive(report_0x41(8.0f, 1));
    });
    until_drained();
    con_script_action([] {
        EXPECT_TRUE(con_too_small());
        for (int y = 1; y <= 12; ++y)
            EXPECT_EQ(con_shown_line(y),
                      y == 6 ? "         DORVCHAT needs at least 80\u00D725 (now 60\u00D712)" : "")
                << y;
        con_resize(25, 80);
    });
    stop_here();
    run();
    EXPECT_FALSE(con_too_small());
    EXPECT_NE(line_of(first_text_line(report_0x41(8.0f, 1))), 0);
    EXPECT_NE(line_of("Press '?' to access the Keystroke Command List"), 0);
    // Each row on the terminal has to equal the one in memory, so nothing of the notice is left
    // behind.
    for (int y = 1; y <= 24; ++y)
        EXPECT_EQ(con_shown_line(y), con_line(y)) << y;
    std::fflush(chat.dorvstream);
    // The file is as long as both framed packets together, so recording went on while the terminal
    // was too small.
    EXPECT_EQ(slurp(("rec.dvp")).size(),
              framed(report_0x41(7.0f, 1)).size() + framed(report_0x41(8.0f, 1)).size());
}

// ---- Exits --------------------------------------------------------------------------------------

TEST_F(Chat, CtrlCAndSignalsCloseEverythingWithTheSignalNumber) {
    // Each round needs its own reset, because the one before has ended the program and closed its
    // port and file.
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
        reset();
        start();
        chat.dorvstream = std::fopen("sig.dvp", "wb");
        line.receive(std::string("kept bytes"));
        until_drained();
        if (sig == SIGINT) {
            con_script_key(3); // ^C arrives as a key in raw mode
        } else {
            chat_install_signals();
            // Raised from the script during the main loop, which then has a few passes to notice
            // it.
            con_script_action([sig] { std::raise(sig); });
            con_script_until([] { return false; }, 5);
        }
        int status = -1;
        try {
            run();
        } catch (const EXIT& e) {
            status = e.status;
        }
        // The exit status is the signal's number, for Ctrl-C typed as a key too.
        EXPECT_EQ(status, sig);
        EXPECT_EQ(chat.dorvstream, nullptr);
        // The bytes were only buffered when the interruption came, so finding them in the file
        // shows that it was closed properly on the way out.
        EXPECT_EQ(slurp_text("sig.dvp"), "kept bytes");
    }
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    std::signal(SIGHUP, SIG_DFL);
}

} // namespace
