#pragma once

#include "../ConnectedPath.h"

#include "../../combine/internal/StageProgram.h"

#include <tridexel/CutterShape.h>

#include <cstdint>
#include <string>

namespace fouraxis::middletool {

struct MiddleFinishProgram
{
    StageProgram program;
    std::int64_t blocks = 0; // motion blocks

    std::string text() const { return program.text(); }
};

// The middle stage's four-axis program of a connected path, its blocks as values: the header
// with its tool record, one or more blocks per move with A unwrapped, turns split into blocks
// of at most 2 degrees within the chord tolerance (simultaneous), unchanged words and the
// repeated feed left out.
// Simultaneous: machine X, Y, Z, A with A about +X and the shank along +Z; otherwise planning
// coordinates and the direction's angle. Throws std::invalid_argument for a bad tool, feed or
// a short transfer without simultaneous output, std::runtime_error for an empty, broken or
// non-finite path; all before anything is written.
MiddleFinishProgram buildMiddleFinishProgram(const MiddleConnectionResult &connection,
                                             const tridexel::CutterShape &tool, double feed,
                                             bool simultaneous);

// buildMiddleFinishProgram written whole and owner-only to path; a failure leaves any earlier
// file as it was. Returns the number of motion blocks.
std::int64_t writeMiddleFinishGcode(const MiddleConnectionResult &connection,
                                    const std::string &path, const tridexel::CutterShape &tool,
                                    double feed, bool simultaneous);

} // namespace fouraxis::middletool
