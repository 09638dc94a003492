#include <fouraxis/layer_planner/internal/LayerProfiles.h>
#include <fouraxis/layer_planner/internal/SliceFrame.h>

#include <tridexel/CutterShape.h>

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

namespace layerprofilestool_cases {

namespace lp = fouraxis::layerplanner;

std::vector<lp::Vec3f> square(float half, float z, float cx = 0)
{
    return {{cx - half, -half, z}, {cx + half, -half, z}, {cx + half, half, z}, {cx - half, half, z}};
}

double area(const std::vector<lp::Vec3f> &c)
{
    double a = 0;
    for (std::size_t i = 0; i + 1 < c.size(); ++i)
        a += double(c[i][0]) * c[i + 1][1] - double(c[i + 1][0]) * c[i][1];
    return a / 2; // the contours repeat their first point
}

double layerArea(const lp::SliceLayerMap &m, std::int32_t layer)
{
    double a = 0;
    for (const auto &c : m.at(layer))
        a += area(c);
    return a;
}

// A 10 mm square on layer 0 under a 4 mm one on layer 1, 0.5 mm apart.
lp::SliceLayerMap steppedLayers()
{
    lp::SliceLayerMap m;
    m[0] = {square(5, 0)};
    m[1] = {square(2, 0.5f)};
    return m;
}

struct ToolCase
{
    const char *name;
    std::optional<lp::ToolShape> tool;
    // Layer 1's profile: the 10 mm square seen one layer away, contracted inwards by the tool's
    // height there (a convex square shrinks to a square), over the layer's own 4 mm square.
    double contraction;
};

TEST(LayerProfilesWithATool, TheToolChoosesBetweenThePlainUnionAndTheBoundary)
{
    const ToolCase cases[] = {
        {"no tool: the plain union", std::nullopt, 0.0},
        {"flat end: no height inside its radius", tridexel::makeFlatCutter(2, 20), 0.0},
        // A 2 mm ball 0.5 mm off its axis stands 1 - sqrt(1 - 0.25) above its tip.
        {"ball end", tridexel::makeBallCutter(2, 20, 1), 1.0 - std::sqrt(0.75)},
    };
    const lp::SliceLayerMap layers = steppedLayers();
    for (const ToolCase &c : cases) {
        const lp::SliceLayerMap got =
            lp::buildLayerProfiles(layers, 1, c.tool, 0.5f, nullptr, nullptr, true);
        ASSERT_EQ(got.size(), 2u) << c.name;
        ASSERT_EQ(got.at(1).size(), 1u) << c.name;
        const double side = 10 - 2 * c.contraction;
        EXPECT_NEAR(layerArea(got, 1), side * side, 2e-3) << c.name;
        const auto &contour = got.at(1).front();
        EXPECT_EQ(contour.front(), contour.back()) << c.name << ": closed by a repeat";
        EXPECT_FLOAT_EQ(contour.front()[2], 0.5f) << c.name << ": at the layer's own height";
        // The same call as the boundary or the plain union themselves.
        const lp::SliceLayerMap same =
            c.tool ? lp::buildFinishProfileBoundary(layers, 1, *c.tool, 0.5f, nullptr, nullptr,
                                                    true, nullptr)
                   : lp::buildLayerProfiles(layers, 1, 0.5f);
        EXPECT_EQ(got, same) << c.name;
    }
}

TEST(LayerProfilesWithATool, AnInvalidToolIsRefusedAndTheSideMapsGoWithIt)
{
    lp::ToolShape broken = tridexel::makeBallCutter(2, 20, 1);
    broken.tipDiameter = -1;
    EXPECT_THROW(lp::buildLayerProfiles(steppedLayers(), 1, broken, 0.5f, nullptr, nullptr, true),
                 std::invalid_argument);
    // Side maps add their terminal contraction only with a tool.
    lp::SliceLayerMap side;
    side[0] = {square(8, 0)};
    side[1] = {square(8, 0.5f)};
    const lp::SliceLayerMap plain =
        lp::buildLayerProfiles(steppedLayers(), 1, std::nullopt, 0.5f, &side, &side, true);
    EXPECT_EQ(plain, lp::buildLayerProfiles(steppedLayers(), 1, 0.5f));
    const lp::SliceLayerMap flat = lp::buildLayerProfiles(
        steppedLayers(), 1, tridexel::makeFlatCutter(2, 20), 0.5f, &side, &side, true);
    EXPECT_GT(layerArea(flat, 1), 100.0 + 1.0) << "the side layers widen the profile";
}

} // namespace layerprofilestool_cases
