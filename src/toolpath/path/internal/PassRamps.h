#pragma once

// Ramp entries of a pass: the tool descends onto the first point of a point sequence while
// running back and forth along the sequence, so the entry stays on the path it is about to cut
// and never descends steeper than the ramp angle.

#include "../PathHelper.h"

#include <glm/vec2.hpp>

#include <vector>

namespace toolpath {

struct PassRequest;

// The ramp entry of a pass along its own contour, read as an open polyline from its first
// point to its last. The tool descends by the sine of the ramp angle per mm of travel along
// the contour (request.rampEntryAngle on a first pass, else request.rampAngle), running back
// and forth over at most request.rampDistance mm of it, from request.rampZ + request.layerStep
// above request.passZ on a first pass (request.layerStep on later ones), and ends at contour[0]
// at request.passZ, where the pass carries on from contour[1]. The first point has kind
// kRampStartMoveKind, every other one is a feed. Fewer than two points give nothing; a zero
// angle runs the first stretch level and drops at its end. Throws ToolpathError for a number
// that is not finite, a negative distance or height, or an entry of more than 1000000 moves.
std::vector<ToolpathPoint> generateRampPoints(std::vector<glm::dvec2> contour,
                                              const PassRequest &request);

} // namespace toolpath
