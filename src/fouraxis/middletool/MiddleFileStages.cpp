/*
 * Runs region planning between two CSV files: intersections are read, planned in memory, and the
 * resulting rows written out.
 */
#include "MiddleFileStages.h"

#include "MiddleRegionPartition.h"
#include "MiddleRegionsCsv.h"
#include "Stage3Segment.h"

namespace fouraxis::middletool {

// The returned plan is the one whose rows were written, so nothing needs reading back.
MiddleRegionPlan runMiddleRegionsFromCsv(const std::filesystem::path &intersectionsPath,
                                         const std::filesystem::path &regionsPath,
                                         const MiddleRegionSettings &settings)
{
    MiddleRegionPlan plan =
        planMiddleRegions(readMiddleIntersectionsCsv(intersectionsPath), settings);
    writeMiddleRegionsCsv(regionsPath, plan.rows);
    return plan;
}

} // namespace fouraxis::middletool
