/*
 * Checks the seconds estimateMachiningTime gives for two inputs: ToolpathPoint moves tagged as cut
 * or travel, and PassPoint lists in which some points are flagged. Expected times are sums worked
 * by hand, one term per leg, each being length / rate * 60 because the rates are per minute. Each
 * case takes a fresh parameter set from rates() and changes only its own copy, so cases cannot
 * affect one another. Input that cannot yield a time has to surface as a ToolpathError.
 */
#include <toolpath/ToolpathError.h>
#include <toolpath/fitting/PathGenParams.h>
#include <toolpath/path/MachiningTime.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace machiningtime {

using toolpath::estimateMachiningTime;
using toolpath::kCutMoveKind;
using toolpath::kTravelMoveKind;
using toolpath::PathGenParams;
using toolpath::toolpathPoint;
using toolpath::ToolpathPoint;

// The kind of the first point matters as well as its position: a path opening with a cut is
// charged no approach, while one opening with a rapid pays for the descent from safeZ.
ToolpathPoint cut(double x, double y, double z)
{
    return toolpathPoint(x, y, z, kCutMoveKind);
}
ToolpathPoint rapid(double x, double y, double z)
{
    return toolpathPoint(x, y, z, kTravelMoveKind);
}

// Round rates so the expected seconds are easy to follow: feed 600, plunge 100, rapid 3000.
PathGenParams rates()
{
    PathGenParams p;
    p.feedRate = 600.0f;
    p.plungeFeedRate = 100.0f;
    p.maxFeedRate = 3000.0;
    // The 15 mm between these two heights cost 15 / 3000 * 60 = 0.3 s, the term that recurs in the
    // cases with an approach. Whole numbers are exact in float, so they leave the 1e-9 tolerance
    // intact.
    p.safeZ = 20.0f;
    p.startZ = 5.0f;
    return p;
}

TEST(MachiningTime, ChargesEachKindOfMoveAtItsRate)
{
    struct Case
    {
        const char *name;
        std::vector<ToolpathPoint> moves;
        // When on, the traverse to the first point is added: 5 mm to (3, 4) at the rapid rate give
        // the 0.1 s below. This test sets no start coordinates, so that figure relies on the
        // defaults being 0, 0.
        bool startPosition;
        double seconds;
    };
    const Case cases[] = {
        {"single move", {cut(1, 2, 3)}, false, 0.0},
        {"two feed moves: their distance at the feed", {cut(0, 0, 0), cut(3, 4, 0)}, false, 0.5},
        // Approach only: |5 - 20| at the rapid rate, |-1 - 5| at the plunge rate; the first
        // segment is carried but nothing charges it.
        {"non-cut start, start position off", {rapid(3, 4, -1), cut(6, 8, -1)}, false, 0.3 + 3.6},
        {"non-cut start, start position on",
         {rapid(3, 4, -1), cut(6, 8, -1)},
         true,
         0.1 + 0.3 + 3.6},
        {"start at the link height adds the lift only",
         {rapid(50, 50, 5), cut(50, 60, 5)},
         false,
         0.3},
        // 10 mm cut (1 s), link: retract 7 mm (0.14 s), traverse 10 mm (0.2 s), descent of the
        // same 7 mm at the plunge rate (4.2 s), then 20 mm cut (2 s).
        {"link between two passes at one depth",
         {cut(0, 0, -2), cut(10, 0, -2), rapid(10, 10, -2), cut(20, 10, -2), cut(30, 10, -2)},
         false,
         1.0 + 0.14 + 0.2 + 4.2 + 2.0},
        {"feed changing z inside the path goes at the plunge rate",
         {cut(0, 0, 0), cut(0, 0, -3), cut(4, 0, -3)},
         false,
         1.8 + 0.4},
        {"the same change as the last segment goes at the feed",
         {cut(0, 0, 0), cut(4, 0, 0), cut(4, 0, -3)},
         false,
         0.7},
        {"vertical non-cut move at the plunge rate",
         {cut(0, 0, 0), cut(1, 0, 0), rapid(1, 0, 5), cut(1, 0, 4)},
         false,
         0.1 + 3.0 + 0.1},
        // The carried opening segment is charged with the run that follows it.
        {"opening segment charged with the next run",
         {rapid(0, 0, 5), cut(6, 0, 5), cut(12, 0, 5)},
         false,
         0.3 + 1.2},
    };
    for (const Case &c : cases) {
        PathGenParams p = rates();
        p.enableStartPosition = c.startPosition;
        EXPECT_NEAR(estimateMachiningTime(c.moves, p), c.seconds, 1e-9) << c.name;
    }
}

TEST(MachiningTime, RefusesRatesAndValuesThatGiveNoTime)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case
    {
        const char *name;
        // A lambda without captures converts to this plain function pointer. The value travels as
        // a double and is narrowed for the float fields, which keeps NaN and infinity intact.
        void (*spoil)(PathGenParams &, double);
        double value;
    };
    const Case cases[] = {
        {"feed 0", [](PathGenParams &p, double v) { p.feedRate = float(v); }, 0.0},
        {"feed negative", [](PathGenParams &p, double v) { p.feedRate = float(v); }, -600.0},
        {"feed NaN", [](PathGenParams &p, double v) { p.feedRate = float(v); }, nan},
        {"plunge 0", [](PathGenParams &p, double v) { p.plungeFeedRate = float(v); }, 0.0},
        {"plunge infinite", [](PathGenParams &p, double v) { p.plungeFeedRate = float(v); }, inf},
        {"rapid 0", [](PathGenParams &p, double v) { p.maxFeedRate = v; }, 0.0},
        {"rapid negative", [](PathGenParams &p, double v) { p.maxFeedRate = v; }, -1.0},
        {"rapid NaN", [](PathGenParams &p, double v) { p.maxFeedRate = v; }, nan},
        {"start height NaN", [](PathGenParams &p, double v) { p.startZ = float(v); }, nan},
        {"safe height infinite", [](PathGenParams &p, double v) { p.safeZ = float(v); }, inf},
    };
    // Opens with a rapid so that the approach, which depends on both heights, belongs to the
    // estimate.
    const std::vector<ToolpathPoint> moves{rapid(0, 0, 0), cut(1, 0, 0), cut(2, 0, 0)};
    for (const Case &c : cases) {
        PathGenParams p = rates();
        // Just one field is spoiled per case, so a missing throw points to that field.
        c.spoil(p, c.value);
        EXPECT_THROW(estimateMachiningTime(moves, p), ToolpathError) << c.name;
    }
    // Here the rates are good and a coordinate is NaN, so the moves themselves must be checked
    // too.
    EXPECT_THROW(estimateMachiningTime({cut(0, 0, 0), cut(nan, 0, 0)}, rates()), ToolpathError);
}

using toolpath::PassPoint;

// A flagged point ends a cut: the length pending up to it is charged at the feed, and a segment
// leaving it is charged as a link.
PassPoint pass(float x, float y, float z, bool flagged = false)
{
    return PassPoint(x, y, z, flagged ? 1.0f : 0.0f);
}

TEST(MachiningTime, ChargesEverySegmentOfAPassList)
{
    struct Case
    {
        const char *name;
        std::vector<PassPoint> points;
        bool startPosition;
        // Includes the 3.9 s approach except for the lone point, which costs nothing at all.
        // Unlike the move list, a first segment is charged on its own, and lengths add up: 5 mm
        // and 6 mm make 11 mm, or 1.1 s.
        double seconds;
    };
    // Every case opens with the approach: |5 - 20| rapid (0.3 s), |-1 - 5| plunge (3.6 s).
    const Case cases[] = {
        {"single point", {pass(1, 2, 3)}, false, 0.0},
        {"two points: the one segment is cut too",
         {pass(0, 0, -1), pass(3, 4, -1)},
         false,
         3.9 + 0.5},
        {"start position adds the traverse to the first point",
         {pass(0, 0, -1), pass(3, 4, -1)},
         true,
         0.2 + 3.9 + 0.5},
        {"pending length charged with the flagged end",
         {pass(0, 0, -1), pass(3, 4, -1), pass(3, 10, -1, true)},
         false,
         3.9 + 1.1},
        // The cut ending in the flagged point, then the link: up 6 and across 6 at the rapid
        // rate, |2 - 1 - 5| at the feed, 2 at the plunge; the last segment at the feed.
        {"a link keeps the cut before it",
         {pass(0, 0, -1), pass(3, 4, -1, true), pass(3, 10, -1), pass(6, 14, -1)},
         false,
         3.9 + 0.5 + 0.12 + 0.12 + 0.4 + 1.2 + 0.5},
    };
    for (const Case &c : cases) {
        PathGenParams p = rates();
        p.stepDown = 1.0f;
        p.enableStartPosition = c.startPosition;
        p.startX = 0.0f;
        // Puts the start 10 mm from the first point at (0, 0), hence 10 / 3000 * 60 = 0.2 s when
        // the start position is on.
        p.startY = -10.0f;
        EXPECT_NEAR(estimateMachiningTime(c.points, p), c.seconds, 1e-9) << c.name;
    }
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_THROW(estimateMachiningTime({pass(0, 0, 0), pass(0, nan, 0)}, rates()), ToolpathError);
    // The pass list overload must refuse a zero feed as well; the element type of the braced list
    // selects it.
    PathGenParams noFeed = rates();
    noFeed.feedRate = 0.0f;
    EXPECT_THROW(estimateMachiningTime({pass(0, 0, 0), pass(1, 0, 0)}, noFeed), ToolpathError);
}

} // namespace machiningtime
