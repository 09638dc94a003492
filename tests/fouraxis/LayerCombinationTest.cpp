#include "FclReference.h"
#include "LayerPlannerFixtures.h"

#include <fouraxis/research/internal/LayerCombination.h>
#include <fouraxis/layer_planner/internal/MdsDecomposition.h>
#include <fouraxis/research/internal/Path4dConnector.h>
#include <fouraxis/layer_planner/internal/PoseInterpolation.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>

namespace layercombination_cases {

namespace lp = fouraxis::layerplanner;

lp::SlicePlannerParams params(lp::LayerConnectionStrategy strategy)
{
    auto p = fouraxistest::finishPlannerParams(tridexel::makeFlatCutter(2, 20));
    p.atomic_spacing_mm = 0.5f;
    p.retract_distance_mm = 3;
    p.connection_strategy = strategy;
    p.short_segment_length_mm = 2;
    p.medium_segment_length_mm = 10;
    return p;
}

bool hasCutAt(const lp::Path4d &path, const lp::Vec3f &cc)
{
    for (const lp::ToolPose &p : path)
        if (p.motion == lp::PoseMotion::Cut && !p.direct_link && p.cc == cc)
            return true;
    return false;
}

// Two long runs of a circle joined across their gaps by cutting links; a medium segment inside
// one gap is spliced into its link, the short one in the other dropped and counted.
TEST(LayerCombination, AMediumSegmentIsSplicedIntoALink)
{
    for (auto strategy : {lp::LayerConnectionStrategy::PcPath4dClosedContours,
                          lp::LayerConnectionStrategy::Path4dClosedContours}) {
        lp::AtomLayer layer;
        layer.slice_index = 2;
        layer.contours.push_back(fouraxistest::ringContour(0, 0, 10, 72, 6));
        const std::vector<lp::MdsSegment> segments = {
            fouraxistest::segmentOfAtoms(layer, 0, 0, 30),  // long
            fouraxistest::segmentOfAtoms(layer, 0, 31, 4),  // medium, in the gap
            fouraxistest::segmentOfAtoms(layer, 0, 68, 1),  // short, in the other gap
            fouraxistest::segmentOfAtoms(layer, 0, 36, 30), // long
        };
        const lp::LayerToolpath t = lp::combineLayerSegments(layer, segments, params(strategy), true);
        EXPECT_EQ(t.filtered_short_segments, 1u);
        EXPECT_NEAR(t.filtered_short_cut_length_mm, 2 * 10 * std::sin(3.1415927f / 72), 1e-4f);
        EXPECT_EQ(t.path_segments, 3u);
        EXPECT_EQ(layer.contours[0][68].short_filtered, 1);
        for (int k : {31, 32, 33, 34})
            EXPECT_TRUE(hasCutAt(t.poses, layer.contours[0][std::size_t(k)].contact_mid))
                << lp::connectionStrategyName(strategy) << " atom " << k;
        for (std::size_t i = 1; i < t.poses.size(); ++i)
            EXPECT_LE(std::fabs(t.poses[i].angle_unwrapped - t.poses[i - 1].angle_unwrapped), 0.35f)
                << lp::connectionStrategyName(strategy) << " " << i;
    }
}

TEST(LayerCombination, LengthClassesAndTheFallback)
{
    lp::AtomLayer layer;
    layer.slice_index = 5;
    layer.contours.push_back(fouraxistest::ringContour(0, 0, 10, 72, 4));
    layer.contours.push_back(fouraxistest::ringContour(45, 0, 5, 36, 4));
    // A long run of the first circle and a medium one facing away on the second: no link to
    // splice into, so the medium one follows after a safe transfer.
    const std::vector<lp::MdsSegment> segments = {fouraxistest::segmentOfAtoms(layer, 0, 20, 30),
                                                  fouraxistest::segmentOfAtoms(layer, 1, 33, 6)};
    auto p = params(lp::LayerConnectionStrategy::Path4dClosedContours);
    const lp::LayerToolpath t = lp::combineLayerSegments(layer, segments, p, false);
    EXPECT_EQ(t.path_segments, 2u);
    EXPECT_EQ(t.filtered_short_segments, 0u);
    std::size_t second = 0;
    for (std::size_t i = 0; i < t.poses.size(); ++i)
        if (t.poses[i].cc == layer.contours[1][33].contact_mid)
            second = i;
    ASSERT_GT(second, 30u);
    EXPECT_EQ(t.poses[second].motion, lp::PoseMotion::Transfer);
    // With only the medium segment it is the whole toolpath, without a transfer before it.
    const lp::LayerToolpath alone = lp::combineLayerSegments(layer, {segments[1]}, p, false);
    EXPECT_EQ(alone.poses.size(), 6u);
    // No short class: nothing dropped; medium at most short: every segment is long.
    p.short_segment_length_mm = 0;
    EXPECT_EQ(lp::combineLayerSegments(layer, {fouraxistest::segmentOfAtoms(layer, 0, 0, 1)}, p, false)
                  .filtered_short_segments,
              0u);
    // A cut exactly as long as the short limit stays.
    p.short_segment_length_mm = lp::measureMdsSegment(segments[1], layer.contours[1]).cut_length_mm;
    EXPECT_EQ(lp::combineLayerSegments(layer, {segments[1]}, p, false).filtered_short_segments, 0u);
    // No safe transfer to the fallback: the long run stays, the fallback is left out and
    // counted.
    p = params(lp::LayerConnectionStrategy::Path4dClosedContours);
    p.retract_distance_mm = std::numeric_limits<float>::quiet_NaN();
    const lp::LayerToolpath cut = lp::combineLayerSegments(layer, segments, p, false);
    EXPECT_EQ(cut.unjoined.components, 1u);
    EXPECT_NEAR(cut.unjoined.cut_length_mm, lp::pathCutLength(alone.poses), 1e-3f);
    ASSERT_FALSE(cut.poses.empty());
    for (const lp::ToolPose &q : cut.poses)
        EXPECT_LT(q.cc[0], 30.0f) << "a pose of the unreachable circle";
}

TEST(LayerCombination, CorridorsAndLinkPoses)
{
    lp::ToolPose g, r;
    g.cl = {0, 0, 0};
    g.dir = {0, 1, 0};
    r.cl = {10, 0, 0};
    r.dir = {0, 0, 0}; // no direction: +X
    const lp::Corridor c = lp::linkCorridor(g, r, 5);
    EXPECT_EQ(c.corners[1], (lp::Point2{0, 5}));
    EXPECT_EQ(c.corners[2], (lp::Point2{15, 0}));
    lp::AtomLayer layer;
    layer.contours.push_back(fouraxistest::ringContour(5, 1, 0.5f, 8, 2));
    lp::MdsSegment s = fouraxistest::segmentOfAtoms(layer, 0, 0, 3);
    EXPECT_TRUE(lp::segmentTouchesCorridor(s, layer, c));
    layer.contours[0] = fouraxistest::ringContour(5, -4, 0.5f, 8, 2);
    EXPECT_FALSE(lp::segmentTouchesCorridor(s, layer, c));
    s.contour = 3;
    EXPECT_FALSE(lp::segmentTouchesCorridor(s, layer, c));

    lp::TransferMotion m;
    m.poses.resize(2);
    m.poses[0].motion = m.poses[1].motion = lp::PoseMotion::Transfer;
    m.kind = lp::TransferKind::Direct;
    lp::Path4d out;
    lp::appendLinkPoses(out, m);
    EXPECT_EQ(out[0].motion, lp::PoseMotion::Cut);
    EXPECT_TRUE(out[1].direct_link);
    m.kind = lp::TransferKind::Retract;
    m.poses[0].direct_link = true;
    lp::appendLinkPoses(out, m);
    EXPECT_EQ(out[2].motion, lp::PoseMotion::Transfer);
    EXPECT_FALSE(out[2].direct_link);
}

// Combined layers of real parts: the moves the combination planned, splices included, sampled
// every 0.05 mm and 0.5 degrees with FCL's tool shrunk by the check's step, touch no atom.
TEST(LayerCombination, CombinedLayersOfRealPartsKeepClear)
{
    const tridexel::CutterShape tool = tridexel::makeFlatCutter(2, 20);
    const double margin = 0.5 + 0.0025;
    int layersDone = 0, moves = 0, parts = 0, unjoined = 0;
    for (const char *part : {"motor.stl", "sh1.stl"}) {
        auto p = params(lp::LayerConnectionStrategy::PcPath4dClosedContours);
        p.layer_height_mm = 4;
        p.atomic_spacing_mm = 0.8f;
        auto layers = fouraxistest::packagedSegmentedLayers(
            std::string("/usr/share/opencascade/data/stl/") + part, p, 4);
        if (!layers)
            continue;
        ++parts;
        for (fouraxistest::SegmentedLayer &s : *layers) {
            if (s.segments.empty())
                continue;
            const fouraxistest::FclReference reference(fouraxistest::atomStrips(s.layer));
            lp::LayerToolpath t;
            try {
                t = lp::combineLayerSegments(s.layer, s.segments, p, true);
            } catch (const std::runtime_error &e) {
                EXPECT_NE(std::string(e.what()).find("in layer"), std::string::npos) << e.what();
                ++unjoined;
                continue;
            }
            ++layersDone;
            EXPECT_EQ(fouraxistest::plannedMovesInContact(reference, tool, t.poses, margin, moves), 0)
                << part << " slice " << s.layer.slice_index;
        }
    }
    if (parts == 0)
        GTEST_SKIP() << "no sample part is installed";
    EXPECT_GT(layersDone, 2);
    EXPECT_GT(moves, 30);
}

} // namespace layercombination_cases
