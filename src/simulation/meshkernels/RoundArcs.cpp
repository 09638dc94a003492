/*
 * Finds rounded stretches in the horizontal slices of models and reports one radius, either the
 * smallest convex or the largest concave. Near-vertical triangles decide the slicing heights, the
 * slicer turns those heights into contours, and each closed contour is searched for runs of points
 * whose local radius stays in range. A circle fitted to each run gives its radius, and comparing
 * its turn with the contour's direction tells convex from concave. Arc positions are point indices
 * that may run past the end of the contour and are wrapped when read.
 */
#include "meshkernels/RoundArcs.h"

#include <geometry/mesh/ContourMeasures.h>
#include <geometry/mesh/MeshGather.h>

#include <glm/geometric.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec4.hpp>

#include <algorithm>
#include <cmath>
#include <utility>

namespace simulation {

namespace {

// Bounds on the local radius at a single point, both inclusive. The caller's minRadius is applied
// later, to the fitted radius of the whole run.
constexpr float kSmallestArcRadius = 0.05f;
constexpr float kLargestArcRadius = 100.0f;
constexpr std::int32_t kShortestRun = 20;
// Share of a run left out of the fit at each end, where the points border on the neighbouring
// shape.
constexpr double kTrimShare = 0.15;
constexpr std::int32_t kFewestFitted = 3;
// Largest vertical part of a unit normal for a face still to count as a wall.
constexpr float kVerticalNormal = 0.001f;
constexpr float kSameHeight = 0.1f;
// Imported files bound nothing: a wall taller than any machine gets no more heights.
constexpr double kTallestWall = 1e5;

// Wraps any index onto the contour, so a run may cross the last point. The contour must not be
// empty, because the modulo divides by its size; both callers check that first.
glm::vec2 pointAt(const Clip::PathD &contour, std::int64_t i)
{
    const auto n = static_cast<std::int64_t>(contour.size());
    const Clip::PointD &p = contour[static_cast<std::size_t>(geometry::positiveModulo(i, n))];
    return glm::vec2(static_cast<float>(p.x), static_cast<float>(p.y));
}

template <typename Visit> void forEachWorldTriangle(const SliceMesh &mesh, Visit visit)
{
    if (mesh.mesh == nullptr || mesh.mesh->isLines())
        return;
    const std::vector<glm::vec3> &positions = mesh.mesh->positions;
    const std::vector<std::uint32_t> &indices = mesh.mesh->indices;
    const auto world = [&mesh](const glm::vec3 &p) {
        return glm::vec3(mesh.world * glm::vec4(p, 1.0f));
    };
    // The bound ignores an incomplete triangle at the end of the index list, and triangles with an
    // index beyond the positions are skipped instead of read.
    for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
        const std::uint32_t a = indices[i], b = indices[i + 1], c = indices[i + 2];
        if (a >= positions.size() || b >= positions.size() || c >= positions.size())
            continue;
        visit(world(positions[a]), world(positions[b]), world(positions[c]));
    }
}

// A closed slice contour as a path, without the repeat of its first point.
Clip::PathD contourPath(const SlicePolygon &polygon)
{
    // Keeping the repeated point would make the wrap-around in later steps meet the same corner
    // twice in a row.
    Clip::PathD path;
    const std::size_t count =
        polygon.isClosed() ? polygon.points.size() - 1 : polygon.points.size();
    path.reserve(count);
    for (std::size_t i = 0; i < count; ++i)
        path.push_back({polygon.points[i].x, polygon.points[i].y});
    return path;
}

} // namespace

// Fits the half-open range from start to end, where end may exceed the contour size. A run of 30
// points trims 4 at each end, since 30 * 0.15 = 4.5 is cut to 4, and fits the middle 22.
RoundArc fitArcOfRun(const Clip::PathD &contour, std::int32_t start, std::int32_t end)
{
    RoundArc arc;
    arc.start = start;
    arc.end = end;
    if (contour.empty())
        return arc;
    const std::int32_t length = end - start;
    auto trim = static_cast<std::int32_t>(length * kTrimShare);
    if (length - 2 * trim < kFewestFitted)
        trim = 0;
    std::vector<glm::vec2> points;
    for (std::int64_t i = std::int64_t{start} + trim; i < std::int64_t{end} - trim; ++i)
        points.push_back(pointAt(contour, i));
    const geometry::CircleFit fit = geometry::fitCircle(points);
    arc.radius = fit.radius;
    arc.centerX = fit.centerX;
    arc.centerY = fit.centerY;
    return arc;
}

// Returns an empty list for contours of two points or fewer, or with fewer points than minimumRun.
// An arc's end is the index of the first point after the run.
std::vector<RoundArc> findRoundArcs(const Clip::PathD &contour, float minimumRadius,
                                    float maximumRadius, std::int32_t minimumRun)
{
    std::vector<RoundArc> arcs;
    const auto n = static_cast<std::int64_t>(contour.size());
    if (n <= 2 || n < minimumRun)
        return arcs;
    std::vector<glm::dvec2> points;
    points.reserve(contour.size());
    for (const Clip::PointD &p : contour)
        points.emplace_back(p.x, p.y);
    std::vector<float> radius(contour.size());
    for (std::int64_t j = 0; j < n; ++j)
        radius[static_cast<std::size_t>(j)] = geometry::localRadius(points, n, j);

    bool open = false;
    std::int64_t runStart = 0;
    // Two laps let a run that crosses the last point be seen whole: with 100 points, a run over 90
    // to 99 and 0 to 9 is found as 90 to 110. A run inside the contour is found twice, such as 40
    // to 70 and 140 to 170, with the same fitted radius, which does not alter a minimum or maximum
    // taken over the list.
    for (std::int64_t k = 0; k < 2 * n; ++k) {
        const float r = radius[static_cast<std::size_t>(k % n)];
        if (r >= minimumRadius && r <= maximumRadius) {
            if (!open) {
                open = true;
                runStart = k;
            }
            continue;
        }
        // A run is recorded only here, when a point out of range ends it.
        if (!open)
            continue;
        open = false;
        const std::int64_t length = k - runStart;
        if (length >= minimumRun && length <= n) {
            const RoundArc arc = fitArcOfRun(contour, static_cast<std::int32_t>(runStart),
                                             static_cast<std::int32_t>(k));
            // Keeps only fits that give a positive radius, so callers can use a negative value to
            // mean that nothing was found.
            if (arc.radius > 0.0f)
                arcs.push_back(arc);
        }
    }
    return arcs;
}

// Uses the sign of the cross product of start to middle and middle to end. Points (1,0), (0,1) and
// (-1,0) give u = (-1,1), v = (-1,-1) and a product of 2, a left turn. Three points in a line give
// 0 and return false.
bool arcTurnsLeft(const Clip::PathD &contour, const RoundArc &arc)
{
    if (contour.empty())
        return false;
    const glm::vec2 s = pointAt(contour, arc.start);
    const glm::vec2 e = pointAt(contour, arc.end);
    // The middle is taken before wrapping, so a run from 90 to 110 on 100 points uses index 100,
    // which is point 0. Wrapping the ends first would pick a point on the far side.
    const glm::vec2 m = pointAt(contour, (std::int64_t{arc.start} + arc.end) / 2);
    const glm::vec2 u = m - s;
    const glm::vec2 v = e - m;
    return u.x * v.y - u.y * v.x > 0.0f;
}

std::vector<float> verticalFaceHeights(const std::vector<SliceMesh> &meshes)
{
    // Walls are gathered as (lowest z, highest z) and expanded after sorting: a tolerant
    // comparator in an ordered set is no strict weak order and keeps whichever height came
    // first. Walls sharing a foot expand once, so a finely cut wall costs no more than one.
    std::vector<std::pair<float, float>> walls;
    for (const SliceMesh &mesh : meshes) {
        forEachWorldTriangle(
            mesh, [&walls](const glm::vec3 &a, const glm::vec3 &b, const glm::vec3 &c) {
                const glm::vec3 cross = glm::cross(b - a, c - a);
                const float length = glm::length(cross);
                // The first test rejects triangles without area, whose normal is undefined, and
                // the negated form rejects NaN too.
                if (!(length > 0.0f) || !(std::abs(cross.z / length) < kVerticalNormal))
                    return;
                const float low = std::min({a.z, b.z, c.z});
                const float high = std::max({a.z, b.z, c.z});
                if (std::isfinite(low) && std::isfinite(high))
                    walls.emplace_back(low, high);
            });
    }
    std::sort(walls.begin(), walls.end());
    std::vector<float> candidates;
    for (std::size_t i = 0; i < walls.size(); ++i) {
        // The last entry of a foot holds its highest top.
        if (i + 1 < walls.size() && walls[i + 1].first == walls[i].first)
            continue;
        const float low = walls[i].first;
        const double span = static_cast<double>(walls[i].second) - low;
        // A wall from 2.0 to 5.5 spans 3.5, giving 3 steps and the heights 2, 3, 4 and 5. The top
        // itself is included only when the span is a whole number.
        const auto steps = static_cast<std::int64_t>(std::floor(std::min(span, kTallestWall)));
        for (std::int64_t k = 0; k <= steps; ++k)
            candidates.push_back(low + static_cast<float>(k));
    }
    std::sort(candidates.begin(), candidates.end());
    // Each height is compared with the last one kept, not with its direct neighbour, so a chain of
    // close values cannot collapse into one. Of 2.0, 2.05 and 2.12, the first and last remain.
    std::vector<float> heights;
    for (const float z : candidates)
        if (heights.empty() || z - heights.back() > kSameHeight)
            heights.push_back(z);
    return heights;
}

// Mode 0 looks for the smallest convex radius, any other mode for the largest concave one. The
// result covers all models together and is -1 when no arc qualifies.
float roundArcRadiusOnSlices(const std::vector<RoundArcModel> &models, float minRadius,
                             std::int32_t mode)
{
    float result = -1.0f;
    for (const RoundArcModel &model : models) {
        // Heights come from the walls of the model's parts, while the cut is made through its
        // separate sliced mesh. A model without walls or without that mesh is skipped.
        const std::vector<float> heights = verticalFaceHeights(model.parts);
        if (heights.empty() || model.sliced.mesh == nullptr)
            continue;
        MeshSlicer slicer;
        slicer.setTargetMesh(model.sliced);
        slicer.sliceAtPlanes(heights, glm::vec3(0.0f, 0.0f, 1.0f));
        for (const std::vector<SlicePolygon> &plane : slicer.planePolygons()) {
            for (const SlicePolygon &polygon : plane) {
                // An open chain has no inside to turn against.
                if (!polygon.isClosed())
                    continue;
                const Clip::PathD contour = contourPath(polygon);
                if (contour.size() < 3)
                    continue;
                const bool counterClockwise = !polygon.clockwise;
                for (const RoundArc &arc :
                     findRoundArcs(contour, kSmallestArcRadius, kLargestArcRadius, kShortestRun)) {
                    // An arc is convex when it turns the same way as its contour runs: left on a
                    // counter-clockwise contour or right on a clockwise one.
                    const bool convex = arcTurnsLeft(contour, arc) == counterClockwise;
                    // A negative result means nothing has been accepted yet, so the first suitable
                    // arc is taken. With minRadius 1, convex radii 0.5, 4 and 2 in mode 0 reject
                    // 0.5, accept 4 and end at 2.
                    const bool qualifies = mode == 0
                                               ? convex && (result < 0.0f || result > arc.radius)
                                               : !convex && (result < 0.0f || result < arc.radius);
                    if (qualifies && arc.radius > minRadius)
                        result = arc.radius;
                }
            }
        }
    }
    return result;
}

} // namespace simulation
