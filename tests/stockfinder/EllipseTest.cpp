// Snapping a rough round outline onto the canvas's colour edges.
#include <stockfinder/internal/Ellipse.h>
#include <stockfinder/internal/QuadFit.h>

#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include <cmath>
#include <functional>

namespace {

using fenrik::sf::detail::ellipseDistance;
using fenrik::sf::detail::ellipsePolygon;
using fenrik::sf::detail::kEllipseNormals;
using fenrik::sf::detail::quadEdges;
using fenrik::sf::detail::refineEllipse;

const cv::Point2f kDiscCentre(100.f, 90.f);
constexpr float kDiscRadius = 30.f;

// A bore-like dark disc on a textured grey plate.
cv::Mat discPlate()
{
    cv::Mat canvas(180, 200, CV_8UC3, cv::Scalar(150, 160, 170));
    // The fixed seed makes each call return the same pixels, so tests may rebuild the plate and
    // still compare results exactly.
    cv::RNG rng(3);
    cv::Mat noise(canvas.size(), CV_8UC3);
    // The upper bound is exclusive, so the grain adds 0 to 11 per channel. It goes on before the
    // disc is drawn, which leaves the disc's inside uniform.
    rng.fill(noise, cv::RNG::UNIFORM, cv::Scalar::all(0), cv::Scalar::all(12));
    canvas += noise;
    cv::circle(canvas, kDiscCentre, int(kDiscRadius), cv::Scalar(40, 60, 120), cv::FILLED, cv::LINE_AA);
    return canvas;
}

// w and h are full axis lengths, not radii, and the angle is in degrees: 68 x 64 has half axes of
// 34 and 32 px.
std::vector<cv::Point2f> seedCircle(cv::Point2f c, float w, float h, float angle = 0.f)
{
    return ellipsePolygon(cv::RotatedRect(c, cv::Size2f(w, h), angle));
}

void expectOnCircle(const std::vector<cv::Point2f> &outline, cv::Point2f c, float r, double tolerance)
{
    // Refused seeds come back as an empty outline, which the loop below would pass without
    // checking a point. A failed ASSERT leaves only this helper; the calling test goes on.
    ASSERT_EQ(outline.size(), size_t(kEllipseNormals));
    for (const cv::Point2f &p : outline)
        EXPECT_NEAR(std::hypot(p.x - c.x, p.y - c.y), r, tolerance) << p;
}

TEST(EllipsePolygon, StartsOnTheRotatedFirstAxisAndLiesOnTheEllipse)
{
    // Half axes are 20 and 12 px, and 30 degrees is CV_PI / 6, so the first vertex is expected
    // near (67.32, 50).
    const cv::RotatedRect e(cv::Point2f(50, 40), cv::Size2f(40, 24), 30.f);
    const auto poly = ellipsePolygon(e);
    ASSERT_EQ(poly.size(), size_t(kEllipseNormals));
    EXPECT_NEAR(poly[0].x, 50 + 20 * std::cos(CV_PI / 6), 1e-4);
    EXPECT_NEAR(poly[0].y, 40 + 20 * std::sin(CV_PI / 6), 1e-4);
    for (const auto &p : poly)
        EXPECT_NEAR(ellipseDistance(e, p), 0.0, 1e-4);
    // The centre is half the short side away; a point 3 px outside the long axis's end, 3 * 24 / 40.
    EXPECT_NEAR(ellipseDistance(e, e.center), 12.0, 1e-9);
    // 23 px along the long axis is 23 / 20 = 1.15 of the way to the ellipse. The excess of 0.15
    // times the short half axis of 12 gives the expected 1.8, not the plain distance of 3.
    const cv::Point2f out(float(50 + 23 * std::cos(CV_PI / 6)), float(40 + 23 * std::sin(CV_PI / 6)));
    EXPECT_NEAR(ellipseDistance(e, out), 3.0 * 24 / 40, 1e-4);
}

TEST(RefineEllipse, SnapsAnOffAndOversizedSeedOntoTheDiscEdgeTheSameEveryTime)
{
    const cv::Mat canvas = discPlate();
    const cv::Mat noFixtures = cv::Mat::zeros(canvas.size(), CV_8UC1);
    for (bool colour : {true, false}) {
        // The seed is about 3.6 px off centre with half axes of 34 and 32, so it strays at most
        // about 7.6 px from the true rim, within the search range of 12.
        const auto seed = seedCircle(kDiscCentre + cv::Point2f(3.f, -2.f), 2 * (kDiscRadius + 4), 2 * (kDiscRadius + 2), 20.f);
        const auto refined = refineEllipse(canvas, seed, noFixtures, 12, colour);
        expectOnCircle(refined, kDiscCentre, kDiscRadius, 1.0);
        // The thread count is global to OpenCV, so it is saved here and put back after the
        // comparison, or later work would stay on one thread. The comparison has no tolerance: the
        // single-threaded outline must equal the first one exactly.
        const int threads = cv::getNumThreads();
        cv::setNumThreads(1);
        EXPECT_EQ(refineEllipse(canvas, seed, noFixtures, 12, colour), refined);
        cv::setNumThreads(threads);
    }
}

// The searches pass the view's shared gradients (made with its fixture mask); the outline
// must be the one the canvas form gives, refusals included.
TEST(RefineEllipse, SharedGradientsGiveTheCanvasFormsOutline)
{
    cv::Mat plate = discPlate();
    // A second disc cut by the canvas's left edge: the bounds test works on the canvas size.
    cv::circle(plate, cv::Point(24, 60), 22, cv::Scalar(60, 140, 60), cv::FILLED, cv::LINE_AA);
    cv::Mat fixtures = cv::Mat::zeros(plate.size(), CV_8UC1);
    // Covers x 120 to 149 and y 40 to 69, which takes in the disc's rim at 45 degrees up to the
    // right, near (121.2, 68.8).
    cv::rectangle(fixtures, cv::Rect(120, 40, 30, 30), cv::Scalar(255), cv::FILLED);
    const cv::Mat none = cv::Mat::zeros(plate.size(), CV_8UC1);
    struct Case {
        const char *name;
        std::vector<cv::Point2f> seed;
        // Points at one of the local masks above, which must outlive the table.
        const cv::Mat *fixtures;
        int halfRange;
    };
    const Case cases[] = {
        {"OffSeed", seedCircle(kDiscCentre + cv::Point2f(3.f, -2.f), 68.f, 64.f, 20.f), &none, 12},
        {"FixtureOverTheRim", seedCircle(kDiscCentre, 62.f, 60.f), &fixtures, 12},
        {"NarrowSearch", seedCircle(kDiscCentre + cv::Point2f(1.f, 1.f), 62.f, 62.f), &none, 6},
        {"CutByTheCanvasEdge", seedCircle(cv::Point2f(26.f, 60.f), 46.f, 44.f), &none, 12},
        {"TooElongated", seedCircle(kDiscCentre, 60.4f, 40.f), &none, 12},
    };
    int found = 0;
    const cv::Mat *gradientMasks[] = {&none, &fixtures};
    // The mask the gradients are made with varies independently of the one each case passes on, so
    // the outlines must agree even where the two differ.
    for (const cv::Mat *gradientMask : gradientMasks)
        for (const Case &c : cases)
            for (bool colour : {true, false}) {
                const auto direct = refineEllipse(plate, c.seed, *c.fixtures, c.halfRange, colour);
                const auto shared = refineEllipse(quadEdges(plate, *gradientMask), c.seed, *c.fixtures, c.halfRange, colour);
                EXPECT_EQ(shared, direct) << c.name << " colour " << colour;
                // There are 2 * 5 * 2 = 20 rounds, but direct does not depend on gradientMask, so
                // each outline counts twice: reaching 12 takes 6 of the 10 distinct inputs.
                found += !direct.empty();
            }
    // Most cases must find an outline, or the comparison proves little.
    EXPECT_GE(found, 12);
    // Default-constructed gradients must yield an empty outline even for a seed that works on the
    // plate.
    EXPECT_TRUE(refineEllipse(fenrik::sf::detail::QuadEdges{}, cases[0].seed, none, 12, true).empty());
}

struct EllipseRefusal {
    const char *name;
    // Receives all three inputs by reference, so a case can spoil one and leave the others good.
    std::function<void(cv::Mat &canvas, std::vector<cv::Point2f> &seed, cv::Mat &fixtures)> mutate;
};

// Lets GoogleTest print a case by its name instead of dumping the bytes of the struct.
std::ostream &operator<<(std::ostream &out, const EllipseRefusal &c)
{
    return out << c.name;
}

class RefineEllipseRefuses : public ::testing::TestWithParam<EllipseRefusal> {};

TEST_P(RefineEllipseRefuses, WhenTheSeedOrTheEdgeEvidenceIsNotGoodEnough)
{
    cv::Mat canvas = discPlate();
    std::vector<cv::Point2f> seed = seedCircle(kDiscCentre, 2 * kDiscRadius, 2 * kDiscRadius);
    cv::Mat fixtures = cv::Mat::zeros(canvas.size(), CV_8UC1);
    // Shows that the unspoiled inputs do give an outline, so the refusal below can only come from
    // what the case changed.
    ASSERT_FALSE(refineEllipse(canvas, seed, fixtures, 12, true).empty());
    GetParam().mutate(canvas, seed, fixtures);
    EXPECT_TRUE(refineEllipse(canvas, seed, fixtures, 12, true).empty());
}

// Paints the plate over the disc's edge from angle a0 to a1 (degrees, image y down).
void hideArc(cv::Mat &canvas, double a0, double a1)
{
    // The filled wedge starts at the disc's centre and reaches 44 px, 14 beyond the rim. Its own
    // outer arc therefore stays outside the 12 px searched around a seed on the rim.
    cv::ellipse(canvas, kDiscCentre, cv::Size(int(kDiscRadius + 14), int(kDiscRadius + 14)), 0, a0, a1,
                cv::Scalar(150, 160, 170), cv::FILLED);
}

// GoogleTest builds the test names from the name field, so each must be unique and hold only
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Inputs, RefineEllipseRefuses,
    ::testing::Values(
        EllipseRefusal{"FourSeedPoints", [](cv::Mat &, std::vector<cv::Point2f> &s, cv::Mat &) { s.resize(4); }},
        EllipseRefusal{"SeedUnder20PixelsAcross",
                    [](cv::Mat &, std::vector<cv::Point2f> &s, cv::Mat &) { s = seedCircle(kDiscCentre, 19.9f, 19.9f); }},
        EllipseRefusal{"SeedTooElongated",
                    [](cv::Mat &, std::vector<cv::Point2f> &s, cv::Mat &) { s = seedCircle(kDiscCentre, 60.4f, 40.f); }},
        EllipseRefusal{"EdgesOnAFixture",
                    [](cv::Mat &, std::vector<cv::Point2f> &, cv::Mat &f) { f.setTo(cv::Scalar(255)); }},
        // 9 of 12 sectors keep their edge: enough normals for the count, not for coverage.
        EllipseRefusal{"EdgeMissingOverAQuarter",
                    [](cv::Mat &c, std::vector<cv::Point2f> &, cv::Mat &) { hideArc(c, -5, 95); }},
        EllipseRefusal{"FlatCanvas", [](cv::Mat &c, std::vector<cv::Point2f> &, cv::Mat &) {
                        // One colour everywhere removes the disc and the grain, leaving the seed
                        // no edge to snap to.
                        c.setTo(cv::Scalar(150, 160, 170));
                    }}),
    [](const ::testing::TestParamInfo<EllipseRefusal> &p) { return std::string(p.param.name); });

} // namespace
