// The packet record and the result structures of the report decoders.
#pragma once

#include <cstdint>

#include "dorv_result.h"
#include "dorvincl.h"

// One record serves both directions: commands being built and reports being
// received. Field order and size are part of the contract (262 bytes).
struct DORVPKT {
    int16_t counter; // not touched by framing or codec
    int16_t len;     // data bytes in buf, ID not counted, doubled DLEs once
    uint8_t status;  // RX_* receive state; 0 for a record being built
    uint8_t code;    // packet ID
    uint8_t buf[DORV_MAX_DATA];
};
static_assert(sizeof(DORVPKT) == 262, "DORVPKT must stay 262 bytes");

// Report number of a packet: the ID, or 256 + subcode for a 0x8F
// superpacket. A 0x8F without data has no subcode and keeps its bare ID.
inline int dorv_report_number(uint8_t code, int16_t len, const uint8_t* buf) {
    if (code == DORV_SUPER_RPT && len > 0) return 256 + buf[0];
    return code;
}
inline int dorv_report_number(const DORVPKT& p) {
    return dorv_report_number(p.code, p.len, p.buf);
}

// ---- Result structures of the report decoders -------------------------

// Position filter parameters (report 0x72).
struct DORV_POS_FILT_PARMS {
    float flt1;
    uint8_t chr1, chr2, chr3, chr4;
    float flt2, flt3, flt4, flt5;
    uint8_t chr5;
};

// Receiver configuration (report 0xBB, command 0xBB set).
struct DORV_RCVR_CFG {
    uint8_t bSubcode;
    uint8_t operating_mode;
    uint8_t dgps_mode;
    uint8_t dyn_code;
    uint8_t trackmode;
    float elev_mask;
    float cno_mask;
    float dop_mask;
    float dop_switch;
    uint8_t dgps_age_limit;
};

// Almanac of one satellite (system data type 2).
struct ALM_INFO {
    uint8_t t_oa_raw;
    uint8_t SV_health;
    float e, t_oa, i_0, OMEGADOT, sqrt_A, OMEGA_0, omega, M_0, a_f0, a_f1, Axis, n, OMEGA_n, ODOT_n,
        t_zc;
    int16_t weeknum;
    int16_t wn_oa;
};

// Almanac health page (system data type 3), passed on as its 37 raw bytes.
struct ALH_PARMS {
    uint8_t raw[37]; // WN_a, SV_health of PRN 1..32, t_oa, at its start
};

// Ionosphere model (system data type 4).
struct ION_INFO {
    float alpha_0, alpha_1, alpha_2, alpha_3;
    float beta_0, beta_1, beta_2, beta_3;
};

// UTC parameters (system data type 5).
struct UTC_INFO {
    double A_0;
    float A_1;
    int16_t delta_t_LS;
    float t_ot;
    int16_t WN_t, WN_LSF, DN, delta_t_LSF;
};

struct EPHEM_CLOCK {
    int16_t weeknum;
    uint8_t codeL2, L2Pdata, SVacc_raw, SV_health;
    int16_t IODC;
    float T_GD, t_oc, a_f2, a_f1, a_f0, SVacc;
};

struct EPHEM_ORBIT {
    uint8_t IODE, fit_interval;
    float C_rs, delta_n;
    double M_0;
    float C_uc;
    double e;
    float C_us;
    double sqrt_A;
    float t_oe, C_ic;
    double OMEGA_0;
    float C_is;
    double i_0;
    float C_rc;
    double omega;
    float OMEGADOT, IDOT;
    double Axis, n, r1me2, OMEGA_n, ODOT_n;
};

// Ephemeris of one satellite (system data type 6).
struct NAV_INFO {
    uint8_t sv_number;
    float t_ephem;
    EPHEM_CLOCK ephclk;
    EPHEM_ORBIT ephorb;
};

// One satellite block of the carrier-phase report 0x6F-01.
struct cph1_datablock_struct {
    uint8_t prn;
    uint8_t flagbyte;
    uint8_t reserved;
    int8_t elev;
    int16_t azim;
    uint8_t signal_strength;
    double pseudorange;
    double carrier_phase;
    float Doppler;
};

inline constexpr int CPH1_MAX_BLOCKS = 8;

// Carrier-phase report 0x6F-01.
struct cph1_msg_struct {
    uint8_t subcode;
    uint8_t preamble;
    int16_t length;
    double receive_time;
    double clock_offset;
    uint8_t numsvs;
    cph1_datablock_struct sv_blocks[CPH1_MAX_BLOCKS];
    int16_t checksum;
    uint8_t postamble;
};
