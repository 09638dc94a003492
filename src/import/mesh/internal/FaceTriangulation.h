#pragma once

#include <glm/vec3.hpp>

#include <cstddef>
#include <cstdint>
#include <vector>

// The triangles of one polygon face of a mesh file: corners holds the
// positions of its n corners in order, numbers their vertex numbers. Three
// vertex numbers per triangle are appended to out, wound like the polygon.
// A convex quad is split from its first corner; any other polygon is laid
// on the plane of its Newell normal and triangulated by a constrained
// Delaunay triangulation, O(n log n) however many corners it has. A polygon
// that crosses itself loses the triangles at its crossings. Any thread.
void triangulateFace(const std::vector<glm::vec3> &corners, const std::uint32_t *numbers,
                     std::vector<std::uint32_t> &out);
