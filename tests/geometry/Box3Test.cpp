/*
 * Checks an axis-aligned box kept as a min and a max corner against results worked out by hand.
 * Emptiness is marked by a min above the max, not by a lack of volume, so a point or a flat face
 * still counts as a box, and several tests follow that marker through growing, merging and
 * transforming. Corners are compared exactly, which works because the expected values are small
 * whole numbers that floats hold without rounding.
 */
#include <geometry/Box3.h>

#include <gtest/gtest.h>

#include <vector>

namespace {

Box3 box(glm::vec3 a, glm::vec3 b)
{
    return Box3::fromPoints(a, b);
}

} // namespace

TEST(Box3, EmptyBoxIsCanonicalAndHasNoCentreOrSize)
{
    const Box3 empty;
    EXPECT_TRUE(empty.isEmpty());
    EXPECT_EQ(empty.center(), glm::vec3(0.0f));
    // Subtracting the inverted corners checked below would give -2 on each axis, so the zero size
    // has to come from treating the empty box apart.
    EXPECT_EQ(empty.size(), glm::vec3(0.0f));
    EXPECT_FALSE(empty.containsPoint(glm::vec3(0.0f)));
    EXPECT_EQ(empty.min, glm::vec3(1.0f));
    EXPECT_EQ(empty.max, glm::vec3(-1.0f));
}

TEST(Box3, SinglePointIsNotEmptyAndContainsItself)
{
    Box3 b;
    // The first point must replace the empty box's corners: a plain min and max against 1 and -1
    // would leave min at 1 and a size of (4, 5, 6).
    b.expandByPoint({5.0f, 6.0f, 7.0f});
    EXPECT_FALSE(b.isEmpty());
    EXPECT_EQ(b.size(), glm::vec3(0.0f));
    EXPECT_TRUE(b.containsPoint({5.0f, 6.0f, 7.0f}));
}

// Many points at once give the box point by point gives, from an empty box or one that
// already holds points, with the extremes anywhere in the list.
TEST(Box3, ExpandingByManyPointsMatchesOneByOne)
{
    const std::vector<glm::vec3> points = {
        {3, -2, 7}, {-5, 4, 1}, {0, 0, -9}, {8, 8, 8}, {-1, -6, 2}, {2, 9, -3}};
    for (const Box3 &start : {Box3(), box({0, 0, 0}, {1, 1, 1}), box({-20, 5, 5}, {-19, 6, 30})}) {
        // Count 0 must leave the start box as it was, empty or not; the later prefixes move the
        // extremes through first, middle and last place.
        for (std::size_t count = 0; count <= points.size(); ++count) {
            Box3 one = start, many = start;
            for (std::size_t i = 0; i < count; ++i)
                one.expandByPoint(points[i]);
            many.expandByPoints(points.data(), count);
            EXPECT_EQ(many.min, one.min) << count;
            EXPECT_EQ(many.max, one.max) << count;
            EXPECT_EQ(many.isEmpty(), one.isEmpty()) << count;
        }
    }
}

struct RelationCase
{
    const char *name;
    Box3 a;
    Box3 b;
    // In the cases below, 0 means b fits within a, 1 that they meet but b sticks out, and 2 that
    // they share nothing or b is empty.
    int relation;
};

class Box3Relation : public ::testing::TestWithParam<RelationCase>
{
};

TEST_P(Box3Relation, Classifies)
{
    EXPECT_EQ(GetParam().a.relation(GetParam().b), GetParam().relation);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Box3Relation,
    ::testing::Values(
        RelationCase{"Self", box({0, 0, 0}, {1, 1, 1}), box({0, 0, 0}, {1, 1, 1}), 0},
        RelationCase{"ZWithinTolerance", box({0, 0, 0}, {1, 1, 1}),
                     box({0, 0, -5e-7f}, {1, 1, 1.0f + 5e-7f}), 0},
        RelationCase{"XBeyondExactBound", box({0, 0, 0}, {1, 1, 1}),
                     box({-5e-7f, 0, 0}, {1, 1, 1}), 1},
        RelationCase{"SharedFaceOverlaps", box({0, 0, 0}, {1, 1, 1}),
                     box({1, 0, 0}, {2, 1, 1}), 1},
        RelationCase{"Disjoint", box({0, 0, 0}, {1, 1, 1}), box({3, 0, 0}, {4, 1, 1}), 2},
        RelationCase{"EmptyIsDisjoint", box({0, 0, 0}, {1, 1, 1}), Box3(), 2}),
    [](const ::testing::TestParamInfo<RelationCase> &param) { return param.param.name; });

TEST(Box3, IntersectionOfTouchingBoxesIsTheSharedFace)
{
    const Box3 face = box({0, 0, 0}, {1, 1, 1}).intersection(box({1, 0, 0}, {2, 1, 1}));
    // On x the face runs from max(0, 1) = 1 to min(1, 2) = 1: zero thickness, yet not empty.
    EXPECT_FALSE(face.isEmpty());
    EXPECT_EQ(face.min, glm::vec3(1, 0, 0));
    EXPECT_EQ(face.max, glm::vec3(1, 1, 1));
    EXPECT_TRUE(box({0, 0, 0}, {1, 1, 1}).intersection(box({2, 2, 2}, {3, 3, 3})).isEmpty());
}

TEST(Box3, NegativeScaleMirrorsTheBox)
{
    Box3 b = box({1, 0, 0}, {2, 1, 1});
    // On x, 1 and 2 become -1 and -2, so the corners must swap or the box would read as inverted.
    b.scale({-1, 1, 1});
    EXPECT_EQ(b.min, glm::vec3(-2, 0, 0));
    EXPECT_EQ(b.max, glm::vec3(-1, 1, 1));
}

TEST(Box3, UnionWithEmptyChangesNothingAndEmptyTakesTheOther)
{
    Box3 b = box({0, 0, 0}, {1, 1, 1});
    b.unionWith(Box3());
    EXPECT_EQ(b.max, glm::vec3(1, 1, 1));
    Box3 empty;
    empty.unionWith(b);
    EXPECT_EQ(empty.min, b.min);
    EXPECT_EQ(empty.max, b.max);
}

TEST(Box3, NearlyEqualAllowsHalfTheSummedExtentTimesTolerance)
{
    const Box3 a = box({0, 0, 0}, {10, 10, 10});
    // On x the extents are 10 and 9.5, so the allowance is 19.5 / 2 * 0.1 = 0.975 and a shift of
    // 0.5 passes; below, 18.5 / 2 * 0.1 = 0.925 is less than 1.5.
    EXPECT_TRUE(a.nearlyEqual(box({0.5f, 0, 0}, {10, 10, 10}), 0.1f));
    EXPECT_FALSE(a.nearlyEqual(box({1.5f, 0, 0}, {10, 10, 10}), 0.1f));
    EXPECT_FALSE(a.nearlyEqual(Box3(), 0.1f));
}

TEST(Box3, CornersRunBottomThenTop)
{
    const auto corners = box({0, 0, 0}, {1, 2, 3}).corners({10, 0, 0});
    // Stops the test here on a wrong count, since the next lines index up to 6.
    ASSERT_EQ(corners.size(), 8u);
    EXPECT_EQ(corners[1], glm::vec3(10, 2, 0));
    EXPECT_EQ(corners[6], glm::vec3(11, 2, 3));
}

TEST(Box3, TransformedBoxEnclosesTheTurnedCorners)
{
    // Turned a quarter round about z and moved: the two corners alone would give a
    // minimum above the maximum.
    const glm::mat4 turn(glm::vec4(0, 1, 0, 0), glm::vec4(-1, 0, 0, 0), glm::vec4(0, 0, 1, 0),
                         glm::vec4(5, 0, 0, 1));
    // The matrix is given by columns and maps (x, y, z) to (5 - y, x, z), so the min corner lands
    // at x = 5 and the max corner at x = 4.
    const Box3 turned = transformedBox(box({0, 0, -2}, {4, 1, 0}), turn);
    EXPECT_EQ(turned.min, glm::vec3(4, 0, -2));
    EXPECT_EQ(turned.max, glm::vec3(5, 4, 0));
    const glm::mat4 mirror(glm::vec4(-1, 0, 0, 0), glm::vec4(0, 1, 0, 0), glm::vec4(0, 0, 1, 0),
                           glm::vec4(0, 0, 0, 1));
    const Box3 mirrored = transformedBox(box({1, 0, 0}, {3, 1, 1}), mirror);
    EXPECT_EQ(mirrored.min, glm::vec3(-3, 0, 0));
    EXPECT_EQ(mirrored.max, glm::vec3(-1, 1, 1));
    // Enclosing the eight turned corners of the inverted box would give x from 4 to 6, a box with
    // volume, so emptiness must be carried over separately.
    EXPECT_TRUE(transformedBox(Box3(), turn).isEmpty());
}
