#pragma once

#include "MiddleToolPlan.h"

#include "../../dexel/internal/CylindricalDexelField.h"

#include <cstdint>
#include <filesystem>
#include <vector>

namespace fouraxis::middletool {

// What the slice safety step found, as CSV files to look at: one header line, one record per
// line, no quoting, integers in decimal, flags 0 or 1, single-precision values in fixed
// notation with 6 decimals, in any locale. Each file is written whole and owner-only through a
// temporary file, so a failure (the export's message followed by the path) keeps an earlier
// file as it was. The middle stage itself calls none of them.

// One line per failed bridge sample of the plan, in list order (27 values).
void writeBridgeSafetyCsv(const MiddleToolPlan &plan, const std::filesystem::path &path);

// One line per unsafe pose of the plan, in list order (12 values).
void writeOffsetSafetyCsv(const MiddleToolPlan &plan, const std::filesystem::path &path);

// One line per offset pose of a listed layer above offset level 0: its place in the offset-pose
// list, layer, offset level, motion name, tool centre, direction and both angles in degrees.
void writeMiddleOffsetCsv(const MiddleToolPlan &plan, const std::filesystem::path &path);

// Per slice of the plan's layer list: the dexel level nearest to the slice's first cutting
// finishing pose (the lower on a tie) and the rest polygons written for it.
struct ThreeSliceRestCounts
{
    std::vector<std::int32_t> dexelZIndices;
    std::vector<std::uint64_t> restPolygonCounts;
};

// The rest polygons of every listed slice's own contours, point by point with the first point
// repeated to close each, for the slices whose nearest dexel level holds material. Throws
// std::runtime_error "Selected slice has no middle-tool cutting pose: <layer>" and "Selected
// slice geometry was not retained: <layer>" before anything is written, and the dexel field's
// out-of-range error.
ThreeSliceRestCounts writeThreeSliceRestContours(const CylindricalDexelField &stock,
                                                 const MiddleToolPlan &plan,
                                                 const std::filesystem::path &path);

} // namespace fouraxis::middletool
