// carveGroup end to end on the segment Voronoi axis, checked against brute-force distances to
// the outline: every cut point no deeper than the cone that fits there, the deepest cut where
// the widest circle fits, and no cut leaving the outline.

#include "VCarveOracle.h"

#include <toolpath/ToolpathError.h>
#include <toolpath/fitting/PathGenParams.h>
#include <toolpath/vcarve/ContourGroups.h>
#include <toolpath/vcarve/VCarveLayers.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

// Named: unity batches share one translation unit between the test files.
namespace toolpath::vcarvegrouptest {

Clip::PathD rectangle(double x0, double y0, double x1, double y1)
{
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

// n vertices round (cx, cy), the first at angle start (radians); clockwise for a hole.
Clip::PathD circle(double cx, double cy, double r, int n, double start, bool hole)
{
    Clip::PathD path;
    for (int i = 0; i < n; ++i) {
        const double a = start + (hole ? -1.0 : 1.0) * 2.0 * 3.14159265358979323846 * i / n;
        path.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
    }
    return path;
}

// Three islands in a column, each touching the next and the outer circle. The islands have
// vertices at the touching points, the outer circle has none: there an island's vertex lies
// past the outer circle's chord, the set's extreme point.
Clip::PathsD tangentIslands()
{
    const double pi = 3.14159265358979323846;
    return {circle(0, 0, 10, 64, pi / 64, false), circle(0, 7, 3, 48, pi / 2, true),
            circle(0, 0, 4, 48, pi / 2, true), circle(0, -7, 3, 48, -pi / 2, true)};
}

// The V-bit of tools() has a flat tip of radius kTip.
constexpr float kTip = 0.1f;

VCarveLimits limitsFor(double angle, double step, double depthLimit = kNoDepthLimit,
                       float tip = kTip)
{
    PathGenParams vbit;
    vbit.tipRadius = tip;
    vbit.toolAngle = static_cast<float>(angle);
    vbit.stepDown = static_cast<float>(step);
    vbit.startDepth = 0.0f;
    vbit.enableLastLayer = depthLimit != kNoDepthLimit;
    vbit.finishStepDown = static_cast<float>(depthLimit);
    return vcarveLimits(vbit);
}

std::vector<PathGenParams> tools(double angle, float tip = kTip)
{
    PathGenParams vbit;
    vbit.toolType = 2;
    vbit.toolAngle = static_cast<float>(angle);
    vbit.tipRadius = tip;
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

// Every cut point: no deeper than the cone with its flat tip whose flank touches the nearest
// wall, within tol, and the cuts inside the outline. Returns the number of points checked.
std::size_t expectNoGouge(const Clip::PathsD &outline, const std::vector<VCarveLayer> &layers,
                          double angle, double tol, double tip = kTip)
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
                    EXPECT_LE(-q.z * t + (q.z < 0.0f ? tip : 0.0), r + tol)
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
        float tip;
        float deepest; // (5 - tip) / tan(angle / 2)
    };
    const Clip::PathsD group{rectangle(0, 0, 20, 10)};
    for (const std::uint32_t method : {0u, 1u}) {
        for (const Case &c : {Case{90.0, 0.0f, 5.000f}, Case{60.0, 0.0f, 8.660f},
                              Case{90.0, 0.1f, 4.900f}, Case{60.0, 0.4f, 7.967f}}) {
            const std::vector<VCarveLayer> layers =
                carve(group, limitsFor(c.angle, 1.0, kNoDepthLimit, c.tip), tools(c.angle, c.tip),
                      method);
            ASSERT_FALSE(layers.empty());
            EXPECT_NEAR(deepestCut(layers), -c.deepest, 1e-3f)
                << c.angle << ", tip " << c.tip << ", " << method;
            EXPECT_NEAR(layers.back().bottom, c.deepest, 1e-3)
                << c.angle << ", tip " << c.tip << ", " << method;
            EXPECT_GT(expectNoGouge(group, layers, c.angle, 1e-3, c.tip), 0u);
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

TEST(VCarveGroup, RefusesAGroupWithoutAVBit)
{
    std::vector<PathGenParams> records = tools(90.0);
    records.erase(records.begin());
    try {
        carve({rectangle(0, 0, 20, 10)}, limitsFor(90.0, 1.0), records);
        ADD_FAILURE() << "carved without a V-bit";
    } catch (const ToolpathArgumentError &e) {
        EXPECT_NE(std::string(e.what()).find("toolType 2"), std::string::npos) << e.what();
    }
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
            // radius is taken as linear: the cuts found there keep their distance from the
            // walls all the same.
            EXPECT_GT(expectNoGouge(group, layers, angle, 0.002), 0u);
        }
    }
}

TEST(VCarveGroup, IslandsTouchingTheOutlineKeepTheFlatBetweenThem)
{
    // Between the outer circle and the middle island the cone of 90 degrees with a tip of
    // 0.4 reaches 2.5 mm where the gap is 5.8 mm or wider: a flat ring from 6.9 to 7.1 round
    // the centre, on either side of the islands.
    // Wound the other way round, the group bounds the same region.
    Clip::PathsD reversed = tangentIslands();
    for (Clip::PathD &path : reversed)
        std::reverse(path.begin(), path.end());
    for (const Clip::PathsD &group : {tangentIslands(), reversed}) {
        const std::vector<VCarveLayer> layers =
            carve(group, limitsFor(90.0, 2.5, 2.5, 0.4f), tools(90.0, 0.4f));
        ASSERT_EQ(layers.size(), 1u);
        ASSERT_EQ(layers[0].regions.size(), 2u) << "no flat region";
        // Rings along the flat's edges at the flat depth (the outer circle's chords pull the outer
        // one in by a hundredth).
        bool inner = false, outer = false;
        for (const VCarvePolyline &p : layers[0].polylines)
            for (const glm::vec3 &q : p.points) {
                const double r = std::hypot(q.x, q.y);
                if (std::abs(q.z + 2.5f) < 1e-3f && std::abs(q.y) < 1.0f) {
                    inner = inner || std::abs(r - 6.9) < 0.02;
                    outer = outer || std::abs(r - 7.1) < 0.02;
                }
            }
        EXPECT_TRUE(inner);
        EXPECT_TRUE(outer);
        EXPECT_GT(expectNoGouge(group, layers, 90.0, 2e-3, 0.4), 0u);
    }
}

TEST(VCarveTipFit, TellsNecksBandsAndThinGroupsFromCornersAndSpikes)
{
    // Two 4 mm squares joined by a neck 0.6 mm wide; a frame whose band is 0.5 mm wide on
    // one side round a hole; a spike 30 degrees wide.
    const Clip::PathsD dumbbell{{{0, 0},
                                 {4, 0},
                                 {4, 1.7},
                                 {6, 1.7},
                                 {6, 0},
                                 {10, 0},
                                 {10, 4},
                                 {6, 4},
                                 {6, 2.3},
                                 {4, 2.3},
                                 {4, 4},
                                 {0, 4}}};
    Clip::PathD hole = rectangle(0.5, 2, 8, 8);
    std::reverse(hole.begin(), hole.end());
    const Clip::PathsD frame{rectangle(0, 0, 10, 10), hole};
    const Clip::PathsD spike{{{0, 0}, {10, 0}, {10, 1}, {4, 1}, {0, 3}}};
    struct Case
    {
        const char *name;
        Clip::PathsD group;
        double tip;
        TipFit fit;
    };
    const Case cases[] = {
        {"rectangle, tip within", {rectangle(0, 0, 20, 10)}, 4.9, TipFit::Everywhere},
        {"rectangle, tip wider", {rectangle(0, 0, 20, 10)}, 5.1, TipFit::Nowhere},
        {"sharp bit", {rectangle(0, 0, 20, 0.1)}, 0.0, TipFit::Everywhere},
        {"neck", dumbbell, 0.4, TipFit::NotEverywhere},
        {"neck wider than the tip", dumbbell, 0.25, TipFit::Everywhere},
        {"thin band", frame, 0.3, TipFit::NotEverywhere},
        {"band wider than the tip", frame, 0.2, TipFit::Everywhere},
        {"spike", spike, 0.4, TipFit::Everywhere},
        {"islands touching the outline", tangentIslands(), 0.4, TipFit::NotEverywhere},
    };
    for (const Case &c : cases)
        EXPECT_EQ(tipFit(c.group, c.tip), c.fit) << c.name;
}

} // namespace toolpath::vcarvegrouptest
