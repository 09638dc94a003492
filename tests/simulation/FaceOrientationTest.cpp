/*
 * Checks the measures that describe how a mesh's surface is oriented and how its horizontal slices
 * repeat. Face normals collected from meshes feed the entropy, which is low when the area faces
 * few directions and grows as it spreads. The contour tests compare hand-built outlines singly and
 * as sets, and the slice plane tests group whole meshes into runs of planes with matching
 * contours. Expected numbers follow from the box dimensions, with a weight of twice the triangle's
 * area.
 */
#include "MeshFixtures.h"

#include <simulation/meshkernels/internal/FaceOrientation.h>

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include <cmath>
#include <vector>

namespace face_orientation_test {
namespace {

using simulation::FaceNormalSample;

using fenrik::test::boxMesh;

TEST(FaceNormals, WeightIsTwiceTheAreaAndNormalsFaceOutwards)
{
    const MeshData cube = boxMesh({0, 0, 0}, {2, 3, 4});
    const std::vector<FaceNormalSample> samples = simulation::collectFaceNormals({&cube});
    ASSERT_EQ(samples.size(), 12u);
    double total = 0.0;
    for (const FaceNormalSample &s : samples) {
        total += s.weight;
        EXPECT_NEAR(glm::length(s.normal), 1.0f, 1e-6f);
    }
    // The surface of a 2 x 3 x 4 box is 2 * (6 + 8 + 12) = 52, and the doubled weights bring the
    // sum to 104.
    EXPECT_DOUBLE_EQ(total, 2.0 * 2.0 * (2 * 3 + 2 * 4 + 3 * 4));
    // The bottom's two triangles face down.
    EXPECT_EQ(samples[0].normal, glm::vec3(0, 0, -1));
    // A triangle of the 2 x 3 bottom has area 3, hence weight 6. This and the normal above rely on
    // boxMesh listing the bottom first.
    EXPECT_DOUBLE_EQ(samples[0].weight, 6.0);

    // Three points on one line span no area and so have no normal; the triangle is left out
    // instead of yielding a zero or undefined normal.
    MeshData sliver;
    sliver.positions = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
    sliver.indices = {0, 1, 2};
    EXPECT_TRUE(simulation::collectFaceNormals({&sliver}).empty());
}

TEST(FaceOrientation, OctantsBySignsOfZThenXThenY)
{
    struct Case
    {
        glm::vec3 v;
        int octant;
    };
    // z above 0 selects 0 to 3, otherwise 4 to 7; x above 0 selects the lower pair of those. The y
    // order then flips: with x above 0 a negative y takes the even index, with x at or below 0 a
    // positive y does. So (1, -1, 1) is 0 but (-1, 1, 1) is 2, and y = 0 lands on the odd index in
    // both pairs.
    const Case cases[] = {{{1, 1, 1}, 1},   {{1, 0, 1}, 1},   {{1, -1, 1}, 0},
                          {{-1, 1, 1}, 2},  {{0, 0, 1}, 3},   {{-1, -1, 1}, 3},
                          {{1, 0, 0}, 5},   {{1, -1, -1}, 4}, {{0, 1, 0}, 6},
                          {{-1, 0, -1}, 7}, {{0, 0, 0}, 7}};
    for (const Case &c : cases)
        EXPECT_EQ(simulation::octantIndex(c.v), c.octant)
            << c.v.x << " " << c.v.y << " " << c.v.z;
}

TEST(FaceOrientation, LatticeFillsEveryOctantWithUnitDirections)
{
    const auto octants = simulation::fibonacciDirectionsByOctant(128);
    std::size_t total = 0;
    for (int k = 0; k < 8; ++k) {
        EXPECT_FALSE(octants[static_cast<std::size_t>(k)].empty()) << k;
        for (const glm::vec3 &d : octants[static_cast<std::size_t>(k)]) {
            EXPECT_NEAR(glm::length(d), 1.0f, 1e-6f);
            // The lattice must be sorted by the same rule that classifies a normal, or a normal
            // would be looked up among directions of another octant.
            EXPECT_EQ(simulation::octantIndex(d), k);
        }
        total += octants[static_cast<std::size_t>(k)].size();
    }
    // With the check per octant this shows that no direction is lost or listed twice on a border.
    EXPECT_EQ(total, 128u);
}

TEST(FaceOrientation, EntropyOfFlatCubeAndEmptyInputs)
{
    // One flat square: all weight in one bin, the other 127 floored at 1e-12.
    MeshData square;
    square.positions = {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}};
    square.indices = {0, 1, 2, 0, 2, 3};
    const float flat = simulation::faceOrientationEntropy(simulation::collectFaceNormals({&square}));
    // The full bin has share 1 and adds 1 * ln 1 = 0, so what remains comes from the floor: 127 *
    // 1e-12 * 27.6, about 3.5e-9.
    EXPECT_NEAR(flat, 127 * 1e-12 * std::log(1e12), 1e-9);
    EXPECT_LT(flat, 3.0f);

    // A cube spreads its area evenly over six directions.
    const MeshData cube = boxMesh({0, 0, 0}, {5, 5, 5});
    // Six bins of share 1/6 give ln 6, about 1.79; the floored bins vanish in the tolerance.
    EXPECT_NEAR(simulation::faceOrientationEntropy(simulation::collectFaceNormals({&cube})),
                std::log(6.0), 1e-4);

    EXPECT_EQ(simulation::faceOrientationEntropy({}), 0.0f);
    // A total weight below 1 is too little to judge.
    EXPECT_EQ(simulation::faceOrientationEntropy({{0.5, {0, 0, 1}}, {0.4, {1, 0, 0}}}), 0.0f);
    // Zero normals are ignored, not counted in a bin.
    EXPECT_EQ(simulation::faceOrientationEntropy({{5.0, {0, 0, 0}}}), 0.0f);
}

TEST(SlicePlaneGroups, ABoxIsOneGroupOfEveryPlane)
{
    // Planes 1 mm apart keep off the 0.008 grid: 0.004, 1.004, ... 5.004.
    const MeshData block = boxMesh({0, 0, 0}, {10, 6, 5.5f});
    const auto groups = simulation::groupMatchingSlicePlanes({&block});
    ASSERT_EQ(groups.size(), 1u);
    // The next plane, 6.004, would lie above the top at 5.5, which leaves six.
    EXPECT_EQ(groups[0], (std::vector<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_TRUE(simulation::groupMatchingSlicePlanes({}).empty());
    const MeshData empty;
    // A mesh without triangles has no height to slice and gives no groups, not one empty group.
    EXPECT_TRUE(simulation::groupMatchingSlicePlanes({&empty}).empty());
}

TEST(SlicePlaneGroups, AStepSplitsAtTheFirstPlaneThroughTheNarrowPart)
{
    // A wide base 0..3.5 under a narrow top 3.5..7.5: planes 0.004 ... 7.004, the fifth
    // (4.004) the first through the top.
    const MeshData stepped = fenrik::test::joined(boxMesh({0, 0, 0}, {20, 20, 3.5f}),
                                                  boxMesh({5, 5, 3.5f}, {15, 15, 7.5f}));
    const auto groups = simulation::groupMatchingSlicePlanes({&stepped});
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0], (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(groups[1], (std::vector<int>{4, 5, 6, 7}));

    // The combined analysis must carry the same groups as the direct call and flag that it found
    // them.
    const simulation::LayeredShape shape = simulation::analyseLayeredShape({&stepped});
    EXPECT_TRUE(shape.grouped);
    EXPECT_EQ(shape.planeGroups, groups);
}

FlaggedContour rectangle(double x0, double y0, double x1, double y1)
{
    // The first point is repeated at the end to close the outline, which runs counter-clockwise
    // when x0 < x1 and y0 < y1.
    return FlaggedContour({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}});
}

TEST(ContourMatching, BoxAreaAndDifferenceDecide)
{
    const FlaggedContour a = rectangle(0, 0, 10, 10);
    EXPECT_TRUE(simulation::contoursMatch(a, rectangle(0, 0, 10, 10)));
    // Boxes 0.05 apart on a 10 mm extent stay within 1 %, but the area differs by 0.5.
    EXPECT_FALSE(simulation::contoursMatch(a, rectangle(0, 0, 10, 10.05)));
    // Here the boxes themselves differ by 2 on a 10 mm extent, far beyond 1 %.
    EXPECT_FALSE(simulation::contoursMatch(a, rectangle(0, 0, 10, 12)));
    // Same box and area but a notch moved: the difference has the notch's area.
    const FlaggedContour notchLeft({{0, 0}, {10, 0}, {10, 10}, {4, 10}, {4, 6}, {1, 6}, {1, 10},
                                    {0, 10}, {0, 0}});
    // Each notch is 3 x 4, at x 1 to 4 and at x 6 to 9, so both outlines enclose 88 in the same 10
    // x 10 box. Each covers 12 that the other leaves open.
    const FlaggedContour notchRight({{0, 0}, {10, 0}, {10, 10}, {9, 10}, {9, 6}, {6, 6}, {6, 10},
                                     {0, 10}, {0, 0}});
    EXPECT_FALSE(simulation::contoursMatch(notchLeft, notchRight));
}

TEST(ContourMatching, SetsPairByPositionAndCountsMustAgree)
{
    const std::vector<FlaggedContour> a = {rectangle(0, 0, 2, 2), rectangle(5, 0, 9, 3)};
    // Listed the other way round; x within the grid step falls back to y.
    const std::vector<FlaggedContour> b = {rectangle(5, 0, 9, 3), rectangle(0, 0, 2, 2)};
    EXPECT_TRUE(simulation::contourSetsMatch(a, b));
    // A missing contour is a mismatch even when the ones present agree; two empty sets do match.
    EXPECT_FALSE(simulation::contourSetsMatch(a, {rectangle(0, 0, 2, 2)}));
    EXPECT_FALSE(simulation::contourSetsMatch({}, {rectangle(0, 0, 2, 2)}));
    EXPECT_TRUE(simulation::contourSetsMatch({}, {}));
    // The left edges 0 and 0.0004 count as the same x, so y decides and the rectangle starting at
    // y = 0 comes first in both lists.
    const std::vector<FlaggedContour> stacked = {rectangle(0, 5, 3, 8), rectangle(0.0004, 0, 3, 3)};
    const std::vector<FlaggedContour> stacked2 = {rectangle(0.0004, 0, 3, 3), rectangle(0, 5, 3, 8)};
    EXPECT_TRUE(simulation::contourSetsMatch(stacked, stacked2));
}

TEST(FaceOrientation, AxisAlignedShare)
{
    const MeshData cube = boxMesh({0, 0, 0}, {3, 3, 3});
    EXPECT_FLOAT_EQ(simulation::axisAlignedAreaFraction({&cube}), 1.0f);
    MeshData mixed = cube;
    // A 45-degree ramp of the same weight as the cube's 12 triangles would halve it.
    mixed.positions.push_back({10, 0, 0});
    mixed.positions.push_back({10, 6, 0});
    mixed.positions.push_back({10 + 6, 6, 6});
    const auto n = static_cast<std::uint32_t>(mixed.positions.size());
    // The count is taken after the three points are added, so n - 3 to n - 1 address just those.
    mixed.indices.insert(mixed.indices.end(), {n - 3, n - 1, n - 2});
    const double ramp = glm::length(glm::cross(glm::vec3(0, 6, 0), glm::vec3(6, 0, 6)));
    // A cube of side 3 has surface 54 and weight 108. The ramp's cross product is (36, 0, -36),
    // length about 50.9, so the aligned share is about 0.68.
    EXPECT_NEAR(simulation::axisAlignedAreaFraction({&mixed}), 108.0 / (108.0 + ramp), 1e-6);
    EXPECT_EQ(simulation::axisAlignedAreaFraction({}), 0.0f);
}

} // namespace
} // namespace face_orientation_test
