#include "t_format.h"

void send_cmd(const DORVPKT& cmd, const DORV_SENDB& sendb) {
    sendb(DLE);
    sendb(cmd.code);
    const int n = cmd.len < 0 ? 0 : (cmd.len > DORV_MAX_DATA ? DORV_MAX_DATA : cmd.len);
    for (int i = 0; i < n; ++i) {
        if (cmd.buf[i] == DLE) sendb(DLE);
        sendb(cmd.buf[i]);
    }
    sendb(DLE);
    sendb(ETX);
}
