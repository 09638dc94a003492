// Boundary edges, edge identities and face rings of solid models' faces.
#include <render/primitives/internal/FaceTopology.h>

#include <render/primitives/Geometry.h>
#include <render/primitives/Mesh.h>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

using namespace facetopology;

Mesh *faceMesh(std::vector<glm::vec3> positions, std::vector<std::uint32_t> indices)
{
    auto *geometry = new Geometry();
    geometry->position.setData(std::move(positions));
    geometry->indices.setData(std::move(indices));
    auto *face = new Mesh("face", nullptr, MeshKind::FaceSelectable);
    face->setGeometry(geometry);
    return face;
}

glm::vec3 around(int k, int n, float z)
{
    const double a = 2.0 * 3.141592653589793 * (k % n) / n;
    return {float(10.0 * std::cos(a)), float(10.0 * std::sin(a)), z};
}

// n vertical walls round a prism, wall k from corner k to k+1, from bottoms[k] up to 5; each a
// quad of two triangles sharing its upright edges with its neighbours.
std::unique_ptr<Mesh> prism(int n, const std::vector<float> &bottoms)
{
    auto model = std::make_unique<Mesh>("model", nullptr, MeshKind::FaceSelectable);
    for (int k = 0; k < n; ++k) {
        const float bottom = bottoms[std::size_t(k)];
        model->add(faceMesh({around(k, n, bottom), around(k + 1, n, bottom), around(k + 1, n, 5.0f),
                             around(k, n, 5.0f)},
                            {0, 1, 2, 0, 2, 3}));
    }
    return model;
}

struct Topology
{
    FaceEdgeMap faceEdges;
    EdgeFaceMap edgeFaces;
    FaceGroupMap faceGroups;
};

Topology topologyOf(const Mesh &model)
{
    Topology t;
    buildFaceTopology(model, t.faceEdges, t.edgeFaces, t.faceGroups);
    return t;
}

std::vector<int> range(int n)
{
    std::vector<int> all;
    for (int i = 0; i < n; ++i)
        all.push_back(i);
    return all;
}

TEST(FaceTopology, WallsRoundAPocketFormOneRing)
{
    const auto model = prism(4, {0, 0, 0, 0});
    const Topology t = topologyOf(*model);
    ASSERT_EQ(t.faceEdges.size(), 4u);
    // A foot, a top and two uprights a wall; each upright is one edge of two walls.
    EXPECT_EQ(t.edgeFaces.size(), 12u);
    EXPECT_EQ(t.edgeFaces.at(t.faceEdges.at(0).front()).size(), 1u);
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(t.faceGroups.at(k), range(4)) << k;
}

TEST(FaceTopology, HalvesOfAHoleWallAreOneRing)
{
    const auto model = std::make_unique<Mesh>("model", nullptr, MeshKind::FaceSelectable);
    // Each half of three corners, two quads. Two faces: the walk's only way on from the second
    // is back to the first, which closes the ring.
    for (int half = 0; half < 2; ++half) {
        const int k = 2 * half;
        // The first three positions span the wall, as they give the face's normal.
        model->add(faceMesh({around(k, 4, 0), around(k + 1, 4, 0), around(k + 1, 4, 5),
                             around(k, 4, 5), around(k + 2, 4, 0), around(k + 2, 4, 5)},
                            {0, 1, 2, 0, 2, 3, 1, 4, 5, 1, 5, 2}));
    }
    const Topology t = topologyOf(*model);
    EXPECT_EQ(t.faceGroups.at(0), range(2));
    EXPECT_EQ(t.faceGroups.at(1), range(2));
}

TEST(FaceTopology, AWallOfAnotherFootBreaksTheRing)
{
    const auto model = prism(4, {0, 0, -1, 0});
    const Topology t = topologyOf(*model);
    EXPECT_EQ(t.faceGroups.count(0), 0u);
    EXPECT_EQ(t.faceGroups.count(1), 0u);
    EXPECT_EQ(t.faceGroups.count(3), 0u);
    EXPECT_EQ(t.faceGroups.at(2), std::vector<int>{2});
}

TEST(FaceTopology, RingsCloseWithinTwentyMoves)
{
    const auto twenty = prism(20, std::vector<float>(20, 0.0f));
    const Topology closed = topologyOf(*twenty);
    for (int k = 0; k < 20; ++k)
        EXPECT_EQ(closed.faceGroups.at(k), range(20)) << k;
    const auto longer = prism(21, std::vector<float>(21, 0.0f));
    EXPECT_TRUE(topologyOf(*longer).faceGroups.empty());
}

TEST(FaceTopology, AFlatFaceAndNonFacesAreTheirOwnGroup)
{
    auto model = prism(4, {0, 0, 0, 0});
    // A floor joining the walls' feet: never a start of a ring.
    model->add(faceMesh({around(0, 4, 0), around(1, 4, 0), around(2, 4, 0), around(3, 4, 0)},
                        {0, 1, 2, 0, 2, 3}));
    model->add(new Mesh("marker", nullptr, MeshKind::Marker));
    const Topology t = topologyOf(*model);
    EXPECT_EQ(t.faceGroups.at(4), std::vector<int>{4});
    EXPECT_EQ(t.faceGroups.at(5), std::vector<int>{5});
    EXPECT_TRUE(t.faceEdges.at(5).empty());
    // The walls still close their ring past the floor.
    EXPECT_EQ(t.faceGroups.at(0), range(4));
    EXPECT_TRUE(topologyOf(Mesh("empty", nullptr, MeshKind::FaceSelectable)).faceEdges.empty());
}

TEST(FaceTopology, EdgesMatchReversedAndWithinTolerance)
{
    const EdgeSegment a{{0, 0, 0}, {1, 2, 3}};
    const EdgeSegment reversed{{1, 2, 3}, {0, 0, 0}};
    const EdgeSegment near{{0, 5e-7f, 0}, {1, 2, 3.0000005f}};
    const EdgeSegment other{{0, 0, 0}, {1, 2, 3.1f}};
    const auto same = [](const EdgeSegment &x, const EdgeSegment &y) {
        return !segmentLess(x, y) && !segmentLess(y, x);
    };
    EXPECT_TRUE(same(a, reversed));
    EXPECT_TRUE(same(a, near));
    EXPECT_FALSE(same(a, other));
    EXPECT_TRUE(edgeKeyLess({1, 5}, {2, 0}));
    EXPECT_NEAR(inclinationDegrees({1, 0, 0}, {0, 0, 1}), 0.0f, 1e-4f);
    EXPECT_NEAR(inclinationDegrees({0, 0, -1}, {0, 0, 1}), 90.0f, 1e-4f);
}

TEST(FaceTopology, BoundaryEdgesIgnoreTrailingAndMissingIndices)
{
    const std::unique_ptr<Mesh> face(
        faceMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2, 0, 9, 1, 2, 0}));
    EXPECT_EQ(meshBoundaryEdges(*face).size(), 3u);
    const std::unique_ptr<Mesh> quad(
        faceMesh({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {0, 1, 2, 0, 2, 3}));
    EXPECT_EQ(meshBoundaryEdges(*quad).size(), 4u) << "the diagonal is inside";
}

} // namespace
