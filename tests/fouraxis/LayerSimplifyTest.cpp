/*
 * Checks which points of a layer path simplifyLayerPath retains, by index, and its counts of free
 * points before and after. The paths are small and flat, so the expected indices can be worked out
 * by hand from the position tolerance, the tool direction and the fixed flags.
 */
#include <fouraxis/radial/internal/LayerSimplify.h>

#include <gtest/gtest.h>

#include <cmath>

namespace {

using fouraxis::simplifyLayerPath;
using fouraxis::SimplifyPoint;

// By default the point is free and its tool points along +Y.
SimplifyPoint at(float x, float y, float dirX = 0, float dirY = 1, bool fixed = false)
{
    return {{x, y, 0}, {dirX, dirY, 0}, std::uint8_t(fixed ? 1 : 0)};
}

using Indices = std::vector<std::uint64_t>;

// The middle point lies on the chord and would go if it were free. Fixed points are left out of
// both counts.
TEST(LayerSimplify, FixedPointsAllStay)
{
    const std::vector<SimplifyPoint> pts = {at(0, 0, 0, 1, true), at(1, 0, 0, 1, true),
                                            at(2, 0, 0, 1, true)};
    const auto r = simplifyLayerPath(pts, 0.1f, 0.001f);
    EXPECT_EQ(r.retained, (Indices{0, 1, 2}));
    EXPECT_EQ(r.freePointCount, 0u);
    EXPECT_EQ(r.retainedFreePointCount, 0u);
}

TEST(LayerSimplify, StraightRunKeepsItsEnds)
{
    std::vector<SimplifyPoint> pts;
    for (int i = 0; i <= 10; ++i)
        pts.push_back(at(float(i), 0));
    const auto r = simplifyLayerPath(pts, 0.01f, 0.001f);
    EXPECT_EQ(r.retained, (Indices{0, 10}));
    EXPECT_EQ(r.freePointCount, 11u);
    EXPECT_EQ(r.retainedFreePointCount, 2u);
}

TEST(LayerSimplify, TurningToolSplitsTheRun)
{
    std::vector<SimplifyPoint> pts;
    // All positions are on one line, so only the direction, turning by 45 degrees between points 5
    // and 6, keeps those two.
    for (int i = 0; i <= 10; ++i)
        pts.push_back(i < 6 ? at(float(i), 0, 0, 1) : at(float(i), 0, 1, 1));
    const auto r = simplifyLayerPath(pts, 0.01f, 0.001f);
    EXPECT_EQ(r.retained, (Indices{0, 5, 6, 10}));
}

// The ends coincide and give no chord to measure from. Point 4 at (2, 2) is farthest from the
// start and splits the loop; points 2 and 6 then stand off the diagonal.
TEST(LayerSimplify, ClosedRunKeepsItsFarthestPoint)
{
    // A square loop back to its start: the far corner stays, and the corners of each half.
    const std::vector<SimplifyPoint> pts = {at(0, 0), at(1, 0), at(2, 0), at(2, 1), at(2, 2),
                                            at(1, 2), at(0, 2), at(0, 1), at(0, 0)};
    const auto r = simplifyLayerPath(pts, 0.01f, 0.001f);
    EXPECT_EQ(r.retained, (Indices{0, 2, 4, 6, 8}));
}

TEST(LayerSimplify, PointAtTheToleranceIsDropped)
{
    // A float holds 0.25 exactly, so the deviation equals the tolerance with no rounding.
    const std::vector<SimplifyPoint> pts = {at(0, 0), at(1, 0.25f), at(2, 0)};
    EXPECT_EQ(simplifyLayerPath(pts, 0.25f, 0.001f).retained, (Indices{0, 2}));
    EXPECT_EQ(simplifyLayerPath(pts, 0.24f, 0.001f).retained, (Indices{0, 1, 2}));
    // Negative tolerance is 0: only points on the chord go.
    const std::vector<SimplifyPoint> line = {at(0, 0), at(1, 0), at(2, 0)};
    EXPECT_EQ(simplifyLayerPath(line, -1, 0.001f).retained, (Indices{0, 2}));
    const std::vector<SimplifyPoint> bent = {at(0, 0), at(1, 0.001f), at(2, 0)};
    EXPECT_EQ(simplifyLayerPath(bent, -1, 0.001f).retained, (Indices{0, 1, 2}));
}

TEST(LayerSimplify, FixedPointsCutRunsApart)
{
    const std::vector<SimplifyPoint> pts = {at(0, 0), at(1, 0), at(2, 0, 0, 1, true),
                                            at(3, 0), at(4, 0), at(5, 0)};
    const auto r = simplifyLayerPath(pts, 0.01f, 0.001f);
    // The fixed point 2 ends one run at 1 and starts another at 3. Only point 4, inside the second
    // run, is dropped, which leaves four of five free points.
    EXPECT_EQ(r.retained, (Indices{0, 1, 2, 3, 5}));
    EXPECT_EQ(r.freePointCount, 5u);
    EXPECT_EQ(r.retainedFreePointCount, 4u);
}

} // namespace
