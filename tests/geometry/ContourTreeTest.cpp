#include <geometry/ContourTree.h>
#include <geometry/GeometryError.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <vector>

namespace geometry {
namespace {

Clip::PathD square(double x0, double y0, double size, bool counterClockwise = true)
{
    Clip::PathD p{{x0, y0}, {x0 + size, y0}, {x0 + size, y0 + size}, {x0, y0 + size}};
    if (!counterClockwise)
        std::reverse(p.begin(), p.end());
    return p;
}

TEST(ContourTree, EmptyListGivesNoRoots)
{
    ContourNode holder;
    holder.children.push_back(std::make_unique<ContourNode>(square(0, 0, 1)));
    buildContourForest(holder, {});
    EXPECT_TRUE(holder.children.empty());
    EXPECT_TRUE(ContourTree::build({}).regions().empty());
}

TEST(ContourTree, NestsConcentricSquaresWithAlternatingFlags)
{
    // Smallest first in the input, so the nesting comes from the area order, not the input.
    const ContourTree tree =
        ContourTree::build({square(4, 4, 2), square(0, 0, 10), square(2, 2, 6, false)});
    ASSERT_EQ(tree.roots().size(), 1u);
    const ContourNode &outer = *tree.roots()[0];
    EXPECT_EQ(outer.polygon, square(0, 0, 10));
    EXPECT_FLOAT_EQ(outer.area, 100.0f);
    EXPECT_EQ(outer.outerFlag, 1);
    ASSERT_EQ(outer.children.size(), 1u);
    const ContourNode &hole = *outer.children[0];
    // The input orientation is kept.
    EXPECT_EQ(hole.polygon, square(2, 2, 6, false));
    EXPECT_FLOAT_EQ(hole.area, 36.0f);
    EXPECT_EQ(hole.outerFlag, 0);
    ASSERT_EQ(hole.children.size(), 1u);
    EXPECT_EQ(hole.children[0]->polygon, square(4, 4, 2));
    EXPECT_EQ(hole.children[0]->outerFlag, 1);

    // Regions: the outer square with its hole, then the island alone.
    const std::vector<Clip::PathsD> regions = tree.regions(1);
    ASSERT_EQ(regions.size(), 2u);
    EXPECT_EQ(regions[0], (Clip::PathsD{square(0, 0, 10), square(2, 2, 6, false)}));
    EXPECT_EQ(regions[1], (Clip::PathsD{square(4, 4, 2)}));
    const std::vector<const ContourNode *> holes = tree.collect(0);
    ASSERT_EQ(holes.size(), 1u);
    EXPECT_EQ(holes[0], &hole);
}

TEST(ContourTree, SiblingsOfAHoleStayApartAndCollectInPreOrder)
{
    // Two letters' bowls in one plate: the plate, the letters as children, the bowls below.
    const ContourTree tree =
        ContourTree::build({square(0, 0, 100), square(10, 10, 20), square(50, 10, 20),
                            square(15, 15, 5), square(55, 15, 5)});
    ASSERT_EQ(tree.roots().size(), 1u);
    const ContourNode &plate = *tree.roots()[0];
    ASSERT_EQ(plate.children.size(), 2u);
    for (const auto &letter : plate.children) {
        EXPECT_EQ(letter->outerFlag, 0);
        ASSERT_EQ(letter->children.size(), 1u);
        EXPECT_EQ(letter->children[0]->outerFlag, 1);
    }
    std::vector<const ContourNode *> all;
    collectContourNodes(plate, all);
    ASSERT_EQ(all.size(), 5u);
    EXPECT_EQ(all[0], &plate);
    EXPECT_EQ(all[1], plate.children[0].get());
    EXPECT_EQ(all[2], plate.children[0]->children[0].get());
    EXPECT_EQ(all[3], plate.children[1].get());
    EXPECT_EQ(all[4], plate.children[1]->children[0].get());
}

TEST(ContourTree, RejectsWhatIsNotWhollyAndStrictlyInside)
{
    struct Case
    {
        const char *name;
        Clip::PathD inner;
        std::size_t roots;
    };
    const std::vector<Case> cases{
        // Overlapping partly: the first vertex is inside but the difference is not empty.
        {"overlap", square(5, 5, 8), 2},
        // First vertex on the boundary or a hair outside it, the rest inside, as a round
        // island drawn from where it touches its outline: placed.
        {"first vertex on boundary", {{0, 5}, {5, 2}, {5, 8}}, 1},
        {"first vertex a hair out", {{-0.003, 5}, {5, 2}, {5, 8}}, 1},
        // First vertex clearly outside: not placed, whatever follows.
        {"first vertex outside", {{-1, 5}, {5, 2}, {5, 8}}, 2},
        // Every vertex on the boundary: the outline again, not inside it.
        {"the same outline", {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, 2},
        // Touching the boundary along a side with the first vertex inside: placed.
        {"shares a side", {{1, 1}, {10, 1}, {10, 9}, {1, 9}}, 1},
        // Out by less than the clipping grid of two decimals: still inside.
        {"out by a hair", {{1, 1}, {10.003, 1}, {10.003, 9}, {1, 9}}, 1},
        // Disjoint.
        {"apart", square(20, 0, 3), 2},
    };
    for (const Case &c : cases) {
        const ContourTree tree = ContourTree::build({square(0, 0, 10), c.inner});
        EXPECT_EQ(tree.roots().size(), c.roots) << c.name;
        if (c.roots == 2) {
            EXPECT_EQ(tree.roots()[1]->outerFlag, 1) << c.name;
        }
    }
}

TEST(ContourTree, InsertTakesTheCandidateOnlyWhenItFits)
{
    ContourNode outer(square(0, 0, 10));
    auto bigger = std::make_unique<ContourNode>(square(-1, -1, 12));
    EXPECT_FALSE(outer.insert(bigger));
    EXPECT_NE(bigger, nullptr);
    auto inside = std::make_unique<ContourNode>(square(1, 1, 2));
    EXPECT_TRUE(outer.insert(inside));
    EXPECT_EQ(inside, nullptr);
    auto deeper = std::make_unique<ContourNode>(square(1.5, 1.5, 1));
    EXPECT_TRUE(outer.insert(deeper));
    ASSERT_EQ(outer.children.size(), 1u);
    EXPECT_EQ(outer.children[0]->children.size(), 1u);
}

TEST(ContourTree, EqualAreasAndCrossingContoursStayRoots)
{
    // Two disjoint squares of one area, and two crossing ones inside a frame stay siblings.
    const ContourTree apart = ContourTree::build({square(0, 0, 2), square(5, 0, 2)});
    EXPECT_EQ(apart.roots().size(), 2u);
    const ContourTree crossing =
        ContourTree::build({square(0, 0, 20), square(2, 2, 6), square(5, 5, 6)});
    ASSERT_EQ(crossing.roots().size(), 1u);
    EXPECT_EQ(crossing.roots()[0]->children.size(), 2u);
    EXPECT_TRUE(crossing.roots()[0]->children[1]->children.empty());
}

TEST(ContourTree, LeavesOutShortPathsAndRefusesNonFiniteOnes)
{
    const ContourTree tree = ContourTree::build({{}, {{1, 1}, {2, 2}}, square(0, 0, 10)});
    ASSERT_EQ(tree.roots().size(), 1u);
    EXPECT_TRUE(tree.roots()[0]->children.empty());
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_THROW(ContourTree::build({square(0, 0, 10), {{1, 1}, {nan, 2}, {3, 1}}}), GeometryError);
}

} // namespace
} // namespace geometry
