// DORVCHAT's almanac and system data transfer: "!" and "@" between the
// receiver on the open port and GPSALM.DAT in the current directory.
#pragma once

#include "alm_transfer.h"

// DORVCHAT's "!" and "@": GPSALM.DAT in the current directory over the open
// port. 0 on success; on failure the reason has been shown.
short download_almanac();
short upload_almanac();
