/*
 * Places evenly spaced horizontal planes through a bounding box. The spacing is rounded to an even
 * multiple of eps and the first plane to an odd one, so all planes fall on odd multiples, within
 * float rounding. A spacing left at 0 means the input was refused.
 */
#include "internal/SlicePlanes.h"

#include "../internal/Log.h"

#include <cmath>

std::vector<float> computeSlicePlanes(const Box3 &bounds, float thickness, double eps,
                                      float &spacing)
{
    spacing = 0.0f;
    const float zMin = bounds.min.z;
    const float zMax = bounds.max.z;
    if (bounds.isEmpty() || !std::isfinite(zMin) || !std::isfinite(zMax) ||
        !std::isfinite(thickness) || !std::isfinite(eps) || !(eps > 0.0))
        return {};
    const double twoEps = eps + eps;
    // With eps 0.5 and thickness 3.2 the step is 3. A thickness below eps rounds to 0 and is
    // refused.
    const auto step =
        static_cast<float>(2.0 * std::round(static_cast<double>(thickness) / twoEps) * eps);
    if (!(step > 0.0f))
        return {};
    // Continuing with zMin 0 and zMax 10, first is -2.5 and count 6; the strict test below keeps
    // 0.5, 3.5, 6.5 and 9.5.
    const auto first = static_cast<float>(
        (2.0 * std::round(static_cast<double>(zMin - step) / twoEps) + 1.0) * eps);
    const double count = std::trunc((static_cast<double>(step) + zMax - first) / step) + 1.0;
    if (!(count >= 0.0) || count > static_cast<double>(maxSlicePlanes))
        return {};
    qCDebug(lcGeometry) << "eps =" << eps << "max thickness =" << thickness
                        << "rounded plane spacing =" << step << "model zmin =" << zMin
                        << "model zmax =" << zMax << "first plane Z =" << first
                        << "number of planes =" << count;
    std::vector<float> planes;
    const auto n = static_cast<long long>(count);
    planes.reserve(static_cast<std::size_t>(n));
    for (long long i = 0; i < n; ++i) {
        const auto p = static_cast<float>(static_cast<double>(i) * step + first);
        if (zMin < p && p < zMax)
            planes.push_back(p);
    }
    spacing = step;
    return planes;
}
