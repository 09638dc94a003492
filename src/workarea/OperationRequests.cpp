// The operation records' generation requests: the shared record fields come from
// cam/RecordRequests, the tools' from the project's machine.
#include "OperationRequests.h"

#include "OperationAnswers.h"
#include "internal/JobFields.h"

#include <cam/RecordRequests.h>
#include <cam/ThreadPathRequest.h>
#include <gcode/export/ExportSnapshot.h>
#include <project/ProjectManager.h>
#include <project/Tool.h>
#include <project/operation/Chamfer2DPath.h>
#include <project/operation/Chamfer3DPath.h>
#include <project/operation/Contour2DPath.h>
#include <project/operation/Contour3DPath.h>
#include <project/operation/Drill2DPath.h>
#include <project/operation/Drill3DPath.h>
#include <project/operation/PathRamping.h>
#include <project/operation/Pocket2DPath.h>
#include <project/operation/Pocket3DPath.h>
#include <project/operation/Relief3DPath.h>
#include <project/operation/RotationReliefPath.h>
#include <project/operation/TangentialCutPath.h>
#include <project/operation/Thread2DPath.h>
#include <project/operation/Thread3DPath.h>
#include <project/operation/VCarvePath.h>
#include <project/operation/VToolPath.h>

#include <cmath>
#include <utility>

using toolpath::PathGenParams;
using workarea::mapSwitch;
using workarea::toolEntry;

// Turns an operation record and the project's machine into the parameters a toolpath run works
// from. Many of the builders only add the machine and forward to the cam function of the same
// name; the 3D pocket, the rotary relief and the tangential cut are put together here. The pocket
// and the rotary relief give cam::perToolRequests one lambda that fills a tool's fields and a
// second that can adjust or refuse them by list position. These two and the 3D relief then pass
// through withinToolStep, which adds the step-over check. The object holds nothing but the project
// reference, so results travel through the return code and the caller's output argument.
OperationRequests::OperationRequests(ProjectManager &project) : m_project(project) {}

const MachineInfo &OperationRequests::machine() const
{
    return m_project.projectData().machine;
}

PathGenParams OperationRequests::makeToolParams(const Tool &tool) const
{
    return cam::makeToolParams(tool, machine());
}

gcode::ExportTool OperationRequests::exportTool(const Tool &tool) const
{
    return cam::exportTool(tool, machine());
}

PathGenParams OperationRequests::withDepthAndSafePosition(PathGenParams p, const Paths &record)
{
    return cam::withDepthAndSafePosition(std::move(p), record);
}

std::int32_t OperationRequests::applyRamping(PathGenParams &p, const PathRamping &ramping)
{
    return cam::applyRamping(p, ramping);
}

std::int32_t OperationRequests::pocket2DRequests(const Pocket2DPath &record,
                                                 std::vector<PathGenParams> &requests) const
{
    return cam::pocket2DRequests(record, machine(), requests);
}

std::int32_t OperationRequests::contour2DRequest(const Contour2DPath &record,
                                                 PathGenParams &p) const
{
    return cam::contour2DRequest(record, machine(), p);
}

std::int32_t OperationRequests::contour3DRequest(const Contour3DPath &record,
                                                 PathGenParams &p) const
{
    return cam::contour3DRequest(record, machine(), p);
}

std::int32_t OperationRequests::drill2DRequest(const Drill2DPath &record, PathGenParams &p) const
{
    return cam::drill2DRequest(record, machine(), p);
}

std::int32_t OperationRequests::drill3DRequest(const Drill3DPath &record, PathGenParams &p) const
{
    return cam::drill3DRequest(record, machine(), p);
}

std::int32_t OperationRequests::chamfer2DRequest(const Chamfer2DPath &record,
                                                 PathGenParams &p) const
{
    return cam::chamfer2DRequest(record, machine(), p);
}

std::int32_t OperationRequests::chamfer3DRequest(const Chamfer3DPath &record,
                                                 PathGenParams &p) const
{
    return cam::chamfer3DRequest(record, machine(), p);
}

std::int32_t OperationRequests::thread2DRequest(const Thread2DPath &record,
                                                toolpath::Thread2DPathRequest &request) const
{
    return cam::thread2DRequest(record, machine(), request);
}

std::int32_t OperationRequests::thread3DRequest(const Thread3DPath &record,
                                                toolpath::Thread3DPathRequest &request) const
{
    return cam::thread3DRequest(record, machine(), request);
}

std::int32_t OperationRequests::vToolRequests(const VToolPath &record,
                                              std::vector<PathGenParams> &requests) const
{
    return cam::vToolRequests(record, machine(), requests);
}

std::int32_t OperationRequests::vCarveRequests(const VCarvePath &record,
                                               std::vector<PathGenParams> &requests) const
{
    return cam::vCarveRequests(record, machine(), requests);
}

namespace {

// The builder's answer, or the step-over refusal on what it built: here, so that no caller
// runs passes a strip apart. Requests are left empty on either refusal.
std::int32_t withinToolStep(std::int32_t built, std::vector<PathGenParams> &requests)
{
    // A builder's own refusal wins: the step-over check runs only when built is 0, so it does not
    // judge a half-filled list.
    const std::int32_t refused = built ? built : OperationAnswers::stepOverRefusal(requests);
    // Callers read requests.front() and begin() + 1 after a 0 answer, so a refused list is emptied
    // rather than left looking usable.
    if (refused)
        requests.clear();
    return refused;
}

} // namespace

std::int32_t OperationRequests::relief3DRequests(const Relief3DPath &record,
                                                 std::vector<PathGenParams> &requests) const
{
    // The inner call is finished before withinToolStep's body starts, and requests is passed by
    // reference, so the check sees the list just filled.
    return withinToolStep(cam::relief3DRequests(record, machine(), requests), requests);
}

std::int32_t OperationRequests::pocket3DRequests(const Pocket3DPath &record,
                                                 std::vector<PathGenParams> &requests) const
{
    // Taken once for all tools. The lambda below holds it, the record and this by reference, so it
    // must not be kept beyond this call.
    const PathSafePosition safe = record.getSafePosition();
    // Builds one tool's request; i is the tool's place in the list and picks its entry in the
    // record's per-tool lists.
    const auto fill = [this, &record, &safe](const Tool &tool, int i) {
        PathGenParams p = makeToolParams(tool);
        p.fluteLength = static_cast<float>(tool.getFluteLength());
        mapSwitch(p.pathKind, record.getPocketStrategy(),
                  {{0, toolpath::Offset}, {1, toolpath::TwoWay}});
        p.offset = static_cast<float>(record.getPositionOffset());
        // The end depth comes from each region's own bottom.
        p.startDepth = static_cast<float>(record.depth().getStartDepth());
        // The safe position is copied field by field because withDepthAndSafePosition would bring
        // the record's depths along with it, and the end depth must not come from there.
        p.safeZ = static_cast<float>(safe.getSafeZ());
        p.startX = static_cast<float>(safe.getStartX());
        p.startY = static_cast<float>(safe.getStartY());
        p.startZ = static_cast<float>(safe.getStartZ());
        p.enableStartPosition = record.getEnableStartPosition();
        mapSwitch(p.workDirection, record.getPathDirection(), {{0, 0}, {1, 1}});
        mapSwitch(p.pathOrder, record.getPathOrder(), {{0, 0}, {1, 1}, {2, 2}, {3, 3}});
        // The numbering is reversed for this field, each value v becoming 3 - v (0 gives 3, 2
        // gives 1), while the work direction and path order above keep their numbers.
        mapSwitch(p.clearDirection, record.getDirection(), {{0, 3}, {1, 2}, {2, 1}, {3, 0}});
        p.parallelAngle = static_cast<float>(record.getParallelAngle());
        mapSwitch(p.toolContainment, record.getToolContainment(), {{0, 0}, {1, 1}, {2, 2}});
        // The allowances and the finishing switch are per tool; a list shorter than the tool list
        // yields the last argument, here no allowance and no finishing.
        p.radialAllowance = toolEntry(record.getRadialAllowance(), i, 0.0f);
        p.axialAllowance = toolEntry(record.getAxialAllowance(), i, 0.0f);
        p.finishing = toolEntry(record.getFinishing(), i, false);
        return p;
    };
    // A later tool enters over its height below the start depth, where the first one
    // left the material.
    const auto laterEntry = [](PathGenParams &p, int i) -> std::int32_t {
        // Reads the zigzag switch, ramp distance and ramp height, so the record's ramp must
        // already be in p when this runs. The tests for positive step-down and ramp distance also
        // protect the two divisions below.
        if (i > 0 && p.rampZigzag && p.stepDown > 0.0f && p.rampDistance > 0.0f) {
            const double h = p.stepDown;
            // Example: step-down 2, start depth 0 and ramp height 5 give a height of 5 + 2 = 7.
            // That makes n = ceil(3.5) = 4 and d = 7 / 8 = 0.875, the drop of each of the 2n ramp
            // legs.
            const double height = std::abs(double(p.rampZ) - p.startDepth) + h;
            // The height is never less than h, so n is at least 1 and the next division cannot be
            // by zero.
            const auto n = static_cast<int>(std::ceil(height / h));
            const double d = height / (2.0 * n);
            // The drop is the opposite side and the ramp distance the hypotenuse; a larger drop
            // has no angle, and asin would return NaN.
            if (d > p.rampDistance)
                return OperationAnswers::kRampingInvalid;
            // In radians: a drop of 0.875 over a ramp distance of 10 gives asin(0.0875), about
            // 0.0876.
            p.rampEntryAngle = static_cast<float>(std::asin(d / p.rampDistance));
        }
        return 0;
    };
    return withinToolStep(cam::perToolRequests(record.getTools(), record.getRamping(), machine(),
                                               requests, fill, laterEntry),
                          requests);
}

std::int32_t OperationRequests::rotationReliefRequests(const RotationReliefPath &record,
                                                       std::vector<PathGenParams> &requests) const
{
    // Read once, ahead of the per-tool calls, and held by reference in the lambda; only its first
    // entry is used.
    const QList<double> sideAllowances = record.getSideAllowance();
    const std::int32_t built = cam::perToolRequests(
        record.getTools(), record.getRamping(), machine(), requests,
        [this, &record, &sideAllowances](const Tool &tool, int i) {
            // Unlike the 3D pocket, this operation takes both of its depths from the record. The
            // fields set below come after this assignment because it fills the whole of p.
            PathGenParams p = withDepthAndSafePosition(makeToolParams(tool), record);
            // Each tool's own flute: the tapered ball's taper is cut with it.
            p.fluteLength = static_cast<float>(tool.getFluteLength());
            p.axialAllowance =
                static_cast<float>(toolEntry(record.getMachiningAllowance(), i, 0.0));
            p.finishing = toolEntry(record.getFinishing(), i, false);
            mapSwitch(p.bounding, record.getBounding(), {{0, 0}, {1, 1}, {2, 2}});
            p.boundOffset = record.getBoundOffset();
            p.reliefDirection = record.getReliefDirection();
            p.haveTailTop = record.getHaveTailTop();
            // Later tools skip this block and keep the defaults of PathGenParams for these three
            // fields.
            if (i == 0) {
                p.enableStartPosition = record.getEnableStartPosition();
                p.sideAllowance =
                    sideAllowances.isEmpty() ? 0.0f : static_cast<float>(sideAllowances.front());
                p.squareStock = record.getIsSquareStockShape();
            }
            return p;
        },
        [](PathGenParams &, int) { return std::int32_t(0); });
    // There is no later-tool adjustment here, so the remaining refusals are the builder's own and
    // the step-over one.
    return withinToolStep(built, requests);
}

std::int32_t OperationRequests::tangentialCutRequest(const TangentialCutPath &record,
                                                     PathGenParams &p) const
{
    // Only the first tool cuts. The emptiness test has to come first, as front() on an empty list
    // is undefined, and a null entry counts as no tool. On this refusal p is left as the caller
    // passed it.
    const QList<Tool *> tools = record.getTools();
    if (tools.isEmpty() || !tools.front())
        return OperationAnswers::kNoTool;
    // The knife takes its tool, depths and safe position; ramps, tabs and the contour side
    // of the shared record layout mean nothing to it.
    p = withDepthAndSafePosition(makeToolParams(*tools.front()), record);
    // Set after p was replaced as a whole; placed earlier, it would be overwritten.
    p.enableStartPosition = record.getEnableStartPosition();
    // Runs last because it limits feeds that must already have been taken from the tool.
    cam::applyMachineFeedLimit(p, machine());
    return 0;
}
