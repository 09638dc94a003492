#include "internal/ContourCrossings.h"

#include "../ToolpathError.h"
#include "../core/PackedBoxIndex.h"

#include <geometry/SegmentCrossing.h>

#include <algorithm>
#include <cmath>
#include <optional>

namespace toolpath {

struct ContourCrossings::Private
{
    // Edge i runs from starts[i] to ends[i].
    std::vector<glm::dvec2> starts;
    std::vector<glm::dvec2> ends;
    std::optional<cavc::PackedBoxIndex<double>> index;
    mutable std::vector<std::size_t> stack;
};

ContourCrossings::ContourCrossings(const std::vector<polygon> &contours)
    : d(std::make_unique<Private>())
{
    for (const polygon &contour : contours) {
        const std::size_t n = contour.points.size();
        for (std::size_t j = 0; j < n; ++j) {
            const glm::dvec2 &p = contour.points[j];
            if (!std::isfinite(p.x) || !std::isfinite(p.y))
                throw ToolpathError("ContourCrossings: a contour point is not finite");
            d->starts.push_back(p);
            d->ends.push_back(contour.points[(j + 1) % n]);
        }
    }
    if (d->starts.empty())
        return;
    d->index.emplace(d->starts.size());
    for (std::size_t i = 0; i < d->starts.size(); ++i) {
        const glm::dvec2 &p = d->starts[i];
        const glm::dvec2 &q = d->ends[i];
        d->index->add(std::min(p.x, q.x), std::min(p.y, q.y), std::max(p.x, q.x),
                      std::max(p.y, q.y));
    }
    d->index->finish();
}

ContourCrossings::~ContourCrossings() = default;
ContourCrossings::ContourCrossings(ContourCrossings &&) noexcept = default;
ContourCrossings &ContourCrossings::operator=(ContourCrossings &&) noexcept = default;

std::size_t ContourCrossings::edgeCount() const
{
    return d->starts.size();
}

bool ContourCrossings::crosses(const glm::dvec2 &a, const glm::dvec2 &b) const
{
    if (!d->index)
        return false;
    // The exact test may accept a touch that rounding puts a hair outside the edge's box, so
    // the query box is grown by a few ulps of the coordinates involved.
    const double scale = std::max({std::abs(a.x), std::abs(a.y), std::abs(b.x), std::abs(b.y),
                                   std::abs(d->index->minX), std::abs(d->index->minY),
                                   std::abs(d->index->maxX), std::abs(d->index->maxY), 1.0});
    const double slack = scale * 1e-12;
    bool met = false;
    d->index->visitQuery(
        std::min(a.x, b.x) - slack, std::min(a.y, b.y) - slack, std::max(a.x, b.x) + slack,
        std::max(a.y, b.y) + slack,
        [&](std::size_t i) {
            const glm::dvec2 &p = d->starts[i];
            const glm::dvec2 &q = d->ends[i];
            met = Utility::segmentMeetsEdge(a.x, a.y, b.x, b.y, p.x, p.y, q.x, q.y);
            return !met;
        },
        d->stack);
    return met;
}

bool ContourCrossings::contains(const glm::dvec2 &point) const
{
    if (!d->index)
        return false;
    bool inside = false;
    d->index->visitQuery(
        point.x, point.y, std::max(point.x, d->index->maxX), point.y,
        [&](std::size_t i) {
            const glm::dvec2 &p = d->starts[i];
            const glm::dvec2 &q = d->ends[i];
            if ((p.y > point.y) != (q.y > point.y) &&
                p.x + (point.y - p.y) * (q.x - p.x) / (q.y - p.y) > point.x)
                inside = !inside;
            return true;
        },
        d->stack);
    return inside;
}

bool ContourCrossings::nearEdge(const glm::dvec2 &point, double tolerance) const
{
    const glm::dvec2 dx(tolerance, 0.0);
    const glm::dvec2 dy(0.0, tolerance);
    return crosses(point - dx, point + dx) || crosses(point - dy, point + dy);
}

} // namespace toolpath
