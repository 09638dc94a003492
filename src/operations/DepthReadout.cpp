/*
 * Condenses a list of depths into one text, either the common value or a mixed mark, and holds the
 * replaceable source of face boxes.
 */
#include "internal/DepthReadout.h"

#include <algorithm>
#include <cmath>

namespace DepthReadout {

QString readoutText(const std::vector<double> &values)
{
    if (values.empty())
        return QString();
    const double first = values.front();
    for (double value : values) {
        // Depths come from single-precision geometry: closer than its resolution is equal.
        const double tolerance = 1e-6 * std::max(1.0, std::abs(first));
        // With a first value of 12.5 the tolerance is 0.0000125, so 12.50001 still counts as
        // equal.
        if (std::abs(value - first) > tolerance)
            return QString::fromLatin1(kMixedText);
    }
    return QString::number(first, 'g', 6);
}

std::function<std::vector<FaceBox>(const Paths &)> &faceBoxSource()
{
    static std::function<std::vector<FaceBox>(const Paths &)> hook;
    return hook;
}

} // namespace DepthReadout
