/*
 * Checks the transfer of almanac data between receiver and file, first by calling alm_download and
 * alm_upload over a link of lambdas, then through the "!" and "@" keys over the fake port.
 * FAKE_LINE records what is sent, holds answers until their arrival time and moves its own clock
 * when the transfer waits; SIM_LINE adds a simulated receiver. Tests wrap or replace the receiver
 * function to lose or withhold answers, then compare status, messages and files. For the keys,
 * ChatAlm puts the same simulator behind the port and confirm scripts the operator.
 */
#include "dorv_alm.h"

#include <deque>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>

#include "chat_bench.h"
#include "sim_receiver.h"
#include "sim_reports.h"
#include "t_format.h"
#include "t_parser.h"

namespace fs = std::filesystem;

namespace {

// In seconds: 2300 weeks of 604800 s plus 345600 s, which is four days into the week.
constexpr double WEEK_2300 = 2300 * 604800.0 + 345600.0;

// A receiver on the other end of a virtual line. Time only moves when the
// transfer waits, so a "no answer" costs no real time.
struct FAKE_LINE {
    // In milliseconds; next_report is the one place that moves it.
    int32_t now = 0;
    int32_t latency = 40;                       // ms from a command to its answer
    // Kept in order of arrival without sorting, because now does not go back and latency stays the
    // same during a run. next_report relies on this when it looks at the front alone.
    std::deque<std::pair<int32_t, DORVPKT>> rx; // reports on their way, by arrival
    std::vector<DORVPKT> sent;
    std::vector<std::string> progress, lines;
    std::vector<DORVPKT> others;
    // -1 means that Esc is not pressed at all.
    int esc_after_sends = -1; // Esc is pressed once this many packets went out
    bool esc_given = false;
    // The receiver: answers one command into reports.
    std::function<void(const DORVPKT&, std::vector<DORVPKT>&)> receiver;

    void deliver(const DORVPKT& p) { rx.push_back({now + latency, p}); }

    // The lambdas hold a pointer to this object, so it must outlive the link and stay where it is
    // while the link is in use.
    ALM_LINK link() {
        ALM_LINK l;
        l.send = [this](const DORVPKT& p) {
            sent.push_back(p);
            std::vector<DORVPKT> answers;
            if (receiver) receiver(p, answers);
            for (const DORVPKT& a : answers)
                deliver(a);
        };
        l.next_report = [this](DORVPKT& out, int32_t wait_ms) {
            // A waiting key ends the wait at once and leaves the clock alone, so the transfer gets
            // to ask aborted before any queued answer is taken.
            if (key_waiting()) return false;
            // With now at 0 and a report due at 40, a wait of 100 delivers it and sets now to 40,
            // while a wait of 30 returns false with now at 30.
            if (!rx.empty() && rx.front().first <= now + wait_ms) {
                // A report that was already due must not turn the clock back.
                now = std::max(now, rx.front().first);
                out = rx.front().second;
                rx.pop_front();
                return true;
            }
            now += wait_ms;
            return false;
        };
        l.now_ms = [this] { return now; };
        l.aborted = [this] {
            if (!key_waiting()) return false;
            // The key is used up by being read: from here on key_waiting is false, so one Esc is
            // seen once.
            esc_given = true;
            return true;
        };
        l.progress = [this](const std::string& s) { progress.push_back(s); };
        l.line = [this](const std::string& s) { lines.push_back(s); };
        l.other_report = [this](DORVPKT& r) { others.push_back(r); };
        return l;
    }
    bool key_waiting() const {
        // The count includes the packet just sent. With esc_after_sends at 3 the key is there as
        // soon as the third packet is out, before its answer can be read.
        return !esc_given && esc_after_sends >= 0 &&
               static_cast<int>(sent.size()) >= esc_after_sends;
    }
};

// The simulated receiver answering over the fake line.
struct SIM_LINE : FAKE_LINE {
    SIM_RECEIVER sim;
    explicit SIM_LINE(double start = WEEK_2300, uint64_t seed = 1) {
        SIM_OPTIONS opt;
        opt.seed = seed;
        std::string error;
        EXPECT_TRUE(sim_receiver_init(sim, opt, start, error)) << error;
        // The lambda captures this object, so a SIM_LINE must not be copied or moved once built.
        // The simulator's time is its start plus the line's clock, turned from milliseconds into
        // seconds.
        receiver = [this](const DORVPKT& cmd, std::vector<DORVPKT>& answers) {
            std::vector<SIM_EMIT> out;
            sim_command(sim, cmd, sim.start + now / 1000.0, out);
            // Entries with packet code 0 are not put on the line.
            for (const SIM_EMIT& e : out)
                if (e.pkt.code != 0) answers.push_back(e.pkt);
        };
    }
};

ALM_OPTIONS options(const ALM_DIR& tmp, const char* name = GPSALM_FILENAME) {
    ALM_OPTIONS o;
    o.path = tmp.file(name);
    return o;
}

// Slot i belongs to PRN i + 1. The list comes out in ascending order, which the comparisons with
// no_almanac depend on.
std::vector<uint8_t> unused_prns(const SIM_RECEIVER& rx) {
    std::vector<uint8_t> v;
    for (int i = 0; i < SIM_MAX_PRN; ++i)
        if (rx.alm.sv[i].prn == 0) v.push_back(static_cast<uint8_t>(i + 1));
    return v;
}

} // namespace

TEST(AlmTransfer, RoundTripThroughAFreshSimulatorGivesTheSameFile) {
    ALM_DIR tmp;
    SIM_LINE a;
    ALM_SUMMARY got;
    ASSERT_EQ(alm_download(a.link(), options(tmp, "first.dat"), &got), ALM_DONE) << a.lines[0];
    // The expected counts are taken from the simulator itself. The 3 added to the blocks are the
    // health page, the ionosphere and UTC.
    const int almanacs = SIM_MAX_PRN - static_cast<int>(unused_prns(a.sim).size());
    EXPECT_EQ(got.almanacs, almanacs);
    EXPECT_EQ(got.blocks, almanacs + 3);
    EXPECT_EQ(got.no_almanac, unused_prns(a.sim));
    EXPECT_NE(std::find(a.progress.begin(), a.progress.end(), "Almanac 12/32 ..."),
              a.progress.end());
    EXPECT_EQ(a.lines[0], "Stored in " + tmp.file("first.dat") + ": " + std::to_string(almanacs) +
                              " almanacs, health page, ionosphere, UTC");

    // Another receiver a week later, with data of its own that differ.
    SIM_LINE b(WEEK_2300 + 604800.0, 9);
    ASSERT_EQ(alm_download(b.link(), options(tmp, "before.dat")), ALM_DONE);
    // Shows that the second receiver starts with other data; without this the last comparison
    // could pass even if the upload had changed nothing.
    EXPECT_NE(slurp(tmp.file("before.dat")), slurp(tmp.file("first.dat")));

    ALM_OPTIONS up = options(tmp, "first.dat");
    // Drops the message of the earlier download, so lines[0] below belongs to the upload.
    b.lines.clear();
    ASSERT_EQ(alm_upload(b.link(), up, &got), ALM_DONE) << b.lines[0];
    EXPECT_EQ(got.blocks, almanacs + 3);
    EXPECT_EQ(b.sim.uploads.size(), static_cast<size_t>(almanacs + 3));
    EXPECT_EQ(b.lines.back(), "Loaded from " + up.path + ": " + std::to_string(almanacs) +
                                  " almanacs, health page, ionosphere, UTC");

    // Reading the data back proves that the receiver took it over, not just that it acknowledged
    // it.
    ASSERT_EQ(alm_download(b.link(), options(tmp, "second.dat")), ALM_DONE);
    EXPECT_EQ(slurp(tmp.file("second.dat")), slurp(tmp.file("first.dat")));
}

TEST(AlmTransfer, MissingDataIsReportedNotFatal) {
    ALM_DIR tmp;
    SIM_LINE sim;
    // This receiver has no ionosphere page and no almanac for SV 5.
    auto inner = sim.receiver;
    // inner is a copy of the simulator's function, taken before the replacement; calling
    // sim.receiver from here would recurse without end.
    sim.receiver = [&](const DORVPKT& cmd, std::vector<DORVPKT>& answers) {
        uint8_t type, prn;
        if (cmd_0x38q_parse(cmd, type, prn) == 0 && (type == 4 || (type == 2 && prn == 5))) {
            DORVPKT none;
            // A null pointer with length 0 makes an answer that names the item but carries no
            // data, which is different from no answer.
            sim_rpt_0x58(none, 3, type, prn, nullptr, 0);
            answers.push_back(none);
            return;
        }
        inner(cmd, answers);
    };
    ALM_SUMMARY got;
    ASSERT_EQ(alm_download(sim.link(), options(tmp), &got), ALM_DONE);
    std::vector<uint8_t> none = unused_prns(sim.sim);
    // Putting 5 in front keeps the list in ascending order because this simulator's unused PRNs
    // are all above 5.
    none.insert(none.begin(), 5);
    EXPECT_EQ(got.no_almanac, none);
    EXPECT_EQ(got.missing_page, std::vector<uint8_t>{4});
    ASSERT_EQ(sim.lines.size(), 2u);
    EXPECT_NE(sim.lines[0].find(" almanacs, health page, UTC"), std::string::npos) << sim.lines[0];
    EXPECT_EQ(sim.lines[1].rfind("Not in the receiver: almanac of SV 5, ", 0), 0u) << sim.lines[1];
    EXPECT_NE(sim.lines[1].find("; ionosphere"), std::string::npos) << sim.lines[1];

    // A receiver with nothing at all leaves no file.
    FAKE_LINE empty;
    empty.receiver = [](const DORVPKT& cmd, std::vector<DORVPKT>& answers) {
        uint8_t type, prn;
        ASSERT_EQ(cmd_0x38q_parse(cmd, type, prn), 0);
        DORVPKT p;
        sim_rpt_0x58(p, 3, type, prn, nullptr, 0);
        answers.push_back(p);
    };
    // An answer without data for each item is a result of its own, neither a time-out nor an empty
    // file.
    EXPECT_EQ(alm_download(empty.link(), options(tmp, "empty.dat")), ALM_NOTHING);
    EXPECT_FALSE(fs::exists(tmp.file("empty.dat")));
}

TEST(AlmTransfer, LostAnswersAreAskedAgainAndStrayReportsPassedOn) {
    ALM_DIR tmp;
    SIM_LINE clean;
    ASSERT_EQ(alm_download(clean.link(), options(tmp, "clean.dat")), ALM_DONE);

    SIM_LINE lossy;
    auto inner = lossy.receiver;
    int commands = 0;
    lossy.receiver = [&](const DORVPKT& cmd, std::vector<DORVPKT>& answers) {
        // Every other command is lost; each answer comes after a time report
        // and an answer about some other satellite.
        if (commands++ % 2 == 0) return;
        // commands is 0 for the first request, which is lost, and 1 for its repeat, which gets
        // through, so each item takes exactly two sends.
        DORVPKT t, wrong;
        sim_rpt_0x41(t, 1000.0f, 2300, 18.0f);
        answers.push_back(t);
        // Satellite 33 is never asked for, as the requests run from 1 to 32. The answer has the
        // right report code and type, so the satellite number alone tells it from the wanted one.
        sim_rpt_0x58(wrong, 3, 2, 33, nullptr, 0);
        answers.push_back(wrong);
        inner(cmd, answers);
    };
    ASSERT_EQ(alm_download(lossy.link(), options(tmp, "lossy.dat")), ALM_DONE);
    EXPECT_EQ(slurp(tmp.file("lossy.dat")), slurp(tmp.file("clean.dat")));
    EXPECT_EQ(lossy.sent.size(), 2 * clean.sent.size());
    // Each item has one command that is answered, and that one brings two strays: the time report
    // and the answer for satellite 33.
    EXPECT_EQ(lossy.others.size(), 2 * clean.sent.size());

    // Loads too: the block is sent again until it is acknowledged.
    commands = 0;
    lossy.sent.clear();
    ALM_SUMMARY got;
    ASSERT_EQ(alm_upload(lossy.link(), options(tmp, "clean.dat"), &got), ALM_DONE);
    // With the counter back at 0 the first send of each block is lost again and the second is
    // acknowledged.
    EXPECT_EQ(lossy.sent.size(), 2 * static_cast<size_t>(got.blocks));
}

TEST(AlmTransfer, NoAnswerEndsWithTheTimeOutMessage) {
    ALM_DIR tmp;
    FAKE_LINE silent;
    ALM_OPTIONS opt = options(tmp);
    ASSERT_EQ(alm_download(silent.link(), opt), ALM_NO_ANSWER);
    EXPECT_EQ(silent.sent.size(), 3u); // the first item, three tries
    // The clock moves only by waiting, so three tries take exactly three time-outs; a longer wait
    // or a further try would show here.
    EXPECT_EQ(silent.now, 3 * opt.timeout_ms);
    ASSERT_EQ(silent.lines.size(), 1u);
    EXPECT_EQ(silent.lines[0], "No answer from the receiver for Almanac SV01 after 3 tries; " +
                                   opt.path + " not changed");
    EXPECT_FALSE(fs::exists(opt.path));

    SIM_LINE sim;
    // Gives the upload below a valid file to read.
    ASSERT_EQ(alm_download(sim.link(), opt), ALM_DONE);
    FAKE_LINE deaf;
    // The counter lives inside the stored function, hence mutable: it has to keep its value from
    // one command to the next.
    deaf.receiver = [n = 0](const DORVPKT& cmd, std::vector<DORVPKT>& answers) mutable {
        if (++n > 4) return; // acknowledges four loads, then nothing
        uint8_t type, prn;
        const uint8_t* data;
        int len;
        ASSERT_EQ(cmd_0x38s_parse(cmd, type, prn, data, len), 0);
        DORVPKT ack;
        sim_rpt_0x58(ack, 1, type, prn, nullptr, 0);
        answers.push_back(ack);
    };
    opt.tries = 2;
    ASSERT_EQ(alm_upload(deaf.link(), opt), ALM_NO_ANSWER);
    // Four loads acknowledged at the first try, then the fifth sent twice, as tries is now 2.
    EXPECT_EQ(deaf.sent.size(), 6u);
    ASSERT_EQ(deaf.lines.size(), 1u);
    // rfind with position 0 matches at the start of the line only, so this is a prefix test.
    EXPECT_EQ(deaf.lines[0].rfind("No acknowledgement from the receiver for Almanac SV", 0), 0u);
    EXPECT_NE(deaf.lines[0].find(" after 2 tries (4 of "), std::string::npos) << deaf.lines[0];
}

TEST(AlmTransfer, FailedDownloadLeavesThePreviousFileByteIdentical) {
    ALM_DIR tmp;
    SIM_LINE old_rx(WEEK_2300 - 604800.0, 3);
    ASSERT_EQ(alm_download(old_rx.link(), options(tmp)), ALM_DONE);
    const std::vector<uint8_t> before = slurp(tmp.file());

    // A full download is 35 requests, 32 almanacs and 3 pages, so Esc after 35 sends comes while
    // the last answer is still outstanding.
    const struct {
        const char* name;
        int esc_after_sends;
        bool answers;
        short status;
    } cases[] = {
        {"Esc at the first item", 1, true, ALM_ABORTED},
        {"Esc half way", 20, true, ALM_ABORTED},
        {"Esc at the last item", 35, true, ALM_ABORTED},
        {"receiver stops answering", -1, false, ALM_NO_ANSWER},
    };
    for (const auto& c : cases) {
        SIM_LINE rx;
        rx.esc_after_sends = c.esc_after_sends;
        if (!c.answers) {
            auto inner = rx.receiver;
            rx.receiver = [&rx, inner](const DORVPKT& cmd, std::vector<DORVPKT>& answers) {
                // The packet is added to sent before the receiver runs, so commands 1 to 9 are
                // answered and the tenth is the first to get silence.
                if (rx.sent.size() < 10) inner(cmd, answers);
            };
        }
        EXPECT_EQ(alm_download(rx.link(), options(tmp)), c.status) << c.name;
        EXPECT_EQ(slurp(tmp.file()), before) << c.name;
        // The old file must be the only entry: a partly written file left beside it would count as
        // a second one.
        EXPECT_EQ(tmp.entries(), 1) << c.name;
        ASSERT_FALSE(rx.lines.empty()) << c.name;
        EXPECT_NE(rx.lines.back().find(tmp.file() + " not changed"), std::string::npos)
            << c.name << ": " << rx.lines.back();
    }
    SIM_LINE stop;
    stop.esc_after_sends = 20;
    alm_download(stop.link(), options(tmp));
    // No request is repeated here, so the 20th packet is the one for SV20 and the stop comes while
    // waiting for its answer.
    EXPECT_EQ(stop.lines.back(),
              "Download stopped at Almanac SV20; " + tmp.file() + " not changed");
}

TEST(AlmTransfer, DamagedFilesAreRefusedBeforeAnythingIsSent) {
    ALM_DIR tmp;
    SIM_LINE source;
    ASSERT_EQ(alm_download(source.link(), options(tmp, "good.dat")), ALM_DONE);
    const std::vector<uint8_t> good = slurp(tmp.file("good.dat"));

    std::vector<uint8_t> flipped = good;
    // Changes a single bit in the middle and keeps the length, so the check value is what has to
    // catch it.
    flipped[good.size() / 2] ^= 0x04;
    const struct {
        const char* name;
        std::vector<uint8_t> bytes; // empty: no file at all
        const char* error;
    } cases[] = {
        {"missing", {}, ": No such file or directory"},
        {"truncated", std::vector<uint8_t>(good.begin(), good.begin() + 500), " is truncated"},
        {"one flipped byte", flipped, " is damaged (check value does not match)"},
        {"another format", std::vector<uint8_t>(good.size(), 'x'), " is not an almanac data file"},
    };
    for (const auto& c : cases) {
        // The case name serves as the file name, so each case has its own path to look for in the
        // message. For "missing" no file is written.
        const std::string path = tmp.file(c.name);
        if (!c.bytes.empty()) spill(path, c.bytes);
        SIM_LINE rx;
        ALM_OPTIONS opt;
        opt.path = path;
        EXPECT_EQ(alm_upload(rx.link(), opt), ALM_FILE_ERROR) << c.name;
        // The whole file has to be checked before the first block goes out, or a damaged file
        // could leave the receiver half loaded.
        EXPECT_TRUE(rx.sent.empty()) << c.name;
        EXPECT_TRUE(rx.progress.empty()) << c.name;
        ASSERT_EQ(rx.lines.size(), 1u) << c.name;
        EXPECT_NE(rx.lines[0].find(path), std::string::npos) << rx.lines[0];
        EXPECT_NE(rx.lines[0].find(c.error), std::string::npos) << rx.lines[0];
    }
}

TEST(AlmTransfer, DownloadToAnUnwritablePlaceAsksTheReceiverNothing) {
    ALM_DIR tmp;
    SIM_LINE rx;
    ALM_OPTIONS opt;
    // The directory "gone" does not exist. The download must find this out before its first
    // request, not after collecting all the data.
    opt.path = (tmp.dir / "gone" / GPSALM_FILENAME).string();
    EXPECT_EQ(alm_download(rx.link(), opt), ALM_FILE_ERROR);
    EXPECT_TRUE(rx.sent.empty());
    ASSERT_EQ(rx.lines.size(), 1u);
    EXPECT_EQ(rx.lines[0], "Cannot write " + opt.path +
                               ": No such file or directory; nothing asked of the receiver");
}

TEST(AlmTransfer, EscStopsAnUploadAndSaysHowFarItGot) {
    ALM_DIR tmp;
    SIM_LINE source;
    ASSERT_EQ(alm_download(source.link(), options(tmp)), ALM_DONE);
    SIM_LINE rx;
    // The third block goes out but Esc comes before its acknowledgement is read, so 3 packets are
    // sent and 2 blocks count as loaded.
    rx.esc_after_sends = 3;
    ALM_SUMMARY got;
    EXPECT_EQ(alm_upload(rx.link(), options(tmp), &got), ALM_ABORTED);
    EXPECT_EQ(got.blocks, 2);
    EXPECT_EQ(rx.sent.size(), 3u);
    ASSERT_EQ(rx.lines.size(), 1u);
    EXPECT_NE(rx.lines[0].find("Upload stopped at Almanac SV03 (2 of "), std::string::npos)
        << rx.lines[0];
}

// ---- DORVCHAT's "!" and "@" ------------------------------------------------------

namespace {

using namespace chat_bench;

// The far end of the port: the simulated receiver answers each command at
// once, or nobody answers while silent.
SIM_RECEIVER port_sim;
// Read by the respond function at each command, so a test can silence the receiver between two
// transfers without installing another function.
bool port_silent = false;

// Runs the transfers as an operator would, from the key press to the text on the screen. fresh
// takes the place of ChatBench's own SetUp, since it calls reset itself.
class ChatAlm : public ChatBench {
  protected:
    void SetUp() override {
        fresh();
        SIM_OPTIONS opt;
        std::string error;
        port_sim = SIM_RECEIVER{};
        ASSERT_TRUE(sim_receiver_init(port_sim, opt, WEEK_2300, error)) << error;
        port_silent = false;
        // Has to come after fresh, because reset replaces the whole line object and with it any
        // respond function.
        line.respond = [](const DORVPKT& p) {
            if (port_silent) return;
            std::vector<SIM_EMIT> out;
            // The simulator's time stays at its start here; it does not follow fake_now.
            sim_command(port_sim, p, port_sim.start, out);
            for (const SIM_EMIT& e : out)
                line.receive(e.pkt);
        };
    }
    static int commands() { return static_cast<int>(line.sent.size()); }
    // Presses key, answers its question with Y, and holds every further key
    // back until press_esc() holds (then Esc) or the command is over.
    static void confirm(int key, std::function<bool()> press_esc) {
        static int command = 0;
        // Each call has its own number, and the condition keeps a copy. The first call gets 1;
        // when do_command returns the counter goes to 2, so a condition left in the script holds
        // from then on and cannot block later keys. If press_esc holds first, the script is used
        // up, and an exhausted script reads as Esc.
        const int mine = ++command;
        con_script_key('Y');
        con_script_until([=] { return command != mine || press_esc(); }, 1000000);
        do_command(key);
        ++command;
    }
};

} // namespace

TEST_F(ChatAlm, DownloadThenUploadOverThePort) {
    confirm('!', [] { return false; });
    ASSERT_TRUE(fs::exists(GPSALM_FILENAME)) << con_screen_text();
    EXPECT_TRUE(screen_has("Stored in GPSALM.DAT: ")) << con_screen_text();
    EXPECT_TRUE(screen_has("Not in the receiver: almanac of SV")) << con_screen_text();
    EXPECT_FALSE(screen_has("Storage aborted"));
    // 32 almanacs and 3 pages, each asked for once.
    EXPECT_EQ(commands(), 35);

    // The number of blocks is read from the file just stored, so the upload is measured against
    // what is really in it.
    const size_t blocks = [] {
        GPSALM_FILE f;
        std::string error;
        EXPECT_EQ(gpsalm_read(GPSALM_FILENAME, f, error), 0) << error;
        return f.blocks.size();
    }();
    new_cmd_window();
    confirm('@', [] { return false; });
    EXPECT_EQ(port_sim.uploads.size(), blocks);
    EXPECT_TRUE(screen_has("Loaded from GPSALM.DAT: ")) << con_screen_text();
    EXPECT_FALSE(screen_has("Loading aborted"));
}

TEST_F(ChatAlm, FailuresEndWithTheirLineAndTheAbortWord) {
    // No file: refused before anything is sent.
    confirm('@', [] { return false; });
    EXPECT_EQ(commands(), 0);
    EXPECT_TRUE(screen_has("Cannot open GPSALM.DAT: No such file or directory"))
        << con_screen_text();
    EXPECT_TRUE(screen_has("Loading aborted"));

    // A receiver that never answers: the time-out, on the fake clock.
    port_silent = true;
    new_cmd_window();
    confirm('!', [] { return false; });
    // One item, three tries: the download gives up at the first item and does not go through the
    // remaining ones.
    EXPECT_EQ(commands(), 3);
    EXPECT_TRUE(screen_has("No answer from the receiver for Almanac SV01 after 3 tries"))
        << con_screen_text();
    EXPECT_TRUE(screen_has("Storage aborted"));
    EXPECT_FALSE(fs::exists(GPSALM_FILENAME));

    // Esc part way.
    port_silent = false;
    // commands counts what is in line.sent, so it must start from 0 for the limit of 12 below to
    // mean the twelfth request.
    line.sent.clear();
    new_cmd_window();
    confirm('!', [] { return commands() >= 12; });
    EXPECT_EQ(commands(), 12);
    EXPECT_TRUE(screen_has("Download stopped at Almanac SV12; GPSALM.DAT not changed"))
        << con_screen_text();
    EXPECT_TRUE(screen_has("Storage aborted"));
    EXPECT_FALSE(fs::exists(GPSALM_FILENAME));
}

// A transfer waits for seconds; what was received meanwhile must still reach
// the recording file within a second, as it does in the main loop.
TEST_F(ChatAlm, RecordingIsFlushedDuringATransfer) {
    const fs::path rec = cwd.dir / "during.dvp";
    chat.dorvstream = std::fopen(rec.c_str(), "wb");
    ASSERT_NE(chat.dorvstream, nullptr);
    line.receive(std::string("$GPGGA,noise*00\r\n"));
    port_silent = true; // the download waits through all its tries
    // Static, so that the lambda can use it without capturing it; it is set to 0 explicitly
    // because a static keeps its value if the test is repeated.
    static uintmax_t seen_on_disk;
    seen_on_disk = 0;
    const int32_t start = fake_now;
    confirm('!', [rec, start] {
        // press_esc serves as a probe here: it is polled during the transfer and always returns
        // false, so no Esc is given. Sizes count only once two seconds have passed, which leaves
        // time for the flush.
        if (fake_now > start + 2000) seen_on_disk = std::max(seen_on_disk, fs::file_size(rec));
        return false;
    });
    EXPECT_TRUE(screen_has("Storage aborted"));
    // The recorded text is 17 bytes long, CR and LF included. file_size does not see what still
    // sits in the stream's buffer, so a recording written out only at closing would give 0.
    EXPECT_EQ(seen_on_disk, 17u);
    close_recording();
}
