#include <cam/ModelOutlines.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace {

using namespace cam;

FlaggedContour outlineSquare(double x, double y, double side)
{
    return FlaggedContour({{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}, {x, y}});
}

double outlineWidth(const FlaggedContour &c)
{
    double lo = c.points.front().x, hi = lo;
    for (const glm::dvec2 &p : c.points) {
        lo = std::min(lo, p.x);
        hi = std::max(hi, p.x);
    }
    return hi - lo;
}

std::vector<double> outlineWidths(const std::vector<FlaggedContour> &set)
{
    std::vector<double> out;
    for (const FlaggedContour &c : set)
        out.push_back(outlineWidth(c));
    return out;
}

TEST(OuterBoundaries, UnionKeepsTheOutermostOfEveryNest)
{
    // A square inside a square inside a square, beside a square apart: the union's regions
    // give the outer of each nest, again until every contour stands apart.
    const std::vector<FlaggedContour> set = {outlineSquare(0, 0, 10), outlineSquare(2, 2, 6),
                                             outlineSquare(4, 4, 2), outlineSquare(20, 0, 3)};
    const std::vector<double> kept = outlineWidths(reduceToOuterBoundaries(set));
    ASSERT_EQ(kept.size(), 2u);
    std::vector<double> sorted = kept;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_NEAR(sorted[0], 3, 1e-9);
    EXPECT_NEAR(sorted[1], 10, 1e-9);
    EXPECT_TRUE(reduceToOuterBoundaries({}).empty());
}

// The two triangles of the rectangle at height z, counter-clockwise seen from above when up,
// else clockwise (a face turned down). Corners are shared exactly with the neighbours'.
void addCell(std::vector<glm::vec3> &corners, float x0, float y0, float x1, float y1, float z,
             bool up)
{
    const glm::vec3 a(x0, y0, z), b(x1, y0, z), c(x1, y1, z), d(x0, y1, z);
    if (up)
        corners.insert(corners.end(), {a, b, c, a, c, d});
    else
        corners.insert(corners.end(), {a, c, b, a, d, c});
}

// A 20 x 20 plate at height z as a grid of cells on the lines 0, 5, 15, 20, its middle cell
// left out when it has a hole.
std::vector<glm::vec3> plateCells(float z, bool up, bool hole)
{
    const float lines[] = {0, 5, 15, 20};
    std::vector<glm::vec3> corners;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            if (!(hole && i == 1 && j == 1))
                addCell(corners, lines[i], lines[j], lines[i + 1], lines[j + 1], z, up);
    return corners;
}

double shoelaceArea(const FlaggedContour &c)
{
    double twice = 0.0;
    for (std::size_t i = 0; i + 1 < c.points.size(); ++i)
        twice += c.points[i].x * c.points[i + 1].y - c.points[i + 1].x * c.points[i].y;
    return std::fabs(twice) / 2.0;
}

TEST(ModelOutline, FacingTrianglesUniteIntoClosedOuterOutlines)
{
    struct Case
    {
        const char *name;
        std::vector<glm::vec3> corners;
        std::size_t points; // of the one outline, its first repeated at the end (0: any)
        double area;
        glm::vec3 boxMax;
    };
    std::vector<glm::vec3> square;
    addCell(square, 0, 0, 20, 20, 0, true);
    std::vector<glm::vec3> apart = plateCells(1, true, false);
    for (glm::vec3 &p : plateCells(1, true, false))
        apart.push_back(p + glm::vec3(40, 0, 0));
    const Case cases[] = {
        {"one triangle", {{0, 0, 1}, {10, 0, 1}, {0, 10, 1}}, 4, 50, {10, 10, 1}},
        {"a square of two", square, 5, 400, {20, 20, 0}},
        // The hole is filled: the relief bounds the part by its outer outline.
        {"a plate with a hole", plateCells(2, true, true), 0, 400, {20, 20, 2}},
        // A plate seen from below: its faces turned down outline it where none face up.
        {"faces turned down only", plateCells(-3, false, true), 0, 400, {20, 20, -3}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Box3 box;
        const std::vector<FlaggedContour> outlines = modelOutlineContours(c.corners, box);
        ASSERT_EQ(outlines.size(), 1u);
        const FlaggedContour &o = outlines[0];
        EXPECT_TRUE(o.closed);
        ASSERT_GE(o.points.size(), 4u);
        if (c.points > 0)
            EXPECT_EQ(o.points.size(), c.points);
        EXPECT_EQ(o.points.front(), o.points.back());
        EXPECT_NEAR(shoelaceArea(o), c.area, 1e-6);
        EXPECT_EQ(box.max, c.boxMax);
    }
    Box3 box;
    EXPECT_EQ(modelOutlineContours(apart, box).size(), 2u) << "two plates apart";
}

TEST(ModelOutline, NoAreaSeenFromAboveGivesNoOutline)
{
    struct Case
    {
        const char *name;
        std::vector<glm::vec3> corners;
    };
    const Case cases[] = {
        {"no triangles", {}},
        {"a wall seen edge-on", {{0, 0, 0}, {5, 0, 0}, {5, 0, 5}, {0, 0, 0}, {5, 0, 5}, {0, 0, 5}}},
        // Under the 0.1 mm2 a speck of a facing loop may have.
        {"a speck", {{0, 0, 0}, {0.3f, 0, 0}, {0, 0.3f, 0}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Box3 box;
        EXPECT_TRUE(modelOutlineContours(c.corners, box).empty());
    }
}

} // namespace
