// The bench of DORVCHAT's tests: the program on the in-memory screen, ports
// 1 and 2 on a fake line whose far end is the test, a virtual clock that
// moves only while the program waits, scripted keys, and a working folder of
// its own.
#pragma once

#include <cstdlib>
#include <ctime>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "dorv_utl.h"
#include "dorvchat.h"
#include "fake_serial.h"
#include "t_format.h"
#include "test_files.h"

namespace chat_bench {

inline const auto shared_line = std::make_shared<FAKE_SERIAL>();
inline FAKE_SERIAL& line = *shared_line;
inline int32_t fake_now = 0;

// chat_platform.exit throws this instead of ending the test program.
struct EXIT {
    int status;
};
struct STOP {};

inline void throw_exit(int status) {
    throw EXIT{status};
}

// Ends a run at this point of the script, leaving the screen as it is.
inline void stop_here() {
    con_script_action([] { throw STOP{}; });
}

inline bool screen_has(const std::string& s) {
    return con_screen_text().find(s) != std::string::npos;
}

// The first screen line (1-based, from line from on) holding s, or 0.
inline int line_of(const std::string& s, int from = 1) {
    for (int y = from; y <= con_screen_height(); ++y)
        if (con_line(y).find(s) != std::string::npos) return y;
    return 0;
}

inline int count_on_screen(const std::string& s) {
    int n = 0;
    for (int y = 1; y <= con_screen_height(); ++y)
        n += con_line(y).find(s) != std::string::npos;
    return n;
}

// A GPS time report, the one most tests send.
inline DORVPKT report_0x41(float tow, int16_t week, float utc = 13.0f) {
    DORVPKT p{};
    DORV_FIELDS(p, 0x41).sgl(tow).i16(week).sgl(utc);
    return p;
}

inline bool same_packet(const DORVPKT& a, const DORVPKT& b) {
    if (a.code != b.code || a.len != b.len) return false;
    for (int i = 0; i < a.len; ++i)
        if (a.buf[i] != b.buf[i]) return false;
    return true;
}

class ChatBench : public ::testing::Test {
  protected:
    IN_TEMP_DIR cwd{"dorvchat"};

    static void SetUpTestSuite() {
        fake_serial_register("test:", shared_line);
        setenv("DORV_COM1", "test:line", 1);
        setenv("DORV_COM2", "test:line", 1);
        setenv("TZ", "UTC", 1);
        tzset();
    }
    void SetUp() override { reset(); }
    void TearDown() override {
        closeserial();
        close_recording();
        set_key_reader(nullptr);
    }

    // As at start-up, with no port open: a new line, state and screen, and
    // the clock at 100 s.
    static void reset() {
        closeserial();
        close_recording();
        line = FAKE_SERIAL{};
        line.now = [] { return fake_now; };
        fake_now = 100000;
        chat_platform.now_ms = [] { return fake_now; };
        serial_set_clock([] { return int64_t{fake_now}; });
        // Waiting is time passing: the loop never sleeps for real.
        chat_platform.wait = [](int timeout, bool) { fake_now += timeout < 0 ? 50 : timeout; };
        chat_platform.sleep_ms = [](int ms) { fake_now += ms; };
        chat_platform.exit = throw_exit;
        con_start_memory(25);
        chat_console_ready = true;
        chat_init_state();
        set_cmd_esc(0);
        set_pc_clock(nullptr);
        set_key_reader(read_rpts_wait_for_kbhit);
    }
    // reset, then port 1 open at 9600 8-odd-1 and both windows drawn.
    static void fresh() {
        reset();
        chat.pdef = PORT_DEF{1, 7, 3, 0, 8};
        initsio(chat.pdef);
        initialize_screen();
    }
    static void close_recording() {
        if (chat.dorvstream) std::fclose(chat.dorvstream);
        chat.dorvstream = nullptr;
    }

    // One key through do_command, its dialogue answered by keys; the packets
    // it sent.
    static std::vector<DORVPKT> press(int key, const std::string& keys = "") {
        line.sent.clear();
        con_script_keys(keys);
        do_command(key);
        return line.packets();
    }
    // Runs the program's key loop over the script; it ends at Esc Esc (an
    // exhausted script reads as Esc) or at stop_here.
    static void run() {
        try {
            chat_run();
        } catch (const STOP&) {
        }
    }
    // The loop runs, as a prompt waiting for a key would, until pred holds.
    template <typename P> static void receive_until(P pred) {
        con_script_until(pred);
        con_script_key(CON_KEY_ENTER);
        read_rpts_wait_for_kbhit();
    }
    static bool drained() {
        return line.rx.empty() && siobuf_count() == 0 && chat.rpt.status == RX_IDLE;
    }
    static void until_drained() { con_script_until(drained); }
};

} // namespace chat_bench
