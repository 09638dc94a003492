#include <toolpath/path/ContourIntersections.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace toolpath;

namespace {

struct SegmentCase
{
    std::string name;
    std::vector<glm::dvec2> contour;
    glm::dvec2 from;
    glm::dvec2 to;
    bool found;
    std::vector<glm::dvec2> expected;
};

const std::vector<glm::dvec2> kClosedSquare{{-1, -1}, {1, -1}, {1, 1}, {-1, 1}, {-1, -1}};
const std::vector<glm::dvec2> kDiamond{{0, -1}, {1, 0}, {0, 1}, {-1, 0}, {0, -1}};

} // namespace

// Crossings of one segment with one contour, ordered from the segment's start; vertices and
// edges lying on the segment's line cross it as the contour passes through the line.
TEST(IntersectSegment, CrossingsAlongTheSegment)
{
    const std::vector<SegmentCase> cases{
        {"through the square", kClosedSquare, {-10, 0}, {10, 0}, true, {{-1, 0}, {1, 0}}},
        {"backwards", kClosedSquare, {10, 0}, {-10, 0}, true, {{1, 0}, {-1, 0}}},
        // The last point is not joined back to the first.
        {"open square", {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}}, {-10, 0}, {10, 0}, true, {{1, 0}}},
        {"starting on the contour", kClosedSquare, {-1, 0}, {10, 0}, true, {{1, 0}}},
        {"ending on the contour", kClosedSquare, {-10, 0}, {1, 0}, true, {{-1, 0}, {1, 0}}},
        {"missing", kClosedSquare, {-10, 5}, {10, 5}, false, {}},
        {"short of the contour", kClosedSquare, {-10, 0}, {-2, 0}, false, {}},
        {"degenerate segment", kClosedSquare, {-1, 0}, {-1, 0}, false, {}},
        // Passing through the line at a vertex crosses once there.
        {"through two vertices", kDiamond, {-10, 0}, {10, 0}, true, {{-1, 0}, {1, 0}}},
        // A vertex touching the line from either side makes no crossing.
        {"touching the top vertex", kDiamond, {-10, 1}, {10, 1}, false, {}},
        {"touching the bottom vertex", kDiamond, {-10, -1}, {10, -1}, true, {}},
        {"touching it backwards", kDiamond, {10, -1}, {-10, -1}, false, {}},
        // An edge along the line: the line passes the square's corners as the square lies.
        {"along the top edge", kClosedSquare, {-10, 1}, {10, 1}, false, {}},
        {"along the bottom edge", kClosedSquare, {-10, -1}, {10, -1}, true, {{-1, -1}, {1, -1}}},
    };
    for (const SegmentCase &c : cases) {
        const polygon contour(c.contour);
        std::vector<glm::dvec2> points{{99, 99}};
        EXPECT_EQ(intersectSegment(contour, c.from.x, c.from.y, c.to.x, c.to.y, points), c.found)
            << c.name;
        ASSERT_EQ(points.size(), c.expected.size()) << c.name;
        for (std::size_t i = 0; i < points.size(); ++i) {
            EXPECT_NEAR(points[i].x, c.expected[i].x, 1e-12) << c.name << " " << i;
            EXPECT_NEAR(points[i].y, c.expected[i].y, 1e-12) << c.name << " " << i;
        }
    }
}

// Two closed pieces appended into one contour: the step joining them is no edge, even where
// the segment crosses it, and each crossing names the edge it lies on.
TEST(IntersectSegment, JoinBetweenPiecesIsNoEdge)
{
    polygon contour(std::vector<glm::dvec2>{{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}});
    contour.appendPoints({{3, 3}, {4, 3}, {4, 4}, {3, 4}, {3, 3}}, false);
    std::vector<glm::dvec2> points;
    EXPECT_FALSE(intersectSegment(contour, -10, 2, 10, 2, points));
    EXPECT_TRUE(points.empty());

    std::vector<std::int32_t> edges{42};
    ASSERT_TRUE(intersectSegmentEdges(contour, -10, 3.5, 10, 3.5, points, edges));
    ASSERT_EQ(points.size(), 2u);
    EXPECT_EQ(points[0], glm::dvec2(3, 3.5));
    EXPECT_EQ(points[1], glm::dvec2(4, 3.5));
    // Not emptied: the kept crossings' edges follow what was there.
    EXPECT_EQ(edges, (std::vector<std::int32_t>{42, 8, 6}));
}

// A closed contour crossed by lines through its vertices and along its edges always gives an
// even count, whose pairs bound stretches inside it.
TEST(IntersectSegment, ClosedContourAlwaysPairsUp)
{
    // A staircase with vertices at whole coordinates.
    const polygon stairs(std::vector<glm::dvec2>{
        {0, 0}, {4, 0}, {4, 1}, {3, 1}, {3, 2}, {2, 2}, {2, 3}, {1, 3}, {1, 4}, {0, 4}, {0, 0}});
    for (int y = -1; y <= 5; ++y) {
        for (int x = -1; x <= 5; ++x) {
            for (const glm::dvec2 &to : {glm::dvec2(x + 10, y), glm::dvec2(x + 10, y + 10),
                                         glm::dvec2(x + 10, y - 10), glm::dvec2(x, y + 10)}) {
                const glm::dvec2 from = glm::dvec2(x, y) - (to - glm::dvec2(x, y));
                std::vector<glm::dvec2> points;
                intersectSegment(stairs, from.x, from.y, to.x, to.y, points);
                EXPECT_EQ(points.size() % 2, 0u) << x << "," << y << " to " << to.x << "," << to.y;
            }
        }
    }
}
