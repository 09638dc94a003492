#pragma once

#include <render/primitives/Mesh.h>

#include <string>
#include <vector>

// Names and kinds of scene meshes the controller's edits look for.
namespace workarea::scene {

// The stock grid mesh.
inline constexpr const char *kStockGrid = "grid";
// A model's group mesh, the parent of the model's meshes.
inline constexpr int kModelGroupKind = 256;
inline constexpr int kImageKind = 32;

// Vector outlines and pictures: they move, turn and scale in the XY plane only.
inline bool isFlatMesh(const Mesh *mesh)
{
    return mesh && (mesh->kind == MeshKind::Shape || mesh->kind == MeshKind::Transparent);
}

// The ids of the meshes, nulls left out.
inline std::vector<std::string> idsOf(const std::vector<Mesh *> &meshes)
{
    std::vector<std::string> ids;
    ids.reserve(meshes.size());
    for (const Mesh *mesh : meshes)
        if (mesh)
            ids.push_back(mesh->id);
    return ids;
}

} // namespace workarea::scene
