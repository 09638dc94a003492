/*
 * Checks the moves and G-code lines that PathHelper makes from contours, and the bulge-path
 * helpers that turn arcs into points. A PassRequest selects the pattern; the helper returns moves
 * and, for some patterns, also stores moves and lines in itself, so the tests look at both.
 * Geometry is measured independently of the helper: distanceToContour gives the true distance to a
 * contour, and ringCuts splits a flat move list back into rings. Loops over cases build a fresh
 * helper for each case, because moves and lines pile up from call to call.
 */
#include <toolpath/ToolpathError.h>
#include <toolpath/core/internal/PolylinePoints.h>
#include <toolpath/path/PassRequest.h>
#include <toolpath/path/PathHelper.h>

#include <glm/geometric.hpp>

#include <gtest/gtest.h>

#include <omp.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

namespace {
namespace contourpasses {

using namespace toolpath;
using Pts = std::vector<glm::dvec2>;

constexpr double kPi = 3.14159265358979323846;
// The two heights must differ: ringCuts tells a travel above the work from a plunge by comparing z
// with them exactly. Both are whole numbers, so they survive single precision unchanged.
constexpr double kPassZ = -2.0;
constexpr double kRetract = 5.0;

// The second argument fills fillStep, which is the line or ring spacing for clearing and fill
// passes, but carries the selector in the drill point test.
PassRequest passRequest(std::int32_t mode, double step = 0.0, double offset = 0.0)
{
    PassRequest r;
    r.mode = mode;
    r.fillStep = step;
    r.contourOffset = offset;
    r.passZ = kPassZ;
    r.retractPlaneZ = kRetract;
    return r;
}

// Counter-clockwise, without a closing point.
polygon rectangle(double x0, double y0, double x1, double y1)
{
    return polygon(Pts{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}});
}

// The same, coming back to its first point as closed contours do.
polygon closedRectangle(double x0, double y0, double x1, double y1)
{
    return polygon(Pts{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}});
}

// A w x h rectangle from the origin with corners rounded at radius r, counter-clockwise, the
// corners sampled every 5 degrees.
polygon roundedRectangle(double w, double h, double r)
{
    // The contour starts at (w - r, 0) and is not closed: 4 corners of 19 samples give 76 points,
    // and the straight sides are just the gaps between one corner's last point and the next one's
    // first.
    Pts p;
    const glm::dvec2 centres[4] = {{w - r, r}, {w - r, h - r}, {r, h - r}, {r, r}};
    for (int corner = 0; corner < 4; ++corner)
        for (int deg = 0; deg <= 90; deg += 5) {
            // Corner 0 sweeps -90 to 0 degrees about the lower right centre, corner 1 sweeps 0 to
            // 90 about the upper right one, and so on. The order of the centres has to match these
            // quarter turns.
            const double a = (corner * 90 - 90 + deg) * kPi / 180.0;
            p.push_back(centres[corner] + r * glm::dvec2(std::cos(a), std::sin(a)));
        }
    return polygon(p);
}

// Takes the smallest distance over the edges, with the last point joined to the first, so a
// contour gives the same answer with or without a repeated closing point. A contour without points
// gives infinity.
double distanceToContour(const glm::dvec2 &q, const polygon &contour)
{
    double best = std::numeric_limits<double>::infinity();
    const std::size_t n = contour.points.size();
    for (std::size_t i = 0; i < n; ++i) {
        const glm::dvec2 &a = contour.points[i];
        const glm::dvec2 d = contour.points[(i + 1) % n] - a;
        const double len2 = glm::dot(d, d);
        // The projection is clamped to the edge's ends: for an edge from (0, 0) to (10, 0) and q =
        // (12, 3), 120 / 100 = 1.2 becomes 1 and the distance runs to (10, 0). A repeated closing
        // point makes an edge of zero length, where the division would give NaN; t = 0 measures to
        // the point itself.
        const double t = len2 > 0.0 ? std::clamp(glm::dot(q - a, d) / len2, 0.0, 1.0) : 0.0;
        best = std::min(best, glm::distance(q, a + t * d));
    }
    return best;
}

bool startsWith(const std::string &line, const char *prefix)
{
    // Searching backwards from position 0 can match only at the very start, so the rest of the
    // line is not scanned.
    return line.rfind(prefix, 0) == 0;
}

bool hasArcLine(const std::vector<std::string> &lines)
{
    return std::any_of(lines.begin(), lines.end(), [](const std::string &l) {
        // The space after the number matters: without it, codes such as G21 or G28 would count as
        // arcs.
        return startsWith(l, "G2 ") || startsWith(l, "G3 ");
    });
}

// The points of each fitted ring, from where it plunges on: every ring starts with a travel
// at the retract height.
std::vector<Pts> ringCuts(const std::vector<ToolpathPoint> &moves)
{
    std::vector<Pts> rings;
    for (const ToolpathPoint &m : moves) {
        // A travel at the retract height opens a new ring only if the last one already has points,
        // so several such travels in a row open one ring, not several.
        if (m.kind == kTravelMoveKind && m.z == kRetract) {
            if (rings.empty() || !rings.back().empty())
                rings.emplace_back();
        } else if (!rings.empty() && (m.kind == kCutMoveKind || m.z == kPassZ)) {
            // Kept are cuts at any height and travels that are already at pass depth, so the
            // plunge point becomes the ring's first point. Without it a ring would not come back
            // to its own start.
            rings.back().emplace_back(m.x, m.y);
        }
    }
    // A closing retract opens a ring that never gets a point; it is dropped so that the count is
    // that of real rings.
    if (!rings.empty() && rings.back().empty())
        rings.pop_back();
    return rings;
}

TEST(ContourPasses, DrillPointAtTheCentreWithTheSelectedMove)
{
    struct Case
    {
        const char *name;
        double selector;
        std::vector<polygon> contours;
        bool givenCentre;
        glm::dvec2 expected;
        std::int32_t kind;
    };
    // The centre is that of the box around the whole set: x from -10 to 10 and y from 0 to 4 give
    // (0, 2) for the two rectangles. The 0.2 square expects 0.1 rounded to float and widened
    // again, which is not the double 0.1. A selector of 0 gives a travel, while 1.5 and 2 give a
    // cut.
    const std::vector<Case> cases{
        {"box centre, rapid back up",
         0.0,
         {rectangle(0, 0, 10, 4)},
         false,
         {5, 2},
         kTravelMoveKind},
        {"box centre, feed down",
         1.5,
         {rectangle(0, 0, 10, 4), rectangle(-10, 0, -2, 1)},
         false,
         {0, 2},
         kCutMoveKind},
        {"given centre", 0.0, {rectangle(0, 0, 10, 4)}, true, {7.25, -3}, kTravelMoveKind},
        {"no contours", 2.0, {}, false, {0, 0}, kCutMoveKind},
        {"single precision",
         0.0,
         {rectangle(0, 0, 0.2, 0.2)},
         false,
         {double(0.1f), double(0.1f)},
         kTravelMoveKind},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PathHelper helper;
        const PassRequest request = passRequest(kDrillPointPass, c.selector);
        const std::vector<ToolpathPoint> all =
            c.givenCentre ? helper.contoursForKindAt(c.contours, glm::vec2(7.25f, -3.0f), request)
                          : helper.contoursForKind(c.contours, request);
        // One point for the whole set, not one per contour, and still one at the origin when there
        // are no contours.
        ASSERT_EQ(all.size(), 1u);
        EXPECT_EQ(all[0].x, c.expected.x);
        EXPECT_EQ(all[0].y, c.expected.y);
        EXPECT_EQ(all[0].z, kPassZ);
        EXPECT_EQ(all[0].kind, c.kind);
        EXPECT_TRUE(helper.gcodeLines.empty());
    }
}

TEST(ContourPasses, ProfileIsClosedOnlyWhenItsEndsDiffer)
{
    const Pts open{{0, 0}, {10, 0}, {10, 5}, {0, 5}};
    Pts closed = open;
    closed.push_back(open.front());
    // Four points gain a fifth move back to the start, while five points that already end there
    // gain none, so both inputs must give five moves. Closing without a check would give the
    // second one six.
    for (const Pts &points : {open, closed}) {
        PathHelper helper;
        const std::vector<ToolpathPoint> pass =
            helper.contourPasses(polygon(points), passRequest(kContourPass));
        ASSERT_EQ(pass.size(), 5u);
        EXPECT_EQ(pass.front().kind, kTravelMoveKind);
        for (std::size_t i = 1; i < pass.size(); ++i) {
            EXPECT_EQ(pass[i].kind, kCutMoveKind);
            EXPECT_EQ(pass[i].z, kPassZ);
        }
        EXPECT_EQ(glm::dvec2(pass.back().x, pass.back().y), open.front());
        EXPECT_EQ(helper.moves.size(), pass.size());
        ASSERT_FALSE(helper.gcodeLines.empty());
        // The program begins and ends above the start point at the retract height. These are lines
        // only: the stored moves still number five.
        EXPECT_EQ(helper.gcodeLines.front(), "G0 X0 Y0 Z5");
        EXPECT_EQ(helper.gcodeLines.back(), "G0 X0 Y0 Z5");
    }
}

TEST(ContourPasses, ProfileRingLiesAtTheOffsetOnItsSide)
{
    const polygon square = rectangle(0, 0, 10, 10);
    // The sign picks the side: negative lies inside the contour, positive outside.
    for (double offset : {-1.0, 1.5}) {
        SCOPED_TRACE(offset);
        PathHelper helper;
        const std::vector<ToolpathPoint> pass =
            helper.contourPasses(square, passRequest(kContourPass, 0.0, offset));
        // Even the inner ring, a plain 8 x 8 square, needs its four corners and the return to the
        // first point.
        ASSERT_GT(pass.size(), 4u);
        EXPECT_EQ(pass.front().x, pass.back().x);
        EXPECT_EQ(pass.front().y, pass.back().y);
        for (const ToolpathPoint &m : pass) {
            // Outside, this also requires rounded corners: a sharp corner at offset 1.5 would lie
            // 1.5 * sqrt(2), about 2.12, from the square.
            const glm::dvec2 q(m.x, m.y);
            // Arcs become chords within 0.005 mm; straight ends keep float positions.
            EXPECT_NEAR(distanceToContour(q, square), std::fabs(offset), 0.006);
            const bool inside = q.x > 0 && q.x < 10 && q.y > 0 && q.y < 10;
            EXPECT_EQ(inside, offset < 0);
        }
    }
}

TEST(ContourPasses, ContourWithoutPointsStopsTheProfileAndLeavesTheHelper)
{
    PathHelper helper;
    // The helper starts with one move and one line, so the counts at the end show both that
    // nothing was added and that nothing was cleared.
    helper.moves.push_back(toolpathPoint(1, 2, 3, kCutMoveKind));
    helper.gcodeLines.push_back("G1 X1 Y2 Z3");
    try {
        // The valid rectangle comes first on purpose: its moves must not remain in the helper when
        // the second contour fails.
        helper.contoursForKind({rectangle(0, 0, 5, 5), polygon()}, passRequest(kContourPass));
        FAIL() << "no error";
    } catch (const ToolpathError &e) {
        EXPECT_STREQ(e.what(), "no valid points");
    }
    EXPECT_EQ(helper.moves.size(), 1u);
    EXPECT_EQ(helper.gcodeLines.size(), 1u);
}

TEST(ContourPasses, RefusesRequestsThatCannotBeCut)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case
    {
        const char *name;
        PassRequest request;
        polygon contour;
    };
    PassRequest farDown = passRequest(kContourPass);
    farDown.passZ = std::numeric_limits<double>::infinity();
    polygon broken = rectangle(0, 0, 5, 5);
    // A single bad coordinate, here x of the third point, is enough for the whole contour to be
    // refused.
    broken.points[2].x = nan;
    const std::vector<Case> cases{
        {"offset not a number", passRequest(kContourPass, 0.0, nan), rectangle(0, 0, 5, 5)},
        {"depth not finite", farDown, rectangle(0, 0, 5, 5)},
        {"rings without spacing", passRequest(kOffsetClearingPass, 0.0, 1.0),
         rectangle(0, 0, 5, 5)},
        {"fill without spacing", passRequest(kOneWayFillPass, 0.0), rectangle(0, 0, 5, 5)},
        {"fill with negative spacing", passRequest(kZigZagFillPass, -1.0), rectangle(0, 0, 5, 5)},
        {"contour point not a number", passRequest(kContourPass), broken},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PathHelper helper;
        // The throw alone is not enough: the helper must also be left empty, with no part of a
        // refused pass in it.
        EXPECT_THROW(helper.contoursForKind({c.contour}, c.request), ToolpathError);
        EXPECT_TRUE(helper.moves.empty());
        EXPECT_TRUE(helper.gcodeLines.empty());
    }
}

// Fill lines per contour, linked one-way or zig-zag, then the contour itself, open; a contour
// that no line crosses gives nothing, not even its outline.
TEST(ContourPasses, LineFillThenTheOutline)
{
    struct Case
    {
        const char *name;
        std::int32_t mode;
        polygon contour;
        std::size_t hatchMoves;
        bool outline;
    };
    // Fill lines lie at even y; the rectangle's edges stay off them.
    const std::vector<Case> cases{
        {"one-way", kOneWayFillPass, rectangle(0, 1, 10, 9), 8, true},
        {"zig-zag", kZigZagFillPass, rectangle(0, 1, 10, 9), 8, true},
        {"unknown linking", 7, rectangle(0, 1, 10, 9), 0, true},
        {"narrower than the spacing", kOneWayFillPass, rectangle(0, 0.5, 1, 1.5), 0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PathHelper helper;
        const std::vector<ToolpathPoint> pass =
            helper.contourPasses(c.contour, passRequest(c.mode, 2.0));
        const std::size_t outline = c.outline ? c.contour.points.size() : 0;
        ASSERT_EQ(pass.size(), c.hatchMoves + outline);
        for (std::size_t i = 0; i < c.hatchMoves; i += 2) {
            EXPECT_EQ(pass[i].kind, kTravelMoveKind);
            EXPECT_EQ(pass[i + 1].kind, kCutMoveKind);
            // The index advances by two per line, the same as the spacing, so i itself is the
            // height above the first line: i = 4 is the third line, at y 6.
            EXPECT_EQ(pass[i].y, 2.0 + double(i)); // lines at y 2, 4, 6, 8
            // One-way cuts every line along +x; zig-zag turns every second one.
            const bool backwards = c.mode == kZigZagFillPass && (i / 2) % 2 == 1;
            EXPECT_EQ(pass[i].x, backwards ? 10.0 : 0.0);
            EXPECT_EQ(pass[i + 1].x, backwards ? 0.0 : 10.0);
        }
        for (std::size_t k = 0; k < outline; ++k) {
            const ToolpathPoint &m = pass[c.hatchMoves + k];
            EXPECT_EQ(glm::dvec2(m.x, m.y), c.contour.points[k]);
            // The outline is reached by a travel and then cut through its remaining points, with
            // no move back to the first.
            EXPECT_EQ(m.kind, k == 0 ? kTravelMoveKind : kCutMoveKind);
        }
        EXPECT_TRUE(helper.gcodeLines.empty());
    }
}

TEST(ContourPasses, BulgePathDropsTheRepeatedClosingPointAndRunsClockwise)
{
    const Pts ccw{{0, 0}, {4, 0}, {4, 3}, {0, 3}, {0, 0}};
    const cavc::Path3d fromCcw = PathHelper::toBulgePath(polygon(ccw));
    ASSERT_EQ(fromCcw.size(), 4u);
    EXPECT_TRUE(fromCcw.closed);
    // A negative signed area means clockwise, so the counter-clockwise input has been reversed.
    EXPECT_LT(fromCcw.signedArea(), 0.0);
    for (const auto &v : fromCcw.vertices)
        EXPECT_EQ(v.bulge, 0.0);

    const Pts cw{{0, 0}, {0, 3}, {4, 3}, {4, 0}};
    const cavc::Path3d fromCw = PathHelper::toBulgePath(polygon(cw));
    ASSERT_EQ(fromCw.size(), 4u);
    // An input that is already clockwise keeps its order and its starting point.
    for (std::size_t i = 0; i < cw.size(); ++i)
        EXPECT_EQ(fromCw[i].pos(), cw[i]);
}

TEST(PolylinePoints, ClosedPathStartsWithItsClosingSegment)
{
    cavc::Path3d path;
    path.closed = true;
    for (const glm::dvec2 &v : Pts{{0, 0}, {4, 0}, {4, 3}, {0, 3}})
        path.addVertex(v.x, v.y, 0.0);
    // Each segment contributes its start, and the closing segment from (0, 3) to (0, 0) goes
    // first, so the list begins with the last vertex. No point is repeated at the end.
    EXPECT_EQ(cavc::toPoints(path), (Pts{{0, 3}, {0, 0}, {4, 0}, {4, 3}}));
    path.closed = false;
    EXPECT_EQ(cavc::toPoints(path), (Pts{{0, 0}, {4, 0}, {4, 3}, {0, 3}}));
    EXPECT_TRUE(cavc::toPoints(cavc::Path3d()).empty());
}

TEST(PolylinePoints, SegmentPointsFollowTheArcWithinTheChordTolerance)
{
    // A bulge is the tangent of a quarter of the arc's sweep: 90 degrees gives tan(22.5 degrees),
    // about 0.414. A positive one turns counter-clockwise.
    const double quarterBulge = std::tan(kPi / 8);
    struct Case
    {
        const char *name;
        glm::dvec2 start;
        double bulge;
        glm::dvec2 end;
        std::size_t count;
        double radius; // 0: no arc points to check
    };
    // At radius 0.001 the chord tolerance equals the radius: the step is 2 acos(0) = pi, a quarter
    // turn is half a step, and rounding up leaves one step, the start alone.
    const std::vector<Case> cases{
        // ceil((pi / 2) / (2 acos(1 - 0.0001))) = 56 steps: the start and 55 inner points.
        {"quarter counter-clockwise", {10, 0}, quarterBulge, {0, 10}, 56, 10.0},
        {"quarter clockwise", {0, 10}, -quarterBulge, {10, 0}, 56, 10.0},
        // Over half a turn: ceil((3 pi / 2) / step) = 167.
        {"three quarters", {10, 0}, std::tan(3 * kPi / 8), {0, -10}, 167, 10.0},
        {"radius 0.001", {0.001, 0}, quarterBulge, {0, 0.001}, 1, 0.0},
        {"straight", {0.1, 0.2}, 0.0, {1, 1}, 1, 0.0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        cavc::Path3d path;
        path.addVertex(c.start.x, c.start.y, c.bulge);
        path.addVertex(c.end.x, c.end.y, 0.0);
        Pts out;
        // The segment's end is not appended, so segments can be strung together without doubling
        // the shared vertex.
        cavc::appendSegmentPoints(path, 0, 1, out);
        ASSERT_EQ(out.size(), c.count);
        if (c.bulge == 0.0)
            EXPECT_EQ(out[0], glm::dvec2(double(0.1f), double(0.2f))); // float, as always
        else
            EXPECT_EQ(out[0], c.start);
        if (c.radius == 0.0)
            continue;
        // Every point on the circle about the origin, turning one way, the last chord to the
        // end included, each chord's middle within 0.001 of the arc.
        Pts chain = out;
        chain.push_back(c.end);
        double turned = 0.0;
        for (std::size_t i = 0; i < chain.size(); ++i) {
            EXPECT_NEAR(glm::length(chain[i]), c.radius, 1e-9);
            if (i == 0)
                continue;
            // For two points on the circle the cross product is r squared times the sine of the
            // turn between them: its sign gives the direction, its size the angle. The steps are
            // far below a quarter turn, so asin is unambiguous.
            const double cross = chain[i - 1].x * chain[i].y - chain[i - 1].y * chain[i].x;
            EXPECT_EQ(cross > 0.0, c.bulge > 0.0);
            turned += std::asin(std::fabs(cross) / (c.radius * c.radius));
            // A chord's middle is the point farthest from its arc. With 56 steps it lies at 10
            // cos(0.01402), about 9.99902, just within the limit of 9.999.
            EXPECT_GE(glm::length((chain[i - 1] + chain[i]) * 0.5), c.radius - 0.001);
        }
        // The turns must add up to the full sweep, which is four times the arctangent of the
        // bulge; a skipped or doubled stretch would show here.
        EXPECT_NEAR(turned, 4.0 * std::atan(std::fabs(c.bulge)), 1e-9);
    }
}

// Rings of a 60 x 40 rectangle with corners of radius 8: 1 mm in, then 3 mm apart, seven of
// them. Each ring's moves keep their distance from the contour within the fitting tolerance
// plus the chords of the offset's arcs, and the rounded corners come out as G2/G3 arcs.
TEST(ContourPasses, FittedRingsKeepTheirDistanceAndTheirArcs)
{
    const polygon contour = roundedRectangle(60, 40, 8);
    PathHelper helper;
    const std::vector<ToolpathPoint> pass =
        helper.contourPasses(contour, passRequest(kOffsetClearingPass, 3.0, 1.0));
    const std::vector<Pts> rings = ringCuts(pass);
    // The rectangle's half height is 20, so rings fit at 1, 4, 7, 10, 13, 16 and 19; the next
    // would need 22.
    ASSERT_EQ(rings.size(), 7u);
    for (std::size_t k = 0; k < rings.size(); ++k) {
        SCOPED_TRACE(k);
        ASSERT_GT(rings[k].size(), 3u);
        // Closed: a ring comes back to its first point.
        EXPECT_LT(glm::distance(rings[k].front(), rings[k].back()), 1e-9);
        double worst = 0.0;
        for (const glm::dvec2 &q : rings[k])
            worst = std::max(worst, std::fabs(distanceToContour(q, contour) - (1.0 + 3.0 * k)));
        EXPECT_LE(worst, 0.015);
    }
    EXPECT_TRUE(hasArcLine(helper.gcodeLines));
    EXPECT_EQ(helper.moves.size(), pass.size());
    EXPECT_EQ(helper.gcodeLines.front().rfind("G0 ", 0), 0u);
}

TEST(ContourPasses, FittedRingsDoNotDependOnTheThreadCount)
{
    const polygon contour = roundedRectangle(80, 50, 12);
    const PassRequest request = passRequest(kOffsetClearingPass, 2.0, 0.5);
    std::vector<ToolpathPoint> first;
    std::vector<std::string> firstLines;
    // The single-threaded run comes first and is the reference for the others.
    for (int threads : {1, 4, 3}) {
        SCOPED_TRACE(threads);
        omp_set_num_threads(threads);
        PathHelper helper;
        const std::vector<ToolpathPoint> pass = helper.contourPasses(contour, request);
        // Half the height is 25, leaving room for offsets from 0.5 to 24.5. With this many rings
        // the threads have work to share, and the reference cannot be empty.
        ASSERT_GT(ringCuts(pass).size(), 10u);
        if (first.empty()) {
            first = pass;
            firstLines = helper.gcodeLines;
            continue;
        }
        ASSERT_EQ(pass.size(), first.size());
        for (std::size_t i = 0; i < pass.size(); ++i) {
            // Compared exactly, not within a tolerance: neither the order of the rings nor the
            // rounding may depend on how the work was divided.
            EXPECT_EQ(pass[i].x, first[i].x);
            EXPECT_EQ(pass[i].y, first[i].y);
            EXPECT_EQ(pass[i].z, first[i].z);
            EXPECT_EQ(pass[i].kind, first[i].kind);
        }
        EXPECT_EQ(helper.gcodeLines, firstLines);
    }
}

// A support that bridges part of the rings: the lines then follow the bridged moves, since the
// fitted arcs no longer describe them.
TEST(ContourPasses, SupportOverFittedRingsWritesTheReshapedMoves)
{
    // Replaces the stretch from index 3 to 6 by two cuts at height 1.25. It reads path[6], so the
    // path it is given must have at least seven moves.
    class Bridge : public PathSupport
    {
    public:
        bool bridgeStretch(const std::vector<ToolpathPoint> &path, std::vector<ToolpathPoint> &out,
                           int &closestIndex, int &firstIndex, int &lastIndex) const override
        {
            closestIndex = firstIndex = 3;
            lastIndex = 6;
            out = {toolpathPoint(path[3].x, path[3].y, 1.25, kCutMoveKind),
                   toolpathPoint(path[6].x, path[6].y, 1.25, kCutMoveKind)};
            return true;
        }
    };
    PathHelper helper;
    // The helper owns its supports, and they must be in place before the pass is made.
    helper.supports.push_back(std::make_unique<Bridge>());
    const std::vector<ToolpathPoint> pass = helper.contourPasses(
        roundedRectangle(60, 40, 8), passRequest(kOffsetClearingPass, 3.0, 1.0));
    // 1.25 is neither the pass depth nor the retract height, so a move at that height can only
    // come from the bridge.
    EXPECT_TRUE(
        std::any_of(pass.begin(), pass.end(), [](const ToolpathPoint &m) { return m.z == 1.25; }));
    // The same contour and request without a support do give arcs, as
    // FittedRingsKeepTheirDistanceAndTheirArcs requires.
    EXPECT_FALSE(hasArcLine(helper.gcodeLines));
    EXPECT_TRUE(
        std::any_of(helper.gcodeLines.begin(), helper.gcodeLines.end(),
                    [](const std::string &l) { return l.find("Z1.25") != std::string::npos; }));
}

TEST(ContourPasses, CallsAccumulateInTheHelper)
{
    PathHelper helper;
    const std::vector<polygon> contours{rectangle(0, 0, 5, 5), rectangle(10, 0, 12, 3)};
    const std::vector<ToolpathPoint> once =
        helper.contoursForKind(contours, passRequest(kContourPass));
    const std::size_t lines = helper.gcodeLines.size();
    ASSERT_EQ(once.size(), 10u);
    const std::vector<ToolpathPoint> twice =
        helper.contoursForKind(contours, passRequest(kContourPass));
    // The second call returns the whole accumulated list, not just its own ten moves: the first
    // half is the earlier call's result and the second half repeats it.
    ASSERT_EQ(twice.size(), 2 * once.size());
    for (std::size_t i = 0; i < once.size(); ++i) {
        EXPECT_EQ(twice[i], once[i]);
        EXPECT_EQ(twice[i + once.size()], once[i]);
    }
    EXPECT_EQ(helper.gcodeLines.size(), 2 * lines);
}

TEST(ContourPasses, ProfilePassesOfAContourSet)
{
    const polygon square = rectangle(0, 0, 10, 10);
    {
        SCOPED_TRACE("only the contour pattern generates");
        PathHelper helper;
        // Another pattern is not an error here: the result is empty and nothing is thrown.
        EXPECT_TRUE(
            helper.generateProfilePasses({square}, passRequest(kZigZagFillPass, 2.0)).empty());
        EXPECT_TRUE(helper.moves.empty());
    }
    for (bool keep : {true, false}) {
        SCOPED_TRACE(keep ? "kept direction" : "reversed");
        PassRequest request = passRequest(kContourPass);
        request.keepDirection = keep;
        PathHelper helper;
        const std::vector<ToolpathPoint> pass = helper.generateProfilePasses({square}, request);
        ASSERT_EQ(pass.size(), 4u); // not closed
        for (std::size_t i = 0; i < 4; ++i) {
            // Reversed, the pass starts at the last point: i = 0 expects points[3], which is (0,
            // 10).
            const glm::dvec2 &expected = square.points[keep ? i : 3 - i];
            EXPECT_EQ(glm::dvec2(pass[i].x, pass[i].y), expected);
        }
        EXPECT_FALSE(helper.gcodeLines.empty());
        EXPECT_EQ(helper.moves.size(), 4u);
    }
    {
        SCOPED_TRACE("offset ring of a square with an island");
        PathHelper helper;
        const std::vector<ToolpathPoint> pass = helper.generateProfilePasses(
            {closedRectangle(0, 0, 10, 10), closedRectangle(4, 4, 6, 6)},
            passRequest(kContourPass, 0.0, -1.0));
        ASSERT_FALSE(pass.empty());
        std::size_t starts = 0;
        for (std::size_t i = 0; i < pass.size(); ++i) {
            const ToolpathPoint &m = pass[i];
            // An offset of -1 moves into the material from both boundaries: the outer ring shrinks
            // to 1..9 and the ring round the island grows to 3..7. They stay 2 apart, so the
            // nearer boundary is the one a point belongs to.
            const double d = std::min(distanceToContour({m.x, m.y}, square),
                                      distanceToContour({m.x, m.y}, rectangle(4, 4, 6, 6)));
            EXPECT_NEAR(d, 1.0, 1e-3);
            if (m.kind != kTravelMoveKind)
                continue;
            ++starts;
            // Each ring ends where it started.
            std::size_t end = i + 1;
            // Runs to the end of the cuts that follow this travel, so end - 1 is the ring's last
            // move.
            while (end < pass.size() && pass[end].kind == kCutMoveKind)
                ++end;
            EXPECT_EQ(glm::dvec2(pass[end - 1].x, pass[end - 1].y), glm::dvec2(m.x, m.y));
        }
        EXPECT_EQ(starts, 2u);
    }
}

} // namespace contourpasses
} // namespace
