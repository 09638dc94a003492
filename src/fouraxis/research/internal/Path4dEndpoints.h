#pragma once

#include "../../layer_planner/internal/AtomRecords.h"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace fouraxis::layerplanner {

// A segment's cutting poses in its own atom order and reversed.
struct ComponentPaths
{
    Path4d forward;
    Path4d reversed;
};

// One end of a segment: index 2k is the start of segment k, 2k + 1 its end.
struct Path4dEndpoint
{
    std::int32_t segment = 0;
    std::int32_t contour = 0;
    std::int32_t atom = 0;
    bool is_start = true;
    std::array<float, 2> position{}; // the atom's contact midpoint
    std::array<float, 2> normal{};
    std::array<float, 2> direction{}; // mean accessible tool direction
    std::array<std::uint64_t, 2> mask{};
    bool crosses_filtered = false; // the shorter arc to its partner holds a short-filtered atom
};

// The message of a segment without atoms or directions.
extern const char *const kEmptyPath4dSegment; // "Path4d connector received an empty path segment"

std::vector<ComponentPaths> buildComponentPaths(const AtomLayer &layer,
                                                const std::vector<MdsSegment> &segments,
                                                const SlicePlannerParams &params);
// Throws std::runtime_error with kEmptyPath4dSegment.
std::vector<Path4dEndpoint> buildPath4dEndpoints(const AtomLayer &layer,
                                                 const std::vector<MdsSegment> &segments);

// The first or last pose of the endpoint's forward path.
const ToolPose &endpointPose(const Path4dEndpoint &endpoint,
                             const std::vector<ComponentPaths> &paths);

// The partner of every endpoint or -1, symmetric. The pc strategy links consecutive segments of
// a contour whose end masks share a direction, then the nearest leftover ends across contours;
// the other strategy matches tested candidates cheapest first, along contours, within them and
// (with reorderComponents) across them. crosses_filtered is written into the endpoints.
std::vector<std::int32_t> pairPath4dEndpoints(const AtomLayer &layer,
                                              const std::vector<MdsSegment> &segments,
                                              std::vector<Path4dEndpoint> &endpoints,
                                              const std::vector<ComponentPaths> &paths,
                                              const std::vector<const ContourAtom *> &atoms,
                                              const SlicePlannerParams &params,
                                              bool reorderComponents);

// The segment p-q touches or crosses a contact segment of the layer.
bool lineCrossesLayerContours(const std::array<float, 2> &p, const std::array<float, 2> &q,
                              const AtomLayer &layer);
bool shorterArcHasFilteredAtom(const AtomLayer &layer, const Path4dEndpoint &a,
                               const Path4dEndpoint &b);
// The straight move between the two endpoint poses is clear at the tool step and at the
// atomic spacing.
bool hasDirectCuttingConnection(const Path4dEndpoint &a, const Path4dEndpoint &b,
                                const std::vector<ComponentPaths> &paths,
                                const std::vector<const ContourAtom *> &atoms,
                                const SlicePlannerParams &params);

// One direction bin at both ends of every pair (the same bin along a contour, less than 90
// degrees apart across contours), then every segment's angles re-planned to meet them with the
// least turning and its reversed path rebuilt as the mirror. Each turned pose stands at its atom
// as a cutting pose of that direction does, so a tapered ball keeps its contact. Throws
// std::runtime_error when a pair or a segment admits no directions.
void choosePath4dConnectorDirections(const AtomLayer &layer, const std::vector<MdsSegment> &segments,
                                     const std::vector<Path4dEndpoint> &endpoints,
                                     const std::vector<std::int32_t> &pairing,
                                     std::vector<ComponentPaths> &paths,
                                     const SlicePlannerParams &params);

// One angle per interval: the least squared turning through the intervals' bins, with the
// first and last fixed when given.
std::vector<float> solveSegmentDirections(const std::vector<DirectionInterval> &intervals,
                                          const Path4d &forward, std::optional<int> startBin,
                                          std::optional<int> endBin);

} // namespace fouraxis::layerplanner
