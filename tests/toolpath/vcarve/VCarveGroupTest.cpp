// carveGroup end to end on the segment Voronoi axis, checked against brute-force distances to
// the outline: every cut point no deeper than the cone that fits there, the deepest cut where
// the widest circle fits, and no cut leaving the outline.

#include "VCarveOracle.h"

#include <toolpath/fitting/PathGenParams.h>
#include <toolpath/vcarve/ContourGroups.h>
#include <toolpath/vcarve/VCarveLayers.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

// Named: unity batches share one translation unit between the test files.
namespace toolpath::vcarvegrouptest {

Clip::PathD rectangle(double x0, double y0, double x1, double y1)
{
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

VCarveLimits limitsFor(double angle, double step, double depthLimit = kNoDepthLimit)
{
    PathGenParams vbit;
    vbit.toolAngle = static_cast<float>(angle);
    vbit.stepDown = static_cast<float>(step);
    vbit.startDepth = 0.0f;
    vbit.enableLastLayer = depthLimit != kNoDepthLimit;
    vbit.finishStepDown = static_cast<float>(depthLimit);
    return vcarveLimits(vbit);
}

std::vector<PathGenParams> tools(double angle)
{
    PathGenParams vbit;
    vbit.toolType = 2;
    vbit.toolAngle = static_cast<float>(angle);
    vbit.tipRadius = 0.1f;
    vbit.stepOver = 40.0;
    PathGenParams mill;
    mill.toolType = 0;
    mill.toolRadius = 0.5f;
    mill.stepOver = 40.0;
    return {vbit, mill};
}

// method 0 the segment Voronoi axis, 1 OpenCASCADE's.
std::vector<VCarveLayer> carve(const Clip::PathsD &group, const VCarveLimits &limits,
                               const std::vector<PathGenParams> &records, std::uint32_t method = 0)
{
    MedialAxisOptions options = vcarveMedialAxisOptions();
    options.medial_axis_method = method;
    return carveGroup(group, limits, records, options, vcarveChainOrderOptions());
}

float deepestCut(const std::vector<VCarveLayer> &layers)
{
    float z = 0.0f;
    for (const VCarveLayer &layer : layers) {
        for (const VCarvePolyline &p : layer.polylines) {
            for (const glm::vec3 &q : p.points)
                z = std::min(z, q.z);
        }
    }
    return z;
}

// Every cut point: no deeper than the cone whose flank touches the nearest wall, within tol,
// and the cuts inside the outline. Returns the number of points checked.
std::size_t expectNoGouge(const Clip::PathsD &outline, const std::vector<VCarveLayer> &layers,
                          double angle, double tol)
{
    const double t = std::tan(angle * 3.14159265358979323846 / 360.0);
    std::size_t checked = 0;
    for (const VCarveLayer &layer : layers) {
        for (const VCarvePolyline &p : layer.polylines) {
            for (const glm::vec3 &q : p.points) {
                const double r = vcarvetest::distanceToOutline(outline, q.x, q.y);
                // The clearing tool's rings sit at least its radius inside: only the V-bit's
                // cone is checked against the walls.
                if (p.toolIndex == 0u) {
                    EXPECT_LE(-q.z * t, r + tol)
                        << "layer " << layer.index << " at " << q.x << ", " << q.y;
                }
                ++checked;
            }
            const auto escape = vcarvetest::firstEscape(p.points, outline, 1e-3);
            EXPECT_FALSE(escape) << "layer " << layer.index << " leaves at " << escape->point.x
                                 << ", " << escape->point.y;
        }
    }
    return checked;
}

TEST(VCarveGroup, RectangleIsCutToTheDepthOfItsWidestCircle)
{
    struct Case
    {
        double angle;
        float deepest;
    };
    const Clip::PathsD group{rectangle(0, 0, 20, 10)};
    for (const std::uint32_t method : {0u, 1u}) {
        for (const Case &c : {Case{90.0, 5.000f}, Case{60.0, 8.660f}}) {
            const std::vector<VCarveLayer> layers =
                carve(group, limitsFor(c.angle, 1.0), tools(c.angle), method);
            ASSERT_FALSE(layers.empty());
            EXPECT_NEAR(deepestCut(layers), -c.deepest, 1e-3f) << c.angle << ", " << method;
            EXPECT_NEAR(layers.back().bottom, c.deepest, 1e-3) << c.angle << ", " << method;
            EXPECT_GT(expectNoGouge(group, layers, c.angle, 1e-3), 0u);
        }
    }
}

TEST(VCarveGroup, FlatDepthStopsTheLayersAtTheLimit)
{
    const Clip::PathsD group{rectangle(0, 0, 20, 10)};
    const std::vector<VCarveLayer> layers = carve(group, limitsFor(90.0, 0.4, 1.0), tools(90.0));
    ASSERT_EQ(layers.size(), 3u);
    EXPECT_NEAR(layers[2].bottom, 1.0, 1e-6);
    EXPECT_NEAR(deepestCut(layers), -1.0f, 1e-5f);
    expectNoGouge(group, layers, 90.0, 1e-3);
}

TEST(VCarveGroup, EmptyGroupGivesNoLayers)
{
    EXPECT_TRUE(carve({}, limitsFor(90.0, 1.0), tools(90.0)).empty());
}

TEST(VCarveGroup, LettersStayInsideTheirOutlinesAndShallowerThanTheirCones)
{
    const std::string font = vcarvetest::dejaVuSansPath();
    if (font.empty())
        GTEST_SKIP() << "DejaVuSans.ttf is not installed";
    const Clip::PathsD text = vcarvetest::textOutlines(font, "eB", 12.0);
    ASSERT_FALSE(text.empty());
    const std::vector<Clip::PathsD> groups = groupContours(text);
    ASSERT_EQ(groups.size(), 2u);
    for (const double angle : {60.0, 90.0}) {
        for (const Clip::PathsD &group : groups) {
            const std::vector<VCarveLayer> layers =
                carve(group, limitsFor(angle, 0.5), tools(angle));
            ASSERT_FALSE(layers.empty());
            // Between its samples the axis is a chord of a curved bisector, along which the
            // radius is taken as linear: crossings of the layer top found there may sit up to
            // about 0.02 mm nearer a wall than their depth allows at this sampling.
            EXPECT_GT(expectNoGouge(group, layers, angle, 0.025), 0u);
        }
    }
}

} // namespace toolpath::vcarvegrouptest
