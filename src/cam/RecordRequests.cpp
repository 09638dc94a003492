/*
 * Turns stored operation records, with their tools and the machine's limits, into the parameter
 * sets the toolpath generators take. The steps overwrite one another in a fixed order: tool values
 * first, then the record's depths and safe position, then the fields of the one operation, so
 * moving a step changes which value wins. Builders that can refuse return 0 or a refusal code, and
 * a request is only meant for use after 0. The laser conversions at the end copy settings and have
 * nothing to refuse. Nothing is kept between calls.
 */
#include "RecordRequests.h"

#include "ThreadPathRequest.h"

#include <project/Paths.h>
#include <project/operation/Chamfer2DPath.h>
#include <project/operation/Chamfer3DPath.h>
#include <project/operation/Contour2DPath.h>
#include <project/operation/Contour3DPath.h>
#include <project/operation/PathTabs.h>
#include <project/operation/Drill2DPath.h>
#include <project/operation/LaserImagePath.h>
#include <project/operation/LaserVectorPath.h>
#include <project/operation/Drill3DPath.h>
#include <project/operation/PathDepth.h>
#include <project/operation/PathSafePosition.h>
#include <project/operation/Pocket2DPath.h>
#include <project/operation/Relief3DPath.h>
#include <project/operation/SupportTabInfo.h>
#include <project/operation/Thread2DPath.h>
#include <project/operation/Thread3DPath.h>
#include <project/operation/VCarvePath.h>
#include <project/operation/VToolPath.h>

#include <algorithm>
#include <cmath>

namespace cam {

using toolpath::PathGenParams;

namespace {

// Qt holds text as UTF-16; going through UTF-8 keeps tool names with non-Latin letters whole in a
// std::string.
std::string utf8(const QString &text)
{
    return text.toUtf8().toStdString();
}

// What both thread records give their run; 0 or the refusal.
template <typename Record>
std::int32_t fillThread(const Record &record, const MachineInfo &machine,
                        toolpath::ThreadPathRequestBase &request)
{
    // Only the first tool of the list cuts a thread; further entries are not looked at.
    const QList<Tool *> tools = record.getTools();
    if (tools.isEmpty() || !tools.front())
        return kNoTool;
    // Layers of no count would each be infinitely deep.
    if (record.fenCengJiaGong && record.fencengshu < 1)
        return kLayerCountInvalid;
    const Tool &tool = *tools.front();
    // The depths and safe position go in here, before the overrides below. The record's last-layer
    // switch and finish step would otherwise come back after they were reset.
    PathGenParams p = withDepthAndSafePosition(makeToolParams(tool, machine), record);
    // The thread's flank: half the mill's included angle.
    p.toolHalfAngle = static_cast<float>(tool.getAngle() * 0.5);
    // A thread has no separate finishing layer, so the switch is off and the finish step returns
    // to the default of a fresh PathGenParams, whatever the record's depth section holds.
    p.enableLastLayer = false;
    p.finishStepDown = PathGenParams().finishStepDown;
    p.coolant = false;
    p.enableStartPosition = record.setStartXYZ;
    // The limit works on p and so has to come before p is stored in the request; a later change to
    // p would not reach request.params.
    applyMachineFeedLimit(p, machine);

    // The request carries the tool and the safe position beside the parameters, which hold the
    // same data narrowed to float.
    request.params = p;
    request.tool = tool;
    request.safePosition = record.getSafePosition();
    request.dThreadDiameter = tool.getThreadSpecification();
    request.dPitch = tool.getPitch();
    request.dThreadAngle = record.jiaJiao;
    request.dDrillDiameter = tool.getDrillDiameter();
    request.bLeftHand = record.zuoXuan;
    request.bLayered = record.fenCengJiaGong;
    request.bRepeat = record.ChongfuJiaGong;
    request.bStartPosition = record.setStartXYZ;
    request.nLayerCount = record.fencengshu;
    request.bInside = record.inSide;
    request.dOffsetXY = record.offsetXY;
    // The radial depth of the thread: from the pilot hole to the major diameter inside, the
    // flank height of a metric thread outside.
    const double difference =
        record.inSide ? request.dThreadDiameter - request.dDrillDiameter : 1.0825 * request.dPitch;
    // The difference is measured on the diameter, so half of it is the radial depth, shared evenly
    // by the layers. Inside, with a major diameter of 10, a pilot hole of 8.5 and 3 layers, each
    // takes 1.5 * 0.5 / 3 = 0.25. Outside, a pitch of 2 in one layer gives 2.165 * 0.5 = 1.0825.
    // The count is only checked above when layering is on, so the lower bound of 1 keeps an unused
    // count of 0 from dividing by zero.
    request.dLayerDepth = difference * 0.5 / double(std::max(record.fencengshu, 1));
    return 0;
}

// The fields both chamfer records share; 0, or the refusal of the tool.
template <typename Record>
std::int32_t fillChamfer(PathGenParams &p, const Record &record, const Tool &tool,
                         const MachineInfo &machine)
{
    // Replaces the whole of p, so nothing the caller put in it beforehand survives.
    p = withDepthAndSafePosition(makeToolParams(tool, machine), record);
    // In these tables the first number of a pair is the record's value and the second the
    // request's.
    mapSwitch(p.workDirection, record.getWorkDirection(), {{0, 0}, {1, 1}});
    p.clearDirection = 4;
    mapSwitch(p.pathOrder, record.getPathOrder(), {{0, 0}, {1, 1}, {2, 2}, {3, 3}});
    mapSwitch(p.pathKind, record.getContourPosition(),
              {{1, toolpath::OnPathInside}, {0, toolpath::OnPathOutside}, {2, toolpath::OnLine}});
    // Only the two conical tool types can chamfer, and the choice of angle below relies on it:
    // whatever is not a V bit is an engraving tool.
    if (p.toolType != toolpath::kVBitToolType && p.toolType != toolpath::kEngravingToolType)
        return kWrongToolType;

    // The cone's half angle: a flat or a reversed cone has no depth for a width (tan 0 divides
    // by zero), a right angle no width for a depth.
    const float halfAngle =
        p.toolType == toolpath::kVBitToolType ? p.toolAngle * 0.5f : p.toolHalfAngle;
    // Written as a negated range so that a NaN angle, which fails every comparison, is refused as
    // well.
    if (!(halfAngle > 0.0f && halfAngle < 90.0f))
        return kToolAngleInvalid;
    // The tangent is the radius the cone gains per unit of height: a 90 degree V bit has a half
    // angle of 45 and gains about 1 for 1.
    const double m = std::tan(double(halfAngle) / 180.0 * 3.1415926);
    const double t = record.chamferTipOffset;
    // The offset worked out below comes to t * m plus the tip's radius. With m = 1, t = 0.5 and a
    // tip diameter of 0.2 it is (0.5 + 0.1) * 1 = 0.6.
    const double tip = tool.getTipDiameter();
    // The tool goes t below the edge: the cone meets the edge that far out from its tip.
    p.offset = static_cast<float>((t + tip / (2.0 * m)) * m);
    // The record's end depth counts from its start depth here, and both ends move down by the tip
    // offset. Start 1, end 2 and offset 0.5 give a start of 1.5 and an end of 3.5, replacing the
    // plain depths copied earlier.
    const PathDepth &depth = record.depth();
    p.startDepth = static_cast<float>(depth.getStartDepth() + t);
    p.endDepth = static_cast<float>(depth.getStartDepth() + depth.getEndDepth() + t);
    // Switches off the finishing layer that the record's depth section may have turned on.
    p.enableLastLayer = false;
    p.finishStepDown = 0.0f;
    p.enableStartPosition = record.getEnableStartPosition();
    p.isChamfer = true;
    applyMachineFeedLimit(p, machine);
    return 0;
}

} // namespace

// The base of every request built from a tool. Diameters become radii, angles stay in degrees, and
// values are narrowed to float. Spindle speed is already held to the machine here, but the feeds
// are the tool's own: callers still have to apply the machine's feed limit.
PathGenParams makeToolParams(const Tool &tool, const MachineInfo &machine)
{
    PathGenParams p;
    p.toolType = tool.getToolType();
    p.toolRadius = static_cast<float>(tool.getDiameter() * 0.5);
    p.toolAngle = static_cast<float>(tool.getAngle());
    p.cornerRadius = static_cast<float>(tool.getCornerRadius());
    p.tipRadius = static_cast<float>(tool.getTipDiameter() * 0.5);
    p.toolHalfAngle = static_cast<float>(tool.getHalfAngle());
    p.toolNumber = tool.getToolNumber();
    // The speed the tool section shows: held to what the project's machine runs.
    p.spindleSpeed = static_cast<float>(machine.spindleSpeedWithin(tool.getSpindleSpeed()));
    p.feedRate = static_cast<float>(tool.getFeedrate());
    p.plungeFeedRate = static_cast<float>(tool.getPlungeFeedrate());
    p.stepDown = static_cast<float>(tool.getStepDown());
    p.stepOver = tool.getStepOver();
    // The tool keeps coolant as a number; anything but 0 counts as on.
    p.coolant = tool.getCoolant() != 0;
    p.toolName = utf8(tool.getToolName());
    p.toolId = tool.getId().toStdString();
    return p;
}

// Takes p by value and returns the changed copy, so calls can be nested around makeToolParams.
// Only the start point, safe height, depths and last-layer fields are overwritten; tool values and
// any flags set earlier pass through. An operation with its own idea of depth must write it after
// this call.
PathGenParams withDepthAndSafePosition(PathGenParams p, const Paths &record)
{
    const PathSafePosition safe = record.getSafePosition();
    p.startX = static_cast<float>(safe.getStartX());
    p.startY = static_cast<float>(safe.getStartY());
    p.startZ = static_cast<float>(safe.getStartZ());
    p.safeZ = static_cast<float>(safe.getSafeZ());
    const PathDepth &depth = record.depth();
    p.startDepth = static_cast<float>(depth.getStartDepth());
    p.endDepth = static_cast<float>(depth.getEndDepth());
    p.enableLastLayer = depth.getEnablelastlayer();
    p.finishStepDown = static_cast<float>(depth.getFinishStepDown());
    return p;
}

// Needs p.stepDown to be set already, since the zigzag angles follow from it. The angles written
// are in radians, unlike the tool angles in p. On a refusal p has been partly written and should
// be dropped.
std::int32_t applyRamping(PathGenParams &p, const PathRamping &ramping)
{
    p.useRamping = ramping.getUseRamping();
    p.rampDistance = static_cast<float>(ramping.getRampingdistance());
    p.rampZ = static_cast<float>(ramping.getRampingZ());
    // Every type other than 1 uses the angle the record gives, for the ramps between levels and
    // the entry alike: 3 degrees become about 0.0524. Type 1 derives its angles from the ramp
    // length instead.
    if (ramping.getRampingType() != 1) {
        p.rampAngle = p.rampEntryAngle =
            static_cast<float>(ramping.getAngle() * 3.14159265359 / 180.0);
        p.rampZigzag = false;
        return 0;
    }
    p.rampZigzag = true;
    const float h = p.stepDown;
    const float length = p.rampDistance;
    // No ramp length or step-down gives no angle at all (asin of 0/0, a division by zero in
    // the entry's count): a ramp that is asked for cannot be cut, one that is not stays off.
    if (!(length > 0.0f) || !(h > 0.0f))
        return p.useRamping ? kRampingInvalid : 0;
    // Each leg of the zigzag goes down half a step along the ramp length. A leg cannot drop
    // further than it is long, and asin of more than 1 would be NaN.
    if (h * 0.5f > length)
        return kRampingInvalid;
    // A step of 2 on a length of 10 gives asin(1 / 10), about 0.1 rad or 5.7 degrees.
    p.rampAngle = std::asin(h * 0.5f / length);
    if (p.rampZ > 0.0f) {
        // The entry starts rampZ higher, so it has rampZ + h to descend, in n whole zigzags of two
        // legs each. Rounding n up keeps a leg from being steeper than in the later levels. With
        // rampZ = 1 and h = 2, n = ceil(1.5) = 2, d = 3 / 4 = 0.75, and a length of 10 gives an
        // angle of about 0.075 rad.
        const auto n = static_cast<int>(std::ceil((p.rampZ + h) / h));
        const float d = (p.rampZ + h) / (2.0f * static_cast<float>(n));
        // As n is rounded up, d is at most half a step, which was compared with the length above;
        // this keeps the argument of asin within 1 on its own account.
        if (d > length)
            return kRampingInvalid;
        p.rampEntryAngle = std::asin(d / length);
    } else {
        // With no extra height the entry descends just one step, as the levels do, so it takes the
        // same angle.
        p.rampEntryAngle = p.rampAngle;
    }
    return 0;
}

std::int32_t pocket2DRequests(const Pocket2DPath &record, const MachineInfo &machine,
                              std::vector<PathGenParams> &requests)
{
    // One request per tool in list order; the first leads, the others clear what it left.
    // The machine's feed limit holds for every tool of the program.
    return perToolRequests(
        record.getTools(), record.getRamping(), machine, requests,
        [&record, &machine](const Tool &tool, int i) {
            // The start-position flag can be set before the depths because
            // withDepthAndSafePosition leaves it alone.
            PathGenParams p = makeToolParams(tool, machine);
            p.enableStartPosition = record.getEnableStartPosition();
            p = withDepthAndSafePosition(p, record);
            // The spiral flag is written after the strategy, so the rule for the first tool has
            // the last word.
            applyClearingStrategy(p, record);
            // One spiral is the first tool's way of clearing; the others follow the rings left.
            p.spiral = i == 0 && record.spiral;
            return p;
        },
        [](PathGenParams &, int) { return std::int32_t(0); });
}

// Used by the 2D and 3D contour requests. Values go over unscaled; loose coordinates are gathered
// into points, and both the mesh's id and its uuid are kept.
toolpath::SupportTabItem supportTabItem(const SupportTabInfo &t)
{
    toolpath::SupportTabItem item;
    item.shape = t.shape;
    item.type = t.type;
    item.distanceNum = t.distancenum;
    item.length = t.length;
    item.width = t.width;
    item.position = {t.positionx, t.positiony};
    item.positionZ = t.positionz;
    item.meshId = t.idmesh;
    item.meshUuid = t.mesh_uuid;
    item.segmentStart = {t.lineseg_startx, t.lineseg_starty, t.lineseg_startz};
    item.segmentEnd = {t.lineseg_endx, t.lineseg_endy, t.lineseg_endz};
    item.intersectPoint = {t.intersect_pointx, t.intersect_pointy, t.intersect_pointz};
    item.normal = {t.normalx, t.normaly, t.normalz};
    return item;
}

// Builds the request for the first tool only. On a refusal from the entry and retract step, p is
// already partly filled, so the return code has to be checked before p is used.
std::int32_t contour2DRequest(const Contour2DPath &record, const MachineInfo &machine,
                              PathGenParams &p)
{
    const QList<Tool *> tools = record.getTools();
    if (tools.isEmpty() || !tools.front())
        return kNoTool;
    p = withDepthAndSafePosition(makeToolParams(*tools.front(), machine), record);
    mapSwitch(p.pathKind, record.getContourPosition(),
              {{1, toolpath::OnPathInside}, {0, toolpath::OnPathOutside}, {2, toolpath::OnLine}});
    p.offset = static_cast<float>(record.getOffset());
    mapSwitch(p.workDirection, record.getWorkDirection(), {{0, 0}, {1, 1}});
    p.clearDirection = 4;
    mapSwitch(p.pathOrder, record.getPathOrder(), {{0, 0}, {1, 1}, {2, 2}, {3, 3}});
    p.enableStartPosition = record.getEnableStartPosition();
    const PathTabs tabs = record.getTabs();
    // The switch is a float in the request: modes 1 and 2 both give 1, any other value gives 0.
    p.tabsEnabled = tabs.getSupportTabs() == 1 || tabs.getSupportTabs() == 2 ? 1.0f : 0.0f;
    p.tabWidth = static_cast<float>(tabs.getTabsWidth());
    p.tabHeight = static_cast<float>(tabs.getTabsHeight());
    if (const std::int32_t refused = applyEntryAndRetract(p, record))
        return refused;
    // The placed tabs are copied even when the switch above is 0, so the list alone does not say
    // that tabs are to be cut.
    p.supportTabList.clear();
    for (const SupportTabInfo &tab : record.getSupportTabList())
        p.supportTabList.push_back(supportTabItem(tab));
    applyMachineFeedLimit(p, machine);
    return 0;
}

// The drill cycle is laid over the finished depths and safe position, and the feed limit comes
// after it.
std::int32_t drill2DRequest(const Drill2DPath &record, const MachineInfo &machine,
                            PathGenParams &p)
{
    const QList<Tool *> tools = record.getTools();
    if (tools.isEmpty() || !tools.front())
        return kNoTool;
    p = withDepthAndSafePosition(makeToolParams(*tools.front(), machine), record);
    p.enableStartPosition = record.getEnableStartPosition();
    applyDrillCycle(p, record);
    applyMachineFeedLimit(p, machine);
    return 0;
}

// Works as the 2D drill request does, with the record's offset carried along as well.
std::int32_t drill3DRequest(const Drill3DPath &record, const MachineInfo &machine,
                            PathGenParams &p)
{
    const QList<Tool *> tools = record.getTools();
    if (tools.isEmpty() || !tools.front())
        return kNoTool;
    p = withDepthAndSafePosition(makeToolParams(*tools.front(), machine), record);
    p.enableStartPosition = record.enablestartposition;
    p.offset = static_cast<float>(record.offset);
    applyDrillCycle(p, record);
    applyMachineFeedLimit(p, machine);
    return 0;
}

// Checks that there is a tool, as fillChamfer takes it by reference and cannot be given a null
// one.
std::int32_t chamfer2DRequest(const Chamfer2DPath &record, const MachineInfo &machine,
                              PathGenParams &p)
{
    const QList<Tool *> tools = record.getTools();
    if (tools.isEmpty() || !tools.front())
        return kNoTool;
    return fillChamfer(p, record, *tools.front(), machine);
}

std::int32_t chamfer3DRequest(const Chamfer3DPath &record, const MachineInfo &machine,
                              PathGenParams &p)
{
    const QList<Tool *> tools = record.getTools();
    if (tools.isEmpty() || !tools.front())
        return kNoTool;
    // The shared part runs first because it replaces p entirely; the fields below would be lost if
    // they were set before it.
    if (const std::int32_t refused = fillChamfer(p, record, *tools.front(), machine))
        return refused;
    // Each object's own top sets the depths: the tip offset and the end below it.
    p.chamferTipOffset = static_cast<float>(record.chamferTipOffset);
    // Measured from each object's top, not from the work zero: an end depth of 2 with a tip offset
    // of 0.5 ends 2.5 below that top. The record's start depth plays no part in this value.
    p.objectEndDepth = static_cast<float>(record.depth().getEndDepth() + record.chamferTipOffset);
    p.alreadyChamfered = record.alreadyChamfer;
    // One record flag drives both fields: for a model whose chamfer is already there, the request
    // is also marked as working from edges.
    p.fromEdges = record.alreadyChamfer;
    p.chamferClearance = record.chamferClearance;
    return 0;
}

// The first request is the V bit's carving; the tools after it, if clearing is on, each add a
// clearing request in list order. A refusal leaves the list empty, so a caller never holds part of
// a program.
std::int32_t vCarveRequests(const VCarvePath &record, const MachineInfo &machine,
                            std::vector<PathGenParams> &requests)
{
    requests.clear();
    const QList<Tool *> tools = record.getTools();
    if (tools.isEmpty() || !tools.front())
        return kNoTool;
    // The position in the list decides the role: a V bit further down does not help if the first
    // tool is another type.
    if (tools.front()->getToolType() != toolpath::kVBitToolType)
        return kNoVBit;
    PathGenParams vbit = withDepthAndSafePosition(makeToolParams(*tools.front(), machine), record);
    // The record's end depth is as deep as the cone reaches: below it the bit would cut with
    // its shank, so it bounds the carving as a flat bottom does.
    if (!vbit.enableLastLayer && vbit.endDepth > vbit.startDepth) {
        // With the last layer off, a start of 0 and an end of 3, the layer is turned on with a
        // finish step of 3. A record that already has its last layer on keeps its own finish step.
        vbit.enableLastLayer = true;
        vbit.finishStepDown = vbit.endDepth;
    }
    mapSwitch(vbit.pathOrder, record.getPathOrder(), {{0, 0}, {1, 1}, {2, 2}, {3, 3}});
    applyMachineFeedLimit(vbit, machine);
    requests.push_back(vbit);
    // Without clearing, the other tools of the record are ignored, even null ones.
    if (!record.getEnableClear())
        return 0;
    for (int i = 1; i < tools.size(); ++i) {
        if (!tools.at(i)) {
            // The V bit's request is already in the list by now and must not be left there alone.
            requests.clear();
            return kNoTool;
        }
        PathGenParams p = withDepthAndSafePosition(makeToolParams(*tools.at(i), machine), record);
        applyClearingStrategy(p, record);
        // Ramping is worked out per tool because it depends on that tool's step-down: the same
        // record can suit one tool and be refused for the next, which then refuses the whole
        // operation.
        if (applyRamping(p, record.getRamping()) != 0) {
            requests.clear();
            return kRampingInvalid;
        }
        applyMachineFeedLimit(p, machine);
        requests.push_back(std::move(p));
    }
    return 0;
}

std::int32_t contour3DRequest(const Contour3DPath &record, const MachineInfo &machine,
                              PathGenParams &p)
{
    const QList<Tool *> tools = record.getTools();
    if (tools.isEmpty() || !tools.front())
        return kNoTool;
    const PathDepth &depth = record.depth();
    const double start = depth.getStartDepth(), end = depth.getEndDepth();
    // Depths grow downwards, so the start may not lie deeper than the end. Differences under 0.001
    // are let through as rounding: 5 and 4.9995 pass, 5 and 4 are refused.
    if (start - end > 0.0 && std::abs(start - end) >= 0.001)
        return kStartBelowEnd;
    p = withDepthAndSafePosition(makeToolParams(*tools.front(), machine), record);
    // The record serves two kinds of work: with this flag it clears by a strategy, without it the
    // tool follows a contour inside, outside or on the line. The same flag decides below on the
    // parallel angle and the tabs.
    if (record.isShowStrategy2)
        mapSwitch(p.pathKind, record.getPocketStrategy(),
                  {{0, toolpath::Offset}, {1, toolpath::TwoWay}});
    else
        mapSwitch(
            p.pathKind, record.getContourPosition(),
            {{1, toolpath::OnPathInside}, {0, toolpath::OnPathOutside}, {2, toolpath::OnLine}});
    // The record numbers the directions the other way round: the request's value is 3 minus the
    // record's.
    mapSwitch(p.clearDirection, record.getDirection(), {{0, 3}, {1, 2}, {2, 1}, {3, 0}});
    mapSwitch(p.workDirection, record.getWorkDirection(), {{0, 0}, {1, 1}});
    mapSwitch(p.pathOrder, record.getPathOrder(), {{0, 0}, {1, 1}, {2, 2}, {3, 3}});
    p.offset = static_cast<float>(record.getPositionOffset());
    // Each contour's height is the top: the passes end endOffset below it.
    p.endDepth = static_cast<float>(end + record.getEndOffset());
    // The offset is also passed by itself, without the record's end depth, for use against each
    // object's height.
    p.objectEndDepth = static_cast<float>(record.getEndOffset());
    if (record.isShowStrategy2)
        p.parallelAngle = static_cast<float>(record.getParallelAngle());
    p.enableStartPosition = record.bEnableStartPosition;
    if (const std::int32_t refused = applyEntryAndRetract(p, record))
        return refused;
    p.supportTabList.clear();
    // Tabs belong to contours only; when clearing by a strategy the list stays empty and the tab
    // fields are not filled from the record.
    if (!record.isShowStrategy2) {
        const PathTabs tabs = record.getTabs();
        // Placed tabs are cut whether they were placed by hand or automatically.
        p.tabsEnabled = tabs.getSupportTabs() == 1 || tabs.getSupportTabs() == 2 ? 1.0f : 0.0f;
        p.tabWidth = static_cast<float>(tabs.getTabsWidth());
        p.tabHeight = static_cast<float>(tabs.getTabsHeight());
        for (const SupportTabInfo &tab : record.getSupportTabList())
            p.supportTabList.push_back(supportTabItem(tab));
    }
    applyMachineFeedLimit(p, machine);
    return 0;
}

std::int32_t relief3DRequests(const Relief3DPath &record, const MachineInfo &machine,
                              std::vector<PathGenParams> &requests)
{
    return perToolRequests(
        record.getTools(), record.getRamping(), machine, requests,
        [&record, &machine](const Tool &tool, int i) {
            // Runs once per tool and starts from fresh parameters each time, so nothing set for
            // one tool leaks into the next.
            PathGenParams p = withDepthAndSafePosition(makeToolParams(tool, machine), record);
            // Each tool's own flute: a tapered ball's taper is its own.
            p.fluteLength = static_cast<float>(tool.getFluteLength());
            mapSwitch(p.pathKind, record.getPocketStrategy(),
                      {{0, toolpath::Offset}, {1, toolpath::TwoWay}});
            p.enableStartPosition = record.getEnableStartPosition();
            mapSwitch(p.workDirection, record.getPathDirection(), {{0, 0}, {1, 1}});
            mapSwitch(p.clearDirection, record.getDirection(), {{0, 3}, {1, 2}, {2, 1}, {3, 0}});
            p.parallelAngle = static_cast<float>(record.getParallelAngle());
            mapSwitch(p.toolContainment, record.getToolContainment(), {{0, 0}, {1, 1}, {2, 2}});
            // The axial allowance and the finishing flag are lists in the record, looked up by the
            // tool's position i, so the order of tools and of these lists must match.
            p.axialAllowance =
                static_cast<float>(toolEntry(record.getMachiningAllowance(), i, 0.0));
            p.finishing = toolEntry(record.getFinishing(), i, false);
            mapSwitch(p.bounding, record.getBounding(), {{0, 0}, {1, 1}, {2, 2}});
            p.boundOffset = record.getBoundOffset();
            p.reliefDirection = record.getReliefDirection();
            // The side allowance and the rest-machining sources are taken for the first tool only.
            // The sources go over as ids rather than pointers, and null entries are skipped.
            if (i == 0) {
                p.sideAllowance = static_cast<float>(toolEntry(record.getSideAllowance(), 0, 0.0));
                p.useReferencePaths = record.isRestMachining();
                p.referencePathIds.clear();
                for (const Paths *source : record.getRestMachiningPaths())
                    if (source)
                        p.referencePathIds.push_back(source->getId());
            } else {
                p.useReferencePaths = false;
                p.referencePathIds.clear();
            }
            return p;
        },
        [](PathGenParams &, int) { return std::int32_t(0); });
}

// One request per tool in list order, with no check of the tool type. A single null tool refuses
// the whole record and empties the list, so requests and tools match one to one on success.
std::int32_t vToolRequests(const VToolPath &record, const MachineInfo &machine,
                           std::vector<PathGenParams> &requests)
{
    requests.clear();
    const QList<Tool *> tools = record.getTools();
    if (tools.isEmpty())
        return kNoTool;
    for (const Tool *tool : tools) {
        if (!tool) {
            requests.clear();
            return kNoTool;
        }
        PathGenParams p = withDepthAndSafePosition(makeToolParams(*tool, machine), record);
        mapSwitch(p.pathOrder, record.getPathOrder(), {{0, 0}, {1, 1}, {2, 2}, {3, 3}});
        applyMachineFeedLimit(p, machine);
        requests.push_back(std::move(p));
    }
    return 0;
}

std::int32_t thread2DRequest(const Thread2DPath &record, const MachineInfo &machine,
                             toolpath::Thread2DPathRequest &request)
{
    // Starts from a default request so that fields fillThread does not write cannot keep values
    // from an earlier use.
    request = toolpath::Thread2DPathRequest();
    return fillThread(record, machine, request);
}

std::int32_t thread3DRequest(const Thread3DPath &record, const MachineInfo &machine,
                             toolpath::Thread3DPathRequest &request)
{
    request = toolpath::Thread3DPathRequest();
    if (const std::int32_t refused = fillThread(record, machine, request))
        return refused;
    // The offset exists only in the 3D request, so it is added here, once the shared part has
    // succeeded.
    request.dOffset = record.offset;
    return 0;
}

// Copies the record's values as they are. No tool or machine is involved, so no speed or power
// limit is applied at this point.
toolpath::ImageEngravingSettings imageEngravingSettings(const LaserImagePath &r)
{
    toolpath::ImageEngravingSettings s;
    s.speed = r.getSpeed();
    s.laserPower = r.getLaserPower();
    s.forward = r.getForward();
    s.branches = r.getBranches();
    s.bidirectional = r.getBidirectional();
    s.lineInterval = r.getLineInterval();
    s.dpi = r.getDpi();
    s.scanAngle = r.getScanAngle();
    s.zOffset = r.getZOffset();
    s.passes = r.getPassesNum();
    return s;
}

toolpath::VectorEngravingSettings vectorEngravingSettings(const LaserVectorPath &r)
{
    toolpath::VectorEngravingSettings s;
    s.laserMode = r.getLaserMode();
    s.speed = r.getSpeed();
    s.laserPower = r.getLaserPower();
    s.indentDistance = r.getIndentDistance();
    // The vector settings keep this switch as a number, hence 1 or 0 instead of the bool.
    s.bidirectional = r.getBidirectional() ? 1 : 0;
    s.lineInterval = r.getLineInterval();
    s.linesPerInch = r.getLinesPerInch();
    s.scanAngle = r.getScanAngle();
    s.zOffset = r.getZOffset();
    s.passes = r.getPassesNum();
    return s;
}

} // namespace cam
