#include "FclReference.h"
#include "FourAxisFixtures.h"
#include "LayerPlannerFixtures.h"

#include <fouraxis/research/internal/Figure9Circuit.h>
#include <fouraxis/layer_planner/internal/PoseInterpolation.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

namespace figure9circuit_cases {

namespace lp = fouraxis::layerplanner;

constexpr float kInfinity = std::numeric_limits<float>::infinity();

// Random edge lengths between segment ends, about one in missing of them absent.
lp::EndpointGraph randomGraph(std::size_t n, std::uint32_t seed, int missing)
{
    fouraxistest::Seeded rng(seed);
    lp::EndpointGraph g;
    g.n = n;
    g.edges.resize(4 * n * n);
    for (std::size_t i = 0; i < n; ++i)
        for (int a = 0; a < 2; ++a)
            for (std::size_t j = 0; j < n; ++j)
                for (int b = 0; b < 2; ++b) {
                    if ((j == i && n != 1) || (missing && rng.uniform(0, missing) < 1))
                        continue;
                    lp::TransferMotion m;
                    m.ok = true;
                    m.length_mm = float(std::round(rng.uniform(1, 50)));
                    g.edges[g.edgeIndex(i, a, j, b)] = m;
                }
    return g;
}

// Held and Karp's dynamic programme over the visited sets, from either orientation of
// segment 0: the cheapest closed tour's cost.
float heldKarp(const lp::EndpointGraph &g)
{
    const std::size_t n = g.n, full = std::size_t(1) << n;
    float best = kInfinity;
    for (int s = 0; s < 2; ++s) {
        std::vector<float> dp(full * n * 2, kInfinity);
        const auto at = [&](std::size_t mask, std::size_t j, int b) -> float & {
            return dp[(mask * n + j) * 2 + std::size_t(b)];
        };
        at(1, 0, s) = 0;
        for (std::size_t mask = 1; mask < full; mask += 2)
            for (std::size_t j = 0; j < n; ++j)
                for (int b = 0; b < 2; ++b) {
                    const float c = at(mask, j, b);
                    if (!std::isfinite(c))
                        continue;
                    for (std::size_t k = 1; k < n; ++k)
                        if (!(mask & (std::size_t(1) << k)))
                            for (int o = 0; o < 2; ++o)
                                if (const lp::TransferMotion *e = g.edge(j, b, k, o)) {
                                    float &t = at(mask | (std::size_t(1) << k), k, o);
                                    t = std::min(t, c + e->length_mm);
                                }
                }
        for (std::size_t j = 0; j < n; ++j)
            for (int b = 0; b < 2; ++b)
                if (const lp::TransferMotion *e = g.edge(j, b, 0, s))
                    best = std::min(best, at(full - 1, j, b) + e->length_mm);
    }
    return best;
}

bool visitsEverySegmentOnce(const lp::EndpointTour &tour, std::size_t n)
{
    std::vector<int> seen(n, 0);
    for (const auto &[segment, reversed] : tour)
        if (segment < 0 || std::size_t(segment) >= n || seen[std::size_t(segment)]++)
            return false;
    return tour.size() == n;
}

TEST(Figure9Circuit, ExactToursMatchHeldKarp)
{
    int solved = 0, impossible = 0;
    for (std::size_t n = 1; n <= lp::kExactTourMaxSegments; ++n)
        for (std::uint32_t seed = 1; seed <= (n <= 8 ? 6u : 2u); ++seed)
            for (int missing : {0, 3, 2}) {
                const lp::EndpointGraph g = randomGraph(n, seed * 100 + std::uint32_t(n), missing);
                const float reference = heldKarp(g);
                bool exhausted = true;
                const auto tour = lp::solveEndpointTourExact(g, lp::kExactTourNodeBudget, &exhausted);
                EXPECT_FALSE(exhausted) << n;
                if (!std::isfinite(reference)) {
                    EXPECT_FALSE(tour.has_value()) << n << " seed " << seed;
                    ++impossible;
                    continue;
                }
                ASSERT_TRUE(tour.has_value()) << n << " seed " << seed;
                EXPECT_TRUE(visitsEverySegmentOnce(*tour, n));
                EXPECT_EQ((*tour)[0].first, 0);
                EXPECT_EQ(lp::endpointTourCost(g, *tour), reference) << n << " seed " << seed;
                // The greedy tour is a tour, never cheaper than the best one.
                if (const auto greedy = lp::solveEndpointTourGreedy(g)) {
                    EXPECT_TRUE(visitsEverySegmentOnce(*greedy, n));
                    EXPECT_GE(lp::endpointTourCost(g, *greedy), reference);
                }
                ++solved;
            }
    EXPECT_GT(solved, 40);
    EXPECT_GT(impossible, 0);
    // The comparison can fail: a search cut off after a few steps misses the best tour.
    int worse = 0;
    for (std::uint32_t seed = 1; seed <= 4; ++seed) {
        const lp::EndpointGraph g = randomGraph(10, seed, 0);
        const auto cut = lp::solveEndpointTourExact(g, 30);
        worse += cut && lp::endpointTourCost(g, *cut) > heldKarp(g);
    }
    EXPECT_GT(worse, 0);
}

// Thirty segments of equal transfers prune nothing: the exact search stops at its budget with
// a tour, its work bounded by the budget, and the layer's connection never runs it on that
// many.
TEST(Figure9Circuit, TheExactSearchIsBounded)
{
    lp::EndpointGraph g = randomGraph(30, 5, 0);
    for (auto &e : g.edges)
        if (e)
            e->length_mm = 1;
    // Its work, in edge reads: each step reads at most two per segment and the closing one. A
    // search past that is ended there.
    struct TooMuchWork
    {
    };
    const std::uint64_t bound = (lp::kExactTourNodeBudget + 2) * (2 * g.n + 1);
    std::uint64_t reads = 0;
    const auto counted = [&](std::size_t i, int a, std::size_t j, int b) -> std::optional<float> {
        if (++reads > bound)
            throw TooMuchWork{};
        const lp::TransferMotion *e = g.edge(i, a, j, b);
        if (!e)
            return std::nullopt;
        return e->length_mm;
    };
    bool exhausted = false;
    std::optional<lp::EndpointTour> counting;
    ASSERT_NO_THROW(counting = fouraxis::detail::solveEndpointTourExact(
                        g.n, counted, lp::kExactTourNodeBudget, &exhausted))
        << "more than " << bound << " edge reads";
    EXPECT_TRUE(exhausted);
    const auto tour = lp::solveEndpointTourExact(g, lp::kExactTourNodeBudget, &exhausted);
    EXPECT_TRUE(exhausted);
    ASSERT_TRUE(tour.has_value());
    EXPECT_TRUE(visitsEverySegmentOnce(*tour, 30));
    EXPECT_EQ(counting, tour);
    const auto greedy = lp::solveEndpointTourGreedy(g);
    ASSERT_TRUE(greedy.has_value());
    EXPECT_EQ(lp::endpointTourCost(g, *greedy), 30.0f);
    // A tiny budget still ends with a complete tour when the first dive finds one, or none.
    const auto small = lp::solveEndpointTourExact(g, 40, &exhausted);
    EXPECT_TRUE(exhausted);
    if (small)
        EXPECT_TRUE(visitsEverySegmentOnce(*small, 30));
}

// A layer of thirty segments round a circle is connected by the greedy tour into one circuit
// that visits every segment (the exact search's own bound is counted above; a connection that
// never ended would meet the test's time-out).
TEST(Figure9Circuit, ThirtySegmentsAreConnectedIntoOneCircuit)
{
    auto params = fouraxistest::finishPlannerParams(tridexel::makeFlatCutter(2, 20));
    params.atomic_spacing_mm = 0.5f;
    params.retract_distance_mm = 3;
    lp::AtomLayer layer;
    layer.contours.push_back(fouraxistest::ringContour(0, 0, 10, 90, 5));
    std::vector<lp::MdsSegment> segments;
    for (int k = 0; k < 30; ++k)
        segments.push_back(fouraxistest::segmentOfAtoms(layer, 0, 3 * k, 2));
    const lp::Path4d circuit = lp::connectLayerFigure9(layer, segments, params);
    int cuts = 0;
    for (const lp::ToolPose &p : circuit)
        cuts += p.motion == lp::PoseMotion::Cut;
    EXPECT_GE(cuts, 60);
    EXPECT_EQ(circuit.front().cl, circuit.back().cl);
}

TEST(Figure9Circuit, OneSegmentAndMissingEdges)
{
    // One segment: only its self edges; the cheaper orientation wins, forward on a tie.
    lp::EndpointGraph one = randomGraph(1, 1, 0);
    one.edges[one.edgeIndex(0, 0, 0, 0)]->length_mm = 9;
    one.edges[one.edgeIndex(0, 1, 0, 1)]->length_mm = 4;
    auto tour = lp::solveEndpointTourExact(one);
    ASSERT_TRUE(tour.has_value());
    EXPECT_TRUE((*tour)[0].second);
    one.edges[one.edgeIndex(0, 1, 0, 1)]->length_mm = 9;
    tour = lp::solveEndpointTourExact(one);
    ASSERT_TRUE(tour.has_value());
    EXPECT_FALSE((*tour)[0].second);
    // A segment without edges leaves no tour.
    lp::EndpointGraph cut = randomGraph(4, 2, 0);
    for (std::size_t i = 0; i < 4; ++i)
        for (int a = 0; a < 2; ++a)
            for (int b = 0; b < 2; ++b) {
                cut.edges[cut.edgeIndex(i, a, 2, b)].reset();
                cut.edges[cut.edgeIndex(2, b, i, a)].reset();
            }
    EXPECT_FALSE(lp::solveEndpointTourExact(cut).has_value());
    EXPECT_FALSE(lp::solveEndpointTourGreedy(cut).has_value());
    EXPECT_FALSE(lp::solveEndpointTourExact(lp::EndpointGraph{}).has_value());
    EXPECT_TRUE(lp::connectLayerFigure9(lp::AtomLayer{}, {}, lp::SlicePlannerParams{}).empty());
}

// One layer's circuit and the reference's look at every transfer of its tour.
void checkCircuit(const fouraxistest::SegmentedLayer &s, const lp::SlicePlannerParams &params,
                  const tridexel::CutterShape &tool, double margin, int &circuits, int &transfers)
{
    if (s.segments.empty() || s.segments.size() > 16)
        return;
    const auto atoms = lp::collectLayerAtoms(s.layer);
    const lp::EndpointGraph graph = lp::buildEndpointGraph(s.layer, s.segments, params, atoms);
    const auto tour = graph.n <= lp::kExactTourMaxSegments ? lp::solveEndpointTourExact(graph)
                                                           : lp::solveEndpointTourGreedy(graph);
    if (!tour)
        return;
    const lp::Path4d circuit = lp::connectLayerFigure9(s.layer, s.segments, params);
    ASSERT_FALSE(circuit.empty());
    ++circuits;
    EXPECT_NEAR(circuit.front().cl[0], circuit.back().cl[0], 1e-5f);
    EXPECT_NEAR(circuit.front().cl[1], circuit.back().cl[1], 1e-5f);
    EXPECT_NEAR(lp::wrapPi(circuit.front().angle - circuit.back().angle), 0, 1e-5f);
    for (std::size_t i = 1; i < circuit.size(); ++i)
        EXPECT_LE(std::fabs(circuit[i].angle_unwrapped - circuit[i - 1].angle_unwrapped),
                  3.1415927f);
    const fouraxistest::FclReference reference(fouraxistest::atomStrips(s.layer));
    for (std::size_t m = 0; m < tour->size(); ++m) {
        const auto &[i, a] = (*tour)[m];
        const auto &[j, b] = (*tour)[(m + 1) % tour->size()];
        const lp::ToolPose &p = graph.pose_lists[std::size_t(i)][a].back();
        lp::ToolPose q = graph.pose_lists[std::size_t(j)][b].front();
        const auto e = lp::planEndpointTransfer(p, q, atoms, params);
        ASSERT_TRUE(e.has_value());
        q.angle_unwrapped = lp::unwrapAngleNear(q.angle, p.angle_unwrapped);
        lp::Path4d motion{p};
        motion.insert(motion.end(), e->poses.begin(), e->poses.end());
        motion.push_back(q);
        if (fouraxistest::firstReferenceContact(reference, tool, {p}, margin) >= 0 ||
            fouraxistest::firstReferenceContact(reference, tool, {q}, margin) >= 0)
            continue; // an end the reference finds in contact says nothing of the move
        ++transfers;
        EXPECT_EQ(fouraxistest::firstReferenceContact(reference, tool, motion, margin), -1)
            << "slice " << s.layer.slice_index << " edge " << m;
    }
}

// The circuits of real sections close on their first pose, and the transfers they are joined
// by keep FCL's tool, shrunk by the check's step, off the layer's atoms when sampled every
// 0.05 mm and 0.5 degrees. The transfer checks can fail: LayerTransfers shows it on this part.
TEST(Figure9Circuit, CircuitsOfARealPartCloseAndKeepClear)
{
    const tridexel::CutterShape tool = tridexel::makeFlatCutter(2, 20);
    auto params = fouraxistest::finishPlannerParams(tool);
    params.layer_height_mm = 4;
    params.atomic_spacing_mm = 0.8f;
    params.retract_distance_mm = 3;
    const double margin = 0.5 + 0.0025;
    int circuits = 0, transfers = 0, parts = 0;
    for (const char *part : {"motor.stl", "sh1.stl", "head.stl"}) {
        const auto layers = fouraxistest::packagedSegmentedLayers(
            std::string("/usr/share/opencascade/data/stl/") + part, params, 5);
        if (!layers)
            continue;
        ++parts;
        for (const fouraxistest::SegmentedLayer &s : *layers)
            checkCircuit(s, params, tool, margin, circuits, transfers);
    }
    if (parts == 0)
        GTEST_SKIP() << "no sample part is installed";
    EXPECT_GT(circuits, 0);
    EXPECT_GT(transfers, 5);
}

} // namespace figure9circuit_cases
