// The shell without widgets: command line, poll tick, break sequence,
// lights, record indicator, recording and the menu commands, against a
// fake port, view and dialogs.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "fake_serial.h"
#include "link_port.h"
#include "shell.h"
#include "sim_register.h"
#include "t_format.h"
#include "t_parser.h"
#include "test_files.h"

namespace fs = std::filesystem;

namespace {

// A command as "ID" or "ID(data...)" in hex, so that expectations read
// like the wire.
std::string describe(const DORVPKT& cmd) {
    // With no data there is no space at index 2 to replace, so the bare ID goes back. Otherwise
    // the space after the two ID digits becomes the bracket: "1E 4B" turns into "1E(4B)".
    std::string s = packet_hex(cmd); // "ID data..."
    if (cmd.len == 0) return s;
    s[2] = '(';
    return s + ")";
}

// Stands in for the serial link: what the shell asks for goes into log, and what the receiver
// would say comes from the test. The shell pointer must be set before send or poll_receive runs,
// since both call back into the shell; ShellFixture does so in SetUp.
struct FakePort : MonitorPort {
    MONITOR_SHELL* shell = nullptr;
    std::vector<std::string> log; // commands and line actions, in order
    ProbeResult probe_answer = PROBE_SILENT;
    PortSettings probe_settings;
    std::vector<LINK_PACKET> incoming; // delivered by the next poll_receive

    // Reports the transmit activity itself, because no real link is there to do it; the TX light
    // tests depend on this.
    void send(const DORVPKT& cmd) override {
        tx_activity(*shell);
        log.push_back(describe(cmd));
    }
    // Clearing after the loop makes each queued report arrive in exactly one tick. Nothing called
    // from dispatch_report may add to incoming, as that could invalidate the running loop.
    void poll_receive() override {
        for (const LINK_PACKET& p : incoming)
            dispatch_report(*shell, p);
        incoming.clear();
    }
    void set_break(bool on) override { log.push_back(on ? "break on" : "break off"); }
    // Touches ps only for a text answer, so for the other results the settings that show up in
    // "configure" are the shell's own choice.
    ProbeResult probe(PortSettings& ps) override {
        log.push_back("probe");
        if (probe_answer == PROBE_TEXT) ps = probe_settings;
        return probe_answer;
    }
    // Logs the four codes as digits without separators, in the order baud, data bits, parity, stop
    // bits: codes 7, 3, 0, 0 read "configure 7300". The flag is left out.
    void configure_both_ports(const PortSettings& ps) override {
        log.push_back("configure " + std::to_string(ps.baud) + std::to_string(ps.data_bits) +
                      std::to_string(ps.parity) + std::to_string(ps.stop_bits));
    }
    void reconfigure_pc_port(const PortSettings& ps) override {
        log.push_back("pc port " + std::to_string(ps.baud) + std::to_string(ps.data_bits) +
                      std::to_string(ps.parity) + std::to_string(ps.stop_bits));
    }
    void close() override { log.push_back("close"); }
};

// Keeps the latest state in fields and the order of calls in log. The lights and the recording
// state stay out of the log, so that whole-log comparisons are not disturbed by them.
struct FakeView : MonitorView {
    std::vector<std::string> log;
    bool tx = false, rx = false;
    int picture = 0;
    bool recording = false;
    bool config_enabled = true;

    void show_tx_light(bool lit) override { tx = lit; }
    void show_rx_light(bool lit) override { rx = lit; }
    void show_record_picture(int p) override {
        picture = p;
        log.push_back("picture " + std::to_string(p));
    }
    void show_recording(bool on) override { recording = on; }
    void set_busy(bool busy) override { log.push_back(busy ? "busy" : "not busy"); }
    // LinkFixture::run_timers reads these two flags to decide which ticks to run, so they must
    // follow the shell's calls exactly.
    bool poll_timer = false, break_timer = false;
    void set_poll_timer(bool on) override {
        poll_timer = on;
        log.push_back(on ? "poll on" : "poll off");
    }
    void set_break_timer(bool on) override {
        break_timer = on;
        log.push_back(on ? "break timer on" : "break timer off");
    }
    void disable_receiver_config() override {
        config_enabled = false;
        log.push_back("config off");
    }
    void age_satellite_rows() override { log.push_back("age"); }
    std::string status;
    void show_port_status(const std::string& text) override {
        status = text;
        log.push_back(text);
    }
    void show_port_lost(const std::string& d, const std::string& r) override {
        log.push_back("lost " + d + ": " + r);
    }
    void show_port_back(const std::string& d) override { log.push_back("back " + d); }
};

// Answers from lists that the test fills beforehand, taking one entry from the front per question.
// With nothing left, a question is answered No and a file dialog counts as cancelled.
struct FakeDialogs : MonitorDialogs {
    std::vector<bool> answers;
    std::vector<std::string> files; // "" = cancelled
    std::vector<std::string> asked, shown;
    int file_dialogs = 0;

    bool confirm(const std::string& title, const std::string& text) override {
        asked.push_back(title + " / " + text);
        const bool a = !answers.empty() && answers.front();
        if (!answers.empty()) answers.erase(answers.begin());
        return a;
    }
    // The third argument is dropped, so the tests compare title and text only.
    void message(const std::string& title, const std::string& text, const std::string&) override {
        shown.push_back(title + " / " + text);
    }
    std::optional<std::string> choose_almanac_file(bool) override { return std::nullopt; }
    std::optional<std::string> choose_record_file() override {
        // Counted before the cancel checks, so a test can tell a cancelled dialog from one that
        // never opened.
        ++file_dialogs;
        if (files.empty()) return std::nullopt;
        const std::string f = files.front();
        files.erase(files.begin());
        if (f.empty()) return std::nullopt;
        return f;
    }
};

// Joins the shell to the three fakes. The pointers are set before shell_create, so the shell has
// its port, view and dialogs from its first call on.
struct ShellFixture : ::testing::Test {
    FakePort port;
    FakeView view;
    FakeDialogs dialogs;
    MONITOR_SHELL s;

    void SetUp() override {
        s.port = &port;
        s.view = &view;
        s.dialogs = &dialogs;
        port.shell = &s;
        shell_create(s);
    }
    // Runs even after a test that closed the file itself, so record_close has to accept a file
    // that is already closed.
    void TearDown() override { record_close(s.record_file); }

    // What each tick sent (and "age" for the ageing phase).
    std::vector<std::string> tick_and_log() {
        // Both logs are emptied first, so the result belongs to this tick alone. Ageing is
        // appended after the port's entries, whatever the real order between the two was.
        port.log.clear();
        view.log.clear();
        poll_tick(s);
        std::vector<std::string> out = port.log;
        for (const std::string& v : view.log)
            if (v == "age") out.push_back(v);
        return out;
    }
};

using Strings = std::vector<std::string>;

} // namespace

// The first two characters are not checked ("xy7" gives 7). The third must be a digit, or the
// result is 0; the fourth counts only if it is a digit, and later ones are ignored, so "-c123"
// gives 12.
TEST(PortArg, ThirdAndFourthCharacterMakeThePort) {
    const struct {
        const char* arg;
        int port;
    } cases[] = {
        {"-c1", 1}, {"-c12", 12}, {"-c99", 99}, {"-c1x", 1}, {"-c123", 12},
        {"/p4", 4}, {"xy7", 7},   {"-c0", 0},   {"-c", 0},   {"-", 0},
        {"", 0},    {"-cx", 0},   {"-c x1", 0}, {"-cA2", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(port_from_arg(c.arg), c.port) << '"' << c.arg << '"';
}

// Builds a small device tree in a temporary directory. Expected are the by-id names first, then
// ttyUSB in numeric order (2 before 10), then ttyACM; ttyS0 is left out.
TEST(SerialDevices, StableNamesFirstThenAdaptersNotNamedByThem) {
    TEMP_DIR dev("dev");
    const fs::path root = dev.dir;
    fs::create_directories(root / "serial" / "by-id");
    for (const char* n : {"ttyUSB0", "ttyUSB1", "ttyUSB10", "ttyUSB2", "ttyACM0", "ttyS0",
                          "ttyUSB99999999999999999999"})
        std::ofstream(root / n).put('x');
    // This link names ttyUSB0, so the plain ttyUSB0 must not be listed a second time.
    fs::create_symlink("../../ttyUSB0", root / "serial" / "by-id" / "usb-Maker_Cable_A1-if00");
    // The target does not exist; the link is expected in the list all the same.
    fs::create_symlink("../../ttyACM9", root / "serial" / "by-id" / "usb-Gone-if00");
    const std::string r = root.string();
    EXPECT_EQ(
        list_serial_devices(r),
        (Strings{r + "/serial/by-id/usb-Gone-if00", r + "/serial/by-id/usb-Maker_Cable_A1-if00",
                 // a number too long to be one sorts by its name, first
                 r + "/ttyUSB99999999999999999999", r + "/ttyUSB1", r + "/ttyUSB2", r + "/ttyUSB10",
                 r + "/ttyACM0"}));
    // A directory that is not there gives an empty list and no exception.
    EXPECT_TRUE(list_serial_devices((root / "missing").string()).empty());
}

TEST_F(ShellFixture, NothingWhilePollingIsOff) {
    s.polling_active = 0;
    EXPECT_TRUE(tick_and_log().empty());
    // The start-up requests must not be used up by ticks that send nothing.
    EXPECT_EQ(s.startup_countdown, STARTUP_REQUESTS);
}

// The light has to outlast one whole tick without a report: lit in the tick that brings it, still
// lit in the next, grey in the one after.
TEST_F(ShellFixture, RxLightGoesGreyAtTheSecondTickAfterTheLastReport) {
    const uint8_t data[2] = {0, 0};
    port.incoming.push_back({0x46, data, 2});
    poll_tick(s); // the report arrives in this tick
    EXPECT_TRUE(view.rx);
    poll_tick(s);
    EXPECT_TRUE(view.rx);
    poll_tick(s);
    EXPECT_FALSE(view.rx);
}

TEST_F(ShellFixture, TxLightFadesAtTheSecondQuietTick) {
    s.startup_countdown = 0;
    // The start-up countdown is zero as well, since a start-up request would go out in any phase
    // and light TX again.
    s.poll_phase = 2; // the next tick ages instead of sending
    tx_activity(s);
    poll_tick(s);
    EXPECT_TRUE(view.tx);
    s.polling_active = 1;
    // The phase is wound back because the one after ageing sends a request, which would relight
    // the light.
    s.poll_phase = 2;
    poll_tick(s);
    EXPECT_FALSE(view.tx);
}

// Setting recording_on directly runs the indicator without a file. The pictures go 2, 3, 1 and
// round again, each standing for two ticks.
TEST_F(ShellFixture, RecordIndicatorTurnsTwoTicksPerPicture) {
    s.recording_on = 1;
    std::vector<int> shown;
    for (int i = 0; i < 13; ++i) {
        // The marker -1 is no picture number, so it survives exactly in those ticks that did not
        // call show_record_picture.
        view.picture = -1;
        poll_tick(s);
        shown.push_back(view.picture);
    }
    EXPECT_EQ(shown, (std::vector<int>{2, -1, 3, -1, 1, -1, 2, -1, 3, -1, 1, -1, 2}));
}

// Runs the first break sequence once per probe answer. Silence leads to 9600 8-None-1, a binary
// answer to 9600 8-Odd-1 with the configuration items disabled, and a text answer to the settings
// it carried.
TEST_F(ShellFixture, BreakSequenceByProbeResult) {
    // The first value is the flag; the rest index the port tables: baud code 6 is 4800, data bits
    // code 3 is 8, parity code 1 is Odd, stop bits code 0 is 1. FakePort logs them as 6310.
    const PortSettings parsed{1, 6, 3, 1, 0}; // 4800 8-Odd-1
    const Strings settled = {"break timer on", "busy", "poll on", "not busy", "break timer off"};
    const Strings binary = {"break timer on", "busy",       "poll on",
                            "not busy",       "config off", "break timer off"};
    const struct {
        ProbeResult probe;
        std::string configure;
        Strings view;
    } cases[] = {
        {PROBE_SILENT, "configure 7300", settled}, // 9600 8-None-1
        {PROBE_BINARY, "configure 7310", binary},  // 9600 8-Odd-1
        {PROBE_TEXT, "configure 6310", settled},   // as the reply said
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.probe);
        // A fresh shell loses its pointers, so they are set again. The fake port's own pointer
        // stays good because s remains the same object.
        s = MONITOR_SHELL{};
        s.port = &port;
        s.view = &view;
        s.dialogs = &dialogs;
        shell_create(s);
        // Emptied only after shell_create, so that calls made while the shell is set up do not
        // count in the expected log.
        view = FakeView{};
        port.log.clear();
        port.probe_answer = c.probe;
        port.probe_settings = parsed;

        shell_port_opened(s, 1);
        // Any value other than STARTUP_REQUESTS would do: it shows whether the sequence left the
        // countdown alone or started it again, which only the binary answer may do.
        s.startup_countdown = 2; // polling has sent two by the end
        for (int i = 0; i < 7; ++i)
            break_tick(s);
        EXPECT_EQ(port.log, (Strings{"break on", "break off", "probe", c.configure}));
        EXPECT_EQ(view.log, c.view);
        EXPECT_EQ(s.startup_countdown, c.probe == PROBE_BINARY ? STARTUP_REQUESTS : 2);
        // Cleared at the end, so that a later break takes the short way tested in
        // LaterBreakOnlyBreaksAndReleases.
        EXPECT_EQ(s.first_break_sequence, 0);
        EXPECT_EQ(s.reports.probe_result, c.probe);
    }
}

// With first_break_sequence at 0 two ticks are enough: break on, then break off and timer off.
// There is no probe and no configure, and the settings (38400 8-None-1) stay as they were.
TEST_F(ShellFixture, LaterBreakOnlyBreaksAndReleases) {
    s.first_break_sequence = 0;
    s.port_settings = PortSettings{0, 9, 3, 0, 0};
    shell_restart_break(s);
    break_tick(s);
    break_tick(s);
    EXPECT_EQ(view.log, (Strings{"break timer on", "break timer off"}));
    // The log checked below must not grow by this third tick.
    break_tick(s); // a tick already queued when the timer stopped
    EXPECT_EQ(port.log, (Strings{"break on", "break off"}));
    EXPECT_EQ(s.port_settings, (PortSettings{0, 9, 3, 0, 0}));
}

// Each reset runs once with No and once with Yes. The question must be asked exactly once either
// way, and only Yes may put a command on the port.
TEST_F(ShellFixture, ResetsAskFirstAndSendOnlyOnYes) {
    const struct {
        void (*menu)(MONITOR_SHELL&);
        bool yes;
        std::string asked;
        Strings sent;
    } cases[] = {
        {menu_cold_reset, false, "Cold reset? / Really clear battery backed-up RAM?", {}},
        {menu_cold_reset, true, "Cold reset? / Really clear battery backed-up RAM?", {"1E(4B)"}},
        {menu_warm_reset, false, "Warm reset? / Really restart the receiver?", {}},
        {menu_warm_reset, true, "Warm reset? / Really restart the receiver?", {"25"}},
    };
    for (const auto& c : cases) {
        port.log.clear();
        dialogs.asked.clear();
        dialogs.answers = {c.yes};
        c.menu(s);
        EXPECT_EQ(dialogs.asked, Strings{c.asked});
        EXPECT_EQ(port.log, c.sent);
    }
}

// The serial port item sends two requests, with data 00 and 01; each of the other items sends one.
TEST_F(ShellFixture, MenuRequests) {
    const struct {
        void (*menu)(MONITOR_SHELL&);
        Strings sent;
    } cases[] = {
        {menu_time_to_pc, {"21"}},   {menu_io_options, {"8E(15)"}},
        {menu_filters, {"70"}},      {menu_serial_ports, {"BC(00)", "BC(01)"}},
        {menu_product_info, {"1F"}}, {menu_almanac_uploaded, {"26"}},
    };
    for (const auto& c : cases) {
        port.log.clear();
        c.menu(s);
        EXPECT_EQ(port.log, c.sent);
    }
    EXPECT_TRUE(s.reports.pc_time_requested);
}

// The list of files is empty, so the dialog returns nothing. The shell treats a cancelled choice
// like a file that failed to open: same message, recording stays off.
TEST_F(ShellFixture, RecordOnWithCancelledDialogShowsTheErrorAndStaysOff) {
    menu_record_on(s);
    EXPECT_EQ(dialogs.file_dialogs, 1);
    EXPECT_EQ(dialogs.shown, Strings{"Error / Unable to open data record file."});
    EXPECT_EQ(s.recording_on, 0);
    EXPECT_FALSE(view.recording);
}

// The parent directory does not exist, so here a name is chosen but creating the file fails.
TEST_F(ShellFixture, RecordFileThatCannotBeCreatedShowsTheError) {
    dialogs.files = {"/nonexistent-dir/x.dvp"};
    menu_record_file(s);
    EXPECT_EQ(dialogs.shown, Strings{"Error / Unable to open data record file."});
    EXPECT_FALSE(record_is_open(s.record_file));
    EXPECT_EQ(s.recording_on, 0);
}

// Sends four reports with recording off, on, off and on again; only the second and the fourth may
// reach the file.
TEST_F(ShellFixture, RecordingWritesReportsOnlyWhileOn) {
    TEMP_DIR dir("rec");
    const std::string path = dir.file("rec.dvp");
    dialogs.files = {path};
    menu_record_file(s); // chosen, still off
    EXPECT_TRUE(dialogs.shown.empty());
    const uint8_t data[3] = {0x10, 0x01, 0x02};
    // Recording is still off although a file is open, so this one must leave no bytes.
    dispatch_report(s, {0x4B, data, 3});
    menu_record_on(s);
    EXPECT_EQ(dialogs.file_dialogs, 1); // a file is open: no second dialog
    EXPECT_TRUE(view.recording);
    dispatch_report(s, {0x4B, data, 3});
    menu_record_off(s);
    EXPECT_FALSE(view.recording);
    EXPECT_EQ(view.picture, 0);
    dispatch_report(s, {0x4B, data, 3});
    menu_record_on(s); // goes on in the same file
    // With length 0 the record is just its frame: 10 99 10 03.
    dispatch_report(s, {0x99, data, 0});
    // Closed before reading, so that bytes still held in a buffer cannot be missing from the
    // comparison.
    record_close(s.record_file);
    // A record is 0x10, the ID, the data and 0x10 0x03. A data byte 0x10 is written twice, so data
    // 10 01 02 becomes 10 10 01 02.
    EXPECT_EQ(slurp(path), (std::vector<uint8_t>{0x10, 0x4B, 0x10, 0x10, 0x01, 0x02, 0x10, 0x03, //
                                                 0x10, 0x99, 0x10, 0x03}));
}

// On Linux /dev/full opens normally and fails writes with "no space left", so recording starts and
// breaks down only afterwards. The second report must not bring up a second message.
TEST_F(ShellFixture, WriteErrorIsShownOnceAndStopsRecording) {
    dialogs.files = {"/dev/full"};
    menu_record_on(s);
    ASSERT_EQ(s.recording_on, 1);
    const uint8_t data[2] = {1, 2};
    dispatch_report(s, {0x46, data, 2});
    dispatch_report(s, {0x46, data, 2});
    EXPECT_EQ(dialogs.shown, Strings{"Error / Unable to write data record file."});
    EXPECT_EQ(s.recording_on, 0);
    EXPECT_FALSE(view.recording);
}

// /dev/null takes any write, so recording starts without leaving a file behind. Closing must be
// the last thing the port is asked to do.
TEST_F(ShellFixture, ShutdownClosesTheRecordFileThenThePort) {
    dialogs.files = {"/dev/null"};
    menu_record_on(s);
    shell_shutdown(s);
    EXPECT_FALSE(record_is_open(s.record_file));
    EXPECT_EQ(port.log.back(), "close");
}

// ---- On the serial link --------------------------------------------------------

namespace {

// The commands in a stream the PC wrote, as describe() shows them.
Strings commands_in(const std::vector<uint8_t>& wire) {
    Strings out;
    // Holds the parser's state from byte to byte, so it has to start zeroed and live outside the
    // loop. A packet cut off at the end of the stream is dropped.
    DORVPKT rpt{};
    for (uint8_t b : wire) {
        dorv_input_proc(rpt, b);
        if (rpt.status != RX_COMPLETE) continue;
        out.push_back(describe(rpt));
        // The parser is put back to idle by hand, so that the next byte can begin a new packet.
        rpt.status = RX_IDLE;
    }
    return out;
}

// A device that passes everything on and keeps what the PC wrote and how
// it set the line.
class WatchedDevice final : public SerialDevice {
  public:
    // Shared between test and device, because the device itself is moved into the port: the test
    // can still read what was seen, even after the port has dropped the device.
    struct SEEN {
        std::vector<uint8_t> written;
        std::vector<SERIAL_SETTINGS> lines;
        int reads = 0;
    };
    WatchedDevice(std::unique_ptr<SerialDevice> inner, std::shared_ptr<SEEN> seen)
        : inner_(std::move(inner)), seen_(std::move(seen)) {
        // Read from inner_, since the parameter has been moved from. The port picks the kind of
        // line by device name, so the wrapper must carry the name of the device inside.
        name_ = inner_->name();
    }
    int configure(const SERIAL_SETTINGS& s) override {
        // Noted before the call, so the last entry is the setting last asked for, whether or not
        // the device accepted it.
        seen_->lines.push_back(s);
        return inner_->configure(s);
    }
    ssize_t read_some(uint8_t* buf, size_t n) override {
        ++seen_->reads;
        return inner_->read_some(buf, n);
    }
    ssize_t write_bytes(const uint8_t* p, size_t n, int t) override {
        seen_->written.insert(seen_->written.end(), p, p + n);
        return inner_->write_bytes(p, n, t);
    }
    int set_break(bool on) override { return inner_->set_break(on); }
    int drain() override { return inner_->drain(); }
    int purge() override { return inner_->purge(); }
    int poll_fd() const override { return inner_->poll_fd(); }
    int next_event_ms() const override { return inner_->next_event_ms(); }

  private:
    std::unique_ptr<SerialDevice> inner_;
    std::shared_ptr<SEEN> seen_;
};

// Runs the shell on a real LinkPort over a fake or simulated device. The port is built from s and
// therefore declared after it.
struct LinkFixture : ::testing::Test {
    FakeView view;
    FakeDialogs dialogs;
    MONITOR_SHELL s;
    LinkPort port{s};
    int reports = 0;

    void SetUp() override {
        s.port = &port;
        s.view = &view;
        s.dialogs = &dialogs;
        shell_create(s);
    }
    // Shuts down while port, view and dialogs still exist, as the shell calls them through plain
    // pointers.
    void TearDown() override { shell_shutdown(s); }

    // The two timers of the main window on the wall clock, until done()
    // holds or max_ms pass; whether it held.
    bool run_timers(const std::function<bool()>& done, int max_ms) {
        using clock = std::chrono::steady_clock;
        const auto deadline = clock::now() + std::chrono::milliseconds(max_ms);
        auto next_break = clock::now() + std::chrono::milliseconds(400);
        auto next_poll = clock::now() + std::chrono::milliseconds(200);
        bool poll_was_on = view.poll_timer;
        while (!done()) {
            // next_poll stands still while the timer is off. Without this restart, a pause of one
            // second would be followed by about five ticks in a row with no wait between them.
            if (view.poll_timer && !poll_was_on)
                next_poll = clock::now() + std::chrono::milliseconds(200);
            poll_was_on = view.poll_timer;
            // With both timers off no tick could make done() true any more, so it gives up at once
            // instead of waiting for the deadline.
            if (!view.break_timer && !view.poll_timer) return false;
            auto wake = deadline;
            if (view.break_timer) wake = std::min(wake, next_break);
            if (view.poll_timer) wake = std::min(wake, next_poll);
            std::this_thread::sleep_until(wake); // the timers' own schedule
            if (clock::now() >= deadline) return done();
            if (view.break_timer && clock::now() >= next_break) {
                break_tick(s);
                // Counted on from the planned time and not from now, so a late tick does not shift
                // the ones after it.
                next_break += std::chrono::milliseconds(400);
            }
            if (view.poll_timer && clock::now() >= next_poll) {
                poll_tick(s);
                next_poll += std::chrono::milliseconds(200);
            }
        }
        return true;
    }

    // Opens the simulator with a fixed seed, wraps it and starts the first break sequence. The
    // options are appended to the device string, so they must begin with a comma. The checks are
    // EXPECT because gtest's ASSERT cannot be used in a function that returns a value.
    std::shared_ptr<WatchedDevice::SEEN> attach_sim(const std::string& options) {
        dorv_sim_register();
        std::string error;
        auto sim = serial_open("sim:seed=5,start=2300:345000" + options,
                               SERIAL_SETTINGS{9600, 8, 1, 'N'}, error);
        EXPECT_TRUE(sim) << error;
        auto seen = std::make_shared<WatchedDevice::SEEN>();
        EXPECT_EQ(port.attach(1, std::make_unique<WatchedDevice>(std::move(sim), seen)), 0);
        shell_port_opened(s, 1);
        return seen;
    }
};

size_t count_of(const Strings& all, const std::string& one) {
    return static_cast<size_t>(std::count(all.begin(), all.end(), one));
}

} // namespace

// The rotation has five steps: 24, 3C(00), one without a command, 1F, 26. The first four ticks put
// 62(04), 35, 8E(15) and 21 before it, so tick 3 sends just the start-up request and tick 8 sends
// nothing.
TEST_F(LinkFixture, FirstTicksSendStartUpRequestsBesideTheRotation) {
    auto line = std::make_shared<FAKE_SERIAL>();
    ASSERT_EQ(port.attach(1, fake_serial_device(line)), 0);
    const std::vector<Strings> want = {
        {"62(04)", "24"}, {"35", "3C(00)"}, {"8E(15)"}, {"21", "1F"},
        {"26"},           {"24"},           {"3C(00)"}, {},
        {"1F"},           {"26"},           {"24"},
    };
    for (size_t i = 0; i < want.size(); ++i) {
        // Emptied before each tick, so the comparison sees only that tick's commands.
        line->written.clear();
        poll_tick(s);
        EXPECT_EQ(commands_in(line->written), want[i]) << "tick " << i + 1;
    }
}

// One report is split over two deliveries: 10 46 00, then 10 10 10 03, which is a doubled data
// byte 10 and the end mark. The light may come on only when the second part completes it, so the
// parser has to keep its state between ticks.
TEST_F(LinkFixture, ReportsLightRxAndAreFramedAcrossTicks) {
    auto line = std::make_shared<FAKE_SERIAL>();
    ASSERT_EQ(port.attach(1, fake_serial_device(line)), 0);
    line->receive(std::vector<uint8_t>{0x10, 0x46, 0x00});
    line->receive(std::vector<uint8_t>{0x10, 0x10, 0x10, 0x03});
    poll_tick(s);
    EXPECT_FALSE(view.rx);
    poll_tick(s);
    EXPECT_TRUE(view.rx);
}

// The line is lost before the first read. Over five ticks there must be one message, one read and
// a closed device.
TEST_F(LinkFixture, DeviceLossIsShownOnceAndNothingReadsAgain) {
    auto line = std::make_shared<FAKE_SERIAL>();
    line->lost = true;
    ASSERT_EQ(port.attach(1, fake_serial_device(line)), 0);
    for (int i = 0; i < 5; ++i)
        poll_tick(s);
    EXPECT_EQ(count_of(view.log, "lost fake: device lost (unplugged)"), 1u);
    EXPECT_EQ(line->reads, 1);
    EXPECT_TRUE(line->closed);
}

// An unplugged adapter that comes back is opened again and said to be back
// once; reports flow again.
TEST_F(LinkFixture, ALostDeviceThatComesBackIsOpenedAgain) {
    auto line = std::make_shared<FAKE_SERIAL>();
    // Registered under a prefix so that the port can open the line by name, and find the same one
    // when it opens it again.
    fake_serial_register("shell-reopen:", line);
    int64_t now = 0;
    // The link's clock is replaced, so the wait before another try passes by setting now and the
    // test does not have to sleep.
    port.link.clock_ms = [&now] { return now; };
    std::string error;
    ASSERT_EQ(port.open(1, "shell-reopen:a", error), 0) << error;
    line->lost = true;
    poll_tick(s);
    EXPECT_EQ(count_of(view.log, "lost shell-reopen:a: device lost (unplugged)"), 1u);
    line->lost = false;
    now = 1000;
    line->receive(std::vector<uint8_t>{0x10, 0x46, 0x00, 0x00, 0x10, 0x03});
    poll_tick(s);
    poll_tick(s);
    EXPECT_EQ(count_of(view.log, "back shell-reopen:a"), 1u);
    EXPECT_TRUE(view.rx);
    EXPECT_TRUE(port_is_open(port.link));
}

// Nothing answers the probe, so the receiver is sent one 0xBC with the fallback settings: 07 is
// the code of 9600, 03 of 8 data bits, and the zeros after it stand for no parity and one stop
// bit. No poll tick runs, so nothing else is on the wire.
TEST_F(LinkFixture, SilentLineIsSetTo9600None) {
    auto line = std::make_shared<FAKE_SERIAL>();
    ASSERT_EQ(port.attach(1, fake_serial_device(line)), 0);
    shell_port_opened(s, 1);
    for (int i = 0; i < 7; ++i)
        break_tick(s);
    EXPECT_EQ(line->breaks, (std::vector<bool>{true, false}));
    EXPECT_EQ(s.reports.probe_result, PROBE_SILENT);
    EXPECT_EQ(view.status, "COM1 9600, 8-None-1");
    EXPECT_EQ(commands_in(line->written), Strings{"BC(00 07 07 03 00 00 00 02 02 00)"});
}

// The kind of line follows from the device name. On these three the sequence must end as silent
// without using up waiting input, without sending 0xBC and without disabling the configuration
// items.
TEST_F(LinkFixture, LinesWithoutBreakAreNotProbedAndTheReceiverKeepsItsPort) {
    const struct {
        const char* device;
        const char* status;
    } cases[] = {
        {"tcp:gps.example:4001", "COM1 TCP server"},
        {"replay:t.dvp", "COM1 9600, 8-None-1"},
        {"/dev/pts/999", "COM1 9600, 8-None-1"}, // no parity on a pty either
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.device);
        auto line = std::make_shared<FAKE_SERIAL>();
        line->receive(std::vector<uint8_t>{0x10, 0x46, 0x00, 0x00, 0x10, 0x03});
        ASSERT_EQ(port.attach(1, fake_serial_device(line, c.device)), 0);
        // The case before has cleared it, and without it only the short later break would run.
        s.first_break_sequence = 1;
        shell_port_opened(s, 1);
        for (int i = 0; i < 7; ++i)
            break_tick(s);
        EXPECT_EQ(view.status, c.status);
        EXPECT_EQ(s.reports.probe_result, PROBE_SILENT);
        EXPECT_TRUE(view.config_enabled);
        EXPECT_TRUE(commands_in(line->written).empty()); // no 0xBC
        // The report that came before is the poll tick's.
        view.rx = false;
        poll_tick(s);
        EXPECT_TRUE(view.rx);
    }
}

// The simulator counts as a serial line, so the whole break sequence runs against it in the tests
// below.
TEST(LineKind, ByDeviceName) {
    EXPECT_EQ(LinkPort::line_kind("tcp:[::1]:4001"), LinkPort::LINE_TCP);
    EXPECT_EQ(LinkPort::line_kind("replay:x.dvp,fast"), LinkPort::LINE_REPLAY);
    EXPECT_EQ(LinkPort::line_kind("/dev/pts/7"), LinkPort::LINE_PTY);
    EXPECT_EQ(LinkPort::line_kind("/dev/ttyUSB0"), LinkPort::LINE_SERIAL);
    EXPECT_EQ(LinkPort::line_kind("sim"), LinkPort::LINE_SERIAL);
}

TEST_F(LinkFixture, BreakSequenceAgainstTheSimulatorInTextMode) {
    // The receiver's port runs odd parity: only its reply can tell the PC.
    auto seen = attach_sim(",parity=odd");
    // Seven break ticks take 2.8 s at 400 ms, which leaves room within the 6 s.
    ASSERT_TRUE(run_timers([&] { return s.first_break_sequence == 0; }, 6000));
    EXPECT_EQ(s.reports.probe_result, PROBE_TEXT);
    EXPECT_EQ(s.port_settings, (PortSettings{1, 7, 3, 1, 0}));
    EXPECT_EQ(view.status, "COM1 9600, 8-Odd-1");
    // The PC side has to follow the reply as well, or the reports awaited below would not come
    // through.
    EXPECT_EQ(seen->lines.back().parity, 'O');
    const Strings sent = commands_in(seen->written);
    EXPECT_EQ(count_of(sent, "BC(00 07 07 03 01 00 00 02 02 00)"), 1u);
    EXPECT_TRUE(view.config_enabled);
    // Polling goes on, and reports come through at the new settings.
    view.rx = false;
    ASSERT_TRUE(run_timers([&] { return view.rx; }, 3000));
    EXPECT_FALSE(view.break_timer);
    // After a text reply the start-up requests are not repeated; compare the old firmware test,
    // where they go out twice.
    EXPECT_EQ(count_of(commands_in(seen->written), "62(04)"), 1u);
}

// A binary answer to the probe leads to odd parity, disabled configuration items and a restarted
// start-up countdown.
TEST_F(LinkFixture, OldFirmwareDisablesTheConfigurationItemsAndAsksAgain) {
    auto seen = attach_sim(",firmware=old");
    ASSERT_TRUE(run_timers([&] { return s.first_break_sequence == 0; }, 6000));
    EXPECT_EQ(s.reports.probe_result, PROBE_BINARY);
    EXPECT_FALSE(view.config_enabled);
    EXPECT_EQ(view.status, "COM1 9600, 8-Odd-1");
    // The start-up requests go out a second time.
    ASSERT_TRUE(run_timers([&] { return s.startup_countdown == 0; }, 3000));
    const Strings sent = commands_in(seen->written);
    // Only requests outside the rotation can be counted like this; 24, 3C(00), 1F and 26 keep
    // coming back by themselves.
    for (const char* req : {"62(04)", "35", "8E(15)", "21"})
        EXPECT_EQ(count_of(sent, req), 2u) << req;
}
