/*
 * Turns receiver reports into the texts of the configuration dialogs, and edited texts back into
 * command packets. Static tables of groups and fields describe the dialogs; the same field names
 * key the tables, the value map and the error map, so a rename must reach them together. Builders
 * that change reported settings start from the reported bytes, so parts without a control survive.
 * Texts pass through choice(), number() or parse_angle(), and a failed check leaves an entry in
 * errors and no packets. The state kept between calls is the tables and the strings they point to,
 * built on first use and then left in place.
 */
#include "dlg_core.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <map>
#include <sstream>

#include "dorv_options.h"
#include "gps_time.h"
#include "t_format.h"
#include "wgs84.h"

namespace {

constexpr double PI = 3.14159265358979323846;
constexpr double D2R = PI / 180.0;

// A name missing from the map reads as empty text: choice() and number() then refuse it, and a
// check box counts as not ticked.
std::string get(const DLG_VALUES& v, const std::string& name) {
    const auto it = v.find(name);
    return it == v.end() ? std::string() : it->second;
}

// The name and label pointers are stored, not the text, so both strings must live as long as the
// table. Without a report argument the field does not wait for the receiver.
DLG_FIELD field(const char* name, const char* label, DLG_KIND kind, int report = DLG_ALWAYS) {
    DLG_FIELD f;
    f.name = name;
    f.label = label;
    f.kind = kind;
    f.report = report;
    return f;
}

// The code typed into a choice, if it is one of its items.
bool choice(const std::vector<DLG_GROUP>& groups, const DLG_VALUES& v, const char* name,
            uint8_t& out, DLG_RESULT& r) {
    const DLG_FIELD* f = dlg_field(groups, name);
    const std::string text = get(v, name);
    char* end = nullptr;
    const long code = std::strtol(text.c_str(), &end, 10);
    // The empty test matters because strtol gives 0 for empty text and stops at its terminator,
    // which would pass as code 0 in lists that have one. "3x" fails on the character left over.
    if (f && !text.empty() && *end == '\0')
        for (const DLG_ITEM& it : f->items)
            if (it.code == code) {
                out = static_cast<uint8_t>(code);
                return true;
            }
    // On failure out keeps what the caller had in it, which in the builders is the reported value
    // or a default.
    r.errors[name] = "Choose one of the list";
    return false;
}

// The name must exist in groups, since f is used without a test. On failure out is unchanged and
// the field's error holds the allowed range.
bool number(const std::vector<DLG_GROUP>& groups, const DLG_VALUES& v, const char* name,
            double& out, DLG_RESULT& r) {
    const DLG_FIELD* f = dlg_field(groups, name);
    std::string error;
    const auto n = dlg_number(*f, get(v, name), error);
    if (!n) {
        r.errors[name] = error;
        return false;
    }
    out = *n;
    return true;
}

std::string code_text(int code) {
    return std::to_string(code);
}

// ---- I/O options -------------------------------------------------------------------

// One check box per option bit that has a meaning.
struct IO_BIT {
    int byte; // 0 position, 1 velocity, 2 timing, 3 auxiliary
    int bit;
    const char* name;
};
// This table drives the check boxes, the values shown and the bytes sent. A bit that is not listed
// gets no control, and io_options_build sends it back as reported.
const IO_BIT IO_BITS[] = {
    {0, 0, "CheckBox_PosECEF"},     {0, 1, "CheckBox_PosLLA"},   {0, 2, "CheckBox_PosMSL"},
    {0, 4, "CheckBox_PosDouble"},   {0, 5, "CheckBox_PosSuper"}, {1, 0, "CheckBox_VelECEF"},
    {1, 1, "CheckBox_VelENU"},      {2, 0, "CheckBox_TimeUTC"},  {3, 0, "CheckBox_AuxRaw"},
    {3, 1, "CheckBox_AuxFiltered"}, {3, 3, "CheckBox_AuxDBHz"},
};

// The bit indexes the text table directly, so an entry added to IO_BITS needs a text at that
// position. A byte number other than 0 to 2 falls to the auxiliary table.
const char* io_bit_text(int byte, int bit) {
    switch (byte) {
    case 0: return DORV_IO_POS_BITS[bit];
    case 1: return DORV_IO_VEL_BITS[bit];
    case 2: return DORV_IO_TIME_BITS[bit];
    default: return DORV_IO_AUX_BITS[bit];
    }
}

// A table's text with a capital first letter, kept for the program's life
// (the tables are few and fixed).
const char* capitalised(const char* text) {
    // The key is the address of the text, not its content. Map nodes stay put as others are added,
    // so a c_str() handed out earlier remains valid.
    static std::map<const char*, std::string> done;
    auto [it, added] = done.try_emplace(text, text);
    if (added && !it->second.empty())
        it->second[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    return it->second.c_str();
}

// The named codes of a table, as choices.
template <size_t N> std::vector<DLG_ITEM> choices(const char* const (&txt)[N]) {
    // The position in the table is the code, and an empty text marks a code that is not offered:
    // {"a", "", "b"} gives code 0 as "A" and code 2 as "B".
    std::vector<DLG_ITEM> v;
    for (size_t code = 0; code < N; ++code)
        if (txt[code][0] != '\0') v.push_back({static_cast<int>(code), capitalised(txt[code])});
    return v;
}

std::vector<DLG_GROUP> make_io_groups() {
    static const char* const names[] = {"GroupBox_Position", "GroupBox_Velocity", "GroupBox_Timing",
                                        "GroupBox_Auxiliary"};
    static const char* const captions[] = {"Position", "Velocity", "Timing", "Auxiliary"};
    std::vector<DLG_GROUP> g;
    for (int i = 0; i < 4; ++i) {
        DLG_GROUP grp{names[i], captions[i], {}};
        // A group takes the bits of its own byte in table order. The 0x55 ties the boxes to
        // have_io in dlg_have().
        for (const IO_BIT& b : IO_BITS)
            if (b.byte == i)
                grp.fields.push_back(field(b.name, io_bit_text(b.byte, b.bit), DLG_CHECK, 0x55));
        g.push_back(grp);
    }
    // A receiver may report -1, which lies outside this range; io_options_build therefore checks
    // the text only when it differs from the report.
    DLG_FIELD datum = field("Edit_Datum", "Standard datum index", DLG_NUMBER, DLG_DATUM);
    datum.lo = 0;
    datum.hi = 255;
    datum.whole = true;
    datum.unit = "(0 = WGS-84)";
    g.push_back({"GroupBox_Datum", "Datum", {datum}});
    return g;
}

// ---- Receiver configuration --------------------------------------------------------

std::vector<DLG_GROUP> make_rcvr_groups() {
    const int R = 0xBB;
    DLG_FIELD op = field("ComboBox_OpMode", "Operating mode", DLG_CHOICE, R);
    op.items = choices(DORV_OP_MODES);
    DLG_FIELD dgps = field("ComboBox_DGPSMode", "DGPS mode", DLG_CHOICE, R);
    // Mode 3 is reported, not set: what a receiver in automatic mode says
    // when corrections are in use.
    dgps.items = choices(DORV_DGPS_MODES);
    // choice() accepts listed codes alone, so a reported 3 needs an item here to go back unchanged
    // when the user edits some other field.
    dgps.items.push_back({3, "Auto, corrections in use"});
    DLG_FIELD dyn = field("ComboBox_Dynamics", "Dynamics", DLG_CHOICE, R);
    dyn.items = choices(DORV_DYNAMICS);
    // Fills in a number field tied to the 0xBB report. The DGPS age is the one marked whole, with
    // a limit of 255, because it ends up in a uint8_t.
    auto num = [&](const char* name, const char* label, double lo, double hi, const char* unit,
                   bool whole = false) {
        DLG_FIELD f = field(name, label, DLG_NUMBER, R);
        f.lo = lo;
        f.hi = hi;
        f.unit = unit;
        f.whole = whole;
        return f;
    };
    return {{"GroupBox_Mode", "Mode", {op, dgps, dyn}},
            {"GroupBox_Masks",
             "Masks",
             {num("Edit_ElevMask", "Elevation mask", 0, 89.9, "degrees"),
              num("Edit_SignalMask", "Signal level mask", 0, 100, "AMU or dB-Hz"),
              num("Edit_PDOPMask", "PDOP mask", 1, 99, ""),
              num("Edit_PDOPSwitch", "PDOP switch 2-D/3-D", 0, 99, ""),
              num("Edit_DGPSAge", "DGPS correction age limit", 0, 255, "seconds", true)}}};
}

// ---- Filters ---------------------------------------------------------------------------

std::vector<DLG_GROUP> make_filter_groups() {
    // The boxes stand for filters[0], filters[1] and filters[2] in this order; filters_values and
    // filters_build repeat the names.
    return {{"GroupBox_Filters",
             "Filters",
             {field("CheckBox_DynFilter", "Position/velocity filter", DLG_CHECK, 0x70),
              field("CheckBox_StaticFilter", "Static filter", DLG_CHECK, 0x70),
              field("CheckBox_AltFilter", "Altitude filter", DLG_CHECK, 0x70)}}};
}

// ---- Serial ports ----------------------------------------------------------------------

const char* const PORT_SUFFIX[] = {"A", "B"};

// Port must be 0 or 1. "ComboBox_Parity" with port 1 gives "ComboBox_ParityB".
std::string port_field(const char* stem, int port) {
    return std::string(stem) + PORT_SUFFIX[port];
}

// The field names must outlive the tables that point at them.
std::deque<std::string>& port_names() {
    // A deque leaves its elements in place on push_back. A vector would move them as it grows, and
    // c_str() pointers already stored in fields could dangle.
    static std::deque<std::string> names;
    return names;
}

std::vector<DLG_GROUP> make_serial_groups() {
    // The baud code is the index into PORT_BAUD_CODES. Code 0 is left out, so choice() refuses it.
    std::vector<DLG_ITEM> baud;
    for (int c = 1; c <= 9; ++c)
        baud.push_back({c, PORT_BAUD_CODES[c].text});
    // The item codes are the bytes of the 0xBC command, not the numbers shown: 8 data bits travel
    // as 3, which serial_build tests for.
    const std::vector<DLG_ITEM> bits = {{2, "7"}, {3, "8"}};
    const std::vector<DLG_ITEM> parity = {{0, "None"}, {1, "Odd"}, {2, "Even"}};
    const std::vector<DLG_ITEM> stop = {{0, "1"}, {1, "2"}};
    const std::vector<DLG_ITEM> proto = {{0, "None"}, {2, "DORV"}};
    // The rows point at the local lists above; the items are copied into the field below, so
    // nothing refers to them after the return.
    struct ROW {
        const char* stem;
        const char* label;
        const std::vector<DLG_ITEM>* items;
    };
    const ROW rows[] = {{"ComboBox_InBaud", "Input baud rate", &baud},
                        {"ComboBox_OutBaud", "Output baud rate", &baud},
                        {"ComboBox_DataBits", "Data bits", &bits},
                        {"ComboBox_Parity", "Parity", &parity},
                        {"ComboBox_StopBits", "Stop bits", &stop},
                        {"ComboBox_ProtoIn", "Protocol in", &proto},
                        {"ComboBox_ProtoOut", "Protocol out", &proto}};
    auto& names = port_names();
    std::vector<DLG_GROUP> g;
    static const char* const group_names[] = {"GroupBox_PortA", "GroupBox_PortB"};
    static const char* const captions[] = {"Receiver port A (this PC)", "Receiver port B"};
    for (int port = 0; port < 2; ++port) {
        DLG_GROUP grp{group_names[port], captions[port], {}};
        for (const ROW& row : rows) {
            // The name goes into the lasting store first, and the field then takes its pointer
            // from there. A pointer into the temporary string would be dead after this statement.
            names.push_back(port_field(row.stem, port));
            DLG_FIELD f =
                field(names.back().c_str(), row.label, DLG_CHOICE, port ? DLG_PORT_B : DLG_PORT_A);
            f.items = *row.items;
            grp.fields.push_back(f);
        }
        g.push_back(grp);
    }
    return g;
}

// The 0xBC fields: port, in baud, out baud, data bits, parity, stop bits,
// flow control, protocols in, protocols out, reserved.
enum { BC_PORT, BC_IN, BC_OUT, BC_BITS, BC_PARITY, BC_STOP, BC_FLOW, BC_PIN, BC_POUT, BC_RES };
// Indexed by the BC_ constants, so both must keep the same order. A null entry has no control: the
// loops skip it, and the port number, flow control and reserved bytes are not edited.
const char* const PORT_STEMS[] = {nullptr,
                                  "ComboBox_InBaud",
                                  "ComboBox_OutBaud",
                                  "ComboBox_DataBits",
                                  "ComboBox_Parity",
                                  "ComboBox_StopBits",
                                  nullptr,
                                  "ComboBox_ProtoIn",
                                  "ComboBox_ProtoOut",
                                  nullptr};

// ---- Initial position ------------------------------------------------------------------

std::vector<DLG_GROUP> make_pos_groups() {
    // No field here names a report, so the dialog can be filled in before the receiver has said
    // anything.
    DLG_FIELD format = field("ComboBox_Format", "Coordinates", DLG_CHOICE);
    format.items = {{0, "Latitude, longitude, altitude"}, {1, "ECEF X, Y, Z"}};
    DLG_FIELD acc = field("ComboBox_Accuracy", "Accuracy", DLG_CHOICE);
    acc.items = {{0, "Approximate"}, {1, "Accurate to 50 km"}};
    // Latitude and longitude are text fields because parse_angle accepts letters and minutes,
    // which dlg_number would refuse.
    DLG_FIELD lat = field("Edit_Lat", "Latitude", DLG_TEXT);
    lat.unit = "degrees, or degrees and minutes; N/S or sign";
    DLG_FIELD lon = field("Edit_Lon", "Longitude", DLG_TEXT);
    lon.unit = "degrees, or degrees and minutes; E/W or sign";
    auto metres = [](const char* name, const char* label, double lo, double hi) {
        DLG_FIELD f = field(name, label, DLG_NUMBER);
        f.lo = lo;
        f.hi = hi;
        f.unit = "m";
        return f;
    };
    // The limits on X, Y and Z are a coarse check per axis; initial_pos_build then tests the
    // distance from the centre.
    return {{"GroupBox_Kind", "Position", {format, acc}},
            {"GroupBox_LLA",
             "LLA",
             {lat, lon, metres("Edit_Alt", "Altitude (above ellipsoid)", -1000, 50000)}},
            {"GroupBox_ECEF",
             "ECEF",
             {metres("Edit_X", "X", -7e6, 7e6), metres("Edit_Y", "Y", -7e6, 7e6),
              metres("Edit_Z", "Z", -7e6, 7e6)}}};
}

} // namespace

// ---- Shared ----------------------------------------------------------------------------

const DLG_FIELD* dlg_field(const std::vector<DLG_GROUP>& groups, const std::string& name) {
    // Compares the text of the names, and the first match wins. The pointer returned leads into
    // groups and is valid as long as that table is.
    for (const DLG_GROUP& g : groups)
        for (const DLG_FIELD& f : g.fields)
            if (name == f.name) return &f;
    return nullptr;
}

// An unlisted report code gives false, so a new kind of report needs a case here before its fields
// can be enabled.
bool dlg_have(const MON_SETTINGS& s, int report) {
    switch (report) {
    case DLG_ALWAYS: return true;
    case 0x55: return s.have_io;
    case 0x70: return s.have_filters;
    case 0xBB: return s.have_rcvr;
    case DLG_DATUM: return s.have_datum;
    case DLG_PORT_A: return s.have_port[0];
    case DLG_PORT_B: return s.have_port[1];
    default: return false;
    }
}

std::optional<double> dlg_number(const DLG_FIELD& f, const std::string& text, std::string& error) {
    char range[96];
    // The message is prepared before parsing, so the failures below share one text that names the
    // range.
    if (f.whole)
        std::snprintf(range, sizeof range, "Enter a whole number from %g to %g", f.lo, f.hi);
    else
        std::snprintf(range, sizeof range, "Enter a number from %g to %g", f.lo, f.hi);
    const char* p = text.c_str();
    // Blanks are skipped by hand so that end == p means that no number was found, even for text
    // made of blanks.
    while (std::isspace(static_cast<unsigned char>(*p)))
        ++p;
    char* end = nullptr;
    const double v = std::strtod(p, &end);
    while (end && std::isspace(static_cast<unsigned char>(*end)))
        ++end;
    // The isfinite test is needed because strtod accepts "nan", which would slip through both
    // range comparisons. With whole set, "5.0" passes and "5.5" does not. Both limits are
    // themselves allowed.
    if (end == p || *end != '\0' || !std::isfinite(v) || v < f.lo || v > f.hi ||
        (f.whole && v != std::floor(v))) {
        error = range;
        return std::nullopt;
    }
    return v;
}

std::string dlg_format(double v) {
    char buf[32];
    // Six significant digits hide the noise of single precision: 0.1f prints as 0.1, and 5.0 as 5.
    std::snprintf(buf, sizeof buf, "%.6g", v);
    return buf;
}

// ---- I/O Options -------------------------------------------------------------------

const std::vector<DLG_GROUP>& io_options_groups() {
    // Built once on the first call and then kept, so references and field pointers taken from the
    // table stay valid for the program's life.
    static const std::vector<DLG_GROUP> g = make_io_groups();
    return g;
}

DLG_VALUES io_options_values(const MON_SETTINGS& s) {
    DLG_VALUES v;
    // Fields whose report has not come are left out of the map. As an example, a position byte of
    // 0x12 has bits 1 and 4 set, so CheckBox_PosLLA and CheckBox_PosDouble get "1".
    if (s.have_io)
        for (const IO_BIT& b : IO_BITS)
            v[b.name] = (s.io[b.byte] >> b.bit) & 1 ? "1" : "0";
    if (s.have_datum) v["Edit_Datum"] = code_text(s.datum_idx);
    return v;
}

DLG_RESULT io_options_build(const DLG_VALUES& v, const MON_SETTINGS& s) {
    DLG_RESULT r;
    const auto& groups = io_options_groups();
    int16_t datum = 0;
    // A datum of the receiver's own (index -1) is kept unless another is typed.
    const bool datum_changed = s.have_datum && get(v, "Edit_Datum") != code_text(s.datum_idx);
    // An untouched -1 never reaches number(), which would refuse it as below 0. The comparison is
    // of text, so "05" against a reported 5 counts as a change.
    if (datum_changed) {
        double d;
        if (number(groups, v, "Edit_Datum", d, r)) datum = static_cast<int16_t>(d);
    }
    if (!r.ok()) return r;
    if (s.have_io) {
        // Starting from the reported bytes keeps the bits that have no check box.
        uint8_t io[4];
        std::copy(s.io, s.io + 4, io);
        for (const IO_BIT& b : IO_BITS) {
            // Bit 4 gives the mask 0x10: with CheckBox_PosDouble cleared, a reported 0x12 goes out
            // as 0x02, and with it ticked it stays 0x12.
            const uint8_t m = static_cast<uint8_t>(1u << b.bit);
            io[b.byte] =
                static_cast<uint8_t>(get(v, b.name) == "1" ? io[b.byte] | m : io[b.byte] & ~m);
        }
        DORVPKT c{};
        cmd_0x35s(c, io[0], io[1], io[2], io[3]);
        r.packets.push_back(c);
        // Mask 0x03 covers the ECEF and LLA bits. The packet is already in the result; the warning
        // leaves the decision to the caller.
        if (!(io[0] & 0x03))
            r.warning = "With neither ECEF nor LLA position output the main window shows no "
                        "position.";
    }
    if (datum_changed) {
        DORVPKT c{};
        cmd_0x8E15s(c, datum);
        r.packets.push_back(c);
    }
    return r;
}

// ---- Receiver Configuration ----------------------------------------------------------

const std::vector<DLG_GROUP>& rcvr_config_groups() {
    static const std::vector<DLG_GROUP> g = make_rcvr_groups();
    return g;
}

DLG_VALUES rcvr_config_values(const MON_SETTINGS& s) {
    DLG_VALUES v;
    if (!s.have_rcvr) return v;
    const DORV_RCVR_CFG& c = s.rcvr;
    v["ComboBox_OpMode"] = code_text(c.operating_mode);
    v["ComboBox_DGPSMode"] = code_text(c.dgps_mode);
    v["ComboBox_Dynamics"] = code_text(c.dyn_code);
    // To a tenth of a degree, as typed: radians in a single do not come back
    // as round degrees.
    v["Edit_ElevMask"] = dlg_format(std::round(c.elev_mask / D2R * 10) / 10);
    v["Edit_SignalMask"] = dlg_format(c.cno_mask);
    v["Edit_PDOPMask"] = dlg_format(c.dop_mask);
    v["Edit_PDOPSwitch"] = dlg_format(c.dop_switch);
    v["Edit_DGPSAge"] = code_text(c.dgps_age_limit);
    return v;
}

DLG_RESULT rcvr_config_build(const DLG_VALUES& v, const MON_SETTINGS& s) {
    DLG_RESULT r;
    const auto& g = rcvr_config_groups();
    // Fields without a control (layout, track mode) go back as reported.
    DORV_RCVR_CFG c = s.rcvr;
    // The checks below all run without an early return, so the user sees every faulty field at
    // once.
    double elev = 0, sig = 0, mask = 0, sw = 0, age = 0;
    choice(g, v, "ComboBox_OpMode", c.operating_mode, r);
    choice(g, v, "ComboBox_DGPSMode", c.dgps_mode, r);
    choice(g, v, "ComboBox_Dynamics", c.dyn_code, r);
    number(g, v, "Edit_ElevMask", elev, r);
    number(g, v, "Edit_SignalMask", sig, r);
    number(g, v, "Edit_PDOPMask", mask, r);
    number(g, v, "Edit_PDOPSwitch", sw, r);
    number(g, v, "Edit_DGPSAge", age, r);
    // Without a report, c holds no settings of the receiver to send back. This must come before
    // the ok() test, and it replaces a list error on the same field.
    if (!s.have_rcvr) r.errors["ComboBox_OpMode"] = DLG_WAITING;
    if (!r.ok()) return r;
    // From here the numbers have passed their ranges, so the age fits its byte. The command takes
    // radians: 15 degrees become about 0.2618.
    c.elev_mask = static_cast<float>(elev * D2R);
    c.cno_mask = static_cast<float>(sig);
    c.dop_mask = static_cast<float>(mask);
    c.dop_switch = static_cast<float>(sw);
    c.dgps_age_limit = static_cast<uint8_t>(age);
    DORVPKT p{};
    cmd_0xBBs(p, c);
    r.packets.push_back(p);
    return r;
}

DORVPKT rcvr_config_query() {
    DORVPKT p{};
    cmd_0xBBq(p, 0);
    return p;
}

// ---- Filters -----------------------------------------------------------------------------

const std::vector<DLG_GROUP>& filters_groups() {
    static const std::vector<DLG_GROUP> g = make_filter_groups();
    return g;
}

DLG_VALUES filters_values(const MON_SETTINGS& s) {
    DLG_VALUES v;
    if (!s.have_filters) return v;
    // A nonzero byte shows as ticked, and filters_build sends a ticked box as 1.
    v["CheckBox_DynFilter"] = s.filters[0] ? "1" : "0";
    v["CheckBox_StaticFilter"] = s.filters[1] ? "1" : "0";
    v["CheckBox_AltFilter"] = s.filters[2] ? "1" : "0";
    return v;
}

DLG_RESULT filters_build(const DLG_VALUES& v, const MON_SETTINGS& s) {
    DLG_RESULT r;
    // The fourth byte can be sent back only if it has been received, so nothing is built before
    // the report.
    if (!s.have_filters) {
        r.errors["CheckBox_DynFilter"] = DLG_WAITING;
        return r;
    }
    auto on = [&](const char* name) { return static_cast<uint8_t>(get(v, name) == "1"); };
    DORVPKT p{};
    // The fourth byte has no meaning of its own here; it goes back as it came.
    cmd_0x70s(p, on("CheckBox_DynFilter"), on("CheckBox_StaticFilter"), on("CheckBox_AltFilter"),
              s.filters[3]);
    r.packets.push_back(p);
    return r;
}

// ---- Serial Port Configuration ---------------------------------------------------------

const std::vector<DLG_GROUP>& serial_groups() {
    // Building this table also adds names to port_names(); the static keeps that to a single time.
    static const std::vector<DLG_GROUP> g = make_serial_groups();
    return g;
}

DLG_VALUES serial_values(const MON_SETTINGS& s) {
    DLG_VALUES v;
    for (int port = 0; port < 2; ++port) {
        if (!s.have_port[port]) continue;
        for (int i = 0; i < 10; ++i)
            if (PORT_STEMS[i]) v[port_field(PORT_STEMS[i], port)] = code_text(s.port[port][i]);
    }
    return v;
}

DLG_RESULT serial_build(const DLG_VALUES& v, const MON_SETTINGS& s) {
    DLG_RESULT r;
    const auto& g = serial_groups();
    // Filled just for ports that have reported. For the others changed stays false, so their bytes
    // are not read later.
    uint8_t f[2][10];
    bool changed[2] = {};
    for (int port = 0; port < 2; ++port) {
        if (!s.have_port[port]) continue;
        std::copy(s.port[port], s.port[port] + 10, f[port]);
        for (int i = 0; i < 10; ++i) {
            if (!PORT_STEMS[i]) continue;
            const std::string name = port_field(PORT_STEMS[i], port);
            // The checks cover unchanged fields too, so a reported port must hold listed codes
            // throughout. choice() comes first because it writes the new byte that is then
            // compared with the reported one.
            if (choice(g, v, name.c_str(), f[port][i], r) && f[port][i] != s.port[port][i])
                changed[port] = true;
        }
    }
    if (!r.ok()) return r;
    // These limits apply to port A, where the PC is connected. Port B may have unequal rates or 7
    // data bits.
    if (changed[0]) {
        const uint8_t* a = f[0];
        // The PC runs one rate both ways, and a binary protocol needs all
        // eight bits of every byte.
        if (a[BC_IN] != a[BC_OUT])
            r.errors["ComboBox_OutBaudA"] = "The PC's port runs one rate: make input and output "
                                            "equal";
        // Code 3 stands for 8 data bits.
        if (a[BC_BITS] != 3)
            r.errors["ComboBox_DataBitsA"] = "DORV needs 8 data bits on the PC's port";
        // The output rate stands for both directions, which the test above requires to be equal.
        // If port_line refuses the settings, its message replaces the one about unequal rates.
        const PortSettings ps{0, a[BC_OUT], a[BC_BITS], a[BC_PARITY], a[BC_STOP]};
        SERIAL_SETTINGS line;
        if (!port_line(ps, line)) r.errors["ComboBox_OutBaudA"] = "The PC's port cannot run this";
        if (!r.ok()) return r;
        // A change of protocol alone leaves the line settings as they were, so pc_port stays empty
        // and the PC's port is not touched.
        const bool line_changed =
            a[BC_OUT] != s.port[0][BC_OUT] || a[BC_BITS] != s.port[0][BC_BITS] ||
            a[BC_PARITY] != s.port[0][BC_PARITY] || a[BC_STOP] != s.port[0][BC_STOP];
        std::string warning;
        if (a[BC_PIN] != DORV_PORT_PROTOCOL_DORV || a[BC_POUT] != DORV_PORT_PROTOCOL_DORV)
            warning = "Without DORV in and out on port A this program loses the receiver.\n";
        if (line_changed) {
            r.pc_port = ps;
            // Added to the protocol warning, so both can appear together. The status text loses
            // its first five characters and must have at least that many, or substr throws.
            warning += "The PC is on port A: its port follows to " +
                       port_status_text(0, ps).substr(5) +
                       " once the command has left. If the receiver does not take the new "
                       "settings, the PC loses it until both are set again.";
        }
        r.warning = warning;
    }
    // One packet per changed port, A before B. The two loops are separate so that no packet is
    // made until the checks of both ports have passed.
    for (int port = 0; port < 2; ++port) {
        if (!changed[port]) continue;
        const uint8_t* a = f[port];
        DORVPKT p{};
        cmd_0xBCs(p, static_cast<uint8_t>(port), a[BC_IN], a[BC_OUT], a[BC_BITS], a[BC_PARITY],
                  a[BC_STOP], a[BC_FLOW], a[BC_PIN], a[BC_POUT], a[BC_RES]);
        r.packets.push_back(p);
    }
    return r;
}

// ---- Initial Position ------------------------------------------------------------------

const std::vector<DLG_GROUP>& initial_pos_groups() {
    static const std::vector<DLG_GROUP> g = make_pos_groups();
    return g;
}

DLG_VALUES initial_pos_values(const MON_REPORTS& m) {
    // Both choices get a valid code even when no position is known; the coordinate fields are then
    // missing from the map.
    DLG_VALUES v{{"ComboBox_Format", "0"}, {"ComboBox_Accuracy", "0"}};
    if (m.pos_mode == MON_POS_NONE) return v;
    // The position in both forms, so that switching the format keeps the place.
    LLA_POS lla{m.shown_lla[0], m.shown_lla[1], m.shown_lla[2]};
    GNSS_VEC xyz{m.shown_ecef[0], m.shown_ecef[1], m.shown_ecef[2]};
    // The form that was shown is kept as it is, and the other is computed from it. Modes other
    // than LLA are taken as ECEF here.
    if (m.pos_mode == MON_POS_LLA)
        xyz = lla_to_ecef(lla.lat, lla.lon, lla.alt);
    else
        lla = ecef_to_lla(xyz.x, xyz.y, xyz.z);
    char buf[40];
    // Fixed decimals, because the six digits of dlg_format would cut -122.416667 to -122.417,
    // about 30 m away. The angle is in radians: 0.654498 gives roughly 37.5 degrees.
    std::snprintf(buf, sizeof buf, "%.6f", lla.lat / D2R);
    v["Edit_Lat"] = buf;
    std::snprintf(buf, sizeof buf, "%.6f", lla.lon / D2R);
    v["Edit_Lon"] = buf;
    std::snprintf(buf, sizeof buf, "%.1f", lla.alt);
    v["Edit_Alt"] = buf;
    const double c[3] = {xyz.x, xyz.y, xyz.z};
    const char* names[] = {"Edit_X", "Edit_Y", "Edit_Z"};
    for (int i = 0; i < 3; ++i) {
        std::snprintf(buf, sizeof buf, "%.1f", c[i]);
        v[names[i]] = buf;
    }
    if (m.pos_mode == MON_POS_ECEF) v["ComboBox_Format"] = "1";
    return v;
}

bool initial_pos_used(const DLG_VALUES& v, const std::string& field) {
    // A missing format counts as LLA. Fields outside the two coordinate sets, such as the
    // accuracy, count with either format.
    const bool ecef = get(v, "ComboBox_Format") == "1";
    if (field == "Edit_Lat" || field == "Edit_Lon" || field == "Edit_Alt") return !ecef;
    if (field == "Edit_X" || field == "Edit_Y" || field == "Edit_Z") return ecef;
    return true;
}

std::optional<double> parse_angle(const std::string& text, char pos, char neg, double limit,
                                  std::string& error) {
    char want[120];
    std::snprintf(want, sizeof want,
                  "Enter degrees, or degrees and minutes, up to %g, with %c/%c or a sign", limit,
                  pos, neg);
    // Set in advance so that each early return below leaves a message; it is cleared only on
    // success.
    error = want;
    std::string t;
    int hemi = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char ch = static_cast<unsigned char>(text[i]);
        const char up = static_cast<char>(std::toupper(ch));
        // The text is compared in upper case, so "n" works like "N", while pos and neg must be
        // passed as capitals. A second letter is refused, as in "N 37 S".
        if (up == pos || up == neg) {
            if (hemi) return std::nullopt;
            hemi = up == pos ? 1 : -1;
            // The letter becomes a blank, so it may touch the number on either side: "N37" and
            // "37N" both leave "37".
            t += ' ';
        } else if (ch == 0xC2 && i + 1 < text.size() &&
                   static_cast<unsigned char>(text[i + 1]) == 0xB0) {
            t += ' '; // the degree sign in UTF-8
            ++i;
        } else if (ch == '\'' || ch == ',') {
            // A comma is read as a decimal point, so "37,5" means 37.5. The minute mark just
            // separates.
            t += ch == ',' ? '.' : ' ';
        } else {
            t += static_cast<char>(ch);
        }
    }
    // Splitting at blanks gives degrees and, if present, minutes: "37 30.5 N" leaves the parts
    // "37" and "30.5".
    std::istringstream in(t);
    std::vector<std::string> parts;
    for (std::string w; in >> w;)
        parts.push_back(w);
    if (parts.empty() || parts.size() > 2) return std::nullopt;
    double num[2] = {};
    for (size_t i = 0; i < parts.size(); ++i) {
        char* end = nullptr;
        num[i] = std::strtod(parts[i].c_str(), &end);
        if (*end != '\0' || !std::isfinite(num[i])) return std::nullopt;
    }
    // The sign is read from the text, not from the value, because -0 is not less than 0: "-0 30"
    // must give -0.5. A sign together with a letter is ambiguous and refused.
    const bool negative = parts[0][0] == '-';
    if (negative && hemi) return std::nullopt;
    double deg = std::fabs(num[0]);
    if (parts.size() == 2) {
        // Minutes need whole degrees before them, no sign of their own and a value below 60. "37.5
        // 30" and "37 60" fail, while "37 30.5" gives about 37.50833.
        if (deg != std::floor(deg) || parts[1][0] == '-' || num[1] >= 60) return std::nullopt;
        deg += num[1] / 60;
    }
    // The limit itself is allowed: with 90, "90 0" passes and "90 1" does not.
    if (deg > limit) return std::nullopt;
    error.clear();
    return (negative || hemi < 0) ? -deg : deg;
}

DLG_RESULT initial_pos_build(const DLG_VALUES& v) {
    DLG_RESULT r;
    const auto& g = initial_pos_groups();
    uint8_t format = 0, accurate = 0;
    choice(g, v, "ComboBox_Format", format, r);
    choice(g, v, "ComboBox_Accuracy", accurate, r);
    // The format decides which coordinates are checked, so a bad choice ends here before their
    // texts are looked at.
    if (!r.ok()) return r;
    DORVPKT p{};
    if (format == 0) {
        std::string error;
        const auto lat = parse_angle(get(v, "Edit_Lat"), 'N', 'S', 90, error);
        // parse_angle sets error afresh on each call, so one string can serve both angles. The
        // altitude is checked as well before returning.
        if (!lat) r.errors["Edit_Lat"] = error;
        const auto lon = parse_angle(get(v, "Edit_Lon"), 'E', 'W', 180, error);
        if (!lon) r.errors["Edit_Lon"] = error;
        double alt = 0;
        number(g, v, "Edit_Alt", alt, r);
        if (!r.ok()) return r;
        // Reading *lat and *lon relies on the ok() test above, since a failed angle is an empty
        // optional.
        const float la = dorv_deg_to_rad(*lat), lo = dorv_deg_to_rad(*lon);
        const float al = static_cast<float>(alt);
        if (accurate)
            cmd_0x32(p, la, lo, al);
        else
            cmd_0x2B(p, la, lo, al);
    } else {
        double xyz[3] = {};
        number(g, v, "Edit_X", xyz[0], r);
        number(g, v, "Edit_Y", xyz[1], r);
        number(g, v, "Edit_Z", xyz[2], r);
        if (!r.ok()) return r;
        // Limits per axis cannot catch a bad combination: (7e6, 0, 0) passes them but lies 7000 km
        // out, while (6378137, 0, 0) is accepted.
        const double radius = std::sqrt(xyz[0] * xyz[0] + xyz[1] * xyz[1] + xyz[2] * xyz[2]);
        // From the deepest shore to high aircraft.
        if (radius < 6.34e6 || radius > 6.45e6) {
            r.errors["Edit_X"] = "Not a place near the Earth's surface: X, Y and Z together "
                                 "must lie 6340 to 6450 km from its centre";
            return r;
        }
        const float x = static_cast<float>(xyz[0]), y = static_cast<float>(xyz[1]),
                    z = static_cast<float>(xyz[2]);
        if (accurate)
            cmd_0x31(p, x, y, z);
        else
            cmd_0x23(p, x, y, z);
    }
    r.packets.push_back(p);
    return r;
}

// ---- Time From PC ----------------------------------------------------------------------

int time_leap_seconds(const MON_REPORTS& m) {
    // An offset outside the open range 0 to 100, or one that is not a number, falls back to 18;
    // 17.0 gives 17.
    return m.utc_offset > 0 && m.utc_offset < 100 ? static_cast<int>(std::lround(m.utc_offset))
                                                  : 18;
}

PC_GPS_TIME pc_gps_time(double unix_time, int leap_seconds) {
    const GPS_WEEK_TOW_SGL wt = gps_week_tow_sgl(unix_to_gps(unix_time, leap_seconds));
    static const char* const days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    // The text is made from the same single-precision value that is sent, so it shows what the
    // receiver gets. Late in the week that value moves in steps of 1/16 s.
    const double tow = wt.tow;
    // TOW 100000 gives day 1, Mon, and 13600 s into it, 03:46:40. The remainder by 7 keeps the
    // index inside days even if the TOW reaches a full 604800.
    const int day = static_cast<int>(tow / 86400) % 7;
    const int hour = static_cast<int>(std::fmod(tow / 3600, 24));
    const int minute = static_cast<int>(std::fmod(tow / 60, 60));
    const double second = std::fmod(tow, 60);
    char buf[96];
    std::snprintf(buf, sizeof buf, "GPS week %d, %s %02d:%02d:%05.2f (TOW %.2f s)", wt.week,
                  days[day], hour, minute, second, tow);
    return {wt.week, wt.tow, buf};
}

DORVPKT initial_time_command(const PC_GPS_TIME& t) {
    DORVPKT p{};
    // The week is narrowed to 16 bits and must fit them, as 2300 does.
    cmd_0x2E(p, t.tow, static_cast<int16_t>(t.week));
    return p;
}
