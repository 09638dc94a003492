/*
 * Gathers the triangle corners of the listed meshes into one flat vertex array, moves them into
 * the current coordinate node's frame, and builds a single BVH from them. Corners are not shared
 * between triangles, so the index list simply counts upward.
 */
#include "SceneBvh.h"

#include "AxisNodeMesh.h"
#include "Scene.h"

#include "../internal/Log.h"
#include "../primitives/Geometry.h"
#include "../primitives/Mesh.h"

#include <compute/bvh/Bvh.h>

#include <glm/mat4x4.hpp>
#include <glm/matrix.hpp>

#include <cstdint>

std::shared_ptr<simulation::BVHImp::BVH> buildMeshBvh(Scene &scene,
                                                      const std::vector<Mesh *> &meshes)
{
    if (meshes.empty())
        return nullptr;
    AxisNodeMesh *node = scene.currentAxisNode();
    if (!node) {
        qCWarning(lcRender) << "mesh BVH not built:" << meshes.size()
                            << "meshes but the scene has no current coordinate node";
        return nullptr;
    }
    refreshWorldMatrices(node);
    // The refresh must come first: this inverse is taken from the node's stored worldMatrix, and a
    // stale one would shift the whole BVH.
    const glm::mat4 toNode = glm::inverse(node->worldMatrix);

    std::vector<float> vertices;
    std::vector<std::uint32_t> indices;
    for (Mesh *mesh : meshes) {
        // Triangle geometries only: line meshes (toolpaths, outlines) have no faces to hit.
        if (!mesh || !mesh->geometry || mesh->geometry->drawMode != kDrawTriangles)
            continue;
        const std::vector<glm::vec3> positions = mesh->geometry->unindexedPositions();
        const glm::mat4 m = toNode * mesh->worldMatrix;
        // Rounds down to whole triangles: 8 positions give 6 corners, and the two left over are
        // dropped.
        const std::size_t corners = positions.size() / 3 * 3;
        vertices.reserve(vertices.size() + corners * 3);
        for (std::size_t i = 0; i < corners; ++i) {
            // As a point: w = 1 and no perspective division.
            const glm::vec4 p = m * glm::vec4(positions[i], 1.0f);
            vertices.insert(vertices.end(), {p.x, p.y, p.z});
            // The size before the push is the next corner's number.
            indices.push_back(static_cast<std::uint32_t>(indices.size()));
        }
    }
    return simulation::BVHImp::BVH::create(vertices, indices);
}
