#pragma once

#include "StageProgram.h"

namespace fouraxis {

// A later stage's program with its rapids inside the stock fed. The stock the earlier stages
// left is not known here, so all of the stock cylinder (stockRadius about machine X, plus
// clearance) is taken as material: a G0 along which the tool's end, toolRadius about machine
// Z, comes inside it is written as G1 at feed (mm/min); a way down the tool's axis goes at
// rapid to the cylinder and at feed from there. A lift straight up the tool's axis off a feed
// move stays rapid: it sweeps only room the tool's body held. Blocks before the first that
// places all four axes, and the program's other lines, stay as they are.
StageProgram feedEntriesIntoStock(const StageProgram &program, double stockRadius,
                                  double toolRadius, double clearance, double feed);

} // namespace fouraxis
