// Single outlines classed as circles or rectangles, and the size of a mesh's box in a frame.
#include "DesignAreaController.h"

#include "internal/ControllerGeometry.h"

#include <render/primitives/Geometry.h>
#include <render/primitives/Mesh.h>
#include <render/scene/AxisNodeMesh.h>
#include <render/scene/Scene.h>

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kThin = 0.005; // points closer than this (mm) are one
constexpr double kSideTolerance = 0.005;
// Largest cosine accepted at a corner; 0.001 lets it stray about 0.06 degrees from a right angle.
constexpr double kSquareCosine = 0.001;

} // namespace

// Gives the vertices in the current axis node's frame, or in world coordinates without a node,
// with z dropped. World matrices are refreshed before they are read, since a stale one would shift
// the points. The result is empty for a null mesh or one without geometry, which the matchers take
// as no match.
std::vector<glm::dvec2> DesignAreaController::outlinePointsInOrigin(Mesh *mesh) const
{
    std::vector<glm::dvec2> points;
    if (!mesh || !mesh->geometry)
        return points;
    refreshWorldMatrices(mesh);
    AxisNodeMesh *node = m_scene->currentAxisNode();
    const glm::mat4 toFrame =
        (node ? glm::inverse(node->worldMatrix) : glm::mat4(1.0f)) * mesh->worldMatrix;
    for (const glm::vec3 &p : mesh->geometry->position.values) {
        const glm::vec4 q = toFrame * glm::vec4(p, 1.0f);
        points.emplace_back(q.x, q.y);
    }
    return points;
}

// The centre is the mean of the vertices and the radius their mean distance from it, so unevenly
// spaced vertices pull the centre towards the denser side.
DesignAreaController::OutlineMatch DesignAreaController::matchCircleOutline(Mesh *mesh) const
{
    const std::vector<glm::dvec2> points = outlinePointsInOrigin(mesh);
    if (points.empty())
        return {};
    glm::dvec2 centre(0.0);
    for (const glm::dvec2 &p : points)
        centre += p;
    centre /= static_cast<double>(points.size());
    double radius = 0.0;
    for (const glm::dvec2 &p : points)
        radius += glm::length(p - centre);
    radius /= static_cast<double>(points.size());
    OutlineMatch match;
    // The radius is filled in even when the test below fails, so callers must look at `matches`
    // before using it.
    match.a = radius;
    // The tolerance grows with the radius and has a fixed part for tiny outlines: at radius 10 a
    // vertex may be off by 0.51, at radius 0.1 by 0.015.
    match.matches = std::all_of(points.begin(), points.end(), [&](const glm::dvec2 &p) {
        return std::fabs(glm::length(p - centre) - radius) <= 0.05 * radius + 0.01;
    });
    return match;
}

// Reduces the outline to its convex hull and asks for four corners, equal opposite sides and right
// angles. Working on the hull makes the order of the vertices irrelevant, and the rectangle may be
// turned in the frame.
DesignAreaController::OutlineMatch DesignAreaController::matchRectangleOutline(Mesh *mesh) const
{
    std::vector<glm::dvec2> points = outlinePointsInOrigin(mesh);
    if (points.empty())
        return {};
    // Each point is compared only with the last one taken, so repeated points have to be
    // neighbours; the sort brings them together.
    std::sort(points.begin(), points.end(), ControllerGeometry::lessXYTolerant);
    std::vector<glm::dvec2> taken;
    for (const glm::dvec2 &p : points)
        if (taken.empty() || glm::length(p - taken.back()) > kThin)
            taken.push_back(p);
    std::sort(taken.begin(), taken.end(), ControllerGeometry::lessXYTolerant);
    const std::vector<glm::dvec2> hull = ControllerGeometry::convexHull2D(taken, kThin);
    if (hull.size() != 4)
        return {};
    double side[4];
    for (int i = 0; i < 4; ++i)
        side[i] = glm::length(hull[(i + 1) % 4] - hull[i]);
    // Opposite sides are 0 and 2, and 1 and 3. Sides of 20.000 and 20.004 pass, 20.000 and 20.006
    // do not.
    if (std::fabs(side[0] - side[2]) > kSideTolerance ||
        std::fabs(side[1] - side[3]) > kSideTolerance)
        return {};
    for (int corner : {1, 2, 3, 0}) {
        // Adding 3 modulo 4 steps back one corner without going negative: corner 0 takes corner 3
        // as its predecessor.
        const glm::dvec2 in = hull[corner] - hull[(corner + 3) % 4];
        const glm::dvec2 out = hull[(corner + 1) % 4] - hull[corner];
        // Comparing the dot product with the product of the lengths tests the cosine without a
        // division. For sides of 100 and 50 the dot product may reach 5.
        if (std::fabs(glm::dot(in, out)) > glm::length(in) * kSquareCosine * glm::length(out))
            return {};
    }
    OutlineMatch match;
    match.matches = true;
    // The two sizes follow the hull's order of sides; `a` is not necessarily the longer one.
    match.a = (side[0] + side[2]) / 2.0;
    match.b = (side[1] + side[3]) / 2.0;
    return match;
}

// Answers 0 for a circle, 1 for a rectangle and 2 for anything else, the same codes
// similarOutlineGroup puts last in its answer. An outline that passes both tests counts as a
// circle.
int DesignAreaController::classifyOutline(Mesh *mesh) const
{
    if (matchCircleOutline(mesh).matches)
        return 0;
    return matchRectangleOutline(mesh).matches ? 1 : 2;
}

std::optional<glm::dvec2> DesignAreaController::boundsRectangleSize(const glm::mat4 &frame,
                                                                    Mesh *mesh) const
{
    if (!mesh)
        return std::nullopt;
    mesh->updateBoundingBox();
    const Box3 box = mesh->worldBoundingBox();
    if (box.isEmpty())
        return std::nullopt;
    // Only the box's two extreme corners are carried into the frame, and the sizes are signed
    // differences between them. A frame that flips an axis makes one negative, which the check
    // below answers with no size, as it does for a box thinner than 0.001.
    const glm::vec4 low = frame * glm::vec4(box.min, 1.0f);
    const glm::vec4 high = frame * glm::vec4(box.max, 1.0f);
    const double width = high.x - low.x, height = high.y - low.y;
    if (width < 0.001 || height < 0.001)
        return std::nullopt;
    return glm::dvec2(width, height);
}

// Finds the group that contains this very mesh, compared by pointer, and returns its members with
// their common sizes; a circle gives its radius twice, so a diameter of 8 becomes 4 and 4. If no
// group of the outline's class holds the mesh, the default answer is returned.
DesignAreaController::SimilarOutlines DesignAreaController::similarOutlineGroup(Mesh *mesh) const
{
    SimilarOutlines answer;
    if (!mesh)
        return answer;
    auto holds = [mesh](const std::vector<Mesh *> &members) {
        return std::find(members.begin(), members.end(), mesh) != members.end();
    };
    // Only the collection the outline's own class points to is searched.
    if (matchCircleOutline(mesh).matches) {
        for (const CircleGroup &group : collectCircleGroups())
            if (holds(group.members))
                return {group.members, group.diameter / 2.0, group.diameter / 2.0, 0};
    } else if (matchRectangleOutline(mesh).matches) {
        for (const SizeGroup &group : collectRectangleGroups())
            if (holds(group.members))
                return {group.members, group.longer, group.shorter, 1};
    } else {
        for (const SizeGroup &group : collectBoundsGroups())
            if (holds(group.members))
                return {group.members, group.longer, group.shorter, 2};
    }
    return answer;
}
