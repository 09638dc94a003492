#pragma once

#include <string>
#include <vector>

namespace gcode {

// The thinning passes of the rotary relief writer over its move lines (each ending in a line
// feed). A line that cannot be read is kept.

// Drops pure "G1 X" lines that lie strictly between their pure-X neighbours.
std::vector<std::string> thinPureXMoves(const std::vector<std::string> &lines);

// Drops X (and A) moves within 1 mm of monotonic neighbours while the Z in force is at the safe
// height.
std::vector<std::string> thinClearanceMoves(const std::vector<std::string> &lines, double safeZ);

// Drops the inner lines of runs of five rapids that all stay at or above the safe height,
// keeping the first two and last two of a run. A rapid without Z moves at the Z in force,
// which starts at startZ.
std::vector<std::string> thinRapidRuns(const std::vector<std::string> &lines, double safeHeight,
                                       double startZ);

} // namespace gcode
