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
    // For contains, made at its first call: the edges by horizontal bands, so that a point's
    // ray meets only its band's edges instead of walking the index along the whole width.
    // Level l halves the bands of level l - 1, and each edge lies in the finest level where
    // it spans at most two bands: short edges in narrow bands, the long sides of a board in
    // wide ones, each edge held once or twice.
    struct BandEdge
    {
        glm::dvec2 p;
        glm::dvec2 q;
    };
    struct BandLevel
    {
        double scale = 0.0;
        // Its bands are 0 to last.
        std::size_t last = 0;
        // Band b's edges are edges[starts[b], starts[b + 1]), rightmost first.
        std::vector<std::size_t> starts;
        std::vector<BandEdge> edges;

        std::size_t bandOf(double y, double y0) const
        {
            const double at = (y - y0) * scale;
            if (!(at > 0.0))
                return 0;
            return at >= double(last) ? last : std::size_t(at);
        }
    };
    mutable std::vector<BandLevel> levels;
    mutable double bandY0 = 0.0;

    void makeBands() const;
};

void ContourCrossings::Private::makeBands() const
{
    const std::size_t n = starts.size();
    bandY0 = index->minY;
    const double height = index->maxY - index->minY;
    // About four edges a band at the finest level.
    std::size_t bands = std::clamp<std::size_t>(n / 4, 1, std::size_t(1) << 20);
    for (;; bands /= 2) {
        BandLevel level;
        level.last = bands;
        level.scale = height > 0.0 ? double(bands) / height : 0.0;
        levels.push_back(std::move(level));
        if (bands == 1)
            break;
    }
    // Each edge's level and the bands it lies in there.
    std::vector<std::uint8_t> levelOf(n);
    const auto reach = [&](std::size_t i) {
        const BandLevel &level = levels[levelOf[i]];
        return std::make_pair(level.bandOf(std::min(starts[i].y, ends[i].y), bandY0),
                              level.bandOf(std::max(starts[i].y, ends[i].y), bandY0));
    };
    for (std::size_t i = 0; i < n; ++i) {
        const double low = std::min(starts[i].y, ends[i].y);
        const double high = std::max(starts[i].y, ends[i].y);
        std::size_t l = 0;
        while (l + 1 < levels.size() &&
               levels[l].bandOf(high, bandY0) - levels[l].bandOf(low, bandY0) > 1)
            ++l;
        levelOf[i] = std::uint8_t(l);
        BandLevel &level = levels[l];
        if (level.starts.empty())
            level.starts.assign(level.last + 2, 0);
        const auto [b0, b1] = reach(i);
        for (std::size_t b = b0; b <= b1; ++b)
            ++level.starts[b + 1];
    }
    std::vector<std::vector<std::size_t>> fill(levels.size());
    for (std::size_t l = 0; l < levels.size(); ++l) {
        BandLevel &level = levels[l];
        for (std::size_t b = 0; b + 1 < level.starts.size(); ++b)
            level.starts[b + 1] += level.starts[b];
        if (!level.starts.empty()) {
            level.edges.resize(level.starts.back());
            fill[l].assign(level.starts.begin(), level.starts.end() - 1);
        }
    }
    for (std::size_t i = 0; i < n; ++i) {
        const auto [b0, b1] = reach(i);
        for (std::size_t b = b0; b <= b1; ++b)
            levels[levelOf[i]].edges[fill[levelOf[i]][b]++] = {starts[i], ends[i]};
    }
    // Rightmost first: a point's ray then stops at the first edge that ends left of it.
    const auto right = [](const BandEdge &e) { return std::max(e.p.x, e.q.x); };
    for (BandLevel &level : levels)
        for (std::size_t b = 0; b + 1 < level.starts.size(); ++b)
            std::sort(level.edges.begin() + std::ptrdiff_t(level.starts[b]),
                      level.edges.begin() + std::ptrdiff_t(level.starts[b + 1]),
                      [&right](const BandEdge &e, const BandEdge &f) { return right(e) > right(f); });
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
    return crosses(a, b, d->stack);
}

bool ContourCrossings::crosses(const glm::dvec2 &a, const glm::dvec2 &b,
                               std::vector<std::size_t> &stack) const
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
        stack);
    return met;
}

void ContourCrossings::makeBands() const
{
    if (d->index && d->levels.empty())
        d->makeBands();
}

bool ContourCrossings::contains(const glm::dvec2 &point) const
{
    if (!d->index)
        return false;
    makeBands();
    // The edges whose boxes reach the ray from the point towards +x, as the index would give
    // them: the crossing's x is tested on those alone, so rounding cannot count another.
    bool inside = false;
    for (const Private::BandLevel &level : d->levels) {
        if (level.starts.empty())
            continue;
        const std::size_t b = level.bandOf(point.y, d->bandY0);
        for (std::size_t k = level.starts[b]; k < level.starts[b + 1]; ++k) {
            const glm::dvec2 &p = level.edges[k].p;
            const glm::dvec2 &q = level.edges[k].q;
            if (std::max(p.x, q.x) < point.x)
                break;
            if (std::min(p.y, q.y) > point.y || std::max(p.y, q.y) < point.y)
                continue;
            if ((p.y > point.y) != (q.y > point.y) &&
                p.x + (point.y - p.y) * (q.x - p.x) / (q.y - p.y) > point.x)
                inside = !inside;
        }
    }
    return inside;
}

bool ContourCrossings::nearEdge(const glm::dvec2 &point, double tolerance) const
{
    return nearEdge(point, tolerance, d->stack);
}

bool ContourCrossings::nearEdge(const glm::dvec2 &point, double tolerance,
                                std::vector<std::size_t> &stack) const
{
    const glm::dvec2 dx(tolerance, 0.0);
    const glm::dvec2 dy(0.0, tolerance);
    return crosses(point - dx, point + dx, stack) || crosses(point - dy, point + dy, stack);
}

} // namespace toolpath
