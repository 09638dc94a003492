/*
 * Turns settings and enums into stored values and names, packs tool directions into a two-word bit
 * mask, and checks the atom order of a segment. The mask functions share one layout, direction d
 * at bit d % 64 of word d / 64, so they must change together.
 */
#include "SlicePlannerRecords.h"

#include "internal/AtomRecords.h"

#include <algorithm>

namespace fouraxis::layerplanner {

ToolShape finishCollisionTool(const ToolShape &finishTool)
{
    ToolShape shape = finishTool;
    if (shape.kind == tridexel::TaperedFlatEnd)
        shape.kind = tridexel::TaperedBallEnd;
    return shape;
}

std::uint64_t countSetting(std::int32_t value)
{
    // The clamp comes before the cast, since -1 cast directly would become a huge count.
    return static_cast<std::uint64_t>(std::max(value, 0));
}

const char *motionName(PoseMotion motion)
{
    return radial::motionKindName(motion);
}

const char *connectionStrategyName(LayerConnectionStrategy strategy)
{
    switch (strategy) {
    case LayerConnectionStrategy::Figure9EndpointTsp:
        return "figure9_endpoint_tsp";
    case LayerConnectionStrategy::Path4dClosedContours:
        return "path4d_closed_contours";
    case LayerConnectionStrategy::PcPath4dClosedContours:
        return "pc_path4d_closed_contours";
    }
    return "unknown";
}

const char *orientationModeName(OrientationMode mode)
{
    return mode == OrientationMode::Forced ? "forced" : "optimized";
}

// Defaulted here because the header only declares AtomLayer and MdsSegment, and copying or
// destroying vectors of them needs the complete types.
SlicedMeshPlan::SlicedMeshPlan() = default;
SlicedMeshPlan::~SlicedMeshPlan() = default;
SlicedMeshPlan::SlicedMeshPlan(const SlicedMeshPlan &) = default;
SlicedMeshPlan::SlicedMeshPlan(SlicedMeshPlan &&) noexcept = default;
SlicedMeshPlan &SlicedMeshPlan::operator=(const SlicedMeshPlan &) = default;
SlicedMeshPlan &SlicedMeshPlan::operator=(SlicedMeshPlan &&) noexcept = default;

bool directionInMask(const std::array<std::uint64_t, 2> &mask, int direction)
{
    if (direction < 0 || direction >= kDirectionCount)
        return false;
    return (mask[std::size_t(direction / 64)] >> (direction % 64)) & 1u;
}

void addDirectionToMask(std::array<std::uint64_t, 2> &mask, int direction)
{
    if (direction < 0 || direction >= kDirectionCount)
        return;
    // Direction 70 sets bit 6 of mask[1]; the one must be 64 bits wide because shifts reach 63.
    mask[std::size_t(direction / 64)] |= std::uint64_t(1) << (direction % 64);
}

int directionMaskCount(const std::array<std::uint64_t, 2> &mask)
{
    // Only the low 8 bits of the second word count: 64 + 8 = 72 directions.
    return __builtin_popcountll(mask[0]) + __builtin_popcountll(mask[1] & 0xffu);
}

bool segmentIsConsecutive(const MdsSegment &segment, std::size_t atomCount)
{
    if (segment.atoms.size() != segment.directions.size() || atomCount == 0)
        return false;
    for (std::size_t k = 0; k < segment.atoms.size(); ++k) {
        const std::int32_t a = segment.atoms[k];
        if (a < 0 || std::size_t(a) >= atomCount)
            return false;
        // The modulo lets a run cross the contour's start: with 10 atoms, 8, 9, 0 passes and 8, 0
        // does not.
        if (k > 0 && std::size_t(a) != (std::size_t(segment.atoms[k - 1]) + 1) % atomCount)
            return false;
    }
    return true;
}

} // namespace fouraxis::layerplanner
