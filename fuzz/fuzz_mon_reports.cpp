// The monitor's report handlers must take any run of reports: no crash, no
// undefined behaviour on values no receiver sends (NaN, 1e38, lengths from 0
// to past the largest packet), the counts consistent, the rows' countdowns in
// range, and the tracking model's scatter made from whatever came in.
//
// Input: records of [selector, length rule, data...]: the selector picks a
// report the monitor shows (or, past the list, its value is the ID), the
// length rule picks the report's own length, one off it, or the next byte as
// the length; the data bytes follow.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "mon_reports.h"
#include "track_model.h"

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

// The texts the handlers write are read back, as a widget would.
struct READING_DISPLAY : MON_DISPLAY {
    size_t chars = 0;
    void set_text(const char* c, std::string_view t) override { take(c, t); }
    void set_caption(const char* c, std::string_view t) override { take(c, t); }
    void set_hint(const char* c, std::string_view t) override { take(c, t); }
    void set_visible(const char* c, bool) override { take(c, {}); }
    void set_colour(const char* c, MON_COLOUR k) override {
        take(c, {});
        check(k >= MON_GREY && k <= MON_INACTIVE_CAPTION_TEXT);
    }
    void take(const char* c, std::string_view t) {
        check(c != nullptr && c[0] != '\0');
        for (char ch : t)
            chars += static_cast<unsigned char>(ch);
    }
};

struct KIND {
    uint8_t id, sub; // sub: the first data byte of a 0x8F report
    uint16_t len;
};
constexpr KIND KINDS[] = {
    {0x41, 0, 10},    {0x42, 0, 16}, {0x43, 0, 20}, {0x45, 0, 10}, {0x46, 0, 2},  {0x4A, 0, 20},
    {0x4A, 0, 9},     {0x4B, 0, 3},  {0x4E, 0, 1},  {0x55, 0, 4},  {0x56, 0, 20}, {0x5C, 0, 24},
    {0x6D, 0, 21},    {0x70, 0, 4},  {0x82, 0, 1},  {0x83, 0, 36}, {0x84, 0, 36}, {0x8F, 0x15, 43},
    {0x8F, 0x20, 56}, {0xBB, 0, 40}, {0xBC, 0, 10},
};
constexpr size_t NKINDS = sizeof KINDS / sizeof KINDS[0];

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static READING_DISPLAY d;
    static std::unique_ptr<TRACK_MODEL> track = std::make_unique<TRACK_MODEL>();
    track_clear(*track);
    MON_REPORTS m;
    m.display = &d;
    m.track = track.get();
    uint8_t buf[600];
    size_t i = 0, n = 0;
    while (i + 2 <= size) {
        const uint8_t sel = data[i], rule = data[i + 1];
        i += 2;
        uint8_t id = sel;
        size_t len = 0;
        if (sel < NKINDS) {
            id = KINDS[sel].id;
            len = KINDS[sel].len;
        }
        switch (rule % 4) {
        case 0: break;
        case 1: len = len + 1; break;
        case 2: len = len > 0 ? len - 1 : 0; break;
        case 3: len = i < size ? data[i++] * 2u : 0; break;
        }
        len = std::min(len, sizeof buf);
        const size_t have = std::min(len, size - i);
        for (size_t k = 0; k < len; ++k)
            buf[k] = k < have ? data[i + k] : 0;
        i += have;
        if (sel < NKINDS && id == 0x8F && len > 0) buf[0] = KINDS[sel].sub;
        show_report(m, id, buf, static_cast<uint32_t>(len));
        if (++n % 4 == 0) age_satellite_rows(m);
        if (rule & 0x80) reset_delta_reference(m);
    }
    check(m.refused <= m.received && m.received == n);
    for (const MON_ROW& r : m.rows)
        check(r.countdown >= 0 && r.countdown <= MON_ROW_COUNTDOWN);
    const TRACK_SCATTER_VIEW& v = track_scatter(*track);
    check(v.count >= 0 && v.count <= TRACK_SCATTER);
    return 0;
}
