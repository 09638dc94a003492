// The board and its copper split without clipping, against the two clipping calls it stands
// in for: on hand-made boards where rings touch, cross the edge or sit in a cut-out (where it
// must decline), and on gerbv's real layers, polygon for polygon.

#include "PcbTestSupport.h"

#include <pcb/PcbCopperContours.h>
#include <pcb/PcbGapGeometry.h>
#include <pcb/internal/ApartRings.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

using pcbtest::circle;
using pcbtest::rect;
using pcbtest::reversed;


// A ring as its points from the least one on, in its own direction: the same ring however
// its start was chosen.
std::vector<std::pair<double, double>> normalRing(const Clip::PathD &ring)
{
    std::vector<std::pair<double, double>> points;
    for (const Clip::PointD &p : ring)
        points.emplace_back(p.x, p.y);
    std::rotate(points.begin(), std::min_element(points.begin(), points.end()), points.end());
    return points;
}

using NormalPolygon = std::vector<std::vector<std::pair<double, double>>>;

// Polygons as sets: the outer ring first, its holes in order, the polygons in order.
std::vector<NormalPolygon> normalPolygons(const std::vector<Clip::PathsD> &polygons)
{
    std::vector<NormalPolygon> out;
    for (const Clip::PathsD &polygon : polygons) {
        NormalPolygon p;
        for (const Clip::PathD &ring : polygon)
            p.push_back(normalRing(ring));
        std::sort(p.begin() + 1, p.end());
        out.push_back(std::move(p));
    }
    std::sort(out.begin(), out.end());
    return out;
}

NormalPolygon normalRings(const Clip::PathsD &rings)
{
    NormalPolygon out;
    for (const Clip::PathD &ring : rings)
        out.push_back(normalRing(ring));
    std::sort(out.begin(), out.end());
    return out;
}

// Whether the split applies, and when it does that it is what clipping gives.
bool splitAsClipping(const Clip::PathsD &outline, const Clip::PathsD &copper)
{
    const Clip::PathsD board = pcbUnion(outline);
    pcbregions::BoardSplit split;
    if (!pcbregions::splitWithoutClipping(board, PcbCopperRegion{copper}, split))
        return false;
    Clip::PathsD boardCopper, region;
    const std::vector<Clip::PathsD> copperPolygons =
        clipToPolygons(Clip::ClipType::Intersection, board, copper, &boardCopper);
    const std::vector<Clip::PathsD> polygons =
        clipToPolygons(Clip::ClipType::Difference, board, copper, &region);
    EXPECT_EQ(normalPolygons(split.copperPolygons), normalPolygons(copperPolygons));
    EXPECT_EQ(normalPolygons(split.polygons), normalPolygons(polygons));
    EXPECT_EQ(normalRings(split.boardCopper), normalRings(boardCopper));
    EXPECT_EQ(normalRings(split.region), normalRings(region));
    EXPECT_EQ(split.copperPolygons.size(), copperPolygons.size());
    EXPECT_EQ(split.polygons.size(), polygons.size());
    return true;
}

struct BoardCase
{
    const char *name;
    Clip::PathsD outline, copper;
    bool applies;
};

// Boards where rings touch, nest, cross the edge or sit in a cut-out, and whether the split
// applies to each.
std::vector<BoardCase> boardCases()
{
    const Clip::PathsD board{rect(0, 0, 40, 30)};
    // A board with a cut-out at (25..35, 10..20).
    const Clip::PathsD holed{rect(0, 0, 40, 30), reversed(rect(25, 10, 35, 20))};
    return {
        {"pads and a pour with a hole and an island in it", board,
         {rect(2, 2, 5, 5), circle(10, 10, 1.5, 40),
          // Drawn clockwise: the clipping turns it round.
          reversed(rect(15, 3, 38, 27)), reversed(circle(26, 15, 4, 40)), circle(26, 15, 1, 40)},
         true},
        {"copper on a board with a cut-out, beside it", holed,
         {rect(2, 2, 5, 5), rect(10, 12, 20, 18), circle(30, 25, 2, 40)},
         true},
        {"copper round the cut-out", holed, {rect(2, 2, 5, 5), rect(22, 7, 38, 23)}, false},
        // Copper wholly off the board is clipped away whole, as it is left out here.
        {"copper in the cut-out", holed,
         {rect(2, 2, 5, 5), rect(27, 12, 33, 18), reversed(rect(28, 13, 32, 17))},
         true},
        {"copper across the outline", board, {rect(2, 2, 5, 5), rect(35, 10, 45, 12)}, false},
        {"copper on the outline", board, {rect(2, 2, 5, 5), rect(0, 10, 3, 12)}, false},
        {"copper off the board", board, {rect(2, 2, 5, 5), rect(50, 10, 55, 12)}, true},
        {"copper only off the board", board, {rect(50, 10, 55, 12)}, false},
        // The copper left on the board keeps the nesting and touches found with the rest.
        {"copper off the board among touching and nested copper", board,
         {rect(50, 10, 55, 12), rect(5, 10, 10, 15), rect(60, 0, 62, 2), rect(10, 5, 15, 10),
          rect(-20, -20, -10, -10), reversed(rect(-18, -18, -12, -12)),
          reversed(rect(18, 3, 38, 27)), reversed(circle(26, 15, 4, 40)),
          circle(26, 15, 1, 40), circle(70, 15, 1, 40)},
         true},
        {"copper round the board", board, {rect(-5, -5, 45, 35), rect(2, 2, 5, 5)}, false},
        // The clearance of two pieces of copper meeting at a vertex splits there one way,
        // their copper the other.
        {"copper touching at a corner", board, {rect(5, 10, 10, 15), rect(10, 5, 15, 10)}, true},
        {"copper closing clearance in at two vertices", board,
         {{{5, 5}, {10, 5}, {10, 7}, {7, 7}, {7, 13}, {10, 13}, {10, 15}, {5, 15}},
          {{10, 7}, {16, 4}, {16, 16}, {10, 13}, {13, 10}}},
         true},
        {"a hole touching its outer", board,
         {{{5, 5}, {15, 5}, {15, 15}, {5, 15}, {5, 10}}, {{5, 10}, {10, 13}, {12, 10}, {10, 7}}},
         true},
        {"copper touching at a ring's top", board, {rect(5, 5, 10, 10), rect(10, 10, 15, 15)},
         true},
        // Rays from vertices that are no touch but neither the ring's extreme: an arrow whose
        // tip touches, its ray up from the notch passing its own edge and the tip; a triangle
        // whose highest, lowest, leftmost and rightmost vertices all touch; a hole touching
        // its outer at one such vertex and an island in it at the other; a triangle touching
        // at every vertex, its rays from inside an edge.
        {"an arrow touching at its tip", board,
         {{{6, 5}, {10, 8}, {14, 6}, {10, 11}}, rect(10, 11, 14, 15)},
         true},
        {"a triangle touching at its extremes", board,
         {{{10, 10}, {20, 20}, {12, 18}}, rect(6, 6, 10, 10), rect(20, 20, 24, 24)},
         true},
        {"a hole touching its outer and its island at its extremes", board,
         {{{2, 2}, {30, 2}, {30, 28}, {25, 28}, {20, 20}, {15, 28}, {2, 28}},
          reversed({{10, 10}, {20, 20}, {12, 18}}),
          {{10, 10}, {14, 15}, {12, 15}}},
         true},
        {"a triangle touching at every vertex", board,
         {{{10, 10}, {20, 10}, {15, 18}}, rect(6, 6, 10, 10), rect(20, 6, 24, 10),
          {{15, 18}, {17, 20}, {15, 22}, {13, 20}}},
         true},
        {"three rings at a vertex", board,
         {rect(5, 10, 10, 15), rect(10, 5, 15, 10), {{10, 10}, {14, 12}, {12, 14}}},
         false},
        {"copper across itself at a vertex", board,
         {rect(5, 10, 10, 15), {{10, 10}, {12, 14}, {7, 12}}},
         false},
        {"a vertex on another ring's edge", board,
         {rect(5, 5, 10, 10), {{10, 7}, {14, 6}, {14, 8}}},
         false},
        {"overlapping copper", board, {rect(5, 5, 10, 10), rect(8, 8, 12, 12)}, false},
        {"copper a step of the clipping grid apart", board,
         {rect(5, 5, 10, 10), rect(10.00005, 5, 12, 10)},
         true},
        {"copper meeting once on the clipping grid", board,
         {rect(5, 5, 10, 10), rect(10.00002, 5, 12, 10)},
         false},
        // Copper the merge finds apart, which the board's rings then meet, hold or sit in.
        {"copper at a corner of the board", board, {rect(2, 2, 5, 5), rect(0, 0, 3, 1)}, false},
        {"copper at a corner of the cut-out", holed,
         {rect(2, 2, 5, 5), rect(35, 20, 37, 22)},
         false},
        {"a board edge through a vertex of copper", board,
         {rect(2, 2, 5, 5), {{38, 10}, {40, 12}, {38, 14}}},
         false},
        {"copper round the cut-out with copper in it", holed,
         {rect(22, 7, 38, 23), reversed(rect(23, 8, 37, 22)), rect(27, 12, 33, 18)},
         false},
        {"an island in a pour's hole beside the cut-out", holed,
         {rect(2, 2, 22, 28), reversed(rect(4, 4, 20, 26)), rect(6, 6, 18, 24),
          reversed(rect(8, 8, 16, 22)), rect(10, 10, 14, 20)},
         true},
        {"an island in the pour's hole in the cut-out", holed,
         {rect(26, 11, 34, 19), reversed(rect(27, 12, 33, 18)), rect(28, 13, 32, 17),
          rect(2, 2, 5, 5)},
         true},
        // Drawn counter-clockwise, the hole is turned round and its touch read backwards.
        {"a hole drawn the other way touching its outer", board,
         {{{5, 5}, {15, 5}, {15, 15}, {5, 15}, {5, 10}}, {{5, 10}, {10, 7}, {12, 10}, {10, 13}}},
         true},
        {"a hole drawn the other way touching its island", holed,
         {rect(2, 2, 22, 28), {{4, 4}, {20, 4}, {20, 26}, {4, 26}}, {{4, 4}, {10, 6}, {6, 10}}},
         true},
    };
}

TEST(ApartRings, SplitsTheBoardAsClippingOrDeclines)
{
    for (const BoardCase &c : boardCases()) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(splitAsClipping(c.outline, c.copper), c.applies);
    }
}

// The split taking up the merge's touches and nesting gives, ring for ring, what it gives
// finding them again with the board's rings.
TEST(ApartRings, SplitsMergedCopperAsFindingItsNestingAgain)
{
    for (const BoardCase &c : boardCases()) {
        SCOPED_TRACE(c.name);
        const Clip::PathsD board = pcbUnion(c.outline);
        const PcbCopperRegion merged = pcbMergeObjectContours({c.copper});
        const Clip::PathsD &copper = merged.rings;
        if (!merged.nesting)
            continue;
        ASSERT_EQ(merged.nesting->parents.size(), copper.size());
        pcbregions::BoardSplit kept, found;
        const bool keptApplies = pcbregions::splitWithoutClipping(board, merged, kept);
        EXPECT_EQ(keptApplies,
                  pcbregions::splitWithoutClipping(board, PcbCopperRegion{copper}, found));
        EXPECT_EQ(keptApplies, c.applies);
        EXPECT_EQ(kept.boardCopper, found.boardCopper);
        EXPECT_EQ(kept.region, found.region);
        EXPECT_EQ(kept.copperPolygons, found.copperPolygons);
        EXPECT_EQ(kept.polygons, found.polygons);
        if (keptApplies)
            EXPECT_TRUE(splitAsClipping(c.outline, copper));
    }
}

TEST(ApartRings, NestsRingsByTheRingRightAround)
{
    // Rings whose tops share a vertical with a vertex below another ring's bottom, and a
    // ring in a notch of another, so the ray up meets vertices and the wrong ring first.
    const Clip::PathsD rings{
        rect(0, 0, 30, 30),                                                  // 0
        reversed(rect(5, 5, 25, 25)),                                        // 1 in 0
        {{10, 8}, {12, 10}, {10, 12}, {8, 10}},                              // 2 in 1
        {{10, 14}, {12, 16}, {10, 18}, {8, 16}},                             // 3 in 1
        {{14, 6}, {24, 6}, {24, 24}, {14, 24}, {14, 20}, {20, 20}, {20, 10}, // 4 in 1
         {14, 10}},
        rect(16, 12, 18, 18), // 5 in 1, in 4's notch
        reversed(rect(21, 8, 23, 22)), // 6 in 4
        rect(40, 0, 50, 10), // 7 at the top
    };
    std::vector<int> parents;
    ASSERT_TRUE(pcbregions::nestApartRings(rings, parents));
    EXPECT_EQ(parents, (std::vector<int>{-1, 0, 1, 1, 1, 1, 4, -1}));
    EXPECT_FALSE(pcbregions::nestApartRings({rect(0, 0, 10, 10), rect(10, 2, 12, 4)}, parents));
}

TEST(ApartRings, CountsTheRingsRoundEachAlongTheParents)
{
    // Parents listed after their children, so a walk that trusts the order goes wrong.
    const std::vector<int> parents{3, -1, 0, 1, -1, 2};
    std::vector<int> depth;
    ASSERT_TRUE(pcbregions::nestingDepths(parents, depth));
    EXPECT_EQ(depth, (std::vector<int>{2, 0, 3, 1, 0, 4}));
    // Only the even rings counted.
    ASSERT_TRUE(pcbregions::nestingDepths(parents, depth,
                                          [](std::size_t p) { return p % 2 == 0; }));
    EXPECT_EQ(depth, (std::vector<int>{0, 0, 1, 0, 0, 2}));

    const struct
    {
        const char *what;
        std::vector<int> parents;
    } refused[] = {
        {"a parent past the rings", {-1, 2}},
        {"a parent below the top mark", {-2, -1}},
        {"a ring round itself", {0}},
        {"a chain closing round", {-1, 2, 3, 1}},
    };
    for (const auto &c : refused)
        EXPECT_FALSE(pcbregions::nestingDepths(c.parents, depth)) << c.what;
}

TEST(ApartRings, RealLayersSplitAsClipping)
{
    int applied = 0, layers = 0;
    for (const char *name :
         {"dan/top.gbx", "protel-pnp/SE_SG_IF_V2.GTL", "protel-pnp/SE_SG_IF_V2.GBL",
          "eaglecad1/top-cop.gbx", "hellboard/hellboard.front.gbr", "ekf2/l1.grb"}) {
        SCOPED_TRACE(name);
        pcbtest::RealLayer layer;
        if (!pcbtest::readLayer(name, layer))
            continue;
        ++layers;
        applied += splitAsClipping(layer.board, layer.copper);
        // A board cut through the copper's middle: the copper crosses its edge.
        Clip::PathsD cut = layer.board;
        PcbBounds box = PcbBounds::of(layer.board.front());
        cut.front() = rect(box.minX, box.minY, (box.minX + box.maxX) / 2, box.maxY);
        EXPECT_FALSE(splitAsClipping(cut, layer.copper));
    }
    if (layers == 0)
        GTEST_SKIP() << "gerbv's examples are not installed";
    EXPECT_GT(applied, 0);
}

} // namespace
