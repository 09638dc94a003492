#include "OffsetRingWorkers.h"

#include "FilledRegions.h"
#include "RingClosures.h"

#include "../ToolpathError.h"
#include "../core/IslandOffsetter.h"
#include "../core/PackedBoxIndex.h"
#include "../core/SegmentGeometry.h"

#include <geometry/Clipper.h>
#include <geometry/ClipperHelper.h>
#include <geometry/RegionOps.h>
#include <geometry/mesh/SharedEach.h>
#include <geometry/mesh/ThreadPool.h>

#include <glm/geometric.hpp>
#include <glm/vector_relational.hpp>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

namespace toolpath {

namespace {

// A board's paths are filed and counted on the shared workers this many to a task.
constexpr std::size_t kPathsPerTask = 64;

void requireFinite(const char *operation, double spacing, double first, double second)
{
    if (!std::isfinite(spacing) || !std::isfinite(first) || !std::isfinite(second))
        throw ToolpathError(std::string(operation) + ": ring spacing " + std::to_string(spacing) +
                            ", first offset " + std::to_string(first) + " or second radius " +
                            std::to_string(second) + " is not a finite number");
}

polygon ringToPolygon(const Polyline &ring, bool close)
{
    return polygon(close ? closedRingToSegmentPairs(ring) : ringToSegmentPairs(ring));
}

// Ends this close are one point: the closed check of the contour selection, looser than the
// contour record's own, so a contour that passed it is never ringed as an open stroke.
constexpr double kClosingTolerance = 0.001;

polygon snappedClosed(const polygon &contour)
{
    polygon out = contour;
    const std::vector<glm::dvec2> &p = contour.points;
    if (!contour.closed && p.size() >= 3 &&
        glm::distance(p.front(), p.back()) <= kClosingTolerance) {
        out.points.push_back(p.front());
        out.edgeFlags.push_back(0);
        out.closed = true;
    }
    return out;
}

// The paths as rings asked about points, each filed when first asked: the one around a
// board's islands is asked once for each of them.
class RingPointsOf
{
public:
    explicit RingPointsOf(const Polylines &paths) : paths(paths), rings(paths.size()) {}
    const Clip::RingPoints &of(std::size_t i)
    {
        if (!rings[i])
            rings[i].emplace(Utility::polylineToPath(paths[i]));
        return *rings[i];
    }
    // Files the rings of `which` not filed yet on the shared workers, each into its own slot:
    // of() then only reads them, from any thread.
    void fileAll(const std::vector<std::size_t> &which)
    {
        geometry::eachIndexInPieces(geometry::ThreadPool::lasting(), which.size(), kPathsPerTask,
                                    [&](std::size_t k) { of(which[k]); });
    }

private:
    const Polylines &paths;
    std::vector<std::optional<Clip::RingPoints>> rings;
};

// The path that holds every other one: the largest, checked against one vertex of each other
// path off its boundary (linear in the vertices of the largest times the paths). Throws
// ToolpathError when it does not hold them all, which also names a set of separate regions.
std::size_t outerByNesting(const char *operation, const Polylines &paths)
{
    std::size_t outer = 0;
    double outerArea = std::fabs(polygonArea(paths[0]));
    for (std::size_t i = 1; i < paths.size(); ++i) {
        const double area = std::fabs(polygonArea(paths[i]));
        if (area > outerArea) {
            outer = i;
            outerArea = area;
        }
    }
    // A board's outer boundary holds thousands of islands: its edges are filed once.
    const Clip::RingPoints boundary(Utility::polylineToPath(paths[outer]));
    for (std::size_t i = 0; i < paths.size(); ++i) {
        if (i == outer)
            continue;
        for (const glm::dvec2 &p : paths[i]) {
            const Clip::PointInPolygonResult where = boundary({p.x, p.y});
            if (where == Clip::PointInPolygonResult::IsOn)
                continue;
            if (where == Clip::PointInPolygonResult::IsOutside)
                throw ToolpathError(std::string(operation) + ": contour " + std::to_string(i) +
                                    " lies outside contour " + std::to_string(outer) +
                                    ", so the set has no one outer boundary holding the "
                                    "others; ring each region on its own");
            break;
        }
    }
    return outer;
}

// The paths of the contours with one edge flag each: 1 for the one holding the others, 0 for
// its islands, in the contours' order.
void flagByNesting(const char *operation, const std::vector<polygon> &contours, Polylines &paths,
                   std::vector<int> &flags)
{
    for (const polygon &c : contours)
        paths.push_back(c.points);
    flags.assign(paths.size(), 0);
    if (!paths.empty())
        flags[outerByNesting(operation, paths)] = 1;
}

// Below this many paths every pair of boxes is compared; above it the boxes are indexed.
constexpr std::size_t kIndexedPaths = 32;

// Each path's box, low and high corners; false when a point is not finite, whose comparisons
// an index would not keep.
bool pathBoxes(const Polylines &paths, std::vector<std::pair<glm::dvec2, glm::dvec2>> &boxes)
{
    bool finite = true;
    boxes.resize(paths.size());
    for (std::size_t i = 0; i < paths.size(); ++i) {
        glm::dvec2 low(0.0), high(0.0);
        for (std::size_t k = 0; k < paths[i].size(); ++k) {
            const glm::dvec2 &p = paths[i][k];
            finite = finite && std::isfinite(p.x) && std::isfinite(p.y);
            low = k == 0 ? p : glm::min(low, p);
            high = k == 0 ? p : glm::max(high, p);
        }
        boxes[i] = {low, high};
    }
    return finite;
}

// The paths whose boxes meet the query box (touching counts), found from an index of the
// boxes of those paths that take part.
class PathBoxIndex
{
public:
    template <typename TakesPart>
    PathBoxIndex(const std::vector<std::pair<glm::dvec2, glm::dvec2>> &boxes, TakesPart takesPart)
    {
        for (std::size_t i = 0; i < boxes.size(); ++i)
            if (takesPart(i))
                m_paths.push_back(i);
        if (m_paths.empty())
            return;
        m_index.emplace(m_paths.size());
        for (std::size_t i : m_paths)
            m_index->add(boxes[i].first.x, boxes[i].first.y, boxes[i].second.x, boxes[i].second.y);
        m_index->finish();
    }

    // The paths found, in no set order.
    const std::vector<std::size_t> &meeting(const glm::dvec2 &low, const glm::dvec2 &high)
    {
        m_found.clear();
        if (m_index) {
            m_index->visitQuery(
                low.x, low.y, high.x, high.y,
                [&](std::size_t k) {
                    m_found.push_back(m_paths[k]);
                    return true;
                },
                m_stack);
        }
        return m_found;
    }

private:
    std::vector<std::size_t> m_paths;
    std::optional<cavc::PackedBoxIndex<double>> m_index;
    std::vector<std::size_t> m_found;
    std::vector<std::size_t> m_stack;
};

// How many of the other paths hold each path, from one vertex of it off their boundaries:
// 0 for an outer boundary, 1 for its holes, 2 for an island in a hole, and so on. With
// holders, also the paths that hold each (in no set order).
std::vector<int> nestingDepths(const Polylines &paths, RingPointsOf &boundaries,
                               std::vector<std::vector<std::size_t>> *holders = nullptr)
{
    if (holders)
        holders->assign(paths.size(), {});
    std::vector<std::pair<glm::dvec2, glm::dvec2>> boxes;
    const bool finite = pathBoxes(paths, boxes);
    std::vector<int> depths(paths.size(), 0);
    const auto boxHeld = [&](std::size_t i, std::size_t j) {
        return i != j && paths[j].size() >= 3 &&
               !glm::any(glm::lessThan(boxes[i].first, boxes[j].first)) &&
               !glm::any(glm::greaterThan(boxes[i].second, boxes[j].second));
    };
    // For a j whose box holds i's.
    const auto countHeld = [&](std::size_t i, std::size_t j) {
        const Clip::RingPoints &boundary = boundaries.of(j);
        for (const glm::dvec2 &p : paths[i]) {
            const Clip::PointInPolygonResult where = boundary({p.x, p.y});
            if (where == Clip::PointInPolygonResult::IsOn)
                continue;
            if (where == Clip::PointInPolygonResult::IsInside) {
                ++depths[i];
                if (holders)
                    (*holders)[i].push_back(j);
            }
            break;
        }
    };
    if (!finite || paths.size() < kIndexedPaths) {
        for (std::size_t i = 0; i < paths.size(); ++i)
            for (std::size_t j = 0; j < paths.size(); ++j)
                if (boxHeld(i, j))
                    countHeld(i, j);
        return depths;
    }
    // A board's region holds thousands of islands: comparing every pair of their boxes took
    // longer than ringing them. A box holding another meets it.
    PathBoxIndex index(boxes, [&](std::size_t j) { return paths[j].size() >= 3; });
    // The boxes that may hold each path found here, in the order the index gives them; the
    // rings they ask filed once each, and the paths' vertices asked of them on the shared
    // workers, each path counting its own depth and holders.
    std::vector<std::size_t> firstHeld(paths.size() + 1, 0);
    std::vector<std::size_t> held;
    std::vector<char> asked(paths.size(), 0);
    std::vector<std::size_t> filing;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        for (std::size_t j : index.meeting(boxes[i].first, boxes[i].second))
            if (boxHeld(i, j)) {
                held.push_back(j);
                if (!asked[j]) {
                    asked[j] = 1;
                    filing.push_back(j);
                }
            }
        firstHeld[i + 1] = held.size();
    }
    boundaries.fileAll(filing);
    geometry::eachIndexInPieces(geometry::ThreadPool::lasting(), paths.size(), kPathsPerTask,
                                [&](std::size_t i) {
                                    for (std::size_t k = firstHeld[i]; k < firstHeld[i + 1]; ++k)
                                        countHeld(i, held[k]);
                                });
    return depths;
}

// Whether one ring is asked of closed contours that bound more than one outer boundary with
// its holes: separate parts, or islands inside holes. Such a set is ringed as the region it
// bounds as drawn, so no ring runs nearer any of its outlines than the offset.
bool isOutlineSet(const std::vector<polygon> &contours, const RingOffsetSettings &settings,
                  Polylines &paths)
{
    if (settings.ringCount != 1 || contours.size() < 2)
        return false;
    for (const polygon &c : contours) {
        if (!c.closed)
            return false;
        paths.push_back(c.points);
    }
    RingPointsOf rings(paths);
    const std::vector<int> depths = nestingDepths(paths, rings);
    return std::count(depths.begin(), depths.end(), 0) != 1 ||
           std::any_of(depths.begin(), depths.end(), [](int d) { return d > 1; });
}

// The ring of an outline set: its outer boundaries counter-clockwise, then its holes
// clockwise.
Polylines outlineSetRing(const Utility::ClipperHelper &builder, const Polylines &paths,
                         const RingOffsetSettings &settings)
{
    return builder.offsetOutlineSet(paths, settings.firstOffset);
}

// A lone open contour: its rings as an open path's (no second radius).
RingMap openContourRings(Utility::ClipperHelper &builder, const polygon &contour,
                         const RingOffsetSettings &s)
{
    return builder.polylineRingMap(contour.points, s.ringCount, s.ringSpacing, s.firstOffset);
}

} // namespace

bool reverseCollectedRings(const RingOffsetSettings &settings)
{
    return settings.keepDirection ? settings.firstOffset >= 0.0 : settings.firstOffset < 0.0;
}

std::vector<std::vector<std::size_t>> regionsSideBySide(const std::vector<polygon> &contours)
{
    Polylines paths;
    for (const polygon &c : contours) {
        if (!c.closed || c.points.size() < 3)
            return {};
        paths.push_back(c.points);
    }
    RingPointsOf rings(paths);
    std::vector<std::vector<std::size_t>> holders;
    const std::vector<int> depths = nestingDepths(paths, rings, &holders);
    if (std::count(depths.begin(), depths.end(), 0) < 2)
        return {};
    std::vector<std::vector<std::size_t>> regions;
    std::vector<std::size_t> regionOf(paths.size(), 0);
    for (std::size_t i = 0; i < paths.size(); ++i)
        if (depths[i] % 2 == 0) {
            regionOf[i] = regions.size();
            regions.push_back({i});
        }
    for (std::size_t i = 0; i < paths.size(); ++i) {
        if (depths[i] % 2 == 0)
            continue;
        // The hole's boundary is the first outer of the depth just above that holds it.
        std::size_t boundary = paths.size();
        for (std::size_t j : holders[i])
            if (depths[j] == depths[i] - 1)
                boundary = std::min(boundary, j);
        if (boundary == paths.size())
            return {};
        regions[regionOf[boundary]].push_back(i);
    }
    return regions;
}

void eachPartSideBySide(const std::vector<polygon> &contours,
                        const std::function<void(const std::vector<polygon> &)> &each)
{
    const std::vector<std::vector<std::size_t>> regions = regionsSideBySide(contours);
    // One set is handed on as it is: a whole board's contours are many megabytes.
    if (regions.empty()) {
        each(contours);
        return;
    }
    for (const std::vector<std::size_t> &region : regions) {
        std::vector<polygon> part;
        part.reserve(region.size());
        for (std::size_t i : region)
            part.push_back(contours[i]);
        each(part);
    }
}

std::vector<std::vector<polygon>> partsSideBySide(const std::vector<polygon> &contours)
{
    std::vector<std::vector<polygon>> parts;
    eachPartSideBySide(contours,
                       [&parts](const std::vector<polygon> &part) { parts.push_back(part); });
    return parts;
}

void collectOffsetRings(const std::vector<polygon> &contours, const RingOffsetSettings &settings,
                        Polylines &auxiliary, std::vector<polygon> &result)
{
    requireFinite("collectOffsetRings", settings.ringSpacing, settings.firstOffset,
                  settings.secondRadius);
    if (contours.empty())
        return;
    std::vector<polygon> prepared;
    prepared.reserve(contours.size());
    for (const polygon &c : contours)
        prepared.push_back(snappedClosed(c));
    Utility::ClipperHelper builder;
    RingMap rings;
    bool close = true;
    if (prepared.size() == 1) {
        close = prepared.front().closed;
        const polygon &one = prepared.front();
        // The lone contour's rings told the tool's reach, as a set's are.
        rings = one.closed
                    ? builder.contourRingGroups(Polylines{one.points}, {1}, settings.ringCount,
                                                settings.ringSpacing, settings.firstOffset,
                                                settings.secondRadius, settings.reach)
                    : openContourRings(builder, one, settings);
    } else if (Polylines set; isOutlineSet(prepared, settings, set)) {
        // As the ring groups hand them out: outer boundaries, then holes.
        for (Polyline &ring : outlineSetRing(builder, set, settings))
            rings[builder.isCounterClockwise(ring) ? 0 : 1].push_back(std::move(ring));
    } else {
        Polylines working;
        std::vector<int> roles;
        flagByNesting("collectOffsetRings", prepared, working, roles);
        rings =
            builder.contourRingGroups(working, roles, settings.ringCount, settings.ringSpacing,
                                      settings.firstOffset, settings.secondRadius, settings.reach);
    }
    const Polylines kept = builder.polylines();
    auxiliary.insert(auxiliary.end(), kept.begin(), kept.end());

    const bool reverse = reverseCollectedRings(settings);
    for (auto &entry : rings) {
        for (Polyline &ring : entry.second) {
            if (reverse)
                std::reverse(ring.begin(), ring.end());
            result.push_back(ringToPolygon(ring, close));
        }
    }
}

std::vector<polygon> offsetFlaggedRings(Polylines &collection, const std::vector<polygon> &contours,
                                        const RingOffsetSettings &settings)
{
    collection.clear();
    std::vector<polygon> rings;
    collectOffsetRings(contours, settings, collection, rings);
    return rings;
}

void edgeFlagRings(Utility::ClipperHelper &builder, const std::vector<polygon> &contours,
                   const RingOffsetSettings &settings, int orderMode,
                   std::vector<polygon> *innermost, std::vector<polygon> &output)
{
    requireFinite("edgeFlagRings", settings.ringSpacing, settings.firstOffset,
                  settings.secondRadius);
    RingMap rings;
    if (contours.size() >= 2) {
        std::vector<polygon> closed;
        for (const polygon &c : contours) {
            polygon snapped = snappedClosed(c);
            if (snapped.closed)
                closed.push_back(std::move(snapped));
        }
        Polylines set;
        if (closed.size() == contours.size() && isOutlineSet(closed, settings, set)) {
            // As the ring chains hand them out: one chain per ring, outer boundaries first,
            // then the holes run the other way round.
            int key = 0;
            for (Polyline &ring : outlineSetRing(builder, set, settings)) {
                if (!builder.isCounterClockwise(ring))
                    std::reverse(ring.begin(), ring.end());
                rings[key++].push_back(std::move(ring));
            }
        } else if (!closed.empty()) {
            Polylines paths;
            std::vector<int> flags;
            flagByNesting("edgeFlagRings", closed, paths, flags);
            rings =
                builder.contourRingChains(paths, flags, settings.ringCount, settings.ringSpacing,
                                          settings.firstOffset, settings.secondRadius);
        }
    } else if (contours.size() == 1) {
        const polygon one = snappedClosed(contours.front());
        rings = one.closed ? builder.contourRingChains(one.points, settings.ringCount,
                                                       settings.ringSpacing, settings.firstOffset,
                                                       settings.secondRadius)
                           : openContourRings(builder, one, settings);
    }
    // The innermost list is replaced even when there are no rings.
    if (rings.empty() && !innermost)
        return;
    orderRings(rings, orderMode, settings.keepDirection);
    std::vector<polygon> converted = ringMapToPolygons(rings, innermost);
    output.insert(output.end(), std::make_move_iterator(converted.begin()),
                  std::make_move_iterator(converted.end()));
}

void islandOffsetRings(const cavc::Path3d &boundary, int iterations, double step,
                       double firstOffset, std::vector<cavc::Path3d> &output)
{
    requireFinite("islandOffsetRings", step, firstOffset, 0.0);
    if (iterations <= 0)
        return;
    // The offsetter takes no zero-length segments: coincident neighbours, the closing pair
    // included (a boundary handed over with its first point repeated), become one vertex.
    cavc::Path3d start;
    start.closed = true;
    for (const cavc::PolylineVertex<double> &v : boundary.vertices)
        cavc::appendVertexMerging(start, v, cavc::kPositionEps<double>);
    while (start.size() > 1 && cavc::fuzzyEqual(start.lastVertex().pos(), start[0].pos()))
        start.vertices.pop_back();
    if (start.size() < 3)
        return;
    if (start.signedArea() < 0.0)
        start.reverse();
    cavc::IslandLoopSet loops;
    loops.outerLoops.emplace_back(0, std::move(start));
    cavc::IslandOffsetter offsetter;
    for (int i = 0; i < iterations; ++i) {
        // The offsetter moves loops to their left for a positive delta, inward for the
        // counter-clockwise outer loops: the opposite sign of our distances.
        loops = offsetter.compute(loops, -(i == 0 ? firstOffset : step));
        if (loops.outerLoops.empty() && loops.holeLoops.empty())
            return;
        for (const cavc::IslandLoop &loop : loops.outerLoops)
            if (loop.polyline.size() > 1)
                output.push_back(loop.polyline);
        for (const cavc::IslandLoop &loop : loops.holeLoops)
            if (loop.polyline.size() > 1)
                output.push_back(loop.polyline);
    }
}

} // namespace toolpath
