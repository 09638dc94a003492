// Which of view 0's candidates the detailed road measures: rectangles and circles only,
// each under its own position among the candidates.
#include "DrawnPair.h"
#include "HeightFixture.h"

#include <stockfinder/internal/Detection.h>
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
