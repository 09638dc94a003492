/*
 * Builds a sphere about the origin from rows of points running pole to pole along Y, joins them
 * into indexed triangles and uploads the result at construction; a clone uploads again for itself.
 */
#include "internal/SphereGeometry.h"

#include <cmath>

SphereGeometry::SphereGeometry(float r)
{
    constexpr int kRings = 20;
    constexpr float kPi = 3.14159265358979f;
    std::vector<glm::vec3> points;
    std::vector<glm::vec2> uvs;
    for (int i = 0; i <= kRings; ++i) {
        const float theta = static_cast<float>(i) * kPi / kRings;
        // The last column repeats the first at phi = 2 pi, so a row holds 21 points and no quad
        // has to wrap round.
        for (int j = 0; j <= kRings; ++j) {
            const float phi = static_cast<float>(j) * 2.0f * kPi / kRings;
            const glm::vec3 p(r * std::cos(phi) * std::sin(theta), r * std::cos(theta),
                              r * std::sin(phi) * std::sin(theta));
            points.push_back(p);
            uvs.emplace_back(p.x, p.z);
        }
    }
    std::vector<std::uint32_t> order;
    for (int i = 0; i < kRings; ++i) {
        for (int j = 0; j < kRings; ++j) {
            // First corner of the quad at row i, column j. The literals 21 and 22 are the row
            // length and one more, so they must change with kRings: row 1, column 2 joins points
            // 23, 24, 44 and 45.
            const auto b = static_cast<std::uint32_t>(i * (kRings + 1) + j);
            order.insert(order.end(), {b + 21, b + 1, b, b + 21, b + 22, b + 1});
        }
    }
    position.setData(points);
    // The normal is the position itself (length r), as the sphere shaders
    // normalise it.
    normal.setData(points);
    uv.setData(uvs);
    indices.setData(order);
    drawMode = kDrawTriangles;
    uploadBuffers(false, false);
}

Geometry *SphereGeometry::clone() const
{
    auto *copy = new SphereGeometry(*this);
    copy->uploadBuffers(true, true);
    return copy;
}
