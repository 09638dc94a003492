#pragma once

#include "PathGenParams.h"

namespace toolpath {

// How far above a region's top the tool must start so that its tip shape clears the region,
// by tool type, in mm. Divisors of 0.01 or less give 0 rather than a blow-up.

// Height of the cutting tip above its lowest point: the radius of a ball nose (type 0), the
// cone rise to the tip radius of an engraving tool (type 3), the taper rise to the corner
// radius of a tapered ball nose (type 7, flute length floored at 0.01); 0 for other types.
double toolTipHeight(const PathGenParams &params);
// One step-over of the tool's effective radius (the tip radius for type 3, the corner radius
// for type 7, the tool radius otherwise), at least 0.01.
double toolStepDistance(const PathGenParams &params);
// z plus the tip height plus the step distance.
double clearanceHeight(const PathGenParams &params, double z);

} // namespace toolpath
