// The generator's triangle hierarchy on an installed sample part (OpenCASCADE's TR12J_OCC64K
// STL, skipped when absent): its structure, and its nearest hits against CGAL's AABB tree.

#include <import/mesh/StlFile.h>
#include <toolpath/heightmap/FBVH.h>

#include <CGAL/AABB_traits.h>
#include <CGAL/AABB_tree.h>
#include <CGAL/AABB_triangle_primitive.h>
#include <CGAL/Simple_cartesian.h>

#include <gtest/gtest.h>

#include <glm/geometric.hpp>
#include <glm/vector_relational.hpp>

#include <QFile>

#include <algorithm>
#include <cmath>
#include <optional>
#include <random>
#include <vector>

namespace {

using K = CGAL::Simple_cartesian<double>;
using CgalTriangles = std::vector<K::Triangle_3>;
using Primitive = CGAL::AABB_triangle_primitive<K, CgalTriangles::const_iterator>;
using Tree = CGAL::AABB_tree<CGAL::AABB_traits<K, Primitive>>;

const char *const kPart = "/usr/share/opencascade/data/stl/TR12J_OCC64K.stl";

// The part's triangles without those of no area, which neither side can hit.
std::vector<fbvh::BvhTriangle> partTriangles()
{
    // A failed load gives an empty list rather than a test failure here; the size assertion in
    // each test then stops it.
    MeshData model;
    if (loadStl(QString::fromUtf8(kPart), model) != StlReadFailure::None)
        return {};
    std::vector<glm::vec3> corners;
    // Without indices the positions already come three to a triangle. Otherwise each index is
    // looked up so that both layouts end as the same flat list of corners, and at() throws on an
    // index past the positions.
    if (model.indices.empty()) {
        corners = model.positions;
    } else {
        for (std::uint32_t i : model.indices)
            corners.push_back(model.positions.at(i));
    }
    std::vector<fbvh::BvhTriangle> out;
    // Corners left over after the last full triple are dropped: with 7 corners k takes 0 and 3,
    // and the seventh is never read.
    for (std::size_t k = 0; k + 2 < corners.size(); k += 3) {
        const glm::dvec3 a(corners[k]), b(corners[k + 1]), c(corners[k + 2]);
        // The cross product's length is twice the area, so this drops areas up to 5e-10. It also
        // keeps the division in edgeCloseness away from zero.
        if (glm::length(glm::cross(b - a, c - a)) > 1e-9)
            out.emplace_back(corners[k], corners[k + 1], corners[k + 2]);
    }
    return out;
}

// The smallest barycentric coordinate of p in the triangle: near 0 on an edge, where float and
// double tests may fairly disagree about a hit.
double edgeCloseness(const fbvh::BvhTriangle &t, const glm::dvec3 &p)
{
    const glm::dvec3 a(t.vertex0()), b(t.vertex1()), c(t.vertex2());
    const glm::dvec3 n = glm::cross(b - a, c - a);
    const double area = glm::dot(n, n);
    // The normal is left unnormalised, so dividing by its squared length gives plain weights: u
    // belongs to a, v to b and the rest to c. For a (0,0), b (1,0), c (0,1) and p (0.5,0), u and v
    // are 0.5 and the third is 0, as p lies on edge ab. A point outside gives a negative minimum,
    // which also passes the callers' upper bound.
    const double u = glm::dot(glm::cross(c - b, p - b), n) / area;
    const double v = glm::dot(glm::cross(a - c, p - c), n) / area;
    return std::min({u, v, 1.0 - u - v});
}

TEST(TriangleBvhReference, SamplePartHierarchyHoldsEveryTriangleOnceInNestedBoxes)
{
    if (!QFile::exists(QString::fromUtf8(kPart)))
        GTEST_SKIP() << kPart << " is not installed";
    const std::vector<fbvh::BvhTriangle> triangles = partTriangles();
    ASSERT_GT(triangles.size(), 10000u);
    fbvh::TriangleBvh bvh;
    fbvh::buildTriangleBvh(bvh, triangles.data(), triangles.size());
    // A binary tree whose leaves each hold at least one triangle has at most n leaves and n - 1
    // inner nodes.
    ASSERT_LE(bvh.nodeCount, 2 * triangles.size() - 1);

    std::vector<int> seen(triangles.size(), 0);
    // The walk starts at the root, node 0, and keeps its own stack, so a deep tree cannot exhaust
    // the call stack.
    std::vector<std::uint64_t> pending{0};
    while (!pending.empty()) {
        const std::uint64_t index = pending.back();
        pending.pop_back();
        const fbvh::BvhNode &node = bvh.nodes[index];
        const BvhBox box = node.box();
        // Equality counts as inside, since a child or triangle usually shares a face with the box
        // around it.
        auto inside = [&box](const BvhBox &b) {
            return glm::all(glm::lessThanEqual(box.min, b.min)) &&
                   glm::all(glm::lessThanEqual(b.max, box.max));
        };
        if (node.isLeaf()) {
            EXPECT_LE(node.primitiveCount, 64u * 1024u);
            for (std::uint32_t k = 0; k < node.primitiveCount; ++k) {
                // In a leaf firstIndex is a position in primitiveIndices; in an inner node it is
                // the left child, with the right child straight after it.
                const std::uint64_t t = bvh.primitiveIndices[node.firstIndex + k];
                // This must stop the test before t is used to index seen and triangles.
                ASSERT_LT(t, triangles.size());
                ++seen[t];
                EXPECT_TRUE(inside(triangles[t].box())) << "triangle " << t << " node " << index;
            }
            continue;
        }
        ASSERT_LT(node.firstIndex + 1, bvh.nodeCount);
        EXPECT_TRUE(inside(bvh.nodes[node.firstIndex].box())) << "left of " << index;
        EXPECT_TRUE(inside(bvh.nodes[node.firstIndex + 1].box())) << "right of " << index;
        pending.push_back(node.firstIndex);
        pending.push_back(node.firstIndex + 1);
    }
    // A count of 0 is a triangle the tree lost, 2 or more one that several leaf entries share.
    for (std::size_t t = 0; t < seen.size(); ++t)
        ASSERT_EQ(seen[t], 1) << "triangle " << t;
}

TEST(TriangleBvhReference, TenThousandRaysHitWhatCgalsTreeHits)
{
    if (!QFile::exists(QString::fromUtf8(kPart)))
        GTEST_SKIP() << kPart << " is not installed";
    fbvh::FBVH generator;
    generator.loadTriangles(partTriangles());
    // The reference is built from the generator's own list, in its order, so a triangle number
    // means the same on both sides.
    const std::vector<fbvh::BvhTriangle> &triangles = generator.triangles;
    ASSERT_GT(triangles.size(), 10000u);

    CgalTriangles reference;
    reference.reserve(triangles.size());
    BvhBox all;
    for (const fbvh::BvhTriangle &t : triangles) {
        auto point = [](const glm::vec3 &p) { return K::Point_3(p.x, p.y, p.z); };
        reference.emplace_back(point(t.vertex0()), point(t.vertex1()), point(t.vertex2()));
        all.expandToBox(t.box());
    }
    // The tree's primitives keep iterators into reference, so that vector must stay unchanged for
    // as long as the tree is queried.
    const Tree tree(reference.cbegin(), reference.cend());

    std::mt19937 random(20261219);
    const glm::vec3 centre = all.center(), half = all.extent() * 0.5f;
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    // Each coordinate strays from the centre by at most reach times the half extent: 0.8 and 0.9
    // stay within the box, 1.6 may land outside it.
    auto around = [&](float reach) {
        return centre + reach * glm::vec3(unit(random), unit(random), unit(random)) * half;
    };
    int hits = 0, misses = 0, grazing = 0;
    for (int i = 0; i < 10000; ++i) {
        // From outside or inside the box towards a point of it; every tenth ray straight down.
        const glm::vec3 origin = around(i % 3 == 0 ? 0.8f : 1.6f);
        glm::vec3 direction = glm::normalize(around(0.9f) - origin);
        if (i % 10 == 0)
            direction = glm::vec3(0.0f, 0.0f, -1.0f);
        fbvh::Ray ray(origin, direction, 0.0f, 3.4028235e38f);
        const fbvh::RayHit ours = generator.intersectClosest(ray);

        const K::Ray_3 query(K::Point_3(origin.x, origin.y, origin.z),
                             K::Vector_3(direction.x, direction.y, direction.z));
        const auto theirs = tree.first_intersection(query);
        std::optional<std::pair<std::size_t, double>> expected;
        if (theirs) {
            // CGAL returns a segment instead of a point when the ray lies in the triangle's plane,
            // and then the pointer is null.
            const K::Point_3 *at = boost::get<K::Point_3>(&theirs->first);
            ASSERT_NE(at, nullptr) << "a ray along a face, ray " << i;
            const std::size_t t = std::size_t(theirs->second - reference.cbegin());
            expected = std::make_pair(
                t, std::sqrt(CGAL::to_double(CGAL::squared_distance(query.source(), *at))));
        }
        if (!ours.present && !expected) {
            ++misses;
            continue;
        }
        auto pointAt = [&](double t) { return glm::dvec3(origin) + t * glm::dvec3(direction); };
        // The direction has unit length, so ours.t compares directly with CGAL's distance. The
        // tolerance is 0.001 up to distance 1 and relative beyond, 0.05 at 50. Triangle numbers
        // are not compared, because a hit on a shared edge may name either neighbour.
        if (ours.present && expected &&
            std::fabs(double(ours.t) - expected->second) <= 1e-3 * std::max(1.0, expected->second)) {
            ++hits;
            continue;
        }
        // A disagreement is fair only where the hit one side missed lies on an edge.
        if (expected && (!ours.present || expected->second < double(ours.t))) {
            EXPECT_LT(edgeCloseness(triangles[expected->first], pointAt(expected->second)), 1e-4)
                << "missed CGAL's hit of ray " << i;
        } else {
            ASSERT_TRUE(ours.present);
            EXPECT_LT(edgeCloseness(triangles[ours.triangle], pointAt(double(ours.t))), 1e-4)
                << "CGAL saw no hit this near on ray " << i;
        }
        ++grazing;
    }
    // These floors keep the test from passing on rays that nearly all miss or nearly all hit.
    EXPECT_GT(hits, 3000);
    EXPECT_GT(misses, 100);
    RecordProperty("hits", hits);
    RecordProperty("misses", misses);
    RecordProperty("grazing", grazing);
    EXPECT_LE(grazing, 5);
}

} // namespace
