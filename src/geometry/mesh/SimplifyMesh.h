#pragma once

#include <glm/vec3.hpp>

#include <cstddef>
#include <cstdint>
#include <vector>

class JobContext;

// What a simplification did, beside its mesh.
struct SimplifyReport
{
    std::size_t inputTriangles = 0;   // triples given
    std::size_t skippedTriangles = 0; // of those, not valid for the mesh (left out)
    std::size_t targetTriangles = 0;  // what the ratio asked for (0 when nothing ran)
    std::size_t droppedTriangles = 0; // results no longer valid in float, left out

    // Triangles kept beyond the target: the error threshold stopped the collapses first.
    std::size_t shortfall(std::size_t resultTriangles) const
    {
        return resultTriangles > targetTriangles ? resultTriangles - targetTriangles : 0;
    }
};

// A simplified indexed triangle mesh: positions in the input's units, three indices per
// triangle, every triangle valid for the vertices.
struct SimplifiedMesh
{
    std::vector<glm::vec3> vertices;
    std::vector<std::uint32_t> triangles;
    SimplifyReport report;

    std::size_t triangleCount() const { return triangles.size() / 3; }
    bool reachedTarget() const { return report.shortfall(triangleCount()) == 0; }
};

// A triangle is valid for a mesh when its three indices are below the vertex count, pairwise
// different, and |(b - a) x (c - a)|^2, in float, is above 1e-12.
bool isValidMeshTriangle(const std::vector<glm::vec3> &vertices, std::uint32_t a, std::uint32_t b,
                         std::uint32_t c);

// Simplifies the mesh of `vertices` and `triangles` (three indices each) to about `ratio` of
// its valid triangles by quadric edge collapses (aggressiveness 7). Invalid triangles, and
// those with a corner that is not finite, are left out first; the ratio is clamped to [0.01, 1] and
// the target is ceil(valid x ratio), at least 1. Vertices no triangle uses are dropped and the rest
// renumbered in order. An input with fewer than 3 vertices or no valid triangle gives an empty
// mesh. job, when given, gets progress and may cancel (JobCancelled passes through). Throws
// GeometryError for a triangle list that is not whole triples, a ratio that is not a number, or a
// mesh too large for 32-bit tables. Any thread; calls share nothing.
SimplifiedMesh simplifyMesh(const std::vector<glm::vec3> &vertices,
                            const std::vector<std::uint32_t> &triangles, float ratio,
                            JobContext *job = nullptr);
