#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <random>
#include <utility>
#include <vector>

namespace fouraxis::detail {

// The planners' Figure 9 tour over segment ends, on any link table: edge(i, a, j, b) gives the
// length of the link from the exit of segment i in orientation a (0 forward, 1 reversed) to
// the entry of segment j in orientation b, or nothing when there is none.

// Segment index and orientation (true: reversed), in machining order; cyclic.
using EndpointTour = std::vector<std::pair<std::int32_t, bool>>;

// The exact search is factorial, so it runs only on small layers and within a step budget.
constexpr std::size_t kExactTourMaxSegments = 12;
constexpr std::uint64_t kExactTourNodeBudget = 1u << 21;

// The generator's unbiased multiply-and-reject draw onto 0 .. n - 1.
inline std::uint32_t drawBelow(std::mt19937 &rng, std::uint32_t n)
{
    const std::uint32_t threshold = std::uint32_t(-n) % n;
    for (;;) {
        const std::uint64_t product = std::uint64_t(rng()) * n;
        if (std::uint32_t(product) >= threshold)
            return std::uint32_t(product >> 32);
    }
}

template <typename Edge>
float endpointTourCost(std::size_t n, const Edge &edge, const EndpointTour &tour)
{
    (void)n;
    if (tour.empty())
        return std::numeric_limits<float>::infinity();
    float cost = 0.0f;
    for (std::size_t m = 0; m < tour.size(); ++m) {
        const auto &[i, a] = tour[m];
        const auto &[j, b] = tour[(m + 1) % tour.size()];
        const std::optional<float> e = edge(std::size_t(i), int(a), std::size_t(j), int(b));
        if (!e)
            return std::numeric_limits<float>::infinity();
        cost += *e;
    }
    return cost;
}

// Depth-first branch and bound from segment 0, forward before reversed; the first of equal
// tours stays. exhausted (when given) reports a search stopped by nodeBudget, whose answer is
// then only the best tour found so far.
template <typename Edge>
std::optional<EndpointTour> solveEndpointTourExact(std::size_t n, const Edge &edge,
                                                   std::uint64_t nodeBudget = kExactTourNodeBudget,
                                                   bool *exhausted = nullptr)
{
    if (exhausted)
        *exhausted = false;
    if (n == 0)
        return std::nullopt;
    std::uint64_t steps = 0;
    bool stopped = false;
    std::vector<bool> visited(n, false);
    visited[0] = true;
    EndpointTour tour, best;
    float bestCost = std::numeric_limits<float>::infinity();
    auto step = [&](auto &self, float cost) -> void {
        if (stopped || cost >= bestCost)
            return;
        if (++steps > nodeBudget) {
            stopped = true;
            return;
        }
        const auto [lastSegment, lastReversed] = tour.back();
        if (tour.size() == n) {
            const std::optional<float> closing = edge(std::size_t(lastSegment), int(lastReversed),
                                                      std::size_t(tour[0].first),
                                                      int(tour[0].second));
            if (closing && cost + *closing < bestCost) {
                bestCost = cost + *closing;
                best = tour;
            }
            return;
        }
        for (std::size_t i = 1; i < n; ++i) {
            if (visited[i])
                continue;
            for (int o = 0; o < 2; ++o) {
                const std::optional<float> e =
                    edge(std::size_t(lastSegment), int(lastReversed), i, o);
                if (!e)
                    continue;
                visited[i] = true;
                tour.emplace_back(std::int32_t(i), o == 1);
                self(self, cost + *e);
                tour.pop_back();
                visited[i] = false;
            }
        }
    };
    for (int s = 0; s < 2; ++s) {
        tour = {{0, s == 1}};
        step(step, 0.0f);
    }
    if (exhausted)
        *exhausted = stopped;
    if (best.empty())
        return std::nullopt;
    return best;
}

// Insertion at either end from a start drawn by a generator seeded afresh, so equal inputs give
// equal tours; the earliest candidate wins ties.
template <typename Edge>
std::optional<EndpointTour> solveEndpointTourGreedy(std::size_t n, const Edge &edge)
{
    if (n == 0)
        return std::nullopt;
    std::mt19937 rng(0);
    const std::uint32_t k = drawBelow(rng, std::uint32_t(n));
    std::optional<EndpointTour> best;
    float bestCost = std::numeric_limits<float>::infinity();
    for (int s = 0; s < 2; ++s) {
        EndpointTour tour{{std::int32_t(k), s == 1}};
        std::vector<bool> visited(n, false);
        visited[k] = true;
        while (tour.size() < n) {
            float stepBest = std::numeric_limits<float>::infinity();
            std::size_t winner = 0;
            int winnerOrientation = 0;
            bool prepend = false;
            for (std::size_t j = 0; j < n; ++j) {
                if (visited[j])
                    continue;
                for (int o = 0; o < 2; ++o) {
                    const auto [lastSegment, lastReversed] = tour.back();
                    const auto [firstSegment, firstReversed] = tour.front();
                    const std::optional<float> after =
                        edge(std::size_t(lastSegment), int(lastReversed), j, o);
                    if (after && *after < stepBest) {
                        stepBest = *after;
                        winner = j;
                        winnerOrientation = o;
                        prepend = false;
                    }
                    const std::optional<float> before =
                        edge(j, o, std::size_t(firstSegment), int(firstReversed));
                    if (before && *before < stepBest) {
                        stepBest = *before;
                        winner = j;
                        winnerOrientation = o;
                        prepend = true;
                    }
                }
            }
            if (!std::isfinite(stepBest))
                break;
            const EndpointTour::value_type element{std::int32_t(winner), winnerOrientation == 1};
            if (prepend)
                tour.insert(tour.begin(), element);
            else
                tour.push_back(element);
            visited[winner] = true;
        }
        if (tour.size() == n) {
            const float cost = endpointTourCost(n, edge, tour);
            if (cost < bestCost) {
                bestCost = cost;
                best = tour;
            }
        }
    }
    return best;
}

// The tour the planners take: exact on small layers; when the search runs out of steps, the
// cheaper of its best so far and the greedy one; greedy on larger layers.
template <typename Edge>
std::optional<EndpointTour> solveEndpointTour(std::size_t n, const Edge &edge)
{
    if (n > kExactTourMaxSegments)
        return solveEndpointTourGreedy(n, edge);
    bool exhausted = false;
    std::optional<EndpointTour> tour = solveEndpointTourExact(n, edge, kExactTourNodeBudget,
                                                              &exhausted);
    if (!exhausted)
        return tour;
    std::optional<EndpointTour> greedy = solveEndpointTourGreedy(n, edge);
    if (!tour || (greedy && endpointTourCost(n, edge, *greedy) < endpointTourCost(n, edge, *tour)))
        return greedy;
    return tour;
}

} // namespace fouraxis::detail
