#include "internal/SectionLineMesh.h"

#include <cam/PocketSections.h>

#include <render/primitives/AxisGeometry.h>
#include <render/primitives/Mesh.h>
#include <render/primitives/MeshBasicMaterial.h>
#include <render/scene/AxisNodeMesh.h>
#include <render/scene/Scene.h>

namespace preview {

std::vector<glm::vec3> closedLineList(const std::vector<glm::dvec2> &ring, float z)
{
    return cam::sectionLinePositions(ring, z);
}

std::unique_ptr<Mesh> sectionLineMesh(Scene *scene, const std::vector<glm::dvec2> &ring, float z,
                                      const glm::vec3 &vertexColour,
                                      const glm::vec3 &materialColour)
{
    auto mesh = std::make_unique<Mesh>(new AxisGeometry(closedLineList(ring, z), vertexColour),
                                       new MeshBasicMaterial(materialColour), MeshKind::Ordinary);
    mesh->kind = MeshKind::Shape;
    mesh->name = kSectionMeshName;
    // Work-frame rings shown in the coordinate node's frame.
    AxisNodeMesh *node = scene ? scene->currentAxisNode() : nullptr;
    if (node)
        mesh->setMatrix(node->worldMatrix * mesh->worldMatrix, false);
    mesh->updateBoundingBox();
    return mesh;
}

} // namespace preview
