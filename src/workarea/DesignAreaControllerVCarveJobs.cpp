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
    if (tools.isEmpty() || !tools.front())
        return kNoTool;
    if (tools.front()->getToolType() != toolpath::kVBitToolType)
        return kNoVBit;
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
        workarea::applyClearingStrategy(p, record);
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
