// The drop-cutter oracle against closed forms (planes, a vertex, a ridge edge) and against a
// dense sampling of random triangles, so that the drop tests can lean on it.

#include "DropCutterOracle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

using droporacle::DropCutter;
using droporacle::Tool;

// Two triangles of the plane z = z0 + gx x + gy y over [-50, 50]^2.
std::vector<float> tiltedPlane(double z0, double gx, double gy)
{
    const auto z = [&](double x, double y) { return float(z0 + gx * x + gy * y); };
    return {-50, -50, z(-50, -50), 50, -50, z(50, -50), 50,  50, z(50, 50),
            -50, -50, z(-50, -50), 50, 50,  z(50, 50),  -50, 50, z(-50, 50)};
}

// A long roof along y with its ridge at z 0 and flanks falling `slope` per mm.
std::vector<float> roof(double slope)
{
    const float low = float(-10.0 * slope);
    return {0, -20, 0, -10, -20, low, -10, 20,  low, 0, -20, 0, -10, 20, low, 0,  20, 0,
            0, -20, 0, 10,  20,  low, 10,  -20, low, 0, -20, 0, 0,   20, 0,   10, 20, low};
}

TEST(DropCutterOracle, RestsOnTiltedPlanesAsTheClosedFormsSay)
{
    const double gx = 0.3, gy = -0.4; // |g| = 0.5
    const double g = std::hypot(gx, gy);
    const DropCutter part(tiltedPlane(2.0, gx, gy));
    const double x = 1.5, y = -2.0;
    const double planeZ = 2.0 + gx * x + gy * y;
    const double nz = 1.0 / std::sqrt(1.0 + g * g);
    struct Case
    {
        Tool tool;
        double expected;
    };
    const Case cases[] = {
        {droporacle::flatTool(3.0), planeZ + 3.0 * g},
        {droporacle::ballTool(3.0), planeZ + 3.0 / nz - 3.0},
        {droporacle::bullTool(3.0, 1.0), planeZ + 2.0 * g + 1.0 * (1.0 / nz - 1.0)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.tool.cornerRadius);
        ASSERT_TRUE(part.drop(c.tool, x, y).has_value());
        EXPECT_NEAR(*part.drop(c.tool, x, y), c.expected, 1e-9);
    }
}

TEST(DropCutterOracle, TouchesALoneVertexWithTheToolsProfile)
{
    // The apex at (0, 0, 1); the facet and its edges fall away steeply towards +x and +y.
    const DropCutter part({0, 0, 1, 10, 0, -100, 0, 10, -100});
    const double d = std::sqrt(0.5);
    struct Case
    {
        Tool tool;
        double expected;
    };
    const Case cases[] = {
        {droporacle::flatTool(1.0), 1.0},
        {droporacle::ballTool(1.0), 1.0 - (1.0 - std::sqrt(1.0 - d * d))},
        {droporacle::bullTool(1.0, 0.5), 1.0 - (0.5 - std::sqrt(0.25 - (d - 0.5) * (d - 0.5)))},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.tool.cornerRadius);
        EXPECT_NEAR(*part.drop(c.tool, -0.5, -0.5), c.expected, 1e-9);
    }
    // Out of reach: nothing under the tool.
    EXPECT_FALSE(part.drop(droporacle::ballTool(1.0), -1.0, -1.0).has_value());
}

TEST(DropCutterOracle, TouchesARidgeEdgeBetweenSteepFlanks)
{
    const DropCutter part(roof(10.0));
    for (double d : {0.0, 0.3, 0.5, 0.9}) {
        SCOPED_TRACE(d);
        EXPECT_NEAR(*part.drop(droporacle::ballTool(1.0), d, 1.0), -(1.0 - std::sqrt(1.0 - d * d)),
                    1e-9);
        EXPECT_NEAR(*part.drop(droporacle::flatTool(1.0), d, 1.0), 0.0, 1e-9);
        const double bull = d <= 0.6 ? 0.0 : -(0.4 - std::sqrt(0.16 - (d - 0.6) * (d - 0.6)));
        EXPECT_NEAR(*part.drop(droporacle::bullTool(1.0, 0.4), d, 1.0), bull, 1e-9);
    }
}

// The exact drop lies above every sampled triangle point's own contact and within the
// sampling's reach of the best of them, for random triangles and all three tools.
TEST(DropCutterOracle, AgreesWithADenseSamplingOfRandomTriangles)
{
    std::mt19937 random(41);
    std::uniform_real_distribution<double> coordinate(-2.0, 2.0);
    const Tool tools[] = {droporacle::flatTool(1.5), droporacle::ballTool(1.5),
                          droporacle::bullTool(1.5, 0.5)};
    const int n = 300;
    for (int trial = 0; trial < 40; ++trial) {
        droporacle::Triangle t;
        t.a = {coordinate(random), coordinate(random), coordinate(random)};
        t.b = {coordinate(random), coordinate(random), coordinate(random)};
        t.c = {coordinate(random), coordinate(random), coordinate(random)};
        const double x = coordinate(random) * 0.5, y = coordinate(random) * 0.5;
        for (const Tool &tool : tools) {
            double sampled = -1e300;
            for (int i = 0; i <= n; ++i)
                for (int j = 0; i + j <= n; ++j) {
                    const double u = double(i) / n, v = double(j) / n;
                    const glm::dvec3 q = t.a + u * (t.b - t.a) + v * (t.c - t.a);
                    const double r = std::hypot(q.x - x, q.y - y);
                    if (r <= tool.radius)
                        sampled = std::max(sampled, q.z - droporacle::profileHeight(tool, r));
                }
            const std::optional<double> exact = droporacle::dropOnTriangle(tool, t, x, y);
            if (sampled == -1e300)
                continue; // the lattice may miss a triangle that only grazes the tool
            SCOPED_TRACE(testing::Message()
                         << "trial " << trial << " corner " << tool.cornerRadius);
            ASSERT_TRUE(exact.has_value());
            EXPECT_GE(*exact, sampled - 1e-9);
            // Sample spacing about 4 * sqrt(2) / 300 mm; the contact moves at most slope times
            // that; generous for the random slopes here.
            EXPECT_LE(*exact - sampled, 0.25);
        }
    }
}

TEST(DropCutterOracle, NoGougeAndRestingChecksSeeTheToolSinking)
{
    const DropCutter part(roof(1.0));
    const Tool ball = droporacle::ballTool(2.0);
    const double z = *part.drop(ball, 0.7, 0.0);
    EXPECT_TRUE(droporacle::noGouge(part, ball, {0.7, 0.0, z}, 1e-9));
    EXPECT_TRUE(droporacle::restsOnPart(part, ball, {0.7, 0.0, z}, 1e-9, -50.0));
    EXPECT_FALSE(droporacle::noGouge(part, ball, {0.7, 0.0, z - 0.01}, 1e-3));
    EXPECT_TRUE(droporacle::noGouge(part, ball, {0.7, 0.0, z + 1.0}, 1e-3));
    EXPECT_FALSE(droporacle::restsOnPart(part, ball, {0.7, 0.0, z + 1.0}, 1e-3, -50.0));
    // Over nothing the tool rests at the stated floor.
    EXPECT_TRUE(droporacle::restsOnPart(part, ball, {100.0, 0.0, -50.0}, 1e-9, -50.0));
}

} // namespace
