// Solid models chosen by shape: those round in plan view grouped by radius (and height), those
// lying at one height grouped by height, and what lies between two such level meshes.
#include "SolidModelGroups.h"

#include "DesignAreaController.h"

#include "internal/SceneWalks.h"

#include <render/primitives/Geometry.h>
#include <render/primitives/Mesh.h>
#include <render/scene/AxisNodeMesh.h>
#include <render/scene/Scene.h>

#include <glm/gtc/constants.hpp>
#include <glm/trigonometric.hpp>

#include <algorithm>
#include <cmath>
#include <set>

namespace {

// Tolerance for heights, radii and extents alike; the comparisons are strict, so a difference of
// exactly this much counts as different.
constexpr double kSameValue = 0.001;
constexpr double kMinExtent = 1e-6;
constexpr double kShareOfPoints = 0.95;

// Rounds to the nearest multiple of step, which must not be zero: 3.004 with step 0.01 gives 3.00.
// Values that round to the same multiple come out identical, so callers may compare them with ==
// and !=.
double snapped(double v, double step)
{
    return static_cast<double>(std::llround(v / step)) * step;
}

// The share must be exceeded, not just met: of 100 points 96 are enough and 95 are not. No points
// at all give false.
bool moreThanShare(std::size_t hits, std::size_t total)
{
    return total > 0 && static_cast<double>(hits) > kShareOfPoints * static_cast<double>(total);
}

// The corners of any box lie on one circle about its centre: a round model's points go
// around it without a wide gap.
constexpr double kMaxRoundGapDegrees = 50.0;

// Takes its own copy because it sorts. The angles are radians within one turn, as atan2 gives
// them. Eight even points leave gaps of 45 degrees and pass; six leave 60 and fail.
bool goesAround(std::vector<double> angles)
{
    if (angles.empty())
        return false;
    std::sort(angles.begin(), angles.end());
    // The gap across the turn's end, from the last angle round to the first, is not seen by the
    // loop. For corners at -135, -45, 45 and 135 degrees it is -135 + 360 - 135 = 90. A single
    // angle gives the full 360.
    double widest = angles.front() + 2.0 * glm::pi<double>() - angles.back();
    for (std::size_t i = 1; i < angles.size(); ++i)
        widest = std::max(widest, angles[i] - angles[i - 1]);
    return widest < glm::radians(kMaxRoundGapDegrees);
}

} // namespace

SolidModelGroups::SolidModelGroups(DesignAreaController &controller) : m_controller(controller) {}

// Matrix from the mesh's own coordinates to the current work frame, or to the world when there is
// no axis node. Both world matrices are refreshed first because the product is built from them.
// The mesh must not be null.
glm::mat4 SolidModelGroups::userFrameOf(Mesh *mesh) const
{
    AxisNodeMesh *node = m_controller.scene()->currentAxisNode();
    if (node)
        refreshWorldMatrices(node);
    refreshWorldMatrices(mesh);
    const glm::mat4 toNode = node ? glm::inverse(node->worldMatrix) : glm::mat4(1.0f);
    return toNode * mesh->worldMatrix;
}

std::vector<glm::vec3> SolidModelGroups::userPointsOf(Mesh *mesh) const
{
    std::vector<glm::vec3> points;
    if (!mesh->geometry)
        return points;
    const glm::mat4 frame = userFrameOf(mesh);
    for (const glm::vec3 &p : mesh->geometry->position.values)
        points.emplace_back(frame * glm::vec4(p, 1.0f));
    return points;
}

// Heights of the world box's min and max corners after the move into the work frame, in that
// order.
std::pair<double, double> SolidModelGroups::userBoxHeights(Mesh *mesh) const
{
    mesh->updateBoundingBox();
    const Box3 box = mesh->worldBoundingBox();
    AxisNodeMesh *node = m_controller.scene()->currentAxisNode();
    const glm::mat4 toNode = node ? glm::inverse(node->worldMatrix) : glm::mat4(1.0f);
    const glm::vec3 lower(toNode * glm::vec4(box.min, 1.0f));
    const glm::vec3 upper(toNode * glm::vec4(box.max, 1.0f));
    return {lower.z, upper.z};
}

// A mesh is level when nearly all its points share one height, so a flat one parallel to the work
// plane passes, while a box with half its points at 0 and half at 10 has its mean at 5 and none
// near it. Stray points also pull the mean: 100 points at 5 and one at 6 give 5.0099, too far from
// all of them.
std::optional<double> SolidModelGroups::levelHeight(Mesh *mesh) const
{
    const std::vector<glm::vec3> points = userPointsOf(mesh);
    if (points.empty())
        return std::nullopt;
    double mean = 0.0;
    for (const glm::vec3 &p : points)
        mean += p.z;
    mean /= static_cast<double>(points.size());
    std::size_t near = 0;
    for (const glm::vec3 &p : points)
        if (std::fabs(p.z - mean) < kSameValue)
            ++near;
    if (!moreThanShare(near, points.size()))
        return std::nullopt;
    return mean;
}

std::vector<Mesh *> SolidModelGroups::visibleSolidModels() const
{
    std::vector<Mesh *> walked;
    for (const MeshRef &top : m_controller.scene()->layers[SceneLayer::Coordinate])
        if (top)
            top->traverse(SceneWalks::collectVisibleOutlines(walked));
    std::vector<Mesh *> solids;
    // The walk also collects meshes of other kinds. The order of the walk is kept and later
    // decides the order of the groups.
    for (Mesh *mesh : walked)
        if (mesh->kind == MeshKind::FaceSelectable)
            solids.push_back(mesh);
    return solids;
}

std::vector<std::vector<Mesh *>>
SolidModelGroups::collectCircularSolidGroups(std::int32_t extentMode) const
{
    struct Group
    {
        std::vector<Mesh *> members;
        double radius;
        double extent;
    };
    std::vector<Group> groups;
    // With extentMode 1 the height must match as well as the radius; any other value groups by
    // radius alone.
    const bool byExtent = extentMode == 1;
    for (Mesh *mesh : visibleSolidModels()) {
        const auto [lowZ, highZ] = userBoxHeights(mesh);
        const double extent = std::fabs(highZ - lowZ);
        // Flat meshes are dropped here, before the costly pass over all pairs of points.
        if (extent < kMinExtent)
            continue;
        const std::vector<glm::vec3> points = userPointsOf(mesh);
        if (points.empty())
            continue;
        std::set<float> ys, zs;
        for (const glm::vec3 &p : points) {
            ys.insert(p.y);
            zs.insert(p.z);
        }
        // A cylinder lying along y has its points at two y values, one per end, and at many z
        // values, at least six here. The sets compare floats exactly, so the ends must be truly
        // even.
        const bool sideways = ys.size() == 2 && zs.size() >= 3 * ys.size();

        // Every pair of points is measured, about half a million for 1000 points. maxP becomes the
        // widest distance across the round section, and mid the midpoint of the pair with the
        // largest single value; among equals the first pair stays.
        double maxX = 0.0, maxY = 0.0, maxP = 0.0, largest = -1000000.0;
        glm::dvec3 mid(0.0);
        for (std::size_t i = 0; i < points.size(); ++i) {
            for (std::size_t j = i + 1; j < points.size(); ++j) {
                const double dx = std::fabs(double(points[j].x) - points[i].x);
                const double dy = std::fabs(double(points[j].y) - points[i].y);
                const double dz = std::fabs(double(points[j].z) - points[i].z);
                const double p =
                    sideways ? std::sqrt(dx * dx + dz * dz) : std::sqrt(dx * dx + dy * dy);
                maxX = std::max(maxX, dx);
                maxY = std::max(maxY, dy);
                maxP = std::max(maxP, p);
                for (double v : {dx, dy, p}) {
                    if (v > largest) {
                        largest = v;
                        mid = (glm::dvec3(points[i]) + glm::dvec3(points[j])) / 2.0;
                    }
                }
            }
        }
        // Snapping makes the exact comparisons below meaningful: doubling a double loses nothing,
        // so X == 2.0 * Y holds just when the step counts are two to one.
        const double X = snapped(maxX, 0.001), Y = snapped(maxY, 0.001), P = snapped(maxP, 0.001);
        glm::dvec2 centre;
        if (X == 2.0 * Y || 2.0 * X == Y) {
            centre = {mid.x, mid.y};
        } else if (X != Y && P >= X && P >= Y) {
            centre = {mid.x, sideways ? mid.z : mid.y};
        } else {
            // Reached when both widths match, as for a ring of 32 even points, or when a sideways
            // model is longer in y than it is wide.
            Box3 own;
            for (const glm::vec3 &p : mesh->geometry->position.values)
                own.expandByPoint(p);
            const glm::vec3 c(mesh->localMatrix * glm::vec4(own.center(), 1.0f));
            centre = {c.x, c.y};
        }
        // Round against the measured radius: the snapped one, kept for grouping, would call
        // a cylinder of radius 3.004 not round at all.
        const double measured = maxP / 2.0;
        // Radii of 3.001 and 3.004 both become 3.00 here and can share a group.
        const double radius = snapped(P / 2.0, 0.01);
        // Points off the rim, such as the middle of an end cap, count as misses: 64 rim points
        // with two cap centres pass at 97 percent, 16 with two fail at 89.
        std::vector<double> angles;
        for (const glm::vec3 &p : points) {
            const double d = std::hypot(centre.x - p.x, centre.y - p.y);
            if (std::fabs(d - measured) < kSameValue)
                angles.push_back(std::atan2(p.y - centre.y, p.x - centre.x));
        }
        if (!moreThanShare(angles.size(), points.size()) || !goesAround(angles))
            continue;
        bool taken = false;
        // The search does not stop at the first match. Group values stay those of the founding
        // member.
        for (Group &group : groups) {
            if (std::fabs(group.radius - radius) < kSameValue &&
                (!byExtent || std::fabs(group.extent - extent) < kSameValue)) {
                group.members.push_back(mesh);
                taken = true;
            }
        }
        if (!taken)
            groups.push_back({{mesh}, radius, extent});
    }
    // The radius and extent are dropped here; callers get the lists alone, in the order the groups
    // were founded.
    std::vector<std::vector<Mesh *>> result;
    for (Group &group : groups)
        result.push_back(std::move(group.members));
    return result;
}

std::vector<std::vector<Mesh *>> SolidModelGroups::collectLevelSolidGroups() const
{
    std::vector<std::pair<std::vector<Mesh *>, double>> groups;
    for (Mesh *mesh : visibleSolidModels()) {
        const std::optional<double> height = levelHeight(mesh);
        if (!height)
            continue;
        bool taken = false;
        for (auto &group : groups) {
            // The comparison is with the group's first height, not a running mean: after 5.0000, a
            // mesh at 5.0006 joins but one at 5.0012 founds a new group.
            if (!group.first.empty() && std::fabs(group.second - *height) < kSameValue) {
                group.first.push_back(mesh);
                taken = true;
            }
        }
        if (!taken)
            groups.push_back({{mesh}, *height});
    }
    std::vector<std::vector<Mesh *>> result;
    for (auto &group : groups)
        result.push_back(std::move(group.first));
    return result;
}

// The first two level meshes of the list set the span and later ones are ignored; null entries are
// skipped, and fewer than two level meshes give an empty result.
std::vector<Mesh *> SolidModelGroups::meshesBetweenLevelMeshes(std::vector<Mesh *> meshes) const
{
    std::vector<Mesh *> levels;
    for (Mesh *mesh : meshes) {
        if (!mesh)
            continue;
        mesh->updateBoundingBox();
        if (levelHeight(mesh))
            levels.push_back(mesh);
    }
    std::vector<Mesh *> between;
    if (levels.size() < 2)
        return between;
    Mesh *a = levels[0], *b = levels[1];
    const auto [aLow, aHigh] = userBoxHeights(a);
    const auto [bLow, bHigh] = userBoxHeights(b);
    // The span runs from the lower bottom to the higher top, so it does not matter which of the
    // two lies above.
    const double top = std::max(aHigh, bHigh), bottom = std::min(aLow, bLow);
    std::vector<Mesh *> walked;
    for (const MeshRef &root : m_controller.scene()->layers[SceneLayer::Coordinate])
        if (root)
            root->traverse(SceneWalks::collectVisibleOutlines(walked));
    // All visible meshes of the walk are candidates, not just solids or those passed in; the two
    // level meshes are left out by id.
    for (Mesh *mesh : walked) {
        if (mesh->id == a->id || mesh->id == b->id)
            continue;
        const auto [low, high] = userBoxHeights(mesh);
        // Touching the limit counts, with tolerance: a mesh reaching 10.0005 is still under a top
        // of 10. The whole height must fit, while the position in x and y plays no part.
        const bool underTop = high < top || std::fabs(high - top) < kSameValue;
        const bool overBottom = low > bottom || std::fabs(low - bottom) < kSameValue;
        if (underTop && overBottom)
            between.push_back(mesh);
    }
    return between;
}
