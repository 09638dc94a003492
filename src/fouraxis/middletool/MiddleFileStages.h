#pragma once

#include "MiddleRegionRecords.h"

#include <filesystem>

namespace fouraxis::middletool {

// The stages of the middle tool's finishing run alone, from and to CSV files, for looking at
// one stage apart from the job; the job itself passes the records in memory.

// Stage 4 from a middle intersections file: its segments through planMiddleRegions, the rows
// written whole and owner-only to the regions file, which is created only once the stage has
// succeeded (an earlier file is kept on any failure). Throws the reader's errors ("Cannot read
// middle intersections", "Invalid middle intersections header", the number fields' naming
// their line), the partition's, and std::runtime_error "无法写入阶段4区域 CSV".
MiddleRegionPlan runMiddleRegionsFromCsv(const std::filesystem::path &intersectionsPath,
                                         const std::filesystem::path &regionsPath,
                                         const MiddleRegionSettings &settings);

} // namespace fouraxis::middletool
