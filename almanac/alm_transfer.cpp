/*
 * Moves almanac and system data blocks between a receiver and the file at opt.path, with packets,
 * timing and messages going through the caller's ALM_LINK hooks. Both directions rest on one
 * send-and-wait loop, which offers each incoming report to a test supplied by the caller and sends
 * again after a time-out. Download collects the blocks in memory and writes the file once at the
 * end; upload reads the whole file first and then sends block by block, waiting for each
 * acknowledgement. Results build up in a local ALM_SUMMARY, which is copied out on each return.
 */
#include "alm_transfer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "t_format.h"
#include "t_parser.h"

namespace {

constexpr uint8_t SYSDATA_RPT = 0x58;
// The receiver acknowledges a load with a bare header of operation 1.
constexpr uint8_t SYSDATA_ACK = 1;
constexpr int ALM_SVS = 32;
// Asked for after the almanacs in this order, which so becomes the record order in the file and
// the order of a later upload.
constexpr uint8_t PAGES[] = {GPSALM_HEALTH, GPSALM_IONOSPHERE, GPSALM_UTC};

struct SYSDATA {
    uint8_t op_code = 0, data_type = 0, sv_prn = 0, data_length = 0;
};

// Header of a 0x58 report that decodes, or false.
bool decode_sysdata(const DORVPKT& r, SYSDATA& s) {
    if (r.code != SYSDATA_RPT) return false;
    ALM_INFO alm;
    ALH_PARMS alh;
    ION_INFO ion;
    UTC_INFO utc;
    NAV_INFO nav;
    return rpt_0x58(r, s.op_code, s.data_type, s.sv_prn, s.data_length, alm, alh, ion, utc, nav) ==
           0;
}

// Whether this report is about the item asked for. Pages belong to no
// satellite, so whatever number the receiver puts in them is not checked.
bool same_item(const SYSDATA& s, uint8_t data_type, uint8_t sv_prn) {
    // With SV 7 asked for, an almanac of SV 8 is refused, while a UTC page counts whatever its
    // sv_prn holds.
    return s.data_type == data_type && (data_type != GPSALM_ALMANAC || s.sv_prn == sv_prn);
}

enum ASK { ASK_ANSWERED, ASK_NO_ANSWER, ASK_ABORTED };

// Sends cmd and waits for a report that answer() accepts; sends again after
// each time-out, up to opt.tries times in all.
template <class ANSWER>
ASK ask(const ALM_LINK& link, const ALM_OPTIONS& opt, const DORVPKT& cmd, ANSWER answer) {
    // Each try gets the full timeout, so the defaults of 3 tries and 1500 ms give up after about
    // 4.5 seconds. With tries at 0 nothing is sent and the result is ASK_NO_ANSWER.
    for (int t = 0; t < opt.tries; ++t) {
        link.send(cmd);
        const int32_t start = link.now_ms();
        for (;;) {
            if (link.aborted()) return ASK_ABORTED;
            // Measured from the send, so a stream of other reports cannot stretch the wait: 400 ms
            // after it, 1100 of 1500 ms are left.
            const int32_t left = opt.timeout_ms - (link.now_ms() - start);
            if (left <= 0) break;
            DORVPKT r{};
            // False may come before the time is up, when the user may have asked to stop, so the
            // loop goes back to the abort check and lets the clock decide.
            if (!link.next_report(r, left)) continue;
            // Answers are matched by content, not by send, so a late answer to an earlier try
            // still counts.
            if (answer(r)) return ASK_ANSWERED;
            if (link.other_report) link.other_report(r);
        }
    }
    return ASK_NO_ANSWER;
}

std::string progress_text(uint8_t data_type, int almanac_no, int almanacs) {
    char text[48];
    if (data_type == GPSALM_ALMANAC)
        std::snprintf(text, sizeof text, "Almanac %d/%d ...", almanac_no, almanacs);
    else
        std::snprintf(text, sizeof text, "%s ...", gpsalm_block_name(data_type, 0).c_str());
    return text;
}

std::string page_word(uint8_t data_type) {
    switch (data_type) {
    case GPSALM_HEALTH: return "health page";
    case GPSALM_IONOSPHERE: return "ionosphere";
    case GPSALM_UTC: return "UTC";
    default: return gpsalm_block_name(data_type, 0);
    }
}

// "30 almanacs, health page, ionosphere, UTC" for the blocks given.
std::string contents_text(const std::vector<GPSALM_BLOCK>& blocks) {
    int almanacs = 0;
    std::string pages;
    for (const GPSALM_BLOCK& b : blocks) {
        if (b.data_type == GPSALM_ALMANAC)
            ++almanacs;
        else
            pages += ", " + page_word(b.data_type);
    }
    // Each page brings its own leading comma, so a file with only UTC gives "0 almanacs, UTC".
    std::string text = std::to_string(almanacs) + (almanacs == 1 ? " almanac" : " almanacs");
    return text + pages;
}

std::string tries_text(int tries) {
    return std::to_string(tries) + (tries == 1 ? " try" : " tries");
}

void finish(ALM_SUMMARY* summary, const ALM_SUMMARY& s) {
    if (summary) *summary = s;
}

} // namespace

short alm_download(const ALM_LINK& link, const ALM_OPTIONS& opt, ALM_SUMMARY* summary) {
    ALM_SUMMARY s;
    GPSALM_FILE file;
    // A folder that cannot take the file fails now, not after every item
    // has been asked for.
    if (std::string error; gpsalm_check_writable(opt.path, error) != 0) {
        link.line(error + "; nothing asked of the receiver");
        s.status = ALM_FILE_ERROR;
        finish(summary, s);
        return s.status;
    }

    struct ITEM {
        uint8_t data_type, sv_prn;
    };
    std::vector<ITEM> items;
    for (int prn = 1; prn <= ALM_SVS; ++prn)
        items.push_back({GPSALM_ALMANAC, static_cast<uint8_t>(prn)});
    for (uint8_t page : PAGES)
        items.push_back({page, 0});

    for (const ITEM& item : items) {
        link.progress(progress_text(item.data_type, item.sv_prn, ALM_SVS));
        DORVPKT cmd{};
        cmd_0x38q(cmd, item.data_type, item.sv_prn);
        GPSALM_BLOCK block;
        bool none = false;
        // A false result sends the report to other_report and keeps ask waiting; block and none
        // carry the outcome out of the lambda.
        const ASK got = ask(link, opt, cmd, [&](const DORVPKT& r) {
            SYSDATA h;
            if (!decode_sysdata(r, h) || !same_item(h, item.data_type, item.sv_prn)) return false;
            if (h.op_code != DORV_SYSDATA_LOAD) {
                none = true; // a bare header: the receiver holds no such data
                return true;
            }
            // The report's block has the layout of the load command, whose
            // parser hands out the block itself.
            uint8_t data_type, sv_prn;
            const uint8_t* data;
            int n;
            if (cmd_0x38s_parse(r, data_type, sv_prn, data, n) != 0) return false;
            block.data_type = item.data_type;
            // The number comes from the request, since a page report may hold any number while
            // gpsalm_check_block accepts only 0 for a page.
            block.sv_prn = item.sv_prn;
            block.len = static_cast<uint8_t>(n);
            std::memcpy(block.data, data, static_cast<size_t>(n));
            // A block of the wrong length counts as no answer, so ask goes on waiting and then
            // asks again.
            return gpsalm_check_block(block).empty();
        });
        const std::string name = gpsalm_block_name(item.data_type, item.sv_prn);
        if (got == ASK_ABORTED) {
            link.line("Download stopped at " + name + "; " + opt.path + " not changed");
            s.status = ALM_ABORTED;
            finish(summary, s);
            return s.status;
        }
        if (got == ASK_NO_ANSWER) {
            link.line("No answer from the receiver for " + name + " after " +
                      tries_text(opt.tries) + "; " + opt.path + " not changed");
            s.status = ALM_NO_ANSWER;
            finish(summary, s);
            return s.status;
        }
        // Missing data is a result, not an error: the item is noted for the summary and the
        // download goes on.
        if (none) {
            if (item.data_type == GPSALM_ALMANAC)
                s.no_almanac.push_back(item.sv_prn);
            else
                s.missing_page.push_back(item.data_type);
            continue;
        }
        file.blocks.push_back(block);
        ++s.blocks;
        if (item.data_type == GPSALM_ALMANAC) ++s.almanacs;
    }

    // Reached when all items were answered with a bare header; an old file is then kept instead of
    // being replaced by an empty one.
    if (file.blocks.empty()) {
        link.line("The receiver has no almanac or system data; " + opt.path + " not changed");
        s.status = ALM_NOTHING;
        finish(summary, s);
        return s.status;
    }
    std::string error;
    if (gpsalm_write(opt.path, file, error) != 0) {
        link.line(error);
        s.status = ALM_FILE_ERROR;
        s.blocks = s.almanacs = 0;
        finish(summary, s);
        return s.status;
    }
    link.line("Stored in " + opt.path + ": " + contents_text(file.blocks));
    if (!s.no_almanac.empty() || !s.missing_page.empty()) {
        std::string text = "Not in the receiver:";
        // The separator changes as the text grows: with SV 4 and 13 and two pages missing it reads
        // "Not in the receiver: almanac of SV 4, 13; health page, UTC".
        const char* sep = " ";
        if (!s.no_almanac.empty()) {
            text += " almanac of SV";
            for (size_t i = 0; i < s.no_almanac.size(); ++i)
                text += (i ? ", " : " ") + std::to_string(s.no_almanac[i]);
            sep = "; ";
        }
        for (uint8_t page : s.missing_page) {
            text += sep + page_word(page);
            sep = ", ";
        }
        link.line(text);
    }
    finish(summary, s);
    return ALM_DONE;
}

short alm_upload(const ALM_LINK& link, const ALM_OPTIONS& opt, ALM_SUMMARY* summary) {
    ALM_SUMMARY s;
    GPSALM_FILE file;
    std::string error;
    if (gpsalm_read(opt.path, file, error) != 0) {
        link.line(error);
        s.status = ALM_FILE_ERROR;
        finish(summary, s);
        return s.status;
    }
    // A file with no records decodes without error, so it has to be caught here.
    if (file.blocks.empty()) {
        link.line(opt.path + " holds no data to load");
        s.status = ALM_FILE_ERROR;
        finish(summary, s);
        return s.status;
    }

    const int almanacs = static_cast<int>(
        std::count_if(file.blocks.begin(), file.blocks.end(),
                      [](const GPSALM_BLOCK& b) { return b.data_type == GPSALM_ALMANAC; }));
    const int total = static_cast<int>(file.blocks.size());
    for (const GPSALM_BLOCK& b : file.blocks) {
        link.progress(progress_text(b.data_type, s.almanacs + 1, almanacs));
        DORVPKT cmd{};
        if (cmd_0x38s(cmd, b.data_type, b.sv_prn, b.data, b.len) != 0) {
            // Validation admits only blocks the encoder takes; kept as a guard.
            link.line("Cannot encode " + gpsalm_block_name(b.data_type, b.sv_prn));
            s.status = ALM_FILE_ERROR;
            finish(summary, s);
            return s.status;
        }
        const ASK got = ask(link, opt, cmd, [&](const DORVPKT& r) {
            // Matching type and satellite keeps a late acknowledgement of the previous block from
            // passing for this one.
            SYSDATA h;
            return decode_sysdata(r, h) && h.op_code == SYSDATA_ACK &&
                   same_item(h, b.data_type, b.sv_prn);
        });
        const std::string name = gpsalm_block_name(b.data_type, b.sv_prn);
        // Built before the counter goes up, so the current block is left out: a stop on the fifth
        // of 33 says 4 of 33.
        const std::string done =
            " (" + std::to_string(s.blocks) + " of " + std::to_string(total) + " blocks loaded)";
        if (got == ASK_ABORTED) {
            link.line("Upload stopped at " + name + done);
            s.status = ALM_ABORTED;
            finish(summary, s);
            return s.status;
        }
        if (got == ASK_NO_ANSWER) {
            link.line("No acknowledgement from the receiver for " + name + " after " +
                      tries_text(opt.tries) + done);
            s.status = ALM_NO_ANSWER;
            finish(summary, s);
            return s.status;
        }
        ++s.blocks;
        if (b.data_type == GPSALM_ALMANAC) ++s.almanacs;
    }
    link.line("Loaded from " + opt.path + ": " + contents_text(file.blocks));
    finish(summary, s);
    return ALM_DONE;
}
