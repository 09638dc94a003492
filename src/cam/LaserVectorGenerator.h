#pragma once

// The laser vector as a headless operation: the chosen outlines in (their segments, world
// matrices and boxes for the nesting, their contours in the work frame), one burning toolpath
// per engraved group out: along the lines, or filling inside closed outlines by parallel lines
// or rings.

#include "OperationResult.h"

#include <toolpath/laser/LaserEngravingSettings.h>
#include <toolpath/laser/LaserVectorRun.h>

#include <vector>

class JobContext;

namespace cam {

struct LaserVectorInput
{
    toolpath::VectorEngravingSettings settings;
    std::vector<toolpath::LaserOutlineData> outlines;
};

// Groups, orders and engraves the outlines (toolpath::laserVectorGroups): the toolpaths in
// layer 0, one per group in order, the request of each in passParams, the last group's estimate
// as processingTime; the code a LaserVectorCode, and on a failure no toolpath. Progress over
// the groups; Stop is read before each group and while one is engraved (a fine fill of a large
// outline is one long call: it runs aside and is left to finish alone). Throws ToolpathError
// for outlines that cannot be ordered. Any thread; the input is the caller's.
OperationResult generateLaserVector(const LaserVectorInput &input, JobContext &job);

} // namespace cam
