// What the relief builder reads of the scene before a build: the part, the targets, the grid's
// rectangle, heights and outlines, all in the current axis node's frame.

#include "HeightMapPreviewBuilder.h"

#include "internal/TriangleUnionOutlines.h"

#include <cam/ModelOutlines.h>
#include <render/primitives/Geometry.h>
#include <render/primitives/Mesh.h>
#include <render/scene/AxisNodeMesh.h>
#include <render/scene/MeshRef.h>
#include <render/scene/Scene.h>

#include <glm/matrix.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

namespace preview {

namespace {

// m must not be null. Shape meshes are left out here: lineMeshContourIn reads those.
bool isModelKind(const Mesh *m)
{
    return m->kind == MeshKind::Ordinary || m->kind == MeshKind::FaceSelectable;
}

// The inverse takes world coordinates into the current axis node's frame: with the node raised by
// 5, world z 12 becomes 7. Without a scene or a current node it is the identity, so world
// coordinates pass through unchanged.
glm::mat4 toWorkFrame(Scene *scene)
{
    AxisNodeMesh *node = scene ? scene->currentAxisNode() : nullptr;
    return node ? glm::inverse(node->worldMatrix) : glm::mat4(1.0f);
}

} // namespace

std::vector<Mesh *> HeightMapPreviewBuilder::collectPartMeshes()
{
    std::vector<Mesh *> found;
    if (!scene)
        return found;
    for (const MeshRef &top : scene->layers[SceneLayer::Coordinate]) {
        if (!top)
            continue;
        top->traverse([&found](Mesh *m) {
            if (isModelKind(m) && m->geometry)
                found.push_back(m);
        });
    }
    return found;
}

std::vector<Mesh *> HeightMapPreviewBuilder::resolveTargetMeshes() const
{
    return resolveTargets(targetMeshes);
}

// The result keeps the order of the list, and kinds other than the three tested are dropped. An
// Ordinary or Shape mesh is pushed each time it is listed; the set of owners applies to face sets
// alone.
std::vector<Mesh *> HeightMapPreviewBuilder::resolveTargets(const std::vector<Mesh *> &targetMeshes)
{
    std::vector<Mesh *> out;
    // Every owner once, wherever its faces come in the list: A, B, A machines A once.
    std::set<Mesh *> owners;
    for (Mesh *mesh : targetMeshes) {
        if (!mesh)
            continue;
        if (mesh->kind == MeshKind::Ordinary || mesh->kind == MeshKind::Shape) {
            out.push_back(mesh);
        } else if (mesh->kind == MeshKind::FaceSelectable) {
            // A face set stands for the model it is part of: its face-model root.
            Mesh *owner = mesh;
            // The climb ends at the first parent that is not FaceSelectable. A face set F under a
            // face set G under an Ordinary mesh resolves to G, not to the Ordinary mesh.
            for (Mesh *up = mesh->parent; up && up->kind == MeshKind::FaceSelectable;
                 up = up->parent)
                owner = up;
            if (owners.insert(owner).second)
                out.push_back(owner);
        }
    }
    return out;
}

FlaggedContour HeightMapPreviewBuilder::gridContour() const
{
    Mesh *grid = scene ? scene->findMesh("grid") : nullptr;
    // The node is tested here because toWorkFrame falls back to the identity without one, which
    // would give a rectangle in world coordinates instead of an empty contour.
    if (!grid || !scene->currentAxisNode())
        return {};
    return gridContourIn(grid->worldBoundingBox(), toWorkFrame(scene));
}

// Gives the upright rectangle around the mapped box, not the turned box itself. A 10 by 10 box at
// the origin turned by 45 degrees about z spans x from -7.07 to 7.07 and y from 0 to 14.14.
FlaggedContour HeightMapPreviewBuilder::gridContourIn(const Box3 &box, const glm::mat4 &m)
{
    if (box.isEmpty())
        return {};
    // Every corner mapped: under a turned axis node two corners alone span no rectangle.
    double x0 = std::numeric_limits<double>::max(), y0 = x0;
    double x1 = -x0, y1 = -x0;
    for (const glm::vec3 &corner : box.corners()) {
        const glm::vec4 p = m * glm::vec4(corner, 1.0f);
        x0 = std::min(x0, double(p.x));
        y0 = std::min(y0, double(p.y));
        x1 = std::max(x1, double(p.x));
        y1 = std::max(y1, double(p.y));
    }
    // Runs counter-clockwise from the low corner and repeats it as the fifth point to close the
    // contour.
    FlaggedContour c({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}});
    c.updateBounds(true);
    return c;
}

// An empty list leaves regionBottomZ and regionTopZ at their earlier values.
void HeightMapPreviewBuilder::updateZRange(std::vector<Mesh *> meshes)
{
    if (meshes.empty())
        return;
    zRangeIn(meshes, toWorkFrame(scene), regionBottomZ, regionTopZ);
}

// The boxes are united in world space first and the union's corners mapped afterwards. Under a
// tilted frame z also depends on x and y, so the range can be wider than the meshes themselves
// reach. With a frame that only lowers by 5, a union from z 0 to 20 gives -5 to 15.
void HeightMapPreviewBuilder::zRangeIn(const std::vector<Mesh *> &meshes, const glm::mat4 &m,
                                       float &bottom, float &top)
{
    Box3 u;
    for (Mesh *mesh : meshes)
        if (mesh)
            u.unionWith(mesh->worldBoundingBox());
    // Both limits start inverted, so the first corner sets them both. The upper one starts at
    // -max() because min() of a float is the smallest positive normal value, not the most
    // negative.
    float low = std::numeric_limits<float>::max();
    float high = -std::numeric_limits<float>::max();
    for (const glm::vec3 &corner : u.corners()) {
        const float z = (m * glm::vec4(corner, 1.0f)).z;
        low = std::min(low, z);
        high = std::max(high, z);
    }
    bottom = low;
    top = high;
}

FlaggedContour HeightMapPreviewBuilder::lineMeshContour(Mesh *root, bool workFrame) const
{
    return lineMeshContourIn(root, toWorkFrame(scene), workFrame);
}

FlaggedContour HeightMapPreviewBuilder::lineMeshContourIn(Mesh *root, const glm::mat4 &frame,
                                                          bool workFrame)
{
    FlaggedContour result;
    if (!root)
        return result;
    // A std::function, because the lambda has to call itself for the children. A shape with points
    // ends its own branch but not the walk over its siblings, so among several such shapes the
    // last one visited gives the result.
    std::function<void(Mesh *)> visit = [&](Mesh *n) {
        if (n->kind == MeshKind::Shape && n->geometry && !n->geometry->position.values.empty()) {
            // Applied right to left: the mesh's own coordinates go to world first, then into the
            // given frame. The matrix is handed on only when workFrame is set.
            const glm::mat4 toWork = frame * n->worldMatrix;
            Box3 bounds;
            result = FlaggedContour(lineMeshPoints(*n, workFrame ? &toWork : nullptr, bounds));
            result.updateBounds(true);
            return;
        }
        for (Mesh *child : n->children)
            if (child)
                visit(child);
    };
    visit(root);
    return result;
}

std::vector<std::vector<glm::dvec3>>
HeightMapPreviewBuilder::facingBoundaryLoops(Mesh *root, Box3 &bounds, const glm::vec3 &direction,
                                             bool workFrame) const
{
    // A null root returns before bounds is touched.
    if (!root)
        return {};
    return queries->projectedContourLoops(root, bounds, direction, workFrame);
}

std::vector<FlaggedContour> HeightMapPreviewBuilder::modelOutlines(std::vector<Mesh *> meshes,
                                                                   Box3 &bounds) const
{
    std::vector<std::vector<glm::dvec3>> polygons;
    for (Mesh *mesh : meshes) {
        Box3 b;
        auto loops = facingBoundaryLoops(mesh, b, {0.0f, 0.0f, 1.0f}, true);
        // The opposite direction is tried only when the first gives no loops at all, so a mesh
        // never contributes loops from both.
        if (loops.empty())
            loops = facingBoundaryLoops(mesh, b, {0.0f, 0.0f, -1.0f}, true);
        // bounds is widened and never reset, so whatever box the caller passes in stays part of
        // the result.
        bounds.unionWith(b);
        polygons.insert(polygons.end(), loops.begin(), loops.end());
    }
    // The loops of all the meshes are gathered before this call, so the union is taken over the
    // whole selection and not mesh by mesh.
    return cam::unitedOutlines(polygons);
}

std::vector<glm::dvec2> HeightMapPreviewBuilder::triangleCornerPoints(Mesh *root, Box3 &box,
                                                                      bool workFrame) const
{
    return preview::triangleCornerPoints(scene, root, box, workFrame);
}

std::vector<glm::dvec2> HeightMapPreviewBuilder::indexedVertexPoints(Mesh *root, Box3 &box,
                                                                     bool workFrame) const
{
    return preview::indexedVertexPoints(scene, root, box, workFrame);
}

std::vector<FlaggedContour>
HeightMapPreviewBuilder::modelOutlinesByTriangleUnion(std::vector<Mesh *> meshes, Box3 &box) const
{
    return preview::modelOutlinesByTriangleUnion(scene, std::move(meshes), box);
}

bool HeightMapPreviewBuilder::hasNoModelOutline(std::vector<Mesh *> meshes) const
{
    return preview::hasNoModelOutline(scene, std::move(meshes));
}

} // namespace preview
