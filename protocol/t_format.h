// Send side of the protocol: the big-endian field codec, send_cmd and the
// command packet encoders.
//
// Command layouts. A query is the bare ID, plus a selector byte where the
// command has one (satellite for 0x3C and 0x65, operation/type/satellite for
// 0x38, mode 4 for 0x62, subcode for 0xBB, port for 0xBC); a 0x8E query is
// just its subcode. A set form carries the fields of the report that answers
// it, in the same order and at the same offsets (0x35/0x55, 0x62/0x82,
// 0x70/0x70, 0x7A/0x7B, 0x7E/0x7F, 0xBB/0xBB, 0xBC/0xBC, 0x2A/0x4A 9-byte,
// 0x38 load/0x58, 0x8E-15/0x8F-15, 0x8E-19/0x8F-19); all but the 0x38 load
// are packed from the report's layout in rpt_layout.h, so the report decoder
// reads back exactly what the encoder wrote. Commands with no matching report
// have a parser here. The simulated receiver decodes with these same
// functions, so the two sides cannot drift apart.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <functional>

#include "t_struct.h"

// ---- Field codec -------------------------------------------------------
// Built from shifts and bit casts, so the wire order is right on any host.

inline int16_t bGetShort(const uint8_t* bp) {
    return static_cast<int16_t>(static_cast<uint16_t>((bp[0] << 8) | bp[1]));
}
inline uint32_t bGetULong(const uint8_t* bp) {
    return (static_cast<uint32_t>(bp[0]) << 24) | (static_cast<uint32_t>(bp[1]) << 16) |
           (static_cast<uint32_t>(bp[2]) << 8) | static_cast<uint32_t>(bp[3]);
}
inline int32_t bGetLong(const uint8_t* bp) {
    return static_cast<int32_t>(bGetULong(bp));
}
inline float bGetSingle(const uint8_t* bp) {
    return std::bit_cast<float>(bGetULong(bp));
}
inline double bGetDouble(const uint8_t* bp) {
    const uint64_t v = (static_cast<uint64_t>(bGetULong(bp)) << 32) | bGetULong(bp + 4);
    return std::bit_cast<double>(v);
}

inline void bPutShort(const uint16_t* in, uint8_t* out) {
    out[0] = static_cast<uint8_t>(*in >> 8);
    out[1] = static_cast<uint8_t>(*in);
}
inline void bPutShort(const int16_t* in, uint8_t* out) {
    const uint16_t u = static_cast<uint16_t>(*in);
    bPutShort(&u, out);
}
inline void bPutULong(const uint32_t* in, uint8_t* out) {
    out[0] = static_cast<uint8_t>(*in >> 24);
    out[1] = static_cast<uint8_t>(*in >> 16);
    out[2] = static_cast<uint8_t>(*in >> 8);
    out[3] = static_cast<uint8_t>(*in);
}
inline void bPutULong(const int32_t* in, uint8_t* out) {
    const uint32_t u = static_cast<uint32_t>(*in);
    bPutULong(&u, out);
}
inline void bPutFloat(const float* in, uint8_t* out) {
    const uint32_t u = std::bit_cast<uint32_t>(*in);
    bPutULong(&u, out);
}
inline void bPutDouble(const double* in, uint8_t* out) {
    const uint64_t u = std::bit_cast<uint64_t>(*in);
    const uint32_t hi = static_cast<uint32_t>(u >> 32), lo = static_cast<uint32_t>(u);
    bPutULong(&hi, out);
    bPutULong(&lo, out + 4);
}

// ---- Field writer -----------------------------------------------------------

// Writes big-endian fields one after another into a packet or a data block;
// each encoder is its layout written as one chain of these calls. Writing
// stops at the end of the buffer (overflow() then says so), so no layout can
// run past it.
class DORV_FIELDS {
  public:
    // Into a packet: sets its code, status 0, and len as fields are written.
    DORV_FIELDS(DORVPKT& pkt, uint8_t code) : buf_(pkt.buf), cap_(DORV_MAX_DATA), len_(&pkt.len) {
        pkt.code = code;
        pkt.status = 0;
        *len_ = 0;
    }
    // Into a data block of fixed size.
    template <size_t N>
    explicit DORV_FIELDS(uint8_t (&out)[N]) : DORV_FIELDS(out, static_cast<int>(N)) {}
    DORV_FIELDS(uint8_t* out, int cap) : buf_(out), cap_(cap), len_(&own_len_) {}
    // A copy of a block writer counts in its own length, not the original's.
    DORV_FIELDS(const DORV_FIELDS& o)
        : buf_(o.buf_), cap_(o.cap_), len_(o.len_ == &o.own_len_ ? &own_len_ : o.len_),
          own_len_(o.own_len_), overflow_(o.overflow_) {}
    DORV_FIELDS& operator=(const DORV_FIELDS&) = delete;

    DORV_FIELDS& u8(uint8_t v) {
        if (room(1)) buf_[(*len_)++] = v;
        return *this;
    }
    DORV_FIELDS& i16(int16_t v) {
        if (room(2)) bPutShort(&v, put(2));
        return *this;
    }
    DORV_FIELDS& u16(uint16_t v) {
        if (room(2)) bPutShort(&v, put(2));
        return *this;
    }
    DORV_FIELDS& i32(int32_t v) {
        if (room(4)) bPutULong(&v, put(4));
        return *this;
    }
    DORV_FIELDS& u32(uint32_t v) {
        if (room(4)) bPutULong(&v, put(4));
        return *this;
    }
    DORV_FIELDS& sgl(float v) {
        if (room(4)) bPutFloat(&v, put(4));
        return *this;
    }
    DORV_FIELDS& dbl(double v) {
        if (room(8)) bPutDouble(&v, put(8));
        return *this;
    }
    DORV_FIELDS& sgls(const float* v, int n) {
        for (int i = 0; i < n; ++i)
            sgl(v[i]);
        return *this;
    }
    DORV_FIELDS& bytes(const uint8_t* p, int n) {
        for (int i = 0; i < n; ++i)
            u8(p[i]);
        return *this;
    }
    DORV_FIELDS& zeros(int n) {
        for (int i = 0; i < n; ++i)
            u8(0);
        return *this;
    }
    // n characters of s, padded with pad after its end.
    DORV_FIELDS& chars(const char* s, int n, char pad) {
        bool ended = s == nullptr;
        for (int i = 0; i < n; ++i) {
            if (!ended && s[i] == '\0') ended = true;
            u8(static_cast<uint8_t>(ended ? pad : s[i]));
        }
        return *this;
    }
    // Zeros up to an absolute offset, for layouts with gaps.
    DORV_FIELDS& at(int offset) {
        while (*len_ < offset && !overflow_)
            u8(0);
        return *this;
    }

    int length() const { return *len_; }
    bool overflow() const { return overflow_; }

  private:
    bool room(int n) {
        if (*len_ + n <= cap_) return true;
        overflow_ = true;
        return false;
    }
    uint8_t* put(int n) {
        uint8_t* p = buf_ + *len_;
        *len_ = static_cast<int16_t>(*len_ + n);
        return p;
    }

    uint8_t* buf_;
    int cap_;
    int16_t* len_;
    int16_t own_len_ = 0;
    bool overflow_ = false;
};

// ---- Sending -------------------------------------------------------------

// Byte sink: takes one byte, returns a status that send_cmd ignores.
using DORV_SENDB = std::function<int16_t(uint8_t)>;

// Writes DLE, ID, the data with every 0x10 doubled, DLE, ETX; byte by byte,
// nothing buffered. The ID is never doubled.
void send_cmd(const DORVPKT& cmd, const DORV_SENDB& sendb);

// ---- Command packet encoders ----------------------------------------------
// Each fills code, len and buf (for 0x8E the subcode in buf[0]) and sets
// status to 0; counter is left alone. Suffix q = query, s = set, d = disable.
// Parsers return 0 when the layout matches and 1 on a wrong length (or a
// wrong operation where noted); on 1 they write no output.

// Requests with no data. The keystroke table binds these directly, so they
// keep the plain handler signature.
void cmd_0x1F(DORVPKT& cmd); // software version -> 0x45
void cmd_0x21(DORVPKT& cmd); // GPS time -> 0x41
void cmd_0x24(DORVPKT& cmd); // satellite selection -> 0x6D
void cmd_0x25(DORVPKT& cmd); // soft reset -> 0x45
void cmd_0x26(DORVPKT& cmd); // health -> 0x46, 0x4B
void cmd_0x27(DORVPKT& cmd); // signal levels -> 0x47
void cmd_0x2D(DORVPKT& cmd); // oscillator offset -> 0x4D
void cmd_0x37(DORVPKT& cmd); // last fix -> 0x57

// Cold start: one reset code byte.
inline constexpr uint8_t DORV_RESET_ERASE_RAM = 'K';
inline constexpr uint8_t DORV_RESET_FACTORY = 'F';
void cmd_0x1E(DORVPKT& cmd, uint8_t reset_code);
short cmd_0x1E_parse(const DORVPKT& cmd, uint8_t& reset_code);

// Positions as singles: ECEF x, y, z in metres (0x23 initial, 0x31 accurate);
// latitude and longitude in radians and altitude in metres (0x2B initial,
// 0x32 accurate).
void cmd_0x23(DORVPKT& cmd, float x, float y, float z);
void cmd_0x31(DORVPKT& cmd, float x, float y, float z);
void cmd_0x2B(DORVPKT& cmd, float lat, float lon, float alt);
void cmd_0x32(DORVPKT& cmd, float lat, float lon, float alt);
short cmd_0x23_parse(const DORVPKT& cmd, float& x, float& y, float& z);
short cmd_0x31_parse(const DORVPKT& cmd, float& x, float& y, float& z);
short cmd_0x2B_parse(const DORVPKT& cmd, float& lat, float& lon, float& alt);
short cmd_0x32_parse(const DORVPKT& cmd, float& lat, float& lon, float& alt);

// Degrees typed by the user to the radians that 0x2B and 0x32 carry: the
// value is rounded to a single first and the product rounded again, so every
// caller sends the same bits for the same input.
float dorv_deg_to_rad(double deg);

// Altitude for 2-D fixes. The set and disable forms use the 9-byte 0x4A
// layout (alt, a zero single, flag 1 = hold on / 0 = off); the query is bare.
inline constexpr uint8_t DORV_ALT_QUERY = 0;
inline constexpr uint8_t DORV_ALT_SET = 1;
inline constexpr uint8_t DORV_ALT_DISABLE = 2;
void cmd_0x2Aq(DORVPKT& cmd);
void cmd_0x2As(DORVPKT& cmd, float alt);
void cmd_0x2Ad(DORVPKT& cmd);
// op is one of DORV_ALT_*; alt is written for the set form only.
short cmd_0x2A_parse(const DORVPKT& cmd, uint8_t& op, float& alt);

// GPS time: time of week (single, seconds) and week number.
void cmd_0x2E(DORVPKT& cmd, float time_of_week, int16_t week);
short cmd_0x2E_parse(const DORVPKT& cmd, float& time_of_week, int16_t& week);

// I/O options: position, velocity, timing and auxiliary option bytes.
void cmd_0x35q(DORVPKT& cmd);
void cmd_0x35s(DORVPKT& cmd, uint8_t pos_code, uint8_t vel_code, uint8_t time_code,
               uint8_t aux_code);

// Satellite system data. The request carries operation 1, the data type and
// the satellite; the load form is the 0x58 layout with operation 2, the
// block length and the block, so a downloaded block goes back unchanged.
inline constexpr uint8_t DORV_SYSDATA_REQUEST = 1;
inline constexpr uint8_t DORV_SYSDATA_LOAD = 2;
inline constexpr int DORV_SYSDATA_MAX_BLOCK = DORV_MAX_DATA - 4;
void cmd_0x38q(DORVPKT& cmd, uint8_t data_type, uint8_t sv_prn);
// Refuses (result 1, code 0, len 0: nothing to send) a null block or a
// block size outside 0..DORV_SYSDATA_MAX_BLOCK.
short cmd_0x38s(DORVPKT& cmd, uint8_t data_type, uint8_t sv_prn, const uint8_t* data, int n);
// Result 1 also when the operation byte is not a request.
short cmd_0x38q_parse(const DORVPKT& cmd, uint8_t& data_type, uint8_t& sv_prn);
// data points into cmd.buf. Result 1 also when the operation is not a load
// or the length byte disagrees with the packet length.
short cmd_0x38s_parse(const DORVPKT& cmd, uint8_t& data_type, uint8_t& sv_prn, const uint8_t*& data,
                      int& n);

// Tracking status (0x3C) and DGPS corrections (0x65): satellite 0 asks for all.
void cmd_0x3C(DORVPKT& cmd, uint8_t sv_prn);
void cmd_0x65(DORVPKT& cmd, uint8_t sv_prn);
short cmd_0x3C_parse(const DORVPKT& cmd, uint8_t& sv_prn);
short cmd_0x65_parse(const DORVPKT& cmd, uint8_t& sv_prn);

// DGPS mode: one mode byte; mode 4 asks for the current mode.
inline constexpr uint8_t DORV_DGPS_QUERY = 4;
void cmd_0x62q(DORVPKT& cmd);
void cmd_0x62s(DORVPKT& cmd, uint8_t diff_mode);
short cmd_0x62_parse(const DORVPKT& cmd, uint8_t& mode);

// Position filter switches.
void cmd_0x70q(DORVPKT& cmd);
void cmd_0x70s(DORVPKT& cmd, uint8_t dyn_switch, uint8_t static_switch, uint8_t alt_switch,
               uint8_t extra);

// NMEA output: subcode 0, interval in seconds, sentence mask.
void cmd_0x7Aq(DORVPKT& cmd);
void cmd_0x7As(DORVPKT& cmd, uint8_t nmea_interval, int32_t nmea_mask);

// BEXA output: subcode 0, flags, the nine 16-bit periods and a vehicle ID of
// up to 4 characters (shorter IDs are padded with zero bytes; null = none).
void cmd_0x7Eq(DORVPKT& cmd);
void cmd_0x7Es(DORVPKT& cmd, uint8_t Flags, uint16_t toh_offset, uint16_t AL_period,
               uint16_t CP_period, uint16_t ID_period, uint16_t LN_period, uint16_t PV_period,
               uint16_t ST_period, uint16_t TM_period, uint16_t VR_period, const char* VehicleID);

// Receiver configuration. The query names the layout wanted (subcode 0 or
// 3); the set is the 40-byte report layout of cfg.bSubcode, written with the
// subcode-3 offsets when it is 3 and the subcode-0 offsets otherwise; unused
// bytes are zero.
void cmd_0xBBq(DORVPKT& cmd, uint8_t subcode);
short cmd_0xBBq_parse(const DORVPKT& cmd, uint8_t& subcode);
void cmd_0xBBs(DORVPKT& cmd, const DORV_RCVR_CFG& cfg);

// Receiver serial port. Port codes: baud 1..9 = 110..38400, data bits 2 = 7
// and 3 = 8, parity 0/1/2 = none/odd/even, stop bits 0/1 = 1/2.
inline constexpr uint8_t DORV_PORT_PROTOCOL_DORV = 2;
void cmd_0xBCq(DORVPKT& cmd, uint8_t port_num);
short cmd_0xBCq_parse(const DORVPKT& cmd, uint8_t& port_num);
void cmd_0xBCs(DORVPKT& cmd, uint8_t port_num, uint8_t in_baud, uint8_t out_baud, uint8_t data_bits,
               uint8_t parity, uint8_t stop_bits, uint8_t flow_control, uint8_t protocols_in,
               uint8_t protocols_out, uint8_t reserved);

// 0x8E-15 datum: the query is the subcode alone; the set is the 0x8F-15
// layout, with zero coefficients when only the index is given.
void cmd_0x8E15q(DORVPKT& cmd);
short cmd_0x8E15q_parse(const DORVPKT& cmd);
void cmd_0x8E15s(DORVPKT& cmd, int16_t datum_idx);
void cmd_0x8E15s(DORVPKT& cmd, int16_t datum_idx, const double (&datum_coeffs)[5]);

// 0x8E-19 UTM output on/off, in the 0x8F-19 layout ('E' or 'D' at byte 2).
// The query is the subcode alone.
void cmd_0x8E19(DORVPKT& cmd, uint8_t UTM_enabled);
void cmd_0x8E19q(DORVPKT& cmd);

// 0x8E-20 position/velocity superpacket output: 1 = on, 0 = off. The
// receiver answers with a 0x8F-20 report.
void cmd_0x8E20(DORVPKT& cmd, uint8_t enable);
// The subcode alone asks for one 0x8F-20 report, leaving the output as it is.
void cmd_0x8E20q(DORVPKT& cmd);
short cmd_0x8E20_parse(const DORVPKT& cmd, uint8_t& enable);

// 0x8E-26 save the settings to non-volatile memory.
void cmd_0x8E26s(DORVPKT& cmd);

// Raw packet typed in hex: bytes[0] is the ID, then up to 19 data bytes.
// Refuses (result 1, code 0, len 0) an empty or longer input, and the IDs
// 0x00, 0x03 and 0x10, which no receiver can frame after a DLE.
inline constexpr int DORV_RAW_MAX_DATA = 19;
short cmd_0xxx(DORVPKT& cmd, const uint8_t* bytes, int n);
