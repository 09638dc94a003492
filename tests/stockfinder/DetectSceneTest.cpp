// Which of view 0's candidates the detailed road measures: rectangles and circles only,
// each under its own position among the candidates.
#include "DrawnPair.h"
#include "HeightFixture.h"

#include <stockfinder/internal/Detection.h>
#include <stockfinder/Geometry.h>
#include <stockfinder/internal/PreparedPair.h>

#include <gtest/gtest.h>

namespace {

namespace detail = fenrik::sf::detail;
namespace test = fenrik::sf::test;
using fenrik::sf::Shape;
using fenrik::sf::test::HeightFixture;

struct CandidateShapeCase {
    const char *name;
    std::vector<Shape> shapes; // view 0's candidates in list order, both views alike
    int unsupported;
    std::vector<int> examined; // workpiece ids measured or listed unverified
};

std::ostream &operator<<(std::ostream &out, const CandidateShapeCase &c)
{
    return out << c.name;
}

class ViewZeroCandidateShapes : public ::testing::TestWithParam<CandidateShapeCase> {};

TEST_P(ViewZeroCandidateShapes, OnlyRectanglesAndCirclesAreExaminedUnderTheirOwnIds)
{
    const CandidateShapeCase &c = GetParam();
    const auto &model = HeightFixture::shared().model();
    std::vector<std::array<test::DrawnTop, 2>> tops;
    for (size_t i = 0; i < c.shapes.size(); ++i) {
        const auto polygon = test::plate(test::middle(model) + cv::Point2d(-50.0 + 100.0 * double(i), 0.0), 40.0, 30.0);
        tops.push_back({test::DrawnTop{polygon, 15.0}, test::DrawnTop{polygon, 15.0}});
    }
    const auto scene = test::drawnScene(HeightFixture::shared().detector().model, tops, false);
    for (auto &view : scene->objects)
        for (size_t i = 0; i < view.size(); ++i)
            view[i].candidate.shape = c.shapes[i];

    const detail::SceneDetection found = detail::detectScene(*scene, 2.0);

    EXPECT_EQ(found.unsupported_count, c.unsupported);
    std::vector<int> examined;
    for (const auto &r : found.regions)
        examined.push_back(r.workpiece_id);
    for (const auto &u : found.unverified)
        examined.push_back(u.workpiece_id);
    std::sort(examined.begin(), examined.end());
    EXPECT_EQ(examined, c.examined);
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, ViewZeroCandidateShapes,
    ::testing::Values(CandidateShapeCase{"TriangleIsOnlyCounted", {Shape::Triangle}, 1, {}},
                      CandidateShapeCase{"RectangleAfterATriangleKeepsItsPosition", {Shape::Triangle, Shape::Rectangle}, 1, {2}},
                      CandidateShapeCase{"FreeformAndRectangle", {Shape::Rectangle, Shape::Freeform}, 1, {1}}),
    [](const ::testing::TestParamInfo<CandidateShapeCase> &p) { return std::string(p.param.name); });

} // namespace

namespace {

// A top without texture cannot be paired: it is listed as unverified with the shape its
// candidate detection gave it, not one guessed again from its outline, and with its fitted
// quad where view 0 sees it on the table plane.
TEST(UnverifiedCandidate, KeepsItsDetectedShapeAndQuad)
{
    const auto &model = HeightFixture::shared().model();
    const auto polygon = test::plate(test::middle(model), 40.0, 30.0);
    for (const Shape shape : {Shape::Rectangle, Shape::Circle}) {
        const auto scene = test::drawnScene(HeightFixture::shared().detector().model,
                                            {{test::DrawnTop{polygon, 15.0}, test::DrawnTop{polygon, 15.0}}}, true);
        for (auto &view : scene->objects)
            view[0].candidate.shape = shape;
        const detail::SceneDetection found = detail::detectScene(*scene, 2.0);
        ASSERT_TRUE(found.regions.empty());
        ASSERT_EQ(found.unverified.size(), 1u);
        const detail::UnverifiedRegion &u = found.unverified[0];
        EXPECT_EQ(u.view0.shape, shape);
        EXPECT_EQ(u.workpiece_id, 1);
        // The quad is the plate's top seen from view 0's camera on the table plane.
        const cv::Matx33d toTable =
            detail::planeToImage(model, 0, detail::signedZ(model, 0.0)).inv() *
            detail::planeToImage(model, 0, detail::signedZ(model, 15.0));
        ASSERT_EQ(u.view0.quad_mm.size(), 4u);
        for (const cv::Point2f &corner : detail::transform(polygon, toTable)) {
            double best = 1e9;
            for (const auto &q : u.view0.quad_mm)
                best = std::min(best, cv::norm(q - cv::Point2d(corner)));
            EXPECT_LT(best, 1.0) << corner;
        }
    }
}

} // namespace
