#include "StopAfterAsks.h"
#include "VCarveOracle.h"

#include <toolpath/ToolpathError.h>
#include <toolpath/vcarve/MedialAxis.h>
#include <toolpath/vcarve/OcctMedialAxis.h>
#include <toolpath/vcarve/internal/StopReader.h>

#include <geometry/Clipper.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

// Named: unity batches share one translation unit between the test files.
namespace occtaxistest {

using toolpath::computeOcctMedialAxis;
using toolpath::MedialAxisOptions;
using toolpath::MedialPath;
using toolpath::MedialPoint;

Clip::PathD rectangle(double x0, double y0, double x1, double y1)
{
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

Clip::PathD reversed(Clip::PathD path)
{
    std::reverse(path.begin(), path.end());
    return path;
}

// Regular polygon with its vertices on the circle, counter-clockwise.
Clip::PathD regularPolygon(double cx, double cy, double radius, int sides)
{
    Clip::PathD path;
    for (int i = 0; i < sides; ++i) {
        const double a = 2.0 * M_PI * i / sides;
        path.push_back({cx + radius * std::cos(a), cy + radius * std::sin(a)});
    }
    return path;
}

double segmentDistance(const Clip::PointD &p, const Clip::PointD &a, const Clip::PointD &b)
{
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    const double l2 = dx * dx + dy * dy;
    const double t =
        l2 > 0.0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / l2, 0.0, 1.0) : 0.0;
    return std::hypot(p.x - a.x - t * dx, p.y - a.y - t * dy);
}

double outlineDistance(const Clip::PathsD &contours, const Clip::PointD &p)
{
    return vcarvetest::distanceToOutline(contours, p.x, p.y);
}

// Every point inside the region or on its outline (spokes end on outline vertices, evaluated
// from the bisector to within rounding) with a radius equal to the distance the oracle gives
// within tolerance; every piece has two or more points.
void expectRadiiMatch(const std::vector<MedialPath> &axis, const Clip::PathsD &contours,
                      const std::function<double(const Clip::PointD &)> &distance, double tolerance)
{
    for (const MedialPath &path : axis) {
        ASSERT_GE(path.size(), 2u);
        for (const MedialPoint &m : path) {
            const Clip::PointD p{m.x, m.y};
            ASSERT_TRUE(std::isfinite(m.radius));
            EXPECT_NEAR(m.radius, distance(p), tolerance) << "at " << m.x << ", " << m.y;
            EXPECT_TRUE(vcarvetest::insideOutline(contours, p.x, p.y) ||
                        outlineDistance(contours, p) < 1e-9)
                << "outside at " << m.x << ", " << m.y;
        }
    }
}

void expectRadiiMatchOutline(const std::vector<MedialPath> &axis, const Clip::PathsD &contours)
{
    expectRadiiMatch(
        axis, contours, [&](const Clip::PointD &p) { return outlineDistance(contours, p); }, 1e-3);
}

// Smallest distance from p to any point of the axis.
double distanceToAxis(const std::vector<MedialPath> &axis, const Clip::PointD &p)
{
    double best = std::numeric_limits<double>::infinity();
    for (const MedialPath &path : axis) {
        for (std::size_t i = 0; i + 1 < path.size(); ++i)
            best = std::min(
                best, segmentDistance(p, {path[i].x, path[i].y}, {path[i + 1].x, path[i + 1].y}));
    }
    return best;
}

std::string runtimeErrorText(const std::function<void()> &fn)
{
    try {
        fn();
    } catch (const ToolpathArgumentError &e) {
        return std::string("invalid argument: ") + e.what();
    } catch (const ToolpathError &e) {
        return e.what();
    }
    return {};
}

TEST(OcctMedialAxis, RectangleGivesCornerSpokesAndTheCentralRidge)
{
    const Clip::PathsD contours{rectangle(0, 0, 20, 10)};
    const std::vector<MedialPath> axis = computeOcctMedialAxis(contours, MedialAxisOptions());
    ASSERT_FALSE(axis.empty());
    expectRadiiMatchOutline(axis, contours);

    // The ridge from (5, 5) to (15, 5) at radius 5, and the spokes reaching every corner.
    for (double x = 5.0; x <= 15.0; x += 0.5)
        EXPECT_LT(distanceToAxis(axis, {x, 5.0}), 1e-6) << x;
    for (const Clip::PointD &corner : contours[0])
        EXPECT_LT(distanceToAxis(axis, corner), 1e-6);
    EXPECT_LT(distanceToAxis(axis, {2.5, 2.5}), 1e-6);
    double deepest = 0.0;
    for (const MedialPath &path : axis) {
        for (const MedialPoint &m : path)
            deepest = std::max(deepest, m.radius);
    }
    EXPECT_NEAR(deepest, 5.0, 1e-9);

    // Straight bisectors are sampled at no more than line_step.
    for (const MedialPath &path : axis) {
        for (std::size_t i = 0; i + 1 < path.size(); ++i)
            EXPECT_LE(std::hypot(path[i + 1].x - path[i].x, path[i + 1].y - path[i].y),
                      0.25 + 1e-9);
    }
}

TEST(OcctMedialAxis, ConcaveCornerGrowsNoSpokes)
{
    // The locus also separates each side from its own end vertex at the inner corner (5, 5);
    // those arcs touch the outline at one point and are no part of the axis.
    const Clip::PathsD contours{{{0, 0}, {20, 0}, {20, 5}, {5, 5}, {5, 20}, {0, 20}}};
    const std::vector<MedialPath> axis = computeOcctMedialAxis(contours, MedialAxisOptions());
    ASSERT_FALSE(axis.empty());
    expectRadiiMatchOutline(axis, contours);
    EXPECT_GT(distanceToAxis(axis, {5.0, 5.0}), 2.0);
    // The parabola around the corner joins the two legs' ridges.
    EXPECT_LT(distanceToAxis(axis, {5.0, 2.5}), 1e-6);
    EXPECT_LT(distanceToAxis(axis, {2.5, 5.0}), 1e-6);
}

TEST(OcctMedialAxis, LetterWithAHoleHasTheRadiusOfItsOutline)
{
    // A block letter "A": outer outline with a notch at the bottom and a triangular hole.
    const Clip::PathD outer{{0, 0}, {4, 0}, {5, 4}, {9, 4}, {10, 0}, {14, 0}, {9, 20}, {5, 20}};
    const Clip::PathD hole = reversed({{6, 8}, {8, 8}, {7, 13}});
    const Clip::PathsD contours{outer, hole};
    const std::vector<MedialPath> axis = computeOcctMedialAxis(contours, MedialAxisOptions());
    ASSERT_FALSE(axis.empty());
    expectRadiiMatchOutline(axis, contours);
    // The crossbar between the notch and the hole carries the axis.
    EXPECT_LT(distanceToAxis(axis, {7.0, 6.0}), 0.2);
}

TEST(OcctMedialAxis, GlyphsWithHolesHaveTheRadiusOfTheirOutline)
{
    const std::string font = vcarvetest::dejaVuSansPath();
    if (font.empty())
        GTEST_SKIP() << "DejaVuSans.ttf is not installed";
    for (const char *letter : {"B", "e", "a", "R"}) {
        // Counter-clockwise outline, clockwise holes, as contour groups hand them over. At this
        // size the locus resolves every one of them.
        const Clip::PathsD contours =
            Clip::Union(vcarvetest::textOutlines(font, letter, 10.0), Clip::FillRule::EvenOdd, 6);
        ASSERT_FALSE(contours.empty()) << letter;
        const std::vector<MedialPath> axis = computeOcctMedialAxis(contours, MedialAxisOptions());
        ASSERT_FALSE(axis.empty()) << letter;
        SCOPED_TRACE(letter);
        // Where a run of the flattened curve is rebuilt as a circular edge inside the chords,
        // the radius is measured to that circle: the two differ by the chords' sagitta and
        // the circle's fit to the run's points, a few micrometres on these glyphs, far inside
        // the recognition's own 0.1 mm fit. Straight stretches match to rounding.
        expectRadiiMatch(
            axis, contours, [&](const Clip::PointD &p) { return outlineDistance(contours, p); },
            0.005);
    }
}

// How far the discs of the axis samples (each its radius around it) fall short of the grid
// points of the region at least margin inside its outline: the maximal discs of a medial axis
// fill the region, so a part of the axis the locus missed leaves a hole as wide as the part.
double largestUncoveredGap(const Clip::PathsD &contours, const std::vector<MedialPath> &axis,
                           double spacing, double margin)
{
    std::vector<glm::dvec3> discs;
    for (const MedialPath &path : axis) {
        for (const MedialPoint &m : path)
            discs.emplace_back(m.x, m.y, m.radius);
    }
    return vcarvetest::largestUncoveredGap(contours, discs, spacing, margin);
}

TEST(OcctMedialAxis, LocusThatMissesPartOfTheOutlineIsComputedAgain)
{
    // Cut down from a "B" whose outline was snapped to the 1/128 mm grid. As given, the locus
    // leaves some bisectors unresolved and closes the rest as if the elements they separate
    // were not there: corner spokes run on across the letter, and part of the region gets no
    // axis at all. Computed again on a scaled copy, it resolves them.
    const Clip::PathsD contours{
        {{4.765625, 0.15625},
         {5.359375, 0.4375},
         {5.6171875, 0.640625},
         {5.9140625, 1.03125},
         {6.046875, 1.328125},
         {6.09375, 1.4921875},
         {5.4453125, 3.5703125},
         {4.90625, 4},
         {5.1484375, 4.1015625},
         {5.7734375, 4.890625},
         {5.8515625, 5.4921875},
         {5.828125, 5.8203125},
         {5.75, 6.1171875},
         {5.6328125, 6.3828125},
         {5.2421875, 6.8203125},
         {0.984375, 7.2890625}},
        {{4.8203125, 3.0703125}, {4.8984375, 2.96875}, {4.8984375, 1.328125}},
        {{4.40625, 6.2734375}, {4.5859375, 4.625}, {4.3046875, 4.4296875}}};
    const std::vector<MedialPath> axis =
        computeOcctMedialAxis(contours, toolpath::vcarveMedialAxisOptions());
    ASSERT_FALSE(axis.empty());
    expectRadiiMatchOutline(axis, contours);
    // Samples every 0.4 mm along straight bisectors leave slivers between their discs only
    // near the outline.
    EXPECT_LT(largestUncoveredGap(contours, axis, 0.05, 0.1), 0.02);
}

TEST(OcctMedialAxis, LocusThatNeverClosesIsAnErrorNotAPartialAxis)
{
    // Glyphs of which some make the locus miss part of the outline in every frame it is tried
    // in: those end with the locus error, the others with an axis that fills them.
    const std::string font = vcarvetest::dejaVuSansPath();
    if (font.empty())
        GTEST_SKIP() << "DejaVuSans.ttf is not installed";
    const MedialAxisOptions options = toolpath::vcarveMedialAxisOptions();
    int failed = 0;
    for (const char *letter : {"S", "B", "e"}) {
        SCOPED_TRACE(letter);
        const Clip::PathsD contours =
            Clip::Union(vcarvetest::textOutlines(font, letter, 10.0), Clip::FillRule::EvenOdd, 6);
        std::vector<MedialPath> axis;
        const std::string error =
            runtimeErrorText([&] { axis = computeOcctMedialAxis(contours, options); });
        if (!error.empty()) {
            EXPECT_EQ(error, "OCCT medial axis: bisecting locus computation failed");
            ++failed;
            continue;
        }
        expectRadiiMatch(
            axis, contours, [&](const Clip::PointD &p) { return outlineDistance(contours, p); },
            0.005);
        EXPECT_LT(largestUncoveredGap(contours, axis, 0.1, 0.1), 0.02);
    }
    // Without a failing glyph the error would go unshown: on OpenCASCADE 7.6 the "S" fails.
    EXPECT_GT(failed, 0);
}

TEST(OcctMedialAxis, SquareAnnulusRunsBetweenTheRings)
{
    const Clip::PathsD contours{rectangle(-10, -10, 10, 10), reversed(rectangle(-5, -5, 5, 5))};
    const std::vector<MedialPath> axis = computeOcctMedialAxis(contours, MedialAxisOptions());
    ASSERT_FALSE(axis.empty());
    expectRadiiMatchOutline(axis, contours);
    // The mid-line of each side at radius 2.5; nothing in the hole.
    EXPECT_LT(distanceToAxis(axis, {0.0, 7.5}), 1e-6);
    EXPECT_LT(distanceToAxis(axis, {-7.5, 0.0}), 1e-6);
    for (const MedialPath &path : axis) {
        for (const MedialPoint &m : path)
            EXPECT_FALSE(std::fabs(m.x) < 5.0 - 1e-9 && std::fabs(m.y) < 5.0 - 1e-9);
    }
}

TEST(OcctMedialAxis, PiecesShorterThanTheStepKeepBothEnds)
{
    // Every bisector of the rectangle is far shorter than the step.
    MedialAxisOptions options;
    options.line_step = 50.0;
    const Clip::PathsD contours{rectangle(0, 0, 2, 1)};
    const std::vector<MedialPath> axis = computeOcctMedialAxis(contours, options);
    ASSERT_EQ(axis.size(), 5u);
    expectRadiiMatchOutline(axis, contours);
    for (const Clip::PointD &corner : contours[0])
        EXPECT_LT(distanceToAxis(axis, corner), 1e-6);
    EXPECT_LT(distanceToAxis(axis, {1.0, 0.5}), 1e-6);
}

TEST(OcctMedialAxis, BisectorLeavingTheRegionIsCutIntoItsInsidePieces)
{
    // The square is counter-clockwise, so it takes no part in the face, but it still bounds
    // the region: the ridge through it comes back as the two pieces outside it.
    const Clip::PathsD contours{rectangle(9, 4, 11, 6), rectangle(0, 0, 20, 10)};
    const std::vector<MedialPath> axis = computeOcctMedialAxis(contours, MedialAxisOptions());
    ASSERT_FALSE(axis.empty());
    int ridgePieces = 0;
    for (const MedialPath &path : axis) {
        bool onRidge = true;
        for (const MedialPoint &m : path) {
            EXPECT_FALSE(m.x > 9.0 + 1e-9 && m.x < 11.0 - 1e-9 && m.y > 4.0 + 1e-9 &&
                         m.y < 6.0 - 1e-9)
                << m.x << ", " << m.y;
            onRidge = onRidge && std::fabs(m.y - 5.0) < 1e-9;
        }
        if (!onRidge)
            continue;
        ++ridgePieces;
        const double lo = std::min(path.front().x, path.back().x);
        const double hi = std::max(path.front().x, path.back().x);
        EXPECT_TRUE((std::fabs(lo - 5.0) < 1e-6 && std::fabs(hi - 9.0) < 1e-6) ||
                    (std::fabs(lo - 11.0) < 1e-6 && std::fabs(hi - 15.0) < 1e-6))
            << lo << " .. " << hi;
    }
    EXPECT_EQ(ridgePieces, 2);
}

TEST(OcctMedialAxis, PolygonisedCircleCollapsesToItsCentre)
{
    // Rebuilt as two half circles, the 72-gon's axis shrinks to its centre, which is no piece;
    // without the rebuild every vertex would grow a spoke to the outline.
    const Clip::PathsD contours{regularPolygon(3, -2, 10, 72)};
    const std::vector<MedialPath> axis = computeOcctMedialAxis(contours, MedialAxisOptions());
    for (const MedialPath &path : axis) {
        for (const MedialPoint &m : path) {
            const double fromCentre = std::hypot(m.x - 3, m.y + 2);
            EXPECT_LT(fromCentre, 0.5);
            EXPECT_NEAR(m.radius, 10.0 - fromCentre, 1e-3);
        }
    }
}

TEST(OcctMedialAxis, EccentricRingFollowsTheRebuiltCircles)
{
    // Outer circle of radius 20 at the origin, hole of radius 8 at (1, 0.5): the axis is the
    // ellipse of points 28 from both centres together, on the circles the arcs are rebuilt
    // on. The radius is the nearer of those circles and the polygons: the outer polygon lies
    // inside its circle by up to its sagitta, 0.019, and bounds the depth there.
    const Clip::PointD c{1.0, 0.5};
    const Clip::PathsD contours{regularPolygon(0, 0, 20, 72),
                                reversed(regularPolygon(c.x, c.y, 8, 36))};
    const std::vector<MedialPath> axis = computeOcctMedialAxis(contours, MedialAxisOptions());
    ASSERT_FALSE(axis.empty());
    expectRadiiMatch(
        axis, contours,
        [&](const Clip::PointD &p) {
            return std::min({20.0 - std::hypot(p.x, p.y), std::hypot(p.x - c.x, p.y - c.y) - 8.0,
                             outlineDistance(contours, p)});
        },
        1e-3);
    double length = 0.0;
    for (const MedialPath &path : axis) {
        for (std::size_t i = 0; i < path.size(); ++i) {
            const MedialPoint &m = path[i];
            EXPECT_NEAR(std::hypot(m.x, m.y) + std::hypot(m.x - c.x, m.y - c.y), 28.0, 2e-3);
            if (i > 0) {
                const double step = std::hypot(m.x - path[i - 1].x, m.y - path[i - 1].y);
                EXPECT_LE(step, 0.05 + 1e-9);
                length += step;
            }
        }
    }
    // The whole ellipse, semi-axes 14 and about 13.99.
    EXPECT_NEAR(length, 2.0 * M_PI * 14.0, 0.1);
}

TEST(OcctMedialAxis, ConcentricRingFallsBackToItsPolygons)
{
    // The locus cannot link two concentric circular edges; the ring still gets its axis, from
    // the polygons, with radii measured to them.
    const Clip::PathsD contours{regularPolygon(0, 0, 20, 72),
                                reversed(regularPolygon(0, 0, 8, 36))};
    const std::vector<MedialPath> axis = computeOcctMedialAxis(contours, MedialAxisOptions());
    ASSERT_FALSE(axis.empty());
    expectRadiiMatchOutline(axis, contours);
    // The mid circle between the polygons, within their sagittas.
    for (int i = 0; i < 72; ++i) {
        const double a = 2.0 * M_PI * (i + 0.5) / 72;
        EXPECT_LT(distanceToAxis(axis, {14.0 * std::cos(a), 14.0 * std::sin(a)}), 0.05) << i;
    }
}

// The 20 x 10 rectangle with its corner at (20, 10) rounded to the given radius in eight
// segments, which are rebuilt as one circular edge.
Clip::PathD roundedCornerRectangle(double radius)
{
    Clip::PathD path{{0, 0}, {20, 0}};
    for (int i = 0; i <= 8; ++i) {
        const double a = M_PI / 2 * i / 8;
        path.push_back({20 - radius + radius * std::cos(a), 10 - radius + radius * std::sin(a)});
    }
    path.push_back({0, 10});
    return path;
}

TEST(OcctMedialAxis, SpurPruningDropsTheLeafAtATightFillet)
{
    // The corner's bisector ends in a leaf at the fillet's centre, the fillet radius away
    // from the circular edge: a spur within reach below 0.2, a real branch beyond.
    struct Case
    {
        double radius;
        bool prune;
        bool spur;
    };
    for (const Case &c : {Case{0.15, true, false}, Case{0.15, false, true}, Case{0.5, true, true},
                          Case{0.5, false, true}}) {
        MedialAxisOptions options;
        options.prune_arc_spurs = c.prune;
        const Clip::PathsD contours{roundedCornerRectangle(c.radius)};
        const std::vector<MedialPath> axis = computeOcctMedialAxis(contours, options);
        const Clip::PointD centre{20 - c.radius, 10 - c.radius};
        // The leaf goes with its whole bisector, back to the ridge's end at (15, 5).
        EXPECT_EQ(distanceToAxis(axis, centre) < 1e-6, c.spur)
            << "radius " << c.radius << (c.prune ? " pruned" : "");
        EXPECT_EQ(distanceToAxis(axis, {16.0, 6.0}) < 1e-6, c.spur);
        // The rest of the axis stays: the ridge and the other three corners' spokes.
        EXPECT_LT(distanceToAxis(axis, {10.0, 5.0}), 1e-6);
        for (const Clip::PointD &corner : {Clip::PointD{0, 0}, {20, 0}, {0, 10}})
            EXPECT_LT(distanceToAxis(axis, corner), 1e-6);
        // One circular edge: no spoke runs to the fillet's inner polygon vertices.
        for (std::size_t i = 3; i < 10; ++i)
            EXPECT_GT(distanceToAxis(axis, contours[0][i]), 0.1) << i;
    }
}

TEST(OcctMedialAxis, HolesOnlyAndEmptyInputGiveNothing)
{
    EXPECT_TRUE(computeOcctMedialAxis({}, MedialAxisOptions()).empty());
    EXPECT_TRUE(
        computeOcctMedialAxis({reversed(rectangle(0, 0, 10, 10))}, MedialAxisOptions()).empty());
    // Collinear points bound no area.
    EXPECT_TRUE(computeOcctMedialAxis({{{0, 0}, {5, 0}, {10, 0}}}, MedialAxisOptions()).empty());
}

TEST(OcctMedialAxis, RefusesInvalidOptionsBeforeAnyGeometry)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case
    {
        const char *name;
        std::function<void(MedialAxisOptions &)> change;
    };
    const std::vector<Case> cases{
        {"line_step 0", [](MedialAxisOptions &o) { o.line_step = 0.0; }},
        {"line_step NaN", [nan](MedialAxisOptions &o) { o.line_step = nan; }},
        {"curve_step 0", [](MedialAxisOptions &o) { o.curve_step = 0.0; }},
        {"point_tolerance negative", [](MedialAxisOptions &o) { o.point_tolerance = -1e-9; }},
        {"min_path_length NaN", [nan](MedialAxisOptions &o) { o.min_path_length = nan; }},
        {"turn angle 90 with arc fitting off",
         [](MedialAxisOptions &o) {
             o.arc_fitting = false;
             o.arc_fitting_turn_angle = 90.0;
         }},
        {"arc length 0", [](MedialAxisOptions &o) { o.arc_fitting_length = 0.0; }},
    };
    for (const Case &c : cases) {
        MedialAxisOptions options;
        c.change(options);
        // The contour would itself fail: the options must be refused first.
        const Clip::PathsD contours{{{0, 0}, {0, 0}, {10, 0}, {10, 10}}};
        EXPECT_EQ(runtimeErrorText([&] { computeOcctMedialAxis(contours, options); }),
                  "invalid argument: OCCT medial axis: invalid sampling or arc fitting options")
            << c.name;
    }
}

TEST(OcctMedialAxis, RefusesNonFiniteCoordinates)
{
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_THROW(computeOcctMedialAxis({{{0, 0}, {inf, 0}, {10, 10}}}, MedialAxisOptions()),
                 ToolpathArgumentError);
}

TEST(OcctMedialAxis, LeadingDuplicatePointBreaksTheWireOtherRepeatsAreSkipped)
{
    EXPECT_EQ(runtimeErrorText([] {
                  computeOcctMedialAxis({{{0, 0}, {0, 0}, {20, 0}, {20, 10}, {0, 10}}},
                                        MedialAxisOptions());
              }),
              "OCCT medial axis: disconnected contour wire");

    // A repeated point inside the contour, or an explicit closing point, adds no edge.
    for (const Clip::PathD &contour :
         {Clip::PathD{{0, 0}, {20, 0}, {20, 0}, {20, 10}, {0, 10}},
          Clip::PathD{{0, 0}, {20, 0}, {20, 10}, {0, 10}, {0, 0}},
          Clip::PathD{{0, 0}, {20, 0}, {20, 10}, {0, 10}, {0, 0}, {0, 0}},
          Clip::PathD{{0, 0}, {20, 0}, {20, 10}, {0, 10}, {1e-9, 0}}}) {
        const Clip::PathsD contours{contour};
        const std::vector<MedialPath> axis = computeOcctMedialAxis(contours, MedialAxisOptions());
        ASSERT_EQ(axis.size(), 5u);
        expectRadiiMatchOutline(axis, contours);
        EXPECT_LT(distanceToAxis(axis, {10.0, 5.0}), 1e-6);
    }
}

TEST(OcctMedialAxis, DegenerateOutlinesEndWithAResultOrAClearError)
{
    struct Case
    {
        const char *name;
        Clip::PathsD contours;
    };
    const std::vector<Case> cases{
        {"triangle", {{{0, 0}, {10, 0}, {5, 8}}}},
        {"zero-length segments", {{{0, 0}, {10, 0}, {10, 0}, {10, 5}, {10, 5}, {0, 5}}}},
        {"collinear points on a side", {{{0, 0}, {5, 0}, {10, 0}, {10, 5}, {5, 5}, {0, 5}}}},
        {"hole touching the outline", {rectangle(0, 0, 20, 10), reversed(rectangle(5, 0, 10, 5))}},
        {"touching letters", {rectangle(0, 0, 10, 10), rectangle(10, 0, 20, 10)}},
        {"hole sharing a corner", {rectangle(0, 0, 20, 20), reversed(rectangle(0, 0, 5, 5))}},
        {"flat hole", {rectangle(0, 0, 20, 10), {{5, 5}, {15, 5}}}},
    };
    for (const Case &c : cases) {
        std::vector<MedialPath> axis;
        try {
            axis = computeOcctMedialAxis(c.contours, MedialAxisOptions());
        } catch (const ToolpathError &e) {
            EXPECT_EQ(std::string(e.what()).rfind("OCCT medial axis: ", 0), 0u) << c.name;
            continue;
        }
        for (const MedialPath &path : axis) {
            EXPECT_GE(path.size(), 2u) << c.name;
            for (const MedialPoint &m : path) {
                EXPECT_TRUE(std::isfinite(m.x) && std::isfinite(m.y) && std::isfinite(m.radius))
                    << c.name;
                EXPECT_GE(m.radius, 0.0) << c.name;
            }
        }
    }
}

TEST(OcctMedialAxis, RefusesAnAxisBeyondTheSampleBudget)
{
    // A 2 km strip from an imported drawing: its ridge alone would take 5e6 samples at 0.4 mm.
    MedialAxisOptions options;
    options.line_step = 0.4;
    EXPECT_EQ(runtimeErrorText([&] { computeOcctMedialAxis({rectangle(0, 0, 2e6, 10)}, options); }),
              "OCCT medial axis: the axis needs more samples than one computation may hold");
}

// The sample of the axis nearest to p.
const MedialPoint *nearestSample(const std::vector<MedialPath> &axis, const MedialPoint &p)
{
    const MedialPoint *best = nullptr;
    double bestDistance = std::numeric_limits<double>::infinity();
    for (const MedialPath &path : axis) {
        for (const MedialPoint &q : path) {
            const double d = std::hypot(q.x - p.x, q.y - p.y);
            if (d < bestDistance) {
                bestDistance = d;
                best = &q;
            }
        }
    }
    return best;
}

// For every point of from, the nearest sample of to lies within step and its radius (so the
// depth a V-bit cuts there) agrees within the distance between the two plus tolerance: the
// distance to the outline changes by no more than the distance moved. With matchedOnly, points
// without a sample within step are passed over.
void expectSameDepths(const std::vector<MedialPath> &from, const std::vector<MedialPath> &to,
                      double step, double tolerance, bool matchedOnly, const char *direction)
{
    std::size_t matched = 0;
    for (const MedialPath &path : from) {
        for (const MedialPoint &p : path) {
            const MedialPoint *q = nearestSample(to, p);
            ASSERT_NE(q, nullptr) << direction;
            const double d = std::hypot(q->x - p.x, q->y - p.y);
            if (matchedOnly && d > step)
                continue;
            ASSERT_LE(d, step) << direction << " at " << p.x << ", " << p.y;
            EXPECT_NEAR(p.radius, q->radius, d + tolerance)
                << direction << " at " << p.x << ", " << p.y;
            ++matched;
        }
    }
    EXPECT_GT(matched, 0u) << direction;
}

// Both computations with the driver's options. Along straight bisectors both axes are exact;
// the 0.002 mm covers the Voronoi side's coordinates rounded to 1/1000 mm (at most 0.0007 in a
// distance) and its piece ends clipped at three decimals. Measured, the radii agree within
// 0.0004 beyond the distance between the compared points.
constexpr double kDepthTolerance = 2e-3;

TEST(OcctMedialAxis, GivesTheSegmentVoronoiDepths)
{
    const MedialAxisOptions options = toolpath::vcarveMedialAxisOptions();
    struct Case
    {
        const char *name;
        Clip::PathsD contours;
    };
    std::vector<Case> cases{
        {"rectangle", {rectangle(0, 0, 20, 10)}},
        {"L", {{{0, 0}, {20, 0}, {20, 5}, {5, 5}, {5, 20}, {0, 20}}}},
        {"square annulus", {rectangle(-10, -10, 10, 10), reversed(rectangle(-5, -5, 5, 5))}},
        {"letter A",
         {{{0, 0}, {6, 0}, {8.5, 8}, {15.5, 8}, {18, 0}, {24, 0}, {15, 30}, {9, 30}},
          {{10, 13}, {12, 22}, {14, 13}}}},
    };
    // Straight-sided glyphs, flattened where they bend.
    const std::string font = vcarvetest::dejaVuSansPath();
    if (!font.empty()) {
        for (const char *letter : {"k", "x", "N", "A", "M", "4"}) {
            cases.push_back({letter, Clip::Union(vcarvetest::textOutlines(font, letter, 20.0),
                                                 Clip::FillRule::EvenOdd, 6)});
        }
    }
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<MedialPath> occt = computeOcctMedialAxis(c.contours, options);
        const std::vector<MedialPath> voronoi =
            toolpath::computeSegmentVoronoiMedialAxis(c.contours, options);
        ASSERT_FALSE(occt.empty());
        ASSERT_FALSE(voronoi.empty());
        expectSameDepths(occt, voronoi, options.line_step, kDepthTolerance, false,
                         "OCCT to Voronoi");
        expectSameDepths(voronoi, occt, options.line_step, kDepthTolerance, false,
                         "Voronoi to OCCT");
    }
}

TEST(OcctMedialAxis, GivesTheSegmentVoronoiDepthsWhereBothReachOnCurvedGlyphs)
{
    // Round glyphs: the Voronoi side drops the spokes of recognised arcs and of gentle turns,
    // the OpenCASCADE side rebuilds the arcs and prunes spurs by leaf, so each keeps a few
    // short branches the other has not. Where both reach, the depths agree.
    const std::string font = vcarvetest::dejaVuSansPath();
    if (font.empty())
        GTEST_SKIP() << "DejaVuSans.ttf is not installed";
    const MedialAxisOptions options = toolpath::vcarveMedialAxisOptions();
    for (const char *letter : {"B", "e", "a", "g"}) {
        SCOPED_TRACE(letter);
        const Clip::PathsD contours =
            Clip::Union(vcarvetest::textOutlines(font, letter, 10.0), Clip::FillRule::EvenOdd, 6);
        const std::vector<MedialPath> occt = computeOcctMedialAxis(contours, options);
        const std::vector<MedialPath> voronoi =
            toolpath::computeSegmentVoronoiMedialAxis(contours, options);
        // Arcs rebuilt as circles move the outline by up to 0.0034 on these glyphs.
        expectSameDepths(occt, voronoi, options.line_step, kDepthTolerance + 0.0034, true,
                         "OCCT to Voronoi");
        expectSameDepths(voronoi, occt, options.line_step, kDepthTolerance + 0.0034, true,
                         "Voronoi to OCCT");
    }
}

// A long plate with square holes, sampled finely: Stop is read all through the axis, answered
// at the very ask it is seen, and reading it changes nothing of the axis.
TEST(OcctMedialAxis, ReadsStopThroughoutALargeDrawing)
{
    Clip::PathsD plate{rectangle(0, 0, 200, 20)};
    for (int k = 0; k < 8; ++k)
        plate.push_back(reversed(rectangle(10.0 + 24.0 * k, 7.0, 16.0 + 24.0 * k, 13.0)));
    MedialAxisOptions options = toolpath::vcarveMedialAxisOptions();
    options.medial_axis_method = 1;
    options.line_step = 0.01;
    vcarvetest::expectStopsAtEveryAsk(
        [&](const JobContext *job) { return computeOcctMedialAxis(plate, options, job); },
        toolpath::vcarve::StopReader::kStride);
}

} // namespace occtaxistest
