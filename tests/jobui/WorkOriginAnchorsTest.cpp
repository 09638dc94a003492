/*
 * Checks the arithmetic behind work origins and the settings a new job starts with. One helper
 * builds a machine status with fixed geometry and varying positions, and the tests pass it to the
 * functions that compute a target, compare it with a report or derive start settings. A base point
 * plus an offset gives the target. In the other direction, the machine position minus the work
 * position gives the current origin, which is compared with a target or turned back into an
 * offset.
 */
#include <jobui/JobRunSettings.h>
#include <jobui/WorkOriginAnchors.h>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Takes the machine position, then the work position; their difference is the work origin. For
// example (-240, -140, 10, 10) describes an origin at (-250, -150). The geometry values all
// differ, so a mixed-up field changes the result.
CNCStatus machineAt(double mx, double my, double wx, double wy)
{
    CNCStatus status;
    status.geometry.anchor1X = -300;
    status.geometry.anchor1Y = -200;
    status.geometry.anchor2OffsetX = 90;
    status.geometry.anchor2OffsetY = 45;
    status.geometry.rotationOffsetX = -8;
    status.geometry.rotationOffsetY = 37.5;
    status.machinePos.x = mx;
    status.machinePos.y = my;
    status.workPos.x = wx;
    status.workPos.y = wy;
    return status;
}

} // namespace

// The codes travel between pages in signals: each must land on its own base point.
TEST(WorkOriginAnchors, EachCodeLandsOnItsBasePoint)
{
    // The work position is zero, so the machine position and the current work origin coincide at
    // (-120, -80), the base point for code 3. Code 4 adds the rotation offsets to anchor 1: X is
    // -300 - 8 + 10 = -298.
    const CNCStatus status = machineAt(-120, -80, 0, 0);
    struct Case
    {
        int code;
        double x;
        double y;
    } cases[] = {
        {1, -300 + 10, -200 + 5},
        {2, -300 + 90 + 10, -200 + 45 + 5},
        {3, -120 + 10, -80 + 5},
        {4, -300 - 8 + 10, -200 + 37.5 + 5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        const auto target = jobui::workOriginTarget(c.code, 10, 5, status);
        ASSERT_TRUE(target);
        EXPECT_DOUBLE_EQ(target->x(), c.x);
        EXPECT_DOUBLE_EQ(target->y(), c.y);
    }
}

TEST(WorkOriginAnchors, UnknownCodesAndNonFiniteOffsetsAreRefused)
{
    const CNCStatus status = machineAt(0, 0, 0, 0);
    for (int code : {-1, 0, 5, 42})
        EXPECT_FALSE(jobui::workOriginTarget(code, 0, 0, status)) << code;
    EXPECT_FALSE(jobui::workOriginTarget(1, std::nan(""), 0, status));
    EXPECT_FALSE(jobui::workOriginTarget(1, 0, INFINITY, status));
    // Both inputs are finite here, but their sum exceeds the largest double. The computed target
    // has to be checked too, not just the offsets.
    CNCStatus far = status;
    far.geometry.anchor1X = 1.7e308;
    EXPECT_FALSE(jobui::workOriginTarget(1, 1.7e308, 0, far)) << "overflows to infinity";
}

TEST(WorkOriginAnchors, TableHoldsEveryCodeOnceWithAName)
{
    // The round trip from code to anchor and back also proves that no two codes share an anchor.
    for (int code = 1; code <= 4; ++code) {
        const auto anchor = jobui::anchorFromCode(code);
        ASSERT_TRUE(anchor) << code;
        EXPECT_EQ(jobui::anchorCode(*anchor), code);
        EXPECT_FALSE(jobui::anchorName(*anchor).isEmpty());
    }
    EXPECT_EQ(jobui::anchorName(jobui::WorkOriginAnchor::FourAxis), QStringLiteral("Headstock"));
}

// Reports round to 1 um: noise at a rounding edge is the same origin, 2 um off is not.
TEST(WorkOriginAnchors, OriginReachedWithinReportRounding)
{
    // Accepted deviations go up to 0.0015: -190.0015 - 100 = -290.0015. A deviation of 0.002 is
    // refused. That third report has a non-zero work position, so the subtraction is exercised as
    // well.
    const QPointF target(-290.0, -195.0);
    EXPECT_TRUE(jobui::originReached(target, machineAt(-290.0, -195.0, 0, 0)));
    EXPECT_TRUE(jobui::originReached(target, machineAt(-289.9995, -195.001, 0, 0)));
    EXPECT_TRUE(jobui::originReached(target, machineAt(-190.0015, -95.0, 100, 100)));
    EXPECT_FALSE(jobui::originReached(target, machineAt(-289.998, -195.0, 0, 0)));
    EXPECT_FALSE(jobui::originReached(target, machineAt(-290.0, -194.9, 0, 0)));
}

TEST(JobRunSettings, GridPointCountKeepsThePitchWithin30mm)
{
    // The pitch is span / count, with counts 3, 5, 9 and 15. A span of 90 gives 30 with 3 points
    // and 270 gives 30 with 9, so both stay; 271 moves up to 15. At 500 the count stays at 15
    // although the pitch is then 33.3. Zero and negative spans get 5.
    const std::pair<double, int> cases[] = {{0, 5}, {-3, 5}, {40, 3}, {90, 3}, {100, 5},
                                            {150, 5}, {200, 9}, {270, 9}, {271, 15}, {500, 15}};
    for (const auto &[span, count] : cases)
        EXPECT_EQ(jobui::levelingPointCount(span), count) << span;
}

TEST(JobRunSettings, NewJobTakesTheMachineOriginAndLevelsThinOrUnknownStock)
{
    // Work origin at machine (-250, -150): 50, 50 from anchor 1.
    const CNCStatus status = machineAt(-240, -140, 10, 10);
    // Height 2 levels and height 3 does not. Zero length and width count as unknown stock and
    // level even at height 5, whereas a zero height with known length and width does not.
    struct Case
    {
        double length, width, height;
        bool levels;
    } cases[] = {{100, 80, 2, true}, {100, 80, 3, false}, {0, 0, 5, true}, {100, 80, 0, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.height);
        jobui::JobRunSettings s;
        // The program is 100 by 200, hence 5 and 9 points. The Z probe goes to its centre, 50 and
        // 100, with reference 2.
        s.initForJob(false, {QRectF(0, 0, 100, 200), c.length, c.width, c.height}, status);
        EXPECT_EQ(s.originReference, 1);
        EXPECT_DOUBLE_EQ(s.originOffsetX, 50);
        EXPECT_DOUBLE_EQ(s.originOffsetY, 50);
        EXPECT_EQ(s.autoLeveling, c.levels);
        EXPECT_EQ(s.autoZProbe, c.levels);
        EXPECT_EQ(s.levelingPointsX, 5);
        EXPECT_EQ(s.levelingPointsY, 9);
        EXPECT_EQ(s.zProbeReference, 2);
        EXPECT_DOUBLE_EQ(s.zProbeOffsetX, 50);
        EXPECT_DOUBLE_EQ(s.zProbeOffsetY, 100);
    }
}

TEST(JobRunSettings, FourAxisJobNeverLevelsAndKeepsYAtZero)
{
    jobui::JobRunSettings s;
    // X is measured from the rotation base at -308, giving 58. The same sum in Y would give -150 +
    // 162.5 = 12.5, but four-axis jobs hold Y at 0.
    s.initForJob(true, {QRectF(0, 0, 100, 50), 0, 0, 2}, machineAt(-250, -150, 0, 0));
    EXPECT_EQ(s.originReference, 4);
    EXPECT_DOUBLE_EQ(s.originOffsetX, -250 + 300 + 8);
    EXPECT_DOUBLE_EQ(s.originOffsetY, 0);
    EXPECT_FALSE(s.autoLeveling);
    // Besides leveling on a four-axis job, this passes a zero count, a negative count and a zero
    // height; all three values must still read 5 afterwards.
    s.setLeveling(true, 0, -1, 0);
    EXPECT_FALSE(s.autoLeveling);
    EXPECT_EQ(s.levelingPointsX, 5);
    EXPECT_EQ(s.levelingPointsY, 5);
    EXPECT_EQ(s.clearanceHeight, 5);
    s.setOrigin(4, 12, 7);
    EXPECT_DOUBLE_EQ(s.originOffsetY, 0);
}
