/*
 * Runs an almanac transfer over the monitor's link by fitting the shell to the callbacks of
 * ALM_LINK. A tap on the shell's reports queues the 0x58 ones in run, and next_report takes them
 * off in order, calling wait while there are none.
 */
#include "alm_run.h"

#include <algorithm>
#include <chrono>

namespace {

constexpr int ALM_DOWNLOAD_ITEMS = 32 + 3; // the almanacs, health page, ionosphere, UTC

int32_t now_ms() {
    using namespace std::chrono;
    return static_cast<int32_t>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

} // namespace

short mon_alm_transfer(MONITOR_SHELL& s, bool upload, const std::string& path, MON_ALM_RUN& run,
                       const std::function<void(int32_t)>& wait,
                       const std::function<void()>& changed) {
    run.items = ALM_DOWNLOAD_ITEMS;
    if (upload) {
        // Only for the length of the bar: the transfer reads and checks the
        // file again before it sends anything.
        GPSALM_FILE f;
        std::string error;
        // A file that fails to read gives a bar of 0 items; the transfer still runs and yields the
        // status.
        run.items = gpsalm_read(path, f, error) == 0 ? static_cast<int>(f.blocks.size()) : 0;
    }
    // The new tap stands in for the old one, which is not called again until it is put back after
    // the transfer.
    auto old_tap = s.report_tap;
    s.report_tap = [&run](const LINK_PACKET& p) {
        if (p.id != 0x58) return;
        DORVPKT r{};
        r.code = p.id;
        // A report longer than r.buf is cut to the buffer's size.
        r.len = static_cast<int16_t>(std::min<uint32_t>(p.length, sizeof r.buf));
        std::copy(p.data, p.data + r.len, r.buf);
        run.reports.push_back(r);
        if (run.wake) run.wake();
    };
    ALM_LINK link;
    link.send = [&s](const DORVPKT& cmd) { s.port->send(cmd); };
    link.next_report = [&](DORVPKT& out, int32_t wait_ms) {
        // The deadline is fixed once, so early wake-ups do not extend it: woken after 300 of 1000
        // ms with nothing queued, it waits 700 more.
        const int32_t until = now_ms() + wait_ms;
        while (run.reports.empty() && !run.cancel) {
            const int32_t left = until - now_ms();
            if (left <= 0) return false;
            wait(left);
        }
        // After a cancel, reports already queued are still handed out before this returns false.
        if (run.reports.empty()) return false;
        out = run.reports.front();
        run.reports.pop_front();
        return true;
    };
    link.now_ms = now_ms;
    link.aborted = [&run] { return run.cancel; };
    link.progress = [&](const std::string& text) {
        ++run.done;
        run.item = text;
        changed();
    };
    link.line = [&](const std::string& text) {
        run.lines.push_back(text);
        changed();
    };
    ALM_OPTIONS opt;
    opt.path = path;
    const short status =
        upload ? alm_upload(link, opt, &run.summary) : alm_download(link, opt, &run.summary);
    s.report_tap = old_tap;
    return status;
}
