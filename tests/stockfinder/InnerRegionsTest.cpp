// The verdict on an inner region's height against its workpiece top, and what the top's
// height-map search keeps of a region it cannot certify.
#include "DrawnPair.h"
#include "HeightFixture.h"

#include <stockfinder/Geometry.h>
#include <stockfinder/internal/InnerRegions.h>

#include <opencv2/imgproc.hpp>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using fenrik::sf::detail::FeatureVerdict;

struct VerdictCase {
    const char *name;
    double difference;
    bool atBoundary;
    FeatureVerdict verdict;
};

class FeatureHeightVerdict : public ::testing::TestWithParam<VerdictCase> {};

// Threshold 2.0 mm; the top is sure to 0.2 mm, the region to 0.3 mm.
TEST_P(FeatureHeightVerdict, CertifiesOnlyDifferencesClearOfTheThreshold)
{
    const VerdictCase &c = GetParam();
    EXPECT_EQ(fenrik::sf::detail::classifyFeature(c.difference, 2.0, 0.2, 0.3, c.atBoundary), c.verdict);
}

INSTANTIATE_TEST_SUITE_P(
    Differences, FeatureHeightVerdict,
    ::testing::Values(VerdictCase{"DeepPocketIsAGroove", -3.0, false, FeatureVerdict::Groove},
                      VerdictCase{"TallBossIsAProtrusion", 2.6, false, FeatureVerdict::Protrusion},
                      VerdictCase{"JustPastTheThresholdIsAmbiguous", -2.4, false, FeatureVerdict::Ambiguous},
                      VerdictCase{"AtThresholdPlusUncertaintyIsStillAmbiguous", 2.5, false, FeatureVerdict::Ambiguous},
                      VerdictCase{"WellInsideIsFlat", 1.4, false, FeatureVerdict::Flat},
                      VerdictCase{"InsideButUncertainIsNotFlat", 1.6, false, FeatureVerdict::TooUncertain},
                      VerdictCase{"AtTheSearchBoundaryIsAmbiguous", -10.0, true, FeatureVerdict::Ambiguous}),
    [](const ::testing::TestParamInfo<VerdictCase> &p) { return std::string(p.param.name); });

} // namespace

namespace {

struct DecorrelationCase {
    const char *name;
    double own;
    double onTop;
    double pixels;
    bool apart;
};

class PatchOffTheTop : public ::testing::TestWithParam<DecorrelationCase> {};

// Windows of 11 x 11 pixels: a patch of two windows next to a shallow pocket's wall that
// pairs 0.99 off the top and 0.979 on it is texture noise; a bore or a pocket floor of
// dozens of windows that falls from near 1 to 0.8 is a region of its own.
TEST_P(PatchOffTheTop, IsARegionOfItsOwnOnlyWhenItDecorrelatesBeyondNoise)
{
    const DecorrelationCase &c = GetParam();
    EXPECT_EQ(fenrik::sf::detail::decorrelatesOffTop(c.own, c.onTop, c.pixels, 121.0), c.apart);
}

INSTANTIATE_TEST_SUITE_P(
    Patches, PatchOffTheTop,
    ::testing::Values(DecorrelationCase{"NarrowPatchAtAWall", 0.99, 0.979, 250.0, false},
                      DecorrelationCase{"TopVotedElsewhere", 0.99, 0.985, 8000.0, false},
                      DecorrelationCase{"SmallBore", 0.999, 0.789, 507.0, true},
                      DecorrelationCase{"NoisyThroughBore", 0.855, 0.355, 2563.0, true},
                      DecorrelationCase{"PocketFloorBarelyApart", 0.9999, 0.990, 8679.0, true},
                      DecorrelationCase{"PerfectOnBothPlanes", 1.0, 1.0, 8000.0, false}),
    [](const ::testing::TestParamInfo<DecorrelationCase> &p) { return std::string(p.param.name); });

// A 30 x 20 mm face 3 mm above an 80 x 60 mm top: with the top sure only to 1.5 mm the step
// cannot be told from the threshold, and the region stays unverified with the outline the
// top's height map gives it, which view 0 shows where it sees the face.
TEST(InnerRegionSearch, UnverifiedRegionKeepsItsOutlineOnTheTopsPlane)
{
    namespace detail = fenrik::sf::detail;
    namespace test = fenrik::sf::test;
    const auto &model = test::HeightFixture::shared().detector().model;
    const cv::Point2d centre = test::middle(*model);
    const test::DrawnTop top{test::plate(centre, 80.0, 60.0), 10.0};
    const test::DrawnTop face{test::plate(centre, 30.0, 20.0), 13.0};
    const auto scene = test::drawnScene(model, {{top, top}, {face, face}}, false);
    detail::Views views;
    views.full = cv::Mat(scene->images[0].size(), CV_8UC1, cv::Scalar(255));
    for (size_t v = 0; v < 2; ++v) {
        views.color[v] = scene->images[v];
        cv::Mat gray;
        cv::cvtColor(scene->images[v], gray, cv::COLOR_BGR2GRAY);
        gray.convertTo(gray, CV_32F);
        cv::GaussianBlur(gray, views.gray[v], cv::Size(3, 3), 0.0);
    }
    detail::MeasuredRegion w;
    w.shape = fenrik::sf::Shape::Rectangle;
    w.corners_mm = detail::orderedCorners(top.polygon);
    w.height_mm = top.height_mm;
    w.uncertainty_mm = 1.5;
    detail::findInnerRegions(*model, views, 2.0, w);
    EXPECT_TRUE(w.features.empty());
    ASSERT_EQ(w.feature_problems.size(), 1u);
    const detail::InnerProblem &u = w.feature_problems[0];
    EXPECT_EQ(u.feature_id, 1);
    EXPECT_EQ(u.message, "Feature height is at a boundary or its difference is ambiguous");
    EXPECT_EQ(u.view0.shape, fenrik::sf::Shape::Rectangle);
    EXPECT_TRUE(u.view0.quad_mm.empty());
    EXPECT_DOUBLE_EQ(u.plane_mm, top.height_mm);
    ASSERT_GE(u.view0.outline_mm.size(), 4u);
    // The height map frays the outline by the band where the views disagree: it holds the
    // face as view 0 sees it, centred on it, and is not much larger.
    std::vector<cv::Point2f> seen;
    for (const cv::Point2d &c : face.polygon)
        seen.emplace_back(detail::project(detail::planeToCanvas(*scene, 0, face.height_mm), c));
    const std::vector<cv::Point2f> outline =
        detail::transform(u.view0.outline_mm, detail::planeToCanvas(*scene, 0, u.plane_mm));
    const cv::RotatedRect found = cv::minAreaRect(outline), truth = cv::minAreaRect(seen);
    const double pxPerMm = std::max(truth.size.width, truth.size.height) / 30.0;
    for (const cv::Point2f &c : seen) // the morphology rounds the corners
        EXPECT_GT(cv::pointPolygonTest(outline, c, true), -1.5 * pxPerMm) << c;
    EXPECT_LT(cv::norm(found.center - truth.center), 2.0) << found.center << " " << truth.center;
    EXPECT_LT(found.size.area(), (truth.size.width + 4.0 * pxPerMm) * (truth.size.height + 4.0 * pxPerMm));
}

} // namespace
