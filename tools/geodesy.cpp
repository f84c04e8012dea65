#include "geodesy.h"

#include <cmath>

LLA_POS ecef_to_lla(double x, double y, double z) {
    constexpr double a = 6378137.0;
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
