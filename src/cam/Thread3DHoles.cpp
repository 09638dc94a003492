/*
 * Finds the walls to thread on solid models and measures them for the generator. threadFeaturesOf
 * groups the selected faces into features; thread3DSites then sorts each into hole or boss, first
 * by its face records and otherwise by what lies above it, drops flat walls and holes under the
 * tool, orders the rest and measures centre, diameter and depths. The lists of points, boxes,
 * records and classes share the feature's index, which each ThreadSite carries through the
 * reordering. Points and boxes are in the work frame, while recognised axes stay in the model's
 * coordinates until they are used.
 */
#include "Thread3DHoles.h"

#include "internal/ThreadSites.h"

#include <geometry/SplitBvh.h>
#include <geometry/features/FaceChoice.h>
#include <geometry/features/ThreadWalls.h>
#include <geometry/features/UcsFaceRecords.h>
#include <platform/Job.h>
#include <toolpath/fitting/CircleFit.h>
#include <toolpath/fitting/PointSetShapes.h>
#include <toolpath/path/ThreadPasses.h>

#include <glm/common.hpp>
#include <glm/geometric.hpp>
#include <glm/mat4x4.hpp>
#include <glm/trigonometric.hpp>
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include <set>
#include <tuple>
#include <unordered_map>
#include <utility>

namespace cam {

using toolpath::kThreadDone;
using toolpath::kThreadFacesNotCylindrical;
using toolpath::kThreadHoleUnderTool;
using toolpath::kThreadInvalidRequest;
using toolpath::kThreadNoSolids;
using toolpath::PathGenParams;
using toolpath::farthestPairByExtremes;
using toolpath::farthestPairByPrincipalAxis;
using toolpath::PointCloud3f;
using toolpath::Thread3DPathRequest;
using toolpath::ThreadHelix;

namespace {

void checkStop(JobContext *job)
{
    if (job)
        job->throwIfCancelled();
}

// The model's records in its own coordinates, as the window keeps them for a face model.
std::vector<SolidFaceRecord> modelRecords(const PocketMesh &mesh)
{
    // A mesh without records gives an empty list, which makes classifyByFaceRecords fail for its
    // faces and sends them to the look from above.
    if (mesh.kind != kFaceMeshKind || !mesh.data)
        return {};
    return solidFaceRecords(mesh.data->faceRecords);
}

using ThreadSolidTriangle = std::array<glm::dvec3, 3>;

// The triangles of a solid mesh in the work frame, from its index list (or its positions in
// threes); indexes past the positions are left out.
void appendThreadSolidTriangles(std::vector<ThreadSolidTriangle> &triangles,
                                const PocketMesh &mesh, const glm::mat4 &frame)
{
    const MeshData *g = mesh.data.get();
    if (!g)
        return;
    const glm::dmat4 toWork(frame * mesh.worldMatrix);
    const auto &positions = g->positions;
    auto at = [&](std::size_t v) {
        return glm::dvec3(toWork * glm::dvec4(glm::dvec3(positions[v]), 1.0));
    };
    const auto &indices = g->indices;
    if (indices.empty()) {
        for (std::size_t v = 0; v + 2 < positions.size(); v += 3)
            triangles.push_back({at(v), at(v + 1), at(v + 2)});
        return;
    }
    for (std::size_t t = 0; t + 2 < indices.size(); t += 3) {
        if (indices[t] >= positions.size() || indices[t + 1] >= positions.size() ||
            indices[t + 2] >= positions.size())
            continue;
        triangles.push_back({at(indices[t]), at(indices[t + 1]), at(indices[t + 2])});
    }
}

// The solids' triangles with a box hierarchy over them, for the highest surface above a point.
class ThreadSolidIndex
{
public:
    // Box i belongs to triangle i, so the numbers the hierarchy returns can index the triangles
    // directly. With no triangles the hierarchy is not built, and topAt must answer before it
    // reads the bounds.
    explicit ThreadSolidIndex(std::vector<ThreadSolidTriangle> all) : triangles(std::move(all))
    {
        if (triangles.empty())
            return;
        std::vector<BvhBox> boxes;
        boxes.reserve(triangles.size());
        for (const ThreadSolidTriangle &t : triangles) {
            BvhBox box = BvhBox::fromPoints(glm::vec3(t[0]), glm::vec3(t[1]));
            box.expandToPoint(glm::vec3(t[2]));
            // Single-precision boxes of double corners: a margin keeps every candidate.
            box.min -= glm::vec3(kBoxMargin);
            box.max += glm::vec3(kBoxMargin);
            boxes.push_back(box);
        }
        bvh.build(boxes.data(), int(boxes.size()));
    }

    bool empty() const { return triangles.empty(); }

    // The highest z of the triangles over p (edges and corners count), or none.
    std::optional<double> topAt(const glm::dvec2 &p) const
    {
        std::optional<double> top;
        if (triangles.empty())
            return top;
        BvhBox column;
        // A thin column through p over the full height of the hierarchy. It yields candidates by
        // their boxes alone; whether a triangle really covers p is settled in double precision
        // below.
        column.min = glm::vec3(float(p.x) - kBoxMargin, float(p.y) - kBoxMargin, bvh.bounds.min.z);
        column.max = glm::vec3(float(p.x) + kBoxMargin, float(p.y) + kBoxMargin, bvh.bounds.max.z);
        for (std::uint32_t i : bvh.trianglesInBox(column)) {
            const ThreadSolidTriangle &t = triangles[i];
            const glm::dvec2 a(t[0]), b(t[1]), c(t[2]);
            // Twice the signed area seen from above. Dividing by it cancels the sign, so either
            // winding works. For corners (0, 0), (4, 0), (0, 4) and p (1, 1) it is 16 and u, v, w
            // are 0.5, 0.25, 0.25; corner heights 2, 6 and 10 then give z = 5.
            const double area = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
            if (std::abs(area) < 1e-12)
                continue; // seen edge-on from above
            const double u = ((b.x - p.x) * (c.y - p.y) - (b.y - p.y) * (c.x - p.x)) / area;
            const double v = ((c.x - p.x) * (a.y - p.y) - (c.y - p.y) * (a.x - p.x)) / area;
            const double w = 1.0 - u - v;
            if (u < 0.0 || v < 0.0 || w < 0.0)
                continue;
            const double z = u * t[0].z + v * t[1].z + w * t[2].z;
            if (!top || z > *top)
                top = z;
        }
        return top;
    }

private:
    static constexpr float kBoxMargin = 1e-3f;
    std::vector<ThreadSolidTriangle> triangles;
    SplitBvh bvh;
};

// The points of a feature's faces in the work frame: each vertex of the mesh's triangles whose
// face id is one of the feature's, or every vertex when the mesh carries no face ids.
std::vector<glm::dvec3> threadFeaturePoints(const SolidHoleFeature &feature,
                                            const PocketMesh &mesh, const glm::mat4 &frame)
{
    std::vector<glm::dvec3> points;
    const MeshData *g = mesh.data.get();
    if (!g)
        return points;
    const glm::dmat4 toWork(frame * mesh.worldMatrix);
    const auto &positions = g->positions;
    const auto &faceIds = g->faceIds;
    std::vector<std::int32_t> wanted = feature.faceIds;
    std::sort(wanted.begin(), wanted.end());
    // The filter needs one id per position; if the counts differ, or the feature names no faces,
    // all vertices are taken.
    const bool filtered = !wanted.empty() && faceIds.size() == positions.size();
    auto take = [&](std::size_t v) {
        if (v >= positions.size())
            return;
        if (filtered && !std::binary_search(wanted.begin(), wanted.end(), std::int32_t(faceIds[v])))
            return;
        points.emplace_back(toWork * glm::dvec4(glm::dvec3(positions[v]), 1.0));
    };
    const auto &indices = g->indices;
    if (indices.empty()) {
        for (std::size_t v = 0; v < positions.size(); ++v)
            take(v);
    } else {
        // A vertex enters once for each triangle corner that uses it. The repeats leave the box
        // unchanged but count towards kMaxPairPoints.
        for (std::uint32_t v : indices)
            take(v);
    }
    return points;
}

// Starts inside out, so the first point sets both corners. With no points the extent stays
// negative and centre() is no real place; thread3DSites tests for an empty list before it uses a
// box.
struct ThreadPointBox
{
    glm::dvec3 min{std::numeric_limits<double>::max()};
    glm::dvec3 max{std::numeric_limits<double>::lowest()};
    glm::dvec3 extent() const { return max - min; }
    glm::dvec3 centre() const { return (min + max) * 0.5; }
};

ThreadPointBox threadBoxOf(const std::vector<glm::dvec3> &points)
{
    ThreadPointBox box;
    for (const glm::dvec3 &p : points) {
        box.min = glm::min(box.min, p);
        box.max = glm::max(box.max, p);
    }
    return box;
}

// The middle of the mesh's own box, in the work frame.
glm::dvec3 threadMeshCentre(const PocketMesh &mesh, const glm::mat4 &frame)
{
    // The box is taken in the model's own coordinates and only its middle is transformed. For a
    // turned model this can differ from the middle of a box taken in the work frame. A mesh
    // without positions answers with the origin.
    ThreadPointBox box;
    if (!mesh.data || mesh.data->positions.empty())
        return glm::dvec3(0.0);
    for (const glm::vec3 &v : mesh.data->positions) {
        box.min = glm::min(box.min, glm::dvec3(v));
        box.max = glm::max(box.max, glm::dvec3(v));
    }
    return glm::dvec3(glm::dmat4(frame * mesh.worldMatrix) * glm::dvec4(box.centre(), 1.0));
}

// Start and end depth of a feature's thread: its faces' top and bottom, the end raised by a
// negative allowance.
std::pair<double, double> threadDepthsOf(const ThreadPointBox &box, double allowance)
{
    // Depth is minus z: a wall from z -2 down to -12 starts at 2 and ends at 12. An allowance of
    // -1 ends it at 11; a positive one is cut to zero by the min and changes nothing.
    return {-box.max.z, -box.min.z + std::min(allowance, 0.0)};
}

std::vector<glm::dvec2> threadXyOf(const std::vector<glm::dvec3> &points)
{
    std::vector<glm::dvec2> xy;
    xy.reserve(points.size());
    for (const glm::dvec3 &p : points)
        xy.emplace_back(p.x, p.y);
    return xy;
}

// The radius the feature's face records give (a cone's second radius when it has one).
std::optional<double> threadRecordRadius(const std::vector<std::int32_t> &faceIds,
                                         const std::vector<SolidFaceRecord> &records)
{
    // Ids are tried in the feature's order and the first usable radius wins. Only the first record
    // of an id is looked at; if its radius is 0.01 or less or not finite, the next id gets its
    // turn.
    for (std::int32_t id : faceIds) {
        for (const SolidFaceRecord &r : records) {
            if (r.faceId != id)
                continue;
            const double value =
                r.secondRadiusValid && r.secondRadius > 0.01 ? r.secondRadius : r.radius;
            if (std::isfinite(value) && value > 0.01)
                return value;
            break;
        }
    }
    return std::nullopt;
}

// Centre and diameter from the recognised axis where it stands upright in the work frame: the
// axis meets the mid-height of the faces at the centre.
bool threadCentreFromAxis(const SolidHoleFeature &feature, const glm::dmat4 &toWork, double zMid,
                          glm::dvec2 &centre, double &diameter)
{
    // The outputs are written only at the very end, so a false answer leaves the caller's centre
    // and diameter as they were. thread3DSites relies on this: it passes in the measured values
    // and ignores the result.
    if (!feature.axisValid || !std::isfinite(feature.radius) ||
        feature.radius <= 0.01)
        return false;
    const double length = glm::length(feature.axisDirection);
    if (!std::isfinite(length) || length < 1e-12)
        return false;
    const glm::dvec3 a = feature.axisDirection / length;
    const glm::dmat3 rotation(toWork);
    glm::dvec3 up = rotation * a;
    const double upLength = glm::length(up);
    if (!std::isfinite(upLength) || upLength <= 1e-8)
        return false;
    up /= upLength;
    if (std::abs(up.z) < 0.9998477) // within 1 degree of vertical
        return false;
    // The cross product needs a second vector well away from the axis: z serves unless the axis
    // itself is near z, then x does. Otherwise e1 could shrink to nothing and its normalisation
    // fail.
    const glm::dvec3 helper = std::abs(a.z) < 0.9 ? glm::dvec3(0, 0, 1) : glm::dvec3(1, 0, 0);
    const glm::dvec3 e1 = glm::normalize(glm::cross(a, helper));
    const glm::dvec3 e2 = glm::normalize(glm::cross(a, e1));
    // e1 and e2 span the cross-section, so their transformed lengths show how the model's scale
    // stretches the circle. A radius of 5 scaled by 1 and by 1.1 gives 5 and 5.5; the gap of 0.5
    // exceeds the 0.01 allowed, and the axis is refused because the section is no longer round.
    const double r1 = glm::length(rotation * e1) * feature.radius;
    const double r2 = glm::length(rotation * e2) * feature.radius;
    if (!std::isfinite(r1) || !std::isfinite(r2) || r1 <= 0.01 || r2 <= 0.01 ||
        std::abs(r1 - r2) > std::max(0.01, 0.001 * std::max(r1, r2)))
        return false;
    const glm::dvec3 q(toWork * glm::dvec4(feature.axisPoint, 1.0));
    // Slides along the axis to the height zMid. The upright test above keeps up.z away from zero.
    const glm::dvec3 onAxis = q + up * ((zMid - q.z) / up.z);
    if (!std::isfinite(onAxis.x) || !std::isfinite(onAxis.y))
        return false;
    centre = glm::dvec2(onAxis);
    diameter = r1 + r2;
    return true;
}

// What a run makes of a feature.
enum class ThreadHoleClass
{
    Internal,
    Unusable,
    External
};

} // namespace

std::vector<SolidFaceRecord> solidFaceRecords(const std::vector<FaceRecord> &faces)
{
    std::vector<SolidFaceRecord> records;
    records.reserve(faces.size());
    for (const FaceRecord &r : faces) {
        // A face left out here has no record to be found later, so classifyByFaceRecords gives up
        // on a feature that contains it.
        if (r.faceId <= 0 || r.surfaceKind == SurfaceKind::Unset)
            continue;
        SolidFaceRecord s;
        s.faceId = r.faceId;
        // Kept as the enum's plain number. classifyByFaceRecords compares it with 1 and 3, so
        // renumbering SurfaceKind would change which faces pass as walls.
        s.surfaceType = static_cast<std::int32_t>(r.surfaceKind);
        // A blend face is never a hole or boss wall.
        s.reserved = r.blendMark;
        s.axis = glm::dvec3(r.axis);
        s.radius = r.radius;
        s.halfAngle = r.semiAngle;
        // Copied whatever the kind, but it counts only with secondRadiusValid set, so readers must
        // test that flag first.
        s.secondRadius = r.majorRadius;
        s.secondRadiusValid = r.surfaceKind == SurfaceKind::Torus;
        const bool wall =
            r.surfaceKind == SurfaceKind::Cylinder || r.surfaceKind == SurfaceKind::Cone;
        s.internal = wall && r.facesInward;
        records.push_back(s);
    }
    return records;
}

// All or nothing: every face needs a record that passes the shape, radius and tilt tests, and all
// must face the same way. A single miss returns false with internal untouched, and thread3DSites
// falls back on the look from above.
bool classifyByFaceRecords(const std::vector<std::int32_t> &faceIds,
                           const std::vector<SolidFaceRecord> &records,
                           const glm::dmat3 &axisToWork, bool &internal)
{
    if (faceIds.empty())
        return false;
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
        // As negated ranges, the length and tilt tests also refuse a NaN, which fails each
        // comparison.
        if (!shape || record->reserved != 0 || !std::isfinite(record->radius) ||
            record->radius <= 0.01 || !(length >= 1e-6 && length <= 1e6) ||
            !(std::abs(axis.z) / length >= maxTilt))
            return false;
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
    return std::size_t(std::unique(values.begin(), values.end()) - values.begin());
}

// Up to this many points the farthest pair is searched over every pair; beyond, among the
// points extreme along the cross-section's axes.
constexpr std::size_t kMaxPairPoints = 1000;

// With a scale of 1000 this keeps three decimals: 12.34567 becomes 12.346.
double wallRound(double v, double scale)
{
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
    // The points must not be empty. A lone point has no pair and leaves the negative start value,
    // which measureThreadWall raises to zero.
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
    // half plus and minus spread are the two eigenvalues of the scatter matrix, the squared spread
    // along and across its main direction. Sums of 100 and 36 with sxz 0 give half 68 and spread
    // 32, so 100 and 36 again; the root of their ratio is 1.67 and the section is not round.
    const double half = (sxx + szz) * 0.5;
    const double spread = std::sqrt((sxx - szz) * (sxx - szz) * 0.25 + sxz * sxz);
    const double largest = half + spread;
    // Points on one line bring this down to zero, so the test for that has to come before the
    // division.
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
    // The midpoint is taken afresh from the double points, whose order the section shares; middle
    // comes from the flattened single-precision section and has no height along the axis.
    midpoint = (points[std::size_t(first)] + points[std::size_t(second)]) * 0.5;
}

} // namespace

// An axis along y shows as exactly two y values, one per rim, against at least six z values. Walls
// with more rings along y, or with fewer z values, are taken as upright.
bool wallAxisAlongY(const std::vector<glm::dvec3> &points)
{
    const std::size_t ys = distinctCount(points, 1);
    return ys == 2 && distinctCount(points, 2) >= 3 * ys;
}

// Three ways to a centre are tried in turn: the farthest pair for half a circle, a circle fit,
// then the middle of the solid or of the wall's box. The diameter is the pair's distance unless
// the fit supplies one. Centre and diameter are written only when all their numbers are finite.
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
    // Rounded to three decimals so that the comparisons with 1e-6 below are not upset by noise in
    // the points, such as an extent of 20.0000004.
    const double eX = wallRound(hi.x - lo.x, 1000.0);
    const double eY = wallRound(hi.y - lo.y, 1000.0);
    const double d = wallRound(std::max(pair, 0.0), 1000.0);
    const double zMid = (lo.z + hi.z) * 0.5;

    glm::dvec3 k = meshCentre;
    double across = d;
    glm::dvec3 fitted;
    double radius = 0.0;
    // Half a circle of radius 10 with its chord along x has extents 20 and 10 and a farthest pair
    // 20 apart, whose midpoint is the centre.
    if (std::abs(eX - 2.0 * eY) < 1e-6 || std::abs(2.0 * eX - eY) < 1e-6) {
        // One extent twice the other: half a circle, whose farthest pair is its diameter.
        k = glm::dvec3(pairMiddle.x, pairMiddle.y, zMid);
    } else if (PointCloud3f::fitCircleAboutAxis(
                   points, alongY ? glm::dvec3(0.0, 1.0, 0.0) : glm::dvec3(0.0, 0.0, 1.0), fitted,
                   radius)) {
        // The fit gives the two coordinates across the axis; the one along it comes from the
        // solid's middle.
        k = alongY ? glm::dvec3(fitted.x, meshCentre.y, fitted.z)
                   : glm::dvec3(fitted.x, fitted.y, meshCentre.z);
        across = radius * 2.0;
    } else if (!(std::abs(eX - eY) > 1e-6 && d >= eX - 1e-6 && d >= eY - 1e-6)) {
        // No circle: the solid's middle, unless the wall's own box lies clearly elsewhere.
        const glm::dvec3 boxCentre((lo.x + hi.x) * 0.5, (lo.y + hi.y) * 0.5, zMid);
        const double diagonal = glm::distance(lo, hi);
        // For a wall box with a diagonal of 40 the solid's middle has to lie more than 2 away
        // before the box takes over; a box of 0.001 or less never does.
        if (glm::distance(meshCentre, boxCentre) > 0.05 * diagonal && diagonal > 0.001)
            k = boxCentre;
    }
    if (!std::isfinite(k.x) || !std::isfinite(k.y) || !std::isfinite(k.z) ||
        !std::isfinite(across))
        return false;
    centre = k;
    diameter = across;
    return true;
}


std::vector<SolidHoleFeature> threadFeaturesOf(const Drill3DModels &models, JobContext *job)
{
    const PocketScene &scene = models.scene;
    // A model listed twice is looked at once, in the place of its first mention, so its features
    // are not found twice.
    std::vector<std::size_t> distinct;
    for (std::size_t i : models.objects)
        if (scene.at(i) && std::find(distinct.begin(), distinct.end(), i) == distinct.end())
            distinct.push_back(i);
    std::vector<SolidHoleFeature> features;
    for (std::size_t i : distinct) {
        checkStop(job);
        const PocketMesh &mesh = scene.meshes[i];
        if (mesh.kind != kFaceMeshKind)
            continue;
        static const std::vector<std::vector<std::int32_t>> none;
        const auto &adjacency = mesh.data ? mesh.data->faceAdjacency : none;
        const std::vector<FaceRecord> ucs = workFaceRecords(scene, mesh);
        if (ucs.empty()) {
            // No records: each connected set of the selected faces, the picked one among them.
            std::set<std::int32_t> selected;
            for (int id : mesh.selectedFaces)
                if (id > 0)
                    selected.insert(id);
            if (mesh.pickedFace > 0)
                selected.insert(mesh.pickedFace);
            const std::vector<std::int32_t> ids(selected.begin(), selected.end());
            for (std::vector<std::int32_t> &piece : connectedFacePieces(ids, ids, adjacency)) {
                SolidHoleFeature feature;
                feature.model = i;
                feature.faceIds = std::move(piece);
                features.push_back(std::move(feature));
            }
            continue;
        }
        const std::vector<FaceRecord> &own = mesh.data->faceRecords;
        const std::vector<features::ThreadWallGroup> walls =
            features::threadWallGroups(ucs, own, adjacency);
        // The axis is checked in the user frame, where the wall is measured, but kept in the
        // model's own coordinates, where the generation reads it.
        const glm::mat4 modelToUcs =
            features::makeUcsTransform(mesh.worldMatrix, scene.hasNode ? &scene.nodeWorld : nullptr)
                .modelToUcs;
        for (features::ThreadSelectionPiece &piece : features::threadSelectionPieces(
                 walls, features::selectedFaceIds(mesh.selectedFaces, mesh.pickedFace),
                 adjacency)) {
            SolidHoleFeature feature;
            feature.model = i;
            feature.faceIds = std::move(piece.faces);
            bool outwardAxis = false;
            if (piece.wall >= 0) {
                const features::ThreadWallGroup &whole = walls[static_cast<std::size_t>(piece.wall)];
                const float length =
                    glm::length(glm::vec3(modelToUcs * glm::vec4(whole.axis, 0.0f)));
                // Only bosses get a recognised axis. A hole is given none here, so its centre
                // comes from measuring the points.
                outwardAxis = !whole.fromHole && whole.hasAxis && length > 1e-6f &&
                              std::isfinite(length);
            }
            features::ThreadWallGroup wall;
            if (outwardAxis && features::findThreadWallGroup(walls, feature.faceIds.front(), wall) &&
                wall.hasAxis) {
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

std::int32_t thread3DSites(const Drill3DModels &models, const Thread3DPathRequest &request,
                           Thread3DInput &input, JobContext *job)
{
    // Cleared first, so an early return leaves no sites of an earlier call. For the same reason
    // request must not be a reference into input, or it would be wiped before it is read.
    input = Thread3DInput{};
    input.request = request;
    const PathGenParams &params = request.params;
    bool go = false;
    const std::int32_t early = checkThreadStart(request, !models.objects.empty(), false, go);
    if (!go)
        return early;
    if (!std::isfinite(request.dOffset))
        return kThreadInvalidRequest;
    const double r = params.toolRadius;
    const PocketScene &scene = models.scene;
    const glm::mat4 frame = scene.toWork;

    // What lies above a feature tells a hole, open from above, from a boss, covered.
    std::vector<ThreadSolidTriangle> solids;
    // All models go into one index, since a feature may be covered by a different model than its
    // own. A model listed twice adds its triangles twice, which does not change the highest one.
    for (std::size_t i : models.objects)
        if (const PocketMesh *mesh = scene.at(i); mesh && mesh->kind == kFaceMeshKind)
            appendThreadSolidTriangles(solids, *mesh, frame);
    const ThreadSolidIndex above(std::move(solids));
    if (above.empty())
        return kThreadNoSolids;

    const std::vector<SolidHoleFeature> features = threadFeaturesOf(models, job);
    // Read once per model: a model holding several features has one set of records.
    std::unordered_map<std::size_t, std::vector<SolidFaceRecord>> recordsOf;
    // Pointers into recordsOf stay valid as the map grows, because an unordered_map does not move
    // its elements on a rehash.
    std::vector<const std::vector<SolidFaceRecord> *> records(features.size(), nullptr);
    std::vector<std::vector<glm::dvec3>> points(features.size());
    std::vector<ThreadPointBox> boxes(features.size());
    std::vector<ThreadHoleClass> classes(features.size(), ThreadHoleClass::Unusable);
    for (std::size_t i = 0; i < features.size(); ++i) {
        checkStop(job);
        const SolidHoleFeature &feature = features[i];
        const PocketMesh &mesh = scene.meshes[feature.model];
        auto known = recordsOf.find(feature.model);
        if (known == recordsOf.end())
            known = recordsOf.emplace(feature.model, modelRecords(mesh)).first;
        records[i] = &known->second;
        points[i] = threadFeaturePoints(feature, mesh, frame);
        boxes[i] = threadBoxOf(points[i]);
        bool internal = false;
        const glm::dmat3 axisToWork(glm::dmat4(frame * mesh.worldMatrix));
        if (classifyByFaceRecords(feature.faceIds, *records[i], axisToWork, internal)) {
            classes[i] = internal ? ThreadHoleClass::Internal : ThreadHoleClass::External;
            continue;
        }
        if (points[i].empty())
            continue;
        const ThreadPointBox &box = boxes[i];
        if (box.extent().z < 1e-6)
            continue;
        // Compares the wall's mid-height with the highest surface over its middle. A blind hole
        // from 0 to -10 has its floor at -10, below the middle at -5, and is internal; a boss of
        // that height has its cap at 0 and is external. A through hole with nothing over it finds
        // no surface and is internal as well.
        const std::optional<double> top = above.topAt(glm::dvec2(box.centre()));
        classes[i] =
            !top || box.centre().z > *top ? ThreadHoleClass::Internal : ThreadHoleClass::External;
    }

    // Holds the code of the last feature refused; later ones overwrite earlier ones.
    std::int32_t result = kThreadDone;
    std::vector<ThreadSite> sites;
    for (std::size_t i = 0; i < features.size(); ++i) {
        if (points[i].empty())
            continue;
        const ThreadPointBox &box = boxes[i];
        const glm::dvec3 extent = box.extent();
        if (extent.x <= 1e-6 || extent.y <= 1e-6 || extent.z <= 1e-6) {
            result = kThreadFacesNotCylindrical;
            continue;
        }
        std::optional<double> radius;
        if (classes[i] != ThreadHoleClass::Unusable)
            radius = threadRecordRadius(features[i].faceIds, *records[i]);
        // Without a recorded radius half the larger extent serves: 20 by 19.8 gives 10. The larger
        // one is nearer the truth for a wall that covers only part of the circle.
        const double t = radius ? *radius : threadRound100(std::max(extent.x, extent.y) * 0.5);
        // Bosses are not tested, as the tool runs outside them. A hole exactly as wide as the tool
        // passes.
        if (classes[i] == ThreadHoleClass::Internal && r > t) {
            result = kThreadHoleUnderTool;
            continue;
        }
        ThreadSite site;
        site.index = i;
        // The box's middle serves for the visiting order; the centre the passes use is measured
        // below.
        site.centre = glm::dvec2(box.centre());
        sites.push_back(site);
    }
    // Kept for the run to answer with; once there are sites to visit, this code no longer goes
    // into the return value.
    input.foundCode = result;
    const std::vector<ThreadSite> order = threadVisitOrder(threadStartOf(params), sites);
    if (order.empty())
        return result;

    // Every hole has depths of its own: the whole run is weighed before anything is built.
    double plannedPoints = 0.0;
    for (const ThreadSite &site : order) {
        ThreadHelix helix = threadHelixOf(request);
        std::tie(helix.startDepth, helix.endDepth) =
            threadDepthsOf(boxes[site.index], request.dOffset);
        // The same margin as in generateThread3D, which builds no passes for reversed depths, so
        // such a site adds nothing.
        if (helix.startDepth < helix.endDepth - 1e-6)
            plannedPoints += threadPointEstimate(helix, 1);
    }
    if (plannedPoints > kMaxThreadPoints)
        return kThreadInvalidRequest;

    for (const ThreadSite &site : order) {
        checkStop(job);
        const std::size_t i = site.index;
        const SolidHoleFeature &feature = features[i];
        const std::vector<glm::dvec3> &wall = points[i];
        const ThreadPointBox &box = boxes[i];
        const double zMid = (box.min.z + box.max.z) * 0.5;

        // Pushed below even when nothing could be measured, with measured left false, so the site
        // keeps its place in the order.
        Thread3DSite measuredSite;
        glm::dvec3 measured;
        double diameter = 0.0;
        const PocketMesh &mesh = scene.meshes[feature.model];
        if (measureThreadWall(wall, threadMeshCentre(mesh, frame), measured, diameter)) {
            glm::dvec2 centre(measured);
            // An axis the recognition found outranks what the points say.
            threadCentreFromAxis(feature, glm::dmat4(frame * mesh.worldMatrix), zMid,
                                 centre, diameter);
            measuredSite.measured = true;
            measuredSite.centre = centre;
            measuredSite.diameter = diameter;
            measuredSite.outline = threadXyOf(wall);
            std::tie(measuredSite.startDepth, measuredSite.endDepth) =
                threadDepthsOf(box, request.dOffset);
            measuredSite.classified = classes[i] != ThreadHoleClass::Unusable;
            measuredSite.internal = classes[i] == ThreadHoleClass::Internal;
        }
        input.sites.push_back(std::move(measuredSite));
    }
    return 0;
}

} // namespace cam
