/*
 * Checks the box arithmetic and the free snapping and range helpers against small results worked
 * out by hand. Boxes come from two corner points or start empty, with inverted limits that the
 * first expansion replaces. The tests share no state, so each can be run alone.
 */
#include <geometry/BvhBox.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

BvhBox bvhBox(glm::vec3 a, glm::vec3 b)
{
    return BvhBox::fromPoints(a, b);
}

} // namespace

TEST(BvhBox, FirstPointFixesAnEmptyBox)
{
    BvhBox b = BvhBox::makeEmpty();
    // The empty box has its minimum above its maximum, so the first finite point replaces both
    // limits on each axis.
    EXPECT_EQ(b.min, glm::vec3(std::numeric_limits<float>::max()));
    EXPECT_EQ(b.max, glm::vec3(-std::numeric_limits<float>::max()));
    b.expandToPoint({1.0f, -2.0f, 3.0f});
    EXPECT_EQ(b.min, glm::vec3(1.0f, -2.0f, 3.0f));
    EXPECT_EQ(b.max, glm::vec3(1.0f, -2.0f, 3.0f));
    // A NaN coordinate leaves its axis alone.
    b.expandToPoint({std::nanf(""), 5.0f, std::nanf("")});
    EXPECT_EQ(b.min, glm::vec3(1.0f, -2.0f, 3.0f));
    EXPECT_EQ(b.max, glm::vec3(1.0f, 5.0f, 3.0f));

    BvhBox c = BvhBox::makeEmpty();
    c.expandToBox(bvhBox({0, 0, 0}, {1, 2, 3}));
    EXPECT_EQ(c.min, glm::vec3(0.0f));
    EXPECT_EQ(c.max, glm::vec3(1.0f, 2.0f, 3.0f));
}

TEST(BvhBox, SurfaceAreaCentreAndExtent)
{
    EXPECT_FLOAT_EQ(bvhBox({0, 0, 0}, {1, 1, 1}).surfaceArea(), 6.0f);
    // A flat box still counts both of its large faces: 2 * (1*1 + 1*0 + 0*1) = 2.
    EXPECT_FLOAT_EQ(bvhBox({0, 0, 0}, {1, 1, 0}).surfaceArea(), 2.0f);
    EXPECT_FLOAT_EQ(bvhBox({0, 0, 0}, {1, 2, 3}).surfaceArea(), 22.0f);
    EXPECT_EQ(bvhBox({-1, 0, 2}, {3, 4, 2}).center(), glm::vec3(1.0f, 2.0f, 2.0f));
    EXPECT_EQ(bvhBox({-1, 0, 2}, {3, 4, 2}).extent(), glm::vec3(4.0f, 4.0f, 0.0f));
}

TEST(BvhBox, OverlapOrGapIsNeverInverted)
{
    struct Case
    {
        // Only x varies between the cases. The fields lo and hi are the expected x limits of the
        // result.
        float a0, a1, b0, b1, lo, hi;
    };
    const Case cases[] = {
        {0, 1, 3, 4, 1, 3}, // gap
        {3, 4, 0, 1, 1, 3}, // gap, other order
        {0, 2, 1, 3, 1, 2}, // overlap
        {0, 4, 1, 2, 1, 2}, // one inside the other
        {0, 1, 1, 2, 1, 1}, // touching
    };
    for (const Case &c : cases) {
        // For 0..1 and 3..4 the larger minimum is 3 and the smaller maximum is 1; the result has
        // to put them in order, 1..3.
        const BvhBox r = BvhBox::overlapOrGap(bvhBox({c.a0, 0, 0}, {c.a1, 1, 1}),
                                              bvhBox({c.b0, 0, 0}, {c.b1, 1, 1}));
        EXPECT_EQ(r.min.x, c.lo) << c.a0 << ".." << c.a1 << " / " << c.b0 << ".." << c.b1;
        EXPECT_EQ(r.max.x, c.hi) << c.a0 << ".." << c.a1 << " / " << c.b0 << ".." << c.b1;
    }
    const BvhBox u = BvhBox::unionOf(bvhBox({0, 5, 0}, {1, 6, 1}), bvhBox({3, 0, -1}, {4, 1, 0}));
    EXPECT_EQ(u.min, glm::vec3(0.0f, 0.0f, -1.0f));
    EXPECT_EQ(u.max, glm::vec3(4.0f, 6.0f, 1.0f));
    // The plain intersection is inverted where the boxes are apart.
    const BvhBox i =
        BvhBox::intersection(bvhBox({0, 0, 0}, {1, 1, 1}), bvhBox({3, 0, 0}, {4, 1, 1}));
    EXPECT_EQ(i.min.x, 3.0f);
    EXPECT_EQ(i.max.x, 1.0f);
}

TEST(BvhBox, ContainmentAndOverlapIncludeTheFaces)
{
    const BvhBox b = bvhBox({0, 0, 0}, {2, 2, 2});
    EXPECT_TRUE(b.containsPoint({2, 0, 1}));
    EXPECT_TRUE(b.containsPoint({1, 1, 1}));
    EXPECT_FALSE(b.containsPoint({2.001f, 1, 1}));
    EXPECT_FALSE(b.containsPoint({1, -0.001f, 1}));
    EXPECT_TRUE(b.containsSegment({0, 0, 0}, {2, 2, 2}));
    EXPECT_FALSE(b.containsSegment({0, 0, 0}, {3, 2, 2}));
    // Zero lies below the empty box's minimum, so containment fails without a special case.
    EXPECT_FALSE(BvhBox::makeEmpty().containsPoint({0, 0, 0}));

    EXPECT_TRUE(BvhBox::overlaps(b, bvhBox({2, 2, 2}, {3, 3, 3}))); // corner touch
    EXPECT_TRUE(BvhBox::overlaps(b, bvhBox({1, 1, 1}, {5, 5, 5})));
    // A gap on one axis is enough to separate the boxes, although y and z overlap fully here.
    EXPECT_FALSE(BvhBox::overlaps(b, bvhBox({2.5f, 0, 0}, {3, 2, 2})));
    EXPECT_FALSE(BvhBox::overlaps(b, bvhBox({0, 0, 2.5f}, {2, 2, 3})));
}

TEST(BvhBox, SnapsRoundHalvesAwayFromZero)
{
    // Grid of spacing 2h = 1.
    EXPECT_EQ(snapToGrid({0.5f, -0.5f, 1.49f}, 0.5f), glm::vec3(1.0f, -1.0f, 1.0f));
    // The spacing is 2, so 2.6 / 2 = 1.3 rounds to 1 and gives 2.
    EXPECT_EQ(snapToGrid({2.6f, -2.4f, 0.0f}, 1.0f), glm::vec3(2.0f, -2.0f, 0.0f));
    // A zero spacing hands the point back unchanged instead of dividing by it.
    EXPECT_EQ(snapToGrid({0.3f, 0.0f, 0.0f}, 0.0f), glm::vec3(0.3f, 0.0f, 0.0f));
    // Lattice (k * 4 + 1) * 0.5: cells of 2.
    EXPECT_FLOAT_EQ(snapToLattice(3.0f, 0.5f, 4, 1), 4.5f);   // k = round(1.5) = 2
    EXPECT_FLOAT_EQ(snapToLattice(-3.0f, 0.5f, 4, 1), -3.5f); // k = -2
    EXPECT_FLOAT_EQ(snapToLattice(0.9f, 0.5f, 4, 1), 0.5f);   // k = 0
    EXPECT_FLOAT_EQ(snapToLattice(7.0f, 0.0f, 4, 1), 7.0f);
}

TEST(BvhBox, GrowRange2dMovesTheMinimumOnlyWhenTheMaximumStays)
{
    Range2d r{0.0, 1.0, 0.0, 1.0};
    growRange2d(r, {2.0f, -1.0f, 0.0f});
    // On x, 2 raises the maximum and the minimum is left alone. On y, -1 does not raise the
    // maximum, so it may lower the minimum.
    EXPECT_EQ(r.maxX, 2.0);
    EXPECT_EQ(r.minX, 0.0);
    EXPECT_EQ(r.minY, -1.0);
    EXPECT_EQ(r.maxY, 1.0);
    // From an inverted start the first point raises the maximum only.
    Range2d inverted{1e300, -1e300, 1e300, -1e300};
    growRange2d(inverted, {5.0f, 5.0f, 0.0f});
    EXPECT_EQ(inverted.maxX, 5.0);
    EXPECT_EQ(inverted.minX, 1e300);
}
