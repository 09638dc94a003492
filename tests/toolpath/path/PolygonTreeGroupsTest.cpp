/*
 * Checks how a Clipper polygon tree is flattened into groups, each an outer contour followed by
 * its direct holes and marked with the contour's depth in the tree. The trees are built by hand or
 * by a Clipper union from axis-parallel squares, whose start corners or areas tell which contour
 * landed where. Order is checked as well: an island inside a hole comes after the group that
 * encloses it and before the next contour beside that group.
 */
#include <toolpath/path/FilledRegions.h>
#include <toolpath/path/internal/PolygonTreeGroups.h>

#include <geometry/Clipper.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

using toolpath::groupPolygonTree;
using toolpath::PolygonGroup;

Clip::PathD squarePath(double x0, double y0, double x1, double y1)
{
    // The corner (x0, y0) has to come first, because firstXs identifies a ring by the x of its
    // first point.
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

// The first x of each polygon of a group names it in these trees.
std::vector<double> firstXs(const PolygonGroup &group)
{
    std::vector<double> xs;
    // at(0) throws on an empty ring, so a group with a missing contour fails the test instead of
    // reading out of bounds.
    for (const auto &ring : group.polygons)
        xs.push_back(ring.at(0).x);
    return xs;
}

TEST(PolygonTreeGroups, GroupsOuterContoursWithTheirHoles)
{
    Clip::PolyTreeD empty;
    // The root carries no contour of its own, so a tree without children gives no group at all.
    EXPECT_TRUE(groupPolygonTree(empty).empty());

    Clip::PolyTreeD single;
    single.AddChild(squarePath(0, 0, 10, 10));
    auto groups = groupPolygonTree(single);
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0].polygons.size(), 1u);
    EXPECT_EQ(groups[0].polygons[0].size(), 4u);
    EXPECT_EQ(groups[0].polygons[0][2], glm::dvec2(10, 10));
    // The root counts as level 0, which puts a top-level outer contour at level 1.
    EXPECT_EQ(groups[0].level, 1u);

    Clip::PolyTreeD twoHoles;
    auto *plate = twoHoles.AddChild(squarePath(0, 0, 30, 10));
    plate->AddChild(squarePath(2, 2, 8, 8));
    plate->AddChild(squarePath(12, 2, 18, 8));
    groups = groupPolygonTree(twoHoles);
    ASSERT_EQ(groups.size(), 1u);
    // Both holes join the plate's group, after the outer contour and in the order they were added.
    EXPECT_EQ(firstXs(groups[0]), (std::vector<double>{0, 2, 12}));

    Clip::PolyTreeD twoSquares;
    twoSquares.AddChild(squarePath(20, 0, 30, 10));
    twoSquares.AddChild(squarePath(0, 0, 10, 10));
    groups = groupPolygonTree(twoSquares);
    ASSERT_EQ(groups.size(), 2u);
    // Groups keep the order of the children, not of their positions: the square at x = 20 was
    // added first and stays first.
    EXPECT_EQ(firstXs(groups[0]), std::vector<double>{20});
    EXPECT_EQ(firstXs(groups[1]), std::vector<double>{0});
}

TEST(PolygonTreeGroups, IslandsInHolesFollowTheirEnclosingGroup)
{
    // square > hole > island > inner hole, and a second square after the first.
    Clip::PolyTreeD tree;
    // Depths are 1 for the outer square, 2 for its hole, 3 for the island and 4 for the island's
    // hole, so outer contours sit on odd levels.
    auto *outer = tree.AddChild(squarePath(0, 0, 100, 100));
    auto *hole = outer->AddChild(squarePath(10, 10, 90, 90));
    auto *island = hole->AddChild(squarePath(20, 20, 80, 80));
    island->AddChild(squarePath(30, 30, 70, 70));
    tree.AddChild(squarePath(200, 0, 210, 10));
    const auto groups = groupPolygonTree(tree);
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_EQ(firstXs(groups[0]), (std::vector<double>{0, 10}));
    EXPECT_EQ(groups[0].level, 1u);
    EXPECT_EQ(firstXs(groups[1]), (std::vector<double>{20, 30}));
    EXPECT_EQ(groups[1].level, 3u);
    EXPECT_EQ(firstXs(groups[2]), std::vector<double>{200});
    EXPECT_EQ(groups[2].level, 1u);

    // Started below the root, levels still count from the root.
    const auto fromHole = groupPolygonTree(*hole);
    // The start node is itself a hole and adds no ring; only the island below it starts a group.
    ASSERT_EQ(fromHole.size(), 1u);
    EXPECT_EQ(firstXs(fromHole[0]), (std::vector<double>{20, 30}));
    EXPECT_EQ(fromHole[0].level, 3u);
}

TEST(PolygonTreeGroups, GroupsTheClipperUnionOfNestedRings)
{
    Clip::ClipperD clipper(4);
    clipper.AddSubject({squarePath(0, 0, 100, 100), squarePath(10, 10, 90, 90),
                        squarePath(20, 20, 45, 80), squarePath(25, 25, 40, 75),
                        squarePath(55, 20, 80, 80)});
    Clip::PolyTreeD tree;
    // All five rings run the same way round, so it is the even-odd rule that makes every second
    // nesting depth a hole.
    ASSERT_TRUE(clipper.Execute(Clip::ClipType::Union, Clip::FillRule::EvenOdd, tree));
    const auto groups = groupPolygonTree(tree);
    ASSERT_EQ(groups.size(), 3u);
    // The union may start a ring at any corner, so rings are told apart by area here, with the
    // sign that comes from their direction dropped.
    auto areas = [](const PolygonGroup &group) {
        std::vector<double> a;
        for (const auto &ring : group.polygons)
            a.push_back(std::abs(toolpath::polygonArea(ring)));
        return a;
    };
    EXPECT_EQ(groups[0].level, 1u);
    // The outer square is 100 x 100 = 10000 and its hole 80 x 80 = 6400.
    EXPECT_EQ(areas(groups[0]), (std::vector<double>{10000, 6400}));
    // The two islands in the hole, in the tree's order: one with a hole of its own.
    std::vector<std::vector<double>> islands{areas(groups[1]), areas(groups[2])};
    // Sorting frees the check from the order of the two islands. Both have an area of 25 x 60 =
    // 1500, and the shorter list sorts first; the inner hole is 15 x 50 = 750.
    std::sort(islands.begin(), islands.end());
    EXPECT_EQ(islands, (std::vector<std::vector<double>>{{1500}, {1500, 750}}));
    EXPECT_EQ(groups[1].level, 3u);
    EXPECT_EQ(groups[2].level, 3u);
}

TEST(PolygonTreeGroups, WalksDeepNestingWithoutRecursion)
{
    // Concentric rings 20000 deep: every other one is an outer contour with one hole.
    constexpr int depth = 20000;
    Clip::PolyTreeD tree;
    // The pointers refer to nodes owned by the tree, with the root at index 0, so that the
    // teardown below can reach each level directly.
    std::vector<Clip::PolyPathD *> chain{&tree};
    for (int i = 0; i < depth; ++i)
        chain.push_back(chain.back()->AddChild(squarePath(i, i, 2.0 * depth - i, 2.0 * depth - i)));
    const auto groups = groupPolygonTree(tree);
    ASSERT_EQ(groups.size(), std::size_t(depth / 2));
    for (std::size_t g = 0; g < groups.size(); ++g) {
        // Group g holds ring 2g and its hole 2g + 1. For g = 3 that is ring 6 on level 7 with ring
        // 7 as its hole.
        ASSERT_EQ(groups[g].level, 2 * g + 1);
        ASSERT_EQ(firstXs(groups[g]), (std::vector<double>{2.0 * g, 2.0 * g + 1}));
    }
    // Take the chain apart from the bottom: the tree's own destructor recurses.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        (*it)->Clear();
}

} // namespace
