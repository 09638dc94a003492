// The agreed top of a matched pair on the plane of its height: tops drawn straight through
// the model's plane homographies come back where they were drawn, and each refusal says why.
#include "DrawnPair.h"
#include "ExpectError.h"
#include "HeightFixture.h"

#include <stockfinder/Error.h>
#include <stockfinder/Geometry.h>
#include <stockfinder/internal/Consensus.h>
#include <stockfinder/internal/MaskOps.h>

#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include <functional>
#include <memory>
#include <regex>
#include <sstream>

namespace {

namespace detail = fenrik::sf::detail;
namespace test = fenrik::sf::test;
using fenrik::sf::Error;
using fenrik::sf::ErrorCode;
using fenrik::sf::Shape;
using fenrik::sf::test::expectError;
using fenrik::sf::test::HeightFixture;

using Polygon = std::vector<cv::Point2f>;

// The fixture is shared between tests, so the reference is const; a test that needs another camera
// copies the model first and points its own scene at the copy.
const detail::Model &model()
{
    return HeightFixture::shared().model();
}

cv::Point2d middle()
{
    return test::middle(model());
}

using test::plate;

// One top of the plane polygon at height h in both views; flat images show no edge at all.
struct Pair {
    // A copy of the drawn scene, so a test can swap its model pointer without touching the scene
    // it was drawn from. Copied cv::Mat members still share pixels, which is why the tests below
    // assign new masks instead of painting into the old ones.
    detail::Scene scene;
    std::array<detail::Object, 2> objects;
    // Signed plane coordinate of the height, as the consensus functions take it; not the height in
    // millimetres itself.
    double z = 0.0;
};

// Polygons are given per view in plane millimetres, so a test can make the two views disagree
// while both tops keep one height. The shape is the candidates' shape, set apart from the polygon
// drawn.
Pair drawnPair(const std::array<std::vector<cv::Point2d>, 2> &polygons, double heightMm, bool flat,
               Shape shape = Shape::Rectangle)
{
    const std::array<test::DrawnTop, 2> top{test::DrawnTop{polygons[0], heightMm}, test::DrawnTop{polygons[1], heightMm}};
    const auto scene = test::drawnScene(HeightFixture::shared().detector().model, {top}, flat, shape);
    Pair p;
    p.scene = *scene;
    // One top is drawn per view, so its object is the first in each view's list.
    p.objects = {scene->objects[0][0], scene->objects[1][0]};
    // The same height that placed the tops gives z, so the search plane and the drawn plane
    // coincide and any difference in a result comes from pixels or fitting.
    p.z = detail::signedZ(model(), heightMm);
    return p;
}

// Takes the outline from canvas pixels back to plane millimetres, where it can be compared with
// the polygon that was drawn.
std::vector<cv::Point2d> planeOutline(const detail::Consensus &c)
{
    std::vector<cv::Point2d> out;
    for (const cv::Point2f &p : detail::transform(c.outline, c.canvas_to_plane))
        out.emplace_back(p);
    return out;
}

TEST(TopConsensus, DrawnRectangleComesBackWhereItWasDrawn)
{
    const std::vector<cv::Point2d> truth = plate(middle(), 60.0, 40.0);
    const Pair p = drawnPair({truth, truth}, 20.0, false);
    const detail::Consensus c = detail::topConsensus(p.scene, p.objects[0], p.objects[1], p.z);
    ASSERT_EQ(c.shape, Shape::Rectangle);
    EXPECT_EQ(c.evidence, detail::kEvidenceVisibleOutline);
    // The candidate masks are whole image pixels of about 0.6 mm on this plane.
    EXPECT_NEAR(std::max(c.rect.size.width, c.rect.size.height) * 0.25, 60.0, 0.8);
    // Rectangle sizes are in canvas pixels of 0.25 mm: 40 mm is 160 px and 60 mm is 240 px. Taking
    // max and min first makes the check independent of which side the fit calls width.
    EXPECT_NEAR(std::min(c.rect.size.width, c.rect.size.height) * 0.25, 40.0, 0.8);
    const cv::Point2d centre = detail::project(c.canvas_to_plane, cv::Point2d(c.rect.center));
    EXPECT_NEAR(centre.x, middle().x, 0.5);
    EXPECT_NEAR(centre.y, middle().y, 0.5);
    // The canvas keeps a 5 mm margin around both plane outlines, on the 0.25 mm grid.
    const cv::Point2d origin = detail::project(c.canvas_to_plane, {0.0, 0.0});
    // Half of the 60 mm side plus the 5 mm margin puts the canvas origin 35 mm left of the middle;
    // the tolerance is one grid step, since the origin is snapped to the grid.
    EXPECT_NEAR(origin.x, middle().x - 35.0, 0.26);
    // A coordinate on the 0.25 mm grid becomes a whole number when multiplied by 4.
    EXPECT_DOUBLE_EQ(origin.x * 4.0, std::round(origin.x * 4.0));
    // 60 mm plus a 5 mm margin on both sides is 70 mm, or 280 px; the rows follow as 40 + 10 = 50
    // mm, or 200 px.
    EXPECT_NEAR(c.mask.cols, 70 * 4, 2);
    EXPECT_NEAR(c.mask.rows, 50 * 4, 2);
    // Measured from the outline to the drawn corners, so a surplus vertex partway along an edge
    // fails: the middle of a long edge is 30 mm from the nearest corner.
    for (const cv::Point2d &q : planeOutline(c)) {
        double nearest = 1e9;
        for (const cv::Point2d &t : truth)
            nearest = std::min(nearest, cv::norm(q - t));
        EXPECT_LT(nearest, 0.75);
    }
}

TEST(TopConsensus, ViewsWithoutSharedRegionAreRefused)
{
    // The plates are 40 mm wide and centred 80 mm to either side of the middle, which leaves 120
    // mm between their facing edges.
    const Pair p = drawnPair({plate(middle() - cv::Point2d(80, 0), 40, 30), plate(middle() + cv::Point2d(80, 0), 40, 30)},
                             10.0, false);
    expectError([&] { detail::topConsensus(p.scene, p.objects[0], p.objects[1], p.z); }, ErrorCode::MeasurementFailed,
                "No shared visible region on measurement plane");
}

TEST(TopConsensus, CameraOnThePlaneIsACalibrationFault)
{
    const std::vector<cv::Point2d> truth = plate(middle(), 50.0, 30.0);
    Pair p = drawnPair({truth, truth}, 10.0, false);
    // A private copy, because changing the shared model would reach the other tests. The tops are
    // already drawn with the normal camera; just the consensus call sees the changed one.
    auto flatCamera = std::make_shared<detail::Model>(model());
    // Practically zero but not exactly so: the refusal has to work with a tolerance, not with a
    // comparison to 0.
    flatCamera->camera_center[1][2] = 1e-10;
    p.scene.model = flatCamera;
    expectError([&] { detail::topConsensus(p.scene, p.objects[0], p.objects[1], p.z); }, ErrorCode::InvalidCalibration,
                "Camera center lies on calibration plane");
}

// The plane outline spans 5.1..994.9 mm in X, so the canvas is 4000 px wide; its height
// is 5000 or 5001 px.
TEST(TopConsensus, CanvasLimitIsTwentyMegapixels)
{
    // With the 5 mm margin X runs from 0.1 to 999.9 and snaps outwards to 0..1000 mm, 4000 px. Y
    // ends at 1249.9, snapped to 1250 mm or 5000 px, exactly 20,000,000 pixels and still allowed;
    // or at 1250.1, snapped to 1250.25 mm or 5001 px, which is 20,004,000 and refused.
    for (const double maxY : {1244.9, 1245.1}) {
        const std::vector<cv::Point2d> outline{{5.1, 5.1}, {994.9, 5.1}, {994.9, maxY}, {5.1, maxY}};
        Pair p = drawnPair({outline, outline}, 0.0, true);
        // Blank masks make the allowed canvas fail too, but at the later check for a shared
        // region. The message therefore tells whether the size limit was passed, and no full
        // outline has to be fitted on 20 megapixels.
        for (detail::Object &o : p.objects)
            o.mask = cv::Mat::zeros(model().calibration.image_size, CV_8UC1);
        try {
            detail::topConsensus(p.scene, p.objects[0], p.objects[1], p.z);
            // Both sizes must throw, so returning normally is a failure in either round.
            FAIL() << "empty masks share nothing";
        } catch (const Error &e) {
            EXPECT_EQ(std::string(e.what()), maxY < 1245.0 ? "No shared visible region on measurement plane"
                                                           : "Top-plane canvas exceeds limits")
                << maxY;
        }
    }
}

TEST(TopConsensus, OutlineBeyondTheHorizonIsRefusedNotConverted)
{
    const std::vector<cv::Point2d> truth = plate(middle(), 50.0, 30.0);
    Pair p = drawnPair({truth, truth}, 10.0, false);
    // NaN makes every ordered comparison false, so a plain "larger than the limit" test would let
    // it through, and converting it to an integer size is undefined. The refusal has to come
    // before that conversion.
    p.objects[1].contour.push_back({std::numeric_limits<float>::quiet_NaN(), 0.0f});
    expectError([&] { detail::topConsensus(p.scene, p.objects[0], p.objects[1], p.z); }, ErrorCode::MeasurementFailed,
                "Top-plane canvas exceeds limits");
    // Clearing also removes the NaN point, so this is a separate case: a view without any contour
    // point has no extent and gets the same refusal, even though view 0 still has its outline.
    p.objects[1].contour.clear();
    expectError([&] { detail::topConsensus(p.scene, p.objects[0], p.objects[1], p.z); }, ErrorCode::MeasurementFailed,
                "Top-plane canvas exceeds limits");
}

TEST(TopConsensus, OutlineTheViewsDoNotShowIsRefused)
{
    // Both masks agree on a top, but view 0's candidate mask is a small part of it.
    const std::vector<cv::Point2d> truth = plate(middle(), 60.0, 40.0);
    Pair p = drawnPair({truth, truth}, 20.0, false);
    // The small plate is projected with view 0's own homography at the top's z, so it lands inside
    // the drawn top. It covers 20 x 10 = 200 of the 60 x 40 = 2400 square millimetres, one
    // twelfth.
    const Polygon small = detail::transform(plate(middle(), 20.0, 10.0), detail::planeToImage(model(), 0, p.z));
    // Just the mask shrinks; the contour keeps the full top, so the canvas stays large enough and
    // the refusal is about the evidence.
    p.objects[0].mask = detail::polygonMask(model().calibration.image_size, small);
    EXPECT_THROW(detail::topConsensus(p.scene, p.objects[0], p.objects[1], p.z), Error);
}

// On one flat grey no edge shows: the outline stays freeform, which only two rectangle
// candidates of an outer top refuse.
struct WeakCase {
    const char *name;
    Shape shape;
    bool inner;
    // Expected outcome: true if topConsensus must throw, false if it must return an outline that
    // is not a rectangle.
    bool refused;
};

// Shape and inner flag vary while the drawing stays the same, so a different outcome can be put
// down to the candidate alone.
class WeakEvidence : public ::testing::TestWithParam<WeakCase> {};

TEST_P(WeakEvidence, FreeformIsRefusedOnlyForOuterRectangles)
{
    const std::vector<cv::Point2d> truth = plate(middle(), 60.0, 40.0);
    Pair p = drawnPair({truth, truth}, 20.0, true, GetParam().shape);
    // The flag is set on both views' candidates after drawing, since drawnPair takes no argument
    // for it.
    for (detail::Object &o : p.objects)
        o.candidate.inner = GetParam().inner;
    try {
        const detail::Consensus c = detail::topConsensus(p.scene, p.objects[0], p.objects[1], p.z);
        // Reaching this line means the pair was accepted; the catch branch makes the opposite
        // check, so each case is verified whichever way the call ends.
        EXPECT_FALSE(GetParam().refused);
        EXPECT_NE(c.shape, Shape::Rectangle);
        EXPECT_EQ(c.evidence, detail::kEvidenceVisibleOutline);
    } catch (const Error &e) {
        const std::string text = e.what();
        EXPECT_TRUE(GetParam().refused) << text;
        EXPECT_EQ(e.code, ErrorCode::MeasurementFailed);
        // Searching backwards from position 0 can match only at the start, so this is a
        // starts-with test; it gives a clearer failure than the full pattern below.
        EXPECT_EQ(text.rfind("Insufficient two-view evidence for top rectangle; z=", 0), 0u) << text;
        std::ostringstream z;
        // Streamed with default formatting, because the message must carry z in the same digits
        // for the pattern to match.
        z << p.z;
        // The whole message is matched: a 0 or 1 for corners, two numbers, then any number of
        // bracketed triples after "edges=", none included.
        const std::regex form("Insufficient two-view evidence for top rectangle; z=" + z.str()
                              + R"(; corners=[01]; retained=[-0-9.e+]+; area_ratio=[-0-9.e+]+; edges=( \[[^\],]+,[^\],]+,[^\],]+\])*)");
        EXPECT_TRUE(std::regex_match(text, form)) << text;
    }
}

INSTANTIATE_TEST_SUITE_P(Candidates, WeakEvidence,
                         ::testing::Values(WeakCase{"OuterRectangles", Shape::Rectangle, false, true},
                                           WeakCase{"InnerRectangles", Shape::Rectangle, true, false},
                                           WeakCase{"Circles", Shape::Circle, false, false}),
                         [](const ::testing::TestParamInfo<WeakCase> &i) { return std::string(i.param.name); });

struct FrameCase {
    const char *name;
    cv::Point2d cornerShift; // of view 1's third corner, mm
    int rotate;              // view 1's corner list rotated by this many places
    const char *error;       // nullptr: accepted
};

// The second view's corner list is altered and the first is left as drawn, which separates a moved
// corner from a reordered list.
class FrameConsensus : public ::testing::TestWithParam<FrameCase> {};

TEST_P(FrameConsensus, CornersMustAgreeByIndexWithinTwoMillimetres)
{
    const FrameCase &c = GetParam();
    const std::vector<cv::Point2d> truth = plate(middle(), 80.0, 50.0);
    std::vector<cv::Point2d> second = truth;
    // The corner moves before the list is rotated, so the index 2 always refers to the drawn
    // order.
    second[2] += c.cornerShift;
    // Rotation leaves the same rectangle but pairs each corner with its neighbour, 50 or 80 mm
    // away. Matching goes by index, so this must be refused although the shapes are identical.
    std::rotate(second.begin(), second.begin() + c.rotate, second.end());
    // Flat images show no edges, so a rectangle accepted here rests on the objects' quads and not
    // on edges found again in the pictures.
    const Pair p = drawnPair({truth, second}, 12.0, true);
    if (c.error) {
        expectError([&] { detail::frameConsensus(p.scene, p.objects[0], p.objects[1], p.z); },
                    ErrorCode::MeasurementFailed, c.error);
        return;
    }
    const detail::Consensus r = detail::frameConsensus(p.scene, p.objects[0], p.objects[1], p.z);
    EXPECT_EQ(r.shape, Shape::Rectangle);
    EXPECT_TRUE(r.corners);
    EXPECT_EQ(r.source, detail::kSourceFittedFrameEdges);
    EXPECT_EQ(r.evidence, detail::kEvidenceImageEdgeQuads);
    ASSERT_EQ(r.outline.size(), 4u);
    // The 1 mm tolerance also has to cover the JustInside case, where one of the two views has a
    // corner nearly 2 mm off.
    EXPECT_NEAR(std::max(r.rect.size.width, r.rect.size.height) * 0.25, 80.0, 1.0);
    EXPECT_NEAR(std::min(r.rect.size.width, r.rect.size.height) * 0.25, 50.0, 1.0);
    const cv::Point2d centre = detail::project(r.canvas_to_plane, cv::Point2d(r.rect.center));
    EXPECT_NEAR(centre.x, middle().x, 0.6);
    EXPECT_NEAR(centre.y, middle().y, 0.6);
    EXPECT_GT(cv::countNonZero(r.mask), 0);
}

// The shifts straddle the limit by their length, not per axis: (1.2, 1.5) is about 1.92 mm and
// passes, (1.3, 1.6) is about 2.06 mm and fails, although no single component reaches 2 mm.
INSTANTIATE_TEST_SUITE_P(
    Corners, FrameConsensus,
    ::testing::Values(FrameCase{"Same", {0, 0}, 0, nullptr}, FrameCase{"JustInside", {1.2, 1.5}, 0, nullptr},
                      FrameCase{"JustOutside", {1.3, 1.6}, 0, "Two-view fitted corner disagreement exceeds 2 mm"},
                      FrameCase{"RotatedList", {0, 0}, 1, "Two-view fitted corner disagreement exceeds 2 mm"}),
    [](const ::testing::TestParamInfo<FrameCase> &i) { return std::string(i.param.name); });

TEST(FrameConsensusInput, EachViewNeedsAFourCornerQuad)
{
    const std::vector<cv::Point2d> truth = plate(middle(), 80.0, 50.0);
    Pair p = drawnPair({truth, truth}, 12.0, true);
    // Three corners remain in view 1 while view 0 keeps four, so one incomplete view is enough for
    // the refusal.
    p.objects[1].quad.pop_back();
    expectError([&] { detail::frameConsensus(p.scene, p.objects[0], p.objects[1], p.z); }, ErrorCode::MeasurementFailed,
                "Frame preview requires four fitted image edges in both views");
}

TEST(FrameConsensusInput, SupportPolygonsOfOtherSizesAreSkipped)
{
    const std::vector<cv::Point2d> truth = plate(middle(), 80.0, 50.0);
    Pair p = drawnPair({truth, truth}, 12.0, true);
    // Holding a reference is fine here: the lines below replace support_contours and leave the
    // quad itself alone.
    const Polygon &quad = p.objects[0].quad;
    // The two-point polygon comes first, so it has to be passed over and the search continued, not
    // ended, for the full quad to be used.
    p.objects[0].support_contours = {{quad[0], quad[1]}, quad};
    const detail::Consensus r = detail::frameConsensus(p.scene, p.objects[0], p.objects[1], p.z);
    EXPECT_NEAR(std::max(r.rect.size.width, r.rect.size.height) * 0.25, 80.0, 1.0);
    // With just the two-point polygon left there is nothing to compare with, and the result is the
    // corner disagreement error, not one of its own.
    p.objects[0].support_contours = {{quad[0], quad[1]}};
    expectError([&] { detail::frameConsensus(p.scene, p.objects[0], p.objects[1], p.z); }, ErrorCode::MeasurementFailed,
                "Two-view fitted corner disagreement exceeds 2 mm");
}

TEST(FrameConsensusInput, MasksThatDoNotMeetShareNoMaterial)
{
    const std::vector<cv::Point2d> truth = plate(middle(), 80.0, 50.0);
    Pair p = drawnPair({truth, truth}, 12.0, true);
    // A blank mask of the right size first, then a Mat without any data: both must end in the same
    // refusal, the second without failing inside OpenCV.
    p.objects[1].mask = cv::Mat::zeros(p.objects[1].mask.size(), CV_8UC1);
    expectError([&] { detail::frameConsensus(p.scene, p.objects[0], p.objects[1], p.z); }, ErrorCode::MeasurementFailed,
                "No shared frame material");
    p.objects[1].mask = cv::Mat();
    expectError([&] { detail::frameConsensus(p.scene, p.objects[0], p.objects[1], p.z); }, ErrorCode::MeasurementFailed,
                "No shared frame material");
}

TEST(FrameConsensusInput, MaterialMuchSmallerThanTheCandidateIsInconsistent)
{
    const std::vector<cv::Point2d> truth = plate(middle(), 80.0, 50.0);
    Pair p = drawnPair({truth, truth}, 12.0, true);
    // 30 x 20 = 600 against 80 x 50 = 4000 square millimetres, 15 percent. The masks do meet, so
    // the call gets past the check for shared material and fails on the proportion.
    const Polygon small = detail::transform(plate(middle(), 30.0, 20.0), detail::planeToImage(model(), 1, p.z));
    p.objects[1].mask = detail::polygonMask(model().calibration.image_size, small);
    expectError([&] { detail::frameConsensus(p.scene, p.objects[0], p.objects[1], p.z); }, ErrorCode::MeasurementFailed,
                "Frame material is inconsistent with the candidate");
}

struct SweepCase {
    const char *name;
    cv::Point2d offset;
    cv::Rect survivors; // of the 20 x 10 block at (10, 5); empty: none
};

// A pixel survives if the mask covers it and the way from it along the offset, so the block loses
// a strip on the side the offset points to.
class SweepMask : public ::testing::TestWithParam<SweepCase> {};

TEST_P(SweepMask, KeepsWhatStaysInsideAlongTheOffset)
{
    cv::Mat mask = cv::Mat::zeros(30, 50, CV_8UC1);
    mask(cv::Rect(10, 5, 20, 10)).setTo(255);
    const cv::Mat out = detail::sweepMask(mask, GetParam().offset);
    cv::Mat expected = cv::Mat::zeros(mask.size(), CV_8UC1);
    if (!GetParam().survivors.empty())
        expected(GetParam().survivors).setTo(255);
    // The comparison yields 255 where two pixels differ, so a count of zero means the masks are
    // identical, not merely equal in area.
    EXPECT_EQ(cv::countNonZero(out != expected), 0);
}

// The block covers columns 10 to 29 and rows 5 to 14. For (3, 4) a pixel needs x + 3 <= 29 and y +
// 4 <= 14, leaving columns 10 to 26 and rows 5 to 10, or 17 x 6. An offset of 12 exceeds the 10
// rows and leaves nothing. (0.7, 0.4) is about 0.81 px long and removes nothing, though 0.7 would
// round to 1.
INSTANTIATE_TEST_SUITE_P(
    Offsets, SweepMask,
    ::testing::Values(SweepCase{"BelowOnePixel", {0.7, 0.4}, {10, 5, 20, 10}},
                      SweepCase{"Right", {5, 0}, {10, 5, 15, 10}}, SweepCase{"Left", {-5, 0}, {15, 5, 15, 10}},
                      SweepCase{"Diagonal", {3, 4}, {10, 5, 17, 6}}, SweepCase{"PastTheMask", {0, 12}, {}},
                      SweepCase{"FarBeyondTheImage", {1e9, 0}, {}}),
    [](const ::testing::TestParamInfo<SweepCase> &i) { return std::string(i.param.name); });

struct HintCase {
    const char *name;
    std::array<cv::Point2d, 2> offsets;
    cv::Point2d hint;
};

class ParallaxHint : public ::testing::TestWithParam<HintCase> {};

TEST_P(ParallaxHint, SumOrTheLongerOffsetWhenTheyCancel)
{
    // Compared without tolerance: when the offsets cancel, the hint must be one of the two inputs
    // unchanged.
    EXPECT_EQ(detail::parallaxHint(GetParam().offsets), GetParam().hint);
}

// (3, 1) + (-1, 2) gives (2, 3). A remainder of 1e-8 counts as cancelled, as its direction would
// mean nothing; the second offset is then longer by that much and is taken. (4, -3) and (-4, 3)
// both have length 5, and the tie goes to the first.
INSTANTIATE_TEST_SUITE_P(
    Offsets, ParallaxHint,
    ::testing::Values(HintCase{"Sum", {{{3, 1}, {-1, 2}}}, {2, 3}},
                      HintCase{"NoParallax", {{{0, 0}, {0, 0}}}, {0, 0}},
                      HintCase{"NearlyCancelSecondLonger", {{{-2, 0}, {2 + 1e-8, 0}}}, {2 + 1e-8, 0}},
                      HintCase{"CancelEqualTakesFirst", {{{4, -3}, {-4, 3}}}, {4, -3}}),
    [](const ::testing::TestParamInfo<HintCase> &i) { return std::string(i.param.name); });

TEST(LargestCommonComponent, KeepsTheLargestRegionBothMasksCover)
{
    // The clone gives b its own pixels; a plain assignment would make both names paint into one
    // buffer.
    cv::Mat a = cv::Mat::zeros(40, 60, CV_8UC1), b = a.clone();
    a(cv::Rect(2, 2, 30, 30)).setTo(255);
    a(cv::Rect(40, 2, 15, 15)).setTo(255);
    b(cv::Rect(10, 10, 50, 25)).setTo(255);
    const cv::Mat out = detail::largestCommonComponent(a, b);
    ASSERT_EQ(out.type(), CV_8UC1);
    cv::Mat expected = cv::Mat::zeros(a.size(), CV_8UC1);
    // The large block and b share columns and rows 10 to 31, 22 x 22 = 484 pixels. The small block
    // shares 15 x 7 = 105 with b and is dropped.
    expected(cv::Rect(10, 10, 22, 22)).setTo(255);
    EXPECT_EQ(cv::countNonZero(out != expected), 0);
    // A one-pixel crack closes; disjoint masks share nothing.
    cv::Mat cracked = expected.clone();
    // Column 20 splits the region into parts 10 and 11 pixels wide. The cracked mask is passed
    // twice, so the other mask cannot fill the gap; if it stayed open, just the wider part would
    // come back.
    cracked.col(20).setTo(0);
    EXPECT_EQ(cv::countNonZero(detail::largestCommonComponent(cracked, cracked) != expected), 0);
    // Inverting an 8-bit mask of 0 and 255 gives its exact complement. Nothing in common is
    // reported as an empty Mat, not as a mask of zeros, so callers can test it with empty().
    EXPECT_TRUE(detail::largestCommonComponent(a, ~a).empty());
    EXPECT_TRUE(detail::largestCommonComponent(a, cv::Mat()).empty());
}

// A thresholded mask rounds a square's corners (1.5 mm radius on the 4 px/mm canvas): its
// image-edge quad completes them, and a quad that strays from the mask adds only its margin.
TEST(QuadCorners, CompleteRoundedCornersWithoutBringingInNewMaterial)
{
    const cv::Size size(200, 200);
    const Polygon square{{50, 50}, {150, 50}, {150, 150}, {50, 150}};
    const cv::Mat exact = detail::polygonMask(size, square);
    cv::Mat cut = cv::Mat::zeros(size, CV_8UC1);
    // The rounded square is put together from a core, four discs of radius 6 centred on the core's
    // corners, and two bars that reach the outer edges at 50 and 150.
    cv::rectangle(cut, cv::Rect(56, 56, 89, 89), cv::Scalar(255), cv::FILLED);
    for (const cv::Point c : {cv::Point(56, 56), cv::Point(144, 56), cv::Point(144, 144), cv::Point(56, 144)})
        cv::circle(cut, c, 6, cv::Scalar(255), cv::FILLED);
    cv::rectangle(cut, cv::Rect(50, 56, 101, 89), cv::Scalar(255), cv::FILLED);
    cv::rectangle(cut, cv::Rect(56, 50, 89, 101), cv::Scalar(255), cv::FILLED);
    // Guards the setup: (51, 51) is about 7.1 px from the disc centre (56, 56), outside the radius
    // of 6, so the corner really is missing before it is completed.
    ASSERT_EQ(cut.at<uchar>(51, 51), 0);

    const cv::Mat completed = detail::withQuadCorners(cut, square);
    for (const cv::Point c : {cv::Point(51, 51), cv::Point(149, 51), cv::Point(149, 149), cv::Point(51, 149)})
        EXPECT_EQ(completed.at<uchar>(c), 255) << c;
    // Overlap with the exact square also catches growth beyond the edges, which the four corner
    // pixels alone would not show.
    EXPECT_GT(detail::iou(completed, exact), 0.99);

    // A quad 20 px (5 mm) wider than the mask on the right gains the mask 2 mm there, no more.
    const Polygon wide{{50, 50}, {170, 50}, {170, 150}, {50, 150}};
    const cv::Mat grown = detail::withQuadCorners(exact, wide);
    // Row comes before column here. The mask ends at column 150 and 2 mm are 8 px, so column 157
    // is gained while 162 stays empty, although the quad reaches 170.
    EXPECT_EQ(grown.at<uchar>(100, 157), 255);
    EXPECT_EQ(grown.at<uchar>(100, 162), 0);
    // Without a mask the quad adds nothing.
    EXPECT_EQ(cv::countNonZero(detail::withQuadCorners(cv::Mat::zeros(size, CV_8UC1), square)), 0);
}

} // namespace

namespace {

// Round tops come back as circles of their drawn diameter, small ones included: at 4 px/mm a
// 14 mm top is a 28 px radius, where the ray ring reaches far into the top.
std::vector<cv::Point2d> roundOutline(cv::Point2d centre, double radius)
{
    // 90 points lie 4 degrees apart. For a radius of 15 mm the chords run at most about 0.01 mm
    // inside the true circle, far below the image pixels that limit the test.
    std::vector<cv::Point2d> out;
    for (int k = 0; k < 90; ++k) {
        const double a = k * 2.0 * CV_PI / 90;
        out.push_back(centre + radius * cv::Point2d(std::cos(a), std::sin(a)));
    }
    return out;
}

struct RoundTopCase {
    const char *name;
    double diameterMm;
    double heightMm;
};

class RoundTop : public ::testing::TestWithParam<RoundTopCase> {};

TEST_P(RoundTop, ComesBackAsACircleOfItsDiameter)
{
    const RoundTopCase &c = GetParam();
    // Moved off the middle by different amounts in X and Y, so a centre that defaults to the
    // middle or swaps the axes fails the checks below.
    const std::vector<cv::Point2d> truth = roundOutline(middle() + cv::Point2d(15.0, -10.0), c.diameterMm / 2);
    const Pair p = drawnPair({truth, truth}, c.heightMm, false, Shape::Circle);
    const detail::Consensus out = detail::topConsensus(p.scene, p.objects[0], p.objects[1], p.z);
    ASSERT_EQ(out.shape, Shape::Circle);
    // The drawn tops are whole image pixels of about 0.6 mm on these planes.
    EXPECT_NEAR(2.0 * out.radius / detail::kMeasurementPixelsPerMm, c.diameterMm, 0.8);
    // For a circle the centre is read from the rectangle's centre, in canvas pixels like the
    // radius, and has to be mapped to the plane before comparing.
    const cv::Point2d centre = detail::project(out.canvas_to_plane, cv::Point2d(out.rect.center));
    EXPECT_NEAR(centre.x, middle().x + 15.0, 0.5);
    EXPECT_NEAR(centre.y, middle().y - 10.0, 0.5);
}

INSTANTIATE_TEST_SUITE_P(Sizes, RoundTop,
                         ::testing::Values(RoundTopCase{"Small", 14.0, 44.0}, RoundTopCase{"Medium", 30.0, 20.0}),
                         [](const ::testing::TestParamInfo<RoundTopCase> &i) { return std::string(i.param.name); });

} // namespace
