// Keystroke commands: the tables that bind a key to a command packet, the
// report that answers it and the dialogue that builds it; the help screen,
// the pop-up menus, and the receiver initialisation and query dialogues.
#pragma once

#include <cstdint>

#include "t_serial.h"
#include "t_struct.h"

// What a keystroke command leaves for the main program, which owns the port
// and the reply counters: the packet to send, how many reports answer it, and
// the PC port settings to follow once the packet is out.
struct CMD_RESULT {
    DORVPKT cmd{};             // cmd.code 0 = no packet
    int16_t num_replies = 1;   // 0 = nothing awaited
    int16_t pc_change_com = 0; // 1 = the PC port follows pc_port
    PORT_DEF pc_port{};        // on entry the port in use
};

// One row of a keystroke table.
struct KB_CMD {
    signed char kbch;             // the key (1..26 = Ctrl-A..Ctrl-Z); 0 ends a table
    uint16_t cmdcode;             // packet ID shown (0x8E menu: the subcode); 0x10 = local; 0 ends
    uint16_t replycode;           // report number that answers it; 0 = none awaited
    char cmdtext[18];             // 17 characters, blank-padded; a leading '*' marks an old form
    void (*cmdfn)(CMD_RESULT& r); // builds r.cmd; null for local rows and the repeat menu
};

// Menu codes.
inline constexpr short MENU_ALL = -1;
inline constexpr short MENU_REPEAT = -2;
inline constexpr short MENU_8E = 0x8E;

inline constexpr uint16_t KB_LOCAL_CMD = 0x10;
inline constexpr int KB_MAX_ROWS = 100; // no table is read beyond this
inline constexpr signed char KB_NOTHING = 27;

extern const KB_CMD kb_all_cmd[60];
extern const KB_CMD kb_8e_cmd[11];
extern const KB_CMD kb_repeat_cmd[10];

// 0 with *list set to the table of menu code (and *rows to its room when
// rows is not null); 1 for any other code, *list untouched.
short get_menu(short code, const KB_CMD** list, int* rows = nullptr);

// The help screen of a menu, into the current window.
void display_cmds(short code);
// The same for any list of rows rows long: read up to the end row, never
// past rows or KB_MAX_ROWS.
void display_cmd_list(const KB_CMD* list, int rows);

// On entry kb_cmd->kbch holds the key; on return *kb_cmd is the matching
// row (after its echo line), or the nothing row (kbch 27).
void confirm_keystroke(short code, KB_CMD* kb_cmd);
void confirm_keystroke_in(const KB_CMD* list, int rows, KB_CMD* kb_cmd);

// The pop-up menu of a table: 1 when nothing was chosen (kb_cmd->kbch is
// 27), else 0 with the chosen row in *kb_cmd.
short menu_cmd_prompt(short code, KB_CMD* kb_cmd);

// Runs the table command of key kbch, with pdef the PC port in use, and sets
// the reply counters it awaits. The result's cmd.code is 0 when no packet was
// built.
CMD_RESULT proc_kbd(int kbch, const PORT_DEF& pdef, int16_t* reply);

// ---- Receiver initialisation and query dialogues ----------------------------
// Each asks in the command window and encodes into r.cmd; on abort the abort
// flag is set and nothing is encoded.

// 1 for 1..32; otherwise the range message and 0.
short prn_valid(uint8_t sv_prn);

void cold_start(CMD_RESULT& r);
void set_initial_ECEF_position(CMD_RESULT& r);
void set_altitude(CMD_RESULT& r);
void set_initial_lla_position(CMD_RESULT& r);
void set_accurate_ECEF_position(CMD_RESULT& r);
void set_accurate_LLA_position(CMD_RESULT& r);
void set_time(CMD_RESULT& r);
void request_SV_system_data(CMD_RESULT& r);
void request_track_info(CMD_RESULT& r);
void request_DGPS_corrections(CMD_RESULT& r);
