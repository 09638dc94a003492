/*
 * Checks insertFeedStarts, which edits a list of points in place: where a feed follows a rapid, or
 * follows the first point, it inserts a copy of the point before, marked as a feed, so the stretch
 * has its own starting point. Tables of input and expected output cover where a copy is due, and a
 * separate test covers what the copy carries.
 */
#include <toolpath/path/internal/FeedStarts.h>

#include <gtest/gtest.h>

namespace feed_starts_test {

using namespace toolpath;

constexpr std::int32_t Rapid = kTravelMoveKind;
constexpr std::int32_t Feed = kCutMoveKind;

// The record is an aggregate: position, then kind.
ToolpathPoint at(double x, double y, double z, std::int32_t kind)
{
    return {x, y, z, kind};
}

TEST(InsertFeedStarts, AddsAFeedCopyWhereAFeedStretchBegins)
{
    struct Case
    {
        const char *name;
        std::vector<ToolpathPoint> in;
        std::vector<ToolpathPoint> out;
    };
    // No copy is added when the feed does not leave its place: 1e-13 in x or 5e-10 in z is no
    // movement, while 2e-9 in z is. The first point counts as the start of a stretch whatever its
    // kind, but the same distance rule applies to it.
    const Case cases[] = {
        {"empty", {}, {}},
        {"one point", {at(1, 1, 0, Rapid)}, {at(1, 1, 0, Rapid)}},
        {"rapid then feed",
         {at(0, 0, 0, Rapid), at(1, 0, 0, Feed)},
         {at(0, 0, 0, Rapid), at(0, 0, 0, Feed), at(1, 0, 0, Feed)}},
        {"first point counts even as a feed",
         {at(0, 0, 0, Feed), at(1, 0, 0, Feed), at(2, 0, 0, Feed)},
         {at(0, 0, 0, Feed), at(0, 0, 0, Feed), at(1, 0, 0, Feed), at(2, 0, 0, Feed)}},
        {"each stretch after a rapid",
         {at(0, 0, 0, Rapid), at(1, 0, 0, Feed), at(5, 5, 0, Rapid), at(6, 5, 0, Rapid),
          at(7, 5, 0, Feed)},
         {at(0, 0, 0, Rapid), at(0, 0, 0, Feed), at(1, 0, 0, Feed), at(5, 5, 0, Rapid),
          at(6, 5, 0, Rapid), at(6, 5, 0, Feed), at(7, 5, 0, Feed)}},
        {"feed at the same place",
         {at(0, 0, 0, Rapid), at(1e-13, 0, 0, Feed)},
         {at(0, 0, 0, Rapid), at(1e-13, 0, 0, Feed)}},
        {"plunge in z counts",
         {at(0, 0, 0, Rapid), at(0, 0, -2e-9, Feed)},
         {at(0, 0, 0, Rapid), at(0, 0, 0, Feed), at(0, 0, -2e-9, Feed)}},
        {"z within 1e-9 does not",
         {at(0, 0, 0, Rapid), at(0, 0, -5e-10, Feed)},
         {at(0, 0, 0, Rapid), at(0, 0, -5e-10, Feed)}},
        {"rapid after a feed adds nothing",
         {at(0, 0, 0, Feed), at(0, 0, 0, Feed), at(3, 0, 0, Rapid)},
         {at(0, 0, 0, Feed), at(0, 0, 0, Feed), at(3, 0, 0, Rapid)}},
    };
    for (const Case &c : cases) {
        std::vector<ToolpathPoint> points = c.in;
        insertFeedStarts(points);
        ASSERT_EQ(points.size(), c.out.size()) << c.name;
        for (std::size_t i = 0; i < points.size(); ++i) {
            EXPECT_EQ(points[i], c.out[i]) << c.name << " point " << i;
            // Checked on its own because comparing two points does not cover the kind.
            EXPECT_EQ(points[i].kind, c.out[i].kind) << c.name << " point " << i;
        }
    }
}

TEST(InsertFeedStarts, CopiesTheWholePoint)
{
    ToolpathPoint start = at(1, 2, 3, Rapid);
    // Values other than zero, so that a copy made from position and kind alone would be noticed.
    start.aux = 7;
    start.auxFlag = 1;
    start.auxValue = -4;
    std::vector<ToolpathPoint> points{start, at(4, 5, 6, Feed)};
    insertFeedStarts(points);
    ASSERT_EQ(points.size(), 3u);
    // Equal although start is a rapid and the copy a feed: the comparison leaves the kind out.
    EXPECT_EQ(points[1], start);
    EXPECT_EQ(points[1].kind, Feed);
    EXPECT_EQ(points[1].aux, 7u);
    EXPECT_EQ(points[1].auxFlag, 1u);
    EXPECT_EQ(points[1].auxValue, -4);
}

} // namespace feed_starts_test
