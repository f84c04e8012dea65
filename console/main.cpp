// DORVCHAT: a terminal program to watch and drive a DORV receiver.
#include "dorvchat.h"
#ifdef DORV_HAVE_SIM
#include "sim_receiver.h"
#endif

int main(int argc, char** argv) {
#ifdef DORV_HAVE_SIM
    dorv_sim_register(); // port device "sim": the simulated receiver
#endif
    return dorvchat_main(argc, argv);
}
