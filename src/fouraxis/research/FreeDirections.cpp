/*
 * Finds, for each contour segment of a slice, the headings in which the tool can stand on it, out
 * of 72 spaced five degrees apart. computeFreeDirections tries a pose per heading and keeps one
 * flag for each; directionRunsFromFlags folds those flags into angular runs, which are stored on
 * the segment. Obstacles come from the slice itself and, when a model index is given, from nearby
 * segments outside the slice.
 */
#include "internal/FreeDirections.h"

#include "../radial/internal/PlannerTransfers.h"
#include "../radial/internal/RadialPoses.h"
#include "../radial/internal/RadialSurfaceField.h"
#include "../radial/internal/SegmentIndex.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

namespace fouraxis::radial {

namespace {


void setBit(DirectionRun &run, int k)
{
    // Heading 70 lands in bit 6 of the second word. The one has to be 64 bits wide, since shifting
    // a plain int that far is undefined.
    run.mask[std::size_t(k / 64)] |= std::uint64_t(1) << (k % 64);
}

} // namespace

std::vector<DirectionRun> directionRunsFromFlags(const std::array<bool, 72> &free)
{
    // Scanning starts just after a blocked heading, so a run that passes heading 0 is not split in
    // two. With only 70, 71, 0 and 1 free, blocked is 2 and a single run of length 4 results: it
    // begins half a step before heading 70, at 347.5 degrees before wrapping, and spans 20. If
    // nothing is free, the list is empty.
    int blocked = -1;
    for (int k = 0; k < kDirectionCount && blocked < 0; ++k)
        if (!free[std::size_t(k)])
            blocked = k;
    if (blocked < 0) {
        DirectionRun all;
        for (int k = 0; k < kDirectionCount; ++k)
            setBit(all, k);
        all.startAngle = 0.0f;
        all.span = kTwoPi;
        return {all};
    }
    std::vector<DirectionRun> runs;
    for (int j = 1; j <= kDirectionCount;) {
        const int p = (blocked + j) % kDirectionCount;
        if (!free[std::size_t(p)]) {
            ++j;
            continue;
        }
        DirectionRun run;
        run.startAngle = wrapAngle(float(p) * kFiveDegrees - kHalfStepDegrees);
        int length = 0;
        while (j <= kDirectionCount && free[std::size_t((blocked + j) % kDirectionCount)]) {
            setBit(run, (blocked + j) % kDirectionCount);
            ++length;
            ++j;
        }
        run.span = float(length) * kFiveDegrees;
        runs.push_back(run);
    }
    return runs;
}

void computeFreeDirections(SliceLayer &slice, const PlannerParams &params,
                           const SegmentIndex *model)
{
    // Own segments are recognised by address, so the index must point at the very segments held in
    // this slice, not at copies of them.
    std::unordered_set<const AtomicSegment *> own;
    if (model)
        for (const auto &contour : slice.contours)
            for (const AtomicSegment &s : contour)
                own.insert(&s);
    const float reach = toolRadiusOf(params) + capsuleLengthOf(params);
    const float tip = params.tool_tip_radius_mm;
    for (std::size_t c = 0; c < slice.contours.size(); ++c) {
        for (std::size_t i = 0; i < slice.contours[c].size(); ++i) {
            AtomicSegment &e = slice.contours[c][i];
            const SegmentRefs obstacles =
                obstaclesOutsideContact(slice, std::int32_t(c), std::int32_t(i), std::int32_t(i),
                                        params);
            SegmentRefs others;
            if (model) {
                Vec3f lo, hi;
                for (std::size_t k = 0; k < 3; ++k) {
                    lo[k] = e.centerPoint[k] - reach;
                    hi[k] = e.centerPoint[k] + reach;
                }
                for (const AtomicSegment *g : model->query(lo, hi))
                    if (!own.count(g))
                        others.push_back(g);
            }
            std::array<bool, 72> free{};
            for (int k = 0; k < kDirectionCount; ++k) {
                const float a = float(k) * kFiveDegrees;
                ToolPose pose;
                pose.layer = slice.index;
                pose.radial_layer = -1;
                pose.motion = MotionKind::Cut;
                pose.path_kind = PathKind::Finishing;
                pose.cc = e.surfacePoint;
                pose.cl = e.centerPoint;
                pose.dir = {std::cos(a), std::sin(a), 0.0f};
                pose.angle = pose.angle_unwrapped = wrapAngle(a);
                pose.closing_link = 0;
                // A heading that does not lean away from the surface keeps its initial false and
                // costs no collision test.
                if (pose.dir[0] * e.normal[0] + pose.dir[1] * e.normal[1] <= 1e-4f)
                    continue;
                bool hit = false;
                for (const AtomicSegment *g : obstacles)
                    if (poseHitsSegment(*g, pose, params)) {
                        hit = true;
                        break;
                    }
                if (!hit && !others.empty()) {
                    // The tool past its tip: the tip itself touches the neighbouring slices'
                    // contours where it touches its own.
                    ToolPose shank = pose;
                    // Only x and y move, because dir has no z part here.
                    for (std::size_t n = 0; n < 2; ++n)
                        shank.cl[n] += tip * pose.dir[n];
                    for (const AtomicSegment *g : others)
                        if (poseHitsSegment(*g, shank, params)) {
                            hit = true;
                            break;
                        }
                }
                free[std::size_t(k)] = !hit;
            }
            e.freeDirections = directionRunsFromFlags(free);
        }
    }
}

} // namespace fouraxis::radial
