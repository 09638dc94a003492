#pragma once

// The machining-time estimate of a generated toolpath.

#include "PathHelper.h"

#include <glm/vec4.hpp>

#include <vector>

namespace toolpath {

struct PathGenParams;

// Seconds to run the moves: feed runs at feedRate, charged once at their end; moves that change
// Z inside a path at plungeFeedRate; links between passes as a retract to startZ and a traverse
// at maxFeedRate (the rapid rate) and a descent at plungeFeedRate; a path that opens with a
// non-cut move first pays the approach from the start position and safeZ. The path's last
// segment always counts as cutting. Fewer than two moves give 0. Throws ToolpathError when a
// rate is not a finite number above 0, or when a move or one of the approach values is not
// finite: a NaN estimate would be stored and summed into the job's total unnoticed.
double estimateMachiningTime(const std::vector<ToolpathPoint> &moves, const PathGenParams &params);

// A point of a height-map pass list in work coordinates: x, y, z and a flag; a flag above 0.5
// marks the end of a cutting stretch.
using PassPoint = glm::vec4;

// Seconds to run a pass list: the approach from the start position (rapid over the plane and
// from startZ to safeZ, plunge from startZ to the first point), every segment up to a flagged
// point at feedRate but for those straight up or down, which go as the pass writer plunges
// (down to twice stepDown above at its approach rate, the rest at plungeFeedRate), and a step
// from a flagged to an unflagged point as a link (rapid up to startZ, across and down, then
// twice stepDown at the feeds). Every cutting segment is
// charged, the last one and the one before a link included. Fewer than two points give 0.
// Throws ToolpathError like the move form above.
double estimateMachiningTime(const std::vector<PassPoint> &points, const PathGenParams &params);

} // namespace toolpath
