#pragma once

#include <fouraxis/radial/PlannerMesh.h>
#include <fouraxis/radial/PlannerRecords.h>

#include <tridexel/CutterShape.h>

#include <string>

namespace middlepartfixtures {

// The middle tool of the part plans: a ball of radius 1 reaching 12 mm.
inline constexpr float kRadius = 1.0f;
inline constexpr float kReach = 12.0f;
inline const tridexel::CutterShape kMiddleTool{tridexel::BallEnd, 1, 2, 2, 12, 12, 0};
inline const char *const kPart = "/usr/share/opencascade/data/stl/sh1.stl";

// The middle stage's plan for a packaged part turned about its X axis: every tenth slice, each
// slice's outermost tool-centre loop as its finishing path, the rings from the middle slice
// planner. Kept for the run; nullptr when the part is not installed.
const fouraxis::radial::PlannerResult *middlePlan(const std::string &file);

// The part's triangles in that plan's planning frame.
const fouraxis::PlannerMesh *planningMesh(const std::string &file);

} // namespace middlepartfixtures
