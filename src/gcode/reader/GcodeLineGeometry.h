#pragma once

#include <array>
#include <cstdint>
#include <vector>

// One vertex of the viewer's line mesh, laid out as the GPU buffer takes it (28 bytes).
struct GcodeVertex
{
    // Position, mm; w is 0 in the viewer's geometry.
    float x = 0;
    float y = 0;
    float z = 0;
    float w = 0;
    // Cutting power 0..1 of the move, 0 for rapid moves.
    float power = 0;
    // Source line of the move, compared with the display position.
    float line = 0;
    float tool = 0;
};
static_assert(sizeof(GcodeVertex) == 28, "the vertex buffer layout expects 28 bytes");

// The drawn moves of a loaded program as plain data: pairs of vertices, one pair per segment,
// with their box and largest line. Built by the viewer, uploaded by its renderer.
struct GcodeLineGeometry
{
    std::vector<GcodeVertex> vertices;
    std::array<float, 3> boxMin{};
    std::array<float, 3> boxMax{};
    std::int32_t maxLine = 0;
};
