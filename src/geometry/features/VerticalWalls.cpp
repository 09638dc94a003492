/*
 * Finds the faces that stand along the user z axis and joins touching ones into wall features.
 * collectWalls tests each user-frame record with isWallFace, adds a height span measured from the
 * vertices, a hole diameter and top visibility, and hands the survivors to mergeWallCandidates,
 * which spreads over the neighbour lists. Kind, closedness and shading options act on single faces
 * before merging; full height, adjacency, height and diameter options act on the merged walls.
 * Spans measured through m are later compared with the zMin and zMax of model.ucs(), so m has to
 * be the transform those records were made with.
 */
#include "VerticalWalls.h"

#include "ShadingRules.h"
#include "UcsFaceRecords.h"

#include <glm/geometric.hpp>
#include <glm/vec4.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>

namespace features {

namespace {

// The absolute value makes opposite directions count as parallel. A vector too short to have a
// direction gives 0, as if perpendicular, which fails the minimum-cosine tests in canMergeWalls.
double axisCosine(const glm::vec3 &u, const glm::vec3 &v)
{
    const float lu = glm::length(u), lv = glm::length(v);
    if (lu <= 1e-6f || lv <= 1e-6f)
        return 0.0;
    return std::fabs(glm::dot(u, v)) / (lu * lv);
}

// Length of the cross product of p - q with the unit direction: p (3, 4, 7), q at the origin and d
// (0, 0, 2) give 5. A direction without usable length gives the largest double, so a "close
// enough" test fails.
double distanceToAxisLine(const glm::vec3 &p, const glm::vec3 &q, const glm::vec3 &d)
{
    const glm::dvec3 dd(d);
    const double len = glm::length(dd);
    // Written as a negation so that a NaN length ends here too.
    if (!(len >= 1e-6))
        return std::numeric_limits<double>::max();
    return glm::length(glm::cross(glm::dvec3(p) - glm::dvec3(q), dd / len));
}

// v is in degrees while semiAngle is in radians, hence the division. A cone has to pass its own
// slope test before the general inclination test counts.
bool isUpright(const FaceRecord &f, double v)
{
    return (f.surfaceKind != SurfaceKind::Cone || std::fabs(f.semiAngle) / kDegree < v) &&
           Face::isInclinedBy(f, v) == Face::VERT;
}

// Neighbour lists are stored at id - 1. Only the list of a is searched, so the answer relies on
// that list naming b.
bool areNeighbours(const ModelFaces &model, std::int32_t a, std::int32_t b)
{
    const std::vector<std::vector<std::int32_t>> &adjacency = model.neighbours();
    if (a <= 0 || static_cast<std::size_t>(a) > adjacency.size())
        return false;
    const auto &list = adjacency[static_cast<std::size_t>(a) - 1];
    return std::find(list.begin(), list.end(), b) != list.end();
}

bool canMergeWalls(const ModelFaces &model, const WallFeature &a, const WallFeature &b,
                   const FaceRecord &fa, const FaceRecord &fb, const FaceMatchSettings &settings)
{
    const double v = settings.verticalAngle;
    if (a.faceId <= 0 || b.faceId <= 0 || !areNeighbours(model, a.faceId, b.faceId))
        return false;
    // Stands before the kind comparison, so a flat wall and an upright rounded corner beside it
    // become one wall although their kinds differ.
    if (isUpright(fa, v) && isUpright(fb, v))
        return true;
    if (a.kind != b.kind || a.surfaceKind != b.surfaceKind || a.isHoleWall != b.isHoleWall ||
        a.isClosed != b.isClosed || a.isNarrowCone != b.isNarrowCone)
        return false;
    if (a.kind != WallKind::PlanarWall) {
        // One shared hole group is enough, even where the radii differ. Group 0 means no group, so
        // two zeros must not count as a match.
        if (a.kind == WallKind::HoleWall && fa.holeGroup > 0 && fa.holeGroup == fb.holeGroup)
            return true;
        // Axes may differ by one degree. The radius tolerance is 0.1 until 0.1 % of the larger
        // radius exceeds it: 0.1 at radius 20, 0.5 at radius 500.
        if (axisCosine(fa.axis, fb.axis) < std::cos(kDegree) ||
            std::fabs(fa.radius - fb.radius) >
                std::max(0.1, 0.001 * std::max(std::fabs(fa.radius), std::fabs(fb.radius))))
            return false;
        if ((fa.surfaceKind == SurfaceKind::Cone || fb.surfaceKind == SurfaceKind::Cone) &&
            std::fabs(fa.semiAngle - fb.semiAngle) > 0.01)
            return false;
        // Checked both ways because the axes may be slightly tilted against each other, and then
        // the two distances differ.
        return distanceToAxisLine(fb.axisPoint, fa.axisPoint, fa.axis) <= 0.1 &&
               distanceToAxisLine(fa.axisPoint, fb.axisPoint, fb.axis) <= 0.1;
    }
    // Flat walls need nearly parallel normals, with at least one degree allowed even when the
    // vertical angle is set smaller.
    if (axisCosine(fa.axis, fb.axis) < std::cos(std::max(v, 1.0) * kDegree))
        return false;
    const glm::dvec3 n(fa.axis);
    const double len = glm::length(n);
    if (len <= 1e-6)
        return false;
    // Compares the offsets of both centroids along the normal of fa, so parallel walls more than
    // 0.1 apart, such as the two sides of a step, stay separate.
    return std::fabs(glm::dot(n / len, glm::dvec3(fa.centroid)) -
                     glm::dot(n / len, glm::dvec3(fb.centroid))) <= 0.1;
}

// Kind, surface kind and the closed and hole flags of g stay those of the face the group began
// with. The smallest positive id represents the wall; one hidden face makes the whole wall not top
// visible, and one shaded face marks it shaded.
void mergeInto(WallFeature &g, const WallFeature &w)
{
    if (w.faceId > 0 && (g.faceId <= 0 || w.faceId < g.faceId))
        g.faceId = w.faceId;
    g.faceIds.push_back(w.faceId);
    g.topVisible = g.topVisible && w.topVisible;
    g.topShaded = g.topShaded || w.topShaded;
    if (g.shadingFaceId <= 0 && w.shadingFaceId > 0)
        g.shadingFaceId = w.shadingFaceId;
    // The first diameter found stays, so a stepped hole reports the one of the face reached first,
    // not the smallest or largest.
    if (!g.hasDiameter && w.hasDiameter) {
        g.hasDiameter = true;
        g.diameter = w.diameter;
    }
    // The ranges are united, gaps included: 0 to 5 joined with 20 to 25 gives a height of 25.
    if (w.hasHeightRange) {
        g.zMin = g.hasHeightRange ? std::min(g.zMin, w.zMin) : w.zMin;
        g.zMax = g.hasHeightRange ? std::max(g.zMax, w.zMax) : w.zMax;
        g.hasHeightRange = true;
        g.height = std::fabs(g.zMax - g.zMin);
    }
}

// Flood fill from each unvisited candidate. Each new face is compared with the neighbour it was
// reached from, not with the whole group, so a chain of small differences can add up between its
// ends.
std::vector<WallFeature> mergeWallCandidates(const ModelFaces &model,
                                             const std::vector<WallFeature> &candidates,
                                             const std::vector<const FaceRecord *> &table,
                                             const FaceMatchSettings &settings)
{
    // emplace keeps the first candidate of an id; a later duplicate is not reachable through
    // neighbours and starts its own group.
    std::unordered_map<std::int32_t, std::size_t> position;
    for (std::size_t k = 0; k < candidates.size(); ++k)
        if (candidates[k].faceId > 0)
            position.emplace(candidates[k].faceId, k);
    auto record = [&](std::int32_t id) -> const FaceRecord * {
        return id > 0 && static_cast<std::size_t>(id) < table.size() ? table[id] : nullptr;
    };
    std::vector<char> visited(candidates.size(), 0);
    std::vector<WallFeature> walls;
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        if (visited[i])
            continue;
        // A copy, because mergeInto rewrites g.faceId and the flags while the merge tests must
        // keep reading the untouched candidates.
        WallFeature g = candidates[i];
        visited[i] = 1;
        std::vector<std::size_t> stack{i};
        while (!stack.empty()) {
            const WallFeature &b = candidates[stack.back()];
            stack.pop_back();
            const FaceRecord *fb = record(b.faceId);
            // A face without a record or a neighbour list stays in its wall but spreads no
            // further.
            if (!fb || static_cast<std::size_t>(b.faceId) > model.neighbours().size())
                continue;
            for (std::int32_t d : model.neighbours()[static_cast<std::size_t>(b.faceId) - 1]) {
                const auto at = position.find(d);
                if (at == position.end() || visited[at->second])
                    continue;
                const WallFeature &w = candidates[at->second];
                const FaceRecord *fw = record(w.faceId);
                if (!fw || !canMergeWalls(model, b, w, *fb, *fw, settings))
                    continue;
                // Marked when pushed rather than when popped, so a face reachable from two sides
                // is merged once.
                visited[at->second] = 1;
                mergeInto(g, w);
                stack.push_back(at->second);
            }
        }
        std::sort(g.faceIds.begin(), g.faceIds.end());
        g.faceIds.erase(std::unique(g.faceIds.begin(), g.faceIds.end()), g.faceIds.end());
        walls.push_back(std::move(g));
    }
    return walls;
}

std::set<std::int32_t> positiveIdsOf(const FaceIdSet &set, const std::string &key)
{
    std::set<std::int32_t> ids;
    const auto entry = set.find(key);
    if (entry != set.end())
        for (std::int32_t id : entry->second)
            if (id > 0)
                ids.insert(id);
    return ids;
}

} // namespace

// A plane qualifies when its normal is nearly across z, a cylinder or cone when its axis is nearly
// along z. With a vertical angle of 5 degrees the limits for c are below 0.087 and at least 0.996.
// kind is written only on success, whereas narrowCone may be true even when the result is false.
bool isWallFace(const FaceRecord &face, const WallCollectOptions &options,
                const FaceMatchSettings &settings, WallKind &kind, bool &narrowCone)
{
    narrowCone = false;
    if (face.faceId <= 0)
        return false;
    if (face.surfaceKind == SurfaceKind::Cone) {
        if (!options.allowNarrowCones ||
            !(std::fabs(face.semiAngle) / kDegree < settings.coneAngle))
            return false;
        narrowCone = true;
    }
    const double length = glm::length(glm::dvec3(face.axis));
    if (!(length >= 1e-6) || length > 1e6)
        return false;
    const double c = std::fabs(face.axis.z) / length;
    const double a = settings.verticalAngle * kDegree;
    switch (face.surfaceKind) {
    case SurfaceKind::Plane:
        // The floor of 1e-6 still admits exactly vertical planes at angle 0, where c < 0 could not
        // hold; 0.9999 keeps level planes out when the angle nears 90 degrees.
        if (!(c < 0.9999 && c < std::max(1e-6, std::sin(a))))
            return false;
        kind = WallKind::PlanarWall;
        return true;
    case SurfaceKind::Cylinder:
    case SurfaceKind::Cone:
        if (!(c >= std::cos(a)))
            return false;
        kind = face.facesInward ? WallKind::HoleWall : WallKind::CylinderWall;
        return true;
    // Accepted freeform faces become planar walls, so allowPlanar also governs them and they merge
    // by the planar rules.
    case SurfaceKind::Freeform:
        if (!(c >= std::cos(a)) || !options.allowFreeform)
            return false;
        kind = WallKind::PlanarWall;
        return true;
    default:
        return false;
    }
}

namespace {

// Starts inverted, so the first vertex sets both ends.
struct HeightSpan
{
    bool found = false;
    double low = std::numeric_limits<double>::max();
    double high = -std::numeric_limits<double>::max();
};

// The height spans under m of the faces 1..spans.size() - 1, in one pass over the vertices
// (the index list when there is one).
void faceHeightSpans(const ModelFaces &model, const glm::mat4 &m, std::vector<HeightSpan> &spans)
{
    const auto &positions = model.vertices();
    const auto &ids = model.vertexFaceIds();
    const auto &indices = model.triangleIndices();
    if (positions.empty() || ids.empty())
        return;
    auto visit = [&](std::size_t index) {
        if (index >= positions.size() || index >= ids.size())
            return;
        // Only finite whole ids name a face; a file may hold anything.
        const std::int32_t f = storedFaceId(ids[index]);
        if (f <= 0 || static_cast<std::size_t>(f) >= spans.size())
            return;
        const double z = (m * glm::vec4(positions[index], 1.0f)).z;
        if (!std::isfinite(z))
            return;
        HeightSpan &s = spans[static_cast<std::size_t>(f)];
        s.found = true;
        s.low = std::min(s.low, z);
        s.high = std::max(s.high, z);
    };
    if (indices.empty()) {
        for (std::size_t k = 0; k < positions.size(); ++k)
            visit(k);
        return;
    }
    // Each corner's vertex once: triangles share their vertices several times over.
    std::vector<char> used(positions.size(), 0);
    // With an index list, vertices that no triangle uses are left out and cannot stretch a span.
    for (std::uint32_t index : indices)
        if (index < used.size())
            used[index] = 1;
    for (std::size_t k = 0; k < used.size(); ++k)
        if (used[k])
            visit(k);
}

} // namespace

// Walks the whole mesh for one face, so many faces are better served by a single faceHeightSpans
// call. zMin and zMax stay untouched on false.
bool faceHeightRange(const ModelFaces &model, std::int32_t faceId, const glm::mat4 &m,
                     double &zMin, double &zMax)
{
    if (faceId <= 0 || faceId == std::numeric_limits<std::int32_t>::max())
        return false;
    std::vector<HeightSpan> spans(static_cast<std::size_t>(faceId) + 1);
    faceHeightSpans(model, m, spans);
    const HeightSpan &s = spans.back();
    if (!s.found || s.low > s.high)
        return false;
    zMin = s.low;
    zMax = s.high;
    return true;
}

std::vector<WallFeature> collectWalls(const ModelFaces &model, const glm::mat4 &m,
                                      const WallCollectOptions &options,
                                      const std::set<std::int32_t> *filter,
                                      const FaceMatchSettings &settings, bool shadingOk)
{
    std::vector<WallFeature> result;
    const std::vector<FaceRecord> &ucs = model.ucs();
    const std::vector<const FaceRecord *> ucsTable = buildFaceIndexById(model, ucs, 0);
    const std::vector<const FaceRecord *> modelTable =
        buildFaceIndexById(model, model.records(), 0);
    const std::set<std::int32_t> excluded = positiveIdsOf(options.excludedFaces, model.id);
    const std::set<std::int32_t> reference = positiveIdsOf(options.adjacentFaces, model.id);

    // Heights of every face in one pass: per wall the pass would cost the whole mesh again.
    std::int32_t highestId = 0;
    // Sizes the table so that each positive id in ucs has a slot, which the unchecked lookup of
    // spans further down relies on.
    for (const FaceRecord &r : ucs)
        highestId = std::max(highestId, r.faceId);
    std::vector<HeightSpan> spans(static_cast<std::size_t>(highestId) + 1);
    faceHeightSpans(model, m, spans);

    std::vector<WallFeature> candidates;
    for (const FaceRecord &r : ucs) {
        const std::int32_t id = r.faceId;
        // A null filter admits all faces, an empty one none.
        if (filter && !(id > 0 && filter->count(id)))
            continue;
        if (id > 0 && excluded.count(id))
            continue;
        WallKind kind = WallKind::PlanarWall;
        bool narrow = false;
        if (!isWallFace(r, options, settings, kind, narrow))
            continue;
        WallFeature w;
        w.faceId = id;
        w.faceIds = {id};
        w.kind = kind;
        w.surfaceKind = r.surfaceKind;
        w.isHoleWall = kind == WallKind::HoleWall;
        // A cylinder counts as closed when its span is within 0.05 radians of a full turn.
        w.isClosed = kind == WallKind::HoleWall       ? r.isHoleFace
                     : kind == WallKind::CylinderWall ? r.angularSpan >= 6.233185307179586
                                                      : false;
        w.isNarrowCone = narrow;
        w.topShaded = r.topShaded;
        w.shadingFaceId = r.shadingFaceId;
        const HeightSpan &span = spans[static_cast<std::size_t>(id)];
        if (span.found && span.low <= span.high) {
            w.zMin = span.low;
            w.zMax = span.high;
            w.height = std::fabs(w.zMax - w.zMin);
            // A span of 0.01 or less keeps its zMin and zMax but is not a height range, so merging
            // ignores it and the height filter rejects a wall with nothing else.
            w.hasHeightRange = w.height > 0.01;
        }
        if (kind == WallKind::HoleWall) {
            const double radius = r.holeRadius > 0.01 ? r.holeRadius : r.radius;
            // m starts from model coordinates, so the diameter needs the model record, not the
            // user-frame one in r.
            const FaceRecord *own =
                static_cast<std::size_t>(id) < modelTable.size() ? modelTable[id] : nullptr;
            double d = 0.0;
            if (own && projectedHoleDiameter(m, *own, radius, d)) {
                w.hasDiameter = true;
                w.diameter = d;
            }
        }
        // Done before merging, so a face of an unwanted kind cannot bridge two walls.
        if ((kind == WallKind::PlanarWall && !options.allowPlanar) ||
            (kind == WallKind::CylinderWall && !options.allowCylinder) ||
            (kind == WallKind::HoleWall && !options.allowHoleWall))
            continue;
        if ((w.isClosed && !options.allowClosed) || (!w.isClosed && !options.allowOpen))
            continue;
        w.topVisible = shadingOk && options.useTopShading
                           ? !isTopShadingBlocked(model, &r, ucsTable, settings, true)
                           : !r.topShaded;
        if (!options.dropShaded || w.topVisible)
            candidates.push_back(std::move(w));
    }
    const std::vector<WallFeature> walls =
        mergeWallCandidates(model, candidates, ucsTable, settings);

    // The infinities remain when the option is off or no record has a valid range, which leaves
    // fullHeight false.
    double low = INFINITY, high = -INFINITY;
    if (options.excludeFullHeight)
        for (const FaceRecord &r : ucs)
            if (r.faceId > 0 && std::isfinite(r.zMin) && std::isfinite(r.zMax) &&
                r.zMin <= r.zMax) {
                low = std::min(low, r.zMin);
                high = std::max(high, r.zMax);
            }
    const bool fullHeight = std::isfinite(low) && std::isfinite(high) && high - low > 0.01;
    for (const WallFeature &w : walls) {
        const bool exempt = w.kind == WallKind::HoleWall || w.isHoleWall;
        // Judged on the merged wall: in a part from 0 to 30, stacked faces 0 to 12 and 12 to 30
        // form one full-height wall and are dropped, while 0 to 29.5 stays.
        if (options.excludeFullHeight && fullHeight && !exempt && w.hasHeightRange &&
            std::isfinite(w.zMin) && std::isfinite(w.zMax) && std::fabs(w.zMin - low) <= 0.01 &&
            std::fabs(w.zMax - high) <= 0.01)
            continue;
        // One face touching a reference face is enough for the whole wall. With no reference
        // faces, only hole walls pass.
        if (options.requireAdjacent && !exempt) {
            bool touches = false;
            for (std::int32_t f : w.faceIds) {
                if (f <= 0 || static_cast<std::size_t>(f) > model.neighbours().size())
                    continue;
                for (std::int32_t n : model.neighbours()[static_cast<std::size_t>(f) - 1])
                    touches = touches || reference.count(n) > 0;
            }
            if (!touches)
                continue;
        }
        // A negative maxHeight means no upper limit. Walls without a height range fail whatever
        // the limits.
        if (options.filterHeight && !(w.hasHeightRange && w.height >= options.minHeight &&
                                      (options.maxHeight < 0 || w.height <= options.maxHeight)))
            continue;
        if (options.filterHoleDiameter && w.kind == WallKind::HoleWall) {
            if (!w.hasDiameter)
                continue;
            // A minimum within 0.01 of 3.2 selects by size class instead of acting as a lower
            // limit: 3.195 takes this branch, 3.25 the plain comparison.
            if (std::fabs(options.minHoleDiameter - 3.2) <= 0.01) {
                if (holeSizeClass(w.diameter) != 2)
                    continue;
            } else if (w.diameter < options.minHoleDiameter) {
                continue;
            }
        }
        result.push_back(w);
    }
    return result;
}

} // namespace features
