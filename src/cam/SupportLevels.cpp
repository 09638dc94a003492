#include "SupportLevels.h"

#include "PassRules.h"

#include <toolpath/fitting/PathGenParams.h>
#include <toolpath/path/OffsetRingWorkers.h>
#include <toolpath/path/PassRequest.h>

#include <algorithm>
#include <iterator>

namespace cam {

using namespace toolpath;

namespace {

// Offset clearing stops adding rings here even if the region never empties.
constexpr int kSupportMaxRings = 100000;

} // namespace

void generateSupportAwareLevels(PathHelper &helper, const std::vector<polygon> &contours,
                                const PathGenParams &params, const SupportLevelPlan &plan,
                                const std::function<void(std::int32_t, std::int32_t)> &step)
{
    const std::int32_t mode = plan.mode;
    const float layerStep = plan.layerStep;
    const std::int32_t layerCount = plan.layerCount;
    PassRequest base;
    base.fillAngle = params.parallelAngle;
    base.useRamping = params.useRamping;
    base.rampDistance = params.rampDistance;
    base.rampAngle = params.rampAngle;
    base.rampEntryAngle = params.rampEntryAngle;
    base.rampZ = params.rampZ;
    base.keepDirection = plan.keepDirection;
    base.orderCode = plan.orderCode;
    base.secondRadius = plan.secondRadius;
    base.toolRadius = params.toolType == kEngravingToolType ? params.tipRadius : params.toolRadius;
    base.retractPlaneZ = params.startZ;
    base.layerStep = layerStep;

    // Level depths in single precision, as the request holds them.
    auto levelZ = [&](std::int32_t i) {
        return static_cast<double>(-params.startDepth - static_cast<float>(i + 1) * layerStep);
    };
    const auto endZ = static_cast<double>(-params.endDepth);
    double lastZ = -static_cast<double>(params.startDepth);
    std::int32_t done = 0;
    std::int32_t total = 0;
    auto pass = [&](const std::vector<polygon> &passContours, PassRequest request) {
        lastZ = request.passZ;
        helper.processPassWithSupports(params, passContours, request);
        if (step)
            step(++done, total);
    };
    // The passes a group of rings makes, each ring cut at every level.
    auto ringPasses = [](std::size_t rings, std::int32_t perRing) {
        const double all = double(rings) * double(perRing);
        return static_cast<std::int32_t>(std::min(all, 2147483647.0));
    };
    auto finishRequest = [&](float finishStep) {
        PassRequest r = base;
        r.mode = mode;
        r.finishPass = true;
        r.passZ = endZ;
        r.layerStep = finishStep;
        return r;
    };
    auto retractToStart = [&]() {
        if (!helper.moves.empty())
            helper.moves.push_back(toolpathPoint(helper.moves.back().x, helper.moves.back().y,
                                                 params.startZ, kTravelMoveKind));
    };
    const float finishStep = params.useHelix ? layerStep : params.finishStepDown;

    if (mode == kContourPass && params.useHelix) {
        RingOffsetSettings once;
        once.firstOffset = plan.contourOffset;
        once.secondRadius = plan.secondRadius;
        once.keepDirection = plan.keepDirection;
        const std::vector<polygon> rings = helper.offsetRings(contours, once, plan.orderCode);
        total = ringPasses(rings.size(), layerCount + (params.enableLastLayer ? 1 : 0) +
                                             (params.useHelixRetract ? 1 : 0));
        base.mode = kContourPass;
        for (const polygon &ring : rings) {
            const std::vector<polygon> one{ring};
            // Every lap of the ring follows the same ring set; only the depth differs.
            const std::vector<polygon> ringSet = passRingSet(one, base);
            for (std::int32_t i = 0; i < layerCount; ++i) {
                PassRequest r = base;
                r.firstPass = i == 0;
                r.passZ = levelZ(i);
                r.ringSet = &ringSet;
                pass(one, r);
            }
            if (params.enableLastLayer) {
                PassRequest r = finishRequest(layerStep);
                r.ringSet = &ringSet;
                pass(one, r);
            }
            if (params.useHelixRetract) {
                PassRequest r = base;
                r.retractPass = true;
                r.secondRadius = 0.0f;
                r.layerStep = static_cast<float>(params.retractLayerDepth);
                r.passZ = lastZ;
                r.ringSet = &ringSet;
                pass(one, r);
            }
        }
        // The helical laps end with their own moves.
        return;
    }

    if (mode == kOffsetClearingPass) {
        std::vector<polygon> source = contours;
        // A further tool's regions are what the first left, already inside the allowance.
        if (params.offset != 0.0f && helper.firstRun) {
            RingOffsetSettings allowance;
            allowance.firstOffset = -params.offset;
            allowance.keepDirection = plan.keepDirection;
            source = helper.offsetFlaggedRings(contours, allowance);
        }
        RingOffsetSettings all;
        all.ringCount = kSupportMaxRings;
        all.ringSpacing = -plan.stepSpacing;
        all.firstOffset = plan.contourOffset;
        all.secondRadius = plan.secondRadius;
        all.keepDirection = plan.keepDirection;
        // An engraving bit's cut is as wide as its cone at the depth; rings step by its tip.
        all.reach = restRadius(params);
        // One closed contour per ring: each is cut on its own, so rings are never joined
        // by a feed across what lies between them. The allowance can part a region where it
        // is narrow: each part is ringed on its own.
        // What each part leaves for the next tool is kept, not just the last part's.
        std::vector<polygon> rings;
        Polylines left;
        for (const std::vector<polygon> &part : toolpath::partsSideBySide(source)) {
            const std::vector<polygon> more = helper.offsetFlaggedRings(part, all);
            rings.insert(rings.end(), more.begin(), more.end());
            left.insert(left.end(), std::make_move_iterator(helper.offsetPaths.begin()),
                        std::make_move_iterator(helper.offsetPaths.end()));
        }
        helper.offsetPaths = std::move(left);
        total = ringPasses(rings.size(),
                           layerCount + (params.enableLastLayer || params.useHelix ? 1 : 0));
        base.mode = kOffsetClearingPass;
        for (const polygon &ring : rings) {
            const std::vector<polygon> one{ring};
            for (std::int32_t i = 0; i < layerCount; ++i) {
                PassRequest r = base;
                r.firstPass = i == 0;
                r.passZ = std::max(levelZ(i), endZ);
                pass(one, r);
            }
            if (params.enableLastLayer || params.useHelix)
                pass(one, finishRequest(finishStep));
            retractToStart();
        }
        return;
    }

    const bool finish = params.enableLastLayer || params.useHelix;
    total = layerCount + (finish ? 1 : 0);
    PassRequest level = base;
    level.mode = mode;
    level.fillStep = plan.stepSpacing;
    level.contourOffset = plan.contourOffset;
    // A contour, or a line fill inside an offset, follows the same ring set at every level:
    // it is made once here, for all of them but a level that keeps the rest, which makes its
    // own with it.
    std::vector<polygon> ringSet;
    const std::int32_t sharing = total - (plan.keepRest && total > 0 ? 1 : 0);
    if (sharing > 0 && (mode == kContourPass || level.contourOffset != 0.0)) {
        ringSet = passRingSet(contours, level);
        level.ringSet = &ringSet;
    }
    for (std::int32_t i = 0; i < layerCount; ++i) {
        PassRequest r = level;
        r.firstPass = i == 0;
        r.passZ = levelZ(i);
        r.keepRest = plan.keepRest && !finish && i + 1 == layerCount;
        pass(contours, r);
    }
    if (finish) {
        PassRequest r = finishRequest(finishStep);
        r.fillStep = level.fillStep;
        r.contourOffset = level.contourOffset;
        r.ringSet = level.ringSet;
        r.keepRest = plan.keepRest;
        pass(contours, r);
    }
    retractToStart();
}

} // namespace cam
