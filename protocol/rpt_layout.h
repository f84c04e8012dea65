// Report layouts as data: one table per report, read by the typed decoders
// in t_parser.cpp and the named-field view in rpt_fields.cpp, and written by
// the simulator's report encoders and the set-form command encoders, so a
// layout is written down exactly once and both sides follow it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <type_traits>
#include <utility>

#include "t_format.h"
#include "t_struct.h"

// Wire type of a field, and for the few converted fields the conversion.
enum DORV_FT : uint8_t {
    FT_U8,
    FT_S8,
    FT_I16,
    FT_U16, // 16-bit word used as unsigned
    FT_I32,
    FT_U32,
    FT_SGL,
    FT_DBL,
    FT_CHARS,     // count characters, given out NUL-terminated
    FT_STOP_BITS, // byte 7 means 1 stop bit, anything else 2
    FT_LOW_BYTE,  // low byte of a 16-bit word
    FT_SLOT,      // bits 0-2 + 1
    FT_CHAN,      // bits 3-7 + 1, but 16 means 2
    FT_IS_E,      // 1 when the byte is 'E'
    FT_MSEC_SEC,  // U32 milliseconds, decoded as whole seconds, encoded from milliseconds
};

struct DORV_LAYOUT_FIELD {
    const char* name;
    DORV_FT type;
    uint8_t off;
    uint8_t count = 1; // elements of a list, or characters of a text
    char pad = '\0';   // fills a text after its end when encoding
};

struct DORV_LAYOUT {
    int rpt; // report number (ID, or 256 + subcode); 0 for a sub-block
    int len; // data length the layout needs
    const DORV_LAYOUT_FIELD* fields;
    int nfields;
};

constexpr int dorv_ft_size(DORV_FT t) {
    switch (t) {
    case FT_I16:
    case FT_U16:
    case FT_LOW_BYTE: return 2;
    case FT_I32:
    case FT_U32:
    case FT_SGL:
    case FT_MSEC_SEC: return 4;
    case FT_DBL: return 8;
    default: return 1;
    }
}

// Host type of one element.
template <DORV_FT T> struct dorv_ft_host { using type = uint8_t; };
template <> struct dorv_ft_host<FT_S8> { using type = int8_t; };
template <> struct dorv_ft_host<FT_I16> { using type = int16_t; };
template <> struct dorv_ft_host<FT_U16> { using type = uint16_t; };
template <> struct dorv_ft_host<FT_I32> { using type = int32_t; };
template <> struct dorv_ft_host<FT_U32> { using type = uint32_t; };
template <> struct dorv_ft_host<FT_MSEC_SEC> { using type = uint32_t; };
template <> struct dorv_ft_host<FT_SGL> { using type = float; };
template <> struct dorv_ft_host<FT_DBL> { using type = double; };
template <> struct dorv_ft_host<FT_CHARS> { using type = char; };

// One element at p. The conversions live here and nowhere else.
template <DORV_FT T> inline typename dorv_ft_host<T>::type dorv_ft_get(const uint8_t* p) {
    if constexpr (T == FT_U8)
        return p[0];
    else if constexpr (T == FT_S8)
        return static_cast<int8_t>(p[0]);
    else if constexpr (T == FT_I16)
        return bGetShort(p);
    else if constexpr (T == FT_U16)
        return static_cast<uint16_t>(bGetShort(p));
    else if constexpr (T == FT_I32)
        return bGetLong(p);
    else if constexpr (T == FT_U32)
        return bGetULong(p);
    else if constexpr (T == FT_SGL)
        return bGetSingle(p);
    else if constexpr (T == FT_DBL)
        return bGetDouble(p);
    else if constexpr (T == FT_CHARS)
        return static_cast<char>(p[0]);
    else if constexpr (T == FT_STOP_BITS)
        return p[0] == 7 ? 1 : 2;
    else if constexpr (T == FT_LOW_BYTE)
        return p[1];
    else if constexpr (T == FT_SLOT)
        return static_cast<uint8_t>((p[0] & 0x07) + 1);
    else if constexpr (T == FT_CHAN) {
        const int c = p[0] >> 3;
        return static_cast<uint8_t>(c == 16 ? 2 : c + 1);
    } else if constexpr (T == FT_IS_E)
        return p[0] == 'E' ? 1 : 0;
    else if constexpr (T == FT_MSEC_SEC)
        return bGetULong(p) / 1000; // exact, no rounding
}

// One element into p, the inverse of dorv_ft_get. FT_SLOT and FT_CHAN share
// a byte, so each keeps the other's bits. FT_MSEC_SEC takes the millisecond
// word itself: the decoder's cut to seconds cannot be undone, and the sender
// must keep its milliseconds on the wire.
template <DORV_FT T> inline void dorv_ft_put(uint8_t* p, typename dorv_ft_host<T>::type v) {
    if constexpr (T == FT_U8 || T == FT_S8 || T == FT_CHARS)
        p[0] = static_cast<uint8_t>(v);
    else if constexpr (T == FT_I16 || T == FT_U16)
        bPutShort(&v, p);
    else if constexpr (T == FT_I32 || T == FT_U32 || T == FT_MSEC_SEC)
        bPutULong(&v, p);
    else if constexpr (T == FT_SGL)
        bPutFloat(&v, p);
    else if constexpr (T == FT_DBL)
        bPutDouble(&v, p);
    else if constexpr (T == FT_STOP_BITS)
        p[0] = v == 1 ? 7 : 8;
    else if constexpr (T == FT_LOW_BYTE) {
        p[0] = 0;
        p[1] = v;
    } else if constexpr (T == FT_SLOT)
        p[0] = static_cast<uint8_t>((p[0] & 0xF8) | ((v - 1) & 0x07));
    else if constexpr (T == FT_CHAN) // chan 17 comes back as 2
        p[0] = static_cast<uint8_t>((p[0] & 0x07) | ((v - 1) & 0x1F) << 3);
    else if constexpr (T == FT_IS_E)
        p[0] = v ? 'E' : 'D';
}

constexpr bool dorv_layout_fits(const DORV_LAYOUT& L) {
    if (L.len < 0 || L.len > DORV_MAX_DATA) return false;
    for (int i = 0; i < L.nfields; ++i) {
        const auto& f = L.fields[i];
        if (f.count < 1 || f.off + f.count * dorv_ft_size(f.type) > L.len) return false;
    }
    return true;
}

// Unpacks field I of layout L from base into out, checking at compile time
// that out has the field's host type (an array for a list, char[n + 1] for
// a text).
template <const DORV_LAYOUT& L, int I, class Out>
inline void dorv_get_field(const uint8_t* base, Out& out) {
    constexpr DORV_LAYOUT_FIELD f = L.fields[I];
    using H = typename dorv_ft_host<f.type>::type;
    const uint8_t* p = base + f.off;
    if constexpr (f.type == FT_CHARS) {
        static_assert(std::is_same_v<Out, char[f.count + 1]>, "text output must be char[n + 1]");
        std::memcpy(out, p, f.count);
        out[f.count] = '\0';
    } else if constexpr (f.count == 1) {
        static_assert(std::is_same_v<Out, H>, "output type does not match the field");
        out = dorv_ft_get<f.type>(p);
    } else {
        static_assert(std::is_same_v<Out, H[f.count]>, "list output must be T[count]");
        for (int k = 0; k < f.count; ++k)
            out[k] = dorv_ft_get<f.type>(p + k * dorv_ft_size(f.type));
    }
}

template <const DORV_LAYOUT& L, int... I, class... Out>
inline void dorv_get_fields_seq(const uint8_t* base, std::integer_sequence<int, I...>,
                                Out&... out) {
    (dorv_get_field<L, I>(base, out), ...);
}

// Unpacks every field of L from base, which must hold L.len bytes.
template <const DORV_LAYOUT& L, class... Out>
inline void dorv_get_fields(const uint8_t* base, Out&... out) {
    static_assert(dorv_layout_fits(L), "a field lies outside the layout");
    static_assert(sizeof...(Out) == L.nfields, "one output per field");
    dorv_get_fields_seq<L>(base, std::make_integer_sequence<int, sizeof...(Out)>{}, out...);
}

// A whole fixed-layout decoder: check the length, then unpack.
template <const DORV_LAYOUT& L, class... Out>
inline DORV_RESULT dorv_unpack(const DORVPKT& rpt, Out&... out) {
    if (rpt.len != L.len) return DORV_BAD_LENGTH;
    dorv_get_fields<L>(rpt.buf, out...);
    return DORV_OK;
}

// Packs field I of layout L into base from v, checking at compile time that v
// has the field's host type (an array for a list, a const char* or character
// array for a text, which is cut or padded to its length).
template <const DORV_LAYOUT& L, int I, class V>
inline void dorv_put_field(uint8_t* base, const V& v) {
    constexpr DORV_LAYOUT_FIELD f = L.fields[I];
    using H = typename dorv_ft_host<f.type>::type;
    uint8_t* p = base + f.off;
    if constexpr (f.type == FT_CHARS) {
        static_assert(std::is_same_v<std::decay_t<const V&>, const char*>,
                      "text input must be const char*");
        const char* s = v;
        bool ended = s == nullptr;
        for (int k = 0; k < f.count; ++k) {
            if (!ended && s[k] == '\0') ended = true;
            dorv_ft_put<FT_CHARS>(p + k, ended ? f.pad : s[k]);
        }
    } else if constexpr (f.count == 1) {
        static_assert(std::is_same_v<V, H>, "input type does not match the field");
        dorv_ft_put<f.type>(p, v);
    } else {
        static_assert(std::is_same_v<V, H[f.count]>, "list input must be T[count]");
        for (int k = 0; k < f.count; ++k)
            dorv_ft_put<f.type>(p + k * dorv_ft_size(f.type), v[k]);
    }
}

template <const DORV_LAYOUT& L, int... I, class... V>
inline void dorv_put_fields_seq(uint8_t* base, std::integer_sequence<int, I...>, const V&... v) {
    (dorv_put_field<L, I>(base, v), ...);
}

// Packs every field of L into base, which must hold L.len bytes; bytes that
// no field covers are zero.
template <const DORV_LAYOUT& L, class... V>
inline void dorv_put_fields(uint8_t* base, const V&... v) {
    static_assert(dorv_layout_fits(L), "a field lies outside the layout");
    static_assert(sizeof...(V) == L.nfields, "one value per field");
    std::memset(base, 0, static_cast<size_t>(L.len));
    dorv_put_fields_seq<L>(base, std::make_integer_sequence<int, sizeof...(V)>{}, v...);
}

// A whole packet of layout L under another packet code: a set command that
// carries the layout of the report answering it. For a superpacket layout
// byte 0 is the subcode, written last so that no field can change it.
template <const DORV_LAYOUT& L, class... V>
inline void dorv_pack_as(DORVPKT& pkt, uint8_t code, const V&... v) {
    static_assert(L.rpt != 0, "a block inside a report is not a packet");
    pkt.code = code;
    pkt.status = 0;
    pkt.len = static_cast<int16_t>(L.len);
    dorv_put_fields<L>(pkt.buf, v...);
    if constexpr (L.rpt >= 256) pkt.buf[0] = static_cast<uint8_t>(L.rpt - 256);
}

// A whole fixed-layout report: code from the layout (0x8F and the subcode
// for a superpacket), then the fields.
template <const DORV_LAYOUT& L, class... V> inline void dorv_pack(DORVPKT& pkt, const V&... v) {
    constexpr uint8_t code = L.rpt >= 256 ? DORV_SUPER_RPT : static_cast<uint8_t>(L.rpt);
    dorv_pack_as<L>(pkt, code, v...);
}

#define DORV_LAYOUT_DEF(id, rpt, len, ...)                                                         \
    inline constexpr DORV_LAYOUT_FIELD id##_fields[] = {__VA_ARGS__};                              \
    inline constexpr DORV_LAYOUT id{rpt, len, id##_fields,                                         \
                                    static_cast<int>(std::size(id##_fields))};                     \
    static_assert(dorv_layout_fits(id), #id ": a field lies outside the report");

// ---- Fixed-layout reports ------------------------------------------------
// clang-format off
DORV_LAYOUT_DEF(layout_0x3D, 0x3D, 6,
    {"tx_baud_index", FT_U8, 0}, {"rx_baud_index", FT_U8, 1}, {"char_format_index", FT_U8, 2},
    {"stop_bits", FT_STOP_BITS, 3}, {"tx_mode_index", FT_U8, 4}, {"rx_mode_index", FT_U8, 5})
DORV_LAYOUT_DEF(layout_0x40, 0x40, 39,
    {"sv_prn", FT_U8, 0}, {"t_zc", FT_SGL, 1}, {"week_num", FT_I16, 5},
    {"eccentricity", FT_SGL, 7}, {"t_oa", FT_SGL, 11}, {"i_0", FT_SGL, 15},
    {"OMEGA_dot", FT_SGL, 19}, {"sqrt_A", FT_SGL, 23}, {"OMEGA_0", FT_SGL, 27},
    {"omega", FT_SGL, 31}, {"M_0", FT_SGL, 35})
DORV_LAYOUT_DEF(layout_0x41, 0x41, 10,
    {"time_of_week", FT_SGL, 0}, {"week_num", FT_I16, 4}, {"UTC_offset", FT_SGL, 6})
DORV_LAYOUT_DEF(layout_0x42, 0x42, 16,
    {"pos_ECEF", FT_SGL, 0, 3}, {"time_of_fix", FT_SGL, 12})
DORV_LAYOUT_DEF(layout_0x43, 0x43, 20,
    {"ECEF_vel", FT_SGL, 0, 3}, {"freq_offset", FT_SGL, 12}, {"time_of_fix", FT_SGL, 16})
DORV_LAYOUT_DEF(layout_0x45, 0x45, 10,
    {"major_nav_version", FT_U8, 0}, {"minor_nav_version", FT_U8, 1}, {"nav_day", FT_U8, 2},
    {"nav_month", FT_U8, 3}, {"nav_year", FT_U8, 4}, {"major_dsp_version", FT_U8, 5},
    {"minor_dsp_version", FT_U8, 6}, {"dsp_day", FT_U8, 7}, {"dsp_month", FT_U8, 8},
    {"dsp_year", FT_U8, 9})
DORV_LAYOUT_DEF(layout_0x46, 0x46, 2,
    {"status_code", FT_U8, 0}, {"error_code", FT_U8, 1})
DORV_LAYOUT_DEF(layout_0x48, 0x48, 22,
    {"message", FT_CHARS, 0, 22, ' '})
DORV_LAYOUT_DEF(layout_0x49, 0x49, 32,
    {"sv_health", FT_U8, 0, 32})
DORV_LAYOUT_DEF(layout_0x4A, 0x4A, 20,
    {"lat", FT_SGL, 0}, {"lon", FT_SGL, 4}, {"alt", FT_SGL, 8}, {"clock_bias", FT_SGL, 12},
    {"time_of_fix", FT_SGL, 16})
DORV_LAYOUT_DEF(layout_0x4A_2, 0x4A, 9,
    {"alt", FT_SGL, 0}, {"dummy", FT_SGL, 4}, {"alt_flag", FT_U8, 8})
DORV_LAYOUT_DEF(layout_0x4B, 0x4B, 3,
    {"machine_id", FT_U8, 0}, {"status_1", FT_U8, 1}, {"status_2", FT_U8, 2})
DORV_LAYOUT_DEF(layout_0x4C, 0x4C, 17,
    {"dyn_code", FT_U8, 0}, {"el_mask", FT_SGL, 1}, {"snr_mask", FT_SGL, 5},
    {"dop_mask", FT_SGL, 9}, {"dop_switch", FT_SGL, 13})
DORV_LAYOUT_DEF(layout_0x4D, 0x4D, 4,
    {"osc_offset", FT_SGL, 0})
DORV_LAYOUT_DEF(layout_0x4E, 0x4E, 1,
    {"response", FT_U8, 0})
DORV_LAYOUT_DEF(layout_0x4F, 0x4F, 26,
    {"a0", FT_DBL, 0}, {"a1", FT_SGL, 8}, {"dt_ls", FT_I16, 12}, {"time_of_data", FT_SGL, 14},
    {"wn_t", FT_I16, 18}, {"wn_lsf", FT_I16, 20}, {"dn", FT_I16, 22}, {"dt_lsf", FT_I16, 24})
DORV_LAYOUT_DEF(layout_0x54, 0x54, 12,
    {"clock_bias", FT_SGL, 0}, {"freq_offset", FT_SGL, 4}, {"time_of_fix", FT_SGL, 8})
DORV_LAYOUT_DEF(layout_0x55, 0x55, 4,
    {"pos_code", FT_U8, 0}, {"vel_code", FT_U8, 1}, {"time_code", FT_U8, 2},
    {"aux_code", FT_U8, 3})
DORV_LAYOUT_DEF(layout_0x56, 0x56, 20,
    {"vel_ENU", FT_SGL, 0, 3}, {"freq_offset", FT_SGL, 12}, {"time_of_fix", FT_SGL, 16})
DORV_LAYOUT_DEF(layout_0x57, 0x57, 8,
    {"source_code", FT_U8, 0}, {"diag_code", FT_U8, 1}, {"time_of_fix", FT_SGL, 2},
    {"week_num", FT_I16, 6})
DORV_LAYOUT_DEF(layout_0x59, 0x59, 33,
    {"code_type", FT_U8, 0}, {"status_code", FT_U8, 1, 32})
DORV_LAYOUT_DEF(layout_0x5A, 0x5A, 25,
    {"sv_prn", FT_U8, 0}, {"sample_length", FT_SGL, 1}, {"signal_level", FT_SGL, 5},
    {"code_phase", FT_SGL, 9}, {"Doppler", FT_SGL, 13}, {"time_of_fix", FT_DBL, 17})
DORV_LAYOUT_DEF(layout_0x5B, 0x5B, 16,
    {"sv_prn", FT_U8, 0}, {"time_of_collection", FT_SGL, 1}, {"sv_health", FT_U8, 5},
    {"sv_iode", FT_U8, 6}, {"time_of_eph", FT_SGL, 7}, {"fit_interval_flag", FT_U8, 11},
    {"sv_accy", FT_SGL, 12})
DORV_LAYOUT_DEF(layout_0x5C, 0x5C, 24,
    {"sv_prn", FT_U8, 0}, {"slot", FT_SLOT, 1}, {"chan", FT_CHAN, 1}, {"acq_flag", FT_U8, 2},
    {"eph_flag", FT_U8, 3}, {"signal_level", FT_SGL, 4}, {"time_of_last_msmt", FT_SGL, 8},
    {"elev", FT_SGL, 12}, {"azim", FT_SGL, 16}, {"old_msmt_flag", FT_U8, 20},
    {"integer_msec_flag", FT_U8, 21}, {"bad_data_flag", FT_U8, 22},
    {"data_collect_flag", FT_U8, 23})
DORV_LAYOUT_DEF(layout_0x6E, 0x6E, 3,
    {"subcode", FT_U8, 0}, {"enable", FT_U8, 1}, {"interval", FT_U8, 2})
DORV_LAYOUT_DEF(layout_0x70, 0x70, 4,
    {"dyn_switch", FT_U8, 0}, {"static_switch", FT_U8, 1}, {"alt_switch", FT_U8, 2},
    {"extra", FT_U8, 3})
DORV_LAYOUT_DEF(layout_0x72, 0x72, 32,
    {"pf", FT_I16, 0}, {"flt1", FT_SGL, 2}, {"chr1", FT_LOW_BYTE, 6},
    {"chr2", FT_LOW_BYTE, 8}, {"chr3", FT_LOW_BYTE, 10}, {"chr4", FT_LOW_BYTE, 12},
    {"flt2", FT_SGL, 14}, {"flt3", FT_SGL, 18}, {"flt4", FT_SGL, 22}, {"flt5", FT_SGL, 26},
    {"chr5", FT_LOW_BYTE, 30})
DORV_LAYOUT_DEF(layout_0x74, 0x74, 4,
    {"alt_filter_parm", FT_SGL, 0})
DORV_LAYOUT_DEF(layout_0x78, 0x78, 2,
    {"maxage", FT_I16, 0})
DORV_LAYOUT_DEF(layout_0x7B, 0x7B, 6,
    {"subcode", FT_U8, 0}, {"nmea_interval", FT_U8, 1}, {"nmea_mask", FT_I32, 2})
DORV_LAYOUT_DEF(layout_0x7F, 0x7F, 24,
    {"subcode", FT_U8, 0}, {"Flags", FT_U8, 1}, {"toh_offset", FT_U16, 2},
    {"AL_period", FT_U16, 4}, {"CP_period", FT_U16, 6}, {"ID_period", FT_U16, 8},
    {"LN_period", FT_U16, 10}, {"PV_period", FT_U16, 12}, {"ST_period", FT_U16, 14},
    {"TM_period", FT_U16, 16}, {"VR_period", FT_U16, 18}, {"VehicleID", FT_CHARS, 20, 4})
DORV_LAYOUT_DEF(layout_0x82, 0x82, 1,
    {"diff_mode", FT_U8, 0})
DORV_LAYOUT_DEF(layout_0x83, 0x83, 36,
    {"ECEF_pos", FT_DBL, 0, 3}, {"clock_bias", FT_DBL, 24}, {"time_of_fix", FT_SGL, 32})
DORV_LAYOUT_DEF(layout_0x84, 0x84, 36,
    {"lat", FT_DBL, 0}, {"lon", FT_DBL, 8}, {"alt", FT_DBL, 16}, {"clock_bias", FT_DBL, 24},
    {"time_of_fix", FT_SGL, 32})
DORV_LAYOUT_DEF(layout_0x85, 0x85, 22,
    {"sv_prn", FT_U8, 0}, {"summary_status", FT_U8, 1}, {"station_health", FT_U8, 2},
    {"SV_UDRE_parm", FT_U8, 3}, {"iode1", FT_U8, 4}, {"iode2", FT_U8, 5},
    {"z_cnt_tow", FT_SGL, 6}, {"range_corr", FT_SGL, 10}, {"range_rate_corr", FT_SGL, 14},
    {"delta_range_corr", FT_SGL, 18})
DORV_LAYOUT_DEF(layout_0xBC, 0xBC, 10,
    {"port_num", FT_U8, 0}, {"in_baud", FT_U8, 1}, {"out_baud", FT_U8, 2},
    {"data_bits", FT_U8, 3}, {"parity", FT_U8, 4}, {"stop_bits", FT_U8, 5},
    {"flow_control", FT_U8, 6}, {"protocols_in", FT_U8, 7}, {"protocols_out", FT_U8, 8},
    {"reserved", FT_U8, 9})

// 0x8F superpackets: byte 0 is the subcode, not a field.
DORV_LAYOUT_DEF(layout_0x8F03, 256 + 0x03, 7,
    {"tx_baud_index", FT_U8, 1}, {"rx_baud_index", FT_U8, 2}, {"char_format_index", FT_U8, 3},
    {"stop_bits", FT_STOP_BITS, 4}, {"tx_mode_index", FT_U8, 5}, {"rx_mode_index", FT_U8, 6})
DORV_LAYOUT_DEF(layout_0x8F15, 256 + 0x15, 43,
    {"datum_idx", FT_I16, 1}, {"datum_coeffs", FT_DBL, 3, 5})
DORV_LAYOUT_DEF(layout_0x8F17, 256 + 0x17, 24,
    {"UTM_grid_letter", FT_U8, 1}, {"UTM_grid_number", FT_I16, 2},
    {"UTM_northing_value", FT_SGL, 4}, {"UTM_easting_value", FT_SGL, 8},
    {"UTM_altitude", FT_SGL, 12}, {"clock_bias", FT_SGL, 16}, {"time_of_fix", FT_SGL, 20})
DORV_LAYOUT_DEF(layout_0x8F18, 256 + 0x18, 40,
    {"UTM_grid_letter", FT_U8, 1}, {"UTM_grid_number", FT_I16, 2},
    {"UTM_northing_value", FT_DBL, 4}, {"UTM_easting_value", FT_DBL, 12},
    {"UTM_altitude", FT_DBL, 20}, {"clock_bias", FT_DBL, 28}, {"time_of_fix", FT_SGL, 36})
DORV_LAYOUT_DEF(layout_0x8F19, 256 + 0x19, 3,
    {"UTM_enabled", FT_IS_E, 2})
DORV_LAYOUT_DEF(layout_0x8F23, 256 + 0x23, 29,
    {"subpacket_id", FT_U8, 0}, {"TOW", FT_MSEC_SEC, 1}, {"week", FT_I16, 5},
    {"UTC_Offset", FT_U8, 7}, {"fix_type", FT_U8, 8}, {"lat", FT_I32, 9}, {"lon", FT_U32, 13},
    {"alt", FT_I32, 17}, {"east", FT_I16, 21}, {"north", FT_I16, 23}, {"up", FT_I16, 25})
DORV_LAYOUT_DEF(layout_0x8F24, 256 + 0x24, 5,
    {"shutdown_in", FT_I16, 1}, {"shutdown_len", FT_I16, 3})
DORV_LAYOUT_DEF(layout_0x8F25, 256 + 0x25, 3,
    {"mode_mask", FT_I16, 1})
DORV_LAYOUT_DEF(layout_0x8F26, 256 + 0x26, 5,
    {"flash_write", FT_I32, 1})
DORV_LAYOUT_DEF(layout_0x8F27, 256 + 0x27, 14,
    {"ST_period", FT_U32, 1}, {"ST_awake_time", FT_I16, 5})
DORV_LAYOUT_DEF(layout_0x8F40, 256 + 0x40, 11,
    {"Flags", FT_U8, 1}, {"HeartBeatSentence", FT_U8, 2}, {"TopOfHourOffset", FT_I16, 3},
    {"Frequency", FT_I16, 5}, {"VehicleID", FT_CHARS, 7, 4})

// ---- Blocks inside the content-dependent reports -------------------------
// Receiver configuration: the two subcodes place the same fields apart.
DORV_LAYOUT_DEF(layout_0xBB_0, 0xBB, 40,
    {"bSubcode", FT_U8, 0}, {"operating_mode", FT_U8, 1}, {"dgps_mode", FT_U8, 2},
    {"dyn_code", FT_U8, 3}, {"trackmode", FT_U8, 4}, {"elev_mask", FT_SGL, 5},
    {"cno_mask", FT_SGL, 9}, {"dop_mask", FT_SGL, 13}, {"dop_switch", FT_SGL, 17},
    {"dgps_age_limit", FT_U8, 21})
DORV_LAYOUT_DEF(layout_0xBB_3, 0xBB, 40,
    {"bSubcode", FT_U8, 0}, {"operating_mode", FT_U8, 1}, {"dgps_mode", FT_U8, 2},
    {"dyn_code", FT_U8, 3}, {"trackmode", FT_U8, 6}, {"elev_mask", FT_SGL, 12},
    {"cno_mask", FT_SGL, 16}, {"dop_mask", FT_SGL, 20}, {"dop_switch", FT_SGL, 24},
    {"dgps_age_limit", FT_U8, 35})

// System data: header, then a data block whose length is data_length.
DORV_LAYOUT_DEF(layout_0x58_head, 0x58, 3,
    {"op_code", FT_U8, 0}, {"data_type", FT_U8, 1}, {"sv_prn", FT_U8, 2})
DORV_LAYOUT_DEF(layout_0x58_alm, 0, 66,
    {"t_oa_raw", FT_U8, 0}, {"SV_health", FT_U8, 1}, {"e", FT_SGL, 2}, {"t_oa", FT_SGL, 6},
    {"i_0", FT_SGL, 10}, {"OMEGADOT", FT_SGL, 14}, {"sqrt_A", FT_SGL, 18},
    {"OMEGA_0", FT_SGL, 22}, {"omega", FT_SGL, 26}, {"M_0", FT_SGL, 30}, {"a_f0", FT_SGL, 34},
    {"a_f1", FT_SGL, 38}, {"Axis", FT_SGL, 42}, {"n", FT_SGL, 46}, {"OMEGA_n", FT_SGL, 50},
    {"ODOT_n", FT_SGL, 54}, {"t_zc", FT_SGL, 58}, {"weeknum", FT_I16, 62},
    {"wn_oa", FT_I16, 64})
DORV_LAYOUT_DEF(layout_0x58_alh, 0, 37,
    {"raw", FT_U8, 0, 37})
DORV_LAYOUT_DEF(layout_0x58_ion, 0, 40,
    {"alpha_0", FT_SGL, 8}, {"alpha_1", FT_SGL, 12}, {"alpha_2", FT_SGL, 16},
    {"alpha_3", FT_SGL, 20}, {"beta_0", FT_SGL, 24}, {"beta_1", FT_SGL, 28},
    {"beta_2", FT_SGL, 32}, {"beta_3", FT_SGL, 36})
DORV_LAYOUT_DEF(layout_0x58_utc, 0, 39,
    {"A_0", FT_DBL, 13}, {"A_1", FT_SGL, 21}, {"delta_t_LS", FT_I16, 25}, {"t_ot", FT_SGL, 27},
    {"WN_t", FT_I16, 31}, {"WN_LSF", FT_I16, 33}, {"DN", FT_I16, 35},
    {"delta_t_LSF", FT_I16, 37})
DORV_LAYOUT_DEF(layout_0x58_nav, 0, 167,
    {"sv_number", FT_U8, 0}, {"t_ephem", FT_SGL, 1},
    {"weeknum", FT_I16, 5}, {"codeL2", FT_U8, 7}, {"L2Pdata", FT_U8, 8},
    {"SVacc_raw", FT_U8, 9}, {"SV_health", FT_U8, 10}, {"IODC", FT_I16, 11},
    {"T_GD", FT_SGL, 13}, {"t_oc", FT_SGL, 17}, {"a_f2", FT_SGL, 21}, {"a_f1", FT_SGL, 25},
    {"a_f0", FT_SGL, 29}, {"SVacc", FT_SGL, 33},
    {"IODE", FT_U8, 37}, {"fit_interval", FT_U8, 38}, {"C_rs", FT_SGL, 39},
    {"delta_n", FT_SGL, 43}, {"M_0", FT_DBL, 47}, {"C_uc", FT_SGL, 55}, {"e", FT_DBL, 59},
    {"C_us", FT_SGL, 67}, {"sqrt_A", FT_DBL, 71}, {"t_oe", FT_SGL, 79}, {"C_ic", FT_SGL, 83},
    {"OMEGA_0", FT_DBL, 87}, {"C_is", FT_SGL, 95}, {"i_0", FT_DBL, 99}, {"C_rc", FT_SGL, 107},
    {"omega", FT_DBL, 111}, {"OMEGADOT", FT_SGL, 119}, {"IDOT", FT_SGL, 123},
    {"Axis", FT_DBL, 127}, {"n", FT_DBL, 135}, {"r1me2", FT_DBL, 143},
    {"OMEGA_n", FT_DBL, 151}, {"ODOT_n", FT_DBL, 159})

// Carrier phase: 21-byte header, 27-byte blocks, 3-byte trailer.
DORV_LAYOUT_DEF(layout_0x6F01_head, 0x6F, 21,
    {"subcode", FT_U8, 0}, {"preamble", FT_U8, 1}, {"length", FT_I16, 2},
    {"receive_time", FT_DBL, 4}, {"clock_offset", FT_DBL, 12}, {"numsvs", FT_U8, 20})
DORV_LAYOUT_DEF(layout_0x6F01_block, 0, 27,
    {"prn", FT_U8, 0}, {"flagbyte", FT_U8, 1}, {"reserved", FT_U8, 2}, {"elev", FT_S8, 3},
    {"azim", FT_I16, 4}, {"signal_strength", FT_U8, 6}, {"pseudorange", FT_DBL, 7},
    {"carrier_phase", FT_DBL, 15}, {"Doppler", FT_SGL, 23})

// Signal levels: one 5-byte entry per satellite after the count.
DORV_LAYOUT_DEF(layout_0x47_entry, 0, 5,
    {"sv_prn", FT_U8, 0}, {"snr", FT_SGL, 1})
// clang-format on

#undef DORV_LAYOUT_DEF

// Every report whose whole decoder is its layout, for the field view and
// the tests.
inline constexpr const DORV_LAYOUT* dorv_fixed_layouts[] = {
    &layout_0x3D,   &layout_0x40,   &layout_0x41,   &layout_0x42,   &layout_0x43,   &layout_0x45,
    &layout_0x46,   &layout_0x48,   &layout_0x49,   &layout_0x4A,   &layout_0x4A_2, &layout_0x4B,
    &layout_0x4C,   &layout_0x4D,   &layout_0x4E,   &layout_0x4F,   &layout_0x54,   &layout_0x55,
    &layout_0x56,   &layout_0x57,   &layout_0x59,   &layout_0x5A,   &layout_0x5B,   &layout_0x5C,
    &layout_0x6E,   &layout_0x70,   &layout_0x72,   &layout_0x74,   &layout_0x78,   &layout_0x7F,
    &layout_0x82,   &layout_0x83,   &layout_0x84,   &layout_0x85,   &layout_0xBC,   &layout_0x8F03,
    &layout_0x8F15, &layout_0x8F17, &layout_0x8F18, &layout_0x8F19, &layout_0x8F23, &layout_0x8F24,
    &layout_0x8F25, &layout_0x8F26, &layout_0x8F27, &layout_0x8F40,
};

// The data block of a 0x58 system data report for a data type, or nullptr
// for a type that is accepted without decoding.
inline const DORV_LAYOUT* dorv_0x58_data_layout(uint8_t data_type) {
    switch (data_type) {
    case 2: return &layout_0x58_alm;
    case 3: return &layout_0x58_alh;
    case 4: return &layout_0x58_ion;
    case 5: return &layout_0x58_utc;
    case 6: return &layout_0x58_nav;
    default: return nullptr;
    }
}
