// Reference points located from a measurement, and the single-target run from two raw
// captures: rendered boxes and cylinders come back at their machine coordinates with the
// pixels where both cameras see them; a point that no camera ray of the calibration can
// reach, a point a shape does not have, or a measurement of another detector is refused
// with its code and text.
#include "ExpectError.h"
#include "SceneRequests.h"

#include <stockfinder/Detector.h>
#include <stockfinder/Error.h>
#include <stockfinder/Geometry.h>
#include <stockfinder/Scene.h>
#include <stockfinder/SourceProfile.h>
#include <stockfinder/internal/Location.h>

#include <gtest/gtest.h>

#include <opencv2/calib3d.hpp>
#include <opencv2/core/utility.hpp>

#include <functional>
#include <limits>
#include <optional>

namespace {
// Its own namespace: the tests of this target share unity batches.
namespace located {

namespace detail = fenrik::sf::detail;
namespace test = fenrik::sf::test;
using fenrik::sf::Calibration;
using fenrik::sf::DetectionResult;
using fenrik::sf::Detector;
using fenrik::sf::ErrorCode;
using fenrik::sf::Location;
using fenrik::sf::MeasureRequest;
using fenrik::sf::Measurement;
using fenrik::sf::Options;
using fenrik::sf::Shape;
using fenrik::sf::test::expectError;

// expectAt adds a body's height to this, so the 15 mm box has its top at machine Z -83.
constexpr double kWorktableMachineZ = -98.0; // what the source documents give
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// One text answers two mistakes: a point number outside 1 to 5 for a shape of any kind, and a
// corner number asked of a circle or a freeform.
constexpr char kPointText[] = "Only rectangles support P1-P4; other shapes require P5";
// Three unlike causes end in this text: a top behind the camera, a point past the horizon, and a
// camera centre that does not fit its projection.
constexpr char kRayText[] = "Surface localization consistency check failed";
constexpr char kNonFiniteText[] = "Non-finite measured geometry";

// What the tests on the rendered box and cylinder share. The detector is optional because it can
// only be built once the calibration has been read from the rendered scene. An id of 0 means that
// no candidate of that shape was found, which the tests rule out before they use it.
struct Table {
    test::SceneSetup setup;
    test::RenderedScene scene;
    Calibration calibration;
    Options options;
    std::optional<Detector> built;
    int boxId = 0;
    int cylinderId = 0;

    // Valid only after built has been filled; table() does that before it hands the object out.
    const Detector &detector() const { return *built; }
};

// A box and a cylinder, the candidate ids looked up by shape in a prepared pair.
const Table &table()
{
    // Rendered and prepared once, on first use, then shared read-only. The order matters: the
    // scene yields the two texts, the texts and options yield the calibration, and calibration and
    // options yield the detector that finds the candidates.
    static const Table t = [] {
        Table r{};
        r.setup.image_size = {800, 600};
        // The focal length shrinks with the image width, 950 px at 1280 becoming 593.75 px at 800,
        // so the smaller image keeps the same horizontal field of view.
        r.setup.focal_px = 950.0 * 800 / 1280;
        r.setup.supersample = 1;
        r.setup.objects = {test::box({80, 50}, 60, 40, 10, 15), test::cylinder({170, 70}, 20, 20)};
        r.scene = test::renderScene(r.setup);
        r.calibration = detail::readSourceTexts(r.scene.camera_json, r.scene.calibration_json, r.options);
        r.built.emplace(r.calibration, r.options);
        const auto pair = r.built->prepare(r.scene.images[0], r.scene.images[1], false);
        // run() takes its target by the id in view 0's list, so only that list is looked through.
        // Were there several candidates of one shape, the last one would win.
        for (const auto &c : pair.candidates[0]) {
            if (c.shape == Shape::Rectangle)
                r.boxId = c.id;
            if (c.shape == Shape::Circle)
                r.cylinderId = c.id;
        }
        return r;
    }();
    return t;
}

const DetectionResult &boxRun()
{
    // The box's centre run, kept so that several tests can compare with it without repeating the
    // height search. Point 5 is the centre; the four corners come back as well.
    static const DetectionResult r = table().detector().run(table().scene.images[0], table().scene.images[1],
                                                          table().boxId, 5, MeasureRequest());
    return r;
}

// Where view v's rendered camera sees a world point at a height above the worktable.
cv::Point2d seen(const detail::Model &model, int view, const cv::Point2d &worldMm, double heightMm)
{
    // The height is turned into the signed z of its plane, whose homography then maps the point.
    // The result is an undistorted pixel, to be compared with image_top and image_bottom and not
    // with the raw pixels.
    return detail::project(detail::planeToImage(model, view, detail::signedZ(model, heightMm)), worldMm);
}

// The undistorted pixel of a raw one, through the calibration's own lens model.
cv::Point2d undistorted(const Calibration &c, const cv::Point2d &raw)
{
    std::vector<cv::Point2d> in{raw}, out;
    // Passing the new camera matrix as the projection gives pixels; without it the result would be
    // normalised coordinates. The inversion of the lens model is iterative, and the limits of 50
    // rounds and 1e-12 keep its own error far below the 0.01 px that expectAt allows.
    cv::undistortPoints(in, out, cv::Mat(c.camera_matrix), c.dist_coeffs, cv::noArray(), cv::Mat(c.new_camera_matrix),
                        cv::TermCriteria(cv::TermCriteria::COUNT | cv::TermCriteria::EPS, 50, 1e-12));
    return out.front();
}

std::vector<cv::Point2d> worldCorners(const test::SceneObject &o)
{
    // The unit vector u runs along the length and w, a quarter turn from it, along the width. For
    // the shared box at (80, 50), 60 x 40 mm and turned by 10 degrees, the first corner is the
    // centre - 30 u - 20 w, about (53.9, 25.1).
    const double a = o.angle_deg * CV_PI / 180.0;
    const cv::Point2d u(std::cos(a), std::sin(a)), w(-u.y, u.x);
    std::vector<cv::Point2d> out;
    for (const auto &[su, sw] : {std::pair{-1, -1}, {1, -1}, {1, 1}, {-1, 1}})
        out.push_back(o.center_mm + u * (su * o.length_mm / 2) + w * (sw * o.width_mm / 2));
    return out;
}

// Index of the closest point, the lower one on a tie. The list must not be empty, since index 0 is
// returned without a look at the size. Tests use it to match corners without assuming where the
// measurement starts counting.
size_t nearest(const std::vector<cv::Point2d> &points, const cv::Point2d &p)
{
    size_t best = 0;
    for (size_t i = 1; i < points.size(); ++i)
        if (cv::norm(points[i] - p) < cv::norm(points[best] - p))
            best = i;
    return best;
}

// Pixels, machine coordinates and the two Z values of a located point against the truth of
// a point at world (x, y) and height h.
void expectAt(const Location &l, const cv::Point2d &worldMm, double heightMm, double toleranceMm)
{
    // The truth comes from the shared table, so only locations measured in its scene with its
    // calibration can be checked here.
    const Table &t = table();
    const detail::Model &m = *t.detector().model;
    // The third component is not divided out: the mapping to machine coordinates is taken as
    // affine.
    const cv::Vec3d machine = t.setup.machine_xy * cv::Vec3d(worldMm.x, worldMm.y, 1.0);
    // The assertion guards the dereferences below. In a helper it leaves only the helper, so the
    // calling test goes on after a failure.
    ASSERT_TRUE(l.machine_xy_mm);
    EXPECT_NEAR(l.machine_xy_mm->x, machine[0], toleranceMm) << l.point;
    EXPECT_NEAR(l.machine_xy_mm->y, machine[1], toleranceMm) << l.point;
    EXPECT_FALSE(l.demo_mapping);
    ASSERT_TRUE(l.machine_top_z);
    EXPECT_NEAR(*l.machine_top_z, kWorktableMachineZ + heightMm, toleranceMm) << l.point;
    ASSERT_TRUE(l.machine_clearance_z);
    // Compared with the located top and not with the truth: the clearance is an exact offset,
    // whatever error the measured height has.
    EXPECT_DOUBLE_EQ(*l.machine_clearance_z, *l.machine_top_z + t.calibration.clearance_mm);
    // The bottom point is the foot of the top on the worktable, at height 0 and with the same
    // plane coordinates.
    EXPECT_DOUBLE_EQ(l.bottom.z, detail::signedZ(m, 0.0));
    EXPECT_EQ(l.top.x, l.plane_xy.x);
    EXPECT_EQ(l.bottom.y, l.plane_xy.y);
    for (int v = 0; v < 2; ++v) {
        const size_t i = size_t(v);
        // About 2 px per mm here: a pixel or two off the rendered truth.
        EXPECT_LT(cv::norm(l.image_top[i] - seen(m, v, worldMm, heightMm)), 2.0 * toleranceMm + 0.5) << l.point;
        // The foot lies straight below the top and not on the same camera ray, so it has a pixel
        // of its own. With a tolerance of 0.5 mm the bound is 2 x 0.5 + 0.5 = 1.5 px.
        EXPECT_LT(cv::norm(l.image_bottom[i] - seen(m, v, worldMm, 0.0)), 2.0 * toleranceMm + 0.5) << l.point;
        // The raw pixels are the same points through the lens.
        EXPECT_LT(cv::norm(undistorted(t.calibration, l.raw_top[i]) - l.image_top[i]), 0.01) << l.point;
        EXPECT_LT(cv::norm(undistorted(t.calibration, l.raw_bottom[i]) - l.image_bottom[i]), 0.01) << l.point;
    }
}

TEST(Run, LocatesTheBoxCentreAndCornersAtTheirMachineCoordinates)
{
    const Table &t = table();
    // An id of 0 would mean that the lookup by shape failed, and the run below would then say
    // nothing about locating.
    ASSERT_GT(t.boxId, 0);
    const DetectionResult &r = boxRun();
    const test::SceneObject &box = t.setup.objects[0];
    EXPECT_EQ(r.measurement.target_id, t.boxId);
    EXPECT_EQ(r.measurement.shape, Shape::Rectangle);
    EXPECT_NEAR(r.measurement.height, box.height_mm, 0.5);
    EXPECT_EQ(r.location.point, 5);
    expectAt(r.location, box.center_mm, box.height_mm, 0.5);

    ASSERT_EQ(r.corners.size(), 4u);
    const std::vector<cv::Point2d> truth = worldCorners(box);
    // Each truth corner may be taken once. Without this, two located corners on the same truth
    // corner would both pass the distance checks while another corner was missed.
    std::vector<bool> used(4, false);
    for (size_t k = 0; k < 4; ++k) {
        const Location &c = r.corners[k];
        EXPECT_EQ(c.point, int(k) + 1);
        // Exact equality: P1 to P4 are the measurement's points 0 to 3 carried over, not computed
        // afresh.
        EXPECT_EQ(c.plane_xy, r.measurement.points[k]);
        const size_t i = nearest(truth, c.plane_xy);
        EXPECT_FALSE(used[i]) << "two corners at truth corner " << i;
        used[i] = true;
        expectAt(c, truth[i], box.height_mm, 0.5);
    }
}

TEST(Run, KeepsThePreparedPairsListsAndIsTheSameAtAnyWorkerCount)
{
    // A separately prepared pair gives the lists that the full run must report unchanged. This
    // matters to callers, who choose the target id from a prepared pair and then pass it to run().
    const Table &t = table();
    const auto pair = t.detector().prepare(t.scene.images[0], t.scene.images[1], false);
    const DetectionResult &all = boxRun();
    for (size_t v = 0; v < 2; ++v) {
        ASSERT_EQ(all.candidates[v].size(), pair.candidates[v].size());
        for (size_t k = 0; k < pair.candidates[v].size(); ++k) {
            EXPECT_EQ(all.candidates[v][k].id, pair.candidates[v][k].id);
            EXPECT_EQ(all.candidates[v][k].contour, pair.candidates[v][k].contour);
        }
        EXPECT_EQ(all.fixtures[v].size(), pair.fixtures[v].size());
    }
    // The thread count is global to OpenCV, so it is saved here and put back after the run for the
    // tests that follow in the same process.
    const int threads = cv::getNumThreads();
    cv::setNumThreads(1);
    const DetectionResult one = t.detector().run(t.scene.images[0], t.scene.images[1], t.boxId, 5, MeasureRequest());
    cv::setNumThreads(threads);
    // Compared without a tolerance: splitting the work among threads must not change even the last
    // bit of a result.
    EXPECT_EQ(one.location.plane_xy, all.location.plane_xy);
    EXPECT_EQ(one.location.raw_top, all.location.raw_top);
    EXPECT_EQ(one.measurement.height, all.measurement.height);
    ASSERT_EQ(one.corners.size(), all.corners.size());
    for (size_t k = 0; k < one.corners.size(); ++k)
        EXPECT_EQ(one.corners[k].machine_xy_mm, all.corners[k].machine_xy_mm);
}

// The clamp is no target: it comes back in the fixture lists of both views, as the pair
// found them, and the box beside it is still the one located.
TEST(Run, CarriesThePairsFixturesAlong)
{
    test::SceneSetup setup;
    setup.supersample = 1;
    setup.objects = {test::box({80, 45}, 60, 40, 5, 15), test::clamp({80, 100}, 3)};
    const test::RenderedScene scene = test::renderScene(setup);
    Options o;
    // Set before the calibration is read and the detector built, as both are given these options.
    o.geometric_small_clamps = true;
    const Detector d(detail::readSourceTexts(scene.camera_json, scene.calibration_json, o), o);
    const auto pair = d.prepare(scene.images[0], scene.images[1], false);
    // A single candidate shows that the clamp was not taken for a target, and backs the use of id
    // 1 for the box below.
    ASSERT_EQ(pair.candidates[0].size(), 1u);
    const DetectionResult r = d.run(scene.images[0], scene.images[1], 1, 5, MeasureRequest());
    for (size_t v = 0; v < 2; ++v) {
        ASSERT_EQ(pair.fixtures[v].size(), 1u) << v;
        // Both lists are checked for their size before their first entries are read.
        ASSERT_EQ(r.fixtures[v].size(), 1u) << v;
        EXPECT_EQ(r.fixtures[v][0].name, pair.fixtures[v][0].name);
        EXPECT_EQ(r.fixtures[v][0].polygon, pair.fixtures[v][0].polygon);
        EXPECT_EQ(r.fixtures[v][0].raw_polygon, pair.fixtures[v][0].raw_polygon);
    }
    const cv::Vec3d truth = setup.machine_xy * cv::Vec3d(80, 45, 1);
    ASSERT_TRUE(r.location.machine_xy_mm);
    EXPECT_NEAR(r.location.machine_xy_mm->x, truth[0], 0.5);
    EXPECT_NEAR(r.location.machine_xy_mm->y, truth[1], 0.5);
}

// Inner corners: on a frame round a through opening the four corners located are the
// opening's, at the top of the frame.
TEST(Run, InnerCornerModeLocatesTheOpeningsCorners)
{
    test::SceneSetup setup;
    setup.supersample = 1;
    // The opening sits at the frame's centre, 40 x 30 mm in an 80 x 60 mm box, and is as deep as
    // the box is high.
    test::InnerFeature bore = test::rectFeature(test::InnerFeature::Kind::Bore, {0, 0}, 40, 30, 15);
    bore.through = true;
    setup.objects = {test::with(test::box({100, 55}, 80, 60, 0, 15), {bore})};
    const test::RenderedScene scene = test::renderScene(setup);
    Options o;
    // The mode belongs to the detector's options, not to the single run.
    o.corner_mode = fenrik::sf::CornerMode::Inner;
    const Detector d(detail::readSourceTexts(scene.camera_json, scene.calibration_json, o), o);
    const DetectionResult r = d.run(scene.images[0], scene.images[1], 1, 1, MeasureRequest());
    EXPECT_NEAR(r.measurement.height, 15.0, 0.5);
    ASSERT_EQ(r.corners.size(), 4u);
    // Copying the frame keeps its centre, angle and height, so only the two sides have to change
    // for the truth corners to be the opening's.
    test::SceneObject opening = setup.objects[0];
    opening.length_mm = 40;
    opening.width_mm = 30;
    const std::vector<cv::Point2d> truth = test::machineCorners(setup, opening);
    for (const Location &c : r.corners) {
        ASSERT_TRUE(c.machine_xy_mm);
        const cv::Point2d p = *c.machine_xy_mm;
        // An outer corner of the frame lies 20 mm and 15 mm from the matching inner one, 25 mm in
        // all, so a run that located the outer rectangle would fail clearly.
        EXPECT_LT(cv::norm(truth[nearest(truth, p)] - p), 0.5) << c.point;
    }
    // The run asked for point 1, so its main location must be the first of the four corners. The
    // loop above has shown that these values are present, so two empty ones cannot pass as equal.
    EXPECT_EQ(r.location.machine_xy_mm, r.corners[0].machine_xy_mm);
}

TEST(Run, CylinderHasItsCentreButNoCorners)
{
    const Table &t = table();
    ASSERT_GT(t.cylinderId, 0);
    const test::SceneObject &cylinder = t.setup.objects[1];
    const DetectionResult r = t.detector().run(t.scene.images[0], t.scene.images[1], t.cylinderId, 5, MeasureRequest());
    EXPECT_EQ(r.measurement.shape, Shape::Circle);
    // A circle still gets its centre located; the empty list is the normal result for a shape
    // without corners, not an error.
    EXPECT_TRUE(r.corners.empty());
    expectAt(r.location, cylinder.center_mm, cylinder.height_mm, 0.5);
    // Asking for a corner of it ends the run before any result.
    expectError([&] { t.detector().run(t.scene.images[0], t.scene.images[1], t.cylinderId, 1, MeasureRequest()); },
                ErrorCode::InvalidInput, kPointText);
}

TEST(DetectWorkpieceOverload, SearchesTheHeightWithAFreshDetector)
{
    const Table &t = table();
    const DetectionResult r =
        fenrik::sf::detectWorkpiece(t.scene.images[0], t.scene.images[1], t.calibration, t.boxId, 2, t.options);
    const DetectionResult &same = boxRun();
    // Another model object means that the call built its own detector. Its measurement can
    // therefore not be passed to the shared detector's locate, which refuses a foreign model.
    EXPECT_NE(r.measurement.model, t.detector().model);
    // The overload takes no height, so the result must say that it was searched for and must carry
    // neither a support height nor a thickness.
    EXPECT_FALSE(r.measurement.height_given);
    EXPECT_FALSE(r.measurement.support_height);
    EXPECT_FALSE(r.measurement.thickness);
    EXPECT_EQ(r.measurement.height, same.measurement.height);
    EXPECT_EQ(r.location.point, 2);
    // Point 2 is the second corner, index 1 in the list of the shared run. The results agree
    // exactly although the two detectors are separate.
    EXPECT_EQ(r.location.plane_xy, same.corners[1].plane_xy);
    EXPECT_EQ(r.location.machine_xy_mm, same.corners[1].machine_xy_mm);
    ASSERT_EQ(r.corners.size(), 4u);
}

TEST(DetectWorkpieceOverload, PassesOnTheErrorsOfItsStages)
{
    const Table &t = table();
    Options bad = t.options;
    // Equal limits leave no range of heights to search.
    bad.max_height_mm = bad.min_height_mm;
    expectError([&] { fenrik::sf::detectWorkpiece(t.scene.images[0], t.scene.images[1], t.calibration, 1, 5, bad); },
                ErrorCode::InvalidInput, "Invalid detection options");
    // A uniform grey image in both views has no edges, so no candidate can be found whatever id is
    // asked for.
    const cv::Mat bare(t.scene.images[0].size(), CV_8UC3, cv::Scalar::all(90));
    expectError([&] { fenrik::sf::detectWorkpiece(bare, bare, t.calibration, 1, 5, t.options); }, ErrorCode::NotFound,
                "No corresponding closed geometric candidates");
    expectError([&] { fenrik::sf::detectWorkpiece(t.scene.images[0], t.scene.images[1], t.calibration, 99, 5, t.options); },
                ErrorCode::InvalidInput, "Target ID is outside the candidate list");
}

// A plate measurement made by hand: 60 x 40 mm, 15 mm high, under the cameras.
Measurement handMade(const Detector &d, Shape shape = Shape::Rectangle)
{
    // Setting the fields directly skips the images and the height search, so locate can be tested
    // alone and fed values that a run would not give. The model must be the detector's own, or
    // locate refuses the measurement.
    Measurement m;
    m.model = d.model;
    m.shape = shape;
    m.height = 15.0;
    // Midway between the two camera centres in the plane; their z is dropped.
    const cv::Vec3d c = (d.model->camera_center[0] + d.model->camera_center[1]) * 0.5;
    const cv::Point2d centre(c[0], c[1]);
    const std::vector<cv::Point2d> corners{centre + cv::Point2d(-30, -20), centre + cv::Point2d(30, -20),
                                           centre + cv::Point2d(30, 20), centre + cv::Point2d(-30, 20)};
    for (size_t k = 0; k < 4; ++k)
        m.points[k] = corners[k];
    // The centre is point 5 at index 4, after the corners P1 to P4 at indices 0 to 3.
    m.points[4] = centre;
    return m;
}

TEST(Locate, EveryPointOfAPlateLiesOnTheRaysOfBothViews)
{
    const Detector &d = table().detector();
    const detail::Model &model = *d.model;
    const Measurement m = handMade(d);
    for (int k = 1; k <= 5; ++k) {
        const Location l = d.locate(m, k);
        EXPECT_EQ(l.point, k);
        EXPECT_EQ(l.plane_xy, m.points[size_t(k - 1)]);
        EXPECT_DOUBLE_EQ(l.top.z, detail::signedZ(model, 15.0));
        for (int v = 0; v < 2; ++v) {
            // Camera centre, top and worktable point on one line, in this order.
            const cv::Vec3d C = model.camera_center[size_t(v)];
            const cv::Vec3d top(l.top.x, l.top.y, l.top.z);
            // The inverse homography of the worktable plane carries the top's pixel on along its
            // ray to where that ray meets the table.
            const cv::Matx33d toTable = detail::planeToImage(model, v, l.bottom.z).inv();
            const cv::Point2d hit = detail::project(toTable, l.image_top[size_t(v)]);
            const cv::Vec3d table(hit.x, hit.y, l.bottom.z);
            // The cross product divided by the length of the ray is the distance of the top from
            // the line through camera and table point, here at most a millionth of a millimetre.
            EXPECT_LT(cv::norm((top - C).cross(table - C)) / cv::norm(table - C), 1e-6);
            // The distance alone would also accept a point behind the camera. A positive dot
            // product puts the top on the table's side, and the next check puts it nearer than the
            // table.
            EXPECT_GT((top - C).dot(table - C), 0.0);
            EXPECT_LT(cv::norm(top - C), cv::norm(table - C));
        }
    }
}

// The change is applied to copies of the calibration and the measurement; the four flags tell
// which outputs must then be present or set.
struct MachineCase {
    const char *name;
    std::function<void(Calibration &, Measurement &)> change;
    bool machineXy;
    bool demo;
    bool topZ;
    bool clearance;
};

class LocateMachine : public ::testing::TestWithParam<MachineCase> {};

TEST_P(LocateMachine, GivesWhatTheCalibrationAndThePointAllow)
{
    const MachineCase &c = GetParam();
    Calibration cal = table().calibration;
    Measurement m = handMade(table().detector());
    c.change(cal, m);
    // Built after the change, so that the detector holds the altered calibration. It has a model
    // of its own, and the measurement must be moved to that model or locate would refuse it.
    const Detector d(cal, table().options);
    m.model = d.model;
    // Point 3 reads index 2, which is why the case for an unsupported point clears flag 2 and the
    // case for another point clears flag 1.
    const Location l = d.locate(m, 3);
    // Presence is asserted before the values are read; this also keeps the case without a mapping
    // from dereferencing the calibration's empty matrix.
    ASSERT_EQ(l.machine_xy_mm.has_value(), c.machineXy);
    EXPECT_EQ(l.demo_mapping, c.demo);
    if (l.machine_xy_mm) {
        const cv::Vec3d x = *cal.machine_xy * cv::Vec3d(m.points[2].x, m.points[2].y, 1.0);
        EXPECT_NEAR(l.machine_xy_mm->x, x[0], 1e-9);
        EXPECT_NEAR(l.machine_xy_mm->y, x[1], 1e-9);
    }
    ASSERT_EQ(l.machine_top_z.has_value(), c.topZ);
    ASSERT_EQ(l.machine_clearance_z.has_value(), c.clearance);
    if (l.machine_top_z) {
        EXPECT_DOUBLE_EQ(*l.machine_top_z, *cal.worktable_machine_z_mm + 15.0);
    }
    if (l.machine_clearance_z) {
        EXPECT_DOUBLE_EQ(*l.machine_clearance_z, *l.machine_top_z + cal.clearance_mm);
    }
}

// The flags follow in the order machine XY, demo, top Z, clearance Z. The top Z needs only the
// worktable's machine Z. The clearance Z needs the top Z and is withheld as well for an
// unsupported point and for an inner target.
INSTANTIATE_TEST_SUITE_P(
    Table, LocateMachine,
    ::testing::Values(
        MachineCase{"Full", [](Calibration &, Measurement &) {}, true, false, true, true},
        MachineCase{"DemoMapping", [](Calibration &c, Measurement &) { c.demo_only = true; }, true, true, true, true},
        MachineCase{"NoMachineXy",
                    [](Calibration &c, Measurement &) {
                        c.machine_xy.reset();
                        // The demo flag is set on purpose while the mapping is missing: the
                        // location must report a demo mapping only when it has machine coordinates
                        // from one.
                        c.demo_only = true;
                    },
                    false, false, true, true},
        MachineCase{"NoWorktableZ", [](Calibration &c, Measurement &) { c.worktable_machine_z_mm.reset(); }, true,
                    false, false, false},
        MachineCase{"OwnClearance",
                    [](Calibration &c, Measurement &) {
                        c.clearance_mm = 12.5;
                        // The top is then at 3 + 15 = 18 and the clearance at 18 + 12.5 = 30.5.
                        c.worktable_machine_z_mm = 3.0;
                    },
                    true, false, true, true},
        MachineCase{"UnsupportedPoint", [](Calibration &, Measurement &m) { m.point_supported[2] = false; }, true,
                    false, true, false},
        // Another point's flag says nothing about this one.
        MachineCase{"OtherPointUnsupported", [](Calibration &, Measurement &m) { m.point_supported[1] = false; }, true,
                    false, true, true},
        MachineCase{"InnerTarget", [](Calibration &, Measurement &m) { m.inner = true; }, true, false, true, false}),
    [](const ::testing::TestParamInfo<MachineCase> &i) { return std::string(i.param.name); });

// A change may touch the detector, the measurement or the point number; the rest stays valid, so
// that the refusal can be traced to that one change.
struct RefusalCase {
    const char *name;
    std::function<void(Detector &, Measurement &, int &)> change;
    ErrorCode code;
    const char *text;
};

class LocateRefusal : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(LocateRefusal, NamesItsReason)
{
    // A copy, so that a case may swap its model without touching the shared detector. The copy
    // keeps the same model object, and the measurement made from it is accepted until the change
    // is applied.
    Detector d = table().detector();
    Measurement m = handMade(d);
    int point = 5;
    GetParam().change(d, m, point);
    expectError([&] { d.locate(m, point); }, GetParam().code, GetParam().text);
}

// The height whose plane lies beyond view 0's camera, as far from it as the worktable.
double behindTheCamera(const detail::Model &m)
{
    const double c = m.camera_center[0][2], table = detail::signedZ(m, 0.0);
    // Mirrors the table plane in the camera centre. With the centre at z -500 and the table at 0
    // this gives -1000, which is 500 beyond the camera.
    const double z = c - (table - c);
    // The inverse of the step from height to signed z, since the measurement stores a height.
    return z / m.calibration.z_sign + m.calibration.plane_height_mm;
}

// A worktable point beyond view 0's horizon: twice as far as where the depth reaches zero.
cv::Point2d beyondTheHorizon(const detail::Model &m, const cv::Point2d &from)
{
    const cv::Matx33d &R = m.calibration.rotation[0];
    // The third row of the rotation gives the depth, so its first two entries are the gradient of
    // the depth in the plane. They must not both be zero: for a camera looking straight down the
    // division below would have no finite result.
    const cv::Point2d down(R(2, 0), R(2, 1)); // how the depth grows along the table
    const double z = detail::signedZ(m, 0.0);
    const double depth = R(2, 0) * from.x + R(2, 1) * from.y + R(2, 2) * z + m.calibration.translation[0][2];
    // A step of depth / |down|² against the gradient brings the depth to zero, and twice that step
    // makes it the same amount negative. With a depth of 600 and a gradient of (0, 0.5) the point
    // moves 2400 mm and its depth becomes -600.
    return from - down * (2.0 * depth / down.dot(down));
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, LocateRefusal,
    ::testing::Values(
        RefusalCase{"NoModel", [](Detector &, Measurement &m, int &) { m.model.reset(); }, ErrorCode::DetectorMismatch,
                    "Measurement belongs to a different detector"},
        RefusalCase{"EqualButOtherDetector",
                    [](Detector &, Measurement &m, int &) {
                        // Built from the same calibration and options, so only the identity of the
                        // model object differs. Equal content is not enough for locate.
                        m.model = Detector(table().calibration, table().options).model;
                    },
                    ErrorCode::DetectorMismatch, "Measurement belongs to a different detector"},
        RefusalCase{"PointZero", [](Detector &, Measurement &, int &p) { p = 0; }, ErrorCode::InvalidInput, kPointText},
        RefusalCase{"PointSix", [](Detector &, Measurement &, int &p) { p = 6; }, ErrorCode::InvalidInput, kPointText},
        RefusalCase{"PointSixOfACircle",
                    [](Detector &, Measurement &m, int &p) {
                        m.shape = Shape::Circle;
                        // A circle accepts point 5 but nothing above it, so the upper limit holds
                        // for every shape and not just for rectangles.
                        p = 6;
                    },
                    ErrorCode::InvalidInput, kPointText},
        RefusalCase{"CornerOfACircle",
                    [](Detector &, Measurement &m, int &p) {
                        m.shape = Shape::Circle;
                        p = 1;
                    },
                    ErrorCode::InvalidInput, kPointText},
        RefusalCase{"CornerOfAFreeform",
                    [](Detector &, Measurement &m, int &p) {
                        m.shape = Shape::Freeform;
                        p = 4;
                    },
                    ErrorCode::InvalidInput, kPointText},
        RefusalCase{"PointNaN", [](Detector &, Measurement &m, int &) { m.points[4].x = kNaN; },
                    ErrorCode::InvalidInput, kNonFiniteText},
        RefusalCase{"CornerInfinite",
                    [](Detector &, Measurement &m, int &p) {
                        m.points[1].y = std::numeric_limits<double>::infinity();
                        // Point 2 reads index 1, where the infinite value was put; the default
                        // point 5 would read the centre, which is still finite.
                        p = 2;
                    },
                    ErrorCode::InvalidInput, kNonFiniteText},
        RefusalCase{"HeightNaN", [](Detector &, Measurement &m, int &) { m.height = kNaN; }, ErrorCode::InvalidInput,
                    kNonFiniteText},
        RefusalCase{"TopBehindTheCamera",
                    [](Detector &d, Measurement &m, int &) { m.height = behindTheCamera(*d.model); },
                    ErrorCode::InvalidCalibration, kRayText},
        RefusalCase{"PointBeyondTheHorizon",
                    [](Detector &d, Measurement &m, int &) { m.points[4] = beyondTheHorizon(*d.model, m.points[4]); },
                    ErrorCode::InvalidCalibration, kRayText},
        // A model whose second camera centre disagrees with its projection.
        RefusalCase{"CameraCentreOffItsProjection",
                    [](Detector &d, Measurement &m, int &) {
                        // The model is shared with the other tests, so a copy is altered. Detector
                        // and measurement both get the copy, or the refusal would be for a foreign
                        // model.
                        auto moved = std::make_shared<detail::Model>(*d.model);
                        // Only the centre moves, by 0.5 mm, while the projection stays. The rays
                        // through view 1's pixels then no longer pass through the stated centre.
                        moved->camera_center[1] += cv::Vec3d(0.0, 0.5, 0.0);
                        d.model = moved;
                        m.model = moved;
                    },
                    ErrorCode::InvalidCalibration, kRayText}),
    [](const ::testing::TestParamInfo<RefusalCase> &i) { return std::string(i.param.name); });

} // namespace located
} // namespace
