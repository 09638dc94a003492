/*
 * Groups cylinders and nearly cylindrical cones into thread walls, and matches selections and
 * similar holes against them. threadWallGroups makes one group per numbered hole and joins outward
 * faces by a flood over the adjacency; both kinds go through fillThreadWallGroup, which sorts the
 * ids and checks the extent. The binary searches further down depend on that sorting.
 * threadSelectionPieces then splits a selection into whole walls, parts of holes and single faces,
 * while the similarity tests follow the switches in FeatureCache.
 */
#include "ThreadWalls.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

namespace features {

namespace {

constexpr double kWallDegree = 0.017453292519943295; // radians
// Spans that add up to about 354 degrees count as a full turn, which leaves room for fitting
// errors and narrow gaps.
constexpr double kClosedSpan = 6.183185307179587; // 2 pi - 0.1

bool finite3(const glm::dvec3 &v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

bool unitAxis(const glm::vec3 &axis, glm::dvec3 &out)
{
    const glm::dvec3 a(axis);
    const double len = glm::length(a);
    // A vector this short has no reliable direction, and dividing by its length could overflow.
    // out is left untouched in that case.
    if (!std::isfinite(len) || len < 1e-12)
        return false;
    out = a / len;
    return finite3(out);
}

void sortUnique(std::vector<std::int32_t> &ids)
{
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
}

} // namespace

// A cone passes only below a half angle of 1 degree: 0.015 rad is about 0.86 degrees and passes,
// 0.02 rad is about 1.15 and fails. The face must also be vertical within 1 degree, carry no blend
// mark and have more than 0.01 of both radius and length.
bool isThreadWallCandidate(const FaceRecord &face)
{
    const bool kind =
        face.surfaceKind == SurfaceKind::Cylinder ||
        (face.surfaceKind == SurfaceKind::Cone && std::fabs(face.semiAngle) / kWallDegree < 1.0);
    return kind && face.blendMark == 0 && std::isfinite(face.radius) && face.radius > 0.01 &&
           std::isfinite(face.axialMin) && std::isfinite(face.axialMax) &&
           face.axialMax - face.axialMin > 0.01 && Face::isInclinedBy(face, 1.0) == Face::VERT;
}

// The test is symmetric in a and b. Both must be candidates, which guarantees finite radii and
// axial ranges for the comparisons below.
bool isSameWallAs(const FaceRecord &a, const FaceRecord &b, bool requireTouch)
{
    if (!isThreadWallCandidate(a) || !isThreadWallCandidate(b) || a.facesInward != b.facesInward ||
        a.surfaceKind != b.surfaceKind)
        return false;
    glm::dvec3 ua, ub;
    if (!unitAxis(a.axis, ua) || !unitAxis(b.axis, ub))
        return false;
    // The absolute value treats opposite axis directions as parallel. Rounding can push the dot
    // product of unit vectors slightly above 1, where acos would return NaN, hence the cap.
    if (std::acos(std::min(std::fabs(glm::dot(ua, ub)), 1.0)) / kWallDegree > 0.1)
        return false;
    // The cross product with a unit axis gives the distance of the other face's axis point from
    // that axis line. An offset along the axis does not matter: for a Z axis and d = (0.06, 0, 40)
    // the distance is 0.06.
    const glm::dvec3 d = glm::dvec3(b.axisPoint) - glm::dvec3(a.axisPoint);
    const double da = glm::length(glm::cross(ua, d));
    const double db = glm::length(glm::cross(ub, -d));
    if (!std::isfinite(da) || !std::isfinite(db) || da > 0.1 || db > 0.1)
        return false;
    // The allowance is 0.1 up to a radius of 100 and 0.1 percent beyond it, so 0.5 at a radius of
    // 500.
    if (std::fabs(a.radius - b.radius) >
        std::max(0.1, 0.001 * std::max(std::fabs(a.radius), std::fabs(b.radius))))
        return false;
    if (a.surfaceKind == SurfaceKind::Cone && std::fabs(a.semiAngle - b.semiAngle) > 0.01)
        return false;
    // The difference is the gap between the axial ranges, negative when they overlap. 0 to 10 and
    // 10.05 to 20 leave 0.05 and touch; a start at 10.2 does not.
    return !requireTouch ||
           std::max(a.axialMin, b.axialMin) - std::min(a.axialMax, b.axialMax) <= 0.1;
}

// ids is taken by value because it is sorted here and then moved into the group. out is written
// only after all checks have passed.
bool fillThreadWallGroup(const std::vector<FaceRecord> &records, std::vector<std::int32_t> ids,
                         bool fromHole, std::int32_t holeGroup, ThreadWallGroup &out)
{
    sortUnique(ids);
    if (ids.empty())
        return false;
    struct Interval
    {
        double lo, hi, span;
    };
    std::vector<Interval> intervals;
    double radiusSum = 0.0;
    double lowest = INFINITY;
    double highest = -INFINITY;
    for (std::int32_t id : ids) {
        // One id without a record, or whose face is no candidate, refuses the whole group, so a
        // group never covers just part of the faces asked for.
        const auto r = std::find_if(records.begin(), records.end(),
                                    [id](const FaceRecord &f) { return f.faceId == id; });
        if (r == records.end() || !isThreadWallCandidate(*r))
            return false;
        radiusSum += r->radius;
        lowest = std::min(lowest, r->axialMin);
        highest = std::max(highest, r->axialMax);
        // A negative or NaN span becomes 0: the face still extends the axial range but adds
        // nothing towards a closed turn.
        intervals.push_back({r->axialMin, r->axialMax, r->angularSpan > 0 ? r->angularSpan : 0});
    }
    if (!std::isfinite(lowest) || !std::isfinite(highest) || highest - lowest <= 0.01)
        return false;
    // Faces of a numbered hole are taken as given. Other walls must close around the axis over
    // their full length, which is checked slice by slice between the ends of the faces.
    if (!fromHole) {
        std::vector<double> ends;
        for (const Interval &i : intervals) {
            ends.push_back(i.lo);
            ends.push_back(i.hi);
        }
        std::sort(ends.begin(), ends.end());
        // Ends within 0.01 of the last kept one are merged, so tiny mismatches between
        // neighbouring faces create no slivers that would fail the test.
        std::vector<double> kept;
        for (double e : ends)
            if (kept.empty() || e > kept.back() + 0.01)
                kept.push_back(e);
        bool tested = false;
        for (std::size_t k = 1; k < kept.size(); ++k) {
            if (kept[k] - kept[k - 1] <= 0.01)
                continue;
            tested = true;
            // Two half cylinders of span 3.14 from 0 to 10 add up to 6.28 at the middle and pass.
            // If one ends at 6, the slice from 6 to 10 has only 3.14 and the wall is refused.
            const double m = (kept[k] + kept[k - 1]) / 2;
            double sum = 0.0;
            for (const Interval &i : intervals)
                if (i.lo - 0.01 <= m && m <= i.hi + 0.01)
                    sum += i.span;
            if (sum < kClosedSpan)
                return false;
        }
        if (!tested)
            return false;
    }
    out = ThreadWallGroup{};
    out.faces = std::move(ids);
    out.fromHole = fromHole;
    out.holeGroup = holeGroup;
    // Counts out.faces because ids has been moved from. Repeated ids were removed before summing,
    // so the mean weighs each face once.
    out.radius = radiusSum / static_cast<double>(out.faces.size());
    out.axialMin = lowest;
    out.axialMax = highest;
    return true;
}

// Holes come first, then outward walls. records supplies the tests, radii and axial ranges;
// modelRecords supplies only the axis of outward walls.
std::vector<ThreadWallGroup>
threadWallGroups(const std::vector<FaceRecord> &records,
                 const std::vector<FaceRecord> &modelRecords,
                 const std::vector<std::vector<std::int32_t>> &adjacency)
{
    std::vector<ThreadWallGroup> groups;
    std::unordered_set<std::int32_t> seen;
    for (const FaceRecord &start : records) {
        // The order matters: a group is marked as seen only by a hole face, so start is the first
        // hole face of its group and later ones are skipped.
        if (!start.isHoleFace || start.holeGroup <= 0 || !seen.insert(start.holeGroup).second)
            continue;
        std::vector<std::int32_t> ids;
        for (const FaceRecord &r : records)
            if (r.isHoleFace && r.holeGroup == start.holeGroup && r.faceId > 0)
                ids.push_back(r.faceId);
        ThreadWallGroup g;
        if (fillThreadWallGroup(records, ids, true, start.holeGroup, g)) {
            // Replaces the mean of the face radii with the radius recorded for the hole, when
            // there is one.
            g.radius = start.holeRadius > 0.01 ? start.holeRadius : start.radius;
            groups.push_back(std::move(g));
        }
    }

    std::vector<const FaceRecord *> candidates;
    std::unordered_map<std::int32_t, std::size_t> position;
    // Inward faces are left out here, so they can become thread walls only through a numbered hole
    // group.
    for (const FaceRecord &r : records)
        if (!r.facesInward && isThreadWallCandidate(r)) {
            position.emplace(r.faceId, candidates.size());
            candidates.push_back(&r);
        }
    std::vector<char> visited(candidates.size(), 0);
    for (std::size_t c = 0; c < candidates.size(); ++c) {
        if (visited[c])
            continue;
        // Faces are marked when they are put on the stack, not when taken off; otherwise one
        // reached from two sides would be listed twice.
        visited[c] = 1;
        const FaceRecord *seed = candidates[c];
        std::vector<std::int32_t> ids;
        std::vector<std::size_t> stack{c};
        while (!stack.empty()) {
            const FaceRecord *r = candidates[stack.back()];
            stack.pop_back();
            ids.push_back(r->faceId);
            // A face without a neighbour list stays in the group but cannot lead any further.
            if (r->faceId <= 0 || static_cast<std::size_t>(r->faceId) > adjacency.size())
                continue;
            for (std::int32_t g : adjacency[static_cast<std::size_t>(r->faceId) - 1]) {
                if (g <= 0 || g == r->faceId)
                    continue;
                const auto at = position.find(g);
                if (at == position.end() || visited[at->second])
                    continue;
                const FaceRecord *p = candidates[at->second];
                // Comparing with the seed as well stops slow drift. Radii 10.00, 10.08 and 10.16
                // differ by 0.08 at each step, but the third is 0.16 from the seed and is left for
                // a group of its own. Touching is asked only of direct neighbours, since the seed
                // may lie far along the axis.
                if (isSameWallAs(*r, *p, true) && isSameWallAs(*seed, *p, false)) {
                    visited[at->second] = 1;
                    stack.push_back(at->second);
                }
            }
        }
        ThreadWallGroup g;
        // A wall that does not close is dropped whole; its faces stay visited and are not tried
        // again in smaller sets.
        if (!fillThreadWallGroup(records, ids, false, -1, g))
            continue;
        // The axis is taken from the model record of the smallest face id, so it is in model
        // coordinates, unlike the radius and axial range.
        const FaceRecord *m = findFaceRecord(modelRecords, g.faces.front());
        glm::dvec3 axis;
        if (m && finite3(glm::dvec3(m->axisPoint)) && unitAxis(m->axis, axis)) {
            g.hasAxis = true;
            g.axisPoint = m->axisPoint;
            g.axis = glm::vec3(axis);
        }
        groups.push_back(std::move(g));
    }
    // Faces are sorted, so front is the smallest id. Being stable, the sort keeps a hole group
    // ahead of an outward wall that starts with the same id.
    std::stable_sort(groups.begin(), groups.end(),
                     [](const ThreadWallGroup &a, const ThreadWallGroup &b) {
                         return a.faces.front() < b.faces.front();
                     });
    return groups;
}

bool findThreadWallGroup(const std::vector<ThreadWallGroup> &groups, std::int32_t faceId,
                         ThreadWallGroup &out)
{
    // Returns the first group holding the face and leaves out unchanged when there is none.
    for (const ThreadWallGroup &g : groups)
        if (std::binary_search(g.faces.begin(), g.faces.end(), faceId)) {
            out = g;
            return true;
        }
    return false;
}

// A group that cannot be found counts as shaded, so callers pass over it. All faces with the group
// number are asked, whether or not they are marked as hole faces.
bool isHoleGroupShaded(const std::vector<FaceRecord> &records, std::int32_t holeGroup)
{
    if (holeGroup <= 0 || records.empty())
        return true;
    bool any = false;
    for (const FaceRecord &r : records) {
        if (r.holeGroup != holeGroup)
            continue;
        any = true;
        if (r.topShaded)
            return true;
    }
    return !any;
}

// Splits the selected faces of a wall into pieces connected through selected faces only; an
// unselected face between two of them separates them. Parts follow the order of wall.faces, and
// each is sorted.
std::vector<std::vector<std::int32_t>>
connectedSelectedParts(const ThreadWallGroup &wall, const std::set<std::int32_t> &selected,
                       const std::vector<std::vector<std::int32_t>> &adjacency)
{
    std::vector<std::vector<std::int32_t>> parts;
    if (wall.faces.empty() || selected.empty())
        return parts;
    std::set<std::int32_t> inWall;
    for (std::int32_t f : wall.faces)
        if (selected.count(f))
            inWall.insert(f);
    std::set<std::int32_t> visited;
    for (std::int32_t f : wall.faces) {
        if (!inWall.count(f) || !visited.insert(f).second)
            continue;
        std::vector<std::int32_t> part;
        std::vector<std::int32_t> stack{f};
        while (!stack.empty()) {
            const std::int32_t x = stack.back();
            stack.pop_back();
            part.push_back(x);
            // Without a neighbour list the search ends at this face, which may then form a part by
            // itself.
            if (x < 1 || static_cast<std::size_t>(x) > adjacency.size())
                continue;
            for (std::int32_t y : adjacency[static_cast<std::size_t>(x) - 1])
                if (inWall.count(y) && visited.insert(y).second)
                    stack.push_back(y);
        }
        std::sort(part.begin(), part.end());
        parts.push_back(std::move(part));
    }
    return parts;
}


// A piece carries the index of its wall in walls when it stands for the whole wall, and -1 when it
// is a part or a single face. The indices hold only for this walls vector in this order.
std::vector<ThreadSelectionPiece>
threadSelectionPieces(const std::vector<ThreadWallGroup> &walls,
                      const std::vector<std::int32_t> &ids,
                      const std::vector<std::vector<std::int32_t>> &adjacency)
{
    std::vector<ThreadSelectionPiece> pieces;
    const std::set<std::int32_t> selected(ids.begin(), ids.end());
    std::set<std::int32_t> covered;
    for (std::size_t w = 0; w < walls.size(); ++w) {
        const ThreadWallGroup &wall = walls[w];
        std::size_t chosen = 0;
        for (std::int32_t f : wall.faces)
            chosen += selected.count(f);
        if (chosen == 0)
            continue;
        // Only a partly selected hole is split. For faces 4, 5, 6 with 4 and 5 selected and
        // adjoining, a hole gives the piece 4, 5 with -1, while an outward wall is completed to 4,
        // 5, 6 with its index.
        if (wall.fromHole && chosen < wall.faces.size()) {
            for (std::vector<std::int32_t> &p : connectedSelectedParts(wall, selected, adjacency)) {
                // The ids must be recorded as covered before the part is moved into the piece,
                // which leaves p without them.
                covered.insert(p.begin(), p.end());
                pieces.push_back({std::move(p), -1});
            }
        } else {
            covered.insert(wall.faces.begin(), wall.faces.end());
            pieces.push_back({wall.faces, static_cast<std::int64_t>(w)});
        }
    }
    // Selected ids that belong to no wall become pieces of one face, in the order they were given.
    for (std::int32_t id : ids)
        if (!covered.count(id))
            pieces.push_back({{id}, -1});
    return pieces;
}

namespace {

double holeRadiusOf(const FaceRecord &r)
{
    // A recorded hole radius of 0.01 or less counts as not given, and the face's own radius stands
    // in.
    return r.holeRadius > 0.01 ? r.holeRadius : r.radius;
}

double holeDepthOf(const FaceRecord &r)
{
    return r.holeDepth > 0.01 ? r.holeDepth : r.height;
}

} // namespace

// The diameter and depth switches take precedence: with either on, matchAllSimilar and the group
// number are not consulted. With both on, both must agree.
bool isSimilarHole(const FaceRecord &face, const FaceRecord &reference, bool sameMesh,
                   const FeatureCache &choice)
{
    if (choice.matchSameDiameter || choice.matchSameDepth) {
        bool result = true;
        // Doubled because the tolerance applies to diameters: radii 3.00 and 3.04 differ by 0.08
        // and match, 3.00 and 3.06 differ by 0.12 and do not.
        if (choice.matchSameDiameter)
            result = std::fabs(2 * (holeRadiusOf(face) - holeRadiusOf(reference))) <= 0.1;
        if (!choice.matchSameDepth)
            return result;
        return result && std::fabs(holeDepthOf(face) - holeDepthOf(reference)) <= 0.1;
    }
    // Group numbers are compared only within one mesh, as another mesh may use the same number for
    // a different hole.
    return choice.matchAllSimilar || (sameMesh && face.holeGroup == reference.holeGroup);
}

bool isHoleGroupExcluded(const FeatureCache &choice, const std::string &meshId,
                         std::int32_t holeGroup)
{
    const std::vector<HoleGroupKey> &excluded = choice.excludedHoles;
    if (meshId.empty() || holeGroup <= 0 || excluded.empty())
        return false;
    // The search requires excludedHoles to be sorted by compareNameKey; in another order, entries
    // could be missed.
    return std::binary_search(excluded.begin(), excluded.end(), HoleGroupKey{meshId, holeGroup},
                              compareNameKey);
}

std::vector<std::int32_t> similarHoleFaces(const std::vector<FaceRecord> &ucsRecords,
                                           const std::string &meshId, const FaceRecord &reference,
                                           bool sameMesh, bool skipExcluded,
                                           const FeatureCache &choice)
{
    std::vector<std::int32_t> ids;
    std::unordered_set<std::int32_t> seen;
    for (const FaceRecord &r : ucsRecords) {
        const std::int32_t g = r.holeGroup;
        // The first hole face of each group speaks for it in the similarity test, so a group is
        // judged once.
        if (!r.isHoleFace || g <= 0 || !seen.insert(g).second)
            continue;
        if (skipExcluded && isHoleGroupExcluded(choice, meshId, g))
            continue;
        if (isHoleGroupShaded(ucsRecords, g) || !isSimilarHole(r, reference, sameMesh, choice))
            continue;
        // Once a group matches, all its faces with a valid id are taken, including those not
        // marked as hole faces.
        for (const FaceRecord &f : ucsRecords)
            if (f.holeGroup == g && f.faceId > 0)
                ids.push_back(f.faceId);
    }
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    return ids;
}

// Hole walls and outward walls never match each other, whatever the switches say. After that the
// precedence is that of isSimilarHole.
bool isSimilarThreadWall(const ThreadWallGroup &wall, const ThreadWallGroup &reference,
                         std::int32_t pickedFaceId, bool sameMesh, const FeatureCache &choice)
{
    if (wall.fromHole != reference.fromHole)
        return false;
    if (choice.matchSameDiameter || choice.matchSameDepth) {
        if (choice.matchSameDiameter && std::fabs(2 * (wall.radius - reference.radius)) > 0.1)
            return false;
        // Compares lengths, not positions: walls from 0 to 10 and from 30 to 40.05 differ by 0.05
        // and match.
        return !(choice.matchSameDepth &&
                 std::fabs(std::fabs(wall.axialMax - wall.axialMin) -
                           std::fabs(reference.axialMax - reference.axialMin)) > 0.1);
    }
    // With no switch on, only the wall that contains the picked face matches, and only in its own
    // mesh. The search relies on the sorted faces of the group.
    return choice.matchAllSimilar ||
           (sameMesh && std::binary_search(wall.faces.begin(), wall.faces.end(), pickedFaceId));
}

} // namespace features
