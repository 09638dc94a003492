#include "RegionOracle.h"
#include "RingFixtures.h"

#include <toolpath/ToolpathError.h>
#include <toolpath/path/FilledRegions.h>
#include <toolpath/path/OffsetRingWorkers.h>
#include <toolpath/path/PathHelper.h>


#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using namespace toolpath;
using toolpathtest::contoursOf;
using toolpathtest::distanceToContours;
using toolpathtest::distanceToPolylines;
using toolpathtest::insideRegion;
using toolpathtest::loadOutlines;
using toolpathtest::ringSettings;
using toolpathtest::squareRing;

namespace {

// Offsets run at precision 4: positions land within about 1e-4 of the exact offset.
constexpr double kRingTolerance = 2e-3;

// Two 10 x 10 rooms joined by a 2 wide corridor: offset rings split at the corridor.
const Polyline kDumbbell{{0, 0},   {10, 0},  {10, 4}, {20, 4}, {20, 0},  {30, 0},
                         {30, 10}, {20, 10}, {20, 6}, {10, 6}, {10, 10}, {0, 10}};

// The rings a contour runs through in turn, each up to where it comes back to its own start;
// a contour ending inside a ring leaves that ring unfinished (last, not closed).
Polylines ringsOf(const polygon &contour)
{
    Polylines rings;
    for (const glm::dvec2 &p : contour.points) {
        if (rings.empty() || (rings.back().size() > 1 && rings.back().back() == rings.back()[0]))
            rings.push_back({});
        rings.back().push_back(p);
    }
    return rings;
}

// Every ring of every contour comes back to where it started.
void expectRingsClosed(const std::vector<polygon> &contours, const std::string &label)
{
    for (const polygon &c : contours)
        for (const Polyline &ring : ringsOf(c)) {
            ASSERT_GE(ring.size(), 4u) << label;
            EXPECT_EQ(ring.front(), ring.back()) << label;
        }
}

// Every move of every contour, links between rings included, stays inside the region at
// least inset from its boundary: checked along each segment, not only at its ends.
void expectMovesInside(const std::vector<polygon> &contours, const Polylines &region, double inset,
                       const std::string &label)
{
    for (const polygon &c : contours) {
        for (std::size_t i = 0; i + 1 < c.points.size(); ++i) {
            const glm::dvec2 a = c.points[i];
            const glm::dvec2 b = c.points[i + 1];
            const int samples = 1 + int(glm::length(b - a) / 0.05);
            for (int k = 0; k <= samples; ++k) {
                const glm::dvec2 p = a + (b - a) * (double(k) / samples);
                ASSERT_TRUE(insideRegion(p, region)) << label << " at " << p.x << "," << p.y;
                ASSERT_GE(distanceToContours(p, region), inset - kRingTolerance)
                    << label << " at " << p.x << "," << p.y;
            }
        }
    }
}

} // namespace

// The direction rules of the ring mode on a square's chain of three nested rings: which runs
// first (the outermost unless the order is reversed) and which way round (counter-clockwise
// as built unless the points are reversed).
TEST(OffsetRings, RingModeAndDirectionTurnTheChain)
{
    struct Case
    {
        bool keepDirection;
        std::int32_t ringMode;
        bool orderReversed;
        bool pointsReversed;
    };
    const Case cases[] = {
        {true, 4, false, false}, {false, 4, false, false}, {false, 0, true, true},
        {true, 1, false, true},  {true, 0, true, false},   {false, 1, false, false},
        {true, 2, false, false}, {false, 3, false, false},
    };
    const Polylines square{squareRing(0, 0, 10)};
    for (const Case &c : cases) {
        PathHelper helper;
        const std::vector<polygon> rings = helper.offsetRings(
            contoursOf(square), ringSettings(3, -1.0, -1.0, c.keepDirection), c.ringMode);
        ASSERT_EQ(rings.size(), 1u) << c.ringMode; // one chain of nested rings
        expectMovesInside(rings, square, 1.0, "mode " + std::to_string(c.ringMode));
        expectRingsClosed(rings, "mode " + std::to_string(c.ringMode));
        const Polyline first = ringsOf(rings[0]).front();
        EXPECT_NEAR(distanceToContours(first[0], square), c.orderReversed ? 3.0 : 1.0,
                    kRingTolerance)
            << c.keepDirection << " " << c.ringMode;
        EXPECT_EQ(polygonArea(first) < 0, c.pointsReversed) << c.keepDirection << " " << c.ringMode;
    }
}

// A region whose rings split at a neck: the pieces beyond the split never join by a straight
// move across the neck's boundary; every move of every returned contour stays inside.
TEST(OffsetRings, SplitRingsNeverLinkAcrossTheBoundary)
{
    const Polylines dumbbell{kDumbbell};
    for (std::int32_t mode : {4, 0, 1}) {
        PathHelper helper;
        const std::vector<polygon> rings =
            helper.offsetRings(contoursOf(dumbbell), ringSettings(100, -0.5, -0.8, false), mode);
        EXPECT_GE(rings.size(), 2u) << mode;
        expectMovesInside(rings, dumbbell, 0.5, "dumbbell mode " + std::to_string(mode));
    }
}

// Real outlines with islands, the boundary listed anywhere in the set: every ring point and
// every link lies inside the region at least the first offset from its boundary, and every
// ring closes.
TEST(OffsetRings, GlyphsWithIslandsStayInsideWhereverTheBoundaryIsListed)
{
    for (const char *name : {"glyph-eight.txt", "glyph-ampersand.txt"}) {
        Polylines glyph = loadOutlines(name);
        ASSERT_GT(glyph.size(), 1u) << name;
        // Islands first: the boundary is found by nesting, not by its place in the list.
        std::sort(glyph.begin(), glyph.end(), [](const Polyline &a, const Polyline &b) {
            return std::fabs(polygonArea(a)) < std::fabs(polygonArea(b));
        });
        PathHelper helper;
        const std::vector<polygon> rings =
            helper.offsetRings(contoursOf(glyph), ringSettings(100000, -0.3, -0.3, true), 0);
        ASSERT_GT(rings.size(), 1u) << name;
        expectRingsClosed(rings, name);
        expectMovesInside(rings, glyph, 0.3, name);
    }
}

// A set without one contour holding the others is refused, not ringed as some other region;
// a set without closed contours has nothing to ring.
TEST(OffsetRings, SetsWithoutOneOuterBoundaryAreRefused)
{
    PathHelper helper;
    const RingOffsetSettings settings = ringSettings(3, -1.0, -1.0, true);
    const std::vector<polygon> apart = contoursOf({squareRing(0, 0, 10), squareRing(20, 0, 10)});
    EXPECT_THROW(helper.offsetRings(apart, settings, 4), ToolpathError);
    EXPECT_THROW(helper.offsetFlaggedRings(apart, settings), ToolpathError);
    const std::vector<polygon> islandOutside =
        contoursOf({squareRing(0, 0, 10), squareRing(2, 2, 2), squareRing(12, 2, 2)});
    EXPECT_THROW(helper.offsetRings(islandOutside, settings, 4), ToolpathError);

    const polygon openA(Polyline{{0, 0}, {10, 0}, {10, 10}});
    const polygon openB(Polyline{{20, 0}, {30, 0}});
    std::vector<polygon> innermost(2);
    helper.offsetPaths = {{{1, 1}}};
    EXPECT_TRUE(helper.offsetRings({openA, openB}, settings, 4, &innermost).empty());
    EXPECT_TRUE(innermost.empty());
    EXPECT_TRUE(helper.offsetPaths.empty());
    EXPECT_TRUE(helper.offsetRings({}, settings, 4).empty());
    EXPECT_TRUE(helper.offsetFlaggedRings({}, settings).empty());
    EXPECT_TRUE(helper.offsetPaths.empty());
}

// One ring of outlines that bound several regions (an island in a hole, parts side by side)
// is the ring of the region they bound together, in every order they come in: it lies outside
// that region, its corners at the offset from the nearest outline, and nowhere nearer any
// outline. Outlines nearer each other than twice the offset share it. Before, the set was
// refused, or an island in a hole was ringed as a hole and the ring ran through it.
TEST(OffsetRings, OneRingOfAnOutlineSetKeepsTheOffsetFromEveryOutline)
{
    const Polyline frame = squareRing(0, 0, 40);
    const Polyline hole = squareRing(10, 10, 20);
    const Polyline island = toolpathtest::circleRing(15, 20, 3.5, 90); // 1.5 from the hole
    struct Set
    {
        const char *name;
        Polylines outlines;
    };
    const Set sets[] = {
        {"island near the hole's side", {frame, hole, island}},
        {"island listed first", {island, hole, frame}},
        {"island and a part beside", {frame, hole, island, squareRing(42, 0, 10)}},
        {"parts side by side", {squareRing(0, 0, 10), squareRing(11, 0, 10)}},
    };
    constexpr double kOffset = 2.0;
    constexpr double kArcTolerance = 0.01; // round corners as chords
    PathHelper helper;
    for (const Set &set : sets) {
        const std::vector<polygon> contours = contoursOf(set.outlines);
        const RingOffsetSettings once = ringSettings(1, kOffset, 0.0, true);
        for (const std::vector<polygon> &rings :
             {helper.offsetFlaggedRings(contours, once), helper.offsetRings(contours, once, 4)}) {
            ASSERT_FALSE(rings.empty()) << set.name;
            for (const polygon &ring : rings) {
                ASSERT_GE(ring.points.size(), 4u) << set.name;
                for (std::size_t i = 0; i + 1 < ring.points.size(); ++i) {
                    const glm::dvec2 a = ring.points[i], b = ring.points[i + 1];
                    EXPECT_NEAR(distanceToContours(a, set.outlines), kOffset, kArcTolerance)
                        << set.name << " at " << a.x << "," << a.y;
                    const int samples = 1 + int(glm::length(b - a) / 0.05);
                    for (int k = 0; k <= samples; ++k) {
                        const glm::dvec2 p = a + (b - a) * (double(k) / samples);
                        ASSERT_FALSE(insideRegion(p, set.outlines))
                            << set.name << " at " << p.x << "," << p.y;
                        ASSERT_GE(distanceToContours(p, set.outlines), kOffset - kArcTolerance)
                            << set.name << " at " << p.x << "," << p.y;
                    }
                }
            }
        }
    }
}

// A contour whose ends lie within the closed check's 0.001 mm is ringed as the region it
// bounds, not as a stroke around an open path; one really open contour is ringed as a path.
TEST(OffsetRings, NearlyClosedContourIsRingedAsARegion)
{
    const Polyline square = squareRing(0, 0, 10);
    Polyline nearlyClosed = square;
    nearlyClosed.push_back({0.0006, 0.0});
    ASSERT_FALSE(polygon(nearlyClosed).closed);
    PathHelper helper;
    for (const std::vector<polygon> &rings :
         {helper.offsetRings({polygon(nearlyClosed)}, ringSettings(2, -1.0, -1.0, true), 4),
          helper.offsetFlaggedRings({polygon(nearlyClosed)}, ringSettings(2, -1.0, -1.0, true))}) {
        ASSERT_FALSE(rings.empty());
        expectRingsClosed(rings, "nearly closed");
        expectMovesInside(rings, {square}, 1.0, "nearly closed");
    }

    const Polyline path{{0, 0}, {10, 0}, {10, 5}};
    const std::vector<polygon> strokes =
        helper.offsetRings({polygon(path)}, ringSettings(1, 2.0, 1.0, true), 4);
    ASSERT_EQ(strokes.size(), 1u);
    for (const glm::dvec2 &p : strokes[0].points)
        EXPECT_NEAR(distanceToPolylines(p, {path}), 2.0, kRingTolerance);
}

// The innermost list is replaced by the last chain's rings, each closed; offsetPaths takes
// the builder's collection, replacing what was there.
TEST(OffsetRings, InnermostAndCollectionAreReplaced)
{
    const Polylines square{squareRing(0, 0, 10)};
    PathHelper helper;
    helper.offsetPaths = {{{99, 99}}};
    std::vector<polygon> innermost(3);
    RingOffsetSettings settings = ringSettings(100000, -1.0, -1.0, true);
    settings.secondRadius = 0.5;
    const std::vector<polygon> rings =
        helper.offsetRings(contoursOf(square), settings, 4, &innermost);
    ASSERT_FALSE(rings.empty());
    ASSERT_FALSE(innermost.empty());
    for (const polygon &ring : innermost) {
        EXPECT_GE(ring.points.size(), 4u);
        EXPECT_EQ(ring.points.front(), ring.points.back());
        for (const glm::dvec2 &p : ring.points)
            EXPECT_NE(std::find(rings.back().points.begin(), rings.back().points.end(), p),
                      rings.back().points.end());
    }
    ASSERT_FALSE(helper.offsetPaths.empty());
    for (const Polyline &kept : helper.offsetPaths)
        for (const glm::dvec2 &p : kept)
            EXPECT_TRUE(insideRegion(p, square)) << p.x << "," << p.y;
    EXPECT_NE(helper.offsetPaths, (Polylines{{{99, 99}}}));

    helper.offsetPaths = {{{99, 99}}};
    helper.offsetRings(contoursOf(square), ringSettings(1, -1.0, -1.0, true), 4);
    EXPECT_NE(helper.offsetPaths, (Polylines{{{99, 99}}}));
}

// One closed contour per ring piece: an inward series comes reversed exactly when the
// direction is not kept; the free function empties the caller's collection first.
TEST(OffsetFlaggedRings, OneClosedContourPerPiece)
{
    const Polylines dumbbell{kDumbbell};
    for (bool keepDirection : {true, false}) {
        PathHelper helper;
        const std::vector<polygon> rings = helper.offsetFlaggedRings(
            contoursOf(dumbbell), ringSettings(6, -0.5, -1.0, keepDirection));
        ASSERT_GT(rings.size(), 6u) << keepDirection; // the rooms' rings are pieces of their own
        for (const polygon &ring : rings) {
            EXPECT_TRUE(ring.closed);
            EXPECT_EQ(polygonArea(ring.points) < 0, !keepDirection) << keepDirection;
        }
        expectMovesInside(rings, dumbbell, 0.5, "flagged");
    }
    Polylines collection{{{99, 99}}};
    RingOffsetSettings settings = ringSettings(100000, -1.0, -1.0, true);
    const std::vector<polygon> rings =
        offsetFlaggedRings(collection, contoursOf({squareRing(0, 0, 10)}), settings);
    EXPECT_FALSE(rings.empty());
    EXPECT_NE(collection, (Polylines{{{99, 99}}}));
}
