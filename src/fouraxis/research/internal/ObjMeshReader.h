#pragma once

#include "../../radial/PlannerMesh.h"

#include <cstddef>
#include <filesystem>
#include <string>

namespace fouraxis::radial {

// Bounds on what one OBJ file may ask for, so a hostile file cannot exhaust memory. The file's
// bytes and vertices are bounded as the model import bounds them (geometry/mesh/
// MeshFileBounds.h), so a file one reads the other reads too; a line is bounded by the file.
constexpr std::size_t kObjMaxTriangles = 50'000'000;
constexpr std::size_t kObjMaxFaceCorners = 4096;

// Vertex positions and polygon faces of a Wavefront OBJ file, each face cut into triangles
// inside it (a convex one as the fan around its first corner); everything else is ignored.
// Throws std::runtime_error naming the path for a file that cannot be opened or is larger than
// the model import reads, and naming the line for a file that cannot be read, a bad or
// non-finite vertex, a face index out of range, a face or mesh over the bounds, or no triangle
// at all; std::invalid_argument and std::out_of_range for an index that is no 32-bit integer,
// also naming the line.
PlannerMesh readObjMesh(const std::filesystem::path &path);

// The zero-based vertex index of a face token (the text before its first '/'): one-based, or
// counted back from the last vertex read so far when negative. The range is the caller's.
int parseObjVertexIndex(const std::string &token, std::size_t vertexCount);

} // namespace fouraxis::radial
