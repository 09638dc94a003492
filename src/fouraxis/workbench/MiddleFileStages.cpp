/*
 * Runs one middle-tool stage at a time with CSV files in place of the records passed in memory.
 * Each function reads its whole input, calls the stage and writes the outcome as its last step, so
 * a failed read or calculation leaves the output file alone. The regions file written by the first
 * function is the input of the second, whose connected path file feeds the third.
 */
#include "MiddleFileStages.h"

#include "../middletool/internal/ConnectMiddlePaths.h"
#include "../middletool/internal/MiddleFinishWriter.h"
#include "../middletool/internal/MiddleRegionPartition.h"
#include "../middletool/MiddleRegionsCsv.h"
#include "../middletool/Stage3Segment.h"

#include <utility>

namespace fouraxis::middletool {

MiddleRegionPlan runMiddleRegionsFromCsv(const std::filesystem::path &intersectionsPath,
                                         const std::filesystem::path &regionsPath,
                                         const MiddleRegionSettings &settings)
{
    MiddleRegionPlan plan =
        planMiddleRegions(readMiddleIntersectionsCsv(intersectionsPath), settings);
    // Written before the plan is returned, so a failed write throws and the caller gets no plan
    // either.
    writeMiddleRegionsCsv(regionsPath, plan.rows);
    return plan;
}

MiddleConnectionResult runMiddleConnectionFromCsv(const std::filesystem::path &regionsPath,
                                                  const std::filesystem::path &connectedPath,
                                                  const PlannerMesh &mesh,
                                                  const tridexel::CutterShape &tool,
                                                  const MiddleConnectionSettings &settings)
{
    MiddleConnectionResult result =
        connectMiddlePaths(readMiddleRegionsCsv(regionsPath), mesh, tool, settings);
    writeConnectedPathCsv(result.moves, connectedPath.string());
    return result;
}

std::int64_t writeMiddleFinishGcodeFromCsv(const std::filesystem::path &connectedPath,
                                           const std::filesystem::path &gcodePath,
                                           const tridexel::CutterShape &tool, double feed,
                                           bool simultaneous)
{
    // Just the moves are filled in from the file; whatever else the record holds keeps its initial
    // value when it reaches the writer.
    MiddleConnectionResult connection;
    connection.moves = readConnectedPathCsv(connectedPath.string());
    return writeMiddleFinishGcode(connection, gcodePath.string(), tool, feed, simultaneous);
}

} // namespace fouraxis::middletool
