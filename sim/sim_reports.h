// Report encoders of the simulated receiver: one per report, taking the
// fields in the order and units that the matching rpt_0x.. decoder gives
// them back, so that every report the simulator sends decodes as written.
// A fixed-layout report is packed from its layout in rpt_layout.h, the same
// table its decoder reads. Reports that share ID and layout with a set
// command (0x70, 0xBB, 0xBC) are written by that command's encoder in
// t_format.h.
#pragma once

#include <cstdint>

#include "rpt_layout.h"
#include "t_struct.h"

// A packet the receiver could not parse, sent back whole: its ID, then as
// many of its data bytes as fit.
void sim_rpt_0x13(DORVPKT& r, const DORVPKT& bad);

// stop_bits 1 goes out as the byte 7, anything else as 8.
void sim_rpt_0x3D(DORVPKT& r, uint8_t tx_baud_index, uint8_t rx_baud_index,
                  uint8_t char_format_index, uint8_t stop_bits, uint8_t tx_mode_index,
                  uint8_t rx_mode_index);
void sim_rpt_0x40(DORVPKT& r, uint8_t sv_prn, float t_zc, int16_t week_num, float eccentricity,
                  float t_oa, float i_0, float OMEGA_dot, float sqrt_A, float OMEGA_0, float omega,
                  float M_0);
void sim_rpt_0x41(DORVPKT& r, float time_of_week, int16_t week_num, float UTC_offset);
void sim_rpt_0x42(DORVPKT& r, const float (&pos_ECEF)[3], float time_of_fix);
void sim_rpt_0x43(DORVPKT& r, const float (&ECEF_vel)[3], float freq_offset, float time_of_fix);
// The ten version bytes: nav major, minor, day, month, year, then the same
// for the signal processor.
void sim_rpt_0x45(DORVPKT& r, const uint8_t (&version)[10]);
void sim_rpt_0x46(DORVPKT& r, uint8_t status_code, uint8_t error_code);
// nsvs entries of PRN and signal level.
void sim_rpt_0x47(DORVPKT& r, uint8_t nsvs, const uint8_t* sv_prn, const float* snr);
// Up to 22 characters, blank-padded.
void sim_rpt_0x48(DORVPKT& r, const char* message);
void sim_rpt_0x49(DORVPKT& r, const uint8_t (&sv_health)[32]);
void sim_rpt_0x4A(DORVPKT& r, float lat, float lon, float alt, float clock_bias, float time_of_fix);
void sim_rpt_0x4A_2(DORVPKT& r, float alt, float dummy, uint8_t alt_flag);
void sim_rpt_0x4B(DORVPKT& r, uint8_t machine_id, uint8_t status_1, uint8_t status_2);
void sim_rpt_0x4C(DORVPKT& r, uint8_t dyn_code, float el_mask, float snr_mask, float dop_mask,
                  float dop_switch);
void sim_rpt_0x4D(DORVPKT& r, float osc_offset);
void sim_rpt_0x4E(DORVPKT& r, uint8_t response);
void sim_rpt_0x4F(DORVPKT& r, double a0, float a1, int16_t dt_ls, float time_of_data, int16_t wn_t,
                  int16_t wn_lsf, int16_t dn, int16_t dt_lsf);
void sim_rpt_0x54(DORVPKT& r, float clock_bias, float freq_offset, float time_of_fix);
void sim_rpt_0x55(DORVPKT& r, uint8_t pos_code, uint8_t vel_code, uint8_t time_code,
                  uint8_t aux_code);
void sim_rpt_0x56(DORVPKT& r, const float (&vel_ENU)[3], float freq_offset, float time_of_fix);
void sim_rpt_0x57(DORVPKT& r, uint8_t source_code, uint8_t diag_code, float time_of_fix,
                  int16_t week_num);
// op_code 2 carries a data block of n bytes; any other operation is the
// three-byte header alone (block ignored).
void sim_rpt_0x58(DORVPKT& r, uint8_t op_code, uint8_t data_type, uint8_t sv_prn,
                  const uint8_t* block, int n);
void sim_rpt_0x59(DORVPKT& r, uint8_t code_type, const uint8_t (&status_code)[32]);
void sim_rpt_0x5A(DORVPKT& r, uint8_t sv_prn, float sample_length, float signal_level,
                  float code_phase, float Doppler, double time_of_fix);
void sim_rpt_0x5B(DORVPKT& r, uint8_t sv_prn, float time_of_collection, uint8_t sv_health,
                  uint8_t sv_iode, float time_of_eph, uint8_t fit_interval_flag, float sv_accy);
// slot 1..8, chan 1..32 (chan 17 cannot be told from 2 on the wire).
void sim_rpt_0x5C(DORVPKT& r, uint8_t sv_prn, uint8_t slot, uint8_t chan, uint8_t acq_flag,
                  uint8_t eph_flag, float signal_level, float time_of_last_msmt, float elev,
                  float azim, uint8_t old_msmt_flag, uint8_t integer_msec_flag,
                  uint8_t bad_data_flag, uint8_t data_collect_flag);
// nsvs 0..8; ndim in bits 0-2, manual_mode 0 or 8.
void sim_rpt_0x6D(DORVPKT& r, uint8_t nsvs, uint8_t manual_mode, uint8_t ndim, float pdop,
                  float hdop, float vdop, float tdop, const uint8_t* sv_prn);
void sim_rpt_0x6E(DORVPKT& r, uint8_t subcode, uint8_t enable, uint8_t interval);
// Up to CPH1_MAX_BLOCKS blocks; the length word and checksum are computed.
void sim_rpt_0x6F01(DORVPKT& r, uint8_t preamble, double receive_time, double clock_offset,
                    uint8_t numsvs, const cph1_datablock_struct* blocks, uint8_t postamble);
void sim_rpt_0x72(DORVPKT& r, int16_t pf, const DORV_POS_FILT_PARMS& params);
void sim_rpt_0x74(DORVPKT& r, float alt_filter_parm);
void sim_rpt_0x78(DORVPKT& r, int16_t maxage);
void sim_rpt_0x7B(DORVPKT& r, uint8_t subcode, uint8_t nmea_interval, int32_t nmea_mask);
void sim_rpt_0x7F(DORVPKT& r, uint8_t subcode, uint8_t Flags, uint16_t toh_offset,
                  uint16_t AL_period, uint16_t CP_period, uint16_t ID_period, uint16_t LN_period,
                  uint16_t PV_period, uint16_t ST_period, uint16_t TM_period, uint16_t VR_period,
                  const char* VehicleID);
void sim_rpt_0x82(DORVPKT& r, uint8_t diff_mode);
void sim_rpt_0x83(DORVPKT& r, const double (&ECEF_pos)[3], double clock_bias, float time_of_fix);
void sim_rpt_0x84(DORVPKT& r, double lat, double lon, double alt, double clock_bias,
                  float time_of_fix);
void sim_rpt_0x85(DORVPKT& r, uint8_t sv_prn, uint8_t summary_status, uint8_t station_health,
                  uint8_t SV_UDRE_parm, uint8_t iode1, uint8_t iode2, float z_cnt_tow,
                  float range_corr, float range_rate_corr, float delta_range_corr);

void sim_rpt_0x8F03(DORVPKT& r, uint8_t tx_baud_index, uint8_t rx_baud_index,
                    uint8_t char_format_index, uint8_t stop_bits, uint8_t tx_mode_index,
                    uint8_t rx_mode_index);
void sim_rpt_0x8F15(DORVPKT& r, int16_t datum_idx, const double (&datum_coeffs)[5]);
void sim_rpt_0x8F17(DORVPKT& r, uint8_t UTM_grid_letter, int16_t UTM_grid_number,
                    float UTM_northing_value, float UTM_easting_value, float UTM_altitude,
                    float clock_bias, float time_of_fix);
void sim_rpt_0x8F18(DORVPKT& r, uint8_t UTM_grid_letter, int16_t UTM_grid_number,
                    double UTM_northing_value, double UTM_easting_value, double UTM_altitude,
                    double clock_bias, float time_of_fix);
void sim_rpt_0x8F19(DORVPKT& r, uint8_t UTM_enabled);
// vel_enu m/s (the fine 0.005 m/s scale unless a component needs the coarse
// one), time_of_fix s, lat/lon radians, alt m, datum_index as decoded; info
// bit 0 no fix, bit 1 DGPS, bit 2 2-D, bit 3 filtered; utc_offset at byte 29.
void sim_rpt_0x8F20(DORVPKT& r, const double (&vel_enu)[3], double time_of_fix, double lat,
                    double lon, double alt, int16_t datum_index, uint8_t info, uint8_t nsvs,
                    int16_t week_num, const uint8_t (&sv_prn)[8], const int16_t (&sv_IODC)[8],
                    uint8_t utc_offset);
// tow_msec is the millisecond word (the decoder gives whole seconds);
// fix_type has the bits of the 0x8F-20 info byte.
void sim_rpt_0x8F23(DORVPKT& r, uint32_t tow_msec, int16_t week, uint8_t UTC_Offset,
                    uint8_t fix_type, int32_t lat, uint32_t lon, int32_t alt, int16_t east,
                    int16_t north, int16_t up);
void sim_rpt_0x8F24(DORVPKT& r, int16_t shutdown_in, int16_t shutdown_len);
void sim_rpt_0x8F25(DORVPKT& r, int16_t mode_mask);
void sim_rpt_0x8F26(DORVPKT& r, int32_t flash_write);
void sim_rpt_0x8F27(DORVPKT& r, uint32_t ST_period, int16_t ST_awake_time);
void sim_rpt_0x8F40(DORVPKT& r, uint8_t Flags, uint8_t HeartBeatSentence, int16_t TopOfHourOffset,
                    int16_t Frequency, const char* VehicleID);

// ---- System data blocks of report 0x58 ---------------------------------------
// Each is sized by the layout its decoder reads (data types 2 to 6).
void sim_alm_block(const ALM_INFO& a, uint8_t (&out)[layout_0x58_alm.len]);
void sim_health_block(uint8_t week_a, const uint8_t (&sv_health)[32], uint8_t t_oa_raw,
                      uint8_t (&out)[layout_0x58_alh.len]);
void sim_ion_block(const ION_INFO& ion, uint8_t (&out)[layout_0x58_ion.len]);
void sim_utc_block(const UTC_INFO& utc, uint8_t (&out)[layout_0x58_utc.len]);
void sim_nav_block(const NAV_INFO& nav, uint8_t (&out)[layout_0x58_nav.len]);
