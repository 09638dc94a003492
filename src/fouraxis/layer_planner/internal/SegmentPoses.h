#pragma once

#include "AtomRecords.h"

#include <vector>

namespace fouraxis::layerplanner {

// The message of a segment that leaves an atom no outward direction.
extern const char *const kCuttingDirectionIntoModel; // "Cutting direction points into the model"

// The cutting poses of a segment, one per atom in segment order (reversed on request): each
// direction a grid direction of the atom's interval facing out of the part, turning little
// along the segment. With close, a segment over its whole contour ends where it began: by the
// loop when its ends agree, else by running back along it. Throws std::runtime_error with
// kCuttingDirectionIntoModel when an atom's interval holds no outward direction, and with the
// invalid-segment messages when the segment refers past the layer.
Path4d buildSegmentPoses(const AtomLayer &layer, const MdsSegment &segment, bool reverse,
                         const SlicePlannerParams &params, bool close);

// One preferred angle per interval (radians): with one preferred angle per atom (a closed
// segment) the nearest member of each; else the least turning chain over the 72 directions,
// then up to iterations passes of three-point smoothing that stay inside each interval.
std::vector<float> chooseSegmentDirections(const std::vector<DirectionInterval> &intervals,
                                           int iterations,
                                           const std::vector<float> *preferred = nullptr);

} // namespace fouraxis::layerplanner
