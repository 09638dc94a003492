// The one-layer pass generators: pocket passes checked against the pocket they clear, and
// the rules of pass entry, direction, closing and linking.

#include "PocketChecks.h"
#include "RegionOracle.h"
#include "RingFixtures.h"
#include "SupportFixtures.h"

#include <toolpath/ToolpathError.h>
#include <toolpath/path/OffsetRingWorkers.h>
#include <toolpath/path/internal/PassRamps.h>
#include <toolpath/path/PassRequest.h>
#include <toolpath/path/PathHelper.h>
#include <toolpath/path/RingOrder.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace supportedpasses {

using namespace toolpath;
using toolpathtest::circleRing;
using toolpathtest::squareRing;

// The tool radius is also the inset of the pocket passes, so feeds must stay 3 from the walls. The
// step of 2.4 is less than the tool's diameter of 6, so neighbouring lines overlap, and the
// tolerance absorbs rounding in the clearance check.
constexpr double kToolRadius = 3.0;
constexpr double kStepover = 2.4;
constexpr double kRegionTolerance = 1e-3;

// Takes its points by value so the first can be repeated at the end without touching the caller's
// outline. The outline must have at least one point and must not be closed yet, or the start would
// appear twice over.
polygon closedContour(Polyline points)
{
    points.push_back(points.front());
    return polygon(points);
}

// Outlines are kept unclosed. The generators get them through contoursOf, which closes each one,
// while the containment and coverage checks take these raw outlines, so the passes are measured
// against the pocket and not against an already shrunk input.
struct Shape
{
    const char *name;
    Polylines outlines; // outer boundary first, then islands
};

// The dumbbell's neck runs from y 11 to 19. A ring 3 in from both walls still fits through it with
// 2 to spare, but one a further step in, at 5.4, is past the neck's half width of 4. Changing the
// radius or the step can therefore undo what the shape is meant to exercise.
std::vector<Shape> shapes()
{
    return {
        {"rectangle with island",
         {{{0, 0}, {100, 0}, {100, 60}, {0, 60}}, circleRing(50, 30, 10, 72)}},
        // The neck is narrower than two rings apart, so the rings split into two lobes.
        {"dumbbell",
         {{{0, 0},
           {30, 0},
           {30, 11},
           {50, 11},
           {50, 0},
           {80, 0},
           {80, 30},
           {50, 30},
           {50, 19},
           {30, 19},
           {30, 30},
           {0, 30}}}},
        {"integer steps",
         {{{0, 0},
           {40, 0},
           {40, 10},
           {30, 10},
           {30, 20},
           {20, 20},
           {20, 30},
           {10, 30},
           {10, 40},
           {0, 40}}}},
    };
}

std::vector<polygon> contoursOf(const Polylines &outlines)
{
    std::vector<polygon> out;
    for (const Polyline &o : outlines)
        out.push_back(closedContour(o));
    return out;
}

// One way of clearing a shape. The flag preShrunk is read twice, once for the request's offset and
// once for the choice of input, and the two must agree: the inset would otherwise be applied twice
// or not at all.
struct PocketCase
{
    const char *name;
    std::int32_t mode;
    double angle;
    bool preShrunk; // one-way fills take the shrunk contours and no boundary offset
};

const PocketCase kPocketCases[] = {
    {"one-way", kOneWayFillPass, 0.0, true},      {"zig-zag 0", kZigZagFillPass, 0.0, false},
    {"zig-zag 30", kZigZagFillPass, 30.0, false}, {"offset rings", kOffsetClearingPass, 0.0, false},
    {"profile", kContourPass, 0.0, false},
};

// Depths of the levels from 0 down to 6 mm at 2.5 mm per level, the last one short.
const double kLevels[] = {-2.5, -5.0, -6.0};
// Must equal the last entry of kLevels, as it is the floor below which no move may go.
constexpr double kEndDepth = -6.0;

PassRequest pocketRequest(const PocketCase &c, double passZ)
{
    PassRequest r;
    r.mode = c.mode;
    r.fillAngle = c.angle;
    r.fillStep = kStepover;
    // The tool's reach is taken off exactly once: either the contours arrive already 3 smaller and
    // the offset is 0, or the full contours arrive and the generator moves in by 3 itself.
    r.contourOffset = c.preShrunk ? 0.0 : -kToolRadius;
    r.orderCode = 0;
    r.passZ = passZ;
    return r;
}

// Insets the contours by the tool radius with a helper of its own, so that nothing this offset
// leaves behind reaches the helper whose accumulated moves the test counts.
std::vector<polygon> shrunk(const std::vector<polygon> &contours)
{
    RingOffsetSettings s;
    s.firstOffset = -kToolRadius;
    PathHelper helper;
    return helper.offsetRings(contours, s, 4);
}

// One helper steps down through the three levels for each pairing of shape and pass, as its state
// carries over from level to level. Only the last level's moves go to the containment and coverage
// checks, since the levels differ in depth alone.
TEST(PocketPasses, StayInsideCoverTheRegionAndStepDownToTheEnd)
{
    for (const Shape &shape : shapes()) {
        for (const PocketCase &c : kPocketCases) {
            SCOPED_TRACE(std::string(shape.name) + ", " + c.name);
            const std::vector<polygon> contours = contoursOf(shape.outlines);
            const std::vector<polygon> input = c.preShrunk ? shrunk(contours) : contours;
            PathHelper helper;
            std::vector<ToolpathPoint> last;
            for (double level : kLevels) {
                last = helper.generateSupportedPaths(input, pocketRequest(c, level));
                // The caller has to clear this flag after the first level; the helper is told here
                // that later levels are not a first run. A first run can take an extra offset,
                // which OffsetRingsTakeThePreOffsetOnTheFirstRunOnly measures.
                helper.firstRun = false;
                ASSERT_FALSE(last.empty());
                for (const ToolpathPoint &m : last) {
                    ASSERT_GE(m.z, kEndDepth);
                    // The comparison is exact and covers travels too: a rapid carries the depth of
                    // its level and no retract height. Code that needs to tell rapids from feeds
                    // has to look at the kind, not at z.
                    EXPECT_EQ(m.z, level);
                }
            }
            // The return value holds one level while the helper's list keeps growing, so after
            // three levels over the same contours the list is three times as long as the last
            // result.
            EXPECT_EQ(helper.moves.size(), 3 * last.size());

            const toolpathtest::FeedContainment inside =
                toolpathtest::checkFeedsInside(last, shape.outlines, kToolRadius, kRegionTolerance);
            // Without samples the two zero counts below would pass for a path that was never
            // measured.
            EXPECT_GT(inside.samples, 0u);
            EXPECT_EQ(inside.outside, 0u) << inside.firstFault;
            EXPECT_EQ(inside.tooClose, 0u) << inside.firstFault;
            // A profile follows the wall only and leaves the middle standing, so it is held to the
            // containment check but not to coverage.
            if (c.mode == kContourPass)
                continue;
            // The distance allowed to a feed is the radius plus the scallop for this step, because
            // round tools on spaced lines leave small cusps that do not count as missed area.
            const toolpathtest::Coverage covered = toolpathtest::checkCoverage(
                last, shape.outlines, kToolRadius,
                kToolRadius + toolpathtest::scallop(kToolRadius, kStepover), 0.5);
            EXPECT_GT(covered.samples, 0u);
            EXPECT_EQ(covered.uncovered, 0u) << covered.firstFault;
        }
    }
}

// Unlike the outlines in shapes, this one is already closed: five points, anticlockwise from the
// lower left corner. It goes straight into a polygon and must not pass through closedContour.
Polyline square(double x, double y, double side)
{
    return {{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}, {x, y}};
}

// The common request for the tests below. Fields not set here, such as keepDirection and
// useRamping, stay at their defaults, and a test that depends on another value sets it itself.
PassRequest layerRequest(std::int32_t mode, double offset)
{
    PassRequest r;
    r.mode = mode;
    r.fillStep = kStepover;
    r.contourOffset = offset;
    r.orderCode = 4;
    r.passZ = -1.5;
    return r;
}

// Drops depth and kind so that two passes can be compared by route alone. The comparison is exact,
// with no tolerance, so it suits passes expected to hold the very same coordinates.
std::vector<glm::dvec2> positions(const std::vector<ToolpathPoint> &moves)
{
    std::vector<glm::dvec2> out;
    for (const ToolpathPoint &m : moves)
        out.emplace_back(m.x, m.y);
    return out;
}

// Used mostly to count travels: a separately entered chain opens with one rapid, so the number of
// travels is the number of entries.
std::size_t countKind(const std::vector<ToolpathPoint> &moves, std::int32_t kind)
{
    std::size_t n = 0;
    for (const ToolpathPoint &m : moves)
        n += m.kind == kind ? 1 : 0;
    return n;
}

// Each case spoils a single value of a request that is otherwise valid, so a refusal can be put
// down to that value. All three generators must throw for it.
TEST(SupportedPasses, RefusesRequestsItCannotStepAndAppendsNothing)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case
    {
        const char *name;
        std::int32_t mode;
        double fillStep;
        double passZ;
        double firstRunOffset;
        double pointX;
    };
    const Case cases[] = {
        {"zero fill step", kZigZagFillPass, 0.0, -1.0, 0.0, 0.0},
        {"negative ring step", kOffsetClearingPass, -1.0, -1.0, 0.0, 0.0},
        {"NaN fill step", kOneWayFillPass, nan, -1.0, 0.0, 0.0},
        {"NaN depth", kContourPass, 1.0, nan, 0.0, 0.0},
        {"NaN first run offset", kOffsetClearingPass, 1.0, -1.0, nan, 0.0},
        {"infinite contour point", kContourPass, 1.0, -1.0, 0.0,
         std::numeric_limits<double>::infinity()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PassRequest r = layerRequest(c.mode, -1.0);
        r.fillStep = c.fillStep;
        r.passZ = c.passZ;
        r.firstRunOffset = c.firstRunOffset;
        Polyline outline = square(0, 0, 20);
        // Adding 0 leaves the corner at (20, 20), so the same line serves every case; only the
        // last case adds infinity and gives the contour a point that is not finite.
        outline[2].x += c.pointX;
        PathHelper helper;
        using Generator = std::vector<ToolpathPoint> (PathHelper::*)(const std::vector<polygon> &,
                                                                     const PassRequest &);
        // The three generators share one signature, which lets a member pointer run them in turn
        // on the same helper. Moves left by any of them before it threw would still be there for
        // the checks after the loop.
        for (Generator g :
             {&PathHelper::generateSupportedPaths, &PathHelper::generateSupportedPathsChecked,
              &PathHelper::generateReliefPasses})
            EXPECT_THROW((helper.*g)({polygon(outline)}, r), ToolpathError);
        EXPECT_TRUE(helper.moves.empty());
        EXPECT_TRUE(helper.gcodeLines.empty());
    }
    // A profile steps nothing: no fill step needed.
    PassRequest profile = layerRequest(kContourPass, -1.0);
    // This is the value that the zig-zag case above is refused for, which shows that the check on
    // the step depends on the mode.
    profile.fillStep = 0.0;
    PathHelper helper;
    EXPECT_FALSE(helper.generateSupportedPaths({polygon(square(0, 0, 20))}, profile).empty());
    EXPECT_FALSE(helper.gcodeLines.empty());
}

// A fill mode without lines leaves the contour passes alone: each piece of a region contour
// entered on its own, in reverse without keepDirection, by its ramp when ramping.
TEST(SupportedPasses, EntersEachContourPieceOnItsOwn)
{
    // One polygon with two separate closed squares of five points. The second starts at index 5,
    // and a generator that ignored the break would cut across the gap from x 0 to x 30.
    polygon region;
    region.appendPoints(square(0, 0, 10), false);
    region.appendPoints(square(30, 0, 10), false);
    const Polyline first = square(0, 0, 10), second = square(30, 0, 10);
    PassRequest r = layerRequest(5, 0.0);
    PathHelper helper;
    const std::vector<ToolpathPoint> plain = helper.generateSupportedPaths({region}, r);
    ASSERT_EQ(plain.size(), first.size() + second.size());
    EXPECT_EQ(countKind(plain, kTravelMoveKind), 2u);
    EXPECT_EQ(plain[first.size()].kind, kTravelMoveKind);
    EXPECT_EQ(positions(plain), region.points);
    for (const ToolpathPoint &m : plain)
        EXPECT_EQ(m.z, r.passZ);

    r.keepDirection = false;
    const std::vector<ToolpathPoint> reversed = helper.generateSupportedPaths({region}, r);
    // Reversal runs over the whole point list, so the second square comes first and each square is
    // walked backwards. The second entry is therefore found at second.size().
    std::vector<glm::dvec2> expected(region.points.rbegin(), region.points.rend());
    EXPECT_EQ(positions(reversed), expected);
    EXPECT_EQ(reversed[second.size()].kind, kTravelMoveKind);

    r.keepDirection = true;
    r.useRamping = true;
    r.rampAngle = 0.3f;
    r.layerStep = 1.0f;
    r.rampDistance = 4.0f;
    const std::vector<ToolpathPoint> ramped = helper.generateSupportedPaths({region}, r);
    std::vector<ToolpathPoint> want;
    // The expected path is built by hand: a piece's ramp stands in for the plain entry at its
    // first point, and the cuts follow from index 1. Adding piece[0] as well would make the
    // expected path one move too long per piece.
    for (const Polyline &piece : {first, second}) {
        const std::vector<ToolpathPoint> ramp = generateRampPoints(piece, r);
        ASSERT_FALSE(ramp.empty());
        want.insert(want.end(), ramp.begin(), ramp.end());
        for (std::size_t i = 1; i < piece.size(); ++i)
            want.push_back(toolpathPoint(piece[i].x, piece[i].y, r.passZ, kCutMoveKind));
    }
    ASSERT_EQ(ramped.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(ramped[i], want[i]) << i;
        EXPECT_EQ(ramped[i].kind, want[i].kind) << i;
    }
    // All three calls appended to the same helper, although each returned only its own moves.
    EXPECT_EQ(helper.moves.size(), plain.size() + reversed.size() + ramped.size());
}

TEST(SupportedPasses, BoundaryAwareFillIsZigZagWhateverThePattern)
{
    const std::vector<polygon> contours{closedContour(squareRing(0, 0, 30))};
    PathHelper helper;
    const std::vector<ToolpathPoint> oneWay =
        helper.generateSupportedPaths(contours, layerRequest(kOneWayFillPass, -1.0));
    const std::vector<ToolpathPoint> zigZag =
        helper.generateSupportedPaths(contours, layerRequest(kZigZagFillPass, -1.0));
    ASSERT_FALSE(oneWay.empty());
    EXPECT_EQ(positions(oneWay), positions(zigZag));
    // One square region: every link is a feed, only the lines' first entry and the boundary
    // ring's are rapids.
    EXPECT_EQ(countKind(zigZag, kTravelMoveKind), 2u);
}

TEST(SupportedPasses, OffsetRingsTakeThePreOffsetOnTheFirstRunOnly)
{
    const std::vector<polygon> contours{closedContour(squareRing(0, 0, 40))};
    PassRequest r = layerRequest(kOffsetClearingPass, -3.0);
    // Both offsets are negative and add up: the first run's outermost ring lies 3 + 2 = 5 inside
    // the square, and later runs fall back to 3. The smallest x shows this directly, as the
    // square's left edge is at 0.
    r.firstRunOffset = -2.0;
    auto minX = [](const std::vector<ToolpathPoint> &moves) {
        // Starting from the largest double means that an empty pass gives an absurd minimum and
        // fails the comparison below.
        double x = std::numeric_limits<double>::max();
        for (const ToolpathPoint &m : moves)
            x = std::min(x, m.x);
        return x;
    };
    PathHelper helper;
    EXPECT_NEAR(minX(helper.generateSupportedPaths(contours, r)), 5.0, 1e-3);
    helper.firstRun = false;
    EXPECT_NEAR(minX(helper.generateSupportedPaths(contours, r)), 3.0, 1e-3);
}

// Two squares joined by a neck the first run's allowance closes: each part is cleared on its
// own, and what the next tool is to cut is kept for both, not only the last one ringed.
TEST(SupportedPasses, KeepsTheNextToolsRegionsOfEveryPartTheAllowanceMakes)
{
    // The neck between x 20 and 30 is 2 high, from y 9 to 11. An allowance of 2 from both sides
    // closes it and leaves two parts.
    const Polyline dumbbell{{0, 0},  {20, 0},  {20, 9},  {30, 9},  {30, 0},  {50, 0},
                            {50, 20}, {30, 20}, {30, 11}, {20, 11}, {20, 20}, {0, 20}};
    const std::vector<polygon> contours{closedContour(dumbbell)};
    PassRequest r = layerRequest(kOffsetClearingPass, -kToolRadius);
    r.firstRunOffset = -2.0;
    r.secondRadius = 0.5f;
    PathHelper helper;
    helper.generateSupportedPaths(contours, r);
    bool left = false, right = false;
    // The returned moves are ignored, because the regions for the next tool are left in
    // offsetPaths. Points between x 20 and 30 count for neither side, so something left in the
    // neck alone cannot satisfy the test.
    for (const Polyline &region : helper.offsetPaths)
        for (const glm::dvec2 &p : region) {
            left = left || p.x < 20.0;
            right = right || p.x > 30.0;
        }
    EXPECT_TRUE(left);
    EXPECT_TRUE(right);
}

// Only the checked and relief forms turn offset rings round when keepDirection is clear.
TEST(SupportedPasses, ChecksFormsReverseOffsetRings)
{
    const std::vector<polygon> contours{closedContour(squareRing(0, 0, 20))};
    PassRequest r = layerRequest(kOffsetClearingPass, -3.0);
    r.keepDirection = false;
    PathHelper helper;
    const std::vector<glm::dvec2> plain = positions(helper.generateSupportedPaths(contours, r));
    const std::vector<glm::dvec2> checked =
        positions(helper.generateSupportedPathsChecked(contours, r));
    const std::vector<glm::dvec2> relief = positions(helper.generateReliefPasses(contours, r));
    ASSERT_FALSE(plain.empty());
    EXPECT_EQ(checked, relief);
    EXPECT_NE(plain, checked);
    // Equal after sorting but different before means that the same points are visited in another
    // order, so turning the rings does not shift them. The comparator is needed because glm
    // vectors have no operator<.
    std::vector<glm::dvec2> sortedPlain = plain, sortedChecked = checked;
    auto less = [](const glm::dvec2 &a, const glm::dvec2 &b) {
        return a.x < b.x || (a.x == b.x && a.y < b.y);
    };
    std::sort(sortedPlain.begin(), sortedPlain.end(), less);
    std::sort(sortedChecked.begin(), sortedChecked.end(), less);
    EXPECT_EQ(sortedPlain, sortedChecked);
}

TEST(SupportedPasses, ProfilesAreClosedAndWrittenAsLines)
{
    const std::vector<polygon> contours{closedContour(squareRing(0, 0, 20))};
    PathHelper helper;
    const std::vector<ToolpathPoint> pass =
        helper.generateSupportedPaths(contours, layerRequest(kContourPass, -3.0));
    // Four corners and the repeated start make five points at the least. With a single travel at
    // the front and the last point equal to the first, the loop is closed by a feed.
    ASSERT_GE(pass.size(), 5u);
    EXPECT_EQ(pass.front().kind, kTravelMoveKind);
    EXPECT_EQ(countKind(pass, kTravelMoveKind), 1u);
    EXPECT_EQ(positions({pass.front()}), positions({pass.back()}));
    EXPECT_FALSE(helper.gcodeLines.empty());
    EXPECT_EQ(helper.moves.size(), pass.size());
}

TEST(ReliefPasses, ClosesEveryProfilePieceOnItself)
{
    // An open contour, then a region contour of two pieces.
    const Polyline open{{0, 0}, {10, 0}, {10, 10}};
    polygon region;
    region.appendPoints({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, false);
    region.appendPoints({{30, 0}, {40, 0}, {40, 10}, {30, 10}}, false);
    PathHelper helper;
    const std::vector<ToolpathPoint> a =
        helper.generateReliefPasses({polygon(open)}, layerRequest(kContourPass, 0.0));
    // Three points plus the added return to the start. That return has to be a cut, or the closing
    // side would be left uncut.
    ASSERT_EQ(a.size(), 4u);
    EXPECT_EQ(positions({a.back()}), positions({a.front()}));
    EXPECT_EQ(a.back().kind, kCutMoveKind);

    const std::vector<ToolpathPoint> b =
        helper.generateReliefPasses({region}, layerRequest(kContourPass, 0.0));
    // Each piece has four points and gains one, so the pieces take up indices 0 to 4 and 5 to 9.
    // Index 4 must return to index 0 and index 9 to index 5; closing onto the start of the whole
    // path would join the two squares.
    ASSERT_EQ(b.size(), 10u);
    EXPECT_EQ(countKind(b, kTravelMoveKind), 2u);
    EXPECT_EQ(positions({b[4]}), positions({b[0]}));
    EXPECT_EQ(b[5].kind, kTravelMoveKind);
    EXPECT_EQ(positions({b[9]}), positions({b[5]}));
}

TEST(ReliefPasses, OutlineFormWalksWholeLinesAndHandsThemBack)
{
    const std::vector<polygon> contours{closedContour(squareRing(0, 0, 30)),
                                        closedContour(squareRing(10, 10, 10))};
    for (std::int32_t order : {4, 2}) {
        SCOPED_TRACE(order);
        PassRequest r = layerRequest(kZigZagFillPass, -1.0);
        r.orderCode = order;
        PathHelper helper;
        Polylines lines;
        polygon outline;
        const std::vector<ToolpathPoint> moves =
            helper.generateReliefPassesWithOutline(lines, outline, contours, r);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(outline.edgeFlags.front(), 1);
        // Walked from the last line when the order is reversed, alternately forwards and
        // backwards, every point a feed at z 0; lines stay in the order they were built.
        std::vector<glm::dvec2> walk;
        for (std::size_t k = 0; k < lines.size(); ++k) {
            const Polyline &line = order == 2 ? lines[lines.size() - 1 - k] : lines[k];
            if (k % 2 == 0)
                walk.insert(walk.end(), line.begin(), line.end());
            else
                walk.insert(walk.end(), line.rbegin(), line.rend());
        }
        // Only the leading moves are the lines; what follows them in the pass is not compared
        // here. The range needs the pass to hold at least as many moves as the walk has points.
        const std::vector<ToolpathPoint> hatch(moves.begin(), moves.begin() + long(walk.size()));
        EXPECT_EQ(positions(hatch), walk);
        for (const ToolpathPoint &m : hatch) {
            EXPECT_EQ(m.kind, kCutMoveKind);
            // The request asks for a depth of -1.5, but in this form the hatch moves stay at 0.
            EXPECT_EQ(m.z, 0.0);
        }
        EXPECT_LT(lines.front().front().y, lines.back().front().y) << "builder order kept";
    }
}

TEST(ReliefPasses, OutlineFormListsEveryMoveOfTheHelper)
{
    const std::vector<polygon> contours{closedContour(squareRing(0, 0, 20))};
    PathHelper helper;
    Polylines lines;
    polygon outline;
    const PassRequest r = layerRequest(kOffsetClearingPass, -3.0);
    helper.generateReliefPassesWithOutline(lines, outline, contours, r);
    const std::size_t first = helper.moves.size();
    // The second call replaces the contents of lines, which stays at one entry, but that entry
    // holds the moves of both calls because it is taken from the helper's whole list.
    helper.generateReliefPassesWithOutline(lines, outline, contours, r);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines.front().size(), 2 * first);
    EXPECT_EQ(lines.front(), positions(helper.moves));
    EXPECT_NEAR(outline.bounds.min.x, 3.0, 1e-3);
}

TEST(ReliefPasses, LineFillWithoutLinesGivesNothing)
{
    // A square of side 1, or 0.6 after the inset of 0.2, is narrower than the step of 2.4, so no
    // fill line comes out. The boundary must not be emitted on its own either.
    const std::vector<polygon> tiny{closedContour(squareRing(0, 0, 1))};
    PathHelper helper;
    for (double offset : {0.0, -0.2})
        EXPECT_TRUE(
            helper.generateReliefPasses(tiny, layerRequest(kZigZagFillPass, offset)).empty())
            << offset;
    for (double offset : {0.0, -0.2}) {
        // Starts with a stale point so that the test can tell a cleared output from one that was
        // left alone.
        Polylines lines{{{1, 1}}};
        polygon outline;
        EXPECT_TRUE(helper
                        .generateReliefPassesWithOutline(lines, outline, tiny,
                                                         layerRequest(kZigZagFillPass, offset))
                        .empty())
            << offset;
        EXPECT_TRUE(lines.empty());
    }
    EXPECT_TRUE(helper.moves.empty());
}

// The relief fill shrinks the pocket once by the tool's reach and follows that boundary
// between lines: whatever the pattern, every feed stays in the shrunk region.
TEST(ReliefPasses, LineFillFollowsTheShrunkBoundary)
{
    // Copied, not bound to a reference: the vector that shapes returns is gone at the end of this
    // statement.
    const Shape shape = shapes().front();
    const std::vector<polygon> contours = contoursOf(shape.outlines);
    PathHelper helper;
    const std::vector<ToolpathPoint> oneWay =
        helper.generateReliefPasses(contours, layerRequest(kOneWayFillPass, -kToolRadius));
    const std::vector<ToolpathPoint> zigZag =
        helper.generateReliefPasses(contours, layerRequest(kZigZagFillPass, -kToolRadius));
    ASSERT_FALSE(zigZag.empty());
    EXPECT_EQ(positions(oneWay), positions(zigZag));
    const toolpathtest::FeedContainment inside =
        toolpathtest::checkFeedsInside(zigZag, shape.outlines, kToolRadius, kRegionTolerance);
    EXPECT_EQ(inside.outside, 0u) << inside.firstFault;
    EXPECT_EQ(inside.tooClose, 0u) << inside.firstFault;
}

// A box tab on the bottom edge of a square, on the path of its profile and of its boundary
// ring: profiles and line fills go over it, offset rings are never split.
TEST(SupportedPasses, LiftsProfilesAndFillsOverTabsButNotRings)
{
    const double passZ = -1.5;
    const std::vector<polygon> contours{closedContour(squareRing(0, 0, 40))};
    const std::pair<std::int32_t, bool> cases[] = {
        {kContourPass, true}, {kZigZagFillPass, true}, {kOffsetClearingPass, false}};
    for (const auto &[mode, lifted] : cases) {
        SCOPED_TRACE(mode);
        PathHelper helper;
        // The tab is centred at (20, 1) and 6 long, so it spans x 17 to 23. The offset of -1 used
        // below puts the bottom edge of the pass at y 1, right through it. Its top is at -1.5 + 2
        // = 0.5.
        helper.supports.push_back(test::makeTabSupport(false, {20, 1, passZ - 0.001}, {6, 2, 2.001}, {1, 0, 0},
                                         float(passZ), float(passZ + 2)));
        PassRequest r = layerRequest(mode, -1.0);
        r.passZ = passZ;
        // Lies below every depth used, so a pass without moves fails both outcomes instead of
        // passing as not lifted.
        double highest = -1e9;
        for (const ToolpathPoint &m : helper.generateSupportedPaths(contours, r)) {
            highest = std::max(highest, m.z);
            if (m.z > passZ) {
                EXPECT_NEAR(m.x, 20.0, 3.0 + 1e-3);
                EXPECT_NEAR(m.y, 1.0, 1e-3);
            }
        }
        if (lifted)
            EXPECT_NEAR(highest, passZ + 2, 1e-6);
        else
            EXPECT_EQ(highest, passZ);
    }
}

// Rings are entered nearest the exit of the ring before; the first stays first, and two
// rings keep their order.
TEST(RingOrder, ChainsEachRingToTheNearestEntry)
{
    // An open ring whose ends differ: the first point is (x, 0) and the last (x + 0.5, 1). Which
    // end is the entry thus changes the distances. In the tie cases ring 0 is left at x 0.5,
    // exactly 2.5 in x from the entries at -2 and 3.
    auto ring = [](double x) { return polygon(Polyline{{x, 0}, {x, 1}, {x + 0.5, 1}}); };
    struct Case
    {
        const char *name;
        std::vector<double> starts;
        bool keepDirection;
        std::vector<double> order;
    };
    const Case cases[] = {
        {"two rings keep their order", {0, 9}, true, {0, 9}},
        {"nearest first", {0, 9, 1, 5}, true, {0, 1, 5, 9}},
        // Without keepDirection a ring is entered at its last point, left at its first.
        {"entered at the last point", {0, 9, 1, 5}, false, {0, 1, 5, 9}},
        {"ties keep the earlier ring", {0, -2, 3}, true, {0, -2, 3}},
        {"ties keep the earlier ring, reordered", {0, 3, -2}, true, {0, 3, -2}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<polygon> rings;
        for (double x : c.starts)
            rings.push_back(ring(x));
        // From ring 0 the entries at 9, 1 and 5 are compared and 1 wins; from ring 1 the choice is
        // 5, and 9 is left over.
        chainNearestEntry(rings, c.keepDirection);
        std::vector<double> order;
        for (const polygon &r : rings)
            order.push_back(r.points.front().x);
        // A ring is recognised by the x of its first point. This also shows that chaining only
        // reorders the rings: one turned round would start at x + 0.5 and not match.
        EXPECT_EQ(order, c.order);
    }
}

} // namespace supportedpasses
