#pragma once

#include "Path4dEndpoints.h"

#include <vector>

namespace fouraxis::layerplanner {

// One layer's segments as one continuous path: cutting paths, paired ends with common
// directions, chains along the pairs (closed where they loop) and the chains joined by safe
// transfers, in the best order and orientation found when reorderComponents is set, else in
// their order of creation. Every link the chains cut along is tested against the layer's
// atoms, in both Path4d strategies; one that fails ends its chain. Empty without segments.
// Throws std::runtime_error when the chains cannot be joined safely.
Path4d connectLayerPath4d(const AtomLayer &layer, const std::vector<MdsSegment> &segments,
                          const SlicePlannerParams &params, bool reorderComponents);

// The chain entered by endpoint entry, following the pairs while their links are clear; the
// segments it takes are marked used.
Path4d traceComponentChain(std::int32_t entry, const std::vector<ComponentPaths> &paths,
                           const std::vector<Path4dEndpoint> &endpoints,
                           const std::vector<std::int32_t> &pairing, std::vector<bool> &used,
                           const std::vector<const ContourAtom *> &atoms,
                           const SlicePlannerParams &params, bool pcStrategy);

// Shifts the piece's unwrapped angles by one constant so its first pose continues from
// reference; the turns inside keep their sizes.
void rebasePath4d(Path4d &piece, float reference);

} // namespace fouraxis::layerplanner
