// Keystroke commands: the tables, menus and dialogues behind every key that
// the main loop does not handle itself.
#pragma once

#include <cstdint>

#include "t_struct.h"

// One row of a keystroke table.
struct KB_CMD {
    char kbch;          // the key; 0 ends a table
    uint16_t cmdcode;   // packet ID shown (0x10 = local command, 0 ends)
    uint16_t replycode; // report number that answers it; 0 = none
    char cmdtext[18];   // 17 characters, blank-padded
    void (*cmdfn)(DORVPKT& cmd);
};

// Menu codes.
inline constexpr short MENU_ALL = -1;
inline constexpr short MENU_REPEAT = -2;
inline constexpr short MENU_8E = 0x8E;

// The pop-up menu of a table: 1 when nothing was chosen (kb_cmd->kbch is
// 27), else 0 with the chosen row in *kb_cmd.
short menu_cmd_prompt(short code, KB_CMD* kb_cmd);

// Runs the table command of key kbch into cmd (cmd.code is 0 when no packet
// was built) and sets the reply counters it expects.
void proc_kbd(DORVPKT& cmd, int kbch, int16_t* reply);
