/*
 * Tests orderSegments, which turns scan lines into rapid and cut moves, and pointAtParameter,
 * which interpolates between two neighbouring toolpath points. Small tables use coordinates that
 * encode line and point index, so a whole path can be compared as a short string. A real glyph
 * outline cut into scan lines then gives a larger raster, whose moves are checked for order,
 * direction, lying inside the outline and covering each segment once.
 */
#include "RegionOracle.h"

#include <toolpath/path/internal/RasterBlocks.h>
#include <toolpath/ToolpathError.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <stdexcept>

namespace {

using namespace toolpath;
using toolpathtest::insideRegion;
using toolpathtest::loadOutlines;

ToolpathPoint at(double x, double y, std::int32_t kind, std::uint64_t carried = 0)
{
    ToolpathPoint p;
    p.x = x;
    p.y = y;
    p.z = 3.0;
    p.kind = kind;
    p.aux = carried;
    // The flag, the value and z are non-zero so that a test can tell a field that was copied from
    // one that was reset.
    p.auxFlag = 5;
    p.auxValue = 6;
    return p;
}

// Line k's point j sits at (j, k), so the output names its source.
Polylines numberedLines(const std::vector<int> &pointCounts)
{
    Polylines lines;
    for (std::size_t k = 0; k < pointCounts.size(); ++k) {
        // A count of 0 still adds an empty line, so the lines after it keep their numbers.
        lines.emplace_back();
        for (int j = 0; j < pointCounts[k]; ++j)
            lines.back().emplace_back(double(j), double(k));
    }
    return lines;
}

std::string describe(const std::vector<ToolpathPoint> &points)
{
    // "r1.0" is a rapid to line 1's point 0.
    std::string out;
    for (const ToolpathPoint &p : points) {
        // Any kind other than a rapid prints as 'f'. The casts to int lose nothing because
        // numberedLines uses whole coordinates.
        out += p.kind == kTravelMoveKind ? 'r' : 'f';
        out += std::to_string(int(p.y)) + "." + std::to_string(int(p.x)) + " ";
    }
    return out;
}

TEST(OrderSegments, OneWayAndZigZagTable)
{
    struct Case
    {
        std::int32_t mode;
        std::vector<int> counts;
        const char *expected;
    };
    // The zig-zag direction follows the line index with empty lines counted: for counts 0, 2, 0, 2
    // the filled lines are 1 and 3, so both run backwards. Modes that are neither one-way nor
    // zig-zag give no points.
    const Case cases[] = {
        {kZigZagRaster, {2, 2, 2}, "r0.0 f0.1 r1.1 f1.0 r2.0 f2.1 "},
        {kZigZagRaster, {2, 4}, "r0.0 f0.1 r1.3 f1.2 r1.1 f1.0 "},
        {kOneWayRaster, {2, 4}, "r0.0 f0.1 r1.0 f1.1 r1.2 f1.3 "},
        // An odd last point is a rapid alone, at the end or (backwards) at the start.
        {kOneWayRaster, {3}, "r0.0 f0.1 r0.2 "},
        {kZigZagRaster, {2, 3}, "r0.0 f0.1 r1.2 f1.1 r1.0 "},
        {kZigZagRaster, {0, 2, 0, 2}, "r1.1 f1.0 r3.1 f3.0 "},
        {2, {2, 2}, ""},
        {-1, {2}, ""},
    };
    for (const Case &c : cases) {
        const std::vector<ToolpathPoint> out = orderSegments(c.mode, numberedLines(c.counts), -1.5);
        EXPECT_EQ(describe(out), c.expected) << c.mode;
        for (const ToolpathPoint &p : out) {
            // The height argument sets z on every point, and the carried fields stay zero.
            EXPECT_EQ(p.z, -1.5);
            EXPECT_EQ(p.aux, 0u);
            EXPECT_EQ(p.auxFlag, 0);
            EXPECT_EQ(p.auxValue, 0);
        }
    }
    // A height that is not a number is refused even when there are no lines to order.
    EXPECT_THROW(orderSegments(kOneWayRaster, {}, std::nan("")), ToolpathError);
}

// Horizontal scan lines through a glyph with holes, cut at every crossing with its outline.
Polylines scanLines(const Polylines &contours, double step)
{
    double lo = 1e9, hi = -1e9;
    for (const Polyline &c : contours)
        for (const glm::dvec2 &p : c) {
            lo = std::min(lo, p.y);
            hi = std::max(hi, p.y);
        }
    Polylines lines;
    // Starting half a step above the lowest point keeps the first line off the bottom edge of the
    // outline.
    for (double y = lo + step / 2; y < hi; y += step) {
        std::vector<double> xs;
        for (const Polyline &c : contours)
            for (std::size_t i = 0; i < c.size(); ++i) {
                const glm::dvec2 &a = c[i];
                const glm::dvec2 &b = c[(i + 1) % c.size()];
                // A vertex lying on the scan line counts as below it, so a contour passing through
                // it there is cut once, not twice, and each closed contour gives an even number of
                // crossings. A horizontal edge never passes this test, which also keeps the
                // division from being by zero.
                if ((a.y <= y) != (b.y <= y))
                    xs.push_back(a.x + (y - a.y) / (b.y - a.y) * (b.x - a.x));
            }
        // Crossings of all contours are mixed here. Once sorted, points 0 and 1, 2 and 3 and so on
        // bound the stretches inside the even-odd region.
        std::sort(xs.begin(), xs.end());
        Polyline line;
        for (double x : xs)
            line.emplace_back(x, y);
        lines.push_back(std::move(line));
    }
    return lines;
}

TEST(OrderSegments, CutsEveryScanSegmentOnceInsideARealOutline)
{
    const Polylines glyph = loadOutlines("glyph-eight.txt");
    ASSERT_EQ(glyph.size(), 3u);
    const Polylines lines = scanLines(glyph, 0.37);
    std::size_t segments = 0;
    for (const Polyline &l : lines) {
        ASSERT_EQ(l.size() % 2, 0u);
        segments += l.size() / 2;
    }
    // This keeps the loops below from passing on a raster with hardly anything in it.
    ASSERT_GT(segments, 60u);

    for (std::int32_t mode : {kOneWayRaster, kZigZagRaster}) {
        const std::vector<ToolpathPoint> out = orderSegments(mode, lines, -2.0);
        ASSERT_EQ(out.size(), 2 * segments);
        // The lower x is the same whichever way a segment is cut, so one key serves both modes.
        std::map<std::pair<double, double>, int> cutsPerLineStart; // (y, lower x) -> count
        double previousY = -1e9;
        int lineIndex = -1;
        for (std::size_t k = 0; k < out.size(); k += 2) {
            const ToolpathPoint &enter = out[k];
            const ToolpathPoint &leave = out[k + 1];
            ASSERT_EQ(enter.kind, kTravelMoveKind);
            ASSERT_EQ(leave.kind, kCutMoveKind);
            ASSERT_EQ(enter.y, leave.y);
            if (enter.y != previousY) {
                ASSERT_GT(enter.y, previousY); // lines stay in order
                previousY = enter.y;
                // Only lines that produced moves are counted, so this equals the raster's own line
                // index as long as no scan line is empty.
                ++lineIndex;
            }
            // One-way cuts left to right; zig-zag turns back on every second line.
            const bool backwards = mode == kZigZagRaster && lineIndex % 2 == 1;
            EXPECT_EQ(leave.x < enter.x, backwards) << "line " << lineIndex;
            // The midpoint tells a segment from the gap between two segments: a cut across a hole
            // would have its middle outside the region.
            const glm::dvec2 mid{(enter.x + leave.x) / 2, enter.y};
            EXPECT_TRUE(insideRegion(mid, glyph)) << mid.x << "," << mid.y;
            ++cutsPerLineStart[{enter.y, std::min(enter.x, leave.x)}];
        }
        // As many keys as segments, each with a count of one, means that no segment is left out or
        // cut twice.
        EXPECT_EQ(cutsPerLineStart.size(), segments);
        for (const auto &entry : cutsPerLineStart)
            EXPECT_EQ(entry.second, 1);
    }
}

TEST(PointAtParameter, InterpolatesPositionAndCarriedValueKeepsTheNextKind)
{
    const std::vector<ToolpathPoint> points{at(0, 0, kTravelMoveKind, 0),
                                            at(4, 8, kCutMoveKind, 40)};
    // A quarter of the way from (0, 0) to (4, 8) is (1, 2), and a quarter of the way from 0 to 40
    // is 10.
    const ToolpathPoint q = pointAtParameter(points, 0, 0.25, -0.5);
    EXPECT_DOUBLE_EQ(q.x, 1.0);
    EXPECT_DOUBLE_EQ(q.y, 2.0);
    EXPECT_EQ(q.z, -0.5);
    EXPECT_EQ(q.aux, 10u);
    // An interpolated point takes the kind of the later end, while flag and value go back to 0
    // although both ends hold 5 and 6.
    EXPECT_EQ(q.kind, kCutMoveKind);
    EXPECT_EQ(q.auxFlag, 0);
    EXPECT_EQ(q.auxValue, 0);

    struct Case
    {
        double t;
        double x;
        std::int32_t kind;
    };
    // The ends are copies: kind and trailing fields of that end, only z replaced.
    for (const Case &c : {Case{0.0, 0.0, kTravelMoveKind}, Case{-3.0, 0.0, kTravelMoveKind},
                          Case{1.0, 4.0, kCutMoveKind}, Case{7.0, 4.0, kCutMoveKind}}) {
        const ToolpathPoint e = pointAtParameter(points, 0, c.t, 9.0);
        EXPECT_EQ(e.x, c.x) << c.t;
        EXPECT_EQ(e.kind, c.kind) << c.t;
        EXPECT_EQ(e.z, 9.0);
        EXPECT_EQ(e.auxFlag, 5);
    }
}

TEST(PointAtParameter, RefusesMissingPointsAndNaN)
{
    const std::vector<ToolpathPoint> points{at(0, 0, kCutMoveKind), at(1, 0, kCutMoveKind)};
    // The index names the first point of a pair, so index 1 of two points has no partner.
    EXPECT_THROW(pointAtParameter(points, 1, 0.5, 0.0), ToolpathError);
    EXPECT_THROW(pointAtParameter({}, 0, 0.5, 0.0), ToolpathError);
    // For the largest index, index + 1 wraps to 0, so a bounds check on that sum alone would let
    // it through.
    EXPECT_THROW(pointAtParameter(points, std::size_t(-1), 0.5, 0.0), ToolpathError);
    EXPECT_THROW(pointAtParameter(points, 0, std::nan(""), 0.0), ToolpathError);
    EXPECT_THROW(pointAtParameter(points, 0, 0.5, INFINITY), ToolpathError);
}

} // namespace
