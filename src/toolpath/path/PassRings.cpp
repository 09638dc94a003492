#include "OffsetRingWorkers.h"
#include "PathHelper.h"

#include <geometry/ClipperHelper.h>

namespace toolpath {

std::vector<polygon> PathHelper::offsetRings(const std::vector<polygon> &contours,
                                             const RingOffsetSettings &settings,
                                             std::int32_t ringMode,
                                             std::vector<polygon> *innermost)
{
    Utility::ClipperHelper builder;
    std::vector<polygon> rings;
    edgeFlagRings(builder, contours, settings, ringMode, innermost, rings);
    offsetPaths.clear();
    return rings;
}

std::vector<polygon> PathHelper::offsetFlaggedRings(const std::vector<polygon> &contours,
                                                    const RingOffsetSettings &settings)
{
    std::vector<polygon> rings;
    Polylines collection;
    collectOffsetRings(contours, settings, collection, rings);
    offsetPaths = std::move(collection);
    return rings;
}

} // namespace toolpath
