#include "t_format.h"

void send_cmd(const DORVPKT& cmd, const DORV_SENDB& sendb) {
    sendb(DLE);
    sendb(cmd.code);
    const int n = cmd.len < 0 ? 0 : (cmd.len > DORV_MAX_DATA ? DORV_MAX_DATA : cmd.len);
    for (int i = 0; i < n; ++i) {
        if (cmd.buf[i] == DLE) sendb(DLE);
        sendb(cmd.buf[i]);
    }
    sendb(DLE);
    sendb(ETX);
}

// ---- Command packet encoders ----------------------------------------------

namespace {

DORV_FIELDS super(DORVPKT& cmd, uint8_t subcode) {
    DORV_FIELDS f(cmd, DORV_SUPER_CMD);
    f.u8(subcode);
    return f;
}

// A refused command: code 0 tells every caller that nothing was built.
short refuse(DORVPKT& cmd) {
    cmd.code = 0;
    cmd.len = 0;
    cmd.status = 0;
    return 1;
}

short parse_3_singles(const DORVPKT& cmd, float& a, float& b, float& c) {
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

} // namespace

void cmd_0x1F(DORVPKT& cmd) {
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
    return static_cast<float>(d * 0.017453292519943334);
}

void cmd_0x2Aq(DORVPKT& cmd) {
    DORV_FIELDS(cmd, 0x2A);
}
void cmd_0x2As(DORVPKT& cmd, float alt) {
    DORV_FIELDS(cmd, 0x2A).sgl(alt).sgl(0.0f).u8(1);
}
void cmd_0x2Ad(DORVPKT& cmd) {
    DORV_FIELDS(cmd, 0x2A).sgl(0.0f).sgl(0.0f).u8(0);
}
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
    DORV_FIELDS(cmd, 0x35).u8(pos_code).u8(vel_code).u8(time_code).u8(aux_code);
}

void cmd_0x38q(DORVPKT& cmd, uint8_t data_type, uint8_t sv_prn) {
    DORV_FIELDS(cmd, 0x38).u8(DORV_SYSDATA_REQUEST).u8(data_type).u8(sv_prn);
}
short cmd_0x38s(DORVPKT& cmd, uint8_t data_type, uint8_t sv_prn, const uint8_t* data, int n) {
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
    if (cmd.len < 4 || cmd.len > DORV_MAX_DATA || cmd.buf[0] != DORV_SYSDATA_LOAD ||
        cmd.len != cmd.buf[3] + 4)
        return 1;
    data_type = cmd.buf[1];
    sv_prn = cmd.buf[2];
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
    DORV_FIELDS(cmd, 0x62).u8(diff_mode);
}
short cmd_0x62_parse(const DORVPKT& cmd, uint8_t& mode) {
    return parse_1_byte(cmd, mode);
}

void cmd_0x70q(DORVPKT& cmd) {
    DORV_FIELDS(cmd, 0x70);
}
void cmd_0x70s(DORVPKT& cmd, uint8_t dyn_switch, uint8_t static_switch, uint8_t alt_switch,
               uint8_t extra) {
    DORV_FIELDS(cmd, 0x70).u8(dyn_switch).u8(static_switch).u8(alt_switch).u8(extra);
}

void cmd_0x7Aq(DORVPKT& cmd) {
    DORV_FIELDS(cmd, 0x7A);
}
void cmd_0x7As(DORVPKT& cmd, uint8_t nmea_interval, int32_t nmea_mask) {
    DORV_FIELDS(cmd, 0x7A).u8(0).u8(nmea_interval).i32(nmea_mask);
}

void cmd_0x7Eq(DORVPKT& cmd) {
    DORV_FIELDS(cmd, 0x7E);
}
void cmd_0x7Es(DORVPKT& cmd, uint8_t Flags, uint16_t toh_offset, uint16_t AL_period,
               uint16_t CP_period, uint16_t ID_period, uint16_t LN_period, uint16_t PV_period,
               uint16_t ST_period, uint16_t TM_period, uint16_t VR_period, const char* VehicleID) {
    DORV_FIELDS f(cmd, 0x7E);
    f.u8(0).u8(Flags).u16(toh_offset).u16(AL_period).u16(CP_period).u16(ID_period);
    f.u16(LN_period).u16(PV_period).u16(ST_period).u16(TM_period).u16(VR_period);
    f.chars(VehicleID, 4, '\0');
}

void cmd_0xBBq(DORVPKT& cmd, uint8_t subcode) {
    DORV_FIELDS(cmd, 0xBB).u8(subcode);
}
short cmd_0xBBq_parse(const DORVPKT& cmd, uint8_t& subcode) {
    return parse_1_byte(cmd, subcode);
}
void cmd_0xBBs(DORVPKT& cmd, const DORV_RCVR_CFG& cfg) {
    DORV_FIELDS f(cmd, 0xBB);
    f.u8(cfg.bSubcode).u8(cfg.operating_mode).u8(cfg.dgps_mode).u8(cfg.dyn_code);
    if (cfg.bSubcode == 3) {
        f.at(6).u8(cfg.trackmode);
        f.at(12).sgl(cfg.elev_mask).sgl(cfg.cno_mask).sgl(cfg.dop_mask).sgl(cfg.dop_switch);
        f.at(35).u8(cfg.dgps_age_limit);
    } else {
        f.u8(cfg.trackmode).sgl(cfg.elev_mask).sgl(cfg.cno_mask).sgl(cfg.dop_mask);
        f.sgl(cfg.dop_switch).u8(cfg.dgps_age_limit);
    }
    f.at(40);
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
    DORV_FIELDS(cmd, 0xBC)
        .u8(port_num)
        .u8(in_baud)
        .u8(out_baud)
        .u8(data_bits)
        .u8(parity)
        .u8(stop_bits)
        .u8(flow_control)
        .u8(protocols_in)
        .u8(protocols_out)
        .u8(reserved);
}

void cmd_0x8E15q(DORVPKT& cmd) {
    super(cmd, 0x15);
}
short cmd_0x8E15q_parse(const DORVPKT& cmd) {
    return cmd.len == 1 ? 0 : 1;
}
void cmd_0x8E15s(DORVPKT& cmd, int16_t datum_idx) {
    const double none[5] = {};
    cmd_0x8E15s(cmd, datum_idx, none);
}
void cmd_0x8E15s(DORVPKT& cmd, int16_t datum_idx, const double (&datum_coeffs)[5]) {
    DORV_FIELDS f = super(cmd, 0x15);
    f.i16(datum_idx);
    for (double c : datum_coeffs)
        f.dbl(c);
}

void cmd_0x8E19(DORVPKT& cmd, uint8_t UTM_enabled) {
    super(cmd, 0x19).u8(0).u8(UTM_enabled ? 'E' : 'D');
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
    if (cmd.len != 2) return 1;
    enable = cmd.buf[1];
    return 0;
}

void cmd_0x8E26s(DORVPKT& cmd) {
    super(cmd, 0x26);
}

short cmd_0xxx(DORVPKT& cmd, const uint8_t* bytes, int n) {
    if (bytes == nullptr || n < 1 || n > 1 + DORV_RAW_MAX_DATA) return refuse(cmd);
    const uint8_t id = bytes[0];
    if (id == 0x00 || id == ETX || id == DLE) return refuse(cmd);
    DORV_FIELDS(cmd, id).bytes(bytes + 1, n - 1);
    return 0;
}
