/*
 * Joins the cut segments of one layer into a closed tool path. Each segment gets a pose list for
 * both running directions, and planned transfers from list ends to list starts become the directed
 * links of a graph. A tour search over link lengths picks order and direction, and the circuit is
 * then built from the chosen lists with its transfers planned afresh. When no tour spans the layer
 * and the caller accepts unjoined cuts, mutually reachable groups are toured separately and handed
 * on as components.
 */
#include "internal/Figure9Circuit.h"

#include "internal/Path4dConnector.h"
#include "../layer_planner/internal/PoseInterpolation.h"
#include "../layer_planner/internal/SegmentPoses.h"

#include "../internal/EndpointTour.h"

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

namespace fouraxis::layerplanner {

namespace {

// The shared tour search reads the graph's transfers as link lengths.
struct EdgeLengths
{
    const EndpointGraph &graph;
    // An absent transfer gives nullopt rather than a large length, so the search sees a missing
    // link and not an expensive one.
    std::optional<float> operator()(std::size_t i, int a, std::size_t j, int b) const
    {
        const TransferMotion *e = graph.edge(i, a, j, b);
        if (!e)
            return std::nullopt;
        return e->length_mm;
    }
};

float tipDistanceSquared(const ToolPose &a, const ToolPose &b)
{
    const float x = b.cl[0] - a.cl[0], y = b.cl[1] - a.cl[1], z = b.cl[2] - a.cl[2];
    return x * x + y * y + z * z;
}

} // namespace

// The pointer refers into the graph's own edge storage, so it holds only while that vector is
// neither resized nor destroyed. Null means no transfer from end a of i to start b of j.
const TransferMotion *EndpointGraph::edge(std::size_t i, int a, std::size_t j, int b) const
{
    const std::optional<TransferMotion> &e = edges[edgeIndex(i, a, j, b)];
    return e ? &*e : nullptr;
}

EndpointGraph buildEndpointGraph(const AtomLayer &layer, const std::vector<MdsSegment> &segments,
                                 const SlicePlannerParams &params,
                                 const std::vector<const ContourAtom *> &atoms)
{
    EndpointGraph graph;
    graph.n = segments.size();
    graph.pose_lists.reserve(graph.n);
    // Slot 0 is built with the flag false and slot 1 with it true. The second value of a tour
    // entry picks the slot, so this order must match the lookups in buildFigure9Circuit.
    for (const MdsSegment &segment : segments)
        graph.pose_lists.push_back({buildSegmentPoses(layer, segment, false, params, true),
                                    buildSegmentPoses(layer, segment, true, params, true)});
    // Four direction pairs for each ordered pair of segments: 3 segments need 4 * 3 * 3 = 36
    // slots. Slots not filled below stay empty and read as no link.
    graph.edges.resize(4 * graph.n * graph.n);
    for (std::size_t i = 0; i < graph.n; ++i)
        for (int a = 0; a < 2; ++a) {
            const Path4d &from = graph.pose_lists[i][std::size_t(a)];
            if (from.empty())
                continue;
            for (std::size_t j = 0; j < graph.n; ++j) {
                // A segment may link to itself only when it is alone, where that link is the move
                // closing its own loop.
                if (j == i && graph.n != 1)
                    continue;
                for (int b = 0; b < 2; ++b) {
                    const Path4d &to = graph.pose_lists[j][std::size_t(b)];
                    if (!to.empty())
                        graph.edges[graph.edgeIndex(i, a, j, b)] =
                            planEndpointTransfer(from.back(), to.front(), atoms, params);
                }
            }
        }
    return graph;
}

float endpointTourCost(const EndpointGraph &graph, const EndpointTour &tour)
{
    return detail::endpointTourCost(graph.n, EdgeLengths{graph}, tour);
}

std::optional<EndpointTour> solveEndpointTourExact(const EndpointGraph &graph,
                                                   std::uint64_t nodeBudget, bool *exhausted)
{
    return detail::solveEndpointTourExact(graph.n, EdgeLengths{graph}, nodeBudget, exhausted);
}

std::optional<EndpointTour> solveEndpointTourGreedy(const EndpointGraph &graph)
{
    return detail::solveEndpointTourGreedy(graph.n, EdgeLengths{graph});
}

Path4d buildFigure9Circuit(const EndpointGraph &graph, const EndpointTour &tour,
                           const std::vector<const ContourAtom *> &atoms,
                           const SlicePlannerParams &params)
{
    if (tour.empty())
        return {};
    Path4d circuit =
        graph.pose_lists[std::size_t(tour[0].first)][tour[0].second ? 1 : 0];
    if (circuit.empty())
        return {};
    for (std::size_t m = 1; m < tour.size(); ++m) {
        Path4d next = graph.pose_lists[std::size_t(tour[m].first)][tour[m].second ? 1 : 0];
        if (next.empty())
            throw std::runtime_error("Figure 9 transfer edge became invalid during reconstruction");
        // The whole list moves by one offset, which keeps its inner angle steps. In degrees: if
        // the circuit ends at 370 and the next list starts at 20, the nearest equal angle is 380,
        // so each pose gains 360 and the rotary axis turns 10 instead of running back 350.
        const float shift =
            unwrapAngleNear(next.front().angle, circuit.back().angle_unwrapped) -
            next.front().angle_unwrapped;
        for (ToolPose &p : next)
            p.angle_unwrapped += shift;
        // Planned again because the graph's transfer was made with the lists' own turn counts,
        // which the shift above may have changed.
        const auto transfer = planEndpointTransfer(circuit.back(), next.front(), atoms, params);
        if (!transfer)
            throw std::runtime_error("Figure 9 transfer edge became invalid during reconstruction");
        circuit.insert(circuit.end(), transfer->poses.begin(), transfer->poses.end());
        circuit.insert(circuit.end(), next.begin(), next.end());
    }
    ToolPose start = circuit.front();
    start.angle_unwrapped = unwrapAngleNear(start.angle, circuit.back().angle_unwrapped);
    // The limits are 1e-5 in tip distance, since the squared value is compared, and 1e-5 radians
    // in tool angle. Within both, the loop is already closed and no repeated start pose is added.
    if (tipDistanceSquared(start, circuit.back()) <= 1e-10f &&
        std::fabs(wrapPi(start.angle - circuit.back().angle)) <= 1e-5f)
        return circuit;
    const auto closing = planEndpointTransfer(circuit.back(), start, atoms, params);
    if (!closing)
        throw std::runtime_error("Unable to close the Figure 9 layer circuit");
    circuit.insert(circuit.end(), closing->poses.begin(), closing->poses.end());
    // The first pose is repeated at the end with the turn count reached there, and marked as a
    // transfer because the closing move arrives at it without cutting.
    start.motion = PoseMotion::Transfer;
    circuit.push_back(start);
    return circuit;
}

namespace {

// Segment i reaches segment j by some endpoint transfer.
bool reaches(const EndpointGraph &graph, std::size_t i, std::size_t j)
{
    for (int a = 0; a < 2; ++a)
        for (int b = 0; b < 2; ++b)
            if (graph.edge(i, a, j, b))
                return true;
    return false;
}

// The segments that reach each other both ways, in groups by their lowest segment.
std::vector<std::vector<std::size_t>> mutuallyReachingGroups(const EndpointGraph &graph)
{
    const std::size_t n = graph.n;
    std::vector<std::vector<bool>> from(n, std::vector<bool>(n, false));
    for (std::size_t s = 0; s < n; ++s) {
        std::vector<std::size_t> stack{s};
        from[s][s] = true;
        while (!stack.empty()) {
            const std::size_t i = stack.back();
            stack.pop_back();
            for (std::size_t j = 0; j < n; ++j)
                if (!from[s][j] && reaches(graph, i, j)) {
                    from[s][j] = true;
                    stack.push_back(j);
                }
        }
    }
    std::vector<std::vector<std::size_t>> groups;
    std::vector<bool> placed(n, false);
    for (std::size_t s = 0; s < n; ++s) {
        if (placed[s])
            continue;
        groups.emplace_back();
        for (std::size_t j = s; j < n; ++j)
            if (!placed[j] && from[s][j] && from[j][s]) {
                placed[j] = true;
                groups.back().push_back(j);
            }
    }
    return groups;
}

// Members are renumbered by their position in the list, so a tour solved on the result must be
// built from the result too, not from the full graph.
EndpointGraph subgraph(const EndpointGraph &graph, const std::vector<std::size_t> &members)
{
    EndpointGraph sub;
    sub.n = members.size();
    for (std::size_t i : members)
        sub.pose_lists.push_back(graph.pose_lists[i]);
    sub.edges.assign(4 * sub.n * sub.n, std::nullopt);
    for (std::size_t i = 0; i < sub.n; ++i)
        for (std::size_t j = 0; j < sub.n; ++j)
            for (int a = 0; a < 2; ++a)
                for (int b = 0; b < 2; ++b)
                    if (const TransferMotion *e = graph.edge(members[i], a, members[j], b))
                        sub.edges[sub.edgeIndex(i, a, j, b)] = *e;
    return sub;
}

} // namespace

Path4d connectLayerFigure9(const AtomLayer &layer, const std::vector<MdsSegment> &segments,
                           const SlicePlannerParams &params, UnjoinedCuts *unjoined)
{
    if (segments.empty())
        return {};
    const std::vector<const ContourAtom *> atoms = collectLayerAtoms(layer);
    const EndpointGraph graph = buildEndpointGraph(layer, segments, params, atoms);
    const std::optional<EndpointTour> tour = detail::solveEndpointTour(graph.n, EdgeLengths{graph});
    if (tour)
        return buildFigure9Circuit(graph, *tour, atoms, params);
    // The pointer doubles as a switch: null makes a layer without a full tour an error, non-null
    // allows the fallback by groups.
    if (!unjoined)
        throw std::runtime_error("Unable to solve the Figure 9 endpoint TSP in layer " +
                                 std::to_string(layer.slice_index));
    std::vector<Path4d> components;
    for (const std::vector<std::size_t> &members : mutuallyReachingGroups(graph)) {
        if (members.size() > 1) {
            const EndpointGraph sub = subgraph(graph, members);
            // A group can still lack a tour, and a group of one skips the search. Both end up
            // below, where each member becomes a component of its own in its slot 0 direction.
            if (const auto part = detail::solveEndpointTour(sub.n, EdgeLengths{sub})) {
                components.push_back(buildFigure9Circuit(sub, *part, atoms, params));
                continue;
            }
        }
        for (std::size_t i : members)
            if (!graph.pose_lists[i][0].empty())
                components.push_back(graph.pose_lists[i][0]);
    }
    // A component's first pose is reached from elsewhere, so it must not keep a cut or direct link
    // mark from its former place.
    for (Path4d &c : components)
        if (!c.empty()) {
            c.front().motion = PoseMotion::Transfer;
            c.front().direct_link = false;
        }
    return joinComponentsSafely(layer, components, atoms, params, true, unjoined);
}

// The reorder flag counts only for Path4dClosedContours: the endpoint tour ignores it and
// PcPath4dClosedContours passes true regardless.
Path4d connectLayer(const AtomLayer &layer, const std::vector<MdsSegment> &segments,
                    const SlicePlannerParams &params, bool reorderComponents,
                    UnjoinedCuts *unjoined)
{
    switch (params.connection_strategy) {
    case LayerConnectionStrategy::Figure9EndpointTsp:
        return connectLayerFigure9(layer, segments, params, unjoined);
    case LayerConnectionStrategy::Path4dClosedContours:
        return connectLayerPath4d(layer, segments, params, reorderComponents, unjoined);
    case LayerConnectionStrategy::PcPath4dClosedContours:
        return connectLayerPath4d(layer, segments, params, true, unjoined);
    }
    throw std::runtime_error("Unknown layer connection strategy");
}

} // namespace fouraxis::layerplanner
