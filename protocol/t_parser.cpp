/*
 * Turns a serial byte stream with DLE framing into packets, and packets into typed report values.
 * One state machine does the framing in two forms, one for a single byte and one for a whole
 * block. Both keep all progress in the caller's DORVPKT, so a packet may be split between calls
 * and the two forms may be mixed. Once status is RX_COMPLETE the caller picks a decoder by the
 * packet's ID and must decode before feeding more bytes, as the next one resets the length.
 * Decoders only read the record and answer DORV_OK or DORV_BAD_LENGTH.
 */
#include "t_parser.h"

#include <bit>
#include <cstring>

// DORV_PORTABLE_SCAN turns the SSE2 scan off, so that the plain word scan
// that other hosts run can be tested here too.
#if defined(__SSE2__) && !defined(DORV_PORTABLE_SCAN)
#define DORV_SCAN_SSE2
#include <emmintrin.h>
#endif

#include "rpt_layout.h"

// One switch on the state per byte: each case says what the byte does in
// that state and which state follows.
void dorv_input_proc(DORVPKT& rpt, int16_t inbyte) {
    // An int16_t can carry values that are not bytes, such as a negative "nothing read" result.
    // These leave the state untouched, so they are harmless in the middle of a packet.
    if (inbyte < 0 || inbyte > 0xFF) return;
    const uint8_t b = static_cast<uint8_t>(inbyte);

    switch (rpt.status) {
    case RX_AFTER_START_DLE:
        // The length is cleared before the ID is known, so a packet that ends straight after its
        // ID is reported with len 0.
        rpt.len = 0;
        if (b == 0x00 || b == ETX) {
            rpt.status = RX_IDLE;
        } else if (b != DLE) { // repeated start DLEs are absorbed
            rpt.code = b;
            rpt.status = RX_IN_DATA;
        }
        return;

    case RX_IN_DATA:
        // A DLE inside data has no meaning yet. The next byte decides whether it was one half of a
        // doubled DLE, the end of the packet or the start of another one, so nothing is stored
        // here.
        if (b == DLE) {
            rpt.status = RX_AFTER_DATA_DLE;
            return;
        }
        break; // store below

    case RX_AFTER_DATA_DLE:
        if (b == ETX) {
            rpt.status = RX_COMPLETE;
            return;
        }
        if (b != DLE) { // a lone DLE starts a new packet whose ID is b
            rpt.code = b;
            rpt.len = 0;
            rpt.status = RX_IN_DATA;
            return;
        }
        rpt.status = RX_IN_DATA; // doubled DLE: store one
        break;

    default: // RX_IDLE, RX_COMPLETE and anything out of range
        // A completed packet lives only until the next byte: even a text byte clears len and
        // leaves RX_COMPLETE. A status outside the known range is brought back to a valid state in
        // the same way.
        rpt.len = 0;
        rpt.status = (b == DLE) ? RX_AFTER_START_DLE : RX_IDLE;
        return;
    }

    // The size limit is part of the machine: the 257th data byte drops the
    // whole packet and leaves us idle, so no partial packet is ever reported.
    if (rpt.len < 0 || rpt.len >= DORV_MAX_DATA) {
        rpt.len = 0;
        rpt.status = RX_IDLE;
        return;
    }
    rpt.buf[rpt.len++] = b;
}

// Consumes data until a packet completes, a byte leaves the machine idle, or the input runs out.
// The result holds the number of bytes consumed, how many of the last of them left the machine
// idle (text, or the byte that broke a packet), and whether a packet was dropped for its size. The
// caller goes on from the consumed count until the block is used up. With n of 0 the record stays
// as it is, so an RX_COMPLETE from the previous call still shows.
DORV_FEED dorv_input_block(DORVPKT& rpt, const uint8_t* data, size_t n) {
    // Same machine as dorv_input_proc, with the state in locals and runs of
    // plain bytes (packet data or text) handled with memchr/memcpy.
    uint8_t st = rpt.status;
    // Both locals are written back at done, and every exit passes through there. A plain return
    // inside the loop would lose the progress made on a packet that spans two blocks.
    int len = rpt.len;
    size_t i = 0;
    // This preset is the answer when the loop simply runs out of input: everything consumed, no
    // idle bytes, nothing dropped. It stands when a block ends in the middle of a packet.
    DORV_FEED out{n, 0, false};
    while (i < n) {
        switch (st) {
        case RX_IN_DATA: {
            // A length of exactly DORV_MAX_DATA is allowed here, unlike in the store checks: a
            // full packet may still be waiting for its closing DLE. Without this test a negative
            // len would become an index in front of buf.
            if (len < 0 || len > DORV_MAX_DATA) { // a record we did not fill
                if (data[i] == DLE) {
                    st = RX_AFTER_DATA_DLE;
                    ++i;
                    break;
                }
                len = 0;
                st = RX_IDLE;
                out = {i + 1, 1, true};
                goto done;
            }
            // Copy plain data bytes a word at a time until a DLE shows up;
            // copying a whole word is safe while it fits in buf.
            const uint8_t* p = data + i;
            const size_t avail = n - i;
            size_t j = 0;
            bool hit = false;
#ifdef DORV_SCAN_SSE2
            const __m128i dle16 = _mm_set1_epi8(static_cast<char>(DLE));
            // Both limits matter: 16 bytes must be left to read and 16 must be free in buf. With
            // the 256-byte limit this loop can still run at len 240 (240 + 16 = 256) but not at
            // 241, where the 8-byte loop takes over.
            while (avail - j >= 16 && len + 16 <= DORV_MAX_DATA) {
                const __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + j));
                // The store comes before the DLE test, so a hit leaves the DLE and the bytes after
                // it in buf beyond len. Only the first len bytes of buf are packet data.
                _mm_storeu_si128(reinterpret_cast<__m128i*>(rpt.buf + len), w);
                // Bit i of the mask is set when byte i of the chunk is a DLE, so the lowest set
                // bit is the first DLE. A mask of 0x0050 gives k = 4: four data bytes are kept and
                // j stops on the DLE itself.
                const unsigned m =
                    static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(w, dle16)));
                if (m == 0) {
                    len += 16;
                    j += 16;
                    continue;
                }
                const int k = std::countr_zero(m);
                len += k;
                j += static_cast<size_t>(k);
                hit = true;
                break;
            }
#endif
            // Takes what the 16-byte loop left over, or does all the word copying when that loop
            // is not built in. The hit test keeps it from running on past a DLE that was already
            // found.
            while (!hit && avail - j >= 8 && len + 8 <= DORV_MAX_DATA) {
                uint64_t w;
                std::memcpy(&w, p + j, 8);
                std::memcpy(rpt.buf + len, &w, 8);
                // Exact zero-byte test (no false hits), so the first DLE is
                // found whatever the host's byte order.
                const uint64_t x = w ^ 0x1010101010101010ull;
                // The XOR has turned each DLE into a zero byte, and t gets 0x80 in exactly those
                // bytes. For zero: 0x00 + 0x7F = 0x7F, inverted 0x80. For an input byte 0x90: x is
                // 0x80, the OR gives 0xFF, inverted 0x00. The sum in one byte is at most 0xFE, so
                // no carry reaches its neighbour.
                const uint64_t t = ~(((x & 0x7F7F7F7F7F7F7F7Full) + 0x7F7F7F7F7F7F7F7Full) | x |
                                     0x7F7F7F7F7F7F7F7Full);
                if (t == 0) {
                    len += 8;
                    j += 8;
                    continue;
                }
                // The byte that comes first in memory is the lowest one on a little-endian host
                // and the highest on a big-endian one. For a DLE at offset 2, the first case
                // counts 23 trailing zeros and the second 16 leading zeros; both give 2 after the
                // division.
                const int k = (std::endian::native == std::endian::little ? std::countr_zero(t)
                                                                          : std::countl_zero(t)) /
                              8;
                len += k;
                j += static_cast<size_t>(k);
                hit = true;
            }
            // Finishes byte by byte when fewer than 8 input bytes or fewer than 8 free places in
            // buf remain. Only this loop can meet the size limit, because the word loops stop
            // before they would cross it.
            if (!hit) {
                while (j < avail && p[j] != DLE) {
                    // Tested after the DLE check in the loop condition, so a packet with exactly
                    // 256 data bytes can still be closed by its DLE; only a further plain byte
                    // drops it.
                    if (len >= DORV_MAX_DATA) {
                        // The 257th data byte drops the packet.
                        len = 0;
                        st = RX_IDLE;
                        out = {i + j + 1, 1, true};
                        goto done;
                    }
                    rpt.buf[len++] = p[j++];
                }
                // The loop stops either on a DLE or at the end of the input. In the second case
                // the state stays RX_IN_DATA and the next call appends at the same len.
                hit = j < avail;
            }
            i += j;
            if (hit) {
                ++i;
                st = RX_AFTER_DATA_DLE;
                // Most DLEs end the packet: settle that here, without
                // another trip round the switch.
                if (i < n) {
                    if (data[i] == ETX) {
                        st = RX_COMPLETE;
                        out = {i + 1, 0, false};
                        goto done;
                    }
                    // A doubled DLE that no longer fits is left alone here. The state is then
                    // still RX_AFTER_DATA_DLE, and that case drops the packet on the next turn, so
                    // the drop is reported in one place for this path.
                    if (data[i] == DLE && len < DORV_MAX_DATA) { // doubled DLE
                        rpt.buf[len++] = DLE;
                        ++i;
                        st = RX_IN_DATA;
                    }
                }
            }
            break;
        }
        case RX_AFTER_DATA_DLE: {
            const uint8_t b = data[i++];
            if (b == ETX) {
                st = RX_COMPLETE;
                out = {i, 0, false};
                goto done;
            }
            if (b == DLE) {
                // A doubled DLE counts as one data byte, so it is held to the same limit as a
                // plain one. The check is made only when a byte is about to be stored.
                if (len < 0 || len >= DORV_MAX_DATA) {
                    len = 0;
                    st = RX_IDLE;
                    out = {i, 1, true};
                    goto done;
                }
                rpt.buf[len++] = DLE;
                st = RX_IN_DATA;
            } else {
                // A DLE followed by anything but ETX or DLE means that the end of the old packet
                // was lost. Its data is discarded without a mark in the result, and b becomes the
                // ID of the new packet.
                rpt.code = b;
                len = 0;
                st = RX_IN_DATA;
            }
            break;
        }
        case RX_AFTER_START_DLE: {
            const uint8_t b = data[i++];
            len = 0;
            if (b == 0x00 || b == ETX) {
                st = RX_IDLE;
                // Only the byte after the DLE is counted as idle. The DLE may have come in an
                // earlier block, so a count of 2 could reach back before the start of this one.
                out = {i, 1, false};
                goto done;
            }
            if (b != DLE) {
                rpt.code = b;
                st = RX_IN_DATA;
            }
            break;
        }
        default: { // RX_IDLE, RX_COMPLETE, out of range
            len = 0;
            if (data[i] == DLE) {
                // DLE + ID, the start of nearly every packet, in one step.
                if (i + 1 < n && data[i + 1] != DLE && data[i + 1] != ETX && data[i + 1] != 0x00) {
                    rpt.code = data[i + 1];
                    st = RX_IN_DATA;
                    i += 2;
                    break;
                }
                st = RX_AFTER_START_DLE;
                ++i;
                break;
            }
            // A run of text between packets, up to the next DLE.
            const uint8_t* p = data + i;
            // data[i] is known not to be a DLE, so the run has at least one byte and the caller
            // always moves forward. The DLE itself is not consumed: "abc" followed by a DLE
            // returns 3 consumed and 3 idle, and the next call starts on the DLE.
            const void* hit = std::memchr(p, DLE, n - i);
            const size_t run =
                hit ? static_cast<size_t>(static_cast<const uint8_t*>(hit) - p) : n - i;
            st = RX_IDLE;
            out = {i + run, run, false};
            goto done;
        }
        }
    }
done:
    rpt.status = st;
    rpt.len = static_cast<int16_t>(len);
    return out;
}

// Lets a caller or test find out which scan was built in. Both scans keep the same packet bytes
// and return the same results.
bool dorv_input_block_uses_sse2() {
#ifdef DORV_SCAN_SSE2
    return true;
#else
    return false;
#endif
}

// ---- Report decoders -------------------------------------------------------
// The fixed layouts live in rpt_layout.h; each decoder here binds a layout's
// fields to its outputs, and the compiler checks count and types.

DORV_RESULT rpt_0x3D(const DORVPKT& rpt, uint8_t& tx_baud_index, uint8_t& rx_baud_index,
                     uint8_t& char_format_index, uint8_t& stop_bits, uint8_t& tx_mode_index,
                     uint8_t& rx_mode_index) {
    // The arguments must stand in the order of the layout's fields. The compiler's check on types
    // cannot notice two swapped outputs of the same type, such as these six bytes.
    return dorv_unpack<layout_0x3D>(rpt, tx_baud_index, rx_baud_index, char_format_index, stop_bits,
                                    tx_mode_index, rx_mode_index);
}

DORV_RESULT rpt_0x40(const DORVPKT& rpt, uint8_t& sv_prn, float& t_zc, int16_t& week_num,
                     float& eccentricity, float& t_oa, float& i_0, float& OMEGA_dot, float& sqrt_A,
                     float& OMEGA_0, float& omega, float& M_0) {
    return dorv_unpack<layout_0x40>(rpt, sv_prn, t_zc, week_num, eccentricity, t_oa, i_0, OMEGA_dot,
                                    sqrt_A, OMEGA_0, omega, M_0);
}

DORV_RESULT rpt_0x41(const DORVPKT& rpt, float& time_of_week, int16_t& week_num,
                     float& UTC_offset) {
    return dorv_unpack<layout_0x41>(rpt, time_of_week, week_num, UTC_offset);
}

DORV_RESULT rpt_0x42(const DORVPKT& rpt, float (&pos_ECEF)[3], float& time_of_fix) {
    // pos_ECEF is a reference to an array of exactly 3 floats, so its size is part of the type and
    // a shorter array in the caller does not compile.
    return dorv_unpack<layout_0x42>(rpt, pos_ECEF, time_of_fix);
}

DORV_RESULT rpt_0x43(const DORVPKT& rpt, float (&ECEF_vel)[3], float& freq_offset,
                     float& time_of_fix) {
    return dorv_unpack<layout_0x43>(rpt, ECEF_vel, freq_offset, time_of_fix);
}

DORV_RESULT rpt_0x45(const DORVPKT& rpt, uint8_t& major_nav_version, uint8_t& minor_nav_version,
                     uint8_t& nav_day, uint8_t& nav_month, uint8_t& nav_year,
                     uint8_t& major_dsp_version, uint8_t& minor_dsp_version, uint8_t& dsp_day,
                     uint8_t& dsp_month, uint8_t& dsp_year) {
    return dorv_unpack<layout_0x45>(rpt, major_nav_version, minor_nav_version, nav_day, nav_month,
                                    nav_year, major_dsp_version, minor_dsp_version, dsp_day,
                                    dsp_month, dsp_year);
}

DORV_RESULT rpt_0x46(const DORVPKT& rpt, uint8_t& status_code, uint8_t& error_code) {
    return dorv_unpack<layout_0x46>(rpt, status_code, error_code);
}

DORV_RESULT rpt_0x48(const DORVPKT& rpt, char (&message)[23]) {
    return dorv_unpack<layout_0x48>(rpt, message);
}

DORV_RESULT rpt_0x49(const DORVPKT& rpt, uint8_t (&sv_health)[32]) {
    return dorv_unpack<layout_0x49>(rpt, sv_health);
}

DORV_RESULT rpt_0x4A(const DORVPKT& rpt, float& lat, float& lon, float& alt, float& clock_bias,
                     float& time_of_fix) {
    return dorv_unpack<layout_0x4A>(rpt, lat, lon, alt, clock_bias, time_of_fix);
}

// A second form of report 0x4A, with its own layout and other fields. The ID alone does not tell
// the two forms apart, so the caller has to choose between this and rpt_0x4A.
DORV_RESULT rpt_0x4A_2(const DORVPKT& rpt, float& alt, float& dummy, uint8_t& alt_flag) {
    return dorv_unpack<layout_0x4A_2>(rpt, alt, dummy, alt_flag);
}

DORV_RESULT rpt_0x4B(const DORVPKT& rpt, uint8_t& machine_id, uint8_t& status_1,
                     uint8_t& status_2) {
    return dorv_unpack<layout_0x4B>(rpt, machine_id, status_1, status_2);
}

DORV_RESULT rpt_0x4C(const DORVPKT& rpt, uint8_t& dyn_code, float& el_mask, float& snr_mask,
                     float& dop_mask, float& dop_switch) {
    return dorv_unpack<layout_0x4C>(rpt, dyn_code, el_mask, snr_mask, dop_mask, dop_switch);
}

DORV_RESULT rpt_0x4D(const DORVPKT& rpt, float& osc_offset) {
    return dorv_unpack<layout_0x4D>(rpt, osc_offset);
}

DORV_RESULT rpt_0x4E(const DORVPKT& rpt, uint8_t& response) {
    return dorv_unpack<layout_0x4E>(rpt, response);
}

DORV_RESULT rpt_0x4F(const DORVPKT& rpt, double& a0, float& a1, int16_t& dt_ls, float& time_of_data,
                     int16_t& wn_t, int16_t& wn_lsf, int16_t& dn, int16_t& dt_lsf) {
    return dorv_unpack<layout_0x4F>(rpt, a0, a1, dt_ls, time_of_data, wn_t, wn_lsf, dn, dt_lsf);
}

DORV_RESULT rpt_0x54(const DORVPKT& rpt, float& clock_bias, float& freq_offset,
                     float& time_of_fix) {
    return dorv_unpack<layout_0x54>(rpt, clock_bias, freq_offset, time_of_fix);
}

DORV_RESULT rpt_0x55(const DORVPKT& rpt, uint8_t& pos_code, uint8_t& vel_code, uint8_t& time_code,
                     uint8_t& aux_code) {
    return dorv_unpack<layout_0x55>(rpt, pos_code, vel_code, time_code, aux_code);
}

DORV_RESULT rpt_0x56(const DORVPKT& rpt, float (&vel_ENU)[3], float& freq_offset,
                     float& time_of_fix) {
    return dorv_unpack<layout_0x56>(rpt, vel_ENU, freq_offset, time_of_fix);
}

DORV_RESULT rpt_0x57(const DORVPKT& rpt, uint8_t& source_code, uint8_t& diag_code,
                     float& time_of_fix, int16_t& week_num) {
    return dorv_unpack<layout_0x57>(rpt, source_code, diag_code, time_of_fix, week_num);
}

DORV_RESULT rpt_0x59(const DORVPKT& rpt, uint8_t& code_type, uint8_t (&status_code)[32]) {
    return dorv_unpack<layout_0x59>(rpt, code_type, status_code);
}

DORV_RESULT rpt_0x5A(const DORVPKT& rpt, uint8_t& sv_prn, float& sample_length, float& signal_level,
                     float& code_phase, float& Doppler, double& time_of_fix) {
    return dorv_unpack<layout_0x5A>(rpt, sv_prn, sample_length, signal_level, code_phase, Doppler,
                                    time_of_fix);
}

DORV_RESULT rpt_0x5B(const DORVPKT& rpt, uint8_t& sv_prn, float& time_of_collection,
                     uint8_t& sv_health, uint8_t& sv_iode, float& time_of_eph,
                     uint8_t& fit_interval_flag, float& sv_accy) {
    return dorv_unpack<layout_0x5B>(rpt, sv_prn, time_of_collection, sv_health, sv_iode,
                                    time_of_eph, fit_interval_flag, sv_accy);
}

DORV_RESULT rpt_0x5C(const DORVPKT& rpt, uint8_t& sv_prn, uint8_t& slot, uint8_t& chan,
                     uint8_t& acq_flag, uint8_t& eph_flag, float& signal_level,
                     float& time_of_last_msmt, float& elev, float& azim, uint8_t& old_msmt_flag,
                     uint8_t& integer_msec_flag, uint8_t& bad_data_flag,
                     uint8_t& data_collect_flag) {
    return dorv_unpack<layout_0x5C>(rpt, sv_prn, slot, chan, acq_flag, eph_flag, signal_level,
                                    time_of_last_msmt, elev, azim, old_msmt_flag, integer_msec_flag,
                                    bad_data_flag, data_collect_flag);
}

DORV_RESULT rpt_0x6E(const DORVPKT& rpt, uint8_t& subcode, uint8_t& enable, uint8_t& interval) {
    return dorv_unpack<layout_0x6E>(rpt, subcode, enable, interval);
}

DORV_RESULT rpt_0x70(const DORVPKT& rpt, uint8_t& dyn_switch, uint8_t& static_switch,
                     uint8_t& alt_switch, uint8_t& extra) {
    return dorv_unpack<layout_0x70>(rpt, dyn_switch, static_switch, alt_switch, extra);
}

DORV_RESULT rpt_0x72(const DORVPKT& rpt, int16_t& pf, DORV_POS_FILT_PARMS& params) {
    DORV_POS_FILT_PARMS& p = params;
    // The mix of flt and chr members follows the order of the layout. Sorting the list by name
    // would put values into the wrong members.
    return dorv_unpack<layout_0x72>(rpt, pf, p.flt1, p.chr1, p.chr2, p.chr3, p.chr4, p.flt2, p.flt3,
                                    p.flt4, p.flt5, p.chr5);
}

DORV_RESULT rpt_0x74(const DORVPKT& rpt, float& alt_filter_parm) {
    return dorv_unpack<layout_0x74>(rpt, alt_filter_parm);
}

DORV_RESULT rpt_0x78(const DORVPKT& rpt, int16_t& maxage) {
    return dorv_unpack<layout_0x78>(rpt, maxage);
}

DORV_RESULT rpt_0x7B(const DORVPKT& rpt, uint8_t& subcode, uint8_t& nmea_interval,
                     int32_t& nmea_mask) {
    // The caller sees which subcode came even when it is refused.
    if (rpt.len < 1 || rpt.len > DORV_MAX_DATA) return DORV_BAD_LENGTH;
    subcode = rpt.buf[0];
    // The same result stands for a bad length and for a subcode other than 0. Only in the second
    // case has subcode been written, and nmea_interval and nmea_mask are not touched in either.
    if (subcode != 0) return DORV_BAD_LENGTH;
    return dorv_unpack<layout_0x7B>(rpt, subcode, nmea_interval, nmea_mask);
}

DORV_RESULT rpt_0x7F(const DORVPKT& rpt, uint8_t& subcode, uint8_t& Flags, uint16_t& toh_offset,
                     uint16_t& AL_period, uint16_t& CP_period, uint16_t& ID_period,
                     uint16_t& LN_period, uint16_t& PV_period, uint16_t& ST_period,
                     uint16_t& TM_period, uint16_t& VR_period, char (&VehicleID)[5]) {
    return dorv_unpack<layout_0x7F>(rpt, subcode, Flags, toh_offset, AL_period, CP_period,
                                    ID_period, LN_period, PV_period, ST_period, TM_period,
                                    VR_period, VehicleID);
}

DORV_RESULT rpt_0x82(const DORVPKT& rpt, uint8_t& diff_mode) {
    return dorv_unpack<layout_0x82>(rpt, diff_mode);
}

// Carries the position and clock bias as doubles, where the position in rpt_0x42 is single
// precision; time_of_fix is a float in both.
DORV_RESULT rpt_0x83(const DORVPKT& rpt, double (&ECEF_pos)[3], double& clock_bias,
                     float& time_of_fix) {
    return dorv_unpack<layout_0x83>(rpt, ECEF_pos, clock_bias, time_of_fix);
}

DORV_RESULT rpt_0x84(const DORVPKT& rpt, double& lat, double& lon, double& alt, double& clock_bias,
                     float& time_of_fix) {
    return dorv_unpack<layout_0x84>(rpt, lat, lon, alt, clock_bias, time_of_fix);
}

DORV_RESULT rpt_0x85(const DORVPKT& rpt, uint8_t& sv_prn, uint8_t& summary_status,
                     uint8_t& station_health, uint8_t& SV_UDRE_parm, uint8_t& iode1, uint8_t& iode2,
                     float& z_cnt_tow, float& range_corr, float& range_rate_corr,
                     float& delta_range_corr) {
    return dorv_unpack<layout_0x85>(rpt, sv_prn, summary_status, station_health, SV_UDRE_parm,
                                    iode1, iode2, z_cnt_tow, range_corr, range_rate_corr,
                                    delta_range_corr);
}

DORV_RESULT rpt_0xBC(const DORVPKT& rpt, uint8_t& port_num, uint8_t& in_baud, uint8_t& out_baud,
                     uint8_t& data_bits, uint8_t& parity, uint8_t& stop_bits, uint8_t& flow_control,
                     uint8_t& protocols_in, uint8_t& protocols_out, uint8_t& reserved) {
    return dorv_unpack<layout_0xBC>(rpt, port_num, in_baud, out_baud, data_bits, parity, stop_bits,
                                    flow_control, protocols_in, protocols_out, reserved);
}

DORV_RESULT rpt_0x8F03(const DORVPKT& rpt, uint8_t& tx_baud_index, uint8_t& rx_baud_index,
                       uint8_t& char_format_index, uint8_t& stop_bits, uint8_t& tx_mode_index,
                       uint8_t& rx_mode_index) {
    return dorv_unpack<layout_0x8F03>(rpt, tx_baud_index, rx_baud_index, char_format_index,
                                      stop_bits, tx_mode_index, rx_mode_index);
}

DORV_RESULT rpt_0x8F15(const DORVPKT& rpt, int16_t& datum_idx, double (&datum_coeffs)[5]) {
    return dorv_unpack<layout_0x8F15>(rpt, datum_idx, datum_coeffs);
}

DORV_RESULT rpt_0x8F17(const DORVPKT& rpt, uint8_t& UTM_grid_letter, int16_t& UTM_grid_number,
                       float& UTM_northing_value, float& UTM_easting_value, float& UTM_altitude,
                       float& clock_bias, float& time_of_fix) {
    return dorv_unpack<layout_0x8F17>(rpt, UTM_grid_letter, UTM_grid_number, UTM_northing_value,
                                      UTM_easting_value, UTM_altitude, clock_bias, time_of_fix);
}

// The same outputs in the same order as rpt_0x8F17, but northing, easting, altitude and clock bias
// are doubles here. The two layouts are therefore not interchangeable.
DORV_RESULT rpt_0x8F18(const DORVPKT& rpt, uint8_t& UTM_grid_letter, int16_t& UTM_grid_number,
                       double& UTM_northing_value, double& UTM_easting_value, double& UTM_altitude,
                       double& clock_bias, float& time_of_fix) {
    return dorv_unpack<layout_0x8F18>(rpt, UTM_grid_letter, UTM_grid_number, UTM_northing_value,
                                      UTM_easting_value, UTM_altitude, clock_bias, time_of_fix);
}

DORV_RESULT rpt_0x8F19(const DORVPKT& rpt, uint8_t& UTM_enabled) {
    return dorv_unpack<layout_0x8F19>(rpt, UTM_enabled);
}

// Hands over position and velocity as integers; no scaling to angles or lengths is done here,
// unlike in rpt_0x8F20. Note that lat is signed and lon unsigned.
DORV_RESULT rpt_0x8F23(const DORVPKT& rpt, uint8_t& subpacket_id, uint32_t& TOW, int16_t& week,
                       uint8_t& UTC_Offset, uint8_t& fix_type, int32_t& lat, uint32_t& lon,
                       int32_t& alt, int16_t& east, int16_t& north, int16_t& up) {
    return dorv_unpack<layout_0x8F23>(rpt, subpacket_id, TOW, week, UTC_Offset, fix_type, lat, lon,
                                      alt, east, north, up);
}

DORV_RESULT rpt_0x8F24(const DORVPKT& rpt, int16_t& shutdown_in, int16_t& shutdown_len) {
    return dorv_unpack<layout_0x8F24>(rpt, shutdown_in, shutdown_len);
}

DORV_RESULT rpt_0x8F25(const DORVPKT& rpt, int16_t& mode_mask) {
    return dorv_unpack<layout_0x8F25>(rpt, mode_mask);
}

DORV_RESULT rpt_0x8F26(const DORVPKT& rpt, int32_t& flash_write) {
    return dorv_unpack<layout_0x8F26>(rpt, flash_write);
}

DORV_RESULT rpt_0x8F27(const DORVPKT& rpt, uint32_t& ST_period, int16_t& ST_awake_time) {
    return dorv_unpack<layout_0x8F27>(rpt, ST_period, ST_awake_time);
}

DORV_RESULT rpt_0x8F40(const DORVPKT& rpt, uint8_t& Flags, uint8_t& HeartBeatSentence,
                       int16_t& TopOfHourOffset, int16_t& Frequency, char (&VehicleID)[5]) {
    return dorv_unpack<layout_0x8F40>(rpt, Flags, HeartBeatSentence, TopOfHourOffset, Frequency,
                                      VehicleID);
}

// ---- Decoders with logic -----------------------------------------------------

DORV_RESULT rpt_0x47(const DORVPKT& rpt, uint8_t& nsvs, uint8_t (&sv_prn)[RPT_0x47_MAX_SVS],
                     float (&snr)[RPT_0x47_MAX_SVS]) {
    if (rpt.len < 1 || rpt.len > DORV_MAX_DATA) return DORV_BAD_LENGTH;
    const int n = rpt.buf[0];
    // One count byte and five bytes for each satellite: 8 satellites need 41 bytes, and 51 fill
    // the 256-byte limit exactly (5 * 51 + 1). The exact match also guarantees that every entry
    // read below lies inside the received data.
    if (rpt.len != 5 * n + 1) return DORV_BAD_LENGTH; // so n <= 51: the arrays cannot overrun
    nsvs = static_cast<uint8_t>(n);
    for (int i = 0; i < RPT_0x47_MAX_SVS; ++i) {
        if (i < n) {
            // Entry i starts after the count byte, so entry 2 begins at offset 11.
            dorv_get_fields<layout_0x47_entry>(rpt.buf + 1 + 5 * i, sv_prn[i], snr[i]);
        } else { // no stale entries from an earlier report
            sv_prn[i] = 0;
            snr[i] = 0.0f;
        }
    }
    return DORV_OK;
}

DORV_RESULT rpt_0x6D(const DORVPKT& rpt, uint8_t& nsvs, uint8_t& manual_mode, uint8_t& ndim,
                     float& pdop, float& hdop, float& vdop, float& tdop,
                     uint8_t (&sv_prn)[RPT_0x6D_MAX_SVS]) {
    if (rpt.len < 1 || rpt.len > DORV_MAX_DATA) return DORV_BAD_LENGTH;
    // The first byte packs three values. 0x6B means 6 satellites (high four bits), manual_mode 8
    // (bit 3) and ndim 3 (low three bits), and such a report must be 17 + 6 = 23 bytes long.
    const uint8_t b0 = rpt.buf[0];
    nsvs = b0 >> 4; // written even when the report is refused
    // 17 is the packed byte plus four 4-byte floats; one byte for each satellite follows. The
    // count is tested against the array size as well, since four bits can hold up to 15.
    if (nsvs > RPT_0x6D_MAX_SVS || rpt.len != 17 + nsvs) return DORV_BAD_LENGTH;
    // The bit is kept in place, so the output is 0 or 8, not 0 or 1. Callers should test for
    // nonzero.
    manual_mode = b0 & 0x08;
    ndim = b0 & 0x07;
    pdop = bGetSingle(rpt.buf + 1);
    hdop = bGetSingle(rpt.buf + 5);
    vdop = bGetSingle(rpt.buf + 9);
    tdop = bGetSingle(rpt.buf + 13);
    for (int i = 0; i < RPT_0x6D_MAX_SVS; ++i)
        sv_prn[i] = i < nsvs ? rpt.buf[17 + i] : 0;
    return DORV_OK;
}

// One list of members serves both layouts of report 0xBB. The layout is a template argument, so it
// is fixed at compile time for each use, and a member added here must fit both of them.
template <const DORV_LAYOUT& L> static void get_rcvr_cfg(const uint8_t* b, DORV_RCVR_CFG& c) {
    dorv_get_fields<L>(b, c.bSubcode, c.operating_mode, c.dgps_mode, c.dyn_code, c.trackmode,
                       c.elev_mask, c.cno_mask, c.dop_mask, c.dop_switch, c.dgps_age_limit);
}

DORV_RESULT rpt_0xBB(const DORVPKT& rpt, DORV_RCVR_CFG& cfg) {
    if (rpt.len != 40) return DORV_BAD_LENGTH;
    // Decoded into a zeroed local and copied whole, so a successful call leaves no old values in
    // cfg. An unknown subcode changes cfg.bSubcode alone, and a wrong length changes nothing.
    DORV_RCVR_CFG c{};
    switch (rpt.buf[0]) {
    case 0: get_rcvr_cfg<layout_0xBB_0>(rpt.buf, c); break;
    case 3: get_rcvr_cfg<layout_0xBB_3>(rpt.buf, c); break;
    default: cfg.bSubcode = rpt.buf[0]; return DORV_BAD_LENGTH;
    }
    cfg = c;
    return DORV_OK;
}

// The layout's 56 bytes, or those and the extra ones of later receivers.
static bool rpt_0x8F20_len_ok(const DORVPKT& rpt) {
    // Lengths between these two are refused. The three 0x8F20 decoders share this test, so they
    // agree on which reports are valid.
    return rpt.len == RPT_0x8F20_LEN || rpt.len == RPT_0x8F20_LEN + RPT_0x8F20_EXTRA;
}

DORV_RESULT rpt_0x8F20(const DORVPKT& rpt, uint8_t& subpacket_id, double (&vel_enu)[3],
                       double& time_of_fix, double& lat, double& lon, double& alt,
                       int16_t& datum_index, uint8_t& info, uint8_t& nsvs, int16_t& week_num,
                       uint8_t (&sv_prn)[RPT_0x8F20_SVS], int16_t (&sv_IODC)[RPT_0x8F20_SVS]) {
    // The receiver's own constants, kept as it states them so that angles
    // match its other outputs to the last digit.
    constexpr double pi = 3.1415926535898, two_pi = 6.2831853071796;
    // This is pi / 2^31, so a signed 32-bit word spans -pi to pi: 0x40000000 becomes pi / 2.
    constexpr double angle_scale = 1.462918079267163e-09;
    if (!rpt_0x8F20_len_ok(rpt)) return DORV_BAD_LENGTH;
    const uint8_t* b = rpt.buf;
    subpacket_id = b[0];
    // Bit 0 of byte 24 selects the velocity step for all three components. A raw 200 is 1.0 with
    // the step 0.005 and 4.0 with 0.02.
    const double vel_scale = (b[24] & 0x01) ? 0.02 : 0.005;
    for (int k = 0; k < 3; ++k)
        vel_enu[k] = bGetShort(b + 2 + 2 * k) * vel_scale;
    time_of_fix = bGetULong(b + 8) * 0.001;
    lat = bGetLong(b + 12) * angle_scale;
    const double l = bGetULong(b + 16) * angle_scale; // unsigned word: 0..2pi
    // Brings the upper half of the circle to negative longitudes: 0xC0000000 is 3pi/2 and becomes
    // -pi/2. A value of exactly pi stays positive.
    lon = l > pi ? l - two_pi : l;
    alt = bGetLong(b + 20) * 0.001;
    // The report counts from one higher than the output does, so a raw 0 gives -1; the output has
    // to be signed for that.
    datum_index = static_cast<int16_t>(b[26] - 1);
    info = b[27];
    nsvs = b[28];
    week_num = bGetShort(b + 30);
    // Every slot is copied whatever nsvs says, so the caller decides which entries count.
    for (int i = 0; i < RPT_0x8F20_SVS; ++i) {
        const uint8_t a = b[32 + 2 * i], c = b[33 + 2 * i];
        sv_prn[i] = a & 0x3F;
        // Multiplying by 4 moves bits 7-6 up to bits 9-8. With a = 0x85 and c = 0x2A, the
        // satellite number is 5 and the IODC is 512 + 42 = 554.
        sv_IODC[i] = static_cast<int16_t>((a & 0xC0) * 4 + c); // top two bits are IODC 9-8
    }
    return DORV_OK;
}

DORV_RESULT rpt_0x58(const DORVPKT& rpt, uint8_t& op_code, uint8_t& data_type, uint8_t& sv_prn,
                     uint8_t& data_length, ALM_INFO& almanac, ALH_PARMS& alh, ION_INFO& ionosphere,
                     UTC_INFO& utc, NAV_INFO& nav) {
    if (rpt.len < 3 || rpt.len > DORV_MAX_DATA) return DORV_BAD_LENGTH;
    const uint8_t* b = rpt.buf;
    // This path fills only the three header outputs. data_length and the five structures keep what
    // they held before the call.
    if (b[0] != 2) { // no data block
        return dorv_unpack<layout_0x58_head>(rpt, op_code, data_type, sv_prn);
    }
    // The length is tested first because b[3] belongs to this report only if at least 4 bytes
    // came. After that, the block length in b[3] and the 4 bytes before the block must account for
    // the whole report.
    if (rpt.len < 4 || rpt.len != b[3] + 4) return DORV_BAD_LENGTH;
    const DORV_LAYOUT* block = dorv_0x58_data_layout(b[1]);
    // A type without a known layout gives a null block and passes with whatever length it has. For
    // known types the length must match exactly, since the field reads below take no length. All
    // refusals happen before any output is written.
    if (block && b[3] != block->len) return DORV_BAD_LENGTH;

    dorv_get_fields<layout_0x58_head>(b, op_code, data_type, sv_prn);
    data_length = b[3];
    const uint8_t* d = b + 4;
    // Only the structure that belongs to the data type is written, so the caller must look at
    // data_type before using one. The structures other than alh are filled as zeroed locals and
    // copied in one step.
    switch (b[1]) {
    case 2: {
        ALM_INFO a{};
        dorv_get_fields<layout_0x58_alm>(d, a.t_oa_raw, a.SV_health, a.e, a.t_oa, a.i_0, a.OMEGADOT,
                                         a.sqrt_A, a.OMEGA_0, a.omega, a.M_0, a.a_f0, a.a_f1,
                                         a.Axis, a.n, a.OMEGA_n, a.ODOT_n, a.t_zc, a.weeknum,
                                         a.wn_oa);
        almanac = a;
        break;
    }
    case 3: dorv_get_fields<layout_0x58_alh>(d, alh.raw); break;
    case 4: {
        ION_INFO o{};
        dorv_get_fields<layout_0x58_ion>(d, o.alpha_0, o.alpha_1, o.alpha_2, o.alpha_3, o.beta_0,
                                         o.beta_1, o.beta_2, o.beta_3);
        ionosphere = o;
        break;
    }
    case 5: {
        UTC_INFO u{};
        dorv_get_fields<layout_0x58_utc>(d, u.A_0, u.A_1, u.delta_t_LS, u.t_ot, u.WN_t, u.WN_LSF,
                                         u.DN, u.delta_t_LSF);
        utc = u;
        break;
    }
    case 6: {
        NAV_INFO v{};
        // k and o are names for parts of v, so the field list below fills v itself and the one
        // assignment to nav copies everything.
        EPHEM_CLOCK& k = v.ephclk;
        EPHEM_ORBIT& o = v.ephorb;
        dorv_get_fields<layout_0x58_nav>(
            d, v.sv_number, v.t_ephem, k.weeknum, k.codeL2, k.L2Pdata, k.SVacc_raw, k.SV_health,
            k.IODC, k.T_GD, k.t_oc, k.a_f2, k.a_f1, k.a_f0, k.SVacc, o.IODE, o.fit_interval, o.C_rs,
            o.delta_n, o.M_0, o.C_uc, o.e, o.C_us, o.sqrt_A, o.t_oe, o.C_ic, o.OMEGA_0, o.C_is,
            o.i_0, o.C_rc, o.omega, o.OMEGADOT, o.IDOT, o.Axis, o.n, o.r1me2, o.OMEGA_n, o.ODOT_n);
        nav = v;
        break;
    }
    default: break; // accepted, not decoded
    }
    return DORV_OK;
}

DORV_RESULT rpt_0x6F01(const DORVPKT& rpt, cph1_msg_struct& msg) {
    // Header, then one block per satellite, then checksum (2) and postamble.
    constexpr int head = layout_0x6F01_head.len, size = layout_0x6F01_block.len;
    const int len = rpt.len;
    // At least a header and the 3 closing bytes must be present. This is what allows the length
    // field and the satellite count to be read next.
    if (len < head + 3 || len > DORV_MAX_DATA) return DORV_BAD_LENGTH;
    const uint8_t* b = rpt.buf;
    // The length field counts one byte less than the packet's data: a report with 100 data bytes
    // must state 99.
    if (bGetShort(b + 2) + 1 != len) return DORV_BAD_LENGTH;
    // A report announcing more blocks than the structure holds is refused,
    // not cut short: a partial satellite list would look complete. Nine
    // blocks need 267 bytes, so no such report can be well formed anyway.
    const int n = b[head - 1]; // numsvs ends the header
    // The blocks must fit, but bytes left over between the last block and the checksum are
    // tolerated.
    if (n > CPH1_MAX_BLOCKS || head + size * n + 3 > len) return DORV_BAD_LENGTH;

    // Starts zeroed, so the entries of sv_blocks after the last announced one are zero. msg is
    // assigned only at the end and stays untouched when the report is refused.
    cph1_msg_struct m{};
    dorv_get_fields<layout_0x6F01_head>(b, m.subcode, m.preamble, m.length, m.receive_time,
                                        m.clock_offset, m.numsvs);
    for (int i = 0; i < n; ++i) {
        cph1_datablock_struct& s = m.sv_blocks[i];
        dorv_get_fields<layout_0x6F01_block>(b + head + size * i, s.prn, s.flagbyte, s.reserved,
                                             s.elev, s.azim, s.signal_strength, s.pseudorange,
                                             s.carrier_phase, s.Doppler);
    }
    // Counted back from the end of the report, not forward from the last block, so it stays right
    // when there are spare bytes in between.
    m.checksum = bGetShort(b + len - 3); // passed on, not verified
    m.postamble = b[len - 1];
    msg = m;
    return DORV_OK;
}

DORV_RESULT rpt_0x8F20_utc(const DORVPKT& rpt, uint8_t& utc_offset) {
    if (!rpt_0x8F20_len_ok(rpt)) return DORV_BAD_LENGTH;
    // Byte 29 is the one that rpt_0x8F20 passes over between nsvs and week_num. It has its own
    // decoder, which can be called on the same packet before or after that one.
    utc_offset = rpt.buf[29];
    return DORV_OK;
}

DORV_RESULT rpt_0x8F20_extra(const DORVPKT& rpt, uint8_t& n, uint8_t (&extra)[RPT_0x8F20_EXTRA]) {
    if (!rpt_0x8F20_len_ok(rpt)) return DORV_BAD_LENGTH;
    // The length test leaves only two results: 0 for the short form and RPT_0x8F20_EXTRA for the
    // long one. With the short form the loop below clears the whole array, so no bytes from an
    // earlier report remain.
    n = static_cast<uint8_t>(rpt.len - RPT_0x8F20_LEN);
    for (int i = 0; i < RPT_0x8F20_EXTRA; ++i)
        extra[i] = i < n ? rpt.buf[RPT_0x8F20_LEN + i] : 0;
    return DORV_OK;
}
