#pragma once

#include "../collision/ToolPose.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace fouraxis {

// One stage program to combine: its block name (ROUGHING, REST_MILLING, FINISHING), its
// whole text as the stage wrote it, and the number of the tool that cuts it.
struct FourAxisProgramEntry
{
    std::string name;
    std::string program;
    std::int32_t toolNumber = 0;
};

// True when the straight rapid of the tool with that number from the first position to the
// second (X, Y, Z in mm, A in degrees) is free of collisions.
using HandoffCheck =
    std::function<bool(std::int32_t toolNumber, const MachinePose &from, const MachinePose &to)>;

// What tool handoffs need: the radius about the rotary axis, in the program's Z, above which
// every tool clears the part (mm), and the check of each handoff rapid.
struct HandoffContext
{
    double safeRadius = 0;
    HandoffCheck handoffCheck;
};

// Joins stage programs into one program for one machine run: each entry becomes a block that
// starts with a change to its tool, its unit, mode, tool change and end lines dropped, its
// ";@FNK|TOOL|" records renumbered to its tool and its numbers written without trailing zeros.
// The first block is approached from the safe radius; every later one is reached by a checked
// rapid handoff over the safe radius, its A angles shifted by whole turns so that A never
// unwinds; each block ends with a retract to the safe radius and M5, M9. Throws
// std::invalid_argument for a bad context, no entries or a tool number below 1, and
// std::runtime_error for a source the combination cannot follow (a first motion that is not a
// full XYZA rapid, an A turn over 180 degrees inside a block, a bad coordinate, a motion it
// does not track, a cut before the block's spindle is on) and for a handoff the check refuses;
// the check's own errors pass unchanged. Nothing is returned on failure. Any thread; the
// check is called on the caller's thread.
std::string combineFourAxisPrograms(const std::vector<FourAxisProgramEntry> &entries,
                                    const HandoffContext &context);

} // namespace fouraxis
