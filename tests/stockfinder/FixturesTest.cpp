// Fixture finders on drawn canvases: the slot score, the clamp shape search and template
// matching, each against where the fixture was drawn.
#include <stockfinder/Calibration.h>
#include <stockfinder/internal/Fixtures.h>

#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include <cmath>

namespace {

using fenrik::sf::Options;
namespace detail = fenrik::sf::detail;

// Canvases are drawn at this scale, so a 64 x 20 mm bar covers 192 x 60 px. findFixtures gets no
// scale of its own except through its Options, so the drawn sizes have to suit the scale used
// there.
constexpr double kPxPerMm = 3.0;

// A mottled dark table, so edges and thresholds meet the noise they meet on a real bed.
cv::Mat table(cv::Size size)
{
    cv::Mat canvas(size, CV_8UC3);
    cv::RNG rng(3);
    // The fixed seed gives the same mottling on every run. The upper bound is exclusive, so the
    // values are 55 to 84 before the blur.
    rng.fill(canvas, cv::RNG::UNIFORM, cv::Scalar::all(55), cv::Scalar::all(85));
    cv::GaussianBlur(canvas, canvas, cv::Size(5, 5), 0.0);
    return canvas;
}

std::vector<cv::Point> corners(const cv::RotatedRect &r)
{
    cv::Point2f p[4];
    r.points(p);
    // RotatedRect::points walks round the rectangle, which gives fillConvexPoly a proper outline.
    // The conversion rounds to whole pixels, so a drawn corner can sit up to half a pixel off on
    // each axis; the tests' tolerances have to leave room for that.
    return {cv::Point(p[0]), cv::Point(p[1]), cv::Point(p[2]), cv::Point(p[3])};
}

// A 64 x 20 mm steel bar with a 40 x 6 mm slot along its middle.
void drawClamp(cv::Mat &canvas, cv::Point2f centre, float angle, bool slot = true)
{
    const cv::RotatedRect bar(centre, cv::Size2f(float(64 * kPxPerMm), float(20 * kPxPerMm)), angle);
    cv::fillConvexPoly(canvas, corners(bar), cv::Scalar(170, 170, 165), cv::LINE_AA);
    if (slot) {
        // The slot is 120 x 18 px, shares the bar's centre and angle, and is closed at both ends.
        // Its grey falls within the table's range, and it must be painted after the bar or the bar
        // would cover it.
        const cv::RotatedRect s(centre, cv::Size2f(float(40 * kPxPerMm), float(6 * kPxPerMm)), angle);
        cv::fillConvexPoly(canvas, corners(s), cv::Scalar(60, 60, 62), cv::LINE_AA);
    }
}

struct SlotCase {
    const char *name;
    int stripeDelta;    // grey step of the middle sixth against the rest
    bool bothHalves;    // the stripe runs the whole length, not only the first half
    double score;
};

class SlotScore : public ::testing::TestWithParam<SlotCase> {};

TEST_P(SlotScore, SeesASlotOnlyAlongTheWholeLength)
{
    const SlotCase &c = GetParam();
    cv::Mat gray(200, 300, CV_8UC1, cv::Scalar(120));
    // Integer division gives 5, so the stripe is 10 px high, a sixth of 60, and fills rows 95 to
    // 104.
    const int halfWidth = 60 / 12; // the middle sixth of a 60 px wide bar
    // The bar spans x from 50 to 250, so an end of 150 stops the stripe at the bar's middle.
    const int end = c.bothHalves ? 250 : 150;
    cv::rectangle(gray, cv::Rect(50, 100 - halfWidth, end - 50, 2 * halfWidth), cv::Scalar(120 + c.stripeDelta),
                  cv::FILLED);
    const cv::RotatedRect bar(cv::Point2f(150, 100), cv::Size2f(200, 60), 0.0f);
    // Flat grey without noise lets the score be compared for exactly 0 or 1.
    EXPECT_DOUBLE_EQ(detail::slotScore(gray, bar), c.score);
}

// The sign of the step does not matter: 20 levels darker or brighter both score 1, while 8 levels
// score 0. A half-length stripe of 20 levels also scores 0. The names become test names, so they
// may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Stripes, SlotScore,
                         ::testing::Values(SlotCase{"Uniform", 0, true, 0.0}, SlotCase{"DarkSlot", -20, true, 1.0},
                                           SlotCase{"BrightRib", 20, true, 1.0},
                                           SlotCase{"SlotAlongOneHalf", -20, false, 0.0},
                                           SlotCase{"TooFaintStep", -8, true, 0.0}),
                         [](const ::testing::TestParamInfo<SlotCase> &p) { return std::string(p.param.name); });

TEST(GeometricFixtures, FindsASlottedClampWhereItLiesAndMasksIt)
{
    cv::Mat canvas = table({700, 500});
    const cv::Mat roi(canvas.size(), CV_8UC1, cv::Scalar(255));
    drawClamp(canvas, {300, 200}, 17.0f);
    drawClamp(canvas, {520, 390}, 95.0f, false); // a plain bar is no clamp
    Options o;
    o.geometric_small_clamps = true;
    const auto [mask, found] = detail::findFixtures(canvas, roi, o);
    // One entry proves both halves of the test: the slotted bar was found and the plain one was
    // not. The assertion also guards the reads of found[0] below.
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].name, "slotted_hold_down");
    EXPECT_GE(found[0].score, 0.45);
    ASSERT_EQ(found[0].polygon.size(), 4u);
    const cv::RotatedRect truth(cv::Point2f(300, 200), cv::Size2f(float(64 * kPxPerMm), float(20 * kPxPerMm)), 17.0f);
    cv::Point2f t[4];
    truth.points(t);
    // Each reported corner is compared with its nearest true corner, so the polygon may start at
    // any corner and run in either direction.
    for (const cv::Point2f &p : found[0].polygon) {
        double best = 1e9;
        for (const cv::Point2f &q : t)
            best = std::min(best, double(cv::norm(p - q)));
        EXPECT_LT(best, 3.0) << p;
    }
    // at() takes row before column, so this is x 300, y 200, the middle of the dark slot. The mask
    // therefore covers the slot as well as the bright steel around it.
    EXPECT_EQ(mask.at<uchar>(200, 300), 255);
    EXPECT_EQ(mask.at<uchar>(390, 520), 0);
}

// A fork clamp: its slot runs out of one end, so no closed slot-like blob stands for it;
// the bar's two long edges still find it.
TEST(GeometricFixtures, FindsAForkClampByItsLongEdges)
{
    cv::Mat canvas = table({700, 500});
    const cv::Mat roi(canvas.size(), CV_8UC1, cv::Scalar(255));
    const float angle = -28.0f;
    const cv::RotatedRect bar(cv::Point2f(330, 240), cv::Size2f(float(64 * kPxPerMm), float(20 * kPxPerMm)), angle);
    cv::fillConvexPoly(canvas, corners(bar), cv::Scalar(170, 170, 165), cv::LINE_AA);
    // RotatedRect takes degrees but std::cos takes radians. The unit vector made from this angle
    // slides the slot along the bar's long axis.
    const double a = angle * CV_PI / 180.0;
    const cv::Point2f along(float(std::cos(a)), float(std::sin(a)));
    // From 12 mm in from one end out past the other.
    const cv::RotatedRect fork(cv::Point2f(330, 240) + along * float(10 * kPxPerMm),
                               cv::Size2f(float(56 * kPxPerMm), float(6 * kPxPerMm)), angle);
    // Measured from the bar's centre, the slot runs from -18 to 38 mm and the bar from -32 to 32
    // mm, so the slot breaks through one end and stays closed at the other.
    cv::fillConvexPoly(canvas, corners(fork), cv::Scalar(60, 60, 62), cv::LINE_AA);
    Options o;
    o.geometric_small_clamps = true;
    const auto found = detail::findFixtures(canvas, roi, o).second;
    ASSERT_EQ(found.size(), 1u);
    // The mean of the four corners is the rectangle's centre whatever their order; the weight of
    // 0.25 holds for four corners only.
    cv::Point2f centre(0, 0);
    for (const cv::Point2f &p : found[0].polygon)
        centre += p * 0.25f;
    EXPECT_LT(cv::norm(centre - cv::Point2f(330, 240)), 3.0);
    const cv::RotatedRect box = cv::minAreaRect(found[0].polygon);
    // minAreaRect may call either side the width, so the longer side is checked against 192 px and
    // the shorter against 60 px.
    EXPECT_NEAR(std::max(box.size.width, box.size.height), 64 * kPxPerMm, 4.0);
    EXPECT_NEAR(std::min(box.size.width, box.size.height), 20 * kPxPerMm, 4.0);
}

TEST(GeometricFixtures, AClampPartlyOutsideTheRegionOfInterestIsNotReported)
{
    cv::Mat canvas = table({700, 500});
    drawClamp(canvas, {300, 200}, 0.0f);
    cv::Mat roi(canvas.size(), CV_8UC1, cv::Scalar(255));
    // The bar spans x from 204 to 396 and the cleared columns end at 219, so about 16 of its 192
    // px lie outside. That is enough to drop the whole clamp rather than report a trimmed one.
    // colRange shares the pixels of roi, so setTo changes roi itself.
    roi.colRange(0, 220).setTo(0); // cuts 6 % off the clamp's left end
    Options o;
    o.geometric_small_clamps = true;
    EXPECT_TRUE(detail::findFixtures(canvas, roi, o).second.empty());
}

TEST(TemplateFixtures, FindTheTemplateTurnedAndNoMatchOutsideTheRegionOfInterest)
{
    cv::Mat pattern(30, 60, CV_8UC1);
    cv::RNG rng(11);
    rng.fill(pattern, cv::RNG::UNIFORM, cv::Scalar(0), cv::Scalar(255));
    cv::GaussianBlur(pattern, pattern, cv::Size(5, 5), 0.0);
    cv::Mat canvas = table({400, 300});
    cv::Mat turned;
    // The 60 x 30 px pattern becomes 30 x 60 px. Only the turned copy is pasted, while the
    // template keeps the unturned one, so a match needs the search over rotations.
    cv::rotate(pattern, turned, cv::ROTATE_90_CLOCKWISE);
    cv::Mat patch;
    cv::cvtColor(turned, patch, cv::COLOR_GRAY2BGR);
    patch.copyTo(canvas(cv::Rect(100, 80, patch.cols, patch.rows)));
    patch.copyTo(canvas(cv::Rect(300, 200, patch.cols, patch.rows)));
    cv::Mat roi(canvas.size(), CV_8UC1, cv::Scalar(255));
    // The second copy covers x 300 to 329, so 20 of its 30 columns fall outside the region of
    // interest.
    roi.colRange(310, 400).setTo(0);

    Options o;
    fenrik::sf::FixtureTemplate t;
    t.type = "vise_jaw";
    t.gray = pattern;
    // The pattern is pasted pixel for pixel, so the template must claim the same scale as the
    // detection canvas.
    t.pixels_per_mm = o.detection_pixels_per_mm;
    t.min_score = 0.8;
    o.fixture_templates = {t};
    const auto [mask, found] = detail::findFixtures(canvas, roi, o);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].name, "vise_jaw");
    EXPECT_GT(found[0].score, 0.95);
    EXPECT_NEAR(found[0].polygon[0].x, 100.0f, 1.5f);
    EXPECT_NEAR(found[0].polygon[0].y, 80.0f, 1.5f);
    // The corner opposite the first lies 30 px to the right, the turned width. An unturned match
    // would give about 60.
    EXPECT_NEAR(found[0].polygon[2].x - found[0].polygon[0].x, float(patch.cols), 4.0f);
    EXPECT_EQ(mask.at<uchar>(100, 110), 255);
    // The columns checked include the ten of the second copy that lie inside the region of
    // interest, so a rejected match leaves no partial mask.
    EXPECT_EQ(cv::countNonZero(mask.colRange(300, 400)), 0);

    // The same canvas without templates yields nothing, which ties the earlier match to the
    // template.
    o.fixture_templates.clear();
    const auto none = detail::findFixtures(canvas, roi, o);
    EXPECT_TRUE(none.second.empty());
    EXPECT_EQ(cv::countNonZero(none.first), 0);
}

} // namespace
