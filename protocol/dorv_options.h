// The receiver's option bits and setting codes in words, for the dialogues
// of both programs: index = bit or code, "" = no meaning.
#pragma once

// I/O options (0x35 set, 0x55 report), one table per option byte.
inline constexpr const char* DORV_IO_POS_BITS[] = {
    "ECEF position output (0x42/0x83)",       "LLA position output (0x4A/0x84)",
    "MSL altitude (off: above ellipsoid)",    "",
    "Double precision positions (0x83/0x84)", "Superpacket output (0x8F-20)"};
inline constexpr const char* DORV_IO_VEL_BITS[] = {"ECEF velocity output (0x43)",
                                                   "ENU velocity output (0x56)"};
inline constexpr const char* DORV_IO_TIME_BITS[] = {"Time tags in UTC (off: GPS time)"};
inline constexpr const char* DORV_IO_AUX_BITS[] = {"Raw measurements output (0x5A)",
                                                   "Filtered raw measurements", "",
                                                   "Signal levels in dB-Hz (off: AMU)"};

// DGPS mode (0x62, 0xBB) as it can be set.
inline constexpr const char* DORV_DGPS_MODES[] = {"off: uncorrected fixes only",
                                                  "on: corrected fixes only",
                                                  "auto: corrected when corrections arrive"};
// Receiver configuration (0xBB).
inline constexpr const char* DORV_OP_MODES[] = {"automatic 2-D/3-D",
                                                "single satellite (time only)",
                                                "",
                                                "2-D only",
                                                "3-D only",
                                                "DGPS reference station",
                                                "2-D clock hold",
                                                "overdetermined clock"};
inline constexpr const char* DORV_DYNAMICS[] = {"", "land", "sea", "air", "static"};
