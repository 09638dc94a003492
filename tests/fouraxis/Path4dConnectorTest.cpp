#include "FclReference.h"
#include "FourAxisFixtures.h"
#include "LayerPlannerFixtures.h"

#include <fouraxis/layer_planner/internal/AngleHelpers.h>
#include <fouraxis/research/internal/Figure9Circuit.h>
#include <fouraxis/research/internal/Path4dConnector.h>
#include <fouraxis/layer_planner/internal/PoseInterpolation.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <stdexcept>

namespace path4dconnector_cases {

namespace lp = fouraxis::layerplanner;

constexpr float kBin = 0.08726647f;

lp::SlicePlannerParams params(lp::LayerConnectionStrategy strategy)
{
    auto p = fouraxistest::finishPlannerParams(tridexel::makeFlatCutter(2, 20));
    p.atomic_spacing_mm = 0.5f;
    p.retract_distance_mm = 3;
    p.connection_strategy = strategy;
    return p;
}

struct StrategyCase
{
    const char *name;
    lp::LayerConnectionStrategy strategy;
};
const StrategyCase kStrategies[] = {
    {"path4d", lp::LayerConnectionStrategy::Path4dClosedContours},
    {"pc", lp::LayerConnectionStrategy::PcPath4dClosedContours},
};

// Three segments all round one circle, their facing ends sharing bins: both strategies pair
// them all round and give one closed chain from the start of segment 0, its links cut with
// one direction on both sides.
TEST(Path4dConnector, AClosedRingIsOneChain)
{
    lp::AtomLayer layer;
    layer.slice_index = 4;
    layer.contours.push_back(fouraxistest::ringContour(0, 0, 10, 36, 4));
    const std::vector<lp::MdsSegment> segments = {fouraxistest::segmentOfAtoms(layer, 0, 0, 11), fouraxistest::segmentOfAtoms(layer, 0, 12, 11),
                                                  fouraxistest::segmentOfAtoms(layer, 0, 24, 11)};
    for (const StrategyCase &c : kStrategies) {
        const lp::Path4d path = lp::connectLayerPath4d(layer, segments, params(c.strategy), false);
        ASSERT_GT(path.size(), 33u) << c.name;
        EXPECT_EQ(path.front().motion, lp::PoseMotion::Transfer) << c.name;
        EXPECT_EQ(path.front().cc, layer.contours[0][0].contact_mid) << c.name;
        EXPECT_EQ(path.back().cl, path.front().cl) << c.name;
        int links = 0, transfers = 0;
        for (std::size_t i = 1; i < path.size(); ++i) {
            links += path[i].direct_link;
            transfers += path[i].motion != lp::PoseMotion::Cut;
            EXPECT_LE(std::fabs(path[i].angle_unwrapped - path[i - 1].angle_unwrapped), 5.01f * kBin)
                << c.name << " " << i;
        }
        EXPECT_GT(links, 2) << c.name;
        EXPECT_EQ(transfers, 0) << c.name;
    }
}

// A segment alone on its contour is never paired with itself, and a layer of two contours is
// joined by a safe transfer whichever way the chains are ordered; with no safe transfer the
// two joins say so.
TEST(Path4dConnector, ChainsAreJoinedByTransfers)
{
    lp::AtomLayer layer;
    layer.slice_index = 7;
    layer.contours.push_back(fouraxistest::ringContour(0, 0, 10, 36, 4));
    layer.contours.push_back(fouraxistest::ringContour(45, 0, 5, 36, 4));
    // The sides of the two circles facing away from each other: the tools point apart, so no
    // pairing crosses between them.
    const std::vector<lp::MdsSegment> segments = {fouraxistest::segmentOfAtoms(layer, 0, 14, 8), fouraxistest::segmentOfAtoms(layer, 1, 32, 8)};
    for (const StrategyCase &c : kStrategies)
        for (bool reorder : {false, true}) {
            const lp::Path4d path = lp::connectLayerPath4d(layer, segments, params(c.strategy), reorder);
            int starts = 0;
            for (const lp::ToolPose &p : path)
                starts += p.motion == lp::PoseMotion::Transfer && !p.direct_link;
            EXPECT_GE(starts, 2) << c.name << reorder;
            EXPECT_GE(path.size(), 16u);
        }
    auto blocked = params(lp::LayerConnectionStrategy::Path4dClosedContours);
    blocked.retract_distance_mm = std::numeric_limits<float>::quiet_NaN();
    try {
        lp::connectLayerPath4d(layer, segments, blocked, false);
        ADD_FAILURE() << "joined without a safe transfer";
    } catch (const std::runtime_error &e) {
        EXPECT_STREQ(e.what(), "Unable to safely transfer between intra-contour toolpath "
                               "components in layer 7");
    }
    try {
        lp::connectLayerPath4d(layer, segments, blocked, true);
        ADD_FAILURE() << "joined without a safe transfer";
    } catch (const std::runtime_error &e) {
        EXPECT_STREQ(e.what(), "Unable to connect Path4d components safely in layer 7");
    }
    // Asked to, both joins leave the chain they cannot reach out and count it instead.
    for (bool reorder : {false, true}) {
        lp::UnjoinedCuts unjoined;
        const lp::Path4d kept = lp::connectLayerPath4d(layer, segments, blocked, reorder, &unjoined);
        EXPECT_EQ(unjoined.components, 1u) << reorder;
        EXPECT_GT(unjoined.cut_length_mm, 3.0f) << reorder;
        ASSERT_FALSE(kept.empty());
        EXPECT_NEAR(lp::pathCutLength(kept) + unjoined.cut_length_mm,
                    lp::pathCutLength(lp::connectLayerPath4d(
                        layer, segments, params(lp::LayerConnectionStrategy::Path4dClosedContours),
                        reorder)),
                    1e-3f)
            << reorder;
        for (const lp::ToolPose &p : kept)
            EXPECT_EQ(p.cc[0] > 30, kept.front().cc[0] > 30) << "both circles in one path";
    }
    EXPECT_TRUE(lp::connectLayerPath4d(layer, {}, blocked, true).empty());
    lp::MdsSegment empty;
    EXPECT_THROW(lp::buildPath4dEndpoints(layer, {empty}), std::runtime_error);
    auto unknown = blocked;
    unknown.connection_strategy = lp::LayerConnectionStrategy(9);
    EXPECT_THROW(lp::connectLayer(layer, segments, unknown, true), std::runtime_error);
}

// The direction chain against every choice of bins on small segments.
TEST(Path4dConnector, SegmentDirectionsAgainstBruteForce)
{
    fouraxistest::Seeded rng(3);
    int checked = 0, impossible = 0;
    for (int trial = 0; trial < 300; ++trial) {
        const std::size_t n = 1 + std::size_t(rng.uniform(0, 3.99));
        std::vector<lp::DirectionInterval> intervals(n);
        lp::Path4d forward;
        for (auto &iv : intervals) {
            const int centre = int(rng.uniform(0, 71.99)), width = int(rng.uniform(0, 2.99));
            for (int d = -width; d <= width; ++d)
                lp::addDirectionToMask(iv.mask, (centre + d + 72) % 72);
            lp::ToolPose p;
            lp::setPoseAngle(p, float(centre) * kBin + float(rng.uniform(-0.1, 0.1)));
            forward.push_back(p);
        }
        std::optional<int> start, end;
        if (rng.uniform(0, 1) < 0.6)
            start = int(rng.uniform(0, 71.99));
        if (rng.uniform(0, 1) < 0.6)
            end = int(rng.uniform(0, 71.99));
        // With one interval and two different fixed bins, one bin between them serves both.
        if (n == 1 && start && end && *start != *end)
            continue;
        const auto unary = [&](std::size_t k, int j) {
            const float d = std::fabs(lp::wrapPi(forward[k].angle - float(j) * kBin));
            return 0.001f * d * d;
        };
        const auto cost = [&](const std::vector<int> &bins) {
            float c = unary(0, bins[0]);
            for (std::size_t k = 1; k < bins.size(); ++k) {
                const float t = lp::wrapPi(float(bins[k] - bins[k - 1]) * kBin);
                c += t * t + unary(k, bins[k]);
            }
            return c;
        };
        float best = std::numeric_limits<float>::infinity();
        std::vector<int> bins(n);
        std::function<void(std::size_t)> all = [&](std::size_t k) {
            if (k == n) {
                best = std::min(best, cost(bins));
                return;
            }
            for (int j = 0; j < 72; ++j) {
                if (!lp::directionInMask(intervals[k].mask, j) || (k == 0 && start && j != *start) ||
                    (k == n - 1 && end && j != *end))
                    continue;
                bins[k] = j;
                all(k + 1);
            }
        };
        all(0);
        if (!std::isfinite(best)) {
            EXPECT_THROW(lp::solveSegmentDirections(intervals, forward, start, end), std::runtime_error);
            ++impossible;
            continue;
        }
        const std::vector<float> angles = lp::solveSegmentDirections(intervals, forward, start, end);
        ASSERT_EQ(angles.size(), n);
        for (std::size_t k = 0; k < n; ++k)
            bins[k] = int(std::lround(angles[k] / kBin));
        EXPECT_NEAR(cost(bins), best, 1e-6f) << trial;
        ++checked;
    }
    EXPECT_GT(checked, 50);
    EXPECT_GT(impossible, 10);
}

// The moves the connector plans between cutting runs, and its cutting links, sampled every
// 0.05 mm and 0.5 degrees with FCL's tool shrunk by the check's step: no contact with the
// layer's atoms. Every chain of these layers is joined: a transfer round the safe cylinder
// lands on the end's own unwrapped angle, so none spins through the part on the way down.
TEST(Path4dConnector, ConnectedLayersOfRealPartsKeepClear)
{
    const tridexel::CutterShape tool = tridexel::makeFlatCutter(2, 20);
    const double margin = 0.5 + 0.0025;
    int layersDone = 0, moves = 0, parts = 0, unjoined = 0;
    for (const char *part : {"motor.stl", "sh1.stl"}) {
        auto p = params(lp::LayerConnectionStrategy::Path4dClosedContours);
        p.layer_height_mm = 4;
        p.atomic_spacing_mm = 0.8f;
        const auto layers = fouraxistest::packagedSegmentedLayers(
            std::string("/usr/share/opencascade/data/stl/") + part, p, 4);
        if (!layers)
            continue;
        ++parts;
        for (const fouraxistest::SegmentedLayer &s : *layers) {
            if (s.segments.empty())
                continue;
            const fouraxistest::FclReference reference(fouraxistest::atomStrips(s.layer));
            for (const StrategyCase &c : kStrategies) {
                p.connection_strategy = c.strategy;
                lp::UnjoinedCuts left;
                const lp::Path4d path = lp::connectLayer(s.layer, s.segments, p, true, &left);
                unjoined += left.components > 0;
                ASSERT_FALSE(path.empty());
                ++layersDone;
                EXPECT_EQ(fouraxistest::plannedMovesInContact(reference, tool, path, margin, moves), 0)
                    << part << " slice " << s.layer.slice_index << " " << c.name;
            }
        }
    }
    if (parts == 0)
        GTEST_SKIP() << "no sample part is installed";
    EXPECT_GT(layersDone, 3);
    EXPECT_EQ(unjoined, 0);
    EXPECT_GT(moves, 100);
}

} // namespace path4dconnector_cases
