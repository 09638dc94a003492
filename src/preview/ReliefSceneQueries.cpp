/*
 * Turns scene meshes into the plain geometry a relief works with. Two functions choose meshes,
 * from the scene's coordinate layer or from a selection; the others measure them through a matrix
 * that leads from world space to the work frame. World matrices and boxes are read as they stand,
 * so they must be current beforehand. Nothing is kept between calls.
 */
#include "internal/ReliefSceneQueries.h"

#include "ToolpathBuilder.h"

#include <render/primitives/Geometry.h>
#include <render/primitives/Mesh.h>
#include <render/scene/MeshRef.h>
#include <render/scene/Scene.h>

#include <glm/vec4.hpp>

#include <algorithm>
#include <functional>
#include <limits>
#include <set>

namespace preview {

std::vector<Mesh *> reliefPartMeshes(Scene &scene)
{
    std::vector<Mesh *> found;
    for (const MeshRef &top : scene.layers[SceneLayer::Coordinate]) {
        if (!top)
            continue;
        top->traverse([&found](Mesh *m) {
            if ((m->kind == MeshKind::Ordinary || m->kind == MeshKind::FaceSelectable) &&
                m->geometry)
                found.push_back(m);
        });
    }
    return found;
}

std::vector<Mesh *> resolveReliefTargets(const std::vector<Mesh *> &targets)
{
    std::vector<Mesh *> out;
    // Every owner once, wherever its faces come in the list: A, B, A machines A once.
    std::set<Mesh *> owners;
    for (Mesh *mesh : targets) {
        if (!mesh)
            continue;
        if (mesh->kind == MeshKind::Ordinary || mesh->kind == MeshKind::Shape) {
            out.push_back(mesh);
        } else if (mesh->kind == MeshKind::FaceSelectable) {
            // A face set stands for the model it is part of: its face-model root.
            Mesh *owner = mesh;
            // The climb stops at the first parent of another kind, so a face set directly under an
            // ordinary mesh is its own owner.
            for (Mesh *up = mesh->parent; up && up->kind == MeshKind::FaceSelectable;
                 up = up->parent)
                owner = up;
            if (owners.insert(owner).second)
                out.push_back(owner);
        }
    }
    return out;
}

FlaggedContour gridContourIn(const Box3 &box, const glm::mat4 &m)
{
    if (box.isEmpty())
        return {};
    // Every corner mapped: under a turned axis node two corners alone span no rectangle.
    double x0 = std::numeric_limits<double>::max(), y0 = x0;
    // The limits start inverted, so the first corner sets all four.
    double x1 = -x0, y1 = -x0;
    for (const glm::vec3 &corner : box.corners()) {
        const glm::vec4 p = m * glm::vec4(corner, 1.0f);
        x0 = std::min(x0, double(p.x));
        y0 = std::min(y0, double(p.y));
        x1 = std::max(x1, double(p.x));
        y1 = std::max(y1, double(p.y));
    }
    // The first corner is repeated as the fifth point, which closes the ring explicitly.
    FlaggedContour c({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}});
    c.updateBounds(true);
    return c;
}

// Bottom and top stay as the caller set them when no mesh has a box. Otherwise the range is that
// of the joint world box after mapping, which under a tilted frame can be wider than the meshes
// themselves.
void zRangeIn(const std::vector<Mesh *> &meshes, const glm::mat4 &m, float &bottom, float &top)
{
    Box3 u;
    for (Mesh *mesh : meshes)
        if (mesh)
            u.unionWith(mesh->worldBoundingBox());
    if (u.isEmpty())
        return;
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

FlaggedContour lineMeshContourIn(Mesh *root, const glm::mat4 &frame)
{
    FlaggedContour result;
    if (!root)
        return result;
    std::function<void(Mesh *)> visit = [&](Mesh *n) {
        if (n->kind == MeshKind::Shape && n->geometry && !n->geometry->position.values.empty()) {
            // The geometry's points are local to the mesh: its world matrix applies first, then
            // the frame.
            const glm::mat4 toWork = frame * n->worldMatrix;
            Box3 bounds;
            result = FlaggedContour(lineMeshPoints(*n, &toWork, bounds));
            result.updateBounds(true);
            // A shape's own children are not visited.
            return;
        }
        for (Mesh *child : n->children)
            if (child)
                visit(child);
    };
    visit(root);
    return result;
}

} // namespace preview
