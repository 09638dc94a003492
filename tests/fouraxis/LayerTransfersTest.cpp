#include "FclReference.h"
#include "FourAxisFixtures.h"
#include "LayerPlannerFixtures.h"

#include <fouraxis/layer_planner/internal/AngleHelpers.h>
#include <fouraxis/layer_planner/internal/AtomToolTests.h>
#include <fouraxis/research/internal/LayerTransfers.h>
#include <fouraxis/layer_planner/internal/PoseInterpolation.h>
#include <fouraxis/layer_planner/internal/SegmentPoses.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace layertransfers_cases {

namespace lp = fouraxis::layerplanner;

constexpr float kDegree = 3.1415927f / 180;

lp::ContourAtom atomFrom(lp::Vec3f s, lp::Vec3f e)
{
    lp::ContourAtom a;
    a.contact_start = s;
    a.contact_end = e;
    for (std::size_t i = 0; i < 3; ++i)
        a.contact_mid[i] = a.offset_mid[i] = (s[i] + e[i]) / 2;
    return a;
}

// The tool standing radially outside a circle of radius 10 at the angle, pointing outward.
lp::ToolPose radialPose(float degrees)
{
    lp::ToolPose p;
    const float a = degrees * kDegree;
    p.cl = p.cc = {10.05f * std::cos(a), 10.05f * std::sin(a), 0};
    lp::setPoseAngle(p, a);
    p.angle_unwrapped = p.angle;
    return p;
}

lp::AtomLayer circleWithSpoke()
{
    lp::AtomLayer layer;
    layer.contours.emplace_back();
    for (int k = 0; k < 72; ++k) {
        const float a0 = float(k) * 5 * kDegree, a1 = float(k + 1) * 5 * kDegree;
        layer.contours[0].push_back(atomFrom({10 * std::cos(a0), 10 * std::sin(a0), 0},
                                             {10 * std::cos(a1), 10 * std::sin(a1), 0}));
    }
    // A radial spoke at 0 degrees from 11 to 14 out blocks every short lift between the two
    // poses at 350 and 10 degrees.
    layer.contours.push_back({atomFrom({11, 0, 0}, {14, 0, 0})});
    return layer;
}

float maxRadius(const lp::Path4d &poses)
{
    float r = 0;
    for (const lp::ToolPose &p : poses)
        r = std::max(r, std::hypot(p.cl[0], p.cl[1]));
    return r;
}

// Lifts of 2 (the only height of retract 2) and of 1 hit the spoke; the rotary transfer turns
// the short way, +20 degrees through 0, on the cylinder beyond the spoke and the tool.
TEST(LayerTransfers, TheRotaryTransferTurnsTheShortWay)
{
    auto params = fouraxistest::finishPlannerParams(tridexel::makeFlatCutter(2, 20));
    params.atomic_spacing_mm = 0.5f;
    const lp::AtomLayer layer = circleWithSpoke();
    const auto shared = lp::collectLayerAtoms(layer);
    const lp::ToolPose p = radialPose(350);
    lp::ToolPose q = radialPose(10);
    q.angle_unwrapped = lp::unwrapAngleNear(q.angle, p.angle_unwrapped); // as the callers hand it
    const auto start = lp::collectObstacleAtoms(layer, p, params);
    const auto end = lp::collectObstacleAtoms(layer, q, params);
    const float safeRadius = 12.5f + 20 + 1 + 5; // the spoke's middle is the farthest atom
    for (float retract : {1.0f, 2.0f}) {
        params.retract_distance_mm = retract;
        const lp::TransferMotion m = lp::planSafeTransfer(p, q, start, end, shared, params);
        ASSERT_TRUE(m.ok) << retract;
        EXPECT_EQ(m.kind, lp::TransferKind::Retract);
        EXPECT_NEAR(maxRadius(m.poses), safeRadius, 1e-3f) << retract;
        // The cylinder's poses turn from 350 to 370 degrees unwrapped, never back through 180.
        float lo = 1e9f, hi = -1e9f;
        for (const lp::ToolPose &x : m.poses) {
            lo = std::min(lo, x.angle_unwrapped);
            hi = std::max(hi, x.angle_unwrapped);
            EXPECT_EQ(x.layer, q.layer);
        }
        EXPECT_NEAR(lo, 350 * kDegree, 1e-4f);
        EXPECT_NEAR(hi, 370 * kDegree, 1e-4f);
        EXPECT_NEAR(m.poses.back().angle_unwrapped, 370 * kDegree, 1e-4f);
        EXPECT_EQ(m.poses.back().motion, lp::PoseMotion::Transfer);
        EXPECT_NEAR(m.length_mm, lp::transferPathLength(p, q, m.poses), 1e-4f);
        // Neither end is part of the motion.
        EXPECT_NE(m.poses.front().cl, p.cl);
        EXPECT_NE(m.poses.back().cl, q.cl);
    }
    // Retract 10 lifts to 10 first: the line between the lifted poses at radius 20 passes the
    // spoke's end, so the lift and shift is taken and nothing goes out to the cylinder.
    params.retract_distance_mm = 10;
    const lp::TransferMotion lifted = lp::planSafeTransfer(p, q, start, end, shared, params);
    ASSERT_TRUE(lifted.ok);
    EXPECT_LT(maxRadius(lifted.poses), 20.1f);
    EXPECT_GT(maxRadius(lifted.poses), 19.9f);
}

// An end handed a whole turn on from the start, as a layer planned on its own unwraps it: the
// tool goes round the cylinder the long way, 350 to 730 degrees, and comes down onto the end
// without turning; coming down with that turn still to make would spin it through the part.
TEST(LayerTransfers, TheCylinderTurnLandsOnTheEndsOwnAngle)
{
    auto params = fouraxistest::finishPlannerParams(tridexel::makeFlatCutter(2, 20));
    params.atomic_spacing_mm = 0.5f;
    params.retract_distance_mm = 2;
    const lp::AtomLayer layer = circleWithSpoke();
    const auto shared = lp::collectLayerAtoms(layer);
    const lp::ToolPose p = radialPose(350);
    for (int turns : {1, -1}) {
        SCOPED_TRACE(turns);
        lp::ToolPose q = radialPose(10);
        q.angle_unwrapped = lp::unwrapAngleNear(q.angle, p.angle_unwrapped) + turns * 360 * kDegree;
        const lp::TransferMotion m = lp::planSafeTransfer(
            p, q, lp::collectObstacleAtoms(layer, p, params), lp::collectObstacleAtoms(layer, q, params),
            shared, params);
        ASSERT_TRUE(m.ok);
        float lo = 1e9f, hi = -1e9f;
        const lp::ToolPose *previous = &p;
        for (const lp::ToolPose &x : m.poses) {
            EXPECT_TRUE(lp::poseClearOfAtoms(x, shared, params));
            EXPECT_LE(std::fabs(x.angle_unwrapped - previous->angle_unwrapped), 5 * kDegree + 1e-4f);
            lo = std::min(lo, x.angle_unwrapped);
            hi = std::max(hi, x.angle_unwrapped);
            previous = &x;
        }
        EXPECT_NEAR(m.poses.back().angle_unwrapped, q.angle_unwrapped, 1e-4f);
        EXPECT_NEAR(hi - lo, 380 * kDegree - (turns > 0 ? 0 : 40 * kDegree), 1e-3f);
        // Every turn is made out on the cylinder.
        for (const lp::ToolPose &x : m.poses)
            if (std::hypot(x.cl[0], x.cl[1]) < 30)
                EXPECT_TRUE(std::fabs(x.angle_unwrapped - p.angle_unwrapped) < 1e-4f ||
                            std::fabs(x.angle_unwrapped - q.angle_unwrapped) < 1e-4f)
                    << x.angle_unwrapped;
    }
}

TEST(LayerTransfers, BlockedEndsAndBadInputsFindNothing)
{
    auto params = fouraxistest::finishPlannerParams(tridexel::makeFlatCutter(2, 20));
    params.retract_distance_mm = 2;
    const lp::AtomLayer layer = circleWithSpoke();
    const auto shared = lp::collectLayerAtoms(layer);
    // An atom across the first lift blocks every height and the way out to the cylinder.
    const lp::ToolPose p = radialPose(350), q = radialPose(10);
    lp::AtomLayer lid;
    lid.contours.push_back({atomFrom({10.6f, -3, 0}, {10.6f, 0, 0})});
    const auto across = lp::collectLayerAtoms(lid);
    EXPECT_TRUE(lp::planSafeTransfer(p, q, {}, {}, shared, params).ok);
    EXPECT_FALSE(lp::planSafeTransfer(p, q, across, {}, shared, params).ok);
    lp::ToolPose bad = q;
    bad.cl[0] = std::nanf("");
    EXPECT_FALSE(lp::planSafeTransfer(p, bad, {}, {}, {}, params).ok);
    EXPECT_FALSE(lp::planEndpointTransfer(p, bad, {}, params).has_value());
    params.retract_distance_mm = std::numeric_limits<float>::infinity();
    EXPECT_FALSE(lp::planSafeTransfer(p, q, {}, {}, {}, params).ok);
}

// A path's end standing with its tool's far end a millimetre short of a wall, as far as the
// accessibility length reached: its lift along its own axis runs into the wall, so the
// transfer failed at its first step. Turned ten degrees about its tip it lifts clear; the
// whole motion keeps off the circle and the wall by FCL.
TEST(LayerTransfers, AnEndWhoseLiftMeetsAWallTurnsAwayFirst)
{
    const tridexel::CutterShape tool = tridexel::makeFlatCutter(2, 20);
    auto params = fouraxistest::finishPlannerParams(tool);
    params.atomic_spacing_mm = 0.5f;
    params.retract_distance_mm = 3;
    lp::AtomLayer layer = circleWithSpoke();
    layer.contours.push_back({atomFrom({1.5f, 31.05f, 0}, {-1.5f, 31.05f, 0})});
    const auto shared = lp::collectLayerAtoms(layer);
    const lp::ToolPose p = radialPose(90), q = radialPose(200);
    const auto start = lp::collectObstacleAtoms(layer, p, params);
    const auto end = lp::collectObstacleAtoms(layer, q, params);
    ASSERT_TRUE(lp::poseClearOfAtoms(p, start, params));
    lp::ToolPose lifted = p;
    lifted.cl[1] += 3;
    ASSERT_FALSE(lp::isStraightMoveClearAtToolStep(p, lifted, start, params));

    const lp::TransferMotion m = lp::planSafeTransfer(p, q, start, end, shared, params);
    ASSERT_TRUE(m.ok);
    // The turn about the tip comes first, away from the wall's near end.
    const lp::ToolPose &first = m.poses.front();
    EXPECT_FLOAT_EQ(first.cl[0], p.cl[0]);
    EXPECT_FLOAT_EQ(first.cl[1], p.cl[1]);
    EXPECT_GT(std::fabs(m.poses.back().angle_unwrapped - p.angle_unwrapped), 0);
    float turned = 0;
    for (const lp::ToolPose &x : m.poses)
        if (x.cl == p.cl)
            turned = std::max(turned, std::fabs(x.angle_unwrapped - p.angle_unwrapped));
    EXPECT_NEAR(turned, 10 * kDegree, 1e-4f);
    lp::Path4d whole{p};
    whole.insert(whole.end(), m.poses.begin(), m.poses.end());
    whole.push_back(q);
    whole.back().angle_unwrapped = whole[whole.size() - 2].angle_unwrapped +
                                   lp::wrapPi(q.angle - whole[whole.size() - 2].angle);
    const fouraxistest::FclReference reference(fouraxistest::atomStrips(layer));
    EXPECT_EQ(fouraxistest::firstReferenceContact(reference, tool, whole, 0.5 + 0.0025), -1);
    // Without the wall the tool lifts straight away.
    layer.contours.pop_back();
    const lp::TransferMotion plain = lp::planSafeTransfer(
        p, q, lp::collectObstacleAtoms(layer, p, params),
        lp::collectObstacleAtoms(layer, q, params), lp::collectLayerAtoms(layer), params);
    ASSERT_TRUE(plain.ok);
    EXPECT_FLOAT_EQ(plain.poses.front().angle_unwrapped, p.angle_unwrapped);
}

TEST(LayerTransfers, EndpointTransfersDirectOrRetracted)
{
    auto params = fouraxistest::finishPlannerParams(tridexel::makeFlatCutter(2, 20));
    params.atomic_spacing_mm = 0.5f;
    params.retract_distance_mm = 3;
    // A short step with a small turn: direct, no poses between, the tip distance as length.
    const lp::ToolPose a = radialPose(90), b = radialPose(92);
    const auto near = lp::planEndpointTransfer(a, b, {}, params);
    ASSERT_TRUE(near.has_value());
    EXPECT_EQ(near->kind, lp::TransferKind::Direct);
    EXPECT_TRUE(near->poses.empty());
    EXPECT_NEAR(near->length_mm, 10.05f * 2 * std::sin(kDegree), 1e-4f);
    // The target's unwrapped angle is taken near the start's: 358 to 2 degrees turns +4.
    lp::ToolPose from = radialPose(358), to = radialPose(2);
    from.angle_unwrapped += 4 * 3.1415927f;
    const auto wrapped = lp::planEndpointTransfer(from, to, {}, params);
    ASSERT_TRUE(wrapped.has_value());
    lp::Path4d whole{from};
    whole.insert(whole.end(), wrapped->poses.begin(), wrapped->poses.end());
    for (std::size_t i = 1; i < whole.size(); ++i)
        EXPECT_LT(std::fabs(whole[i].angle_unwrapped - whole[i - 1].angle_unwrapped), 5 * kDegree);

    // A wall across the straight move but below the retracted line: retract, shift, plunge.
    const lp::ToolPose left = radialPose(80), right = radialPose(100);
    lp::AtomLayer wall;
    wall.contours.push_back({atomFrom({0, 10.5f, 0}, {0, 12, 0})});
    const auto atoms = lp::collectLayerAtoms(wall);
    const auto around = lp::planEndpointTransfer(left, right, atoms, params);
    ASSERT_TRUE(around.has_value());
    EXPECT_EQ(around->kind, lp::TransferKind::Retract);
    const float up = 2 * 13.05f * std::sin(10 * kDegree);
    EXPECT_NEAR(around->length_mm, up + 6, 1e-3f);
    EXPECT_EQ(around->poses.front().motion, lp::PoseMotion::Retract);
    EXPECT_EQ(around->poses.back().motion, lp::PoseMotion::Transfer);
    // A wall to beyond the retracted line blocks both.
    wall.contours[0][0] = atomFrom({0, 10.5f, 0}, {0, 30, 0});
    EXPECT_FALSE(lp::planEndpointTransfer(left, right, lp::collectLayerAtoms(wall), params));
}

// Transfers between the segment ends of real sections, sampled every 0.05 mm and 0.5 degrees
// with FCL's tool, shrunk by the check's step, against the layer's atoms: no contact. The same
// ends joined by straight moves planned against nothing do touch, so the check can fail.
TEST(LayerTransfers, TransfersOnARealPartKeepClearOfFcl)
{
    const tridexel::CutterShape tool = tridexel::makeFlatCutter(2, 20);
    auto params = fouraxistest::finishPlannerParams(tool);
    params.layer_height_mm = 4;
    params.atomic_spacing_mm = 0.8f;
    params.retract_distance_mm = 3;
    const auto layers = fouraxistest::packagedSegmentedLayers(
        "/usr/share/opencascade/data/stl/motor.stl", params, 3);
    if (!layers)
        GTEST_SKIP() << "motor.stl is not installed";
    const double margin = 0.5 + 0.0025;
    int safe = 0, endpoint = 0, rotary = 0, careless = 0;
    for (const fouraxistest::SegmentedLayer &s : *layers) {
        const fouraxistest::FclReference reference(fouraxistest::atomStrips(s.layer));
        const auto shared = lp::collectLayerAtoms(s.layer);
        std::vector<lp::ToolPose> ends;
        for (const lp::MdsSegment &segment : s.segments) {
            const lp::Path4d poses = lp::buildSegmentPoses(s.layer, segment, false, params, false);
            for (const lp::ToolPose *e : {&poses.front(), &poses.back()})
                if (fouraxistest::firstReferenceContact(reference, tool, {*e}, margin) < 0)
                    ends.push_back(*e);
        }
        fouraxistest::Seeded rng(11);
        for (int n = 0; n < 24 && ends.size() > 1; ++n) {
            const lp::ToolPose &p = ends[std::size_t(rng.uniform(0, double(ends.size()) - 0.01))];
            const lp::ToolPose &q = ends[std::size_t(rng.uniform(0, double(ends.size()) - 0.01))];
            const auto whole = [&](const lp::TransferMotion &m) {
                lp::Path4d path{p};
                path.insert(path.end(), m.poses.begin(), m.poses.end());
                path.push_back(q);
                path.back().angle_unwrapped = path[path.size() - 2].angle_unwrapped +
                                              lp::wrapPi(q.angle - path[path.size() - 2].angle);
                return path;
            };
            const lp::TransferMotion m = lp::planSafeTransfer(
                p, q, lp::collectObstacleAtoms(s.layer, p, params),
                lp::collectObstacleAtoms(s.layer, q, params), shared, params);
            if (m.ok) {
                ++safe;
                rotary += maxRadius(m.poses) > maxRadius({p, q}) + params.tool_length_mm;
                EXPECT_EQ(fouraxistest::firstReferenceContact(reference, tool, whole(m), margin), -1)
                    << "safe transfer " << n << " in slice " << s.layer.slice_index;
            }
            if (const auto e = lp::planEndpointTransfer(p, q, shared, params)) {
                ++endpoint;
                EXPECT_EQ(fouraxistest::firstReferenceContact(reference, tool, whole(*e), margin), -1)
                    << "endpoint transfer " << n << " in slice " << s.layer.slice_index;
            }
            if (const auto blind = lp::planEndpointTransfer(p, q, {}, params))
                careless += fouraxistest::firstReferenceContact(reference, tool, whole(*blind),
                                                                margin) >= 0;
        }
    }
    EXPECT_GT(safe, 20);
    EXPECT_GT(endpoint, 5);
    EXPECT_GT(careless, 5);
    RecordProperty("rotary", rotary);
}

} // namespace layertransfers_cases
