/*
 * Builds a group mesh with one flat, coloured child for each filled region found in the contours.
 * The caller owns the group, and the children are handed to it as they are made. Contours that
 * yield no region give an empty group, not null.
 */
#include "internal/FilledRegionMesh.h"

#include <toolpath/path/FilledRegions.h>

#include <render/primitives/Geometry.h>
#include <render/primitives/Mesh.h>
#include <render/primitives/MeshBasicMaterial.h>
#include <render/scene/MeshColor.h>

namespace preview {

std::unique_ptr<Mesh> makeFilledRegionMesh(const std::vector<std::vector<glm::vec3>> &contours,
                                           int precision, int parityModulus)
{
    const std::vector<toolpath::FilledRegion> regions =
        toolpath::buildFilledRegions(contours, precision, parityModulus);

    auto group = std::make_unique<Mesh>(kFilledRegionMeshName, nullptr, MeshKind::Ordinary);
    group->kind = kFilledRegionMeshKind;
    for (const toolpath::FilledRegion &region : regions) {
        auto geometry = std::make_unique<Geometry>();
        geometry->position.setData(region.positions);
        // Normals and texture coordinates need one entry per position; the regions lie flat, so
        // each normal points along +Z.
        geometry->normal.setData(
            std::vector<glm::vec3>(region.positions.size(), glm::vec3(0.0f, 0.0f, 1.0f)));
        geometry->uv.setData(std::vector<glm::vec2>(region.positions.size(), glm::vec2(0.0f)));
        geometry->indices.setData(region.indices);
        geometry->drawMode = kDrawTriangles;

        auto material = std::make_unique<MeshBasicMaterial>(region.colour);
        material->alpha = kFilledRegionAlpha;
        // The role keeps the region's parity on the material: 2 for odd, 1 for even.
        material->role = region.odd ? 2 : 1;

        // The mesh uploads the geometry and owns both from here on.
        auto *mesh = new Mesh(geometry.release(), material.release(), MeshKind::Ordinary);
        // The constructor is given the ordinary kind; this replaces it, so the children carry the
        // same kind as the group.
        mesh->kind = kFilledRegionMeshKind;
        applyColor(mesh, region.colour, true);
        // A preview surface, not something to pick.
        mesh->pickable = false;
        group->add(mesh);
    }
    return group;
}

} // namespace preview
