// DORVCHAT's almanac and system data transfer: "!" and "@" between the
// receiver on the open port and GPSALM.DAT in the current directory.
#pragma once

#include <cstdint>

#include "alm_transfer.h"

// What a transfer needs of the main program, which owns the port, the
// receive record, the recording and the keyboard.
struct CHAT_ALM_HOOKS {
    void (*send)(const DORVPKT& p);
    // The next complete report from the main loop's own receive record, so a
    // packet half received when the transfer began is neither lost nor
    // garbled; false after wait_ms, or at once when a key is waiting.
    bool (*next_report)(DORVPKT& out, int32_t wait_ms);
    int32_t (*now_ms)();
    bool (*esc_pressed)();            // takes waiting keys; true for Esc
    void (*other_report)(DORVPKT& r); // shown as the main loop shows it
};

// DORVCHAT's "!" and "@": GPSALM.DAT in the current directory over the open
// port. 0 on success; on failure the reason has been shown.
short download_almanac(const CHAT_ALM_HOOKS& hooks);
short upload_almanac(const CHAT_ALM_HOOKS& hooks);
