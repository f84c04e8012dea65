// Setting the PC clock, the one thing the report handlers do to the system.
#pragma once

// Sets the system clock to a Unix time (UTC seconds). 0, or the errno of
// clock_settime: EPERM when the program has not the right to.
int mon_set_pc_clock(double unix_time);
