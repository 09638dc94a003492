#pragma once

// Inputs of the ring-offset tests: request settings and closed contours from point rings.

#include <toolpath/path/OffsetRingWorkers.h>

#include <geometry/Polyline.h>

#include <vector>

namespace toolpathtest {

inline toolpath::RingOffsetSettings ringSettings(int count, double first, double spacing,
                                                 bool keepDirection)
{
    toolpath::RingOffsetSettings settings;
    settings.ringCount = count;
    settings.firstOffset = first;
    settings.ringSpacing = spacing;
    settings.keepDirection = keepDirection;
    return settings;
}

// The ring as a closed contour: its first point repeated at its end.
inline toolpath::polygon closedContour(Polyline points)
{
    points.push_back(points.front());
    return toolpath::polygon(points);
}

inline std::vector<toolpath::polygon> contoursOf(const Polylines &outlines)
{
    std::vector<toolpath::polygon> out;
    for (const Polyline &p : outlines)
        out.push_back(closedContour(p));
    return out;
}

} // namespace toolpathtest
