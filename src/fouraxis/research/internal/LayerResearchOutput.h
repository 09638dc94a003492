#pragma once

#include "../../layer_planner/internal/AtomRecords.h"

#include <string>

namespace fouraxis::layerplanner {

// The research files of a layer plan. Models come in through the radial planner's OBJ reader
// (radial/ObjMeshReader.h), which bounds what a file may ask for.

// Every pose as a CSV row: index, layer, motion, contact, tip, direction, angles in degrees.
std::string posesCsvText(const SlicedMeshPlan &plan);

// The plan as an inspection program in planning-frame coordinates, A the unwrapped tool angle
// in degrees: cuts as G1 with the feed, transfers and retracts as G0, every line with all four
// axes. It is marked as no machine program (";@FNK|RESEARCH|frame=planning"): its coordinates
// are not the machine's, and its rapids were proven clear only along straight lines.
std::string researchGcodeText(const SlicedMeshPlan &plan, const SlicePlannerParams &params);

// The parameters and plan as key=value lines, then one CSV row per layer.
std::string planSummaryText(const SlicedMeshPlan &plan, const SlicePlannerParams &params);

// Each writes through a temporary file that replaces path only once it is whole, readable by
// its owner alone; a failure leaves any previous file and throws std::runtime_error
// "Unable to write CSV file: ", "Unable to write G-code file: " or "Unable to write summary
// file: " and the path.
void writePosesCsv(const SlicedMeshPlan &plan, const std::string &path);
void writeResearchGcode(const SlicedMeshPlan &plan, const SlicePlannerParams &params,
                        const std::string &path);
void writePlanSummary(const SlicedMeshPlan &plan, const SlicePlannerParams &params,
                      const std::string &path);

} // namespace fouraxis::layerplanner
