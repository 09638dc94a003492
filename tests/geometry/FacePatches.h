#pragma once

// Face-numbered meshes made of sampled surface patches, as the STEP reader gives them: each
// face has vertices of its own, neighbours meet at equal coordinates.

#include <geometry/mesh/MeshData.h>

#include <glm/vec3.hpp>

#include <array>
#include <cmath>
#include <cstdint>
#include <functional>

struct FacePatches
{
    MeshData mesh;
    int nextFace = 1;

    // A grid of nu x nv quads over u, v in [0, 1] mapped by at; flip turns the triangles.
    int patch(const std::function<glm::dvec3(double, double)> &at, int nu, int nv,
              bool flip = false)
    {
        const int id = nextFace++;
        const std::uint32_t first = static_cast<std::uint32_t>(mesh.positions.size());
        for (int j = 0; j <= nv; ++j)
            for (int i = 0; i <= nu; ++i) {
                mesh.positions.push_back(glm::vec3(at(double(i) / nu, double(j) / nv)));
                mesh.faceIds.push_back(static_cast<float>(id));
            }
        const auto index = [&](int i, int j) {
            return first + static_cast<std::uint32_t>(j * (nu + 1) + i);
        };
        for (int j = 0; j < nv; ++j)
            for (int i = 0; i < nu; ++i) {
                const std::uint32_t a = index(i, j), b = index(i + 1, j), c = index(i + 1, j + 1),
                                    d = index(i, j + 1);
                // An array, not a chosen initializer_list: the list's own array dies with
                // the branch that made it, before the loop reads it.
                const std::array<std::uint32_t, 6> corners =
                    flip ? std::array<std::uint32_t, 6>{a, c, b, a, d, c}
                         : std::array<std::uint32_t, 6>{a, b, c, a, c, d};
                for (const std::uint32_t t : corners)
                    mesh.indices.push_back(t);
            }
        return id;
    }
};

constexpr double kPatchPi = 3.14159265358979323846;

// Cylinder round z through (cx, cy) of radius r, angles a0..a1, heights z0..z1: outward
// triangles unless flip.
inline std::function<glm::dvec3(double, double)>
cylinderPatch(double r, double a0, double a1, double z0, double z1, double cx = 0, double cy = 0)
{
    return [=](double u, double v) {
        const double a = a0 + (a1 - a0) * u;
        return glm::dvec3(cx + r * std::cos(a), cy + r * std::sin(a), z0 + (z1 - z0) * v);
    };
}
