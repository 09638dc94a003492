#include <toolpath/heightmap/PrimitiveMeshes.h>

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include <cmath>
#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace primitivemeshes {

using namespace toolpath;

// Every triangle counter-clockwise from outside: its normal points away from the solid's
// centre line (the z axis for solids of revolution, the origin otherwise), and every edge is
// used once in each direction (to 1e-4 mm), so the surface is closed.
void expectClosedAndOutward(const PrimitiveMeshData &mesh, bool aboutZ)
{
    ASSERT_EQ(mesh.indices.size() % 3, 0u);
    ASSERT_EQ(mesh.normals.size(), mesh.positions.size());
    ASSERT_EQ(mesh.uvs.size(), mesh.positions.size());
    // Keyed to 1e-4: the seam column of a solid of revolution is at 2 pi, whose single-precision
    // sine is not quite 0.
    std::map<std::tuple<long, long, long, long, long, long>, int> edges;
    auto q = [](float v) { return std::lround(v * 1e4f); };
    auto key = [&q](const glm::vec3 &a, const glm::vec3 &b) {
        return std::make_tuple(q(a.x), q(a.y), q(a.z), q(b.x), q(b.y), q(b.z));
    };
    for (std::size_t t = 0; t < mesh.indices.size(); t += 3) {
        const glm::vec3 a = mesh.positions.at(mesh.indices[t]);
        const glm::vec3 b = mesh.positions.at(mesh.indices[t + 1]);
        const glm::vec3 c = mesh.positions.at(mesh.indices[t + 2]);
        const glm::vec3 n = glm::cross(b - a, c - a);
        if (glm::length(n) < 1e-5f)
            continue; // the tip ring of a cone, a sphere's poles
        glm::vec3 middle = (a + b + c) / 3.0f;
        if (aboutZ && std::abs(n.z) < 0.9f * glm::length(n))
            middle.z = 0.0f; // a side face: away from the axis
        else if (aboutZ)
            middle.x = middle.y = 0.0f; // a cap: away from the mid-plane
        EXPECT_GT(glm::dot(n, middle), 0.0f) << "triangle " << t / 3;
        ++edges[key(a, b)];
        ++edges[key(b, c)];
        ++edges[key(c, a)];
    }
    for (const auto &[edge, count] : edges) {
        const auto &[ax, ay, az, bx, by, bz] = edge;
        const auto back = edges.find(std::make_tuple(bx, by, bz, ax, ay, az));
        EXPECT_TRUE(back != edges.end() && back->second == count)
            << "open edge (" << ax << "," << ay << "," << az << ")-(" << bx << "," << by << ","
            << bz << ")";
    }
}

TEST(PrimitiveMeshes, RevolvedSolidsAreClosedWithTheirCounts)
{
    struct Case
    {
        float base, top, height;
        int sectors, stacks;
    };
    for (const Case c : {Case{2.0f, 2.0f, 50.0f, 36, 1}, Case{3.0f, 1.0f, 4.0f, 12, 3},
                         Case{0.0f, 1.0f, 2.0f, 8, 1}}) {
        SCOPED_TRACE(std::to_string(c.base) + "/" + std::to_string(c.top));
        const PrimitiveMeshData m =
            buildRevolvedMesh(c.base, c.top, c.height, c.sectors, c.stacks, true);
        const std::size_t s = std::size_t(c.sectors), k = std::size_t(c.stacks);
        EXPECT_EQ(m.positions.size(), (k + 1) * (s + 1) + 2 * (s + 1));
        EXPECT_EQ(m.indices.size(), 3 * (2 * k * s + 2 * s));
        expectClosedAndOutward(m, true);
        float lo = 1e9f, hi = -1e9f;
        for (const glm::vec3 &p : m.positions) {
            lo = std::min(lo, p.z);
            hi = std::max(hi, p.z);
        }
        EXPECT_FLOAT_EQ(lo, -0.5f * c.height);
        EXPECT_FLOAT_EQ(hi, 0.5f * c.height);
        // Normals are unit or, where only empty triangles meet (a cone's tip ring), zero.
        for (const glm::vec3 &n : m.normals) {
            ASSERT_TRUE(std::isfinite(n.x) && std::isfinite(n.y) && std::isfinite(n.z));
            const float length = glm::length(n);
            EXPECT_TRUE(std::abs(length - 1.0f) < 1e-5f || length == 0.0f) << length;
        }
    }
    EXPECT_TRUE(buildRevolvedMesh(1.0f, 1.0f, 1.0f, 0, 1, true).positions.empty());
}

TEST(PrimitiveMeshes, SphereHasItsShape)
{
    const PrimitiveMeshData sphere = buildSphereMesh(2.5f, 36, 18);
    EXPECT_EQ(sphere.positions.size(), 37u * 19u);
    EXPECT_EQ(sphere.indices.size(), 3u * 2u * 36u * 18u);
    expectClosedAndOutward(sphere, false);
    for (std::uint32_t i : sphere.indices)
        ASSERT_LT(i, sphere.positions.size());
    for (std::size_t i = 0; i < sphere.positions.size(); ++i) {
        EXPECT_NEAR(glm::length(sphere.positions[i]), 2.5f, 1e-5f);
        EXPECT_NEAR(glm::length(sphere.normals[i]), 1.0f, 1e-5f);
        EXPECT_GT(glm::dot(sphere.normals[i], sphere.positions[i]), 0.0f);
    }
    EXPECT_NEAR(sphere.positions[0].y, 2.5f, 1e-6f); // k = 0: the pole on +y
    EXPECT_EQ(sphere.uvs[19 + 3], glm::vec2(1.0f / 36.0f, 3.0f / 18.0f));
}

TEST(PrimitiveMeshes, EmptyTrianglesGiveNoNormal)
{
    PrimitiveMeshData mesh;
    mesh.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {2, 0, 0}};
    mesh.indices = {0, 1, 2, 0, 1, 3};
    computeVertexNormals(mesh);
    EXPECT_EQ(mesh.normals[0], glm::vec3(0, 0, 1));
    EXPECT_EQ(mesh.normals[3], glm::vec3(0, 0, 0));
}

} // namespace primitivemeshes
