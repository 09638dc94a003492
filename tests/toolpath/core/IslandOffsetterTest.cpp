#include "PolylineTestShapes.h"

#include <toolpath/core/IslandOffsetter.h>
#include <toolpath/core/SegmentGeometry.h>

#include <geometry/Clipper.h>

#include <gtest/gtest.h>

#include <cmath>

namespace {

using cavc::IslandLoop;
using cavc::IslandLoopSet;
using cavc::Path3d;
using Vec = cavc::Vector2<double>;
using namespace toolpathtest;

Path3d clockwise(Path3d p)
{
    p.reverse();
    return p;
}

IslandLoopSet loopSet(std::vector<Path3d> outer, std::vector<Path3d> holes)
{
    IslandLoopSet set;
    for (Path3d &p : outer)
        set.outerLoops.emplace_back(0, std::move(p));
    for (Path3d &p : holes)
        set.holeLoops.emplace_back(0, std::move(p));
    return set;
}

double totalArea(const IslandLoopSet &set)
{
    double a = 0.0;
    for (const IslandLoop &l : set.outerLoops)
        a += l.polyline.signedArea();
    for (const IslandLoop &l : set.holeLoops)
        a += l.polyline.signedArea();
    return a;
}

// The pocket region left after offsetting, computed by the region core: the outer loops
// shrunk, minus the holes grown.
double regionCoreArea(const std::vector<Path3d> &outer, const std::vector<Path3d> &holes,
                      double delta)
{
    Clip::PathsD outerPaths, holePaths;
    for (const Path3d &p : outer)
        outerPaths.push_back(toClipPath(p, 0.02));
    for (const Path3d &p : holes) {
        Path3d ccw = p;
        ccw.reverse();
        holePaths.push_back(toClipPath(ccw, 0.02));
    }
    const auto opts = std::make_tuple(Clip::JoinType::Round, Clip::EndType::Polygon);
    const Clip::PathsD shrunk = Clip::InflatePaths(outerPaths, -delta, std::get<0>(opts),
                                                   std::get<1>(opts), 2.0, 4, 0.0005);
    const Clip::PathsD grown =
        Clip::InflatePaths(holePaths, delta, std::get<0>(opts), std::get<1>(opts), 2.0, 4, 0.0005);
    return Clip::Area(Clip::Difference(shrunk, grown, Clip::FillRule::NonZero, 4));
}

TEST(IslandOffsetter, SquareShrinksThenVanishes)
{
    cavc::IslandOffsetter offsetter;
    const IslandLoopSet input = loopSet({square(0, 0, 10)}, {});
    const IslandLoopSet one = offsetter.compute(input, 1.0);
    ASSERT_EQ(one.outerLoops.size(), 1u);
    EXPECT_TRUE(one.holeLoops.empty());
    EXPECT_NEAR(one.outerLoops[0].polyline.signedArea(), 64.0, 1e-9);
    EXPECT_TRUE(offsetter.compute(input, 6.0).outerLoops.empty());
    EXPECT_TRUE(offsetter.compute(input, 6.0).holeLoops.empty());
}

TEST(IslandOffsetter, KeepsSeparateHoleWithRoundedCorners)
{
    cavc::IslandOffsetter offsetter;
    const IslandLoopSet out =
        offsetter.compute(loopSet({square(0, 0, 10)}, {clockwise(square(4, 4, 2))}), 1.0);
    ASSERT_EQ(out.outerLoops.size(), 1u);
    ASSERT_EQ(out.holeLoops.size(), 1u);
    EXPECT_NEAR(out.outerLoops[0].polyline.signedArea(), 64.0, 1e-9);
    EXPECT_NEAR(out.holeLoops[0].polyline.signedArea(), -(4.0 + 8.0 + cavc::kPi<double>), 1e-9);
}

// Two holes whose offsets overlap become one hole around both; the region agrees with the
// region core's difference of the shrunk outline and the grown holes.
TEST(IslandOffsetter, MergesHolesWhoseOffsetsOverlap)
{
    const std::vector<Path3d> outer{square(0, 0, 20)};
    const std::vector<Path3d> holes{clockwise(square(7, 9, 2)), clockwise(square(10, 9, 2))};
    cavc::IslandOffsetter offsetter;
    const IslandLoopSet out = offsetter.compute(loopSet(outer, holes), 1.0);
    ASSERT_EQ(out.outerLoops.size(), 1u);
    ASSERT_EQ(out.holeLoops.size(), 1u);
    EXPECT_NEAR(totalArea(out), regionCoreArea(outer, holes, 1.0), 0.01);
}

// A hole that grows into the outer boundary opens the pocket ring: the loops join into one
// outer loop and the region still matches the region core.
TEST(IslandOffsetter, JoinsHoleGrowingIntoTheOutline)
{
    const std::vector<Path3d> outer{square(0, 0, 20)};
    const std::vector<Path3d> holes{clockwise(square(2.5, 8, 4))};
    cavc::IslandOffsetter offsetter;
    const IslandLoopSet out = offsetter.compute(loopSet(outer, holes), 1.5);
    EXPECT_TRUE(out.holeLoops.empty());
    ASSERT_EQ(out.outerLoops.size(), 1u);
    EXPECT_NEAR(totalArea(out), regionCoreArea(outer, holes, 1.5), 0.01);
}

// Hole offsets that run along each other on a shared straight stretch are cut at the ends of
// the coincident run and stitched again (stitched loops have parent 0), and the region they
// bound matches the region core's.
TEST(IslandOffsetter, JoinsCoincidentOverlapsOfHoleOffsets)
{
    const std::vector<Path3d> outer{square(0, 0, 30)};
    // Offsets of 1 meet exactly along x = 12 from y = 10 to y = 14; the first hole's right
    // side has a middle vertex, so the shared stretch spans two of its segments.
    const std::vector<Path3d> holes{
        clockwise(closedPath({{7, 10}, {11, 10}, {11, 12}, {11, 14}, {7, 14}})),
        clockwise(square(13, 10, 4))};
    cavc::IslandOffsetter offsetter;
    const IslandLoopSet out = offsetter.compute(loopSet(outer, holes), 1.0);
    ASSERT_EQ(out.outerLoops.size(), 1u);
    ASSERT_FALSE(out.holeLoops.empty());
    for (const IslandLoop &l : out.holeLoops)
        EXPECT_EQ(l.parentIndex, 0u);
    EXPECT_NEAR(totalArea(out), regionCoreArea(outer, holes, 1.0), 0.01);
}

// Repeated calls give the concentric ring sequence of a pocket: each ring keeps the step from
// the one before, and the sequence ends with an empty set.
TEST(IslandOffsetter, RepeatedCallsContinueTheRingSequence)
{
    cavc::IslandOffsetter offsetter;
    IslandLoopSet current = loopSet({square(0, 0, 20)}, {clockwise(square(9, 9, 2))});
    int rings = 0;
    while (current.loopCount() > 0 && rings < 50) {
        IslandLoopSet next = offsetter.compute(current, 1.0);
        for (const IslandLoop &l : next.outerLoops)
            for (const Vec &p : samplePolyline(l.polyline, 0.1)) {
                double nearest = 1e9;
                for (std::size_t k = 0; k < current.loopCount(); ++k)
                    nearest = std::min(nearest, distanceToPolyline(current.loop(k).polyline, p));
                EXPECT_GT(nearest, 1.0 - 1e-3);
            }
        current = std::move(next);
        ++rings;
    }
    EXPECT_GE(rings, 4);
    EXPECT_LT(rings, 50);
}

} // namespace
