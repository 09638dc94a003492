#include "OffsetRingWorkers.h"
#include "PathHelper.h"

#include "../internal/Log.h"

#include <geometry/ClipperHelper.h>

namespace toolpath {

std::vector<polygon> PathHelper::offsetRings(const std::vector<polygon> &contours,
                                             const RingOffsetSettings &settings,
                                             std::int32_t ringMode, std::vector<polygon> *innermost)
{
    qCDebug(lcToolpath).nospace() << "offset=" << settings.ringSpacing
                                  << "offset_first=" << settings.firstOffset
                                  << "second_radio=" << settings.secondRadius
                                  << "offset_count=" << settings.ringCount;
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
    offsetPaths = std::move(collection);
    return rings;
}

} // namespace toolpath
