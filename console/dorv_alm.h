// Almanac and system data transfer between the receiver and GPSALM.DAT.
#pragma once

// Receiver to GPSALM.DAT. 0 on success, non-zero on failure (already shown).
short download_almanac();
// GPSALM.DAT to the receiver. 0 on success, non-zero on failure.
short upload_almanac();
