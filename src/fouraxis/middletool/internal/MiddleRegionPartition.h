#pragma once

#include "../MiddleRegionRecords.h"
#include "../Stage3Segment.h"

#include <cstdint>
#include <vector>

class JobContext;

namespace fouraxis::middletool {

// Stage 4: chains consecutive stage-3 segments (taken over) into passes, groups the passes of
// one layer and polygon, links groups of neighbouring layers into spatial regions, relates
// passes by direction and distance and grows machining regions from the longest passes out.
// One row per segment in input order. Runs on the calling thread alone and writes its timing
// line to stderr. With a job it reports progress by phase and stops when cancelled
// (JobCancelled). Throws std::invalid_argument for settings out of range (before anything
// else) and std::runtime_error when rows went missing.
MiddleRegionPlan planMiddleRegions(std::vector<Stage3Segment> segments,
                                   const MiddleRegionSettings &settings, JobContext *job = nullptr);

// The direction phase on passes that have their geometry and spatial regions: sets
// exit_branch_id and machining_region_id of every pass, and the plan's machining region and
// cross-layer link counts. Angles of the settings in radians here.
void assignMachiningRegions(std::vector<MiddleRegionPass> &passes, double localTolerance,
                            double maxTurn, double adjacencyDistance, bool linkAdjacentLayers,
                            MiddleRegionPlan &plan);

} // namespace fouraxis::middletool
