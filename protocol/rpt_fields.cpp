/*
 * Turns a received packet into a flat list of named values. dorv_decode_fields clears the list and
 * calls dispatch, which looks the report number up in a table of fixed layouts and walks the
 * layout it finds; reports whose content varies go to a fields_0x.. function that first runs the
 * typed decoder. Both paths append through add_int, add_real and add_text. Lengths are checked
 * before anything is appended, and add_layout itself checks nothing, so its callers must have done
 * so.
 */
#include "rpt_fields.h"

#include <array>
#include <cstring>

#include "rpt_layout.h"
#include "t_parser.h"

namespace {

// Integers of every wire type go through int64_t, which holds the full range of both int32_t and
// uint32_t. Only the pointer to name is stored, so it must outlive the list, as literals and
// layout names do.
void add_int(std::vector<DORV_FIELD>& out, const char* name, int64_t v, int index = -1) {
    DORV_FIELD& f = out.emplace_back();
    f.name = name;
    f.kind = DORV_FIELD_KIND::integer;
    f.single = false;
    f.index = static_cast<int16_t>(index);
    f.i = v;
    f.d = 0.0;
    f.text[0] = '\0';
}

void add_real(std::vector<DORV_FIELD>& out, const char* name, double v, bool single,
              int index = -1) {
    DORV_FIELD& f = out.emplace_back();
    f.name = name;
    f.kind = DORV_FIELD_KIND::real;
    f.single = single;
    f.index = static_cast<int16_t>(index);
    f.i = 0;
    f.d = v;
    f.text[0] = '\0';
}

// Copies exactly n bytes without stopping at a NUL, then terminates them, so n must stay below the
// size of text. The asserts cover the two long cases: the 22 characters of 0x48 and two hex digits
// per extra byte of 0x8F-20.
void add_text(std::vector<DORV_FIELD>& out, const char* name, const uint8_t* p, int n) {
    static_assert(sizeof(DORV_FIELD::text) > 22, "room for the longest text field");
    static_assert(sizeof(DORV_FIELD::text) > 2 * RPT_0x8F20_EXTRA, "room for the 0x8F-20 extra");
    DORV_FIELD& f = out.emplace_back();
    f.name = name;
    f.kind = DORV_FIELD_KIND::text;
    f.single = false;
    f.index = -1;
    f.i = 0;
    f.d = 0.0;
    std::memcpy(f.text, p, static_cast<size_t>(n));
    f.text[n] = '\0';
}

// Element k of field fl, read with the same conversions as the decoders.
void add_element(std::vector<DORV_FIELD>& out, const DORV_LAYOUT_FIELD& fl, const uint8_t* p,
                 int index) {
    // dorv_ft_get takes the wire type as a template argument, so the runtime value needs one case
    // per type. A new DORV_FT value without a case here would silently add no field.
    switch (fl.type) {
    case FT_U8: add_int(out, fl.name, dorv_ft_get<FT_U8>(p), index); break;
    case FT_S8: add_int(out, fl.name, dorv_ft_get<FT_S8>(p), index); break;
    case FT_I16: add_int(out, fl.name, dorv_ft_get<FT_I16>(p), index); break;
    case FT_U16: add_int(out, fl.name, dorv_ft_get<FT_U16>(p), index); break;
    case FT_I32: add_int(out, fl.name, dorv_ft_get<FT_I32>(p), index); break;
    case FT_U32: add_int(out, fl.name, dorv_ft_get<FT_U32>(p), index); break;
    case FT_SGL: add_real(out, fl.name, dorv_ft_get<FT_SGL>(p), true, index); break;
    case FT_DBL: add_real(out, fl.name, dorv_ft_get<FT_DBL>(p), false, index); break;
    // A text is one field however many characters it has, so it takes the whole count at once and
    // ignores index.
    case FT_CHARS: add_text(out, fl.name, p, fl.count); break;
    case FT_STOP_BITS: add_int(out, fl.name, dorv_ft_get<FT_STOP_BITS>(p), index); break;
    case FT_LOW_BYTE: add_int(out, fl.name, dorv_ft_get<FT_LOW_BYTE>(p), index); break;
    case FT_SLOT: add_int(out, fl.name, dorv_ft_get<FT_SLOT>(p), index); break;
    case FT_CHAN: add_int(out, fl.name, dorv_ft_get<FT_CHAN>(p), index); break;
    case FT_IS_E: add_int(out, fl.name, dorv_ft_get<FT_IS_E>(p), index); break;
    case FT_MSEC_SEC: add_int(out, fl.name, dorv_ft_get<FT_MSEC_SEC>(p), index); break;
    }
}

// Every field of L from base, which a decoder has already checked. block
// numbers the fields of one repeated block; lists number their elements.
void add_layout(std::vector<DORV_FIELD>& out, const DORV_LAYOUT& L, const uint8_t* base,
                int block = -1) {
    for (int i = 0; i < L.nfields; ++i) {
        const DORV_LAYOUT_FIELD& fl = L.fields[i];
        const uint8_t* p = base + fl.off;
        // A single value takes the block number as its index, -1 outside a block. A list uses the
        // element number instead, so a list inside a repeated block would lose its block number.
        // In 0x42, pos_ECEF is read at offsets 0, 4 and 8 with indexes 0 to 2, then time_of_fix
        // gets -1.
        if (fl.type == FT_CHARS || fl.count == 1) {
            add_element(out, fl, p, block);
        } else {
            const int size = dorv_ft_size(fl.type);
            for (int k = 0; k < fl.count; ++k)
                add_element(out, fl, p + k * size, k);
        }
    }
}

// Built at compile time and indexed by report number, so 0x8F-23 sits at 256 + 35 = 291. Entries
// left null send dispatch on to its switch.
constexpr std::array<const DORV_LAYOUT*, DORV_NUM_RPTS> make_fixed_index() {
    std::array<const DORV_LAYOUT*, DORV_NUM_RPTS> a{};
    for (const DORV_LAYOUT* L : dorv_fixed_layouts)
        if (L->rpt != 0x4A) a[L->rpt] = L; // 0x4A is told apart by length
    return a;
}
constexpr auto fixed_index = make_fixed_index();

DORV_RESULT fields_0x47(const DORVPKT& p, std::vector<DORV_FIELD>& out) {
    uint8_t n, prn[RPT_0x47_MAX_SVS];
    float snr[RPT_0x47_MAX_SVS];
    // DORV_OK is 0, so any other result counts as a refusal, here and in the functions below.
    if (rpt_0x47(p, n, prn, snr)) return DORV_BAD_LENGTH;
    add_int(out, "nsvs", n);
    // PRNs form one run and levels a second; equal indexes belong to the same satellite.
    for (int i = 0; i < n; ++i)
        add_int(out, "sv_prn", prn[i], i);
    for (int i = 0; i < n; ++i)
        add_real(out, "snr", snr[i], true, i);
    return DORV_OK;
}

DORV_RESULT fields_0x6D(const DORVPKT& p, std::vector<DORV_FIELD>& out) {
    uint8_t n, manual, ndim, prn[RPT_0x6D_MAX_SVS];
    float pdop, hdop, vdop, tdop;
    if (rpt_0x6D(p, n, manual, ndim, pdop, hdop, vdop, tdop, prn)) return DORV_BAD_LENGTH;
    add_int(out, "nsvs", n);
    add_int(out, "manual_mode", manual);
    add_int(out, "ndim", ndim);
    add_real(out, "pdop", pdop, true);
    add_real(out, "hdop", hdop, true);
    add_real(out, "vdop", vdop, true);
    add_real(out, "tdop", tdop, true);
    for (int i = 0; i < n; ++i)
        add_int(out, "sv_prn", prn[i], i);
    return DORV_OK;
}

DORV_RESULT fields_0x7B(const DORVPKT& p, std::vector<DORV_FIELD>& out) {
    uint8_t subcode, interval;
    int32_t mask;
    // 0x7B has a layout but is not among dorv_fixed_layouts, so that its own decoder decides what
    // is accepted.
    if (rpt_0x7B(p, subcode, interval, mask)) return DORV_BAD_LENGTH;
    add_int(out, "subcode", subcode);
    add_int(out, "nmea_interval", interval);
    add_int(out, "nmea_mask", mask);
    return DORV_OK;
}

DORV_RESULT fields_0xBB(const DORVPKT& p, std::vector<DORV_FIELD>& out) {
    // The two subcodes place fields differently (trackmode is byte 4 in one layout, byte 6 in the
    // other). Reading from the decoded structure gives the same names in the same order for both.
    DORV_RCVR_CFG c;
    if (rpt_0xBB(p, c)) return DORV_BAD_LENGTH;
    add_int(out, "bSubcode", c.bSubcode);
    add_int(out, "operating_mode", c.operating_mode);
    add_int(out, "dgps_mode", c.dgps_mode);
    add_int(out, "dyn_code", c.dyn_code);
    add_int(out, "trackmode", c.trackmode);
    add_real(out, "elev_mask", c.elev_mask, true);
    add_real(out, "cno_mask", c.cno_mask, true);
    add_real(out, "dop_mask", c.dop_mask, true);
    add_real(out, "dop_switch", c.dop_switch, true);
    add_int(out, "dgps_age_limit", c.dgps_age_limit);
    return DORV_OK;
}

DORV_RESULT fields_0x58(const DORVPKT& p, std::vector<DORV_FIELD>& out) {
    uint8_t op, type, prn, dlen;
    ALM_INFO alm;
    ALH_PARMS alh;
    ION_INFO ion;
    UTC_INFO utc;
    NAV_INFO nav;
    // The structures only satisfy the decoder's signature; the block's fields are read again from
    // the packet through the layout, which carries their names.
    if (rpt_0x58(p, op, type, prn, dlen, alm, alh, ion, utc, nav)) return DORV_BAD_LENGTH;
    add_int(out, "op_code", op);
    add_int(out, "data_type", type);
    add_int(out, "sv_prn", prn);
    // Only op code 2 goes on to the data block; for others the three header values are the whole
    // result.
    if (op != 2) return DORV_OK;
    // The block starts at byte 4, after the three header bytes and this length. A type without a
    // layout still succeeds, with the length as its last field.
    add_int(out, "data_length", dlen);
    // The decoder has checked the block against this same layout.
    if (const DORV_LAYOUT* block = dorv_0x58_data_layout(type)) add_layout(out, *block, p.buf + 4);
    return DORV_OK;
}

DORV_RESULT fields_0x6F01(const DORVPKT& p, std::vector<DORV_FIELD>& out) {
    cph1_msg_struct m;
    if (rpt_0x6F01(p, m)) return DORV_BAD_LENGTH;
    add_layout(out, layout_0x6F01_head, p.buf);
    // Blocks follow the 21-byte header every 27 bytes, so the one with i = 2 starts at 21 + 54 =
    // 75. Passing i as the block number marks which satellite a value belongs to.
    for (int i = 0; i < m.numsvs; ++i)
        add_layout(out, layout_0x6F01_block,
                   p.buf + layout_0x6F01_head.len + layout_0x6F01_block.len * i, i);
    // The trailer's offset depends on numsvs, so these two values come from the decoded structure.
    add_int(out, "checksum", m.checksum);
    add_int(out, "postamble", m.postamble);
    return DORV_OK;
}

DORV_RESULT fields_0x8F20(const DORVPKT& p, std::vector<DORV_FIELD>& out) {
    uint8_t id, info, nsvs, prn[RPT_0x8F20_SVS];
    double vel[3], tof, lat, lon, alt;
    int16_t datum, week, iodc[RPT_0x8F20_SVS];
    if (rpt_0x8F20(p, id, vel, tof, lat, lon, alt, datum, info, nsvs, week, prn, iodc))
        return DORV_BAD_LENGTH;
    add_int(out, "subpacket_id", id);
    for (int k = 0; k < 3; ++k)
        add_real(out, "vel_enu", vel[k], false, k);
    add_real(out, "time_of_fix", tof, false);
    add_real(out, "lat", lat, false);
    add_real(out, "lon", lon, false);
    add_real(out, "alt", alt, false);
    add_int(out, "datum_index", datum);
    add_int(out, "info", info);
    add_int(out, "nsvs", nsvs);
    add_int(out, "week_num", week);
    // All the slots are listed, whatever nsvs says, so the number of these fields is constant.
    for (int i = 0; i < RPT_0x8F20_SVS; ++i)
        add_int(out, "sv_prn", prn[i], i);
    for (int i = 0; i < RPT_0x8F20_SVS; ++i)
        add_int(out, "sv_IODC", iodc[i], i);
    uint8_t n, extra[RPT_0x8F20_EXTRA];
    rpt_0x8F20_extra(p, n, extra); // same length check as above
    // One field, as hex: what the bytes mean is not known.
    if (n > 0) {
        static constexpr char hex[] = "0123456789ABCDEF";
        // No room for a NUL is needed: add_text gets the length and terminates its own copy.
        char text[2 * RPT_0x8F20_EXTRA];
        for (int i = 0; i < n; ++i) {
            // High digit first: 0x3F becomes "3F".
            text[2 * i] = hex[extra[i] >> 4];
            text[2 * i + 1] = hex[extra[i] & 15];
        }
        add_text(out, "extra", reinterpret_cast<const uint8_t*>(text), 2 * n);
    }
    return DORV_OK;
}

DORV_RESULT dispatch(const DORVPKT& pkt, std::vector<DORV_FIELD>& out) {
    const int rpt = dorv_report_number(pkt);
    if (const DORV_LAYOUT* L = fixed_index[static_cast<size_t>(rpt)]) {
        // The length must match exactly; a longer packet is refused too, and this check is what
        // allows add_layout to read without bounds.
        if (pkt.len != L->len) return DORV_BAD_LENGTH;
        add_layout(out, *L, pkt.buf);
        return DORV_OK;
    }
    switch (rpt) {
    case 0x4A: // two layouts: position (20 bytes) or altitude hold (9)
        for (const DORV_LAYOUT* L : {&layout_0x4A, &layout_0x4A_2}) {
            if (pkt.len == L->len) {
                add_layout(out, *L, pkt.buf);
                return DORV_OK;
            }
        }
        return DORV_BAD_LENGTH;
    case 0x47: return fields_0x47(pkt, out);
    case 0x58: return fields_0x58(pkt, out);
    case 0x6D: return fields_0x6D(pkt, out);
    case 0x7B: return fields_0x7B(pkt, out);
    case 0xBB: return fields_0xBB(pkt, out);
    case 256 + 0x20: return fields_0x8F20(pkt, out);
    case 0x6F:
        // The length comes first because buf[0] is the subcode only when at least one byte was
        // received.
        if (pkt.len < 1 || pkt.len > DORV_MAX_DATA) return DORV_BAD_LENGTH;
        return pkt.buf[0] == 0x01 ? fields_0x6F01(pkt, out) : DORV_NO_DECODER;
    case DORV_SUPER_RPT: return DORV_BAD_LENGTH; // no subcode byte
    default: return DORV_NO_DECODER;
    }
}

} // namespace

DORV_RESULT dorv_decode_fields(const DORVPKT& pkt, std::vector<DORV_FIELD>& out) {
    out.clear();
    const DORV_RESULT r = dispatch(pkt, out);
    // Keeps the list empty on failure even if a function were to append fields before refusing the
    // packet.
    if (r != DORV_OK) out.clear();
    return r;
}
