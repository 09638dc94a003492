// Region unions, their clean-up, the parallel union and the small area helpers.

#include "GeometryTestSupport.h"

#include <geometry/ClipperHelper.h>
#include <geometry/Clipper.h>
#include <geometry/GeometryError.h>
#include <geometry/RegionOps.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace GeometryTest;
using Utility::ClipperHelper;

namespace {

// Drops the repeated closing point, so closed and open polylines give the same open rings to the
// area and validity helpers. The size test keeps a one-point polyline, whose front and back are
// the same point, from being emptied.
Clip::PathsD asPaths(const Polylines &polylines)
{
    Clip::PathsD out;
    for (const Polyline &p : polylines) {
        Polyline open = p;
        if (open.size() > 1 && open.front() == open.back())
            open.pop_back();
        out.push_back(toPath(open));
    }
    return out;
}

void expectClosed(const Polylines &polylines)
{
    // Four points are a triangle plus its repeated first point. The ASSERT also guards front() and
    // back() on an empty polyline, but it returns only from this helper: the calling test goes on.
    for (const Polyline &p : polylines) {
        ASSERT_GE(p.size(), 4u);
        EXPECT_EQ(p.front(), p.back());
    }
}

// Area of the symmetric difference of two regions: 0 when they are the same region.
double xorArea(const Clip::PathsD &a, const Clip::PathsD &b)
{
    // Works to four decimals, so differences finer than 0.0001 are rounded away before the area is
    // taken.
    Clip::ClipperD clipper(4);
    clipper.AddSubject(a);
    clipper.AddClip(b);
    Clip::PathsD out;
    clipper.Execute(Clip::ClipType::Xor, Clip::FillRule::NonZero, out);
    return std::fabs(Clip::Area(out));
}

TEST(UnionRegions, OverlappingOutersMergeIntoOneClosedOutline)
{
    ClipperHelper helper;
    // The count 2 makes both contours outers. The second is clockwise and must still add its area:
    // 100 + 100 less the shared 5 x 10 gives 150.
    const Polylines out =
        helper.unionRegions({rectPolyline(0, 0, 10, 10), rectPolyline(5, 0, 10, 10, true)}, 2);
    ASSERT_EQ(out.size(), 1u);
    expectClosed(out);
    EXPECT_NEAR(regionArea(asPaths(out)), 150, 1e-6);
}

TEST(UnionRegions, InnerContourAfterTheOutersBecomesAHole)
{
    ClipperHelper helper;
    // The hole is given counter-clockwise: its position, not its orientation, makes it a hole.
    const Polylines out =
        helper.unionRegions({rectPolyline(0, 0, 10, 10), rectPolyline(3, 3, 4, 4)}, 1);
    ASSERT_EQ(out.size(), 2u);
    expectClosed(out);
    // 100 - 16 = 84. A lost hole would give 100, and a hole turned into a region of its own 116.
    EXPECT_NEAR(regionArea(asPaths(out)), 84, 1e-6);
    EXPECT_EQ(invalidReason(asPaths(out)), "");
}

TEST(UnionRegions, LoneHoleContourStillComesBackAsARegion)
{
    ClipperHelper helper;
    // With a count of 0 the only contour is a hole with nothing around it. The absolute area below
    // leaves open which way the returned ring turns.
    const Polylines out = helper.unionRegions({rectPolyline(0, 0, 10, 10)}, 0);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_NEAR(std::fabs(Clip::Area(asPaths(out)[0])), 100, 1e-6);
}

TEST(CleanRegions, DropsShortPolylinesAndSpecks)
{
    ClipperHelper helper;
    EXPECT_TRUE(helper.cleanRegions({{{0, 0}, {1, 1}}}).empty());
    EXPECT_TRUE(helper.cleanRegions({rectPolyline(0, 0, 0.002, 0.002)}).empty());
    EXPECT_TRUE(helper.cleanRegions({}).empty());
    // The speck must go without taking its large neighbour along.
    const Polylines out =
        helper.cleanRegions({rectPolyline(0, 0, 10, 10), rectPolyline(20, 20, 0.002, 0.002)});
    EXPECT_EQ(out.size(), 1u);
}

TEST(CleanRegions, ClosesANarrowSlitAndReturnsOpenFloatExactPolylines)
{
    ClipperHelper helper;
    // A 10 x 10 square with a slit 0.01 wide cut from the top edge down to y = 2.
    const Polyline slit{{0, 0},     {10, 0},  {10, 10}, {5.005, 10}, {5.005, 2},
                        {4.995, 2}, {4.995, 10}, {0, 10}, {0, 0}};
    const Polylines out = helper.cleanRegions({slit});
    ASSERT_EQ(out.size(), 1u);
    // Unlike the unions above, the cleaned polylines do not repeat their first point.
    EXPECT_NE(out[0].front(), out[0].back());
    // The slit takes 0.01 x 8 = 0.08 off the square, so a result that kept it would measure 99.92
    // and miss this tolerance.
    EXPECT_NEAR(regionArea(asPaths(out)), 100, 0.01);
    for (const glm::dvec2 &p : out[0]) {
        // The round trip through float changes nothing only when the coordinate is already a float
        // value, so narrowing the result later moves no vertex.
        EXPECT_EQ(p.x, static_cast<double>(static_cast<float>(p.x)));
        EXPECT_EQ(p.y, static_cast<double>(static_cast<float>(p.y)));
        // No vertex is left down in the slit.
        EXPECT_FALSE(p.y < 9.9 && p.x > 4.9 && p.x < 5.1) << p.x << "," << p.y;
    }
}

TEST(UnionRegionsAdaptive, LowersPrecisionOnlyAboveTheThresholds)
{
    // Each limit belongs to the finer side: 100000 still gets 4 decimals and 100001 gets 3.
    EXPECT_EQ(ClipperHelper::adaptivePrecision(100000), 4);
    EXPECT_EQ(ClipperHelper::adaptivePrecision(100001), 3);
    EXPECT_EQ(ClipperHelper::adaptivePrecision(250000), 3);
    EXPECT_EQ(ClipperHelper::adaptivePrecision(250001), 2);
    EXPECT_EQ(ClipperHelper::adaptivePrecision(500001), 1);
}

TEST(UnionRegionsAdaptive, DropsRegionsUnderATenthOfAPercentOfTheLargest)
{
    ClipperHelper helper;
    const Polylines out = helper.unionRegionsAdaptive(
        {rectPolyline(0, 0, 100, 100), rectPolyline(200, 0, 3, 3), rectPolyline(300, 0, 2.5, 4)},
        3);
    // The largest region is 10000, so the limit is 10. The 3 x 3 square (9) goes, while the 2.5 x
    // 4 rectangle (exactly 10) stays, which leaves 10010.
    ASSERT_EQ(out.size(), 2u);
    EXPECT_NEAR(regionArea(asPaths(out)), 10010, 1e-6);
}

TEST(PolylinePair, XorKeepsTheHoleOfAContainedSecondRing)
{
    ClipperHelper helper;
    const Polylines out = helper.xorPolylinePair(rectPolyline(0, 0, 10, 10), rectPolyline(3, 3, 4, 4));
    ASSERT_EQ(out.size(), 2u);
    expectClosed(out);
    EXPECT_NEAR(regionArea(asPaths(out)), 84, 1e-6);
}

TEST(PolylinePair, UnionKeepsSeparateRegionsAndEnclosedHoles)
{
    ClipperHelper helper;
    // The second square is clockwise. Were its winding taken as a sign, the areas would cancel
    // instead of adding up to 2.
    const Polylines apart =
        helper.unionPolylinePair(rectPolyline(0, 0, 1, 1), rectPolyline(5, 5, 1, 1, true));
    ASSERT_EQ(apart.size(), 2u);
    EXPECT_NEAR(regionArea(asPaths(apart)), 2, 1e-9);
    // A C shape closed by a bar encloses a hole.
    const Polyline c{{0, 0}, {10, 0}, {10, 2}, {2, 2}, {2, 8}, {10, 8}, {10, 10}, {0, 10}};
    // The C is open from x = 2 to 10 between y = 2 and 8. The bar covers x = 8 to 10, which leaves
    // a 6 x 6 hole, the 36 taken off below.
    const Polylines ring = helper.unionPolylinePair(c, rectPolyline(8, 0, 2, 10));
    ASSERT_EQ(ring.size(), 2u);
    EXPECT_NEAR(regionArea(asPaths(ring)), 100 - 36, 1e-9);
}

TEST(StartAtNearestPoint, EarlierVertexWinsTiesAndFarPointsChangeNothing)
{
    ClipperHelper helper;
    Polyline ring = rectPolyline(0, 0, 10, 10, false, false);
    // (10, 5) is 5 away from both (10, 0) and (10, 10), and the vertex that comes first in the
    // ring is taken.
    EXPECT_TRUE(helper.startAtNearestPoint(ring, 10, 5));
    EXPECT_EQ(ring.front(), glm::dvec2(10, 0));
    Polyline far = rectPolyline(0, 0, 10, 10, false, false);
    // (10, 10) is the nearest vertex here, yet the ring keeps its start and the call still returns
    // true: the result does not tell whether the ring was turned.
    EXPECT_TRUE(helper.startAtNearestPoint(far, 2000000, 2000000));
    EXPECT_EQ(far, rectPolyline(0, 0, 10, 10, false, false));
}

TEST(ToPolyline, ClosingAOnePointPathRepeatsIt)
{
    ClipperHelper helper;
    // The closing point is added even when the path has a single point. An empty path has no first
    // point to repeat and stays empty.
    EXPECT_EQ(helper.toPolyline({{1, 2}}, true), (Polyline{{1, 2}, {1, 2}}));
    EXPECT_TRUE(helper.toPolyline({}, true).empty());
}

// Lays n x n squares column by column, turning every other one clockwise as on a chessboard.
// Neighbours overlap when the pitch is smaller than the side.
Polylines squareGrid(int n, double pitch, double side)
{
    Polylines out;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            out.push_back(rectPolyline(i * pitch, j * pitch, side, side, (i + j) % 2 == 1));
    return out;
}

TEST(ParallelUnion, GivesTheSameRegionAsASerialUnion)
{
    ClipperHelper helper;
    // 55 x 55 overlapping squares, half of them clockwise: 3025 paths, several chunks.
    const Polylines input = squareGrid(55, 0.9, 1.0);
    Clip::Paths64 ccw;
    for (const Polyline &p : input) {
        Clip::Path64 path = Utility::toPath64(p);
        // The reference union needs one orientation. Under the non-zero rule a clockwise square
        // over a counter-clockwise one sums to winding 0, which would cut holes where they
        // overlap.
        if (Clip::Area(path) < 0)
            std::reverse(path.begin(), path.end());
        ccw.push_back(path);
    }
    // The overlaps leave no gaps, so the region is one square of side 54 x 0.9 + 1 = 49.6.
    const Clip::PathsD serial = Utility::toPathsD(Clip::Union(ccw, Clip::FillRule::NonZero));
    for (unsigned threads : {1u, 3u, 8u}) {
        const Clip::PathsD parallel = helper.unionPolylinesParallel(input, threads);
        EXPECT_NEAR(Clip::Area(parallel), Clip::Area(serial), 1e-9) << threads;
        // Equal areas alone could hide two different regions; the symmetric difference shows that
        // the outlines agree as well.
        EXPECT_LT(xorArea(parallel, serial), 1e-6) << threads;
        EXPECT_EQ(invalidReason(parallel), "") << threads;
    }
    EXPECT_LT(xorArea(helper.unionPolylinesParallel(input), serial), 1e-6);
    EXPECT_TRUE(helper.unionPolylinesParallel({}).empty());
}

TEST(ParallelUnion, ChunksHoldAtLeastAThousandPaths)
{
    // 2500 / 8 is about 312, so the floor of 1000 applies, while 2500 / 2 = 1250 is above it. Zero
    // threads count as one, and a chunk may be larger than the whole input, as for 10 paths.
    EXPECT_EQ(Utility::parallelUnionChunkSize(2500, 8), 1000u);
    EXPECT_EQ(Utility::parallelUnionChunkSize(2500, 2), 1250u);
    EXPECT_EQ(Utility::parallelUnionChunkSize(2500, 1), 2500u);
    EXPECT_EQ(Utility::parallelUnionChunkSize(2500, 0), 2500u);
    EXPECT_EQ(Utility::parallelUnionChunkSize(10, 8), 1000u);
}

TEST(ParallelUnion, AFailingChunkFailsTheWholeUnion)
{
    // 2500 paths on 8 threads: chunks of 1000; a coordinate out of the clipper's range in
    // the last chunk makes that task throw. The union must not report the other chunks.
    Clip::Paths64 paths;
    for (int i = 0; i < 2500; ++i)
        paths.push_back(Utility::toPath64(toPath(rectPolyline(i, 0, 1, 1))));
    // Set on the finished integer path because toPath64 rejects out-of-range values itself; this
    // way the error comes from the union. The path has index 2499, in the third chunk.
    paths.back()[1].x = std::numeric_limits<std::int64_t>::max();
    EXPECT_THROW(Utility::unionPaths64Parallel(paths, 8), GeometryError);
}

TEST(ParallelUnion, AChunkOfFlatTrianglesAddsNothing)
{
    // A part's walls seen from above are flat triangles; when the last chunk holds only
    // those, the union is still the region of the others.
    Clip::Paths64 paths;
    // Exactly 1000 squares fill the first chunk, so the triangles that follow get a chunk to
    // themselves.
    for (int i = 0; i < 1000; ++i)
        paths.push_back(Utility::toPath64(toPath(rectPolyline(i, 0, 1, 1))));
    // All three points lie on y = 2 and the last two coincide, so the area is zero. The squares
    // end at y = 1 and do not touch them.
    for (int i = 0; i < 28; ++i)
        paths.push_back(Utility::toPath64(toPath({{double(i), 2.0}, {i + 0.5, 2.0}, {i + 0.5, 2.0}})));
    Clip::PathsD united;
    ASSERT_NO_THROW(united = Utility::toPathsD(Utility::unionPaths64Parallel(paths, 8)));
    EXPECT_NEAR(std::abs(Clip::Area(united)), 1000.0, 1e-6);
    // The flat chunk on its own gives an empty result, not an error.
    EXPECT_TRUE(Utility::unionPaths64Batch(Clip::Paths64(paths.begin() + 1000, paths.end())).empty());
}

TEST(IntegerPaths, RoundHalvesAwayFromZeroAndRejectBadValues)
{
    // One unit is 0.0001, so 0.00005 is half a unit and goes to 1, and its negative to -1.
    // Rounding halves upwards would give 0 for the negative one.
    EXPECT_EQ(Utility::toPoint64({0.00005, -0.00005}).x, 1);
    EXPECT_EQ(Utility::toPoint64({0.00005, -0.00005}).y, -1);
    EXPECT_EQ(Utility::toPoint64({1.23456, 0}).x, 12346);
    EXPECT_EQ(Utility::toPointD({12346, -5}), glm::dvec2(1.2346, -0.0005));
    // NaN, infinity and finite values too large for the integer range must all be refused before
    // the conversion to an integer, which is undefined for them.
    EXPECT_THROW(Utility::toPoint64({std::nan(""), 0}), GeometryError);
    EXPECT_THROW(Utility::toPath64(Polyline{{0, 0}, {1e300, 0}}), GeometryError);
    EXPECT_THROW(Utility::toPath64(Clip::PathD{{-std::numeric_limits<double>::infinity(), 0}}),
                 GeometryError);
    EXPECT_EQ(Utility::toPathsD({{{10000, 20000}}}), (Clip::PathsD{{{1, 2}}}));
}

TEST(PolygonAbsArea, IgnoresOrientationAndShortLists)
{
    EXPECT_EQ(Utility::polygonAbsArea(Polyline{}), 0.0);
    EXPECT_EQ(Utility::polygonAbsArea(Polyline{{0, 0}, {1, 1}}), 0.0);
    EXPECT_EQ(Utility::polygonAbsArea(square(0, 0, 1)), 1.0);
    EXPECT_EQ(Utility::polygonAbsArea(square(0, 0, 1, true)), 1.0);
    EXPECT_EQ(Utility::nodeAbsArea(nullptr), 0.0);
}

TEST(StripNearPoints, DropsRepeatedCloseAndNearPoints)
{
    // The last point repeats the first, so the distance is also checked across the ring's closing
    // edge.
    Clip::PathD closed{{0, 0}, {1, 0}, {1, 1}, {0, 0}};
    Utility::stripNearPoints(closed, 0.001);
    EXPECT_EQ(closed, (Clip::PathD{{0, 0}, {1, 0}, {1, 1}}));
    // Both later points lie within 0.001 of the first, so a ring can shrink to a single point;
    // callers cannot count on three being left.
    Clip::PathD bunched{{0, 0}, {0.0001, 0}, {0, 0.0005}};
    Utility::stripNearPoints(bunched, 0.001);
    EXPECT_EQ(bunched, (Clip::PathD{{0, 0}}));
    Clip::PathD two{{0, 0}, {1, 0}};
    Utility::stripNearPoints(two, 0.001);
    EXPECT_EQ(two, (Clip::PathD{{0, 0}, {1, 0}}));
}

TEST(ContainsPaths, EmptyAndEqualSets)
{
    ClipperHelper helper;
    // An empty set lies in anything, while an empty container holds no real square. Shared edges
    // count as inside, but a partial overlap, such as the square from 9 to 11, does not.
    EXPECT_TRUE(helper.containsPaths({square(0, 0, 10)}, {}));
    EXPECT_FALSE(helper.containsPaths({}, {square(0, 0, 1)}));
    EXPECT_TRUE(helper.containsPaths({square(0, 0, 10)}, {square(0, 0, 10)}));
    EXPECT_TRUE(helper.containsPaths({square(0, 0, 10)}, {square(1, 1, 2)}));
    EXPECT_FALSE(helper.containsPaths({square(0, 0, 10)}, {square(9, 9, 2)}));
}

TEST(CleanSelfIntersections, FigureEightKeepsBothLobes)
{
    ClipperHelper helper;
    // The edges cross at (5, 5) and form two triangles of 25 that turn opposite ways. The signed
    // area of the input is 0, so the 50 below needs both lobes turned the same way.
    const Polyline eight{{0, 0}, {10, 10}, {10, 0}, {0, 10}};
    const Clip::PathsD out = helper.cleanSelfIntersections({eight});
    ASSERT_EQ(out.size(), 2u);
    EXPECT_NEAR(regionArea(out), 50, 1e-3);
    const Polyline flat{{0, 0}, {1, 0}, {2, 0}};
    // Input without any area comes back as given instead of being dropped.
    EXPECT_EQ(helper.cleanSelfIntersections({flat, {{5, 5}}}),
              (Clip::PathsD{toPath(flat), {{5, 5}}}));
}

TEST(OffsetPolylinesOneSide, OrientationOfTheInputDoesNotMatter)
{
    ClipperHelper helper;
    const Polyline ccw = rectPolyline(0, 0, 10, 10, false, false);
    const Polyline cw = rectPolyline(0, 0, 10, 10, true, false);
    const Clip::PathsD a = helper.offsetPolylinesOneSide({ccw}, 1, true);
    const Clip::PathsD b = helper.offsetPolylinesOneSide({cw}, 1, true);
    ASSERT_EQ(a.size(), 1u);
    // Compared exactly: both orientations must lead to the same offset, not just a similar one.
    EXPECT_EQ(Clip::Area(a), Clip::Area(b));
    // Interior corners are square: they move diagonally out by the distance on both axes.
    EXPECT_EQ(a[0][1].x, 11);
    EXPECT_EQ(a[0][1].y, -1);
    EXPECT_TRUE(helper.offsetPolylinesOneSide({{}}, 1, true).empty());
    // Two equal points give no direction to offset along, so the path is returned unmoved.
    const Clip::PathsD repeated = helper.offsetPolylinesOneSide({{{0, 0}, {0, 0}}}, 1, false);
    ASSERT_EQ(repeated.size(), 1u);
    EXPECT_EQ(repeated[0], (Clip::PathD{{0, 0}, {0, 0}}));
}

TEST(OffsetPolylinesOneSide, ObtuseCornerKeepsBothEdgesAtTheDistance)
{
    ClipperHelper helper;
    // Open path turning left by 45 degrees; outward is to the right of travel.
    const Polyline bend{{0, 0}, {10, 0}, {20, 10}};
    const Clip::PathsD out = helper.offsetPolylinesOneSide({bend}, 1, true);
    ASSERT_EQ(out.size(), 1u);
    ASSERT_EQ(out[0].size(), 3u);
    const Clip::PointD corner = out[0][1];
    EXPECT_NEAR(corner.y, -1, 1e-9);
    // Distance from the corner to the second edge's line, y = x - 10. With y = -1 this puts x at
    // about 10.414; moving the corner by 1 on both axes, to (11, -1), would give 1.414 instead of
    // 1.
    EXPECT_NEAR((corner.x - 10 - corner.y) / std::sqrt(2.0), 1, 1e-9);
}

} // namespace
