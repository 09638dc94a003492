#pragma once

#include "FaceRecord.h"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <cstdint>
#include <vector>

// What the indices of a MeshData join: three per triangle, or two per line
// segment (a line list may end in repeats of its last index).
enum class MeshPrimitive
{
    Triangles,
    Lines,
};

// A triangle or line mesh as plain values, in millimetres: what importers
// answer and what mesh geometry, toolpath generation and the view's meshes
// are built from. Attribute lists are empty or hold one entry per position
// (flat-shaded normals may hold one per index instead, taken by vertex
// number); indices refer to positions. Any thread.
struct MeshData
{
    MeshPrimitive primitive = MeshPrimitive::Triangles;
    std::vector<glm::vec3> positions;
    std::vector<glm::vec3> normals;
    std::vector<glm::vec2> uvs;
    std::vector<std::uint32_t> indices;
    // Face-numbered solids: per position, the id of the B-rep face it lies
    // on (stored as float, as the view's attribute takes it).
    std::vector<float> faceIds;
    // Face-numbered solids: one record and one neighbour list per face of
    // the solid's face map, in map order (the list of face id k at k - 1).
    std::vector<FaceRecord> faceRecords;
    std::vector<std::vector<std::int32_t>> faceAdjacency;

    bool isEmpty() const { return positions.empty(); }
    bool isLines() const { return primitive == MeshPrimitive::Lines; }
};

// The mesh records of an imported STEP solid go by this name too.
using StepMeshData = MeshData;
