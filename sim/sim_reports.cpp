#include "sim_reports.h"

#include <cmath>
#include <cstring>

#include "rpt_layout.h"
#include "t_format.h"

// Fixed-layout reports are their layout in rpt_layout.h, packed with the
// values in the decoder's order; the rest write what the layout cannot say.

void sim_rpt_0x13(DORVPKT& r, const DORVPKT& bad) {
    DORV_FIELDS w(r, 0x13);
    w.u8(bad.code);
    const int n = bad.len < 0 ? 0 : (bad.len > DORV_MAX_DATA - 1 ? DORV_MAX_DATA - 1 : bad.len);
    w.bytes(bad.buf, n);
}

void sim_rpt_0x3D(DORVPKT& r, uint8_t tx_baud_index, uint8_t rx_baud_index,
                  uint8_t char_format_index, uint8_t stop_bits, uint8_t tx_mode_index,
                  uint8_t rx_mode_index) {
    dorv_pack<layout_0x3D>(r, tx_baud_index, rx_baud_index, char_format_index, stop_bits,
                           tx_mode_index, rx_mode_index);
}

void sim_rpt_0x40(DORVPKT& r, uint8_t sv_prn, float t_zc, int16_t week_num, float eccentricity,
                  float t_oa, float i_0, float OMEGA_dot, float sqrt_A, float OMEGA_0, float omega,
                  float M_0) {
    dorv_pack<layout_0x40>(r, sv_prn, t_zc, week_num, eccentricity, t_oa, i_0, OMEGA_dot, sqrt_A,
                           OMEGA_0, omega, M_0);
}

void sim_rpt_0x41(DORVPKT& r, float time_of_week, int16_t week_num, float UTC_offset) {
    dorv_pack<layout_0x41>(r, time_of_week, week_num, UTC_offset);
}

void sim_rpt_0x42(DORVPKT& r, const float (&pos_ECEF)[3], float time_of_fix) {
    dorv_pack<layout_0x42>(r, pos_ECEF, time_of_fix);
}

void sim_rpt_0x43(DORVPKT& r, const float (&ECEF_vel)[3], float freq_offset, float time_of_fix) {
    dorv_pack<layout_0x43>(r, ECEF_vel, freq_offset, time_of_fix);
}

void sim_rpt_0x45(DORVPKT& r, const uint8_t (&v)[10]) {
    dorv_pack<layout_0x45>(r, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9]);
}

void sim_rpt_0x46(DORVPKT& r, uint8_t status_code, uint8_t error_code) {
    dorv_pack<layout_0x46>(r, status_code, error_code);
}

void sim_rpt_0x47(DORVPKT& r, uint8_t nsvs, const uint8_t* sv_prn, const float* snr) {
    if (nsvs > 51) nsvs = 51;
    constexpr int size = layout_0x47_entry.len;
    DORV_FIELDS(r, 0x47).u8(nsvs).zeros(size * nsvs);
    for (int i = 0; i < nsvs; ++i)
        dorv_put_fields<layout_0x47_entry>(r.buf + 1 + size * i, sv_prn[i], snr[i]);
}

void sim_rpt_0x48(DORVPKT& r, const char* message) {
    dorv_pack<layout_0x48>(r, message);
}

void sim_rpt_0x49(DORVPKT& r, const uint8_t (&sv_health)[32]) {
    dorv_pack<layout_0x49>(r, sv_health);
}

void sim_rpt_0x4A(DORVPKT& r, float lat, float lon, float alt, float clock_bias,
                  float time_of_fix) {
    dorv_pack<layout_0x4A>(r, lat, lon, alt, clock_bias, time_of_fix);
}

void sim_rpt_0x4A_2(DORVPKT& r, float alt, float dummy, uint8_t alt_flag) {
    dorv_pack<layout_0x4A_2>(r, alt, dummy, alt_flag);
}

void sim_rpt_0x4B(DORVPKT& r, uint8_t machine_id, uint8_t status_1, uint8_t status_2) {
    dorv_pack<layout_0x4B>(r, machine_id, status_1, status_2);
}

void sim_rpt_0x4C(DORVPKT& r, uint8_t dyn_code, float el_mask, float snr_mask, float dop_mask,
                  float dop_switch) {
    dorv_pack<layout_0x4C>(r, dyn_code, el_mask, snr_mask, dop_mask, dop_switch);
}

void sim_rpt_0x4D(DORVPKT& r, float osc_offset) {
    dorv_pack<layout_0x4D>(r, osc_offset);
}

void sim_rpt_0x4E(DORVPKT& r, uint8_t response) {
    dorv_pack<layout_0x4E>(r, response);
}

void sim_rpt_0x4F(DORVPKT& r, double a0, float a1, int16_t dt_ls, float time_of_data, int16_t wn_t,
                  int16_t wn_lsf, int16_t dn, int16_t dt_lsf) {
    dorv_pack<layout_0x4F>(r, a0, a1, dt_ls, time_of_data, wn_t, wn_lsf, dn, dt_lsf);
}

void sim_rpt_0x54(DORVPKT& r, float clock_bias, float freq_offset, float time_of_fix) {
    dorv_pack<layout_0x54>(r, clock_bias, freq_offset, time_of_fix);
}

void sim_rpt_0x55(DORVPKT& r, uint8_t pos_code, uint8_t vel_code, uint8_t time_code,
                  uint8_t aux_code) {
    dorv_pack<layout_0x55>(r, pos_code, vel_code, time_code, aux_code);
}

void sim_rpt_0x56(DORVPKT& r, const float (&vel_ENU)[3], float freq_offset, float time_of_fix) {
    dorv_pack<layout_0x56>(r, vel_ENU, freq_offset, time_of_fix);
}

void sim_rpt_0x57(DORVPKT& r, uint8_t source_code, uint8_t diag_code, float time_of_fix,
                  int16_t week_num) {
    dorv_pack<layout_0x57>(r, source_code, diag_code, time_of_fix, week_num);
}

void sim_rpt_0x58(DORVPKT& r, uint8_t op_code, uint8_t data_type, uint8_t sv_prn,
                  const uint8_t* block, int n) {
    dorv_pack<layout_0x58_head>(r, op_code, data_type, sv_prn);
    if (op_code != 2) return;
    if (block == nullptr || n < 0) n = 0;
    if (n > DORV_MAX_DATA - 4) n = DORV_MAX_DATA - 4;
    r.buf[3] = static_cast<uint8_t>(n);
    if (n > 0) std::memcpy(r.buf + 4, block, static_cast<size_t>(n));
    r.len = static_cast<int16_t>(4 + n);
}

void sim_rpt_0x59(DORVPKT& r, uint8_t code_type, const uint8_t (&status_code)[32]) {
    dorv_pack<layout_0x59>(r, code_type, status_code);
}

void sim_rpt_0x5A(DORVPKT& r, uint8_t sv_prn, float sample_length, float signal_level,
                  float code_phase, float Doppler, double time_of_fix) {
    dorv_pack<layout_0x5A>(r, sv_prn, sample_length, signal_level, code_phase, Doppler,
                           time_of_fix);
}

void sim_rpt_0x5B(DORVPKT& r, uint8_t sv_prn, float time_of_collection, uint8_t sv_health,
                  uint8_t sv_iode, float time_of_eph, uint8_t fit_interval_flag, float sv_accy) {
    dorv_pack<layout_0x5B>(r, sv_prn, time_of_collection, sv_health, sv_iode, time_of_eph,
                           fit_interval_flag, sv_accy);
}

void sim_rpt_0x5C(DORVPKT& r, uint8_t sv_prn, uint8_t slot, uint8_t chan, uint8_t acq_flag,
                  uint8_t eph_flag, float signal_level, float time_of_last_msmt, float elev,
                  float azim, uint8_t old_msmt_flag, uint8_t integer_msec_flag,
                  uint8_t bad_data_flag, uint8_t data_collect_flag) {
    dorv_pack<layout_0x5C>(r, sv_prn, slot, chan, acq_flag, eph_flag, signal_level,
                           time_of_last_msmt, elev, azim, old_msmt_flag, integer_msec_flag,
                           bad_data_flag, data_collect_flag);
}

void sim_rpt_0x6D(DORVPKT& r, uint8_t nsvs, uint8_t manual_mode, uint8_t ndim, float pdop,
                  float hdop, float vdop, float tdop, const uint8_t* sv_prn) {
    if (nsvs > 8) nsvs = 8;
    DORV_FIELDS w(r, 0x6D);
    w.u8(static_cast<uint8_t>(nsvs << 4 | (manual_mode ? 8 : 0) | (ndim & 7)));
    w.sgl(pdop).sgl(hdop).sgl(vdop).sgl(tdop).bytes(sv_prn, nsvs);
}

void sim_rpt_0x6E(DORVPKT& r, uint8_t subcode, uint8_t enable, uint8_t interval) {
    dorv_pack<layout_0x6E>(r, subcode, enable, interval);
}

void sim_rpt_0x6F01(DORVPKT& r, uint8_t preamble, double receive_time, double clock_offset,
                    uint8_t numsvs, const cph1_datablock_struct* blocks, uint8_t postamble) {
    if (numsvs > CPH1_MAX_BLOCKS) numsvs = CPH1_MAX_BLOCKS;
    constexpr int head = layout_0x6F01_head.len, size = layout_0x6F01_block.len;
    const int n = head + size * numsvs;
    // The length word counts the whole report but its last byte.
    const int16_t length = static_cast<int16_t>(n + 3 - 1);
    dorv_pack<layout_0x6F01_head>(r, uint8_t{0x01}, preamble, length, receive_time, clock_offset,
                                  numsvs);
    for (int i = 0; i < numsvs; ++i) {
        const cph1_datablock_struct& b = blocks[i];
        dorv_put_fields<layout_0x6F01_block>(r.buf + head + size * i, b.prn, b.flagbyte, b.reserved,
                                             b.elev, b.azim, b.signal_strength, b.pseudorange,
                                             b.carrier_phase, b.Doppler);
    }
    int sum = 0;
    for (int i = 0; i < n; ++i)
        sum += r.buf[i];
    const int16_t checksum = static_cast<int16_t>(sum);
    bPutShort(&checksum, r.buf + n);
    r.buf[n + 2] = postamble;
    r.len = static_cast<int16_t>(n + 3);
}

void sim_rpt_0x72(DORVPKT& r, int16_t pf, const DORV_POS_FILT_PARMS& p) {
    dorv_pack<layout_0x72>(r, pf, p.flt1, p.chr1, p.chr2, p.chr3, p.chr4, p.flt2, p.flt3, p.flt4,
                           p.flt5, p.chr5);
}

void sim_rpt_0x74(DORVPKT& r, float alt_filter_parm) {
    dorv_pack<layout_0x74>(r, alt_filter_parm);
}

void sim_rpt_0x78(DORVPKT& r, int16_t maxage) {
    dorv_pack<layout_0x78>(r, maxage);
}

void sim_rpt_0x7B(DORVPKT& r, uint8_t subcode, uint8_t nmea_interval, int32_t nmea_mask) {
    dorv_pack<layout_0x7B>(r, subcode, nmea_interval, nmea_mask);
}

void sim_rpt_0x7F(DORVPKT& r, uint8_t subcode, uint8_t Flags, uint16_t toh_offset,
                  uint16_t AL_period, uint16_t CP_period, uint16_t ID_period, uint16_t LN_period,
                  uint16_t PV_period, uint16_t ST_period, uint16_t TM_period, uint16_t VR_period,
                  const char* VehicleID) {
    dorv_pack<layout_0x7F>(r, subcode, Flags, toh_offset, AL_period, CP_period, ID_period,
                           LN_period, PV_period, ST_period, TM_period, VR_period, VehicleID);
}

void sim_rpt_0x82(DORVPKT& r, uint8_t diff_mode) {
    dorv_pack<layout_0x82>(r, diff_mode);
}

void sim_rpt_0x83(DORVPKT& r, const double (&ECEF_pos)[3], double clock_bias, float time_of_fix) {
    dorv_pack<layout_0x83>(r, ECEF_pos, clock_bias, time_of_fix);
}

void sim_rpt_0x84(DORVPKT& r, double lat, double lon, double alt, double clock_bias,
                  float time_of_fix) {
    dorv_pack<layout_0x84>(r, lat, lon, alt, clock_bias, time_of_fix);
}

void sim_rpt_0x85(DORVPKT& r, uint8_t sv_prn, uint8_t summary_status, uint8_t station_health,
                  uint8_t SV_UDRE_parm, uint8_t iode1, uint8_t iode2, float z_cnt_tow,
                  float range_corr, float range_rate_corr, float delta_range_corr) {
    dorv_pack<layout_0x85>(r, sv_prn, summary_status, station_health, SV_UDRE_parm, iode1, iode2,
                           z_cnt_tow, range_corr, range_rate_corr, delta_range_corr);
}

void sim_rpt_0x8F03(DORVPKT& r, uint8_t tx_baud_index, uint8_t rx_baud_index,
                    uint8_t char_format_index, uint8_t stop_bits, uint8_t tx_mode_index,
                    uint8_t rx_mode_index) {
    dorv_pack<layout_0x8F03>(r, tx_baud_index, rx_baud_index, char_format_index, stop_bits,
                             tx_mode_index, rx_mode_index);
}

void sim_rpt_0x8F15(DORVPKT& r, int16_t datum_idx, const double (&datum_coeffs)[5]) {
    dorv_pack<layout_0x8F15>(r, datum_idx, datum_coeffs);
}

void sim_rpt_0x8F17(DORVPKT& r, uint8_t UTM_grid_letter, int16_t UTM_grid_number,
                    float UTM_northing_value, float UTM_easting_value, float UTM_altitude,
                    float clock_bias, float time_of_fix) {
    dorv_pack<layout_0x8F17>(r, UTM_grid_letter, UTM_grid_number, UTM_northing_value,
                             UTM_easting_value, UTM_altitude, clock_bias, time_of_fix);
}

void sim_rpt_0x8F18(DORVPKT& r, uint8_t UTM_grid_letter, int16_t UTM_grid_number,
                    double UTM_northing_value, double UTM_easting_value, double UTM_altitude,
                    double clock_bias, float time_of_fix) {
    dorv_pack<layout_0x8F18>(r, UTM_grid_letter, UTM_grid_number, UTM_northing_value,
                             UTM_easting_value, UTM_altitude, clock_bias, time_of_fix);
}

void sim_rpt_0x8F19(DORVPKT& r, uint8_t UTM_enabled) {
    dorv_pack<layout_0x8F19>(r, UTM_enabled);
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
    DORV_FIELDS w(r, DORV_SUPER_RPT);
    w.u8(0x20).u8(0).i16(vel(vel_enu[0])).i16(vel(vel_enu[1])).i16(vel(vel_enu[2]));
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
    dorv_pack<layout_0x8F23>(r, uint8_t{0x23}, tow_msec, week, UTC_Offset, fix_type, lat, lon, alt,
                             east, north, up);
}

void sim_rpt_0x8F24(DORVPKT& r, int16_t shutdown_in, int16_t shutdown_len) {
    dorv_pack<layout_0x8F24>(r, shutdown_in, shutdown_len);
}

void sim_rpt_0x8F25(DORVPKT& r, int16_t mode_mask) {
    dorv_pack<layout_0x8F25>(r, mode_mask);
}

void sim_rpt_0x8F26(DORVPKT& r, int32_t flash_write) {
    dorv_pack<layout_0x8F26>(r, flash_write);
}

void sim_rpt_0x8F27(DORVPKT& r, uint32_t ST_period, int16_t ST_awake_time) {
    dorv_pack<layout_0x8F27>(r, ST_period, ST_awake_time);
}

void sim_rpt_0x8F40(DORVPKT& r, uint8_t Flags, uint8_t HeartBeatSentence, int16_t TopOfHourOffset,
                    int16_t Frequency, const char* VehicleID) {
    dorv_pack<layout_0x8F40>(r, Flags, HeartBeatSentence, TopOfHourOffset, Frequency, VehicleID);
}

// ---- System data blocks ----------------------------------------------------

void sim_alm_block(const ALM_INFO& a, uint8_t (&out)[layout_0x58_alm.len]) {
    dorv_put_fields<layout_0x58_alm>(out, a.t_oa_raw, a.SV_health, a.e, a.t_oa, a.i_0, a.OMEGADOT,
                                     a.sqrt_A, a.OMEGA_0, a.omega, a.M_0, a.a_f0, a.a_f1, a.Axis,
                                     a.n, a.OMEGA_n, a.ODOT_n, a.t_zc, a.weeknum, a.wn_oa);
}

// The health page goes out and back as raw bytes; only its start has a
// meaning here.
void sim_health_block(uint8_t week_a, const uint8_t (&sv_health)[32], uint8_t t_oa_raw,
                      uint8_t (&out)[layout_0x58_alh.len]) {
    DORV_FIELDS(out).u8(week_a).bytes(sv_health, 32).u8(t_oa_raw).at(layout_0x58_alh.len);
}

void sim_ion_block(const ION_INFO& o, uint8_t (&out)[layout_0x58_ion.len]) {
    dorv_put_fields<layout_0x58_ion>(out, o.alpha_0, o.alpha_1, o.alpha_2, o.alpha_3, o.beta_0,
                                     o.beta_1, o.beta_2, o.beta_3);
}

void sim_utc_block(const UTC_INFO& u, uint8_t (&out)[layout_0x58_utc.len]) {
    dorv_put_fields<layout_0x58_utc>(out, u.A_0, u.A_1, u.delta_t_LS, u.t_ot, u.WN_t, u.WN_LSF,
                                     u.DN, u.delta_t_LSF);
}

void sim_nav_block(const NAV_INFO& v, uint8_t (&out)[layout_0x58_nav.len]) {
    const EPHEM_CLOCK& k = v.ephclk;
    const EPHEM_ORBIT& o = v.ephorb;
    dorv_put_fields<layout_0x58_nav>(
        out, v.sv_number, v.t_ephem, k.weeknum, k.codeL2, k.L2Pdata, k.SVacc_raw, k.SV_health,
        k.IODC, k.T_GD, k.t_oc, k.a_f2, k.a_f1, k.a_f0, k.SVacc, o.IODE, o.fit_interval, o.C_rs,
        o.delta_n, o.M_0, o.C_uc, o.e, o.C_us, o.sqrt_A, o.t_oe, o.C_ic, o.OMEGA_0, o.C_is, o.i_0,
        o.C_rc, o.omega, o.OMEGADOT, o.IDOT, o.Axis, o.n, o.r1me2, o.OMEGA_n, o.ODOT_n);
}
