#pragma once

#include "../radial/PlannerRecords.h"

#include <string>

namespace fouraxis::radial {

// The research form's inspection program: every pose of the kind as one G0/G1 line of its
// planning-frame tool centre and unwrapped angle in degrees, untransformed. It is marked as no
// machine program (";@FNK|RESEARCH|frame=planning"), so it is never mistaken for one. Throws
// std::runtime_error "Requested toolpath kind has no poses: " + path.
std::string researchToolpathText(const PlannerResult &result, const PlannerParams &params,
                                 const std::string &path, PathKind kind);

// The pose table as CSV: index, layer, kinds, contact, centre, direction, angles in degrees.
std::string poseTraceText(const PlannerResult &result);

// Both write through a temporary file that replaces `path` only once it is whole, readable by
// its owner alone; a failure leaves any previous file and throws std::runtime_error
// "Unable to write G-code file: " or "Unable to write CSV file: " and the path.
void writeResearchToolpath(const PlannerResult &result, const PlannerParams &params,
                           const std::string &path, PathKind kind);
void writePoseTrace(const PlannerResult &result, const std::string &path);

} // namespace fouraxis::radial
