// Receive side of the protocol: the framing state machine and the report
// decoders.
#pragma once

#include <cstddef>
#include <cstdint>

#include "t_struct.h"

// Feeds one byte to the framing state machine. Values outside 0..255 (the
// serial driver's -1 for "nothing received") change nothing. After each call
// the caller reads rpt.status; a complete packet stays until the caller sets
// status back to RX_IDLE, and the next byte fed discards it.
void dorv_input_proc(DORVPKT& rpt, int16_t inbyte);

// Bulk form of dorv_input_proc with exactly the same result as feeding the
// bytes one at a time. It stops right after a byte that completes a packet,
// or right after a byte that leaves the machine idle (text between packets),
// so the caller sees every event in order.
struct DORV_FEED {
    size_t used;  // bytes consumed from the input
    size_t text;  // of those, how many at the end were outside any packet
    bool dropped; // the last byte consumed was the 257th of a packet, which
                  // dropped it (that byte is then text)
};
DORV_FEED dorv_input_block(DORVPKT& rpt, const uint8_t* data, size_t n);
// True when this build's dorv_input_block looks for DLE 16 bytes at a time
// with SSE2; false for the plain 8-byte word scan.
bool dorv_input_block_uses_sse2();

// ---- Report decoders -----------------------------------------------------
// Each takes the received packet and one output per field, in wire order.
// DORV_OK: decoded. DORV_BAD_LENGTH (refused): wrong data length, or
// subcode or mode where noted; then no output is written except the ones
// noted as written first.
// A decoder never reads beyond rpt.len bytes, and a len outside 0..256 is a
// wrong length. The ID is not looked at: the caller has dispatched on it.

// Largest per-satellite lists: 0x47 fits 51 five-byte entries in 256 bytes;
// 0x6D announces at most 12 (byte 0 below 0xD0; receivers of a later
// generation list more than 8); 0x8F-20 always has 8.
inline constexpr int RPT_0x47_MAX_SVS = 51;
inline constexpr int RPT_0x6D_MAX_SVS = 12;
inline constexpr int RPT_0x8F20_SVS = 8;
// 0x8F-20 is 56 bytes; receivers of a later generation append 8 more,
// which are passed on undecoded.
inline constexpr int RPT_0x8F20_LEN = 56;
inline constexpr int RPT_0x8F20_EXTRA = 8;

// stop_bits is 1 when the wire byte is 7, else 2.
DORV_RESULT rpt_0x3D(const DORVPKT& rpt, uint8_t& tx_baud_index, uint8_t& rx_baud_index,
                     uint8_t& char_format_index, uint8_t& stop_bits, uint8_t& tx_mode_index,
                     uint8_t& rx_mode_index);
DORV_RESULT rpt_0x40(const DORVPKT& rpt, uint8_t& sv_prn, float& t_zc, int16_t& week_num,
                     float& eccentricity, float& t_oa, float& i_0, float& OMEGA_dot, float& sqrt_A,
                     float& OMEGA_0, float& omega, float& M_0);
DORV_RESULT rpt_0x41(const DORVPKT& rpt, float& time_of_week, int16_t& week_num, float& UTC_offset);
DORV_RESULT rpt_0x42(const DORVPKT& rpt, float (&pos_ECEF)[3], float& time_of_fix);
DORV_RESULT rpt_0x43(const DORVPKT& rpt, float (&ECEF_vel)[3], float& freq_offset,
                     float& time_of_fix);
DORV_RESULT rpt_0x45(const DORVPKT& rpt, uint8_t& major_nav_version, uint8_t& minor_nav_version,
                     uint8_t& nav_day, uint8_t& nav_month, uint8_t& nav_year,
                     uint8_t& major_dsp_version, uint8_t& minor_dsp_version, uint8_t& dsp_day,
                     uint8_t& dsp_month, uint8_t& dsp_year);
DORV_RESULT rpt_0x46(const DORVPKT& rpt, uint8_t& status_code, uint8_t& error_code);
// message: the 22 bytes plus a terminating zero.
DORV_RESULT rpt_0x48(const DORVPKT& rpt, char (&message)[23]);
DORV_RESULT rpt_0x49(const DORVPKT& rpt, uint8_t (&sv_health)[32]);
DORV_RESULT rpt_0x4A(const DORVPKT& rpt, float& lat, float& lon, float& alt, float& clock_bias,
                     float& time_of_fix);
// The 9-byte form of 0x4A (altitude hold).
DORV_RESULT rpt_0x4A_2(const DORVPKT& rpt, float& alt, float& dummy, uint8_t& alt_flag);
DORV_RESULT rpt_0x4B(const DORVPKT& rpt, uint8_t& machine_id, uint8_t& status_1, uint8_t& status_2);
DORV_RESULT rpt_0x4C(const DORVPKT& rpt, uint8_t& dyn_code, float& el_mask, float& snr_mask,
                     float& dop_mask, float& dop_switch);
DORV_RESULT rpt_0x4D(const DORVPKT& rpt, float& osc_offset);
DORV_RESULT rpt_0x4E(const DORVPKT& rpt, uint8_t& response);
DORV_RESULT rpt_0x4F(const DORVPKT& rpt, double& a0, float& a1, int16_t& dt_ls, float& time_of_data,
                     int16_t& wn_t, int16_t& wn_lsf, int16_t& dn, int16_t& dt_lsf);
DORV_RESULT rpt_0x54(const DORVPKT& rpt, float& clock_bias, float& freq_offset, float& time_of_fix);
DORV_RESULT rpt_0x55(const DORVPKT& rpt, uint8_t& pos_code, uint8_t& vel_code, uint8_t& time_code,
                     uint8_t& aux_code);
DORV_RESULT rpt_0x56(const DORVPKT& rpt, float (&vel_ENU)[3], float& freq_offset,
                     float& time_of_fix);
DORV_RESULT rpt_0x57(const DORVPKT& rpt, uint8_t& source_code, uint8_t& diag_code,
                     float& time_of_fix, int16_t& week_num);
DORV_RESULT rpt_0x59(const DORVPKT& rpt, uint8_t& code_type, uint8_t (&status_code)[32]);
DORV_RESULT rpt_0x5A(const DORVPKT& rpt, uint8_t& sv_prn, float& sample_length, float& signal_level,
                     float& code_phase, float& Doppler, double& time_of_fix);
DORV_RESULT rpt_0x5B(const DORVPKT& rpt, uint8_t& sv_prn, float& time_of_collection,
                     uint8_t& sv_health, uint8_t& sv_iode, float& time_of_eph,
                     uint8_t& fit_interval_flag, float& sv_accy);
// slot is 1..8; chan is the packed channel + 1, except 16 which means 2.
DORV_RESULT rpt_0x5C(const DORVPKT& rpt, uint8_t& sv_prn, uint8_t& slot, uint8_t& chan,
                     uint8_t& acq_flag, uint8_t& eph_flag, float& signal_level,
                     float& time_of_last_msmt, float& elev, float& azim, uint8_t& old_msmt_flag,
                     uint8_t& integer_msec_flag, uint8_t& bad_data_flag,
                     uint8_t& data_collect_flag);
DORV_RESULT rpt_0x6E(const DORVPKT& rpt, uint8_t& subcode, uint8_t& enable, uint8_t& interval);
DORV_RESULT rpt_0x70(const DORVPKT& rpt, uint8_t& dyn_switch, uint8_t& static_switch,
                     uint8_t& alt_switch, uint8_t& extra);
// chr1..chr5 are the low bytes of 16-bit words on the wire.
DORV_RESULT rpt_0x72(const DORVPKT& rpt, int16_t& pf, DORV_POS_FILT_PARMS& params);
DORV_RESULT rpt_0x74(const DORVPKT& rpt, float& alt_filter_parm);
DORV_RESULT rpt_0x78(const DORVPKT& rpt, int16_t& maxage);
// subcode is written first (when there is a byte 0); a subcode other than 0
// is then refused.
DORV_RESULT rpt_0x7B(const DORVPKT& rpt, uint8_t& subcode, uint8_t& nmea_interval,
                     int32_t& nmea_mask);
// The periods are 16-bit words used as unsigned; VehicleID is NUL-terminated.
DORV_RESULT rpt_0x7F(const DORVPKT& rpt, uint8_t& subcode, uint8_t& Flags, uint16_t& toh_offset,
                     uint16_t& AL_period, uint16_t& CP_period, uint16_t& ID_period,
                     uint16_t& LN_period, uint16_t& PV_period, uint16_t& ST_period,
                     uint16_t& TM_period, uint16_t& VR_period, char (&VehicleID)[5]);
DORV_RESULT rpt_0x82(const DORVPKT& rpt, uint8_t& diff_mode);
DORV_RESULT rpt_0x83(const DORVPKT& rpt, double (&ECEF_pos)[3], double& clock_bias,
                     float& time_of_fix);
DORV_RESULT rpt_0x84(const DORVPKT& rpt, double& lat, double& lon, double& alt, double& clock_bias,
                     float& time_of_fix);
DORV_RESULT rpt_0x85(const DORVPKT& rpt, uint8_t& sv_prn, uint8_t& summary_status,
                     uint8_t& station_health, uint8_t& SV_UDRE_parm, uint8_t& iode1, uint8_t& iode2,
                     float& z_cnt_tow, float& range_corr, float& range_rate_corr,
                     float& delta_range_corr);
DORV_RESULT rpt_0xBC(const DORVPKT& rpt, uint8_t& port_num, uint8_t& in_baud, uint8_t& out_baud,
                     uint8_t& data_bits, uint8_t& parity, uint8_t& stop_bits, uint8_t& flow_control,
                     uint8_t& protocols_in, uint8_t& protocols_out, uint8_t& reserved);

// 0x8F superpackets: byte 0 is the subcode that selected the decoder.
DORV_RESULT rpt_0x8F03(const DORVPKT& rpt, uint8_t& tx_baud_index, uint8_t& rx_baud_index,
                       uint8_t& char_format_index, uint8_t& stop_bits, uint8_t& tx_mode_index,
                       uint8_t& rx_mode_index);
DORV_RESULT rpt_0x8F15(const DORVPKT& rpt, int16_t& datum_idx, double (&datum_coeffs)[5]);
DORV_RESULT rpt_0x8F17(const DORVPKT& rpt, uint8_t& UTM_grid_letter, int16_t& UTM_grid_number,
                       float& UTM_northing_value, float& UTM_easting_value, float& UTM_altitude,
                       float& clock_bias, float& time_of_fix);
DORV_RESULT rpt_0x8F18(const DORVPKT& rpt, uint8_t& UTM_grid_letter, int16_t& UTM_grid_number,
                       double& UTM_northing_value, double& UTM_easting_value, double& UTM_altitude,
                       double& clock_bias, float& time_of_fix);
// UTM_enabled is 1 when byte 2 is 'E'.
DORV_RESULT rpt_0x8F19(const DORVPKT& rpt, uint8_t& UTM_enabled);
// TOW: the millisecond word cut down to whole seconds.
DORV_RESULT rpt_0x8F23(const DORVPKT& rpt, uint8_t& subpacket_id, uint32_t& TOW, int16_t& week,
                       uint8_t& UTC_Offset, uint8_t& fix_type, int32_t& lat, uint32_t& lon,
                       int32_t& alt, int16_t& east, int16_t& north, int16_t& up);
DORV_RESULT rpt_0x8F24(const DORVPKT& rpt, int16_t& shutdown_in, int16_t& shutdown_len);
DORV_RESULT rpt_0x8F25(const DORVPKT& rpt, int16_t& mode_mask);
DORV_RESULT rpt_0x8F26(const DORVPKT& rpt, int32_t& flash_write);
DORV_RESULT rpt_0x8F27(const DORVPKT& rpt, uint32_t& ST_period, int16_t& ST_awake_time);
DORV_RESULT rpt_0x8F40(const DORVPKT& rpt, uint8_t& Flags, uint8_t& HeartBeatSentence,
                       int16_t& TopOfHourOffset, int16_t& Frequency, char (&VehicleID)[5]);

// ---- Decoders whose length depends on the contents -------------------------

// Signal levels: nsvs at 0, then five bytes (PRN, level) per satellite.
DORV_RESULT rpt_0x47(const DORVPKT& rpt, uint8_t& nsvs, uint8_t (&sv_prn)[RPT_0x47_MAX_SVS],
                     float (&snr)[RPT_0x47_MAX_SVS]);
// Satellite selection and DOPs. nsvs (bits 4-7 of byte 0) is written before
// any check; byte 0 of 0xD0 or more (over 12 satellites) is refused.
// manual_mode is byte 0 AND 8; ndim is bits 0-2.
DORV_RESULT rpt_0x6D(const DORVPKT& rpt, uint8_t& nsvs, uint8_t& manual_mode, uint8_t& ndim,
                     float& pdop, float& hdop, float& vdop, float& tdop,
                     uint8_t (&sv_prn)[RPT_0x6D_MAX_SVS]);
// Receiver configuration. Subcodes 0 and 3 have different layouts; with a
// right length any other subcode is written to bSubcode and refused.
DORV_RESULT rpt_0xBB(const DORVPKT& rpt, DORV_RCVR_CFG& cfg);
// Position and velocity, scaled: vel_enu m/s, time_of_fix s, lat/lon
// radians (lon in -pi..pi), alt m. datum_index is byte 26 - 1. Length 56,
// or 56 + RPT_0x8F20_EXTRA with the extra bytes not looked at.
DORV_RESULT rpt_0x8F20(const DORVPKT& rpt, uint8_t& subpacket_id, double (&vel_enu)[3],
                       double& time_of_fix, double& lat, double& lon, double& alt,
                       int16_t& datum_index, uint8_t& info, uint8_t& nsvs, int16_t& week_num,
                       uint8_t (&sv_prn)[RPT_0x8F20_SVS], int16_t (&sv_IODC)[RPT_0x8F20_SVS]);
// Satellite system data. With op_code 2, data_length (byte 3) is written and
// the structure of data_type is filled: 2 almanac, 3 health page, 4
// ionosphere, 5 UTC, 6 ephemeris; other types decode only the header.
DORV_RESULT rpt_0x58(const DORVPKT& rpt, uint8_t& op_code, uint8_t& data_type, uint8_t& sv_prn,
                     uint8_t& data_length, ALM_INFO& almanac, ALH_PARMS& alh, ION_INFO& ionosphere,
                     UTC_INFO& utc, NAV_INFO& nav);
// Carrier phase. A report announcing more than CPH1_MAX_BLOCKS blocks, or
// whose blocks do not fit before its checksum and postamble, is refused.
DORV_RESULT rpt_0x6F01(const DORVPKT& rpt, cph1_msg_struct& msg);
// GPS - UTC offset in whole seconds that the 0x8F-20 report carries in byte
// 29, between nsvs and week_num; the display shows it with the GPS time.
DORV_RESULT rpt_0x8F20_utc(const DORVPKT& rpt, uint8_t& utc_offset);
// The bytes of a 0x8F-20 report after its 56: n is 0, or RPT_0x8F20_EXTRA
// for the longer form; extra is zero after the n bytes.
DORV_RESULT rpt_0x8F20_extra(const DORVPKT& rpt, uint8_t& n, uint8_t (&extra)[RPT_0x8F20_EXTRA]);
