#pragma once

#include "../radial/PlannerMesh.h"
#include "../radial/PlannerRecords.h"

#include <ostream>

class JobContext;

namespace fouraxis::radial {

// The research form of planRadialRoughing the workbench compares with it, for a record that
// passed validateResearchSliceDirection: its axial roughing is the research coverage (no end
// turns, no surface preview) over the production form's collision slices; its closed loops are
// the research form's.
PlannerResult planResearchRadialRoughing(const PlannerParams &params, const PlannerMesh &mesh,
                                         JobContext *job = nullptr, std::ostream *log = nullptr);

} // namespace fouraxis::radial
