#include "dorv_alm.h"

#include <algorithm>
#include <csignal>

#include "conio.h"
#include "dorv_utl.h"
#include "dorvchat.h"
#include "t_parser.h"
#include "t_serial.h"

namespace {

// Set after a result line, so the next output starts a line of its own while
// the last one is left for the caller's "Storage aborted".
bool line_pending = false;

// Frames into the main loop's own record, so a packet that was half received
// when the transfer began is neither lost nor garbled.
bool chat_next_report(DORVPKT& out, int32_t wait_ms) {
    const int32_t start = chat_platform.now_ms();
    for (;;) {
        chat_check_signal();    // a signal ends the program now, not after the transfer
        flush_recording(false); // a transfer takes seconds; the recording keeps its bound
        if (con_kbhit()) return false;
        const int16_t b = getb();
        if (b >= 0) {
            dorv_input_proc(rpt, b);
            if (rpt.status == RX_COMPLETE) {
                out = rpt;
                rpt.status = RX_IDLE;
                return true;
            }
            if (rpt.status == RX_IDLE) rawprint(b);
            continue;
        }
        const std::string lost = serial_take_lost();
        if (!lost.empty()) {
            show_crlf();
            con_puts(lost);
            show_crlf();
        }
        const int32_t left = wait_ms - (chat_platform.now_ms() - start);
        if (left <= 0) return false;
        const int ev = serial_next_event_ms();
        con_flush();
        chat_platform.wait(ev >= 0 ? std::min<int32_t>(left, ev) : left, true);
    }
}

// Only Esc stops the transfer; other keys are dropped so they cannot hold
// the receive wait open.
bool chat_esc() {
    chat_check_signal();
    while (con_kbhit()) {
        const int k = con_getch();
        if (k == CON_KEY_CTRL_C) ctrlchandler(SIGINT);
        if (k == CON_KEY_ESC) return true;
    }
    return false;
}

void chat_progress(const std::string& text) {
    if (line_pending) show_crlf();
    line_pending = false;
    con_puts("\r");
    con_puts(text);
    con_clreol();
    con_flush();
}

void chat_line(const std::string& text) {
    if (line_pending) show_crlf();
    con_puts("\r");
    con_puts(text);
    con_clreol();
    con_flush();
    line_pending = true;
}

void chat_other_report(DORVPKT& r) {
    const short win = which_window();
    display_dorv_rpt(r);
    switch_window(win);
}

ALM_LINK chat_link() {
    line_pending = false;
    return {chat_send_packet, chat_next_report, chat_platform.now_ms, chat_esc,
            chat_progress,    chat_line,        chat_other_report};
}

} // namespace

short download_almanac() {
    return alm_download(chat_link(), ALM_OPTIONS{}) == ALM_DONE ? 0 : 1;
}

short upload_almanac() {
    return alm_upload(chat_link(), ALM_OPTIONS{}) == ALM_DONE ? 0 : 1;
}
