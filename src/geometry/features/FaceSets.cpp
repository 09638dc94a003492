/*
 * Works on face ids that count from 1, with the neighbour list of id n stored at index n - 1. The
 * grouping functions hand a join test to one stack-driven walk that never leaves the ids it was
 * given, while the growth over curved surfaces walks outward into new faces. The height
 * measurement runs that growth first and then reads mesh triangles, and the hole floor search
 * feeds the feature grouping. Nothing is kept between calls, so results depend on the arguments
 * alone.
 */
#include "FaceSets.h"

#include "ModelFaces.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <unordered_set>

namespace features {

namespace {

bool curved(SurfaceKind k)
{
    return k == SurfaceKind::Cylinder || k == SurfaceKind::Sphere || k == SurfaceKind::Cone ||
           k == SurfaceKind::Torus;
}

// An id outside the lists yields an empty list, so callers can loop without a bounds check. The
// empty list is static because a reference to it is returned.
const FaceIds &neighboursOf(const FaceNeighbours &neighbours, std::int32_t id)
{
    static const FaceIds none;
    return id >= 1 && static_cast<std::size_t>(id) <= neighbours.size()
               ? neighbours[static_cast<std::size_t>(id) - 1]
               : none;
}

// Walks the faces from each unvisited seed (ascending) over neighbours that join.
template <typename Joins>
std::vector<FaceIds> growGroups(const FaceNeighbours &neighbours, const FaceIds &ids, Joins joins)
{
    // This set is both the boundary and the visited mark: a neighbour that was not asked for is
    // absent from it and so never joins. With ids 1, 2, 4 and edges 1-2, 2-3, 3-4 the groups are
    // {1, 2} and {4}, since 3 cannot bridge them.
    std::unordered_set<std::int32_t> unvisited(ids.begin(), ids.end());
    std::vector<FaceIds> groups;
    for (std::int32_t seed : ids) {
        if (!unvisited.erase(seed))
            continue;
        FaceIds group;
        FaceIds stack = {seed};
        while (!stack.empty()) {
            const std::int32_t p = stack.back();
            stack.pop_back();
            group.push_back(p);
            for (std::int32_t n : neighboursOf(neighbours, p))
                if (unvisited.count(n) && joins(seed, p, n)) {
                    // The face is taken out when it is pushed, not when it is popped, otherwise
                    // two faces bordering it could both push it and the group would list it twice.
                    unvisited.erase(n);
                    stack.push_back(n);
                }
        }
        // With ascending ids the seed is the smallest face still unvisited, so sorting inside each
        // group is enough to leave the groups ordered by their smallest id.
        std::sort(group.begin(), group.end());
        groups.push_back(std::move(group));
    }
    return groups;
}

// A reference radius a that is tiny or not a number sets no limit and everything fits. Otherwise b
// is measured relative to a: with limits 0.9 and 1.1 and a = 5, b = 5.4 gives 1.08 and fits, b =
// 4.4 gives 0.88 and does not.
bool radiusFits(double a, double b, double lo, double hi)
{
    if (!(a > 1e-6))
        return true;
    const double ratio = b / a;
    return lo <= ratio && ratio <= hi;
}

// The cone's half angle is converted to degrees before the comparison, and its sign is ignored.
bool nearlyCylindrical(const FaceRecord &f, double coneAngle)
{
    return f.surfaceKind == SurfaceKind::Cylinder ||
           (f.surfaceKind == SurfaceKind::Cone && std::fabs(f.semiAngle) / kDegree < coneAngle);
}

} // namespace

FaceIds normalizeFaceIdList(const FaceIds &ids)
{
    FaceIds out;
    for (std::int32_t id : ids)
        if (id > 0)
            out.push_back(id);
    // Duplicates must be adjacent for unique to drop them, hence the sort first: {5, 0, 3, 5, -1}
    // becomes {3, 5}.
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

std::vector<FaceIds> connectedGroups(const FaceNeighbours &neighbours, const FaceIds &ids)
{
    const FaceIds list = normalizeFaceIdList(ids);
    if (neighbours.empty()) {
        std::vector<FaceIds> single;
        for (std::int32_t id : list)
            single.push_back({id});
        return single;
    }
    return growGroups(neighbours, list,
                      [](std::int32_t, std::int32_t, std::int32_t) { return true; });
}

std::int32_t featureOrientation(const FaceRecord &face, double angleDegrees)
{
    // The cone test comes first so that a steep cone is settled by its half angle and its axis
    // direction has no say.
    if (face.surfaceKind == SurfaceKind::Cone &&
        std::fabs(face.semiAngle) / kDegree >= angleDegrees)
        return Face::OBLIQ;
    return Face::isInclinedBy(face, angleDegrees);
}

std::vector<FaceIds> featureGroups(const std::vector<FaceRecord> &records,
                                   const FaceNeighbours &neighbours, const FaceIds &ids,
                                   const FaceMatchSettings &settings)
{
    const FaceIds list = normalizeFaceIdList(ids);
    if (list.empty())
        return {};
    if (neighbours.empty() || records.empty())
        return connectedGroups(neighbours, list);
    const FaceMatchSettings s = settings;
    // Orientation is compared between the face being walked and its neighbour, not with the seed;
    // the seed merely has to own a record. A face without a record therefore ends up in a group by
    // itself.
    return growGroups(neighbours, list, [&](std::int32_t seed, std::int32_t p, std::int32_t n) {
        const FaceRecord *first = findFaceRecord(records, seed);
        const FaceRecord *a = findFaceRecord(records, p);
        const FaceRecord *b = findFaceRecord(records, n);
        if (!first || !a || !b)
            return false;
        const std::int32_t oa = featureOrientation(*a, s.verticalAngle);
        if (oa != featureOrientation(*b, s.verticalAngle))
            return false;
        return oa != Face::HORIZ || isSimilarFace(*a, *b, s);
    });
}

// The lengths are tested before the division, so a zero vector returns false instead of dividing
// by zero. Vectors 10 degrees apart give a cosine of 0.985 and pass, 20 degrees give 0.940 and
// fail.
bool directionsAligned(const glm::vec3 &u, const glm::vec3 &v)
{
    const float lu = glm::length(u), lv = glm::length(v);
    return lu >= 1e-6f && lv >= 1e-6f && glm::dot(u, v) / (lu * lv) > 0.9659f;
}

// Taking the absolute value folds opposite directions together: 170 degrees apart gives -0.985,
// which passes as 0.985.
bool directionsParallel(const glm::vec3 &u, const glm::vec3 &v)
{
    const float lu = glm::length(u), lv = glm::length(v);
    return lu >= 1e-6f && lv >= 1e-6f && std::fabs(glm::dot(u, v)) / (lu * lv) > 0.9659f;
}

// Unlike radiusFits, a missing size is a mismatch here. The negated comparisons also turn away
// values that are not numbers.
bool ratioWithin(double a, double b, double t)
{
    if (!(a > 0.01) || !(b > 0.01))
        return false;
    const double r = a / b;
    return 1.0 - t <= r && r <= 1.0 + t;
}

// The kind of a selects the rule and the ratios divide by a's sizes, so swapping the arguments can
// change the answer. Callers pass the reference face first.
bool isSimilarFace(const FaceRecord &a, const FaceRecord &b, const FaceMatchSettings &s)
{
    const double lo = 1.0 - s.radiusRatioTolerance;
    const double hi = 1.0 + s.radiusRatioTolerance;
    const bool sameSide = a.facesInward == b.facesInward;
    switch (a.surfaceKind) {
    case SurfaceKind::Plane:
        return b.surfaceKind == SurfaceKind::Plane && directionsParallel(b.axis, a.axis);
    case SurfaceKind::Cylinder:
        // A cylinder carrying a blend mark matches nothing, not even itself.
        return a.blendMark == 0 && nearlyCylindrical(b, s.coneAngle) && b.blendMark == 0 &&
               sameSide && radiusFits(a.radius, b.radius, lo, hi);
    case SurfaceKind::Sphere: {
        if (b.surfaceKind != SurfaceKind::Sphere)
            return false;
        if (a.radius > 1e-6) {
            const double ratio = b.radius / a.radius;
            return lo <= ratio && ratio <= hi;
        }
        // Without a usable radius the centroids are compared as directions from the origin, which
        // must agree within about 18 degrees.
        const float la = glm::length(a.centroid), lb = glm::length(b.centroid);
        return la > 1e-6f && lb > 1e-6f && glm::dot(a.centroid, b.centroid) / (la * lb) > 0.95f;
    }
    case SurfaceKind::Cone:
        // A shallow cone is treated as a cylinder and judged by side and radius alone. That
        // verdict is final: two shallow cones whose radii differ too much do not get a second
        // chance through their half angles below.
        if (std::fabs(a.semiAngle) / kDegree < s.coneAngle && nearlyCylindrical(b, s.coneAngle) &&
            b.blendMark == 0)
            return sameSide && radiusFits(a.radius, b.radius, lo, hi);
        if (b.surfaceKind == SurfaceKind::Cone)
            return directionsAligned(b.axis, a.axis) &&
                   std::fabs(b.semiAngle - a.semiAngle) < s.coneSemiAngleTolerance;
        return b.surfaceKind == SurfaceKind::Freeform;
    case SurfaceKind::Freeform:
        return b.surfaceKind == SurfaceKind::Freeform || b.surfaceKind == SurfaceKind::Cone;
    case SurfaceKind::Torus:
        if (b.surfaceKind != SurfaceKind::Torus)
            return false;
        // For a torus with blend mark 1 the major radius and the facing side are left out, and the
        // axis may point either way; other tori must agree in all of these.
        if (a.blendMark == 1)
            return b.blendMark == 1 && directionsParallel(b.axis, a.axis) &&
                   radiusFits(a.radius, b.radius, lo, hi);
        return directionsAligned(b.axis, a.axis) && radiusFits(a.radius, b.radius, lo, hi) &&
               radiusFits(a.majorRadius, b.majorRadius, lo, hi) && sameSide;
    default:
        return false;
    }
}

// Neither axis position nor centre is compared, so two equal parallel cylinders standing apart
// also pass. The requirement that faces touch comes from the edge walk in expandSimilarCurved.
bool isSameCurvedSurface(const FaceRecord *a, const FaceRecord *b, double t)
{
    if (!a || !b || !curved(a->surfaceKind) || a->surfaceKind != b->surfaceKind ||
        a->facesInward != b->facesInward)
        return false;
    switch (a->surfaceKind) {
    case SurfaceKind::Cylinder:
        return ratioWithin(a->radius, b->radius, t) && directionsParallel(a->axis, b->axis);
    case SurfaceKind::Sphere:
        return ratioWithin(a->radius, b->radius, t);
    case SurfaceKind::Cone:
        // The half angles are in radians, and 0.0873 is about five degrees.
        return ratioWithin(a->radius, b->radius, t) &&
               std::fabs(a->semiAngle - b->semiAngle) <= 0.0873 &&
               directionsParallel(a->axis, b->axis);
    case SurfaceKind::Torus:
        return ratioWithin(a->radius, b->radius, t) &&
               ratioWithin(a->majorRadius, b->majorRadius, t) &&
               directionsParallel(a->axis, b->axis);
    default:
        return false;
    }
}

FaceIds expandSimilarCurved(const std::vector<FaceRecord> &records,
                            const FaceNeighbours &neighbours, const FaceIds &ids,
                            double radiusTolerance)
{
    const FaceIds list = normalizeFaceIdList(ids);
    if (list.empty() || neighbours.empty() || records.empty())
        return list;
    std::vector<const FaceRecord *> seeds;
    for (std::int32_t id : list)
        if (const FaceRecord *r = findFaceRecord(records, id))
            seeds.push_back(r);
    // A flat or freeform seed can match no candidate, so without a curved seed the walk could add
    // nothing.
    if (std::none_of(seeds.begin(), seeds.end(),
                     [](const FaceRecord *r) { return curved(r->surfaceKind); }))
        return list;
    std::set<std::int32_t> result(list.begin(), list.end());
    FaceIds stack = list;
    while (!stack.empty()) {
        const std::int32_t p = stack.back();
        stack.pop_back();
        for (std::int32_t e : neighboursOf(neighbours, p)) {
            if (e <= 0 || result.count(e))
                continue;
            const FaceRecord *candidate = findFaceRecord(records, e);
            // Candidates are held against the original faces, not the face they were reached from,
            // so small radius differences cannot add up along a chain. A candidate without a
            // record is refused by the null check in the comparison.
            for (const FaceRecord *seed : seeds)
                if (isSameCurvedSurface(seed, candidate, radiusTolerance)) {
                    result.insert(e);
                    stack.push_back(e);
                    break;
                }
        }
    }
    return FaceIds(result.begin(), result.end());
}

FaceSetZRange zRange(const MeshData &mesh, const std::vector<FaceRecord> &records,
                     const FaceNeighbours &neighbours, const FaceIds &ids,
                     const glm::mat4 &modelToUcs, double radiusTolerance)
{
    FaceSetZRange range;
    const FaceIds all = expandSimilarCurved(records, neighbours, ids, radiusTolerance);
    if (all.empty() || mesh.positions.empty() || mesh.faceIds.empty())
        return range;
    const std::unordered_set<std::int32_t> wanted(all.begin(), all.end());
    const glm::dmat4 m(modelToUcs);
    // A vertex is usable only when it has both a position and a face id, so the shorter array sets
    // the limit.
    const std::size_t count = std::min(mesh.positions.size(), mesh.faceIds.size());
    const bool indexed = !mesh.indices.empty();
    const std::size_t corners = indexed ? mesh.indices.size() : mesh.positions.size();
    // Ids read from files are taken only as finite whole numbers.
    const auto idAt = [&](std::size_t v) -> std::int32_t {
        // The upper bound keeps the cast inside the 32-bit range. Rejected values become 0, which
        // is never wanted because the list holds positive ids only.
        const float f = mesh.faceIds[v];
        return std::isfinite(f) && f >= 1.0f && f <= 2.0e9f && std::floor(f) == f
                   ? static_cast<std::int32_t>(f)
                   : 0;
    };
    double low = std::numeric_limits<double>::max();
    double high = std::numeric_limits<double>::lowest();
    bool taken = false;
    // An incomplete last triangle is left out: 8 corners give the triangles starting at 0 and 3.
    for (std::size_t t = 0; t + 2 < corners; t += 3) {
        std::size_t v[3];
        bool ok = true;
        for (int k = 0; k < 3; ++k) {
            v[k] = indexed ? mesh.indices[t + static_cast<std::size_t>(k)]
                           : t + static_cast<std::size_t>(k);
            // The range check stands before idAt, which would otherwise read past the arrays. The
            // corners may belong to different faces as long as all three are wanted.
            ok = ok && v[k] < count && wanted.count(idAt(v[k]));
        }
        if (!ok)
            continue;
        for (std::size_t k : v) {
            const double z = (m * glm::dvec4(glm::dvec3(mesh.positions[k]), 1.0)).z;
            low = std::min(low, z);
            high = std::max(high, z);
        }
        taken = true;
    }
    // An infinite height fails the finite checks. If every height is not a number, low and high
    // keep their starting values, low stays above high, and the range is returned as not found.
    if (taken && std::isfinite(low) && std::isfinite(high) && low <= high) {
        range.found = true;
        range.zMin = low;
        range.zMax = high;
        range.faceIds = all;
    }
    return range;
}

double midHeight(const FaceRecord &face)
{
    if (std::isfinite(face.zMin) && std::isfinite(face.zMax) && face.zMin <= face.zMax)
        return 0.5 * (face.zMin + face.zMax);
    return face.centroid.z;
}

// Horizontal means within one degree here, whatever the match settings say, and the sign of the
// axis separates floors from ceilings. At height 10 a floor at 10.1 passes and one at 10.2 does
// not.
bool isFloorAt(const FaceRecord &face, double height)
{
    if (face.surfaceKind != SurfaceKind::Plane || Face::isInclinedBy(face, 1.0) != Face::HORIZ)
        return false;
    const double len = glm::length(glm::dvec3(face.axis));
    if (!std::isfinite(len) || !(len > 1e-6) || !(face.axis.z / len > 0.0))
        return false;
    const double mid = midHeight(face);
    return std::isfinite(mid) && std::fabs(mid - height) <= 0.15;
}

FaceIds holeFloorFaces(const std::vector<FaceRecord> &records, const FaceNeighbours &neighbours,
                       const FaceIds &ids, double height, const FaceMatchSettings &settings)
{
    if (ids.empty() || neighbours.empty() || !std::isfinite(height))
        return {};
    const std::unordered_set<std::int32_t> listed(ids.begin(), ids.end());
    std::set<std::int32_t> floors;
    const auto firstRecord = [&](std::int32_t id) -> const FaceRecord * {
        for (const FaceRecord &r : records)
            if (r.faceId == id)
                return &r;
        return nullptr;
    };
    for (std::int32_t id : ids)
        for (std::int32_t d : neighboursOf(neighbours, id))
            if (!listed.count(d))
                if (const FaceRecord *r = firstRecord(d); r && isFloorAt(*r, height))
                    floors.insert(d);
    if (floors.empty())
        return {};
    // Every floor of the model at this height is gathered before grouping, so a floor split into
    // several faces is found whole even where only one piece touches the hole. Restricting the
    // groups to these faces keeps them from spreading to other heights.
    FaceIds level;
    for (const FaceRecord &r : records)
        if (r.faceId > 0 && isFloorAt(r, height))
            level.push_back(r.faceId);
    // Listed faces were skipped as starting floors, but one that is itself a floor at this height
    // can still enter through its group.
    std::set<std::int32_t> result(floors.begin(), floors.end());
    for (const FaceIds &group : featureGroups(records, neighbours, level, settings))
        if (std::any_of(group.begin(), group.end(),
                        [&](std::int32_t id) { return floors.count(id) > 0; }))
            result.insert(group.begin(), group.end());
    return FaceIds(result.begin(), result.end());
}

} // namespace features
