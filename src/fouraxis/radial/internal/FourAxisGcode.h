#pragma once

#include "../PlannerRecords.h"

#include <ostream>
#include <string>

namespace fouraxis::radial {

// The header's statistics lines, from the planning time to the retract components, in the
// stream's number format.
void writePlannerStatistics(std::ostream &out, const PlannerResult &result,
                            const PlannerParams &params);
// The ;@FNK|TOOL line of the tool that cuts the kind: the roughing tool for roughing.
void writeToolLine(std::ostream &out, const PlannerParams &params, PathKind kind);

// The program text of one path kind of a result, as writeFourAxisGcode writes it: the comment
// header, the tool line, the markers and modal XYZA moves. The simultaneous form turns
// planning tool-centre points into machine XYZ by the rotation about X and splits rotary moves
// into steps of at most 2 degrees and a 0.009 mm chord. Throws std::runtime_error
// "Requested toolpath kind has no poses: " + path when no pose has the kind.
std::string fourAxisGcodeText(const PlannerResult &result, const PlannerParams &params,
                              const std::string &path, PathKind kind, bool simultaneous);

// Writes that text to `path` (UTF-8) through a temporary file that replaces the target only
// once it is whole, readable by its owner alone; a failure leaves any previous file as it was.
// Throws std::runtime_error "Unable to write G-code file: " + path, or the text's error.
void writeFourAxisGcode(const PlannerResult &result, const PlannerParams &params,
                        const std::string &path, PathKind kind, bool simultaneous);

} // namespace fouraxis::radial
