// The almanac transfer on the monitor's link, without widgets. The poll tick
// goes on framing reports while the transfer waits; the 0x58 reports are
// handed to the transfer as they arrive, and every report is still shown.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "alm_transfer.h"
#include "shell.h"

struct MON_ALM_RUN {
    std::deque<DORVPKT> reports; // 0x58 reports not yet taken
    bool cancel = false;
    int items = 0;    // to transfer
    int done = 0;     // begun so far
    std::string item; // "Almanac 12/32 ..."
    std::vector<std::string> lines;
    ALM_SUMMARY summary;
    std::function<void()> wake; // called when a report comes in
};

// Download (upload false) to path or upload from it. wait(ms) runs the
// program's timers until run.wake is called or ms have passed; changed()
// shows the progress.
short mon_alm_transfer(MONITOR_SHELL& s, bool upload, const std::string& path, MON_ALM_RUN& run,
                       const std::function<void(int32_t)>& wait,
                       const std::function<void()>& changed);
