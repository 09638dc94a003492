#pragma once

// The stretches of a pass that box and triangle supports raise: a contour just emitted, the
// runs of a line fill, one helical turn. Each hands its stretch to the support profile
// routines and puts the raised points back. Failures throw ToolpathError with the support path
// prefix.

#include "../PathHelper.h"
#include "../PointClosures.h"

#include <glm/vec2.hpp>

#include <cstddef>
#include <vector>

namespace toolpath {

// The points of pass from index first on are a contour's points (with any ramp onto it) at
// passZ. A closed contour is first closed in the pass with its first point as a feed (unless
// the pass already ends there); then the stretch is raised under the footprints as they lie
// along the contour.
void raiseContourStretch(std::vector<ToolpathPoint> &pass, std::size_t first,
                         const std::vector<glm::dvec2> &contour, bool closed, double passZ,
                         const std::vector<ObjectSupportFootprint> &footprints);

// Every run of feeds in moves, from the point that starts it (the first point or one that is
// not a feed), is one pass range, cyclic when its ends meet within 1e-7 in XY; the moves are
// raised under the footprints on each run.
void raiseFillStretches(std::vector<ToolpathPoint> &moves,
                        const std::vector<ObjectSupportFootprint> &footprints);

// One closed helical turn raised under the footprints as one cyclic range, appended to pass.
void appendRaisedTurn(std::vector<ToolpathPoint> &pass, const std::vector<ToolpathPoint> &turn,
                      const std::vector<ObjectSupportFootprint> &footprints);

} // namespace toolpath
