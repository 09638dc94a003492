#pragma once

#include "../CombinedMds.h"
#include "ConnectedBoundaries.h"

#include "../../sections/LayeredSections.h"

#include <array>
#include <vector>

namespace fouraxis {

// Cutting pieces along the artificial bridges of the finish stage's layers, so the material
// standing in the gaps they closed is cut: each bridge is sampled between its ends pulled in
// by the clearance radius, and runs of samples that stand clear of the layer's real contours
// get a tool direction, tried in 5-degree steps from the radial one, along which the whole
// tool stays clear; a run without one is halved. New pieces carry tag -1. Records run on the
// OpenMP team and are merged in record order.
BridgeCleanupCounts cleanupArtificialBridges(CombinedMds &mds,
                                             const std::vector<ArtificialBridge> &bridges,
                                             const LayerContourMap &sliceContours,
                                             const std::array<float, 3> &axis, float atomicSpacing,
                                             float toolRadius, float toolLength);

} // namespace fouraxis
