// WGS-84: geodetic latitude, longitude and height to and from Earth-centred,
// Earth-fixed coordinates, local east-north-up offsets, and the scales of
// small latitude and longitude differences.
#pragma once

inline constexpr double WGS84_A = 6378137.0;         // m
inline constexpr double WGS84_E2 = 6.69437999014e-3; // first eccentricity squared

// Earth-fixed X, Y, Z or local east, north, up, in metres.
struct GNSS_VEC {
    double x = 0, y = 0, z = 0;
};

struct LLA_POS {
    double lat; // radians
    double lon; // radians
    double alt; // metres above the ellipsoid
};

GNSS_VEC lla_to_ecef(double lat, double lon, double alt);
// Iterated to well below a millimetre; on the polar axis the latitude is
// +-90 degrees and the height is taken from the pole.
LLA_POS ecef_to_lla(double x, double y, double z);

// Radii of curvature at a latitude: along the meridian, and in the prime
// vertical (east-west).
double wgs84_meridian_radius(double lat);
double wgs84_normal_radius(double lat);

// East, north, up components of an Earth-fixed vector at a site, and back.
GNSS_VEC ecef_to_enu(const GNSS_VEC& d, double lat, double lon);
GNSS_VEC enu_to_ecef(const GNSS_VEC& enu, double lat, double lon);
// Where an Earth-fixed point lies east, north and above a reference position.
GNSS_VEC enu_offset(const LLA_POS& ref, const GNSS_VEC& ecef);

// Metres per radian of latitude and of longitude at a latitude, for the
// offsets of later fixes from a reference fix: north = (lat - lat0) x north
// scale, east = (lon - lon0) x east scale. With D = (a^2 - b^2) cos^2(lat0)
// + b^2, north = a^2 b^2 / (D sqrt(D)) and east = a^2 cos(lat0) / sqrt(D),
// from the display's own rounded a^2 and b^2 (wgs84.cpp), not WGS84_E2.
double delta_north_scale(double lat0);
double delta_east_scale(double lat0);

struct DELTA_REF {
    double lat0, lon0;              // radians
    double north_scale, east_scale; // metres per radian
};
struct DELTA_POS {
    double north, east; // metres
};
DELTA_REF delta_reference(double lat0, double lon0);
DELTA_POS delta_position(const DELTA_REF& ref, double lat, double lon);
