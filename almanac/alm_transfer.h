// The almanac and system data transfer between a receiver and an almanac
// data file, on a few hooks (send a packet, take the next report, a clock, an
// abort check) so that DORVCHAT, the monitor and tests each bind their own.
// No console code here.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "gpsalm.h"
#include "t_struct.h"

struct ALM_LINK {
    std::function<void(const DORVPKT&)> send;
    // The next complete report, waiting at most wait_ms; false when none came
    // in that time, and early when the user may have asked to stop.
    std::function<bool(DORVPKT& out, int32_t wait_ms)> next_report;
    std::function<int32_t()> now_ms;
    // True once the user asked to stop (DORVCHAT: Esc).
    std::function<bool()> aborted;
    // Replaces the progress line ("Almanac 12/32 ...").
    std::function<void(const std::string&)> progress;
    // One line of result or error text.
    std::function<void(const std::string&)> line;
    // Optional: a report that is no part of the transfer, for the caller to
    // show as usual.
    std::function<void(DORVPKT&)> other_report;
};

struct ALM_OPTIONS {
    std::string path = GPSALM_FILENAME;
    int32_t timeout_ms = 1500; // per try; a 0x58 answer takes under 100 ms at 9600 baud
    int tries = 3;             // sends per item before giving up
};

enum ALM_STATUS : short {
    ALM_DONE = 0,
    ALM_FILE_ERROR, // the file could not be read, was refused, or could not be written
    ALM_NO_ANSWER,  // an item got no answer after every try
    ALM_ABORTED,    // Esc
    ALM_NOTHING,    // download: the receiver had none of the data
};

struct ALM_SUMMARY {
    short status = ALM_DONE;
    int blocks = 0;                    // stored, or loaded and acknowledged
    int almanacs = 0;                  // of those, satellite almanacs
    std::vector<uint8_t> no_almanac;   // download: satellites the receiver has none for
    std::vector<uint8_t> missing_page; // download: data types the receiver has none of
};

// Requests the almanac of satellites 1 to 32, the health page, the
// ionosphere and the UTC data, and replaces opt.path with what came. The
// file is only written when every item was answered; a time-out, an abort
// or a write error leaves the previous file as it was. Returns the status.
short alm_download(const ALM_LINK& link, const ALM_OPTIONS& opt, ALM_SUMMARY* summary = nullptr);
// Reads and validates the whole of opt.path before sending anything, then
// loads each block and waits for the receiver's acknowledgement.
short alm_upload(const ALM_LINK& link, const ALM_OPTIONS& opt, ALM_SUMMARY* summary = nullptr);
