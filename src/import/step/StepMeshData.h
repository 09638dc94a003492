#pragma once

#include <render/primitives/Mesh.h>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <cstdint>
#include <vector>

// Mesh data of a STEP solid before it becomes meshes: one record for the
// triangulated faces, one for the boundary lines of the edges.
struct StepMeshData
{
    std::vector<glm::vec3> positions;
    // Faces only: one per vertex.
    std::vector<glm::vec3> normals;
    std::vector<glm::vec2> uvs;
    // Faces: three per triangle. Edges: two per segment, padded with the
    // last index to a multiple of three.
    std::vector<std::uint32_t> indices;
    // Faces only: per vertex, the 1-based position of its face in the face
    // map of the shape, which is how faces are stored everywhere else.
    std::vector<float> faceIds;
    // Faces only: one record and one neighbour list per face of the map.
    std::vector<FaceRecord> faceRecords;
    std::vector<std::vector<std::int32_t>> faceAdjacency;
};
