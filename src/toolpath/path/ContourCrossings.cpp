#include "internal/ContourCrossings.h"

#include "../ToolpathError.h"
#include "../core/PackedBoxIndex.h"

#include <geometry/SegmentCrossing.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>

namespace toolpath {

struct ContourCrossings::Private
{
    // Edge i runs from starts[i] to ends[i].
    std::vector<glm::dvec2> starts;
    std::vector<glm::dvec2> ends;
    std::optional<cavc::PackedBoxIndex<double>> index;
    mutable std::vector<std::size_t> stack;
    // For contains, made at its first call: the edges by horizontal bands, each edge in every
    // band its height spans, so that a point's ray meets only its band's edges instead of
    // walking the index along the whole width.
    struct BandEdge
    {
        glm::dvec2 p;
        glm::dvec2 q;
    };
    mutable std::vector<BandEdge> bandEdges;
    // Band b's edges are bandEdges[bandStarts[b], bandStarts[b + 1]).
    mutable std::vector<std::size_t> bandStarts;
    mutable double bandY0 = 0.0;
    mutable double bandScale = 0.0;

    std::size_t bandOf(double y) const
    {
        const double at = (y - bandY0) * bandScale;
        const std::size_t last = bandStarts.size() - 2;
        if (!(at > 0.0))
            return 0;
        return at >= double(last) ? last : std::size_t(at);
    }
    void makeBands() const;
};

void ContourCrossings::Private::makeBands() const
{
    const std::size_t n = starts.size();
    const double y0 = index->minY;
    const double height = index->maxY - index->minY;
    // About four edges a band, fewer bands where long edges would fill too many: the bands
    // hold at most twice the edges, about what the index itself holds.
    std::size_t bands = std::clamp<std::size_t>(n / 4, 1, std::size_t(1) << 20);
    std::vector<std::uint32_t> first(n), last(n);
    std::size_t total = 0;
    for (;;) {
        bandY0 = y0;
        bandScale = height > 0.0 ? double(bands) / height : 0.0;
        bandStarts.assign(bands + 2, 0);
        total = 0;
        for (std::size_t i = 0; i < n; ++i) {
            first[i] = std::uint32_t(bandOf(std::min(starts[i].y, ends[i].y)));
            last[i] = std::uint32_t(bandOf(std::max(starts[i].y, ends[i].y)));
            total += last[i] - first[i] + 1;
        }
        if (bands == 1 || total <= 2 * n)
            break;
        bands /= 2;
    }
    for (std::size_t i = 0; i < n; ++i)
        for (std::uint32_t b = first[i]; b <= last[i]; ++b)
            ++bandStarts[b + 1];
    for (std::size_t b = 0; b + 1 < bandStarts.size(); ++b)
        bandStarts[b + 1] += bandStarts[b];
    bandEdges.resize(total);
    std::vector<std::size_t> fill(bandStarts.begin(), bandStarts.end() - 1);
    for (std::size_t i = 0; i < n; ++i)
        for (std::uint32_t b = first[i]; b <= last[i]; ++b)
            bandEdges[fill[b]++] = {starts[i], ends[i]};
    // Rightmost first: a point's ray then stops at the first edge that ends left of it.
    const auto right = [](const BandEdge &e) { return std::max(e.p.x, e.q.x); };
    for (std::size_t b = 0; b + 1 < bandStarts.size(); ++b)
        std::sort(bandEdges.begin() + std::ptrdiff_t(bandStarts[b]),
                  bandEdges.begin() + std::ptrdiff_t(bandStarts[b + 1]),
                  [&right](const BandEdge &a, const BandEdge &c) { return right(a) > right(c); });
}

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
    if (d->bandStarts.empty())
        d->makeBands();
    // The edges whose boxes reach the ray from the point towards +x, as the index would give
    // them: the crossing's x is tested on those alone, so rounding cannot count another.
    const std::size_t b = d->bandOf(point.y);
    bool inside = false;
    for (std::size_t k = d->bandStarts[b]; k < d->bandStarts[b + 1]; ++k) {
        const glm::dvec2 &p = d->bandEdges[k].p;
        const glm::dvec2 &q = d->bandEdges[k].q;
        if (std::max(p.x, q.x) < point.x)
            break;
        if (std::min(p.y, q.y) > point.y || std::max(p.y, q.y) < point.y)
            continue;
        if ((p.y > point.y) != (q.y > point.y) &&
            p.x + (point.y - p.y) * (q.x - p.x) / (q.y - p.y) > point.x)
            inside = !inside;
    }
    return inside;
}

bool ContourCrossings::nearEdge(const glm::dvec2 &point, double tolerance) const
{
    const glm::dvec2 dx(tolerance, 0.0);
    const glm::dvec2 dy(0.0, tolerance);
    return crosses(point - dx, point + dx) || crosses(point - dy, point + dy);
}

} // namespace toolpath
