/*
 * Runs each ring offsetting into a collection local to the call, returns the rings and leaves that
 * collection in offsetPaths, so the helper holds the collection of the latest successful run only.
 */
#include "OffsetRingWorkers.h"
#include "PathHelper.h"

#include <geometry/ClipperHelper.h>

namespace toolpath {

std::vector<polygon> PathHelper::offsetRings(const std::vector<polygon> &contours,
                                             const RingOffsetSettings &settings,
                                             std::int32_t ringMode, std::vector<polygon> *innermost)
{
    Utility::ClipperHelper builder;
    std::vector<polygon> rings;
    edgeFlagRings(builder, contours, settings, ringMode, innermost, rings);
    offsetPaths = builder.polylines();
    return rings;
}

std::vector<polygon> PathHelper::offsetFlaggedRings(const std::vector<polygon> &contours,
                                                    const RingOffsetSettings &settings)
{
    Polylines collection;
    std::vector<polygon> rings = toolpath::offsetFlaggedRings(collection, contours, settings);
    // Moved in only once the rings are made, so a throw above leaves the earlier offsetPaths in
    // place.
    offsetPaths = std::move(collection);
    return rings;
}

} // namespace toolpath
