// The level passes of one group: every level of a contour or a line fill cut along one ring
// set made for the whole group, equal to the same levels each made alone, and a stop between
// levels keeping just the levels before it.

#include <cam/SupportLevels.h>

#include <toolpath/fitting/PathGenParams.h>
#include <toolpath/path/OffsetRingWorkers.h>
#include <toolpath/path/PassRequest.h>
#include <toolpath/path/PathHelper.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using namespace toolpath;

// A concave comb with two islands, turned 23 degrees and moved well off the origin.
std::vector<polygon> combWithIslands()
{
    const std::vector<std::vector<glm::dvec2>> rings{
        {{0, 0}, {70, 0}, {70, 45}, {55, 45}, {55, 18}, {42, 18}, {42, 45}, {0, 45}, {0, 0}},
        {{8, 8}, {20, 8}, {20, 20}, {8, 20}, {8, 8}},
        {{12, 28}, {32, 30}, {22, 38}, {12, 28}}};
    const double a = 23.0 * 3.14159265358979323846 / 180.0;
    const double c = std::cos(a), s = std::sin(a);
    std::vector<polygon> out;
    for (const std::vector<glm::dvec2> &ring : rings) {
        std::vector<glm::dvec2> placed;
        for (const glm::dvec2 &p : ring)
            placed.emplace_back(c * p.x - s * p.y + 141.5, s * p.x + c * p.y - 77.25);
        out.emplace_back(placed);
    }
    return out;
}

PathGenParams levelRequest()
{
    PathGenParams p;
    p.toolRadius = 2.0f;
    p.startDepth = 0.5f;
    p.endDepth = 3.0f;
    p.startZ = 5.0f;
    p.parallelAngle = 30.0f;
    p.enableLastLayer = true;
    p.finishStepDown = 0.25f;
    // Ramps make a level's entry its own: the first ramps in at the entry angle from above.
    p.useRamping = true;
    p.rampDistance = 4.0f;
    p.rampAngle = 0.2f;
    p.rampEntryAngle = 0.45f;
    p.rampZ = 1.5f;
    return p;
}

cam::SupportLevelPlan levelPlan(std::int32_t mode, float contourOffset)
{
    cam::SupportLevelPlan plan;
    plan.mode = mode;
    plan.orderCode = 4;
    plan.layerStep = 0.5f;
    plan.layerCount = 5;
    plan.contourOffset = contourOffset;
    plan.stepSpacing = 1.6f;
    plan.keepDirection = true;
    return plan;
}

// The request of each pass, every level built from the contours alone: no ring set handed in.
std::vector<PassRequest> passesAlone(const PathGenParams &params, const cam::SupportLevelPlan &plan)
{
    PassRequest base;
    base.mode = plan.mode;
    base.fillAngle = params.parallelAngle;
    base.fillStep = plan.stepSpacing;
    base.contourOffset = plan.contourOffset;
    base.useRamping = params.useRamping;
    base.rampDistance = params.rampDistance;
    base.rampAngle = params.rampAngle;
    base.rampEntryAngle = params.rampEntryAngle;
    base.rampZ = params.rampZ;
    base.keepDirection = plan.keepDirection;
    base.orderCode = plan.orderCode;
    base.toolRadius = params.toolRadius;
    base.retractPlaneZ = params.startZ;
    base.layerStep = plan.layerStep;
    std::vector<PassRequest> out;
    for (std::int32_t i = 0; i < plan.layerCount; ++i) {
        PassRequest r = base;
        r.firstPass = i == 0;
        r.passZ = double(-params.startDepth - float(i + 1) * plan.layerStep);
        out.push_back(r);
    }
    PassRequest finish = base;
    finish.finishPass = true;
    finish.passZ = -double(params.endDepth);
    finish.layerStep = params.finishStepDown;
    out.push_back(finish);
    return out;
}

std::string describe(const std::vector<PathMove> &moves, std::size_t i)
{
    const PathMove &m = moves[i];
    return "move " + std::to_string(i) + " (" + std::to_string(m.x) + ", " + std::to_string(m.y) +
           ", " + std::to_string(m.z) + ") kind " + std::to_string(m.kind);
}

void expectSameMoves(const std::vector<PathMove> &got, const std::vector<PathMove> &alone)
{
    ASSERT_EQ(got.size(), alone.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        const bool same = got[i].x == alone[i].x && got[i].y == alone[i].y &&
                          got[i].z == alone[i].z && got[i].kind == alone[i].kind;
        ASSERT_TRUE(same) << describe(got, i) << " where alone " << describe(alone, i);
    }
}

struct LevelCase
{
    const char *name;
    std::int32_t mode;
    float contourOffset;
};

const LevelCase kLevelCases[] = {
    {"zig-zag fill inside the tool radius", kZigZagFillPass, -2.0f},
    {"one-way fill inside the tool radius", kOneWayFillPass, -2.0f},
    {"contour inside", kContourPass, -2.0f},
    {"contour outside", kContourPass, 2.0f},
};

TEST(SupportLevels, EveryLevelOnTheSharedRingSetIsTheLevelMadeAlone)
{
    const std::vector<polygon> contours = combWithIslands();
    const PathGenParams params = levelRequest();
    for (const LevelCase &c : kLevelCases) {
        SCOPED_TRACE(c.name);
        const cam::SupportLevelPlan plan = levelPlan(c.mode, c.contourOffset);
        PathHelper levels;
        std::int32_t steps = 0;
        cam::generateSupportAwareLevels(levels, contours, params, plan,
                                        [&steps](std::int32_t, std::int32_t) { ++steps; });

        PathHelper alone;
        const std::vector<PassRequest> requests = passesAlone(params, plan);
        for (const PassRequest &r : requests)
            alone.processPassWithSupports(params, contours, r);
        alone.moves.push_back(toolpathPoint(alone.moves.back().x, alone.moves.back().y,
                                            params.startZ, kTravelMoveKind));

        EXPECT_EQ(steps, std::int32_t(requests.size()));
        // Every level cuts at its own depth.
        for (const PassRequest &r : requests) {
            bool cuts = false;
            for (const PathMove &m : levels.moves)
                cuts = cuts || (m.kind == kCutMoveKind && m.z == r.passZ);
            EXPECT_TRUE(cuts) << "nothing cut at z " << r.passZ;
        }
        expectSameMoves(levels.moves, alone.moves);
        EXPECT_EQ(levels.gcodeLines, alone.gcodeLines);
    }
}

// Helical contours: each ring of the contours is lapped down level by level on its own.
TEST(SupportLevels, HelicalLapsOnTheSharedRingAreTheLapsMadeAlone)
{
    const std::vector<polygon> contours = combWithIslands();
    PathGenParams params = levelRequest();
    params.useRamping = false;
    params.useHelix = true;
    params.useHelixRetract = true;
    params.retractLayerDepth = 0.75f;
    for (const float side : {-2.0f, 2.0f}) {
        SCOPED_TRACE(side);
        const cam::SupportLevelPlan plan = levelPlan(kContourPass, side);
        PathHelper levels;
        cam::generateSupportAwareLevels(levels, contours, params, plan, {});

        PathHelper alone;
        RingOffsetSettings once;
        once.firstOffset = plan.contourOffset;
        once.keepDirection = plan.keepDirection;
        const std::vector<polygon> rings = alone.offsetRings(contours, once, plan.orderCode);
        ASSERT_GE(rings.size(), 2u);
        for (const polygon &ring : rings) {
            const std::vector<polygon> one{ring};
            std::vector<PassRequest> requests = passesAlone(params, plan);
            for (PassRequest &r : requests) {
                r.contourOffset = 0.0;
                r.fillStep = 0.0;
                if (r.finishPass)
                    r.layerStep = plan.layerStep;
            }
            PassRequest retract = requests.front();
            retract.firstPass = false;
            retract.retractPass = true;
            retract.layerStep = float(params.retractLayerDepth);
            retract.passZ = requests.back().passZ;
            requests.push_back(retract);
            for (const PassRequest &r : requests)
                alone.processPassWithSupports(params, one, r);
        }
        expectSameMoves(levels.moves, alone.moves);
        EXPECT_EQ(levels.gcodeLines, alone.gcodeLines);
    }
}

struct Stopped
{
};

TEST(SupportLevels, AStopBetweenLevelsKeepsTheLevelsBeforeIt)
{
    const std::vector<polygon> contours = combWithIslands();
    const PathGenParams params = levelRequest();
    for (const LevelCase &c : kLevelCases) {
        SCOPED_TRACE(c.name);
        const cam::SupportLevelPlan plan = levelPlan(c.mode, c.contourOffset);
        constexpr std::int32_t kStopAfter = 3;
        PathHelper levels;
        std::int32_t calls = 0;
        EXPECT_THROW(cam::generateSupportAwareLevels(levels, contours, params, plan,
                                                     [&calls](std::int32_t done, std::int32_t) {
                                                         ++calls;
                                                         if (done == kStopAfter)
                                                             throw Stopped{};
                                                     }),
                     Stopped);
        EXPECT_EQ(calls, kStopAfter);

        PathHelper alone;
        const std::vector<PassRequest> requests = passesAlone(params, plan);
        for (std::int32_t i = 0; i < kStopAfter; ++i)
            alone.processPassWithSupports(params, contours, requests[std::size_t(i)]);
        expectSameMoves(levels.moves, alone.moves);
    }
}

} // namespace
