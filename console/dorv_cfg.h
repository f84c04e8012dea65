// Receiver configuration dialogues. Each first offers to query the current
// setting or to change it; a change asks every field, shows what will be
// sent and asks for confirmation before it encodes. An abort at any point
// leaves the abort flag set and nothing encoded.
#pragma once

#include <cstdint>

#include "dorv_cmd.h"
#include "t_serial.h"

void set_IO_options(CMD_RESULT& r);              // 0x35
void set_dgps_mode(CMD_RESULT& r);               // 0x62
void set_pos_filter_operation(CMD_RESULT& r);    // 0x70
void set_NMEA_parameters(CMD_RESULT& r);         // 0x7A
void set_BEXA_cfg(CMD_RESULT& r);                // 0x7E
void set_marlo_rcvr_config(CMD_RESULT& r);       // 0xBB
void set_rcvr_serial_port_config(CMD_RESULT& r); // 0xBC; may set r.pc_change_com
void set_datum(CMD_RESULT& r);                   // 0x8E-15
void set_UTM_status(CMD_RESULT& r);              // 0x8E-19
void superpacket_20_control(CMD_RESULT& r);      // 0x8E-20

// Receiver port codes (baud 1..9 = 110..38400, data bits 2/3 = 7/8, parity
// 0/1/2 = none/odd/even, stop bits 0/1 = 1/2) as PC port settings. False
// when the PC port cannot run them (110 baud, other data bits or codes).
bool rcvr_port_to_pc(uint8_t baud, uint8_t data_bits, uint8_t parity, uint8_t stop_bits,
                     PORT_DEF& pc);
