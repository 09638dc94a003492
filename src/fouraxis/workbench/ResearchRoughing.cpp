/*
 * Runs the shared radial driver with the research coverage plugged in as a function pointer; the
 * other fields of the form keep their defaults.
 */
#include "ResearchRoughing.h"

#include "internal/ResearchCoverage.h"

#include "../radial/internal/RadialDriver.h"

namespace fouraxis::radial {

PlannerResult planResearchRadialRoughing(const PlannerParams &params, const PlannerMesh &mesh,
                                         JobContext *job, std::ostream *log)
{
    RadialDriverForm form;
    form.researchCoverage = &planResearchRadialCoverage;
    return planRadial(params, mesh, form, job, log);
}

} // namespace fouraxis::radial
