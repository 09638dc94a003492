/*
 * Gathers the scene's model meshes and draws a mesh's outlines, with those of the models inside
 * it, as coloured line meshes. Both public preview calls go through buildPreviewContours and
 * differ only in how many outlines they draw. The sections are computed on a copy of the models,
 * addressed by index with the target in front, and the resulting contours become line meshes in
 * previewMesh. A preview that the scene attaches belongs to the scene, while the others go back to
 * the caller in unique pointers.
 */
#include "AreaSlicer.h"

#include "PocketSnapshot.h"

#include <cam/PocketSections.h>

#include <render/primitives/Geometry.h>
#include <render/primitives/Line3DGeometry.h>
#include <render/primitives/Mesh.h>
#include <render/primitives/MeshBasicMaterial.h>
#include <render/scene/Scene.h>
#include <toolpath/path/ToolpathUtils.h>

#include <utility>

namespace {

constexpr const char *kContourPreviewPrefix = "tempMeshFaceContour_";
constexpr const char *kContourPreviewColour = "#FF00D9";

glm::vec3 previewColour()
{
    const toolpath::ColorTriple c = toolpath::colorFromName(kContourPreviewColour);
    return {c.r, c.g, c.b};
}

std::unique_ptr<Mesh> previewMesh(const std::vector<glm::vec3> &lines)
{
    auto mesh = std::make_unique<Mesh>(new Line3DGeometry(lines),
                                       new MeshBasicMaterial(previewColour()), MeshKind::Ordinary);
    mesh->kind = MeshKind::Shape;
    mesh->pickable = true;
    mesh->name = kContourPreviewPrefix + mesh->id;
    return mesh;
}

// Kind bit 1 or 1024, with a geometry.
bool isModelMesh(const Mesh *mesh)
{
    return mesh && (mesh->kind & (MeshKind::Ordinary | MeshKind::FaceSelectable)) != 0 &&
           mesh->geometry != nullptr;
}

} // namespace

AreaSlicer::AreaSlicer(Scene *workScene) : scene(workScene) {}

std::vector<Mesh *> AreaSlicer::collectModelMeshes()
{
    std::vector<Mesh *> found;
    if (!scene)
        return found;
    for (const MeshRef &top : scene->layers[SceneLayer::Coordinate]) {
        top->traverse([&found](Mesh *m) {
            if (isModelMesh(m))
                found.push_back(m);
        });
    }
    return found;
}

// Without a target both lists stay empty. A target without outlines also ends the call early, so
// no inner previews are made for it either.
AreaSlicer::PreviewMeshes AreaSlicer::buildPreviewContours(std::vector<Mesh *> modelMeshes,
                                                           Mesh *target, bool firstOnly)
{
    PreviewMeshes result;
    if (!target)
        return result;
    // The outlines are the pocket's own, read off a copy of the models as they are now.
    std::vector<Mesh *> read{target};
    read.insert(read.end(), modelMeshes.begin(), modelMeshes.end());
    std::vector<std::size_t> taken;
    cam::PocketScene models = slicer::pocketSceneOf(scene, read, taken);
    const cam::PocketSections sections(models);
    // The box goes into outlineContours empty and supplies the height of the drawn lines, so its
    // minimum z can be read only after that call.
    Box3 box;
    const std::vector<FlaggedContour> outlines =
        sections.outlineContours({taken.front()}, box, false);
    const float bottom = box.min.z;
    if (outlines.empty())
        return result;
    // The early return above guarantees at least one outline, so drawing exactly one is valid
    // here.
    const std::size_t drawn = firstOnly ? 1 : outlines.size();
    for (std::size_t i = 0; i < drawn; ++i) {
        std::unique_ptr<Mesh> mesh =
            previewMesh(cam::sectionLinePositions(outlines[i].points, bottom));
        // Ownership is given up only once attaching has succeeded; a unique pointer kept beyond
        // that would delete a mesh the scene still holds.
        if (scene && scene->attachToAxisNode(mesh.get()))
            result.attached.push_back(mesh.release());
        else
            result.inner.push_back(std::move(mesh)); // no node: the caller keeps it
    }
    // The first index is the target's own, so it is skipped and the target is not tested as lying
    // inside itself.
    const cam::MeshIndices others(taken.begin() + 1, taken.end());
    for (const FlaggedContour &contour : sections.innerMeshOutlines(others, box))
        result.inner.push_back(previewMesh(cam::sectionLinePositions(contour.points, bottom)));
    return result;
}

AreaSlicer::PreviewMeshes AreaSlicer::previewContours(std::vector<Mesh *> modelMeshes, Mesh *target)
{
    return buildPreviewContours(std::move(modelMeshes), target, false);
}

AreaSlicer::PreviewMeshes AreaSlicer::previewFirstContours(std::vector<Mesh *> modelMeshes,
                                                           Mesh *target)
{
    return buildPreviewContours(std::move(modelMeshes), target, true);
}
