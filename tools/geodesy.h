// WGS-84 conversion from earth-centred coordinates to latitude, longitude and
// height, for reports that give their position in ECEF.
#pragma once

struct LLA_POS {
    double lat; // radians
    double lon; // radians
    double alt; // metres above the ellipsoid
};

LLA_POS ecef_to_lla(double x, double y, double z);
