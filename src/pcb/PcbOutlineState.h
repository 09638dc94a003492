#pragma once

// Which side of a board carries its outline, and the outline fallback record of a side.
// Plain values over the PCB document; any thread.

#include <project/PcbProjectState.h>

// SingleTop: Top; SingleBottom: Bottom; DoubleSided: Bottom when the stored outline side is
// Bottom, else Top; 0 for any other board mode.
int pcbEffectiveOutlineSide(const PcbProjectState &state);
PcbOutlineFallback *pcbFindOutlineFallback(PcbProjectState &state, int side);
const PcbOutlineFallback *pcbFindOutlineFallback(const PcbProjectState &state, int side);
