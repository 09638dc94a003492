#pragma once

// How a move becomes the cutter poses the cutting bands take: pieces short enough for one
// widened pose each, with the boxes of the parts that can meet the stock.

#include "../TriDexelCutting.h"

#include <cstdint>
#include <vector>

namespace tridexel {

// Appends the sweeps of move `move` of the program to sweeps, in their order along the move, and
// stamps its top-face crossing. A rapid gives sweeps only for the assembly tags.
void appendMoveSweeps(TriDexelStock &stock, const TriDexelProgram &program, std::uint64_t move,
                      std::vector<TriDexelSweep> &sweeps);

// About how many dexel cells cutting the sweep visits: its box within the stock, in cells, as
// the three grids see it. What a slice of sweeps is measured by.
double sweepCells(const TriDexelStock &stock, const TriDexelSweep &sweep);

} // namespace tridexel
