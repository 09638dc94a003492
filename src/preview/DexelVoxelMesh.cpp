/*
 * Builds a Phong mesh from the surface a voxel rebuilder has ready and mixes a grey stock tint
 * into its materials. The mesh is returned without being added to a scene, and null stands for no
 * surface or no mesh.
 */
#include "internal/DexelVoxelMesh.h"

#include <render/primitives/Material.h>
#include <render/primitives/Mesh.h>
#include <simulation/dexel/DexelVoxelRebuilder.h>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <cstdint>
#include <vector>

namespace {

constexpr const char *kDexelVoxelMeshName = "DexelVoxelMesh";
const glm::vec3 kStockTint(0.72f, 0.72f, 0.74f);

} // namespace

Mesh *makeDexelVoxelMesh(const DexelVoxelRebuilder &builder)
{
    const SurfaceMesh &surface = builder.surfaceMesh();
    if (!builder.hasMesh() || surface.triangles.empty())
        return nullptr;
    std::vector<glm::vec3> positions;
    positions.reserve(surface.vertices.size());
    for (const auto &v : surface.vertices)
        positions.emplace_back(v[0], v[1], v[2]);
    std::vector<std::uint32_t> indices;
    indices.reserve(surface.triangles.size() * 3);
    for (const auto &t : surface.triangles)
        for (std::int32_t i : t)
            indices.push_back(static_cast<std::uint32_t>(i));
    Mesh *mesh = Mesh::createPhongMesh(positions, indices, {}, std::vector<glm::vec2>{});
    if (!mesh)
        return nullptr;
    mesh->name = kDexelVoxelMeshName;
    // The blend is the tint's share: at 0.25 a red channel of 0.4 becomes 0.4 * 0.75 + 0.72 * 0.25
    // = 0.48.
    const auto w = static_cast<float>(mesh->colorBlend);
    // One material may fill both slots: mix it once.
    Material *other = mesh->savedMaterial != mesh->material ? mesh->savedMaterial : nullptr;
    // Mixing a shared material twice would tint it too strongly, so the second slot is null then
    // and is skipped.
    for (Material *material : {mesh->material, other}) {
        if (!material)
            continue;
        const glm::vec3 colour = material->color * (1.0f - w) + kStockTint * w;
        material->setColor(colour);
        material->setBaseColor(colour);
    }
    return mesh;
}
