#include "FclReference.h"
#include "LayerPlannerFixtures.h"

#include <fouraxis/layer_planner/internal/AngleHelpers.h>
#include <fouraxis/research/internal/ContourSweep.h>
#include <fouraxis/layer_planner/internal/PoseInterpolation.h>
#include <fouraxis/layer_planner/internal/SegmentPoses.h>

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

namespace contoursweep_cases {

namespace lp = fouraxis::layerplanner;

lp::SlicePlannerParams params()
{
    auto p = fouraxistest::finishPlannerParams(tridexel::makeFlatCutter(2, 20));
    p.atomic_spacing_mm = 0.5f;
    p.retract_distance_mm = 3;
    return p;
}

lp::ContourAtom atomFrom(lp::Vec3f s, lp::Vec3f e)
{
    lp::ContourAtom a;
    a.contact_start = s;
    a.contact_end = e;
    for (std::size_t i = 0; i < 3; ++i)
        a.contact_mid[i] = a.offset_mid[i] = (s[i] + e[i]) / 2;
    return a;
}

// A circle of 72 atoms reachable +-6 directions about their normals, and a radial spoke from
// 24 to 30 out at 45 degrees, between two atoms' normals: the tools standing there along their
// normals miss it, the sweep from one to the other goes through it.
lp::AtomLayer spokedRing()
{
    lp::AtomLayer layer;
    layer.slice_index = 3;
    layer.contours.push_back(fouraxistest::ringContour(0, 0, 10, 72, 6));
    const float c = std::cos(0.7853982f), s = std::sin(0.7853982f);
    layer.contours.push_back({atomFrom({24 * c, 24 * s, 0}, {30 * c, 30 * s, 0})});
    return layer;
}

TEST(ContourSweep, SegmentsSplitWhereTheSweepCollides)
{
    const auto p = params();
    lp::AtomLayer layer = spokedRing();
    lp::MdsSegment one = fouraxistest::segmentOfAtoms(layer, 0, 40, 1);
    one.mesh_proven = 1;
    lp::MdsSegment quarter = fouraxistest::segmentOfAtoms(layer, 0, 0, 20);
    quarter.size_judged = 1;
    const auto pieces = lp::splitSegmentsBySweep(layer, {one, quarter}, p);
    ASSERT_GE(pieces.size(), 3u);
    EXPECT_EQ(pieces[0].mesh_proven, 1); // a single atom passes unchanged
    std::size_t atoms = 0;
    for (std::size_t k = 1; k < pieces.size(); ++k) {
        EXPECT_EQ(pieces[k].size_judged, 0);
        atoms += pieces[k].atoms.size();
    }
    EXPECT_EQ(atoms, 20u);

    // Against FCL, sampled every 0.05 mm and 0.5 degrees with the tool shrunk by the spacing:
    // the sweeps kept inside a piece touch nothing but the contact, and some of the sweeps cut
    // between pieces do touch, so the reference can fail.
    lp::AtomLayer obstacles = layer;
    obstacles.contours.erase(obstacles.contours.begin());
    const fouraxistest::FclReference reference(fouraxistest::atomStrips(obstacles));
    const double margin = p.atomic_spacing_mm + 0.0025;
    int cutBetween = 0;
    const lp::Path4d poses = lp::buildSegmentPoses(layer, quarter, false, p, false);
    std::size_t at = 0;
    for (std::size_t k = 1; k < pieces.size(); ++k) {
        for (std::size_t i = 1; i < pieces[k].atoms.size(); ++i)
            EXPECT_EQ(fouraxistest::firstReferenceContact(reference, p.tool,
                                                          {poses[at + i - 1], poses[at + i]}, margin),
                      -1);
        at += pieces[k].atoms.size();
        if (k + 1 < pieces.size())
            cutBetween += fouraxistest::firstReferenceContact(
                              reference, p.tool, {poses[at - 1], poses[at]}, 0.0) >= 0;
    }
    EXPECT_GT(cutBetween, 0);

    // Every sweep colliding: a piece per atom.
    lp::AtomLayer walled = layer;
    walled.contours.push_back(fouraxistest::ringContour(0, 0, 15, 90, 1));
    EXPECT_EQ(lp::splitSegmentsBySweep(walled, {quarter}, p).size(), 20u);
}

TEST(ContourSweep, UnsafeCutsAreTurnedOrReplaced)
{
    const auto p = params();
    const lp::AtomLayer layer = spokedRing();
    lp::Path4d path = lp::buildSegmentPoses(layer, fouraxistest::segmentOfAtoms(layer, 0, 0, 20), false, p, false);
    // Point every pose straight along its normal.
    for (lp::ToolPose &q : path) {
        const lp::ToolPose r = lp::turnPoseKeepingContact(q, std::atan2(q.cc[1], q.cc[0]), 0, p);
        q = r;
    }
    lp::unwrapPathAngles(path);
    int unsafe = 0;
    for (std::size_t i = 1; i < path.size(); ++i)
        unsafe += !lp::canCutAlongContour(path[i - 1], path[i], layer, p);
    ASSERT_GT(unsafe, 0);
    float skipped = 0;
    const lp::Path4d repaired = lp::replaceUnsafeCutMotions(path, layer, p, &skipped);
    ASSERT_GE(repaired.size(), path.size());
    int transfers = 0;
    for (std::size_t i = 1; i < repaired.size(); ++i) {
        if (repaired[i].motion == lp::PoseMotion::Cut && !repaired[i].direct_link)
            EXPECT_TRUE(lp::canCutAlongContour(repaired[i - 1], repaired[i], layer, p)) << i;
        else
            ++transfers;
        EXPECT_LE(std::fabs(repaired[i].angle_unwrapped - repaired[i - 1].angle_unwrapped), 3.1415927f);
    }
    // A turned pose keeps its contact and tip; the cut left out is counted.
    for (const lp::ToolPose &q : repaired)
        if (q.motion == lp::PoseMotion::Cut)
            EXPECT_NEAR(std::hypot(q.cl[0], q.cl[1]), 11.002f, 1e-3f);
    EXPECT_EQ(transfers > 0, skipped > 0);
}

TEST(ContourSweep, ATurnedTaperedBallKeepsItsCentre)
{
    auto p = fouraxistest::finishPlannerParams(tridexel::makeTaperedBallCutter(2, 6, 30, 10));
    lp::ToolPose q;
    q.cl = {10, 0, 0};
    lp::setPoseAngle(q, 0);
    const lp::ToolPose t = lp::turnPoseKeepingContact(q, 1.0f, 0, p);
    EXPECT_NEAR(t.cl[0] + std::cos(1.0f), 11, 1e-5f);
    EXPECT_NEAR(t.cl[1] + std::sin(1.0f), 0, 1e-5f);
    p.tool = tridexel::makeFlatCutter(2, 20);
    EXPECT_EQ(lp::turnPoseKeepingContact(q, 1.0f, 0, p).cl, q.cl);
    // Candidates nearest the reference first; poses nearest different contours never cut.
    const lp::AtomLayer layer = spokedRing();
    const auto c = lp::candidateDirections(layer.contours[0][0], 0.0f);
    ASSERT_EQ(c.size(), 13u);
    EXPECT_EQ(c[0], 0);
    lp::ToolPose far = q;
    far.cl = {27 * 0.7071f, 27 * 0.7071f, 0};
    EXPECT_FALSE(lp::canCutAlongContour(q, far, layer, p));
}

} // namespace contoursweep_cases
