/*
 * Checks how deep a V bit may carve, and that a step-over set in millimetres also yields the
 * matching percentage. The table rows go through vbit() into vCarveMaxDepth(), and each row
 * expects either a finite depth or a refusal that carries an error text.
 */
#include <project/Tool.h>
#include <sections/VCarveDepth.h>

#include <gtest/gtest.h>

#include <cmath>

namespace {

Tool vbit(double diameter, double angle, double tip = 0.0)
{
    Tool t;
    t.setToolName(QStringLiteral("V"));
    t.setToolType(2);
    t.setDiameter(diameter);
    t.setAngle(angle);
    t.setTipDiameter(tip);
    return t;
}

struct DepthCase
{
    const char *name;
    double diameter, angle, tip;
    bool flat;
    // Rows with flat set to false pass 0 here.
    double flatDepth;
    double expected; // NAN: refused
};

class VCarveDepthTest : public ::testing::TestWithParam<DepthCase>
{
};

TEST_P(VCarveDepthTest, DepthOrRefusal)
{
    const DepthCase &c = GetParam();
    const VCarveDepth d = vCarveMaxDepth(vbit(c.diameter, c.angle, c.tip), c.flat, c.flatDepth);
    // NAN compares unequal even to itself, so the refusal rows can only be told apart with isnan.
    if (std::isnan(c.expected)) {
        EXPECT_FALSE(d.ok());
        EXPECT_FALSE(d.error.isEmpty());
    } else {
        ASSERT_TRUE(d.ok()) << d.error.toStdString();
        EXPECT_NEAR(d.maxDepth, c.expected, 1e-4);
        EXPECT_TRUE(std::isfinite(d.maxDepth));
    }
}

// The expected depth is (diameter - tip) / 2 / tan(angle / 2). Sixty gives 6.35 / tan 30° =
// 10.9985 and FlatTipKept gives (6.35 - 0.35) / 2 / tan 45° = 3.0. A flat depth can only lower the
// result: 1.0 caps 3.175, while 5.0 leaves it alone.
INSTANTIATE_TEST_SUITE_P(
    Bits, VCarveDepthTest,
    ::testing::Values(DepthCase{"Ninety", 6.35, 90, 0, false, 0, 3.175},
                      DepthCase{"Sixty", 12.7, 60, 0, false, 0, 10.9985},
                      DepthCase{"FlatDepthCaps", 6.35, 90, 0, true, 1.0, 1.0},
                      DepthCase{"FlatDepthAboveKeeps", 6.35, 90, 0, true, 5.0, 3.175},
                      DepthCase{"FlatTipKept", 6.35, 90, 0.35, false, 0, 3.0},
                      DepthCase{"ZeroAngleRefused", 6.35, 0, 0, false, 0, NAN},
                      DepthCase{"StraightAngleRefused", 6.35, 180, 0, false, 0, NAN},
                      DepthCase{"TipAsWideRefused", 3, 90, 3, false, 0, NAN}),
    [](const auto &param) { return std::string(param.param.name); });

TEST(ClearanceStepOverTest, MillimetresStayMillimetresAndPercentFollows)
{
    Tool flat;
    flat.setToolType(1);
    flat.setDiameter(6.0);
    setClearanceStepOverMM(flat, 2.4);
    EXPECT_DOUBLE_EQ(flat.getStepOverMM(), 2.4);
    // 2.4 mm of a 6.0 mm diameter is 40 percent.
    EXPECT_DOUBLE_EQ(flat.getStepOver(), 40.0);
}

} // namespace
