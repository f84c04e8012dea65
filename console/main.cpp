// DORVCHAT: a terminal program to watch and drive a DORV receiver.
#include <cstdlib>
#include <string>

#include "dorvchat.h"
#include "sim_register.h"

int main(int argc, char** argv) {
    // The built-in simulated receiver starts on the line DORVCHAT opens,
    // 9600 8-odd-1; options the user gives come later and win.
    const char* user = std::getenv(SIM_OPTIONS_ENV);
    std::string options = "parity=odd";
    if (user && *user) options += std::string(",") + user;
    setenv(SIM_OPTIONS_ENV, options.c_str(), 1);
    dorv_sim_register(); // port device "sim"
    return dorvchat_main(argc, argv);
}
