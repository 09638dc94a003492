#include <geometry/GeometryError.h>
#include <geometry/mesh/HalfEdgeMesh.h>

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include <cmath>
#include <vector>

namespace geometry {
namespace {

const glm::mat4 kIdentity(1.0f);

TEST(HalfEdgeFaces, SharedEdgeWeldsAndLinksHalfEdges)
{
    // Separate positions per triangle: the welding, not the indices, shares the edge.
    const std::vector<glm::vec3> positions = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0},
                                              {0, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    HalfEdgeMesh mesh;
    appendHalfEdgeFaces(mesh, positions, {0, 1, 2, 3, 4, 5}, kIdentity);
    ASSERT_EQ(mesh.vertices.size(), 4u);
    ASSERT_EQ(mesh.faces.size(), 2u);
    std::size_t twoOutgoing = 0;
    for (const auto &v : mesh.vertices)
        twoOutgoing += v->outgoing.size() == 2;
    EXPECT_EQ(twoOutgoing, 2u);

    const HalfEdgeFace &f = *mesh.faces[0];
    for (std::size_t i = 0; i < 3; ++i) {
        const HalfEdge *e = f.edges[i];
        EXPECT_EQ(e->face, &f);
        EXPECT_EQ(e->next, f.edges[(i + 1) % 3]);
        EXPECT_EQ(e->previous, f.edges[(i + 2) % 3]);
        EXPECT_EQ(e->destination, e->next->origin);
        EXPECT_EQ(e->twin, nullptr);
    }
    EXPECT_EQ(f.edges[0]->origin->position, glm::vec3(0, 0, 0));
    EXPECT_EQ(f.edges[1]->origin->position, glm::vec3(1, 0, 0));
}

TEST(HalfEdgeFaces, WeldsWithinOneListOnly)
{
    const std::vector<glm::vec3> tri = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    HalfEdgeMesh mesh;
    appendHalfEdgeFaces(mesh, tri, {0, 1, 2}, kIdentity);
    appendHalfEdgeFaces(mesh, tri, {0, 1, 2}, kIdentity);
    EXPECT_EQ(mesh.vertices.size(), 6u);
    EXPECT_EQ(mesh.faces.size(), 2u);
}

TEST(HalfEdgeFaces, WeldToleranceIsInXYOnly)
{
    const TolerantVec3Less less;
    auto same = [&](glm::vec3 a, glm::vec3 b) { return !less(a, b) && !less(b, a); };
    EXPECT_TRUE(same({0, 0, 1}, {0.0005f, 0.0005f, 1}));
    EXPECT_FALSE(same({0, 0, 1}, {0, 0, 1.0001f}));
    EXPECT_FALSE(same({0, 0, 1}, {0.002f, 0, 1}));
}

TEST(HalfEdgeFaces, WeldsEveryPositionCloseToAnEarlierVertex)
{
    // Closeness does not chain: (0.0016, 0.0012) is close to the first point, (0.0016, 0) to
    // the third. An ordered map with the tolerant order missed the last weld and made a fourth
    // vertex.
    const std::vector<glm::vec3> points = {{0.0024f, 0.002f, 0},
                                           {0.0008f, 0.0024f, 0},
                                           {0.0024f, 0, 0},
                                           {0.0016f, 0.0012f, 0},
                                           {0.0016f, 0, 0}};
    HalfEdgeMesh mesh;
    appendHalfEdgeFaces(mesh, points, {0, 3, 1, 2, 4, 1}, kIdentity);
    ASSERT_EQ(mesh.vertices.size(), 3u);
    // Each weld joins the earliest vertex within reach, keeping its position.
    EXPECT_EQ(mesh.faces[0]->edges[1]->origin, mesh.vertices[0].get());
    EXPECT_EQ(mesh.faces[1]->edges[1]->origin, mesh.vertices[2].get());
    EXPECT_EQ(mesh.vertices[2]->position, points[2]);
}

TEST(HalfEdgeFaces, NormalAndProjectedAreaFollowTheTurn)
{
    const std::vector<glm::vec3> tri = {{0, 0, 0}, {4, 0, 0}, {0, 3, 0}};
    HalfEdgeMesh mesh;
    appendHalfEdgeFaces(mesh, tri, {0, 1, 2}, kIdentity);
    appendHalfEdgeFaces(mesh, tri, {0, 2, 1}, kIdentity);
    EXPECT_EQ(mesh.faces[0]->normal, glm::vec3(0, 0, 1));
    EXPECT_FLOAT_EQ(mesh.faces[0]->getProjectedArea(), 6.0f);
    EXPECT_EQ(mesh.faces[1]->normal, glm::vec3(0, 0, -1));
    EXPECT_FLOAT_EQ(mesh.faces[1]->getProjectedArea(), -6.0f);
}

TEST(HalfEdgeFaces, TransformMovesPositionsBeforeWelding)
{
    // Scaled by 1000 two positions 0.0005 apart no longer weld.
    const std::vector<glm::vec3> tri = {{0, 0, 0}, {0.0005f, 0, 0}, {0, 1, 0}};
    HalfEdgeMesh plain, scaled;
    appendHalfEdgeFaces(plain, tri, {0, 1, 2}, kIdentity);
    appendHalfEdgeFaces(scaled, tri, {0, 1, 2}, glm::scale(kIdentity, {1000, 1000, 1000}));
    EXPECT_EQ(plain.vertices.size(), 2u);
    EXPECT_EQ(scaled.vertices.size(), 3u);
    EXPECT_EQ(scaled.vertices[2]->position, glm::vec3(0, 1000, 0));
}

TEST(HalfEdgeFaces, BadIndexListsThrowBeforeBuildingAnything)
{
    const std::vector<glm::vec3> tri = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    HalfEdgeMesh mesh;
    EXPECT_THROW(appendHalfEdgeFaces(mesh, tri, {0, 1, 2, 0}, kIdentity), GeometryError);
    EXPECT_THROW(appendHalfEdgeFaces(mesh, tri, {0, 1, 2, 0, 1, 3}, kIdentity), GeometryError);
    EXPECT_TRUE(mesh.vertices.empty());
    EXPECT_TRUE(mesh.faces.empty());
}

// A fan of n triangles around a centre at the origin, its rim a circle of radius 1 at height
// rim.
HalfEdgeVertex *fan(HalfEdgeMesh &mesh, int n, float rim)
{
    std::vector<glm::vec3> positions = {{0, 0, 0}};
    std::vector<std::uint32_t> indices;
    for (int i = 0; i < n; ++i) {
        const float a = 6.2831853f * static_cast<float>(i) / static_cast<float>(n);
        positions.emplace_back(std::cos(a), std::sin(a), rim);
        indices.insert(indices.end(), {0u, static_cast<std::uint32_t>(i + 1),
                                       static_cast<std::uint32_t>((i + 1) % n + 1)});
    }
    appendHalfEdgeFaces(mesh, positions, indices, kIdentity);
    return mesh.vertices[0].get();
}

TEST(NormalSpread, ZeroForFlatFansFewNeighboursAndVerticalFans)
{
    HalfEdgeMesh flat;
    EXPECT_EQ(vertexNormalSpreadInverse(*fan(flat, 6, 0.0f)), 0.0f);

    HalfEdgeMesh one;
    appendHalfEdgeFaces(one, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2}, kIdentity);
    EXPECT_EQ(vertexNormalSpreadInverse(*one.vertices[0]), 0.0f);

    // Walls around a vertical edge: every projected area is zero.
    HalfEdgeMesh walls;
    appendHalfEdgeFaces(walls, {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}, {0, 1, 0}, {-1, 0, 0}},
                        {0, 2, 1, 0, 1, 3, 0, 4, 1}, kIdentity);
    EXPECT_EQ(vertexNormalSpreadInverse(*walls.vertices[0]), 0.0f);
}

TEST(NormalSpread, SharperConesSpreadMoreAndGiveSmallerValues)
{
    // A cone tip pointing down (rim above the centre) faces up with every face tilted.
    HalfEdgeMesh shallow, steep;
    const float s = vertexNormalSpreadInverse(*fan(shallow, 8, 0.1f));
    const float t = vertexNormalSpreadInverse(*fan(steep, 8, 0.5f));
    EXPECT_GT(s, 0.0f);
    EXPECT_GT(t, 0.0f);
    EXPECT_GT(s, t);
    // For a cone of face tilt phi the deviations are about sin(phi): spread ~ sin²(phi)/2.
    const double tilt = std::atan(0.1 / std::cos(3.14159265 / 8));
    EXPECT_NEAR(1.0 / s, std::pow(std::sin(tilt), 2) / 2.0, 0.1 / s);
    const glm::dvec3 n = vertexNormal(*shallow.vertices[0]);
    EXPECT_NEAR(n.x, 0.0, 1e-6);
    EXPECT_NEAR(n.y, 0.0, 1e-6);
    EXPECT_NEAR(n.z, 1.0, 1e-6);
}

} // namespace
} // namespace geometry
