#include "PocketChecks.h"
#include "RegionOracle.h"
#include "RingFixtures.h"
#include "SupportFixtures.h"

#include <toolpath/ToolpathError.h>
#include <toolpath/fitting/PathGenParams.h>
#include <toolpath/path/FillLines.h>
#include <toolpath/path/FilledRegions.h>
#include <toolpath/path/internal/PassRamps.h>
#include <toolpath/path/OffsetRingWorkers.h>
#include <toolpath/path/PassRequest.h>
#include <toolpath/path/PathHelper.h>
#include <toolpath/path/PointClosures.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

// Named, so that its helpers hide those of the tests built in the same unit.
namespace passprocessing {

using namespace toolpath;
using toolpathtest::circleRing;
using toolpathtest::distanceToContours;
using toolpathtest::insideRegion;
using toolpathtest::loadOutlines;
using toolpathtest::squareRing;

// Offsets run at precision 4: positions land within about 1e-4 of the exact offset.
constexpr double kTolerance = 2e-3;
constexpr double kPassZ = -2.5;

// The contours as closed contours, the outer boundary (largest area) first.
std::vector<polygon> contoursOf(Polylines outlines)
{
    std::sort(outlines.begin(), outlines.end(), [](const Polyline &a, const Polyline &b) {
        return std::fabs(polygonArea(a)) > std::fabs(polygonArea(b));
    });
    std::vector<polygon> out;
    for (Polyline p : outlines) {
        p.push_back(p.front());
        out.push_back(polygon(p));
    }
    return out;
}

PassRequest contourRequest(double offset, bool ramping)
{
    PassRequest r;
    r.mode = kContourPass;
    r.contourOffset = offset;
    r.passZ = kPassZ;
    r.useRamping = ramping;
    r.rampAngle = 0.2f;
    r.rampEntryAngle = 0.1f;
    r.rampDistance = 3.0f;
    r.rampZ = 2.0f;
    r.layerStep = 1.0f;
    return r;
}

// Every point of the pass lies in the region the tool centre may reach (inside the outline,
// at least the offset from its edges), at the pass depth unless it belongs to a ramp.
void expectInsideAllowedRegion(const std::vector<ToolpathPoint> &pass, const Polylines &outline,
                               double offset)
{
    for (const ToolpathPoint &p : pass) {
        const glm::dvec2 xy(p.x, p.y);
        EXPECT_TRUE(insideRegion(xy, outline)) << p.x << "," << p.y;
        EXPECT_GE(distanceToContours(xy, outline), offset - kTolerance) << p.x << "," << p.y;
        EXPECT_GE(p.z, kPassZ);
    }
}

// The descent between consecutive moves never exceeds the slope of the angle.
void expectNoSteeperThan(const std::vector<ToolpathPoint> &pass, double angle)
{
    for (std::size_t i = 1; i < pass.size(); ++i) {
        if (pass[i].kind != kCutMoveKind)
            continue;
        const double run = std::hypot(pass[i].x - pass[i - 1].x, pass[i].y - pass[i - 1].y);
        const double drop = pass[i - 1].z - pass[i].z;
        EXPECT_LE(drop, run * std::tan(angle) + 1e-9) << i;
    }
}

struct OutlineCase
{
    const char *name;
    bool ramping;
    bool firstPass;
};

// A readable case name: the glyph, the mode, ramped or plain, first pass or later.
std::string caseName(const std::string &file, const char *mode, bool ramping, bool firstPass)
{
    std::string glyph = file.substr(6, file.size() - 10); // "glyph-" ... ".txt"
    return glyph + mode + (ramping ? "Ramped" : "Plain") + (firstPass ? "First" : "Later");
}

class ContourPassOutline : public testing::TestWithParam<OutlineCase>
{
};

// Inside cuts of real glyph outlines with holes, with and without ramps: nothing leaves the
// shrunk region, every cut runs at the pass depth, ramps descend no steeper than the angle
// of the pass and end on the ring where its cut begins.
TEST_P(ContourPassOutline, StaysInsideTheRegionAndRampsKeepTheirAngle)
{
    const OutlineCase &c = GetParam();
    const Polylines outline = loadOutlines(c.name);
    PathHelper helper;
    PathGenParams params;
    PassRequest request = contourRequest(-0.8, c.ramping);
    request.firstPass = c.firstPass;
    const std::vector<ToolpathPoint> pass =
        helper.processPass(params, contoursOf(outline), request);
    ASSERT_FALSE(pass.empty());
    expectInsideAllowedRegion(pass, outline, 0.8);
    expectNoSteeperThan(pass, c.firstPass ? request.rampEntryAngle : request.rampAngle);

    // Entries: runs of rapids (a ramp's start may be reached over the retract plane).
    std::size_t rapids = 0;
    for (std::size_t i = 0; i < pass.size(); ++i) {
        if (pass[i].kind == kTravelMoveKind) {
            rapids += i == 0 || pass[i - 1].kind != kTravelMoveKind;
            continue;
        }
        // A feed at the pass depth, or descending inside a ramp.
        if (pass[i].z != kPassZ) {
            ASSERT_TRUE(c.ramping) << i;
            EXPECT_LT(pass[i].z, pass[i - 1].z + 1e-12) << i;
        }
    }
    // One entry per ring: the outline and each of its holes.
    EXPECT_EQ(rapids, outline.size());
    if (c.ramping) {
        // A first pass starts its ramp the ramp height above the top of its layer.
        const double height =
            c.firstPass ? double(request.rampZ) + request.layerStep : request.layerStep;
        EXPECT_EQ(pass.front().kind, kTravelMoveKind);
        EXPECT_NEAR(pass.front().z, kPassZ + height, 1e-12);
    }
    EXPECT_EQ(helper.moves.size(), pass.size());
    EXPECT_FALSE(helper.gcodeLines.empty());
}

INSTANTIATE_TEST_SUITE_P(Glyphs, ContourPassOutline,
                         testing::Values(OutlineCase{"glyph-eight.txt", false, false},
                                         OutlineCase{"glyph-eight.txt", true, false},
                                         OutlineCase{"glyph-ampersand.txt", true, true},
                                         OutlineCase{"glyph-ampersand.txt", false, false}),
                         [](const testing::TestParamInfo<OutlineCase> &param) {
                             const OutlineCase &c = param.param;
                             return caseName(c.name, "Contour", c.ramping, c.firstPass);
                         });

// A ring whose ramp has nothing to descend is still entered with a rapid to its first point,
// never by a feed from wherever the tool was onto its second point.
TEST(ContourPass, RingWithoutRampMovesStartsWithARapid)
{
    PathHelper helper;
    PassRequest request = contourRequest(-1, true);
    request.layerStep = 0.0f;
    const std::vector<ToolpathPoint> pass =
        helper.processPass(PathGenParams{}, contoursOf({squareRing(0, 0, 10)}), request);
    ASSERT_GE(pass.size(), 5u);
    EXPECT_EQ(pass.front().kind, kTravelMoveKind);
    EXPECT_NEAR(pass.front().x, pass.back().x, 1e-9);
    EXPECT_NEAR(pass.front().y, pass.back().y, 1e-9);
    EXPECT_EQ(pass.front().z, kPassZ);
}

struct ModeCase
{
    const char *name;
    std::int32_t mode;
    bool ramping;
    bool firstPass;
};

class PassModeOutline : public testing::TestWithParam<ModeCase>
{
};

// Offset clearing and zig-zag line fill of real outlines, offset in by 0.8: every move stays
// in the shrunk region and ramps keep their angle. The fill is held to 0.02 less; its joins
// are checked closely by the round-island fixture below.
TEST_P(PassModeOutline, StaysInsideTheRegionAndRampsKeepTheirAngle)
{
    const ModeCase &c = GetParam();
    const Polylines outline = loadOutlines(c.name);
    PathHelper helper;
    PassRequest request = contourRequest(-0.8, c.ramping);
    request.mode = c.mode;
    request.firstPass = c.firstPass;
    request.orderCode = 0;
    request.fillStep = 0.6;
    request.fillAngle = 30.0;
    const std::vector<ToolpathPoint> pass =
        helper.processPass(PathGenParams{}, contoursOf(outline), request);
    ASSERT_FALSE(pass.empty());
    expectInsideAllowedRegion(pass, outline, c.mode == kOffsetClearingPass ? 0.8 : 0.78);
    expectNoSteeperThan(pass, c.firstPass ? request.rampEntryAngle : request.rampAngle);
    EXPECT_EQ(helper.moves.size(), pass.size());
    EXPECT_TRUE(helper.gcodeLines.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Glyphs, PassModeOutline,
    testing::Values(ModeCase{"glyph-eight.txt", kOffsetClearingPass, false, false},
                    ModeCase{"glyph-ampersand.txt", kOffsetClearingPass, true, true},
                    ModeCase{"glyph-eight.txt", kZigZagFillPass, false, false},
                    ModeCase{"glyph-ampersand.txt", kZigZagFillPass, true, false}),
    [](const testing::TestParamInfo<ModeCase> &param) {
        const ModeCase &c = param.param;
        return caseName(c.name, c.mode == kOffsetClearingPass ? "Clearing" : "Fill", c.ramping,
                        c.firstPass);
    });

// A boundary with a grid of islands: with nearest-entry ordering each ring after the first
// starts nearest the end of the ring before among the rings still left; order code 2 keeps
// the offset generator's order. Both cut the same rings.
TEST(ClearingPass, NearestEntryOrderOnlyWhenAsked)
{
    Polylines region{squareRing(0, 0, 100)};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            region.push_back(squareRing(10 + 22.0 * ((i * 3 + j) % 4), 10 + 22.0 * j, 6));
    auto ringStarts = [&](std::int32_t orderCode) {
        PathHelper helper;
        PassRequest request = contourRequest(-1, false);
        request.mode = kOffsetClearingPass;
        request.orderCode = orderCode;
        std::vector<glm::dvec2> starts;
        for (const ToolpathPoint &p :
             helper.processPass(PathGenParams{}, contoursOf(region), request)) {
            if (p.kind == kTravelMoveKind)
                starts.emplace_back(p.x, p.y);
        }
        return starts;
    };
    const std::vector<glm::dvec2> kept = ringStarts(2);
    const std::vector<glm::dvec2> chained = ringStarts(0);
    ASSERT_EQ(kept.size(), region.size());
    ASSERT_EQ(chained.size(), region.size());
    // Closed rings end where they start.
    for (std::size_t j = 0; j + 2 < chained.size(); ++j) {
        const double next = glm::distance(chained[j], chained[j + 1]);
        for (std::size_t k = j + 2; k < chained.size(); ++k)
            EXPECT_LE(next, glm::distance(chained[j], chained[k]) + 1e-9) << j << " " << k;
    }
    auto sorted = [](std::vector<glm::dvec2> v) {
        std::sort(v.begin(), v.end(), [](const glm::dvec2 &a, const glm::dvec2 &b) {
            return a.x != b.x ? a.x < b.x : a.y < b.y;
        });
        return v;
    };
    EXPECT_EQ(sorted(chained), sorted(kept));
    EXPECT_NE(chained, kept);
}

// Fill lines over a square with a hole: a line every step, crossing the boundary and the
// hole, at any angle the pairs of crossings lie inside the region.
// Many scattered islands: each ring is followed by the nearest remaining entry, as a scan of
// every remaining ring would choose, and no ring is lost or repeated.
TEST(ClearingPass, NearestEntryChainOverManyScatteredIslands)
{
    Polylines region{squareRing(0, 0, 260)};
    std::uint32_t seed = 12345u;
    auto jitter = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return double(seed >> 8) / double(1u << 24) * 4.0 - 2.0;
    };
    for (int i = 0; i < 20; ++i)
        for (int j = 0; j < 20; ++j)
            region.push_back(squareRing(10 + 12.0 * i + jitter(), 10 + 12.0 * j + jitter(), 4));
    PathHelper helper;
    PassRequest request = contourRequest(-0.5, false);
    request.mode = kOffsetClearingPass;
    request.orderCode = 0;
    std::vector<glm::dvec2> starts;
    for (const ToolpathPoint &p : helper.processPass(PathGenParams{}, contoursOf(region), request))
        if (p.kind == kTravelMoveKind)
            starts.emplace_back(p.x, p.y);
    ASSERT_EQ(starts.size(), region.size());
    for (std::size_t j = 0; j + 2 < starts.size(); ++j) {
        const double next = glm::distance(starts[j], starts[j + 1]);
        for (std::size_t k = j + 2; k < starts.size(); ++k)
            ASSERT_LE(next, glm::distance(starts[j], starts[k]) + 1e-9) << j << " " << k;
    }
}

TEST(ParallelFillLines, PairsOfCrossingsLieInsideTheRegion)
{
    // The lines lie at whole y; the outer edges stay off them so that only the hole's edges
    // lie on lines.
    const Polylines region{Polyline{{0, 0.5}, {10, 0.5}, {10, 9.5}, {0, 9.5}},
                           squareRing(3, 3, 4)};
    const ScanLines level = parallelFillLines(contoursOf(region), 0.0, 1.0);
    ASSERT_EQ(level.size(), 9u);
    for (const ScanLine &line : level) {
        // A line along the hole's lower edge crosses its sides; one along the upper edge not.
        const bool throughHole = line[0].y >= 3 && line[0].y < 7;
        ASSERT_EQ(line.size(), throughHole ? 4u : 2u) << line[0].y;
        EXPECT_NEAR(line.front().x, 0, 1e-9);
        EXPECT_NEAR(line.back().x, 10, 1e-9);
    }
    for (double angle : {0.0, 30.0, 45.0, 90.0, 137.0, -60.0}) {
        const ScanLines lines = parallelFillLines(contoursOf(region), angle, 0.7);
        EXPECT_GT(lines.size(), 10u) << angle;
        for (const ScanLine &line : lines) {
            ASSERT_EQ(line.size() % 2, 0u) << angle;
            for (std::size_t i = 0; i + 1 < line.size(); i += 2) {
                EXPECT_NEAR(distanceToContours(line[i], region), 0, 1e-9);
                EXPECT_TRUE(insideRegion((line[i] + line[i + 1]) / 2.0, region)) << angle;
            }
        }
    }
    EXPECT_THROW(parallelFillLines(contoursOf(region), 0.0, 0.0), ToolpathError);
    EXPECT_THROW(parallelFillLines(contoursOf(region), std::nan(""), 1.0), ToolpathError);
    EXPECT_THROW(parallelFillLines(contoursOf({squareRing(0, 0, 1e6)}), 0.0, 1e-3), ToolpathError);
}

// Fill of a square on its contour: fill lines one-way, then the contour; its direction
// follows the request; order code 2 reverses the lines; no step, no lines.
TEST(FillPass, LinesThenContourInTheOrderAsked)
{
    // Fill lines lie at whole y; the square's edges stay off them.
    const Polylines square{squareRing(0, 0.5, 9)};
    auto run = [&](bool keepDirection, std::int32_t orderCode, double step) {
        PathHelper helper;
        PassRequest request = contourRequest(0, false);
        request.mode = kOneWayFillPass;
        request.fillStep = step;
        request.keepDirection = keepDirection;
        request.orderCode = orderCode;
        return helper.processPass(PathGenParams{}, contoursOf(square), request);
    };
    const std::vector<ToolpathPoint> plain = run(true, 3, 1.0);
    // Nine lines of a rapid and a feed, then the closed contour of five points.
    ASSERT_EQ(plain.size(), 9u * 2 + 5);
    EXPECT_EQ(plain[0].y, 1.0);
    EXPECT_EQ(plain[16].y, 9.0);
    const std::vector<ToolpathPoint> reversedLines = run(true, 2, 1.0);
    ASSERT_EQ(reversedLines.size(), plain.size());
    EXPECT_EQ(reversedLines[0].y, 9.0);
    const std::vector<ToolpathPoint> reversedContour = run(false, 3, 1.0);
    ASSERT_EQ(reversedContour.size(), plain.size());
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(reversedContour[18 + i].x, plain[22 - i].x) << i;
        EXPECT_EQ(reversedContour[18 + i].y, plain[22 - i].y) << i;
    }
    const std::vector<ToolpathPoint> contourOnly = run(true, 3, 0.0);
    ASSERT_EQ(contourOnly.size(), 5u);
    EXPECT_EQ(contourOnly[0].kind, kTravelMoveKind);
}

// With ramps every fill run descends onto its first point and then cuts it; a run whose ramp
// has nothing to descend is entered by a rapid, never by a feed from the previous run.
TEST(FillPass, EveryRunIsEnteredByARampOrARapid)
{
    // Fill lines lie at even y; the square's edges stay off them.
    const Polylines square{squareRing(0, 0.5, 9)};
    for (float layerStep : {1.0f, 0.0f}) {
        PathHelper helper;
        PassRequest request = contourRequest(0, true);
        request.mode = kOneWayFillPass;
        request.fillStep = 2.0;
        request.layerStep = layerStep;
        const std::vector<ToolpathPoint> pass =
            helper.processPass(PathGenParams{}, contoursOf(square), request);
        std::size_t entries = 0;
        for (std::size_t i = 0; i < pass.size(); ++i) {
            if (pass[i].kind != kTravelMoveKind)
                continue;
            ++entries;
            EXPECT_EQ(pass[i].z, kPassZ + layerStep) << i;
        }
        // Four lines and the contour.
        EXPECT_EQ(entries, 5u) << layerStep;
        expectNoSteeperThan(pass, request.rampAngle);
    }
}

// Zig-zag fill of the region shrunk by the radius, at the angle, with its contour pass.
std::vector<ToolpathPoint> zigZagFill(const Polylines &region, double radius, double angle)
{
    PathHelper helper;
    PassRequest request = contourRequest(-radius, false);
    request.mode = kZigZagFillPass;
    request.orderCode = 0;
    request.fillStep = 0.8;
    request.fillAngle = angle;
    return helper.processPass(PathGenParams{}, contoursOf(region), request);
}

// Joins between fill lines that end on a round island's shrunk ring cut across the ring's
// arc. Tested against anything but that ring itself, a shallow cut passes as a feed and takes
// the tool a few thousandths into the island's clearance; it must be a rapid.
TEST(FillPass, ZigZagJoinsKeepTheToolOffRoundIslands)
{
    constexpr double radius = 1.5;
    const Polylines region{Polyline{{0, 0}, {60, 0}, {60, 40}, {0, 40}}, circleRing(15, 20, 5, 72),
                           circleRing(35, 12, 3, 72), circleRing(45, 28, 6, 72)};
    for (double angle : {0.0, 17.0, 30.0, 45.0, 90.0, 123.0}) {
        const std::vector<ToolpathPoint> pass = zigZagFill(region, radius, angle);
        ASSERT_FALSE(pass.empty()) << angle;
        const toolpathtest::FeedContainment in =
            toolpathtest::checkFeedsInside(pass, region, radius, 1e-3);
        EXPECT_GT(in.samples, 0u) << angle;
        EXPECT_EQ(in.outside, 0u) << angle << ": " << in.firstFault;
        EXPECT_EQ(in.tooClose, 0u) << angle << ": " << in.firstFault;
    }
}

// Without islands every join stays inside the shrunk rectangle, its ends on the ring's edges
// included: the fill is one run entered by one rapid, and the contour pass by another.
TEST(FillPass, ZigZagOverARegionWithoutIslandsIsOneRun)
{
    const Polylines region{Polyline{{0, 0}, {60, 0}, {60, 40}, {0, 40}}};
    for (double angle : {0.0, 30.0, 90.0, 123.0}) {
        const std::vector<ToolpathPoint> pass = zigZagFill(region, 1.5, angle);
        ASSERT_GT(pass.size(), 40u) << angle;
        const auto rapids = std::count_if(pass.begin(), pass.end(), [](const ToolpathPoint &p) {
            return p.kind == kTravelMoveKind;
        });
        EXPECT_EQ(rapids, 2) << angle;
    }
}

// A line fill or contour pass that is to leave a rest for the next tool ends on (or is) the
// same rings the builder gives when asked to keep that rest: the pass never reads the rest,
// but its rings must not change with it. On a turned, off-centre plate with a notch and
// islands, with the rest grown out (the offset beyond four radii) or kept as it is.
TEST(FillPass, BoundaryRingsAreTheRingsOfTheNextToolsRest)
{
    const std::vector<polygon> contours =
        contoursOf(toolpathtest::turnedNotchedPlate(-37.0, {-212.5, 96.75}));
    constexpr double offset = -2.0;
    for (const std::int32_t mode : {kZigZagFillPass, kContourPass})
        for (const float radius : {0.25f, 0.75f})
            for (const bool keepDirection : {true, false}) {
                SCOPED_TRACE(testing::Message() << mode << " " << radius << " " << keepDirection);
                PassRequest request = contourRequest(offset, false);
                request.mode = mode;
                request.fillStep = 0.9;
                request.fillAngle = 12.0;
                request.orderCode = 0;
                request.keepDirection = keepDirection;
                request.secondRadius = radius;
                Polylines rest;
                std::vector<polygon> rings;
                collectOffsetRings(contours, singleRingSettings(request, offset), rest, rings);
                ASSERT_FALSE(rest.empty());
                ASSERT_GE(rings.size(), 3u);
                std::vector<glm::dvec2> want;
                for (polygon &ring : rings) {
                    // A line fill follows its lines with the rings turned as its direction asks.
                    if (mode == kZigZagFillPass && !keepDirection)
                        std::reverse(ring.points.begin(), ring.points.end());
                    want.insert(want.end(), ring.points.begin(), ring.points.end());
                }
                PathHelper helper;
                const std::vector<ToolpathPoint> pass =
                    helper.processPass(PathGenParams{}, contours, request);
                ASSERT_GE(pass.size(), want.size());
                const std::size_t from = pass.size() - want.size();
                std::size_t differing = 0;
                for (std::size_t i = 0; i < want.size(); ++i)
                    if (glm::dvec2(pass[from + i].x, pass[from + i].y) != want[i] &&
                        differing++ == 0)
                        ADD_FAILURE() << "first ring point off at " << i << " of " << want.size();
                EXPECT_EQ(differing, 0u);
            }
}

class TabOnContourPass : public testing::TestWithParam<bool>
{
};

// A box tab on the bottom edge of the ring: the tool rises over it by the tab's height, the
// pass keeps the ring's length in the plane and closes where it began; both processors lift
// it alike.
TEST_P(TabOnContourPass, LiftsThePassByItsHeight)
{
    const bool withSupports = GetParam();
    PathHelper helper;
    helper.supports.push_back(test::makeTabSupport(false, {20, 1, kPassZ - 0.001}, {6, 2, 2.001}, {1, 0, 0},
                                     float(kPassZ), float(kPassZ + 2)));
    const Polylines square{squareRing(0, 0, 40)};
    const std::vector<polygon> contours = contoursOf(square);
    const PassRequest request = contourRequest(-1, false);
    const std::vector<ToolpathPoint> pass =
        withSupports ? helper.processPassWithSupports(PathGenParams{}, contours, request)
                     : helper.processPass(PathGenParams{}, contours, request);
    ASSERT_FALSE(pass.empty());
    double length = 0.0;
    double highest = -1e9;
    for (std::size_t i = 1; i < pass.size(); ++i)
        length += std::hypot(pass[i].x - pass[i - 1].x, pass[i].y - pass[i - 1].y);
    for (const ToolpathPoint &p : pass) {
        highest = std::max(highest, p.z);
        if (std::abs(p.y - 1) < kTolerance && p.x > 17 + kTolerance && p.x < 23 - kTolerance) {
            EXPECT_NEAR(p.z, kPassZ + 2, 1e-6) << p.x;
        } else if (std::abs(p.x - 20) > 3 + kTolerance) {
            EXPECT_EQ(p.z, kPassZ) << p.x << "," << p.y;
        }
    }
    EXPECT_NEAR(highest, kPassZ + 2, 1e-6);
    EXPECT_NEAR(length, 4 * 38, 10 * kTolerance);
    EXPECT_NEAR(pass.front().x, pass.back().x, kTolerance);
    EXPECT_NEAR(pass.front().y, pass.back().y, kTolerance);
}

INSTANTIATE_TEST_SUITE_P(Processors, TabOnContourPass, testing::Bool(),
                         [](const testing::TestParamInfo<bool> &param) {
                             return std::string(param.param ? "WithSupports" : "Plain");
                         });

// A contour pass on the contour itself follows the outline; both processors give it alike
// when the helper holds no object supports.
TEST(ContourPass, OnTheContourFollowsTheOutline)
{
    const Polylines square{squareRing(0, 0, 10)};
    PathHelper plain;
    PathHelper withSupports;
    const std::vector<ToolpathPoint> a =
        plain.processPass(PathGenParams{}, contoursOf(square), contourRequest(0, false));
    const std::vector<ToolpathPoint> b = withSupports.processPassWithSupports(
        PathGenParams{}, contoursOf(square), contourRequest(0, false));
    ASSERT_GE(a.size(), 5u);
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        EXPECT_NEAR(distanceToContours({a[i].x, a[i].y}, square), 0, kTolerance) << i;
        EXPECT_EQ(a[i].x, b[i].x);
        EXPECT_EQ(a[i].y, b[i].y);
        EXPECT_EQ(a[i].kind, b[i].kind);
    }
    EXPECT_EQ(plain.gcodeLines, withSupports.gcodeLines);
}

// A helical contour layer of one closed ring: the lap goes straight to the helper's moves,
// descending steadily from one layer above down to the pass depth along the ring, and makes
// no G-code text; the helical retract climbs back to the retract plane lap by lap.
TEST(ContourPass, HelicalLayerDescendsToThePassDepthAndTheRetractClimbsBack)
{
    const Polylines square{squareRing(0, 0, 10)};
    PathGenParams params;
    params.useHelix = true;
    params.useHelixRetract = true;
    params.endDepth = 10.0f;
    PathHelper helper;
    PassRequest request = contourRequest(-1, false);
    request.retractPlaneZ = 2.0;
    helper.processPass(params, contoursOf(square), request);
    ASSERT_GE(helper.moves.size(), 4u);
    EXPECT_TRUE(helper.gcodeLines.empty());
    // One lap of the ring: from a layer above down towards the pass depth, where the next
    // layer's lap carries on.
    EXPECT_NEAR(helper.moves.front().z, kPassZ + request.layerStep, 1e-9);
    EXPECT_GE(helper.moves.back().z, kPassZ);
    EXPECT_LT(helper.moves.back().z, kPassZ + 0.5 * request.layerStep);
    for (std::size_t i = 1; i < helper.moves.size(); ++i) {
        EXPECT_LE(helper.moves[i].z, helper.moves[i - 1].z + 1e-12) << i;
        EXPECT_NEAR(distanceToContours({helper.moves[i].x, helper.moves[i].y}, square), 1.0,
                    kTolerance)
            << i;
    }

    PathHelper retract;
    request.retractPass = true;
    retract.processPass(params, contoursOf(square), request);
    ASSERT_FALSE(retract.moves.empty());
    EXPECT_NEAR(retract.moves.back().z, request.retractPlaneZ, 1e-9);
    for (std::size_t i = 1; i < retract.moves.size(); ++i)
        EXPECT_GE(retract.moves[i].z, retract.moves[i - 1].z - 1e-12) << i;
}

// Offset clearing with the spiral entry starts with a helix that ends at the pass depth inside
// the region, before the first ring.
TEST(ClearingPass, SpiralEntryDescendsInsideTheRegionToThePassDepth)
{
    const Polylines square{squareRing(0, 0, 20)};
    PathGenParams params;
    params.spiral = true;
    PathHelper helper;
    PassRequest request = contourRequest(-1, false);
    request.mode = kOffsetClearingPass;
    request.toolRadius = 1.0;
    request.secondRadius = 1.0f; // the tool's disc: the offset keeps its finishing polygons
    request.firstPass = true;
    request.retractPlaneZ = 2.0;
    const std::vector<ToolpathPoint> pass =
        helper.processPass(params, contoursOf(square), request);
    ASSERT_GE(pass.size(), 3u);
    EXPECT_NEAR(pass.front().z, request.retractPlaneZ, 1e-9);
    std::size_t k = 1;
    while (k < pass.size() && pass[k].z > kPassZ)
        ++k;
    ASSERT_LT(k, pass.size()) << "the entry never reaches the pass depth";
    EXPECT_GT(k, 2u) << "no helix before the first ring";
    for (std::size_t i = 0; i <= k; ++i) {
        EXPECT_TRUE(insideRegion({pass[i].x, pass[i].y}, square)) << i;
        if (i > 0) {
            EXPECT_LE(pass[i].z, pass[i - 1].z + 1e-12) << i;
        }
    }
}

// Requests the processor cannot work with are refused before anything is appended.
TEST(PassRequestValidation, RefusesNumbersItCannotUse)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        const char *what;
        void (*change)(PassRequest &, double, float);
    };
    const Case cases[] = {
        {"depth", [](PassRequest &r, double n, float) { r.passZ = n; }},
        {"offset", [](PassRequest &r, double n, float) { r.contourOffset = n; }},
        {"fill step", [](PassRequest &r, double n, float) { r.fillStep = n; }},
        {"layer step", [](PassRequest &r, double, float i) { r.layerStep = i; }},
        {"negative layer step", [](PassRequest &r, double, float) { r.layerStep = -1.0f; }},
        {"flat ramp", [](PassRequest &r, double, float) { r.rampAngle = 0.0f; }},
        {"vertical ramp", [](PassRequest &r, double, float) { r.rampAngle = 1.5708f; }},
        {"entry angle",
         [](PassRequest &r, double, float) {
             r.firstPass = true;
             r.rampEntryAngle = -0.1f;
         }},
    };
    const std::vector<polygon> contours = contoursOf({squareRing(0, 0, 10)});
    for (const Case &c : cases) {
        PathHelper helper;
        PassRequest request = contourRequest(-1, true);
        c.change(request, nan, inf);
        EXPECT_THROW(helper.processPass(PathGenParams{}, contours, request), ToolpathError)
            << c.what;
        EXPECT_TRUE(helper.moves.empty()) << c.what;
        EXPECT_TRUE(helper.gcodeLines.empty()) << c.what;
    }
}

class OddSupport : public PathSupport
{
};

// Box and triangle supports are object supports, tabs are not, any other kind is refused
// before a pass is emitted.
TEST(CollectObjectSupports, FootprintsOfBoxesAndTrianglesOnly)
{
    PathHelper helper;
    helper.supports.push_back(std::make_unique<PathSupportPoint>(1, 2, 3, 1));
    EXPECT_TRUE(helper.collectObjectSupports().empty());
    helper.supports.push_back(test::makeTabSupport(true, {5, 6, -1}, {4, 2, 1}, {1, 0, 0}, -1.0f, 0.5f));
    const std::vector<ObjectSupportFootprint> footprints = helper.collectObjectSupports();
    ASSERT_EQ(footprints.size(), 1u);
    EXPECT_EQ(footprints[0].shape, kTriangleFootprint);
    EXPECT_EQ(footprints[0].topZ, 0.5);
    EXPECT_EQ(footprints[0].bottomZ, -1.0);

    helper.supports.push_back(std::make_unique<OddSupport>());
    EXPECT_THROW(helper.processPassWithSupports(PathGenParams{}, contoursOf({squareRing(0, 0, 10)}),
                                                contourRequest(-1, false)),
                 ToolpathError);
    EXPECT_TRUE(helper.moves.empty());
}

// A ramp starts above the cut before it, and the writer feeds a rising link straight along.
// Zig-zag runs on the two arms of a U are not joined across its notch: their link goes over the
// retract plane. A contour pass's rings (a frame's outline and its island) are separate cuts:
// the second is entered over the plane too. Both fed along at depth before.
TEST(RampedPass, LinksAcrossWhatMustStayGoOverTheRetractPlane)
{
    // Two 6 mm arms joined at the bottom, a 10 mm notch (x 6 to 16) between them above y 6.
    const Polylines u{{{0, 0}, {22, 0}, {22, 20}, {16, 20}, {16, 6}, {6, 6}, {6, 20}, {0, 20}}};
    {
        PathHelper helper;
        PassRequest request = contourRequest(-1.0, true);
        request.mode = kZigZagFillPass;
        request.fillStep = 1.0;
        request.fillAngle = 0.0;
        const std::vector<ToolpathPoint> pass =
            helper.processPass(PathGenParams{}, contoursOf(u), request);
        ASSERT_FALSE(pass.empty());
        std::size_t crossings = 0;
        for (std::size_t i = 1; i < pass.size(); ++i) {
            const ToolpathPoint &a = pass[i - 1], &b = pass[i];
            const bool across = (a.x < 6.0 && b.x > 16.0) || (a.x > 16.0 && b.x < 6.0);
            if (!across || std::max(a.y, b.y) <= 6.0 + 1.0)
                continue;
            ++crossings;
            EXPECT_EQ(b.kind, kTravelMoveKind) << i;
            EXPECT_EQ(a.z, request.retractPlaneZ) << i;
            EXPECT_EQ(b.z, request.retractPlaneZ) << i;
        }
        EXPECT_GE(crossings, 1u);
    }
    {
        const Polylines frame{squareRing(0, 0, 22), squareRing(8, 8, 6)};
        PathHelper helper;
        PassRequest request = contourRequest(-1.0, true);
        const std::vector<ToolpathPoint> pass =
            helper.processPass(PathGenParams{}, contoursOf(frame), request);
        const auto over = std::count_if(pass.begin(), pass.end(), [&](const ToolpathPoint &p) {
            return p.kind == kTravelMoveKind && p.z == request.retractPlaneZ;
        });
        EXPECT_EQ(over, 2) << "up at the end of the first ring, over to the second";
    }
}

} // namespace passprocessing
