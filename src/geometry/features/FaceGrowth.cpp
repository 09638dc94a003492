/*
 * Grows one picked face into a larger selection in three ways: across adjoining faces of like
 * orientation, to faces of the same class anywhere on the model, or to faces whose boxes match a
 * reference. The first two find the picked id in the model's records, build a table indexed by
 * face id and report in a FaceGrowth which ids to add and which to remove; the third answers a
 * plain id list. Each takes the finishing filter, which keeps out what isFinishingWall accepts,
 * though the first two do not apply it to the picked face.
 */
#include "FaceGrowth.h"

#include "FaceSets.h"
#include "ShadingRules.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <deque>

namespace features {

namespace {

// The chain's orientation class: a cone at least as steep as the vertical angle is oblique.
std::int32_t chainClass(const FaceRecord &face, const FaceMatchSettings &s)
{
    return featureOrientation(face, s.verticalAngle);
}

// Decides whether the chain may step from r, a face already in it, to its neighbour u. Orientation
// is compared with r, and since each step keeps the class, the whole chain keeps that of the seed.
bool isChainNeighbour(const FaceRecord *seed, const FaceRecord *r, const FaceRecord *u,
                      const FaceMatchSettings &s)
{
    if (!r || !u || chainClass(*r, s) != chainClass(*u, s))
        return false;
    if (chainClass(*r, s) == Face::HORIZ) {
        if (r->surfaceKind != SurfaceKind::Plane || u->surfaceKind != SurfaceKind::Plane)
            return false;
        const double lr = glm::length(glm::dvec3(r->axis));
        const double lu = glm::length(glm::dvec3(u->axis));
        // Planes must lie within about 15 degrees of each other (cosine 0.9659); the absolute
        // value lets opposite normals pass. The negated length tests turn away NaN as well as axes
        // too short to divide by.
        if (!(lr >= 1e-6) || !(lu >= 1e-6) ||
            std::fabs(glm::dot(glm::dvec3(r->axis), glm::dvec3(u->axis))) / (lr * lu) <= 0.9659)
            return false;
    }
    if (!s.chainSameHeight)
        return true;
    auto valid = [](const FaceRecord *f) {
        return std::isfinite(f->zMin) && std::isfinite(f->zMax) && f->zMin <= f->zMax;
    };
    // Heights are compared with the seed, not with r, so small steps cannot add up along the
    // chain. With a seed from 0 to 10, a face from 0.4 to 10.4 passes, but its neighbour from 0.8
    // to 10.8 fails here.
    if (valid(seed) && valid(u) &&
        std::fabs((seed->zMax - seed->zMin) - (u->zMax - u->zMin)) <= 0.5 &&
        std::fabs(seed->zMin - u->zMin) <= 0.5 && std::fabs(seed->zMax - u->zMax) <= 0.5)
        return true;
    const double t = s.radiusRatioTolerance;
    // Torus faces of one curved surface may differ in height: one end level with the seed's is
    // enough, provided the z ranges overlap or lie at most 0.5 apart. All three pairs are compared
    // because likeness within a tolerance does not carry over from one pair to the next.
    return seed->surfaceKind == SurfaceKind::Torus && r->surfaceKind == SurfaceKind::Torus &&
           u->surfaceKind == SurfaceKind::Torus && seed->blendMark == r->blendMark &&
           r->blendMark == u->blendMark && isSameCurvedSurface(seed, r, t) &&
           isSameCurvedSurface(r, u, t) && isSameCurvedSurface(seed, u, t) &&
           valid(seed) && valid(u) &&
           (std::fabs(seed->zMax - u->zMax) <= 0.5 || std::fabs(seed->zMin - u->zMin) <= 0.5) &&
           std::min(seed->zMax, u->zMax) - std::max(seed->zMin, u->zMin) >= -0.5;
}

} // namespace

bool isFinishingWall(const FaceRecord &face, const FaceMatchSettings &s)
{
    // semiAngle is in radians and verticalAngle in degrees, hence the factor 180/pi. At a limit of
    // 1 degree, a cone of 0.02 rad (1.15 degrees) is no wall, whatever the inclination test would
    // say.
    if (face.surfaceKind == SurfaceKind::Cone &&
        s.verticalAngle <= std::fabs(face.semiAngle) * 57.29577951308232)
        return false;
    return Face::isInclinedBy(face, s.verticalAngle) == Face::VERT;
}

// Breadth-first walk over the adjacency lists, starting at the picked face. The result begins with
// that face and follows in the order of discovery.
FaceGrowth faceChain(const ModelFaces &model, std::int32_t picked, const FaceMatchSettings &s,
                     bool finishingFilter)
{
    FaceGrowth growth;
    const std::vector<FaceRecord> &records = model.ucs();
    const std::vector<std::vector<std::int32_t>> &adjacency = model.neighbours();
    const FaceRecord *seed = findFaceRecord(records, picked);
    if (!seed)
        return growth;
    const std::vector<const FaceRecord *> table = buildFaceIndexById(model, records, 0);
    const auto at = static_cast<std::size_t>(picked);
    // A negative id turns into a huge index in the cast and is caught by the size test.
    if (at >= table.size() || !table[at])
        return growth;
    auto hidden = [&](const FaceRecord *f) {
        return isTopShadingBlocked(model, f, table, s, s.useTopShading);
    };
    // A hidden seed never grows: it is either added alone or named for removal, depending on
    // allowShadedFace.
    if (hidden(seed)) {
        if (s.allowShadedFace) {
            growth.added = {seed->faceId};
            growth.adds = true;
        } else {
            growth.removed = {seed->faceId};
        }
        return growth;
    }
    std::vector<char> visited(table.size(), 0);
    std::vector<std::int32_t> result{seed->faceId};
    visited[at] = 1;
    std::deque<std::int32_t> queue{seed->faceId};
    while (!queue.empty()) {
        const std::int32_t c = queue.front();
        queue.pop_front();
        if (c <= 0 || static_cast<std::size_t>(c) >= table.size() || !table[c])
            continue;
        const FaceRecord *r = table[c];
        if (r->faceId <= 0 || static_cast<std::size_t>(r->faceId) > adjacency.size())
            continue;
        // Adjacency is stored from index 0 while face ids start at 1, so face 1 has its neighbours
        // in entry 0.
        for (std::int32_t m : adjacency[static_cast<std::size_t>(r->faceId) - 1]) {
            if (m <= 0 || static_cast<std::size_t>(m) >= table.size() || visited[m] || !table[m])
                continue;
            const FaceRecord *u = table[m];
            // Marking the wall as visited without queueing it makes it a barrier: the chain cannot
            // continue through it. A face that merely fails isChainNeighbour stays unmarked,
            // because it may still pass when reached from another face.
            if (finishingFilter && isFinishingWall(*u, s)) {
                visited[m] = 1;
            } else if (isChainNeighbour(seed, r, u, s)) {
                visited[m] = 1;
                // A hidden face also ends the chain here, so faces behind it join only if another
                // path reaches them.
                if (!hidden(u)) {
                    result.push_back(m);
                    queue.push_back(m);
                }
            }
        }
    }
    growth.added = std::move(result);
    growth.adds = true;
    return growth;
}

// Sorts a face into the class that similarFeatureFaces compares: 0 for upright cylinders and
// shallow cones facing inward, 1 for those facing outward, 2 for level planes facing up, 3 for
// slanted and other shapes, 4 for faces that match no others.
std::int32_t featureClass(const FaceRecord *face, const FaceMatchSettings &settings)
{
    if (!face)
        return 4;
    const std::int32_t o = Face::isInclinedBy(*face, settings.verticalAngle);
    const bool vertical = o == Face::VERT;
    const bool shallowCone = face->surfaceKind == SurfaceKind::Cone &&
                             std::fabs(face->semiAngle) * 57.29577951308232 < settings.coneAngle;
    switch (face->surfaceKind) {
    case SurfaceKind::Plane: {
        if (o == Face::OBLIQ)
            return 3;
        if (o == Face::VERT)
            return 4;
        const double len = glm::length(glm::dvec3(face->axis));
        // A zero-length axis fails the first test before the division and gives 4, as does a plane
        // facing down.
        return len > 0 && face->axis.z / len > 0.5 ? 2 : 4;
    }
    case SurfaceKind::Cylinder:
        if (vertical)
            return face->facesInward ? 0 : 1;
        return face->blendMark == 2 || !face->facesInward ? 3 : 4;
    case SurfaceKind::Cone:
        if (!shallowCone)
            return 3;
        if (vertical)
            return face->facesInward ? 0 : 1;
        return face->facesInward ? 4 : 3;
    default:
        return 3;
    }
}

bool isBottomFace(const FaceRecord &face, const FaceMatchSettings &settings,
                  double lowestCentroid)
{
    if (face.surfaceKind != SurfaceKind::Plane ||
        Face::isInclinedBy(face, settings.verticalAngle) != Face::HORIZ)
        return false;
    const double len = glm::length(glm::dvec3(face.axis));
    // The lowest centroid is that of all the model's faces, and 1.0 above it still counts: with
    // the lowest at 0, a downward plane at 0.8 is a bottom, one at 1.5 is not.
    return len > 0 && face.axis.z / len < -0.5 && face.centroid.z <= lowestCentroid + 1.0;
}

// Scans every record instead of walking neighbours, so matching faces need not touch the picked
// one.
FaceGrowth similarFeatureFaces(const ModelFaces &model, std::int32_t picked,
                               const FaceMatchSettings &s, bool finishingFilter)
{
    FaceGrowth growth;
    const std::vector<FaceRecord> &records = model.ucs();
    const FaceRecord *p = findFaceRecord(records, picked);
    if (!p)
        return growth;
    const std::vector<const FaceRecord *> table = buildFaceIndexById(model, records, 0);
    double lowest = INFINITY;
    for (const FaceRecord &r : records)
        lowest = std::min(lowest, static_cast<double>(r.centroid.z));
    auto alone = [&](bool keep) {
        if (keep) {
            growth.added = {picked};
            growth.adds = true;
        } else {
            growth.removed = {picked};
        }
        return growth;
    };
    // Comes before the class comparison, so a bottom face never gathers others. With top shading
    // in use it is kept only if it is shaded and shaded faces are allowed.
    if (isBottomFace(*p, s, lowest))
        return alone(!s.useTopShading || (p->topShaded && s.allowShadedFace));
    const std::int32_t e = featureClass(p, s);
    if (s.useTopShading && p->topShaded)
        return alone(s.allowShadedFace);
    // Without a usable height, the depth is taken as twice the z distance from axis point to
    // centroid: 0 and -6 give 12.
    auto depth = [](const FaceRecord &x) {
        return x.height > 0.01 ? x.height : 2 * std::fabs(x.axisPoint.z - x.centroid.z);
    };
    std::vector<std::int32_t> result{picked};
    for (const FaceRecord &r : records) {
        if (r.faceId == picked || (finishingFilter && isFinishingWall(r, s)) ||
            isBottomFace(r, s, lowest))
            continue;
        const std::int32_t m = featureClass(&r, s);
        // Class 4 is refused even against itself, which leaves such a pick on its own.
        if (m != e || e == 4)
            continue;
        // Inward round faces are matched by radius and depth, wherever they lie in z; the other
        // classes are matched by centroid height alone.
        if (e == 0) {
            if (r.radius > 1e-6 && p->radius > 1e-6 &&
                std::fabs(r.radius - p->radius) <= s.holeRadiusTolerance &&
                std::fabs(depth(r) - depth(*p)) <= s.holeDepthTolerance)
                result.push_back(r.faceId);
        } else if (std::fabs(r.centroid.z - p->centroid.z) <= s.featureHeightTolerance) {
            result.push_back(r.faceId);
        }
    }
    // Shaded matches move from the added ids to the removed ones. The picked face stays, since a
    // shaded pick has already returned above. The list must be complete before the erase searches
    // it, and may be moved away only afterwards.
    if (s.useTopShading) {
        std::vector<std::int32_t> shaded;
        for (std::int32_t id : result)
            if (id > 0 && static_cast<std::size_t>(id) < table.size() && table[id] &&
                table[id]->topShaded)
                shaded.push_back(id);
        result.erase(std::remove_if(result.begin(), result.end(),
                                    [&](std::int32_t id) {
                                        return std::find(shaded.begin(), shaded.end(), id) !=
                                               shaded.end();
                                    }),
                     result.end());
        growth.removed = std::move(shaded);
    }
    growth.added = std::move(result);
    growth.adds = true;
    return growth;
}

bool isFaceBoxValid(const FaceRecord &face)
{
    if (!face.boxValid)
        return false;
    // Equal corners are allowed, so the box of a flat face, with no thickness on one axis, is
    // valid.
    for (int k = 0; k < 3; ++k)
        if (!std::isfinite(face.boxMin[k]) || !std::isfinite(face.boxMax[k]) ||
            face.boxMin[k] > face.boxMax[k])
            return false;
    return true;
}

// With both switches on, both tests must hold; with both off, nothing matches. Centre height alone
// lets sizes differ: z ranges 0 to 10 and 4 to 6 share the centre 5.
bool hasSameBounds(const FaceRecord &face, const FaceRecord &reference,
                   const FaceMatchSettings &settings)
{
    auto near = [](double a, double b) { return std::fabs(a - b) <= 0.001; };
    if (!(settings.sameBoundsCenterZ || settings.sameBoundsSize) || !isFaceBoxValid(reference) ||
        !isFaceBoxValid(face))
        return false;
    const glm::dvec3 a = reference.boxMax - reference.boxMin;
    const glm::dvec3 b = face.boxMax - face.boxMin;
    if (settings.sameBoundsCenterZ &&
        !near(reference.boxMin.z + a.z * 0.5, face.boxMin.z + b.z * 0.5))
        return false;
    // Width and depth may be swapped, so a part turned a quarter about Z still matches: 20 x 10 x
    // 5 equals 10 x 20 x 5. The z size has to agree directly.
    if (settings.sameBoundsSize && !(near(a.z, b.z) && ((near(a.x, b.x) && near(a.y, b.y)) ||
                                                        (near(a.x, b.y) && near(a.y, b.x)))))
        return false;
    return true;
}

// Ids come in record order. The reference's own id is among them when its record is in the list
// and passes the same tests; an invalid reference box leaves the list empty.
std::vector<std::int32_t> sameBoundsFaces(const std::vector<FaceRecord> &ucsRecords,
                                          const FaceRecord &reference,
                                          const FaceMatchSettings &settings, bool finishingFilter)
{
    std::vector<std::int32_t> ids;
    for (const FaceRecord &q : ucsRecords)
        if (q.faceId > 0 && !(finishingFilter && isFinishingWall(q, settings)) &&
            hasSameBounds(q, reference, settings))
            ids.push_back(q.faceId);
    return ids;
}

} // namespace features
