// Offline decoding of recorded DORV streams: the engine behind dorvdecode,
// apart from its command line so tests can drive it directly.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "t_struct.h"

enum class DECODE_FORMAT { text, jsonl, csv, gpx };

struct DECODE_OPTIONS {
    DECODE_FORMAT format = DECODE_FORMAT::text;
    int csv_report = -1; // report number for csv (ID, or 256 + subcode for 0x8F)
    bool stats = false;  // a table of counts instead of the decoded stream
};

struct DECODE_STATS {
    uint64_t count[DORV_NUM_RPTS][DORV_RESULT_COUNT] = {}; // per report number and result
    uint64_t packets = 0;
    // Every input byte is in one of these: complete packets, text between
    // packets, packets dropped by the size limit, and bytes that framed no
    // packet (a packet cut off by DLE + a new ID, lone DLEs). Bytes of a
    // packet still open at the end of the input are told at the end.
    uint64_t packet_bytes = 0;
    uint64_t text_bytes = 0;
    uint64_t dropped = 0; // packets discarded by the size limit
    uint64_t dropped_bytes = 0;
    uint64_t abandoned_bytes = 0;
    // Times that agreed neither with the last accepted one nor with the
    // next report's; a time taken later on a second report's word is
    // taken back out, so this can be negative within a part of the input.
    int64_t times_ignored = 0;
    bool have_time = false;
    double first_time = 0, last_time = 0; // GPS seconds since week 0
    bool have_tow = false;                // times of week seen before any week number
    double first_tow = 0, last_tow = 0;
};

struct GPX_POINT {
    double lat, lon, alt; // radians, radians, metres
    float time_of_fix;    // seconds of the week
    int week;             // the week of time_of_fix, -1 when none seen
    int rank;             // precision of the source; higher wins for one fix
};

// Which times count for the span: one that agrees with the last accepted
// time, or two reports in a row that agree with each other.
struct TIME_CHECK {
    bool accepted = false;
    double last = 0; // GPS seconds of the last accepted time
    bool have_candidate = false;
    double candidate = 0; // the last time not accepted
};

struct DECODER {
    DECODE_OPTIONS opt;
    FILE* out = nullptr;
    std::vector<char> obuf; // pending output, written in large blocks
    size_t olen = 0;
    bool write_failed = false;

    DORVPKT rpt{};
    uint64_t offset = 0; // bytes of input consumed so far

    // Text between packets: echo state, and the current run for jsonl.
    int16_t nprintchar = 0;
    uint64_t run_start = 0, run_end = 0;
    std::string run;

    uint64_t accounted = 0;   // input bytes already in a category of the stats
    uint8_t last_rptcode = 0; // the report text's table heading state

    // Time context for gpx and stats: the last week and time of week seen,
    // which place a bare time of week in its week.
    int week = -1;
    double tow = -1;
    double utc_offset = 18.0;
    TIME_CHECK time_check;

    bool csv_header = false;
    std::vector<const char*> csv_columns; // names in the last header written
    bool gpx_open = false;
    bool have_point = false;
    GPX_POINT point{};

    DECODE_STATS stats;
    // For the throughput line of --stats, when the program timed the run.
    double wall_seconds = 0, work_seconds = 0;
    unsigned jobs = 0;

    // A part of the stream decoded on its own (parallel decoding): output
    // blocks go to sink, which may swap in a fresh buffer, instead of out,
    // and after_packet is called after every packet.
    std::function<void(std::vector<char>& block, size_t n)> sink;
    std::function<void(DECODER&)> after_packet;
    uint64_t out_flushed = 0; // output bytes handed on so far
};

// What decides how a decoder goes on after a packet, for the formats'
// output and the stats: two decoders that agree on it write the same from
// there on. Taken only right after a packet, when the decoder is idle.
struct DECODER_SYNC {
    uint64_t offset, out_pos;
    int16_t nprintchar;
    uint8_t last_rptcode;
    int week;
    double tow, utc_offset;
    TIME_CHECK time_check;
    bool csv_header;
    std::vector<const char*> csv_columns;
    bool gpx_open, have_point;
    GPX_POINT point;
};
DECODER_SYNC decoder_sync(const DECODER& d);
// True when d, idle after the bytes before ahead.offset + shift, goes on as
// the decoder of ahead would, given opt's format.
bool decoder_agrees(const DECODER& d, const DECODER_SYNC& ahead, int64_t shift);
// Moves a decoder's input offsets by shift: a part decoded with offsets of
// its own joins the stream.
void decoder_shift(DECODER& d, int64_t shift);
// Hands pending output on (to sink or out) without ending the stream.
void decoder_flush(DECODER& d);
// Adds the counts and times of a part of the stream.
void stats_add(DECODE_STATS& into, const DECODE_STATS& part);

// stream_start: the decoder begins the output (the GPX header); a part of
// the stream decoded on its own does not.
void decoder_init(DECODER& d, const DECODE_OPTIONS& opt, FILE* out, bool stream_start = true);
// Feeds the next piece of the stream; pieces may be cut anywhere.
void decoder_feed(DECODER& d, const uint8_t* data, size_t n);
// Ends the stream: pending text, the gpx trailer or the stats table.
// Returns 0, or -1 when writing the output failed (errno is kept).
int decoder_finish(DECODER& d);

// "41", "0x41", "8F20", "8F-20", "0x8F-20" -> report number; -1 if invalid.
int parse_report_id(const std::string& s);
