#include "RegionOracle.h"
#include "RingFixtures.h"

#include <toolpath/path/OffsetRingWorkers.h>
#include <toolpath/ToolpathError.h>

#include <geometry/ClipperHelper.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <vector>
#include <utility>
#include <string>
#include <random>
#include <numeric>

namespace {

using namespace toolpath;
using toolpathtest::closedContour;
using toolpathtest::contoursOf;
using toolpathtest::distanceToContours;
using toolpathtest::distanceToPolylines;
using toolpathtest::insideRegion;
using toolpathtest::loadOutlines;
using toolpathtest::ringSettings;
using toolpathtest::squareRing;

// Offsets run at precision 4: positions land within about 1e-4 of the exact offset.
constexpr double kTolerance = 2e-3;

double signedArea(const Polyline &p)
{
    double sum = 0.0;
    for (std::size_t i = 0; i < p.size(); ++i) {
        const glm::dvec2 &a = p[i];
        const glm::dvec2 &b = p[(i + 1) % p.size()];
        sum += a.x * b.y - b.x * a.y;
    }
    return sum / 2.0;
}

// The glyph's contours, the outer boundary (largest area) first.
Polylines outerFirst(Polylines contours)
{
    std::sort(contours.begin(), contours.end(), [](const Polyline &a, const Polyline &b) {
        return std::fabs(signedArea(a)) > std::fabs(signedArea(b));
    });
    return contours;
}

// Every point inside the region shrunk by inset (outside it for a negative inset), to the
// tolerance.
void expectInAllowedRegion(const std::vector<polygon> &rings, const Polylines &region, double inset)
{
    for (const polygon &ring : rings)
        for (const glm::dvec2 &p : ring.points) {
            ASSERT_EQ(insideRegion(p, region), inset > 0) << p.x << "," << p.y;
            ASSERT_GE(distanceToContours(p, region), std::fabs(inset) - kTolerance)
                << p.x << "," << p.y;
        }
}

TEST(CollectOffsetRings, SquareRingsAtEachOffsetOrientedByTheDirectionRule)
{
    struct Case
    {
        bool keepDirection;
        double first;
        double spacing;
        bool counterClockwise; // the builder's rings run counter-clockwise
    };
    const Case cases[] = {
        {true, -1.0, -1.0, true}, {false, -1.0, -1.0, false}, {false, 0.5, 1.0, true},
        {true, 0.5, 1.0, false},  {true, 0.0, -1.0, false}, // a zero first offset counts as outward
    };
    const Polylines square{squareRing(0, 0, 10)};
    for (const Case &c : cases) {
        RingOffsetSettings settings = ringSettings(3, c.first, c.spacing, c.keepDirection);
        Polylines auxiliary;
        std::vector<polygon> rings;
        collectOffsetRings({closedContour(square[0])}, settings, auxiliary, rings);
        ASSERT_EQ(rings.size(), 3u) << c.keepDirection << " " << c.first;
        const double first = c.first == 0.0 ? c.spacing : c.first;
        for (std::size_t k = 0; k < rings.size(); ++k) {
            const polygon &ring = rings[k];
            EXPECT_TRUE(ring.closed);
            EXPECT_EQ(ring.points.front(), ring.points.back());
            EXPECT_EQ(signedArea(ring.points) > 0, c.counterClockwise) << k;
            const double expected = std::fabs(first + double(k) * c.spacing);
            for (const glm::dvec2 &p : ring.points)
                EXPECT_NEAR(distanceToContours(p, square), expected, kTolerance) << k;
        }
        if (c.first < 0)
            expectInAllowedRegion(rings, square, -c.first);
        EXPECT_TRUE(auxiliary.empty());
    }
}

// As many rings as fit in a real outline with holes: every ring keeps the first offset from
// the outline, none is repeated and together they leave no strip wider than the spacing
// uncut.
TEST(CollectOffsetRings, FillsARealOutlineWithoutLostOrRepeatedRings)
{
    for (const char *name : {"glyph-eight.txt", "glyph-ampersand.txt"}) {
        const Polylines glyph = outerFirst(loadOutlines(name));
        RingOffsetSettings settings = ringSettings(100000, -0.25, -0.25, true);
        Polylines auxiliary;
        std::vector<polygon> rings;
        collectOffsetRings(contoursOf(glyph), settings, auxiliary, rings);
        ASSERT_GT(rings.size(), 10u) << name;
        expectInAllowedRegion(rings, glyph, 0.25);

        std::set<std::vector<std::pair<double, double>>> seen;
        Polylines ringLines;
        for (const polygon &ring : rings) {
            EXPECT_TRUE(ring.closed);
            std::vector<std::pair<double, double>> key;
            for (const glm::dvec2 &p : ring.points)
                key.emplace_back(p.x, p.y);
            EXPECT_TRUE(seen.insert(key).second) << name << ": a ring comes twice";
            ringLines.push_back(ring.points);
        }

        // Sample the region on a grid: a point at least the first offset inside lies within a
        // spacing of some ring.
        double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
        for (const Polyline &c : glyph)
            for (const glm::dvec2 &p : c) {
                x0 = std::min(x0, p.x);
                y0 = std::min(y0, p.y);
                x1 = std::max(x1, p.x);
                y1 = std::max(y1, p.y);
            }
        int sampled = 0;
        for (double y = y0; y <= y1; y += 0.29)
            for (double x = x0; x <= x1; x += 0.31) {
                const glm::dvec2 p{x, y};
                if (!insideRegion(p, glyph) || distanceToContours(p, glyph) < 0.25)
                    continue;
                ++sampled;
                ASSERT_LE(distanceToPolylines(p, ringLines), 0.25 + kTolerance)
                    << name << ": uncut at " << x << "," << y;
            }
        EXPECT_GT(sampled, 100) << name;
    }
}

// The first contour is the outer boundary and the rest are islands, whatever their sizes or
// orientation.
TEST(CollectOffsetRings, FirstContourIsTheBoundaryTheRestIslands)
{
    const Polyline outer = squareRing(0, 0, 20);
    const Polyline islandA = squareRing(3, 3, 3);   // counter-clockwise like the boundary
    const Polyline islandB = squareRing(12, 12, 4); // counter-clockwise like the boundary
    RingOffsetSettings settings = ringSettings(2, -1.0, -1.0, false);
    Polylines auxiliary;
    std::vector<polygon> rings;
    collectOffsetRings(contoursOf({outer, islandA, islandB}), settings, auxiliary, rings);
    ASSERT_FALSE(rings.empty());
    expectInAllowedRegion(rings, {outer, islandA, islandB}, 1.0);
    // Rings around both islands: some point lies within the first offset band of each.
    for (const Polyline &island : {islandA, islandB}) {
        double nearest = std::numeric_limits<double>::infinity();
        for (const polygon &ring : rings)
            for (const glm::dvec2 &p : ring.points)
                nearest = std::min(nearest, distanceToContours(p, {island}));
        EXPECT_NEAR(nearest, 1.0, kTolerance);
    }
}

// Two parts side by side, the second with a hole, as a pocket's allowance leaves a region it
// parts: told apart, each with its own hole, and each then ringed on its own within its part.
// The pocket handed both to one ringing, which refused them ("no one outer boundary holding the
// others"), and a board's isolation failed wherever its edge cut across copper. One region, or
// an island outside the boundary, is no set of parts.
TEST(RegionsSideBySide, PartsAreToldApartEachWithItsHoles)
{
    const Polyline left = squareRing(0, 0, 10);
    const Polyline right = squareRing(20, 0, 10);
    Polyline hole = squareRing(24, 4, 2);
    std::reverse(hole.begin(), hole.end());
    const std::vector<std::vector<std::size_t>> parts =
        regionsSideBySide(contoursOf({right, left, hole}));
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[0], (std::vector<std::size_t>{0, 2}));
    EXPECT_EQ(parts[1], (std::vector<std::size_t>{1}));
    const RingOffsetSettings settings = ringSettings(3, -1.0, -1.0, false);
    for (const Polylines &part : {Polylines{right, hole}, Polylines{left}}) {
        Polylines auxiliary;
        std::vector<polygon> rings;
        collectOffsetRings(contoursOf(part), settings, auxiliary, rings);
        EXPECT_GE(rings.size(), 3u);
        expectInAllowedRegion(rings, part, 1.0);
    }
    EXPECT_TRUE(regionsSideBySide(contoursOf({left, squareRing(2, 2, 2)})).empty());
    EXPECT_TRUE(regionsSideBySide(contoursOf({left})).empty());
}

// A board's region set drawn outline by outline, each told as an outer boundary or as a hole
// of the outline drawn before, in an order shuffled from the drawing's.
class RegionBoard
{
public:
    // The outline's place in the drawing.
    std::size_t outer(Polyline ring) { return add(std::move(ring), -1); }
    std::size_t hole(Polyline ring, std::size_t of) { return add(std::move(ring), int(of)); }

    // The contours shuffled, and the regions they make: each outer boundary's place with the
    // places of its holes, by the place of the boundary, all ascending.
    void shuffle(unsigned seed, std::vector<polygon> &contours,
                 std::vector<std::vector<std::size_t>> &regions) const
    {
        std::vector<std::size_t> place(m_rings.size());
        std::iota(place.begin(), place.end(), std::size_t(0));
        std::mt19937 random(seed);
        std::shuffle(place.begin(), place.end(), random);
        std::vector<Polyline> shuffled(m_rings.size());
        for (std::size_t k = 0; k < m_rings.size(); ++k)
            shuffled[place[k]] = m_rings[k];
        contours = contoursOf(shuffled);
        std::vector<std::vector<std::size_t>> byPlace(m_rings.size());
        for (std::size_t k = 0; k < m_rings.size(); ++k) {
            if (m_holeOf[k] < 0)
                byPlace[place[k]].insert(byPlace[place[k]].begin(), place[k]);
            else
                byPlace[place[std::size_t(m_holeOf[k])]].push_back(place[k]);
        }
        regions.clear();
        for (std::vector<std::size_t> &region : byPlace)
            if (!region.empty()) {
                std::sort(region.begin() + 1, region.end());
                regions.push_back(region);
            }
    }

private:
    std::size_t add(Polyline ring, int of)
    {
        m_rings.push_back(std::move(ring));
        m_holeOf.push_back(of);
        return m_rings.size() - 1;
    }

    std::vector<Polyline> m_rings;
    std::vector<int> m_holeOf;
};

Polyline ringFrom(std::initializer_list<glm::dvec2> points)
{
    return Polyline(points);
}

// Pads apart in rows and columns, some with a hole; pads with pads and holes inside their
// holes; pads side by side sharing their edges whose holes touch their pad at their first
// vertex, at the top or the bottom of the pad (and so the next pad's edge), or lie level with
// the next pads too.
std::vector<std::pair<std::string, RegionBoard>> regionBoards()
{
    RegionBoard apart;
    for (int i = 0; i < 40; ++i)
        for (int j = 0; j < 40; ++j) {
            const std::size_t pad = apart.outer(squareRing(3.0 * i, 3.0 * j, 2.0));
            if ((i + 2 * j) % 3 == 0)
                apart.hole(squareRing(3.0 * i + 0.5, 3.0 * j + 0.5, 1.0), pad);
        }
    RegionBoard deep;
    for (int i = 0; i < 16; ++i)
        for (int j = 0; j < 16; ++j) {
            const double x = 10.0 * i, y = 10.0 * j;
            const std::size_t pad = deep.outer(squareRing(x, y, 9.0));
            deep.hole(squareRing(x + 1, y + 1, 7.0), pad);
            const std::size_t island = deep.outer(squareRing(x + 2, y + 2, 5.0));
            deep.hole(squareRing(x + 3, y + 3, 3.0), island);
        }
    RegionBoard touching;
    for (int i = 0; i < 30; ++i)
        for (int j = 0; j < 30; ++j) {
            // Pads four wide sharing their sides with the next in the row and the column.
            const double x = 4.0 * i, y = 4.0 * j;
            const std::size_t pad = touching.outer(squareRing(x, y, 4.0));
            switch ((i + j) % 3) {
            case 0: // First vertex on the pad's top edge.
                touching.hole(
                    ringFrom({{x + 2, y + 4}, {x + 1, y + 3}, {x + 2, y + 2}, {x + 3, y + 3}}),
                    pad);
                break;
            case 1: // First vertex on the pad's bottom edge.
                touching.hole(
                    ringFrom({{x + 2, y}, {x + 3, y + 1}, {x + 2, y + 2}, {x + 1, y + 1}}), pad);
                break;
            default: // Level with the pads on either side, which share its pad's edges.
                touching.hole(squareRing(x + 1, y + 1, 2.0), pad);
                break;
            }
        }
    return {{"pads apart", apart}, {"pads in holes", deep}, {"touching pads", touching}};
}

// A board's thousands of regions are told apart each with its own holes, whatever their order.
TEST(RegionsSideBySide, ABoardsRegionsEachGetTheirHoles)
{
    for (const auto &[name, board] : regionBoards()) {
        SCOPED_TRACE(name);
        for (unsigned seed : {1u, 2u}) {
            std::vector<polygon> contours;
            std::vector<std::vector<std::size_t>> regions;
            board.shuffle(seed, contours, regions);
            ASSERT_GT(regions.size(), 200u);
            EXPECT_EQ(regionsSideBySide(contours), regions);
        }
    }
}

TEST(CollectOffsetRings, OpenContourRingsStayOpen)
{
    const Polyline path{{0, 0}, {10, 0}, {10, 5}};
    RingOffsetSettings settings = ringSettings(2, 1.0, 1.0, false);
    Polylines auxiliary;
    std::vector<polygon> rings;
    collectOffsetRings({polygon(path)}, settings, auxiliary, rings);
    ASSERT_EQ(rings.size(), 2u);
    for (std::size_t k = 0; k < 2; ++k) {
        EXPECT_FALSE(rings[k].closed);
        EXPECT_NE(rings[k].points.front(), rings[k].points.back());
        for (const glm::dvec2 &p : rings[k].points)
            EXPECT_NEAR(distanceToPolylines(p, {path}), 1.0 + 0.5 * double(k), kTolerance);
    }
}

TEST(CollectOffsetRings, KeepsTheBuildersRemainderAndAppendsIt)
{
    RingOffsetSettings settings = ringSettings(3, -1.0, -1.0, false);
    settings.secondRadius = 0.1;
    Polylines auxiliary{{{100, 100}}};
    std::vector<polygon> rings;
    collectOffsetRings({closedContour(squareRing(0, 0, 10))}, settings, auxiliary, rings);
    ASSERT_GT(auxiliary.size(), 1u);
    EXPECT_EQ(auxiliary.front(), (Polyline{{100, 100}}));

    settings.secondRadius = 0.0;
    Polylines none;
    collectOffsetRings({closedContour(squareRing(0, 0, 10))}, settings, none, rings);
    EXPECT_TRUE(none.empty());
}

TEST(OffsetRingWorkers, RefuseDistancesThatAreNotNumbers)
{
    const double nan = std::nan("");
    const double inf = std::numeric_limits<double>::infinity();
    const std::vector<polygon> square{closedContour(squareRing(0, 0, 10))};
    for (int which = 0; which < 3; ++which) {
        RingOffsetSettings settings;
        settings.ringCount = 3;
        settings.firstOffset = which == 0 ? nan : -1.0;
        settings.ringSpacing = which == 1 ? inf : -1.0;
        settings.secondRadius = which == 2 ? nan : 0.0;
        Polylines auxiliary;
        std::vector<polygon> rings;
        EXPECT_THROW(collectOffsetRings(square, settings, auxiliary, rings), ToolpathError);
        Utility::ClipperHelper builder;
        EXPECT_THROW(edgeFlagRings(builder, square, settings, 4, nullptr, rings), ToolpathError);
        EXPECT_TRUE(rings.empty());
    }
    std::vector<cavc::Path3d> loops;
    cavc::Path3d boundary;
    for (const glm::dvec2 &p : squareRing(0, 0, 10))
        boundary.addVertex(p.x, p.y, 0.0);
    EXPECT_THROW(islandOffsetRings(boundary, 3, nan, -1.0, loops), ToolpathError);
    EXPECT_THROW(islandOffsetRings(boundary, 3, -1.0, -inf, loops), ToolpathError);
}

TEST(EdgeFlagRings, OnlyClosedContoursTakePartAndTheFirstIsTheBoundary)
{
    const polygon open(Polyline{{50, 50}, {60, 50}});
    const Polyline square = squareRing(0, 0, 10);
    RingOffsetSettings settings = ringSettings(2, -1.0, -1.0, true);
    Utility::ClipperHelper builder;
    std::vector<polygon> out;
    edgeFlagRings(builder, {open, closedContour(square)}, settings, 4, nullptr, out);
    ASSERT_EQ(out.size(), 1u); // one chain: the rings at 1 and 2, one after the other
    expectInAllowedRegion(out, {square}, 1.0);
    std::set<double> levels;
    for (const glm::dvec2 &p : out[0].points)
        levels.insert(std::round(distanceToContours(p, {square}) * 1000.0) / 1000.0);
    EXPECT_EQ(levels, (std::set<double>{1.0, 2.0}));

    std::vector<polygon> innermost(2);
    std::vector<polygon> none;
    edgeFlagRings(builder, {open, open}, settings, 4, &innermost, none);
    EXPECT_TRUE(none.empty());
    EXPECT_TRUE(innermost.empty());
}

TEST(EdgeFlagRings, OneOpenContourIsRingedAsAnOpenPath)
{
    const Polyline path{{0, 0}, {10, 0}};
    RingOffsetSettings settings = ringSettings(1, 2.0, 1.0, false);
    settings.secondRadius = 99.0; // not used for open paths
    Utility::ClipperHelper builder;
    std::vector<polygon> out;
    edgeFlagRings(builder, {polygon(path)}, settings, 4, nullptr, out);
    ASSERT_EQ(out.size(), 1u);
    for (const glm::dvec2 &p : out[0].points)
        EXPECT_NEAR(distanceToPolylines(p, {path}), 2.0, kTolerance);
    EXPECT_TRUE(builder.polylines().empty());
}

TEST(EdgeFlagRings, RealOutlineRingsStayInsideAndInnermostIsTheLastChain)
{
    const Polylines glyph = outerFirst(loadOutlines("glyph-ampersand.txt"));
    RingOffsetSettings settings = ringSettings(1000, -0.3, -0.3, false);
    Utility::ClipperHelper builder;
    std::vector<polygon> out;
    std::vector<polygon> innermost;
    edgeFlagRings(builder, contoursOf(glyph), settings, 0, &innermost, out);
    ASSERT_GT(out.size(), 1u);
    expectInAllowedRegion(out, glyph, 0.3);
    ASSERT_FALSE(innermost.empty());
    for (const polygon &ring : innermost) {
        EXPECT_GE(ring.points.size(), 4u);
        EXPECT_EQ(ring.points.front(), ring.points.back());
        // The last chain's rings run through the last contour handed out.
        for (const glm::dvec2 &p : ring.points)
            EXPECT_NE(std::find(out.back().points.begin(), out.back().points.end(), p),
                      out.back().points.end());
    }
}

cavc::Path3d pathOf(const Polyline &points, bool clockwise)
{
    cavc::Path3d path;
    path.closed = true;
    for (const glm::dvec2 &p : points)
        path.addVertex(p.x, p.y, 0.0);
    if (clockwise)
        path.reverse();
    return path;
}

TEST(IslandOffsetRings, StopsAtTheFirstIterationWithoutLoops)
{
    for (bool clockwise : {true, false}) {
        std::vector<cavc::Path3d> loops;
        islandOffsetRings(pathOf(squareRing(0, 0, 10), clockwise), 5, -2.0, -2.0, loops);
        ASSERT_EQ(loops.size(), 2u) << clockwise; // sides 6 and 2; the third offset vanishes
        EXPECT_NEAR(loops[0].signedArea(), 36.0, 1e-9);
        EXPECT_NEAR(loops[1].signedArea(), 4.0, 1e-9);
    }
    std::vector<cavc::Path3d> none;
    islandOffsetRings(pathOf(squareRing(0, 0, 10), true), 0, -2.0, -2.0, none);
    islandOffsetRings(pathOf({{0, 0}, {1, 0}}, true), 5, -0.1, -0.1, none);
    EXPECT_TRUE(none.empty());
}

TEST(IslandOffsetRings, RealOutlineLoopsKeepTheirDistanceAndSplit)
{
    const Polylines glyph = outerFirst(loadOutlines("glyph-eight.txt"));
    const Polylines boundary{glyph[0]};
    std::vector<cavc::Path3d> loops;
    islandOffsetRings(pathOf(glyph[0], true), 200, -0.4, -0.3, loops);
    ASSERT_GT(loops.size(), 5u);
    std::size_t clockwiseLoops = 0;
    for (const cavc::Path3d &loop : loops) {
        clockwiseLoops += loop.signedArea() < 0;
        for (const auto &v : loop.vertices) {
            ASSERT_TRUE(insideRegion(v.pos(), boundary));
            ASSERT_GE(distanceToContours(v.pos(), boundary), 0.3 - 1e-6);
        }
    }
    EXPECT_EQ(clockwiseLoops, 0u); // a lone boundary never leaves islands
    // The waist of the eight splits the offsets into two loops for some iteration: more loops
    // than a single chain of shrinking rings would have at 0.3 + 0.4 k.
    double inradius = 0.0;
    for (const cavc::Path3d &loop : loops)
        for (const auto &v : loop.vertices)
            inradius = std::max(inradius, distanceToContours(v.pos(), boundary));
    EXPECT_GT(double(loops.size()), (inradius - 0.3) / 0.4 + 1.5);
}

} // namespace
