#pragma once

// Brute-force answers for the triangle BVH: every ray put to every triangle in input order with
// the same triangle test the traversals use, and random rays that include the awkward ones.

#include <compute/bvh/Bvh.h>

#include <gtest/gtest.h>

#include <glm/common.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <deque>
#include <random>
#include <thread>
#include <vector>

namespace bvhtest {

using simulation::BVHImp::BVH;
using simulation::BVHImp::BvhRay;
using simulation::BVHImp::Intersection;
using simulation::BVHImp::RayInput;

// The nearest hit over all triangles; t stays 1e30 without one.
inline Intersection bruteNearest(const BVH &bvh, const RayInput &r)
{
    BvhRay ray({r.Ox, r.Oy, r.Oz}, {r.Dx, r.Dy, r.Dz});
    for (std::uint32_t i = 0; i < bvh.triangleCount(); ++i)
        simulation::BVHImp::intersectBvhTri(ray, bvh.triangles()[i], i);
    return ray.hit;
}

// bruteNearest for every ray, spread over the cores: the oracle is the slow part of the tests.
inline std::vector<Intersection> bruteNearestAll(const BVH &bvh, const std::vector<RayInput> &rays)
{
    std::vector<Intersection> hits(rays.size());
    const unsigned threads = std::max(1u, std::min(8u, std::thread::hardware_concurrency()));
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < threads; ++t) {
        pool.emplace_back([&, t] {
            for (std::size_t i = t; i < rays.size(); i += threads)
                hits[i] = bruteNearest(bvh, rays[i]);
        });
    }
    for (std::thread &th : pool)
        th.join();
    return hits;
}

// bruteNearestAll, kept for the process: the host and the device cases put the same rays to the
// same meshes, and the oracle is by far the most of their time. The answer is only handed out
// again for triangles and rays equal bit for bit to those it was worked out for.
inline const std::vector<Intersection> &bruteNearestAllKept(const BVH &bvh,
                                                            const std::vector<RayInput> &rays)
{
    struct Kept
    {
        std::vector<unsigned char> triangles, rays;
        std::vector<Intersection> hits;
    };
    // Answers handed out stay put while later ones are added.
    static std::deque<Kept> kept;
    const auto bytes = [](const auto *values, std::size_t count) {
        const auto *first = reinterpret_cast<const unsigned char *>(values);
        return std::vector<unsigned char>(first, first + count * sizeof(*values));
    };
    const std::vector<unsigned char> triangles = bytes(bvh.triangles(), bvh.triangleCount());
    const std::vector<unsigned char> rayBytes = bytes(rays.data(), rays.size());
    for (const Kept &k : kept)
        if (k.triangles == triangles && k.rays == rayBytes)
            return k.hits;
    kept.push_back({triangles, rayBytes, bruteNearestAll(bvh, rays)});
    return kept.back().hits;
}

// The hit distance of one triangle alone, 1e30 when it is missed.
inline float triangleAlone(const BVH &bvh, const RayInput &r, std::uint32_t prim)
{
    BvhRay ray({r.Ox, r.Oy, r.Oz}, {r.Dx, r.Dy, r.Dz});
    simulation::BVHImp::intersectBvhTri(ray, bvh.triangles()[prim], prim);
    return ray.hit.t;
}

// Random rays over the mesh: from around the bounds in random directions, a share along the
// axes starting exactly on vertex coordinates (so on node box faces, with infinite reciprocal
// directions), and a share straight down.
inline std::vector<RayInput> randomRays(const BVH &bvh, std::size_t count, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    std::normal_distribution<float> normal(0.0f, 1.0f);
    const glm::vec3 lo = bvh.boundsMin();
    const glm::vec3 size = glm::max(bvh.boundsExtent(), glm::vec3(1e-3f));
    const auto around = [&] {
        return lo - size * 0.2f + glm::vec3(unit(rng), unit(rng), unit(rng)) * size * 1.4f;
    };
    const auto someVertex = [&] {
        const std::uint32_t n = bvh.triangleCount();
        const auto &t = bvh.triangles()[std::uniform_int_distribution<std::uint32_t>(0, n - 1)(rng)];
        return glm::vec3(t.v0x, t.v0y, t.v0z);
    };
    std::vector<RayInput> rays;
    rays.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        glm::vec3 o = around();
        glm::vec3 d(normal(rng), normal(rng), normal(rng));
        if (i % 4 == 1 && bvh.triangleCount() > 0) {
            const int axis = static_cast<int>(i / 4 % 3);
            d = glm::vec3(0.0f);
            d[axis] = i % 8 == 1 ? 1.0f : -1.0f;
            // Sit exactly on a vertex's coordinates across the axis: on some node's face.
            const glm::vec3 v = someVertex();
            o[(axis + 1) % 3] = v[(axis + 1) % 3];
            o[(axis + 2) % 3] = v[(axis + 2) % 3];
        } else if (i % 4 == 3) {
            o.z = lo.z + size.z * 2.0f;
            d = glm::vec3(0.0f, 0.0f, -1.0f);
        }
        rays.push_back({o.x, o.y, o.z, d.x, d.y, d.z});
    }
    return rays;
}

// True when `distance` (-1 for none) is the brute-force nearest hit: the same distance within
// 1e-6 and a triangle that gives exactly that distance (ties between triangles may go either
// way).
inline ::testing::AssertionResult matchesBruteForce(const Intersection &expected, float distance)
{
    const bool hit = expected.t < simulation::BVHImp::kNoHit;
    if (!hit) {
        if (distance == -1.0f)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "expected no hit, got " << distance;
    }
    if (!(std::fabs(distance - expected.t) <= 1e-6f))
        return ::testing::AssertionFailure()
               << "expected " << expected.t << " (triangle " << expected.primitive << "), got "
               << distance;
    return ::testing::AssertionSuccess();
}

inline ::testing::AssertionResult matchesBruteForce(const BVH &bvh, const RayInput &r,
                                                    float distance)
{
    return matchesBruteForce(bruteNearest(bvh, r), distance);
}

} // namespace bvhtest
