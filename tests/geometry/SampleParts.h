#pragma once

// Installed sample parts for the mesh tests: read when present, skipped when absent.

#include <geometry/mesh/MeshData.h>

#include <optional>

namespace GeometryTest {

// The STL file at path read through the STL reader, or nothing when it is not installed. A
// file that is there but does not read fails the calling test.
std::optional<MeshData> readSamplePart(const char *path);

} // namespace GeometryTest
