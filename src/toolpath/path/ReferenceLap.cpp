/*
 * Converts points lying on a fixed polyline into arc lengths along it. The constructor sums the
 * running lengths and indexes a box per segment; locate and locateSpan use the index to shortlist
 * segments, and positionOnSegment decides whether a point really lies on one. Segments are
 * numbered by their end point, from 1, while index items count from 0.
 */
#include "internal/ReferenceLap.h"

#include "../ToolpathError.h"
#include "../core/PackedBoxIndex.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

namespace toolpath {

namespace {

// A pass point counts as on the lap within this distance, in millimetres.
constexpr double kOnLapTolerance = 1e-7;
// Segments this short have no direction to project on.
constexpr double kShortestSegment = 1e-12;

} // namespace

struct ReferenceLap::Index
{
    explicit Index(std::size_t count) : boxes(count) {}
    cavc::PackedBoxIndex<double> boxes; // item i is segment i + 1
    // Mutable so that the const locate can reuse their capacity. Calls to locate on one object
    // therefore share these buffers and must not overlap; locateSpan brings its own stack.
    mutable std::vector<std::size_t> hits;
    mutable std::vector<std::size_t> stack;
};

ReferenceLap::ReferenceLap(std::vector<glm::dvec2> points) : m_points(std::move(points))
{
    m_cumulative.reserve(m_points.size());
    double total = 0.0;
    for (std::size_t m = 0; m < m_points.size(); ++m) {
        const glm::dvec2 &p = m_points[m];
        if (!std::isfinite(p.x) || !std::isfinite(p.y))
            throw ToolpathError("ReferenceLap: point " + std::to_string(m) + " is not finite");
        if (m > 0)
            total += std::hypot(p.x - m_points[m - 1].x, p.y - m_points[m - 1].y);
        m_cumulative.push_back(total);
    }
    // Below two points there is no segment: m_index stays null, and both searches answer that with
    // no result.
    if (m_points.size() < 2)
        return;
    m_index = std::make_unique<Index>(m_points.size() - 1);
    for (std::size_t k = 1; k < m_points.size(); ++k) {
        const glm::dvec2 &s = m_points[k - 1];
        const glm::dvec2 &e = m_points[k];
        // The boxes are widened by the tolerance because an axis-parallel segment has a box
        // without thickness, which a point query would miss at the slightest offset. Zero-length
        // segments are added too, keeping item i equal to segment i + 1.
        m_index->boxes.add(
            std::min(s.x, e.x) - kOnLapTolerance, std::min(s.y, e.y) - kOnLapTolerance,
            std::max(s.x, e.x) + kOnLapTolerance, std::max(s.y, e.y) + kOnLapTolerance);
    }
    m_index->boxes.finish();
}

// The destructor and moves are defaulted here, where Index is a complete type that its owning
// pointer can delete.
ReferenceLap::~ReferenceLap() = default;
ReferenceLap::ReferenceLap(ReferenceLap &&) noexcept = default;
ReferenceLap &ReferenceLap::operator=(ReferenceLap &&) noexcept = default;

std::optional<double> ReferenceLap::positionOnSegment(std::size_t k, const glm::dvec2 &p) const
{
    if (k == 0 || k >= m_points.size())
        return std::nullopt;
    const glm::dvec2 &s = m_points[k - 1];
    const glm::dvec2 &e = m_points[k];
    const double length = m_cumulative[k] - m_cumulative[k - 1];
    // Written as a negation so that a NaN length is rejected as well.
    if (!(length > kShortestSegment))
        return std::nullopt;
    const double ux = (e.x - s.x) / length;
    const double uy = (e.y - s.y) / length;
    double t = ((p.y - s.y) * uy + (p.x - s.x) * ux) / length;
    // t is a fraction of the segment, so the tolerance is divided by the length: on a 10 mm
    // segment 1e-7 mm becomes 1e-8.
    if (t < -kOnLapTolerance / length || t > 1.0 + kOnLapTolerance / length)
        return std::nullopt;
    t = std::clamp(t, 0.0, 1.0);
    // The distance is measured to the clamped foot, so overshoot past an end and sideways offset
    // count together against the tolerance.
    const double fx = s.x + t * (e.x - s.x);
    const double fy = s.y + t * (e.y - s.y);
    if (std::hypot(p.x - fx, p.y - fy) > kOnLapTolerance)
        return std::nullopt;
    return t * length + m_cumulative[k - 1];
}

std::optional<ReferenceLap::Hit> ReferenceLap::locate(const glm::dvec2 &p, std::size_t from) const
{
    if (!m_index || !std::isfinite(p.x) || !std::isfinite(p.y))
        return std::nullopt;
    const std::size_t segments = m_points.size() - 1;
    // from is a hint for callers that advance along the lap: it and the next segment are tried
    // first, without a query. Values outside 1 to segments are clamped.
    from = std::clamp<std::size_t>(from, 1, segments);
    for (std::size_t k = from; k <= std::min(from + 1, segments); ++k)
        if (const auto position = positionOnSegment(k, p))
            return Hit{k, *position};

    m_index->hits.clear();
    m_index->boxes.query(p.x, p.y, p.x, p.y, m_index->hits, m_index->stack);
    // Order of the search from `from` on, wrapping: segments before it count as after the end.
    auto rank = [&](std::size_t k) { return k >= from ? k - from : k + segments - from; };
    std::optional<Hit> best;
    for (std::size_t item : m_index->hits) {
        const std::size_t k = item + 1;
        // With 10 segments and from = 8, segments 9 and 2 rank 1 and 4, so 9 wins where both hold
        // the point. Comparing ranks first also saves a projection.
        if (best && rank(k) >= rank(best->segment))
            continue;
        if (const auto position = positionOnSegment(k, p))
            best = Hit{k, *position};
    }
    return best;
}

std::optional<ReferenceLap::Span> ReferenceLap::locateSpan(const glm::dvec2 &a,
                                                          const glm::dvec2 &b) const
{
    if (!m_index || !std::isfinite(a.x) || !std::isfinite(a.y))
        return std::nullopt;
    std::vector<std::size_t> stack;
    std::optional<Span> best;
    m_index->boxes.visitQuery(
        a.x, a.y, a.x, a.y,
        [&](std::size_t item) {
            const std::size_t k = item + 1;
            // Both points must lie on the same segment, and the lowest such segment wins whatever
            // order the index visits them in.
            if (best && k >= best->segment)
                return true;
            const auto from = positionOnSegment(k, a);
            if (!from)
                return true;
            // The span is not sorted: to is less than from when b lies before a on the segment.
            if (const auto to = positionOnSegment(k, b))
                best = Span{k, *from, *to};
            return true;
        },
        stack);
    return best;
}

} // namespace toolpath
