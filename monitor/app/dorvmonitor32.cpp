// DORVMonitor32: a windowed dashboard of a DORV receiver on one serial port.
#include <cstdio>
#include <cstring>

#include "app.h"

#ifndef DORV_VERSION
#define DORV_VERSION "unknown"
#endif

int main(int argc, char** argv) {
    // Before Qt, which would want a display.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("dorvmonitor32 %s\n", DORV_VERSION);
            return 0;
        }
    }
    return monitor_main(argc, argv);
}
