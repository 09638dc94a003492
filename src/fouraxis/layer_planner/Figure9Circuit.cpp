/*
 * Joins the segments of a layer into one closed tool path by solving a small travelling salesman
 * problem over segment ends. A graph is built first, holding the poses of each segment in both
 * orientations and the planned transfers between them. A tour through that graph then fixes the
 * order and orientation of the segments, found by exhaustive search for few segments and by a
 * greedy method otherwise. Finally the poses are strung together along the tour, with transfers
 * planned afresh, and the path is led back to its start. The strategy setting in the parameters
 * decides whether this route or the Path4d connector is used.
 */
#include "Figure9Circuit.h"

#include "Path4dConnector.h"
#include "PoseInterpolation.h"
#include "SegmentPoses.h"

#include <cmath>
#include <limits>
#include <random>
#include <stdexcept>
#include <string>

namespace fouraxis::layerplanner {

namespace {

constexpr float kInfinity = std::numeric_limits<float>::infinity();

// Depth-first branch and bound over segment order and orientation. The caller marks segment 0 as
// visited and puts it in tour before calling step; best and bestCost carry over between calls, so
// a later start is pruned by the result of an earlier one.
struct ExactSearch
{
    ExactSearch(const EndpointGraph &g, std::uint64_t b) : graph(g), budget(b) {}

    // Held by reference, so the graph has to outlive the search.
    const EndpointGraph &graph;
    std::uint64_t budget;
    std::uint64_t steps = 0;
    bool exhausted = false;
    std::vector<bool> visited;
    EndpointTour tour;
    EndpointTour best;
    float bestCost = kInfinity;

    void step(float cost)
    {
        // Transfer lengths only add to the cost, so a partial tour that already matches the best
        // cannot improve on it. Once exhausted is set, this test also unwinds the whole recursion.
        if (exhausted || cost >= bestCost)
            return;
        // Pruned calls are not counted. With a budget of 3, the fourth call that gets this far
        // stops the search, and the best tour so far is kept.
        if (++steps > budget) {
            exhausted = true;
            return;
        }
        // Copied rather than bound by reference, because emplace_back below may reallocate tour
        // while these values are still in use.
        const auto [lastSegment, lastReversed] = tour.back();
        if (tour.size() == graph.n) {
            // A full tour counts only if its last segment can also reach the first one in its
            // chosen orientation.
            const TransferMotion *closing =
                graph.edge(std::size_t(lastSegment), lastReversed, std::size_t(tour[0].first),
                           tour[0].second);
            if (!closing)
                return;
            const float total = cost + closing->length_mm;
            if (total < bestCost) {
                bestCost = total;
                best = tour;
            }
            return;
        }
        // Segment 0 is the fixed start, so the candidates begin at 1.
        for (std::size_t i = 1; i < graph.n; ++i) {
            if (visited[i])
                continue;
            for (int o = 0; o < 2; ++o) {
                const TransferMotion *e =
                    graph.edge(std::size_t(lastSegment), lastReversed, i, o);
                if (!e)
                    continue;
                visited[i] = true;
                tour.emplace_back(std::int32_t(i), o == 1);
                step(cost + e->length_mm);
                // Undoing both changes restores the state for the next orientation or segment.
                tour.pop_back();
                visited[i] = false;
            }
        }
    }
};

// The generator's unbiased multiply-and-reject draw onto 0 .. n - 1.
std::uint32_t drawBelow(std::mt19937 &rng, std::uint32_t n)
{
    // Equals 2^32 mod n, the number of low words to reject so that each result is equally likely.
    // For n = 10 it is 6, so low words 0 to 5 are drawn again. n must not be 0.
    const std::uint32_t threshold = std::uint32_t(-n) % n;
    for (;;) {
        const std::uint64_t product = std::uint64_t(rng()) * n;
        if (std::uint32_t(product) >= threshold)
            return std::uint32_t(product >> 32);
    }
}

float tipDistanceSquared(const ToolPose &a, const ToolPose &b)
{
    const float x = b.cl[0] - a.cl[0], y = b.cl[1] - a.cl[1], z = b.cl[2] - a.cl[2];
    return x * x + y * y + z * z;
}

} // namespace

// Gives the transfer from the end of segment i in orientation a to the start of segment j in
// orientation b, or null if there is none. The pointer refers into edges and holds only while that
// vector is unchanged.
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
    // Index 0 holds the forward poses and index 1 the reversed ones, matching the orientation
    // flags used in tours.
    for (const MdsSegment &segment : segments)
        graph.pose_lists.push_back({buildSegmentPoses(layer, segment, false, params, true),
                                    buildSegmentPoses(layer, segment, true, params, true)});
    // Four orientation pairs for each ordered pair of segments, all starting out as absent. With
    // three segments that makes 36 slots, of which the 12 that link a segment to itself stay
    // empty.
    graph.edges.resize(4 * graph.n * graph.n);
    for (std::size_t i = 0; i < graph.n; ++i)
        for (int a = 0; a < 2; ++a) {
            const Path4d &from = graph.pose_lists[i][std::size_t(a)];
            if (from.empty())
                continue;
            for (std::size_t j = 0; j < graph.n; ++j) {
                // A segment may link to itself only when it is alone, where that edge closes the
                // tour.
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
    // An empty tour or a missing edge costs infinity, so it loses every strict comparison against
    // a finite cost.
    if (tour.empty())
        return kInfinity;
    float cost = 0.0f;
    for (std::size_t m = 0; m < tour.size(); ++m) {
        const auto &[i, a] = tour[m];
        // The modulo adds the closing edge from the last element back to the first.
        const auto &[j, b] = tour[(m + 1) % tour.size()];
        const TransferMotion *e = graph.edge(std::size_t(i), a, std::size_t(j), b);
        if (!e)
            return kInfinity;
        cost += e->length_mm;
    }
    return cost;
}

// An exhausted search can still return a complete tour that is not proven shortest; the optional
// flag lets the caller tell the difference. No result means that no closed tour was found within
// the budget.
std::optional<EndpointTour> solveEndpointTourExact(const EndpointGraph &graph,
                                                   std::uint64_t nodeBudget, bool *exhausted)
{
    if (exhausted)
        *exhausted = false;
    if (graph.n == 0)
        return std::nullopt;
    ExactSearch search(graph, nodeBudget);
    search.visited.assign(graph.n, false);
    // A closed tour can be started anywhere, so fixing segment 0 loses no solution. Its
    // orientation does matter, so both are tried, sharing one step budget.
    search.visited[0] = true;
    for (int s = 0; s < 2; ++s) {
        search.tour = {{0, s == 1}};
        search.step(0.0f);
    }
    if (exhausted)
        *exhausted = search.exhausted;
    if (search.best.empty())
        return std::nullopt;
    return search.best;
}

std::optional<EndpointTour> solveEndpointTourGreedy(const EndpointGraph &graph)
{
    if (graph.n == 0)
        return std::nullopt;
    // The fixed seed makes the starting segment depend only on the number of segments, so repeated
    // runs give the same tour.
    std::mt19937 rng(0);
    const std::uint32_t k = drawBelow(rng, std::uint32_t(graph.n));
    std::optional<EndpointTour> best;
    float bestCost = kInfinity;
    for (int s = 0; s < 2; ++s) {
        std::vector<EndpointTour::value_type> tour{{std::int32_t(k), s == 1}};
        std::vector<bool> visited(graph.n, false);
        visited[k] = true;
        while (tour.size() < graph.n) {
            float stepBest = kInfinity;
            std::size_t winner = 0;
            int winnerOrientation = 0;
            bool prepend = false;
            for (std::size_t j = 0; j < graph.n; ++j) {
                if (visited[j])
                    continue;
                for (int o = 0; o < 2; ++o) {
                    // The tour may grow at either end, so each free segment is tested behind the
                    // last element and ahead of the first. On equal lengths the earlier test wins,
                    // which favours lower indices and appending.
                    const auto &[lastSegment, lastReversed] = tour.back();
                    const auto &[firstSegment, firstReversed] = tour.front();
                    const TransferMotion *after =
                        graph.edge(std::size_t(lastSegment), lastReversed, j, o);
                    if (after && after->length_mm < stepBest) {
                        stepBest = after->length_mm;
                        winner = j;
                        winnerOrientation = o;
                        prepend = false;
                    }
                    const TransferMotion *before =
                        graph.edge(j, o, std::size_t(firstSegment), firstReversed);
                    if (before && before->length_mm < stepBest) {
                        stepBest = before->length_mm;
                        winner = j;
                        winnerOrientation = o;
                        prepend = true;
                    }
                }
            }
            // Neither end can reach a free segment, so this tour stays incomplete and is discarded
            // below.
            if (!std::isfinite(stepBest))
                break;
            const EndpointTour::value_type element{std::int32_t(winner), winnerOrientation == 1};
            if (prepend)
                tour.insert(tour.begin(), element);
            else
                tour.push_back(element);
            visited[winner] = true;
        }
        if (tour.size() == graph.n) {
            // Growth ignores the closing edge. It is charged here, and a tour that cannot close
            // costs infinity and is never stored.
            const float cost = endpointTourCost(graph, tour);
            if (cost < bestCost) {
                bestCost = cost;
                best = tour;
            }
        }
    }
    return best;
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
        // One constant shift for the whole list lines its first pose up with the end of the
        // circuit while keeping the angle differences inside the segment.
        const float shift =
            unwrapAngleNear(next.front().angle, circuit.back().angle_unwrapped) -
            next.front().angle_unwrapped;
        for (ToolPose &p : next)
            p.angle_unwrapped += shift;
        // The graph's transfers were planned before this shift, so the motion is planned again
        // from the actual poses. That can fail even though the edge exists, hence the check.
        const auto transfer = planEndpointTransfer(circuit.back(), next.front(), atoms, params);
        if (!transfer)
            throw std::runtime_error("Figure 9 transfer edge became invalid during reconstruction");
        circuit.insert(circuit.end(), transfer->poses.begin(), transfer->poses.end());
        circuit.insert(circuit.end(), next.begin(), next.end());
    }
    ToolPose start = circuit.front();
    // The copy keeps the first pose of the circuit untouched while the target takes an unwrapped
    // angle based on the circuit's end.
    start.angle_unwrapped = unwrapAngleNear(start.angle, circuit.back().angle_unwrapped);
    // The limit is on the squared distance, so 1e-10 means a tip gap of 1e-5. If position and
    // angle both agree, the path already ends at its start and needs no closing move.
    if (tipDistanceSquared(start, circuit.back()) <= 1e-10f &&
        std::fabs(wrapPi(start.angle - circuit.back().angle)) <= 1e-5f)
        return circuit;
    const auto closing = planEndpointTransfer(circuit.back(), start, atoms, params);
    if (!closing)
        throw std::runtime_error("Unable to close the Figure 9 layer circuit");
    circuit.insert(circuit.end(), closing->poses.begin(), closing->poses.end());
    // The start pose is appended again as the end of the closing move, so it is marked as a
    // transfer whatever its original motion was.
    start.motion = PoseMotion::Transfer;
    circuit.push_back(start);
    return circuit;
}

Path4d connectLayerFigure9(const AtomLayer &layer, const std::vector<MdsSegment> &segments,
                           const SlicePlannerParams &params)
{
    if (segments.empty())
        return {};
    const std::vector<const ContourAtom *> atoms = collectLayerAtoms(layer);
    const EndpointGraph graph = buildEndpointGraph(layer, segments, params, atoms);
    std::optional<EndpointTour> tour;
    if (graph.n <= kExactTourMaxSegments) {
        bool exhausted = false;
        tour = solveEndpointTourExact(graph, kExactTourNodeBudget, &exhausted);
        if (exhausted) {
            const auto greedy = solveEndpointTourGreedy(graph);
            // A search cut short may have found nothing or only a poor tour, so the greedy tour
            // competes with it. On equal cost the exact search's tour stays.
            if (greedy && (!tour || endpointTourCost(graph, *greedy) <
                                        endpointTourCost(graph, *tour)))
                tour = greedy;
        }
    } else {
        tour = solveEndpointTourGreedy(graph);
    }
    if (!tour)
        throw std::runtime_error("Unable to solve the Figure 9 endpoint TSP in layer " +
                                 std::to_string(layer.slice_index));
    return buildFigure9Circuit(graph, *tour, atoms, params);
}

Path4d connectLayer(const AtomLayer &layer, const std::vector<MdsSegment> &segments,
                    const SlicePlannerParams &params, bool reorderComponents)
{
    // reorderComponents affects only Path4dClosedContours: the Figure 9 route ignores it and the
    // Pc variant always reorders.
    switch (params.connection_strategy) {
    case LayerConnectionStrategy::Figure9EndpointTsp:
        return connectLayerFigure9(layer, segments, params);
    case LayerConnectionStrategy::Path4dClosedContours:
        return connectLayerPath4d(layer, segments, params, reorderComponents);
    case LayerConnectionStrategy::PcPath4dClosedContours:
        return connectLayerPath4d(layer, segments, params, true);
    }
    // Reached only when the setting holds a value outside the cases above, as each of them
    // returns.
    throw std::runtime_error("Unknown layer connection strategy");
}

} // namespace fouraxis::layerplanner
