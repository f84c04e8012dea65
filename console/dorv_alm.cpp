#include "dorv_alm.h"

#include "conio.h"
#include "dorv_utl.h"

namespace {

// Set after a result line, so the next output starts a line of its own while
// the last one is left for the caller's "Storage aborted".
bool line_pending = false;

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

ALM_LINK chat_link(const CHAT_ALM_HOOKS& h) {
    line_pending = false;
    return {h.send,
            h.next_report,
            h.now_ms,
            h.esc_pressed,
            chat_progress,
            chat_line,
            [other = h.other_report](DORVPKT& r) {
                const short win = which_window();
                other(r);
                switch_window(win);
            }};
}

} // namespace

short download_almanac(const CHAT_ALM_HOOKS& hooks) {
    return alm_download(chat_link(hooks), ALM_OPTIONS{}) == ALM_DONE ? 0 : 1;
}

short upload_almanac(const CHAT_ALM_HOOKS& hooks) {
    return alm_upload(chat_link(hooks), ALM_OPTIONS{}) == ALM_DONE ? 0 : 1;
}
