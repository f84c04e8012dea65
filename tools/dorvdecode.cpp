#include "dorvdecode.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <ctime>

#include "dorv_fmt.h"
#include "dorv_rpt.h"
#include "gps_time.h"
#include "real_text.h"
#include "rpt_fields.h"
#include "t_parser.h"
#include "wgs84.h"

namespace {

constexpr size_t FLUSH_AT = 1 << 16;

void flush_out(DECODER& d) {
    if (!d.olen) return;
    d.out_flushed += d.olen;
    if (d.sink) {
        const size_t n = d.olen;
        d.olen = 0;
        d.sink(d.obuf, n);
        if (d.obuf.size() < (1u << 16)) d.obuf.resize(1 << 16);
        return;
    }
    if (!d.write_failed && std::fwrite(d.obuf.data(), 1, d.olen, d.out) != d.olen)
        d.write_failed = true;
    d.olen = 0;
}

// Rare paths of put, kept out of line so the common case inlines.
[[gnu::noinline]] void put_slow(DECODER& d, const char* s, size_t n) {
    flush_out(d);
    if (n > d.obuf.size()) { // larger than the whole buffer: write it through
        d.out_flushed += n;
        if (d.sink) {
            std::vector<char> whole(s, s + n);
            d.sink(whole, n);
        } else if (!d.write_failed && std::fwrite(s, 1, n, d.out) != n) {
            d.write_failed = true;
        }
        return;
    }
    std::memcpy(d.obuf.data() + d.olen, s, n);
    d.olen += n;
}

[[gnu::always_inline]] inline void put(DECODER& d, const char* s, size_t n) {
    if (d.olen + n > d.obuf.size()) [[unlikely]] {
        put_slow(d, s, n);
        return;
    }
    std::memcpy(d.obuf.data() + d.olen, s, n);
    d.olen += n;
}
template <size_t N> [[gnu::always_inline]] inline void put(DECODER& d, const char (&s)[N]) {
    put(d, s, N - 1);
}
inline void put_cstr(DECODER& d, const char* s) {
    put(d, s, std::strlen(s));
}
[[gnu::always_inline]] inline void put(DECODER& d, char c) {
    if (d.olen == d.obuf.size()) [[unlikely]]
        flush_out(d);
    d.obuf[d.olen++] = c;
}

// Room for n bytes at the end of the output buffer, for a number written
// in place.
[[gnu::always_inline]] inline char* room_for(DECODER& d, size_t n) {
    if (d.olen + n > d.obuf.size()) [[unlikely]]
        flush_out(d);
    return d.obuf.data() + d.olen;
}

template <typename T> void put_int(DECODER& d, T v) {
    char* p = room_for(d, 24);
    d.olen += static_cast<size_t>(std::to_chars(p, p + 24, v).ptr - p);
}

// Shortest text that reads back to the same value; JSON has no NaN or
// infinity, so those become null.
void put_real(DECODER& d, double v, bool single) {
    if (!std::isfinite(v)) {
        put(d, "null");
        return;
    }
    char* p = room_for(d, 40);
    const char* end = single ? real_text(p, static_cast<float>(v)) : real_text(p, v);
    d.olen += static_cast<size_t>(end - p);
}

bool json_plain(unsigned char c) {
    return c >= 0x20 && c < 0x7F && c != '"' && c != '\\';
}

void put_json_string(DECODER& d, const char* s, size_t n) {
    static const char hex[] = "0123456789abcdef";
    put(d, '"');
    size_t i = 0;
    while (i < n) {
        size_t j = i;
        while (j < n && json_plain(static_cast<unsigned char>(s[j])))
            ++j;
        put(d, s + i, j - i); // a run that needs no escape
        if (j == n) break;
        const unsigned char c = static_cast<unsigned char>(s[j]);
        switch (c) {
        case '"': put(d, "\\\"", 2); break;
        case '\\': put(d, "\\\\", 2); break;
        case '\n': put(d, "\\n", 2); break;
        case '\r': put(d, "\\r", 2); break;
        case '\t': put(d, "\\t", 2); break;
        default: { // keep the output plain ASCII
            const char e[6] = {'\\', 'u', '0', '0', hex[c >> 4], hex[c & 15]};
            put(d, e, 6);
        }
        }
        i = j + 1;
    }
    put(d, '"');
}

// Field names are plain identifiers: no escaping needed.
void put_key(DECODER& d, const char* name) {
    put(d, '"');
    put_cstr(d, name);
    put(d, "\":", 2);
}

void take_time(DECODE_STATS& s, double t) {
    if (!s.have_time) {
        s.first_time = s.last_time = t;
        s.have_time = true;
    } else {
        if (t < s.first_time) s.first_time = t;
        if (t > s.last_time) s.last_time = t;
    }
}

// One damaged report can carry any time: a time counts for the span only
// when it is within a minute of the last accepted one, or when it confirms
// the last time not accepted. Only a report that carries its own week
// number leaves such a time: a bare time of week of a wrong week is wrong
// through no fault of its own.
constexpr double TIMES_AGREE_S = 60.0;

bool note_time(DECODER& d, double t, bool own_week) {
    if (!std::isfinite(t)) return false;
    TIME_CHECK& c = d.time_check;
    DECODE_STATS& s = d.stats;
    if (c.accepted && std::fabs(t - c.last) <= TIMES_AGREE_S) {
        take_time(s, t);
    } else if (c.have_candidate && std::fabs(t - c.candidate) <= TIMES_AGREE_S) {
        take_time(s, c.candidate); // confirmed after all
        --s.times_ignored;
        take_time(s, t);
    } else {
        if (own_week) {
            c.have_candidate = true;
            c.candidate = t;
        }
        ++s.times_ignored;
        return false;
    }
    c.accepted = true;
    c.last = t;
    c.have_candidate = false;
    return true;
}

// ---- Text between packets ----------------------------------------------

void echo_text_byte(DECODER& d, uint8_t b) {
    const RPT_ECHO e = rpt_echo_byte(d.nprintchar, b);
    if (e.line_break) put(d, '\n');
    if (e.ch >= 0) put(d, static_cast<char>(e.ch));
}

void end_text_run(DECODER& d) {
    if (d.run_end == d.run_start) return;
    if (d.opt.format == DECODE_FORMAT::jsonl && !d.opt.stats) {
        put(d, "{\"offset\":");
        put_int(d, d.run_start);
        put(d, ",\"text_bytes\":");
        put_int(d, d.run_end - d.run_start);
        bool printable = true;
        for (unsigned char c : d.run)
            if (!((c >= 0x20 && c < 0x7F) || c == '\r' || c == '\n' || c == '\t'))
                printable = false;
        if (printable && d.run.size() == d.run_end - d.run_start) {
            put(d, ",\"text\":");
            put_json_string(d, d.run.data(), d.run.size());
        }
        put(d, "}\n", 2);
    }
    d.run.clear();
    d.run_start = d.run_end;
}

void text_bytes(DECODER& d, const uint8_t* p, size_t n, uint64_t at) {
    d.stats.text_bytes += n;
    if (d.opt.stats) return;
    if (d.opt.format == DECODE_FORMAT::text) {
        for (size_t i = 0; i < n; ++i)
            echo_text_byte(d, p[i]);
    } else if (d.opt.format == DECODE_FORMAT::jsonl) {
        if (at != d.run_end) {
            end_text_run(d);
            d.run_start = at;
        }
        // A run is reported whole; only its first megabyte is kept as text.
        const size_t keep = d.run.size() < (1u << 20) ? std::min(n, (1u << 20) - d.run.size()) : 0;
        d.run.append(reinterpret_cast<const char*>(p), keep);
        d.run_end = at + n;
    }
}

// ---- Packets -------------------------------------------------------------

// DLEs among n data bytes, counted a word at a time: the exact zero-byte
// test of w ^ DLEs marks each DLE with one bit.
uint64_t count_dles(const uint8_t* buf, int n) {
    uint64_t dles = 0;
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t w;
        std::memcpy(&w, buf + i, 8);
        const uint64_t x = w ^ 0x1010101010101010ull;
        const uint64_t z =
            ~(((x & 0x7F7F7F7F7F7F7F7Full) + 0x7F7F7F7F7F7F7F7Full) | x | 0x7F7F7F7F7F7F7F7Full);
        // One bit per DLE at the top of its byte: the sum of the bytes
        // counts them without a popcount instruction, which the baseline
        // target lacks.
        dles += ((z >> 7) * 0x0101010101010101ull) >> 56;
    }
    for (; i < n; ++i)
        dles += buf[i] == DLE;
    return dles;
}

// Offset of the packet's DLE + ID: the wire length is the data with its
// doubled DLEs, plus the four framing bytes.
uint64_t packet_start(const DECODER& d) {
    const DORVPKT& r = d.rpt;
    const int n = std::clamp<int>(r.len, 0, DORV_MAX_DATA);
    return d.offset - (4 + static_cast<uint64_t>(n) + count_dles(r.buf, n));
}

constexpr double HALF_WEEK_S = GPS_WEEK_SECONDS / 2;

// The week of a bare time of week: the one that puts it nearest the last
// (week, time of week), since fixes of a new week come before the report
// of the new week number, and a late report of the old week may follow.
int week_of(const DECODER& d, double tow) {
    if (d.week < 0 || d.tow < 0) return d.week;
    if (tow < d.tow - HALF_WEEK_S) return d.week + 1;
    if (tow > d.tow + HALF_WEEK_S && d.week > 0) return d.week - 1;
    return d.week;
}

// A time of week from a report: with a week number seen it is a point in
// GPS time; without one only the span within the week can be told. The
// week and time of week are kept only from a time that counts, or while
// none has counted yet.
void note_tow(DECODER& d, double tow) {
    if (!gps_tow_valid(tow)) return;
    if (d.week >= 0) {
        const int week = week_of(d, tow);
        if (note_time(d, gps_time_of(week, tow), false) || !d.time_check.accepted) {
            d.week = week;
            d.tow = tow;
        }
        return;
    }
    DECODE_STATS& s = d.stats;
    if (!s.have_tow) {
        s.first_tow = s.last_tow = tow;
        s.have_tow = true;
    } else {
        s.first_tow = std::min(s.first_tow, tow);
        s.last_tow = std::max(s.last_tow, tow);
    }
}

// A report that carries its own week number: a damaged one must not move
// every later time to another week.
void note_week_tow(DECODER& d, int week, double tow) {
    if (week < 0) {
        note_tow(d, tow);
        return;
    }
    const bool valid = gps_tow_valid(tow);
    if ((valid && note_time(d, gps_time_of(week, tow), true)) || !d.time_check.accepted) {
        d.week = week;
        d.tow = valid ? tow : -1;
    }
}

// Week and UTC offset for times of fix, and the time span for stats.
void track_time(DECODER& d, const DORVPKT& r, int number) {
    float f[8];
    double g[8];
    switch (number) {
    case 0x41: {
        int16_t week;
        if (rpt_0x41(r, f[0], week, f[1]) == 0) {
            if (std::isfinite(f[1]) && std::fabs(f[1]) < 1000) d.utc_offset = f[1];
            note_week_tow(d, week, f[0]);
        }
        break;
    }
    case 0x120: {
        uint8_t sub, info, nsvs, prn[RPT_0x8F20_SVS];
        double vel[3];
        int16_t datum, week, iodc[RPT_0x8F20_SVS];
        if (rpt_0x8F20(r, sub, vel, g[0], g[1], g[2], g[3], datum, info, nsvs, week, prn, iodc) ==
            0) {
            note_week_tow(d, week, g[0]);
        }
        break;
    }
    case 0x123: {
        uint8_t sub, utc, fix;
        uint32_t tow, lon;
        int16_t week, e, n, u;
        int32_t lat, alt;
        if (rpt_0x8F23(r, sub, tow, week, utc, fix, lat, lon, alt, e, n, u) == 0) {
            note_week_tow(d, week, tow);
        }
        break;
    }
    case 0x57: {
        uint8_t src, diag;
        int16_t week;
        // The time of the last fix, with its week, until a time counts; not a
        // time of the span.
        if (rpt_0x57(r, src, diag, f[0], week) == 0 && src == 1 && week >= 0 &&
            !d.time_check.accepted) {
            d.week = week;
            d.tow = gps_tow_valid(f[0]) ? f[0] : -1;
        }
        break;
    }
    case 0x4A:
        if (r.len == 20 && rpt_0x4A(r, f[0], f[1], f[2], f[3], f[4]) == 0) note_tow(d, f[4]);
        break;
    case 0x84:
        if (rpt_0x84(r, g[0], g[1], g[2], g[3], f[0]) == 0) note_tow(d, f[0]);
        break;
    case 0x56: {
        float v[3];
        if (rpt_0x56(r, v, f[0], f[1]) == 0) note_tow(d, f[1]);
        break;
    }
    default: break;
    }
}

// ---- GPX -----------------------------------------------------------------

void gpx_time(DECODER& d, int week, float tow) {
    if (week < 0 || !gps_tow_valid(tow)) return;
    // GPX wants UTC.
    const double t = gps_to_unix(gps_time_of(week, tow), d.utc_offset);
    const time_t whole = static_cast<time_t>(std::floor(t));
    const int ms = static_cast<int>(std::lround((t - std::floor(t)) * 1000.0));
    struct tm tmv;
    gmtime_r(&whole, &tmv);
    char tmp[64];
    const int n = dorv_snprintf(tmp, sizeof tmp, "<time>%04d-%02d-%02dT%02d:%02d:%02d.%03dZ</time>",
                                tmv.tm_year + 1900, tmv.tm_mon + 1, tmv.tm_mday, tmv.tm_hour,
                                tmv.tm_min, tmv.tm_sec, ms > 999 ? 999 : ms);
    put(d, tmp, static_cast<size_t>(n));
}

void gpx_flush_point(DECODER& d) {
    if (!d.have_point) return;
    d.have_point = false;
    const GPX_POINT& p = d.point;
    const double lat = p.lat * 180.0 / M_PI, lon = p.lon * 180.0 / M_PI;
    if (!(std::fabs(lat) <= 90.0 && std::fabs(lon) <= 180.0 && std::isfinite(p.alt))) return;
    if (!d.gpx_open) {
        put(d, "<trk><name>DORV track</name><trkseg>\n");
        d.gpx_open = true;
    }
    // A damaged report can carry any altitude: the buffer holds the largest
    // double in fixed point (309 digits).
    char tmp[400];
    int n = dorv_snprintf(tmp, sizeof tmp, "<trkpt lat=\"%.9f\" lon=\"%.9f\"><ele>%.3f</ele>", lat,
                          lon, p.alt);
    put(d, tmp, std::min(static_cast<size_t>(n), sizeof tmp - 1));
    // A fix before any week number takes the first one seen after it.
    gpx_time(d, p.week >= 0 ? p.week : week_of(d, p.time_of_fix), p.time_of_fix);
    put(d, "</trkpt>\n");
}

// One point per fix: a receiver may report the same fix several ways, and
// the most precise report of it is kept.
void gpx_point(DECODER& d, double lat, double lon, double alt, float tof, int rank) {
    // The week is the one of the fix, whatever is seen before the point is
    // written.
    const int week = gps_tow_valid(tof) ? week_of(d, tof) : d.week;
    if (d.have_point && d.point.time_of_fix == tof) {
        if (rank > d.point.rank) d.point = {lat, lon, alt, tof, week, rank};
        return;
    }
    gpx_flush_point(d);
    d.point = {lat, lon, alt, tof, week, rank};
    d.have_point = true;
}

void gpx_packet(DECODER& d, const DORVPKT& r, int number) {
    switch (number) {
    case 0x4A: {
        float lat, lon, alt, bias, tof;
        if (r.len == 20 && rpt_0x4A(r, lat, lon, alt, bias, tof) == 0)
            gpx_point(d, lat, lon, alt, tof, 1);
        break;
    }
    case 0x42: {
        float xyz[3], tof;
        if (rpt_0x42(r, xyz, tof) == 0) {
            const LLA_POS p = ecef_to_lla(xyz[0], xyz[1], xyz[2]);
            gpx_point(d, p.lat, p.lon, p.alt, tof, 0);
        }
        break;
    }
    case 0x84: {
        double lat, lon, alt, bias;
        float tof;
        if (rpt_0x84(r, lat, lon, alt, bias, tof) == 0) gpx_point(d, lat, lon, alt, tof, 3);
        break;
    }
    case 0x83: {
        double xyz[3], bias;
        float tof;
        if (rpt_0x83(r, xyz, bias, tof) == 0) {
            const LLA_POS p = ecef_to_lla(xyz[0], xyz[1], xyz[2]);
            gpx_point(d, p.lat, p.lon, p.alt, tof, 3);
        }
        break;
    }
    case 0x120: {
        uint8_t sub, info, nsvs, prn[RPT_0x8F20_SVS];
        double vel[3], tof, lat, lon, alt;
        int16_t datum, week, iodc[RPT_0x8F20_SVS];
        if (rpt_0x8F20(r, sub, vel, tof, lat, lon, alt, datum, info, nsvs, week, prn, iodc) == 0)
            gpx_point(d, lat, lon, alt, static_cast<float>(tof), 2);
        break;
    }
    default: break;
    }
}

// ---- Fields (jsonl, csv) ---------------------------------------------------

std::vector<DORV_FIELD>& field_scratch() {
    static thread_local std::vector<DORV_FIELD> f;
    return f;
}

inline bool same_name(const DORV_FIELD& a, const DORV_FIELD& b) {
    return a.name == b.name || std::strcmp(a.name, b.name) == 0;
}

// Fields come in wire order, where a report of blocks (0x6F-01) repeats
// each list's name once per block. Writers need each list whole, so such a
// report is regrouped: every list in the order of its first element.
const std::vector<DORV_FIELD>& grouped(const std::vector<DORV_FIELD>& fields) {
    bool interleaved = false;
    for (size_t i = 1; i < fields.size() && !interleaved; ++i) {
        const DORV_FIELD& f = fields[i];
        if (f.index > 0 && (fields[i - 1].index != f.index - 1 || !same_name(fields[i - 1], f)))
            interleaved = true;
    }
    if (!interleaved) return fields;
    // A stable sort by group: each list joins the group of its first
    // element; a scalar is a group of its own.
    struct GROUP {
        const char* name;
        bool list;
        uint32_t count, at;
    };
    static thread_local std::vector<GROUP> groups;
    static thread_local std::vector<uint32_t> group_of;
    static thread_local std::vector<DORV_FIELD> out;
    groups.clear();
    group_of.resize(fields.size());
    for (size_t i = 0; i < fields.size(); ++i) {
        const DORV_FIELD& f = fields[i];
        size_t g = groups.size();
        // Elements of one list share the name's pointer; text is compared
        // only when no pointer matches.
        for (int pass = 0; pass < 2 && f.index > 0 && g == groups.size(); ++pass)
            for (size_t k = groups.size(); k-- > 0;)
                if (groups[k].list && (pass == 0 ? groups[k].name == f.name
                                                 : std::strcmp(groups[k].name, f.name) == 0)) {
                    g = k;
                    break;
                }
        if (g == groups.size()) groups.push_back({f.name, f.index >= 0, 0, 0});
        group_of[i] = static_cast<uint32_t>(g);
        ++groups[g].count;
    }
    uint32_t at = 0;
    for (GROUP& g : groups) {
        g.at = at;
        at += g.count;
    }
    out.resize(fields.size());
    for (size_t i = 0; i < fields.size(); ++i)
        out[groups[group_of[i]].at++] = fields[i];
    return out;
}

void put_field_value(DECODER& d, const DORV_FIELD& f, bool json) {
    switch (f.kind) {
    case DORV_FIELD_KIND::integer: put_int(d, f.i); break;
    case DORV_FIELD_KIND::real: put_real(d, f.d, f.single); break;
    case DORV_FIELD_KIND::text:
        if (json) {
            put_json_string(d, f.text, std::strlen(f.text));
        } else { // csv: quoted, quotes doubled
            put(d, '"');
            for (const char* c = f.text; *c; ++c) {
                const unsigned char u = static_cast<unsigned char>(*c);
                if (u == '"') put(d, '"');
                if (u >= 0x80) { // a byte of the receiver's 8-bit text, as UTF-8
                    put(d, static_cast<char>(0xC0 | (u >> 6)));
                    put(d, static_cast<char>(0x80 | (u & 0x3F)));
                } else {
                    put(d, u < 0x20 ? '?' : static_cast<char>(u)); // no line breaks in a cell
                }
            }
            put(d, '"');
        }
        break;
    }
}

void jsonl_packet(DECODER& d, const DORVPKT& r, uint64_t start, DORV_RESULT outcome,
                  const std::vector<DORV_FIELD>& wire) {
    const std::vector<DORV_FIELD>& fields = grouped(wire);
    put(d, "{\"offset\":");
    put_int(d, start);
    put(d, ",\"id\":");
    put_int(d, static_cast<int>(r.code));
    if (r.code == DORV_SUPER_RPT && r.len > 0) {
        put(d, ",\"subcode\":");
        put_int(d, static_cast<int>(r.buf[0]));
    }
    put(d, ",\"len\":");
    put_int(d, static_cast<int>(r.len));
    put(d, ",\"status\":\"");
    put_cstr(d, dorv_result_name(outcome));
    put(d, '"');
    if (outcome == DORV_OK) {
        put(d, ",\"fields\":{");
        const size_t nf = fields.size(); // put's stores could alias the vector
        for (size_t i = 0; i < nf; ++i) {
            const DORV_FIELD& f = fields[i];
            const bool in_list = f.index >= 0;
            if (!in_list || f.index == 0 || i == 0 || !same_name(fields[i - 1], f)) {
                if (i) put(d, ',');
                put_key(d, f.name);
                if (in_list) put(d, '[');
            } else {
                put(d, ',');
            }
            put_field_value(d, f, true);
            const bool list_ends = in_list && (i + 1 == nf || fields[i + 1].index <= 0 ||
                                               !same_name(fields[i + 1], f));
            if (list_ends) put(d, ']');
        }
        put(d, '}');
    }
    put(d, "}\n", 2);
}

bool continues_list(const std::vector<DORV_FIELD>& fields, size_t i) {
    return fields[i].index > 0 && i > 0 && same_name(fields[i - 1], fields[i]);
}

// Lists are one cell with the items separated by ';', so every row has the
// same columns even when the number of satellites changes. Reports of one
// ID can have several layouts (0x4A by length, 0x58 by data type): a row
// whose columns differ from the last header gets its own header first.
void csv_packet(DECODER& d, uint64_t start, const std::vector<DORV_FIELD>& wire) {
    const std::vector<DORV_FIELD>& fields = grouped(wire);
    size_t ncol = 0;
    bool same = d.csv_header;
    for (size_t i = 0; i < fields.size(); ++i) {
        if (continues_list(fields, i)) continue;
        if (same &&
            (ncol >= d.csv_columns.size() || std::strcmp(d.csv_columns[ncol], fields[i].name) != 0))
            same = false;
        ++ncol;
    }
    if (!same || ncol != d.csv_columns.size()) {
        d.csv_columns.clear();
        put(d, "offset");
        for (size_t i = 0; i < fields.size(); ++i) {
            if (continues_list(fields, i)) continue;
            put(d, ',');
            put_cstr(d, fields[i].name);
            d.csv_columns.push_back(fields[i].name);
        }
        put(d, '\n');
        d.csv_header = true;
    }
    put_int(d, start);
    for (size_t i = 0; i < fields.size(); ++i) {
        put(d, continues_list(fields, i) ? ';' : ',');
        put_field_value(d, fields[i], false);
    }
    put(d, '\n');
}

// ---- Text of reports -----------------------------------------------------

// The report as the report window shows it: the text is cut at each line
// feed and every piece starts a fresh line. That is the text itself, with a
// line feed in front unless it starts with one, and without its last line
// feed; so it is written straight into the output buffer.
void text_packet(DECODER& d, const DORVPKT& r) {
    if (d.olen + DORV_RPT_BUFSIZE + 1 > d.obuf.size()) flush_out(d);
    char* p = d.obuf.data() + d.olen;
    p[0] = '\0';
    last_rptcode = d.last_rptcode;
    rpt_packet(r, p, p + DORV_RPT_BUFSIZE);
    d.last_rptcode = last_rptcode;
    d.nprintchar = 0;
    // An empty text (a 0x4A of neither length) shows nothing, and a final
    // line feed opens no empty line.
    size_t n = std::strlen(p);
    if (n == 0 || (n == 1 && p[0] == '\n')) return;
    if (p[n - 1] == '\n') --n;
    if (p[0] != '\n') {
        std::memmove(p + 1, p, n);
        p[0] = '\n';
        ++n;
    }
    d.olen += n;
}

void packet_done(DECODER& d) {
    DORVPKT& r = d.rpt;
    const int number = dorv_report_number(r);
    const uint64_t start = packet_start(d);
    end_text_run(d);
    d.stats.abandoned_bytes += start - d.accounted;
    d.stats.packet_bytes += d.offset - start;
    d.accounted = d.offset;

    // Fields are only unpacked when the output needs them.
    std::vector<DORV_FIELD>& fields = field_scratch();
    fields.clear();
    const bool want_fields = d.opt.stats || d.opt.format == DECODE_FORMAT::jsonl ||
                             (d.opt.format == DECODE_FORMAT::csv && number == d.opt.csv_report);
    const DORV_RESULT outcome = want_fields ? dorv_decode_fields(r, fields) : DORV_OK;
    ++d.stats.packets;
    if (want_fields) ++d.stats.count[number][outcome];
    track_time(d, r, number);

    if (!d.opt.stats) {
        switch (d.opt.format) {
        case DECODE_FORMAT::text: text_packet(d, r); break;
        case DECODE_FORMAT::jsonl: jsonl_packet(d, r, start, outcome, fields); break;
        case DECODE_FORMAT::csv:
            if (number == d.opt.csv_report && outcome == DORV_OK) csv_packet(d, start, fields);
            break;
        case DECODE_FORMAT::gpx: gpx_packet(d, r, number); break;
        }
    }
    r.status = RX_IDLE;
    if (d.after_packet) d.after_packet(d);
}

// The byte that dropped a packet is text; before it, the packet's DLE,
// ID and 256 data bytes with their doubled DLEs.
void packet_dropped(DECODER& d) {
    ++d.stats.dropped;
    const uint64_t wire = 2 + DORV_MAX_DATA + count_dles(d.rpt.buf, DORV_MAX_DATA);
    const uint64_t before = d.offset - 1 - d.accounted;
    d.stats.dropped_bytes += std::min(wire, before);
    d.stats.abandoned_bytes += before - std::min(wire, before);
    d.accounted = d.offset - 1;
}

void write_stats(DECODER& d) {
    const DECODE_STATS& s = d.stats;
    char line[160];
    auto out = [&](int n) { put(d, line, static_cast<size_t>(n)); };
    out(std::snprintf(line, sizeof line, "%-10s %12s %12s %12s\n", "report",
                      dorv_result_name(DORV_OK), dorv_result_name(DORV_BAD_LENGTH),
                      dorv_result_name(DORV_NO_DECODER)));
    for (int n = 0; n < DORV_NUM_RPTS; ++n) {
        const uint64_t* c = s.count[n];
        if (!c[DORV_OK] && !c[DORV_BAD_LENGTH] && !c[DORV_NO_DECODER]) continue;
        char name[16];
        if (n >= 256)
            std::snprintf(name, sizeof name, "0x8F-%02X", n - 256);
        else
            std::snprintf(name, sizeof name, "0x%02X", n);
        out(std::snprintf(line, sizeof line, "%-10s %12llu %12llu %12llu\n", name,
                          (unsigned long long)c[DORV_OK], (unsigned long long)c[DORV_BAD_LENGTH],
                          (unsigned long long)c[DORV_NO_DECODER]));
    }
    out(std::snprintf(line, sizeof line, "packets                %llu\n",
                      (unsigned long long)s.packets));
    out(std::snprintf(line, sizeof line, "packet bytes           %llu\n",
                      (unsigned long long)s.packet_bytes));
    out(std::snprintf(line, sizeof line, "text bytes             %llu\n",
                      (unsigned long long)s.text_bytes));
    out(std::snprintf(line, sizeof line, "dropped (over 256)     %llu\n",
                      (unsigned long long)s.dropped));
    out(std::snprintf(line, sizeof line, "dropped bytes          %llu\n",
                      (unsigned long long)s.dropped_bytes));
    out(std::snprintf(line, sizeof line,
                      "abandoned bytes        %llu (cut off by DLE + ID, lone DLEs)\n",
                      (unsigned long long)s.abandoned_bytes));
    out(std::snprintf(line, sizeof line, "unfinished bytes       %llu (a packet open at the end)\n",
                      (unsigned long long)(d.offset - d.accounted)));
    out(std::snprintf(line, sizeof line, "input bytes            %llu\n",
                      (unsigned long long)d.offset));
    if (s.have_time) {
        const GPS_WEEK_TOW w0 = gps_week_tow(s.first_time), w1 = gps_week_tow(s.last_time);
        out(std::snprintf(line, sizeof line,
                          "time span              %.0f s (week %d %.3f s to week %d %.3f s)\n",
                          s.last_time - s.first_time, w0.week, w0.tow, w1.week, w1.tow));
    } else if (s.have_tow) {
        out(std::snprintf(
            line, sizeof line,
            "time span              %.0f s of the week (%.3f to %.3f s; no week number seen)\n",
            s.last_tow - s.first_tow, s.first_tow, s.last_tow));
    } else {
        out(std::snprintf(line, sizeof line,
                          "time span              unknown (no time in any report)\n"));
    }
    out(std::snprintf(
        line, sizeof line,
        "ignored times          %lld (not within a minute of the times around them)\n",
        (long long)s.times_ignored));
    if (d.wall_seconds > 0) {
        const double mb = static_cast<double>(d.offset) / 1e6;
        out(std::snprintf(line, sizeof line,
                          "throughput             %.1f MB/s (%.3f s; %u jobs, speed-up %.2f)\n",
                          mb / d.wall_seconds, d.wall_seconds, d.jobs,
                          d.work_seconds / d.wall_seconds));
    }
}

} // namespace

int parse_report_id(const std::string& in) {
    std::string s;
    for (char c : in)
        if (c != '-') s += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (s.rfind("0X", 0) == 0) s = s.substr(2);
    if (s.empty() || s.size() > 4 || s.size() == 3) return -1;
    for (char c : s)
        if (!std::isxdigit(static_cast<unsigned char>(c))) return -1;
    const int v = static_cast<int>(std::strtol(s.c_str(), nullptr, 16));
    if (s.size() <= 2) return v;
    if ((v >> 8) != DORV_SUPER_RPT) return -1; // only 0x8F has subcodes
    return 256 + (v & 0xFF);
}

void decoder_init(DECODER& d, const DECODE_OPTIONS& opt, FILE* out, bool stream_start) {
    d = DECODER{};
    d.obuf.resize(1 << 16);
    d.opt = opt;
    d.out = out;
    if (stream_start && opt.format == DECODE_FORMAT::gpx && !opt.stats)
        put(d, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<gpx version=\"1.1\" creator=\"dorvdecode\" "
               "xmlns=\"http://www.topografix.com/GPX/1/1\">\n");
}

void decoder_feed(DECODER& d, const uint8_t* data, size_t n) {
    size_t i = 0;
    while (i < n) {
        const DORV_FEED f = dorv_input_block(d.rpt, data + i, n - i);
        d.offset += f.used;
        if (f.dropped) packet_dropped(d);
        if (d.rpt.status == RX_COMPLETE) packet_done(d);
        if (f.text) {
            d.stats.abandoned_bytes += d.offset - f.text - d.accounted;
            d.accounted = d.offset;
            text_bytes(d, data + i + f.used - f.text, f.text, d.offset - f.text);
        }
        i += f.used;
    }
}

int decoder_finish(DECODER& d) {
    if (d.opt.stats) {
        write_stats(d);
    } else {
        end_text_run(d);
        if (d.opt.format == DECODE_FORMAT::text && d.offset > 0) put(d, '\n');
        if (d.opt.format == DECODE_FORMAT::gpx) {
            gpx_flush_point(d);
            if (d.gpx_open) put(d, "</trkseg></trk>\n");
            put(d, "</gpx>\n");
        }
    }
    flush_out(d);
    if (std::fflush(d.out) != 0) d.write_failed = true;
    return d.write_failed ? -1 : 0;
}

void decoder_flush(DECODER& d) {
    flush_out(d);
}

DECODER_SYNC decoder_sync(const DECODER& d) {
    return {d.offset,   d.out_flushed + d.olen, d.nprintchar, d.last_rptcode, d.week,
            d.tow,      d.utc_offset,           d.time_check, d.csv_header,   d.csv_columns,
            d.gpx_open, d.have_point,           d.point};
}

bool decoder_agrees(const DECODER& d, const DECODER_SYNC& ahead, int64_t shift) {
    if (d.rpt.status != RX_IDLE || d.offset != ahead.offset + static_cast<uint64_t>(shift) ||
        d.accounted != d.offset || d.run_start != d.run_end)
        return false;
    const auto same_time = [&] {
        const TIME_CHECK &a = d.time_check, &b = ahead.time_check;
        return d.week == ahead.week && d.tow == ahead.tow && a.accepted == b.accepted &&
               a.last == b.last && a.have_candidate == b.have_candidate &&
               (!a.have_candidate || a.candidate == b.candidate);
    };
    if (d.opt.stats) return same_time();
    switch (d.opt.format) {
    case DECODE_FORMAT::text:
        return d.nprintchar == ahead.nprintchar && d.last_rptcode == ahead.last_rptcode;
    case DECODE_FORMAT::jsonl: return true;
    case DECODE_FORMAT::csv:
        if (d.csv_header != ahead.csv_header || d.csv_columns.size() != ahead.csv_columns.size())
            return false;
        for (size_t i = 0; i < d.csv_columns.size(); ++i)
            if (std::strcmp(d.csv_columns[i], ahead.csv_columns[i]) != 0) return false;
        return true;
    case DECODE_FORMAT::gpx: {
        const GPX_POINT &a = d.point, &b = ahead.point;
        const bool same_point =
            !d.have_point ||
            (a.lat == b.lat && a.lon == b.lon && a.alt == b.alt && a.time_of_fix == b.time_of_fix &&
             a.week == b.week && a.rank == b.rank);
        return d.week == ahead.week && d.tow == ahead.tow && d.utc_offset == ahead.utc_offset &&
               d.gpx_open == ahead.gpx_open && d.have_point == ahead.have_point && same_point;
    }
    }
    return false;
}

void decoder_shift(DECODER& d, int64_t shift) {
    const uint64_t s = static_cast<uint64_t>(shift);
    d.offset += s;
    d.accounted += s;
    d.run_start += s;
    d.run_end += s;
}

void stats_add(DECODE_STATS& into, const DECODE_STATS& part) {
    for (int n = 0; n < DORV_NUM_RPTS; ++n)
        for (int r = 0; r < DORV_RESULT_COUNT; ++r)
            into.count[n][r] += part.count[n][r];
    into.packets += part.packets;
    into.packet_bytes += part.packet_bytes;
    into.text_bytes += part.text_bytes;
    into.dropped += part.dropped;
    into.dropped_bytes += part.dropped_bytes;
    into.abandoned_bytes += part.abandoned_bytes;
    into.times_ignored += part.times_ignored;
    if (part.have_time) {
        take_time(into, part.first_time);
        take_time(into, part.last_time);
    }
    if (part.have_tow) {
        if (!into.have_tow) {
            into.first_tow = part.first_tow;
            into.last_tow = part.last_tow;
            into.have_tow = true;
        } else {
            into.first_tow = std::min(into.first_tow, part.first_tow);
            into.last_tow = std::max(into.last_tow, part.last_tow);
        }
    }
}
