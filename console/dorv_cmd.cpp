// Stand-in until the keystroke tables arrive: no key is known yet.
#include "dorv_cmd.h"

#include "dorv_utl.h"
#include "dorvchat.h"

short menu_cmd_prompt(short, KB_CMD* kb_cmd) {
    *kb_cmd = KB_CMD{27, 0, 0, "", nullptr};
    return 1;
}

void proc_kbd(DORVPKT& cmd, int kbch, int16_t*) {
    num_replies = 1;
    cmd.code = 0;
    set_cmd_esc(0);
    if ((kbch >= 0x20 && kbch <= 0x7E) || (kbch >= 1 && kbch <= 26)) con_puts("Keystroke Unknown");
    con_clreol();
}
