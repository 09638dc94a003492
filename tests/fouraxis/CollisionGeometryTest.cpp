#include "FourAxisFixtures.h"

#include <fouraxis/collision/MeshCollisionGeometry.h>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using fouraxis::buildMeshCollisionGeometry;
using fouraxis::identityPlanningTransform;
using fouraxis::MeshTriangle;

// A thin triangle centred at (x, y, z).
MeshTriangle smallTriangle(float x, float y, float z)
{
    return {{{{x, y, z}, {x + 0.1f, y, z}, {x, y + 0.1f, z}}}};
}

std::vector<MeshTriangle> row(int count, float step, int axis)
{
    std::vector<MeshTriangle> out;
    for (int i = 0; i < count; ++i) {
        float p[3] = {0, 0, 0};
        p[axis] = float(i) * step;
        out.push_back(smallTriangle(p[0], p[1], p[2]));
    }
    return out;
}

TEST(MeshCollisionGeometry, EmptyMeshIsRefused)
{
    try {
        buildMeshCollisionGeometry({}, identityPlanningTransform());
        FAIL() << "no error";
    } catch (const std::invalid_argument &e) {
        EXPECT_STREQ(e.what(), "Mesh collision geometry is empty");
    }
}

TEST(MeshCollisionGeometry, SplitsAtTheMiddleIndexAboveEightTriangles)
{
    const auto eight = buildMeshCollisionGeometry(row(8, 1, 0), identityPlanningTransform());
    ASSERT_EQ(eight.nodes.size(), 1u);
    EXPECT_EQ(eight.nodes[0].left, -1);
    EXPECT_EQ(eight.nodes[0].right, -1);

    const auto nine = buildMeshCollisionGeometry(row(9, 1, 0), identityPlanningTransform());
    ASSERT_EQ(nine.nodes.size(), 3u);
    EXPECT_EQ(nine.nodes[0].left, 1);
    EXPECT_EQ(nine.nodes[0].right, 2);
    EXPECT_EQ(nine.nodes[1].first, 0u);
    EXPECT_EQ(nine.nodes[1].end, 4u);
    EXPECT_EQ(nine.nodes[2].first, 4u);
    EXPECT_EQ(nine.nodes[2].end, 9u);
    // The median partial order: everything left of the split lies no higher on the axis.
    for (std::uint64_t t = 0; t < 4; ++t)
        EXPECT_LE(nine.triangles[t].boxMax[0], nine.triangles[4].boxMin[0] + 0.1);

    // All centres equal on every axis still split at the middle.
    std::vector<MeshTriangle> same(20, smallTriangle(1, 1, 1));
    const auto stacked = buildMeshCollisionGeometry(same, identityPlanningTransform());
    EXPECT_EQ(stacked.nodes[1].end, 10u);
}

TEST(MeshCollisionGeometry, SplitAxisTakesTheLongestExtentEarlierAxisOnTies)
{
    struct Case
    {
        float ex, ey, ez;
        int axis;
    } cases[] = {{1, 1, 3, 2}, {3, 3, 1, 0}, {2, 2, 2, 0}, {1, 3, 2, 1}};
    for (const Case &c : cases) {
        // Nine triangles in a different order along each axis, so the left child tells the
        // axis.
        std::vector<MeshTriangle> mesh;
        int order[3][9];
        for (int i = 0; i < 9; ++i) {
            order[0][i] = i;
            order[1][i] = (2 * i) % 9;
            order[2][i] = (4 * i) % 9;
            mesh.push_back(smallTriangle(c.ex * float(order[0][i]) / 8,
                                         c.ey * float(order[1][i]) / 8,
                                         c.ez * float(order[2][i]) / 8));
        }
        const auto g = buildMeshCollisionGeometry(mesh, identityPlanningTransform());
        ASSERT_EQ(g.nodes.size(), 3u);
        const auto &left = g.nodes[1];
        const double scale[3] = {c.ex, c.ey, c.ez};
        for (std::uint64_t t = left.first; t < left.end; ++t) {
            const double rank = g.triangles[t].boxMin[c.axis] * 8 / scale[c.axis];
            EXPECT_LT(rank, 3.5) << c.ex << " " << c.ey << " " << c.ez;
        }
    }
}

TEST(MeshCollisionGeometry, RadiusQueryOverAnAxialWindow)
{
    // Triangles at radius 1 .. 40 along Z = 0 .. 39 (radius 1 + z).
    std::vector<MeshTriangle> mesh;
    for (int i = 0; i < 40; ++i)
        mesh.push_back(
            {{{{float(1 + i), 0, float(i)}, {float(1 + i), 0, float(i)}, {0, 0, float(i)}}}});
    const auto g = buildMeshCollisionGeometry(mesh, identityPlanningTransform());
    EXPECT_DOUBLE_EQ(g.maxRadius, 40);
    EXPECT_DOUBLE_EQ(fouraxis::maxRadiusInAxialRange(g, 5, 10.5), 11);
    EXPECT_DOUBLE_EQ(fouraxis::maxRadiusInAxialRange(g, 10.5, 5), 11);
    EXPECT_DOUBLE_EQ(fouraxis::maxRadiusInAxialRange(g, -5, 5), 6);
    EXPECT_DOUBLE_EQ(fouraxis::maxRadiusInAxialRange(g, 5, -5), 6);
    EXPECT_DOUBLE_EQ(fouraxis::maxRadiusInAxialRange(g, 50, 60), 0);
    EXPECT_DOUBLE_EQ(fouraxis::maxRadiusInAxialRange(g, -1e9, 1e9), 40);

    std::vector<MeshTriangle> onAxis{{{{{0, 0, 0}, {0, 0, 1}, {0, 0, 2}}}}};
    EXPECT_DOUBLE_EQ(buildMeshCollisionGeometry(onAxis, identityPlanningTransform()).maxRadius, 0);
}

TEST(MeshCollisionGeometry, TransformCarriesMeshIntoThePlanningFrame)
{
    // Column-major: mesh x goes to planning z, mesh y to planning x, mesh z to planning y,
    // then a shift of 2 along planning y.
    const fouraxis::PlanningTransform m = {0, 0, 1, 1, 0, 0, 0, 1, 0, 0, 2, 0};
    const auto g = buildMeshCollisionGeometry({smallTriangle(5, 3, 4)}, m);
    EXPECT_DOUBLE_EQ(g.triangles[0].v[0][0], 3);
    EXPECT_DOUBLE_EQ(g.triangles[0].v[0][1], 6);
    EXPECT_DOUBLE_EQ(g.triangles[0].v[0][2], 5);
}

} // namespace
