// Passes of the projected road: the 2D pattern cut flat at a fixed depth, and dropped
// polylines turned into surface-following passes or layers clamped to the surface.

#include "DropCutterOracle.h"

#include <toolpath/ToolpathError.h>
#include <toolpath/heightmap/FBVH.h>

#include <gcode/text/PathMove.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

namespace {

using fbvh::FBVH;
using gcode::PathMove;
using Pass = std::vector<glm::vec4>;
using Polylines = std::vector<std::vector<glm::vec3>>;

PathMove travel(double x, double y, double z = 5.0)
{
    PathMove p;
    p.x = x;
    p.y = y;
    p.z = z;
    p.kind = gcode::kTravelMoveKind;
    return p;
}

PathMove cut(double x, double y, double z = 0.0)
{
    PathMove p = travel(x, y, z);
    p.kind = gcode::kCutMoveKind;
    return p;
}

// Splits a pass list at its w = 1 marks.
std::vector<Pass> passesOf(const std::vector<glm::vec4> &out)
{
    std::vector<Pass> passes(1);
    for (const glm::vec4 &p : out) {
        passes.back().push_back(p);
        if (p.w == 1.0f)
            passes.emplace_back();
    }
    passes.pop_back();
    return passes;
}

// The pass as the generator should emit it: its ramp entry, built with the given arguments,
// in front, and w = 1 on the last point.
Pass withRamp(const FBVH &g, Pass pass, bool fromRampHeight, float depth, float floorZ)
{
    Pass ramp;
    g.buildRampEntry(ramp, pass, g.rampLength, g.stepRampAngle, fromRampHeight, g.rampAngle,
                     g.rampHeight, depth, floorZ);
    ramp.insert(ramp.end(), pass.begin(), pass.end());
    ramp.back().w = 1.0f;
    return ramp;
}

Pass flat(const std::vector<glm::vec2> &xy, float z)
{
    Pass pass;
    for (const glm::vec2 &p : xy)
        pass.emplace_back(p.x, p.y, z, 0.0f);
    return pass;
}

std::vector<glm::vec4> concat(const std::vector<Pass> &passes)
{
    std::vector<glm::vec4> out;
    for (const Pass &p : passes)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

const std::vector<PathMove> kTwoRuns = {travel(0, 0),  cut(4, 0),  cut(4, 3),
                                        travel(10, 0), cut(12, 0), cut(12, 5)};
const std::vector<glm::vec2> kRunA = {{0, 0}, {4, 0}, {4, 3}};
const std::vector<glm::vec2> kRunB = {{10, 0}, {12, 0}, {12, 5}};

TEST(FixedDepthPasses, CutsEachRunFlatAtTheBottomInOnePass)
{
    FBVH g;
    g.bottomZ = -5.0f;
    Pass a = flat(kRunA, -5.0f), b = flat(kRunB, -5.0f);
    a.back().w = 1.0f;
    b.back().w = 1.0f;
    EXPECT_EQ(g.emitFixedDepthPasses(kTwoRuns, true), concat({a, b}));
    // With ramps, each pass comes down from the ramp height with the bottom as its depth.
    g.rampEnabled = true;
    g.rampLength = 3.0f;
    g.rampAngle = 0.3f;
    g.rampHeight = 2.0f;
    EXPECT_EQ(g.emitFixedDepthPasses(kTwoRuns, true),
              concat({withRamp(g, flat(kRunA, -5.0f), true, 5.0f, -5.0f),
                      withRamp(g, flat(kRunB, -5.0f), true, 5.0f, -5.0f)}));
}

// The layers and their ramp arguments, the last pass at the bottom one step under the last
// layer; a step larger than the depth leaves only that last pass, entered from the ramp height.
TEST(FixedDepthPasses, StepsDownInLayersWithRampEntries)
{
    struct Case
    {
        float bottom;
        float step;
        std::vector<float> levels;
        float lastDepth;
    };
    const Case cases[] = {
        {-10.0f, 3.0f, {-3.0f, -6.0f, -9.0f}, 2.0f},
        {-2.0f, 3.0f, {}, 1.0f},
        {-6.0f, 2.0f, {-2.0f, -4.0f, -6.0f}, 2.0f},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.bottom);
        FBVH g;
        g.topZ = 0.0f;
        g.bottomZ = c.bottom;
        g.stepDown = c.step;
        g.rampEnabled = true;
        g.rampLength = 2.0f;
        g.stepRampAngle = 0.4f;
        g.rampAngle = 0.2f;
        g.rampHeight = 1.0f;
        std::vector<Pass> expected;
        for (std::size_t k = 0; k < c.levels.size(); ++k)
            for (const auto &run : {kRunA, kRunB})
                expected.push_back(
                    withRamp(g, flat(run, c.levels[k]), k == 0, c.step, c.levels[k]));
        for (const auto &run : {kRunA, kRunB})
            expected.push_back(
                withRamp(g, flat(run, c.bottom), c.levels.empty(), c.lastDepth, c.bottom));
        EXPECT_EQ(g.emitFixedDepthPasses(kTwoRuns, false), concat(expected));
    }
}

TEST(FixedDepthPasses, GroupsThePatternIntoCutRuns)
{
    FBVH g;
    g.bottomZ = -1.0f;
    const auto shapes = [&](const std::vector<PathMove> &points) {
        std::vector<std::vector<glm::vec2>> out;
        for (const Pass &p : passesOf(g.emitFixedDepthPasses(points, true))) {
            out.emplace_back();
            for (const glm::vec4 &q : p) {
                EXPECT_EQ(q.z, -1.0f);
                out.back().emplace_back(q.x, q.y);
            }
        }
        return out;
    };
    using Runs = std::vector<std::vector<glm::vec2>>;
    EXPECT_EQ(shapes(kTwoRuns), (Runs{kRunA, kRunB}));
    // A repeated travel point is one point, not a pass of its own.
    EXPECT_EQ(shapes({travel(0, 0), travel(0, 0), cut(4, 0), cut(4, 3)}), (Runs{kRunA}));
    // A pattern that ends in travel points still cuts its last run.
    EXPECT_EQ(shapes({travel(0, 0), cut(4, 0), cut(4, 3), travel(4, 3, 9), travel(8, 8, 9)}),
              (Runs{kRunA}));
    EXPECT_EQ(shapes({travel(0, 0), cut(4, 0), cut(4, 3), travel(9, 9)}), (Runs{kRunA}));
    EXPECT_TRUE(shapes({}).empty());
    EXPECT_TRUE(shapes({cut(1, 1)}).empty());
}

TEST(FixedDepthPasses, RefusesLayersThatCannotEnd)
{
    FBVH g;
    g.topZ = 0.0f;
    g.bottomZ = -5.0f;
    g.stepDown = 0.0f;
    EXPECT_THROW(g.emitFixedDepthPasses(kTwoRuns, false), ToolpathArgumentError);
    g.stepDown = std::nanf("");
    EXPECT_THROW(g.emitFixedDepthPasses(kTwoRuns, false), ToolpathArgumentError);
    g.stepDown = 1e-9f; // billions of layers
    EXPECT_THROW(g.emitFixedDepthPasses(kTwoRuns, false), ToolpathArgumentError);
    EXPECT_EQ(passesOf(g.emitFixedDepthPasses(kTwoRuns, true)).size(), 2u);
}

// Polylines as a drop leaves them: z is the surface under the tool.
const Polylines kDeep = {{{0, 0, -8}, {1, 0, -8}, {2, 0, -8}, {3, 0, -8}}};

TEST(ProjectedLayerPasses, ClampsEachLayerToTheSurfaceAndThinsFlatRuns)
{
    FBVH g;
    g.topZ = 0.0f;
    g.bottomZ = -6.0f;
    g.stepDown = 2.0f;
    std::vector<Pass> expected;
    for (float z : {-2.0f, -4.0f, -6.0f, -6.0f})
        expected.push_back({{0, 0, z, 0}, {3, 0, z, 1}});
    EXPECT_EQ(g.emitProjectedLayerPasses(kDeep, false), concat(expected));

    // A bump above a layer is followed; where the surface lies below it, the layer is cut.
    const Polylines bump = {{{0, 0, -8}, {1, 0, -3}, {2, 0, -1}, {3, 0, -3}, {4, 0, -8}}};
    const std::vector<Pass> passes = passesOf(g.emitProjectedLayerPasses(bump, false));
    ASSERT_EQ(passes.size(), 4u);
    const Pass secondLayer = {
        {0, 0, -4, 0}, {1, 0, -3, 0}, {2, 0, -1, 0}, {3, 0, -3, 0}, {4, 0, -4, 1}};
    // The thinning repeats each corner of a slope (end of one step, start of the next).
    Pass corners = passes[1];
    corners.erase(std::unique(corners.begin(), corners.end()), corners.end());
    EXPECT_EQ(corners, secondLayer);
}

TEST(ProjectedLayerPasses, RampsFollowTheLayersLeftToCut)
{
    FBVH g;
    g.topZ = 0.0f;
    g.stepDown = 2.0f;
    g.rampEnabled = true;
    g.rampLength = 2.0f;
    g.stepRampAngle = 0.4f;
    g.rampAngle = 0.2f;
    g.rampHeight = 1.0f;
    const Pass deep = {{0, 0, 0, 0}, {3, 0, 0, 0}};
    const auto at = [](const Pass &p, float z) {
        Pass q = p;
        for (glm::vec4 &v : q)
            v.z = z;
        return q;
    };
    // Three layers, then the last pass with its floor a step under the last layer.
    g.bottomZ = -6.0f;
    EXPECT_EQ(
        g.emitProjectedLayerPasses(kDeep, false),
        concat({withRamp(g, at(deep, -2), true, 2, -2), withRamp(g, at(deep, -4), false, 2, -4),
                withRamp(g, at(deep, -6), false, 2, -6), withRamp(g, at(deep, -6), false, 2, -8)}));
    // The part stands above the first layer everywhere: only the last pass, from the ramp
    // height, its floor where the layers stopped.
    const Polylines high = {{{0, 0, -1}, {1, 0, -1}, {2, 0, -1}, {3, 0, -1}}};
    EXPECT_EQ(g.emitProjectedLayerPasses(high, false),
              concat({withRamp(g, at(deep, -1), true, 2, -2)}));
    // A step deeper than the stock: no layer, the same last pass.
    g.bottomZ = -1.0f;
    EXPECT_EQ(g.emitProjectedLayerPasses(kDeep, false),
              concat({withRamp(g, at(deep, -1), true, 2, -2)}));
    // One pass over the surface, never below the bottom, its ramp as deep as the bottom.
    g.bottomZ = -5.0f;
    EXPECT_EQ(g.emitProjectedLayerPasses(kDeep, true),
              concat({withRamp(g, at(deep, -5), true, 5, -5)}));
}

TEST(ProjectedLayerPasses, LeavesOutWhatLiesAboveTheStock)
{
    FBVH g;
    g.topZ = 0.0f;
    g.bottomZ = -4.0f;
    g.stepDown = 2.0f;
    const Polylines above = {{{0, 0, 0.5f}, {1, 0, 0.5f}}, {{0, 1, -8}, {5, 1, -8}}};
    for (const Pass &p : passesOf(g.emitProjectedLayerPasses(above, false)))
        for (const glm::vec4 &q : p)
            EXPECT_EQ(q.y, 1.0f);
    EXPECT_TRUE(g.emitProjectedLayerPasses({}, false).empty());
    g.stepDown = 0.0f;
    EXPECT_THROW(g.emitProjectedLayerPasses(kDeep, false), ToolpathArgumentError);
}

// Dropped runs over a real surface: the single pass rests on it, each layer point lies at the
// higher of the layer and the surface, and no move between points cuts into the part beyond
// the knife map's sampling (a few micrometres for this ball) and the chord between samples.
TEST(ProjectedLayerPasses, DroppedRunsFollowThePartWithoutCuttingIntoIt)
{
    const std::vector<float> part = droporacle::rollingRelief();
    const droporacle::DropCutter oracle(part);
    const droporacle::Tool ball = droporacle::ballTool(1.0);
    FBVH g;
    g.cellSize = 0.05f;
    g.topZ = 3.0f;
    g.bottomZ = 0.0f;
    g.stepDown = 1.0f;
    g.zTolerance = 0.02f;
    g.setPartBvh(fbvh::makeDropHierarchy(part));
    g.buildKnifeMap(2.0f, 2.0f, 0.0f, 0.0f, fbvh::BallEnd, 0.0f, 0.0f);
    Polylines runs;
    for (float y = -6.0f; y <= 6.0f; y += 3.0f) {
        runs.emplace_back();
        for (float x = -6.0f; x <= 6.0f; x += 0.1f)
            runs.back().emplace_back(x, y, 0.0f);
    }
    const Polylines dropped = g.dropOntoPartThinned(runs);
    const double tolerance = 5e-3;
    for (bool single : {true, false}) {
        SCOPED_TRACE(single);
        const std::vector<Pass> passes = passesOf(g.emitProjectedLayerPasses(dropped, single));
        ASSERT_FALSE(passes.empty());
        for (const Pass &pass : passes) {
            for (std::size_t i = 0; i < pass.size(); ++i) {
                const glm::vec4 &p = pass[i];
                const double surface = *oracle.drop(ball, p.x, p.y);
                if (single)
                    EXPECT_NEAR(p.z, std::max(surface, double(g.bottomZ)), tolerance);
                else
                    EXPECT_GE(p.z, std::min(surface, double(g.topZ)) - tolerance);
                if (i + 1 == pass.size())
                    continue;
                const glm::dvec3 a(p), b(pass[i + 1]);
                const int samples = int(glm::length(b - a) / 0.1) + 1;
                for (int s = 0; s <= samples; ++s)
                    EXPECT_TRUE(droporacle::noGouge(
                        oracle, ball, a + (b - a) * (double(s) / samples), tolerance + 1e-3));
            }
        }
    }
}

} // namespace
