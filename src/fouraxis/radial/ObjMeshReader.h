#pragma once

#include "PlannerMesh.h"

#include <cstddef>
#include <filesystem>
#include <string>

namespace fouraxis::radial {

// Bounds on what one OBJ file may ask for, so a hostile file cannot exhaust memory.
constexpr std::size_t kObjMaxLineBytes = 1u << 20;
constexpr std::size_t kObjMaxVertices = 50'000'000;
constexpr std::size_t kObjMaxTriangles = 50'000'000;
constexpr std::size_t kObjMaxFaceCorners = 4096;

// Vertex positions and polygon faces of a Wavefront OBJ file, each face cut into triangles
// inside it (a convex one as the fan around its first corner); everything else is ignored. Throws std::runtime_error naming the line (or the path)
// for a file that cannot be read, a bad or non-finite vertex, a face index out of range, a
// line, face or mesh over the bounds above, or no triangle at all; std::invalid_argument and
// std::out_of_range for an index that is no 32-bit integer, also naming the line.
PlannerMesh readObjMesh(const std::filesystem::path &path);

// The zero-based vertex index of a face token (the text before its first '/'): one-based, or
// counted back from the last vertex read so far when negative. The range is the caller's.
int parseObjVertexIndex(const std::string &token, std::size_t vertexCount);

} // namespace fouraxis::radial
