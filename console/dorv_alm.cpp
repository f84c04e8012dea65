// Stand-in until the almanac transfer arrives.
#include "dorv_alm.h"

#include "dorv_utl.h"

namespace {
short not_yet() {
    show_crlf();
    con_puts("The almanac transfer is not available in this version.");
    return 1;
}
} // namespace

short download_almanac() {
    return not_yet();
}
short upload_almanac() {
    return not_yet();
}
