#include "FourAxisFixtures.h"

#include <fouraxis/layer_planner/internal/AngleHelpers.h>
#include <fouraxis/layer_planner/internal/AtomLayers.h>
#include <fouraxis/radial/internal/MeshSlicer.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace atomlayers_cases {

using namespace fouraxis::layerplanner;

Contour3f square(float size, float z)
{
    return {{0, 0, z}, {size, 0, z}, {size, size, z}, {0, size, z}};
}

// Distance from the boundary of the square [0, size]^2, inside or out.
float distanceToSquare(const Vec3f &p, float size)
{
    const float dx = std::max({0.0f, -p[0], p[0] - size});
    const float dy = std::max({0.0f, -p[1], p[1] - size});
    if (dx > 0 || dy > 0)
        return std::hypot(dx, dy);
    return std::min({p[0], size - p[0], p[1], size - p[1]});
}

SlicePlannerParams params(float tip, float spacing)
{
    SlicePlannerParams p;
    p.variant = PlannerVariant::Finish;
    p.tool = tridexel::makeBallCutter(2.0 * tip, 20.0, 1);
    p.collision_tool = p.tool;
    p.tool_tip_radius_mm = tip;
    p.atomic_spacing_mm = spacing;
    return p;
}

TEST(AtomLayers, ASquareGivesOutwardAtomsOneRadiusOff)
{
    const AtomLayer layer = BuildPlanningLayer(3, {square(10, 2.5f)}, params(1.0f, 0.5f));
    EXPECT_EQ(layer.slice_index, 3);
    EXPECT_EQ(layer.height, 2.5f);
    ASSERT_EQ(layer.contours.size(), 1u);
    EXPECT_GT(layer.contours[0].size(), 80u);
    for (const ContourAtom &a : layer.contours[0]) {
        EXPECT_NEAR(distanceToSquare(a.contact_mid, 10), 0.0f, 1e-4);
        // Chord midpoints across the rounded corners are set back out to the offset, so a
        // ball centred on one keeps its clearance.
        EXPECT_GE(distanceToSquare(a.offset_mid, 10), 1.002f - 1e-4f);
        EXPECT_LE(distanceToSquare(a.offset_mid, 10), 1.002f + 1e-4f);
        const Vec3f out{a.offset_mid[0] - a.contact_mid[0], a.offset_mid[1] - a.contact_mid[1], 0};
        EXPECT_NEAR(out[0] * a.normal[0] + out[1] * a.normal[1], std::hypot(out[0], out[1]), 1e-4);
        EXPECT_NEAR(std::hypot(a.normal[0], a.normal[1]), 1.0f, 1e-5);
        EXPECT_EQ(a.contact_mid[2], 2.5f);
        EXPECT_TRUE(a.accessibility.empty());
    }
}

TEST(AtomLayers, EmptyAndDegenerateInput)
{
    const AtomLayer none = BuildPlanningLayer(0, {}, params(1.0f, 0.5f));
    EXPECT_TRUE(none.contours.empty());
    EXPECT_EQ(none.height, 0.0f);
    // The first contour is empty: compensation runs at 0, contacts stay at their own height.
    const AtomLayer first = BuildPlanningLayer(0, {{}, square(4, 7.0f)}, params(0.5f, 0.5f));
    ASSERT_EQ(first.contours.size(), 1u);
    EXPECT_EQ(first.contours[0][0].offset_mid[2], 0.0f);
    EXPECT_EQ(first.contours[0][0].contact_mid[2], 7.0f);

    const AtomLayer material = BuildMaterialCollisionLayer(
        2, {{{0, 0, 1}, {0, 0, 1}, {1, 0, 1}, {0, 1, 1}, {0, 0, 1}}, {{0, 0, 1}, {1, 0, 1}}});
    ASSERT_EQ(material.contours.size(), 1u);
    EXPECT_EQ(material.contours[0].size(), 3u);
    EXPECT_EQ(material.contours[0][2].contact_end, (Vec3f{0, 0, 1}));
    EXPECT_EQ(material.height, 1.0f);
}

TEST(AtomLayers, Resampling)
{
    const Contour3f tri{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    EXPECT_EQ(resampleClosedContour(tri, 100.0f, false).size(), 3u);
    const Contour3f perEdge = resampleClosedContour(tri, 100.0f, true);
    EXPECT_EQ(perEdge, tri);
    const Contour3f fine = resampleClosedContour(tri, 0.25f, true);
    EXPECT_EQ(fine.size(), 4u + 4u + 6u);
    EXPECT_EQ(fine[4], tri[1]); // every vertex starting an edge stays
    EXPECT_TRUE(resampleClosedContour({{0, 0, 0}, {1, 0, 0}}, 0.1f, true).empty());
    EXPECT_THROW(resampleClosedContour({{0, 0, 0}, {1e9f, 0, 0}, {0, 1e9f, 0}}, 0.001f, true),
                 std::invalid_argument);
}

TEST(AtomLayers, NearestPointTiesGoToTheEarlierSegment)
{
    // Two contours whose edges lie at the same distance from the query.
    const std::vector<Contour3f> contours{{{-1, -1, 0}, {-1, 1, 0}}, {{1, -1, 0}, {1, 1, 0}}};
    const ContourSegmentBvh tree(collectContourSegments(contours));
    std::int64_t id = -7;
    const Vec3f p = tree.nearestPoint({0, 0, 0}, &id);
    EXPECT_EQ(id, 0);
    EXPECT_EQ(p[0], -1.0f);
    const ContourSegmentBvh empty({});
    EXPECT_EQ(empty.nearestPoint({3, 4, 5}), (Vec3f{3, 4, 5}));
    EXPECT_EQ(empty.root(), -1);
}

// From 1.146 to 4e-7 the rounded end a + 1 (b - a) lands at 3.5762787e-7, below b, so the
// edge's nearest point to the query lies outside its box. A point just above it but nearer than
// the box must not win by pruning that edge away.
TEST(AtomLayers, NearestPointKeepsAClosestPointRoundedPastItsBox)
{
    const float a = 0x1.25608cp+0f, b = 0x1.ad104p-22f, point = 0x1.80000ap-22f;
    const Vec3f query{-0x1.85a6b6p-21f, 0, 0};
    // Far edges put the point's edges in one leaf and the long edge in the other.
    std::vector<Contour3f> contours{{{a, 0, 0}, {b, 0, 0}}, {{point, 0, 0}, {point, 0, 0}}};
    for (float x : {-1002.0f, -1001.0f, -1000.0f, 1000.0f, 1001.0f, 1002.0f})
        contours.push_back({{x, 0, 0}, {x, 0, 0}});
    const std::vector<ContourSegment> segments = collectContourSegments(contours);
    const ContourSegmentBvh tree(segments);
    ASSERT_GT(tree.nodes().size(), 1u);
    const ContourSegment &edge = segments.front();
    const Vec3f rounded =
        closestPointOnSegment(query, edge.start, edge.direction, edge.length_squared);
    ASSERT_LT(rounded[0], b) << "the fixture no longer rounds past the box";
    std::int64_t id = -1;
    EXPECT_EQ(tree.nearestPoint(query, &id), rounded);
    EXPECT_EQ(id, 0);
}

// The tree's nearest point on a real section is as near as the nearest of all edges.
TEST(AtomLayers, NearestPointMatchesAScanOnSh1)
{
    const auto mesh = fouraxistest::packagedStl("/usr/share/opencascade/data/stl/sh1.stl");
    if (!mesh)
        GTEST_SKIP() << "sh1.stl is not installed (occt-misc)";
    const fouraxis::MeshSlicer slicer({0, 0, 1}, 10.0f, 0.0001f);
    const auto levels = slicer.slice(*mesh);
    ASSERT_FALSE(levels.empty());
    std::vector<Contour3f> contours;
    for (const auto &[index, polylines] : levels)
        for (const auto &p : polylines)
            contours.push_back(p);
    const std::vector<ContourSegment> segments = collectContourSegments(contours);
    const ContourSegmentBvh tree(segments);
    ASSERT_GT(segments.size(), 500u);
    for (const auto &node : tree.nodes())
        if (node.left < 0)
            EXPECT_LE(node.end - node.first, 8);
    fouraxistest::Seeded rng(3);
    const Vec3f lo = segments.front().box_min;
    for (int n = 0; n < 300; ++n) {
        const Vec3f q{float(lo[0] + rng.uniform(-60, 60)), float(lo[1] + rng.uniform(-60, 60)),
                      float(lo[2] + rng.uniform(-60, 60))};
        double best = std::numeric_limits<double>::infinity();
        for (const ContourSegment &s : segments) {
            const Vec3f b{s.start[0] + s.direction[0], s.start[1] + s.direction[1],
                          s.start[2] + s.direction[2]};
            double t = 0;
            if (s.length_squared > 1e-16f) {
                t = ((double(q[0]) - s.start[0]) * s.direction[0] +
                     (double(q[1]) - s.start[1]) * s.direction[1] +
                     (double(q[2]) - s.start[2]) * s.direction[2]) /
                    s.length_squared;
                t = std::clamp(t, 0.0, 1.0);
            }
            double d = 0;
            for (int i = 0; i < 3; ++i) {
                const double x = s.start[i] + t * (double(b[i]) - s.start[i]) - q[i];
                d += x * x;
            }
            best = std::min(best, d);
        }
        const Vec3f p = tree.nearestPoint(q);
        const double ours =
            std::sqrt(double(p[0] - q[0]) * (p[0] - q[0]) + double(p[1] - q[1]) * (p[1] - q[1]) +
                      double(p[2] - q[2]) * (p[2] - q[2]));
        EXPECT_NEAR(ours, std::sqrt(best), 1e-3) << n;
    }
}

TEST(AtomLayers, TransformContoursAppliesTheFrame)
{
    PlanningFrame frame;
    frame.rotation = {0, 1, 0, -1, 0, 0, 0, 0, 1}; // a quarter turn about Z
    frame.translation = {1, 2, 3};
    const auto out = transformContours(frame, {{{1, 0, 0}, {0, 1, 0}}});
    EXPECT_EQ(out[0][0], (Vec3f{1, 3, 3}));
    EXPECT_EQ(out[0][1], (Vec3f{0, 2, 3}));
}

} // namespace atomlayers_cases
