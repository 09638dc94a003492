#pragma once

// The smallest corner radius of flat drawings: the circumradius of every corner that turns
// the chosen way, over the regions of closed contours. Plain values in drawing units (mm),
// any thread.

#include <geometry/ClipTypes.h>

#include <cstdint>
#include <vector>

namespace simulation {

// Circumradii above 0.001 of the corners of a closed contour that turn clockwise (or
// counter-clockwise when clockwise is false), ascending. Edges shorter than 0.1 are merged
// into the next one and nearly straight corners skipped. A contour that repeats its first
// point at the end also has its corner at the second point examined.
std::vector<float> cornerCircumradii(const Clip::PathD &path, bool clockwise);

// The smallest corner radius over the regions (outer boundaries and islands with their
// holes) of closed contours of more than two points: boundaries take the turns of
// turnMode != 0 (clockwise), holes the opposite. -1 when none is found.
float minCornerRadiusOfRegions(const Clip::PathsD &contours, std::int32_t turnMode);

} // namespace simulation
