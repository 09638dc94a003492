#include <simulation/meshkernels/CornerRadius.h>

#include "AnalysisFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using analysisfixtures::rectangle;
using analysisfixtures::roundedRectangle;

Clip::PathD reversed(Clip::PathD path)
{
    std::reverse(path.begin(), path.end());
    return path;
}

Clip::PathD closedAgain(Clip::PathD path)
{
    path.push_back(path.front());
    return path;
}

TEST(CornerRadius, ArcCornersOfRadiusTwo)
{
    const Clip::PathD rounded = roundedRectangle(0, 0, 20, 10, 2.0, 16);
    // Counter-clockwise turns on the outer boundary are its corners.
    EXPECT_NEAR(simulation::minCornerRadiusOfRegions({rounded}, 0), 2.0f, 1e-3f);
    // Clockwise turns: there are none.
    EXPECT_FLOAT_EQ(simulation::minCornerRadiusOfRegions({rounded}, 1), -1.0f);
    // A hole turns the other way round its region: a clockwise hole with arc corners of
    // radius 1.5 inside a sharp frame answers 1.5 under turnMode 0.
    const Clip::PathD hole = reversed(roundedRectangle(5, 2, 10, 6, 1.5, 16));
    EXPECT_NEAR(simulation::minCornerRadiusOfRegions({rectangle(0, 0, 20, 10), hole}, 0), 1.5f,
                1e-3f);
}

TEST(CornerRadius, NothingToMeasure)
{
    EXPECT_FLOAT_EQ(simulation::minCornerRadiusOfRegions({}, 0), -1.0f);
    EXPECT_FLOAT_EQ(simulation::minCornerRadiusOfRegions({{{0, 0}, {5, 0}}}, 0), -1.0f);
}

TEST(CornerRadius, StraightAndShortEdgesMakeNoCorners)
{
    // Collinear points along the bottom side and a stub shorter than 0.1 at (10, 0): the
    // corners of the 10 x 10 square alone remain, each the circumradius of its triangle.
    const Clip::PathD square = {{0, 0},    {2.5, 0}, {5, 0},   {7.5, 0},
                                {9.95, 0}, {10, 0},  {10, 10}, {0, 10}};
    const std::vector<float> radii = simulation::cornerCircumradii(square, false);
    ASSERT_FALSE(radii.empty());
    for (const float r : radii)
        EXPECT_GT(r, 1.0f) << "a straight run or the stub formed a corner";
    // The turn at (10, 0) is taken with its stub merged: a right angle between legs of 2.5
    // and 10 has the circumradius of half its hypotenuse.
    EXPECT_NE(
        std::find_if(radii.begin(), radii.end(),
                     [](float r) { return std::abs(r - 0.5f * std::hypot(2.5f, 10.0f)) < 1e-3f; }),
        radii.end());
}

TEST(CornerRadius, TheCornerAtTheSecondPointOfAClosedContourCounts)
{
    // A counter-clockwise outline with one reflex vertex, the second point, at (5, 2); the
    // contour repeats its first point, so the walk's last edge runs into that vertex.
    const Clip::PathD notch = {{0, 0}, {5, 2}, {10, 0}, {10, 10}, {0, 10}};
    const std::vector<float> open = simulation::cornerCircumradii(notch, true);
    const std::vector<float> closed = simulation::cornerCircumradii(closedAgain(notch), true);
    ASSERT_EQ(closed.size(), 1u);
    // The circle through (0, 0), (5, 2) and (10, 0).
    EXPECT_NEAR(closed.front(), 7.25f, 1e-3f);
    // Without the repeat the walk's first and last edges are not adjacent.
    EXPECT_TRUE(open.empty());
}

} // namespace
