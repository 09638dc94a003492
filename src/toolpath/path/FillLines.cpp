#include "FillLines.h"

#include "internal/EdgeCrossings.h"

#include "../ToolpathError.h"
#include "../core/Polyline.h"

#include <geometry/mesh/SharedEach.h>
#include <geometry/mesh/ThreadPool.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>

namespace toolpath {

namespace {

using crossing_detail::ContourEdge;
using crossing_detail::EdgeCrossing;

// Lines run across this square, whatever the region's size.
constexpr float kSweepReach = 5000.0f;
// Bounds what a tiny step can ask for: positions walked, lines kept and crossings found.
constexpr double kMaxSweepPositions = 1e7;
constexpr std::size_t kMaxRegionLines = 1000000;
constexpr std::size_t kMaxCrossings = 10000000;
// Lines a task of the shared workers finds, and edges it places among the lines.
constexpr std::size_t kLinesPerTask = 64;
constexpr std::size_t kEdgesPerTask = 4096;

ScanLines sweepLines(const std::vector<ContourEdge> &edges, double angleDegrees, double step,
                     ScanLineEdges *edgeIds)
{
    if (!(step > 0.0) || !std::isfinite(step) || !std::isfinite(angleDegrees))
        throw ToolpathError("fill lines: the angle or step is not usable");
    if (2.0 * double(kSweepReach) / step > kMaxSweepPositions)
        throw ToolpathError("fill lines: the step is below a micron");
    const double theta = angleDegrees / 180.0 * cavc::kPi<double>;
    const double c = std::cos(theta);
    const double s = std::sin(theta);
    auto across = [&](const glm::dvec2 &p) { return p.x * s + p.y * c; };

    double low = std::numeric_limits<double>::infinity();
    double high = -low;
    for (const ContourEdge &edge : edges) {
        for (const glm::dvec2 &p : {edge.a, edge.b}) {
            if (!std::isfinite(p.x) || !std::isfinite(p.y))
                throw ToolpathError("fill lines: a contour point is not finite");
            low = std::min(low, across(p));
            high = std::max(high, across(p));
        }
    }
    if (edges.empty())
        return {};
    // The exact test runs on each line's own segment; the edge spans across the lines only
    // pick the candidates, so they are widened by far more than that test's rounding.
    auto margin = [](double v) { return 1e-6 + 1e-9 * std::fabs(v); };

    // The line positions -5000 + k step for whole k, only those that can meet the region:
    // counted over its own extent rather than summed from the far side, so the lines keep their
    // spacing (a running single-precision sum of 0.1 mm steps drifts by 5 mm across the sweep).
    const double origin = -double(kSweepReach);
    const double reach = double(kSweepReach);
    const double lowLine = low - margin(low);
    const double highLine = high + margin(high);
    const double firstK = std::max(0.0, std::ceil((lowLine - origin) / step) - 1.0);
    const double lastK = std::floor((std::min(highLine, reach) - origin) / step) + 1.0;
    if (lastK - firstK > double(kMaxRegionLines) + 2.0)
        throw ToolpathError("fill lines: more than a million lines");
    std::vector<double> positions;
    for (double k = firstK; k <= lastK; k += 1.0) {
        const double t = origin + k * step;
        if (t < lowLine || t > highLine || !(t < reach))
            continue;
        if (positions.size() == kMaxRegionLines)
            throw ToolpathError("fill lines: more than a million lines");
        positions.push_back(t);
    }
    if (positions.empty())
        return {};

    // Bucket the edges by the lines their span across the lines covers. Each edge's span is
    // found on its own, side by side on the shared workers; the buckets are counted in order.
    std::vector<std::size_t> firstLine(edges.size());
    std::vector<std::size_t> endLine(edges.size());
    geometry::eachIndexInPieces(
        geometry::ThreadPool::lasting(), edges.size(), kEdgesPerTask, [&](std::size_t e) {
            const double va = across(edges[e].a);
            const double vb = across(edges[e].b);
            const double lo = std::min(va, vb) - margin(std::min(va, vb));
            const double hi = std::max(va, vb) + margin(std::max(va, vb));
            firstLine[e] = std::size_t(std::lower_bound(positions.begin(), positions.end(), lo) -
                                       positions.begin());
            endLine[e] = std::size_t(std::upper_bound(positions.begin(), positions.end(), hi) -
                                     positions.begin());
        });
    std::vector<std::size_t> offsets(positions.size() + 1, 0);
    std::size_t candidates = 0;
    for (std::size_t e = 0; e < edges.size(); ++e) {
        if (endLine[e] <= firstLine[e])
            continue;
        candidates += endLine[e] - firstLine[e];
        if (candidates > kMaxCrossings)
            throw ToolpathError("fill lines: more than ten million crossings");
        for (std::size_t k = firstLine[e]; k < endLine[e]; ++k)
            ++offsets[k + 1];
    }
    for (std::size_t k = 0; k < positions.size(); ++k)
        offsets[k + 1] += offsets[k];
    std::vector<std::uint32_t> bucket(candidates);
    {
        std::vector<std::size_t> fill(offsets.begin(), offsets.end() - 1);
        for (std::size_t e = 0; e < edges.size(); ++e)
            for (std::size_t k = firstLine[e]; k < endLine[e]; ++k)
                bucket[fill[k]++] = std::uint32_t(e);
    }

    // Each line meets the edges on its own: the lines are found side by side on the shared
    // workers, each into its place, and kept in order after.
    std::vector<ScanLine> found(positions.size());
    std::vector<std::vector<std::int32_t>> foundIds(edgeIds ? positions.size() : 0);
    std::vector<char> unpaired(positions.size(), 0);
    const auto findLines = [&](std::size_t, std::size_t firstK, std::size_t endK) {
        std::vector<EdgeCrossing> crossings;
        for (std::size_t k = firstK; k < endK; ++k) {
            const double d = positions[k];
            const glm::dvec2 from(d * s - reach * c, d * c + reach * s);
            const glm::dvec2 to(d * s + reach * c, d * c - reach * s);
            const glm::dvec2 direction = to - from;
            const double length = std::sqrt(direction.x * direction.x + direction.y * direction.y);
            crossings.clear();
            EdgeCrossing crossing;
            for (std::size_t i = offsets[k]; i < offsets[k + 1]; ++i)
                if (crossing_detail::crossEdge(from, direction, length, edges[bucket[i]], crossing))
                    crossings.push_back(crossing);
            crossing_detail::orderAndCancelPairs(crossings);
            if (crossings.empty())
                continue;
            if (crossings.size() % 2 != 0) {
                unpaired[k] = 1;
                continue;
            }
            ScanLine &line = found[k];
            line.reserve(crossings.size());
            for (const EdgeCrossing &f : crossings)
                line.push_back(f.point);
            if (edgeIds) {
                std::vector<std::int32_t> &ids = foundIds[k];
                ids.reserve(crossings.size());
                for (const EdgeCrossing &f : crossings)
                    ids.push_back(f.edge);
            }
        }
    };
    geometry::eachPiece(geometry::ThreadPool::lasting(), positions.size(), kLinesPerTask, findLines,
                        geometry::noCheck, 0.0, 0.0);

    ScanLines lines;
    if (edgeIds)
        edgeIds->clear();
    for (std::size_t k = 0; k < positions.size(); ++k) {
        // Every piece is closed, so only a region reaching past a line's end leaves a
        // crossing without its partner.
        if (unpaired[k])
            throw ToolpathError("fill lines: the region reaches past the ends of the lines");
        if (found[k].empty())
            continue;
        lines.push_back(std::move(found[k]));
        if (edgeIds)
            edgeIds->push_back(std::move(foundIds[k]));
    }
    return lines;
}

} // namespace

ScanLines parallelFillLines(const polygon &region, double angleDegrees, double step)
{
    std::vector<ContourEdge> edges;
    crossing_detail::contourEdges(region, true, edges);
    return sweepLines(edges, angleDegrees, step, nullptr);
}

ScanLines parallelFillLines(const std::vector<polygon> &region, double angleDegrees, double step)
{
    std::vector<ContourEdge> edges;
    for (const polygon &contour : region)
        crossing_detail::contourEdges(contour, true, edges);
    return sweepLines(edges, angleDegrees, step, nullptr);
}

ScanLines parallelFillLinesWithEdges(const polygon &region, double angleDegrees, double step,
                                     ScanLineEdges &edgeIds)
{
    std::vector<ContourEdge> edges;
    crossing_detail::contourEdges(region, true, edges);
    return sweepLines(edges, angleDegrees, step, &edgeIds);
}

} // namespace toolpath
