// The fixed 2D choices: chamfer and drill filters, the drill that makes the hole it is
// chosen for, the tool order and the 2D routes.

#include "ToolrecFakes.h"

#include <toolrec/OperationToolChoice.h>
#include <toolrec/ToolFilter.h>
#include <toolrec/ToolRecommendationAPI.h>

#include <gtest/gtest.h>

using namespace toolrec_test;

class OperationChoice : public ::testing::Test
{
protected:
    void SetUp() override { ToolFilter::clearCache(); }
    void TearDown() override { ToolFilter::clearCache(); }

    QStringList idsOf(const RecommendationResult &r) const
    {
        QStringList ids;
        if (r.tools.isEmpty())
            return ids;
        ids << r.tools[0].tool.getId();
        for (const Tool &t : r.tools[0].candidates)
            ids << t.getId();
        return ids;
    }

    InstalledFakes fakes;
};

TEST_F(OperationChoice, DrillMakesTheHoleItIsChosenFor)
{
    fakes.library.tools = {makeTool("d314", 5, 3.14, 6, 1, 20), makeTool("d305", 5, 3.05, 6, 1, 20),
                           makeTool("d310", 5, 3.10, 6, 1, 20), makeTool("d316", 5, 3.16, 6, 1, 20),
                           makeTool("f2", 1, 2, 6, 1, 20), makeTool("f3175", 1, 3.175, 6, 1, 20),
                           makeTool("f4", 1, 4, 6, 1, 20), makeTool("f6", 1, 6, 6, 1, 20)};
    // A 3.14 mm drill would cut a 3.05 mm hole oversize: it is not offered.
    RecommendationResult r =
        OperationToolChoice::recommendDrill2D(DrillToolRequest::fromProject("D", 0, 3.05, 5));
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(idsOf(r), QStringList{"d305"});
    r = OperationToolChoice::recommendDrill2D(DrillToolRequest::fromProject("D", 0, 3.1, 5));
    EXPECT_EQ(idsOf(r), QStringList({"d305", "d310"}));
    // Milling: the largest flat end narrower than the hole first.
    r = OperationToolChoice::recommendDrill2D(DrillToolRequest::fromProject("D", 1, 4, 5));
    EXPECT_EQ(idsOf(r), QStringList({"f3175", "f2"}));

    r = OperationToolChoice::recommendDrill2D(DrillToolRequest::fromProject("D", 0, 0, 5));
    EXPECT_EQ(r.status, 5);
    EXPECT_TRUE(r.error.message.startsWith("No hole object selected"));
    r = OperationToolChoice::recommendDrill2D(DrillToolRequest::fromProject("", 0, 3.1, 20));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.error.message, "No tool has flute length greater than machining depth.");
    EXPECT_EQ(r.error.toolpathName, "2D Drill");
    r = OperationToolChoice::recommendDrill2D(DrillToolRequest::fromProject("D", 3, 3.1, 5));
    EXPECT_EQ(r.error.message, "Unknown machining model.");
}

TEST_F(OperationChoice, ChamferTakesTheSmallestVBitWithALongerFlute)
{
    fakes.library.tools = {makeTool("v6", 2, 6, 6, 1, 10), makeTool("v3", 2, 3, 6, 1, 4),
                           makeTool("f3", 1, 3, 6, 1, 10)};
    RecommendationResult r = OperationToolChoice::recommendChamfer2D(ChamferToolRequest::fromProject(2));
    EXPECT_EQ(idsOf(r), QStringList({"v3", "v6"}));
    r = OperationToolChoice::recommendChamfer2D(ChamferToolRequest::fromProject(4));
    EXPECT_EQ(idsOf(r), QStringList{"v6"});
    r = OperationToolChoice::recommendChamfer2D(ChamferToolRequest::fromProject(10));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.error.libraryCount, 3);
    EXPECT_EQ(r.error.message, "No chamfer tool has flute length greater than machining depth.");
    fakes.project.f.materialId.clear();
    r = OperationToolChoice::recommendChamfer2D(ChamferToolRequest::fromProject(1));
    EXPECT_EQ(r.status, 5);
    EXPECT_EQ(r.error.message, RecommendationError::messageForCode(5));
}

TEST_F(OperationChoice, ToolOrderAndHelpers)
{
    Tool a = makeTool("1", 1, 3, 6, 0, 10), b = makeTool("2", 1, 3, 3.175, 0, 10);
    EXPECT_TRUE(OperationToolChoice::toolLess(a, b)); // larger shank first
    a.setToolName("abc");
    b.setToolName("ABD");
    b.setHandleDiameter(6);
    EXPECT_TRUE(OperationToolChoice::toolLess(a, b));
    EXPECT_FALSE(OperationToolChoice::toolLess(b, a));
    QList<Tool> list;
    OperationToolChoice::appendToolIfNew(list, a);
    OperationToolChoice::appendToolIfNew(list, a);
    OperationToolChoice::appendToolIfNew(list, noTool());
    EXPECT_EQ(list.size(), 1);
    EXPECT_EQ(OperationToolChoice::roughingReserveFor("3d_feature_finishing"), 0);
    EXPECT_EQ(OperationToolChoice::roughingReserveFor("3d_feature_roughing"), 0.1);
    EXPECT_EQ(OperationToolChoice::keepLongerFlutes({a}, 10).size(), 0);
    EXPECT_EQ(OperationToolChoice::keepLongerFlutes({a}, 0).size(), 1);
}

TEST_F(OperationChoice, ContourRouteLeavesTheCallersRequestAlone)
{
    ToolRecommendationAPI::resetEngines();
    fakes.project.f.materialName = "Wood";
    fakes.library.tools = {makeTool("F6n", 1, 6, 6, 0, 20), makeTool("F3", 1, 3, 6, 1, 12)};
    Recommendation2DRequest req;
    req.name = "Contour-1";
    req.operation = "keep";
    req.endDepth = 5;
    req.meshIds = {"m1"};
    const RecommendationResult r = OperationToolChoice::recommendContour2D(req);
    EXPECT_EQ(req.operation, "keep");
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(r.tools[0].tool.getId(), "F6n");
}
