/*
 * Reads selected meshes into plain values that a laser job can use without touching the scene.
 * Image meshes give a picture with its size, centre and turn; any mesh gives an outline with its
 * segments, box, matrix and contour. Contours are found by walking the mesh's children and are
 * expressed in the work frame, whereas segment positions stay local. Both readers keep the input
 * order and skip null meshes.
 */
#include "LaserSources.h"

#include "CamShapes.h"

#include <render/primitives/Geometry.h>
#include <render/primitives/Mesh.h>
#include <render/primitives/MeshBasicMaterial.h>
#include <render/scene/PictureExchange.h>
#include <render/scene/Scene.h>

#include <cmath>
#include <utility>

namespace preview {

namespace {

QImage shownPicture(const Mesh *mesh)
{
    // The cast yields null for a null material as well as for another type, and both then use the
    // mesh's texture.
    if (const auto *basic = dynamic_cast<const MeshBasicMaterial *>(mesh->material))
        if (!basic->picture().isNull())
            return basic->picture();
    return meshTextureToImage(mesh);
}

// The contour of the last mesh with positions met depth-first under mesh: its own line
// geometry first, then each child's, a later one replacing an earlier one.
void visitOutline(const Mesh *mesh, const glm::mat4 &toWork, std::vector<glm::dvec2> &contour)
{
    // A mesh of another kind adds no contour itself, but its children are still visited. With no
    // match anywhere below, the caller's contour stays empty.
    if (mesh->kind == MeshKind::Shape && mesh->geometry && !mesh->geometry->position.values.empty())
        contour = toolpath::laserContourPoints(mesh->geometry->position.values,
                                               toWork * mesh->worldMatrix);
    for (const Mesh *child : mesh->children)
        if (child)
            visitOutline(child, toWork, contour);
}

} // namespace

std::vector<cam::LaserImageSource> laserImageSourcesOf(const std::vector<Mesh *> &meshes)
{
    std::vector<cam::LaserImageSource> sources;
    for (Mesh *mesh : meshes) {
        if (!mesh || mesh->kind != MeshKind::Transparent)
            continue;
        cam::LaserImageSource source;
        source.picture = shownPicture(mesh);
        const Box3 box = mesh->worldBoundingBox();
        // The extents are those of the axis-aligned world box, so they already include the turn: a
        // 20 x 10 picture turned by 90 degrees reads as 10 x 20.
        source.width = std::fabs(box.max.x - box.min.x);
        source.height = std::fabs(box.max.y - box.min.y);
        source.centre = mesh->centerInParent();
        // The turn about Z is that of the local matrix's X axis.
        const glm::mat4 &m = mesh->localMatrix;
        source.angleDegrees =
            static_cast<float>(std::atan2(double(m[0][1]), double(m[0][0])) * 180.0 / M_PI);
        sources.push_back(std::move(source));
    }
    return sources;
}

std::vector<toolpath::LaserOutlineData> laserOutlinesOf(const std::vector<Mesh *> &meshes,
                                                        Scene *scene)
{
    std::vector<toolpath::LaserOutlineData> outlines;
    const glm::mat4 toWork = scene ? workFrameOf(*scene) : glm::mat4(1.0f);
    for (Mesh *mesh : meshes) {
        if (!mesh)
            continue;
        toolpath::LaserOutlineData outline;
        outline.kind = mesh->kind;
        // A mesh without geometry still gives an outline, with no positions, because its children
        // may hold the contour.
        if (mesh->geometry)
            outline.positions = mesh->geometry->position.values;
        mesh->updateBoundingBox();
        outline.worldBox = mesh->worldBoundingBox();
        outline.worldMatrix = mesh->worldMatrix;
        visitOutline(mesh, toWork, outline.contourPoints);
        outlines.push_back(std::move(outline));
    }
    return outlines;
}

} // namespace preview
