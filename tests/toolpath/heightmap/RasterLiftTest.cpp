// The rest passes over a block standing on a plate, checked against the tests' brute-force
// drop-cutter: along every move in the material no point of the part, raised by the stock to
// leave, lies deeper inside the tool than 0.01 mm.

#include "DropCutterOracle.h"

#include <gcode/text/PathMove.h>
#include <toolpath/heightmap/FBVH.h>

#include <gtest/gtest.h>

#include <glm/common.hpp>
#include <glm/mat4x4.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace rasterlift {

using namespace fbvh;

void addBox(std::vector<BvhTriangle> &out, std::vector<float> &vertices, const glm::vec3 &lo,
            const glm::vec3 &hi)
{
    const glm::vec3 c[8] = {{lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, hi.y, lo.z},
                            {lo.x, hi.y, lo.z}, {lo.x, lo.y, hi.z}, {hi.x, lo.y, hi.z},
                            {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}};
    const int faces[12][3] = {{0, 2, 1}, {0, 3, 2}, {4, 5, 6}, {4, 6, 7}, {0, 1, 5}, {0, 5, 4},
                              {1, 2, 6}, {1, 6, 5}, {2, 3, 7}, {2, 7, 6}, {3, 0, 4}, {3, 4, 7}};
    for (const auto &f : faces) {
        out.emplace_back(c[f[0]], c[f[1]], c[f[2]]);
        for (int k : f)
            vertices.insert(vertices.end(), {c[k].x, c[k].y, c[k].z});
    }
}

// The tool with every point within depth of its surface taken away.
droporacle::Tool eroded(const droporacle::Tool &tool, double depth)
{
    return {tool.radius - depth, std::max(0.0, tool.cornerRadius - depth)};
}

// How deep the part raised by the allowance reaches into the tool with its tip at p: 0 when
// no deeper than the tolerance, else found by halving to 1e-4 mm.
double depthAt(const droporacle::DropCutter &part, const droporacle::Tool &tool,
               const glm::dvec3 &p, double allowance, double tolerance)
{
    const auto cuts = [&](double depth) {
        const std::optional<double> z = part.drop(eroded(tool, depth), p.x, p.y);
        return z && *z > p.z - allowance + depth + 1e-9;
    };
    if (!cuts(tolerance))
        return 0.0;
    double lo = tolerance, hi = tool.radius * 0.99;
    if (cuts(hi))
        return hi;
    while (hi - lo > 1e-4) {
        const double mid = 0.5 * (lo + hi);
        (cuts(mid) ? lo : hi) = mid;
    }
    return hi;
}

// The deepest the part raised by the allowance reaches into the tool beyond the tolerance
// along the moves in the material, sampled every 0.01 mm; 0 when nowhere.
double worstReach(const std::vector<glm::vec4> &passes, const droporacle::DropCutter &part,
                  const droporacle::Tool &tool, double allowance, double tolerance,
                  std::string &where)
{
    double worst = 0.0;
    for (std::size_t k = 0; k + 1 < passes.size(); ++k) {
        if (passes[k].w >= 0.1f)
            continue;
        const glm::dvec3 a(passes[k]), b(passes[k + 1]);
        const int steps = std::max(1, int(std::ceil(std::hypot(b.x - a.x, b.y - a.y) / 0.01)));
        for (int s = 0; s <= steps; ++s) {
            const double d =
                depthAt(part, tool, glm::mix(a, b, double(s) / steps), allowance, tolerance);
            if (d > worst) {
                worst = d;
                where = "(" + std::to_string(a.x) + ", " + std::to_string(a.y) + ", " +
                        std::to_string(a.z) + ") to (" + std::to_string(b.x) + ", " +
                        std::to_string(b.y) + ", " + std::to_string(b.z) + ")";
            }
        }
    }
    return worst;
}

// The rest passes of a tool over the part itself (no stock left by an earlier tool), as one
// surface-following pass and in levels: they too step off the block's top edges.
TEST(RestPasses, StepOffTheWallsWithoutCuttingIntoThem)
{
    std::vector<BvhTriangle> triangles;
    std::vector<float> vertices;
    addBox(triangles, vertices, {0, 0, -5}, {10, 10, -4});
    addBox(triangles, vertices, {3.03f, 3.03f, -4}, {6.97f, 6.97f, 0});
    const droporacle::DropCutter oracle(vertices);
    // Rows across the block as segment pairs.
    std::vector<glm::dvec2> rows;
    for (double y = 1.0; y < 10.0; y += 1.3)
        rows.insert(rows.end(), {{-2.0, y}, {12.0, y}});
    for (const std::int32_t type : {0, 1}) // ball, flat
        for (const bool single : {true, false}) {
            SCOPED_TRACE(::testing::Message()
                         << (type == 0 ? "ball" : "flat") << (single ? ", one pass" : ", levels"));
            FBVH generator;
            generator.cellSize = 0.1f;
            generator.toolDiameter = 3.0f;
            generator.topZ = 0.0f;
            generator.bottomZ = -5.0f;
            generator.stepDown = 2.0f;
            generator.setPartBvh(fbvh::makeDropHierarchy(vertices));
            generator.buildKnifeMap(3.0f, 3.0f, 0.0f, 0.0f, type == 0 ? BallEnd : FlatEnd, 0.0f,
                                    10.0f);
            toolpath::PathGenParams params;
            params.toolType = type;
            params.toolRadius = 1.5f;
            params.tipRadius = 0.0f;
            generator.emitRestPaths(params, nullptr, {}, {}, {rows}, single, false, true);
            const std::vector<glm::vec4> passes = generator.passList();
            ASSERT_GT(passes.size(), 20u);
            std::string where;
            const double reach = worstReach(
                passes, oracle, type == 0 ? droporacle::ballTool(1.5) : droporacle::flatTool(1.5),
                0.0, 0.01, where);
            std::printf("[rasterlift] rest %s%s: %zu points, reaches %.4f mm into the part\n",
                        type == 0 ? "ball" : "flat", single ? ", one pass" : ", levels",
                        passes.size(), reach);
            EXPECT_EQ(reach, 0.0) << "up to " << reach << " mm on the move " << where;
        }
}

} // namespace rasterlift
