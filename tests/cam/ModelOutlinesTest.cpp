#include <cam/ModelOutlines.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

using namespace cam;

FlaggedContour outlineSquare(double x, double y, double side)
{
    return FlaggedContour({{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}, {x, y}});
}

double outlineWidth(const FlaggedContour &c)
{
    double lo = c.points.front().x, hi = lo;
    for (const glm::dvec2 &p : c.points) {
        lo = std::min(lo, p.x);
        hi = std::max(hi, p.x);
    }
    return hi - lo;
}

std::vector<double> outlineWidths(const std::vector<FlaggedContour> &set)
{
    std::vector<double> out;
    for (const FlaggedContour &c : set)
        out.push_back(outlineWidth(c));
    return out;
}

TEST(OuterBoundaries, UnionKeepsTheOutermostOfEveryNest)
{
    // A square inside a square inside a square, beside a square apart: the union's regions
    // give the outer of each nest, again until every contour stands apart.
    const std::vector<FlaggedContour> set = {outlineSquare(0, 0, 10), outlineSquare(2, 2, 6),
                                             outlineSquare(4, 4, 2), outlineSquare(20, 0, 3)};
    const std::vector<double> kept = outlineWidths(reduceToOuterBoundaries(set));
    ASSERT_EQ(kept.size(), 2u);
    std::vector<double> sorted = kept;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_NEAR(sorted[0], 3, 1e-9);
    EXPECT_NEAR(sorted[1], 10, 1e-9);
    EXPECT_TRUE(reduceToOuterBoundaries({}).empty());
}

TEST(OuterBoundaries, AnotherGroupingIsFollowedToItsFixedPoint)
{
    const std::vector<FlaggedContour> set = {outlineSquare(0, 0, 10), outlineSquare(1, 1, 5),
                                             outlineSquare(2, 2, 3), outlineSquare(20, 0, 4)};
    // Pairs neighbours in order while more than two are left, then keeps each apart.
    int calls = 0;
    const ContourGrouping pairs = [&calls](const std::vector<FlaggedContour> &contours) {
        ++calls;
        const std::size_t by = contours.size() > 2 ? 2 : 1;
        std::vector<std::vector<FlaggedContour>> regions;
        for (std::size_t i = 0; i < contours.size(); i += by)
            regions.emplace_back(contours.begin() + std::ptrdiff_t(i),
                                 contours.begin() +
                                     std::ptrdiff_t(std::min(i + by, contours.size())));
        return regions;
    };
    const std::vector<double> kept = outlineWidths(reduceToOuterBoundaries(set, pairs, true));
    EXPECT_EQ(kept, (std::vector<double>{10, 3}));
    EXPECT_EQ(calls, 2);

    const ContourGrouping none = [](const std::vector<FlaggedContour> &) {
        return std::vector<std::vector<FlaggedContour>>{};
    };
    struct Case
    {
        bool noRegionGivesNone;
        std::vector<double> kept;
    };
    for (const Case &c : {Case{true, {}}, Case{false, {10}}})
        EXPECT_EQ(outlineWidths(reduceToOuterBoundaries(set, none, c.noRegionGivesNone)), c.kept)
            << c.noRegionGivesNone;
}

} // namespace
