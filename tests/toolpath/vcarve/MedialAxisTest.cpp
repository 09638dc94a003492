// The segment Voronoi medial axis, checked point by point against brute-force distances to the
// outline: every returned point must lie in the region and carry its true distance to the
// outline as its radius.

#include "StopAfterAsks.h"
#include "VCarveOracle.h"

#include <toolpath/ToolpathError.h>
#include <toolpath/vcarve/MedialAxis.h>
#include <toolpath/vcarve/internal/StopReader.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

// Named: unity batches share one translation unit between the test files.
namespace medialaxistest {

using toolpath::MedialAxisOptions;
using toolpath::MedialPath;
using toolpath::MedialPoint;

constexpr double kPi = 3.14159265358979323846;

Clip::PathD rectangle(double x0, double y0, double x1, double y1)
{
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

Clip::PathD regularPolygon(double cx, double cy, double r, int sides, bool clockwise = false)
{
    Clip::PathD points;
    for (int i = 0; i < sides; ++i) {
        const double a = 2.0 * kPi * i / sides * (clockwise ? -1.0 : 1.0);
        points.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
    }
    return points;
}

// An "A": a tent with a flat top and a triangular counter above its crossbar.
Clip::PathsD letterA()
{
    return {{{0, 0}, {6, 0}, {8.5, 8}, {15.5, 8}, {18, 0}, {24, 0}, {15, 30}, {9, 30}},
            {{10, 13}, {12, 22}, {14, 13}}};
}

std::vector<MedialPath> axis(const Clip::PathsD &contours,
                             const MedialAxisOptions &options = toolpath::vcarveMedialAxisOptions())
{
    return toolpath::computeSegmentVoronoiMedialAxis(contours, options);
}

// Every point inside the outline, or on it within the 1/1000 mm the diagram rounds to, with its
// brute-force distance as radius; every piece of at least two points. Returns the number of
// points checked.
std::size_t expectTrueRadii(const Clip::PathsD &contours, const std::vector<MedialPath> &paths)
{
    std::size_t checked = 0;
    for (const MedialPath &path : paths) {
        EXPECT_GE(path.size(), 2u);
        for (const MedialPoint &p : path) {
            const double r = vcarvetest::distanceToOutline(contours, p.x, p.y);
            EXPECT_NEAR(p.radius, r, 1e-3) << "at " << p.x << ", " << p.y;
            EXPECT_TRUE(vcarvetest::insideOutline(contours, p.x, p.y) || r <= 1e-3)
                << "outside at " << p.x << ", " << p.y;
            ++checked;
        }
    }
    return checked;
}

double largestRadius(const std::vector<MedialPath> &paths)
{
    double best = 0.0;
    for (const MedialPath &path : paths)
        for (const MedialPoint &p : path)
            best = std::max(best, p.radius);
    return best;
}

// The largest distance to the outline over a grid of inside points: the axis must reach it.
double largestInscribedRadius(const Clip::PathsD &contours, double step)
{
    double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
    for (const Clip::PathD &path : contours)
        for (const Clip::PointD &p : path) {
            minX = std::min(minX, p.x);
            maxX = std::max(maxX, p.x);
            minY = std::min(minY, p.y);
            maxY = std::max(maxY, p.y);
        }
    double best = 0.0;
    for (double y = minY; y <= maxY; y += step)
        for (double x = minX; x <= maxX; x += step)
            if (vcarvetest::insideOutline(contours, x, y))
                best = std::max(best, vcarvetest::distanceToOutline(contours, x, y));
    return best;
}

// Pieces with an end on the outline: the spokes.
std::size_t spokes(const std::vector<MedialPath> &paths)
{
    return static_cast<std::size_t>(
        std::count_if(paths.begin(), paths.end(), [](const MedialPath &p) {
            return std::min(p.front().radius, p.back().radius) < 1e-3;
        }));
}

double maxStep(const std::vector<MedialPath> &paths)
{
    double step = 0.0;
    for (const MedialPath &path : paths)
        for (std::size_t i = 1; i < path.size(); ++i)
            step = std::max(step, std::hypot(path[i].x - path[i - 1].x, path[i].y - path[i - 1].y));
    return step;
}

TEST(SegmentVoronoiMedialAxis, RectangleHasCornerSpokesAndTheCentralRidge)
{
    const Clip::PathsD contours = {rectangle(0, 0, 20, 10)};
    const std::vector<MedialPath> paths = axis(contours);
    EXPECT_GT(expectTrueRadii(contours, paths), 0u);
    ASSERT_EQ(paths.size(), 5u);
    EXPECT_EQ(spokes(paths), 4u);
    // The ridge runs from (5, 5) to (15, 5) at radius 5 all along.
    const auto ridge = std::find_if(paths.begin(), paths.end(), [](const MedialPath &p) {
        return std::min(p.front().radius, p.back().radius) > 4.999;
    });
    ASSERT_NE(ridge, paths.end());
    const double x0 = std::min(ridge->front().x, ridge->back().x);
    const double x1 = std::max(ridge->front().x, ridge->back().x);
    EXPECT_NEAR(x0, 5.0, 1e-9);
    EXPECT_NEAR(x1, 15.0, 1e-9);
    for (const MedialPoint &p : *ridge) {
        EXPECT_NEAR(p.y, 5.0, 1e-9);
        EXPECT_NEAR(p.radius, 5.0, 1e-9);
    }
    EXPECT_LE(maxStep(paths), 0.4 + 1e-9);
}

// Spokes run to the five convex corners of an L; around the reflex corner the axis bends on a
// parabola and never touches it.
TEST(SegmentVoronoiMedialAxis, LShapeHasSpokesOnlyAtConvexCorners)
{
    const Clip::PathsD contours = {{{0, 0}, {20, 0}, {20, 6}, {6, 6}, {6, 20}, {0, 20}}};
    const std::vector<MedialPath> paths = axis(contours);
    expectTrueRadii(contours, paths);
    EXPECT_EQ(spokes(paths), 5u);
    for (const MedialPath &p : paths)
        for (const MedialPoint &q : p)
            EXPECT_GT(std::hypot(q.x - 6, q.y - 6), 2.9);
}

TEST(SegmentVoronoiMedialAxis, SquareGivesItsDiagonalsSampledAtTheStep)
{
    const Clip::PathsD contours = {rectangle(0, 0, 10, 10)};
    const std::vector<MedialPath> paths = axis(contours);
    expectTrueRadii(contours, paths);
    ASSERT_EQ(paths.size(), 4u);
    for (const MedialPath &p : paths) {
        const MedialPoint &corner = p.front().radius < p.back().radius ? p.front() : p.back();
        const MedialPoint &centre = p.front().radius < p.back().radius ? p.back() : p.front();
        EXPECT_NEAR(corner.radius, 0.0, 1e-9);
        EXPECT_NEAR(centre.radius, 5.0, 1e-9);
        EXPECT_NEAR(centre.x, 5.0, 1e-9);
        EXPECT_NEAR(centre.y, 5.0, 1e-9);
    }
    EXPECT_LE(maxStep(paths), 0.4 + 1e-9);
}

// The 72 sides of the circle lie on one recognised arc, so the spokes to its vertices go and
// only the meeting point at the centre can remain.
TEST(SegmentVoronoiMedialAxis, PolygonisedCircleCollapsesToItsCentre)
{
    const Clip::PathsD contours = {regularPolygon(3, -2, 10, 72)};
    const std::vector<MedialPath> paths = axis(contours);
    expectTrueRadii(contours, paths);
    for (const MedialPath &p : paths)
        for (const MedialPoint &q : p) {
            EXPECT_LT(std::hypot(q.x - 3, q.y + 2), 0.2);
            EXPECT_NEAR(q.radius, 10.0 * std::cos(kPi / 72), 0.2);
        }
}

TEST(SegmentVoronoiMedialAxis, ArcSpursStayWithoutArcFittingOrWithAnotherMethod)
{
    const Clip::PathsD contours = {regularPolygon(0, 0, 50, 36)};
    EXPECT_EQ(spokes(axis(contours)), 0u);
    MedialAxisOptions off = toolpath::vcarveMedialAxisOptions();
    off.arc_fitting = false;
    const std::vector<MedialPath> star = axis(contours, off);
    expectTrueRadii(contours, star);
    EXPECT_EQ(spokes(star), 36u);
    MedialAxisOptions other = toolpath::vcarveMedialAxisOptions();
    other.medial_axis_method = 2;
    EXPECT_EQ(spokes(axis(contours, other)), 36u);
}

// A 90-gon turns by 4 degrees at each vertex: no spokes at the default 5, all 90 at 0.
TEST(SegmentVoronoiMedialAxis, GentleTurnsGrowNoCornerSpokes)
{
    const Clip::PathsD contours = {regularPolygon(0, 0, 30, 90)};
    MedialAxisOptions options = toolpath::vcarveMedialAxisOptions();
    options.arc_fitting = false;
    EXPECT_EQ(spokes(axis(contours, options)), 0u);
    options.collinear_angle_degrees = 0.0;
    const std::vector<MedialPath> star = axis(contours, options);
    EXPECT_EQ(spokes(star), 90u);
    expectTrueRadii(contours, star);
}

// Between circles of radius 20 and 10 the axis is the ring of radius 15, 5 from both.
TEST(SegmentVoronoiMedialAxis, AnnulusGivesTheMiddleRing)
{
    const Clip::PathsD contours = {regularPolygon(0, 0, 20, 144),
                                   regularPolygon(0, 0, 10, 72, true)};
    const std::vector<MedialPath> paths = axis(contours);
    EXPECT_GT(expectTrueRadii(contours, paths), 0u);
    std::vector<bool> covered(36, false);
    for (const MedialPath &p : paths)
        for (const MedialPoint &q : p) {
            EXPECT_NEAR(std::hypot(q.x, q.y), 15.0, 0.05);
            EXPECT_NEAR(q.radius, 5.0, 0.05);
            const double a = std::atan2(q.y, q.x) + kPi;
            covered[std::min<std::size_t>(35, static_cast<std::size_t>(a / (2 * kPi) * 36))] = true;
        }
    EXPECT_EQ(std::count(covered.begin(), covered.end(), false), 0);
}

TEST(SegmentVoronoiMedialAxis, LetterWithCounterStaysInsideAndReachesTheWidestPoint)
{
    const Clip::PathsD contours = letterA();
    const std::vector<MedialPath> paths = axis(contours);
    EXPECT_GT(expectTrueRadii(contours, paths), 0u);
    EXPECT_GE(largestRadius(paths), largestInscribedRadius(contours, 0.1) - 0.05);
    // The counter is a hole: the axis runs around it, never through it.
    for (const MedialPath &p : paths)
        for (const MedialPoint &q : p)
            EXPECT_NE(Clip::PointInPolygon({q.x, q.y}, contours[1]),
                      Clip::PointInPolygonResult::IsInside);
}

TEST(SegmentVoronoiMedialAxis, GlyphOutlinesWithHoles)
{
    const std::string font = vcarvetest::dejaVuSansPath();
    if (font.empty())
        GTEST_SKIP() << "DejaVuSans.ttf is not installed";
    const Clip::PathsD contours = vcarvetest::textOutlines(font, "Bae8", 20.0);
    ASSERT_GE(contours.size(), 8u);
    const std::vector<MedialPath> paths = axis(contours);
    EXPECT_GT(expectTrueRadii(contours, paths), 100u);
    EXPECT_GE(largestRadius(paths), largestInscribedRadius(contours, 0.25) - 0.05);
}

// Crossing contours bound their even-odd region: two overlapping squares leave an L-shaped
// pair of pieces touching at corners, a bow tie two triangles meeting at its crossing, and
// letters pushed into each other their exclusive parts. The axis stays inside that region
// with true radii instead of following the crossing segments.
TEST(SegmentVoronoiMedialAxis, CrossingContoursGiveTheAxisOfTheEvenOddRegion)
{
    std::vector<std::pair<const char *, Clip::PathsD>> cases = {
        {"overlapping squares", {rectangle(0, 0, 10, 10), rectangle(4, 4, 14, 14)}},
        {"bow tie", {{{0, 0}, {10, 10}, {10, 0}, {0, 10}}}},
    };
    const std::string font = vcarvetest::dejaVuSansPath();
    if (!font.empty())
        cases.emplace_back("overlapping letters",
                           vcarvetest::textOutlines(font, "Bae8 WMO", 10.0, 0.6));
    for (const auto &[name, contours] : cases) {
        SCOPED_TRACE(name);
        const std::vector<MedialPath> paths = axis(contours);
        EXPECT_GT(expectTrueRadii(contours, paths), 0u);
    }
}

TEST(SegmentVoronoiMedialAxis, ExplicitClosingPointAndOrientationChangeNothing)
{
    const Clip::PathsD plain = letterA();
    Clip::PathsD closed = plain;
    for (Clip::PathD &p : closed)
        p.push_back(p.front());
    Clip::PathsD reversed = plain;
    for (Clip::PathD &p : reversed)
        std::reverse(p.begin(), p.end());
    const auto summary = [](const std::vector<MedialPath> &paths) {
        double length = 0.0;
        for (const MedialPath &p : paths)
            for (std::size_t i = 1; i < p.size(); ++i)
                length += std::hypot(p[i].x - p[i - 1].x, p[i].y - p[i - 1].y);
        return std::make_pair(paths.size(), length);
    };
    const auto expected = summary(axis(plain));
    EXPECT_EQ(summary(axis(closed)).first, expected.first);
    EXPECT_NEAR(summary(axis(closed)).second, expected.second, 1e-9);
    EXPECT_EQ(summary(axis(reversed)).first, expected.first);
    EXPECT_NEAR(summary(axis(reversed)).second, expected.second, 1e-6);
}

TEST(SegmentVoronoiMedialAxis, DegenerateInputGivesNothing)
{
    EXPECT_TRUE(axis({}).empty());
    EXPECT_TRUE(axis({{}, {{1, 1}}, {{0, 0}, {1, 1}}}).empty());
    // Collinear points bound no area; near-duplicates clean down to nothing.
    EXPECT_TRUE(axis({{{0, 0}, {5, 0}, {10, 0}}}).empty());
    EXPECT_TRUE(axis({{{0, 0}, {1e-8, 0}, {0, 1e-8}}}).empty());
    // Zero-length segments inside an outline are skipped, not fed to the diagram.
    Clip::PathD doubled;
    for (const Clip::PointD &p : rectangle(0, 0, 20, 10)) {
        doubled.push_back(p);
        doubled.push_back(p);
    }
    const std::vector<MedialPath> paths = axis({doubled});
    EXPECT_EQ(paths.size(), 5u);
    expectTrueRadii({doubled}, paths);
}

TEST(SegmentVoronoiMedialAxis, ShortPiecesBelowTheMinimumLengthAreDropped)
{
    MedialAxisOptions options = toolpath::vcarveMedialAxisOptions();
    options.min_path_length = 7.1; // the spokes are 5 * sqrt(2) = 7.07 long, the ridge 10
    const std::vector<MedialPath> paths = axis({rectangle(0, 0, 20, 10)}, options);
    ASSERT_EQ(paths.size(), 1u);
    EXPECT_NEAR(paths[0].front().radius, 5.0, 1e-9);
}

std::string errorText(const Clip::PathsD &contours, const MedialAxisOptions &options)
{
    try {
        toolpath::computeSegmentVoronoiMedialAxis(contours, options);
    } catch (const ToolpathArgumentError &e) {
        return std::string("invalid: ") + e.what();
    } catch (const ToolpathError &e) {
        return std::string("overflow: ") + e.what();
    }
    return {};
}

TEST(SegmentVoronoiMedialAxis, RefusesBadOptionsAndCoordinates)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    MedialAxisOptions options = toolpath::vcarveMedialAxisOptions();
    const Clip::PathsD square = {rectangle(0, 0, 10, 10)};
    options.line_step = 0.0;
    options.integer_scale = nan;
    // Options are checked before any geometry, line_step first.
    EXPECT_EQ(errorText({{{nan, 0}, {1, 0}, {0, 1}}}, options),
              "invalid: line_step must be finite and positive");
    options.line_step = 0.4;
    EXPECT_EQ(errorText(square, options), "invalid: integer_scale must be finite and positive");
    options = toolpath::vcarveMedialAxisOptions();
    EXPECT_EQ(errorText({rectangle(0, 0, 2.2e6, 10)}, options),
              "overflow: Segment Voronoi coordinates must fit in signed 32-bit integers");
    EXPECT_EQ(errorText({rectangle(0, 0, 1e306, 10)}, options),
              "overflow: Segment Voronoi coordinates must fit in signed 32-bit integers");
    // Just inside the range, at a step that keeps the 2 km ridge to a few thousand samples.
    options.line_step = 1000.0;
    EXPECT_EQ(errorText({rectangle(0, 0, 2.1e6, 10)}, options), "");
    options = toolpath::vcarveMedialAxisOptions();
    for (const double bad : {nan, std::numeric_limits<double>::infinity()})
        EXPECT_EQ(errorText({{{0, 0}, {10, 0}, {10, bad}, {0, 10}}}, options),
                  "invalid: Segment Voronoi contours must have finite coordinates");
}

// A 2 km square at a 0.1 um step would need about 1e10 samples along one diagonal: refused
// before the memory is spent.
TEST(SegmentVoronoiMedialAxis, RefusesASamplingBeyondTheBudget)
{
    MedialAxisOptions options = toolpath::vcarveMedialAxisOptions();
    options.line_step = 1e-4;
    const std::string text = errorText({rectangle(0, 0, 2e6, 2e6)}, options);
    EXPECT_EQ(text.rfind("invalid: Segment Voronoi medial axis", 0), 0u) << text;
    // Many honest edges together: each within its own bound, the sum beyond the budget.
    options.line_step = 0.002;
    const std::string total = errorText({regularPolygon(0, 0, 1000, 4000)}, options);
    EXPECT_NE(total.find("line_step"), std::string::npos) << total;
}

// A sheet of a hundred letters: Stop is read all through the axis, answered at the very ask it
// is seen, and reading it changes nothing of the axis.
TEST(SegmentVoronoiMedialAxis, ReadsStopThroughoutALargeDrawing)
{
    Clip::PathsD sheet;
    for (int row = 0; row < 10; ++row)
        for (int column = 0; column < 10; ++column)
            for (Clip::PathD contour : letterA()) {
                for (Clip::PointD &p : contour)
                    p = {p.x + 30.0 * column, p.y + 35.0 * row};
                sheet.push_back(contour);
            }
    vcarvetest::expectStopsAtEveryAsk(
        [&sheet](const JobContext *job) {
            return toolpath::computeSegmentVoronoiMedialAxis(
                sheet, toolpath::vcarveMedialAxisOptions(), job);
        },
        toolpath::vcarve::StopReader::kStride);
}

} // namespace medialaxistest
