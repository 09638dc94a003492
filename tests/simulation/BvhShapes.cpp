/*
 * Builds test geometry from formulas alone: a terraced height field, a row of walls whose spacing
 * doubles, the rays that run along them, and a ball-shaped tool map. Nothing is random, so each
 * call with the same arguments gives the same data.
 */
#include "BvhMeshes.h"

#include <cmath>

// Generated meshes only, so the benchmark can build them without the test support.
namespace bvhtest {

FlatMesh reliefMesh(int cells)
{
    FlatMesh mesh;
    mesh.name = "relief " + std::to_string(cells);
    const int side = cells + 1;
    mesh.vertices.reserve(static_cast<std::size_t>(side) * side * 3);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            const float fx = static_cast<float>(x);
            const float fy = static_cast<float>(y);
            // Keeps the field 40 wide whatever the cell count, so more cells mean finer triangles:
            // 10 cells are 4 wide, 40 cells are 1 wide.
            const float s = 40.0f / static_cast<float>(cells);
            float z = 3.0f * std::sin(fx * s * 0.37f) * std::cos(fy * s * 0.23f)
                      + 0.5f * std::sin((fx + fy) * s * 1.7f);
            // Terraces: flat plateaus give rays that meet edges shared by coplanar triangles.
            if (z > 1.5f)
                z = 1.5f;
            mesh.vertices.push_back(fx * s);
            mesh.vertices.push_back(fy * s);
            mesh.vertices.push_back(z);
        }
    }
    mesh.indices.reserve(static_cast<std::size_t>(cells) * cells * 6);
    for (int y = 0; y < cells; ++y) {
        for (int x = 0; x < cells; ++x) {
            // Vertices are stored row by row. With 10 cells a row has 11, so cell x = 2, y = 1 has
            // corners 13, 14, 24 and 25 and becomes triangles 13-14-25 and 13-25-24, which share
            // the diagonal.
            const std::uint32_t a = static_cast<std::uint32_t>(y * side + x);
            const std::uint32_t b = a + 1;
            const std::uint32_t c = a + static_cast<std::uint32_t>(side);
            const std::uint32_t d = c + 1;
            mesh.indices.insert(mesh.indices.end(), {a, b, d, a, d, c});
        }
    }
    return mesh;
}

FlatMesh deepWalls()
{
    FlatMesh mesh;
    mesh.name = "deep walls";
    for (int i = -120; i <= 62; ++i) {
        const float x = std::ldexp(1.0f, i);
        // Integer division rounds toward zero, so walls 2 and 3 are both 2 tall.
        const float s = std::ldexp(1.0f, i / 2);
        mesh.vertices.insert(mesh.vertices.end(), {x, 0, 0, x, s, 0, x, 0, s});
        // Each wall adds three vertices and three indices, so the index count is also the number
        // of its first vertex.
        const std::uint32_t k = static_cast<std::uint32_t>(mesh.indices.size());
        mesh.indices.insert(mesh.indices.end(), {k, k + 1, k + 2});
    }
    return mesh;
}

std::vector<simulation::BVHImp::RayInput> raysAlongTheWalls()
{
    std::vector<simulation::BVHImp::RayInput> rays;
    for (const float y : {1e-12f, 1e-6f, 0.01f, 3.0f, 1e6f}) {
        rays.push_back({0.0f, y, y, 1.0f, 0.0f, 0.0f});
        // Starts past the last wall, which stands at 2^62, about 4.6e18.
        rays.push_back({1e19f, y, y * 0.5f, -1.0f, 0.0f, 0.0f});
    }
    return rays;
}

simulation::BVHImp::ToolMap ballToolMap(float radius, int k, float startHeight)
{
    simulation::BVHImp::ToolMap tool;
    tool.width = tool.height = 2 * k + 1;
    tool.pixelStep = radius / static_cast<float>(k);
    tool.startHeight = startHeight;
    tool.noContact = -1000.0f;
    tool.toolCentreOffset = radius;
    // Row by row from the lowest y, so the centre cell is the middle entry.
    for (int y = -k; y <= k; ++y) {
        for (int x = -k; x <= k; ++x) {
            // With radius 1 and k = 3 the step is 1/3: cell (1, 2) has d2 = 5/9 and height 1/3,
            // while corner (3, 3) has d2 = 2 and gets -1. That test also keeps the square root's
            // argument from going negative.
            const float d2 = static_cast<float>(x * x + y * y) * tool.pixelStep * tool.pixelStep;
            tool.heights.push_back(d2 > radius * radius ? -1.0f
                                                        : radius - std::sqrt(radius * radius - d2));
        }
    }
    return tool;
}

} // namespace bvhtest
