#pragma once

#include <tridexel/CutterShape.h>

namespace fouraxis {

// The whole tool as the four-axis checks see it: the cutter's flutes up to its cutting
// length, its shank at the shank diameter up to its overall length (the stick-out), and an
// optional holder cylinder above that. A check that stopped at the cutting length would let
// deep features run into the shank. Taken from a CutterShape alone there is no holder.
struct ToolBody
{
    ToolBody() = default;
    ToolBody(const tridexel::CutterShape &cutter) : shape(cutter) {} // NOLINT: a cutter is a body

    tridexel::CutterShape shape;
    double holderDiameter = 0; // 0: no holder
    double holderLength = 0;   // mm above the overall length
};

// Throws std::invalid_argument when the cutter is not usable (tridexel::validateToolShape) or
// the holder has a negative, non-finite or half-given size, or is narrower than the shank.
void validateToolBody(const ToolBody &tool);

} // namespace fouraxis
