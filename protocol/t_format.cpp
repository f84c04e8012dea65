/*
 * Builds the command packets for a GPS receiver, reads some of them back, and frames a packet for
 * the wire. An encoder fills a caller-owned DORVPKT, through a chain of DORV_FIELDS writes or a
 * packing template driven by a report layout; send_cmd then feeds the finished packet to a byte
 * sink. The parsers go the other way and judge a packet by its length, plus the operation byte for
 * 0x38. They do not look at the packet code, so the caller must pick the parser that fits it. No
 * state is kept between calls.
 */
#include "t_format.h"

#include "rpt_layout.h"

void send_cmd(const DORVPKT& cmd, const DORV_SENDB& sendb) {
    sendb(DLE);
    sendb(cmd.code);
    // A negative length sends an empty packet and an oversized one is cut, so the loop stays
    // within DORV_MAX_DATA whatever len holds.
    const int n = cmd.len < 0 ? 0 : (cmd.len > DORV_MAX_DATA ? DORV_MAX_DATA : cmd.len);
    for (int i = 0; i < n; ++i) {
        // Without the doubling, a data byte 0x10 followed by 0x03 would read as the end of the
        // packet. Code 0x3C with the single data byte 0x10 goes out as 10 3C 10 10 10 03. len
        // counts the data before doubling.
        if (cmd.buf[i] == DLE) sendb(DLE);
        sendb(cmd.buf[i]);
    }
    sendb(DLE);
    sendb(ETX);
}

// ---- Command packet encoders ----------------------------------------------

namespace {

// Returning the writer by value is fine: a copy of a packet writer still points at cmd.len, so
// fields chained by the caller go on counting from 1, after the subcode.
DORV_FIELDS super(DORVPKT& cmd, uint8_t subcode) {
    DORV_FIELDS f(cmd, DORV_SUPER_CMD);
    f.u8(subcode);
    return f;
}

// A refused command: code 0 tells every caller that nothing was built.
short refuse(DORVPKT& cmd) {
    // buf keeps its old bytes; with len 0 none of them count as data.
    cmd.code = 0;
    cmd.len = 0;
    cmd.status = 0;
    return 1;
}

short parse_3_singles(const DORVPKT& cmd, float& a, float& b, float& c) {
    // Three 4-byte singles at offsets 0, 4 and 8. The length is checked before any output is
    // written, so a rejected packet leaves the caller's values alone.
    if (cmd.len != 12) return 1;
    a = bGetSingle(cmd.buf);
    b = bGetSingle(cmd.buf + 4);
    c = bGetSingle(cmd.buf + 8);
    return 0;
}

short parse_1_byte(const DORVPKT& cmd, uint8_t& v) {
    if (cmd.len != 1) return 1;
    v = cmd.buf[0];
    return 0;
}

// Both 0xBB layouts take the same fields in the same order and differ in offsets, so one argument
// list serves either. The order here must match the field order of the layouts.
template <const DORV_LAYOUT& L> void put_rcvr_cfg(DORVPKT& cmd, const DORV_RCVR_CFG& c) {
    dorv_pack<L>(cmd, c.bSubcode, c.operating_mode, c.dgps_mode, c.dyn_code, c.trackmode,
                 c.elev_mask, c.cno_mask, c.dop_mask, c.dop_switch, c.dgps_age_limit);
}

} // namespace

void cmd_0x1F(DORVPKT& cmd) {
    // The temporary's constructor does all the work: it sets the code and zeroes status and len.
    // Bytes already in buf are not cleared.
    DORV_FIELDS(cmd, 0x1F);
}
void cmd_0x21(DORVPKT& cmd) {
    DORV_FIELDS(cmd, 0x21);
}
void cmd_0x24(DORVPKT& cmd) {
    DORV_FIELDS(cmd, 0x24);
}
void cmd_0x25(DORVPKT& cmd) {
    DORV_FIELDS(cmd, 0x25);
}
void cmd_0x26(DORVPKT& cmd) {
    DORV_FIELDS(cmd, 0x26);
}
void cmd_0x27(DORVPKT& cmd) {
    DORV_FIELDS(cmd, 0x27);
}
void cmd_0x2D(DORVPKT& cmd) {
    DORV_FIELDS(cmd, 0x2D);
}
void cmd_0x37(DORVPKT& cmd) {
    DORV_FIELDS(cmd, 0x37);
}

void cmd_0x1E(DORVPKT& cmd, uint8_t reset_code) {
    DORV_FIELDS(cmd, 0x1E).u8(reset_code);
}
short cmd_0x1E_parse(const DORVPKT& cmd, uint8_t& reset_code) {
    return parse_1_byte(cmd, reset_code);
}

void cmd_0x23(DORVPKT& cmd, float x, float y, float z) {
    DORV_FIELDS(cmd, 0x23).sgl(x).sgl(y).sgl(z);
}
void cmd_0x31(DORVPKT& cmd, float x, float y, float z) {
    DORV_FIELDS(cmd, 0x31).sgl(x).sgl(y).sgl(z);
}
void cmd_0x2B(DORVPKT& cmd, float lat, float lon, float alt) {
    DORV_FIELDS(cmd, 0x2B).sgl(lat).sgl(lon).sgl(alt);
}
void cmd_0x32(DORVPKT& cmd, float lat, float lon, float alt) {
    DORV_FIELDS(cmd, 0x32).sgl(lat).sgl(lon).sgl(alt);
}
short cmd_0x23_parse(const DORVPKT& cmd, float& x, float& y, float& z) {
    return parse_3_singles(cmd, x, y, z);
}
short cmd_0x31_parse(const DORVPKT& cmd, float& x, float& y, float& z) {
    return parse_3_singles(cmd, x, y, z);
}
short cmd_0x2B_parse(const DORVPKT& cmd, float& lat, float& lon, float& alt) {
    return parse_3_singles(cmd, lat, lon, alt);
}
short cmd_0x32_parse(const DORVPKT& cmd, float& lat, float& lon, float& alt) {
    return parse_3_singles(cmd, lat, lon, alt);
}

float dorv_deg_to_rad(double deg) {
    const float d = static_cast<float>(deg);
    // The single is widened to double for the product, so rounding to single happens once on the
    // input and once on the result. 180 degrees gives about 3.1415927.
    return static_cast<float>(d * 0.017453292519943334);
}

void cmd_0x2Aq(DORVPKT& cmd) {
    DORV_FIELDS(cmd, 0x2A);
}
void cmd_0x2As(DORVPKT& cmd, float alt) {
    // The layout belongs to report 0x4A, so the command's own ID is passed separately.
    dorv_pack_as<layout_0x4A_2>(cmd, 0x2A, alt, 0.0f, uint8_t{1});
}
void cmd_0x2Ad(DORVPKT& cmd) {
    dorv_pack_as<layout_0x4A_2>(cmd, 0x2A, 0.0f, 0.0f, uint8_t{0});
}
// The length separates the query (0) from the 9-byte form, where the flag follows two singles at
// offset 8. Any nonzero flag counts as set, the second single is ignored, and alt keeps its old
// value for query and disable.
short cmd_0x2A_parse(const DORVPKT& cmd, uint8_t& op, float& alt) {
    if (cmd.len == 0) {
        op = DORV_ALT_QUERY;
        return 0;
    }
    if (cmd.len != 9) return 1;
    if (cmd.buf[8] == 0) {
        op = DORV_ALT_DISABLE;
    } else {
        op = DORV_ALT_SET;
        alt = bGetSingle(cmd.buf);
    }
    return 0;
}

void cmd_0x2E(DORVPKT& cmd, float time_of_week, int16_t week) {
    DORV_FIELDS(cmd, 0x2E).sgl(time_of_week).i16(week);
}
short cmd_0x2E_parse(const DORVPKT& cmd, float& time_of_week, int16_t& week) {
    // A 4-byte single followed by a 2-byte week makes 6.
    if (cmd.len != 6) return 1;
    time_of_week = bGetSingle(cmd.buf);
    week = bGetShort(cmd.buf + 4);
    return 0;
}

void cmd_0x35q(DORVPKT& cmd) {
    DORV_FIELDS(cmd, 0x35);
}
void cmd_0x35s(DORVPKT& cmd, uint8_t pos_code, uint8_t vel_code, uint8_t time_code,
               uint8_t aux_code) {
    dorv_pack_as<layout_0x55>(cmd, 0x35, pos_code, vel_code, time_code, aux_code);
}

void cmd_0x38q(DORVPKT& cmd, uint8_t data_type, uint8_t sv_prn) {
    DORV_FIELDS(cmd, 0x38).u8(DORV_SYSDATA_REQUEST).u8(data_type).u8(sv_prn);
}
short cmd_0x38s(DORVPKT& cmd, uint8_t data_type, uint8_t sv_prn, const uint8_t* data, int n) {
    // The limit leaves room for the four bytes in front of the block, so the writer cannot
    // overflow and drop its tail. A block of 0 bytes is accepted if the pointer is not null.
    if (data == nullptr || n < 0 || n > DORV_SYSDATA_MAX_BLOCK) return refuse(cmd);
    DORV_FIELDS(cmd, 0x38)
        .u8(DORV_SYSDATA_LOAD)
        .u8(data_type)
        .u8(sv_prn)
        .u8(static_cast<uint8_t>(n))
        .bytes(data, n);
    return 0;
}
short cmd_0x38q_parse(const DORVPKT& cmd, uint8_t& data_type, uint8_t& sv_prn) {
    if (cmd.len != 3 || cmd.buf[0] != DORV_SYSDATA_REQUEST) return 1;
    data_type = cmd.buf[1];
    sv_prn = cmd.buf[2];
    return 0;
}
short cmd_0x38s_parse(const DORVPKT& cmd, uint8_t& data_type, uint8_t& sv_prn, const uint8_t*& data,
                      int& n) {
    // The order matters: len must be at least 4 before buf[3] can be trusted as data of this
    // packet. A 32-byte block has buf[3] = 32 and len = 36. The sum is done in int, so a length
    // byte near 255 does not wrap.
    if (cmd.len < 4 || cmd.len > DORV_MAX_DATA || cmd.buf[0] != DORV_SYSDATA_LOAD ||
        cmd.len != cmd.buf[3] + 4)
        return 1;
    data_type = cmd.buf[1];
    sv_prn = cmd.buf[2];
    // No copy is made, so data is valid only as long as cmd lives and its buffer is not refilled.
    data = cmd.buf + 4;
    n = cmd.buf[3];
    return 0;
}

void cmd_0x3C(DORVPKT& cmd, uint8_t sv_prn) {
    DORV_FIELDS(cmd, 0x3C).u8(sv_prn);
}
void cmd_0x65(DORVPKT& cmd, uint8_t sv_prn) {
    DORV_FIELDS(cmd, 0x65).u8(sv_prn);
}
short cmd_0x3C_parse(const DORVPKT& cmd, uint8_t& sv_prn) {
    return parse_1_byte(cmd, sv_prn);
}
short cmd_0x65_parse(const DORVPKT& cmd, uint8_t& sv_prn) {
    return parse_1_byte(cmd, sv_prn);
}

void cmd_0x62q(DORVPKT& cmd) {
    DORV_FIELDS(cmd, 0x62).u8(DORV_DGPS_QUERY);
}
void cmd_0x62s(DORVPKT& cmd, uint8_t diff_mode) {
    dorv_pack_as<layout_0x82>(cmd, 0x62, diff_mode);
}
// Query and set have the same one-byte shape; the caller tells them apart by comparing mode with
// DORV_DGPS_QUERY.
short cmd_0x62_parse(const DORVPKT& cmd, uint8_t& mode) {
    return parse_1_byte(cmd, mode);
}

void cmd_0x70q(DORVPKT& cmd) {
    DORV_FIELDS(cmd, 0x70);
}
void cmd_0x70s(DORVPKT& cmd, uint8_t dyn_switch, uint8_t static_switch, uint8_t alt_switch,
               uint8_t extra) {
    // Command and report share the ID 0x70, so no separate ID is passed, unlike with dorv_pack_as.
    dorv_pack<layout_0x70>(cmd, dyn_switch, static_switch, alt_switch, extra);
}

void cmd_0x7Aq(DORVPKT& cmd) {
    DORV_FIELDS(cmd, 0x7A);
}
void cmd_0x7As(DORVPKT& cmd, uint8_t nmea_interval, int32_t nmea_mask) {
    dorv_pack_as<layout_0x7B>(cmd, 0x7A, uint8_t{0}, nmea_interval, nmea_mask);
}

void cmd_0x7Eq(DORVPKT& cmd) {
    DORV_FIELDS(cmd, 0x7E);
}
void cmd_0x7Es(DORVPKT& cmd, uint8_t Flags, uint16_t toh_offset, uint16_t AL_period,
               uint16_t CP_period, uint16_t ID_period, uint16_t LN_period, uint16_t PV_period,
               uint16_t ST_period, uint16_t TM_period, uint16_t VR_period, const char* VehicleID) {
    dorv_pack_as<layout_0x7F>(cmd, 0x7E, uint8_t{0}, Flags, toh_offset, AL_period, CP_period,
                              ID_period, LN_period, PV_period, ST_period, TM_period, VR_period,
                              VehicleID);
}

void cmd_0xBBq(DORVPKT& cmd, uint8_t subcode) {
    DORV_FIELDS(cmd, 0xBB).u8(subcode);
}
// The one-byte length tells a query from the 40-byte set form, which gives 1 here.
short cmd_0xBBq_parse(const DORVPKT& cmd, uint8_t& subcode) {
    return parse_1_byte(cmd, subcode);
}
void cmd_0xBBs(DORVPKT& cmd, const DORV_RCVR_CFG& cfg) {
    // Any subcode other than 3 gets the subcode-0 offsets, but cfg.bSubcode itself is still handed
    // to the packer unchanged.
    if (cfg.bSubcode == 3)
        put_rcvr_cfg<layout_0xBB_3>(cmd, cfg);
    else
        put_rcvr_cfg<layout_0xBB_0>(cmd, cfg);
}

void cmd_0xBCq(DORVPKT& cmd, uint8_t port_num) {
    DORV_FIELDS(cmd, 0xBC).u8(port_num);
}
short cmd_0xBCq_parse(const DORVPKT& cmd, uint8_t& port_num) {
    return parse_1_byte(cmd, port_num);
}
void cmd_0xBCs(DORVPKT& cmd, uint8_t port_num, uint8_t in_baud, uint8_t out_baud, uint8_t data_bits,
               uint8_t parity, uint8_t stop_bits, uint8_t flow_control, uint8_t protocols_in,
               uint8_t protocols_out, uint8_t reserved) {
    dorv_pack<layout_0xBC>(cmd, port_num, in_baud, out_baud, data_bits, parity, stop_bits,
                           flow_control, protocols_in, protocols_out, reserved);
}

void cmd_0x8E15q(DORVPKT& cmd) {
    super(cmd, 0x15);
}
short cmd_0x8E15q_parse(const DORVPKT& cmd) {
    // The length alone is tested; the caller must already have chosen this parser by the subcode
    // in buf[0].
    return cmd.len == 1 ? 0 : 1;
}
void cmd_0x8E15s(DORVPKT& cmd, int16_t datum_idx) {
    const double none[5] = {};
    // Passing the array selects the overload below, so both forms produce the same packet size.
    cmd_0x8E15s(cmd, datum_idx, none);
}
void cmd_0x8E15s(DORVPKT& cmd, int16_t datum_idx, const double (&datum_coeffs)[5]) {
    dorv_pack_as<layout_0x8F15>(cmd, DORV_SUPER_CMD, datum_idx, datum_coeffs);
}

// UTM_enabled is passed on as given, so the caller supplies the letter itself, not 1 or 0 as for
// 0x8E-20.
void cmd_0x8E19(DORVPKT& cmd, uint8_t UTM_enabled) {
    dorv_pack_as<layout_0x8F19>(cmd, DORV_SUPER_CMD, UTM_enabled);
}

void cmd_0x8E19q(DORVPKT& cmd) {
    super(cmd, 0x19);
}

void cmd_0x8E20(DORVPKT& cmd, uint8_t enable) {
    super(cmd, 0x20).u8(enable);
}
void cmd_0x8E20q(DORVPKT& cmd) {
    super(cmd, 0x20);
}
short cmd_0x8E20_parse(const DORVPKT& cmd, uint8_t& enable) {
    // Subcode plus enable byte. The bare query has length 1 and so returns 1, with enable
    // untouched.
    if (cmd.len != 2) return 1;
    enable = cmd.buf[1];
    return 0;
}

void cmd_0x8E26s(DORVPKT& cmd) {
    super(cmd, 0x26);
}

short cmd_0xxx(DORVPKT& cmd, const uint8_t* bytes, int n) {
    // n includes the ID, so 1 to 20 bytes pass; n = 1 builds a bare ID with len 0.
    if (bytes == nullptr || n < 1 || n > 1 + DORV_RAW_MAX_DATA) return refuse(cmd);
    const uint8_t id = bytes[0];
    // After the opening DLE, ETX would read as the end of a packet and DLE as a doubled data byte.
    // Code 0 is already taken as the mark of a refused command.
    if (id == 0x00 || id == ETX || id == DLE) return refuse(cmd);
    DORV_FIELDS(cmd, id).bytes(bytes + 1, n - 1);
    return 0;
}
