// The detailed result of a whole detection: every region with its ids, label, heights and
// points in both previews and on the machine, against the truth the scene was drawn from.
#include "SceneRequests.h"
#include "SyntheticScene.h"

#include <stockfinder/internal/DetailedScene.h>
#include <stockfinder/Detector.h>
#include <stockfinder/SourceProfile.h>
#include <stockfinder/internal/PreparedPair.h>

#include <opencv2/imgproc.hpp>

#include <gtest/gtest.h>

#include <algorithm>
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

// Machine Z of the table surface, added to a height above the table to get machine Z: a top found
// at 20.1 mm must be reported at -77.9.
constexpr double kDetailedWorktableZ = -98.0;
// Preview pixels against the truth: the outline's 0.5 mm at 3 pixels per mm, and a little
// for the height found.
constexpr double kPixelTolerance = 2.0;
// What candidate detection alone finds (a contour, a fixture's polygon) is good to about a
// millimetre and a half.
constexpr double kFoundTolerance = 4.5;

// Which corner was matched is not reported, so callers check the order of the points separately.
// An empty truth yields 1e9, which fails a tolerance check instead of passing it.
double closest(const std::vector<cv::Point2d> &truth, const cv::Point2d &p)
{
    double best = 1e9;
    for (const auto &t : truth)
        best = std::min(best, std::hypot(t.x - p.x, t.y - p.y));
    return best;
}

// Distance of p from the closed polygon's edges.
double offEdges(const std::vector<cv::Point2d> &polygon, const cv::Point2d &p)
{
    double best = 1e9;
    // The modulo joins the last vertex back to the first. With two points both passes run over the
    // same segment, so the function also measures the distance from a plain line segment, as the
    // clamp check relies on.
    for (size_t i = 0; i < polygon.size(); ++i) {
        const cv::Point2d a = polygon[i], d = polygon[(i + 1) % polygon.size()] - a;
        // Projects p onto the edge and clamps to its ends, so a point past a corner is measured to
        // that corner. The floor of 1e-12 keeps two coinciding vertices from dividing by zero; t
        // is then 0 and the distance is the one to a.
        const double t = std::clamp((p - a).dot(d) / std::max(d.dot(d), 1e-12), 0.0, 1.0);
        best = std::min(best, cv::norm(p - (a + d * t)));
    }
    return best;
}

// What a region truly is: its top's corners (a rectangle) or rim (a circle) and its centre,
// world mm, at the height its outline lies on.
struct Truth {
    // Stays empty for a circle, and expectSeenByViewZero reads that emptiness as "this is a
    // circle".
    std::vector<cv::Point2d> corners_mm;
    // A closed polygon for offEdges: the four corners of a rectangle, or 360 points around a
    // circle.
    std::vector<cv::Point2d> outline_mm;
    cv::Point2d centre_mm;
};

// machine_xy maps world to machine, so its inverse brings the machine truth back to world mm. The
// division by the third component is needed for a matrix with a perspective part and does no harm
// without one.
cv::Point2d worldOf(const SceneSetup &setup, const cv::Point2d &machine)
{
    const cv::Vec3d w = setup.machine_xy.inv() * cv::Vec3d(machine.x, machine.y, 1.0);
    return {w[0] / w[2], w[1] / w[2]};
}

// Both overloads below end here, so a workpiece and its inner features get their truth in the same
// way. The machine corners are read only when round is false, and the radius only when it is true.
Truth truthOf(const SceneSetup &setup, const std::vector<cv::Point2d> &machineCorners, const cv::Point2d &machineCentre,
              bool round, double radiusMm)
{
    Truth t;
    t.centre_mm = worldOf(setup, machineCentre);
    if (round) {
        // One point per degree is fine enough to treat the rim as a polygon: at a 20 mm radius the
        // chords leave the true circle by less than 0.001 mm.
        for (int k = 0; k < 360; ++k)
            t.outline_mm.push_back(t.centre_mm + radiusMm * cv::Point2d(std::cos(k * CV_PI / 180), std::sin(k * CV_PI / 180)));
        return t;
    }
    for (const auto &c : machineCorners)
        t.corners_mm.push_back(worldOf(setup, c));
    t.outline_mm = t.corners_mm;
    return t;
}

Truth truthOf(const SceneSetup &setup, const SceneObject &o)
{
    return truthOf(setup, fenrik::sf::test::machineCorners(setup, o), fenrik::sf::test::machineCentre(setup, o),
                   o.kind == SceneObject::Kind::Cylinder, o.radius_mm);
}

Truth truthOf(const SceneSetup &setup, const SceneObject &o, const InnerFeature &f)
{
    return truthOf(setup, fenrik::sf::test::machineCorners(setup, o, f), fenrik::sf::test::machineCentre(setup, o, f),
                   f.round, f.radius_mm);
}

// Where view v's preview shows a world point at a height: through the camera the scene was
// drawn with, then the preview's own image-to-display mapping.
cv::Point2d previewPixel(const SceneSetup &setup, const DetailedSceneResult &result, int v, const cv::Point2d &worldMm,
                         double heightMm)
{
    // The height matters because the camera sees the same x and y at a different pixel when the
    // point is higher. Passing the foot's height for a top would shift the expected pixel.
    const cv::Point2d px = fenrik::sf::test::imagePixel(setup, v, worldMm, heightMm);
    const cv::Vec3d q = result.images[size_t(v)].image_to_display * cv::Vec3d(px.x, px.y, 1.0);
    return {q[0] / q[2], q[1] / q[2]};
}

std::vector<cv::Point2d> previewPixels(const SceneSetup &setup, const DetailedSceneResult &result, int v,
                                       const std::vector<cv::Point2d> &worldMm, double heightMm)
{
    std::vector<cv::Point2d> out;
    for (const auto &p : worldMm)
        out.push_back(previewPixel(setup, result, v, p, heightMm));
    return out;
}

// A rectangle's corners run from P1, the smallest x + y on view 0's preview, clockwise on screen.
void expectScreenOrder(const RegionResult &r)
{
    // Circles pass through unchecked. For a rectangle view 0's pixels are dereferenced below, so
    // callers must first have asserted that each point has one.
    if (r.shape != Shape::Rectangle || r.points.size() != 4)
        return;
    const auto px = [&](size_t i) { return *r.points[i].pixel[0]; };
    // Ties are allowed, since two corners can share the smallest sum when an edge runs along the
    // screen's falling-sum diagonal.
    for (size_t i = 1; i < 4; ++i)
        EXPECT_LE(px(0).x + px(0).y, px(i).x + px(i).y);
    const cv::Point2d a = px(1) - px(0), b = px(2) - px(1);
    // Preview y grows downwards, so a positive cross product means a clockwise turn. For P1 (0,0),
    // P2 (10,0) and P3 (10,5), a is (10,0), b is (0,5) and the product is 50.
    EXPECT_GT(a.x * b.y - a.y * b.x, 0.0);
}

// Points labelled in order, each in both previews where the truth at the top's height is
// seen, and on the machine; rectangles run P1 (smallest x + y on view 0's preview)
// clockwise on screen; the outlines follow the truth's in both previews.
void expectPoints(const SceneSetup &setup, const DetailedSceneResult &result, const RegionResult &r,
                  const Truth &truth, double topZ)
{
    // A failed ASSERT returns from this helper, which keeps the dereferences of the optionals
    // further down from being reached without a value.
    ASSERT_TRUE(r.top_z_mm);
    EXPECT_NEAR(*r.top_z_mm, topZ, 0.5);
    ASSERT_EQ(r.points.size(), r.shape == Shape::Circle ? 1u : 4u);
    for (size_t i = 0; i < r.points.size(); ++i) {
        const auto &p = r.points[i];
        EXPECT_EQ(p.label, r.shape == Shape::Circle ? std::string("center") : "P" + std::to_string(i + 1));
        ASSERT_TRUE(p.pixel[0] && p.pixel[1] && p.machine_xy_mm && p.machine_z_mm);
        // Compared with the height the detector reported, not with the truth, so the two fields
        // must agree to rounding even though the height itself may be 0.5 mm off.
        EXPECT_DOUBLE_EQ(*p.machine_z_mm, *r.top_z_mm + kDetailedWorktableZ);
        for (int v = 0; v < 2; ++v) {
            // A rectangle's point may match whichever true corner is nearest, because the truth's
            // corners need not start at the detector's P1. The numbering is checked by
            // expectScreenOrder at the end.
            const cv::Point2d at = *p.pixel[size_t(v)];
            if (r.shape == Shape::Circle)
                EXPECT_LT(cv::norm(at - previewPixel(setup, result, v, truth.centre_mm, topZ)), kPixelTolerance)
                    << "view " << v;
            else
                EXPECT_LT(closest(previewPixels(setup, result, v, truth.corners_mm, topZ), at), kPixelTolerance)
                    << p.label << " view " << v << " at " << at;
        }
    }
    for (int v = 0; v < 2; ++v) {
        const auto &outline = r.outlines[size_t(v)];
        // A verified region's outline has a fixed number of points. Each is then measured to the
        // nearest true edge, not to a true vertex, so the points may sit anywhere along the rim.
        EXPECT_EQ(outline.size(), r.shape == Shape::Circle ? 144u : 4u);
        const std::vector<cv::Point2d> edges = previewPixels(setup, result, v, truth.outline_mm, topZ);
        for (const cv::Point2f &p : outline)
            EXPECT_LT(offEdges(edges, cv::Point2d(p)), kPixelTolerance) << "view " << v << " at " << p;
    }
    expectScreenOrder(r);
}

// An unverified inner region as view 0's candidate detection found it: its shape, its outline
// and points in view 0's preview where the truth at the height of its rim is seen, corners
// from P1 clockwise on screen, and nothing of view 1, heights or the machine.
void expectSeenByViewZero(const SceneSetup &setup, const DetailedSceneResult &result, const RegionResult &u,
                          const Truth &truth, double rimZ)
{
    // The shape comes from the truth here, while the checks below follow the reported shape, so a
    // wrong shape is reported once and the rest still runs.
    EXPECT_EQ(u.shape, truth.corners_mm.empty() ? Shape::Circle : Shape::Rectangle);
    EXPECT_TRUE(u.outlines[1].empty());
    EXPECT_FALSE(u.measured_height_mm || u.top_z_mm || u.parent_height_mm || u.height_difference_mm);
    // At least four points, not an exact count as for a verified region, since this outline comes
    // straight from candidate detection.
    ASSERT_GE(u.outlines[0].size(), 4u);
    const std::vector<cv::Point2d> edges = previewPixels(setup, result, 0, truth.outline_mm, rimZ);
    for (const cv::Point2f &p : u.outlines[0])
        EXPECT_LT(offEdges(edges, cv::Point2d(p)), kFoundTolerance) << p;
    ASSERT_EQ(u.points.size(), u.shape == Shape::Circle ? 1u : 4u);
    for (size_t i = 0; i < u.points.size(); ++i) {
        const auto &p = u.points[i];
        EXPECT_EQ(p.label, u.shape == Shape::Circle ? std::string("center") : "P" + std::to_string(i + 1));
        ASSERT_TRUE(p.pixel[0]);
        EXPECT_FALSE(p.pixel[1] || p.machine_xy_mm || p.machine_z_mm);
        // A circle's centre has one true position, while a rectangle's corner is held against the
        // nearest true corner. Both use the height of the rim, as the region itself carries no
        // height to use.
        const double off = u.shape == Shape::Circle
                               ? cv::norm(*p.pixel[0] - previewPixel(setup, result, 0, truth.centre_mm, rimZ))
                               : closest(previewPixels(setup, result, 0, truth.corners_mm, rimZ), *p.pixel[0]);
        EXPECT_LT(off, kFoundTolerance) << p.label << " at " << *p.pixel[0];
    }
    expectScreenOrder(u);
}

// Finds a region by its centre on the machine, the mean of its points: the centre itself for a
// circle, the middle of the corners for a rectangle. The first one within 3 mm wins, and null
// means none. The pointer refers into the list, which must outlive it.
const RegionResult *near(const std::vector<RegionResult> &list, const cv::Point2d &machine)
{
    for (const auto &r : list) {
        cv::Point2d c(0, 0);
        // A point without machine coordinates counts as 1e9, so even one missing corner of four
        // moves the mean to about 2.5e8 and the region cannot match.
        for (const auto &p : r.points)
            c += p.machine_xy_mm.value_or(cv::Point2d(1e9, 1e9));
        // The lower bound of 1 avoids a division by zero for a region without points, whose centre
        // is then taken as (0, 0).
        c *= 1.0 / double(std::max<size_t>(r.points.size(), 1));
        if (std::hypot(c.x - machine.x, c.y - machine.y) < 3.0)
            return &r;
    }
    return nullptr;
}

struct DetailedCase {
    const char *name;
    SceneObject object;
    // The expected status of the detailed result: 0 where everything found is verified, 2 where an
    // inner region stays unverified.
    int status;
    // Counts flat tops. A box with a groove, a protrusion or an unverified inner region is
    // expected to have none, although it is still listed as a workpiece.
    size_t flat;
    size_t grooves;
    size_t protrusions;
    const char *innerProblem; // the unverified inner region's text, when one is expected
};

// GoogleTest prints a parameter through this operator, so a failing case shows its name instead of
// the bytes of the struct.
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
        // An all-zero mapping would make previewPixel divide by zero, and the pixel checks that
        // follow depend on it.
        EXPECT_NE(cv::norm(image.image_to_display), 0.0);
    }

    ASSERT_EQ(result.workpieces.size(), 1u);
    const RegionResult &w = result.workpieces[0];
    EXPECT_EQ(w.label, "workpiece_top");
    // Feature id 0 marks the workpiece itself; its inner regions are numbered from 1.
    EXPECT_EQ(w.feature_id, 0);
    EXPECT_GE(w.workpiece_id, 1);
    ASSERT_TRUE(w.measured_height_mm);
    EXPECT_NEAR(*w.measured_height_mm, c.object.height_mm, 0.5);
    EXPECT_TRUE(w.relaxed_correlation); // the request's options ask for 0.2
    expectPoints(setup, result, w, truthOf(setup, c.object), c.object.height_mm);
    const bool round = c.object.kind == SceneObject::Kind::Cylinder;
    EXPECT_EQ(w.shape, round ? Shape::Circle : Shape::Rectangle);
    if (round) {
        ASSERT_TRUE(w.diameter_mm);
        EXPECT_NEAR(*w.diameter_mm, 2 * c.object.radius_mm, 0.5);
        // Length and width of a circle must repeat the reported diameter, so they are compared
        // with that value and not with the truth.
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
        // The ambiguous pocket appears in neither list, and the counts above have already settled
        // that. It is checked among the unverified regions instead.
        if (list.empty())
            continue;
        // Matched by position because the order of the regions in the list is not part of what is
        // tested.
        const RegionResult *r = near(list, fenrik::sf::test::machineCentre(setup, c.object, f));
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->workpiece_id, w.workpiece_id);
        EXPECT_GE(r->feature_id, 1);
        EXPECT_EQ(r->label, boss ? "feature_top" : "parent_top_rim");
        ASSERT_TRUE(r->parent_height_mm && r->height_difference_mm && r->measured_height_mm);
        // The parent height must be the workpiece's own measured height, not a second measurement,
        // hence the comparison to rounding.
        EXPECT_DOUBLE_EQ(*r->parent_height_mm, *w.measured_height_mm);
        // The sign tells the two kinds apart: the 4 mm pocket must give about -4 and the 6 mm boss
        // about +6.
        EXPECT_NEAR(*r->height_difference_mm, boss ? f.depth_mm : -f.depth_mm, 0.5);
        // A groove is measured on its rim, the workpiece top; a boss on its own top.
        expectPoints(setup, result, *r, truthOf(setup, c.object, f),
                     boss ? c.object.height_mm + f.depth_mm : c.object.height_mm);
    }

    if (*c.innerProblem) {
        // An inner region that cannot be classified must still be reported with its workpiece's
        // id, its own feature id and the reason.
        ASSERT_EQ(result.unverified.size(), 1u);
        const RegionResult &u = result.unverified[0];
        EXPECT_EQ(u.workpiece_id, w.workpiece_id);
        EXPECT_GE(u.feature_id, 1);
        EXPECT_EQ(u.message, c.innerProblem);
        ASSERT_EQ(c.object.features.size(), 1u);
        // The pocket's rim lies on the workpiece top, so the object's full height is used for the
        // truth, not the depth of the floor.
        expectSeenByViewZero(setup, result, u, truthOf(setup, c.object, c.object.features[0]), c.object.height_mm);
    } else {
        EXPECT_TRUE(result.unverified.empty());
    }

    // The flat result is this one flattened.
    const fenrik::sf::SceneResult flat = fenrik::sf::detectWorkpiece(request);
    // Only status 2 becomes "error" among these cases. The workpiece stays in the "normal"
    // category even then, as the next check shows.
    EXPECT_EQ(flat.status, c.status == 2 ? "error" : "ok");
    EXPECT_EQ(flat.categories.at("normal").size(), result.workpieces.size());
}

// The same 30 by 20 mm pocket serves two cases, so depth alone decides the outcome: 4.0 mm is a
// groove, while 2.2 mm is ambiguous.
fenrik::sf::test::InnerFeature pocketOf(double depth)
{
    return fenrik::sf::test::rectFeature(InnerFeature::Kind::Pocket, {0, 0}, 30, 20, depth);
}

// The boss case measures two levels: the workpiece top at 18 mm and the boss top at 18 + 6 = 24
// mm.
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
    // The captures arrive in reverse, yet image v below must still carry the capture Y of view v,
    // so the result follows the calibrated views and not the request's order.
    std::swap(request.captures[0], request.captures[1]);
    request.options.corner_mode = fenrik::sf::CornerMode::Inner;
    const DetailedSceneResult result = fenrik::sf::detectDetailedScene(request);
    // Status 1 is the outcome for a valid request in which nothing is found; the previews must be
    // present all the same.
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
    // Spoils one otherwise valid request, so the answer can be traced to this change.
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
    // Scales the focal length with the image width, 950 * 64 / 1280 = 47.5, to keep the field of
    // view. Starting from 950.0 keeps the arithmetic in double; 64 / 1280 alone would be integer
    // zero.
    tiny.focal_px = 950.0 * 64 / 1280;
    tiny.supersample = 1;
    const auto scene = fenrik::sf::test::renderScene(tiny);
    SceneRequest request = fenrik::sf::test::requestFor(tiny, scene);
    GetParam().mutate(request);
    const DetailedSceneResult result = fenrik::sf::detectDetailedScene(request);
    if (*GetParam().message) {
        EXPECT_EQ(result.status, 3);
        // Searching backwards from position 0 can only match at the start, so this is a prefix
        // test. It leaves room for text after the prefix, such as the details behind the JSON
        // message.
        EXPECT_EQ(result.message.rfind(GetParam().message, 0), 0u) << result.message;
    } else {
        // Both capture messages in the cases below contain "capture Y", so this one search rules
        // out a mismatch as well as a duplicate.
        EXPECT_EQ(result.message.find("capture Y"), std::string::npos) << result.message;
    }
}

// NaN makes every ordered comparison false, so a plain "not greater than zero" and a "less than or
// equal to zero" test treat it differently. The case below pins down that it is refused.
constexpr double kThresholdNaN = std::numeric_limits<double>::quiet_NaN();

// The capture cases lie on both sides of the tolerance: 0.005 mm off is accepted and 0.02 mm is
// not. In the duplicate case the second capture is 0.004 mm from the first, so both match the same
// position and the message must name the duplicate.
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
                            // Two faults at once: a zero threshold and, below, JSON cut in half.
                            // Only the calibration's message may come back, which fixes the order
                            // of the checks.
                            r.min_feature_height_difference_mm = 0.0;
                            r.calibration_json.resize(r.calibration_json.size() / 2);
                        },
                        "Invalid calibration result JSON: "}),
    [](const ::testing::TestParamInfo<DetailedRefusal> &p) { return std::string(p.param.name); });

} // namespace

namespace {

// The mean of the vertices, not the centroid of the area, so closely spaced vertices pull it their
// way. An empty polygon gives (0, 0) without dividing by zero.
cv::Point2d middleOf(const std::vector<cv::Point2f> &polygon)
{
    cv::Point2d c(0, 0);
    for (const auto &p : polygon)
        c += cv::Point2d(p);
    return c * (1.0 / double(std::max<size_t>(polygon.size(), 1)));
}

// Both views find the clamps, each where its own preview shows them (between the clamp's
// foot and its 8 mm top); the workpieces pair across the views each with its own partner,
// not with a clamp.
TEST(DetailedSceneEdges, FixturesOfBothViewsAndWorkpiecesPairedOneToOne)
{
    // The order matters: the clamps must stay at indexes 2 and 3, where the loop below looks them
    // up.
    SceneSetup setup;
    setup.objects = {fenrik::sf::test::box({60, 40}, 60, 40, 5, 15), fenrik::sf::test::box({175, 70}, 45, 40, -15, 25),
                     fenrik::sf::test::clamp({60, 95}, 3), fenrik::sf::test::clamp({170, 20}, 80)};
    const auto scene = fenrik::sf::test::renderScene(setup);
    SceneRequest request = fenrik::sf::test::requestFor(setup, scene);
    request.options.geometric_small_clamps = true;
    const DetailedSceneResult result = fenrik::sf::detectDetailedScene(request);
    ASSERT_LT(result.status, 3) << result.message;
    for (int v = 0; v < 2; ++v) {
        const auto &fixtures = result.fixtures[size_t(v)];
        ASSERT_EQ(fixtures.size(), 2u) << "view " << v;
        for (size_t k = 0; k < 2; ++k) {
            const SceneObject &clamp = setup.objects[2 + k];
            const cv::Point2d foot = previewPixel(setup, result, v, clamp.center_mm, 0.0);
            const cv::Point2d top = previewPixel(setup, result, v, clamp.center_mm, clamp.height_mm);
            // Takes the best of the fixtures found, so their order in the list does not matter.
            // Foot and top form a two-point polygon, and a fixture's middle may lie anywhere along
            // that segment.
            double best = 1e9;
            for (const auto &f : fixtures) {
                EXPECT_EQ(f.polygon.size(), 4u);
                best = std::min(best, offEdges({foot, top}, middleOf(f.polygon)));
            }
            EXPECT_LT(best, kFoundTolerance) << "clamp " << k << " view " << v;
        }
    }
    ASSERT_EQ(result.workpieces.size(), 2u);
    // The boxes are 15 and 25 mm high, so the sum must be 40 whichever comes first. The sum alone
    // would also accept 20 and 20, which the next check on the difference excludes.
    EXPECT_NEAR(*result.workpieces[0].measured_height_mm + *result.workpieces[1].measured_height_mm, 40.0, 1.0);
    EXPECT_GT(std::abs(*result.workpieces[0].measured_height_mm - *result.workpieces[1].measured_height_mm), 5.0);
}

} // namespace

namespace {

namespace detail = fenrik::sf::detail;

// The pair the detection works on, to hold its previews against.
std::shared_ptr<const detail::Scene> preparedFor(const SceneRequest &request)
{
    // The captures are handed over as they stand in the request, so the request must list them in
    // view order for the views to be compared index by index. The returned shared pointer keeps
    // the scene alive after the detector is gone.
    const fenrik::sf::Detector detector(detail::readSourceProfile(request), request.options);
    return detail::preparePair(detector.model, request.captures[0].image, request.captures[1].image, true).scene;
}

cv::Mat exactly(const cv::Mat &image, const cv::Scalar &colour)
{
    cv::Mat out;
    // With equal lower and upper bounds, inRange gives 255 only where every channel has exactly
    // this value. This works on the previews because PNG is lossless.
    cv::inRange(image, colour, colour, out);
    return out;
}

// Each preview is its view's rectified canvas: the view's size and homography, black outside
// its search region and nothing drawn on it, a thin red plate's corners where the camera sees
// them; a blank top that cannot be paired keeps what view 0 shows of it, in those pixels.
TEST(DetailedScenePreviews, AreTheViewsCanvasesWithTheTruthWhereTheCameraSeesIt)
{
    SceneSetup setup;
    setup.supersample = 1;
    SceneObject plate = fenrik::sf::test::box({70, 45}, 50, 30, 10, 2);
    // The colour is in BGR order, so red minus blue is 220 - 40 = 180, well above the 100 asked
    // for below, while grey gives about 0.
    plate.colour = cv::Scalar(40, 60, 220);
    plate.texture = 0.1;
    SceneObject blank = fenrik::sf::test::box({165, 75}, 40, 30, -20, 15);
    blank.texture = 0.0;
    setup.objects = {plate, blank};
    const auto rendered = fenrik::sf::test::renderScene(setup);
    const SceneRequest request = fenrik::sf::test::requestFor(setup, rendered);
    const DetailedSceneResult result = fenrik::sf::detectDetailedScene(request);
    ASSERT_LT(result.status, 3) << result.message;
    const auto scene = preparedFor(request);

    const Truth truth = truthOf(setup, plate);
    for (int v = 0; v < 2; ++v) {
        const auto &image = result.images[size_t(v)];
        const detail::View &view = scene->views[size_t(v)];
        const cv::Mat png = fenrik::sf::test::decodePreview(image.base64);
        ASSERT_FALSE(png.empty());
        ASSERT_EQ(png.type(), CV_8UC3);
        EXPECT_EQ(png.size(), view.size);
        EXPECT_EQ(cv::Size(image.width_px, image.height_px), view.size);
        EXPECT_LT(cv::norm(image.image_to_display - view.homography), 1e-9);

        const cv::Mat black = exactly(png, cv::Scalar(0, 0, 0));
        const cv::Mat outside = view.mask == 0;
        // Without any pixel outside the region, the next check would pass without testing
        // anything.
        ASSERT_GT(cv::countNonZero(outside), 0) << "the search region fills the canvas";
        EXPECT_EQ(cv::countNonZero(outside & ~black), 0);
        // Inside the region a few pixels may be truly black, so up to one in a hundred is let
        // through: of 200,000 pixels more than 198,000 must have colour.
        EXPECT_GT(cv::countNonZero(view.mask & ~black), cv::countNonZero(view.mask) * 99 / 100);
        EXPECT_EQ(cv::countNonZero(exactly(png, cv::Scalar(0, 255, 0))), 0) << "an outline is drawn";

        // 2 mm inside each corner the plate's red, 2 mm outside the grey bed.
        for (const cv::Point2d &corner : truth.corners_mm) {
            // A unit vector from the corner to the centre, so a step of 2 goes 2 mm inwards and -2
            // the same way out. On the 50 by 30 mm plate this runs along the diagonal, ending
            // about 1 mm, or 3 pixels, from the nearer edge.
            const cv::Point2d towards = (truth.centre_mm - corner) * (1.0 / cv::norm(truth.centre_mm - corner));
            for (const double step : {2.0, -2.0}) {
                const cv::Point2d at = previewPixel(setup, result, v, corner + towards * step, plate.height_mm);
                const cv::Point pixel(int(std::lround(at.x)), int(std::lround(at.y)));
                // Checked before reading, since Mat::at does not check its bounds in release
                // builds.
                ASSERT_TRUE(cv::Rect(cv::Point(0, 0), png.size()).contains(pixel)) << at;
                const cv::Vec3b bgr = png.at<cv::Vec3b>(pixel);
                const int redness = int(bgr[2]) - int(bgr[0]);
                if (step > 0)
                    EXPECT_GT(redness, 100) << "inside the plate at " << at << " view " << v << ": " << bgr;
                else
                    EXPECT_LT(std::abs(redness), 30) << "outside the plate at " << at << " view " << v << ": " << bgr;
            }
        }
    }

    // The blank top: its outline where view 0 sees the box between foot and top, its corners
    // labelled from view 0's upper left, nothing of view 1 or the machine.
    std::vector<cv::Point2d> silhouette;
    const Truth box = truthOf(setup, blank);
    // The corners at foot and top give eight pixels. A box is convex, so their hull is the whole
    // area in which view 0 can see it, sides included.
    for (const double h : {0.0, blank.height_mm})
        for (const auto &p : previewPixels(setup, result, 0, box.corners_mm, h))
            silhouette.push_back(p);
    std::vector<cv::Point2f> hull;
    cv::convexHull(std::vector<cv::Point2f>(silhouette.begin(), silhouette.end()), hull);
    const RegionResult *found = nullptr;
    // Feature id 0 limits the search to whole workpieces, and the middle must lie strictly inside
    // the hull. If several fit, the last one is kept.
    for (const RegionResult &u : result.unverified)
        if (u.feature_id == 0 && !u.outlines[0].empty() && cv::pointPolygonTest(hull, middleOf(u.outlines[0]), false) > 0)
            found = &u;
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->shape, Shape::Rectangle);
    EXPECT_TRUE(found->outlines[1].empty());
    // With its last argument true, pointPolygonTest returns a signed distance, positive inside. A
    // point may thus lie up to 4.5 pixels outside the hull.
    for (const cv::Point2f &p : found->outlines[0])
        EXPECT_GT(cv::pointPolygonTest(hull, p, true), -kFoundTolerance) << p;
    ASSERT_EQ(found->points.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        const auto &p = found->points[i];
        EXPECT_EQ(p.label, "P" + std::to_string(i + 1));
        ASSERT_TRUE(p.pixel[0]);
        EXPECT_FALSE(p.pixel[1] || p.machine_xy_mm || p.machine_z_mm);
        EXPECT_GT(cv::pointPolygonTest(hull, cv::Point2f(*p.pixel[0]), true), -kFoundTolerance) << *p.pixel[0];
    }
    for (size_t i = 1; i < 4; ++i)
        EXPECT_LE(found->points[0].pixel[0]->x + found->points[0].pixel[0]->y, found->points[i].pixel[0]->x + found->points[i].pixel[0]->y);
}

} // namespace
