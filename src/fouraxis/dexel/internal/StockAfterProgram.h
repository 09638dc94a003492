#pragma once

#include "CylindricalDexelField.h"

#include <tridexel/CutterShape.h>

#include <string>

class JobContext;

namespace fouraxis {

// The cylindrical stock of the given radius about planning Z after a four-axis program of
// G0/G1 lines (machine X along planning Z, the tool along machine Z turned by A about X, as the
// radial writer puts them), cut by a flat or ball cutter to its overall length. Every move is
// sampled so the tip moves at most 0.05 mm and A at most 0.25 degrees, and each placement's
// section in every level of the field is taken out of the rays it crosses, exactly. Levels run
// on the OpenMP team, each into its own rays, so the field does not hang on the thread count;
// with a job, its progress and Stop (JobCancelled). Throws std::invalid_argument for a stock
// radius or cutter that is not positive and what the field's constructor throws.
CylindricalDexelField stockAfterProgram(const std::string &program,
                                        const tridexel::CutterShape &tool, float stockRadius,
                                        float zMin, float zMax, float zStep, float arcSpacing,
                                        JobContext *job = nullptr);

} // namespace fouraxis
