#pragma once

#include "../ConnectedPath.h"
#include "../MiddleRegionRecords.h"

#include "../../radial/PlannerMesh.h"

#include <tridexel/CutterShape.h>

#include <vector>

class JobContext;

namespace fouraxis::middletool {

// Stage 4's labelled rows as one continuous, collision-tested path: passes become paths,
// paths that touch the model are dropped, each machining region runs its layers outside in
// with verified direct links, regions follow round the axis in direction groups and are
// joined by transfers. The rows are taken over. Throws std::invalid_argument for bad settings
// or tool, std::runtime_error for data the connection cannot join; JobCancelled once the job
// is cancelled. The answer does not depend on the number of threads.
MiddleConnectionResult connectMiddlePaths(std::vector<MiddleRegionSegment> rows,
                                          const PlannerMesh &mesh,
                                          const tridexel::CutterShape &tool,
                                          const MiddleConnectionSettings &settings,
                                          JobContext *job = nullptr);

} // namespace fouraxis::middletool
