// The drilling and chamfer jobs without a 3D view: their requests from the records and tools,
// the order of their refusals, the operation's own faces of solid models during a job, and the
// messages the user reads for every answer.
#include "ControllerFixture.h"

#include <cam/Relief3DGenerator.h>
#include <cam/RotaryReliefGenerator.h>
#include <cam/TangentialCutGenerator.h>
#include <cam/ThreadPathRequest.h>
#include <preview/ToolpathBuilder.h>
#include <project/PathType.h>
#include <project/operation/Chamfer2DPath.h>
#include <project/operation/Chamfer3DPath.h>
#include <project/operation/Contour2DPath.h>
#include <project/operation/Contour3DPath.h>
#include <project/operation/TangentialCutPath.h>
#include <project/operation/PathRamping.h>
#include <project/operation/SupportTabInfo.h>
#include <project/operation/Drill2DPath.h>
#include <project/operation/Drill3DPath.h>
#include <project/operation/LaserImagePath.h>
#include <project/operation/LaserVectorPath.h>
#include <project/operation/Pocket3DPath.h>
#include <project/operation/Thread2DPath.h>
#include <project/operation/Thread3DPath.h>
#include <project/operation/VCarvePath.h>
#include <project/operation/VToolPath.h>
#include <render/primitives/Geometry.h>
#include <render/scene/AxisNodeMesh.h>
#include <workarea/internal/FaceSelectionScope.h>

#include <QCoreApplication>
#include <QTranslator>

#include <cmath>

namespace controllertest {
namespace {

using toolpath::PathGenParams;

// Starts from a 6 mm flat tool and replaces the values that describe a cone. Type 2 is judged by
// its full angle and type 3 by its half angle and tip diameter, so callers pass 0 for what their
// type doesn't use. Callers release the returned tool into a record's addTool.
std::unique_ptr<Tool> coneTool(int type, double angle, double halfAngle, double tip)
{
    std::unique_ptr<Tool> tool = flatTool(6.0, 4, QStringLiteral("cone"));
    tool->setToolType(type);
    tool->setAngle(angle);
    tool->setHalfAngle(halfAngle);
    tool->setTipDiameter(tip);
    return tool;
}

// Works on any record with setDepth. The last layer and a finishing step of 0.3 are switched on
// each time, so that a request which has to drop them, such as the chamfer's, can be seen to do
// so.
template <typename Record> void setDepths(Record &record, double start, double end)
{
    PathDepth depth;
    depth.setStartDepth(start);
    depth.setEndDepth(end);
    depth.setEnablelastlayer(true);
    depth.setFinishStepDown(0.3);
    record.setDepth(depth);
}

// Requests are built from the record and its tool alone, so this and the other plain TESTs need no
// scene and ask the controller's instance directly.
TEST(ControllerToolJobs, DrillRequestsTakeTheRetractThroughItsTable)
{
    Drill2DPath record;
    PathGenParams p;
    // The record has no tool yet. This answer has to come before any tool value is read.
    EXPECT_EQ(DesignAreaController::instance()->requests().drill2DRequest(record, p),
              DesignAreaController::kNoTool);
    record.addTool(flatTool(3.0, 2, QStringLiteral("3 Drill")).release());
    setDepths(record, 0.5, 6.0);
    record.setEnableStartPosition(true);
    record.setRetractZ(2.5);
    record.setRetractDistance(1.5);
    // Positions 0, 1 and 2 map to the modes of the same number. 3 and -1 lie outside the table and
    // fall back to mode 0.
    for (const auto &[position, mode] : {std::pair{0, 0}, {1, 1}, {2, 2}, {3, 0}, {-1, 0}}) {
        record.setRetractPosition(position);
        ASSERT_EQ(DesignAreaController::instance()->requests().drill2DRequest(record, p), 0);
        EXPECT_EQ(p.retractMode, mode) << "retract position " << position;
    }
    // The values below come from the loop's last request, the one with position -1. The retract
    // height and distance are thus passed on even when the mode fell back to 0.
    EXPECT_EQ(p.pathKind, toolpath::Drill);
    EXPECT_FLOAT_EQ(p.retractZ, 2.5f);
    EXPECT_FLOAT_EQ(p.retractDistance, 1.5f);
    // The radius is half the tool's diameter of 3.0.
    EXPECT_FLOAT_EQ(p.toolRadius, 1.5f);
    EXPECT_FLOAT_EQ(p.startDepth, 0.5f);
    EXPECT_FLOAT_EQ(p.endDepth, 6.0f);
    EXPECT_TRUE(p.enableStartPosition);

    Drill3DPath solid;
    solid.addTool(flatTool(3.0, 2, QStringLiteral("3 Drill")).release());
    // The 3D record adds an offset of its own. The retract position goes through the same table as
    // in 2D, here 2 to mode 2.
    solid.offset = 0.75;
    solid.setRetractPosition(2);
    ASSERT_EQ(DesignAreaController::instance()->requests().drill3DRequest(solid, p), 0);
    EXPECT_FLOAT_EQ(p.offset, 0.75f);
    EXPECT_EQ(p.retractMode, 2);
    EXPECT_EQ(p.pathKind, toolpath::Drill);
}

TEST(ControllerToolJobs, ChamferRequestFollowsTheToolsCone)
{
    // One row is a tool, the tip offset set on the record and the answer expected. The last three
    // members stay unused for a refused row, because the loop stops at the answer there.
    struct Case
    {
        const char *name;
        int toolType;
        double angle, halfAngle, tip, tipOffset;
        std::int32_t answer;
        float offset = 0.0f, startDepth = 0.0f, endDepth = 0.0f;
    };
    // Depths 0 to 1 below the edge.
    const Case cases[] = {
        {"V-bit of 90 degrees", 2, 90.0, 0.0, 0.0, 0.5, 0, 0.5f, 0.5f, 1.5f},
        {"engraving tool: half the tip", 3, 0.0, 30.0, 0.2, 0.0, 0, 0.1f, 0.0f, 1.0f},
        {"V-bit of 60 degrees", 2, 60.0, 0.0, 0.0, 1.0, 0, float(std::tan(M_PI / 6)), 1.0f, 2.0f},
        {"flat end mill", 1, 90.0, 45.0, 0.0, 0.0, DesignAreaController::kWrongToolType, 0.0f, 0.0f,
         0.0f},
        {"V-bit of no angle", 2, 0.0, 0.0, 0.0, 0.5, DesignAreaController::kToolAngleInvalid, 0.0f,
         0.0f, 0.0f},
        {"engraving tool of a right half angle", 3, 0.0, 90.0, 0.2, 0.0,
         DesignAreaController::kToolAngleInvalid, 0.0f, 0.0f, 0.0f},
        {"V-bit turned inside out", 2, -60.0, 0.0, 0.0, 0.0,
         DesignAreaController::kToolAngleInvalid, 0.0f, 0.0f, 0.0f},
    };
    // The good rows fit one rule: the tip offset is added to both depths, and the sideways offset
    // is the tip offset times the tangent of the half angle, plus half the tip diameter. For 60
    // degrees and a tip offset of 1.0 that is tan(30°) = 0.577 with depths 1 to 2; for the
    // engraving tool 0 + 0.2 / 2 = 0.1 with depths 0 to 1.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Chamfer2DPath record;
        PathGenParams p;
        // Each row starts with an empty record, so the missing tool is told before type or angle
        // can matter.
        EXPECT_EQ(DesignAreaController::instance()->requests().chamfer2DRequest(record, p),
                  DesignAreaController::kNoTool);
        record.addTool(coneTool(c.toolType, c.angle, c.halfAngle, c.tip).release());
        record.chamferTipOffset = c.tipOffset;
        setDepths(record, 0.0, 1.0);
        // The flat end mill carries valid angles and is refused for its type alone. The angle rows
        // have a valid type and fail at angles whose tangent gives no usable width: 0, a half
        // angle of 90 degrees, where the tangent has no bound, and a negative one.
        ASSERT_EQ(DesignAreaController::instance()->requests().chamfer2DRequest(record, p),
                  c.answer);
        if (c.answer != 0)
            continue;
        EXPECT_NEAR(p.offset, c.offset, 1e-5);
        EXPECT_FLOAT_EQ(p.startDepth, c.startDepth);
        EXPECT_FLOAT_EQ(p.endDepth, c.endDepth);
        // setDepths switched the last layer on and set a finishing step of 0.3. A chamfer is cut
        // without either, so the request must clear both and not copy them.
        EXPECT_FALSE(p.enableLastLayer);
        EXPECT_FLOAT_EQ(p.finishStepDown, 0.0f);
        EXPECT_TRUE(p.isChamfer);
        EXPECT_EQ(p.clearDirection, 4);
        EXPECT_TRUE(std::isfinite(p.offset));
    }

    // The side of the edge, and the 3D record's depths below each object's top.
    Chamfer3DPath solid;
    solid.addTool(coneTool(2, 90.0, 0.0, 0.0).release());
    solid.chamferTipOffset = 0.25;
    solid.chamferClearance = 0.4;
    solid.alreadyChamfer = true;
    setDepths(solid, 0.5, 2.0);
    PathGenParams p;
    // Position 0 gives kind 1 and position 1 gives kind 0, the reverse of their numbers, so the
    // position can't be passed on unchanged. 2 follows the line itself, and the unknown 3 is
    // treated like 1.
    for (const auto &[position, kind] :
         {std::pair{0, 1}, {1, 0}, {2, int(toolpath::OnLine)}, {3, 0}}) {
        solid.setContourPosition(position);
        ASSERT_EQ(DesignAreaController::instance()->requests().chamfer3DRequest(solid, p), 0);
        EXPECT_EQ(p.pathKind, kind) << "contour position " << position;
    }
    EXPECT_FLOAT_EQ(p.chamferTipOffset, 0.25f);
    // The record's end depth of 2.0 plus the tip offset of 0.25. The start depth is not part of
    // this value.
    EXPECT_FLOAT_EQ(p.objectEndDepth, 2.25f);
    EXPECT_FLOAT_EQ(p.startDepth, 0.75f);
    // The start depth of 0.5 is counted in here: 0.5 + 2.0 + 0.25 = 2.75. The start above is 0.5 +
    // 0.25.
    EXPECT_FLOAT_EQ(p.endDepth, 2.75f);
    EXPECT_TRUE(p.fromEdges);
    EXPECT_TRUE(p.alreadyChamfered);
    EXPECT_DOUBLE_EQ(p.chamferClearance, 0.4);
}

TEST(ControllerToolJobs, ThreadRequestTakesTheThreadFromTheTool)
{
    Thread2DPath record;
    toolpath::Thread2DPathRequest r;
    EXPECT_EQ(DesignAreaController::instance()->requests().thread2DRequest(record, r),
              DesignAreaController::kNoTool);
    // The half angle of 25 disagrees with the full angle of 60 on purpose: the request's 30 can
    // then only come from halving the full angle.
    std::unique_ptr<Tool> mill = flatTool(4.0, 6, QStringLiteral("M6 mill"));
    mill->setAngle(60.0);
    mill->setHalfAngle(25.0);
    mill->setThreadSpecification(6.0);
    mill->setPitch(1.0);
    mill->setDrillDiameter(5.0);
    record.addTool(mill.release());
    setDepths(record, 0.0, 8.0);
    record.setStartXYZ = true;
    record.zuoXuan = true;
    record.offsetXY = 0.1;

    // Inside: from the pilot hole to the thread; outside: a metric thread's flank.
    record.inSide = true;
    record.fencengshu = 2;
    ASSERT_EQ(DesignAreaController::instance()->requests().thread2DRequest(record, r), 0);
    // Inside, the cut runs from the drill diameter 5 to the thread diameter 6, which is 0.5 on the
    // radius. Split by fencengshu = 2 that is 0.25 a layer.
    EXPECT_DOUBLE_EQ(r.dLayerDepth, 0.25);
    record.inSide = false;
    record.fencengshu = 4;
    ASSERT_EQ(DesignAreaController::instance()->requests().thread2DRequest(record, r), 0);
    // Outside, the drill diameter plays no part. With a pitch of 1 the depth is 1.0825 * 0.5 =
    // 0.54125, and a quarter of it is about 0.1353.
    EXPECT_NEAR(r.dLayerDepth, 1.0825 * 0.5 / 4, 1e-12);
    EXPECT_FALSE(r.bInside);
    EXPECT_FLOAT_EQ(r.params.toolHalfAngle, 30.0f);
    EXPECT_FLOAT_EQ(r.params.toolRadius, 2.0f);
    EXPECT_FLOAT_EQ(r.params.endDepth, 8.0f);
    // The last layer that setDepths switched on does not carry over to a thread.
    EXPECT_FALSE(r.params.enableLastLayer);
    // The record's setStartXYZ is passed on twice, in the general parameters and in the thread's
    // own flag, and the two have to agree.
    EXPECT_TRUE(r.params.enableStartPosition && r.bStartPosition);
    EXPECT_TRUE(r.bLeftHand);
    EXPECT_DOUBLE_EQ(r.dThreadDiameter, 6.0);
    EXPECT_DOUBLE_EQ(r.dPitch, 1.0);
    EXPECT_DOUBLE_EQ(r.dDrillDiameter, 5.0);
    EXPECT_DOUBLE_EQ(r.dOffsetXY, 0.1);
    EXPECT_EQ(r.tool.getToolName(), QStringLiteral("M6 mill"));

    // Layers of no count would each be infinitely deep.
    record.fenCengJiaGong = true;
    record.fencengshu = 0;
    EXPECT_EQ(DesignAreaController::instance()->requests().thread2DRequest(record, r),
              DesignAreaController::kLayerCountInvalid);
    // With fenCengJiaGong off, a count of 0 is accepted. The layer depth is still worked out, so
    // the division by that count has to be avoided for the result to stay finite.
    record.fenCengJiaGong = false;
    ASSERT_EQ(DesignAreaController::instance()->requests().thread2DRequest(record, r), 0);
    EXPECT_TRUE(std::isfinite(r.dLayerDepth));

    // The 3D run: the same thread, with the record's offset.
    Thread3DPath solid;
    toolpath::Thread3DPathRequest r3;
    EXPECT_EQ(DesignAreaController::instance()->requests().thread3DRequest(solid, r3),
              DesignAreaController::kNoTool);
    std::unique_ptr<Tool> mill3 = flatTool(4.0, 6, QStringLiteral("M6 mill"));
    // No half angle is set on this tool, and the request still gets 30 from the full angle.
    mill3->setAngle(60.0);
    mill3->setThreadSpecification(6.0);
    mill3->setPitch(1.0);
    mill3->setDrillDiameter(5.0);
    mill3->setCoolant(1);
    solid.addTool(mill3.release());
    solid.inSide = false;
    solid.fencengshu = 2;
    solid.offset = -1.5;
    ASSERT_EQ(DesignAreaController::instance()->requests().thread3DRequest(solid, r3), 0);
    // The same outside depth as in 2D, 0.54125, over two layers.
    EXPECT_DOUBLE_EQ(r3.dLayerDepth, 0.270625);
    // The offset keeps its sign, so a negative one must not be clamped or made absolute.
    EXPECT_DOUBLE_EQ(r3.dOffset, -1.5);
    EXPECT_FLOAT_EQ(r3.params.toolHalfAngle, 30.0f);
    EXPECT_FALSE(r3.params.coolant);
    solid.inSide = true;
    solid.fencengshu = 4;
    ASSERT_EQ(DesignAreaController::instance()->requests().thread3DRequest(solid, r3), 0);
    // Inside again: (6 - 5) / 2 = 0.5 over four layers.
    EXPECT_DOUBLE_EQ(r3.dLayerDepth, 0.125);
}

TEST(ControllerToolJobs, VToolRequestsOnePerTool)
{
    VToolPath record;
    std::vector<PathGenParams> requests;
    EXPECT_EQ(DesignAreaController::instance()->requests().vToolRequests(record, requests),
              DesignAreaController::kNoTool);
    record.addTool(coneTool(2, 90.0, 0.0, 0.0).release());
    record.addTool(coneTool(2, 60.0, 0.0, 0.0).release());
    setDepths(record, 0.5, 3.0);
    // Path order 4 is not accepted for these requests and becomes 0, as checked in the loop. The 2
    // set later passes unchanged.
    record.setPathOrder(4);
    ASSERT_EQ(DesignAreaController::instance()->requests().vToolRequests(record, requests), 0);
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_FLOAT_EQ(requests[0].toolAngle, 90.0f);
    EXPECT_FLOAT_EQ(requests[1].toolAngle, 60.0f);
    // The tools don't share the depth out between them. Each request spans the record's full range
    // from 0.5 to 3.0.
    for (const PathGenParams &p : requests) {
        EXPECT_FLOAT_EQ(p.startDepth, 0.5f);
        EXPECT_FLOAT_EQ(p.endDepth, 3.0f);
        EXPECT_EQ(p.pathOrder, 0);
    }
    record.setPathOrder(2);
    ASSERT_EQ(DesignAreaController::instance()->requests().vToolRequests(record, requests), 0);
    EXPECT_EQ(requests[1].pathOrder, 2);
}

TEST(ControllerToolJobs, VCarveRequestsLeadWithTheVBitAndClearOnlyWhenAsked)
{
    VCarvePath record;
    std::vector<PathGenParams> requests;
    EXPECT_EQ(DesignAreaController::instance()->requests().vCarveRequests(record, requests),
              DesignAreaController::kNoTool);
    // A clearing tool in front of the V-bit is not a V-carve.
    record.addTool(flatTool(3.0, 2, QStringLiteral("3 Flat")).release());
    record.addTool(coneTool(2, 90.0, 0.0, 0.0).release());
    EXPECT_EQ(DesignAreaController::instance()->requests().vCarveRequests(record, requests),
              DesignAreaController::kNoVBit);
    // A refusal hands back no requests, so a caller that overlooks the answer has nothing to run.
    EXPECT_TRUE(requests.empty());

    // The same two tools are added again with the V-bit first, so the order of the tools is all
    // that separates this from the refused record.
    record.clearTools();
    record.addTool(coneTool(2, 90.0, 0.0, 0.0).release());
    record.addTool(flatTool(3.0, 2, QStringLiteral("3 Flat")).release());
    setDepths(record, 0.5, 3.0);
    record.setPocketStrategy(1);
    record.setDirection(1);
    record.setParallelAngle(30.0);
    record.setPathDirection(1);
    record.setPathOrder(2);
    ASSERT_EQ(DesignAreaController::instance()->requests().vCarveRequests(record, requests), 0);
    ASSERT_EQ(requests.size(), 1u) << "clearance tools not in use";
    EXPECT_FLOAT_EQ(requests[0].toolAngle, 90.0f);
    EXPECT_EQ(requests[0].pathOrder, 2);

    record.setEnableClear(true);
    ASSERT_EQ(DesignAreaController::instance()->requests().vCarveRequests(record, requests), 0);
    ASSERT_EQ(requests.size(), 2u);
    // The V-bit's request stays in front and the clearing tool's follows. The record's choices are
    // translated on the way: strategy 1 becomes TwoWay and direction 1 becomes clear direction 2,
    // while the path direction keeps its value.
    const PathGenParams &clear = requests[1];
    EXPECT_EQ(clear.toolType, 1);
    EXPECT_EQ(clear.pathKind, toolpath::TwoWay);
    EXPECT_EQ(clear.clearDirection, 2);
    EXPECT_FLOAT_EQ(clear.parallelAngle, 30.0f);
    EXPECT_EQ(clear.workDirection, 1);
    EXPECT_FLOAT_EQ(clear.startDepth, 0.5f);
    EXPECT_FLOAT_EQ(clear.endDepth, 3.0f);

    // A ramp the clearing tool cannot cut refuses the whole job.
    PathRamping ramp;
    ramp.setUseRamping(true);
    ramp.setRampingType(1);
    // A ramp of no length can't descend at all. The list still holds the two requests of the call
    // before, so the refusal has to empty it and not merely add nothing.
    ramp.setRampingdistance(0.0);
    record.setRamping(ramp);
    EXPECT_EQ(DesignAreaController::instance()->requests().vCarveRequests(record, requests),
              DesignAreaController::kRampingInvalid);
    EXPECT_TRUE(requests.empty());
}

TEST(ControllerToolJobs, ContourRequestSideTabsAndRamp)
{
    Contour2DPath record;
    PathGenParams p;
    EXPECT_EQ(DesignAreaController::instance()->requests().contour2DRequest(record, p),
              DesignAreaController::kNoTool);
    record.addTool(flatTool(3.0, 1, QStringLiteral("3 Flat")).release());
    record.addTool(flatTool(1.0, 2, QStringLiteral("1 Flat")).release());
    // The same table as for the 3D chamfer: 0 and 1 swap, 2 is on the line, and the unknown 5
    // falls back like 1.
    for (const auto &[position, kind] :
         {std::pair{0, 1}, {1, 0}, {2, int(toolpath::OnLine)}, {5, 0}}) {
        record.setContourPosition(position);
        ASSERT_EQ(DesignAreaController::instance()->requests().contour2DRequest(record, p), 0);
        EXPECT_EQ(p.pathKind, kind) << "contour position " << position;
    }
    EXPECT_FLOAT_EQ(p.toolRadius, 1.5f); // the first tool only
    EXPECT_EQ(p.clearDirection, 4);
    PathTabs tabs;
    tabs.setTabsWidth(4.0);
    tabs.setTabsHeight(1.5);
    // Modes 1 and 2 both cut tabs; 0 and the unknown 3 don't. The switch is a float in the
    // request, hence 0.0 and 1.0.
    for (const auto &[mode, enabled] : {std::pair{0, 0.0f}, {1, 1.0f}, {2, 1.0f}, {3, 0.0f}}) {
        tabs.setSupportTabs(mode);
        record.setTabs(tabs);
        ASSERT_EQ(DesignAreaController::instance()->requests().contour2DRequest(record, p), 0);
        EXPECT_FLOAT_EQ(p.tabsEnabled, enabled) << "tab mode " << mode;
    }
    EXPECT_FLOAT_EQ(p.tabWidth, 4.0f);
    EXPECT_FLOAT_EQ(p.tabHeight, 1.5f);
    // The record's tab and the request's tab are different types. Position and marker id are
    // checked because they are copied field by field.
    SupportTabInfo tab;
    tab.positionx = 12.5f;
    tab.idmesh = "marker";
    record.setSupportTabList({tab});
    record.useHelix = true;
    record.helixStartOffset = 0.4;
    ASSERT_EQ(DesignAreaController::instance()->requests().contour2DRequest(record, p), 0);
    // The record's tab mode is still 3 from the loop, so the list is passed on although
    // tabsEnabled is 0. Whoever reads the request has to look at the switch and not at the list
    // alone.
    ASSERT_EQ(p.supportTabList.size(), 1u);
    EXPECT_FLOAT_EQ(p.supportTabList[0].position.x, 12.5f);
    EXPECT_EQ(p.supportTabList[0].meshId, "marker");
    EXPECT_TRUE(p.useHelix);
    EXPECT_DOUBLE_EQ(p.helixStartOffset, 0.4);

    PathRamping ramp;
    ramp.setUseRamping(true);
    ramp.setRampingType(1);
    ramp.setRampingdistance(0.4); // half the 1 mm step-down is longer
    record.setRamping(ramp);
    EXPECT_EQ(DesignAreaController::instance()->requests().contour2DRequest(record, p),
              DesignAreaController::kRampingInvalid);
}

TEST(ControllerToolJobs, Contour3DRequestDepthsFromEachContour)
{
    Contour3DPath record;
    PathGenParams p;
    EXPECT_EQ(DesignAreaController::instance()->requests().contour3DRequest(record, p),
              DesignAreaController::kNoTool);
    record.addTool(flatTool(3.0, 1, QStringLiteral("3 Flat")).release());
    struct Case
    {
        double start, end;
        std::int32_t answer;
    };
    // A start that lies 0.0005 below the end still passes as equal, while 0.5 is refused. The
    // comparison needs a small tolerance so that rounding doesn't refuse a contour of no depth.
    // The valid row comes last because the checks below go on with its depths of 1 to 3.
    for (const Case &c :
         {Case{2.0005, 2.0, 0}, Case{2.5, 2.0, DesignAreaController::kStartBelowEnd},
          Case{1.0, 3.0, 0}}) {
        setDepths(record, c.start, c.end);
        EXPECT_EQ(DesignAreaController::instance()->requests().contour3DRequest(record, p),
                  c.answer)
            << c.start << " to " << c.end;
    }
    // The end offset goes on top of the record's end depth, 3.0 + 1.5 = 4.5, and is also handed
    // over by itself as objectEndDepth.
    record.setEndOffset(1.5);
    SupportTabInfo tab;
    tab.idmesh = "marker";
    record.setSupportTabList({tab});
    PathTabs tabs;
    tabs.setSupportTabs(1);
    record.setTabs(tabs);
    record.setContourPosition(2);
    ASSERT_EQ(DesignAreaController::instance()->requests().contour3DRequest(record, p), 0);
    EXPECT_EQ(p.pathKind, toolpath::OnLine);
    EXPECT_FLOAT_EQ(p.endDepth, 4.5f);
    EXPECT_FLOAT_EQ(p.objectEndDepth, 1.5f);
    // Automatic tabs are placed tabs: they are cut.
    EXPECT_FLOAT_EQ(p.tabsEnabled, 1.0f);
    EXPECT_EQ(p.supportTabList.size(), 1u);
    // Clearing inside the contours: no tabs, the clearing's own strategy and angle.
    record.isShowStrategy2 = true;
    record.setPocketStrategy(1);
    record.setParallelAngle(30.0);
    record.setDirection(1);
    ASSERT_EQ(DesignAreaController::instance()->requests().contour3DRequest(record, p), 0);
    EXPECT_EQ(p.pathKind, toolpath::TwoWay);
    EXPECT_FLOAT_EQ(p.parallelAngle, 30.0f);
    EXPECT_EQ(p.clearDirection, 2);
    // The request was filled with a tab by the call before. The empty list shows that it is
    // rebuilt for clearing and not only added to.
    EXPECT_TRUE(p.supportTabList.empty());
    EXPECT_FLOAT_EQ(p.tabsEnabled, 0.0f);
    // The record keeps its tabs for when it follows its contours again.
    EXPECT_EQ(record.getSupportTabList().size(), 1u);
}

TEST(ControllerToolJobs, Pocket3DRequestsEachToolWithItsOwnValues)
{
    Pocket3DPath record;
    std::vector<PathGenParams> requests;
    EXPECT_EQ(DesignAreaController::instance()->requests().pocket3DRequests(record, requests),
              DesignAreaController::kNoTool);
    // The two flute lengths differ so that a request taking its values from the wrong tool is
    // noticed.
    std::unique_ptr<Tool> rough = flatTool(6.0, 1, QStringLiteral("6 Flat"));
    rough->setFluteLength(20.0);
    std::unique_ptr<Tool> finish = flatTool(2.0, 2, QStringLiteral("2 Flat"));
    finish->setFluteLength(8.0);
    record.addTool(rough.release());
    record.addTool(finish.release());
    setDepths(record, 2.0, 9.0);
    record.setPocketStrategy(0);
    record.setToolContainment(3); // not a containment: left at none
    // Lists of one entry for two tools: the second tool gets none.
    record.setRadialAllowance({0.3f});
    record.setAxialAllowance({0.2f});
    record.setFinishing({true});
    PathRamping ramp;
    ramp.setUseRamping(true);
    ramp.setRampingType(1);
    ramp.setRampingdistance(1.0);
    ramp.setRampingZ(0.5);
    record.setRamping(ramp);
    ASSERT_EQ(DesignAreaController::instance()->requests().pocket3DRequests(record, requests), 0);
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].pathKind, toolpath::Offset);
    EXPECT_EQ(requests[0].toolContainment, 0);
    EXPECT_FLOAT_EQ(requests[0].fluteLength, 20.0f);
    EXPECT_FLOAT_EQ(requests[1].fluteLength, 8.0f);
    EXPECT_FLOAT_EQ(requests[0].radialAllowance, 0.3f);
    EXPECT_FLOAT_EQ(requests[1].radialAllowance, 0.0f);
    EXPECT_FLOAT_EQ(requests[0].axialAllowance, 0.2f);
    EXPECT_FLOAT_EQ(requests[1].axialAllowance, 0.0f);
    EXPECT_TRUE(requests[0].finishing);
    EXPECT_FALSE(requests[1].finishing);
    // The start depth comes from the record, the end depth does not: the record's 9.0 is left out
    // and the request keeps the default of PathGenParams.
    EXPECT_FLOAT_EQ(requests[1].startDepth, 2.0f);
    EXPECT_FLOAT_EQ(requests[1].endDepth, PathGenParams().endDepth);
    // The first enters over rampingZ and a step (1.5 in two turns), the later one over its
    // height below the start depth (|0.5 - 2| + 1 = 2.5 in three).
    EXPECT_NEAR(requests[0].rampEntryAngle, std::asin(0.375), 1e-6);
    EXPECT_NEAR(requests[1].rampEntryAngle, std::asin(2.5 / 6.0), 1e-6);

    // Half the step-down is 0.5, more than 0.4. The refusal covers both tools and clears the two
    // requests made before.
    ramp.setRampingdistance(0.4); // half the step-down is longer
    record.setRamping(ramp);
    EXPECT_EQ(DesignAreaController::instance()->requests().pocket3DRequests(record, requests),
              DesignAreaController::kRampingInvalid);
    EXPECT_TRUE(requests.empty());
}

// Adds a small solid model to the controller fixture, with faces of known ids and heights, for the
// tests about face selections and refusals.
class ControllerToolJobScene : public ControllerTest
{
protected:
    // A solid model of two squares: face 3 at z = low3, face 5 at z = low5 (two triangles
    // each, sharing a diagonal).
    Mesh *addFaceModel(float low3, float low5)
    {
        // Face ids are stored per vertex, so the two squares share no corner: vertices 0 to 3
        // belong to face 3 and 4 to 7 to face 5.
        auto *g = new Geometry;
        std::vector<glm::vec3> positions;
        std::vector<float> ids;
        for (const auto &[face, z] : {std::pair{3, low3}, {5, low5}}) {
            // The second square starts at x = 20, clear of the first one's end at 10, so a box
            // tells by its x range which face it belongs to.
            const float x = face == 3 ? 0.0f : 20.0f;
            for (const glm::vec2 &c : {glm::vec2(0, 0), {10, 0}, {10, 10}, {0, 10}}) {
                positions.emplace_back(x + c.x, c.y, z);
                ids.push_back(float(face));
            }
        }
        g->position.setData(positions);
        g->face_id.setData(ids);
        // Each square is split along one diagonal, 0-2 and 4-6. The corners on it are used by both
        // triangles, which is why a face yields six points from four vertices.
        g->indices.setData(std::vector<std::uint32_t>{0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7});
        Mesh *mesh = scene->attachToAxisNode(new Mesh(g, nullptr, MeshKind::FaceSelectable));
        // Depths and boxes are taken through the world matrix, so it has to be current before a
        // test measures the model.
        mesh->updateMatrixWorld();
        return mesh;
    }
};

TEST_F(ControllerToolJobScene, FaceVertexSetsOnePerDistinctFace)
{
    Mesh *model = addFaceModel(-4.0f, -6.0f);
    std::vector<std::vector<glm::vec3>> points;
    std::vector<Box3> boxes;
    // The list repeats face 3 and contains 0, which is no face id. Two sets remain, with points
    // and boxes at matching indices.
    DesignAreaController::faceVertexSets(model, {3, 3, 0, 5}, glm::mat4(1.0f), points, boxes);
    ASSERT_EQ(points.size(), 2u);
    // Two triangles of three corners each: the shared diagonal counts twice.
    EXPECT_EQ(points[0].size(), 6u);
    EXPECT_FLOAT_EQ(boxes[0].max.x, 10.0f);
    EXPECT_FLOAT_EQ(boxes[1].min.x, 20.0f);
    EXPECT_FLOAT_EQ(boxes[1].min.z, -6.0f);
    // The outputs still hold the two sets from before. A call that finds no face must empty them,
    // or the caller would go on with stale faces.
    DesignAreaController::faceVertexSets(model, {-1, 0}, glm::mat4(1.0f), points, boxes);
    EXPECT_TRUE(points.empty() && boxes.empty());
    // A null model counts as a model without faces and is not an error.
    DesignAreaController::faceVertexSets(nullptr, {3}, glm::mat4(1.0f), points, boxes);
    EXPECT_TRUE(points.empty());
}

TEST_F(ControllerToolJobScene, FaceSetDepthIsTheFacesCommonDepthOrSaysWhy)
{
    Mesh *level = addFaceModel(-4.0f, -4.0f);
    Mesh *stepped = addFaceModel(-4.0f, -6.0f);
    using Depth = DesignAreaController::FaceDepth;
    // Depth is measured downwards, so faces at z = -4 give +4.
    const Depth common = controller->faceSetDepth({{level->id, {3, 5}}});
    EXPECT_EQ(common.status, Depth::Found);
    EXPECT_DOUBLE_EQ(common.depth, 4.0);
    // One face at -4 and one at -6 have no common depth. This is kept apart from None, which
    // stands for no usable face: ids of 0 or below, or a model that isn't in the scene.
    EXPECT_EQ(controller->faceSetDepth({{stepped->id, {3, 5}}}).status, Depth::Mixed);
    EXPECT_EQ(controller->faceSetDepth({{stepped->id, {0, -2}}}).status, Depth::None);
    EXPECT_EQ(controller->faceSetDepth({{"gone", {3}}}).status, Depth::None);
    // In the current coordinate node's frame: a node 1 mm down makes the faces 3 mm deep.
    AxisNodeMesh *lower = controller->addCoordinateNode({0, 0, -1}, {0, 1, 0}, {0, 0, 1}, "");
    ASSERT_NE(lower, nullptr);
    lower->updateMatrixWorld();
    controller->setCurrentCoordinate(lower->id);
    EXPECT_NEAR(controller->faceSetDepth({{level->id, {3}}}).depth, 3.0, 1e-6);
}

TEST_F(ControllerToolJobScene, JobsWorkOnTheOperationsOwnFacesAndGiveThemBack)
{
    Mesh *model = addFaceModel(-4.0f, -6.0f);
    // The user's selection differs from the record's in all four fields, so each one left
    // unrestored would show afterwards.
    model->selectedFaces = {5};
    model->pickedFace = 5;
    model->secondFaces = {};
    model->secondFace = -1;
    Drill3DPath record;
    // The record's list has a duplicate and a 0, and a second entry names a mesh that isn't in the
    // scene. The scope must drop the first two and skip the last.
    record.setStepMeshFaceSelectionMap({{model->id, {3, 0, 3, 5}}, {"gone", {1}}});
    {
        // The constructor puts the record's faces in place and the destructor brings the user's
        // back. The scope needs a name: an unnamed temporary would end at the semicolon and
        // restore the selection before the checks.
        const FaceSelectionScope scope(scene, record);
        EXPECT_EQ(model->selectedFaces, (std::vector<int>{3, 5}));
        EXPECT_EQ(model->secondFaces, (std::vector<int>{3, 5}));
        // The picked face becomes the last one of the cleaned list {3, 5}.
        EXPECT_EQ(model->pickedFace, 5);
        EXPECT_EQ(model->secondFace, 5);
    }
    EXPECT_EQ(model->selectedFaces, (std::vector<int>{5}));
    EXPECT_TRUE(model->secondFaces.empty());
    EXPECT_EQ(model->secondFace, -1);

    // A job that refuses early gives them back too.
    record.setSelectedMeshes({model->id});
    // This record has faces but no tool, so the job ends at a refusal. The user's selection has to
    // return on that path as well.
    EXPECT_EQ(calculateOnJob(record), DesignAreaController::kNoTool);
    EXPECT_EQ(model->selectedFaces, (std::vector<int>{5}));
    EXPECT_EQ(model->pickedFace, 5);
}

TEST_F(ControllerToolJobScene, SelectVisibleMeshesLeavesHiddenOnesOut)
{
    Mesh *shown = addFaceModel(0.0f, 0.0f);
    Mesh *hidden = addFaceModel(0.0f, 0.0f);
    hidden->visible = false;
    // The hidden mesh is named first, so it has to be skipped without ending the walk through the
    // list.
    const std::vector<Mesh *> taken = controller->selectVisibleMeshes({hidden->id, shown->id});
    EXPECT_EQ(taken, std::vector<Mesh *>{shown});
    const auto &selection = scene->selection;
    EXPECT_NE(std::find(selection.begin(), selection.end(), shown), selection.end());
    EXPECT_EQ(std::find(selection.begin(), selection.end(), hidden), selection.end());
}

TEST_F(ControllerToolJobScene, RefusalsComeInEachJobsOrderAndChangeNothing)
{
    // Each block below mends only the fault just reported, so that the next check in the job's
    // order comes to light. Swapping two checks in a job would change the answers here.
    Mesh *outline = addOutline({{0, 0}, {20, 0}, {20, 10}, {0, 10}});
    // Stands for the toolpaths of an earlier calculation. A refused job must leave this map as it
    // was, or the operation would lose the paths it already has.
    const preview::MeshNameMap earlier = {{0, {"earlier"}}};

    // 2D chamfer: the graphics first, then the tool, then its type.
    Chamfer2DPath chamfer;
    chamfer.setGcodeMeshUuidMap(earlier);
    EXPECT_EQ(calculateOnJob(chamfer), DesignAreaController::kNoObjectChosen);
    // A solid model is an object but no 2D graphic, so the answer moves from nothing chosen to
    // nothing usable. The tool is still missing and isn't reported yet.
    chamfer.setSelectedMeshes({addFaceModel(40.0f, 0.0f)->id});
    EXPECT_EQ(calculateOnJob(chamfer), DesignAreaController::kNothingGenerated);
    chamfer.setSelectedMeshes({outline->id});
    EXPECT_EQ(calculateOnJob(chamfer), DesignAreaController::kNoTool);
    chamfer.addTool(flatTool(3.0, 1, QStringLiteral("flat")).release());
    EXPECT_EQ(calculateOnJob(chamfer), DesignAreaController::kWrongToolType);
    EXPECT_EQ(chamfer.getGcodeMeshUuidMap(), earlier);

    // 3D chamfer: the tool first.
    Chamfer3DPath solidChamfer;
    solidChamfer.alreadyChamfer = false;
    EXPECT_EQ(calculateOnJob(solidChamfer),
              DesignAreaController::kNoTool);
    // This V-bit has an angle of 0 from the start. The fault shows only once an outline is
    // selected, because the job looks for something to cut before it judges the tool's cone.
    solidChamfer.addTool(coneTool(2, 0.0, 0.0, 0.0).release());
    EXPECT_EQ(calculateOnJob(solidChamfer),
              DesignAreaController::kNothingGenerated);
    solidChamfer.setSelectedMeshes({outline->id});
    EXPECT_EQ(calculateOnJob(solidChamfer),
              DesignAreaController::kToolAngleInvalid);

    // 3D drilling: a solid model first, so 2D graphics alone are refused even with a tool.
    Drill3DPath drill;
    drill.setSelectedMeshes({outline->id});
    drill.addTool(flatTool(3.0, 1, QStringLiteral("drill")).release());
    drill.setGcodeMeshUuidMap(earlier);
    // The tool is present, so this answer can only be about the missing solid model.
    EXPECT_EQ(calculateOnJob(drill), DesignAreaController::kNothingGenerated);
    EXPECT_EQ(drill.getGcodeMeshUuidMap(), earlier);

    // 2D thread: the tool first, then the circles.
    Thread2DPath thread;
    EXPECT_EQ(calculateOnJob(thread), DesignAreaController::kNoTool);
    // Nothing is selected here, so once the tool is there the missing circles are the next thing
    // told.
    thread.addTool(flatTool(3.0, 1, QStringLiteral("mill")).release());
    EXPECT_EQ(calculateOnJob(thread), DesignAreaController::kNothingGenerated);

    // V-tool: solid models alone hold no outline to carve; the refusal leaves the record.
    Mesh *model = addFaceModel(0.0f, 0.0f);
    VToolPath carve;
    carve.setSelectedMeshes({model->id});
    EXPECT_EQ(calculateOnJob(carve), DesignAreaController::kNoTool);
    carve.addTool(coneTool(2, 90.0, 0.0, 0.0).release());
    carve.setGcodeMeshUuidMap(earlier);
    // The selection isn't empty, but a face model has no closed outline. That has an answer of its
    // own and must not wipe the earlier toolpaths.
    EXPECT_EQ(calculateOnJob(carve), DesignAreaController::kNoClosedOutline);
    EXPECT_EQ(carve.getGcodeMeshUuidMap(), earlier);

    // 2D contour: a ramp that cannot be cut places no tab and changes nothing.
    Contour2DPath contour;
    contour.setSelectedMeshes({outline->id});
    contour.addTool(flatTool(3.0, 1, QStringLiteral("flat")).release());
    PathTabs autoTabs;
    // Tab mode 1 places tabs automatically from the count when the job starts. The ramp must be
    // judged before that, since placed tabs would remain as markers under the outline and as
    // entries in the record, both checked below.
    autoTabs.setSupportTabs(1);
    autoTabs.setTabsWidth(2.0);
    autoTabs.tabsAutoNums = 2;
    contour.setTabs(autoTabs);
    PathRamping badRamp;
    badRamp.setUseRamping(true);
    badRamp.setRampingType(1);
    // 0.1 is far shorter than half of the 1 mm step-down, so the ramp is refused.
    badRamp.setRampingdistance(0.1);
    contour.setRamping(badRamp);
    contour.setGcodeMeshUuidMap(earlier);
    EXPECT_EQ(calculateOnJob(contour), DesignAreaController::kRampingInvalid);
    EXPECT_TRUE(contour.getSupportTabList().empty());
    EXPECT_TRUE(outline->children.empty());
    EXPECT_EQ(contour.getGcodeMeshUuidMap(), earlier);

    // 3D thread: the tool first, then a solid model; 2D graphics alone are none.
    Thread3DPath solidThread;
    solidThread.setSelectedMeshes({outline->id});
    EXPECT_EQ(calculateOnJob(solidThread), DesignAreaController::kNoTool);
    solidThread.addTool(flatTool(3.0, 1, QStringLiteral("mill")).release());
    EXPECT_EQ(calculateOnJob(solidThread),
              DesignAreaController::kNothingGenerated);

    // Laser: nothing selected burns nothing, does not count as done and leaves the record.
    LaserVectorPath laser;
    laser.setGcodeMeshUuidMap(earlier);
    // Only success is ruled out here, not a particular answer settled on: what matters is that an
    // empty laser job isn't taken for a finished one.
    EXPECT_NE(calculateOnJob(laser), 0);
    EXPECT_EQ(laser.getGcodeMeshUuidMap(), earlier);
    LaserImagePath picture;
    EXPECT_EQ(calculateOnJob(picture), DesignAreaController::kNothingGenerated);

    // 3D contour: the tool first, then a contour.
    Contour3DPath contour3D;
    contour3D.setSelectedMeshes({model->id});
    EXPECT_EQ(calculateOnJob(contour3D), DesignAreaController::kNoTool);
    contour3D.addTool(flatTool(3.0, 1, QStringLiteral("flat")).release());
    // The selected solid model offers no contour to follow, so the job is refused even with a
    // valid tool.
    EXPECT_EQ(calculateOnJob(contour3D), DesignAreaController::kNothingGenerated);

    // 2D drilling without a tool drills nothing and does not count as done.
    Drill2DPath drill2D;
    drill2D.setSelectedMeshes({outline->id});
    drill2D.setGcodeMeshUuidMap(earlier);
    EXPECT_EQ(calculateOnJob(drill2D), DesignAreaController::kNoTool);
    EXPECT_EQ(drill2D.getGcodeMeshUuidMap(), earlier);
}

// Every answer each job can give reaches the user as its message; 0 and answers of other
// operations say nothing.
TEST(ControllerToolJobs, EveryAnswerHasItsMessage)
{
    using C = DesignAreaController;
    // Operation type and code belong together: the same code reads differently from one operation
    // to the next, as -1 does for a pocket and for a chamfer.
    struct Case
    {
        int type;
        std::int32_t code;
        const char *message;
    };
    // The expected texts are the English source strings, which jobResultMessage gives while no
    // translator is installed. The comparison is exact, so changing a message means changing it
    // here too.
    const Case cases[] = {
        {PathType::kPocket2D, -1, "The shapes intersect and cannot generate contour path!"},
        {PathType::kPocket2D, C::kRampingInvalid,
         "The ramping parameters are not set correctly and the tool path cannot be generated. "
         "Please modify them and then calculate again!"},
        {PathType::kPocket2D, C::kNoTool, "no tool selected"},
        {PathType::kPocket2D, C::kFurtherToolIdle,
         "Tool path calculation failed. Please adjust the tool combination and recalculate."},
        {PathType::kPocket2D, C::kNothingGenerated,
         "The chosen shapes leave nothing to cut with this tool and these settings."},
        {PathType::kDrill2D, C::kNoTool, "no tool selected"},
        {PathType::kDrill2D, C::kNothingGenerated, "No valid 2D holes are selected"},
        {PathType::kDrill3D, C::kNoTool, "no tool selected"},
        {PathType::kDrill3D, C::kNothingGenerated, "No 3D surfaces has been selected!"},
        {PathType::kDrill3D, toolpath::kNoHoleChosen,
         "None of the chosen faces is the wall of a hole: fillets and other faces are not "
         "drilled. Choose the walls of the holes to drill."},
        {PathType::kChamfer2D, C::kNothingGenerated, "No valid 2D meshes are selected"},
        {PathType::kChamfer2D, C::kNoTool, "no tool selected"},
        {PathType::kChamfer2D, C::kWrongToolType, "Incorrect tool type!"},
        {PathType::kChamfer2D, -2,
         "There is a non-closed graphic in the selected graphic, and the vector Chamfer2D tool "
         "path cannot be generated!"},
        {PathType::kChamfer2D, -1, "the shapes intersect and cannot generate Chamfer2D path!"},
        {PathType::kChamfer3D, C::kNothingGenerated,
         "no contour be selected. please generate contour at first."},
        {PathType::kChamfer3D, C::kWrongToolType, "Incorrect tool type!"},
        {PathType::kThread2D, C::kNothingGenerated, "No valid 2D holes are selected"},
        {PathType::kContour2D, -1, "the shapes intersect and cannot generate contour path!"},
        {PathType::kContour2D, -2,
         "There is a non-closed graphic in the selected graphic, and the vector contour tool path "
         "cannot be generated!"},
        {PathType::kThread2D, toolpath::kThreadToolOverDrill,
         "The selected screwdriver diameter is large than the pre-drill diameter."},
        {PathType::kThread2D, toolpath::kThreadOffsetInvalid,
         "The offset setting is incorrect.Please adjust and try again."},
        {PathType::kChamfer3D, -1, "the shapes intersect and cannot generate Chamfer3D path!"},
        {PathType::kPocket3D, -1, "the shapes intersect and cannot generate contour path!"},
        {PathType::kPocket3D, -2,
         "There is a non-closed graphic in the selected graphic, and the vector contour tool path "
         "cannot be generated!"},
        {PathType::kPocket3D, C::kNothingGenerated, "No 3D surfaces has been selected!"},
        {PathType::kRelief3D, C::kRampingInvalid,
         "The ramping parameters are not set correctly and the tool path cannot be generated. "
         "Please modify them and then calculate again!"},
        {PathType::kRelief3D, cam::kReliefToolRefused,
         "Tool path calculation failed. Please adjust the tool combination and recalculate."},
        {PathType::kRelief3D, toolpath::kInvalidRequest,
         "No part of the selected models can be machined with these settings."},
        {PathType::kRelief3D, cam::kReliefNothingMade,
         "No part of the selected models can be machined with these settings."},
        {PathType::kRelief3D, cam::kReliefRestFailed,
         "The material left by the rest machining's toolpaths could not be simulated, so no rest "
         "machining tool path was made."},
        {PathType::kRelief3D, cam::kReliefRestNothingLeft,
         "The source toolpaths leave no material this tool can remove, so no rest machining "
         "tool path was made."},
        {PathType::kRelief3D, toolpath::kGenerationStopped,
         "The tool path calculation was stopped."},
        {PathType::kRotationRelief, toolpath::kRotaryToolRefused,
         "Tool path calculation failed. Please adjust the tool combination and recalculate."},
        {PathType::kRotationRelief, C::kNothingGenerated, "No 3D surfaces has been selected!"},
        {PathType::kRotationRelief, C::kRotaryReliefRequestInvalid,
         "The depth, step or tool values cannot make a tool path. Please modify them and then "
         "calculate again!"},
        {PathType::kRotationRelief, toolpath::kGenerationFailed,
         "The tool path calculation failed. Please check the parameters and try again."},
        {PathType::kTangentialCut, C::kNoTool, "no tool selected"},
        {PathType::kTangentialCut, toolpath::kTangentialNothingToCut,
         "None of the chosen objects is a 2D outline the knife can follow."},
        {PathType::kTangentialCut, toolpath::kTangentialCutFailed,
         "The tool path calculation failed. Please check the parameters and try again."},
        {PathType::kTangentialCut, toolpath::kTangentialCutStopped,
         "The tool path calculation was stopped."},
    };
    // Type and code are printed on failure, as the message alone doesn't tell which row it came
    // from.
    for (const Case &c : cases)
        EXPECT_EQ(C::jobResultMessage(c.type, c.code).toStdString(), c.message)
            << "type " << c.type << " code " << c.code;

    // The codes each job answers, the generator's failures and a stop included.
    const std::pair<int, std::vector<std::int32_t>> answers[] = {
        {PathType::kPocket2D, {-1, -2, -3, -5, -6, -7, -8, C::kFurtherToolIdle}},
        {PathType::kDrill2D, {-5, -6, -7, -8}},
        {PathType::kDrill3D, {-5, -6, -7, -8, toolpath::kNoHoleChosen}},
        {PathType::kChamfer2D, {-1, -2, -4, -5, -6, -7, -8, C::kToolAngleInvalid}},
        {PathType::kChamfer3D, {-1, -2, -4, -5, -6, -7, -8, C::kToolAngleInvalid}},
        {PathType::kThread2D, {-5, -6, -7, -8, -9, -12, -14, -15, -16, -17, C::kLayerCountInvalid}},
        {PathType::kPocket3D,
         {-1, -2, -3, -5, -6, -7, -8, -9, -10, -11, -12, -13, C::kPocket3DRequestInvalid}},
        // The relief's requests, its builder (values it refuses are its -6) and an empty run.
        {PathType::kRelief3D,
         {C::kRampingInvalid, C::kNoTool, cam::kReliefToolRefused, toolpath::kInvalidRequest,
          C::kNothingGenerated, toolpath::kGenerationFailed, toolpath::kGenerationStopped,
          cam::kReliefNothingMade, cam::kReliefRestFailed, cam::kReliefRestNothingLeft}},
        {PathType::kRotationRelief,
         {C::kRampingInvalid, C::kNoTool, toolpath::kRotaryToolRefused, C::kNothingGenerated,
          toolpath::kGenerationFailed, toolpath::kGenerationStopped,
          C::kRotaryReliefRequestInvalid}},
        {PathType::kTangentialCut,
         {C::kNoTool, toolpath::kTangentialNothingToCut, toolpath::kTangentialCutFailed,
          toolpath::kTangentialCutStopped, C::kNothingGenerated}},
    };
    // The wording isn't fixed here, only that something is said. A new code for a job belongs in
    // its list above, or a failure could reach the user in silence.
    for (const auto &[type, codes] : answers) {
        EXPECT_TRUE(C::jobResultMessage(type, 0).isEmpty());
        for (const std::int32_t code : codes)
            EXPECT_FALSE(C::jobResultMessage(type, code).isEmpty())
                << "type " << type << " code " << code;
    }
    // -1 has a text for pockets, contours and chamfers but is no answer of the knife's job. It
    // must not borrow the text of another operation.
    EXPECT_TRUE(C::jobResultMessage(PathType::kTangentialCut, -1).isEmpty());

    // In Chinese through the page's tables; each message of the relief, rotary and knife jobs
    // is translated.
    std::vector<std::pair<std::pair<int, std::int32_t>, std::string>> english;
    // The English texts are collected before any translator is installed. Afterwards the same call
    // gives the translation, and the comparison below would have nothing to compare with.
    for (const auto &[type, codes] : answers)
        if (type == PathType::kRelief3D || type == PathType::kRotationRelief ||
            type == PathType::kTangentialCut)
            for (const std::int32_t code : codes)
                english.push_back({{type, code}, C::jobResultMessage(type, code).toStdString()});
    for (const char *language : {"zh_CN", "zh_TW"}) {
        // A fresh translator for each language, so the second can't be served from the tables of
        // the first.
        QTranslator translator;
        // Loading is asserted first: without the tables every message would stay English and the
        // checks below would fail for a misleading reason.
        ASSERT_TRUE(
            translator.load(QStringLiteral(":/translations/FenrikStudio_%1.qm").arg(language)))
            << language;
        // Installing works on the whole application, not just on this test, which is why the
        // translator is taken out again at the end of each round.
        QCoreApplication::installTranslator(&translator);
        EXPECT_NE(C::jobResultMessage(PathType::kChamfer2D, C::kToolAngleInvalid).toStdString(),
                  cases[0].message)
            << language;
        EXPECT_NE(C::jobResultMessage(PathType::kDrill2D, C::kNoTool).toStdString(),
                  "no tool selected")
            << language;
        // Checks that the English phrase is gone, which is enough to show a translation without
        // writing the Chinese text here.
        EXPECT_EQ(C::jobResultMessage(PathType::kPocket3D, C::kPocket3DRequestInvalid)
                      .toStdString()
                      .find("tool path"),
                  std::string::npos)
            << language;
        // Qt hands back the source text when a table has no entry, so a message equal to its
        // English form is one that was not translated.
        for (const auto &[job, text] : english)
            EXPECT_NE(C::jobResultMessage(job.first, job.second).toStdString(), text)
                << language << " type " << job.first << " code " << job.second;
        // Takes the translator out while it still exists, so that the next language, and tests run
        // later in the same process, start from the English texts.
        QCoreApplication::removeTranslator(&translator);
    }
}

} // namespace
} // namespace controllertest
