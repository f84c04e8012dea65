// DORVMonitor32: a windowed dashboard of a DORV receiver on one serial port.
#include "app.h"

int main(int argc, char** argv) {
    return monitor_main(argc, argv);
}
