#include "RegionOracle.h"

#include <toolpath/ToolpathError.h>
#include <toolpath/path/ContourIntersections.h>
#include <toolpath/path/FillLines.h>

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace toolpath;
using toolpathtest::distanceToContours;
using toolpathtest::insideRegion;
using toolpathtest::loadOutlines;

namespace {

// One region contour of closed pieces, each piece's first point repeated at its end.
polygon regionOf(const Polylines &pieces)
{
    polygon region;
    for (Polyline piece : pieces) {
        piece.push_back(piece.front());
        region.appendPoints(piece, false);
    }
    return region;
}

// The fill line positions: -5000 + k step for every whole k below 5000.
std::vector<double> linePositions(double step)
{
    std::vector<double> positions;
    for (double k = 0.0; -5000.0 + k * step < 5000.0; k += 1.0)
        positions.push_back(-5000.0 + k * step);
    return positions;
}

// The crossings of every fill line at angle and step, each line's segment asked of the region
// on its own; lines that meet nothing left out. Only the lines within a millimetre of the
// region's vertices across them are asked: the others cannot meet it.
ScanLines eachLineAlone(const polygon &region, double angle, double step)
{
    const double theta = angle / 180.0 * 3.141592653589793;
    const double c = std::cos(theta);
    const double s = std::sin(theta);
    double low = std::numeric_limits<double>::infinity();
    double high = -low;
    for (const glm::dvec2 &p : region.points) {
        low = std::min(low, p.x * s + p.y * c);
        high = std::max(high, p.x * s + p.y * c);
    }
    ScanLines expected;
    for (double t : linePositions(step)) {
        if (t < low - 1.0 || t > high + 1.0)
            continue;
        std::vector<glm::dvec2> points;
        intersectSegment(region, t * s - 5000 * c, t * c + 5000 * s, t * s + 5000 * c,
                         t * c - 5000 * s, points);
        if (!points.empty())
            expected.push_back(points);
    }
    return expected;
}

// Every line pairs up into stretches inside the outer boundary, none of them running through
// an island, and every point lies on the region's boundary.
void expectStretchesInside(const ScanLines &lines, const Polylines &outer, const Polylines &islands,
                           const std::string &label)
{
    Polylines all = outer;
    all.insert(all.end(), islands.begin(), islands.end());
    for (const ScanLine &line : lines) {
        ASSERT_EQ(line.size() % 2, 0u) << label << " line at " << line[0].x << "," << line[0].y;
        for (const glm::dvec2 &p : line)
            EXPECT_NEAR(distanceToContours(p, all), 0.0, 1e-9) << label;
        for (std::size_t i = 0; i + 1 < line.size(); i += 2) {
            const glm::dvec2 mid = (line[i] + line[i + 1]) / 2.0;
            // Inside or on the boundary, up to the rounding of the midpoint.
            EXPECT_TRUE(insideRegion(mid, all) || distanceToContours(mid, all) <= 1e-9)
                << label << " stretch at " << mid.x << "," << mid.y;
            for (const Polyline &island : islands) {
                const bool strictlyInside =
                    insideRegion(mid, {island}) && distanceToContours(mid, {island}) > 1e-9;
                EXPECT_FALSE(strictlyInside) << label << " stretch at " << mid.x << "," << mid.y;
            }
        }
    }
}

} // namespace

// The square of side 10 about the origin: lines along x at every whole y, from its left side
// to its right; the line along the bottom edge is kept, the one along the top edge not (a
// boundary on a line counts as lying just below it). Angle 90 turns the lines to run down
// along y, laid left to right.
TEST(ParallelFillLines, SquareAtRightAngles)
{
    const polygon square(std::vector<glm::dvec2>{{-5, -5}, {5, -5}, {5, 5}, {-5, 5}, {-5, -5}});
    const ScanLines along = parallelFillLines(square, 0.0, 1.0);
    ASSERT_EQ(along.size(), 10u);
    for (std::size_t k = 0; k < along.size(); ++k) {
        const double y = -5.0 + double(k);
        ASSERT_EQ(along[k].size(), 2u) << y;
        EXPECT_EQ(along[k][0], glm::dvec2(-5, y));
        EXPECT_EQ(along[k][1], glm::dvec2(5, y));
    }
    // At 90 degrees the lines lean by the rounding of the cosine, which decides the lines
    // along the sides; those between them run from top to bottom, laid left to right.
    const ScanLines down = parallelFillLines(square, 90.0, 1.0);
    expectStretchesInside(down, {square.points}, {}, "angle 90");
    std::vector<double> xs;
    for (const ScanLine &line : down) {
        if (std::fabs(line[0].x) > 4.5)
            continue;
        ASSERT_EQ(line.size(), 2u);
        EXPECT_NEAR(line[0].y, 5, 1e-9);
        EXPECT_NEAR(line[1].y, -5, 1e-9);
        EXPECT_NEAR(line[1].x, line[0].x, 1e-9);
        xs.push_back(line[0].x);
    }
    ASSERT_EQ(xs.size(), 9u);
    for (std::size_t k = 0; k < xs.size(); ++k)
        EXPECT_NEAR(xs[k], -4.0 + double(k), 1e-9);
    // Beyond the swept square nothing is cut.
    const polygon far(std::vector<glm::dvec2>{{0, 6000}, {10, 6000}, {10, 6010}, {0, 6000}});
    EXPECT_TRUE(parallelFillLines(far, 0.0, 1.0).empty());
    EXPECT_TRUE(parallelFillLines(far, 90.0, 1.0).empty());
}

// Whole-number vertices on whole-number lines: a staircase, and a square with a diamond
// island touching lines at its top and bottom vertices and a square island whose sides lie on
// lines. Every line pairs up into stretches inside the region and outside the islands.
TEST(ParallelFillLines, VerticesOnTheLinesKeepPairs)
{
    const Polylines stairs{
        {{0, 0}, {4, 0}, {4, 1}, {3, 1}, {3, 2}, {2, 2}, {2, 3}, {1, 3}, {1, 4}, {0, 4}}};
    const Polylines outer{{{0, 0}, {10, 0}, {10, 10}, {0, 10}}};
    const Polylines islands{{{3, 2}, {4, 3}, {3, 4}, {2, 3}},
                            {{6, 1}, {8, 1}, {8, 3}, {6, 3}},
                            {{5, 5}, {7, 7}, {5, 9}, {3, 7}}};
    Polylines withIslands = outer;
    withIslands.insert(withIslands.end(), islands.begin(), islands.end());
    for (double angle : {0.0, 90.0, 180.0, 270.0}) {
        const std::string label = "angle " + std::to_string(angle);
        const ScanLines stairLines = parallelFillLines(regionOf(stairs), angle, 1.0);
        EXPECT_GE(stairLines.size(), 3u) << label;
        expectStretchesInside(stairLines, stairs, {}, "stairs " + label);
        const ScanLines islandLines = parallelFillLines(regionOf(withIslands), angle, 1.0);
        EXPECT_GE(islandLines.size(), 10u) << label;
        expectStretchesInside(islandLines, outer, islands, "islands " + label);
    }
    // The line through the diamond's bottom vertex runs on to cross the square island.
    const ScanLines lines = parallelFillLines(regionOf(withIslands), 0.0, 1.0);
    ASSERT_EQ(lines[2].size(), 4u);
    EXPECT_EQ(lines[2][1], glm::dvec2(6, 2));
}

// The sweep finds, line for line, exactly the crossings that asking each line's segment of
// the contour finds, on a glyph with islands at angles that do not line up with its edges.
TEST(ParallelFillLines, SameCrossingsAsEachLineAlone)
{
    const Polylines glyph = loadOutlines("glyph-ampersand.txt");
    ASSERT_FALSE(glyph.empty());
    const polygon region = regionOf(glyph);
    const double step = 0.37;
    for (double angle : {0.0, 17.0, 90.0, 133.0, -60.0}) {
        const ScanLines lines = parallelFillLines(region, angle, step);
        EXPECT_GT(lines.size(), 10u) << angle;
        EXPECT_EQ(lines, eachLineAlone(region, angle, step)) << angle;
        expectStretchesInside(lines, glyph, {}, "glyph " + std::to_string(angle));
        // The contours as a list give the same lines.
        std::vector<polygon> contours;
        for (Polyline piece : glyph) {
            piece.push_back(piece.front());
            contours.emplace_back(piece);
        }
        EXPECT_EQ(parallelFillLines(contours, angle, step), lines) << angle;
    }
}

// A region of thousands of edges, its edges and lines placed side by side in many pieces:
// a wavy ring off the origin, line for line the crossings each line finds alone.
TEST(ParallelFillLines, AWavyRingOfManyEdgesGivesEachLinesOwnCrossings)
{
    std::vector<glm::dvec2> ring;
    const int vertices = 12000;
    for (int i = 0; i <= vertices; ++i) {
        const double a = 2.0 * 3.141592653589793 * double(i % vertices) / double(vertices);
        const double r = 20.0 + 1.5 * std::sin(37.0 * a);
        ring.emplace_back(123.4 + r * std::cos(a), -56.7 + r * std::sin(a));
    }
    const polygon region(ring);
    const double step = 0.13;
    for (double angle : {0.0, 23.0, 101.0}) {
        const ScanLines lines = parallelFillLines(region, angle, step);
        EXPECT_GT(lines.size(), 300u) << angle;
        EXPECT_EQ(lines, eachLineAlone(region, angle, step)) << angle;
    }
}

// With edges: the same lines, each point naming the edge it lies on; the list is replaced.
// A piece that does not come back to its start is closed by an edge named by its last point.
TEST(ParallelFillLinesWithEdges, EachPointNamesItsEdge)
{
    const Polylines glyph = loadOutlines("glyph-eight.txt");
    ASSERT_FALSE(glyph.empty());
    polygon region = regionOf(glyph);
    region.appendPoints({{-50, -50}, {-40, -48}, {-42, -38}, {-52, -40}}, false);
    for (double angle : {0.0, 30.0, 90.0}) {
        ScanLineEdges edges{{1, 2, 3}, {4}};
        const ScanLines lines = parallelFillLinesWithEdges(region, angle, 0.5, edges);
        EXPECT_EQ(lines, parallelFillLines(region, angle, 0.5)) << angle;
        ASSERT_EQ(edges.size(), lines.size()) << angle;
        bool closingEdgeCrossed = false;
        const std::size_t n = region.points.size();
        for (std::size_t k = 0; k < lines.size(); ++k) {
            ASSERT_EQ(edges[k].size(), lines[k].size()) << angle;
            for (std::size_t i = 0; i < lines[k].size(); ++i) {
                const std::size_t e = std::size_t(edges[k][i]);
                ASSERT_LT(e, n) << angle;
                const bool closing = e == n - 1;
                closingEdgeCrossed = closingEdgeCrossed || closing;
                const Polyline edge{region.points[e],
                                    closing ? region.points[n - 4] : region.points[e + 1]};
                EXPECT_NEAR(toolpathtest::distanceToPolylines(lines[k][i], {edge}), 0.0, 1e-9)
                    << angle << " line " << k << " point " << i;
            }
        }
        EXPECT_TRUE(closingEdgeCrossed) << angle;
    }
}

// Lines far from the sweep's start keep their spacing: a running sum of the step in single
// precision has drifted by 5 mm at 0.1 mm and 0.2 mm at 2.4 mm by the time it reaches the
// origin.
TEST(ParallelFillLines, SpacingStaysExactAcrossTheWholeSweep)
{
    for (double step : {0.1, 2.4, 0.37}) {
        SCOPED_TRACE(step);
        const polygon square(
            std::vector<glm::dvec2>{{0, 0}, {40, 0}, {40, 40}, {0, 40}, {0, 0}});
        const ScanLines lines = parallelFillLines(square, 0, step);
        ASSERT_GT(lines.size(), 10u);
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const double y = lines[i].front().y;
            const double k = std::round((y + 5000.0) / step);
            EXPECT_NEAR(y, -5000.0 + k * step, 1e-9) << "line " << i;
            if (i > 0) {
                EXPECT_NEAR(y - lines[i - 1].front().y, step, 1e-9) << "line " << i;
            }
        }
        // The lowest line is the first of the lattice at or above the square's bottom.
        EXPECT_LT(lines.front().front().y, step);
        EXPECT_GE(lines.back().front().y, 40.0 - step - 1e-9);
    }
}

// Steps that would never end the sweep or ask for too much, and regions the lines cannot
// pair up, are refused.
TEST(ParallelFillLines, RefusesUnusableSteps)
{
    const polygon square(std::vector<glm::dvec2>{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}});
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case
    {
        const char *name;
        double angle;
        double step;
    };
    for (const Case &c : std::vector<Case>{{"zero step", 0, 0},
                                           {"negative step", 0, -1},
                                           {"infinite step", 0, inf},
                                           {"step not a number", 0, nan},
                                           {"angle not a number", nan, 1},
                                           {"infinite angle", inf, 1},
                                           {"step below a micron", 0, 1e-4}}) {
        EXPECT_THROW(parallelFillLines(square, c.angle, c.step), ToolpathError) << c.name;
        ScanLineEdges edges;
        EXPECT_THROW(parallelFillLinesWithEdges(square, c.angle, c.step, edges), ToolpathError)
            << c.name;
    }
    // A region reaching past the ends of hundreds of lines, each line finding it on its own.
    const polygon past(std::vector<glm::dvec2>{{0, 0}, {6000, 0}, {6000, 100}, {0, 100}, {0, 0}});
    EXPECT_THROW(parallelFillLines(past, 0, 0.25), ToolpathError);
    // A million lines across one region.
    const polygon wide(std::vector<glm::dvec2>{{0, 0}, {1, 0}, {1, 2000}, {0, 2000}, {0, 0}});
    EXPECT_THROW(parallelFillLines(wide, 0, 1e-3), ToolpathError);
    // A region reaching past the lines' ends leaves crossings without partners.
    const polygon beyond(
        std::vector<glm::dvec2>{{4990, 0}, {5010, 0}, {5010, 10}, {4990, 10}, {4990, 0}});
    EXPECT_THROW(parallelFillLines(beyond, 0, 1), ToolpathError);
    const polygon bad(std::vector<glm::dvec2>{{0, 0}, {nan, 0}, {1, 1}, {0, 0}});
    EXPECT_THROW(parallelFillLines(bad, 0, 1), ToolpathError);
}
