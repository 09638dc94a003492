// Pockets and bores inside candidate regions: what the hole finder keeps and drops.
#include <stockfinder/internal/Holes.h>

#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>

namespace {

using fenrik::sf::Shape;
using fenrik::sf::detail::findHoles;
using fenrik::sf::detail::HoleParent;

const cv::Scalar kBed(60, 60, 60);
const cv::Scalar kPlate(190, 200, 205);
const cv::Scalar kDark(50, 45, 40);

// A light plate on a dark bed, as a candidate region with its mask.
HoleParent plate(cv::Mat &canvas, const cv::Rect &r)
{
    cv::rectangle(canvas, r, kPlate, cv::FILLED);
    HoleParent p;
    p.contour = {r.tl(), {r.x + r.width - 1, r.y}, r.br() - cv::Point(1, 1), {r.x, r.y + r.height - 1}};
    p.mask = cv::Mat::zeros(canvas.size(), CV_8UC1);
    cv::rectangle(p.mask, r, cv::Scalar(255), cv::FILLED);
    return p;
}

cv::Point centreOf(const std::vector<cv::Point> &c)
{
    const cv::Rect b = cv::boundingRect(c);
    return {b.x + b.width / 2, b.y + b.height / 2};
}

TEST(FindHoles, FindsAPocketAndABoreOnceEachLargestFirstWithTheirMasks)
{
    cv::Mat canvas(200, 260, CV_8UC3, kBed);
    const HoleParent p = plate(canvas, {20, 20, 220, 160});
    cv::rectangle(canvas, cv::Rect(50, 60, 60, 30), kDark, cv::FILLED);
    cv::circle(canvas, {180, 110}, 16, kDark, cv::FILLED);
    const cv::Mat allowed(canvas.size(), CV_8UC1, cv::Scalar(255));
    const auto holes = findHoles(canvas, {p, p}, allowed);
    ASSERT_EQ(holes.size(), 2u);
    EXPECT_EQ(holes[0].shape, Shape::Rectangle);
    EXPECT_LE(cv::norm(centreOf(holes[0].contour) - cv::Point(80, 75)), 2.0);
    EXPECT_NEAR(cv::countNonZero(holes[0].mask), 60 * 30, 200);
    EXPECT_EQ(holes[1].shape, Shape::Circle);
    EXPECT_LE(cv::norm(centreOf(holes[1].contour) - cv::Point(180, 110)), 2.0);
    EXPECT_NEAR(cv::countNonZero(holes[1].mask), CV_PI * 16 * 16, 120);
}

TEST(FindHoles, ATriangularPocketIsAHoleOfItsShape)
{
    cv::Mat canvas(200, 260, CV_8UC3, kBed);
    const HoleParent p = plate(canvas, {20, 20, 220, 160});
    const std::vector<cv::Point> triangle{{70, 140}, {130, 50}, {190, 140}};
    cv::fillPoly(canvas, std::vector<std::vector<cv::Point>>{triangle}, kDark);
    const cv::Mat allowed(canvas.size(), CV_8UC1, cv::Scalar(255));
    const auto holes = findHoles(canvas, {p}, allowed);
    ASSERT_EQ(holes.size(), 1u);
    EXPECT_EQ(holes[0].shape, Shape::Triangle);
    EXPECT_NEAR(cv::countNonZero(holes[0].mask), 0.5 * 120 * 90, 300);
}

TEST(FindHoles, NothingWhereFixturesCoverThePlate)
{
    cv::Mat canvas(200, 260, CV_8UC3, kBed);
    const HoleParent p = plate(canvas, {20, 20, 220, 160});
    cv::circle(canvas, {120, 100}, 16, kDark, cv::FILLED);
    EXPECT_TRUE(findHoles(canvas, {p}, cv::Mat::zeros(canvas.size(), CV_8UC1)).empty());
}

struct ParentSizeCase {
    const char *name;
    int height;
    bool searched;
};

std::ostream &operator<<(std::ostream &out, const ParentSizeCase &c)
{
    return out << c.name;
}

class HoleParentSize : public ::testing::TestWithParam<ParentSizeCase> {};

// The parent's box must be 15 px on its short side; the 13 x 10 px hole fits either way.
TEST_P(HoleParentSize, DecidesWhetherItIsSearched)
{
    cv::Mat canvas(60, 120, CV_8UC3, kBed);
    const HoleParent p = plate(canvas, {10, 20, 100, GetParam().height});
    cv::rectangle(canvas, cv::Rect(40, 22, 13, 10), kDark, cv::FILLED);
    const cv::Mat allowed(canvas.size(), CV_8UC1, cv::Scalar(255));
    EXPECT_EQ(!findHoles(canvas, {p}, allowed).empty(), GetParam().searched);
}

INSTANTIATE_TEST_SUITE_P(Heights, HoleParentSize,
                         ::testing::Values(ParentSizeCase{"FourteenPixels", 14, false},
                                           ParentSizeCase{"FifteenPixels", 15, true}),
                         [](const ::testing::TestParamInfo<ParentSizeCase> &p) { return std::string(p.param.name); });

TEST(FindHoles, KeepsOnlyTheLargestSixtyFour)
{
    cv::Mat canvas(220, 300, CV_8UC3, kBed);
    const HoleParent p = plate(canvas, {4, 4, 292, 212});
    int small = 0;
    for (int row = 0; row < 7; ++row)
        for (int col = 0; col < 10; ++col) {
            const int side = (row * 10 + col) % 11 == 0 && small < 6 ? 12 : 15;
            small += side == 12;
            cv::rectangle(canvas, cv::Rect(14 + col * 28, 14 + row * 29, side, side), kDark, cv::FILLED);
        }
    ASSERT_EQ(small, 6);
    const cv::Mat allowed(canvas.size(), CV_8UC1, cv::Scalar(255));
    const auto holes = findHoles(canvas, {p}, allowed);
    ASSERT_EQ(holes.size(), 64u);
    for (const auto &h : holes)
        EXPECT_GE(cv::boundingRect(h.contour).width, 14);
}

} // namespace

namespace {

struct BrokenLoopCase {
    const char *name;
    int gap; // px missing from the loop's right side
    bool bottom; // the bottom side is drawn
    bool found;
    int topMissing = 0; // px missing from the top side's left end
    int leftMissing = 0; // px missing from the left side's top end
};

std::ostream &operator<<(std::ostream &out, const BrokenLoopCase &c)
{
    return out << c.name;
}

class BrokenEdgeLoop : public ::testing::TestWithParam<BrokenLoopCase> {};

// A pocket whose floor is as light as the top shows its outline only where a wall is seen,
// so its edge loop has gaps: one of a few millimetres is bridged, a whole missing side is
// closed by the hull of the other three; two sides alone are no loop. Where both walls at
// one corner fade out, the rest still outlines the whole rectangle, corner included, while
// most of two sides gone outlines nothing.
TEST_P(BrokenEdgeLoop, IsAHoleWhenTheGapIsBridged)
{
    cv::Mat canvas(220, 300, CV_8UC3, kBed);
    const HoleParent p = plate(canvas, {20, 20, 260, 180});
    const cv::Rect pocket(90, 70, 110, 80);
    const int gapTop = pocket.y + (pocket.height - GetParam().gap) / 2;
    cv::line(canvas, {pocket.x + GetParam().topMissing, pocket.y}, {pocket.x + pocket.width, pocket.y}, kDark, 2);
    cv::line(canvas, {pocket.x, pocket.y + GetParam().leftMissing}, {pocket.x, pocket.y + pocket.height}, kDark, 2);
    if (GetParam().bottom)
        cv::line(canvas, {pocket.x, pocket.y + pocket.height}, pocket.br(), kDark, 2);
    const int right = pocket.x + pocket.width;
    if (GetParam().gap < pocket.height) {
        cv::line(canvas, {right, pocket.y}, {right, gapTop}, kDark, 2);
        cv::line(canvas, {right, gapTop + GetParam().gap}, pocket.br(), kDark, 2);
    }
    const cv::Mat allowed(canvas.size(), CV_8UC1, cv::Scalar(255));
    const auto holes = findHoles(canvas, {p}, allowed);
    // Where the gap was bridged the outline bulges out a little; the quad fit of candidate
    // detection snaps it onto the edges.
    const auto hit = std::find_if(holes.begin(), holes.end(), [&](const auto &h) {
        const cv::Rect b = cv::boundingRect(h.contour);
        return std::abs(b.x - pocket.x) <= 5 && std::abs(b.y - pocket.y) <= 5
               && std::abs(b.br().x - pocket.br().x) <= 5 && std::abs(b.br().y - pocket.br().y) <= 5;
    });
    ASSERT_EQ(hit != holes.end(), GetParam().found);
    if (GetParam().found) {
        EXPECT_EQ(hit->shape, Shape::Rectangle);
        // The mask reaches the outline, not the shrunken middle that the bridging encloses.
        EXPECT_GT(cv::countNonZero(hit->mask), 0.8 * pocket.area());
        // A faded corner is inside, not cut off along the diagonal between the sides' ends
        // (bridged gaps round the corners instead; the quad fit squares them).
        if (GetParam().topMissing > 0) {
            EXPECT_GT(hit->mask.at<uchar>(pocket.y + 4, pocket.x + 4), 0);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Gaps, BrokenEdgeLoop,
                         ::testing::Values(BrokenLoopCase{"Closed", 0, true, true},
                                           BrokenLoopCase{"TwelvePixels", 12, true, true},
                                           BrokenLoopCase{"TwentyTwoPixels", 22, true, true},
                                           BrokenLoopCase{"SideMissing", 80, true, true},
                                           BrokenLoopCase{"TwoSidesOnly", 80, false, false},
                                           BrokenLoopCase{"CornerEndsFaded", 0, true, true, 50, 35},
                                           BrokenLoopCase{"CornerCutBeyondARectangularHull", 0, true, true, 75, 55},
                                           BrokenLoopCase{"MostOfTwoSidesGone", 0, true, false, 95, 70}),
                         [](const ::testing::TestParamInfo<BrokenLoopCase> &p) { return std::string(p.param.name); });

} // namespace

namespace {

struct SpotCase {
    const char *name;
    double depth; // grey levels below the top around it
    bool found;
};

std::ostream &operator<<(std::ostream &out, const SpotCase &c)
{
    return out << c.name;
}

class DarkSpot : public ::testing::TestWithParam<SpotCase> {};

// A top half 120, half 200 grey splits at about 160; a small patch of 168 in its light half
// holds a soft round spot that falls below the split either way, but only one clearly darker than
// the patch around it is a hole.
TEST_P(DarkSpot, IsAHoleOnlyWhenItStandsOutFromItsRim)
{
    // The top runs past the region, so no dark rim of the region itself encloses the spot.
    cv::Mat canvas(200, 300, CV_8UC3, cv::Scalar::all(200));
    canvas.colRange(0, 150).setTo(cv::Scalar::all(120));
    const double patch = 168.0;
    canvas(cv::Rect(190, 75, 50, 50)).setTo(cv::Scalar::all(patch));
    const cv::Point centre(215, 100);
    cv::circle(canvas, centre, 14, cv::Scalar::all(patch - GetParam().depth), cv::FILLED);
    // Soft enough that no edge loop forms: only the dark-blob search can see it.
    cv::GaussianBlur(canvas, canvas, {0, 0}, 3.0);
    cv::Mat scratch = canvas.clone();
    const HoleParent p = plate(scratch, {20, 20, 260, 160});
    const cv::Mat allowed(canvas.size(), CV_8UC1, cv::Scalar(255));
    const auto holes = findHoles(canvas, {p}, allowed);
    const bool hit = std::any_of(holes.begin(), holes.end(), [&](const auto &h) {
        return cv::norm(centreOf(h.contour) - centre) <= 3.0;
    });
    EXPECT_EQ(hit, GetParam().found);
}

INSTANTIATE_TEST_SUITE_P(Spots, DarkSpot,
                         ::testing::Values(SpotCase{"TextureSpot", 14.0, false},
                                           SpotCase{"ShadowedPocket", 35.0, true}, SpotCase{"Bore", 70.0, true}),
                         [](const ::testing::TestParamInfo<SpotCase> &p) { return std::string(p.param.name); });

} // namespace
