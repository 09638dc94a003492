/*
 * Gathers from the scene what the cam calculations take as input: points, world matrices, boxes,
 * tool parameters and the work frame. The builders that take a Scene for profile, drill, chamfer
 * and pocket work read the frame and the selection centre from it, then pass them to an overload
 * that takes them as plain values. Those overloads turn each mesh into a shape or hole through
 * lineShapeOf() or drillHoleOf(), which bring the mesh's matrices up to date first. The V-carve,
 * tangential, rotary and chamfer face builders walk the meshes in their own way, with different
 * rules for null entries and children.
 */
#include "CamShapes.h"

#include <render/primitives/Geometry.h>
#include <render/primitives/Mesh.h>
#include <render/scene/AxisNodeMesh.h>
#include <render/scene/Scene.h>

#include <glm/matrix.hpp>

#include <functional>
#include <memory>
#include <unordered_set>
#include <utility>

namespace preview {

namespace {

// Visits the mesh, then its children depth first, until visit returns true.
bool findInTree(Mesh *mesh, const std::function<bool(Mesh &)> &visit)
{
    // A null child only ends its own branch; the search goes on with the next sibling.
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

// The result can hold two sets of points. The positions are the mesh's own, whatever its kind; the
// contour is the first line drawing with points found at the mesh or below it. For a line drawing
// with points both are the same, while for a group the contour comes from a descendant and needs
// that descendant's matrix, not the group's.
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
        // False means keep looking, so an empty drawing does not hide a filled one further down.
        if (m.kind != MeshKind::Shape || !m.geometry || m.geometry->position.values.empty())
            return false;
        shape.contourPositions = m.geometry->position.values;
        shape.contourMatrix = m.worldMatrix;
        return true;
    });
    return shape;
}

// Where lineShapeOf() stops at the first line drawing, this collects all of them in the tree,
// since one graphic may hold several.
cam::DrillHole drillHoleOf(Mesh &mesh)
{
    cam::DrillHole hole;
    mesh.updateBoundingBox();
    hole.id = mesh.id;
    if (mesh.geometry)
        hole.positions = mesh.geometry->position.values;
    hole.worldMatrix = mesh.worldMatrix;
    hole.worldBox = mesh.worldBoundingBox();
    findInTree(&mesh, [&hole](Mesh &m) {
        if (m.kind == MeshKind::Shape && m.geometry && !m.geometry->position.values.empty())
            hole.drawings.push_back({m.geometry->position.values, m.worldMatrix});
        // Never true, so the walk covers the whole tree. Each drawing keeps its own world matrix,
        // as children may be placed differently from their parent.
        return false;
    });
    return hole;
}

// Looks up the meshes the support tabs name and lists each id once, in the order first met. Tabs
// naming (A, B) and (A, C) give A, B, C. An id the scene does not know is left out, so the list
// can be shorter than the ids named.
std::vector<cam::TabMesh> tabMeshesOf(const toolpath::PathGenParams &params, Scene &scene)
{
    std::vector<cam::TabMesh> meshes;
    auto take = [&](const std::string &id) {
        for (const cam::TabMesh &m : meshes)
            if (m.id == id)
                return;
        const Mesh *mesh = scene.findMeshRecursive(id);
        if (!mesh)
            return;
        cam::TabMesh m;
        m.id = id;
        // A mesh without a parent gets an empty parent id.
        m.parentId = mesh->parent ? mesh->parent->id : std::string();
        m.worldMatrix = mesh->worldMatrix;
        meshes.push_back(std::move(m));
    };
    for (const toolpath::SupportTabItem &tab : params.supportTabList) {
        take(tab.meshId);
        take(tab.meshUuid);
    }
    return meshes;
}

namespace {

glm::vec3 selectionCentreOf(Scene &scene)
{
    const Box3 selection = scene.selectionBoundingBox();
    // An empty box has no meaningful centre, so with nothing selected the origin stands in.
    return selection.isEmpty() ? glm::vec3(0.0f) : selection.center();
}

} // namespace

cam::Profile2DInput profile2DInputOf(const std::vector<Mesh *> &meshes,
                                     const toolpath::PathGenParams &params, Scene &scene)
{
    return profile2DInputOf(meshes, params, tabMeshesOf(params, scene), workFrameOf(scene),
                            selectionCentreOf(scene));
}

cam::Drill2DInput drill2DInputOf(const std::vector<Mesh *> &meshes,
                                 const toolpath::PathGenParams &params, Scene &scene)
{
    return drill2DInputOf(meshes, params, workFrameOf(scene), selectionCentreOf(scene));
}

cam::Chamfer2DInput chamfer2DInputOf(const std::vector<Mesh *> &meshes,
                                     const toolpath::PathGenParams &params, Scene &scene)
{
    return chamfer2DInputOf(meshes, params, workFrameOf(scene), selectionCentreOf(scene));
}

cam::Chamfer2DInput chamfer2DInputOf(const std::vector<Mesh *> &meshes,
                                     const toolpath::PathGenParams &params,
                                     const glm::mat4 &workFrame, const glm::vec3 &selectionCentre)
{
    cam::Chamfer2DInput input;
    input.params = params;
    input.workFrame = workFrame;
    input.selectionCentre = selectionCentre;
    input.shapes.reserve(meshes.size());
    // A null mesh keeps its place as an empty shape, so shapes[i] belongs to meshes[i]: {a, null,
    // b} gives three entries.
    for (Mesh *mesh : meshes)
        input.shapes.push_back(mesh ? lineShapeOf(*mesh) : cam::LineShape{});
    return input;
}

cam::Profile2DInput profile2DInputOf(const std::vector<Mesh *> &meshes,
                                     const toolpath::PathGenParams &params,
                                     std::vector<cam::TabMesh> tabs,
                                     const glm::mat4 &workFrame, const glm::vec3 &selectionCentre)
{
    cam::Profile2DInput input;
    input.params = params;
    input.tabs = std::move(tabs);
    input.workFrame = workFrame;
    input.selectionCentre = selectionCentre;
    input.shapes.reserve(meshes.size());
    for (Mesh *mesh : meshes)
        input.shapes.push_back(mesh ? lineShapeOf(*mesh) : cam::LineShape{});
    return input;
}

cam::Drill2DInput drill2DInputOf(const std::vector<Mesh *> &meshes,
                                 const toolpath::PathGenParams &params,
                                 const glm::mat4 &workFrame, const glm::vec3 &selectionCentre)
{
    cam::Drill2DInput input;
    input.params = params;
    input.workFrame = workFrame;
    input.selectionCentre = selectionCentre;
    input.holes.reserve(meshes.size());
    // A missing graphic stays as a hole without drawings, which drills nothing.
    for (Mesh *mesh : meshes)
        input.holes.push_back(mesh ? drillHoleOf(*mesh) : cam::DrillHole{});
    return input;
}

// Null meshes are dropped here, not kept as empty shapes, so an index into shapes need not match
// one into meshes.
cam::VCarveInput vCarveInputOf(const std::vector<Mesh *> &meshes,
                               const std::vector<toolpath::PathGenParams> &requests, Scene &scene)
{
    cam::VCarveInput input;
    input.requests = requests;
    // workFrameOf() gives the identity without an axis node, and a node at the origin gives it
    // too; the flag tells the two apart.
    input.hasWorkFrame = scene.currentAxisNode() != nullptr;
    input.workFrame = workFrameOf(scene);
    input.shapes.reserve(meshes.size());
    for (Mesh *mesh : meshes)
        if (mesh)
            input.shapes.push_back(lineShapeOf(*mesh));
    return input;
}

// Walks each mesh and its descendants and turns every line drawing with points into one flat
// contour in the work frame. A group thus yields as many contours as it has such drawings.
cam::TangentialCutInput tangentialCutInputOf(const std::vector<Mesh *> &meshes,
                                             const toolpath::PathGenParams &params,
                                             const glm::mat4 &workFrame)
{
    cam::TangentialCutInput input;
    input.params = params;
    // A named std::function, because the lambda has to call itself for the children.
    const std::function<void(Mesh *)> collect = [&](Mesh *mesh) {
        if (!mesh)
            return;
        if (mesh->kind == MeshKind::Shape && mesh->geometry) {
            // The matrices as the scene keeps them: the knife cuts what the view shows.
            const glm::mat4 toFrame = workFrame * mesh->worldMatrix;
            std::vector<glm::dvec2> points;
            for (const glm::vec3 &v : mesh->geometry->position.values) {
                const glm::vec4 p = toFrame * glm::vec4(v, 1.0f);
                // Height is dropped after the transform, so X and Y are those of the work frame
                // and not of the mesh.
                const glm::dvec2 q(p.x, p.y);
                // Points that differ only in height coincide once flattened: (1, 2, 0) and (1, 2,
                // 5) both become (1, 2). Only the point just before is compared, and exactly, so a
                // last point equal to the first stays and a closed contour remains closed.
                if (!points.empty() && points.back() == q)
                    continue;
                points.push_back(q);
            }
            if (!points.empty())
                input.contours.emplace_back(points);
        }
        for (Mesh *child : mesh->children)
            collect(child);
    };
    for (Mesh *mesh : meshes)
        collect(mesh);
    return input;
}

// Collects the axis node's placement, the triangle meshes of the part and the boxes of the models
// to carve. Without an axis node it returns early with the tool parameters alone.
cam::RotaryReliefInput rotaryReliefInputOf(Scene &scene, const std::vector<Mesh *> &targets,
                                           toolpath::PathGenParams primary,
                                           std::vector<toolpath::PathGenParams> furtherTools)
{
    cam::RotaryReliefInput input;
    input.primary = std::move(primary);
    input.furtherTools = std::move(furtherTools);
    AxisNodeMesh *node = scene.currentAxisNode();
    if (!node)
        return input;
    // Has to come before the node's matrix is read for nodeWorld.
    refreshWorldMatrices(node);
    input.hasNode = true;
    input.nodeWorld = node->worldMatrix;
    std::vector<Mesh *> parts;
    // Looked up, not created: a scene without the layer has no part.
    const auto layer = scene.layers.find("Coordinate");
    if (layer != scene.layers.end()) {
        // The view's dynamic mesh hangs under the node as an ordinary mesh but is no part: its
        // placeholder square would stand in the carving.
        const auto keep = [&parts](Mesh *m) {
            // The kinds are tested as bit flags, so either of the two is enough. The geometry test
            // lets the loop below use the pointer unchecked.
            if ((m->kind & (MeshKind::Ordinary | MeshKind::FaceSelectable)) != 0 && m->geometry &&
                m->name != kDynamicMeshName)
                parts.push_back(m);
        };
        for (const MeshRef &top : layer->second)
            if (top)
                top->traverse(keep);
    }
    for (Mesh *mesh : parts) {
        // Triangle geometries only: line meshes have no faces to hit.
        if (mesh->geometry->drawMode != kDrawTriangles)
            continue;
        refreshWorldMatrices(mesh);
        cam::RotaryPartPiece piece;
        piece.mesh.positions = mesh->geometry->position.values;
        piece.mesh.indices = mesh->geometry->indices.values;
        piece.world = mesh->worldMatrix;
        input.part.push_back(std::move(piece));
    }
    // The boxes come from the targets that pass the same kind and geometry test. When none does,
    // as with an empty list or only line drawings, the whole part counts as the model.
    std::vector<Mesh *> models;
    for (Mesh *m : targets)
        if (m && (m->kind & (MeshKind::Ordinary | MeshKind::FaceSelectable)) != 0 && m->geometry)
            models.push_back(m);
    if (models.empty())
        models = parts;
    for (Mesh *m : models)
        input.carvedBoxes.push_back(m->worldBoundingBox());
    return input;
}

// Without geometry the mesh data is left unset, while the matrix and the face picks are still
// filled in. The matrix is read as it stands, since a const mesh is not refreshed here.
cam::ChamferFaceModel chamferFaceModelOf(const Mesh &mesh)
{
    cam::ChamferFaceModel model;
    if (mesh.geometry) {
        auto data = std::make_shared<MeshData>();
        data->positions = mesh.geometry->position.values;
        data->indices = mesh.geometry->indices.values;
        data->faceIds = mesh.geometry->face_id.values;
        model.data = std::move(data);
    }
    model.worldMatrix = mesh.worldMatrix;
    model.selectedFaces = mesh.selectedFaces;
    model.pickedFace = mesh.pickedFace;
    return model;
}

std::vector<cam::ChamferFaceModel> chamferFaceModelsOf(Scene &scene)
{
    std::vector<cam::ChamferFaceModel> models;
    // Selected trees may overlap. If G holds H, H holds F, and both G and H are selected, F is
    // reached twice but listed once.
    std::unordered_set<const Mesh *> seen;
    for (Mesh *selected : scene.selection) {
        if (!selected)
            continue;
        selected->traverse([&](Mesh *m) {
            // The insertion comes last in the test, so only meshes that qualify are recorded as
            // seen.
            if (m->kind != MeshKind::FaceSelectable || !m->geometry || !seen.insert(m).second)
                return;
            models.push_back(chamferFaceModelOf(*m));
        });
    }
    return models;
}

// The inverse of the node's world matrix takes world points into the node's frame: with the node
// moved to (10, 0, 0), world point (12, 0, 0) becomes (2, 0, 0). Without a node the identity
// leaves points in world coordinates.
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
    // The further tools are moved through both overloads into the input, so the parameter must not
    // be used after this call.
    return pocket2DInputOf(meshes, primary, std::move(furtherTools), workFrameOf(scene),
                           selectionCentreOf(scene));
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
