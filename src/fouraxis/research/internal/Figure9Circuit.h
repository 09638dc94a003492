#pragma once

#include "LayerTransfers.h"

#include "../../internal/EndpointTour.h"

#include <array>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace fouraxis::layerplanner {

// The segment ends of one layer and the endpoint transfers between them. Edge (i, a) -> (j, b)
// runs from the exit of segment i in orientation a (0 forward, 1 reversed) to the entry of
// segment j in orientation b; self edges exist only for a single segment.
struct EndpointGraph
{
    std::size_t n = 0;
    std::vector<std::array<Path4d, 2>> pose_lists;
    std::vector<std::optional<TransferMotion>> edges; // 4 n^2

    std::size_t edgeIndex(std::size_t i, int a, std::size_t j, int b) const
    {
        return ((2 * i + std::size_t(a)) * n + j) * 2 + std::size_t(b);
    }
    const TransferMotion *edge(std::size_t i, int a, std::size_t j, int b) const;
};

using EndpointTour = detail::EndpointTour;

// Up to kExactTourMaxSegments segments the tour is searched exactly within
// kExactTourNodeBudget steps, else by greedy insertion (internal/EndpointTour.h).
using detail::kExactTourMaxSegments;
using detail::kExactTourNodeBudget;

EndpointGraph buildEndpointGraph(const AtomLayer &layer, const std::vector<MdsSegment> &segments,
                                 const SlicePlannerParams &params,
                                 const std::vector<const ContourAtom *> &atoms);

// The closed tour's cost: its edges and the one back to the start; infinite when one is
// missing or the tour is empty.
float endpointTourCost(const EndpointGraph &graph, const EndpointTour &tour);

// Depth-first branch and bound from segment 0, forward before reversed; the first of equal
// tours stays. exhausted (when given) reports a search stopped by nodeBudget, whose answer is
// then only the best tour found so far.
std::optional<EndpointTour> solveEndpointTourExact(const EndpointGraph &graph,
                                                   std::uint64_t nodeBudget = kExactTourNodeBudget,
                                                   bool *exhausted = nullptr);
// Insertion at either end from a start drawn by a generator seeded afresh, so equal inputs give
// equal tours.
std::optional<EndpointTour> solveEndpointTourGreedy(const EndpointGraph &graph);

// The tour's pose lists joined by their endpoint transfers, planned again, into a circuit that
// ends on the pose it began with. Throws std::runtime_error when a transfer cannot be planned.
Path4d buildFigure9Circuit(const EndpointGraph &graph, const EndpointTour &tour,
                           const std::vector<const ContourAtom *> &atoms,
                           const SlicePlannerParams &params);

// The layer's segments machined each in one piece, in the order and orientations of the
// cheapest endpoint tour found, as one closed circuit; empty without segments. When no tour
// takes every segment (segments the endpoint transfers cannot link, as in a bore), and
// unjoined is given: a circuit for each group of segments that reach each other (or each
// segment alone where a group has no tour), the groups joined by safe transfers, those no
// safe transfer reaches left out and counted. Without unjoined that throws
// std::runtime_error.
Path4d connectLayerFigure9(const AtomLayer &layer, const std::vector<MdsSegment> &segments,
                           const SlicePlannerParams &params, UnjoinedCuts *unjoined = nullptr);

// The layer's toolpath by its connection strategy: the Figure 9 circuit, or the Path4d
// connector (the pc strategy always reorders its chains); with unjoined, pieces no safe
// transfer reaches are left out and counted there instead of failing the layer. Throws
// std::runtime_error for an unknown strategy.
Path4d connectLayer(const AtomLayer &layer, const std::vector<MdsSegment> &segments,
                    const SlicePlannerParams &params, bool reorderComponents,
                    UnjoinedCuts *unjoined = nullptr);

} // namespace fouraxis::layerplanner
