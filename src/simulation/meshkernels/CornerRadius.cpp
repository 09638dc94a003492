#include "meshkernels/CornerRadius.h"

#include <geometry/ContourTree.h>

#include <algorithm>
#include <cmath>

namespace simulation {

namespace {

constexpr float kShortestEdge = 0.1f;
constexpr double kStraightCorner = 1e-6;
constexpr float kSmallestRadius = 0.001f;

struct CornerEdge
{
    float dx = 0.0f;
    float dy = 0.0f;
    float length = 0.0f;
};

void addCornerRadius(const CornerEdge &e0, const CornerEdge &e1, bool clockwise,
                     std::vector<float> &radii)
{
    // Signed area of the triangle of the corner's three points.
    const float s = 0.5f * (e0.dx * e1.dy - e0.dy * e1.dx);
    if (std::abs(static_cast<double>(s)) < kStraightCorner)
        return;
    if ((clockwise && s > 0.0f) || (!clockwise && s < 0.0f))
        return;
    const float cx = e0.dx + e1.dx;
    const float cy = e0.dy + e1.dy;
    const float c = std::sqrt(cx * cx + cy * cy);
    const float radius = std::abs(c * e0.length * e1.length / s * 0.25f);
    if (radius > kSmallestRadius)
        radii.push_back(radius);
}

} // namespace

std::vector<float> cornerCircumradii(const Clip::PathD &path, bool clockwise)
{
    std::vector<float> radii;
    const std::size_t n = path.size();
    if (n < 2)
        return radii;
    std::vector<CornerEdge> edges;
    std::size_t firstStart = 1;
    std::size_t lastEnd = 1;
    std::size_t anchor = 1;
    for (std::size_t i = 1; i < 2 * n; ++i) {
        const std::size_t k = i < n ? i : i - n;
        CornerEdge e;
        e.dx = static_cast<float>(path[k].x - path[anchor].x);
        e.dy = static_cast<float>(path[k].y - path[anchor].y);
        e.length = std::sqrt(e.dx * e.dx + e.dy * e.dy);
        if (!(e.length >= kShortestEdge))
            continue;
        if (edges.empty())
            firstStart = anchor;
        edges.push_back(e);
        lastEnd = k;
        if (i >= n)
            break;
        anchor = k;
    }
    for (std::size_t j = 0; j + 1 < edges.size(); ++j)
        addCornerRadius(edges[j], edges[j + 1], clockwise, radii);
    // The walk ends on the edge into the second point when the contour repeats its first
    // point; that edge and the first one meet at a real corner. Otherwise they do not meet.
    if (edges.size() > 2 && lastEnd == firstStart)
        addCornerRadius(edges.back(), edges.front(), clockwise, radii);
    std::sort(radii.begin(), radii.end());
    return radii;
}

float minCornerRadiusOfRegions(const Clip::PathsD &contours, std::int32_t turnMode)
{
    // The forest leaves out paths of fewer than three points.
    const std::vector<Clip::PathsD> regions = geometry::ContourTree::build(contours).regions(1);
    const bool clockwise = turnMode != 0;
    float result = -1.0f;
    const auto take = [&result](const std::vector<float> &radii) {
        if (!radii.empty() && radii.front() > kSmallestRadius &&
            (result < 0.0f || result > radii.front()))
            result = radii.front();
    };
    for (const Clip::PathsD &region : regions) {
        // Holes turn the other way round their region.
        for (std::size_t i = 0; i < region.size(); ++i)
            take(cornerCircumradii(region[i], i == 0 ? clockwise : !clockwise));
    }
    return result;
}

} // namespace simulation
