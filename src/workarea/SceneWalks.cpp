/*
 * Builds callbacks that handle one mesh at a time: some collect meshes or ids into the caller's
 * container, others recolour, show, hide or dim the mesh they are given. The collecting walks keep
 * a reference to the caller's variable, so it must outlive the walk. Each callback skips a null
 * mesh. The dimming walk and the one that undoes it sort meshes by the same test, so both need the
 * same reference mesh.
 */
#include "internal/SceneWalks.h"

#include <render/primitives/Material.h>
#include <render/primitives/Mesh.h>
#include <render/scene/MeshColor.h>
#include <render/scene/Scene.h>

#include <algorithm>

namespace SceneWalks {

namespace {

// A model group (also the filled-region preview) and the edge lines of a solid model.
constexpr int kModelGroup = 256;
constexpr int kSolidEdges = MeshKind::IgnoresStates;

// The kind of the reference, not of the mesh, widens the test: with a reference of kind 256 or
// Ordinary, every mesh passes, edge lines and toolpaths included. The walks ask this first, so
// their later branches then go unused.
bool dimsAsModel(const Mesh &mesh, const Mesh *reference)
{
    return mesh.kind == MeshKind::FaceSelectable ||
           (reference && (reference->kind == kModelGroup || reference->kind == MeshKind::Ordinary));
}

void unselect(Scene &scene, Mesh *mesh)
{
    const auto at = std::find(scene.selection.begin(), scene.selection.end(), mesh);
    if (at == scene.selection.end())
        return;
    // The iterator is used again after unhighlightMesh, so that call must not change the
    // selection. For the last selected mesh the whole highlight is cleared instead.
    if (scene.selection.size() >= 2) {
        scene.unhighlightMesh(mesh);
        scene.selection.erase(at);
    } else {
        scene.clearSelectionHighlight();
        scene.selection.clear();
    }
}

} // namespace

Walk collectVisibleOutlines(std::vector<Mesh *> &out)
{
    return [&out](Mesh *mesh) {
        if (mesh && mesh->kind != 0 && mesh->geometry && mesh->isVisible())
            out.push_back(mesh);
    };
}

Walk collectWithGeometry(std::vector<Mesh *> &out)
{
    return [&out](Mesh *mesh) {
        if (mesh && mesh->geometry && mesh->kind != MeshKind::Marker)
            out.push_back(mesh);
    };
}

Walk collectWithGeometryInSet(std::unordered_set<Mesh *> &out)
{
    return [&out](Mesh *mesh) {
        if (mesh && mesh->geometry && mesh->kind != MeshKind::Marker)
            out.insert(mesh);
    };
}

Walk collectPathPreviewUuids(std::vector<std::string> &out)
{
    return [&out](Mesh *mesh) {
        if (mesh && mesh->kind == MeshKind::Toolpath)
            out.push_back(mesh->id);
    };
}

// The string is also the "found" flag: once it holds an id, later meshes are ignored, and a string
// that is not empty on entry stays as it is.
Walk takeFirstUuid(std::string &uuid)
{
    return [&uuid](Mesh *mesh) {
        if (uuid.empty() && mesh && mesh->geometry)
            uuid = mesh->id;
    };
}

Walk setMeshColor(const glm::vec3 &colour)
{
    // The base colour too: a state change (the node made current on open, a pick released)
    // draws the base colour again, and the scene file keeps it.
    return [colour](Mesh *mesh) {
        if (mesh && mesh->kind != MeshKind::Marker)
            applyColor(mesh, colour, true);
    };
}

Walk setMeshShown(Scene &scene, bool shown)
{
    return [&scene, shown](Mesh *mesh) {
        if (!mesh || !mesh->geometry)
            return;
        // Deselecting comes first, so no hidden mesh stays selected. Markers can be hidden here
        // but are not shown again.
        if (!shown) {
            unselect(scene, mesh);
            mesh->setVisible(false);
        } else if (mesh->kind != MeshKind::Marker) {
            mesh->setVisible(true);
        }
    };
}

Walk dimForPreview(Scene &scene, const Mesh *reference)
{
    return [&scene, reference](Mesh *mesh) {
        if (!mesh || !mesh->geometry)
            return;
        const auto at = std::find(scene.selection.begin(), scene.selection.end(), mesh);
        // The last selected mesh stays in the selection. With three selected and all three walked,
        // two are erased and the third remains.
        if (at != scene.selection.end() && scene.selection.size() > 1)
            scene.selection.erase(at);
        if (dimsAsModel(*mesh, reference)) {
            if (mesh->material) {
                mesh->material->opacity = 0.2f;
                mesh->material->transparent = true;
            }
            mesh->pickable = false;
        } else if (mesh->kind == kSolidEdges) {
            setTransparency(*mesh, 1.0f);
        } else if (mesh->kind == MeshKind::Toolpath) {
            mesh->pickable = false;
        }
    };
}

// Earlier opacities are not remembered: model meshes and solid edges come back fully opaque,
// whatever they had before dimming.
Walk undimAfterPreview(const Mesh *reference)
{
    return [reference](Mesh *mesh) {
        if (!mesh || !mesh->geometry || mesh->kind == MeshKind::Marker)
            return;
        if (dimsAsModel(*mesh, reference)) {
            setTransparency(*mesh, 0.0f);
            mesh->pickable = true;
        } else if (mesh->kind == kSolidEdges) {
            setTransparency(*mesh, 0.0f);
        } else if (mesh->kind == MeshKind::Toolpath) {
            mesh->pickable = false;
        }
    };
}

// The value is transparency, not opacity: 0 gives an opaque mesh with blending off, 0.8 gives
// opacity 0.2, and 1 makes it invisible.
void setTransparency(Mesh &mesh, float t)
{
    if (!mesh.material)
        return;
    mesh.material->opacity = 1.0f - t;
    mesh.material->transparent = t > 0.0f;
}

} // namespace SceneWalks
