#pragma once

#include "../../middle/ResidualRegions.h"
#include "MiddleToolPlan.h"
#include "../Stage3Segment.h"

#include <filesystem>
#include <iosfwd>

class JobContext;

namespace fouraxis::middletool {

// The header line of the rest contours CSV (that of the middle intersections is beside its
// record).
extern const char *const kRestContoursCsvHeader;

// Stage 3: every ring move between neighbouring cut poses of the safe plan clipped to its
// slice's rest polygons (those of at least 0.05 mm^2), the finishing contour first, each
// piece a segment with both end directions, rounded to 6 decimals. The rest comes from
// `residual` for the layers it holds as valid, else from the finishing loops. A rest polygon
// touched by a ring move next to an unsafe pose is dropped whole. With a job the slices report
// progress and stop when cancelled (JobCancelled). Throws the rounding's and the clipper's
// errors.
Stage3Result planMiddleIntersections(const MiddleToolPlan &plan,
                                     const ResidualRegionSet *residual = nullptr,
                                     JobContext *job = nullptr);

// The same, writing the rows (not the headers) of the rest contours and middle intersections
// CSV to the streams given.
Stage3Result buildMiddleIntersections(const MiddleToolPlan &plan, const ResidualRegionSet *residual,
                                      std::ostream *restRows, std::ostream *intersectionRows,
                                      JobContext *job = nullptr);

// Both CSV files whole, each through a temporary file that replaces it only once complete,
// readable by its owner alone. Throws std::runtime_error "Unable to write filtered
// rest/intersection CSV" when either cannot be written; a file not yet replaced keeps its
// old content.
Stage3Result writeMiddleIntersectionsCsv(const MiddleToolPlan &plan,
                                         const std::filesystem::path &restContoursPath,
                                         const std::filesystem::path &intersectionsPath,
                                         const ResidualRegionSet *residual = nullptr);

} // namespace fouraxis::middletool
