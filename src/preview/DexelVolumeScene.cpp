/*
 * Turns a compressed volume into a Phong mesh of its boxes and hangs it on the scene's axis node.
 * The local MeshRef owns the mesh until the node takes it, and null comes back when no mesh could
 * be made.
 */
#include "internal/DexelVolumeScene.h"

#include <render/primitives/Mesh.h>
#include <render/scene/MeshRef.h>
#include <render/scene/Scene.h>
#include <simulation/dexel/DexelVolumeExport.h>

#include <glm/vec3.hpp>

#include <vector>

Mesh *addVolumeToScene(Scene &scene, const DexelNS::CompressedVolume &volume)
{
    const DexelNS::VolumeBoxes boxes = DexelNS::volumeBoxes(volume, false);
    std::vector<glm::vec3> positions;
    positions.reserve(boxes.vertices.size());
    for (const auto &v : boxes.vertices)
        positions.emplace_back(v[0], v[1], v[2]);
    // Held until the node takes it: a scene without a node leaves nothing behind.
    const MeshRef mesh(Mesh::createPhongMesh(positions, boxes.indices, {}, {}));
    if (!mesh)
        return nullptr;
    return scene.attachToAxisNode(mesh.get());
}
