/*
 * Checks the profile, builds an orthonormal frame around the axis, then lays out one ring of
 * points per sample and joins the rings by index arithmetic. The loops that emit triangles rely on
 * the order of the positions: rings first, sample by sample, then the two cap centres.
 */
#include "RevolutionMesh.h"

#include "../GeometryError.h"

#include <glm/geometric.hpp>

#include <cmath>

MeshData buildRevolutionMesh(const std::vector<float> &radii, const std::vector<float> &heights,
                             std::int32_t radialSegments, const glm::vec3 &axis)
{
    if (radii.size() < 2)
        throw GeometryError("xs must contain at least 2 samples.");
    if (radii.size() != heights.size())
        throw GeometryError("xs and ys must have the same number of samples.");
    // The negated comparison also refuses NaN, which r < 0 would let through.
    for (const float r : radii)
        if (!(r >= 0.0f))
            throw GeometryError("xs must be non-negative because they are revolution radii.");
    if (radialSegments < 3)
        throw GeometryError("radialSegments must be >= 3.");

    glm::vec3 w = glm::length(axis) < 1e-6f ? glm::vec3(0, 1, 0) : glm::normalize(axis);
    // Any vector not along w gives the first direction of the rings; u x v = w keeps the
    // angle counter-clockwise about the axis.
    const glm::vec3 helper = std::abs(w.x) < 0.9f ? glm::vec3(1, 0, 0) : glm::vec3(0, 1, 0);
    // The 0.9 limit keeps helper well off w, so the cross product is at least about 0.43 long and
    // normalizes cleanly.
    const glm::vec3 u = glm::normalize(glm::cross(helper, w));
    const glm::vec3 v = glm::cross(w, u);

    MeshData mesh;
    const std::size_t samples = radii.size();
    const auto segments = std::uint32_t(radialSegments);
    mesh.positions.reserve(samples * segments + 2);
    const double step = 2.0 * M_PI / double(segments);
    for (std::size_t i = 0; i < samples; ++i) {
        for (std::uint32_t k = 0; k < segments; ++k) {
            const double angle = double(k) * step;
            mesh.positions.push_back(radii[i] * float(std::cos(angle)) * u +
                                     radii[i] * float(std::sin(angle)) * v + heights[i] * w);
        }
    }
    const auto bottom = std::uint32_t(mesh.positions.size());
    mesh.positions.push_back(heights.front() * w);
    const std::uint32_t top = bottom + 1;
    mesh.positions.push_back(heights.back() * w);

    auto triangle = [&mesh](std::uint32_t a, std::uint32_t b, std::uint32_t c) {
        mesh.indices.insert(mesh.indices.end(), {a, b, c});
    };
    // Six indices per segment for each of the samples - 1 bands, and six more for its two cap
    // triangles.
    mesh.indices.reserve(6 * segments * samples);
    for (std::uint32_t i = 0; i + 1 < samples; ++i) {
        for (std::uint32_t k = 0; k < segments; ++k) {
            const std::uint32_t next = (k + 1) % segments;
            // With 4 segments, i = 1 and k = 3, next wraps to 0 and the quad is a = 7, b = 4, c =
            // 8, d = 11.
            const std::uint32_t a = i * segments + k;
            const std::uint32_t b = i * segments + next;
            const std::uint32_t c = b + segments;
            const std::uint32_t d = a + segments;
            triangle(a, b, c);
            triangle(a, c, d);
        }
    }
    const std::uint32_t last = std::uint32_t(samples - 1) * segments;
    for (std::uint32_t k = 0; k < segments; ++k) {
        const std::uint32_t next = (k + 1) % segments;
        // The bottom fan runs against the angle so that it faces along -w; the top one follows it
        // and faces +w.
        triangle(bottom, next, k);
        triangle(top, last + k, last + next);
    }
    return mesh;
}
