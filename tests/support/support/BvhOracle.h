#pragma once

// Brute-force answers for the triangle hierarchies: every query is put to
// every triangle, and the hierarchy must answer the same.

#include <geometry/SplitBvh.h>

#include <gtest/gtest.h>

#include <glm/geometric.hpp>
#include <glm/vec3.hpp>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

namespace bvhoracle {

struct Triangle
{
    glm::vec3 a, b, c;
};

inline std::vector<BvhBox> boxesOf(const std::vector<Triangle> &triangles)
{
    std::vector<BvhBox> boxes;
    boxes.reserve(triangles.size());
    for (const Triangle &t : triangles) {
        BvhBox b = BvhBox::makeEmpty();
        b.expandToPoint(t.a);
        b.expandToPoint(t.b);
        b.expandToPoint(t.c);
        boxes.push_back(b);
    }
    return boxes;
}

// Distance along the ray to the triangle (Moeller-Trumbore in double), or
// infinity.
inline double hitDistance(const Triangle &t, const glm::vec3 &origin, const glm::vec3 &direction)
{
    const glm::dvec3 o(origin), d(direction), a(t.a), b(t.b), c(t.c);
    const glm::dvec3 e1 = b - a, e2 = c - a;
    const glm::dvec3 p = glm::cross(d, e2);
    const double det = glm::dot(e1, p);
    const double inf = std::numeric_limits<double>::infinity();
    if (std::fabs(det) < 1e-18)
        return inf;
    const glm::dvec3 s = o - a;
    const double u = glm::dot(s, p) / det;
    if (u < 0.0 || u > 1.0)
        return inf;
    const glm::dvec3 q = glm::cross(s, e1);
    const double v = glm::dot(d, q) / det;
    if (v < 0.0 || u + v > 1.0)
        return inf;
    const double distance = glm::dot(e2, q) / det;
    return distance >= 0.0 ? distance : inf;
}

inline double closestHit(const std::vector<Triangle> &triangles,
                         const std::vector<std::uint32_t> &candidates, const glm::vec3 &origin,
                         const glm::vec3 &direction)
{
    double best = std::numeric_limits<double>::infinity();
    for (const std::uint32_t i : candidates)
        best = std::min(best, hitDistance(triangles[i], origin, direction));
    return best;
}

// Builds the hierarchy over the triangles and puts random box and ray
// queries (rays from outside and from inside the bounds, some along an
// axis) to it and to every triangle.
inline void expectQueriesMatchBruteForce(SplitBvh &bvh, const std::vector<Triangle> &triangles,
                                         int queries, unsigned seed)
{
    const std::vector<BvhBox> boxes = boxesOf(triangles);
    bvh.build(boxes.data(), static_cast<int>(boxes.size()));

    // Every triangle sits in some leaf.
    std::vector<char> seen(triangles.size(), 0);
    for (const std::uint32_t i : bvh.triangleIndices) {
        ASSERT_LT(i, triangles.size());
        seen[i] = 1;
    }
    for (std::size_t i = 0; i < seen.size(); ++i)
        ASSERT_TRUE(seen[i]) << "triangle " << i << " is in no leaf";

    const glm::vec3 lo = bvh.bounds.min;
    const glm::vec3 size = bvh.bounds.extent();
    const float span = std::max({size.x, size.y, size.z, 1e-3f});
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    const auto inside = [&] { return lo + glm::vec3(unit(rng), unit(rng), unit(rng)) * size; };
    std::vector<std::uint32_t> all(triangles.size());
    for (std::size_t i = 0; i < all.size(); ++i)
        all[i] = static_cast<std::uint32_t>(i);

    for (int q = 0; q < queries; ++q) {
        // Box query: a box around a point in the bounds, of a random size.
        const glm::vec3 centre = inside();
        const glm::vec3 half = glm::vec3(unit(rng), unit(rng), unit(rng)) * span * 0.1f;
        const BvhBox query = BvhBox::fromPoints(centre - half, centre + half);
        std::vector<std::uint32_t> expected;
        for (std::uint32_t i = 0; i < boxes.size(); ++i) {
            if (boxesTouch(boxes[i], query))
                expected.push_back(i);
        }
        ASSERT_EQ(bvh.trianglesInBox(query), expected) << "box query " << q;

        // Ray query: from a point in or around the bounds towards another.
        glm::vec3 origin = inside();
        if (q % 2 == 0)
            origin += glm::vec3(unit(rng) - 0.5f, unit(rng) - 0.5f, 1.0f) * span * 2.0f;
        glm::vec3 direction = inside() - origin;
        if (q % 5 == 0)
            direction = glm::vec3(0.0f, 0.0f, -1.0f); // straight down, two zero components
        const float tMax = q % 3 == 0 ? 0.5f : std::numeric_limits<float>::infinity();
        expected.clear();
        for (std::uint32_t i = 0; i < boxes.size(); ++i) {
            if (rayMeetsBox(boxes[i], origin, direction, tMax))
                expected.push_back(i);
        }
        const std::vector<std::uint32_t> got = bvh.trianglesOnRay(origin, direction, tMax);
        ASSERT_EQ(got, expected) << "ray query " << q;
        if (std::isinf(tMax)) {
            ASSERT_EQ(closestHit(triangles, got, origin, direction),
                      closestHit(triangles, all, origin, direction))
                << "ray query " << q;
        }
    }
}

} // namespace bvhoracle
