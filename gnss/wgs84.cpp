#include "wgs84.h"

#include <cmath>

GNSS_VEC lla_to_ecef(double lat, double lon, double alt) {
    const double s = std::sin(lat);
    const double N = wgs84_normal_radius(lat);
    return {(N + alt) * std::cos(lat) * std::cos(lon), (N + alt) * std::cos(lat) * std::sin(lon),
            (N * (1 - WGS84_E2) + alt) * s};
}

LLA_POS ecef_to_lla(double x, double y, double z) {
    // e2 from the flattening differs from WGS84_E2 in the 15th digit; the
    // decoder's positions have always been computed with this one.
    constexpr double a = WGS84_A;
    constexpr double f = 1.0 / 298.257223563;
    constexpr double e2 = f * (2.0 - f);
    const double p = std::hypot(x, y);
    const double lon = std::atan2(y, x);
    if (p < 1e-3) { // on the axis: latitude is +-90, height from the pole
        const double b = a * (1.0 - f);
        return {z >= 0 ? M_PI / 2 : -M_PI / 2, lon, std::fabs(z) - b};
    }
    // A few fixed-point steps converge to well below a millimetre.
    double lat = std::atan2(z, p * (1.0 - e2));
    double alt = 0.0;
    for (int i = 0; i < 8; ++i) {
        const double s = std::sin(lat);
        const double n = a / std::sqrt(1.0 - e2 * s * s);
        alt = p / std::cos(lat) - n;
        lat = std::atan2(z, p * (1.0 - e2 * n / (n + alt)));
    }
    return {lat, lon, alt};
}

double wgs84_meridian_radius(double lat) {
    const double s = std::sin(lat);
    const double w = std::sqrt(1 - WGS84_E2 * s * s);
    return WGS84_A * (1 - WGS84_E2) / (w * w * w);
}

double wgs84_normal_radius(double lat) {
    const double s = std::sin(lat);
    return WGS84_A / std::sqrt(1 - WGS84_E2 * s * s);
}

GNSS_VEC ecef_to_enu(const GNSS_VEC& d, double lat, double lon) {
    const double sl = std::sin(lat), cl = std::cos(lat), so = std::sin(lon), co = std::cos(lon);
    return {-so * d.x + co * d.y, -sl * co * d.x - sl * so * d.y + cl * d.z,
            cl * co * d.x + cl * so * d.y + sl * d.z};
}

GNSS_VEC enu_to_ecef(const GNSS_VEC& e, double lat, double lon) {
    const double sl = std::sin(lat), cl = std::cos(lat), so = std::sin(lon), co = std::cos(lon);
    return {-so * e.x - sl * co * e.y + cl * co * e.z, co * e.x - sl * so * e.y + cl * so * e.z,
            cl * e.y + sl * e.z};
}

GNSS_VEC enu_offset(const LLA_POS& ref, const GNSS_VEC& ecef) {
    const GNSS_VEC r = lla_to_ecef(ref.lat, ref.lon, ref.alt);
    return ecef_to_enu({ecef.x - r.x, ecef.y - r.y, ecef.z - r.z}, ref.lat, ref.lon);
}

namespace {

// The delta display's own constants: a = 6378137 m and b rounded to
// 6356752.3142 m, squared, with their difference and product as written
// down once. Derived from WGS84_E2 they would differ in the last digits.
constexpr double DELTA_A2 = 40680631590769.0;
constexpr double DELTA_B2 = 40408299984087.055;
constexpr double DELTA_A2_MINUS_B2 = 272331606681.94568;
constexpr double DELTA_A2_B2 = 1.6438351648619222e27;

double delta_d(double lat0) {
    const double c = std::cos(lat0);
    return DELTA_A2_MINUS_B2 * (c * c) + DELTA_B2;
}

} // namespace

double delta_north_scale(double lat0) {
    const double d = delta_d(lat0);
    return DELTA_A2_B2 / (d * std::sqrt(d));
}

double delta_east_scale(double lat0) {
    return DELTA_A2 * std::cos(lat0) / std::sqrt(delta_d(lat0));
}

DELTA_REF delta_reference(double lat0, double lon0) {
    return {lat0, lon0, delta_north_scale(lat0), delta_east_scale(lat0)};
}

DELTA_POS delta_position(const DELTA_REF& ref, double lat, double lon) {
    return {(lat - ref.lat0) * ref.north_scale, (lon - ref.lon0) * ref.east_scale};
}
