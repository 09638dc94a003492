/*
 * Finds vertical round holes by joining inward-facing wall faces that belong together, and writes
 * a hole number, mean radius, depth and flat-bottom flag to their records. buildHoleGroups picks
 * candidates with isHoleWallCandidate, unites pairs accepted by isSameHole, and keeps a group only
 * if it goes all the way round, judged by summed angles or, failing that, by closesAroundAxis. Two
 * numberings are in use: the union-find array holds 0-based positions in the candidate list, while
 * groups, edge lists and neighbours hold 1-based face ids.
 */
#include "internal/HoleGroups.h"

#include <geometry/features/FaceSets.h>

#include <BRepBndLib.hxx>
#include <Bnd_Box.hxx>
#include <Standard_Failure.hxx>
#include <TopExp.hxx>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace {

// One full turn in radians, the unit in which the angular spans are compared.
constexpr double kFullTurnSpan = 6.283185307179586;

// The first loop finds the root and the second points each entry passed on the way straight at it.
// With 3 -> 2 -> 1, entry 3 leads directly to 1 afterwards, which keeps later lookups short.
std::int32_t holeRoot(std::vector<std::int32_t> &parent, std::int32_t i)
{
    std::int32_t root = i;
    while (parent[static_cast<std::size_t>(root)] != root)
        root = parent[static_cast<std::size_t>(root)];
    while (parent[static_cast<std::size_t>(i)] != root) {
        const std::int32_t next = parent[static_cast<std::size_t>(i)];
        parent[static_cast<std::size_t>(i)] = root;
        i = next;
    }
    return root;
}

// Scans the whole edge table, so it is costly on large models; isSameHole calls it last, after the
// cheap numeric tests.
bool shareAnEdge(std::int32_t a, std::int32_t b, const EdgeFaceTable &table)
{
    for (const std::vector<std::int32_t> &list : table)
        if (std::find(list.begin(), list.end(), a) != list.end() &&
            std::find(list.begin(), list.end(), b) != list.end())
            return true;
    return false;
}

} // namespace

bool isHoleWallCandidate(const FaceRecord &r)
{
    // The factor converts radians to degrees, so a cone with a half-angle under one degree still
    // counts as a straight wall.
    const bool wallKind =
        r.surfaceKind == SurfaceKind::Cylinder ||
        (r.surfaceKind == SurfaceKind::Cone && std::fabs(r.semiAngle * 57.29577951308232) < 1.0);
    return wallKind && r.facesInward && r.blendMark == 0 && r.radius > 0.01 && r.height > 0.01 &&
           Face::isInclinedBy(r, 1.0) == Face::VERT;
}

bool isSameHole(const FaceRecord &a, const FaceRecord &b, const EdgeFaceTable &table)
{
    if (!isHoleWallCandidate(a) || !isHoleWallCandidate(b) ||
        !features::directionsParallel(a.axis, b.axis))
        return false;
    // Comparing the axis points in X and Y is enough because both walls have passed the vertical
    // test; their heights are compared separately below.
    const double plan =
        std::hypot(double(a.axisPoint.x) - b.axisPoint.x, double(a.axisPoint.y) - b.axisPoint.y);
    // Written as negated comparisons so that a NaN position or radius is refused as well.
    if (!(plan <= 0.1) || !(std::fabs(a.radius - b.radius) <= 0.1))
        return false;
    // Walls with the same axial range are pieces of one hole, such as two half cylinders, and need
    // no common edge.
    if (std::fabs(a.axialMin - b.axialMin) <= 0.1 && std::fabs(a.axialMax - b.axialMax) <= 0.1)
        return true;
    for (const double v : {a.axialMin, a.axialMax, b.axialMin, b.axialMax})
        if (!std::isfinite(v))
            return false;
    // A positive difference is the gap between the ranges. Walls at 0 to 5 and 5 to 12 give 0 and
    // go on to the edge test; 0 to 5 and 5.3 to 12 give 0.3 and are refused.
    if (a.axialMin > a.axialMax || b.axialMin > b.axialMax ||
        std::max(a.axialMin, b.axialMin) - std::min(a.axialMax, b.axialMax) > 0.1)
        return false;
    // Walls one above the other must meet.
    return a.faceId > 0 && b.faceId > 0 && a.faceId != b.faceId &&
           shareAnEdge(a.faceId, b.faceId, table);
}

// Looks for a face next to the walls, but outside the group, that is a floor at the lowest wall
// height. The neighbour lists are stored at face id minus one; one matching floor is enough.
bool findFlatBottom(const std::vector<std::int32_t> &group, const std::vector<FaceRecord> &records,
                    const std::vector<std::vector<std::int32_t>> &neighbours, double lowest)
{
    if (group.empty() || records.empty() || neighbours.empty() || !std::isfinite(lowest))
        return false;
    for (const std::int32_t m : group) {
        if (m <= 0 || static_cast<std::size_t>(m) > neighbours.size())
            continue;
        for (const std::int32_t d : neighbours[static_cast<std::size_t>(m) - 1]) {
            if (d <= 0 || std::find(group.begin(), group.end(), d) != group.end())
                continue;
            const FaceRecord *floor = findFaceRecord(records, d);
            if (floor && features::isFloorAt(*floor, lowest))
                return true;
        }
    }
    return false;
}

std::vector<AxialLine> collectAxialLineEdges(const TopTools_IndexedMapOfShape &faces,
                                             const TopTools_IndexedMapOfShape &edges,
                                             const std::vector<std::int32_t> &group,
                                             const std::vector<FaceRecord> &records)
{
    std::vector<AxialLine> lines;
    for (const std::int32_t c : group) {
        if (c < 1 || c > faces.Extent() || static_cast<std::size_t>(c) > records.size())
            continue;
        const FaceRecord &r = records[static_cast<std::size_t>(c) - 1];
        TopTools_IndexedMapOfShape own;
        TopExp::MapShapes(faces(c), TopAbs_EDGE, own);
        for (int k = 1; k <= own.Extent(); ++k) {
            Bnd_Box box;
            BRepBndLib::Add(own(k), box, true);
            // Reading the limits of a void box raises an exception, so such edges are skipped
            // first.
            if (box.IsVoid())
                continue;
            double x0, y0, z0, x1, y1, z1;
            box.Get(x0, y0, z0, x1, y1, z1);
            // Keeps edges that run along the axis: tall, with almost no extent in plan. For radius
            // 5 and height 10 the box must be at least 5 high and at most 0.2 across, since 0.02 *
            // 5 is smaller than 0.2.
            if (z1 - z0 < std::max(0.5 * r.height, 0.05) ||
                std::hypot(x1 - x0, y1 - y0) > std::max(0.02 * r.radius, 0.2))
                continue;
            AxialLine line;
            line.faceId = c;
            line.edgeId = edges.FindIndex(own(k));
            line.x = 0.5 * (x0 + x1);
            line.y = 0.5 * (y0 + y1);
            line.zLow = z0;
            line.zHigh = z1;
            lines.push_back(line);
        }
    }
    return lines;
}

// Checks that the walls close up by their vertical edges instead of their angles. Two half
// cylinders have two such edges each, four in all, and each needs a partner on the other face. An
// open slot leaves the edges at its mouth without one.
bool closesAroundAxis(const TopTools_IndexedMapOfShape &faces,
                      const TopTools_IndexedMapOfShape &edges,
                      const std::vector<std::int32_t> &group,
                      const std::vector<FaceRecord> &records)
{
    if (group.size() < 2)
        return false;
    const std::vector<AxialLine> lines = collectAxialLineEdges(faces, edges, group, records);
    if (lines.size() < 2 * group.size())
        return false;
    for (const AxialLine &a : lines) {
        const bool partnered = std::any_of(lines.begin(), lines.end(), [&a](const AxialLine &b) {
            if (b.faceId == a.faceId)
                return false;
            if (a.edgeId > 0 && b.edgeId == a.edgeId)
                return true;
            // Adjoining faces may have separate edges at the same place, so position and height
            // can stand in for a common edge id.
            return std::hypot(a.x - b.x, a.y - b.y) <= 0.1 && std::fabs(a.zLow - b.zLow) <= 0.1 &&
                   std::fabs(a.zHigh - b.zHigh) <= 0.1;
        });
        if (!partnered)
            return false;
    }
    return true;
}

// Clears the hole fields first, so faces outside an accepted hole end with holeGroup -1 and zero
// sizes. An exception from checkpoint is not caught here and would leave the records in that
// cleared state.
void buildHoleGroups(const TopTools_IndexedMapOfShape &faces,
                     const TopTools_IndexedMapOfShape &edges, const EdgeFaceTable &table,
                     const std::vector<std::vector<std::int32_t>> &neighbours,
                     std::vector<FaceRecord> &records, const std::function<void()> &checkpoint)
{
    for (FaceRecord &r : records) {
        r.isHoleFace = r.hasFlatBottom = false;
        r.holeGroup = -1;
        r.holeRadius = r.holeDepth = 0.0;
    }
    std::vector<std::int32_t> candidates;
    for (const FaceRecord &r : records)
        if (isHoleWallCandidate(r))
            candidates.push_back(r.faceId);
    const auto valid = [&records](std::int32_t id) {
        return id >= 1 && static_cast<std::size_t>(id) <= records.size();
    };
    const auto rec = [&records](std::int32_t id) -> FaceRecord & {
        return records[static_cast<std::size_t>(id) - 1];
    };
    const std::int32_t c = static_cast<std::int32_t>(candidates.size());
    std::vector<std::int32_t> parent(static_cast<std::size_t>(c));
    std::iota(parent.begin(), parent.end(), 0);
    for (std::int32_t i = 0; i < c; ++i) {
        // The pair search grows with the square of the candidate count, so the callback runs once
        // per outer step; an empty one is skipped.
        if (checkpoint)
            checkpoint();
        for (std::int32_t j = i + 1; j < c; ++j) {
            const std::int32_t a = candidates[static_cast<std::size_t>(i)];
            const std::int32_t b = candidates[static_cast<std::size_t>(j)];
            if (!valid(a) || !valid(b) || !isSameHole(rec(a), rec(b), table))
                continue;
            const std::int32_t ri = holeRoot(parent, i), rj = holeRoot(parent, j);
            if (ri != rj)
                parent[static_cast<std::size_t>(rj)] = ri;
        }
    }
    std::vector<std::vector<std::int32_t>> groups;
    std::vector<std::int32_t> groupOfRoot(static_cast<std::size_t>(c), -1);
    for (std::int32_t i = 0; i < c; ++i) {
        const std::int32_t root = holeRoot(parent, i);
        std::int32_t &g = groupOfRoot[static_cast<std::size_t>(root)];
        if (g < 0) {
            g = static_cast<std::int32_t>(groups.size());
            groups.emplace_back();
        }
        groups[static_cast<std::size_t>(g)].push_back(candidates[static_cast<std::size_t>(i)]);
    }
    std::int32_t number = 0;
    for (std::vector<std::int32_t> &group : groups) {
        // Repeated ids are removed because each would add its angular span again and weigh twice
        // in the mean radius.
        std::sort(group.begin(), group.end());
        group.erase(std::unique(group.begin(), group.end()), group.end());
        group.erase(std::remove_if(group.begin(), group.end(),
                                   [&valid](std::int32_t id) { return !valid(id); }),
                    group.end());
        if (group.empty())
            continue;
        bool accepted = false;
        if (group.size() == 1) {
            const FaceRecord &r = rec(group.front());
            // A single wall has no partner to close it, so it must span the full turn itself, to
            // within 0.05 radians or about 3 degrees.
            accepted = isHoleWallCandidate(r) && r.angularSpan >= kFullTurnSpan - 0.05;
        } else {
            double span = 0.0;
            for (const std::int32_t id : group)
                span += std::max(rec(id).angularSpan, 0.0);
            // Two half walls add up to a full turn and pass here; the edge check runs only when
            // the sum falls short by more than 0.1 radians.
            accepted = std::min(span, kFullTurnSpan) >= kFullTurnSpan - 0.1;
            if (!accepted) {
                try {
                    accepted = closesAroundAxis(faces, edges, group, records);
                } catch (const Standard_Failure &) {
                    accepted = false;
                }
            }
        }
        if (!accepted)
            continue;
        // Counted after acceptance, so hole numbers run from 1 without gaps.
        ++number;
        double lowest = std::numeric_limits<double>::infinity();
        double highest = -std::numeric_limits<double>::infinity();
        double radius = 0.0;
        // The depth spans all walls of the group: ranges 0 to 5 and 5 to 12 give 12. Radii of 3.00
        // and 3.04 are stored as their mean, 3.02.
        for (const std::int32_t id : group) {
            lowest = std::min(lowest, rec(id).axialMin);
            highest = std::max(highest, rec(id).axialMax);
            radius += rec(id).radius;
        }
        radius /= static_cast<double>(group.size());
        const bool flat = findFlatBottom(group, records, neighbours, lowest);
        for (const std::int32_t id : group) {
            FaceRecord &r = rec(id);
            r.isHoleFace = true;
            r.hasFlatBottom = flat;
            r.holeGroup = number;
            r.holeRadius = radius;
            r.holeDepth = std::fabs(highest - lowest);
        }
    }
}
