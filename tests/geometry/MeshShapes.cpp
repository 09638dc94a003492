/*
 * Builds closed box, torus and sphere meshes from shared vertices and joins meshes into one. Every
 * triangle is wound counter-clockwise seen from outside, so normals from the winding point
 * outwards. Vertices are stored in a fixed order that the index arithmetic relies on, so the two
 * must change together.
 */
#include "MeshShapes.h"

#include <cmath>
#include <cstdint>

namespace GeometryTest {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Splits along the diagonal a-c. Corners go round the quad in order, and both halves keep that
// direction.
void addQuad(TriangleMesh &mesh, std::uint32_t a, std::uint32_t b, std::uint32_t c,
             std::uint32_t d)
{
    mesh.triangles.push_back({a, b, c});
    mesh.triangles.push_back({a, c, d});
}

} // namespace

TriangleMesh boxMesh(const glm::vec3 &lo, const glm::vec3 &hi)
{
    TriangleMesh mesh;
    // Corners 0 to 3 go round the bottom and corner i + 4 lies directly above corner i. Swapping
    // lo and hi in one coordinate would turn the box inside out.
    mesh.vertices = {{lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, hi.y, lo.z},
                     {lo.x, hi.y, lo.z}, {lo.x, lo.y, hi.z}, {hi.x, lo.y, hi.z},
                     {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}};
    // Runs against the order of the corners so that the bottom faces down.
    addQuad(mesh, 0, 3, 2, 1);
    addQuad(mesh, 4, 5, 6, 7);
    addQuad(mesh, 0, 1, 5, 4);
    addQuad(mesh, 1, 2, 6, 5);
    addQuad(mesh, 2, 3, 7, 6);
    addQuad(mesh, 3, 0, 4, 7);
    return mesh;
}

TriangleMesh torusMesh(const glm::vec3 &centre, float R, float r, int ringSteps, int tubeSteps)
{
    TriangleMesh mesh;
    // The remainders join the last step to the first without duplicate seam vertices: with 4 ring
    // steps and 3 tube steps, index(4, 1) is 1.
    const auto index = [&](int i, int j) {
        return static_cast<std::uint32_t>((i % ringSteps) * tubeSteps + (j % tubeSteps));
    };
    for (int i = 0; i < ringSteps; ++i) {
        const double phi = 2.0 * kPi * i / ringSteps;
        for (int j = 0; j < tubeSteps; ++j) {
            const double theta = 2.0 * kPi * j / tubeSteps;
            const double radial = R + r * std::cos(theta);
            mesh.vertices.emplace_back(centre.x + static_cast<float>(radial * std::cos(phi)),
                                       centre.y + static_cast<float>(radial * std::sin(phi)),
                                       centre.z + static_cast<float>(r * std::sin(theta)));
        }
    }
    for (int i = 0; i < ringSteps; ++i)
        for (int j = 0; j < tubeSteps; ++j)
            addQuad(mesh, index(i, j), index(i + 1, j), index(i + 1, j + 1), index(i, j + 1));
    return mesh;
}

TriangleMesh sphereMesh(const glm::vec3 &centre, float radius, int slices, int stacks)
{
    TriangleMesh mesh;
    mesh.vertices.emplace_back(centre.x, centre.y, centre.z - radius);
    for (int k = 1; k < stacks; ++k) {
        // Measured from the lower pole, so z rises with k.
        const double polar = kPi * k / stacks;
        for (int i = 0; i < slices; ++i) {
            const double azimuth = 2.0 * kPi * i / slices;
            mesh.vertices.emplace_back(
                centre.x + static_cast<float>(radius * std::sin(polar) * std::cos(azimuth)),
                centre.y + static_cast<float>(radius * std::sin(polar) * std::sin(azimuth)),
                centre.z - static_cast<float>(radius * std::cos(polar)));
        }
    }
    mesh.vertices.emplace_back(centre.x, centre.y, centre.z + radius);
    // Skips the lower pole at index 0. Rings count from 1: with 8 slices, ring(2, 8) wraps to
    // ring(2, 0), which is 9. At least 2 stacks are needed, or there is no ring for the poles to
    // join.
    const auto ring = [&](int k, int i) {
        return static_cast<std::uint32_t>(1 + (k - 1) * slices + (i % slices));
    };
    const auto top = static_cast<std::uint32_t>(mesh.vertices.size() - 1);
    for (int i = 0; i < slices; ++i) {
        mesh.triangles.push_back({0, ring(1, i + 1), ring(1, i)});
        // With 2 stacks this adds nothing, as both pole fans share the single ring.
        for (int k = 1; k + 1 < stacks; ++k)
            addQuad(mesh, ring(k, i), ring(k, i + 1), ring(k + 1, i + 1), ring(k + 1, i));
        mesh.triangles.push_back({ring(stacks - 1, i), ring(stacks - 1, i + 1), top});
    }
    return mesh;
}

void appendMesh(TriangleMesh &mesh, const TriangleMesh &part)
{
    // Must be read before the insert: appended to an 8-vertex box, triangle {0, 3, 2} becomes {8,
    // 11, 10}. The part must not be the mesh itself, since a vector cannot insert its own range.
    const auto offset = static_cast<std::uint32_t>(mesh.vertices.size());
    mesh.vertices.insert(mesh.vertices.end(), part.vertices.begin(), part.vertices.end());
    for (const TriangleMesh::Triangle &t : part.triangles)
        mesh.triangles.push_back({t[0] + offset, t[1] + offset, t[2] + offset});
}

} // namespace GeometryTest
