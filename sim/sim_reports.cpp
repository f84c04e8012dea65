#include "sim_reports.h"

#include <cmath>
#include <cstring>

#include "t_format.h"

namespace {

DORV_FIELDS super(DORVPKT& r, uint8_t subcode) {
    DORV_FIELDS w(r, DORV_SUPER_RPT);
    w.u8(subcode);
    return w;
}

uint8_t stop_byte(uint8_t stop_bits) {
    return stop_bits == 1 ? 7 : 8;
}

} // namespace

void sim_rpt_0x13(DORVPKT& r, const DORVPKT& bad) {
    DORV_FIELDS w(r, 0x13);
    w.u8(bad.code);
    const int n = bad.len < 0 ? 0 : (bad.len > DORV_MAX_DATA - 1 ? DORV_MAX_DATA - 1 : bad.len);
    w.bytes(bad.buf, n);
}

namespace {

// Channel A (0x3D) and channel B (0x8F-03) configurations share one layout.
void channel_config(DORV_FIELDS&& w, uint8_t tx_baud_index, uint8_t rx_baud_index,
                    uint8_t char_format_index, uint8_t stop_bits, uint8_t tx_mode_index,
                    uint8_t rx_mode_index) {
    w.u8(tx_baud_index)
        .u8(rx_baud_index)
        .u8(char_format_index)
        .u8(stop_byte(stop_bits))
        .u8(tx_mode_index)
        .u8(rx_mode_index);
}

} // namespace

void sim_rpt_0x3D(DORVPKT& r, uint8_t tx_baud_index, uint8_t rx_baud_index,
                  uint8_t char_format_index, uint8_t stop_bits, uint8_t tx_mode_index,
                  uint8_t rx_mode_index) {
    channel_config(DORV_FIELDS(r, 0x3D), tx_baud_index, rx_baud_index, char_format_index, stop_bits,
                   tx_mode_index, rx_mode_index);
}

void sim_rpt_0x40(DORVPKT& r, uint8_t sv_prn, float t_zc, int16_t week_num, float eccentricity,
                  float t_oa, float i_0, float OMEGA_dot, float sqrt_A, float OMEGA_0, float omega,
                  float M_0) {
    DORV_FIELDS(r, 0x40)
        .u8(sv_prn)
        .sgl(t_zc)
        .i16(week_num)
        .sgl(eccentricity)
        .sgl(t_oa)
        .sgl(i_0)
        .sgl(OMEGA_dot)
        .sgl(sqrt_A)
        .sgl(OMEGA_0)
        .sgl(omega)
        .sgl(M_0);
}

void sim_rpt_0x41(DORVPKT& r, float time_of_week, int16_t week_num, float UTC_offset) {
    DORV_FIELDS(r, 0x41).sgl(time_of_week).i16(week_num).sgl(UTC_offset);
}

void sim_rpt_0x42(DORVPKT& r, const float (&pos_ECEF)[3], float time_of_fix) {
    DORV_FIELDS(r, 0x42).sgls(pos_ECEF, 3).sgl(time_of_fix);
}

void sim_rpt_0x43(DORVPKT& r, const float (&ECEF_vel)[3], float freq_offset, float time_of_fix) {
    DORV_FIELDS(r, 0x43).sgls(ECEF_vel, 3).sgl(freq_offset).sgl(time_of_fix);
}

void sim_rpt_0x45(DORVPKT& r, const uint8_t (&version)[10]) {
    DORV_FIELDS(r, 0x45).bytes(version, 10);
}

void sim_rpt_0x46(DORVPKT& r, uint8_t status_code, uint8_t error_code) {
    DORV_FIELDS(r, 0x46).u8(status_code).u8(error_code);
}

void sim_rpt_0x47(DORVPKT& r, uint8_t nsvs, const uint8_t* sv_prn, const float* snr) {
    if (nsvs > 51) nsvs = 51;
    DORV_FIELDS w(r, 0x47);
    w.u8(nsvs);
    for (int i = 0; i < nsvs; ++i)
        w.u8(sv_prn[i]).sgl(snr[i]);
}

void sim_rpt_0x48(DORVPKT& r, const char* message) {
    DORV_FIELDS(r, 0x48).chars(message, 22, ' ');
}

void sim_rpt_0x49(DORVPKT& r, const uint8_t (&sv_health)[32]) {
    DORV_FIELDS(r, 0x49).bytes(sv_health, 32);
}

void sim_rpt_0x4A(DORVPKT& r, float lat, float lon, float alt, float clock_bias,
                  float time_of_fix) {
    DORV_FIELDS(r, 0x4A).sgl(lat).sgl(lon).sgl(alt).sgl(clock_bias).sgl(time_of_fix);
}

void sim_rpt_0x4A_2(DORVPKT& r, float alt, float dummy, uint8_t alt_flag) {
    DORV_FIELDS(r, 0x4A).sgl(alt).sgl(dummy).u8(alt_flag);
}

void sim_rpt_0x4B(DORVPKT& r, uint8_t machine_id, uint8_t status_1, uint8_t status_2) {
    DORV_FIELDS(r, 0x4B).u8(machine_id).u8(status_1).u8(status_2);
}

void sim_rpt_0x4C(DORVPKT& r, uint8_t dyn_code, float el_mask, float snr_mask, float dop_mask,
                  float dop_switch) {
    DORV_FIELDS(r, 0x4C).u8(dyn_code).sgl(el_mask).sgl(snr_mask).sgl(dop_mask).sgl(dop_switch);
}

void sim_rpt_0x4D(DORVPKT& r, float osc_offset) {
    DORV_FIELDS(r, 0x4D).sgl(osc_offset);
}

void sim_rpt_0x4E(DORVPKT& r, uint8_t response) {
    DORV_FIELDS(r, 0x4E).u8(response);
}

void sim_rpt_0x4F(DORVPKT& r, double a0, float a1, int16_t dt_ls, float time_of_data, int16_t wn_t,
                  int16_t wn_lsf, int16_t dn, int16_t dt_lsf) {
    DORV_FIELDS(r, 0x4F)
        .dbl(a0)
        .sgl(a1)
        .i16(dt_ls)
        .sgl(time_of_data)
        .i16(wn_t)
        .i16(wn_lsf)
        .i16(dn)
        .i16(dt_lsf);
}

void sim_rpt_0x54(DORVPKT& r, float clock_bias, float freq_offset, float time_of_fix) {
    DORV_FIELDS(r, 0x54).sgl(clock_bias).sgl(freq_offset).sgl(time_of_fix);
}

void sim_rpt_0x55(DORVPKT& r, uint8_t pos_code, uint8_t vel_code, uint8_t time_code,
                  uint8_t aux_code) {
    DORV_FIELDS(r, 0x55).u8(pos_code).u8(vel_code).u8(time_code).u8(aux_code);
}

void sim_rpt_0x56(DORVPKT& r, const float (&vel_ENU)[3], float freq_offset, float time_of_fix) {
    DORV_FIELDS(r, 0x56).sgls(vel_ENU, 3).sgl(freq_offset).sgl(time_of_fix);
}

void sim_rpt_0x57(DORVPKT& r, uint8_t source_code, uint8_t diag_code, float time_of_fix,
                  int16_t week_num) {
    DORV_FIELDS(r, 0x57).u8(source_code).u8(diag_code).sgl(time_of_fix).i16(week_num);
}

void sim_rpt_0x58(DORVPKT& r, uint8_t op_code, uint8_t data_type, uint8_t sv_prn,
                  const uint8_t* block, int n) {
    DORV_FIELDS w(r, 0x58);
    w.u8(op_code).u8(data_type).u8(sv_prn);
    if (op_code != 2) return;
    if (block == nullptr || n < 0) n = 0;
    if (n > DORV_MAX_DATA - 4) n = DORV_MAX_DATA - 4;
    w.u8(static_cast<uint8_t>(n)).bytes(block, n);
}

void sim_rpt_0x59(DORVPKT& r, uint8_t code_type, const uint8_t (&status_code)[32]) {
    DORV_FIELDS(r, 0x59).u8(code_type).bytes(status_code, 32);
}

void sim_rpt_0x5A(DORVPKT& r, uint8_t sv_prn, float sample_length, float signal_level,
                  float code_phase, float Doppler, double time_of_fix) {
    DORV_FIELDS(r, 0x5A)
        .u8(sv_prn)
        .sgl(sample_length)
        .sgl(signal_level)
        .sgl(code_phase)
        .sgl(Doppler)
        .dbl(time_of_fix);
}

void sim_rpt_0x5B(DORVPKT& r, uint8_t sv_prn, float time_of_collection, uint8_t sv_health,
                  uint8_t sv_iode, float time_of_eph, uint8_t fit_interval_flag, float sv_accy) {
    DORV_FIELDS(r, 0x5B)
        .u8(sv_prn)
        .sgl(time_of_collection)
        .u8(sv_health)
        .u8(sv_iode)
        .sgl(time_of_eph)
        .u8(fit_interval_flag)
        .sgl(sv_accy);
}

void sim_rpt_0x5C(DORVPKT& r, uint8_t sv_prn, uint8_t slot, uint8_t chan, uint8_t acq_flag,
                  uint8_t eph_flag, float signal_level, float time_of_last_msmt, float elev,
                  float azim, uint8_t old_msmt_flag, uint8_t integer_msec_flag,
                  uint8_t bad_data_flag, uint8_t data_collect_flag) {
    const uint8_t packed = static_cast<uint8_t>(((chan - 1) & 0x1F) << 3 | ((slot - 1) & 0x07));
    DORV_FIELDS(r, 0x5C)
        .u8(sv_prn)
        .u8(packed)
        .u8(acq_flag)
        .u8(eph_flag)
        .sgl(signal_level)
        .sgl(time_of_last_msmt)
        .sgl(elev)
        .sgl(azim)
        .u8(old_msmt_flag)
        .u8(integer_msec_flag)
        .u8(bad_data_flag)
        .u8(data_collect_flag);
}

void sim_rpt_0x6D(DORVPKT& r, uint8_t nsvs, uint8_t manual_mode, uint8_t ndim, float pdop,
                  float hdop, float vdop, float tdop, const uint8_t* sv_prn) {
    if (nsvs > 8) nsvs = 8;
    DORV_FIELDS w(r, 0x6D);
    w.u8(static_cast<uint8_t>(nsvs << 4 | (manual_mode ? 8 : 0) | (ndim & 7)));
    w.sgl(pdop).sgl(hdop).sgl(vdop).sgl(tdop).bytes(sv_prn, nsvs);
}

void sim_rpt_0x6E(DORVPKT& r, uint8_t subcode, uint8_t enable, uint8_t interval) {
    DORV_FIELDS(r, 0x6E).u8(subcode).u8(enable).u8(interval);
}

void sim_rpt_0x6F01(DORVPKT& r, uint8_t preamble, double receive_time, double clock_offset,
                    uint8_t numsvs, const cph1_datablock_struct* blocks, uint8_t postamble) {
    if (numsvs > CPH1_MAX_BLOCKS) numsvs = CPH1_MAX_BLOCKS;
    DORV_FIELDS w(r, 0x6F);
    const int16_t total = static_cast<int16_t>(21 + 27 * numsvs + 3);
    w.u8(0x01).u8(preamble).i16(static_cast<int16_t>(total - 1));
    w.dbl(receive_time).dbl(clock_offset).u8(numsvs);
    for (int i = 0; i < numsvs; ++i) {
        const cph1_datablock_struct& b = blocks[i];
        w.u8(b.prn).u8(b.flagbyte).u8(b.reserved).u8(static_cast<uint8_t>(b.elev)).i16(b.azim);
        w.u8(b.signal_strength).dbl(b.pseudorange).dbl(b.carrier_phase).sgl(b.Doppler);
    }
    int sum = 0;
    for (int i = 0; i < r.len; ++i)
        sum += r.buf[i];
    w.i16(static_cast<int16_t>(sum)).u8(postamble);
}

void sim_rpt_0x72(DORVPKT& r, int16_t pf, const DORV_POS_FILT_PARMS& p) {
    DORV_FIELDS(r, 0x72)
        .i16(pf)
        .sgl(p.flt1)
        .i16(p.chr1)
        .i16(p.chr2)
        .i16(p.chr3)
        .i16(p.chr4)
        .sgl(p.flt2)
        .sgl(p.flt3)
        .sgl(p.flt4)
        .sgl(p.flt5)
        .i16(p.chr5);
}

void sim_rpt_0x74(DORVPKT& r, float alt_filter_parm) {
    DORV_FIELDS(r, 0x74).sgl(alt_filter_parm);
}

void sim_rpt_0x78(DORVPKT& r, int16_t maxage) {
    DORV_FIELDS(r, 0x78).i16(maxage);
}

void sim_rpt_0x7B(DORVPKT& r, uint8_t subcode, uint8_t nmea_interval, int32_t nmea_mask) {
    DORV_FIELDS(r, 0x7B).u8(subcode).u8(nmea_interval).i32(nmea_mask);
}

void sim_rpt_0x7F(DORVPKT& r, uint8_t subcode, uint8_t Flags, uint16_t toh_offset,
                  uint16_t AL_period, uint16_t CP_period, uint16_t ID_period, uint16_t LN_period,
                  uint16_t PV_period, uint16_t ST_period, uint16_t TM_period, uint16_t VR_period,
                  const char* VehicleID) {
    DORV_FIELDS(r, 0x7F)
        .u8(subcode)
        .u8(Flags)
        .u16(toh_offset)
        .u16(AL_period)
        .u16(CP_period)
        .u16(ID_period)
        .u16(LN_period)
        .u16(PV_period)
        .u16(ST_period)
        .u16(TM_period)
        .u16(VR_period)
        .chars(VehicleID, 4, '\0');
}

void sim_rpt_0x82(DORVPKT& r, uint8_t diff_mode) {
    DORV_FIELDS(r, 0x82).u8(diff_mode);
}

void sim_rpt_0x83(DORVPKT& r, const double (&ECEF_pos)[3], double clock_bias, float time_of_fix) {
    DORV_FIELDS(r, 0x83)
        .dbl(ECEF_pos[0])
        .dbl(ECEF_pos[1])
        .dbl(ECEF_pos[2])
        .dbl(clock_bias)
        .sgl(time_of_fix);
}

void sim_rpt_0x84(DORVPKT& r, double lat, double lon, double alt, double clock_bias,
                  float time_of_fix) {
    DORV_FIELDS(r, 0x84).dbl(lat).dbl(lon).dbl(alt).dbl(clock_bias).sgl(time_of_fix);
}

void sim_rpt_0x85(DORVPKT& r, uint8_t sv_prn, uint8_t summary_status, uint8_t station_health,
                  uint8_t SV_UDRE_parm, uint8_t iode1, uint8_t iode2, float z_cnt_tow,
                  float range_corr, float range_rate_corr, float delta_range_corr) {
    DORV_FIELDS(r, 0x85)
        .u8(sv_prn)
        .u8(summary_status)
        .u8(station_health)
        .u8(SV_UDRE_parm)
        .u8(iode1)
        .u8(iode2)
        .sgl(z_cnt_tow)
        .sgl(range_corr)
        .sgl(range_rate_corr)
        .sgl(delta_range_corr);
}

void sim_rpt_0x8F03(DORVPKT& r, uint8_t tx_baud_index, uint8_t rx_baud_index,
                    uint8_t char_format_index, uint8_t stop_bits, uint8_t tx_mode_index,
                    uint8_t rx_mode_index) {
    channel_config(super(r, 0x03), tx_baud_index, rx_baud_index, char_format_index, stop_bits,
                   tx_mode_index, rx_mode_index);
}

void sim_rpt_0x8F15(DORVPKT& r, int16_t datum_idx, const double (&c)[5]) {
    super(r, 0x15).i16(datum_idx).dbl(c[0]).dbl(c[1]).dbl(c[2]).dbl(c[3]).dbl(c[4]);
}

void sim_rpt_0x8F17(DORVPKT& r, uint8_t UTM_grid_letter, int16_t UTM_grid_number,
                    float UTM_northing_value, float UTM_easting_value, float UTM_altitude,
                    float clock_bias, float time_of_fix) {
    super(r, 0x17)
        .u8(UTM_grid_letter)
        .i16(UTM_grid_number)
        .sgl(UTM_northing_value)
        .sgl(UTM_easting_value)
        .sgl(UTM_altitude)
        .sgl(clock_bias)
        .sgl(time_of_fix);
}

void sim_rpt_0x8F18(DORVPKT& r, uint8_t UTM_grid_letter, int16_t UTM_grid_number,
                    double UTM_northing_value, double UTM_easting_value, double UTM_altitude,
                    double clock_bias, float time_of_fix) {
    super(r, 0x18)
        .u8(UTM_grid_letter)
        .i16(UTM_grid_number)
        .dbl(UTM_northing_value)
        .dbl(UTM_easting_value)
        .dbl(UTM_altitude)
        .dbl(clock_bias)
        .sgl(time_of_fix);
}

void sim_rpt_0x8F19(DORVPKT& r, uint8_t UTM_enabled) {
    super(r, 0x19).u8(0).u8(UTM_enabled ? 'E' : 'D');
}

void sim_rpt_0x8F20(DORVPKT& r, const double (&vel_enu)[3], double time_of_fix, double lat,
                    double lon, double alt, int16_t datum_index, uint8_t info, uint8_t nsvs,
                    int16_t week_num, const uint8_t (&sv_prn)[8], const int16_t (&sv_IODC)[8],
                    uint8_t utc_offset) {
    bool coarse = false;
    for (double v : vel_enu)
        if (std::abs(v) / 0.005 > 32767) coarse = true;
    const double scale = coarse ? 0.02 : 0.005;
    auto vel = [&](double v) {
        const double q = std::round(v / scale);
        return static_cast<int16_t>(q > 32767 ? 32767 : (q < -32768 ? -32768 : q));
    };
    const double ang = 2147483648.0 / 3.1415926535898; // 2^31 / pi
    const double lon_pos = lon < 0 ? lon + 6.2831853071796 : lon;
    DORV_FIELDS w = super(r, 0x20);
    w.u8(0).i16(vel(vel_enu[0])).i16(vel(vel_enu[1])).i16(vel(vel_enu[2]));
    w.u32(static_cast<uint32_t>(std::llround(time_of_fix * 1000.0)));
    w.i32(static_cast<int32_t>(std::llround(lat * ang)));
    w.u32(static_cast<uint32_t>(std::llround(lon_pos * ang)));
    w.i32(static_cast<int32_t>(std::llround(alt * 1000.0)));
    w.u8(coarse ? 1 : 0).u8(0).u8(static_cast<uint8_t>(datum_index + 1)).u8(info).u8(nsvs);
    w.u8(utc_offset).i16(week_num);
    for (int i = 0; i < 8; ++i) {
        const uint16_t iodc = static_cast<uint16_t>(sv_IODC[i]) & 0x3FF;
        w.u8(static_cast<uint8_t>((sv_prn[i] & 0x3F) | ((iodc >> 8) << 6)));
        w.u8(static_cast<uint8_t>(iodc & 0xFF));
    }
    w.at(56);
}

void sim_rpt_0x8F23(DORVPKT& r, uint32_t tow_msec, int16_t week, uint8_t UTC_Offset,
                    uint8_t fix_type, int32_t lat, uint32_t lon, int32_t alt, int16_t east,
                    int16_t north, int16_t up) {
    super(r, 0x23)
        .u32(tow_msec)
        .i16(week)
        .u8(UTC_Offset)
        .u8(fix_type)
        .i32(lat)
        .u32(lon)
        .i32(alt)
        .i16(east)
        .i16(north)
        .i16(up)
        .at(29);
}

void sim_rpt_0x8F24(DORVPKT& r, int16_t shutdown_in, int16_t shutdown_len) {
    super(r, 0x24).i16(shutdown_in).i16(shutdown_len);
}

void sim_rpt_0x8F25(DORVPKT& r, int16_t mode_mask) {
    super(r, 0x25).i16(mode_mask);
}

void sim_rpt_0x8F26(DORVPKT& r, int32_t flash_write) {
    super(r, 0x26).i32(flash_write);
}

void sim_rpt_0x8F27(DORVPKT& r, uint32_t ST_period, int16_t ST_awake_time) {
    super(r, 0x27).u32(ST_period).i16(ST_awake_time).at(14);
}

void sim_rpt_0x8F40(DORVPKT& r, uint8_t Flags, uint8_t HeartBeatSentence, int16_t TopOfHourOffset,
                    int16_t Frequency, const char* VehicleID) {
    super(r, 0x40)
        .u8(Flags)
        .u8(HeartBeatSentence)
        .i16(TopOfHourOffset)
        .i16(Frequency)
        .chars(VehicleID, 4, '\0');
}

// ---- System data blocks ----------------------------------------------------

void sim_alm_block(const ALM_INFO& a, uint8_t (&out)[SIM_ALM_BLOCK]) {
    DORV_FIELDS(out)
        .u8(a.t_oa_raw)
        .u8(a.SV_health)
        .sgl(a.e)
        .sgl(a.t_oa)
        .sgl(a.i_0)
        .sgl(a.OMEGADOT)
        .sgl(a.sqrt_A)
        .sgl(a.OMEGA_0)
        .sgl(a.omega)
        .sgl(a.M_0)
        .sgl(a.a_f0)
        .sgl(a.a_f1)
        .sgl(a.Axis)
        .sgl(a.n)
        .sgl(a.OMEGA_n)
        .sgl(a.ODOT_n)
        .sgl(a.t_zc)
        .i16(a.weeknum)
        .i16(a.wn_oa);
}

void sim_health_block(uint8_t week_a, const uint8_t (&sv_health)[32], uint8_t t_oa_raw,
                      uint8_t (&out)[SIM_HEALTH_BLOCK]) {
    DORV_FIELDS(out).u8(week_a).bytes(sv_health, 32).u8(t_oa_raw).at(SIM_HEALTH_BLOCK);
}

void sim_ion_block(const ION_INFO& ion, uint8_t (&out)[SIM_ION_BLOCK]) {
    DORV_FIELDS(out)
        .at(8)
        .sgl(ion.alpha_0)
        .sgl(ion.alpha_1)
        .sgl(ion.alpha_2)
        .sgl(ion.alpha_3)
        .sgl(ion.beta_0)
        .sgl(ion.beta_1)
        .sgl(ion.beta_2)
        .sgl(ion.beta_3);
}

void sim_utc_block(const UTC_INFO& u, uint8_t (&out)[SIM_UTC_BLOCK]) {
    DORV_FIELDS(out)
        .at(13)
        .dbl(u.A_0)
        .sgl(u.A_1)
        .i16(u.delta_t_LS)
        .sgl(u.t_ot)
        .i16(u.WN_t)
        .i16(u.WN_LSF)
        .i16(u.DN)
        .i16(u.delta_t_LSF);
}

void sim_nav_block(const NAV_INFO& v, uint8_t (&out)[SIM_NAV_BLOCK]) {
    const EPHEM_CLOCK& c = v.ephclk;
    const EPHEM_ORBIT& o = v.ephorb;
    DORV_FIELDS w(out);
    w.u8(v.sv_number).sgl(v.t_ephem);
    w.i16(c.weeknum).u8(c.codeL2).u8(c.L2Pdata).u8(c.SVacc_raw).u8(c.SV_health).i16(c.IODC);
    w.sgl(c.T_GD).sgl(c.t_oc).sgl(c.a_f2).sgl(c.a_f1).sgl(c.a_f0).sgl(c.SVacc);
    w.u8(o.IODE).u8(o.fit_interval).sgl(o.C_rs).sgl(o.delta_n).dbl(o.M_0).sgl(o.C_uc).dbl(o.e);
    w.sgl(o.C_us).dbl(o.sqrt_A).sgl(o.t_oe).sgl(o.C_ic).dbl(o.OMEGA_0).sgl(o.C_is).dbl(o.i_0);
    w.sgl(o.C_rc).dbl(o.omega).sgl(o.OMEGADOT).sgl(o.IDOT);
    w.dbl(o.Axis).dbl(o.n).dbl(o.r1me2).dbl(o.OMEGA_n).dbl(o.ODOT_n);
}
