#include "ScanLineFixtures.h"

#include <toolpath/ToolpathError.h>
#include <toolpath/path/FilledRegions.h>
#include <toolpath/path/ScanLineLinking.h>

#include <geometry/ClipperHelper.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <stdexcept>
#include <tuple>

namespace {

using namespace toolpath;
using linkfixture::rasterize;
using linkfixture::Ring;
using linkfixture::square;

constexpr double kPassZ = -1.5;

struct Expected
{
    double x;
    double y;
    std::int32_t kind;
};

void expectPoints(const std::vector<ToolpathPoint> &out, const std::vector<Expected> &expected)
{
    ASSERT_EQ(out.size(), expected.size());
    for (std::size_t i = 0; i < out.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_DOUBLE_EQ(out[i].x, expected[i].x);
        EXPECT_DOUBLE_EQ(out[i].y, expected[i].y);
        EXPECT_EQ(out[i].z, kPassZ);
        EXPECT_EQ(out[i].kind, expected[i].kind);
        EXPECT_EQ(out[i].aux, 0u);
        EXPECT_EQ(out[i].auxFlag, 0u);
        EXPECT_EQ(out[i].auxValue, 0);
    }
}

constexpr std::int32_t R = kTravelMoveKind;
constexpr std::int32_t F = kCutMoveKind;

using StretchKey = std::tuple<double, double, double, double>;

StretchKey stretchKey(glm::dvec2 a, glm::dvec2 b)
{
    if (std::tie(b.x, b.y) < std::tie(a.x, a.y))
        std::swap(a, b);
    return {a.x, a.y, b.x, b.y};
}

glm::dvec2 xy(const ToolpathPoint &p)
{
    return {p.x, p.y};
}

// How each move of the output relates to the clipped stretches of the lines: every stretch
// must be cut exactly once, as a feed between its two ends; the other moves are joins.
struct MoveSplit
{
    std::map<StretchKey, int> stretchCuts;
    std::vector<std::size_t> joins; // index i: the move from out[i - 1] to out[i]
};

MoveSplit splitMoves(const ScanLines &lines, const std::vector<ToolpathPoint> &out)
{
    MoveSplit split;
    for (const ScanLine &line : lines)
        for (std::size_t i = 0; i + 1 < line.size(); i += 2)
            split.stretchCuts[stretchKey(line[i], line[i + 1])] = 0;
    for (std::size_t i = 1; i < out.size(); ++i) {
        auto it = split.stretchCuts.find(stretchKey(xy(out[i - 1]), xy(out[i])));
        if (it != split.stretchCuts.end() && out[i].kind == F)
            ++it->second;
        else
            split.joins.push_back(i);
    }
    return split;
}

void expectEveryStretchOnce(const MoveSplit &split)
{
    for (const auto &[key, cuts] : split.stretchCuts)
        EXPECT_EQ(cuts, 1) << std::get<0>(key) << "," << std::get<1>(key) << " - "
                           << std::get<2>(key) << "," << std::get<3>(key);
}

double distanceToEdge(const glm::dvec2 &p, const glm::dvec2 &a, const glm::dvec2 &b)
{
    const glm::dvec2 ab = b - a;
    const double t = std::clamp(
        ((p.x - a.x) * ab.x + (p.y - a.y) * ab.y) / (ab.x * ab.x + ab.y * ab.y), 0.0, 1.0);
    return std::hypot(p.x - (a.x + t * ab.x), p.y - (a.y + t * ab.y));
}

// Both ends of the move lie on one edge of the ring, so the move runs along the boundary.
bool runsAlongRing(const Ring &ring, const glm::dvec2 &a, const glm::dvec2 &b)
{
    for (std::size_t j = 0; j < ring.size(); ++j) {
        const glm::dvec2 &p = ring[j];
        const glm::dvec2 &q = ring[(j + 1) % ring.size()];
        if (distanceToEdge(a, p, q) < 1e-9 && distanceToEdge(b, p, q) < 1e-9)
            return true;
    }
    return false;
}

std::size_t countKind(const std::vector<ToolpathPoint> &out, std::int32_t kind)
{
    return std::size_t(std::count_if(out.begin(), out.end(),
                                     [kind](const ToolpathPoint &p) { return p.kind == kind; }));
}

// A U: the scan lines above y = 10 are cut in two by the notch.
const Ring kUShape{{0, 0}, {30, 0}, {30, 20}, {20, 20}, {20, 10}, {10, 10}, {10, 20}, {0, 20}};

TEST(ScanLineLinking, NoLinesGiveNoPoints)
{
    EXPECT_TRUE(
        linkScanLinesAlongBoundary({}, {}, polygon(square(0, 0, 1, 1)), 1.0, kPassZ).empty());
    EXPECT_TRUE(linkScanLinesByCrossings({}, {}, kPassZ).empty());
}

TEST(ScanLineLinking, OneStretchIsARapidThenAFeed)
{
    const ScanLines lines{{{1, 2}, {7, 2}}};
    const std::vector<Expected> expected{{1, 2, R}, {7, 2, F}};
    expectPoints(
        linkScanLinesAlongBoundary(lines, {{3, 1}}, polygon(square(0, 0, 10, 10)), 1.0, kPassZ),
        expected);
    expectPoints(linkScanLinesByCrossings(lines, {polygon(square(0, 0, 10, 10))}, kPassZ),
                 expected);
}

// Boundary: edge 1 runs up the right side to (10, 5), edge 2 on from there, edge 4 is the left.
const Ring kNotchedSide{{0, 0}, {10, 0}, {10, 5}, {10, 20}, {0, 20}};

TEST(BoundaryLinking, WalksTheBoundaryBetweenNeighbouringLines)
{
    const ScanLines lines{{{0, 4}, {10, 4}}, {{0, 6}, {10, 6}}, {{0, 8}, {10, 8}}};
    const ScanLineEdges edges{{4, 1}, {4, 2}, {4, 2}};
    expectPoints(linkScanLinesAlongBoundary(lines, edges, polygon(kNotchedSide), 2.0, kPassZ),
                 {{0, 4, R},
                  {10, 4, F},
                  {10, 5, F}, // up from edge 1 to edge 2 past vertex 2
                  {10, 6, F},
                  {0, 6, F},
                  {0, 8, F}, // same edge: straight on
                  {10, 8, F}});
}

TEST(BoundaryLinking, StartsANewPassAtALineThatIsNotANeighbour)
{
    // 2.05 from the second line: more than 0.01 off the spacing.
    const ScanLines lines{
        {{0, 4}, {10, 4}}, {{0, 6}, {10, 6}}, {{0, 8.05}, {10, 8.05}}, {{0, 10.05}, {10, 10.05}}};
    const ScanLineEdges edges{{4, 2}, {4, 2}, {4, 2}, {4, 2}};
    expectPoints(linkScanLinesAlongBoundary(lines, edges, polygon(kNotchedSide), 2.0, kPassZ),
                 {{0, 4, R},
                  {10, 4, F},
                  {10, 6, F},
                  {0, 6, F},
                  {0, 8.05, R},
                  {10, 8.05, F},
                  {10, 10.05, F},
                  {0, 10.05, F}});
}

TEST(BoundaryLinking, WalksWrapPastTheLastVertexInBothDirections)
{
    // Into an odd line from edge 2 to edge 1: up through vertices 3, 4, 0 and on to 1.
    const ScanLines up{{{0, 6}, {10, 6}}, {{0, 4}, {10, 4}}};
    expectPoints(
        linkScanLinesAlongBoundary(up, {{4, 2}, {4, 1}}, polygon(kNotchedSide), 2.0, kPassZ),
        {{0, 6, R},
         {10, 6, F},
         {10, 20, F},
         {0, 20, F},
         {0, 0, F},
         {10, 0, F},
         {10, 4, F},
         {0, 4, F}});
    // Into the odd line from edge 1 to edge 4 (up through 2, 3, 4), then into the even line
    // from edge 1 to edge 4: down through vertices 1 and 0.
    const ScanLines down{{{0, 0.5}, {10, 0.5}}, {{10, 2.5}, {0, 2.5}}, {{0, 4.5}, {10, 4.5}}};
    expectPoints(linkScanLinesAlongBoundary(down, {{4, 1}, {1, 4}, {4, 1}}, polygon(kNotchedSide),
                                            2.0, kPassZ),
                 {{0, 0.5, R},
                  {10, 0.5, F},
                  {10, 5, F},
                  {10, 20, F},
                  {0, 20, F},
                  {0, 2.5, F},
                  {10, 2.5, F},
                  {10, 0, F},
                  {0, 0, F},
                  {0, 4.5, F},
                  {10, 4.5, F}});
}

TEST(BoundaryLinking, LinksAlongTheBoundaryAndCutsEveryStretchOnce)
{
    const auto raster = rasterize({kUShape}, 0.5, 1.0, 20);
    ASSERT_EQ(raster.lines.size(), 20u);
    const auto out =
        linkScanLinesAlongBoundary(raster.lines, raster.edges, polygon(kUShape), 1.0, kPassZ);
    const MoveSplit split = splitMoves(raster.lines, out);
    expectEveryStretchOnce(split);
    // The base and one arm in the first pass, the other arm in a second one.
    EXPECT_EQ(countKind(out, R), 2u);
    EXPECT_EQ(out.front().kind, R);
    for (std::size_t i : split.joins) {
        if (out[i].kind == R)
            continue;
        EXPECT_TRUE(runsAlongRing(kUShape, xy(out[i - 1]), xy(out[i])))
            << "join " << i << " leaves the boundary: " << out[i - 1].x << "," << out[i - 1].y
            << " -> " << out[i].x << "," << out[i].y;
    }
}

TEST(BoundaryLinking, TakesTheLaterEndOnEqualDistances)
{
    // From (2, 0) the odd ends (1, 1) and (3, 1) lie equally far.
    const ScanLines lines{{{0, 0}, {2, 0}}, {{0, 1}, {1, 1}, {2.5, 1}, {3, 1}}};
    const std::vector<Expected> expected{{0, 0, R},   {2, 0, F}, {3, 1, F},
                                         {2.5, 1, F}, {0, 1, R}, {1, 1, F}};
    expectPoints(linkScanLinesAlongBoundary(lines, {{0, 0}, {0, 0, 0, 0}},
                                            polygon(square(-5, -5, 5, 5)), 1.0, kPassZ),
                 expected);
    // The crossing-tested linking joins the leftover without a new rapid.
    auto crossing = expected;
    crossing[4].kind = F;
    expectPoints(linkScanLinesByCrossings(lines, {}, kPassZ), crossing);
}

TEST(BoundaryLinking, ShortLineInsideAPassIsAnOutOfRangeError)
{
    // The second pass starts on the first line's other stretch and then meets the point the
    // odd line left unpaired.
    const ScanLines lines{
        {{0, 0}, {2, 0}, {8, 0}, {10, 0}}, {{0, 1}, {4, 1}, {6, 1}}, {{0, 2}, {10, 2}}};
    const auto ring = polygon(square(-1, -1, 11, 11));
    EXPECT_THROW(
        linkScanLinesAlongBoundary(lines, {{0, 0, 0, 0}, {0, 0, 0}, {0, 0}}, ring, 1.0, kPassZ),
        ToolpathError);
}

TEST(BoundaryLinking, RefusesInputItCannotLink)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const auto ring = polygon(square(0, 0, 10, 10));
    const ScanLines good{{{0, 5}, {10, 5}}};
    const ScanLineEdges goodEdges{{3, 1}};
    struct Case
    {
        const char *name;
        ScanLines lines;
        ScanLineEdges edges;
        double spacing;
        double z;
    };
    const Case cases[] = {
        {"nan point", {{{0, nan}, {10, 5}}}, goodEdges, 1.0, kPassZ},
        {"infinite point", {{{0, 5}, {HUGE_VAL, 5}}}, goodEdges, 1.0, kPassZ},
        {"edge id past the boundary", good, {{3, 4}}, 1.0, kPassZ},
        {"negative edge id", good, {{-1, 1}}, 1.0, kPassZ},
        {"edge ids short", good, {{3}}, 1.0, kPassZ},
        {"edge lists short", good, {}, 1.0, kPassZ},
        {"empty line", {{}}, {{}}, 1.0, kPassZ},
        {"zero spacing", good, goodEdges, 0.0, kPassZ},
        {"nan spacing", good, goodEdges, nan, kPassZ},
        {"nan depth", good, goodEdges, 1.0, nan},
    };
    for (const Case &c : cases)
        EXPECT_THROW(linkScanLinesAlongBoundary(c.lines, c.edges, ring, c.spacing, c.z),
                     ToolpathError)
            << c.name;
    // The boundary's vertices become points of the walks.
    EXPECT_THROW(linkScanLinesAlongBoundary(good, goodEdges,
                                            polygon(Ring{{0, 0}, {10, 0}, {10, nan}, {0, 10}}), 1.0,
                                            kPassZ),
                 ToolpathError);
    EXPECT_THROW(linkScanLinesByCrossings({{{0, nan}, {1, 1}}}, {}, kPassZ), ToolpathError);
    EXPECT_THROW(linkScanLinesByCrossings(good, {}, nan), ToolpathError);
    EXPECT_THROW(linkScanLinesByCrossings(good, {polygon(Ring{{0, 0}, {nan, 1}, {1, 1}})}, kPassZ),
                 ToolpathError);
}

TEST(CrossingLinking, JoinTouchingAContourVertexIsARapid)
{
    // The join (2, 2) -> (10, 6) touches the island's corner (6, 4) and nothing else of it.
    const ScanLines lines{{{0, 2}, {2, 2}}, {{8, 6}, {10, 6}}};
    expectPoints(linkScanLinesByCrossings(lines, {polygon(square(6, 3, 7, 4))}, kPassZ),
                 {{0, 2, R}, {2, 2, F}, {10, 6, R}, {8, 6, F}});
    expectPoints(linkScanLinesByCrossings(lines, {polygon(square(6, 3, 7, 3.999))}, kPassZ),
                 {{0, 2, R}, {2, 2, F}, {10, 6, F}, {8, 6, F}});
}

TEST(CrossingLinking, SkipsShortLinesAndCountsThemInTheZigZag)
{
    // The one-point line takes the even turn, so the next line runs backwards; with nothing
    // emitted yet it starts with a rapid at its nearer odd end.
    const ScanLines lines{{{5, 5}}, {{0, 1}, {10, 1}}, {{0, 2}, {10, 2}}};
    expectPoints(linkScanLinesByCrossings(lines, {}, kPassZ),
                 {{10, 1, R}, {0, 1, F}, {0, 2, F}, {10, 2, F}});
    // An empty line after the first stretch is a subscript error.
    EXPECT_THROW(linkScanLinesByCrossings({{{0, 1}, {10, 1}}, {}}, {}, kPassZ), ToolpathError);
}

TEST(CrossingLinking, OddLineEmitsItsUnpairedPointAlone)
{
    // From (8, 6) the unpaired (9, 7) is the nearest even end of the third line: it is emitted
    // alone and the tool stays where it was for the next pass.
    const ScanLines lines{{{0, 5}, {10, 5}}, {{8, 6}, {10, 6}}, {{0, 7}, {1, 7}, {9, 7}}};
    const std::vector<Expected> expected{{0, 5, R}, {10, 5, F}, {10, 6, F}, {8, 6, F},
                                         {9, 7, F}, {0, 7, F},  {1, 7, F}};
    expectPoints(linkScanLinesByCrossings(lines, {}, kPassZ), expected);
    // An island between (8, 6) and (0, 7) turns the last join into a rapid; one between
    // (9, 7) and (0, 7) would not.
    auto blocked = expected;
    blocked[5].kind = R;
    expectPoints(linkScanLinesByCrossings(lines, {polygon(square(4, 6.2, 5, 6.4))}, kPassZ),
                 blocked);
}

// A plate with a grid of square holes; the contours handed to the linking lie 0.02 outside
// the plate and 0.02 inside each hole, as the line fill hands its limiting set.
struct HoleGrid
{
    std::vector<Ring> region;
    std::vector<polygon> limits;
};

HoleGrid holeGrid(int columns, int rows)
{
    HoleGrid grid;
    const double width = 4.0 * columns + 2.0;
    const double height = 4.0 * rows + 2.0;
    grid.region.push_back(square(0, 0, width, height));
    grid.limits.emplace_back(square(-0.02, -0.02, width + 0.02, height + 0.02));
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            const double x = 2.0 + 4.0 * c;
            const double y = 2.0 + 4.0 * r;
            grid.region.push_back(square(x, y, x + 2.0, y + 2.0));
            grid.limits.emplace_back(square(x + 0.02, y + 0.02, x + 1.98, y + 1.98));
        }
    return grid;
}

bool insideLimits(const HoleGrid &grid, const glm::dvec2 &p)
{
    if (!pointInPolygon(p, grid.limits[0].points))
        return false;
    // Holes are axis-aligned squares on a 4 mm grid: test the one p could be in.
    const int c = int(std::floor((p.x - 2.0) / 4.0));
    const int r = int(std::floor((p.y - 2.0) / 4.0));
    const int columns = int(std::lround((grid.limits[0].points[1].x - 2.0 + 0.02) / 4.0));
    const std::size_t hole = 1 + std::size_t(r) * std::size_t(columns) + std::size_t(c);
    if (c < 0 || r < 0 || hole >= grid.limits.size())
        return true;
    return !pointInPolygon(p, grid.limits[hole].points);
}

// The grid's fill of lines half a millimetre apart, linked by link(lines, limits), every
// stretch of it cut once.
struct LinkedGrid
{
    HoleGrid grid;
    std::vector<ToolpathPoint> out;
    MoveSplit split;
};

template <typename Link> LinkedGrid linkedGrid(int columns, int rows, Link link)
{
    LinkedGrid linked;
    linked.grid = holeGrid(columns, rows);
    const auto raster = rasterize(linked.grid.region, 0.25, 0.5, 8 * rows + 4);
    linked.out = link(raster.lines, linked.grid.limits);
    linked.split = splitMoves(raster.lines, linked.out);
    expectEveryStretchOnce(linked.split);
    return linked;
}

std::vector<ToolpathPoint> byCrossings(const ScanLines &lines, const std::vector<polygon> &limits)
{
    return linkScanLinesByCrossings(lines, limits, kPassZ);
}

std::vector<ToolpathPoint> byInside(const ScanLines &lines, const std::vector<polygon> &limits)
{
    return linkScanLinesInside(lines, limits, kPassZ);
}

TEST(CrossingLinking, JoinsStayInsideTheRegionAndCrossingJoinsAreRapids)
{
    const auto [grid, out, split] = linkedGrid(6, 4, byCrossings);
    const Utility::ClipperHelper oracle;
    std::size_t rapids = 0;
    for (std::size_t i : split.joins) {
        const glm::dvec2 a = xy(out[i - 1]);
        const glm::dvec2 b = xy(out[i]);
        const bool crosses = oracle.segmentCrossesContours(grid.limits, a.x, a.y, b.x, b.y);
        EXPECT_EQ(out[i].kind == R, crosses) << "join " << i;
        if (out[i].kind == R) {
            ++rapids;
            continue;
        }
        for (double t : {0.0, 0.25, 0.5, 0.75, 1.0})
            EXPECT_TRUE(insideLimits(grid, a + t * (b - a))) << "join " << i << " at " << t;
    }
    // Later passes join on without a rapid of their own: only the very first point is one.
    EXPECT_EQ(countKind(out, R), rapids + 1);
    EXPECT_GT(rapids, 0u);
    EXPECT_LT(rapids, split.joins.size()) << "some joins must stay feeds";
}

TEST(CrossingLinking, LinksAGridOfFiveThousandHoles)
{
    const LinkedGrid linked = linkedGrid(100, 50, byCrossings);
    EXPECT_EQ(linked.out.front().kind, R);
}

// A fill of thousands of joins, tested side by side: each join is a rapid exactly when it leaves
// the region, as the engine's crossing test and a point test of its middle tell.
TEST(InsideLinking, EveryJoinOfAGridOfHolesIsTestedOnItsOwnEnds)
{
    const auto [grid, out, split] = linkedGrid(30, 20, byInside);
    ASSERT_GT(split.joins.size(), 2000u);
    const Utility::ClipperHelper oracle;
    std::size_t checked = 0, rapids = 0;
    for (std::size_t i : split.joins) {
        const glm::dvec2 a = xy(out[i - 1]);
        const glm::dvec2 b = xy(out[i]);
        const glm::dvec2 m = (a + b) * 0.5;
        // A middle on an edge goes either way: left out.
        const double h = 1e-4;
        const bool inside = insideLimits(grid, m);
        if (inside != insideLimits(grid, m + glm::dvec2(h, 0)) ||
            inside != insideLimits(grid, m - glm::dvec2(h, 0)) ||
            inside != insideLimits(grid, m + glm::dvec2(0, h)) ||
            inside != insideLimits(grid, m - glm::dvec2(0, h)))
            continue;
        const glm::dvec2 trim = (b - a) * (1e-6 / glm::distance(a, b));
        const glm::dvec2 p = a + trim, q = b - trim;
        const bool leaves =
            oracle.segmentCrossesContours(grid.limits, p.x, p.y, q.x, q.y) || !inside;
        EXPECT_EQ(out[i].kind == R, leaves) << "join " << i;
        ++checked;
        rapids += out[i].kind == R ? 1 : 0;
    }
    EXPECT_GT(checked, split.joins.size() / 2);
    EXPECT_GT(rapids, 0u);
    EXPECT_LT(rapids, checked);
}

TEST(PointLineDistance, RoundsBothPartsToFloatBeforeDividing)
{
    EXPECT_FLOAT_EQ(pointLineDistance({0, 2}, {0, 0}, {10, 0}), 2.0f);
    EXPECT_FLOAT_EQ(pointLineDistance({3, -4}, {-5, 0}, {5, 0}), 4.0f);
    // A cross product that float cannot hold exactly: the quotient is the float division.
    const glm::dvec2 p{0.1, 1.0 / 3.0};
    const glm::dvec2 a{0, 0};
    const glm::dvec2 b{3, 0.7};
    const double cross = std::abs((p.y - a.y) * (b.x - a.x) - (p.x - a.x) * (b.y - a.y));
    const float expected = float(cross) / float(std::hypot(3.0, 0.7));
    EXPECT_EQ(pointLineDistance(p, a, b), expected);
}

} // namespace

namespace {

using namespace toolpath;

TEST(ScanLineLinkingScale, ManyPassesRunAsALoop)
{
    // 200000 lines 3 apart with a spacing of 1: every line is a pass of its own. Nested
    // passes would run out of stack, and copying the lines left per pass would be quadratic.
    constexpr int count = 200000;
    ScanLines lines;
    ScanLineEdges edges;
    for (int i = 0; i < count; ++i) {
        lines.push_back({{0.0, 3.0 * i}, {10.0, 3.0 * i}});
        edges.push_back({3, 1});
    }
    const auto ring = polygon(linkfixture::square(0, -1, 10, 3.0 * count));
    const auto out = linkScanLinesAlongBoundary(lines, edges, ring, 1.0, -1.0);
    ASSERT_EQ(out.size(), 2u * count);
    for (int i = 0; i < count; ++i) {
        ASSERT_EQ(out[2 * std::size_t(i)].kind, kTravelMoveKind);
        ASSERT_EQ(out[2 * std::size_t(i)].y, 3.0 * i);
    }
}

TEST(ScanLineLinkingScale, LongLinesCostNoScanPerStretch)
{
    // Two lines of 60000 stretches each: one stretch of each per pass, 60000 passes, each
    // finding the stretch nearest the tool among those left.
    constexpr int count = 60000;
    ScanLines lines(2);
    for (int i = 0; i < count; ++i)
        for (int l = 0; l < 2; ++l) {
            lines[std::size_t(l)].emplace_back(2.0 * i, double(l));
            lines[std::size_t(l)].emplace_back(2.0 * i + 1.0, double(l));
        }
    const auto out = linkScanLinesByCrossings(lines, {}, -1.0);
    ASSERT_EQ(out.size(), 4u * count);
    // Each pass walks on to the next stretch pair along the lines.
    for (int i = 0; i < count; ++i) {
        ASSERT_EQ(out[4 * std::size_t(i)].x, 2.0 * i) << i;
        ASSERT_EQ(out[4 * std::size_t(i) + 2].x, 2.0 * i + 1.0) << i;
    }
}

} // namespace

namespace {

// Joins between fill line ends on the boundary of a 20 x 20 square with a round island of
// radius 6 in its middle (a 720-gon, as fine as a boundary offset gives it).
TEST(InsideLinking, FeedsOnlyAlongJoinsThatStayInTheRegion)
{
    Ring island;
    for (int i = 0; i < 720; ++i) {
        const double a = 2.0 * M_PI * i / 720;
        island.push_back({10 + 6 * std::cos(a), 10 + 6 * std::sin(a)});
    }
    const std::vector<polygon> region{polygon(square(0, 0, 20, 20)), polygon(island)};
    auto onIsland = [](double degrees) {
        const double a = degrees * M_PI / 180.0;
        return glm::dvec2(10 + 6 * std::cos(a), 10 + 6 * std::sin(a));
    };
    const glm::dvec2 a = onIsland(80), b = onIsland(100);
    struct Case
    {
        const char *name;
        ScanLines lines;
        std::int32_t join;
    };
    const Case cases[] = {
        // Along the outer wall: on the boundary all the way.
        {"along a wall", {{{5, 0}, {0, 0}}, {{0, 4}, {5, 4}}}, F},
        // Inside from end to end.
        {"through the region", {{{5, 1}, {0, 1}}, {{0, 4}, {5, 4}}}, F},
        // A chord over the island's top: both ends on it, all between inside the island.
        // Rings a hair outside the boundary miss it, since the boundary's own arc steps put
        // the ends beyond them.
        {"over the island", {{{a.x, 19}, a}, {{b.x, 19}, b}}, R},
        // Into the island and out again.
        {"across the island", {{{0, 10}, {3, 10}}, {{17, 12}, {20, 12}}}, R},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<ToolpathPoint> out = linkScanLinesInside(c.lines, region, kPassZ);
        ASSERT_EQ(out.size(), 4u);
        EXPECT_EQ(out[0].kind, R);
        EXPECT_EQ(out[2].kind, c.join);
    }
}

} // namespace
