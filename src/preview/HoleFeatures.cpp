/*
 * Turns the selected faces of solid meshes into hole features, tells holes from bosses by the
 * faces' analytic records, and measures a thread wall from its points. The default source groups
 * selected faces by adjacency alone; the recognised source adds wall axes and radii, and falls
 * back to the default one mesh at a time. The records that faceRecords copies out of a mesh are
 * what classifyByFaceRecords looks up by face id. The measuring needs no mesh: it first settles
 * the direction of the axis from the points, then chooses between farthest pair, fitted circle and
 * box centre.
 */
#include "HoleFeatures.h"

#include "FeatureQueries.h"

#include <render/primitives/Mesh.h>
#include <render/scene/FeatureCounts.h>
#include <render/scene/FeatureSelection.h>
#include <render/scene/ModelFaceRecords.h>
#include <render/scene/ThreadWalls.h>
#include <toolpath/fitting/CircleFit.h>
#include <toolpath/fitting/PointSetShapes.h>

#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>
#include <glm/vec2.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

namespace toolpath {

std::vector<SolidHoleFeature> HoleFeatureSource::holeFeatureList(const std::vector<Mesh *> &meshes) const
{
    std::vector<SolidHoleFeature> features;
    for (Mesh *mesh : meshes) {
        if (!mesh || mesh->kind != MeshKind::FaceSelectable)
            continue;
        // The set drops repeats and sorts, and the picked face joins the selected ones. Selected
        // 7, 3, 3 with 5 picked gives 3, 5, 7; if only 3 and 5 are neighbours, the features are
        // {3, 5} and {7}.
        std::set<std::int32_t> selected;
        for (int id : mesh->selectedFaces)
            if (id > 0)
                selected.insert(id);
        if (mesh->pickedFace > 0)
            selected.insert(mesh->pickedFace);
        const std::vector<std::int32_t> ids(selected.begin(), selected.end());
        for (std::vector<std::int32_t> &piece : connectedFacePieces(ids, ids, mesh->faceAdjacency)) {
            SolidHoleFeature feature;
            feature.mesh = mesh;
            feature.faceIds = std::move(piece);
            features.push_back(std::move(feature));
        }
    }
    return features;
}

std::vector<SolidHoleFeature>
RecognisedHoleFeatureSource::holeFeatureList(const std::vector<Mesh *> &meshes) const
{
    std::vector<SolidHoleFeature> features;
    std::vector<Mesh *> distinct = meshes;
    // A mesh listed twice would otherwise yield its features twice. The loop below dereferences
    // each entry untested, so no null may be left in the list by then.
    uniqueMeshes(distinct);
    for (Mesh *mesh : distinct) {
        // The update has to succeed before the walls and objects are built below, as they are read
        // from the mesh after it.
        if (mesh->kind != MeshKind::FaceSelectable || !updateMeshUcsFaces(mesh, scene)) {
            // The qualified name bypasses virtual dispatch; a plain call would come back to this
            // override and recurse without end. For a mesh that is not FaceSelectable the base
            // returns nothing.
            std::vector<SolidHoleFeature> own = HoleFeatureSource::holeFeatureList({mesh});
            features.insert(features.end(), own.begin(), own.end());
            continue;
        }
        // The objects carry the axis in the user frame; the builder wants it in the mesh's
        // own, which the wall keeps.
        const std::vector<ThreadWallGroup> walls = buildThreadWallGroups(mesh, scene);
        for (SelectedObject &object : buildThreadObjectList(scene, {mesh})) {
            if (object.faceIds.empty())
                continue;
            SolidHoleFeature feature;
            feature.mesh = mesh;
            // The ids are moved out of the object here, so the wall lookup below reads them from
            // the feature. Its front() relies on the empty test above.
            feature.faceIds = std::move(object.faceIds);
            ThreadWallGroup wall;
            if (object.isThreadWall && object.hasAxis &&
                findThreadWallGroup(walls, feature.faceIds.front(), wall) && wall.hasAxis) {
                feature.axisValid = true;
                feature.axisPoint = glm::dvec3(wall.axisPoint);
                feature.axisDirection = glm::dvec3(wall.axis);
                feature.radius = wall.radius;
            }
            features.push_back(std::move(feature));
        }
    }
    return features;
}

std::vector<SolidFaceRecord> HoleFeatureSource::faceRecords(const Mesh &mesh) const
{
    std::vector<SolidFaceRecord> records;
    if (mesh.kind != MeshKind::FaceSelectable)
        return records;
    records.reserve(mesh.faceRecords.size());
    for (const FaceRecord &r : mesh.faceRecords) {
        if (r.faceId <= 0 || r.surfaceKind == SurfaceKind::Unset)
            continue;
        SolidFaceRecord s;
        s.faceId = r.faceId;
        // The enum's numeric value is carried over, and classifyByFaceRecords compares it with
        // plain numbers. Renumbering SurfaceKind would change which faces it accepts.
        s.surfaceType = static_cast<std::int32_t>(r.surfaceKind);
        // A blend face is never a hole or boss wall.
        s.reserved = r.blendMark;
        s.axis = glm::dvec3(r.axis);
        s.radius = r.radius;
        s.halfAngle = r.semiAngle;
        s.secondRadius = r.majorRadius;
        s.secondRadiusValid = r.surfaceKind == SurfaceKind::Torus;
        const bool wall =
            r.surfaceKind == SurfaceKind::Cylinder || r.surfaceKind == SurfaceKind::Cone;
        // facesInward counts for cylinders and cones alone; other surfaces stay external whichever
        // way they face.
        s.internal = wall && r.facesInward;
        records.push_back(s);
    }
    return records;
}

bool classifyByFaceRecords(const std::vector<std::int32_t> &faceIds,
                           const std::vector<SolidFaceRecord> &records,
                           const glm::dmat3 &axisToWork, bool &internal)
{
    if (faceIds.empty())
        return false;
    // The cosine of 1 degree, about 0.99985, is the least share of z an axis may have. Axis (0,
    // 0.01, 1) gives 0.99995 and passes; (0, 0.02, 1) gives 0.9998 and fails. The absolute value
    // lets an axis point up or down.
    const double maxTilt = std::cos(glm::radians(1.0));
    bool first = true;
    bool side = false;
    for (std::int32_t id : faceIds) {
        const auto record = std::find_if(records.begin(), records.end(),
                                         [id](const SolidFaceRecord &r) { return r.faceId == id; });
        if (record == records.end())
            return false;
        const bool shape = record->surfaceType == 1 ||
                           (record->surfaceType == 3 && record->halfAngle < glm::radians(1.0));
        const glm::dvec3 axis = axisToWork * record->axis;
        const double length = glm::length(axis);
        // The length and tilt tests are written as negated ranges so that a NaN, which fails every
        // comparison, is refused. Dividing by the length makes the tilt independent of the axis's
        // scale.
        if (!shape || record->reserved != 0 || !std::isfinite(record->radius) ||
            record->radius <= 0.01 || !(length >= 1e-6 && length <= 1e6) ||
            !(std::abs(axis.z) / length >= maxTilt))
            return false;
        // The first face fixes the side and the others must agree: one inward and one outward face
        // together give no answer. internal is written only after every face has passed.
        if (!first && record->internal != side)
            return false;
        side = record->internal;
        first = false;
    }
    internal = side;
    return true;
}

namespace {

// Distinct values of one coordinate, counted after sorting: no quadratic scan.
std::size_t distinctCount(const std::vector<glm::dvec3> &points, int axis)
{
    std::vector<double> values;
    values.reserve(points.size());
    for (const glm::dvec3 &p : points)
        values.push_back(p[axis]);
    std::sort(values.begin(), values.end());
    // Equality is exact here, so values differing in the last bit count as two levels.
    return std::size_t(std::unique(values.begin(), values.end()) - values.begin());
}

// Up to this many points the farthest pair is searched over every pair; beyond, among the
// points extreme along the cross-section's axes.
constexpr std::size_t kMaxPairPoints = 1000;

double wallRound(double v, double scale)
{
    // A scale of 1000 keeps three decimals: 12.34567 becomes 12.346.
    return std::round(v * scale) / scale;
}

// The two coordinates of the plane across the axis: x-z for an axis along y, else x-y.
glm::dvec2 acrossAxis(const glm::dvec3 &p, bool alongY)
{
    return alongY ? glm::dvec2(p.x, p.z) : glm::dvec2(p.x, p.y);
}

// The farthest pair of the points across the axis: its distance and midpoint in space.
void wallDiameterPair(const std::vector<glm::dvec3> &points, bool alongY, double &distance,
                      glm::dvec3 &midpoint)
{
    // The negative start makes any real pair win, even one at distance 0. A single point has no
    // pair and leaves it negative, which measureThreadWall clamps to 0. points must not be empty,
    // as front() is read.
    distance = -1000000.0;
    midpoint = points.front();
    if (points.size() <= kMaxPairPoints) {
        for (std::size_t i = 0; i < points.size(); ++i) {
            for (std::size_t j = i + 1; j < points.size(); ++j) {
                const double d = glm::distance(acrossAxis(points[i], alongY),
                                               acrossAxis(points[j], alongY));
                if (d > distance) {
                    distance = d;
                    midpoint = (points[i] + points[j]) * 0.5;
                }
            }
        }
        return;
    }
    // The pair finders work in their x-z plane: the cross-section goes there.
    std::vector<glm::vec3> section;
    section.reserve(points.size());
    glm::dvec2 mean(0.0);
    for (const glm::dvec3 &p : points) {
        const glm::dvec2 q = acrossAxis(p, alongY);
        // One entry per point in the same order, so the indices the finders return also address
        // points.
        section.emplace_back(float(q.x), 0.0f, float(q.y));
        mean += q;
    }
    mean /= double(points.size());
    double sxx = 0.0, sxz = 0.0, szz = 0.0;
    for (const glm::dvec3 &p : points) {
        const glm::dvec2 q = acrossAxis(p, alongY) - mean;
        sxx += q.x * q.x;
        sxz += q.x * q.y;
        szz += q.y * q.y;
    }
    // Closed form for the two eigenvalues of the symmetric 2 by 2 scatter matrix. Only their ratio
    // is used, so the sums need no division by the point count. With sxx 4, szz 1 and sxz 0 they
    // are 4 and 1; the root of the ratio is 2, so the section is not round.
    const double half = (sxx + szz) * 0.5;
    const double spread = std::sqrt((sxx - szz) * (sxx - szz) * 0.25 + sxz * sxz);
    const double largest = half + spread;
    const double smallest = half - spread;
    // Round sections have no principal axis worth the name: their extremes find the pair.
    const bool round = smallest > 0.0 && std::sqrt(largest / smallest) < 1.3;
    std::int32_t first = -1, second = -1;
    double found = 0.0;
    glm::vec3 middle(0.0f);
    if (round)
        farthestPairByExtremes(section, first, second, found, middle);
    else
        farthestPairByPrincipalAxis(section, first, second, found, middle);
    if (first < 0 || second < 0)
        return;
    distance = found;
    // Taken from the original points rather than from middle, which lies in the flattened float
    // section and has lost the coordinate along the axis.
    midpoint = (points[std::size_t(first)] + points[std::size_t(second)]) * 0.5;
}

} // namespace

bool wallAxisAlongY(const std::vector<glm::dvec3> &points)
{
    const std::size_t ys = distinctCount(points, 1);
    // With two y levels, six z levels are enough and five are not.
    return ys == 2 && distinctCount(points, 2) >= 3 * ys;
}

bool measureThreadWall(const std::vector<glm::dvec3> &points, const glm::dvec3 &meshCentre,
                       glm::dvec3 &centre, double &diameter)
{
    if (points.empty())
        return false;
    const bool alongY = wallAxisAlongY(points);
    glm::dvec3 lo(std::numeric_limits<double>::max());
    glm::dvec3 hi(std::numeric_limits<double>::lowest());
    for (const glm::dvec3 &p : points) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    double pair = 0.0;
    glm::dvec3 pairMiddle;
    wallDiameterPair(points, alongY, pair, pairMiddle);
    const double eX = wallRound(hi.x - lo.x, 1000.0);
    const double eY = wallRound(hi.y - lo.y, 1000.0);
    const double d = wallRound(std::max(pair, 0.0), 1000.0);
    const double zMid = (lo.z + hi.z) * 0.5;

    glm::dvec3 k = meshCentre;
    // The farthest pair is the diameter unless a circle fit replaces it below.
    double across = d;
    glm::dvec3 fitted;
    double radius = 0.0;
    // Half a circle of radius 5 spans 10 in x and 5 in y; its farthest pair, (-5, 0) and (5, 0),
    // gives diameter 10 and centre (0, 0). The extents were rounded to three decimals beforehand,
    // so the narrow tolerance still matches slightly uneven points.
    if (std::abs(eX - 2.0 * eY) < 1e-6 || std::abs(2.0 * eX - eY) < 1e-6) {
        // One extent twice the other: half a circle, whose farthest pair is its diameter.
        k = glm::dvec3(pairMiddle.x, pairMiddle.y, zMid);
    } else if (PointCloud3f::fitCircleAboutAxis(
                   points, alongY ? glm::dvec3(0.0, 1.0, 0.0) : glm::dvec3(0.0, 0.0, 1.0), fitted,
                   radius)) {
        // The fit settles only the two coordinates across the axis; the one along it comes from
        // the solid's middle.
        k = alongY ? glm::dvec3(fitted.x, meshCentre.y, fitted.z)
                   : glm::dvec3(fitted.x, fitted.y, meshCentre.z);
        across = radius * 2.0;
    } else if (!(std::abs(eX - eY) > 1e-6 && d >= eX - 1e-6 && d >= eY - 1e-6)) {
        // No circle: the solid's middle, unless the wall's own box lies clearly elsewhere.
        const glm::dvec3 boxCentre((lo.x + hi.x) * 0.5, (lo.y + hi.y) * 0.5, zMid);
        // Clearly elsewhere means more than a twentieth of the wall's diagonal: for a box of 10 by
        // 10 by 10 that is about 0.87. A wall no larger than 0.001 keeps meshCentre.
        const double diagonal = glm::distance(lo, hi);
        if (glm::distance(meshCentre, boxCentre) > 0.05 * diagonal && diagonal > 0.001)
            k = boxCentre;
    }
    // Tested before the outputs are assigned, so centre and diameter keep the caller's values on
    // failure.
    if (!std::isfinite(k.x) || !std::isfinite(k.y) || !std::isfinite(k.z) ||
        !std::isfinite(across))
        return false;
    centre = k;
    diameter = across;
    return true;
}

} // namespace toolpath
