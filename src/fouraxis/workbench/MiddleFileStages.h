#pragma once

#include "../middletool/ConnectedPath.h"
#include "../middletool/MiddleRegionRecords.h"

#include "../radial/PlannerMesh.h"

#include <tridexel/CutterShape.h>

#include <cstdint>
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

// The connection from a middle regions file: its rows through connectMiddlePaths with the
// part's triangles (planning frame), the tool and the settings, the moves written whole and
// owner-only to the connected file once the connection has succeeded (an earlier file is kept
// on any failure, a failed write included). Throws the reader's errors ("Cannot read middle
// regions", "Invalid middle regions header", the number fields' naming their line), the
// connection's, and std::runtime_error "无法写入阶段4连接刀路" with the path.
MiddleConnectionResult runMiddleConnectionFromCsv(const std::filesystem::path &regionsPath,
                                                  const std::filesystem::path &connectedPath,
                                                  const PlannerMesh &mesh,
                                                  const tridexel::CutterShape &tool,
                                                  const MiddleConnectionSettings &settings);

// The middle finishing program from a connected middle path file, written as
// writeMiddleFinishGcode writes it; returns the number of motion blocks. Throws the reader's
// errors ("Cannot read connected middle path", "Invalid connected middle path header",
// "Invalid connected middle path row" and the number fields', naming their line) and the
// writer's, all before the program file is touched.
std::int64_t writeMiddleFinishGcodeFromCsv(const std::filesystem::path &connectedPath,
                                           const std::filesystem::path &gcodePath,
                                           const tridexel::CutterShape &tool, double feed,
                                           bool simultaneous);

} // namespace fouraxis::middletool
