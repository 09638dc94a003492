#include "VCarveOracle.h"

#include <toolpath/ToolpathError.h>
#include <toolpath/fitting/PathGenParams.h>
#include <toolpath/vcarve/VCarveLayers.h>
#include <toolpath/vcarve/internal/VCarveSteps.h>

#include <geometry/Clipper.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

// Named: unity batches share one translation unit between the test files.
namespace toolpath::vcarvelayerstest {

using vcarve::carveLayers;

Clip::PathD rect(double x0, double y0, double x1, double y1)
{
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

// A centre line through the given corners, every 0.1 mm, each point with its distance to
// the outline as radius: a medial path as the computation would give it.
MedialPath centreLine(const Clip::PathsD &outline, const std::vector<Clip::PointD> &corners)
{
    MedialPath path;
    for (std::size_t i = 0; i + 1 < corners.size(); ++i) {
        const Clip::PointD &a = corners[i];
        const Clip::PointD &b = corners[i + 1];
        const int n =
            std::max(1, static_cast<int>(std::ceil(std::hypot(b.x - a.x, b.y - a.y) / 0.1)));
        for (int j = (i == 0 ? 0 : 1); j <= n; ++j) {
            const double s = static_cast<double>(j) / n;
            const double x = a.x + s * (b.x - a.x), y = a.y + s * (b.y - a.y);
            path.push_back({x, y, vcarvetest::distanceToOutline(outline, x, y)});
        }
    }
    return path;
}

// The medial axis of the rectangle [0, w] x [0, h], w > h: the ridge and the four spokes.
std::vector<MedialPath> rectangleAxis(double w, double h)
{
    const Clip::PathsD outline{rect(0, 0, w, h)};
    const double r = h / 2;
    return {centreLine(outline, {{r, r}, {w - r, r}}), centreLine(outline, {{0, 0}, {r, r}}),
            centreLine(outline, {{0, h}, {r, r}}), centreLine(outline, {{w, 0}, {w - r, r}}),
            centreLine(outline, {{w, h}, {w - r, r}})};
}

VCarveLimits limits(double angle, double step, double depthLimit = kNoDepthLimit)
{
    VCarveLimits l;
    l.included_angle_degrees = angle;
    l.top_depth = 0.0;
    l.step_down = step;
    l.depth_limit = depthLimit;
    l.radius_offset = 0.0;
    l.epsilon = 1e-6;
    return l;
}

PathGenParams vbit(float tip = 0.1f, double stepOver = 50.0)
{
    PathGenParams p;
    p.toolType = 2;
    p.toolAngle = 90.0f;
    p.tipRadius = tip;
    p.stepOver = stepOver;
    return p;
}

PathGenParams endMill(float radius = 1.0f, double stepOver = 40.0)
{
    PathGenParams p;
    p.toolType = 0;
    p.toolRadius = radius;
    p.stepOver = stepOver;
    return p;
}

TEST(VCarveLimitsCheck, RefusesAnglesAndStepsThatCannotEndWithTheirValue)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case
    {
        double angle, step;
        std::string mentions;
    };
    const std::vector<Case> cases{
        {0.0, 1.0, "included_angle_degrees"},
        {180.0, 1.0, "included_angle_degrees"},
        {-30.0, 1.0, "included_angle_degrees"},
        {nan, 1.0, "included_angle_degrees"},
        {90.0, 0.0, "step_down"},
        {90.0, -0.5, "step_down"},
        {90.0, nan, "step_down"},
        {90.0, inf, "step_down"},
    };
    const Clip::PathsD group{rect(0, 0, 20, 10)};
    for (const Case &c : cases) {
        try {
            carveLayers(group, limits(c.angle, c.step), {vbit()}, rectangleAxis(20, 10),
                        vcarveChainOrderOptions());
            ADD_FAILURE() << c.mentions << " accepted";
        } catch (const ToolpathArgumentError &e) {
            EXPECT_NE(std::string(e.what()).find(c.mentions), std::string::npos) << e.what();
        }
    }
}

TEST(VCarveLayerLoop, DepthLimitCutsLayersAtTheLimit)
{
    // 90 degrees: the depth equals the radius; the 20 x 10 rectangle reaches 5 mm.
    const std::vector<VCarveLayer> layers =
        carveLayers({rect(0, 0, 20, 10)}, limits(90, 0.4, 1.0), {vbit()}, rectangleAxis(20, 10),
                    vcarveChainOrderOptions());
    ASSERT_EQ(layers.size(), 3u);
    const double bottoms[] = {0.4, 0.8, 1.0};
    for (std::size_t k = 0; k < 3; ++k) {
        EXPECT_EQ(layers[k].index, static_cast<std::int64_t>(k));
        EXPECT_NEAR(layers[k].top, 0.4 * k, 1e-12);
        EXPECT_NEAR(layers[k].bottom, bottoms[k], 1e-12) << k;
        ASSERT_EQ(layers[k].regions.size(), 2u);
        for (const VCarvePolyline &p : layers[k].polylines) {
            for (const glm::vec3 &q : p.points)
                EXPECT_GE(q.z, -bottoms[k] - 1e-5);
        }
    }
}

TEST(VCarveLayerLoop, RunsToTheDeepestPointWithoutALimit)
{
    const std::vector<VCarveLayer> layers =
        carveLayers({rect(0, 0, 20, 10)}, limits(90, 1.0), {vbit()}, rectangleAxis(20, 10),
                    vcarveChainOrderOptions());
    ASSERT_FALSE(layers.empty());
    EXPECT_NEAR(layers.back().bottom, 5.0, 1e-3);
    float deepest = 0;
    for (const VCarveLayer &layer : layers) {
        for (const VCarvePolyline &p : layer.polylines) {
            for (const glm::vec3 &q : p.points)
                deepest = std::min(deepest, q.z);
        }
    }
    EXPECT_NEAR(deepest, -5.0f, 1e-3f);
}

TEST(VCarveLayerLoop, NarrowStrokeIsOneLayerAtItsOwnDepth)
{
    // Half width 0.5 at 90 degrees: 0.5 mm deep, shallower than one step.
    const Clip::PathsD stroke{rect(0, 0, 20, 1)};
    const std::vector<VCarveLayer> layers =
        carveLayers(stroke, limits(90, 2.0), {vbit(), endMill()}, rectangleAxis(20, 1),
                    vcarveChainOrderOptions());
    ASSERT_EQ(layers.size(), 1u);
    EXPECT_NEAR(layers[0].bottom, 0.5, 1e-3);
    ASSERT_EQ(layers[0].regions.size(), 1u);
    ASSERT_FALSE(layers[0].polylines.empty());
    for (const VCarvePolyline &p : layers[0].polylines) {
        // V-bit cuts only: no outline rings, no clearing rings.
        EXPECT_FALSE(p.closed);
        EXPECT_EQ(p.toolIndex, 0u);
    }
}

TEST(VCarveLayerLoop, PointedBitWithoutAClearingToolClearsTheFlatAreaWithLowRidges)
{
    // A sharp bit, one whose stepover is 0 and one whose tip is a hair: each clears the
    // 8 mm wide floor at 1 mm in rings twice the ridge apart (the cone's flank rises at 45
    // degrees), a ridge of kRestRidgeHeight between two.
    const double spacing = 2.0 * vcarve::kRestRidgeHeight;
    for (const PathGenParams &bit : {vbit(0.0f), vbit(0.2f, 0.0), vbit(0.005f)}) {
        const std::vector<VCarveLayer> layers =
            carveLayers({rect(0, 0, 20, 10)}, limits(90, 1.0, 1.0), {bit}, rectangleAxis(20, 10),
                        vcarveChainOrderOptions());
        ASSERT_EQ(layers.size(), 1u);
        std::size_t rings = 0;
        for (const VCarvePolyline &p : layers.front().polylines)
            rings += p.closed ? 1 : 0;
        // Every spacing over the 4 mm from the floor's edge to its middle, give or take the
        // outline ring in front.
        EXPECT_NEAR(double(rings), 4.0 / spacing, 3.0) << bit.tipRadius;
    }
}

TEST(VCarveLayerLoop, ClearingToolWithoutAStepIsRefusedWhereAFlatAreaIsCleared)
{
    const std::vector<MedialPath> axis = rectangleAxis(20, 1);
    // The narrow stroke never has a flat area: the clearing tool is never asked.
    EXPECT_NO_THROW(carveLayers({rect(0, 0, 20, 1)}, limits(90, 2.0), {vbit(), endMill(0.0f)}, axis,
                                vcarveChainOrderOptions()));
    struct Case
    {
        std::vector<PathGenParams> records;
        std::string mentions;
    };
    const std::vector<Case> cases{
        {{vbit(), endMill(0.0f)}, "toolRadius 0"},
        {{vbit(), endMill(1.0f, 0.0)}, "stepOver 0"},
    };
    for (const Case &c : cases) {
        try {
            carveLayers({rect(0, 0, 20, 10)}, limits(90, 1.0, 1.0), c.records,
                        rectangleAxis(20, 10), vcarveChainOrderOptions());
            ADD_FAILURE() << c.mentions << " accepted";
        } catch (const ToolpathArgumentError &e) {
            EXPECT_NE(std::string(e.what()).find(c.mentions), std::string::npos) << e.what();
        }
    }
    // With an end mill, a pointed V-bit's rest rings still end.
    const std::vector<VCarveLayer> layers =
        carveLayers({rect(0, 0, 20, 10)}, limits(90, 1.0, 1.0), {vbit(0.0f), endMill(1.0f)},
                    rectangleAxis(20, 10), vcarveChainOrderOptions());
    ASSERT_EQ(layers.size(), 1u);
}

TEST(VCarveLayerLoop, CapsLayersWithAReportedError)
{
    // 5 mm at 1e-4 per layer: 50000 layers.
    EXPECT_THROW(carveLayers({rect(0, 0, 20, 10)}, limits(90, 1e-4), {vbit()},
                             rectangleAxis(20, 10), vcarveChainOrderOptions()),
                 ToolpathError);
}

TEST(VCarveClearing, RingsOfTheVBitWithoutAClearingToolStepTwiceTipTimesStepOver)
{
    VCarveLayer layer;
    layer.bottom = 1.0;
    layer.regions = {{rect(0, 0, 20, 10)}, {rect(1, 1, 19, 9)}};
    std::int64_t chainCount = 3, counter = 7;
    // Tip 0.5 at 40 %: step 0.4, so the 8 mm wide flat area takes 10 rings.
    vcarve::clearFlatArea(layer, {endMill(), vbit(0.5f, 40.0)}, 1, -1, chainCount, counter);
    ASSERT_EQ(layer.polylines.size(), 10u);
    for (std::size_t i = 0; i < layer.polylines.size(); ++i) {
        const VCarvePolyline &ring = layer.polylines[i];
        EXPECT_TRUE(ring.closed);
        EXPECT_EQ(ring.toolIndex, 1u);
        EXPECT_EQ(ring.pathId, 7 + static_cast<std::int64_t>(i));
        EXPECT_EQ(ring.groupIndex, 3 + static_cast<std::int64_t>(i));
        EXPECT_EQ(ring.points.front(), ring.points.back());
        EXPECT_FLOAT_EQ(ring.points.front().z, -1.0f);
        // Ring i lies 0.4 i inside the flat area.
        float minX = 1e9f;
        for (const glm::vec3 &p : ring.points)
            minX = std::min(minX, p.x);
        EXPECT_NEAR(minX, 1.0 + 0.4 * i, 0.01) << i;
    }
    EXPECT_EQ(counter, 17);
    EXPECT_EQ(chainCount, 13);
}

TEST(VCarveClearing, ClearingToolTakesTheShrunkAreaAndTheVBitTheCorners)
{
    VCarveLayer layer;
    layer.bottom = 2.0;
    layer.regions = {{rect(0, 0, 20, 10)}, {rect(1, 1, 19, 9)}};
    std::int64_t chainCount = 0, counter = 0;
    vcarve::clearFlatArea(layer, {vbit(0.1f, 50.0), endMill(1.0f, 50.0)}, 0, 1, chainCount,
                          counter);
    std::size_t millRings = 0, vbitRings = 0;
    for (const VCarvePolyline &ring : layer.polylines) {
        ASSERT_TRUE(ring.closed);
        if (ring.toolIndex == 1u) {
            ++millRings;
            // The mill's centre keeps its radius from the flat area's edge.
            for (const glm::vec3 &p : ring.points) {
                EXPECT_GE(p.x, 2.0f - 0.01f);
                EXPECT_LE(p.y, 8.0f + 0.01f);
            }
        } else {
            EXPECT_EQ(ring.toolIndex, 0u);
            ++vbitRings;
        }
    }
    // Step 1.0 over a 6 mm wide mill area: rings at 0, 1, 2 (then 3 leaves a line).
    EXPECT_EQ(millRings, 3u);
    // The four square corners the round mill leaves go to the V-bit.
    EXPECT_GT(vbitRings, 0u);
    EXPECT_EQ(counter, static_cast<std::int64_t>(layer.polylines.size()));
}

// A sliver 2 degrees wide and 100 mm long, turned to 31 degrees as the arm of a star may be:
// ring i of a pointed bit's 0.01 mm step lies 0.01 i inside it, its corners on the sliver's
// axis, by the distance to the sliver. Each ring shrunk from the one before on the 0.001 mm
// grid, the snaps added up.
TEST(VCarveClearing, RingsStayTheirStepsInsideOverHundredsOfPasses)
{
    const double turn = 31.0 * M_PI / 180.0, c = std::cos(turn), s = std::sin(turn);
    Clip::PathD sliver;
    for (const auto &[x, y] : {std::pair{0.0, 0.0}, {100.0, 0.0}, {100.0, 3.5}})
        sliver.push_back({-40.0 + x * c - y * s, 20.0 + x * s + y * c});
    VCarveLayer layer;
    layer.bottom = 1.0;
    std::int64_t chainCount = 0, counter = 0;
    vcarve::RingContext context{layer, counter, chainCount};
    vcarve::addClearingRings({sliver}, 0, 0.01, context);
    // Its inradius, 1.72 mm, in steps.
    ASSERT_GT(layer.polylines.size(), 150u);
    double worst = 0.0;
    for (std::size_t i = 0; i < layer.polylines.size(); ++i)
        for (const glm::vec3 &p : layer.polylines[i].points)
            worst = std::max(worst, std::fabs(vcarvetest::distanceToOutline({sliver}, p.x, p.y) -
                                              0.01 * static_cast<double>(i)));
    EXPECT_LT(worst, 0.002);
}

TEST(VCarveClearing, CapsRingsWithAReportedError)
{
    // A flat area two metres wide at the sharp bit's 0.04 mm step: 25000 rings.
    VCarveLayer layer;
    layer.bottom = 1.0;
    layer.regions = {{rect(0, 0, 2000, 2000)}, {rect(1, 1, 1999, 1999)}};
    std::int64_t chainCount = 0, counter = 0;
    EXPECT_THROW(
        vcarve::clearFlatArea(layer, {vbit(0.01f, 50.0)}, 0, -1, chainCount, counter, 1000.0),
        ToolpathError);
}

TEST(VCarveRegions, BandAlongTheOutlineAndTheFlatRegionInside)
{
    const std::vector<Clip::PathsD> both = vcarve::layerRegions({rect(0, 0, 20, 10)}, 2.0);
    ASSERT_EQ(both.size(), 2u);
    EXPECT_NEAR(Clip::Area(both[1]), 16.0 * 6.0, 1e-6);
    EXPECT_NEAR(Clip::Area(both[0]), 200.0 - 96.0, 1e-6);
    // Wider than the half width: nothing inside, the contours are the one region.
    const std::vector<Clip::PathsD> one = vcarve::layerRegions({rect(0, 0, 20, 10)}, 5.5);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0], (Clip::PathsD{rect(0, 0, 20, 10)}));
}

TEST(VCarveRegions, ASliverShrunkFarInLeavesNoFlatRegion)
{
    // Clipping noise of a self-touching outline: shrunk by far more than its width, an offset
    // may turn it inside out, round the drawing.
    // This one a polyline with bulges leaves, in a lobe of its own.
    for (const Clip::PathD &sliver : {Clip::PathD{{1.75, 1.75},
                                                  {2, 2},
                                                  {1.9765625, 1.984375},
                                                  {1.8984375, 1.9140625},
                                                  {1.8203125, 1.8359375}},
                                      Clip::PathD{{0, 0}, {1, 0}, {0.5, 0.005}}}) {
        for (const double width : {1.0, 100.0, 5773.5}) {
            const std::vector<Clip::PathsD> regions = vcarve::layerRegions({sliver}, width);
            ASSERT_EQ(regions.size(), 1u) << width;
            EXPECT_EQ(regions[0], (Clip::PathsD{sliver})) << width;
        }
    }
}

TEST(VCarveAxis, RadiusAtPointInterpolatesOnTheNearestSegmentFirstOnTies)
{
    const std::vector<MedialPath> axis{{{0, 0, 1}, {10, 0, 3}, {10, 10, 5}}};
    const vcarve::AxisLookup lookup(axis);
    const auto radiusAt = [&lookup](double x, double y) { return lookup.nearestAt({x, y, 0}).radius; };
    EXPECT_DOUBLE_EQ(radiusAt(5, 1), 2.0);
    EXPECT_DOUBLE_EQ(radiusAt(11, 5), 4.0);
    // (10, 0) is on both segments: the first one wins, with its end radius.
    EXPECT_DOUBLE_EQ(radiusAt(10, 0), 3.0);
    // Equidistant from both segments: the first one.
    EXPECT_DOUBLE_EQ(radiusAt(12, -2), 3.0);
    // No segment: the point itself with no radius.
    const std::vector<MedialPath> none{{}, {{4, 4, 7}}};
    const MedialPoint alone = vcarve::AxisLookup(none).nearestAt({1, 2, 0});
    EXPECT_EQ(alone.x, 1.0);
    EXPECT_EQ(alone.y, 2.0);
    EXPECT_EQ(alone.radius, 0.0);
}

// The nearest point of the path by brute force, the first segment on ties.
MedialPoint scanNearest(const MedialPoint &p, const MedialPath &path)
{
    double best = std::numeric_limits<double>::infinity();
    MedialPoint nearest{p.x, p.y, 0.0};
    for (std::size_t i = 0; i + 1 < path.size(); ++i) {
        const MedialPoint &a = path[i], &b = path[i + 1];
        const double dx = b.x - a.x, dy = b.y - a.y;
        const double length2 = dx * dx + dy * dy;
        const double u =
            length2 > 0.0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / length2, 0.0, 1.0)
                          : 0.0;
        const double ex = p.x - (a.x + u * dx), ey = p.y - (a.y + u * dy);
        const double d2 = ex * ex + ey * ey;
        if (d2 < best) {
            best = d2;
            nearest = {a.x + u * dx, a.y + u * dy, a.radius + u * (b.radius - a.radius)};
        }
    }
    return nearest;
}

TEST(VCarveAxis, IndexedAxisLookupAgreesWithTheScan)
{
    // A long wiggly path that comes back near itself, so nearest segments compete, split in
    // two paths that meet where the first ends, plus a far short one.
    MedialPath whole;
    for (int i = 0; i < 400; ++i) {
        const double a = i * 0.05;
        whole.push_back({a * std::cos(a) * 2, a * std::sin(a) * 2, 1.0 + std::sin(i * 0.3)});
    }
    const std::vector<MedialPath> axis{MedialPath(whole.begin(), whole.begin() + 150),
                                       MedialPath(whole.begin() + 149, whole.end()),
                                       {{50, 50, 2}, {51, 50, 2}}};
    // The scan path by path, the first path's point on ties.
    const auto scan = [&axis](const MedialPoint &p) {
        MedialPoint best{};
        double bestDistance = std::numeric_limits<double>::infinity();
        for (const MedialPath &path : axis) {
            const MedialPoint q = scanNearest(p, path);
            const double d = std::hypot(q.x - p.x, q.y - p.y);
            if (d < bestDistance) {
                bestDistance = d;
                best = q;
            }
        }
        return best;
    };
    const vcarve::AxisLookup lookup(axis);
    const std::vector<MedialPath> wholeAxis{whole};
    const vcarve::AxisLookup wholeLookup(wholeAxis);
    unsigned seed = 11;
    std::vector<MedialPoint> probes(whole);
    for (int i = 0; i < 2000; ++i) {
        seed = seed * 1103515245u + 12345u;
        const double x = static_cast<double>((seed >> 8) % 8000) / 100.0 - 40.0;
        seed = seed * 1103515245u + 12345u;
        const double y = static_cast<double>((seed >> 8) % 8000) / 100.0 - 40.0;
        probes.push_back({x, y, 0});
    }
    // Random points, and the path's own vertices where two segments tie at distance 0.
    for (const MedialPoint &p : probes) {
        const MedialPoint got = lookup.nearestAt(p);
        const MedialPoint want = scan(p);
        ASSERT_TRUE(got.x == want.x && got.y == want.y && got.radius == want.radius)
            << p.x << ", " << p.y;
        ASSERT_EQ(wholeLookup.nearestAt(p).radius, scanNearest(p, whole).radius);
    }
}

TEST(VCarveAxis, ClipKeepsThePiecesInsideTheRegionWithTheirRadii)
{
    const std::vector<MedialPath> axis{
        {{-5, 5, 0}, {25, 5, 6}}, {{30, 30, 1}, {40, 40, 1}}, {{1, 1, 1}}};
    const Clip::PathsD region{rect(0, 0, 20, 10), {{4, 4}, {4, 6}, {6, 6}, {6, 4}}};
    const std::vector<MedialPath> clipped = vcarve::clipMedialAxis(axis, region);
    ASSERT_EQ(clipped.size(), 2u);
    for (const MedialPath &piece : clipped) {
        ASSERT_EQ(piece.size(), 2u);
        for (const MedialPoint &p : piece) {
            EXPECT_DOUBLE_EQ(p.y, 5.0);
            // Radius along the unclipped line: 0 at x -5 to 6 at x 25.
            EXPECT_NEAR(p.radius, (p.x + 5) * 0.2, 1e-12);
        }
    }
    EXPECT_TRUE(vcarve::clipMedialAxis(axis, {}).empty());
}

VCarveLayer layerAt(double top, double bottom)
{
    VCarveLayer layer;
    layer.index = 4;
    layer.top = top;
    layer.bottom = bottom;
    return layer;
}

MedialChain chainOf(std::vector<MedialPoint> points, bool closed)
{
    MedialChain chain;
    chain.points = std::move(points);
    chain.component = 9;
    chain.closed = closed;
    return chain;
}

TEST(VCarveChainCuts, ClosedLoopWhollyBelowIsOneRingEndingAtItsStart)
{
    VCarveLayer layer = layerAt(1.0, 2.0);
    std::int64_t counter = 5;
    const MedialChain loop =
        chainOf({{0, 0, 3}, {4, 0, 1.5}, {4, 4, 3}, {0, 4, 1.5}, {0, 0, 3}}, true);
    vcarve::chainToLayerPolyline(loop, layer, 1.0, limits(90, 1.0), counter);
    ASSERT_EQ(layer.polylines.size(), 1u);
    const VCarvePolyline &ring = layer.polylines[0];
    EXPECT_TRUE(ring.closed);
    EXPECT_EQ(ring.pathId, 5);
    EXPECT_EQ(counter, 6);
    EXPECT_EQ(ring.groupIndex, 9);
    EXPECT_EQ(ring.layerIndex, 4);
    ASSERT_EQ(ring.points.size(), 5u);
    EXPECT_EQ(ring.points.front(), ring.points.back());
    // Depths clamp at the layer bottom.
    EXPECT_FLOAT_EQ(ring.points[0].z, -2.0f);
    EXPECT_FLOAT_EQ(ring.points[1].z, -1.5f);
}

TEST(VCarveChainCuts, LoopRisingOnceIsOneOpenCutFromTopToTop)
{
    VCarveLayer layer = layerAt(1.0, 2.0);
    std::int64_t counter = 0;
    const MedialChain loop =
        chainOf({{0, 0, 1.5}, {4, 0, 1.5}, {4, 4, 0.5}, {0, 4, 1.5}, {0, 0, 1.5}}, true);
    vcarve::chainToLayerPolyline(loop, layer, 1.0, limits(90, 1.0), counter);
    ASSERT_EQ(layer.polylines.size(), 1u);
    const VCarvePolyline &cut = layer.polylines[0];
    EXPECT_FALSE(cut.closed);
    EXPECT_FLOAT_EQ(cut.points.front().z, -1.0f);
    EXPECT_FLOAT_EQ(cut.points.back().z, -1.0f);
    // Crossings halfway between depth 1.5 and 0.5.
    EXPECT_FLOAT_EQ(cut.points.front().x, 2.0f);
    EXPECT_FLOAT_EQ(cut.points.front().y, 4.0f);
    EXPECT_FLOAT_EQ(cut.points.back().x, 4.0f);
    EXPECT_FLOAT_EQ(cut.points.back().y, 2.0f);
    EXPECT_EQ(cut.points.size(), 5u);
}

// An axis along x whose radius grows 0.7 mm per mm, at 90 degrees and a flat at depth 1: the
// cut follows min(1, r) along it, and where the radius passes 1 between two points the cut
// bends there. A straight cut from a point held at the bottom to one above it rode up to
// 0.34 mm over the cone's depth. Each way along the axis, and across the layer top and bottom
// in one step.
TEST(VCarveChainCuts, CutsBendWhereTheAxisPassesTheLayerBottom)
{
    struct Case
    {
        std::vector<double> xs;
        double top;
    };
    const std::vector<Case> cases{
        {{0, 1, 2, 3}, 0.0}, {{3, 2, 1, 0}, 0.0}, {{0, 3}, 0.5}, {{3, 0}, 0.5}};
    for (const Case &c : cases) {
        std::vector<MedialPoint> points;
        for (const double x : c.xs)
            points.push_back({x, 0.0, 0.7 * x});
        VCarveLayer layer = layerAt(c.top, 1.0);
        std::int64_t counter = 0;
        vcarve::chainToLayerPolyline(chainOf(points, false), layer, 1.0, limits(90, 1.0, 1.0),
                                     counter);
        ASSERT_EQ(layer.polylines.size(), 1u) << c.xs.size() << " points from " << c.xs.front();
        const std::vector<glm::vec3> &cut = layer.polylines[0].points;
        double worst = 0.0;
        for (std::size_t i = 0; i + 1 < cut.size(); ++i)
            for (int k = 0; k <= 100; ++k) {
                const glm::vec3 q = cut[i] + (cut[i + 1] - cut[i]) * (float(k) / 100.0f);
                worst = std::max(worst, std::fabs(-q.z - std::min(1.0, 0.7 * q.x)));
            }
        EXPECT_LT(worst, 1e-4) << c.xs.size() << " points from " << c.xs.front();
    }
}

TEST(VCarveChainCuts, PointExactlyEpsilonBelowTheTopIsNotBelow)
{
    // Binary-exact numbers: depth 1.25 against a top of 1.0 and epsilon 0.25.
    VCarveLimits l = limits(90, 1.0);
    l.epsilon = 0.25;
    VCarveLayer layer = layerAt(1.0, 2.0);
    std::int64_t counter = 0;
    vcarve::chainToLayerPolyline(chainOf({{0, 0, 1.25}, {1, 0, 1.25}}, false), layer, 1.0, l,
                                 counter);
    EXPECT_TRUE(layer.polylines.empty());
    l.epsilon = 0.125;
    vcarve::chainToLayerPolyline(chainOf({{0, 0, 1.25}, {1, 0, 1.25}}, false), layer, 1.0, l,
                                 counter);
    EXPECT_EQ(layer.polylines.size(), 1u);
}

TEST(VCarveChainCuts, ChainRisingAboveTheLayerEndsTheCutInsteadOfCrossingTheMouthOfAC)
{
    // A "C": narrow back and arms (half width 0.5), wide blocks at both ends (2.5).
    const Clip::PathsD c{{{0, 0},
                          {12, 0},
                          {12, 5},
                          {6, 5},
                          {6, 1},
                          {1, 1},
                          {1, 19},
                          {6, 19},
                          {6, 15},
                          {12, 15},
                          {12, 20},
                          {0, 20}}};
    const MedialPath axis = centreLine(c, {{9.5, 2.5},
                                           {7, 2.5},
                                           {6, 0.5},
                                           {0.5, 0.5},
                                           {0.5, 19.5},
                                           {6, 19.5},
                                           {7, 17.5},
                                           {9.5, 17.5}});
    // Layer 1 at 90 degrees: the blocks reach below its top of 1, the back does not.
    VCarveLayer layer = layerAt(1.0, 2.0);
    std::int64_t counter = 0;
    vcarve::chainToLayerPolyline(chainOf(axis, false), layer, 1.0, limits(90, 1.0), counter);
    ASSERT_EQ(layer.polylines.size(), 2u);
    for (const VCarvePolyline &cut : layer.polylines) {
        const auto escape = vcarvetest::firstEscape(cut.points, c, 1e-4);
        EXPECT_FALSE(escape) << "cut leaves the C at " << escape->point.x << ", "
                             << escape->point.y;
    }
}

TEST(VCarveFlatOutline, OutlineRingsComeFirstInTheLayer)
{
    const std::vector<VCarveLayer> layers =
        carveLayers({rect(0, 0, 20, 10)}, limits(90, 1.0, 1.0), {vbit(0.2f, 50.0)},
                    rectangleAxis(20, 10), vcarveChainOrderOptions());
    ASSERT_EQ(layers.size(), 1u);
    const VCarveLayer &layer = layers[0];
    ASSERT_EQ(layer.regions.size(), 2u);
    ASSERT_GE(layer.polylines.size(), 3u);
    // First the flat region's outline ring at the bottom, then the V-bit's medial cuts (open),
    // then the clearing rings.
    const VCarvePolyline &outline = layer.polylines[0];
    EXPECT_TRUE(outline.closed);
    EXPECT_EQ(outline.groupIndex, outline.pathId);
    EXPECT_FLOAT_EQ(outline.points.front().z, -1.0f);
    std::size_t i = 1;
    while (i < layer.polylines.size() && !layer.polylines[i].closed)
        ++i;
    EXPECT_GT(i, 1u);
    for (; i < layer.polylines.size(); ++i)
        EXPECT_TRUE(layer.polylines[i].closed) << i;
    // Path ids run over the whole group.
    std::vector<std::int64_t> ids;
    for (const VCarvePolyline &p : layer.polylines)
        ids.push_back(p.pathId);
    std::sort(ids.begin(), ids.end());
    for (std::size_t k = 0; k < ids.size(); ++k)
        EXPECT_EQ(ids[k], static_cast<std::int64_t>(k));
}

} // namespace toolpath::vcarvelayerstest
