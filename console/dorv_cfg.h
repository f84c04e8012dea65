// Receiver configuration dialogues. Each first offers to query the current
// setting or to change it; a change asks every field, shows what will be
// sent and asks for confirmation before it encodes. An abort at any point
// leaves the abort flag set and nothing encoded.
#pragma once

#include <cstdint>

#include "t_serial.h"
#include "t_struct.h"

void set_IO_options(DORVPKT& cmd);              // 0x35
void set_dgps_mode(DORVPKT& cmd);               // 0x62
void set_pos_filter_operation(DORVPKT& cmd);    // 0x70
void set_NMEA_parameters(DORVPKT& cmd);         // 0x7A
void set_BEXA_cfg(DORVPKT& cmd);                // 0x7E
void set_marlo_rcvr_config(DORVPKT& cmd);       // 0xBB
void set_rcvr_serial_port_config(DORVPKT& cmd); // 0xBC; the PC port may follow
void set_datum(DORVPKT& cmd);                   // 0x8E-15
void set_UTM_status(DORVPKT& cmd);              // 0x8E-19
void superpacket_20_control(DORVPKT& cmd);      // 0x8E-20

// Receiver port codes (baud 1..9 = 110..38400, data bits 2/3 = 7/8, parity
// 0/1/2 = none/odd/even, stop bits 0/1 = 1/2) as PC port settings. False
// when the PC port cannot run them (110 baud, other data bits or codes).
bool rcvr_port_to_pc(uint8_t baud, uint8_t data_bits, uint8_t parity, uint8_t stop_bits,
                     PORT_DEF& pc);
