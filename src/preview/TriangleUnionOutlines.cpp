/*
 * Projects model triangles onto the XY plane, unites them into closed contours and works out which
 * contour lies inside which. A walk over the mesh tree collects corner points in threes, these
 * become triangles, and one union over the given meshes yields contours that repeat their start
 * point. Both outline functions at the end run this chain and hand its contours to
 * cam::reduceToOuterBoundaries. The nesting half turns contours into parent indices and those into
 * regions; the last function passes that grouping on as a callback.
 */
#include "internal/TriangleUnionOutlines.h"

#include <cam/ModelOutlines.h>
#include <geometry/ClipperHelper.h>
#include <render/primitives/Geometry.h>
#include <render/primitives/Mesh.h>
#include <render/scene/AxisNodeMesh.h>
#include <render/scene/Scene.h>

#include <glm/matrix.hpp>

#include <algorithm>
#include <cmath>
#include <functional>

namespace preview {

namespace {

// Coordinates narrow to float before the end is compared with the start, so ends that differ only
// beyond float precision still count as closed.
toolpath::NestingOutline nestingOutline(const FlaggedContour &contour)
{
    std::vector<glm::vec2> points;
    points.reserve(contour.points.size());
    for (const glm::dvec2 &p : contour.points)
        points.emplace_back(static_cast<float>(p.x), static_cast<float>(p.y));
    // A closed contour repeats its start; the closed polyline has that edge already.
    if (points.size() > 1 && points.back() == points.front())
        points.pop_back();
    toolpath::NestingOutline outline;
    outline.polyline = toolpath::closedOutlinePolyline(points);
    outline.box = contour.bounds;
    return outline;
}

// Without a scene or a current axis node the identity stands in, so the work frame is then the
// world frame.
glm::mat4 workFrameOf(Scene *scene)
{
    AxisNodeMesh *node = scene ? scene->currentAxisNode() : nullptr;
    return node ? glm::inverse(node->worldMatrix) : glm::mat4(1.0f);
}

bool isModelMesh(const Mesh &mesh)
{
    return (mesh.kind == MeshKind::Ordinary || mesh.kind == MeshKind::FaceSelectable) &&
           mesh.geometry;
}

void visitDepthFirst(Mesh *mesh, const std::function<void(Mesh &)> &visit)
{
    if (!mesh)
        return;
    visit(*mesh);
    for (Mesh *child : mesh->children)
        visitDepthFirst(child, visit);
}

// Visits every model mesh under root with its vertices taken into the frame asked for.
void forEachModelMesh(Scene *scene, Mesh *root, bool workFrame,
                      const std::function<void(Mesh &, const std::vector<glm::vec3> &)> &visit)
{
    const glm::mat4 frame = workFrameOf(scene);
    visitDepthFirst(root, [&](Mesh &mesh) {
        if (!isModelMesh(mesh))
            return;
        const std::vector<glm::vec3> &stored = mesh.geometry->position.values;
        // Without workFrame the visitor gets the vertices in the mesh's own coordinates: the world
        // matrix is left out too.
        if (!workFrame) {
            visit(mesh, stored);
            return;
        }
        const glm::mat4 toWork = frame * mesh.worldMatrix;
        std::vector<glm::vec3> moved;
        moved.reserve(stored.size());
        for (const glm::vec3 &v : stored)
            moved.emplace_back(toWork * glm::vec4(v, 1.0f));
        visit(mesh, moved);
    });
}

// The united triangle projections of the meshes, cleaned, as closed contours; each mesh's
// box grows box when it is given.
std::vector<FlaggedContour> unitedTriangleContours(Scene *scene, const std::vector<Mesh *> &meshes,
                                                   Box3 *box)
{
    // Corners of the meshes are pooled before the union, so overlapping parts of different meshes
    // merge into one contour.
    std::vector<glm::dvec2> corners;
    for (Mesh *mesh : meshes) {
        Box3 own;
        const std::vector<glm::dvec2> points = triangleCornerPoints(scene, mesh, own, true);
        corners.insert(corners.end(), points.begin(), points.end());
        if (box)
            box->unionWith(own);
    }
    const Polylines triangles = cornerTriangles(corners);
    if (triangles.empty())
        return {};
    const Utility::ClipperHelper helper;
    const Polylines cleaned =
        helper.cleanRegions(helper.unionRegions(triangles, static_cast<int>(triangles.size())));
    std::vector<FlaggedContour> contours;
    contours.reserve(cleaned.size());
    for (Polyline path : cleaned) {
        if (path.empty())
            continue;
        path.push_back(path.front());
        contours.emplace_back(path);
    }
    return contours;
}

} // namespace

toolpath::OutlineRelation classifyContourPair(FlaggedContour first, FlaggedContour second)
{
    return relateClosedOutlines(nestingOutline(first), nestingOutline(second));
}

// Gives one parent index per contour, negative where nothing encloses it. Empty means that
// outlines cross or that no contours came in; groupByContainment treats both alike.
std::vector<std::int32_t> nestContours(const std::vector<FlaggedContour> &contours)
{
    std::vector<toolpath::NestingOutline> outlines;
    outlines.reserve(contours.size());
    for (const FlaggedContour &contour : contours)
        outlines.push_back(nestingOutline(contour));
    try {
        return findNestingParents(outlines);
    } catch (const toolpath::OutlinesCrossError &) {
        return {};
    }
}

// Shoelace sum; the absolute value makes the winding irrelevant. For corners (0,0), (2,0), (2,3),
// (0,3) the terms are 0, 6, 6 and 0, so the area is 6. The modulo adds the closing edge, and a
// repeated start point adds only a zero term.
float contourArea(const FlaggedContour &contour)
{
    const std::size_t n = contour.points.size();
    if (n == 0)
        return 0.0f;
    float sum = 0.0f;
    for (std::size_t i = 0; i < n; ++i) {
        const glm::vec2 p(contour.points[i]);
        const glm::vec2 q(contour.points[(i + 1) % n]);
        sum += p.x * q.y - q.x * p.y;
    }
    return 0.5f * std::fabs(sum);
}

// Splits contours into regions of an outer contour followed by its direct holes. Even depth means
// outer, odd depth means hole, so an island inside a hole starts a region of its own. For A around
// B around C the parents are -1, 0, 1: A waits for its child, B emits {A, B}, and C, whose parent
// has depth 1, emits {C}.
std::vector<std::vector<FlaggedContour>>
groupByContainment(const std::vector<FlaggedContour> &contours)
{
    const std::vector<std::int32_t> parent = nestContours(contours);
    if (parent.empty())
        return {};
    const std::size_t n = contours.size();
    std::vector<std::vector<std::size_t>> children(n);
    for (std::size_t i = 0; i < n; ++i)
        if (parent[i] >= 0)
            children[static_cast<std::size_t>(parent[i])].push_back(i);
    auto depth = [&parent](std::int32_t i) {
        int d = 0;
        // Parents always enclose a larger area, so the chain ends; n bounds it all the same.
        for (std::int32_t p = parent[static_cast<std::size_t>(i)];
             p >= 0 && d <= static_cast<int>(parent.size());
             p = parent[static_cast<std::size_t>(p)])
            ++d;
        return d;
    };
    std::vector<bool> marked(n, false);
    std::vector<std::vector<FlaggedContour>> regions;
    for (std::size_t r = 0; r < n; ++r) {
        if (marked[r])
            continue;
        marked[r] = true;
        const std::int32_t e = parent[r];
        if (e < 0 || depth(e) % 2 == 1) {
            // An outer contour with holes is not emitted here; its region is built when the first
            // of its children comes up, before or after this index.
            if (children[r].empty())
                regions.push_back({contours[r]});
            continue;
        }
        std::vector<FlaggedContour> region{contours[static_cast<std::size_t>(e)]};
        for (std::size_t c : children[static_cast<std::size_t>(e)]) {
            region.push_back(contours[c]);
            // Marking the siblings keeps a second hole from emitting the same outer contour again.
            marked[c] = true;
        }
        regions.push_back(std::move(region));
    }
    return regions;
}

std::vector<glm::dvec2> triangleCornerPoints(Scene *scene, Mesh *root, Box3 &box, bool workFrame)
{
    std::vector<glm::dvec2> points;
    forEachModelMesh(scene, root, workFrame,
                     [&](Mesh &mesh, const std::vector<glm::vec3> &vertices) {
                         const std::vector<std::uint32_t> &index = mesh.geometry->indices.values;
                         for (std::size_t i = 0; i < index.size(); i += 3) {
                             const std::size_t end = std::min(index.size(), i + 3);
                             // A triple cut short by the end of the index list, or with an index
                             // past the vertices, adds no corners, so the result stays a multiple
                             // of three. Its valid vertices still grow the box.
                             bool valid = end == i + 3;
                             for (std::size_t k = i; k < end; ++k) {
                                 if (index[k] < vertices.size())
                                     box.expandByPoint(vertices[index[k]]);
                                 else
                                     valid = false;
                             }
                             if (!valid)
                                 continue;
                             for (std::size_t k = i; k < end; ++k) {
                                 const glm::vec3 &v = vertices[index[k]];
                                 points.emplace_back(v.x, v.y);
                             }
                         }
                     });
    return points;
}

// Relies on corners coming in consecutive threes; one or two left over are ignored, so 7 corners
// give 2 triangles.
Polylines cornerTriangles(const std::vector<glm::dvec2> &corners)
{
    Polylines triangles;
    triangles.reserve(corners.size() / 3);
    for (std::size_t i = 0; i + 3 <= corners.size(); i += 3)
        triangles.push_back({corners[i], corners[i + 1], corners[i + 2]});
    return triangles;
}

// Adds one point per index, so a vertex shared by triangles appears repeatedly. A bad index drops
// only itself, not its triangle, so these points must not be read as threes.
std::vector<glm::dvec2> indexedVertexPoints(Scene *scene, Mesh *root, Box3 &box, bool workFrame)
{
    std::vector<glm::dvec2> points;
    forEachModelMesh(scene, root, workFrame,
                     [&](Mesh &mesh, const std::vector<glm::vec3> &vertices) {
                         for (std::uint32_t i : mesh.geometry->indices.values) {
                             if (i >= vertices.size())
                                 continue;
                             box.expandByPoint(vertices[i]);
                             points.emplace_back(vertices[i].x, vertices[i].y);
                         }
                     });
    return points;
}

std::vector<FlaggedContour> modelOutlinesByTriangleUnion(Scene *scene, std::vector<Mesh *> meshes,
                                                         Box3 &box)
{
    return cam::reduceToOuterBoundaries(unitedTriangleContours(scene, meshes, &box));
}

bool hasNoModelOutline(Scene *scene, std::vector<Mesh *> meshes)
{
    std::vector<FlaggedContour> contours = unitedTriangleContours(scene, meshes, nullptr);
    // Largest contours go first into the reduction, so the region order from groupByContainment
    // follows area here, not the order the union returned.
    std::sort(contours.begin(), contours.end(),
              [](const FlaggedContour &a, const FlaggedContour &b) {
                  return contourArea(a) > contourArea(b);
              });
    return cam::reduceToOuterBoundaries(contours, groupByContainment, true).empty();
}

} // namespace preview
