#pragma once

#include "Path4dEndpoints.h"

#include <string>
#include <vector>

namespace fouraxis::layerplanner {

// One layer's segments as one continuous path: cutting paths, paired ends with common
// directions, chains along the pairs (closed where they loop) and the chains joined by safe
// transfers, in the best order and orientation found when reorderComponents is set, else in
// their order of creation. Every link the chains cut along is tested against the layer's
// atoms, in both Path4d strategies; one that fails ends its chain. Empty without segments.
// Chains no safe transfer reaches are left out and counted in unjoined; without it, that
// throws std::runtime_error as before.
Path4d connectLayerPath4d(const AtomLayer &layer, const std::vector<MdsSegment> &segments,
                          const SlicePlannerParams &params, bool reorderComponents,
                          UnjoinedCuts *unjoined = nullptr);

// The components joined by safe transfers: with reorder, greedily from every start and
// orientation, the shortest whole join, else the join that takes the most cut; without, in
// their order, each the shorter way round. What no safe transfer reaches is left out and
// counted in unjoined; without unjoined that throws std::runtime_error, naming the layer.
Path4d joinComponentsSafely(const AtomLayer &layer, const std::vector<Path4d> &components,
                            const std::vector<const ContourAtom *> &atoms,
                            const SlicePlannerParams &params, bool reorder,
                            UnjoinedCuts *unjoined);

// The summed tip travel of the path's cutting moves.
float pathCutLength(const Path4d &path);

// The progress line's note of what a layer left out, empty when it left nothing: the pieces
// and their cut length (fixed, 3 decimals), and why.
std::string unjoinedNote(const UnjoinedCuts &unjoined);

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
