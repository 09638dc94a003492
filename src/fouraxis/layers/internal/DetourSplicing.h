#pragma once

#include "../CombinedMds.h"

#include "../../sections/LayeredSections.h"

#include <array>

namespace fouraxis {

// The closed-backbone program with the safe-contour program's detours spliced in, layer by
// layer: where a safe piece leaves the layer's tool-centre envelope and comes back, that run
// replaces the backbone stretch between its two ends when the tool axis stays clear of the
// envelope and the run is worth it; overlapping candidates are chosen for the largest total
// score. Every layer then gets its closed loop with straight links. spacing is the job's
// sampling spacing L, toolRadius and toolLength the stage tool's (mm).
CombinedMds spliceSafeContourDetours(const CombinedMds &backbone, const CombinedMds &safe,
                                     const LayerContourMap &envelopes,
                                     const LayerContourMap &safeContours,
                                     const std::array<float, 3> &axis, float spacing,
                                     float toolRadius, float toolLength);

} // namespace fouraxis
