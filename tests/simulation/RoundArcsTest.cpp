#include <simulation/meshkernels/RoundArcs.h>

#include "AnalysisFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using analysisfixtures::prism;
using analysisfixtures::rectangle;
using analysisfixtures::roundedRectangle;

float arcRadiusOf(const MeshData &mesh, float minRadius, std::int32_t mode = 0)
{
    const SliceMesh slice{&mesh, glm::mat4(1.0f), 0};
    return simulation::roundArcRadiusOnSlices({{slice, {slice}}}, minRadius, mode);
}

// A block 30 x 20 x 5 whose vertical edges are rounded to radius 4 (32 chords per corner) and
// whose straight walls are cut every half millimetre, so straight runs break the arcs.
MeshData roundedBlock()
{
    return prism(roundedRectangle(0, 0, 30, 20, 4.0, 32, 0.5), 0.0f, 5.0f);
}

TEST(RoundArcs, RoundedVerticalEdgesGiveTheirRadius)
{
    const MeshData block = roundedBlock();
    EXPECT_NEAR(arcRadiusOf(block, 0.0f), 4.0f, 0.02f);
    EXPECT_FLOAT_EQ(arcRadiusOf(block, 5.0f), -1.0f);
    // Every arc is convex on its contour: none turns against it.
    EXPECT_FLOAT_EQ(arcRadiusOf(block, 0.0f, 1), -1.0f);
}

TEST(RoundArcs, ShapesWithoutArcs)
{
    // A cylinder: every point lies on the one circle, the run never closes.
    EXPECT_FLOAT_EQ(arcRadiusOf(prism(analysisfixtures::circle(0, 0, 6, 96), 0.0f, 5.0f), 0.0f),
                    -1.0f);
    // A sharp box: straight runs only.
    EXPECT_FLOAT_EQ(arcRadiusOf(prism(rectangle(0, 0, 30, 20), 0.0f, 5.0f), 0.0f), -1.0f);
    // No vertical face: no height to slice at.
    MeshData flat;
    flat.positions = {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}};
    flat.indices = {0, 1, 2};
    EXPECT_FLOAT_EQ(arcRadiusOf(flat, 0.0f), -1.0f);
    EXPECT_FLOAT_EQ(simulation::roundArcRadiusOnSlices({}, 0.0f, 0), -1.0f);
}

TEST(RoundArcs, ShortContoursAndCollinearRunsGiveNoArc)
{
    EXPECT_TRUE(simulation::findRoundArcs(analysisfixtures::circle(0, 0, 4, 19), 0.05f, 100.0f, 20)
                    .empty());
    Clip::PathD line;
    for (int i = 0; i < 40; ++i)
        line.push_back({i * 0.5, 0.0});
    EXPECT_TRUE(simulation::findRoundArcs(line, 0.05f, 100.0f, 20).empty());
}

TEST(RoundArcs, AnArcAcrossTheFirstPointIsJudgedByItsOwnMiddle)
{
    // Start the outline in the middle of its first rounded corner.
    Clip::PathD outline = roundedRectangle(0, 0, 30, 20, 4.0, 32, 0.5);
    std::rotate(outline.begin(), outline.begin() + 16, outline.end());
    const auto n = static_cast<std::int32_t>(outline.size());
    const std::vector<simulation::RoundArc> arcs =
        simulation::findRoundArcs(outline, 0.05f, 100.0f, 20);
    ASSERT_FALSE(arcs.empty());
    bool acrossStart = false;
    for (const simulation::RoundArc &arc : arcs) {
        EXPECT_NEAR(arc.radius, 4.0f, 0.02f);
        // Every corner of a counter-clockwise outline turns left.
        EXPECT_TRUE(simulation::arcTurnsLeft(outline, arc)) << arc.start << " .. " << arc.end;
        if (arc.start < n && arc.end > n)
            acrossStart = true;
    }
    EXPECT_TRUE(acrossStart);
}

MeshData wall(float foot, float top, float x)
{
    MeshData mesh;
    mesh.positions = {{x, 0, foot}, {x + 1, 0, foot}, {x + 1, 0, top}, {x, 0, top}};
    mesh.indices = {0, 1, 2, 0, 2, 3};
    return mesh;
}

TEST(RoundArcs, WallHeightsDoNotDependOnTheOrderOfFaces)
{
    // Feet 0, 0.08 and 0.16: each within 0.1 of the next, but 0 and 0.16 are apart. Kept in
    // a set whose comparator treats near keys as equal, the first foot inserted decides.
    const MeshData a = wall(0.0f, 0.5f, 0.0f);
    const MeshData b = wall(0.08f, 0.5f, 2.0f);
    const MeshData c = wall(0.16f, 2.3f, 4.0f);
    const glm::mat4 identity(1.0f);
    const std::vector<float> expected = {0.0f, 0.16f, 1.16f, 2.16f};
    const std::vector<std::vector<const MeshData *>> orders = {
        {&a, &b, &c}, {&b, &a, &c}, {&c, &b, &a}, {&b, &c, &a}};
    for (const auto &order : orders) {
        std::vector<SliceMesh> meshes;
        for (const MeshData *mesh : order)
            meshes.push_back({mesh, identity, 0});
        const std::vector<float> heights = simulation::verticalFaceHeights(meshes);
        ASSERT_EQ(heights.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i)
            EXPECT_NEAR(heights[i], expected[i], 1e-5f);
    }
    // Moved by the world matrix: a wall lifted by 10 stands at 10.
    const MeshData single = wall(0.0f, 1.5f, 0.0f);
    const glm::mat4 lifted =
        glm::mat4(1.0f, 0, 0, 0, 0, 1.0f, 0, 0, 0, 0, 1.0f, 0, 0, 0, 10.0f, 1.0f);
    EXPECT_EQ(simulation::verticalFaceHeights({{&single, lifted, 0}}),
              (std::vector<float>{10.0f, 11.0f}));
}

TEST(RoundArcs, RealModelsGiveAnArcOnTheirContoursOrNone)
{
    const std::vector<MeshData> models = analysisfixtures::realModels();
    if (models.empty())
        GTEST_SKIP() << "no real model found";
    for (const MeshData &model : models) {
        const float radius = arcRadiusOf(model, 0.0f);
        // None found, or a radius in the range a run may have.
        EXPECT_TRUE(radius == -1.0f || (radius >= 0.05f && radius <= 100.0f)) << radius;
        // Raising the floor past the answer leaves nothing smaller to find.
        if (radius > 0.0f) {
            const float above = arcRadiusOf(model, radius);
            EXPECT_TRUE(above == -1.0f || above > radius) << above;
        }
    }
}

} // namespace
