#include "CamShapes.h"

#include <render/primitives/Geometry.h>
#include <render/primitives/Mesh.h>
#include <render/scene/AxisNodeMesh.h>
#include <render/scene/Scene.h>

#include <glm/matrix.hpp>

#include <functional>

namespace preview {

namespace {

// Visits the mesh, then its children depth first, until visit returns true.
bool findInTree(Mesh *mesh, const std::function<bool(Mesh &)> &visit)
{
    if (!mesh)
        return false;
    if (visit(*mesh))
        return true;
    for (Mesh *child : mesh->children)
        if (findInTree(child, visit))
            return true;
    return false;
}

} // namespace

cam::LineShape lineShapeOf(Mesh &mesh)
{
    cam::LineShape shape;
    // The world matrices of the tree follow their parents from here.
    mesh.updateBoundingBox();
    shape.id = mesh.id;
    shape.lineDrawing = mesh.kind == MeshKind::Shape;
    if (mesh.geometry)
        shape.positions = mesh.geometry->position.values;
    shape.worldMatrix = mesh.worldMatrix;
    shape.worldBox = mesh.worldBoundingBox();
    findInTree(&mesh, [&shape](Mesh &m) {
        if (m.kind != MeshKind::Shape || !m.geometry || m.geometry->position.values.empty())
            return false;
        shape.contourPositions = m.geometry->position.values;
        shape.contourMatrix = m.worldMatrix;
        return true;
    });
    return shape;
}

glm::mat4 workFrameOf(Scene &scene)
{
    AxisNodeMesh *node = scene.currentAxisNode();
    return node ? glm::inverse(node->worldMatrix) : glm::mat4(1.0f);
}

cam::Pocket2DInput pocket2DInputOf(const std::vector<Mesh *> &meshes,
                                   const toolpath::PathGenParams &primary,
                                   std::vector<toolpath::PathGenParams> furtherTools,
                                   Scene &scene)
{
    const Box3 selection = scene.selectionBoundingBox();
    return pocket2DInputOf(meshes, primary, std::move(furtherTools), workFrameOf(scene),
                           selection.isEmpty() ? glm::vec3(0.0f) : selection.center());
}

cam::Pocket2DInput pocket2DInputOf(const std::vector<Mesh *> &meshes,
                                   const toolpath::PathGenParams &primary,
                                   std::vector<toolpath::PathGenParams> furtherTools,
                                   const glm::mat4 &workFrame, const glm::vec3 &selectionCentre)
{
    cam::Pocket2DInput input;
    input.primary = primary;
    input.furtherTools = std::move(furtherTools);
    input.workFrame = workFrame;
    input.selectionCentre = selectionCentre;
    input.shapes.reserve(meshes.size());
    // A missing mesh stays as a shape without points, which no region accepts.
    for (Mesh *mesh : meshes)
        input.shapes.push_back(mesh ? lineShapeOf(*mesh) : cam::LineShape{});
    return input;
}

} // namespace preview
