// The tool list operations: type key names, a geometry-only copy and a list with each name once.
#include <project/internal/ToolListOps.h>

#include <gtest/gtest.h>

namespace {

TEST(ToolListOps, TypeKeysAreSpelledAsStored)
{
    const char *const expected[] = {"Ball_Nose", "FlatEnd",   "V_bit", "Engraving",
                                    "Bull_Nose", "Drill", "Thread"};
    for (int code = 0; code < 7; ++code)
        EXPECT_EQ(ToolListOps::toolTypeKey(code).toStdString(), expected[code]) << code;
    EXPECT_TRUE(ToolListOps::toolTypeKey(-1).isEmpty());
    EXPECT_TRUE(ToolListOps::toolTypeKey(7).isEmpty());
}

TEST(ToolListOps, GeometryCopyLeavesCuttingValuesAtDefaults)
{
    Tool source;
    source.setId(QStringLiteral("t9"));
    source.setToolName(QStringLiteral("Thread M3"));
    source.setToolNumber(4);
    source.setToolType(6);
    source.setDiameter(2.4);
    source.setAngle(60.0);
    source.setTipDiameter(0.3);
    source.setHalfAngle(20.0);
    source.setCornerRadius(0.25);
    source.setThreadSpecification(3.0);
    source.setPitch(0.5);
    source.setDrillDiameter(2.5);
    source.setFeedrate(777);
    source.setSpindleSpeed(18000);
    ToolMaterialProperty wood;
    wood.propertiesId = QStringLiteral("p1");
    wood.feedRate = 900;
    source.setMaterialParams({wood});

    const std::unique_ptr<Tool> copy = ToolListOps::copyToolGeometry(source);
    const Tool defaults;
    EXPECT_EQ(copy->getToolName(), source.getToolName());
    EXPECT_EQ(copy->getToolNumber(), 4);
    EXPECT_EQ(copy->getToolType(), 6);
    EXPECT_DOUBLE_EQ(copy->getDiameter(), 2.4);
    EXPECT_DOUBLE_EQ(copy->getAngle(), 60.0);
    EXPECT_DOUBLE_EQ(copy->getTipDiameter(), 0.3);
    EXPECT_DOUBLE_EQ(copy->getHalfAngle(), 20.0);
    EXPECT_DOUBLE_EQ(copy->getCornerRadius(), 0.25);
    EXPECT_DOUBLE_EQ(copy->getThreadSpecification(), 3.0);
    EXPECT_DOUBLE_EQ(copy->getPitch(), 0.5);
    EXPECT_DOUBLE_EQ(copy->getDrillDiameter(), 2.5);
    ASSERT_EQ(copy->getMaterialParams().size(), 1);
    EXPECT_EQ(copy->getMaterialParams().front(), wood);
    // A tool of its own: a fresh identifier, not the source's.
    EXPECT_NE(copy->getId(), source.getId());
    EXPECT_EQ(copy->getFeedrate(), defaults.getFeedrate());
    EXPECT_EQ(copy->getSpindleSpeed(), defaults.getSpindleSpeed());
}

TEST(ToolListOps, EachNameKeepsItsFirstTool)
{
    const auto tool = [](const char *name, int number) {
        Tool t;
        t.setToolName(QString::fromLatin1(name));
        t.setToolNumber(number);
        return t;
    };
    const QList<Tool> unique = ToolListOps::uniqueToolsByName(
        {tool("A", 1), tool("B", 2), tool("A", 3), tool("C", 4), tool("B", 5), tool("a", 6)});
    ASSERT_EQ(unique.size(), 4);
    const int numbers[] = {1, 2, 4, 6};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(unique.at(i).getToolNumber(), numbers[i]);
    EXPECT_TRUE(ToolListOps::uniqueToolsByName({}).isEmpty());
}

} // namespace
