#pragma once

// Inputs of the ring-offset tests: request settings and closed contours from point rings.

#include <toolpath/path/OffsetRingWorkers.h>

#include <geometry/Polyline.h>

#include <glm/vec2.hpp>

#include <cmath>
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

// A plate with a notch cut into its top (two lobes above the notch), a round island and an
// L-shaped one, turned by degrees about its middle and placed with its middle at centre: no
// edge runs along an axis and nothing lies round the origin. The outer boundary comes first.
inline Polylines turnedNotchedPlate(double degrees, const glm::dvec2 &centre)
{
    Polylines outlines{
        {{0, 0}, {70, 0}, {70, 44}, {38, 44}, {38, 24}, {28, 24}, {28, 44}, {0, 44}},
        {{46, 8}, {58, 8}, {58, 20}, {53, 20}, {53, 13}, {46, 13}},
    };
    Polyline round;
    for (int i = 0; i < 48; ++i) {
        const double a = 2.0 * 3.14159265358979323846 * i / 48.0;
        round.emplace_back(13.0 + 5.0 * std::cos(a), 14.0 + 5.0 * std::sin(a));
    }
    outlines.push_back(round);
    const double a = degrees * 3.14159265358979323846 / 180.0;
    const double c = std::cos(a), s = std::sin(a);
    for (Polyline &outline : outlines)
        for (glm::dvec2 &p : outline) {
            const glm::dvec2 q = p - glm::dvec2(35.0, 22.0);
            p = centre + glm::dvec2(c * q.x - s * q.y, s * q.x + c * q.y);
        }
    return outlines;
}

} // namespace toolpathtest
