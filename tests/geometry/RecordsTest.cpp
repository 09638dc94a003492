// The box and contour records.

#include <geometry/Box3.h>
#include <geometry/FlaggedContour.h>

#include <gtest/gtest.h>

namespace {

using glm::vec3;

// Checks the value rules of the box and contour records with small hand-worked inputs. The box
// cases cover emptiness, relation codes, intersection, union, scaling and corner order. The
// contour cases cover how construction cleans points and sets the closed state, then how bounds
// follow points that are changed afterwards.
TEST(Box3, EmptyBoxHasNoCentreSizeOrPoints)
{
    Box3 box;
    EXPECT_TRUE(box.isEmpty());
    // A zero centre and size also fit a real point box at the origin, so only isEmpty() tells the
    // two apart.
    EXPECT_EQ(box.center(), vec3(0.0f));
    EXPECT_EQ(box.size(), vec3(0.0f));
    EXPECT_FALSE(box.containsPoint(vec3(0.0f)));
}

TEST(Box3, SinglePointBoxIsNotEmptyAndHoldsItsPoint)
{
    Box3 box;
    box.expandByPoint(vec3(5, -3, 2));
    EXPECT_FALSE(box.isEmpty());
    EXPECT_EQ(box.size(), vec3(0.0f));
    EXPECT_TRUE(box.containsPoint(vec3(5, -3, 2)));
    // The empty sentinels never leak into a grown box.
    EXPECT_EQ(box.min, vec3(5, -3, 2));
}

TEST(Box3, RelationToleratesTinyZDifferencesOnly)
{
    const Box3 a = Box3::fromPoints(vec3(0, 0, 0), vec3(1, 1, 1));
    EXPECT_EQ(a.relation(a), 0);
    Box3 z = a;
    // Near 1 a float can hold this step, so the z values really differ and the 0 comes from a
    // tolerance; the same step in x gives 1.
    z.max.z += 5e-7f;
    EXPECT_EQ(a.relation(z), 0);
    Box3 x = a;
    x.max.x += 5e-7f;
    EXPECT_EQ(a.relation(x), 1);
    EXPECT_EQ(a.relation(Box3::fromPoints(vec3(3, 3, 3), vec3(4, 4, 4))), 2);
    // An empty box counts as apart from a real one, with the same code 2 as boxes that don't meet.
    EXPECT_EQ(a.relation(Box3()), 2);
}

TEST(Box3, FaceTouchingBoxesOverlapInAFace)
{
    const Box3 a = Box3::fromPoints(vec3(0, 0, 0), vec3(1, 1, 1));
    const Box3 b = Box3::fromPoints(vec3(1, 0, 0), vec3(2, 1, 1));
    EXPECT_EQ(a.relation(b), 1);
    const Box3 face = a.intersection(b);
    EXPECT_FALSE(face.isEmpty());
    // The shared range in x is 1 to 1, so zero thickness must not count as empty.
    EXPECT_EQ(face.size(), vec3(0, 1, 1));
    EXPECT_TRUE(a.intersection(Box3::fromPoints(vec3(3, 0, 0), vec3(4, 1, 1))).isEmpty());
}

TEST(Box3, NegativeScaleMirrors)
{
    Box3 box = Box3::fromPoints(vec3(1, 0, 0), vec3(2, 1, 1));
    // The x range 1 to 2 becomes -1 to -2, so the ends must swap or the box would read as empty.
    box.scale(vec3(-1, 1, 1));
    EXPECT_EQ(box.min, vec3(-2, 0, 0));
    EXPECT_EQ(box.max, vec3(-1, 1, 1));
}

TEST(Box3, UnionWithEmptyChangesNothing)
{
    Box3 box = Box3::fromPoints(vec3(0, 0, 0), vec3(1, 2, 3));
    const Box3 before = box;
    box.unionWith(Box3());
    EXPECT_EQ(box.min, before.min);
    EXPECT_EQ(box.max, before.max);
    Box3 empty;
    empty.unionWith(before);
    EXPECT_EQ(empty.min, before.min);
    EXPECT_EQ(empty.max, before.max);
    empty.translate(vec3(1, 1, 1));
    EXPECT_EQ(empty.min, before.min + vec3(1));
}

TEST(Box3, NearlyEqualScalesWithExtent)
{
    const Box3 a = Box3::fromPoints(vec3(0, 0, 0), vec3(10, 10, 10));
    const Box3 b = Box3::fromPoints(vec3(0.05f, 0, 0), vec3(10, 10, 10));
    // Against a side of 10, 0.01 allows 0.1 and accepts the 0.05 shift, while 0.001 allows 0.01
    // and rejects it.
    EXPECT_TRUE(a.nearlyEqual(b, 0.01f));
    EXPECT_FALSE(a.nearlyEqual(b, 0.001f));
    EXPECT_FALSE(a.nearlyEqual(Box3(), 1.0f));
}

TEST(Box3, CornersRunBottomFaceFirst)
{
    const auto corners = Box3::fromPoints(vec3(0, 0, 0), vec3(1, 2, 3)).corners(vec3(1, 0, 0));
    ASSERT_EQ(corners.size(), 8u);
    EXPECT_EQ(corners[0], vec3(1, 0, 0));
    EXPECT_EQ(corners[1], vec3(1, 2, 0));
    // The argument shifts each corner: the maximum (1, 2, 3) plus (1, 0, 0) gives (2, 2, 3).
    EXPECT_EQ(corners[6], vec3(2, 2, 3));
}

TEST(FlaggedContour, DropsConsecutiveDuplicatesAndDetectsClosing)
{
    // Two repeats go, leaving three points; the last lies 0.00005 from the first, near enough to
    // close the contour, yet is kept.
    const FlaggedContour c({{0, 0}, {0, 0}, {1, 0}, {1, 0}, {0, 0.00005}});
    ASSERT_EQ(c.points.size(), 3u);
    EXPECT_EQ(c.points[2], glm::dvec2(0, 0.00005));
    EXPECT_TRUE(c.closed);
    EXPECT_EQ(c.edgeFlags, std::vector<std::uint8_t>(3, 0));
    EXPECT_EQ(c.bounds.min, vec3(0, 0, 0));
    EXPECT_EQ(c.bounds.max, vec3(1, 0.00005f, 0));
}

TEST(FlaggedContour, SinglePointIsClosedEmptyIsOpen)
{
    EXPECT_TRUE(FlaggedContour({{3, 4}}).closed);
    const FlaggedContour empty(std::vector<glm::dvec2>{});
    EXPECT_FALSE(empty.closed);
    EXPECT_TRUE(empty.bounds.isEmpty());
    const FlaggedContour back({{0, 0}, {1, 0}, {0, 0}});
    EXPECT_EQ(back.points.size(), 3u);
    EXPECT_TRUE(back.closed);
    EXPECT_FALSE(FlaggedContour({{0, 0}, {1, 0}}).closed);
}

TEST(FlaggedContour, UpdateBoundsRebuildsOrGrowsByTheLastPoint)
{
    FlaggedContour c;
    c.updateBounds(true);
    EXPECT_EQ(c.bounds.min, vec3(1, 1, 1));
    EXPECT_EQ(c.bounds.max, vec3(-1, -1, -1));
    c.updateBounds(false); // no points: nothing to grow by
    EXPECT_TRUE(c.bounds.isEmpty());

    c.points = {{2, 3}, {-1, 5}};
    // Assigning points leaves the bounds alone, and false takes in only the last point, so (2, 3)
    // is missing until the full rebuild.
    c.updateBounds(false);
    EXPECT_EQ(c.bounds.min, vec3(-1, 5, 0));
    EXPECT_EQ(c.bounds.max, vec3(-1, 5, 0));
    c.updateBounds(true);
    EXPECT_EQ(c.bounds.min, vec3(-1, 3, 0));
    EXPECT_EQ(c.bounds.max, vec3(2, 5, 0));

    // A rebuild forgets points that are gone; doubles are rounded to float.
    c.points = {{0.1, 1e-9}};
    c.updateBounds(true);
    EXPECT_EQ(c.bounds.min, vec3(0.1f, 1e-9f, 0));
    EXPECT_EQ(c.bounds.max, c.bounds.min);
}

} // namespace
