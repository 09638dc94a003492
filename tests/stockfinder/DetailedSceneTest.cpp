// The detailed result of a whole detection: every region with its ids, label, heights and
// points in both previews and on the machine, against the truth the scene was drawn from.
#include "SceneRequests.h"
#include "SyntheticScene.h"

#include <stockfinder/DetailedScene.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace {

using fenrik::sf::DetailedSceneResult;
using fenrik::sf::RegionResult;
using fenrik::sf::SceneRequest;
using fenrik::sf::Shape;
using fenrik::sf::test::InnerFeature;
using fenrik::sf::test::SceneObject;
using fenrik::sf::test::SceneSetup;

constexpr double kDetailedWorktableZ = -98.0;

double closest(const std::vector<cv::Point2d> &truth, const cv::Point2d &p)
{
    double best = 1e9;
    for (const auto &t : truth)
        best = std::min(best, std::hypot(t.x - p.x, t.y - p.y));
    return best;
}

// Points labelled in order, each in both previews and on the machine at the top's height;
// rectangles run P1 (smallest x + y on view 0's preview) clockwise on screen.
void expectPoints(const RegionResult &r, double topZ)
{
    ASSERT_TRUE(r.top_z_mm);
    EXPECT_NEAR(*r.top_z_mm, topZ, 0.5);
    ASSERT_EQ(r.points.size(), r.shape == Shape::Circle ? 1u : 4u);
    for (size_t i = 0; i < r.points.size(); ++i) {
        const auto &p = r.points[i];
        EXPECT_EQ(p.label, r.shape == Shape::Circle ? std::string("center") : "P" + std::to_string(i + 1));
        ASSERT_TRUE(p.pixel[0] && p.pixel[1] && p.machine_xy_mm && p.machine_z_mm);
        EXPECT_DOUBLE_EQ(*p.machine_z_mm, *r.top_z_mm + kDetailedWorktableZ);
    }
    for (const auto &outline : r.outlines)
        EXPECT_EQ(outline.size(), r.shape == Shape::Circle ? 144u : 4u);
    if (r.shape != Shape::Rectangle)
        return;
    const auto px = [&](size_t i) { return *r.points[i].pixel[0]; };
    for (size_t i = 1; i < 4; ++i)
        EXPECT_LE(px(0).x + px(0).y, px(i).x + px(i).y);
    const cv::Point2d a = px(1) - px(0), b = px(2) - px(1);
    EXPECT_GT(a.x * b.y - a.y * b.x, 0.0);
}

const RegionResult *near(const std::vector<RegionResult> &list, const cv::Point2d &machine)
{
    for (const auto &r : list) {
        cv::Point2d c(0, 0);
        for (const auto &p : r.points)
            c += p.machine_xy_mm.value_or(cv::Point2d(1e9, 1e9));
        c *= 1.0 / double(std::max<size_t>(r.points.size(), 1));
        if (std::hypot(c.x - machine.x, c.y - machine.y) < 3.0)
            return &r;
    }
    return nullptr;
}

struct DetailedCase {
    const char *name;
    SceneObject object;
    int status;
    size_t flat;
    size_t grooves;
    size_t protrusions;
    const char *innerProblem; // the unverified inner region's text, when one is expected
};

std::ostream &operator<<(std::ostream &out, const DetailedCase &c)
{
    return out << c.name;
}

class DetailedSceneRegions : public ::testing::TestWithParam<DetailedCase> {};

TEST_P(DetailedSceneRegions, CarryIdsLabelsHeightsAndPointsOfTheTruth)
{
    const DetailedCase &c = GetParam();
    SceneSetup setup;
    setup.objects = {c.object};
    const auto scene = fenrik::sf::test::renderScene(setup);
    const SceneRequest request = fenrik::sf::test::requestFor(setup, scene);
    const DetailedSceneResult result = fenrik::sf::detectDetailedScene(request);
    ASSERT_EQ(result.status, c.status) << result.message;

    for (int v = 0; v < 2; ++v) {
        const auto &image = result.images[size_t(v)];
        EXPECT_EQ(image.mime_type, "image/png");
        EXPECT_FALSE(image.base64.empty());
        EXPECT_GT(image.width_px, 0);
        EXPECT_DOUBLE_EQ(image.machine_y_mm, setup.capture_y_mm[size_t(v)]);
        EXPECT_NE(cv::norm(image.image_to_display), 0.0);
    }

    ASSERT_EQ(result.workpieces.size(), 1u);
    const RegionResult &w = result.workpieces[0];
    EXPECT_EQ(w.label, "workpiece_top");
    EXPECT_EQ(w.feature_id, 0);
    EXPECT_GE(w.workpiece_id, 1);
    ASSERT_TRUE(w.measured_height_mm);
    EXPECT_NEAR(*w.measured_height_mm, c.object.height_mm, 0.5);
    EXPECT_TRUE(w.relaxed_correlation); // the request's options ask for 0.2
    expectPoints(w, c.object.height_mm);
    const bool round = c.object.kind == SceneObject::Kind::Cylinder;
    EXPECT_EQ(w.shape, round ? Shape::Circle : Shape::Rectangle);
    if (round) {
        ASSERT_TRUE(w.diameter_mm);
        EXPECT_NEAR(*w.diameter_mm, 2 * c.object.radius_mm, 0.5);
        EXPECT_DOUBLE_EQ(w.length_mm, *w.diameter_mm);
        EXPECT_DOUBLE_EQ(w.width_mm, *w.diameter_mm);
    } else {
        for (const auto &p : w.points)
            EXPECT_LT(closest(fenrik::sf::test::machineCorners(setup, c.object), *p.machine_xy_mm), 0.5);
    }

    EXPECT_EQ(result.flat_regions.size(), c.flat);
    EXPECT_EQ(result.grooves.size(), c.grooves);
    EXPECT_EQ(result.protrusions.size(), c.protrusions);
    for (const InnerFeature &f : c.object.features) {
        const bool boss = f.kind == InnerFeature::Kind::Boss;
        const auto &list = boss ? result.protrusions : result.grooves;
        if (list.empty())
            continue;
        const RegionResult *r = near(list, fenrik::sf::test::machineCentre(setup, c.object, f));
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->workpiece_id, w.workpiece_id);
        EXPECT_GE(r->feature_id, 1);
        EXPECT_EQ(r->label, boss ? "feature_top" : "parent_top_rim");
        ASSERT_TRUE(r->parent_height_mm && r->height_difference_mm && r->measured_height_mm);
        EXPECT_DOUBLE_EQ(*r->parent_height_mm, *w.measured_height_mm);
        EXPECT_NEAR(*r->height_difference_mm, boss ? f.depth_mm : -f.depth_mm, 0.5);
        // A groove is measured on its rim, the workpiece top; a boss on its own top.
        expectPoints(*r, boss ? c.object.height_mm + f.depth_mm : c.object.height_mm);
    }

    if (*c.innerProblem) {
        ASSERT_EQ(result.unverified.size(), 1u);
        const RegionResult &u = result.unverified[0];
        EXPECT_EQ(u.workpiece_id, w.workpiece_id);
        EXPECT_GE(u.feature_id, 1);
        EXPECT_EQ(u.message, c.innerProblem);
    } else {
        EXPECT_TRUE(result.unverified.empty());
    }

    // The flat result is this one flattened.
    const fenrik::sf::SceneResult flat = fenrik::sf::detectWorkpiece(request);
    EXPECT_EQ(flat.status, c.status == 2 ? "error" : "ok");
    EXPECT_EQ(flat.categories.at("normal").size(), result.workpieces.size());
}

fenrik::sf::test::InnerFeature pocketOf(double depth)
{
    return fenrik::sf::test::rectFeature(InnerFeature::Kind::Pocket, {0, 0}, 30, 20, depth);
}

INSTANTIATE_TEST_SUITE_P(
    RenderedScenes, DetailedSceneRegions,
    ::testing::Values(
        DetailedCase{"PlainBoxIsFlat", fenrik::sf::test::box({100, 60}, 60, 40, 10, 20), 0, 1, 0, 0, ""},
        DetailedCase{"CylinderIsAFlatCircle", fenrik::sf::test::cylinder({110, 60}, 20, 25), 0, 1, 0, 0, ""},
        DetailedCase{"PocketIsAGrooveAndTheBoxNotFlat",
                     fenrik::sf::test::with(fenrik::sf::test::box({100, 60}, 80, 60, 5, 20), {pocketOf(4.0)}), 0, 0, 1,
                     0, ""},
        DetailedCase{"BossIsAProtrusion",
                     fenrik::sf::test::with(fenrik::sf::test::box({100, 60}, 80, 60, 4, 18),
                                            {fenrik::sf::test::rectFeature(InnerFeature::Kind::Boss, {10, -5}, 26, 18, 6)}),
                     0, 0, 0, 1, ""},
        DetailedCase{"AmbiguousPocketIsUnverifiedAndTheBoxNotFlat",
                     fenrik::sf::test::with(fenrik::sf::test::box({100, 60}, 80, 60, 5, 20), {pocketOf(2.2)}), 2, 0, 0,
                     0, "Feature height is at a boundary or its difference is ambiguous"}),
    [](const ::testing::TestParamInfo<DetailedCase> &p) { return std::string(p.param.name); });

TEST(DetailedSceneEdges, EmptyTableInSwappedOrderHasBothPreviewsInViewOrderAndNothingElse)
{
    SceneSetup setup;
    const auto scene = fenrik::sf::test::renderScene(setup);
    SceneRequest request = fenrik::sf::test::requestFor(setup, scene);
    std::swap(request.captures[0], request.captures[1]);
    request.options.corner_mode = fenrik::sf::CornerMode::Inner;
    const DetailedSceneResult result = fenrik::sf::detectDetailedScene(request);
    ASSERT_EQ(result.status, 1) << result.message;
    for (int v = 0; v < 2; ++v) {
        EXPECT_DOUBLE_EQ(result.images[size_t(v)].machine_y_mm, setup.capture_y_mm[size_t(v)]);
        EXPECT_FALSE(result.images[size_t(v)].base64.empty());
    }
    EXPECT_TRUE(result.workpieces.empty() && result.unverified.empty() && result.flat_regions.empty());
    EXPECT_EQ(result.unsupported_count, 0);
}

struct DetailedRefusal {
    const char *name;
    std::function<void(SceneRequest &)> mutate;
    const char *message; // empty: any outcome but a capture mismatch
};

std::ostream &operator<<(std::ostream &out, const DetailedRefusal &c)
{
    return out << c.name;
}

class DetailedSceneInput : public ::testing::TestWithParam<DetailedRefusal> {};

TEST_P(DetailedSceneInput, IsCheckedInTheOrderCalibrationThresholdCaptures)
{
    SceneSetup tiny;
    tiny.image_size = {64, 48};
    tiny.focal_px = 950.0 * 64 / 1280;
    tiny.supersample = 1;
    const auto scene = fenrik::sf::test::renderScene(tiny);
    SceneRequest request = fenrik::sf::test::requestFor(tiny, scene);
    GetParam().mutate(request);
    const DetailedSceneResult result = fenrik::sf::detectDetailedScene(request);
    if (*GetParam().message) {
        EXPECT_EQ(result.status, 3);
        EXPECT_EQ(result.message.rfind(GetParam().message, 0), 0u) << result.message;
    } else {
        EXPECT_EQ(result.message.find("capture Y"), std::string::npos) << result.message;
    }
}

constexpr double kThresholdNaN = std::numeric_limits<double>::quiet_NaN();

INSTANTIATE_TEST_SUITE_P(
    Requests, DetailedSceneInput,
    ::testing::Values(
        DetailedRefusal{"CaptureWithinAHundredthMatches", [](SceneRequest &r) { r.captures[0].machine_y_mm += 0.005; },
                        ""},
        DetailedRefusal{"CaptureTwoHundredthsOffDoesNot", [](SceneRequest &r) { r.captures[0].machine_y_mm += 0.02; },
                        "Image capture Y does not match the calibration manifest"},
        DetailedRefusal{"BothCapturesAtTheFirstPosition",
                        [](SceneRequest &r) { r.captures[1].machine_y_mm = r.captures[0].machine_y_mm + 0.004; },
                        "Duplicate capture Y labels"},
        DetailedRefusal{"NaNThreshold", [](SceneRequest &r) { r.min_feature_height_difference_mm = kThresholdNaN; },
                        "Invalid feature height difference threshold"},
        DetailedRefusal{"BadCalibrationIsReportedBeforeTheThreshold",
                        [](SceneRequest &r) {
                            r.min_feature_height_difference_mm = 0.0;
                            r.calibration_json.resize(r.calibration_json.size() / 2);
                        },
                        "Invalid calibration result JSON: "}),
    [](const ::testing::TestParamInfo<DetailedRefusal> &p) { return std::string(p.param.name); });

} // namespace

namespace {

cv::Point2f middleOf(const std::vector<cv::Point2f> &polygon)
{
    cv::Point2f c(0, 0);
    for (const auto &p : polygon)
        c += p;
    return c * (1.0f / float(std::max<size_t>(polygon.size(), 1)));
}

// Both views find the clamps, each on its own preview, where the previews agree on the
// table plane up to the clamps' own low parallax; the workpieces pair across the views
// each with its own partner, not with a clamp.
TEST(DetailedSceneEdges, FixturesOfBothViewsAndWorkpiecesPairedOneToOne)
{
    SceneSetup setup;
    setup.objects = {fenrik::sf::test::box({60, 40}, 60, 40, 5, 15), fenrik::sf::test::box({175, 70}, 45, 40, -15, 25),
                     fenrik::sf::test::clamp({60, 95}, 3), fenrik::sf::test::clamp({170, 20}, 80)};
    const auto scene = fenrik::sf::test::renderScene(setup);
    SceneRequest request = fenrik::sf::test::requestFor(setup, scene);
    request.options.geometric_small_clamps = true;
    const DetailedSceneResult result = fenrik::sf::detectDetailedScene(request);
    ASSERT_LT(result.status, 3) << result.message;
    ASSERT_EQ(result.fixtures[0].size(), 2u);
    ASSERT_EQ(result.fixtures[1].size(), result.fixtures[0].size());
    for (const auto &f0 : result.fixtures[0]) {
        double best = 1e9;
        for (const auto &f1 : result.fixtures[1])
            best = std::min(best, double(cv::norm(middleOf(f0.polygon) - middleOf(f1.polygon))));
        EXPECT_LT(best, 15.0);
    }
    ASSERT_EQ(result.workpieces.size(), 2u);
    EXPECT_NEAR(*result.workpieces[0].measured_height_mm + *result.workpieces[1].measured_height_mm, 40.0, 1.0);
    EXPECT_GT(std::abs(*result.workpieces[0].measured_height_mm - *result.workpieces[1].measured_height_mm), 5.0);
}

} // namespace
