// Finishing and roughing over a part through the emission entries, every point and every link
// checked against the independent drop-cutter.

#include "DropCutterOracle.h"
#include "ProjectedFinishChecks.h"
#include "ReliefMeshes.h"

#include <toolpath/heightmap/FBVH.h>

#include <gcode/text/PathMove.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace projectedfinish {

using namespace fbvh;
using namespace projectedchecks;

// Raster rows across the relief, y from 2 to 18 every 2 mm, as segment pairs.
std::vector<std::vector<glm::dvec2>> reliefRows()
{
    std::vector<glm::dvec2> rows;
    for (int r = 0; r < 9; ++r) {
        const double y = 2.0 + 2.0 * r;
        rows.push_back({r % 2 ? 18.0 : 2.0, y});
        rows.push_back({r % 2 ? 2.0 : 18.0, y});
    }
    return {rows};
}

TEST(ProjectedFinish, EveryToolRestsOnTheReliefAndNeverCutsIntoIt)
{
    const std::vector<float> relief = reliefmeshes::reliefTriangles(20.0, 40);
    const droporacle::DropCutter oracle(relief);
    const float cell = 0.05f;
    for (const EmissionTool &tool : emissionTools(cell)) {
        SCOPED_TRACE(tool.name);
        FBVH generator;
        generator.cellSize = cell;
        generator.toolDiameter = float(2.0 * tool.oracle.radius);
        generator.bottomZ = -10.0f;
        generator.safeHeight = 5.0f;
        tool.build(generator);
        generator.setPartBvh(fbvh::makeDropHierarchy(relief));
        generator.emitPaths({}, {}, reliefRows(), true, false, true);
        const std::vector<glm::vec4> &out = generator.pathPoints;
        ASSERT_GT(out.size(), 9u * 300u);
        const double tolerance = tool.tolerance(reliefmeshes::kReliefSlope);
        for (const glm::vec4 &p : out)
            ASSERT_TRUE(droporacle::restsOnPart(oracle, tool.oracle, p, tolerance, -10.0));
        expectLinksClear(oracle, tool.oracle, out, tolerance);
    }
}

TEST(ProjectedFinish, LayersNeverCutIntoTheReliefNorGoBelowTheBottom)
{
    const std::vector<float> relief = reliefmeshes::reliefTriangles(20.0, 40);
    const droporacle::DropCutter oracle(relief);
    const float cell = 0.05f;
    const EmissionTool tool = emissionTools(cell)[0]; // the ball
    FBVH generator;
    generator.cellSize = cell;
    generator.toolDiameter = float(2.0 * tool.oracle.radius);
    generator.topZ = 2.0f;
    generator.bottomZ = -1.3f;
    generator.stepDown = 0.8f;
    generator.safeHeight = 5.0f;
    tool.build(generator);
    generator.setPartBvh(fbvh::makeDropHierarchy(relief));
    for (bool pairs : {true, false}) {
        SCOPED_TRACE(pairs);
        generator.emitPaths({}, {}, reliefRows(), false, false, pairs);
        const std::vector<glm::vec4> out = generator.pathPoints;
        ASSERT_FALSE(out.empty());
        const double tolerance = tool.tolerance(reliefmeshes::kReliefSlope);
        for (const glm::vec4 &p : out) {
            ASSERT_TRUE(droporacle::noGouge(oracle, tool.oracle, p, tolerance));
            ASSERT_GE(p.z, generator.bottomZ);
        }
        expectLinksClear(oracle, tool.oracle, out, tolerance);
    }
}

TEST(ProjectedFinish, LayerLinkOverARibBetweenRowsBreaks)
{
    // A plate at -5 with thin ribs up to 0 between the ends of two rows 4 mm apart. The rows'
    // ends rest on the ribs' edges, 0.68 below its top, within a step of the level of -2; the
    // straight link between them would cut through the rib, yet it is shorter than the
    // 1.05-diameter break distance of a 6 mm ball.
    std::vector<float> part;
    reliefmeshes::appendBlock(part, -4, -4, -6, 14, 8, -5);
    reliefmeshes::appendBlock(part, 9.9, 1.9, -5, 10.1, 2.1, 0);
    reliefmeshes::appendBlock(part, -0.1, 1.9, -5, 0.1, 2.1, 0);
    const droporacle::DropCutter oracle(part);
    const droporacle::Tool ball = droporacle::ballTool(3.0);
    for (bool pairs : {true, false}) {
        SCOPED_TRACE(pairs);
        FBVH generator;
        generator.cellSize = 0.05f;
        generator.toolDiameter = 6.0f;
        generator.topZ = 0.0f;
        generator.bottomZ = -2.0f;
        generator.stepDown = 2.0f;
        generator.safeHeight = 5.0f;
        generator.buildKnifeMap(6.0f, 6.0f, 0.0f, 0.0f, BallEnd, 0.0f, 10.0f);
        generator.setPartBvh(fbvh::makeDropHierarchy(part));
        // Two rows, however the chain orders them: each link between them passes a rib.
        const std::vector<std::vector<glm::dvec2>> rows =
            pairs ? std::vector<std::vector<glm::dvec2>>{{{0, 0}, {10, 0}, {10, 4}, {0, 4}}}
                  : std::vector<std::vector<glm::dvec2>>{{{0, 0}, {10, 0}}, {{10, 4}, {0, 4}}};
        generator.emitPaths({}, {}, rows, false, false, pairs);
        const std::vector<glm::vec4> out = generator.pathPoints;
        ASSERT_FALSE(out.empty());
        // The rows touch the rib's corners, which the knife cells sample one cell apart: the
        // ball's flank there is steep, so a tenth of a millimetre stands for touching.
        expectLinksClear(oracle, ball, out, 0.1);
    }
}

TEST(ProjectedRoughing, LeavesTheAllowanceAndNeverGouges)
{
    const std::vector<float> relief = reliefmeshes::reliefTriangles(20.0, 40);
    const droporacle::DropCutter oracle(relief);
    const float cell = 0.05f;
    const float allowance = 0.5f;
    FBVH generator;
    generator.cellSize = cell;
    generator.toolDiameter = 3.0f;
    generator.topZ = 2.5f;
    generator.bottomZ = -2.0f;
    generator.stepDown = 1.0f;
    generator.safeHeight = 5.0f;
    generator.zTolerance = 0.02f;
    generator.buildKnifeMap(3.0f, 3.0f, 0.0f, allowance, BallEnd, 0.0f, 10.0f);
    generator.setPartBvh(fbvh::makeDropHierarchy(relief));
    // A zig-zag over the relief the way the toolpath builder gives it: a travel point, then
    // cut moves along the rows and across between them.
    std::vector<gcode::PathMove> moves;
    const auto add = [&](double x, double y, bool cut) {
        gcode::PathMove m;
        m.x = x;
        m.y = y;
        m.z = 0.0;
        m.kind = cut ? gcode::kCutMoveKind : gcode::kTravelMoveKind;
        moves.push_back(m);
    };
    add(2, 2, false);
    for (int r = 0; r < 5; ++r) {
        const double y = 2.0 + 4.0 * r;
        add(r % 2 ? 2.0 : 18.0, y, true);
        if (r < 4)
            add(r % 2 ? 2.0 : 18.0, y + 4.0, true);
    }
    const droporacle::Tool ball = droporacle::ballTool(1.5);
    const double tolerance = EmissionTool::ballTolerance();
    const std::vector<float> levels{1.5f, 0.5f, -0.5f, -1.5f, -2.0f};
    for (bool single : {true, false}) {
        SCOPED_TRACE(single);
        generator.emitLayerPaths(moves, single, false);
        const std::vector<glm::vec4> out = generator.pathPoints;
        ASSERT_FALSE(out.empty());
        int resting = 0;
        for (const glm::vec4 &p : out) {
            const double surface = oracle.drop(ball, p.x, p.y).value_or(generator.bottomZ);
            // Never into the allowance beyond the thinning's height tolerance.
            ASSERT_GE(p.z, surface + allowance - generator.zTolerance - tolerance)
                << p.x << ", " << p.y;
            const bool atLevel = std::any_of(levels.begin(), levels.end(), [&](float level) {
                return std::abs(p.z - level) < 1e-4f;
            });
            if (!atLevel) {
                // Not clamped to a level: it rests on the part with the allowance.
                EXPECT_NEAR(p.z, surface + allowance, tolerance) << p.x << ", " << p.y;
                ++resting;
            }
        }
        EXPECT_GT(resting, 100);
        // The links: the tool cuts into the part nowhere, whatever the thinning left out.
        expectLinksClear(oracle, ball, out, tolerance);
    }
}

} // namespace projectedfinish
