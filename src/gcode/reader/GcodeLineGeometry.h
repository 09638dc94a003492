#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace gcode {
struct CNC;
}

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
//
// The viewer's own geometry holds no vertices of the moves: they are made from the moves as
// they are written out (a large program's vertices would take more memory than its moves),
// so it stays valid only while the viewer keeps the program it was built from. Vertices in
// `vertices` follow the made ones.
struct GcodeLineGeometry
{
    std::vector<GcodeVertex> vertices;
    // Runs of drawn moves (first, end) of the program's moves whose vertices are made, piece
    // by piece, when written; each drawn piece whose start and end differ makes
    // `madeVertices` count two. Of an arc kept whole, the first piece is drawn where the
    // move before it continues the path, the others always.
    const gcode::CNC *program = nullptr;
    std::vector<std::pair<std::size_t, std::size_t>> ranges;
    std::size_t madeVertices = 0;
    std::array<float, 3> boxMin{};
    std::array<float, 3> boxMax{};
    std::int32_t maxLine = 0;

    std::size_t vertexCount() const { return madeVertices + vertices.size(); }
    // Hands every vertex to `write` in order, in pieces of at most `piece` vertices for the
    // made ones and one piece for `vertices`. A piece is held beside the program: about a
    // hundred kilobytes, so that the upload adds little to what a load holds, and for a small
    // program no more than a sixteenth of what its moves take (down to 16 kB): two
    // vertices take more than a move, and an arc kept whole makes many.
    using Writer = std::function<void(const GcodeVertex *vertices, std::size_t count)>;
    void writeVertices(const Writer &write, std::size_t piece = std::size_t(1) << 12) const;
    // Every vertex in one list, as writeVertices writes them.
    std::vector<GcodeVertex> allVertices() const;
};
