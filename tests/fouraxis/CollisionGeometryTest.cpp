#include "FourAxisFixtures.h"

#include <fouraxis/collision/MeshCollisionGeometry.h>
#include <fouraxis/collision/ToolBody.h>
#include <fouraxis/collision/internal/SweepChecks.h>
#include <fouraxis/collision/internal/ToolPoseQuery.h>

#include <gtest/gtest.h>

#include <cmath>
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

// The sides of a cylinder along Z cut into many facets: every triangle as long as the part.
// Its ends wander by a few microns, as a part carried into the planning frame does, so the
// triangles' middles along Z differ in their last digits.
std::vector<MeshTriangle> finelyFacetedRod(int facets)
{
    std::vector<MeshTriangle> out;
    const float radius = 15;
    for (int k = 0; k < facets; ++k) {
        const float length = 40.0f + 1e-5f * float((k * 7919) % 13);
        const double a0 = 2 * 3.14159265358979323846 * k / facets;
        const double a1 = 2 * 3.14159265358979323846 * (k + 1) / facets;
        const std::array<float, 3> p0{float(radius * std::cos(a0)), float(radius * std::sin(a0)),
                                      0};
        const std::array<float, 3> p1{float(radius * std::cos(a1)), float(radius * std::sin(a1)),
                                      0};
        const std::array<float, 3> q0{p0[0], p0[1], length}, q1{p1[0], p1[1], length};
        out.push_back({{p0, q0, q1}});
        out.push_back({{p0, q1, p1}});
    }
    return out;
}

TEST(MeshCollisionGeometry, LongSliversAreSplitAcrossNotAlongTheirLength)
{
    const auto g = buildMeshCollisionGeometry(finelyFacetedRod(600), identityPlanningTransform());
    ASSERT_GE(g.nodes.size(), 3u);
    // Halves of the ring, not two copies of it.
    for (const int child : {g.nodes[0].left, g.nodes[0].right}) {
        const auto &n = g.nodes[std::size_t(child)];
        const double across = std::min(n.boxMax[0] - n.boxMin[0], n.boxMax[1] - n.boxMin[1]);
        EXPECT_LT(across, 0.6 * (g.nodes[0].boxMax[0] - g.nodes[0].boxMin[0]));
    }
}

// Whatever the tree, a pose or a move touches the part exactly when some triangle does: the
// tree only passes over triangles that cannot. Against one leaf holding every triangle.
TEST(MeshCollisionGeometry, TheTreeAnswersAsATestOfEveryTriangle)
{
    const auto g = buildMeshCollisionGeometry(finelyFacetedRod(600), identityPlanningTransform());
    fouraxis::MeshCollisionGeometry flat = g;
    flat.nodes.resize(1);
    flat.nodes[0].first = 0;
    flat.nodes[0].end = flat.triangles.size();
    flat.nodes[0].left = flat.nodes[0].right = -1;
    const fouraxis::ToolBody tool(
        tridexel::CutterShape{tridexel::TaperedBallEnd, 1, 0.2, 3.175, 30, 15, 15});
    int hits = 0, misses = 0, sweptHits = 0, sweptMisses = 0;
    fouraxistest::Seeded random(11);
    for (const fouraxis::MachinePose &m : fouraxistest::posesNearSurface(g, 3, 3000, 0.5)) {
        const fouraxis::PlanningToolPose pose = fouraxis::planningToolPoseFromMachine(m);
        for (const double c : {0.0, 0.05}) {
            const bool ours = fouraxis::toolPoseCollides(g, tool, pose, c);
            EXPECT_EQ(ours, fouraxis::toolPoseCollides(flat, tool, pose, c));
            (ours ? hits : misses) += 1;
        }
        const double tip1[3] = {pose.tip[0] + random.uniform(-1, 1),
                                pose.tip[1] + random.uniform(-1, 1),
                                pose.tip[2] + random.uniform(-3, 3)};
        const bool clear = fouraxis::checkTranslationSweep(g, tool, pose, tip1, 0.0);
        EXPECT_EQ(clear, fouraxis::checkTranslationSweep(flat, tool, pose, tip1, 0.0));
        (clear ? sweptMisses : sweptHits) += 1;
    }
    EXPECT_GT(hits, 100);
    EXPECT_GT(misses, 100);
    EXPECT_GT(sweptHits, 100);
    EXPECT_GT(sweptMisses, 100);
}

} // namespace
