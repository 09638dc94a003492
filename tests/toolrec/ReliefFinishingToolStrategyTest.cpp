// Relief finishing tools by the fixed rules: tips 0.5 and 0.3 for metal, with ball noses up
// to 2 mm, and one 0.3 tip for other stock.

#include "ToolrecFakes.h"

#include <toolrec/ReliefFinishingToolStrategy.h>

#include <gtest/gtest.h>

using namespace toolrec_test;

namespace {

// These tools share category 3 and a 6 mm cutter and shank, so tip diameter and id are what tell
// them apart.
Tool tip(const QString &id, double t)
{
    Tool e = makeTool(id, 3, 6, 6, 1);
    e.setTipDiameter(t);
    return e;
}

QStringList ids(const QList<Tool> &tools)
{
    QStringList out;
    for (const Tool &t : tools)
        out << t.getId();
    return out;
}

} // namespace

TEST(ReliefFinishingToolStrategy, MetalStockGetsTwoTipsAndSmallBallNoses)
{
    InstalledFakes fakes;
    // e03 stands before e03b, so position decides between equal tips, and b30 lies past the 2 mm
    // ball nose bound.
    fakes.library.tools = {tip("e05", 0.5), tip("e03", 0.3), tip("e03b", 0.3),
                           makeTool("b10", 0, 1.0, 6, 1), makeTool("b15", 0, 1.5, 6, 1),
                           makeTool("b20", 0, 2.0, 6, 1), makeTool("b30", 0, 3.0, 6, 1)};
    const QList<RecommendedTool> metal = ReliefFinishingToolStrategy().recommendFinishingTools();
    ASSERT_EQ(metal.size(), 2);
    EXPECT_EQ(metal[0].tool.getId(), "e05");
    // The bound includes 2.0 itself, so b20 is in and b30 is out. The chosen e05 is not repeated
    // among its own candidates.
    EXPECT_EQ(ids(metal[0].candidates), QStringList({"b10", "b15", "b20"}));
    EXPECT_EQ(metal[1].tool.getId(), "e03"); // the first 0.3 tip in library order
    // Here the chosen e03 does stay in its list, the tips come before the ball noses, and b20 is
    // no longer offered.
    EXPECT_EQ(ids(metal[1].candidates), QStringList({"e03", "e03b", "b10", "b15"}));

    fakes.project.f.materialMetalDuty = 0;
    const QList<RecommendedTool> other = ReliefFinishingToolStrategy().recommendFinishingTools();
    ASSERT_EQ(other.size(), 1);
    EXPECT_EQ(other[0].tool.getId(), "e03");
    // Ball noses come first and tips after them, both in library order; b30 is back because the 2
    // mm bound applies to metal.
    EXPECT_EQ(ids(other[0].candidates), QStringList({"b10", "b15", "b20", "b30", "e05", "e03", "e03b"}));
}

TEST(ReliefFinishingToolStrategy, NoChucksStillGivesItsEntries)
{
    InstalledFakes fakes;
    fakes.library.tools = {tip("e05", 0.5)};
    fakes.project.f.chuckDiameters.clear();
    fakes.project.f.chuckCodes.clear();
    const QList<RecommendedTool> metal = ReliefFinishingToolStrategy().recommendFinishingTools();
    // The entry count stays at two without a chuck, so a caller has to test for an empty tool id,
    // not for an empty list.
    ASSERT_EQ(metal.size(), 2);
    EXPECT_TRUE(metal[0].tool.getId().isEmpty());
    EXPECT_TRUE(metal[0].candidates.isEmpty());
    // Chuck codes count as chucks here too.
    fakes.project.f.chuckCodes = {3};
    EXPECT_EQ(ReliefFinishingToolStrategy().recommendFinishingTools()[0].tool.getId(), "e05");
}
