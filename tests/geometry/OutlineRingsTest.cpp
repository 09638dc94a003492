// Outline operations, the ribbon cut and the edge-flag offset rings.

#include "GeometryTestSupport.h"

#include <geometry/ClipperHelper.h>
#include <geometry/Clipper.h>
#include <geometry/GeometryError.h>

#include <support/LogCapture.h>

#include <gtest/gtest.h>

#include <cmath>
#include <thread>

using namespace GeometryTest;
using Utility::ClipperHelper;
using Utility::PathRelation;

namespace {

// Drops the repeated closing point so that Clip's area and containment functions see each vertex
// once. Rings that are already open pass through unchanged, so the tests can use this on either
// form.
Clip::PathsD openRings(const Polylines &rings)
{
    Clip::PathsD out;
    for (const Polyline &p : rings) {
        Polyline open = p;
        // The size check matters for a one-point polyline: its front equals its back, and without
        // the check it would be emptied.
        if (open.size() > 1 && open.front() == open.back())
            open.pop_back();
        out.push_back(toPath(open));
    }
    return out;
}

// Vertex k sits at angle 2πk/n, counter-clockwise from (radius, 0). With n = 48, vertex 0 is on
// the right, 12 at the top, 24 on the left and 36 at the bottom; the ribbon test relies on these
// indices.
Clip::PathD regularPolygon(int n, double radius)
{
    Clip::PathD out;
    for (int k = 0; k < n; ++k)
        out.push_back({radius * std::cos(2 * M_PI * k / n), radius * std::sin(2 * M_PI * k / n)});
    return out;
}

TEST(RibbonCut, ReportsItsThreeFailuresInTheResult)
{
    ClipperHelper helper;
    // A cut needs two points and the ring list must not be empty; either lack gives the same
    // message.
    EXPECT_EQ(helper.splitRibbonAtCut({{0, 0}}, {square(0, 0, 10)}).message,
              Utility::RibbonTexts::kInvalidInput);
    EXPECT_EQ(helper.splitRibbonAtCut({{0, 0}, {1, 1}}, {}).message,
              Utility::RibbonTexts::kInvalidInput);
    // The cut is well formed here, but a lone triangle does not pass as a ribbon, which has its
    // own message.
    EXPECT_EQ(helper.splitRibbonAtCut({{0, 0}, {1, 1}}, {{{0, 0}, {5, 0}, {0, 5}}}).message,
              Utility::RibbonTexts::kNoRibbon);
    // Both ends of this cut lie just outside the corner (0, 0), so they resolve to one anchor and
    // there are no two arcs to hand out.
    const Utility::RibbonSplitResult same =
        helper.splitRibbonAtCut({{-1, -1}, {-1.2, -1.1}}, {square(0, 0, 10)});
    EXPECT_FALSE(same.ok);
    EXPECT_EQ(same.message, Utility::RibbonTexts::kAnchorsCoincide);
    EXPECT_TRUE(same.first.empty());
}

TEST(RibbonCut, OpensTheRibbonIntoTwoArcsSharingTheAnchors)
{
    ClipperHelper helper;
    // 48 vertices: the anchor window (20 each way) does not reach the opposite side.
    const Clip::PathD ring = regularPolygon(48, 10);
    // The cut's ends sit radially outside vertices 36 (bottom) and 12 (top).
    const Utility::RibbonSplitResult r =
        helper.splitRibbonAtCut({{0, -12}, {0, 12}}, {square(100, 100, 1), ring});
    // The far square is listed before the polygon, so getting the polygon's points back shows that
    // list position does not decide which ring is cut.
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.message, "");
    // Vertices 36 to 47 and then 0 to 12 make 12 + 13 = 25 points, both anchors included.
    ASSERT_EQ(r.first.size(), 25u);
    EXPECT_EQ(r.first.front(), ring[36]);
    // The arc runs across the end of the vertex list: 12 places after vertex 36 comes index 48,
    // which wraps to vertex 0.
    EXPECT_EQ(r.first[12], ring[0]);
    EXPECT_EQ(r.first.back(), ring[12]);
    // Vertices 12 to 36 are again 25 points. The two arcs total 50 for 48 vertices because each
    // anchor appears in both.
    ASSERT_EQ(r.second.size(), 25u);
    EXPECT_EQ(r.second.front(), ring[12]);
    EXPECT_EQ(r.second.back(), ring[36]);
    // Against the cut's direction the arcs swap.
    const Utility::RibbonSplitResult back = helper.splitRibbonAtCut({{0, 12}, {0, -12}}, {ring});
    ASSERT_TRUE(back.ok);
    EXPECT_EQ(back.first.front(), ring[12]);
    EXPECT_EQ(back.first.back(), ring[36]);
}

TEST(RibbonCut, AnchorIsTheVertexSquareToThePoint)
{
    ClipperHelper helper;
    // Distance alone does not decide: (0, 0) is nearest at √2, yet the answer is (0, 1) at √5. Its
    // neighbours' chord runs along (-4, -1), closer to a right angle with the direction (1, -2) to
    // the point than at any other corner.
    EXPECT_EQ(helper.findAnchorIndex({{0, 0}, {4, 0}, {4, 1}, {0, 1}}, {1, -1}), 3);
    // With only two points the expected answer is index 0.
    EXPECT_EQ(helper.findAnchorIndex({{0, 0}, {4, 0}}, {1, -1}), 0);
}

TEST(RibbonCut, TrimDropsPointsRunningPastTheCutButKeepsOne)
{
    ClipperHelper helper;
    const Clip::PathD cut{{0, 0}, {10, 0}};
    // An arc beside the cut at distance 0.5 that runs past both ends.
    const Clip::PathD arc{{-3, 0.5}, {-2, 0.5}, {-1, 0.5}, {5, 0.5}, {11, 0.5}, {12, 0.5}};
    // One point past each end survives: (-1, 0.5) and (11, 0.5) stay, while -3 and -2 on the left
    // and 12 on the right go.
    EXPECT_EQ(helper.trimPathAtCut(arc, cut, 2.0),
              (Clip::PathD{{-1, 0.5}, {5, 0.5}, {11, 0.5}}));
    const Clip::PathD allBeyond{{-3, 0.5}, {-2, 0.5}};
    // An arc lying wholly past the end comes back unchanged rather than empty, so callers still
    // have points to work with.
    EXPECT_EQ(helper.trimPathAtCut(allBeyond, cut, 2.0), allBeyond);
    EXPECT_EQ(helper.trimPathAtCut({{1, 1}}, cut, 2.0), (Clip::PathD{{1, 1}}));
}

TEST(SubtractPolylines, KeepsRegionsFromATenthMillimetreSquareUp)
{
    ClipperHelper helper;
    // Sides on the 1/16384 grid: 0.125 x 0.0800171 is just over 0.01 mm², 0.125 x 0.079956
    // just under.
    const double over = 1311.0 / 16384;
    const double under = 1310.0 / 16384;
    const Polylines out = helper.subtractPolylines(
        {rectPolyline(0, 0, 10, 10), rectPolyline(20, 0, 0.125, over),
         rectPolyline(30, 0, 0.125, under)},
        {rectPolyline(2, 2, 2, 2)});
    // The three rings are the big square, the hole cut into it and the sliver just over the limit;
    // the one just under is gone.
    ASSERT_EQ(out.size(), 3u);
    // 100 - 4 leaves 96 for the big square. The tolerance is far below the dropped sliver's
    // 0.00999, so its area could not hide in it.
    EXPECT_NEAR(regionArea(openRings(out)), 96 + 0.125 * over, 1e-9);
    // Nothing to subtract from gives nothing, while nothing to subtract leaves the input ring in
    // place.
    EXPECT_TRUE(helper.subtractPolylines({}, {rectPolyline(0, 0, 1, 1)}).empty());
    EXPECT_EQ(helper.subtractPolylines({rectPolyline(0, 0, 1, 1)}, {}).size(), 1u);
}

TEST(StrokePolyline, SegmentBecomesACounterClockwiseStadium)
{
    ClipperHelper helper;
    // The 1.5 is the distance to each side, not the full width: the body is 10 x 3 = 30 and the
    // two round ends add a circle of radius 1.5.
    const Polylines out = helper.strokePolyline({{0, 0}, {10, 0}}, 1.5);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].front(), out[0].back());
    EXPECT_GT(Clip::Area(openRings(out)[0]), 0);
    // The round ends are made of straight pieces, so the area only comes near the circle's; hence
    // the wide tolerance.
    EXPECT_NEAR(Clip::Area(openRings(out)[0]), 30 + M_PI * 2.25, 0.05);
    EXPECT_TRUE(helper.strokePolyline({{0, 0}, {10, 0}}, 0).empty());
    EXPECT_TRUE(helper.strokePolyline({{0, 0}}, 1).empty());
}

TEST(StrokePolyline, ClosedOutlineKeepsItsHole)
{
    ClipperHelper helper;
    const Polylines out = helper.strokePolyline(rectPolyline(0, 0, 10, 10), 0.5);
    const Clip::PathsD rings = openRings(out);
    ASSERT_EQ(rings.size(), 2u);
    // 11 x 11 with round outer corners, less the 9 x 9 inside.
    const double expected = 121 - (4 - M_PI) * 0.25 - 81;
    double signedArea = 0;
    // The centre lies within both rings. The outer counts +1 and the hole -1, so a sum of 0 means
    // the centre is not covered.
    int winding = 0;
    for (const Clip::PathD &ring : rings) {
        signedArea += Clip::Area(ring);
        if (Clip::PointInPolygon(Clip::PointD{5, 5}, ring) == Clip::PointInPolygonResult::IsInside)
            winding += Clip::Area(ring) > 0 ? 1 : -1;
    }
    // The signed sum is right only if the hole runs against the outer ring; with both running the
    // same way it would be near 202.
    EXPECT_NEAR(signedArea, expected, 0.05);
    EXPECT_NEAR(regionArea(rings), expected, 0.05);
    EXPECT_EQ(winding, 0);
    EXPECT_EQ(invalidReason(rings), "");
}

TEST(ResolvePolyline, FigureEightGivesBothLobes)
{
    ClipperHelper helper;
    // The path crosses itself at (5, 5) and its two triangles of area 25 run in opposite
    // directions, so its raw signed area is 0. The expected 50 needs each lobe to be resolved as
    // its own ring.
    const Polylines out = helper.resolvePolyline({{0, 0}, {10, 10}, {10, 0}, {0, 10}, {0, 0}});
    ASSERT_EQ(out.size(), 2u);
    EXPECT_NEAR(regionArea(openRings(out)), 50, 1e-6);
    EXPECT_TRUE(helper.resolvePolyline({{1, 1}}).empty());
}

TEST(OffsetClosedPolyline, InwardOffsetThatSplitsKeepsEveryPiece)
{
    ClipperHelper helper;
    // Two 10 x 10 squares joined by a neck only 2 high. Moving both of its sides in by 1.5 needs
    // 3, so the neck vanishes and the squares separate.
    const Polyline dumbbell{{0, 0},  {10, 0},  {10, 4}, {14, 4}, {14, 0}, {24, 0},
                            {24, 10}, {14, 10}, {14, 6}, {10, 6}, {10, 10}, {0, 10}};
    const Polylines pieces = helper.offsetClosedPolyline(dumbbell, -1.5);
    ASSERT_EQ(pieces.size(), 2u);
    // These pieces come back without a repeated closing point, unlike the rings of strokePolyline.
    for (const Polyline &p : pieces)
        EXPECT_NE(p.front(), p.back());
    // An inset of 6 exceeds the half width of 5, so nothing is left; an inset of 1 leaves one
    // ring.
    EXPECT_TRUE(helper.offsetClosedPolyline(rectPolyline(0, 0, 10, 10), -6).empty());
    EXPECT_EQ(helper.offsetClosedPolyline(rectPolyline(0, 0, 10, 10), -1).size(), 1u);
}

// The outlines bound their region as drawn, whichever way each runs: a frame, and a square
// island in its hole 1 from the hole's side. Grown by 1 the island meets the frame, so the
// gap between them lies inside the grown region, and the island's own ring is gone.
TEST(OffsetOutlineSet, OutlinesNearerThanTwiceTheOffsetShareOneRing)
{
    ClipperHelper helper;
    const Polyline outer = rectPolyline(0, 0, 40, 40, true);
    const Polyline hole = rectPolyline(10, 10, 20, 20, true);
    const Polyline island = rectPolyline(11, 15, 5, 5);
    // The hole shrinks to 11..29 and this island grows to 14..21 in both axes, so they stay 3
    // apart and keep their own rings.
    const Polylines apart = helper.offsetOutlineSet({outer, hole, rectPolyline(15, 15, 5, 5)}, 1);
    ASSERT_EQ(apart.size(), 3u);
    // Counter-clockwise outer rings come before the clockwise hole, whatever the direction of the
    // inputs.
    EXPECT_GT(Clip::Area(openRings({apart[0]})[0]), 0.0);
    EXPECT_GT(Clip::Area(openRings({apart[1]})[0]), 0.0);
    EXPECT_LT(Clip::Area(openRings({apart[2]})[0]), 0.0);

    const Polylines joined = helper.offsetOutlineSet({outer, hole, island}, 1);
    // Here the island grows to start at x = 10 while the hole's edge moves in to 11, so the two
    // overlap and only an outline and one hole remain.
    ASSERT_EQ(joined.size(), 2u);
    const Clip::PathsD rings = openRings(joined);
    EXPECT_GT(Clip::Area(rings[0]), 0.0);
    EXPECT_LT(Clip::Area(rings[1]), 0.0);
    // A point in the former gap, at x = 10.5 between 10 and 11, must be within the outline and
    // outside the hole, which means it is covered.
    EXPECT_NE(Clip::PointInPolygon({10.5, 17.5}, rings[0]), Clip::PointInPolygonResult::IsOutside);
    EXPECT_EQ(Clip::PointInPolygon({10.5, 17.5}, rings[1]), Clip::PointInPolygonResult::IsOutside);
    // The far side of the hole stays open.
    EXPECT_EQ(Clip::PointInPolygon({25, 25}, rings[1]), Clip::PointInPolygonResult::IsInside);
    EXPECT_TRUE(helper.offsetOutlineSet({}, 1).empty());
}

TEST(ContourRings, SquareShrinksBySteps)
{
    ClipperHelper helper;
    const Polylines rings = helper.contourRings(rectPolyline(0, 0, 10, 10), 3, -1);
    ASSERT_EQ(rings.size(), 3u);
    const Clip::PathsD paths = openRings(rings);
    // Each level takes 1 from all four sides, so the side lengths are 8, 6 and 4.
    EXPECT_NEAR(Clip::Area(paths[0]), 64, 1e-9);
    EXPECT_NEAR(Clip::Area(paths[1]), 36, 1e-9);
    EXPECT_NEAR(Clip::Area(paths[2]), 16, 1e-9);
    for (const Polyline &r : rings)
        EXPECT_EQ(r.front(), r.back());
    // A first step past the centre yields no rings, and neither does a negative ring count.
    EXPECT_TRUE(helper.contourRings(rectPolyline(0, 0, 10, 10), 3, -6).empty());
    EXPECT_TRUE(helper.contourRings(rectPolyline(0, 0, 10, 10), -3, -1).empty());
    EXPECT_EQ(openRings(helper.contourRings(rectPolyline(0, 0, 10, 10), 2, -1, -2)).size(), 2u);
}

TEST(ContourRings, PocketWithIslandsLevelByLevel)
{
    ClipperHelper helper;
    // One island is clockwise and the other counter-clockwise, so the flags, not the direction,
    // must tell the outer contour (1) from the islands (0).
    const Polylines pocket{rectPolyline(0, 0, 60, 40), rectPolyline(10, 10, 10, 10, true),
                           rectPolyline(35, 15, 12, 8)};
    const std::vector<int> flags{1, 0, 0};
    // No point of a pocket 40 high is more than 20 from its outline, so 40 levels of step 1 run
    // until the region is used up.
    const Polylines rings = helper.contourRings(pocket, flags, 40, -1);
    ASSERT_FALSE(rings.empty());
    const Clip::PathsD walls = openRings(pocket);
    for (const Clip::PathD &ring : openRings(rings)) {
        EXPECT_TRUE(isSimpleRing(ring));
        for (const Clip::PointD &p : ring)
            for (const Clip::PathD &wall : walls)
                EXPECT_GE(distanceToRing(p, wall), 1.0 - 1e-3);
    }
    // Level by level the region only shrinks, and each level is a valid region.
    Clip::PathsD level = Clip::InflatePaths(walls, 0, Clip::JoinType::Round, Clip::EndType::Polygon);
    double previous = regionArea({walls[0], Clip::PathD(walls[1].rbegin(), walls[1].rend()),
                                  Clip::PathD(walls[2].rbegin(), walls[2].rend())});
    for (int levels = 1; levels <= 30; ++levels) {
        const Polylines some = helper.contourRings(pocket, flags, levels, -1);
        Clip::PathsD last;
        // The rings of the last level are the tail of the list.
        const Polylines fewer = helper.contourRings(pocket, flags, levels - 1, -1);
        for (std::size_t i = fewer.size(); i < some.size(); ++i)
            last.push_back(openRings({some[i]})[0]);
        // An empty level means the pocket is exhausted, which happens before the loop's bound of
        // 30.
        if (last.empty())
            break;
        EXPECT_EQ(invalidReason(last), "") << levels;
        const double area = regionArea(last);
        EXPECT_LT(area, previous) << levels;
        previous = area;
    }
}

TEST(ContourRings, FlagsNeedExactlyOneOuterAndOneFlagPerContour)
{
    ClipperHelper helper;
    const Polylines two{rectPolyline(0, 0, 10, 10), rectPolyline(20, 0, 10, 10)};
    // The capture must exist before the calls whose warnings it counts.
    fenrik::test::LogCapture log;
    EXPECT_TRUE(helper.contourRings(two, {1, 1}, 3, -1).empty());
    EXPECT_TRUE(helper.contourRingChains(two, {0, 0}, 3, -1, -1, 0).empty());
    EXPECT_TRUE(helper.contourRingGroups({}, {}, 3, -1, -1, 0).empty());
    // Two outers, no outer and no contours at all each log this warning once and return nothing.
    EXPECT_EQ(log.warnings().count("error in EdgeFlag pos_count isnot 1"), 3);
    // A flag list whose length differs from the contour list throws instead of warning.
    EXPECT_THROW(helper.contourRings(two, {1}, 3, -1), GeometryError);
    EXPECT_THROW(helper.offsetLevels(two, {}, 1, 1.0), GeometryError);
}

TEST(PolylineRings, SegmentGetsStadiumsGrowingByHalfSteps)
{
    ClipperHelper helper;
    const Polylines rings = helper.polylineRings(Polyline{{0, 0}, {10, 0}}, 3, 1);
    ASSERT_EQ(rings.size(), 3u);
    const Clip::PathsD paths = openRings(rings);
    // A stadium at distance d has area 20d + πd². The three rings have d = 1, 1.5 and 2: the first
    // at the full step, then half a step more each time.
    EXPECT_NEAR(Clip::Area(paths[0]), 20 + M_PI, 0.05);
    EXPECT_NEAR(Clip::Area(paths[1]), 30 + M_PI * 2.25, 0.05);
    EXPECT_NEAR(Clip::Area(paths[2]), 40 + M_PI * 4, 0.05);
}

TEST(PolylineRingMap, ZeroFirstDistancePassesTheInputThroughOpen)
{
    ClipperHelper helper;
    const RingMap out = helper.polylineRingMap(rectPolyline(0, 0, 4, 4, true, false), 2, 1, 0);
    ASSERT_EQ(out.size(), 1u);
    const Polylines &rings = out.at(0);
    ASSERT_EQ(rings.size(), 2u);
    // The clockwise input, made counter-clockwise and handed out open.
    EXPECT_EQ(rings[0], rectPolyline(0, 0, 4, 4, false, false));
    EXPECT_NE(rings[1].front(), rings[1].back());
    // A count of 0 gives an empty map, not a key with an empty list.
    EXPECT_TRUE(helper.polylineRingMap(rectPolyline(0, 0, 4, 4), 0, 1, 0).empty());
}

TEST(AnchoredPolylineRings, EachLevelAddsOneOpenCurveOnTheChosenSide)
{
    ClipperHelper helper;
    const Polyline cut{{0, 0}, {10, 0}};
    const RingMap out = helper.anchoredPolylineRings(cut, 3, 1, 2);
    ASSERT_EQ(out.count(0), 1u);
    const Polylines &rings = out.at(0);
    ASSERT_EQ(rings.size(), 3u);
    // Over the middle of the cut the first curve runs 2 from it, each later one half a step
    // from the curve before.
    std::vector<double> heights;
    for (const Polyline &ring : rings) {
        ASSERT_GE(ring.size(), 2u);
        EXPECT_NE(ring.front(), ring.back());
        // Finds the piece of the curve that passes x = 5 and takes its height there. A vertex
        // exactly at x = 5 would match two pieces, which the check for three heights below would
        // catch.
        for (std::size_t i = 1; i < ring.size(); ++i)
            if ((ring[i - 1].x - 5) * (ring[i].x - 5) <= 0)
                heights.push_back(std::fabs(ring[i].y));
    }
    ASSERT_EQ(heights.size(), 3u);
    EXPECT_NEAR(heights[0], 2, 1e-3);
    // The absolute difference accepts curves that move either towards the cut or away from it.
    EXPECT_NEAR(std::fabs(heights[1] - heights[0]), 0.5, 1e-3);
    EXPECT_NEAR(std::fabs(heights[2] - heights[1]), 0.5, 1e-3);
    EXPECT_TRUE(helper.anchoredPolylineRings(cut, 0, 1, 2).empty());
    EXPECT_TRUE(helper.anchoredPolylineRings(cut, -2, 1, 2).empty());
    // A zero first distance hands the cut line itself out first.
    EXPECT_EQ(helper.anchoredPolylineRings(cut, 1, 1, 0).at(0).at(0), cut);
}

TEST(ContourRingChains, ZeroFirstDistanceStartsWithTheStep)
{
    ClipperHelper helper;
    const RingMap chains = helper.contourRingChains(rectPolyline(0, 0, 10, 10), 2, -1, 0, 0);
    ASSERT_EQ(chains.size(), 1u);
    ASSERT_EQ(chains.at(0).size(), 2u);
    // The first ring has area 64, one step in, not the square's own 100: unlike polylineRingMap, a
    // zero first distance does not hand out the input.
    EXPECT_NEAR(Clip::Area(openRings(chains.at(0))[0]), 64, 1e-9);
    const RingMap groups = helper.contourRingGroups(rectPolyline(0, 0, 10, 10), 2, -1, 0, 0);
    ASSERT_EQ(groups.count(0), 1u);
    EXPECT_EQ(groups.count(1), 0u);
    EXPECT_NEAR(Clip::Area(openRings(groups.at(0))[0]), 64, 1e-9);
}

TEST(ContourRingChains, HoleChainsComeAfterOuterChainsOutermostFirst)
{
    ClipperHelper helper;
    const RingMap chains = helper.contourRingChains(
        {rectPolyline(0, 0, 40, 40), rectPolyline(15, 15, 10, 10)}, {1, 0}, 20, -1, -1, 0);
    ASSERT_GE(chains.size(), 2u);
    int keys = 0;
    for (const auto &[key, rings] : chains) {
        // The running counter demands keys 0, 1, 2 and so on without gaps.
        EXPECT_EQ(key, keys++);
        for (std::size_t i = 1; i < rings.size(); ++i)
            EXPECT_EQ(helper.polylineRelation(rings[i - 1], rings[i]), PathRelation::SecondInside);
    }
}

TEST(ContourRingChains, SharedHelperCollectsEveryCallsFinishingContours)
{
    ClipperHelper single;
    single.contourRingChains(rectPolyline(0, 0, 10, 10), 3, -1, -1, 0.1);
    const std::size_t perCall = single.polylines().size();
    // Without this the final comparison could pass as 0 == 0.
    ASSERT_GT(perCall, 0u);
    ClipperHelper shared;
    std::vector<std::thread> threads;
    for (int t = 0; t < 6; ++t)
        threads.emplace_back([&shared] {
            for (int k = 0; k < 5; ++k)
                shared.contourRingChains(rectPolyline(0, 0, 10, 10), 3, -1, -1, 0.1);
        });
    for (std::thread &t : threads)
        t.join();
    // Six threads with five calls each make 30 calls. The helper gathers contours across calls, so
    // one lost in a concurrent append would make the total fall short.
    EXPECT_EQ(shared.polylines().size(), perCall * 30);
}

TEST(OffsetLevels, CountsItsContoursInTheLog)
{
    ClipperHelper helper;
    fenrik::test::LogCapture log({"fenrik.geometry"});
    // The count is logged even when no levels are asked for and the result is empty.
    EXPECT_TRUE(helper.offsetLevels(FlaggedPolyline{rectPolyline(0, 0, 10, 10), 1}, 0, 10).empty());
    EXPECT_TRUE(log.contains("contour count:0"));
    const Polylines grown = helper.offsetLevels(
        std::vector<FlaggedPolyline>{{rectPolyline(0, 0, 10, 10), 1}}, 2, 1.0);
    ASSERT_EQ(grown.size(), 2u);
    EXPECT_NE(grown[0].front(), grown[0].back());
    EXPECT_TRUE(log.contains("contour count:2"));
}

} // namespace
