// Clearance heights above a region per tool shape, and depths set from heights.

#include <toolpath/fitting/ToolHeights.h>

#include <gtest/gtest.h>

namespace toolheights {

using toolpath::PathGenParams;

// Fields not passed here keep their PathGenParams defaults. The half angle is in degrees and the
// step-over is a percentage.
PathGenParams tool(int type, float radius, float tip, float halfAngle, float corner, float flute,
                   double stepOver)
{
    PathGenParams params;
    params.toolType = type;
    params.toolRadius = radius;
    params.tipRadius = tip;
    params.toolHalfAngle = halfAngle;
    params.cornerRadius = corner;
    params.fluteLength = flute;
    params.stepOver = stepOver;
    return params;
}

TEST(ToolHeights, ClearanceFollowsTheTipShapeOfEachToolType)
{
    struct Case
    {
        const char *name;
        PathGenParams params;
        double tip;
        double step;
    };
    // The step is the step-over percentage of a diameter chosen by tool type: 40% of 2 * 3 gives
    // 2.4 for the ball nose, 40% of 2 * 0.5 gives 0.4 on an engraving tip, and 40% of 2 * 1 gives
    // 0.8 on a tapered ball's corner. An engraving cone's height is (radius - tip radius) /
    // tan(half angle), so (2 - 0.5) / tan 30 in the second engraving row.
    const Case cases[] = {
        {"ball nose: the radius", tool(0, 3, 0.5f, 0, 0, 10, 40), 3.0, 2.4},
        {"flat end: no tip", tool(1, 3, 0.5f, 0, 0, 10, 40), 0.0, 2.4},
        {"engraving 45 degrees: cone to the tip radius", tool(3, 3, 0.5f, 45, 0, 10, 40), 2.5, 0.4},
        {"engraving 30 degrees", tool(3, 2, 0.5f, 30, 0, 10, 50), 1.5 / 0.57735026, 0.5},
        {"engraving angle 0: no slope, step on the tip", tool(3, 3, 0.5f, 0, 0, 10, 40), 0.0, 0.4},
        {"engraving tip wider than the tool: never negative", tool(3, 1, 2, 45, 0, 10, 40), 0.0,
         1.6},
        {"tapered ball: taper to the corner", tool(7, 3, 0.5f, 0, 1, 10, 40), 10.0, 0.8},
        {"tapered ball, corner equals radius: no taper", tool(7, 3, 0.5f, 0, 3, 10, 40), 0.0, 2.4},
        {"tapered ball, no flute: floored at 0.01", tool(7, 3, 0.5f, 0, 1, 0, 40), 0.01, 0.8},
        {"step-over 0: the least step", tool(0, 3, 0.5f, 0, 0, 10, 0), 3.0, 0.01},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(toolpath::toolTipHeight(c.params), c.tip, 1e-5);
        EXPECT_NEAR(toolpath::toolStepDistance(c.params), c.step, 1e-6);
        // Tip height and step add to the region's top: for the ball nose, -4 + 3 + 2.4 = 1.4.
        EXPECT_NEAR(toolpath::clearanceHeight(c.params, -4.0), -4.0 + c.tip + c.step, 1e-5);
    }
}

TEST(ToolHeights, SetDepthsFromHeightsRaisesTheStartOnlyWhenAsked)
{
    struct Case
    {
        const char *name;
        bool finishing;
        bool raise;
        double startHeight;
        // The expected start depth after the call, not an input; depth is the negated height, so a
        // start raised to height 1 reads -1.
        float startDepth;
    };
    // The record starts at depth 2 (height -2); the end height is always -8.
    const Case cases[] = {
        {"neither flag: only the end moves", false, false, 5.0, 2.0f},
        {"finishing: the start follows, even downward", true, false, -6.0, 6.0f},
        {"raise above the start", false, true, 1.0, -1.0f},
        {"raise below the start: kept", false, true, -3.0, 2.0f},
        {"raise within 0.01: kept", false, true, -1.995, 2.0f},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The call changes the record, so each case starts from a new one.
        PathGenParams params;
        params.startDepth = 2.0f;
        // Differs from the expected 8, so the check on the end depth fails if the call leaves it
        // untouched.
        params.endDepth = 1.0f;
        params.finishing = c.finishing;
        params.setDepthsFromHeights(-8.0, c.startHeight, c.raise);
        EXPECT_FLOAT_EQ(params.endDepth, 8.0f);
        EXPECT_FLOAT_EQ(params.startDepth, c.startDepth);
    }
}

} // namespace toolheights
