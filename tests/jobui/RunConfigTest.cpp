/*
 * Checks how a run configuration turns into the M495 command line. A test fills the struct,
 * setZProbePoint turns a point into offsets for the chosen origin, and runConfigCommand validates
 * the result against the work size and formats it. A refused configuration yields an empty result
 * instead of a line. Accepted lines are compared as whole strings, which fixes the order of the
 * words and their decimals as well as the values.
 */
#include <jobui/OperationRunConfig.h>

#include <gtest/gtest.h>

#include <cmath>

namespace {

const jobui::WorkSize kWork{340, 240};

// Sets the lower and upper corner and leaves all other fields at their defaults, so a test changes
// just what it is about.
OperationRunConfig program(double x0, double y0, double x1, double y1)
{
    OperationRunConfig c;
    c.dXMin = x0;
    c.dYMin = y0;
    c.dXMax = x1;
    c.dYMax = y1;
    return c;
}

} // namespace

TEST(OperationRunConfig, DefaultsAndZProbePointFromEitherOrigin)
{
    OperationRunConfig c;
    EXPECT_EQ(c.nXPoints, 5);
    EXPECT_EQ(c.nYPoints, 5);
    EXPECT_DOUBLE_EQ(c.dClearanceHeight, 5.0);
    EXPECT_EQ(c.nZProbeOriginRef, 1);
    // The flags are joined with ||, so a single one that starts out true fails the check.
    EXPECT_FALSE(c.bAutoZProbe || c.bAutoLeveling || c.bScanMargin || c.bFourAxis);

    c = program(2, -3, 50, 40);
    // With reference 1 the offset is measured from the program's lower corner: 12 - 2 = 10 and 8 -
    // (-3) = 11. With reference 2 the 12 is stored unchanged. The extents therefore have to be set
    // before the point.
    c.setZProbePoint(1, 12, 8);
    EXPECT_DOUBLE_EQ(c.dZProbeOffsetX, 10);
    EXPECT_DOUBLE_EQ(c.dZProbeOffsetY, 11);
    c.setZProbePoint(2, 12, 8);
    EXPECT_DOUBLE_EQ(c.dZProbeOffsetX, 12);
    EXPECT_EQ(c.nZProbeOriginRef, 2);
}

// One line per request, fixed decimals, the words of each option in their order.
TEST(OperationRunConfig, OneProbingLinePerRequest)
{
    // The upper corner appears as C and D when the margin is scanned. Leveling writes the spans
    // 102 - 2 = 100 and 47 + 3 = 50 as A and B, then the point counts and the height, and turns
    // the probe offsets into O0F0. The four-axis lines carry no offsets or spans, just O0 or R0
    // followed by P1.
    struct Case
    {
        const char *name;
        bool margin, zProbe, leveling, fourAxis, buffer;
        const char *line;
    } cases[] = {
        {"nothing", false, false, false, false, true, "buffer M495 X2.000Y-3.000P1"},
        {"margin", true, false, false, false, false, "M495 X2.000Y-3.000C102.000D47.000"},
        {"zprobe", false, true, false, false, false, "M495 X2.000Y-3.000O10.000F11.000"},
        {"leveling", false, true, true, false, true,
         "buffer M495 X2.000Y-3.000O0F0A100.000B50.000I5J3H5.000"},
        {"all", true, true, true, false, false,
         "M495 X2.000Y-3.000C102.000D47.000O0F0A100.000B50.000I5J3H5.000"},
        {"four-axis zprobe", false, true, false, true, true, "buffer M495 X2.000Y-3.000O0P1"},
        {"four-axis plain", false, false, false, true, true, "buffer M495 X2.000Y-3.000R0P1"},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        OperationRunConfig c = program(2, -3, 102, 47);
        c.bScanMargin = k.margin;
        c.bAutoZProbe = k.zProbe;
        c.bAutoLeveling = k.leveling;
        c.bFourAxis = k.fourAxis;
        c.nXPoints = 5;
        c.nYPoints = 3;
        // Set for every case, probing or not, so the offsets 10 and 11 would show up if they
        // leaked into a line that should not carry them.
        c.setZProbePoint(1, 12, 8);
        const auto line = jobui::runConfigCommand(c, k.buffer, kWork);
        // Fatal, because the next statement dereferences the result.
        ASSERT_TRUE(line);
        EXPECT_EQ(line->toStdString(), k.line);
    }
}

TEST(OperationRunConfig, FloatingNoiseNeverBecomesAnExponent)
{
    // General number formatting can print such tiny values with an exponent. The small negative
    // one must also lose its sign, giving 0.000 and not -0.000.
    OperationRunConfig c = program(1e-9, -1e-7, 40, 1e-5);
    c.bScanMargin = true;
    const auto line = jobui::runConfigCommand(c, false, kWork);
    ASSERT_TRUE(line);
    EXPECT_EQ(line->toStdString(), "M495 X0.000Y0.000C40.000D0.000");
    EXPECT_FALSE(line->contains(QLatin1Char('e')));
}

// The whole program has to lie in the work size, not only its lower corner.
TEST(OperationRunConfig, RefusesWhatLeavesTheWorkSizeOrIsNotANumber)
{
    struct Case
    {
        const char *name;
        OperationRunConfig config;
    };
    OperationRunConfig farCorner = program(0, 0, 400, 10);
    OperationRunConfig below = program(-341, 0, 0, 10);
    // Comparisons with NaN are false, so a range test that looks for values outside the limits
    // would let it through.
    OperationRunConfig nan = program(0, std::nan(""), 10, 10);
    OperationRunConfig inverted = program(10, 0, 0, 10);
    OperationRunConfig probeOff = program(0, 0, 10, 10);
    probeOff.bAutoZProbe = true;
    // Reference 2 stores 11 as it is, one past the program's 10 in X, while Y at 5 lies inside.
    probeOff.setZProbePoint(2, 11, 5);
    OperationRunConfig oneRow = program(0, 0, 10, 10);
    oneRow.bAutoLeveling = true;
    // The X count keeps its default of 5, so the single row is the sole reason for the refusal.
    oneRow.nYPoints = 1;
    OperationRunConfig noHeight = program(0, 0, 10, 10);
    noHeight.bAutoLeveling = true;
    noHeight.dClearanceHeight = 0;
    const Case cases[] = {{"far corner", farCorner}, {"below", below}, {"nan", nan},
                          {"inverted", inverted}, {"probe off the program", probeOff},
                          {"one row", oneRow}, {"no height", noHeight}};
    for (const Case &k : cases)
        EXPECT_FALSE(jobui::runConfigCommand(k.config, true, kWork)) << k.name;
    // The limits are inclusive and apply on both sides of zero. This program spans 680 by 480, so
    // it is the corners that are compared with the work size, not the span.
    EXPECT_TRUE(jobui::runConfigCommand(program(-340, -240, 340, 240), true, kWork));
}
