// The V-carve job: the selected 2D outlines carved with a V-bit, the flat areas cleared by the
// clearance tools.
#include "DesignAreaController.h"

#include "internal/JobFields.h"

#include <project/Tool.h>
#include <project/operation/VCarvePath.h>

using toolpath::PathGenParams;
using workarea::mapSwitch;

std::int32_t DesignAreaController::vCarveRequests(const VCarvePath &record,
                                                  std::vector<PathGenParams> &requests)
{
    requests.clear();
    const QList<Tool *> tools = record.getTools();
    if (tools.isEmpty() || !tools.front() || tools.front()->getToolType() != toolpath::kVBitToolType)
        return kNoTool;
    PathGenParams vbit = withDepthAndSafePosition(makeToolParams(*tools.front()), record);
    // The record's end depth is as deep as the cone reaches: below it the bit would cut with
    // its shank, so it bounds the carving as a flat bottom does.
    if (!vbit.enableLastLayer && vbit.endDepth > vbit.startDepth) {
        vbit.enableLastLayer = true;
        vbit.finishStepDown = vbit.endDepth;
    }
    mapSwitch(vbit.pathOrder, record.getPathOrder(), {{0, 0}, {1, 1}, {2, 2}, {3, 3}});
    workarea::applyMachineFeedLimit(vbit);
    requests.push_back(vbit);
    if (!record.getEnableClear())
        return 0;
    for (int i = 1; i < tools.size(); ++i) {
        if (!tools.at(i)) {
            requests.clear();
            return kNoTool;
        }
        PathGenParams p = withDepthAndSafePosition(makeToolParams(*tools.at(i)), record);
        mapSwitch(p.workDirection, record.getPathDirection(), {{0, 0}, {1, 1}});
        mapSwitch(p.pathOrder, record.getPathOrder(), {{0, 0}, {1, 1}, {2, 2}, {3, 3}});
        mapSwitch(p.pathKind, record.getPocketStrategy(),
                  {{0, toolpath::Offset}, {1, toolpath::TwoWay}});
        mapSwitch(p.clearDirection, record.getDirection(), {{0, 3}, {1, 2}, {2, 1}, {3, 0}});
        p.parallelAngle = static_cast<float>(record.getParallelAngle());
        p.offset = static_cast<float>(record.getPositionOffset());
        if (const std::int32_t refused = applyRamping(p, record.getRamping())) {
            requests.clear();
            return refused;
        }
        workarea::applyMachineFeedLimit(p);
        requests.push_back(std::move(p));
    }
    return 0;
}

std::int32_t DesignAreaController::assembleVCarveJob(VCarvePath &record)
{
    std::vector<PathGenParams> requests;
    if (const std::int32_t refused = vCarveRequests(record, requests))
        return refused;
    return carveSelectedOutlines(record, requests, "V-carve");
}
