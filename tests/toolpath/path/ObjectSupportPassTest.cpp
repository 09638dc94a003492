#include "RegionOracle.h"
#include "SupportFixtures.h"

#include <toolpath/fitting/PathGenParams.h>
#include <toolpath/path/PassRequest.h>
#include <toolpath/path/PathHelper.h>

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

// Named, so that its helpers hide those of the tests built in the same unit.
namespace objectsupportpass {

using namespace toolpath;
using toolpathtest::squareRing;

constexpr double kPassZ = -2.5;
constexpr double kTop = kPassZ + 2.0;
constexpr double kHalfLength = 3.0;
constexpr double kHalfWidth = 1.0;
// Offsets land within about 1e-4 of the exact ring.
constexpr double kTolerance = 2e-3;

std::vector<polygon> squareContours(double side)
{
    Polyline ring = squareRing(0, 0, side);
    ring.push_back(ring.front());
    return {polygon(ring)};
}

// The vertices of the pass and points along every feed, since a cut may cross a support
// between two vertices; visit(point, index of the vertex it belongs to).
template <typename Visit>
void forEachPointAlongFeeds(const std::vector<ToolpathPoint> &pass, Visit visit)
{
    for (std::size_t i = 0; i < pass.size(); ++i) {
        const glm::dvec3 b(pass[i].x, pass[i].y, pass[i].z);
        visit(b, i);
        if (i == 0 || pass[i].kind != kCutMoveKind)
            continue;
        const glm::dvec3 a(pass[i - 1].x, pass[i - 1].y, pass[i - 1].z);
        for (double t : {0.25, 0.5, 0.75})
            visit(a + t * (b - a), i);
    }
}

struct PassCase
{
    const char *name;
    std::int32_t mode;
    double contourOffset;
    bool helical; // helical contour turns, or the helical entry of a clearing
    bool triangle;
    glm::dvec2 centre; // of the support, on the path
};

std::string caseName(const testing::TestParamInfo<PassCase> &info)
{
    return std::string(info.param.name) + (info.param.triangle ? "Triangle" : "Box");
}

void PrintTo(const PassCase &c, std::ostream *out)
{
    *out << c.name << (c.triangle ? " triangle" : " box");
}

class ObjectSupportPass : public testing::TestWithParam<PassCase>
{
};

// A box or triangle support 6 long and 2 wide along x, standing on the path of each kind of
// pass: every point over it is at least at its height profile, every point beside it stays
// where the pass runs without it, and the tool does rise to the top.
TEST_P(ObjectSupportPass, RaisesOnlyOverTheSupport)
{
    const PassCase &c = GetParam();
    PathHelper helper;
    helper.supports.push_back(test::makeTabSupport(c.triangle, {c.centre.x, c.centre.y, kPassZ - 0.001},
                                     {2 * kHalfLength, 2 * kHalfWidth, 2.001}, {1, 0, 0},
                                     float(kPassZ), float(kTop)));
    PathGenParams params;
    params.useHelix = c.helical && c.mode == kContourPass;
    params.spiral = c.helical && c.mode == kOffsetClearingPass;
    PassRequest request;
    request.toolRadius = 1.0;
    request.secondRadius = 1.0f; // the tool's disc: the offset keeps its finishing polygons
    request.mode = c.mode;
    request.contourOffset = c.contourOffset;
    request.fillStep = 1.0;
    request.passZ = kPassZ;
    request.layerStep = 1.0f;
    const std::vector<ToolpathPoint> pass =
        helper.processPassWithSupports(params, squareContours(40), request);
    ASSERT_FALSE(pass.empty());
    EXPECT_EQ(helper.moves.size(), pass.size());

    // A helical turn or entry descends one layer step (one step down) onto the pass depth.
    const double highestBeside = c.helical ? kPassZ + request.layerStep : kPassZ;
    std::size_t over = 0;
    bool reachesTop = false;
    bool descends = false; // some point beside the support above the pass depth
    auto check = [&](const glm::dvec3 &p, std::size_t i) {
        const double along = std::fabs(p.x - c.centre.x);
        const double across = std::fabs(p.y - c.centre.y);
        if (along < kHalfLength - kTolerance && across < kHalfWidth - kTolerance) {
            const double profile =
                c.triangle ? kTop - along / kHalfLength * (kTop - kPassZ) : kTop;
            EXPECT_GE(p.z, profile - 1e-9) << i << ": " << p.x << "," << p.y;
            reachesTop = reachesTop || std::fabs(p.z - kTop) < 1e-9;
            ++over;
        } else if (along > kHalfLength + kTolerance || across > kHalfWidth + kTolerance) {
            EXPECT_GE(p.z, kPassZ) << i << ": " << p.x << "," << p.y;
            EXPECT_LE(p.z, highestBeside + 1e-9) << i << ": " << p.x << "," << p.y;
            descends = descends || p.z > kPassZ + 0.5 * request.layerStep;
            if (!c.helical) {
                EXPECT_EQ(p.z, kPassZ) << i << ": " << p.x << "," << p.y;
            }
        }
    };
    for (std::size_t i = 0; i < pass.size(); ++i)
        ASSERT_TRUE(std::isfinite(pass[i].z)) << i;
    forEachPointAlongFeeds(pass, check);
    EXPECT_GT(over, 0u) << "no point of the pass over the support";
    EXPECT_TRUE(reachesTop);
    EXPECT_EQ(descends, c.helical);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, ObjectSupportPass,
    testing::Values(PassCase{"Contour", kContourPass, -1.0, false, false, {20, 1}},
                    PassCase{"Contour", kContourPass, -1.0, false, true, {20, 1}},
                    PassCase{"Clearing", kOffsetClearingPass, -1.0, false, false, {20, 1}},
                    PassCase{"Clearing", kOffsetClearingPass, -1.0, false, true, {20, 1}},
                    PassCase{"SpiralClearing", kOffsetClearingPass, -1.0, true, false, {20, 1}},
                    PassCase{"SpiralClearing", kOffsetClearingPass, -1.0, true, true, {20, 1}},
                    PassCase{"Fill", kZigZagFillPass, 0.0, false, false, {20, 20.5}},
                    PassCase{"Fill", kZigZagFillPass, 0.0, false, true, {20, 20.5}},
                    PassCase{"Helical", kContourPass, -1.0, true, false, {20, 1}},
                    PassCase{"Helical", kContourPass, -1.0, true, true, {20, 1}}),
    caseName);

// The helical retract over a box climbs turn by turn to the retract plane, passes over the box
// at least at its top and stays in the pass with its G-code lines.
TEST(ObjectSupportRetract, ClimbsOverTheSupportToTheRetractPlane)
{
    PathHelper helper;
    helper.supports.push_back(test::makeTabSupport(false, {20, 1, kPassZ - 0.001},
                                     {2 * kHalfLength, 2 * kHalfWidth, 2.001}, {1, 0, 0},
                                     float(kPassZ), float(kTop)));
    PathGenParams params;
    params.useHelix = true;
    params.useHelixRetract = true;
    params.retractLayerDepth = 2.0f;
    PassRequest request;
    request.contourOffset = -1.0;
    request.passZ = kPassZ;
    request.layerStep = 1.0f;
    request.retractPass = true;
    request.retractPlaneZ = 1.0;
    const std::vector<ToolpathPoint> pass =
        helper.processPassWithSupports(params, squareContours(40), request);
    ASSERT_FALSE(pass.empty());
    EXPECT_EQ(helper.moves.size(), pass.size());
    EXPECT_FALSE(helper.gcodeLines.empty());
    EXPECT_EQ(pass.back().z, request.retractPlaneZ);
    std::size_t over = 0;
    forEachPointAlongFeeds(pass, [&](const glm::dvec3 &p, std::size_t i) {
        EXPECT_GE(p.z, kPassZ) << i;
        EXPECT_LE(p.z, request.retractPlaneZ) << i;
        if (std::fabs(p.x - 20) < kHalfLength - kTolerance &&
            std::fabs(p.y - 1) < kHalfWidth - kTolerance) {
            EXPECT_GE(p.z, kTop - 1e-9) << i;
            ++over;
        }
    });
    EXPECT_GT(over, 0u);
}

} // namespace objectsupportpass
