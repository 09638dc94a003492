#include "SceneBvh.h"

#include "AxisNodeMesh.h"
#include "Scene.h"

#include "../internal/Log.h"
#include "../primitives/Geometry.h"
#include "../primitives/Mesh.h"

#include <simulation/bvh/Bvh.h>

#include <glm/mat4x4.hpp>
#include <glm/matrix.hpp>

#include <cstdint>

bool meshBvhVertices(Scene &scene, const std::vector<Mesh *> &meshes, std::vector<float> &vertices)
{
    vertices.clear();
    if (meshes.empty())
        return false;
    AxisNodeMesh *node = scene.currentAxisNode();
    if (!node) {
        qCWarning(lcRender) << "mesh BVH not built:" << meshes.size()
                            << "meshes but the scene has no current coordinate node";
        return false;
    }
    refreshWorldMatrices(node);
    const glm::mat4 toNode = glm::inverse(node->worldMatrix);
    for (Mesh *mesh : meshes) {
        // Triangle geometries only: line meshes (toolpaths, outlines) have no faces to hit.
        if (!mesh || !mesh->geometry || mesh->geometry->drawMode != kDrawTriangles)
            continue;
        const std::vector<glm::vec3> positions = mesh->geometry->unindexedPositions();
        const glm::mat4 m = toNode * mesh->worldMatrix;
        const std::size_t corners = positions.size() / 3 * 3;
        vertices.reserve(vertices.size() + corners * 3);
        for (std::size_t i = 0; i < corners; ++i) {
            // As a point: w = 1 and no perspective division.
            const glm::vec4 p = m * glm::vec4(positions[i], 1.0f);
            vertices.insert(vertices.end(), {p.x, p.y, p.z});
        }
    }
    return true;
}

std::shared_ptr<simulation::BVHImp::BVH> buildMeshBvh(Scene &scene,
                                                      const std::vector<Mesh *> &meshes)
{
    std::vector<float> vertices;
    if (!meshBvhVertices(scene, meshes, vertices))
        return nullptr;
    std::vector<std::uint32_t> indices(vertices.size() / 3);
    for (std::size_t i = 0; i < indices.size(); ++i)
        indices[i] = static_cast<std::uint32_t>(i);
    return simulation::BVHImp::BVH::create(vertices, indices);
}
