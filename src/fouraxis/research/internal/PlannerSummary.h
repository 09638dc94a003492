#pragma once

#include "../../radial/PlannerRecords.h"

#include <string>

namespace fouraxis::radial {

// Which planner's report: the research form has no detour limit and no single-layer flag.
enum class SummaryForm
{
    Production,
    Research,
};

// The run as key=value lines (parameters, frame, roughing statistics, pose counts, times),
// then the slices' statistics as CSV.
std::string plannerSummaryText(const PlannerResult &result, const PlannerParams &params,
                               SummaryForm form = SummaryForm::Production);

// Writes that text through a temporary file that replaces `path` only once it is all on disk,
// readable by its owner alone. Throws std::runtime_error "Unable to write summary file: " and
// the path, with the previous file left as it was.
void writePlannerSummary(const PlannerResult &result, const PlannerParams &params,
                         const std::string &path, SummaryForm form = SummaryForm::Production);

} // namespace fouraxis::radial
