// Inner regions paired with the inner regions of their workpiece's view-1 partner: drawn tops
// standing in for a boss or a patch level with the top, and the outline read off the
// measurement canvas.
#include "DrawnPair.h"
#include "HeightFixture.h"

#include <stockfinder/Geometry.h>
#include <stockfinder/internal/Consensus.h>
#include <stockfinder/internal/InnerRegions.h>
#include <stockfinder/internal/Texture.h>

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <opencv2/imgproc.hpp>

namespace {

namespace detail = fenrik::sf::detail;
namespace test = fenrik::sf::test;
using fenrik::sf::Shape;
using fenrik::sf::test::HeightFixture;

constexpr double kRegionMm = 15.0;

// A 60 x 40 mm face at 15 mm as the only inner region of a workpiece in both views.
struct InnerPair {
    std::shared_ptr<detail::Scene> scene;
    std::array<detail::Object, 2> workpiece;
    std::array<cv::Mat, 2> textures;
    std::vector<cv::Point2d> truth;
};

InnerPair innerPair()
{
    const auto &model = HeightFixture::shared().detector().model;
    InnerPair p;
    p.truth = test::plate(test::middle(*model), 60.0, 40.0);
    const test::DrawnTop top{p.truth, kRegionMm};
    p.scene = test::drawnScene(model, {{top, top}}, false);
    for (size_t v = 0; v < 2; ++v) {
        detail::Object child = p.scene->objects[v][0];
        child.candidate.inner = true;
        p.workpiece[v].children = {child};
        p.textures[v] = detail::texture(p.scene->images[v]);
    }
    return p;
}

detail::MeasuredRegion topAt(double heightMm)
{
    detail::MeasuredRegion w;
    w.height_mm = heightMm;
    w.uncertainty_mm = 0.1;
    return w;
}

TEST(InnerPairing, RegionAboveTheTopIsAProtrusionOutlinedOnItsOwnFace)
{
    const InnerPair p = innerPair();
    detail::MeasuredRegion w = topAt(10.0);
    detail::pairInnerRegions(*p.scene, p.workpiece[0], p.workpiece[1], p.textures, 2.0, w);
    ASSERT_TRUE(w.feature_problems.empty()) << w.feature_problems.front().message;
    ASSERT_EQ(w.features.size(), 1u);
    const detail::FeatureRegion &f = w.features[0];
    EXPECT_EQ(f.kind, detail::FeatureRegion::Kind::Protrusion);
    EXPECT_EQ(f.feature_id, 1);
    EXPECT_NEAR(f.height_mm, kRegionMm, 0.5);
    EXPECT_DOUBLE_EQ(f.parent_height_mm, 10.0);
    EXPECT_DOUBLE_EQ(f.top_z_mm, f.height_mm);
    ASSERT_EQ(f.shape, Shape::Rectangle);
    EXPECT_NEAR(f.length_mm, 60.0, 0.5);
    EXPECT_NEAR(f.width_mm, 40.0, 0.5);
    ASSERT_EQ(f.corners_mm.size(), 4u);
    for (const cv::Point2d &t : p.truth) {
        double nearest = 1e9;
        for (const cv::Point2d &c : f.corners_mm)
            nearest = std::min(nearest, cv::norm(c - t));
        EXPECT_LT(nearest, 0.5) << t;
    }
}

struct RoundCase {
    const char *name;
    double radiusMm;
};

std::ostream &operator<<(std::ostream &out, const RoundCase &c)
{
    return out << c.name;
}

class SmallRoundInnerRegion : public ::testing::TestWithParam<RoundCase> {};

// Round regions of some 900 px (a 10 mm bore: masked textures) and 3600 px (a small boss:
// the shared textures over its eroded interior). Either interior is too small for the half
// pass to compare and large enough for the full one; neither has the consensus search to
// fall back on.
TEST_P(SmallRoundInnerRegion, AboveTheTopIsAProtrusionAtItsHeight)
{
    const auto &model = HeightFixture::shared().detector().model;
    const cv::Point2d centre = test::middle(*model);
    std::vector<cv::Point2d> rim;
    for (int k = 0; k < 72; ++k)
        rim.push_back(centre + GetParam().radiusMm * cv::Point2d(std::cos(k * M_PI / 36), std::sin(k * M_PI / 36)));
    const test::DrawnTop top{rim, kRegionMm};
    const auto scene = test::drawnScene(model, {{top, top}}, false, Shape::Circle);
    std::array<detail::Object, 2> workpiece;
    std::array<cv::Mat, 2> textures;
    for (size_t v = 0; v < 2; ++v) {
        detail::Object child = scene->objects[v][0];
        child.candidate.inner = true;
        workpiece[v].children = {child};
        textures[v] = detail::texture(scene->images[v]);
    }
    detail::MeasuredRegion w = topAt(10.0);
    detail::pairInnerRegions(*scene, workpiece[0], workpiece[1], textures, 2.0, w);
    ASSERT_TRUE(w.feature_problems.empty()) << w.feature_problems.front().message;
    ASSERT_EQ(w.features.size(), 1u);
    EXPECT_EQ(w.features[0].kind, detail::FeatureRegion::Kind::Protrusion);
    EXPECT_NEAR(w.features[0].height_mm, kRegionMm, 0.5);
    EXPECT_EQ(w.features[0].shape, Shape::Circle);
}

INSTANTIATE_TEST_SUITE_P(Radii, SmallRoundInnerRegion,
                         ::testing::Values(RoundCase{"TenMillimetreBore", 10.0}, RoundCase{"SmallBoss", 20.0}),
                         [](const ::testing::TestParamInfo<RoundCase> &p) { return std::string(p.param.name); });

TEST(InnerPairing, RegionLevelWithTheTopIsNeitherFeatureNorProblem)
{
    const InnerPair p = innerPair();
    detail::MeasuredRegion w = topAt(kRegionMm);
    detail::pairInnerRegions(*p.scene, p.workpiece[0], p.workpiece[1], p.textures, 2.0, w);
    EXPECT_TRUE(w.features.empty());
    EXPECT_TRUE(w.feature_problems.empty());
    EXPECT_EQ(w.unsupported_count, 0);
}

TEST(InnerPairing, RegionWithoutAPartnerIsLeftUnverifiedUnderItsOwnId)
{
    InnerPair p = innerPair();
    // A freeform region first: counted, not paired, and it still takes id 1.
    detail::Object odd = p.workpiece[0].children[0];
    odd.candidate.shape = Shape::Freeform;
    p.workpiece[0].children.insert(p.workpiece[0].children.begin(), odd);
    p.workpiece[1].children.clear();
    detail::MeasuredRegion w = topAt(10.0);
    detail::pairInnerRegions(*p.scene, p.workpiece[0], p.workpiece[1], p.textures, 2.0, w);
    EXPECT_EQ(w.unsupported_count, 1);
    EXPECT_TRUE(w.features.empty());
    ASSERT_EQ(w.feature_problems.size(), 1u);
    EXPECT_EQ(w.feature_problems[0].feature_id, 2);
    EXPECT_EQ(w.feature_problems[0].message.rfind(detail::kNoPairedHeight, 0), 0u) << w.feature_problems[0].message;

    // It keeps what view 0 shows of it: its candidate's shape and contour, which lie where
    // the face at its own height is seen, and its fitted quad.
    const detail::InnerProblem &u = w.feature_problems[0];
    const detail::Object &child = p.workpiece[0].children[1];
    EXPECT_EQ(u.view0.shape, child.candidate.shape);
    const cv::Matx33d toCanvas = detail::planeToCanvas(*p.scene, 0, u.plane_mm);
    const std::vector<cv::Point2f> outline = detail::transform(u.view0.outline_mm, toCanvas);
    ASSERT_EQ(outline.size(), child.contour.size());
    for (size_t i = 0; i < outline.size(); ++i)
        EXPECT_LT(cv::norm(outline[i] - child.contour[i]), 1e-2) << i;
    EXPECT_EQ(u.view0.quad_mm.size(), child.quad.size());
    std::vector<cv::Point2f> face;
    for (const cv::Point2d &c : p.truth)
        face.emplace_back(detail::project(detail::planeToCanvas(*p.scene, 0, kRegionMm), c));
    for (const cv::Point2f &q : outline)
        EXPECT_LT(std::abs(cv::pointPolygonTest(face, q, true)), 3.0) << q;
}

// The measurement canvas has 4 px/mm; canvas_to_plane adds the plane's offset.
TEST(InnerPairing, OutlineIsReadInPlaneMillimetres)
{
    detail::Consensus c;
    c.canvas_to_plane = cv::Matx33d(0.25, 0, 100, 0, 0.25, 50, 0, 0, 1);
    c.shape = Shape::Circle;
    c.radius = 40.0;
    c.rect = cv::RotatedRect(cv::Point2f(40, 20), cv::Size2f(80, 80), 0.0f);
    detail::RegionOutline r;
    ASSERT_TRUE(detail::featureOutline(c, r));
    EXPECT_DOUBLE_EQ(r.diameter_mm, 20.0);
    EXPECT_DOUBLE_EQ(r.length_mm, 20.0);
    EXPECT_DOUBLE_EQ(r.width_mm, 20.0);
    EXPECT_NEAR(r.center_mm.x, 110.0, 1e-9);
    EXPECT_NEAR(r.center_mm.y, 55.0, 1e-9);

    c.shape = Shape::Rectangle;
    c.rect = cv::RotatedRect(cv::Point2f(40, 20), cv::Size2f(40, 120), 0.0f);
    ASSERT_TRUE(detail::featureOutline(c, r));
    EXPECT_DOUBLE_EQ(r.length_mm, 30.0);
    EXPECT_DOUBLE_EQ(r.width_mm, 10.0);
    ASSERT_EQ(r.corners_mm.size(), 4u);
    EXPECT_NEAR(r.corners_mm[0].x, 105.0, 1e-4); // the corner of smallest x + y first
    EXPECT_NEAR(r.corners_mm[0].y, 40.0, 1e-4);

    c.shape = Shape::Freeform;
    EXPECT_FALSE(detail::featureOutline(c, r));
}

} // namespace
