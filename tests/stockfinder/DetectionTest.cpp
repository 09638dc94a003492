// Whole detections on rendered scenes: outlines and heights against the truth the scene
// was drawn from, whatever OpenCV's worker count.
#include "SceneRequests.h"
#include "SyntheticScene.h"

#include <stockfinder/Scene.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <cmath>
#include <functional>
#include <limits>
#include <map>

namespace {

using fenrik::sf::SceneRequest;
using fenrik::sf::SceneResult;
using fenrik::sf::test::InnerFeature;
using fenrik::sf::test::SceneObject;
using fenrik::sf::test::SceneSetup;
using fenrik::sf::test::box;
using fenrik::sf::test::cylinder;
using fenrik::sf::test::pocketed;
using fenrik::sf::test::rectFeature;
using fenrik::sf::test::requestFor;
using fenrik::sf::test::roundFeature;
using fenrik::sf::test::with;

// Renders synthetic scenes, runs detectWorkpiece on them and compares the result with the geometry
// they were drawn from, in machine millimetres. SceneSetup holds that truth: renderScene draws
// from it, requestFor builds the request, and expectMatches walks the same setup, finds each
// region by its centre and hands it to expectOutline. Further tests cover an empty table, a top
// without texture, pockets near the height threshold, swapped captures and requests that must be
// refused. The constant is the table's machine Z, to which heights are added: a 20 mm box is
// expected at -98 + 20 = -78.
constexpr double kWorktableMachineZ = -98.0;

// One scene with the light change and noise it is rendered under. Cases are filled by position, so
// one that stops after its objects keeps gain 1, offset 0 and no noise, while one that wants noise
// has to spell out gain and offset first.
struct DetectionCase {
    const char *name;
    std::vector<SceneObject> objects;
    std::array<double, 2> gain{1.0, 1.0};
    std::array<double, 2> offset{0.0, 0.0};
    double noise = 0.0;
};

// gtest prints a failing parameter through this operator; without it the message would show the
// struct's raw bytes.
std::ostream &operator<<(std::ostream &out, const DetectionCase &c)
{
    return out << c.name;
}

// Distance from p to the closest true corner. An empty truth list returns the 1e9 start value, so
// a caller's upper bound fails instead of passing by default.
double nearest(const std::vector<cv::Point2d> &truth, const cv::Point2d &p)
{
    double best = 1e9;
    for (const auto &t : truth)
        best = std::min(best, std::hypot(t.x - p.x, t.y - p.y));
    return best;
}

// Mean of the region's points in machine X and Y: the middle of a rectangle's four corners, or the
// single point of a circle. A region without points gives 0 times infinity, which is NaN, and at()
// then never matches it because a comparison with NaN is false.
cv::Point2d centreOf(const fenrik::sf::SimpleRegion &r)
{
    cv::Point2d c(0, 0);
    for (const auto &p : r.points)
        c += cv::Point2d(p.machine_mm.x, p.machine_mm.y);
    return c * (1.0 / double(r.points.size()));
}

// One found region against its truth: a box's corners (or a round one's centre), its sizes
// and the height of the plane its points lie on.
void expectOutline(const fenrik::sf::SimpleRegion &found, bool round, const std::vector<cv::Point2d> &corners,
                   const cv::Point2d &centre, double length, double width, double radius, double height)
{
    // Height is checked twice, as the reported number and through the machine Z of every point, so
    // a right height with points placed on another plane still fails.
    EXPECT_NEAR(found.height_mm, height, 0.5);
    for (const auto &p : found.points)
        EXPECT_NEAR(p.machine_mm.z, kWorktableMachineZ + height, 0.5);
    // The fatal assertions on shape and point count come first because the lines after them index
    // the points and dereference the optional sizes. They leave only this function; the caller
    // goes on with its next region.
    if (!round) {
        ASSERT_EQ(found.shape, fenrik::sf::Shape::Rectangle);
        ASSERT_EQ(found.points.size(), 4u);
        for (const auto &p : found.points)
            EXPECT_LT(nearest(corners, {p.machine_mm.x, p.machine_mm.y}), 0.5) << p.machine_mm;
        // P1 has the smallest x + y; the rest follow clockwise on screen (y down).
        const auto &q = found.points;
        // Less-or-equal, not less: a square turned by 45 degrees has two corners with the same
        // sum, and either may come first.
        for (size_t i = 1; i < 4; ++i)
            EXPECT_LE(q[0].machine_mm.x + q[0].machine_mm.y, q[i].machine_mm.x + q[i].machine_mm.y);
        // Two successive edges, P1 to P2 and P2 to P3. The sign of their cross product gives the
        // direction of travel: (0,0), (60,0), (60,40) gives 60 * 40 - 0 * 0 = 2400, while the same
        // corners walked the other way give -2400.
        const cv::Point2d a(q[1].machine_mm.x - q[0].machine_mm.x, q[1].machine_mm.y - q[0].machine_mm.y);
        const cv::Point2d b(q[2].machine_mm.x - q[1].machine_mm.x, q[2].machine_mm.y - q[1].machine_mm.y);
        EXPECT_GT(a.x * b.y - a.y * b.x, 0.0);
        // The longer side is reported as the length whichever way the scene names its sides, so an
        // object drawn 40 long and 60 wide is expected as 60 by 40.
        EXPECT_NEAR(*found.length_mm, std::max(length, width), 0.5);
        EXPECT_NEAR(*found.width_mm, std::min(length, width), 0.5);
    } else {
        ASSERT_EQ(found.shape, fenrik::sf::Shape::Circle);
        // A circle is reported by its centre alone, so position and radius are the whole outline
        // and there is no corner order to check.
        ASSERT_EQ(found.points.size(), 1u);
        EXPECT_NEAR(found.points[0].machine_mm.x, centre.x, 0.5);
        EXPECT_NEAR(found.points[0].machine_mm.y, centre.y, 0.5);
        EXPECT_NEAR(*found.radius_mm, radius, 0.5);
    }
}

// First region whose centre lies less than 3 mm from the wanted one, or nullptr. The radius is
// wider than the 0.5 mm tolerances on purpose of matching: a region that is 1 mm off is still
// found here and then fails in expectOutline with its numbers. The pointer refers into the list,
// which must outlive it unchanged.
const fenrik::sf::SimpleRegion *at(const std::vector<fenrik::sf::SimpleRegion> &list, const cv::Point2d &centre)
{
    for (const auto &r : list)
        if (std::hypot(centreOf(r).x - centre.x, centreOf(r).y - centre.y) < 3.0)
            return &r;
    return nullptr;
}

// Checks in both directions. Each true object and feature must have a region near it, and at the
// end each category must hold exactly as many regions as the truth, so additional detections fail
// too. A fatal assertion ends this helper but not the test that called it.
void expectMatches(const SceneSetup &setup, const SceneResult &result)
{
    ASSERT_EQ(result.status, "ok") << result.error;
    // All five categories start at zero, so those the scene has nothing for are checked to be
    // empty. A box with one rectangular pocket ends with normal 1, groove_rectangle 1 and the
    // other three at 0.
    std::map<std::string, size_t> expected{{"normal", 0},
                                           {"groove_rectangle", 0},
                                           {"groove_circle", 0},
                                           {"protrusion_rectangle", 0},
                                           {"protrusion_circle", 0}};
    for (const SceneObject &o : setup.objects) {
        // Clamps are left out of the expected count, so a clamp reported as a workpiece makes the
        // normal category one too large.
        if (o.kind == SceneObject::Kind::Clamp)
            continue;
        ++expected["normal"];
        const cv::Point2d centre = fenrik::sf::test::machineCentre(setup, o);
        const fenrik::sf::SimpleRegion *match = at(result.categories.at("normal"), centre);
        ASSERT_NE(match, nullptr) << "nothing found at " << centre;
        const bool round = o.kind == SceneObject::Kind::Cylinder;
        expectOutline(*match, round, fenrik::sf::test::machineCorners(setup, o), centre, o.length_mm, o.width_mm,
                      o.radius_mm, o.height_mm);
        // Works on a copy, since a pocket given by the object's own pocket fields is added as one
        // more feature. Both ways of describing a pocket then go through the same loop.
        auto features = o.features;
        if (o.pocket_depth_mm > 0.0)
            features.push_back(rectFeature(InnerFeature::Kind::Pocket, {0, 0}, o.pocket_length_mm, o.pocket_width_mm,
                                           o.pocket_depth_mm));
        for (const InnerFeature &f : features) {
            // Only a boss rises above the top; every other kind counts as a groove. A round boss
            // therefore gives protrusion_circle and a round bore groove_circle.
            const bool boss = f.kind == InnerFeature::Kind::Boss;
            const std::string key = std::string(boss ? "protrusion_" : "groove_") + (f.round ? "circle" : "rectangle");
            ++expected[key];
            const cv::Point2d fc = fenrik::sf::test::machineCentre(setup, o, f);
            const fenrik::sf::SimpleRegion *feature = at(result.categories.at(key), fc);
            ASSERT_NE(feature, nullptr) << "no " << key << " at " << fc;
            // The feature must carry the id of the workpiece it was drawn on, which matters once a
            // scene holds several. For a boss the height checked next is the sum of both: 18 mm of
            // block and 6 mm of boss make 24.
            EXPECT_EQ(feature->workpiece_id, match->workpiece_id);
            // A groove is measured on its rim, the workpiece top; a boss on its own top.
            expectOutline(*feature, f.round, fenrik::sf::test::machineCorners(setup, o, f), fc, f.length_mm,
                          f.width_mm, f.radius_mm, boss ? o.height_mm + f.depth_mm : o.height_mm);
        }
    }
    // Compared after the whole scene has been counted, because several objects can add to the same
    // category.
    for (const auto &[key, count] : expected)
        EXPECT_EQ(result.categories.at(key).size(), count) << key;
}

class SceneDetection : public ::testing::TestWithParam<DetectionCase> {};

// Detects the same request twice, with OpenCV's current worker count and with a single thread.
// Only the first result is held against the truth; the second must serialise to the same JSON
// text, so any reported number that depends on the thread count shows up as a difference.
TEST_P(SceneDetection, OutlineAndHeightMatchTheTruthForAnyThreadCount)
{
    SceneSetup setup;
    setup.objects = GetParam().objects;
    setup.gain = GetParam().gain;
    setup.offset = GetParam().offset;
    setup.noise_sigma = GetParam().noise;
    const auto scene = fenrik::sf::test::renderScene(setup);
    const SceneRequest request = requestFor(setup, scene);

    // OpenCV's thread count is global to the process. It is saved here and put back before the
    // checks, otherwise later tests would go on with one thread.
    const int threads = cv::getNumThreads();
    const SceneResult all = fenrik::sf::detectWorkpiece(request);
    cv::setNumThreads(1);
    const SceneResult one = fenrik::sf::detectWorkpiece(request);
    cv::setNumThreads(threads);

    expectMatches(setup, all);
    EXPECT_EQ(fenrik::sf::sceneResultJson(all), fenrik::sf::sceneResultJson(one));
}

// Where a case changes the light, the first gain and offset stay at 1 and 0 and only the second
// pair moves, so the two views differ from each other. The names become part of the test names, so
// they must be unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(
    RenderedScenes, SceneDetection,
    ::testing::Values(
        DetectionCase{"AlignedBox", {box({100, 60}, 60, 40, 0, 20)}},
        DetectionCase{"RotatedTallBox", {box({90, 50}, 80, 50, 17, 35)}},
        DetectionCase{"SmallSquareAt40Degrees", {box({140, 70}, 30, 30, 40, 10)}},
        DetectionCase{"ThinPlate", {box({80, 40}, 100, 70, -8, 6)}},
        DetectionCase{"Cylinder", {cylinder({110, 60}, 20, 25)}},
        DetectionCase{"LightingChangeAndNoise", {box({100, 60}, 70, 45, 12, 18)}, {1.0, 0.8}, {0.0, 15.0}, 3.0},
        DetectionCase{"BoxWithAPocket", {pocketed(box({100, 60}, 70, 50, 9, 25), 30, 20, 5)}},
        // A pocket over a quarter of the top pulls the coarse height peak 1.5 mm off.
        DetectionCase{"NarrowBoxWithAPocket", {pocketed(box({60, 40}, 70, 40, 8, 25), 30, 20, 5)}},
        DetectionCase{"TwoWorkpieces", {box({40, 40}, 50, 30, 5, 15), box({170, 70}, 40, 40, -20, 30)}},
        DetectionCase{"PlateWithAThroughBore",
                      {with(box({100, 60}, 90, 60, 6, 12), {roundFeature(InnerFeature::Kind::Bore, {18, 6}, 8, 12, true)})}},
        DetectionCase{"BlockWithARoundPocket",
                      {with(box({95, 55}, 80, 60, -12, 22), {roundFeature(InnerFeature::Kind::Bore, {-14, 4}, 9, 6)})}},
        DetectionCase{"BlockWithABoss",
                      {with(box({100, 60}, 80, 60, 4, 18), {rectFeature(InnerFeature::Kind::Boss, {10, -5}, 26, 18, 6)})}},
        DetectionCase{"BlockWithARoundBoss",
                      {with(box({100, 60}, 70, 60, 0, 15), {roundFeature(InnerFeature::Kind::Boss, {-8, 6}, 10, 5)})}},
        DetectionCase{"RotatedBoxWithARectangularPocket",
                      {with(box({60, 40}, 70, 40, 8, 25), {rectFeature(InnerFeature::Kind::Pocket, {0, 0}, 30, 20, 5)})}},
        DetectionCase{"ThroughBoreUnderChangedLightAndNoise",
                      {with(box({110, 50}, 80, 50, -5, 15), {roundFeature(InnerFeature::Kind::Bore, {-15, 0}, 9, 15, true)})},
                      {1.0, 0.85},
                      {0.0, 12.0},
                      3.0},
        DetectionCase{"PocketAndBoreUnderChangedLight",
                      {with(box({100, 60}, 100, 60, 8, 20), {rectFeature(InnerFeature::Kind::Pocket, {-22, 0}, 30, 20, 5),
                                                             roundFeature(InnerFeature::Kind::Bore, {24, 4}, 8, 8)})},
                      {1.0, 0.85},
                      {0.0, 12.0},
                      3.0},
        DetectionCase{"SmallPlateWithTwoThroughBores",
                      {with(box({90, 50}, 60, 40, 12, 8), {roundFeature(InnerFeature::Kind::Bore, {-15, 0}, 5, 8, true),
                                                          roundFeature(InnerFeature::Kind::Bore, {15, 0}, 5, 8, true)})}},
        DetectionCase{"TallTurnedBlockWithAPocketAndARoundBoss",
                      {with(box({100, 55}, 90, 60, -25, 40), {rectFeature(InnerFeature::Kind::Pocket, {-20, 10}, 24, 14, 8),
                                                             roundFeature(InnerFeature::Kind::Boss, {20, -10}, 7, 4)})}},
        DetectionCase{"PocketedBlockAndCylinderBesideAClampUnderNoise",
                      {with(box({70, 45}, 70, 50, 10, 20), {rectFeature(InnerFeature::Kind::Pocket, {0, 0}, 26, 16, 6)}),
                       cylinder({180, 40}, 18, 25), fenrik::sf::test::clamp({120, 110}, -5)},
                      {1.0, 1.1},
                      {0.0, -8.0},
                      2.5},
        DetectionCase{"WorkpiecesBesideClamps",
                      {box({60, 40}, 60, 40, 5, 15), box({175, 70}, 45, 40, -15, 25),
                       fenrik::sf::test::clamp({60, 95}, 3), fenrik::sf::test::clamp({170, 20}, 80)}}),
    [](const ::testing::TestParamInfo<DetectionCase> &p) { return std::string(p.param.name); });

// Finding nothing on an empty table is a normal outcome: the status is ok and the categories are
// present but empty. Contrast the textureless top below, where something is there but cannot be
// measured.
TEST(SceneDetectionEdges, EmptyTableIsOkWithFiveEmptyCategoriesAndDecodablePreviews)
{
    SceneSetup setup;
    const auto scene = fenrik::sf::test::renderScene(setup);
    const SceneResult result = fenrik::sf::detectWorkpiece(requestFor(setup, scene));
    ASSERT_EQ(result.status, "ok") << result.error;
    ASSERT_EQ(result.categories.size(), 5u);
    for (const auto &[key, list] : result.categories)
        EXPECT_TRUE(list.empty()) << key;
    for (const auto &image : result.images) {
        ASSERT_FALSE(image.base64.empty());
        const auto text = nlohmann::json::parse(fenrik::sf::sceneResultJson(result));
        EXPECT_EQ(text["images"].size(), 2u);
        // Decode the Base64 PNG and check its declared size.
        const cv::Mat png = fenrik::sf::test::decodePreview(image.base64);
        ASSERT_FALSE(png.empty());
        EXPECT_EQ(png.cols, image.width_px);
        EXPECT_EQ(png.rows, image.height_px);
    }
}

// Uses the same box as the AlignedBox case with its texture set to zero. The top must not appear
// in the normal list with a guessed height; the status and the error text report it instead. The
// text is searched for anywhere in the error, not only at its start.
TEST(SceneDetectionEdges, TexturelessTopIsAnErrorNotWrongNumbers)
{
    SceneSetup setup;
    SceneObject o = box({100, 60}, 60, 40, 0, 20);
    o.texture = 0.0;
    setup.objects = {o};
    const auto scene = fenrik::sf::test::renderScene(setup);
    const SceneResult result = fenrik::sf::detectWorkpiece(requestFor(setup, scene));
    EXPECT_EQ(result.status, "error");
    EXPECT_TRUE(result.categories.at("normal").empty());
    EXPECT_NE(result.error.find("No reliable paired height"), std::string::npos) << result.error;
}

// One pocket depth with the status, error text and number of rectangular grooves it must lead to.
struct StepCase {
    const char *name;
    double depth;
    const char *status;
    const char *error; // the text the error holds, when any
    size_t grooves;
};

std::ostream &operator<<(std::ostream &out, const StepCase &c)
{
    return out << c.name;
}

class PocketDepthAroundTheThreshold : public ::testing::TestWithParam<StepCase> {};

// Threshold 2 mm: a clear pocket is a groove, one just past the threshold is reported as
// unconfirmed rather than guessed, a shallow one is no feature; the workpiece stays listed.
TEST_P(PocketDepthAroundTheThreshold, IsAGrooveOnlyWhenClearlyDeeper)
{
    SceneSetup setup;
    setup.objects = {with(box({100, 60}, 80, 60, 5, 20), {rectFeature(InnerFeature::Kind::Pocket, {0, 0}, 30, 20,
                                                                       GetParam().depth)})};
    const auto scene = fenrik::sf::test::renderScene(setup);
    const SceneResult result = fenrik::sf::detectWorkpiece(requestFor(setup, scene));
    EXPECT_EQ(result.status, GetParam().status) << result.error;
    EXPECT_NE(result.error.find(GetParam().error), std::string::npos) << result.error;
    // Checked for all three depths, including the one whose status is error: an unconfirmed
    // feature does not remove its workpiece from the result. Code that reads results can therefore
    // meet an error together with a filled normal list.
    EXPECT_EQ(result.categories.at("normal").size(), 1u);
    EXPECT_EQ(result.categories.at("groove_rectangle").size(), GetParam().grooves);
}

// Against the 2 mm threshold, 4.0 is 2 mm over and confirmed, 2.2 is only 0.2 mm over and
// ambiguous, and 0.6 is 1.4 mm under and ignored without an error.
INSTANTIATE_TEST_SUITE_P(
    Depths, PocketDepthAroundTheThreshold,
    ::testing::Values(StepCase{"ClearlyDeeper", 4.0, "ok", "", 1},
                      StepCase{"JustPastTheThreshold", 2.2, "error",
                               "Feature height is at a boundary or its difference is ambiguous", 0},
                      StepCase{"Shallow", 0.6, "ok", "", 0}),
    [](const ::testing::TestParamInfo<StepCase> &p) { return std::string(p.param.name); });

// Swaps whole captures, so each image keeps its own Y label and only the list order changes. The
// truth stays the same, which means the views must be assigned by Y and not by their index.
TEST(SceneDetectionEdges, SwappedCapturesAreMatchedByTheirY)
{
    SceneSetup setup;
    setup.objects = {box({100, 60}, 60, 40, 10, 20)};
    const auto scene = fenrik::sf::test::renderScene(setup);
    SceneRequest request = requestFor(setup, scene);
    std::swap(request.captures[0], request.captures[1]);
    expectMatches(setup, fenrik::sf::detectWorkpiece(request));
}

} // namespace

namespace {

// One change to a valid request and the start of the error it must produce.
struct RefusalCase {
    const char *name;
    std::function<void(SceneRequest &)> mutate;
    const char *error;
};

std::ostream &operator<<(std::ostream &out, const RefusalCase &c)
{
    return out << c.name;
}

class MismatchedInput : public ::testing::TestWithParam<RefusalCase> {};

// Builds a request that fits its calibration and only then applies the case's change, so the
// refusal comes from that change. Bad input is expected back as an error result, not as an
// exception that escapes detectWorkpiece.
TEST_P(MismatchedInput, IsAnErrorResultWithEveryCategory)
{
    SceneSetup tiny;
    tiny.image_size = {64, 48};
    // The focal length shrinks with the image width, 950 * 64 / 1280 = 47.5 px, which keeps the
    // horizontal field of view of a 1280 px image.
    tiny.focal_px = 950.0 * 64 / 1280;
    tiny.supersample = 1;
    const auto scene = fenrik::sf::test::renderScene(tiny);
    SceneRequest request = requestFor(tiny, scene);
    GetParam().mutate(request);
    const SceneResult result = fenrik::sf::detectWorkpiece(request);
    EXPECT_EQ(result.status, "error");
    // rfind from position 0 equals 0 only when the error begins with the expected text. A prefix
    // is enough because some errors go on with details, such as the parser's message after the
    // invalid JSON text.
    EXPECT_EQ(result.error.rfind(GetParam().error, 0), 0u) << result.error;
    // An error result keeps the same form as a good one: all five categories exist and the JSON
    // parses, even when the request held a NaN.
    EXPECT_EQ(result.categories.size(), 5u);
    EXPECT_TRUE(nlohmann::json::accept(fenrik::sf::sceneResultJson(result)));
}

// Each case breaks one thing. The grey image keeps the 64 by 48 size, so only its channel count is
// wrong, and the scaled one keeps its channels but not its size. A Y that is 0.02 mm off is
// already too far from the manifest. Two equal labels have to be reported as duplicates, not as a
// manifest mismatch.
INSTANTIATE_TEST_SUITE_P(
    Requests, MismatchedInput,
    ::testing::Values(
        RefusalCase{"ScaledImage",
                    [](SceneRequest &r) { cv::resize(r.captures[0].image, r.captures[0].image, {32, 24}); },
                    "Expected unscaled BGR8 image at calibration resolution"},
        RefusalCase{"GreyImage",
                    [](SceneRequest &r) { r.captures[1].image = cv::Mat(48, 64, CV_8UC1, cv::Scalar(0)); },
                    "Expected unscaled BGR8 image at calibration resolution"},
        RefusalCase{"EmptyImage", [](SceneRequest &r) { r.captures[1].image = cv::Mat(); },
                    "Expected unscaled BGR8 image at calibration resolution"},
        RefusalCase{"UncalibratedY", [](SceneRequest &r) { r.captures[1].machine_y_mm += 0.02; },
                    "Image capture Y does not match the calibration manifest"},
        RefusalCase{"NaNY",
                    [](SceneRequest &r) { r.captures[1].machine_y_mm = std::numeric_limits<double>::quiet_NaN(); },
                    "Image capture Y does not match the calibration manifest"},
        RefusalCase{"DuplicateY", [](SceneRequest &r) { r.captures[1].machine_y_mm = r.captures[0].machine_y_mm; },
                    "Duplicate capture Y labels"},
        RefusalCase{"TruncatedCalibration",
                    [](SceneRequest &r) { r.calibration_json.resize(r.calibration_json.size() / 2); },
                    "Invalid calibration result JSON: "},
        RefusalCase{"CameraOfAnotherSize",
                    [](SceneRequest &r) {
                        // Edited by parsing and dumping, so the camera text stays valid JSON. Only
                        // its width disagrees with the 64 px captures, and the size check has to
                        // notice that.
                        auto doc = nlohmann::json::parse(r.camera_json);
                        doc["image_width_px"] = 1280;
                        r.camera_json = doc.dump();
                    },
                    "Expected unscaled BGR8 image at calibration resolution"},
        // The canvas size is judged in double before any conversion to int.
        RefusalCase{"CanvasBeyondLimits", [](SceneRequest &r) { r.options.detection_pixels_per_mm = 1e6; },
                    "Rectified canvas exceeds limits"},
        RefusalCase{"ZeroFeatureDifference", [](SceneRequest &r) { r.min_feature_height_difference_mm = 0.0; },
                    "Invalid feature height difference threshold"}),
    [](const ::testing::TestParamInfo<RefusalCase> &p) { return std::string(p.param.name); });

} // namespace
