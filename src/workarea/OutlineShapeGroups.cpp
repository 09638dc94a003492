/*
 * Sorts the controller's candidate outlines into groups of the same shape and size, once for
 * circles and once for rectangles. Both searches start from framedOutlines, which pairs each
 * outline with a matrix into the current axis node's frame, so sizes are compared in that frame
 * whatever scale a mesh has of its own. Circles are judged on resampled segments and joined by a
 * radius tolerance, while rectangles are measured by ControllerGeometry and joined by a rounded
 * key. An outline that fails the test is left out, and the groups hold the same mesh pointers the
 * controller gave.
 */
#include "internal/OutlineShapeGroups.h"

#include "internal/ControllerGeometry.h"
#include "DesignAreaController.h"

#include <render/primitives/Geometry.h>
#include <render/primitives/Mesh.h>
#include <render/scene/AxisNodeMesh.h>
#include <render/scene/Scene.h>

#include <glm/geometric.hpp>
#include <glm/mat4x4.hpp>

#include <array>
#include <cmath>
#include <map>

// Named so the file can share a unity batch with others' unit-local helpers.
namespace outlinegroups {
namespace {

constexpr double kResampleStep = 0.01;
constexpr double kOnCircle = 0.001;
// The share is a strict limit: of 200 sampled points, 191 must lie within kOnCircle of the mean
// radius, 190 are too few.
constexpr double kCircleShare = 0.95;
constexpr double kSameRadius = 0.001;
constexpr double kRectangleTolerance = 0.005;
// Sides and area as whole numbers of 0.01 mm and 0.0001 mm².
constexpr double kSideScale = 100.0;
constexpr double kAreaScale = 10000.0;

// Shorter side, longer side, area, scaled and rounded.
using RectangleKey = std::array<long long, 3>;

struct FramedOutline
{
    Mesh *mesh = nullptr;
    glm::mat4 toFrame{1.0f};
};

// The controller's outlines with the map from each one's geometry into the node's frame.
std::vector<FramedOutline> framedOutlines()
{
    DesignAreaController *controller = DesignAreaController::instance();
    Scene *scene = controller->scene();
    if (!scene)
        return {};
    const std::vector<Mesh *> outlines = controller->choice().candidateOutlines();
    if (outlines.empty())
        return {};
    const AxisNodeMesh *node = scene->currentAxisNode();
    // Without a current axis node the identity leaves the outlines in world coordinates.
    const glm::mat4 toNode = node ? glm::inverse(node->worldMatrix) : glm::mat4(1.0f);
    std::vector<FramedOutline> framed;
    for (Mesh *mesh : outlines) {
        mesh->updateBoundingBox();
        framed.push_back({mesh, toNode * mesh->worldMatrix});
    }
    return framed;
}

glm::vec3 mapped(const glm::mat4 &t, const glm::vec3 &p)
{
    return glm::vec3(t * glm::vec4(p, 1.0f));
}

// Every segment cut into pieces of at most the step, both ends of each piece emitted, so that
// long segments weigh as much as their length.
std::vector<glm::vec3> resampledSegments(const std::vector<glm::vec3> &points)
{
    std::vector<glm::vec3> out;
    // Points are read in pairs, each pair a segment of its own, so nothing is drawn between points
    // 1 and 2 and an odd last point is dropped.
    for (std::size_t i = 0; i + 1 < points.size(); i += 2) {
        const glm::vec3 a = points[i], b = points[i + 1];
        const float length = glm::length(b - a);
        // A segment below the step is kept whole; cut like the others it would give n = 0 and a
        // division by zero.
        if (static_cast<double>(length) < kResampleStep) {
            out.push_back(a);
            out.push_back(b);
            continue;
        }
        // The count is truncated and the length shared evenly: 0.025 gives n = 2 and two pieces of
        // 0.0125.
        const auto n = static_cast<long long>(static_cast<double>(length) / kResampleStep);
        const glm::vec3 d = (b - a) / static_cast<float>(n);
        for (long long j = 0; j < n; ++j) {
            out.push_back(a + static_cast<float>(j) * d);
            out.push_back(a + static_cast<float>(j + 1) * d);
        }
    }
    return out;
}

// The mean distance from the centre when the points lie on a circle, else a negative value.
double circleRadius(const std::vector<glm::vec3> &points)
{
    if (points.empty())
        return -1.0;
    glm::dvec3 sum(0.0);
    for (const glm::vec3 &p : points)
        sum += glm::dvec3(p);
    // The mean of the points stands in for the centre, which holds when they are spread evenly
    // round the circle, hence the resampling. Summing in double keeps the many small steps from
    // being lost in rounding.
    const glm::vec3 centre(sum / static_cast<double>(points.size()));
    std::vector<float> distances;
    distances.reserve(points.size());
    double mean = 0.0;
    for (const glm::vec3 &p : points) {
        distances.push_back(glm::length(centre - p));
        mean += distances.back();
    }
    mean /= static_cast<double>(distances.size());
    std::size_t on = 0;
    for (float r : distances)
        on += std::abs(static_cast<double>(r) - mean) < kOnCircle ? 1 : 0;
    // Samples along a chord lie inside the circle, so coarse polygons fail: at radius 10 with 36
    // sides the middle of a side is 10 · (1 - cos 5°), about 0.038, nearer the centre, far beyond
    // kOnCircle.
    return static_cast<double>(on) > kCircleShare * static_cast<double>(points.size()) ? mean
                                                                                       : -1.0;
}

} // namespace
} // namespace outlinegroups

std::vector<std::vector<Mesh *>> findCircleGroups()
{
    std::vector<std::vector<Mesh *>> groups;
    std::vector<double> radii;
    for (const outlinegroups::FramedOutline &outline : outlinegroups::framedOutlines()) {
        std::vector<glm::vec3> points;
        for (const glm::vec3 &p : outline.mesh->geometry->position.values)
            points.push_back(outlinegroups::mapped(outline.toFrame, p));
        const double radius = outlinegroups::circleRadius(outlinegroups::resampledSegments(points));
        if (radius < 0.0)
            continue;
        bool joined = false;
        for (std::size_t g = 0; g < groups.size(); ++g) {
            // A group is measured by the radius of its first outline, which is not averaged as
            // others join, so the order of the outlines can affect the grouping.
            if (!groups[g].empty() && std::abs(radii[g] - radius) < outlinegroups::kSameRadius) {
                groups[g].push_back(outline.mesh);
                joined = true;
            }
        }
        if (!joined) {
            groups.push_back({outline.mesh});
            radii.push_back(radius);
        }
    }
    return groups;
}

std::vector<std::vector<Mesh *>> findRectangleGroups()
{
    std::map<outlinegroups::RectangleKey, std::vector<Mesh *>> byKey;
    for (const outlinegroups::FramedOutline &outline : outlinegroups::framedOutlines()) {
        const std::vector<glm::vec3> &positions = outline.mesh->geometry->position.values;
        if (positions.empty())
            continue;
        std::vector<glm::dvec2> points;
        for (const glm::vec3 &p : positions) {
            const glm::vec3 q = outlinegroups::mapped(outline.toFrame, p);
            // Only x and y of the node's frame are kept: the rectangle is judged as seen along the
            // node's z axis.
            points.emplace_back(q.x, q.y);
        }
        double shorter = 0.0, longer = 0.0;
        if (!ControllerGeometry::rectangleSides(
                std::move(points), outlinegroups::kRectangleTolerance, shorter, longer))
            continue;
        // The area tells apart sizes that the rounded sides do not: 20 by 50 and 20.004 by 50 both
        // give 2000 and 5000, but their areas give 10000000 and 10002000, so they form two groups.
        byKey[{std::llround(shorter * outlinegroups::kSideScale),
               std::llround(longer * outlinegroups::kSideScale),
               std::llround(shorter * longer * outlinegroups::kAreaScale)}]
            .push_back(outline.mesh);
    }
    std::vector<std::vector<Mesh *>> groups;
    // The map's order puts the groups by shorter side, then longer side, then area; circle groups
    // come in the order their first outline was met.
    for (auto &entry : byKey)
        groups.push_back(std::move(entry.second));
    return groups;
}
