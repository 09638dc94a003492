// One candidate measured from both views: tops drawn straight through the model's plane
// homographies at known heights and sizes come back with their height, sides, corners in
// screen order and their pictures in both views; each refusal names its reason.
#include "DrawnPair.h"
#include "ExpectError.h"
#include "HeightFixture.h"

#include <stockfinder/Error.h>
#include <stockfinder/Geometry.h>
#include <stockfinder/internal/Measurement.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace {

namespace detail = fenrik::sf::detail;
namespace test = fenrik::sf::test;
using fenrik::sf::CornerMode;
using fenrik::sf::Detector;
using fenrik::sf::Error;
using fenrik::sf::ErrorCode;
using fenrik::sf::MeasureRequest;
using fenrik::sf::Measurement;
using fenrik::sf::Options;
using fenrik::sf::PreparedPair;
using fenrik::sf::Shape;
using fenrik::sf::test::expectError;
using fenrik::sf::test::HeightFixture;

// Scenes in these tests are drawn with a detector's own model pointer, because measure refuses a
// scene that carries another model. Taking the detector from the shared fixture keeps that pointer
// the same from one test to the next.
const Detector &detector()
{
    return HeightFixture::shared().detector();
}

// The geometry used to draw tops and to work out expected pixels. Detectors built from this
// calibration with other options can use it for drawing too, but their scenes still need their own
// model pointer.
const detail::Model &measureModel()
{
    return *detector().model;
}

// A rectangular top in plane millimetres, centred on the model's middle point plus the shift. With
// no shift, the expected centre of a measurement is therefore test::middle.
test::DrawnTop top(double length, double width, double heightMm, cv::Point2d shift = {0, 0})
{
    return {test::plate(test::middle(measureModel()) + shift, length, width), heightMm};
}

// Approximates a circle by 90 vertices, 4 degrees apart. For a 50 mm disc the edge midpoints lie
// at 25 * cos(2 deg) = 24.985 mm from the centre, so the flattening is far below the 1 mm
// tolerance on the diameter.
test::DrawnTop disc(double diameter, double heightMm)
{
    test::DrawnTop t;
    t.height_mm = heightMm;
    for (int k = 0; k < 90; ++k) {
        const double a = 2.0 * CV_PI * k / 90;
        t.polygon.push_back(test::middle(measureModel()) + cv::Point2d(std::cos(a), std::sin(a)) * (diameter / 2));
    }
    return t;
}

// The pair shares the scene instead of copying it, so a test that keeps its scene pointer can
// alter the objects and measure again.
PreparedPair pairOf(const std::shared_ptr<detail::Scene> &scene)
{
    PreparedPair p;
    p.scene = scene;
    return p;
}

// The same top is drawn into both views, which gives one candidate per view. Target ID 1 is then
// the only valid one, as IDs start at 1.
PreparedPair singleTop(const test::DrawnTop &t, Shape shape = Shape::Rectangle)
{
    return pairOf(test::drawnScene(detector().model, {{t, t}}, false, shape));
}

// The plate the measurement tests share: 60 x 40 mm, 15 mm high, searched.
const Measurement &searched()
{
    // Measured at the first call and kept for later ones, so the height search runs once for the
    // tests that read it. The result is const, so no test can change what another one sees.
    static const Measurement m = [] {
        return detector().measure(singleTop(top(60.0, 40.0, 15.0)), 1, MeasureRequest());
    }();
    return m;
}

// The z part of the cross product. With y pointing down, a positive value means b turns clockwise
// from a on screen: right (1, 0) followed by down (0, 1) gives 1. The sign also tells on which
// side of a line a point lies.
double cross(const cv::Point2d &a, const cv::Point2d &b)
{
    return a.x * b.y - a.y * b.x;
}

TEST(Measure, DrawnPlateGivesItsHeightSidesAndCentre)
{
    const Measurement &m = searched();
    EXPECT_EQ(m.model, detector().model);
    EXPECT_EQ(m.target_id, 1);
    EXPECT_EQ(m.paired_id, 1);
    ASSERT_EQ(m.shape, Shape::Rectangle);
    EXPECT_NEAR(m.height, 15.0, 0.3);
    EXPECT_NEAR(m.length, 60.0, 1.0);
    EXPECT_NEAR(m.width, 40.0, 1.0);
    // No separate inner rectangle is involved, so the corner sides are the plate's own sides and
    // must match exactly, without a tolerance.
    EXPECT_DOUBLE_EQ(m.corner_length, m.length);
    EXPECT_DOUBLE_EQ(m.corner_width, m.width);
    EXPECT_FALSE(m.height_given);
    EXPECT_FALSE(m.samples.empty());
    // Thickness needs a support height, and this request gave none.
    EXPECT_FALSE(m.thickness);
    EXPECT_FALSE(m.diameter);
    EXPECT_FALSE(m.at_search_boundary);
    EXPECT_FALSE(m.relaxed_correlation);
    const cv::Point2d c = test::middle(measureModel());
    // Index 4 holds the centre; indices 0 to 3 hold the corners.
    EXPECT_NEAR(m.points[4].x, c.x, 0.6);
    EXPECT_NEAR(m.points[4].y, c.y, 0.6);
    EXPECT_FALSE(m.outline.empty());
}

// Checks the order in view 0's pixels and not in plane millimetres, since the camera's position
// can turn or mirror the plane. It then checks that the pixel points stored in the views are the
// same plane points projected again.
void expectScreenOrder(const Measurement &m)
{
    // Heights must go through signedZ before planeToImage, which takes the model's z coordinate
    // and not a height above the surface.
    const double z = detail::signedZ(measureModel(), m.height);
    const cv::Matx33d H = detail::planeToImage(measureModel(), 0, z);
    std::array<cv::Point2d, 4> screen;
    for (size_t k = 0; k < 4; ++k)
        screen[k] = detail::project(H, m.points[k]);
    // The start corner must have a strictly smaller x + y than the other three, so a tie fails
    // here.
    for (size_t k = 1; k < 4; ++k)
        EXPECT_LT(screen[0].x + screen[0].y, screen[k].x + screen[k].y) << k;
    // Clockwise on screen (y down): every turn is to the right.
    for (size_t k = 0; k < 4; ++k)
        EXPECT_GT(cross(screen[(k + 1) % 4] - screen[k], screen[(k + 2) % 4] - screen[(k + 1) % 4]), 0.0) << k;
    // The bottom points are the same plane points projected at height zero.
    const cv::Matx33d B = detail::planeToImage(measureModel(), 0, detail::signedZ(measureModel(), 0.0));
    for (size_t k = 0; k < 5; ++k) {
        // The screen array holds four corners and no centre, so k = 4 has to be skipped here; the
        // centre is still compared in the two checks below.
        if (k < 4) {
            EXPECT_LT(cv::norm(m.views[0].top[k] - screen[k]), 1e-6);
        }
        EXPECT_LT(cv::norm(m.views[1].top[k] - detail::project(detail::planeToImage(measureModel(), 1, z), m.points[k])),
                  1e-6);
        EXPECT_LT(cv::norm(m.views[0].bottom[k] - detail::project(B, m.points[k])), 1e-6);
    }
}

TEST(Measure, CornersRunClockwiseFromTheUpperLeftOfViewZero)
{
    expectScreenOrder(searched());
}

class TurnedPlate : public ::testing::TestWithParam<double> {};

TEST_P(TurnedPlate, CornersRunClockwiseFromTheUpperLeftOfViewZero)
{
    test::DrawnTop t = top(60.0, 40.0, 15.0);
    const cv::Point2d c = test::middle(measureModel());
    const double a = GetParam() * CV_PI / 180.0;
    // Turning about the plate's own centre leaves its sides and centre unchanged, so 60 x 40 mm is
    // still expected.
    for (cv::Point2d &p : t.polygon) {
        const cv::Point2d d = p - c;
        p = c + cv::Point2d(d.x * std::cos(a) - d.y * std::sin(a), d.x * std::sin(a) + d.y * std::cos(a));
    }
    MeasureRequest r;
    // Giving the height leaves out the search, so the case depends on the corner order and not on
    // how well a height is found.
    r.surface_height = 15.0;
    const Measurement m = detector().measure(singleTop(t), 1, r);
    ASSERT_EQ(m.shape, Shape::Rectangle);
    EXPECT_NEAR(m.length, 60.0, 1.0);
    expectScreenOrder(m);
}

// The angles reach well past 90 degrees, so the upper-left corner on screen is not tied to one
// position in the drawn polygon.
INSTANTIATE_TEST_SUITE_P(Angles, TurnedPlate, ::testing::Values(25.0, 50.0, 70.0, 115.0, 160.0));

struct OrderCase {
    const char *name;
    std::array<double, 4> degrees; // corner angles about the centre, y down, in list order
    // Entry k is the index in the input list of the corner that comes k-th in the result.
    std::array<int, 4> order;
};

class CornerOrder : public ::testing::TestWithParam<OrderCase> {};

// The first corner by angle is not always the upper-left one: the smallest x + y starts.
TEST_P(CornerOrder, StartsAtTheSmallestSumAndTurnsClockwise)
{
    // Points lie on a circle of radius 10 about (100, 50). In FirstByAngleIsNotUpperLeft, -175
    // degrees gives about (90.0, 49.1) with sum 139.2, and -107.6 gives about (97.0, 40.5) with
    // sum 137.4. Index 1 therefore starts, and growing angles, clockwise with y down, give {1, 2,
    // 3, 0}.
    std::vector<cv::Point2f> points;
    for (double d : GetParam().degrees)
        points.emplace_back(float(100 + 10 * std::cos(d * CV_PI / 180)), float(50 + 10 * std::sin(d * CV_PI / 180)));
    EXPECT_EQ(detail::cornerOrder(points), GetParam().order);
}

INSTANTIATE_TEST_SUITE_P(
    Rectangles, CornerOrder,
    ::testing::Values(OrderCase{"Upright", {-146.3, -33.7, 33.7, 146.3}, {0, 1, 2, 3}},
                      OrderCase{"Shuffled", {33.7, -146.3, 146.3, -33.7}, {1, 3, 0, 2}},
                      OrderCase{"FirstByAngleIsNotUpperLeft", {-175.0, -107.6, 5.0, 72.4}, {1, 2, 3, 0}},
                      OrderCase{"CounterClockwiseList", {-45.0, -135.0, 135.0, 45.0}, {1, 0, 3, 2}}),
    [](const ::testing::TestParamInfo<OrderCase> &i) { return std::string(i.param.name); });

TEST(Measure, AWallIsVisibleWhenItsLineSeparatesTheCameraFromTheCentre)
{
    const Measurement &m = searched();
    for (size_t v = 0; v < 2; ++v) {
        // The camera's height is dropped: for an upright wall only its position in plan decides
        // which side it sees.
        const cv::Point2d camera(measureModel().camera_center[v][0], measureModel().camera_center[v][1]);
        int visible = 0;
        for (size_t e = 0; e < 4; ++e) {
            const cv::Point2d a = m.points[e], b = m.points[(e + 1) % 4];
            // The two cross products have different signs when the camera and the centre lie on
            // opposite sides of the edge's line, so the camera faces the outer side of that wall.
            const bool separates = (cross(b - a, camera - a) > 0) != (cross(b - a, m.points[4] - a) > 0);
            EXPECT_EQ(m.views[v].side_visible[e], separates) << v << " " << e;
            visible += separates;
        }
        // Seen in plan from outside, a rectangle shows one or two walls. Zero would mean a camera
        // straight above the plate, so this also requires the fixture's cameras to stand to the
        // side.
        EXPECT_GE(visible, 1);
        EXPECT_LE(visible, 2);
    }
}

TEST(Measure, GivenSurfaceHeightIsScoredNotSearched)
{
    MeasureRequest r;
    r.surface_height = 15.0;
    // A support slightly above the surface is accepted as rounding. The thickness is then 15 -
    // 15.0000001 = -1e-7, kept negative and not clamped to zero.
    r.support_height = 15.0 + 1e-7;
    const Measurement m = detector().measure(singleTop(top(60.0, 40.0, 15.0)), 1, r);
    EXPECT_TRUE(m.height_given);
    EXPECT_DOUBLE_EQ(m.height, 15.0);
    EXPECT_TRUE(m.samples.empty());
    ASSERT_TRUE(m.thickness);
    EXPECT_NEAR(*m.thickness, -1e-7, 1e-12);
    EXPECT_EQ(m.support_height, r.support_height);
    // An ordinary support: 15 - 5 gives a thickness of 10.
    r.support_height = 5.0;
    EXPECT_DOUBLE_EQ(*detector().measure(singleTop(top(60.0, 40.0, 15.0)), 1, r).thickness, 10.0);
    // At 2e-6 above the surface the support is refused, so the allowance ends somewhere between
    // 1e-7 and 2e-6 mm.
    r.support_height = 15.0 + 2e-6;
    expectError([&] { detector().measure(singleTop(top(60.0, 40.0, 15.0)), 1, r); }, ErrorCode::InvalidInput,
                "Support height exceeds measured surface");
}

TEST(Measure, InnerTargetGetsNoThicknessButItsSupportIsChecked)
{
    auto scene = test::drawnScene(detector().model, {{top(60.0, 40.0, 15.0), top(60.0, 40.0, 15.0)}}, false);
    // Both views are marked, so the target and its partner agree on being inner.
    for (auto &objects : scene->objects)
        objects[0].candidate.inner = true;
    MeasureRequest r;
    r.surface_height = 15.0;
    // This would give an outer target a thickness of 10 mm; an inner one must leave it empty.
    r.support_height = 5.0;
    const Measurement m = detector().measure(pairOf(scene), 1, r);
    EXPECT_TRUE(m.inner);
    EXPECT_FALSE(m.thickness);
    r.support_height = 16.0;
    expectError([&] { detector().measure(pairOf(scene), 1, r); }, ErrorCode::InvalidInput,
                "Support height exceeds measured surface");
}

TEST(Measure, NearTheRangeEndIsMarked)
{
    MeasureRequest r;
    // The plate is drawn at this same height, so pairing succeeds and the mark comes from being
    // 0.05 mm from the limit. A given height is marked as well as a searched one.
    r.surface_height = measureModel().options.max_height_mm - 0.05;
    const Measurement m = detector().measure(singleTop(top(60.0, 40.0, *r.surface_height)), 1, r);
    EXPECT_TRUE(m.at_search_boundary);
}

TEST(Measure, EqualPartnersGoToTheEarlierOne)
{
    const test::DrawnTop plate = top(60.0, 40.0, 15.0);
    auto scene = test::drawnScene(detector().model, {{plate, plate}}, false);
    // An exact copy fits equally well, so only list order can decide between the two partners.
    scene->objects[1].push_back(scene->objects[1][0]);
    MeasureRequest r;
    r.surface_height = 15.0;
    EXPECT_EQ(detector().measure(pairOf(scene), 1, r).paired_id, 1);
    // A partner of another size is skipped; the real one later in the list still pairs.
    auto decoyFirst = test::drawnScene(detector().model, {{plate, plate}}, false);
    // Inserting the 10 x 10 mm decoy at the front moves the real plate to second place, hence the
    // paired ID 2 below.
    decoyFirst->objects[1].insert(decoyFirst->objects[1].begin(),
                                  test::drawnObject(measureModel(), 1, top(10.0, 10.0, 15.0, {0, 0}), Shape::Rectangle));
    EXPECT_EQ(detector().measure(pairOf(decoyFirst), 1, r).paired_id, 2);
    // Removes the real plate and leaves the decoy alone. Measuring must then fail instead of
    // settling for a poor partner.
    decoyFirst->objects[1].pop_back();
    expectError([&] { detector().measure(pairOf(decoyFirst), 1, r); }, ErrorCode::VerificationFailed,
                "Two-view height/pairing verification failed; no dimensions or machine coordinates returned");
}

TEST(Measure, CircleHasDiameterAndCentreOnly)
{
    MeasureRequest r;
    r.surface_height = 15.0;
    const Measurement m = detector().measure(singleTop(disc(50.0, 15.0), Shape::Circle), 1, r);
    ASSERT_EQ(m.shape, Shape::Circle);
    ASSERT_TRUE(m.diameter);
    EXPECT_NEAR(*m.diameter, 50.0, 1.0);
    for (size_t k = 0; k < 4; ++k) {
        // The corner slots of a circle stay at the zero point and are not positions, so a reader
        // must look at the shape before using them. The centre in slot 4 is real.
        EXPECT_EQ(m.points[k], cv::Point2d(0, 0));
        EXPECT_EQ(m.views[0].top[k], cv::Point2d(0, 0));
    }
    EXPECT_NEAR(m.points[4].x, test::middle(measureModel()).x, 0.6);
    for (const auto &view : m.views)
        for (bool visible : view.side_visible)
            EXPECT_FALSE(visible);
}

TEST(Measure, QuadOutlinePointsOffTheMaskOrOnAFixtureAreUnsupported)
{
    auto scene = test::drawnScene(detector().model, {{top(60.0, 40.0, 15.0), top(60.0, 40.0, 15.0)}}, false);
    // A reference into the scene that the pairs below share, so a change made through it takes
    // effect in the next measurement.
    detail::Object &t = scene->objects[0][0];
    t.quad_outline = true;
    MeasureRequest r;
    r.surface_height = 15.0;
    const Measurement all = detector().measure(pairOf(scene), 1, r);
    EXPECT_TRUE(all.point_supported[4]);
    // A fixture mask that covers the whole image takes the support from the corners and the centre
    // alike, although the object's own mask is unchanged.
    t.fixture_mask = cv::Mat(t.mask.size(), CV_8UC1, cv::Scalar(255));
    const Measurement none = detector().measure(pairOf(scene), 1, r);
    for (bool s : none.point_supported)
        EXPECT_FALSE(s);
    t.fixture_mask = cv::Mat::zeros(3, 3, CV_8UC1); // a stale, smaller fixture mask reads nothing outside itself
    EXPECT_NO_THROW(detector().measure(pairOf(scene), 1, r));
}

TEST(Measure, SameResultWhateverOpenCvsThreadCount)
{
    MeasureRequest r;
    r.surface_height = 15.0;
    const PreparedPair pair = singleTop(top(60.0, 40.0, 15.0));
    // The thread count is a setting of the whole process, so it is saved here and put back before
    // the comparisons, to leave later tests as they were.
    const int threads = cv::getNumThreads();
    cv::setNumThreads(1);
    const Measurement one = detector().measure(pair, 1, r);
    cv::setNumThreads(4);
    const Measurement four = detector().measure(pair, 1, r);
    cv::setNumThreads(threads);
    // Exact equality on purpose: a result that depends on how work is split among threads could
    // differ in the last digits, which a tolerance would hide.
    EXPECT_EQ(one.points, four.points);
    EXPECT_EQ(one.outline, four.outline);
    EXPECT_EQ(one.length, four.length);
    EXPECT_EQ(one.correlation, four.correlation);
}

TEST(Measure, RelaxedQuadOutlineTargetUsesTheFittedFrame)
{
    static const Detector relaxed = [] {
        Options o = measureModel().options;
        // With this lower limit the result is marked as relaxed, while the shared detector's
        // result for the same plate is not.
        o.min_texture_correlation = 0.3;
        return Detector(measureModel().calibration, o);
    }();
    // The scene needs the relaxed detector's model; one drawn with the shared detector's model
    // would be refused as a mismatch.
    auto scene = test::drawnScene(relaxed.model, {{top(60.0, 40.0, 15.0), top(60.0, 40.0, 15.0)}}, false);
    MeasureRequest r;
    r.surface_height = 15.0;
    EXPECT_EQ(relaxed.measure(pairOf(scene), 1, r).evidence, detail::kEvidenceVisibleOutline);
    // Only the target in view 0 changes, so the switch from visible-outline to image-edge evidence
    // comes from this flag.
    scene->objects[0][0].quad_outline = true;
    const Measurement m = relaxed.measure(pairOf(scene), 1, r);
    EXPECT_TRUE(m.relaxed_correlation);
    EXPECT_EQ(m.evidence, detail::kEvidenceImageEdgeQuads);
    EXPECT_EQ(m.boundary_source, detail::kSourceFittedFrameEdges);
    EXPECT_NEAR(m.length, 60.0, 1.0);
    EXPECT_NEAR(m.width, 40.0, 1.0);
    for (bool s : m.point_supported)
        EXPECT_TRUE(s);
}

struct RefusalCase {
    const char *name;
    // Turns a valid call into a refused one by editing the pair, the target ID or the request.
    // Being a function, it runs inside the test, so registering the cases does not build a
    // detector.
    std::function<void(PreparedPair &, int &, MeasureRequest &)> change;
    ErrorCode code;
    const char *text;
};

class MeasureRefusal : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(MeasureRefusal, NamesItsReason)
{
    // Each case starts from a fresh, measurable plate, so the expected error comes from the one
    // change applied to it.
    PreparedPair pair = singleTop(top(60.0, 40.0, 15.0));
    int target = 1;
    MeasureRequest request;
    GetParam().change(pair, target, request);
    expectError([&] { detector().measure(pair, target, request); }, GetParam().code, GetParam().text);
}

const char kRange[] = "Surface height must be finite and inside the search ROI range";

INSTANTIATE_TEST_SUITE_P(
    Inputs, MeasureRefusal,
    ::testing::Values(
        RefusalCase{"NoScene", [](PreparedPair &p, int &, MeasureRequest &) { p.scene.reset(); },
                    ErrorCode::DetectorMismatch, "Prepared pair belongs to a different detector"},
        RefusalCase{"OtherDetector",
                    [](PreparedPair &p, int &, MeasureRequest &) {
                        // Same calibration and options as the shared detector, so equal settings
                        // are not enough: the scene must carry the very model of the detector that
                        // measures it.
                        static const Detector other(measureModel().calibration, measureModel().options);
                        // Works on a copy and swaps it into the pair, leaving the original scene
                        // as it was.
                        auto scene = std::make_shared<detail::Scene>(*p.scene);
                        scene->model = other.model;
                        p.scene = scene;
                    },
                    ErrorCode::DetectorMismatch, "Prepared pair belongs to a different detector"},
        RefusalCase{"TargetZero", [](PreparedPair &, int &id, MeasureRequest &) { id = 0; }, ErrorCode::InvalidInput,
                    "Target ID is outside the candidate list"},
        RefusalCase{"TargetPastTheList", [](PreparedPair &, int &id, MeasureRequest &) { id = 2; },
                    ErrorCode::InvalidInput, "Target ID is outside the candidate list"},
        RefusalCase{"SurfaceBelowRange",
                    [](PreparedPair &, int &, MeasureRequest &r) { r.surface_height = measureModel().options.min_height_mm - 1e-9; },
                    ErrorCode::InvalidInput, kRange},
        RefusalCase{"SurfaceAboveRange",
                    [](PreparedPair &, int &, MeasureRequest &r) { r.surface_height = measureModel().options.max_height_mm + 1e-9; },
                    ErrorCode::InvalidInput, kRange},
        RefusalCase{"SurfaceNaN",
                    [](PreparedPair &, int &, MeasureRequest &r) {
                        // NaN compares false with both limits, so a check written only as "below
                        // the minimum or above the maximum" would let it through.
                        r.surface_height = std::numeric_limits<double>::quiet_NaN();
                    },
                    ErrorCode::InvalidInput, kRange},
        RefusalCase{"SupportInfinite",
                    [](PreparedPair &, int &, MeasureRequest &r) {
                        r.support_height = std::numeric_limits<double>::infinity();
                    },
                    ErrorCode::InvalidInput, "Support height must be finite"},
        // At a range end the height is scored, not refused; the plate is elsewhere.
        RefusalCase{"SurfaceAtRangeEnd",
                    [](PreparedPair &, int &, MeasureRequest &r) { r.surface_height = measureModel().options.max_height_mm; },
                    ErrorCode::VerificationFailed,
                    "Two-view height/pairing verification failed; no dimensions or machine coordinates returned"}),
    [](const ::testing::TestParamInfo<RefusalCase> &i) { return std::string(i.param.name); });

class InnerCorners : public ::testing::Test {
protected:
    // The corner mode belongs to a detector's options, so inner corners need a detector of their
    // own, built once for these tests.
    static const Detector &innerDetector()
    {
        static const Detector d = [] {
            Options o = measureModel().options;
            o.corner_mode = CornerMode::Inner;
            return Detector(measureModel().calibration, o);
        }();
        return d;
    }

    // An 80 x 60 mm frame with the given number of 40 x 30 mm rectangles as its children, equal in
    // both views and at the same height and centre as the frame.
    PreparedPair framed(int innerRectangles) const
    {
        auto scene = test::drawnScene(innerDetector().model, {{top(80.0, 60.0, 15.0), top(80.0, 60.0, 15.0)}}, false);
        for (size_t v = 0; v < 2; ++v)
            for (int k = 0; k < innerRectangles; ++k)
                scene->objects[v][0].children.push_back(
                    test::drawnObject(measureModel(), int(v), top(40.0, 30.0, 15.0), Shape::Rectangle));
        return pairOf(scene);
    }
};

TEST_F(InnerCorners, NeedExactlyOneInnerRectangle)
{
    expectError([&] { innerDetector().measure(framed(0), 1, {}); }, ErrorCode::MeasurementFailed,
                "No confirmed inner rectangle; outer corners are not a fallback");
    expectError([&] { innerDetector().measure(framed(2), 1, {}); }, ErrorCode::MeasurementFailed,
                "Multiple inner rectangles; cannot choose four corners");
}

TEST_F(InnerCorners, RimsThatDoNotMeetAreRefused)
{
    PreparedPair pair = framed(1);
    auto scene = std::make_shared<detail::Scene>(*pair.scene);
    // Moves the inner rim in view 1 alone. The 60 mm shift exceeds the rim's 50 mm diagonal, so
    // the two rims cannot overlap at 15 mm.
    scene->objects[1][0].children[0] =
        test::drawnObject(measureModel(), 1, top(40.0, 30.0, 15.0, {60.0, 0.0}), Shape::Rectangle);
    pair.scene = scene;
    MeasureRequest r;
    // The outer frames still agree at this height, so the refusal comes from the inner rims and
    // not from the pairing.
    r.surface_height = 15.0;
    expectError([&] { innerDetector().measure(pair, 1, r); }, ErrorCode::MeasurementFailed,
                "Inner rims do not agree at the measured workpiece top height");
}

} // namespace
