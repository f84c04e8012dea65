/*
 * Turns the comma-separated option text into a SIM_OPTIONS and works out the start time.
 * sim_parse_options splits the text and checks a value before it stores it; numbers go through
 * to_double and fault lists through parse_faults. It stops at the first item that fails, and the
 * items before that one stay applied. sim_start_time reads the finished options afterwards and
 * turns to the host clock only when no start option was given.
 */
#include "sim_options.h"

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdlib>

#include "sim_model.h"

namespace {

// Accepts text only when strtod consumes all of it: "12x" stops at the x, "1e999" sets errno, and
// "nan" converts but fails isfinite. v may be overwritten on failure too, so the callers pass a
// scratch variable and copy it after their range check.
bool to_double(const std::string& s, double& v) {
    // On empty text strtod leaves end at the terminating zero, so without this test "" would pass
    // as 0.
    if (s.empty()) return false;
    char* end = nullptr;
    errno = 0;
    v = std::strtod(s.c_str(), &end);
    return errno == 0 && *end == 0 && std::isfinite(v);
}

bool parse_faults(const std::string& v, unsigned& faults, std::string& bad) {
    static const struct {
        const char* name;
        unsigned bit;
    } names[] = {{"noise", SIM_FAULT_NOISE},     {"text", SIM_FAULT_TEXT},
                 {"corrupt", SIM_FAULT_CORRUPT}, {"drop", SIM_FAULT_DROP},
                 {"length", SIM_FAULT_LENGTH},   {"long", SIM_FAULT_LONG},
                 {"all", SIM_FAULT_ALL},         {"none", 0}};
    // The list replaces the faults set by an earlier item. "noise+drop" gives 1 | 8 = 9, and
    // "none" adds no bit, so "none+drop" is just drop.
    faults = 0;
    size_t pos = 0;
    // With <= a trailing '+' or an empty list still yields one empty name, which matches nothing
    // and is refused. After the last name pos is size + 1, which ends the loop.
    while (pos <= v.size()) {
        size_t end = v.find('+', pos);
        if (end == std::string::npos) end = v.size();
        const std::string name = v.substr(pos, end - pos);
        bool found = false;
        for (const auto& n : names)
            if (name == n.name) {
                faults |= n.bit;
                found = true;
            }
        if (!found) {
            bad = name;
            return false;
        }
        pos = end + 1;
    }
    return true;
}

} // namespace

bool sim_parse_options(const std::string& text, SIM_OPTIONS& opt, std::string& error) {
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find(',', pos);
        if (end == std::string::npos) end = text.size();
        const std::string item = text.substr(pos, end - pos);
        // Advances before any check, so the continue for an empty item cannot loop forever.
        // Doubled and trailing commas are therefore ignored.
        pos = end + 1;
        if (item.empty()) continue;
        const size_t eq = item.find('=');
        // Without '=' eq is npos, so the whole item becomes the key and the value is empty. Only
        // the first '=' splits, so a file name may contain another one, but never a comma.
        const std::string key = item.substr(0, eq);
        const std::string val = eq == std::string::npos ? "" : item.substr(eq + 1);
        auto fail = [&](const std::string& why) {
            error = "simulator option \"" + item + "\": " + why;
            return false;
        };
        double d = 0;
        if (key == "seed") {
            char* e = nullptr;
            errno = 0;
            // Base 0 takes hexadecimal and octal as well: "0x10" is 16 and "010" is 8. strtoull
            // would also accept blanks and a sign and wrap "-1" to 2^64 - 1, hence the test below
            // that the first character is a digit.
            const unsigned long long s = std::strtoull(val.c_str(), &e, 0);
            if (val.empty() || *e != 0 || errno != 0 ||
                !std::isdigit(static_cast<unsigned char>(val[0])))
                return fail("not a whole number from 0 to 2^64 - 1");
            opt.seed = s;
        } else if (key == "start") {
            if (!sim_parse_time(val, opt.start))
                return fail("not a time (YYYY-MM-DDTHH:MM:SS, WEEK:TOW or GPS seconds) "
                            "from GPS week 0 to " +
                            std::to_string(SIM_MAX_WEEK));
            opt.start_set = true;
        } else if (key == "faults") {
            std::string bad;
            if (!parse_faults(val, opt.faults, bad))
                return fail("unknown fault (noise, text, corrupt, drop, length, long, all, none)");
        } else if (key == "rate") {
            if (!to_double(val, d) || d < 0 || d > 1) return fail("not a number from 0 to 1");
            opt.fault_rate = d;
        } else if (key == "firmware") {
            if (val == "old")
                opt.old_firmware = true;
            else if (val == "new")
                opt.old_firmware = false;
            else
                return fail("not \"old\" or \"new\"");
        } else if (key == "all") {
            // A bare "all" has an empty value and counts as "all=1".
            if (val == "1" || val.empty())
                opt.all_reports = true;
            else if (val == "0")
                opt.all_reports = false;
            else
                return fail("not 0 or 1");
        } else if (key == "almanac") {
            if (val.empty()) return fail("no file name");
            opt.almanac_file = val;
        } else if (key == "lat") {
            if (!to_double(val, d) || d < -89.9 || d > 89.9)
                return fail("not a latitude from -89.9 to 89.9");
            opt.lat_deg = d;
        } else if (key == "lon") {
            if (!to_double(val, d) || d < -180 || d > 180)
                return fail("not a longitude from -180 to 180");
            opt.lon_deg = d;
        } else if (key == "alt") {
            if (!to_double(val, d) || d < -500 || d > 20000)
                return fail("not a height from -500 to 20000 m");
            opt.alt_m = d;
        } else if (key == "speed") {
            if (!to_double(val, d) || d < 0 || d > 300)
                return fail("not a speed from 0 to 300 m/s");
            opt.speed = d;
        } else if (key == "heading") {
            if (!to_double(val, d) || d < -360 || d > 360)
                return fail("not a heading from -360 to 360 degrees");
            opt.heading_deg = d;
        } else if (key == "parity") {
            if (val == "none" || val == "odd" || val == "even")
                opt.parity = val == "none" ? 0 : val == "odd" ? 1 : 2;
            else
                return fail("not none, odd or even");
        } else {
            return fail("unknown option");
        }
    }
    return true;
}

// Without a start option two runs begin at different seconds, so the same seed gives them
// different noise. Give both seed and start to repeat a run.
double sim_start_time(const SIM_OPTIONS& opt) {
    if (opt.start_set) return opt.start;
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    return std::floor(unix_to_gps(
        static_cast<double>(std::chrono::duration_cast<std::chrono::seconds>(now).count()),
        SIM_UTC_OFFSET));
}

// The defaults and ranges in this text are written by hand. Change them together with SIM_OPTIONS
// and the checks in sim_parse_options.
const char* sim_options_help() {
    return "  seed=N          seed of the noise and the faults (default 1)\n"
           "  start=TIME      GPS time at start: YYYY-MM-DDTHH:MM:SS (UTC), WEEK:TOW or\n"
           "                  GPS seconds, weeks 0 to 32767 (default: the host clock)\n"
           "  faults=LIST     faults joined by '+': noise, text, corrupt, drop, length,\n"
           "                  long; or all, none (default none)\n"
           "  rate=P          chance per report of each fault, 0 to 1 (default 0.05)\n"
           "  firmware=old    an older receiver: binary only, version 5 (default new)\n"
           "  all=1           also send one of every other report in turn, each second\n"
           "  almanac=FILE    a YUMA almanac instead of the built-in constellation\n"
           "  lat=D,lon=D,alt=M   the site (default 48.8566, 2.3522, 60 m): latitude\n"
           "                  -89.9 to 89.9, longitude -180 to 180, height -500 to 20000 m\n"
           "  speed=V,heading=D   move along a straight track: 0 to 300 m/s, heading\n"
           "                  -360 to 360 degrees from north\n"
           "  parity=P        port 0's parity, none, odd or even (default none)\n";
}
