#include "SupportLevels.h"

#include "PassRules.h"
#include "internal/FreshRoom.h"

#include <toolpath/fitting/PathGenParams.h>
#include <toolpath/path/OffsetRingWorkers.h>
#include <toolpath/path/PassRequest.h>
#include <toolpath/path/PointClosures.h>

#include <geometry/RingLevelStop.h>
#include <geometry/mesh/SharedEach.h>
#include <geometry/mesh/ThreadPool.h>
#include <platform/Job.h>

#include <algorithm>
#include <atomic>
#include <exception>
#include <iterator>
#include <memory>

namespace cam {

using namespace toolpath;

namespace {

// Offset clearing stops adding rings here even if the region never empties.
constexpr int kSupportMaxRings = 100000;

// What every pass of the plan shares.
PassRequest baseRequest(const PathGenParams &params, const SupportLevelPlan &plan)
{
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
    base.layerStep = plan.layerStep;
    return base;
}

// The plain levels' request: a contour or a line fill at the plan's offset.
PassRequest levelRequest(const PathGenParams &params, const SupportLevelPlan &plan)
{
    PassRequest level = baseRequest(params, plan);
    level.mode = plan.mode;
    level.fillStep = plan.stepSpacing;
    level.contourOffset = plan.contourOffset;
    return level;
}

bool helical(const PathGenParams &params, const SupportLevelPlan &plan)
{
    return plan.mode == kContourPass && params.useHelix;
}

// How many times a window's passes are told done as they are made, at most.
constexpr std::size_t kTellsPerWindow = 64;

// Passes copied into their place per task.
constexpr std::size_t kPassesPerCopy = 64;

// A point of the join that is no pass's own: a link over the retract plane or a ring's retract.
struct JoinPoint
{
    std::size_t at;
    ToolpathPoint point;
};

// The first `passes` passes of the rings appended to moves, with the retracts of the first
// `closed` rings, each where appendPass and the ring's retract put it one after another: the
// places are laid out first, then the room is made once and every pass copied side by side.
void joinPasses(std::vector<ToolpathPoint> &moves, std::vector<std::vector<ToolpathPoint>> &made,
                std::size_t passes, std::size_t closed, std::size_t rings,
                const std::vector<PassRequest> &requests, double retractZ)
{
    const std::size_t perRing = requests.size();
    std::vector<std::size_t> places(passes);
    std::vector<JoinPoint> extra;
    bool any = !moves.empty();
    ToolpathPoint last = any ? moves.back() : ToolpathPoint{};
    std::size_t at = moves.size();
    for (std::size_t k = 0; k < rings && (k < closed || k * perRing < passes); ++k) {
        for (std::size_t j = 0; j < perRing && k * perRing + j < passes; ++j) {
            const std::size_t t = k * perRing + j;
            const std::vector<ToolpathPoint> &pass = made[t];
            if (pass.empty()) {
                places[t] = at;
                continue;
            }
            // As PathHelper::appendPass links a level entered above where the one before ended.
            const ToolpathPoint &front = pass.front();
            if (front.kind == kTravelMoveKind && any && last.kind == kCutMoveKind &&
                front.z > last.z && (front.x != last.x || front.y != last.y)) {
                const double z = requests[j].retractPlaneZ;
                extra.push_back({at++, toolpathPoint(last.x, last.y, z, kTravelMoveKind)});
                extra.push_back({at++, toolpathPoint(front.x, front.y, z, kTravelMoveKind)});
            }
            places[t] = at;
            at += pass.size();
            last = pass.back();
            any = true;
        }
        if (k < closed && any) {
            last = toolpathPoint(last.x, last.y, retractZ, kTravelMoveKind);
            extra.push_back({at++, last});
        }
    }
    reserveFreshRoom(moves, at);
    moves.resize(at);
    for (const JoinPoint &p : extra)
        moves[p.at] = p.point;
    if (passes == 0)
        return;
    ToolpathPoint *const into = moves.data();
    geometry::eachPiece(
        geometry::ThreadPool::lasting(), passes, kPassesPerCopy,
        [&](std::size_t, std::size_t first, std::size_t end) {
            for (std::size_t t = first; t < end; ++t) {
                std::copy(made[t].begin(), made[t].end(), into + places[t]);
                std::vector<ToolpathPoint>().swap(made[t]);
            }
        },
        geometry::noCheck, 0.0, 1.0);
}

} // namespace

void clearRingsSideBySide(PathHelper &helper, const std::vector<polygon> &rings,
                          const PathGenParams &params, const std::vector<PassRequest> &requests,
                          const std::function<void()> &passDone, std::size_t ringsAtOnce)
{
    // Asked by the workers without an ask: the join's steps ask as the rings one by one did.
    JobContext *const job = Utility::ringLevelJob();
    // A pass is made of one ring at one request: a board's outline ring, far longer than the
    // others, is not one task for all its levels.
    const std::size_t perRing = requests.size();
    const double retractZ = params.startZ;
    const std::size_t window = std::max<std::size_t>(ringsAtOnce, 1);
    std::vector<std::vector<ToolpathPoint>> made(rings.size() * perRing);
    // Checked and collected once; each pass still fails as it alone would have.
    std::vector<std::exception_ptr> refused(perRing);
    for (std::size_t r = 0; r < perRing; ++r) {
        try {
            PathHelper::checkClearingRequest(requests[r]);
        } catch (...) {
            refused[r] = std::current_exception();
        }
    }
    std::vector<ObjectSupportFootprint> objects;
    std::exception_ptr unreadSupports;
    try {
        objects = helper.collectObjectSupports();
    } catch (...) {
        unreadSupports = std::current_exception();
    }
    std::vector<std::exception_ptr> failed;
    // A window's passes that are made (or failed), set by whoever made them: the calling thread
    // tells the passes done in order while the rest of the window is still being made, so a
    // clearing of fewer rings than a window moves before its end.
    const std::size_t windowPasses = std::min(window, rings.size()) * perRing;
    std::unique_ptr<std::atomic<bool>[]> ready(new std::atomic<bool>[windowPasses]);
    for (std::size_t first = 0; first < rings.size(); first += window) {
        const std::size_t count = std::min(window, rings.size() - first);
        const std::size_t base = first * perRing;
        failed.assign(count * perRing, nullptr);
        for (std::size_t t = 0; t < count * perRing; ++t)
            ready[t].store(false, std::memory_order_relaxed);
        std::atomic<bool> stopped{false};
        // The window's passes told done so far, and whether passDone threw on the next one.
        std::size_t told = 0;
        bool tellThrew = false;
        // Passes made in order past those told; they are told some at a time, so that the
        // tellers of groups cut side by side do not queue on the job's progress for each pass.
        std::size_t reached = 0;
        const std::size_t some = std::max<std::size_t>(count * perRing / kTellsPerWindow, 1);
        const std::function<void(double)> tell = [&](double) {
            while (reached < count * perRing && ready[reached].load(std::memory_order_acquire) &&
                   !failed[reached])
                ++reached;
            if (reached - told < some)
                return;
            while (told < reached) {
                try {
                    passDone();
                } catch (...) {
                    tellThrew = true;
                    throw;
                }
                ++told;
            }
        };
        try {
            geometry::SharedEach(
                geometry::ThreadPool::lasting(), count * perRing,
                [&](std::size_t t) {
                    // Nobody asks here: how often Stop is asked must not hang on who takes it.
                    const Utility::RingLevelJobAside aside;
                    if (stopped.load(std::memory_order_relaxed) || (job && job->stopRequested())) {
                        stopped.store(true, std::memory_order_relaxed);
                        return;
                    }
                    // A refusal found once before the windows stands for every pass it refuses.
                    if (refused[t % perRing] || unreadSupports) {
                        failed[t] = refused[t % perRing] ? refused[t % perRing] : unreadSupports;
                    } else {
                        try {
                            const std::vector<polygon> one{rings[first + t / perRing]};
                            made[base + t] = PathHelper::clearingPassMoves(
                                params, one, requests[t % perRing], objects);
                        } catch (...) {
                            failed[t] = std::current_exception();
                        }
                    }
                    ready[t].store(true, std::memory_order_release);
                })
                .finish(tell, 0.0, 1.0);
        } catch (...) {
            // The stage is over (its tasks waited for) before this runs.
            if (tellThrew) {
                const std::size_t pass = base + told;
                joinPasses(helper.moves, made, pass + 1, pass / perRing, rings.size(), requests,
                           retractZ);
            }
            throw;
        }
        if (stopped.load(std::memory_order_relaxed)) {
            joinPasses(helper.moves, made, base, first, rings.size(), requests, retractZ);
            Utility::throwIfRingLevelStopRequested();
            throw JobCancelled();
        }
        // What the rings one by one left when a pass failed or passDone threw: the passes
        // before it and the retracts of the rings done.
        for (std::size_t t = told; t < count * perRing; ++t) {
            const std::size_t pass = base + t;
            if (failed[t]) {
                joinPasses(helper.moves, made, pass, pass / perRing, rings.size(), requests,
                           retractZ);
                std::rethrow_exception(failed[t]);
            }
            try {
                passDone();
            } catch (...) {
                joinPasses(helper.moves, made, pass + 1, pass / perRing, rings.size(), requests,
                           retractZ);
                throw;
            }
        }
    }
    joinPasses(helper.moves, made, made.size(), rings.size(), rings.size(), requests, retractZ);
}

SupportLevelPlan supportLevelPlan(const PathGenParams &params, const PassPattern &pattern,
                                  const DepthLevels &levels, float nextToolRadius)
{
    SupportLevelPlan plan;
    plan.mode = pattern.pattern;
    plan.orderCode = directionCode(pattern.pattern, params.clearDirection);
    plan.layerStep = static_cast<float>(levels.step);
    plan.layerCount = levels.count;
    plan.contourOffset = static_cast<float>(pattern.sideOffset);
    plan.stepSpacing = static_cast<float>(pattern.stepover);
    plan.keepDirection = params.workDirection != 0;
    plan.secondRadius = nextToolRadius;
    // Offset clearing keeps what its rings leave; a line fill what its deepest level's
    // boundary rings leave, made with the rings it cuts.
    plan.keepRest = nextToolRadius > 0.0f && pattern.pattern == kZigZagFillPass;
    return plan;
}

std::vector<PassRequest> supportLevelRequests(const PathGenParams &params,
                                              const SupportLevelPlan &plan)
{
    const std::int32_t mode = plan.mode;
    const float layerStep = plan.layerStep;
    const std::int32_t layerCount = plan.layerCount;
    // Level depths in single precision, as the request holds them.
    auto levelZ = [&](std::int32_t i) {
        return static_cast<double>(-params.startDepth - static_cast<float>(i + 1) * layerStep);
    };
    const auto endZ = static_cast<double>(-params.endDepth);
    const PassRequest base = baseRequest(params, plan);
    auto finishRequest = [&](float finishStep) {
        PassRequest r = base;
        r.mode = mode;
        r.finishPass = true;
        r.passZ = endZ;
        r.layerStep = finishStep;
        return r;
    };
    const float finishStep = params.useHelix ? layerStep : params.finishStepDown;
    std::vector<PassRequest> out;

    if (helical(params, plan)) {
        for (std::int32_t i = 0; i < layerCount; ++i) {
            PassRequest r = base;
            r.mode = kContourPass;
            r.firstPass = i == 0;
            r.passZ = levelZ(i);
            out.push_back(r);
        }
        if (params.enableLastLayer)
            out.push_back(finishRequest(layerStep));
        if (params.useHelixRetract) {
            PassRequest r = base;
            r.mode = kContourPass;
            r.retractPass = true;
            r.secondRadius = 0.0f;
            r.layerStep = static_cast<float>(params.retractLayerDepth);
            r.passZ = out.empty() ? -static_cast<double>(params.startDepth) : out.back().passZ;
            out.push_back(r);
        }
        return out;
    }

    if (mode == kOffsetClearingPass) {
        for (std::int32_t i = 0; i < layerCount; ++i) {
            PassRequest r = base;
            r.mode = kOffsetClearingPass;
            r.firstPass = i == 0;
            r.passZ = std::max(levelZ(i), endZ);
            out.push_back(r);
        }
        if (params.enableLastLayer || params.useHelix)
            out.push_back(finishRequest(finishStep));
        return out;
    }

    const bool finish = params.enableLastLayer || params.useHelix;
    const PassRequest level = levelRequest(params, plan);
    for (std::int32_t i = 0; i < layerCount; ++i) {
        PassRequest r = level;
        r.firstPass = i == 0;
        r.passZ = levelZ(i);
        r.keepRest = plan.keepRest && !finish && i + 1 == layerCount;
        out.push_back(r);
    }
    if (finish) {
        PassRequest r = finishRequest(finishStep);
        r.fillStep = level.fillStep;
        r.contourOffset = level.contourOffset;
        r.keepRest = plan.keepRest;
        out.push_back(r);
    }
    return out;
}

void generateSupportAwareLevels(PathHelper &helper, const std::vector<polygon> &contours,
                                const PathGenParams &params, const SupportLevelPlan &plan,
                                const std::function<void(std::int32_t, std::int32_t)> &step)
{
    const std::vector<PassRequest> requests = supportLevelRequests(params, plan);
    const auto perRing = static_cast<std::int32_t>(requests.size());
    std::int32_t done = 0;
    std::int32_t total = 0;
    auto pass = [&](const std::vector<polygon> &passContours, const PassRequest &request,
                    const std::vector<polygon> *ringSet) {
        PassRequest r = request;
        r.ringSet = ringSet;
        helper.processPassWithSupports(params, passContours, r);
        if (step)
            step(++done, total);
    };
    // The passes a group of rings makes, each ring cut at every level.
    auto ringPasses = [perRing](std::size_t rings) {
        const double all = double(rings) * double(perRing);
        return static_cast<std::int32_t>(std::min(all, 2147483647.0));
    };
    auto retractToStart = [&]() {
        if (!helper.moves.empty())
            helper.moves.push_back(toolpathPoint(helper.moves.back().x, helper.moves.back().y,
                                                 params.startZ, kTravelMoveKind));
    };

    if (helical(params, plan)) {
        RingOffsetSettings once;
        once.firstOffset = plan.contourOffset;
        once.secondRadius = plan.secondRadius;
        once.keepDirection = plan.keepDirection;
        const std::vector<polygon> rings = helper.offsetRings(contours, once, plan.orderCode);
        total = ringPasses(rings.size());
        PassRequest base = baseRequest(params, plan);
        base.mode = kContourPass;
        for (const polygon &ring : rings) {
            const std::vector<polygon> one{ring};
            // Every lap of the ring follows the same ring set; only the depth differs.
            const std::vector<polygon> ringSet = passRingSet(one, base);
            for (const PassRequest &r : requests)
                pass(one, r, &ringSet);
        }
        // The helical laps end with their own moves.
        return;
    }

    if (plan.mode == kOffsetClearingPass) {
        // A further tool's regions are what the first left, already inside the allowance.
        // They are not copied again, nor are the rings: a whole board's are on the run's longest
        // chain.
        std::vector<polygon> allowed;
        const std::vector<polygon> *source = &contours;
        if (params.offset != 0.0f && helper.firstRun) {
            RingOffsetSettings allowance;
            allowance.firstOffset = -params.offset;
            allowance.keepDirection = plan.keepDirection;
            allowed = helper.offsetFlaggedRings(contours, allowance);
            source = &allowed;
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
        const auto ringPart = [&](const std::vector<polygon> &part) {
            std::vector<polygon> more = helper.offsetFlaggedRings(part, all);
            if (rings.empty())
                rings = std::move(more);
            else
                rings.insert(rings.end(), std::make_move_iterator(more.begin()),
                             std::make_move_iterator(more.end()));
            left.insert(left.end(), std::make_move_iterator(helper.offsetPaths.begin()),
                        std::make_move_iterator(helper.offsetPaths.end()));
        };
        toolpath::eachPartSideBySide(*source, ringPart);
        helper.offsetPaths = std::move(left);
        total = ringPasses(rings.size());
        clearRingsSideBySide(helper, rings, params, requests, [&] {
            if (step)
                step(++done, total);
        });
        return;
    }

    total = perRing;
    // A contour, or a line fill inside an offset, follows the same ring set at every level:
    // it is made once here, for all of them but a level that keeps the rest, which makes its
    // own with it.
    const PassRequest level = levelRequest(params, plan);
    std::vector<polygon> ringSet;
    const std::vector<polygon> *shared = nullptr;
    const std::int32_t sharing = total - (plan.keepRest && total > 0 ? 1 : 0);
    if (sharing > 0 && (plan.mode == kContourPass || level.contourOffset != 0.0)) {
        ringSet = passRingSet(contours, level);
        shared = &ringSet;
    }
    for (const PassRequest &r : requests)
        pass(contours, r, shared);
    retractToStart();
}

} // namespace cam
