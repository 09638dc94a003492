#pragma once

// The machining-time estimate of a generated toolpath.

#include "PathHelper.h"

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

} // namespace toolpath
