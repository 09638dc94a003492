// The fixed 2D choices: chamfer and drill filters, the drill that makes the hole it is
// chosen for, the tool order and the 2D routes.

#include "ToolrecFakes.h"

#include <toolrec/OperationToolChoice.h>
#include <toolrec/ToolFilter.h>
#include <toolrec/ToolRecommendationAPI.h>

#include <gtest/gtest.h>

using namespace toolrec_test;

// Base for the 2D tests. googletest builds a new fixture object for each test, so each starts with
// its own fakes, but the ToolFilter cache outlives them. It is cleared before and after, otherwise
// results from one test's library could reach the next.
class OperationChoice : public ::testing::Test
{
protected:
    void SetUp() override { ToolFilter::clearCache(); }
    void TearDown() override { ToolFilter::clearCache(); }

    // Flattens the first recommended tool and its candidates into one list with the chosen tool in
    // front, so a test can check choice and order together. A result without tools gives an empty
    // list.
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
    // All flutes are 20 long, so at depth 5 the diameter and type alone decide. The drills are out
    // of order, which shows that the result is sorted.
    fakes.library.tools = {makeTool("d314", 5, 3.14, 6, 1, 20), makeTool("d305", 5, 3.05, 6, 1, 20),
                           makeTool("d310", 5, 3.10, 6, 1, 20), makeTool("d316", 5, 3.16, 6, 1, 20),
                           makeTool("f2", 1, 2, 6, 1, 20), makeTool("f3175", 1, 3.175, 6, 1, 20),
                           makeTool("f4", 1, 4, 6, 1, 20), makeTool("f6", 1, 6, 6, 1, 20)};
    // A 3.14 mm drill would cut a 3.05 mm hole oversize: it is not offered.
    RecommendationResult r =
        OperationToolChoice::recommendDrill2D(DrillToolRequest::fromProject("D", 0, 3.05, 5));
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(idsOf(r), QStringList{"d305"});
    // For a 3.1 mm hole the drills of 3.14 and 3.16 are too wide. The two that remain come
    // smallest first, the opposite of the milling order below.
    r = OperationToolChoice::recommendDrill2D(DrillToolRequest::fromProject("D", 0, 3.1, 5));
    EXPECT_EQ(idsOf(r), QStringList({"d305", "d310"}));
    // Milling: the largest flat end narrower than the hole first.
    r = OperationToolChoice::recommendDrill2D(DrillToolRequest::fromProject("D", 1, 4, 5));
    // The 4 mm tool is as wide as the hole and therefore not narrower, so 3.175 leads and 2
    // follows.
    EXPECT_EQ(idsOf(r), QStringList({"f3175", "f2"}));

    // A hole diameter of 0 means nothing usable is selected. This is refused as a bad request with
    // status 5, whereas status 1 below means that the request was fine but no tool suits it.
    r = OperationToolChoice::recommendDrill2D(DrillToolRequest::fromProject("D", 0, 0, 5));
    EXPECT_EQ(r.status, 5);
    EXPECT_TRUE(r.error.message.startsWith("No hole object selected"));
    // The depth equals the flute length of 20, and the flute has to be strictly longer, so every
    // tool drops out. The empty name makes the error fall back to the general title 2D Drill.
    r = OperationToolChoice::recommendDrill2D(DrillToolRequest::fromProject("", 0, 3.1, 20));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.error.message, "No tool has flute length greater than machining depth.");
    EXPECT_EQ(r.error.toolpathName, "2D Drill");
    // The box says how deep the holes go, and for a hole no drill fits, how small it is.
    EXPECT_EQ(r.error.displayText(),
              "[2D Drill] No tool has flute length greater than machining depth.\n"
              "Machining depth: 20 mm");
    // The narrowest drill is 3.05. The 2 mm tool would go into the hole but is a flat end, which
    // drilling mode does not use.
    r = OperationToolChoice::recommendDrill2D(DrillToolRequest::fromProject("D", 0, 2.5, 5));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.error.message, "No drill matches the minimum hole diameter.");
    EXPECT_TRUE(r.error.displayText().endsWith("\nSmallest selected hole: 2.5 mm"))
        << r.error.displayText().toStdString();
    // Only 0 for drilling and 1 for milling are used above; a mode of 3 must end in an error and
    // not in a default choice.
    r = OperationToolChoice::recommendDrill2D(DrillToolRequest::fromProject("D", 3, 3.1, 5));
    EXPECT_EQ(r.error.message, "Unknown machining model.");
}

TEST_F(OperationChoice, ChamferTakesTheSmallestVBitWithALongerFlute)
{
    // v3 has a flute of 4 and v6 one of 10, while f3 is no V-bit and must not be offered whatever
    // its flute length.
    fakes.library.tools = {makeTool("v6", 2, 6, 6, 1, 10), makeTool("v3", 2, 3, 6, 1, 4),
                           makeTool("f3", 1, 3, 6, 1, 10)};
    RecommendationResult r = OperationToolChoice::recommendChamfer2D(ChamferToolRequest::fromProject(2));
    EXPECT_EQ(idsOf(r), QStringList({"v3", "v6"}));
    // A flute of 4 is not longer than a depth of 4, so v3 drops out and v6 is left. At depth 10
    // the same rule removes v6 as well.
    r = OperationToolChoice::recommendChamfer2D(ChamferToolRequest::fromProject(4));
    EXPECT_EQ(idsOf(r), QStringList{"v6"});
    r = OperationToolChoice::recommendChamfer2D(ChamferToolRequest::fromProject(10));
    EXPECT_EQ(r.status, 1);
    // Counts the whole library, including the flat end that could not be a candidate.
    EXPECT_EQ(r.error.libraryCount, 3);
    EXPECT_EQ(r.error.message, "No chamfer tool has flute length greater than machining depth.");
    EXPECT_TRUE(r.error.displayText().endsWith("\nMachining depth: 10 mm"))
        << r.error.displayText().toStdString();
    // Without a material id the request is incomplete, so it is refused with status 5 before the
    // flute length matters: v3 and v6 would both suit a depth of 1.
    fakes.project.f.materialId.clear();
    r = OperationToolChoice::recommendChamfer2D(ChamferToolRequest::fromProject(1));
    EXPECT_EQ(r.status, 5);
    EXPECT_EQ(r.error.message, RecommendationError::messageForCode(5));
}

TEST_F(OperationChoice, ToolOrderAndHelpers)
{
    Tool a = makeTool("1", 1, 3, 6, 0, 10), b = makeTool("2", 1, 3, 3.175, 0, 10);
    EXPECT_TRUE(OperationToolChoice::toolLess(a, b)); // larger shank first
    // With the shanks made equal, the name decides, and case is ignored: abc comes before ABD
    // because c precedes d. Comparing character codes would put the capitals first.
    a.setToolName("abc");
    b.setToolName("ABD");
    b.setHandleDiameter(6);
    EXPECT_TRUE(OperationToolChoice::toolLess(a, b));
    EXPECT_FALSE(OperationToolChoice::toolLess(b, a));
    QList<Tool> list;
    // Adding the same tool again and adding the empty tool both leave the list unchanged, so its
    // size stays 1.
    OperationToolChoice::appendToolIfNew(list, a);
    OperationToolChoice::appendToolIfNew(list, a);
    OperationToolChoice::appendToolIfNew(list, noTool());
    EXPECT_EQ(list.size(), 1);
    EXPECT_EQ(OperationToolChoice::roughingReserveFor("3d_feature_finishing"), 0);
    EXPECT_EQ(OperationToolChoice::roughingReserveFor("3d_feature_roughing"), 0.1);
    // A flute of exactly 10 is not longer than a depth of 10, the same strict rule that the drill
    // and chamfer choices follow.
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
    // A marker value: if the route put its own operation name into the caller's request, this text
    // would be gone afterwards. The 3D routes below do write into the request they are given.
    req.operation = "keep";
    req.endDepth = 5;
    req.meshIds = {"m1"};
    const RecommendationResult r = OperationToolChoice::recommendContour2D(req);
    EXPECT_EQ(req.operation, "keep");
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(r.tools[0].tool.getId(), "F6n");
}

// Adds a small library and resets the recommendation engines. SetUp hides the base version, so it
// has to call it for the cache to be cleared; TearDown is inherited as it stands.
class OperationChoice3D : public OperationChoice
{
protected:
    void SetUp() override
    {
        OperationChoice::SetUp();
        ToolRecommendationAPI::resetEngines();
        fakes.library.tools = {makeTool("F6", 1, 6, 6, 1, 30), makeTool("F1", 1, 1, 6, 1, 8),
                               makeTool("B2", 0, 2, 6, 1, 8)};
    }
    // Sets only the name, stage and mesh. Depth, operation and the rest keep their defaults, so
    // the tests can see what the route itself fills in.
    RecommendationRequest request(const char *stage) const
    {
        RecommendationRequest r;
        r.name = "Step";
        r.stage = QLatin1String(stage);
        r.meshIds = {"m1"};
        return r;
    }
};

TEST_F(OperationChoice3D, ContourTakesItsDepthAndWritesItBack)
{
    RecommendationRequest r = request("contour");
    // Takes the depth from the stock, so it is 20 here although the selection has not been given a
    // known depth.
    r.useStockHeight = true;
    const RecommendationResult out = OperationToolChoice::recommendContour3D(r);
    EXPECT_EQ(out.status, 0) << out.error.message.toStdString();
    EXPECT_EQ(r.machiningEndDepth, 20); // the fake stock's height
    EXPECT_EQ(r.operation, "3d_feature_contour");
    // The request had no contour mode, so the route filled in boundary. The next case shows that a
    // mode already set is kept.
    EXPECT_EQ(r.contourMode, "boundary");
    EXPECT_TRUE(r.materialId.isEmpty()); // project fields stay the item's

    RecommendationRequest kept = request("contour");
    kept.contourMode = "inside";
    fakes.selection.depthKnown = true;
    fakes.selection.depth = 7;
    OperationToolChoice::recommendContour3D(kept);
    EXPECT_EQ(kept.contourMode, "inside");
    EXPECT_EQ(kept.machiningEndDepth, 7);

    // Neither the stock nor the selection gives a depth now. The route refuses with status 5, and
    // the caller's depth stays 0.
    fakes.selection.depthKnown = false;
    RecommendationRequest unknown = request("contour");
    const RecommendationResult refused = OperationToolChoice::recommendContour3D(unknown);
    EXPECT_EQ(refused.status, 5);
    EXPECT_EQ(refused.error.message, "Unable to compute machining depth from the selected objects.");
    EXPECT_EQ(unknown.machiningEndDepth, 0);
}

TEST_F(OperationChoice3D, HoleMillingNeedsDepthAndRadius)
{
    RecommendationRequest r = request("");
    r.machiningEndDepth = 5;
    r.minCornerRadius = 0;
    // The box is 2.5 wide, the diameter that belongs to the radius of 1.25 used further down.
    fakes.selection.boxes["m1"] = {{0, 0, 0}, {2.5, 2.5, 5}};
    // A radius of 0 passes the checks here; the rules then find no tool that small.
    EXPECT_EQ(OperationToolChoice::recommendHoleMilling3D(r).status, 1);
    EXPECT_EQ(r.operation, "3d_feature_hole_milling");
    // A radius of 1.25 means a hole 2.5 wide. The 6 mm tool cannot enter it, and the 1 mm flat end
    // is expected rather than the 2 mm tool of type 0.
    r.minCornerRadius = 1.25f;
    const RecommendationResult ok = OperationToolChoice::recommendHoleMilling3D(r);
    ASSERT_EQ(ok.status, 0) << ok.error.message.toStdString();
    EXPECT_EQ(ok.tools[0].tool.getId(), "F1");
    // A negative radius stands for an unknown diameter and is refused before the rules run, unlike
    // the radius of 0 above.
    r.minCornerRadius = -1;
    const RecommendationResult refused = OperationToolChoice::recommendHoleMilling3D(r);
    EXPECT_EQ(refused.error.message, "Unable to compute hole diameter from the current selection.");
    EXPECT_EQ(refused.error.stage, "hole_milling");
}

TEST_F(OperationChoice3D, PocketReserveAndFinishingWithoutWalls)
{
    // The fake selection reports no vertical face yet, and roughing cannot do without one because
    // its depth comes from that face's height.
    RecommendationRequest rough = request("roughing");
    EXPECT_EQ(OperationToolChoice::recommendPocket3D(rough).error.message,
              "No valid vertical face found for the current selection.");
    fakes.selection.faceHeightFound = true;
    fakes.selection.faceHeight = 6;
    OperationToolChoice::recommendPocket3D(rough);
    EXPECT_DOUBLE_EQ(rough.zReserveThickness, 0.1);
    EXPECT_EQ(rough.machiningEndDepth, 6);
    // The same request is used again: the reserve goes from 0.1 to 0.4, so it is worked out anew
    // on each call and an earlier value is not kept.
    fakes.project.f.materialMetalDuty = 0;
    OperationToolChoice::recommendPocket3D(rough);
    EXPECT_DOUBLE_EQ(rough.zReserveThickness, 0.4);

    fakes.selection.faceHeightFound = false;
    // Finishing accepts a selection without vertical faces. Depth and reserve are both 0, and the
    // request is not turned down as invalid.
    RecommendationRequest finish = request("finishing");
    const RecommendationResult out = OperationToolChoice::recommendPocket3D(finish);
    EXPECT_EQ(finish.machiningEndDepth, 0);
    EXPECT_EQ(finish.zReserveThickness, 0);
    EXPECT_NE(out.status, 5) << out.error.message.toStdString();

    // A selection flat in X is refused after the write-back.
    fakes.selection.boxes["m1"] = {{3, 0, 0}, {3, 40, 10}};
    fakes.selection.faceHeightFound = true;
    RecommendationRequest flat = request("roughing");
    const RecommendationResult refused = OperationToolChoice::recommendPocket3D(flat);
    EXPECT_EQ(refused.error.message, "No valid selection bounding box for 3D tool recommendation.");
    EXPECT_EQ(refused.error.reasons, QStringList{"Unable to compute XY bounds from the selected objects."});
    // The depth of 6 is in the caller's request although the call failed, so a changed request
    // does not mean that a tool was found.
    EXPECT_EQ(flat.machiningEndDepth, 6);
}

TEST_F(OperationChoice3D, FinishingToolsReachTheLowestFaceWithTheirFlutes)
{
    // A bowl 10 mm deep has no vertical wall: the ball must still reach its floor.
    fakes.library.tools = {makeTool("B1", 0, 1, 6, 1, 3), makeTool("B4", 0, 4, 6, 1, 12),
                           makeTool("B6", 0, 6, 6, 1, 18)};
    // The depth now comes from the reach of 10 alone. B1 with its flute of 3 must not appear as
    // the choice or as a candidate, while B4 with 12 and B6 with 18 are long enough.
    fakes.selection.faceHeightFound = false;
    fakes.selection.reachKnown = true;
    fakes.selection.reach = 10.0;
    RecommendationRequest finish = request("finishing");
    const RecommendationResult out = OperationToolChoice::recommendPocket3D(finish);
    ASSERT_EQ(out.status, 0) << out.error.message.toStdString();
    EXPECT_DOUBLE_EQ(finish.machiningEndDepth, 10.0);
    ASSERT_FALSE(out.tools.isEmpty());
    EXPECT_GE(out.tools[0].tool.getFluteLength(), 10.0) << out.tools[0].tool.getId().toStdString();
    for (const Tool &t : out.tools[0].candidates)
        EXPECT_GE(t.getFluteLength(), 10.0) << t.getId().toStdString();

    // The taller of the wall and the reach decides.
    fakes.selection.faceHeightFound = true;
    fakes.selection.faceHeight = 14.0;
    RecommendationRequest walled = request("finishing");
    const RecommendationResult tall = OperationToolChoice::recommendPocket3D(walled);
    ASSERT_EQ(tall.status, 0) << tall.error.message.toStdString();
    EXPECT_DOUBLE_EQ(walled.machiningEndDepth, 14.0);
    EXPECT_EQ(tall.tools[0].tool.getId(), "B6");

    // Deeper than any flute: no tool, and the user is told why.
    fakes.selection.faceHeightFound = false;
    fakes.selection.reach = 25.0;
    RecommendationRequest deep = request("finishing");
    const RecommendationResult none = OperationToolChoice::recommendPocket3D(deep);
    EXPECT_NE(none.status, 0);
    // The reasons are joined into one string so that the check does not depend on how many there
    // are or in which order they come.
    EXPECT_TRUE(
        none.error.reasons.join(QLatin1Char('|')).contains("Flute shorter than the cut depth"))
        << none.error.reasons.join(QLatin1Char('|')).toStdString();
}
