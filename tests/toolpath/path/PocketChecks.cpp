/*
 * Checks toolpaths by sampling them in plan view. Contours and feed moves are first turned into
 * plain segments, which feed two lookup structures: a grid answering how far the nearest segment
 * is, and a set of bands answering whether a point is inside. The containment check walks along
 * the feeds and tests each sample against the region and its inset, while the coverage check lays
 * a grid over the region and looks for a feed near each reachable point. Both count their faults
 * and describe just the first one.
 */
#include "PocketChecks.h"

#include <geometry/ClipperHelper.h>

#include <glm/common.hpp>
#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>

namespace toolpathtest {

namespace {

using toolpath::ToolpathPoint;

struct Segment
{
    glm::dvec2 a;
    glm::dvec2 b;
};

// Projects p onto the segment's line and clamps the result to its ends. A zero-length segment,
// such as a plunge seen from above, is treated as a point, which avoids dividing by zero.
double segmentDistance(const glm::dvec2 &p, const Segment &s)
{
    const glm::dvec2 e = s.b - s.a;
    const double ee = glm::dot(e, e);
    const double t = ee > 0.0 ? std::clamp(glm::dot(p - s.a, e) / ee, 0.0, 1.0) : 0.0;
    return glm::distance(p, s.a + e * t);
}

// Segments bucketed by the cells their boxes touch; nearest-distance queries up to a limit.
class SegmentGrid
{
public:
    SegmentGrid(std::vector<Segment> segments, double cell)
        : m_segments(std::move(segments)), m_cell(cell)
    {
        m_lo = glm::dvec2(std::numeric_limits<double>::max());
        glm::dvec2 hi(std::numeric_limits<double>::lowest());
        // The parameter has been moved from by now, so the body must read the member.
        for (const Segment &s : m_segments) {
            m_lo = glm::min(m_lo, glm::min(s.a, s.b));
            hi = glm::max(hi, glm::max(s.a, s.b));
        }
        // Leaves the cell counts at zero, for which cellOf would wrap around in n - 1; distance
        // therefore returns early on an empty grid too.
        if (m_segments.empty())
            return;
        // The extra cell holds the upper border: a width of 10 with cells of 4 gives 2 + 1 = 3
        // columns.
        m_nx = std::size_t((hi.x - m_lo.x) / m_cell) + 1;
        m_ny = std::size_t((hi.y - m_lo.y) / m_cell) + 1;
        m_cells.resize(m_nx * m_ny);
        // A long slanted segment's box spans many cells it never comes near, so each segment
        // goes into the cells of the boxes of its cell-long pieces only. The boxes are widened
        // a little, so that rounding in the piece ends drops no cell the segment touches.
        const double pad = 1e-6 * m_cell;
        for (std::size_t i = 0; i < m_segments.size(); ++i) {
            const Segment &s = m_segments[i];
            // At least one piece, so that a zero-length segment is still stored. A length of 10
            // with cells of 4 gives 3 pieces.
            const auto pieces = std::max<std::size_t>(
                1, std::size_t(std::ceil(glm::distance(s.a, s.b) / m_cell)));
            for (std::size_t k = 0; k < pieces; ++k) {
                const glm::dvec2 p = s.a + (s.b - s.a) * (double(k) / double(pieces));
                const glm::dvec2 q = s.a + (s.b - s.a) * (double(k + 1) / double(pieces));
                const auto [x0, y0] = cellOf(glm::min(p, q) - glm::dvec2(pad));
                const auto [x1, y1] = cellOf(glm::max(p, q) + glm::dvec2(pad));
                for (std::size_t y = y0; y <= y1; ++y)
                    for (std::size_t x = x0; x <= x1; ++x) {
                        std::vector<std::size_t> &bucket = m_cells[y * m_nx + x];
                        // Neighbouring pieces share cells. Segments are added in index order, so
                        // if i is already in this bucket it is the last entry.
                        if (bucket.empty() || bucket.back() != i)
                            bucket.push_back(i);
                    }
            }
        }
    }

    // Distance to the nearest segment, or limit when none lies within it.
    double distance(const glm::dvec2 &p, double limit) const
    {
        // Starting at the limit means a result equal to it can stand for nothing found; callers
        // rely on this when they compare with >=.
        double best = limit;
        if (m_segments.empty())
            return best;
        // A segment within the limit has a point in this square, so it is listed in one of the
        // visited cells. With cells as wide as the limit, that is at most three cells each way.
        const auto [x0, y0] = cellOf(p - glm::dvec2(limit));
        const auto [x1, y1] = cellOf(p + glm::dvec2(limit));
        for (std::size_t y = y0; y <= y1; ++y)
            for (std::size_t x = x0; x <= x1; ++x)
                for (std::size_t i : m_cells[y * m_nx + x])
                    best = std::min(best, segmentDistance(p, m_segments[i]));
        return best;
    }

private:
    std::pair<std::size_t, std::size_t> cellOf(const glm::dvec2 &p) const
    {
        auto clampIndex = [this](double v, std::size_t n) {
            // Negative values are raised to zero before the cast, since converting a negative
            // double to an unsigned type is undefined. Points beyond the grid fall into its border
            // cells, which is harmless because real distances are measured afterwards.
            return std::min(n - 1, std::size_t(std::max(0.0, v / m_cell)));
        };
        return {clampIndex(p.x - m_lo.x, m_nx), clampIndex(p.y - m_lo.y, m_ny)};
    }

    std::vector<Segment> m_segments;
    double m_cell;
    glm::dvec2 m_lo{0.0};
    std::size_t m_nx = 0;
    std::size_t m_ny = 0;
    // Indexes into m_segments, stored row by row: cell (x, y) is at y * m_nx + x.
    std::vector<std::vector<std::size_t>> m_cells;
};

// Even-odd containment by a ray towards +x, the edges bucketed in horizontal bands so that
// a query meets only the edges of its band; a half-open rule in y counts a vertex once.
class BandRegion
{
public:
    BandRegion(const std::vector<Segment> &edges, double band) : m_band(band)
    {
        m_lo = std::numeric_limits<double>::max();
        double hi = std::numeric_limits<double>::lowest();
        for (const Segment &e : edges) {
            m_lo = std::min({m_lo, e.a.y, e.b.y});
            hi = std::max({hi, e.a.y, e.b.y});
        }
        if (edges.empty())
            return;
        m_bands.resize(std::size_t((hi - m_lo) / m_band) + 1);
        for (const Segment &e : edges) {
            // The crossing test in contains passes over horizontal edges anyway, so storing them
            // would only cost time.
            if (e.a.y == e.b.y)
                continue;
            const std::size_t b0 = bandOf(std::min(e.a.y, e.b.y));
            const std::size_t b1 = bandOf(std::max(e.a.y, e.b.y));
            for (std::size_t b = b0; b <= b1; ++b)
                m_bands[b].push_back(e);
        }
    }

    bool contains(const glm::dvec2 &p) const
    {
        // bandOf raises negative values to band 0, so points below the region must be turned away
        // first.
        if (m_bands.empty() || p.y < m_lo)
            return false;
        const std::size_t b = bandOf(p.y);
        if (b >= m_bands.size())
            return false;
        bool in = false;
        for (const Segment &e : m_bands[b]) {
            // An end exactly at p.y counts as not above. With edges from y 0 to 5 and from 5 to 9,
            // a query at 5 skips the first and counts the second, so the shared vertex counts
            // once. It also keeps the divisor below from being zero.
            if ((e.a.y > p.y) == (e.b.y > p.y))
                continue;
            const double x = e.a.x + (p.y - e.a.y) * (e.b.x - e.a.x) / (e.b.y - e.a.y);
            if (x > p.x)
                in = !in;
        }
        return in;
    }

private:
    std::size_t bandOf(double y) const { return std::size_t(std::max(0.0, (y - m_lo) / m_band)); }

    double m_band;
    double m_lo = 0.0;
    std::vector<std::vector<Segment>> m_bands;
};

// The modulo joins the last point to the first, so contours need not repeat their starting point.
std::vector<Segment> edgesOf(const Polylines &contours)
{
    std::vector<Segment> out;
    for (const Polyline &c : contours)
        for (std::size_t i = 0; i < c.size(); ++i)
            out.push_back({c[i], c[(i + 1) % c.size()]});
    return out;
}

// A move is stored as its end point and starts where the previous one ended, so the first point
// yields no segment. Z is dropped, which turns a plunge into a zero-length segment that is still
// checked.
std::vector<Segment> feedsOf(const std::vector<ToolpathPoint> &moves)
{
    std::vector<Segment> out;
    for (std::size_t i = 1; i < moves.size(); ++i) {
        if (moves[i].kind == toolpath::kCutMoveKind)
            out.push_back({{moves[i - 1].x, moves[i - 1].y}, {moves[i].x, moves[i].y}});
    }
    return out;
}

std::string where(const glm::dvec2 &p, double value)
{
    std::ostringstream s;
    s << "(" << p.x << ", " << p.y << ") at " << value;
    return s.str();
}

} // namespace

FeedContainment checkFeedsInside(const std::vector<ToolpathPoint> &moves, const Polylines &region,
                                 double radius, double tolerance)
{
    // The region core's own shrunk region: its rounding and arc steps are the ones the passes
    // were made with, so the tolerance is left for the passes alone.
    std::vector<int> flags(region.size(), 0);
    // Marks the first contour as the outer boundary and leaves the others as islands.
    if (!flags.empty())
        flags.front() = 1;
    // May be empty when the tool does not fit; distances to it then come back as the full limit of
    // 2 * radius.
    const Polylines inset = Utility::ClipperHelper().contourRings(region, flags, 1, -radius);
    const SegmentGrid insetEdges(edgesOf(inset), 2.0 * radius);
    const BandRegion inRegion(edgesOf(region), radius);
    const BandRegion inInset(edgesOf(inset), radius);
    const SegmentGrid regionEdges(edgesOf(region), 2.0 * radius);
    FeedContainment out;
    for (const Segment &s : feedsOf(moves)) {
        // A length of 0.25 gives 3 steps and so 4 samples, both ends included; a zero-length move
        // is sampled twice at the same point.
        const int steps = std::max(1, int(std::ceil(glm::distance(s.a, s.b) / 0.1)));
        for (int k = 0; k <= steps; ++k) {
            const glm::dvec2 p = s.a + (s.b - s.a) * (double(k) / steps);
            ++out.samples;
            // Points on the edge count as inside.
            if (!inRegion.contains(p) && regionEdges.distance(p, 1e-9) >= 1e-9) {
                // The first fault text is shared by both kinds of fault, so it describes whichever
                // is met first along the path.
                if (out.outside++ == 0 && out.firstFault.empty())
                    out.firstFault = "outside " + where(p, 0.0);
                // A sample outside the region is not counted as too close as well.
                continue;
            }
            if (inInset.contains(p))
                continue;
            // The result is capped at 2 * radius, so the tolerance must be smaller than that for a
            // fault to be found.
            const double d = insetEdges.distance(p, 2.0 * radius);
            if (d > tolerance && out.tooClose++ == 0 && out.firstFault.empty())
                out.firstFault = "outside the shrunk region " + where(p, d);
        }
    }
    return out;
}

Coverage checkCoverage(const std::vector<ToolpathPoint> &moves, const Polylines &region,
                       double radius, double reach, double spacing)
{
    const SegmentGrid edges(edgesOf(region), 2.0 * radius);
    const BandRegion inRegion(edgesOf(region), radius);
    const SegmentGrid feeds(feedsOf(moves), 2.0 * reach);
    // The sample grid is sized from these bounds, so the region must hold at least one point.
    glm::dvec2 lo(std::numeric_limits<double>::max());
    glm::dvec2 hi(std::numeric_limits<double>::lowest());
    for (const Polyline &c : region)
        for (const glm::dvec2 &p : c) {
            lo = glm::min(lo, p);
            hi = glm::max(hi, p);
        }
    const auto nx = std::size_t((hi.x - lo.x) / spacing) + 1;
    const auto ny = std::size_t((hi.y - lo.y) / spacing) + 1;
    // Grid points a tool centre may stand on: inside, at least the radius from every edge.
    std::vector<char> centre(nx * ny, 0);
    for (std::size_t y = 0; y < ny; ++y)
        for (std::size_t x = 0; x < nx; ++x) {
            const glm::dvec2 p = lo + glm::dvec2(double(x), double(y)) * spacing;
            // The search limit equals the radius, so a result of radius means that no edge is
            // nearer; a centre exactly that far away is accepted.
            centre[y * nx + x] =
                inRegion.contains(p) && edges.distance(p, radius) >= radius ? 1 : 0;
        }
    // Whole grid steps within the radius: 3 / 0.4 = 7.5 gives 7. Centres further off in x or y
    // cannot reach the point.
    const auto span = std::size_t(std::floor(radius / spacing));
    Coverage out;
    for (std::size_t y = 0; y < ny; ++y)
        for (std::size_t x = 0; x < nx; ++x) {
            const glm::dvec2 p = lo + glm::dvec2(double(x), double(y)) * spacing;
            bool reachable = false;
            // The comparison keeps the unsigned subtraction from wrapping below zero near the
            // lower border. Both loops stop at the first centre that reaches p.
            for (std::size_t cy = y > span ? y - span : 0;
                 !reachable && cy <= std::min(ny - 1, y + span); ++cy)
                for (std::size_t cx = x > span ? x - span : 0;
                     !reachable && cx <= std::min(nx - 1, x + span); ++cx)
                    reachable = centre[cy * nx + cx] &&
                                glm::distance(p, lo + glm::dvec2(double(cx), double(cy)) *
                                                          spacing) <= radius;
            if (!reachable)
                continue;
            ++out.samples;
            // The limit must exceed reach: a search capped at reach itself would return exactly
            // reach for a far point, which the next test would take as covered.
            const double d = feeds.distance(p, 2.0 * reach);
            if (d > reach && out.uncovered++ == 0)
                out.firstFault = "uncovered " + where(p, d);
        }
    return out;
}

// Half the stepover and the radius form a right triangle: radius 5 and stepover 6 give 5 - sqrt(25
// - 9) = 1. The stepover may not exceed twice the radius, or the root is NaN.
double scallop(double radius, double stepover)
{
    const double half = stepover / 2.0;
    return radius - std::sqrt(radius * radius - half * half);
}

} // namespace toolpathtest
