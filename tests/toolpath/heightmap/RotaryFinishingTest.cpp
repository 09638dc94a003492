#include "RotaryTestParts.h"

#include <toolpath/ToolpathError.h>
#include <toolpath/heightmap/FBVH.h>

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include <cmath>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace rotaryfinishingtest {

using namespace fbvh;
using rotarytest::Facet;
using rotarytest::Station;

constexpr double kDegree = 3.14159265358979323846 / 180.0;

// A 20 mm cylinder 20 long with a 2 mm deep groove from x 8 to 12 and a flat facet 8.5 from the
// axis facing +y, about the line through pivot.
std::vector<BvhTriangle> groovedCylinder(const glm::vec3 &pivot)
{
    const std::vector<Station> profile{{0.0, 10.0}, {8.0, 10.0}, {8.0, 8.0},
                                       {12.0, 8.0}, {12.0, 10.0}, {20.0, 10.0}};
    return rotarytest::solidOfRevolution(profile, 360, Facet{90.0 * kDegree, 8.5},
                                         glm::dvec3(pivot));
}

struct FinishCase
{
    const char *name;
    glm::vec3 pivot;
    float workStart; // work area's low x relative to the pivot
    int alongAxis;
    bool ramp;
};

class RotaryFinishing : public ::testing::TestWithParam<FinishCase>
{
};

// Every contact point, turned back by its code, holds the ball's centre at least the radius
// from the model (the exact distance to every triangle), and within a little more of it: the
// tool follows the surface without cutting into the groove's walls or the facet's edges.
TEST_P(RotaryFinishing, BallTouchesTheModelAndNeverCutsIntoIt)
{
    const FinishCase &k = GetParam();
    const float ballRadius = 1.5f;
    const std::vector<BvhTriangle> part = groovedCylinder(k.pivot);
    FBVH generator;
    generator.loadTriangles(part);
    generator.cellSize = 0.1f;
    generator.buildKnifeMap(2 * ballRadius, 2 * ballRadius, 0.0f, 0.0f, BallEnd, 0.0f, 0.0f);
    generator.stepOver = 1.0f;
    generator.stepDown = 2.0f;
    generator.restrictToStock = true;
    // Below the part's radius: only the entry point may come down to it.
    generator.safeHeight = 5.0f;
    generator.rampEnabled = k.ramp;
    generator.rampLength = 2.0f;
    generator.stepRampAngle = 0.3f;
    generator.rampHeight = 1.0f;
    FBVH::RotaryScene scene;
    scene.pivot = k.pivot;
    scene.workArea = Box3::fromPoints(k.pivot + glm::vec3(k.workStart, -12, -12),
                                      k.pivot + glm::vec3(25, 12, 12));
    scene.meshBoxes = {Box3::fromPoints(k.pivot + glm::vec3(0, -10, -10),
                                        k.pivot + glm::vec3(20, 10, 10))};
    generator.buildOnGpu(scene, k.alongAxis);

    const std::vector<glm::vec4> points = generator.passList();
    const std::vector<std::int32_t> codes = generator.passCodes();
    ASSERT_GT(points.size(), 1000u);
    EXPECT_EQ(codes.size(), points.size());
    EXPECT_EQ(generator.passFlags().size(), points.size());
    EXPECT_EQ(generator.passCellPoints().size(), points.size());
    EXPECT_EQ(generator.passFeeds().size(), points.size());

    const rotarytest::BruteDistance distance(part);
    double closest = 1e9;
    double farthest = 0.0;
    std::size_t contacts = 0;
    for (std::size_t i = 1; i < points.size(); ++i) {
        const glm::vec4 &p = points[i];
        const double a = double(codes[i]) / 1000.0 * kDegree;
        const double rho = std::hypot(double(p.y), double(p.z));
        // The code is the point's angle about the axis.
        ASSERT_NEAR(rho * std::sin(a), p.y, 2e-3) << "point " << i;
        ASSERT_NEAR(rho * std::cos(a), p.z, 2e-3) << "point " << i;
        const glm::dvec3 centre = glm::dvec3(k.pivot) +
                                  glm::dvec3(p.x, (rho + ballRadius) * std::sin(a),
                                             (rho + ballRadius) * std::cos(a));
        const double d = distance(centre);
        closest = std::min(closest, d);
        if (p.w == 0.1f) {
            ++contacts;
            farthest = std::max(farthest, d);
        }
    }
    EXPECT_GT(contacts, 1000u);
    // Each point's height is the tool dropped onto the triangles, not read off the 0.1 mm
    // samples: an edge between two of them (the groove's rims, the facet's sides) is still
    // touched, never cut.
    EXPECT_GE(closest, ballRadius - 1e-3) << "closest " << closest;
    // Rings rest on the part. Lines along the axis also keep above the least depth over a
    // step-wide strip of columns (1 mm here), so on the facet's flanks they ride above it.
    EXPECT_LE(farthest, ballRadius + (k.alongAxis != 0 ? 0.2 : 1e-3)) << "farthest " << farthest;

    // The entry point comes down to the safe height, never into the part.
    EXPECT_FLOAT_EQ(points.front().y, 0.0f);
    EXPECT_GE(points.front().z, 10.0f - 1e-3f);
    EXPECT_LE(points.front().z, 10.0f + 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(
    Parts, RotaryFinishing,
    ::testing::Values(FinishCase{"RingsPivotAtOrigin", glm::vec3(0, 0, 0), 0.0f, 0, false},
                      FinishCase{"RingsPivotOffset", glm::vec3(4, 6, -3), -5.0f, 0, false},
                      FinishCase{"AxialPivotOffset", glm::vec3(-7, -2, 5), -3.0f, 1, false},
                      FinishCase{"RingsWithRamp", glm::vec3(4, 6, -3), -5.0f, 0, true},
                      FinishCase{"AxialWithRamp", glm::vec3(0, 0, 0), -3.0f, 1, true}),
    [](const auto &param) { return std::string(param.param.name); });

TEST(RotaryFinishing, RingCodesGrowByOneTurnPerRing)
{
    FBVH generator;
    generator.loadTriangles(groovedCylinder(glm::vec3(2, 3, 4)));
    generator.cellSize = 0.2f;
    generator.buildKnifeMap(2.0f, 2.0f, 0.0f, 0.0f, BallEnd, 0.0f, 0.0f);
    generator.stepOver = 2.0f;
    FBVH::RotaryScene scene;
    scene.pivot = glm::vec3(2, 3, 4);
    scene.workArea = Box3::fromPoints(scene.pivot + glm::vec3(-2, -11, -11),
                                      scene.pivot + glm::vec3(22, 11, 11));
    scene.meshBoxes = {Box3::fromPoints(scene.pivot + glm::vec3(0, -10, -10),
                                        scene.pivot + glm::vec3(20, 10, 10))};
    generator.codeOffset = 500;
    generator.buildOnGpu(scene, 0);
    const std::vector<std::int32_t> codes = generator.passCodes();
    const std::vector<glm::vec4> points = generator.passList();
    ASSERT_GT(codes.size(), 2u);
    // Never back, at most a column's angle at a time, a full turn per ring.
    const int columnStep = (360000 + generator.columns - 1) / generator.columns;
    std::map<float, int> pointsAtX;
    for (std::size_t i = 1; i < codes.size(); ++i) {
        ASSERT_GE(codes[i], codes[i - 1]);
        ASSERT_LE(codes[i] - codes[i - 1], columnStep * 2) << i;
        ++pointsAtX[points[i].x];
    }
    int rings = 0;
    for (const auto &[x, count] : pointsAtX)
        rings += count > generator.columns / 2 ? 1 : 0;
    ASSERT_GT(rings, 3);
    // Each ring is one turn and the next starts where it closed.
    EXPECT_EQ(codes.front(), 500);
    EXPECT_EQ(codes.back() - codes.front(), 360000 * rings);
}

TEST(RotaryFinishing, NoPartOrNoCylinderGivesNoPasses)
{
    FBVH generator;
    generator.cellSize = 0.1f;
    generator.buildKnifeMap(2.0f, 2.0f, 0.0f, 0.0f, BallEnd, 0.0f, 0.0f);
    FBVH::RotaryScene scene;
    scene.workArea = Box3::fromPoints(glm::vec3(0, -5, -5), glm::vec3(10, 5, 5));
    generator.buildOnGpu(scene, 0);
    EXPECT_TRUE(generator.passList().empty());
    EXPECT_EQ(generator.columns, 0);
    // A part on the axis itself: a zero diameter.
    scene.meshBoxes = {Box3::fromPoints(glm::vec3(0, 0, 0), glm::vec3(10, 0, 0))};
    scene.workArea = Box3::fromPoints(glm::vec3(0, 0, 0), glm::vec3(10, 0, 0));
    generator.buildOnGpu(scene, 1);
    EXPECT_TRUE(generator.passList().empty());
}

TEST(RotaryFinishing, RefusesSettingsThatCannotEnd)
{
    FBVH generator;
    FBVH::RotaryScene scene;
    scene.workArea = Box3::fromPoints(glm::vec3(0, -5, -5), glm::vec3(10, 5, 5));
    generator.cellSize = 0.1f;
    EXPECT_THROW(generator.buildOnGpu(scene, 0), ToolpathArgumentError); // no knife map
    generator.buildKnifeMap(2.0f, 2.0f, 0.0f, 0.0f, BallEnd, 0.0f, 0.0f);
    generator.stepOver = 0.0f;
    EXPECT_THROW(generator.buildOnGpu(scene, 0), ToolpathArgumentError);
    generator.stepOver = 1.0f;
    generator.rampEnabled = true;
    generator.rampLength = 0.0f;
    EXPECT_THROW(generator.buildOnGpu(scene, 0), ToolpathArgumentError);
}

} // namespace rotaryfinishingtest
