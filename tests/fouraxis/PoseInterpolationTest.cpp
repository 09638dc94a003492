/*
 * Checks what happens between two tool poses: how angles keep their whole turns, how poses are
 * interpolated, appended, reversed and retracted, and whether a straight move stays clear of a
 * layer's contour atoms. poseAt, finishParams, atomFrom and circleLayer build the inputs by hand,
 * so the expected numbers can be worked out on paper. The unwrapped angle ties the tests together,
 * since it decides which way and how far a tool turns. The last suite compares the move check with
 * FCL on random moves around a real part.
 */
#include "FclReference.h"
#include "FourAxisFixtures.h"
#include "LayerPlannerFixtures.h"

#include <fouraxis/layer_planner/internal/AngleHelpers.h>
#include <fouraxis/layer_planner/internal/AtomToolTests.h>
#include <fouraxis/layer_planner/internal/PoseInterpolation.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <stdexcept>

namespace poseinterpolation_cases {

namespace lp = fouraxis::layerplanner;

constexpr float kPi = 3.1415927f;

TEST(PoseInterpolation, UnwrapNearAReference)
{
    struct Case
    {
        float angle, reference, expected;
    };
    const Case cases[] = {
        {kPi, 0.0f, kPi},                          // exactly half a turn goes forward
        {1.5f * kPi, 0.0f, -0.5f * kPi},           // the shorter way back
        {0.1f, 4 * kPi, 4 * kPi + 0.1f},           // keeps whole turns of the reference
        {6.2f, 0.0f, 6.2f - 6.2831855f},           // just below a full turn is just below 0
        {0.2f, -3 * kPi, -3 * kPi - (kPi - 0.2f)}, // reference at -pi: 0.2 lies 0.2 - pi away
    };
    // Near 4 pi neighbouring floats lie about 1e-6 apart, so the tolerance allows only a couple of
    // rounding steps.
    for (const Case &c : cases)
        EXPECT_NEAR(lp::unwrapAngleNear(c.angle, c.reference), c.expected, 2e-6f)
            << c.angle << " near " << c.reference;
    EXPECT_NEAR(lp::wrapPi(1.5f * kPi), -0.5f * kPi, 1e-6f);
    // Half a turn has one form, +pi: -pi is folded onto it. This agrees with the first case above,
    // where exactly half a turn goes forward.
    EXPECT_NEAR(lp::wrapPi(-kPi), kPi, 1e-6f);
}

// Tip and contact point coincide in the plane z = 0. The unwrapped angle starts as a copy of the
// stored angle, so a test that needs whole turns must overwrite it afterwards.
lp::ToolPose poseAt(float x, float y, float angle, lp::PoseMotion motion = lp::PoseMotion::Cut)
{
    lp::ToolPose p;
    p.motion = motion;
    p.cl = p.cc = {x, y, 0};
    lp::setPoseAngle(p, angle);
    p.angle_unwrapped = p.angle;
    return p;
}

TEST(PoseInterpolation, PathAnglesCarryTheWholeTurn)
{
    struct Case
    {
        std::vector<float> angles;
        std::optional<float> reference;
        std::vector<float> unwrapped;
    };
    const float t = 6.2831855f;
    // Each angle is unwrapped near the one before it. In the second case 6.0 to 2.5 is 3.5 back
    // but only 2.78 forward, so 2.5 becomes 2.5 + t. A reference places just the first angle;
    // without one that angle keeps its own value.
    const Case cases[] = {
        {{0.1f, 6.2f, 0.2f}, std::nullopt, {0.1f, 6.2f - t, 0.2f}},
        {{0.1f, 3.0f, 6.0f, 2.5f}, std::nullopt, {0.1f, 3.0f, 6.0f, 2.5f + t}},
        {{0.1f, 6.2f}, 2 * t, {2 * t + 0.1f, 2 * t + 6.2f - t}},
        {{}, std::nullopt, {}},
    };
    for (const Case &c : cases) {
        lp::Path4d path;
        for (float a : c.angles)
            path.push_back(poseAt(0, 0, a));
        lp::unwrapPathAngles(path, c.reference);
        ASSERT_EQ(path.size(), c.unwrapped.size());
        for (std::size_t i = 0; i < path.size(); ++i)
            EXPECT_NEAR(path[i].angle_unwrapped, c.unwrapped[i], 4e-6f) << i;
    }
}

TEST(PoseInterpolation, ReversingMovesTheLabelsToTheArrivals)
{
    lp::Path4d path = {poseAt(0, 0, 0.1f, lp::PoseMotion::Cut),
                       poseAt(1, 0, 6.2f, lp::PoseMotion::Transfer),
                       poseAt(2, 0, 0.3f, lp::PoseMotion::Retract)};
    path[1].direct_link = true;
    // A label describes the move that arrives at its pose, so in reverse it passes to the pose at
    // the other end of that move. The move between poses 1 and 2 was a Retract and now arrives at
    // pose 1; the direct Transfer now arrives at pose 0. Nothing arrives at the new first pose,
    // which becomes a plain Transfer, and the old first label, Cut, is gone.
    const lp::Path4d back = lp::reversePath4d(path);
    ASSERT_EQ(back.size(), 3u);
    EXPECT_EQ(back[0].cl[0], 2.0f);
    EXPECT_EQ(back[0].motion, lp::PoseMotion::Transfer);
    EXPECT_EQ(back[1].motion, lp::PoseMotion::Retract);
    EXPECT_FALSE(back[1].direct_link);
    EXPECT_EQ(back[2].motion, lp::PoseMotion::Transfer);
    EXPECT_TRUE(back[2].direct_link);
    // Angles are unwrapped afresh from the new start: 6.2 after 0.3 becomes 6.2 - 2 pi, about
    // -0.08.
    EXPECT_NEAR(back[0].angle_unwrapped, 0.3f, 1e-6f);
    EXPECT_NEAR(back[1].angle_unwrapped, 6.2f - 6.2831855f, 1e-6f);
    // A single pose is only a start, so it loses its direct link too.
    const lp::Path4d one = lp::reversePath4d({path[1]});
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].motion, lp::PoseMotion::Transfer);
    EXPECT_FALSE(one[0].direct_link);
    EXPECT_TRUE(lp::reversePath4d({}).empty());
}

// The radii are half the cutter's diameters, so the parameters and the tool shape describe one
// tool. The spacing of 0.3 fixes the pose counts and the contact window expected further down.
lp::SlicePlannerParams finishParams(const tridexel::CutterShape &tool)
{
    lp::SlicePlannerParams p;
    p.variant = lp::PlannerVariant::Finish;
    p.tool = p.collision_tool = tool;
    p.tool_tip_radius_mm = float(tool.tipDiameter / 2);
    p.tool_shank_radius_mm = float(tool.shankDiameter / 2);
    p.tool_length_mm = float(tool.overallLength);
    p.accessibility_length_mm = p.tool_length_mm;
    p.atomic_spacing_mm = 0.3f;
    return p;
}

// From tip (0, 0) pointing +X to tip (2, 0) pointing +Y, halfway; a tapered ball of radius 1
// cutting moves its centre from (1, 0) to (2, 1), so at (1.5, 0.5) its tip stands one radius
// back along 45 degrees.
TEST(PoseInterpolation, InterpolatedPosesByHand)
{
    const lp::ToolPose a = poseAt(0, 0, 0), b = poseAt(2, 0, kPi / 2);
    const auto ball = finishParams(tridexel::makeTaperedBallCutter(2, 6, 30, 10));
    auto middle = ball;
    middle.variant = lp::PlannerVariant::Middle;
    const float h = std::sqrt(0.5f);
    struct Case
    {
        const char *name;
        lp::PoseMotion motion;
        const lp::SlicePlannerParams *params;
        float x, y;
    };
    // Only a ball end cutting in the Finish variant moves by its centre. Its tip lands at (1.5 -
    // 0.707, 0.5 - 0.707) = (0.793, -0.207), while the other two cases give the plain midpoint of
    // the tips, (1, 0).
    const Case cases[] = {
        {"BallCentreMovesLinearly", lp::PoseMotion::Cut, &ball, 1.5f - h, 0.5f - h},
        {"TransfersMoveTheTip", lp::PoseMotion::Transfer, &ball, 1, 0},
        {"TheMiddleStageMovesTheTip", lp::PoseMotion::Cut, &middle, 1, 0},
    };
    for (const Case &c : cases) {
        const lp::ToolPose p = lp::interpolatePose(a, b, 0.5f, c.motion, *c.params);
        EXPECT_NEAR(p.cl[0], c.x, 1e-6f) << c.name;
        EXPECT_NEAR(p.cl[1], c.y, 1e-6f) << c.name;
        EXPECT_NEAR(p.angle, kPi / 4, 1e-6f) << c.name;
        EXPECT_NEAR(p.dir[0], h, 1e-6f) << c.name;
        EXPECT_EQ(p.motion, c.motion);
        // The contact point moves linearly in all three cases, from x = 0 to 2, whichever point of
        // the tool leads.
        EXPECT_EQ(p.cc[0], 1.0f);
    }
    // Unwrapped angles, not wrapped ones, are interpolated: from 350 to 370 degrees via 0.
    lp::ToolPose u = poseAt(0, 0, 0), v = poseAt(0, 0, 0);
    // Halfway is 360 degrees, which is angle 0. Averaging the wrapped values 350 and 10 would give
    // 180 and point the tool backwards.
    u.angle_unwrapped = 350 * kPi / 180;
    v.angle_unwrapped = 370 * kPi / 180;
    EXPECT_NEAR(lp::interpolatePose(u, v, 0.5f, lp::PoseMotion::Transfer, ball).angle, 0.0f, 2e-6f);
}

TEST(PoseInterpolation, AppendedPosesFollowSpacingAndTurn)
{
    const auto params = finishParams(tridexel::makeFlatCutter(2, 30));
    const lp::ToolPose a = poseAt(0, 0, 0);
    lp::Path4d path;
    // The last argument decides what a move between equal poses leaves behind: nothing when false,
    // one pose with the new motion label when true.
    lp::appendInterpolatedPoses(path, a, a, lp::PoseMotion::Transfer, params, false);
    EXPECT_TRUE(path.empty());
    lp::appendInterpolatedPoses(path, a, a, lp::PoseMotion::Retract, params, true);
    ASSERT_EQ(path.size(), 1u);
    EXPECT_EQ(path[0].motion, lp::PoseMotion::Retract);
    EXPECT_EQ(path[0].cl, a.cl);

    // The larger of the two counts wins. The start pose is not added, only the steps after it, and
    // the last one stands at the end pose. The quotients 3.33, 2.4 and 4.4 lie well away from
    // whole numbers, so rounding cannot change a count.
    struct Case
    {
        float length, turnDegrees;
        std::size_t poses;
    };
    // ceil(1 / 0.3) = 4 by length; ceil(12 / 5) = 3 by turn; ceil(22 / 5) = 5.
    for (const Case &c : {Case{1, 12, 4}, Case{1, 22, 5}, Case{0, 0, 1}}) {
        lp::ToolPose b = poseAt(c.length, 0, c.turnDegrees * kPi / 180);
        path.clear();
        lp::appendInterpolatedPoses(path, a, b, lp::PoseMotion::Cut, params, true);
        ASSERT_EQ(path.size(), c.poses);
        EXPECT_NEAR(path.back().cl[0], c.length, 1e-6f);
    }
    // An infinite or NaN distance gives no usable number of steps, and converting it to an integer
    // would be undefined, so the call must throw.
    lp::ToolPose far = poseAt(std::numeric_limits<float>::infinity(), 0, 0);
    EXPECT_THROW(lp::appendInterpolatedPoses(path, a, far, lp::PoseMotion::Cut, params, true),
                 std::runtime_error);
    far = poseAt(std::nanf(""), 0, 0);
    EXPECT_THROW(lp::appendInterpolatedPoses(path, a, far, lp::PoseMotion::Cut, params, true),
                 std::runtime_error);
}

// Offset and contact midpoints coincide, and the normal is +Y whichever way the atom runs, so
// these atoms say where material is and not which way it faces.
lp::ContourAtom atomFrom(lp::Vec3f s, lp::Vec3f e)
{
    lp::ContourAtom a;
    a.contact_start = s;
    a.contact_end = e;
    for (int i = 0; i < 3; ++i)
        a.contact_mid[std::size_t(i)] = a.offset_mid[std::size_t(i)] =
            (s[std::size_t(i)] + e[std::size_t(i)]) / 2;
    a.normal = {0, 1, 0};
    return a;
}

TEST(PoseInterpolation, StraightMovesTestTheirInterior)
{
    const auto params = finishParams(tridexel::makeFlatCutter(1, 30));
    // An atom across the axis 10 mm out: the pose standing there is blocked, so a move that
    // neither starts nor ends there still sees it at its midpoint, even a move of no length.
    const lp::ContourAtom across = atomFrom({10, -1, 0}, {10, 1, 0});
    const std::vector<const lp::ContourAtom *> atoms{&across};
    const lp::ToolPose here = poseAt(0, 0, 0);
    EXPECT_FALSE(lp::isStraightMoveClearAtToolStep(here, here, atoms, params));
    // The tool points along +X with radius 0.5 and the atom spans y = -1 to 1, so it is touched
    // only while |y| is below about 1.5. Both ends at y = -5 and 5 are clear and only samples
    // between them find it; the next move, from 5 to 15, never comes near.
    EXPECT_FALSE(lp::isStraightMoveClear(poseAt(0, -5, 0), poseAt(0, 5, 0), atoms, params, 0.25f));
    EXPECT_TRUE(lp::isStraightMoveClear(poseAt(0, 5, 0), poseAt(0, 15, 0), atoms, params, 0.25f));
    // Moves that cannot be sampled count as blocked. A NaN has no position to test, and 1e9 in
    // steps of 0.001 needs about 1e12 samples, more than a 32-bit int holds; the answer is blocked
    // there even with no atoms at all.
    EXPECT_FALSE(lp::isStraightMoveClear(poseAt(0, std::nanf(""), 0), here, atoms, params, 0.25f));
    EXPECT_FALSE(lp::isStraightMoveClear(poseAt(1e9f, 0, 0), here, {}, params, 0.001f));
    // A pose without a direction, or a NaN tip, would pass every test.
    lp::ToolPose pointless = here;
    pointless.dir = {0, 0, 0};
    EXPECT_FALSE(lp::poseIsFinite(pointless));
    pointless = here;
    pointless.cl[2] = std::nanf("");
    EXPECT_FALSE(lp::poseIsFinite(pointless));
    EXPECT_TRUE(lp::poseIsFinite(here));
}

// A tool 0.5 in radius and 30 long turns 5 degrees about its tip. A short radial atom at 1.25
// degrees, 28 to 29.9 out, keeps 0.61 from the axis at 0, 2.5 and 5 degrees, so samples every
// 2.5 degrees of turn see nothing while the shank sweeps right through it.
TEST(PoseInterpolation, ALongToolTurningOverAThinAtomIsBlocked)
{
    const auto params = finishParams(tridexel::makeFlatCutter(1, 30));
    const float o = 1.25f * kPi / 180;
    // The atom's near end is 28 sin(1.25 deg) = 0.61 from the axis at 0 and at 2.5 degrees, and 28
    // sin(3.75 deg) = 1.83 at 5 degrees, against a tool radius of 0.5.
    const lp::ContourAtom thin = atomFrom({28 * std::cos(o), 28 * std::sin(o), 0},
                                          {29.9f * std::cos(o), 29.9f * std::sin(o), 0});
    const std::vector<const lp::ContourAtom *> atoms{&thin};
    for (float degrees : {0.0f, 2.5f, 5.0f}) {
        const lp::ToolPose p = poseAt(0, 0, degrees * kPi / 180);
        EXPECT_TRUE(lp::poseClearOfAtoms(p, atoms, params)) << degrees;
    }
    EXPECT_FALSE(lp::poseClearOfAtoms(poseAt(0, 0, o), atoms, params));
    // The tip stands still while the far end travels 30 * 0.0873 = 2.6, so the sampling must count
    // the turn times the tool's length and not the tip's path alone.
    EXPECT_FALSE(lp::isStraightMoveClearAtToolStep(poseAt(0, 0, 0), poseAt(0, 0, 5 * kPi / 180),
                                                   atoms, params));
}

// A tool 0.5 in radius and 30 long turning about its tip sweeps its far end past the extremes
// its two ends reach: a short radial atom 29 out where the turn passes a quarter (or a whole
// turn) stands beyond both end poses' boxes, and the move still meets it. A turn that stops
// short of it is clear.
TEST(PoseInterpolation, ATurnMeetsWhatItsFarEndPassesOnTheWay)
{
    const auto params = finishParams(tridexel::makeFlatCutter(1, 30));
    const float d = kPi / 180;
    struct Case
    {
        float from, to, atom; // degrees, unwrapped
        bool blocked;
    };
    // From 45 to 135 degrees the far end reaches only about y = 21.6 at either end pose, yet 30 on
    // the way, where the atom begins at 28.5. 405 to 495 is the same turn one revolution later,
    // -135 to -225 runs backwards, and 10 to 400 covers more than a full turn although its end
    // directions are just 30 degrees apart.
    for (const Case &c :
         {Case{45, 135, 90, true}, Case{-45, 45, 0, true}, Case{135, 225, 180, true},
          Case{225, 315, 270, true}, Case{405, 495, 90, true}, Case{-135, -225, 180, true},
          Case{10, 400, 200, true}, Case{45, 80, 90, false}, Case{100, 135, 90, false}}) {
        const lp::ContourAtom atom =
            atomFrom({28.5f * std::cos(c.atom * d), 28.5f * std::sin(c.atom * d), 0},
                     {29.5f * std::cos(c.atom * d), 29.5f * std::sin(c.atom * d), 0});
        const std::vector<const lp::ContourAtom *> atoms{&atom};
        // The stored angle is wrapped and the unwrapped one set separately, so the move check can
        // learn the true extent of the turn only from the latter.
        lp::ToolPose a = poseAt(0, 0, lp::wrapAngle(c.from * d)),
                     b = poseAt(0, 0, lp::wrapAngle(c.to * d));
        a.angle_unwrapped = c.from * d;
        b.angle_unwrapped = c.to * d;
        // With both ends known to be clear, a blocked move can only come from what lies between
        // them.
        ASSERT_TRUE(lp::poseClearOfAtoms(a, atoms, params)) << c.from;
        ASSERT_TRUE(lp::poseClearOfAtoms(b, atoms, params)) << c.to;
        EXPECT_EQ(!lp::isStraightMoveClearAtToolStep(a, b, atoms, params), c.blocked)
            << c.from << " to " << c.to << " past " << c.atom;
    }
}

TEST(PoseInterpolation, RetractsAndDirectionBins)
{
    lp::ToolPose p = poseAt(3, 4, 1.0f);
    p.cl[2] = 7;
    p.angle_unwrapped = 1.0f + 4 * kPi;
    // The tip moves out along its own radius: (3, 4) lies 5 from the axis, so radius 50 scales it
    // by 10 to (30, 40), with z kept. The tool then points outward at atan2(4, 3) = 0.927, and its
    // unwrapped angle keeps the two whole turns of the pose it left.
    const lp::ToolPose r = lp::radialRetractPose(50, p);
    EXPECT_EQ(r.motion, lp::PoseMotion::Retract);
    EXPECT_NEAR(r.cl[0], 30, 1e-5f);
    EXPECT_NEAR(r.cl[1], 40, 1e-5f);
    EXPECT_EQ(r.cl[2], 7.0f);
    EXPECT_EQ(r.cc, r.cl);
    EXPECT_NEAR(r.angle, std::atan2(4.0f, 3.0f), 1e-6f);
    EXPECT_NEAR(r.angle_unwrapped, r.angle + 4 * kPi, 1e-5f);
    // On the axis the tool direction gives the way out.
    const lp::ToolPose onAxis = lp::radialRetractPose(20, poseAt(0, 0, kPi));
    EXPECT_NEAR(onAxis.cl[0], -20, 1e-5f);
    EXPECT_NEAR(onAxis.cl[1], 0, 1e-5f);

    // Bins are 5 degrees wide, 0.08726647 in radians, so bin 71 is 355 degrees. Near the reference
    // 0 that unwraps to -5 degrees, while the wrapped angle stays at 355. The tip does not move.
    const lp::ToolPose binned = lp::poseWithDirectionBin(p, 71, 0.0f);
    EXPECT_NEAR(binned.angle, 71 * 0.08726647f, 1e-6f);
    EXPECT_NEAR(binned.angle_unwrapped, -0.08726647f, 1e-5f);
    EXPECT_EQ(binned.cl, p.cl);
    EXPECT_NEAR(binned.dir[1], std::sin(71 * 0.08726647f), 1e-6f);

    const lp::Path4d between = {poseAt(3, 0, 0), poseAt(3, 4, 0)};
    // Both end legs count: 3 to the first pose between, 4 along the path and 3 to the goal make
    // 10.
    EXPECT_NEAR(lp::transferPathLength(poseAt(0, 0, 0), poseAt(6, 4, 0), between), 10, 1e-5f);
}

// Atom k runs counterclockwise from k to k + 1 steps of the circle, starting on the +X axis, and
// the last atom closes onto the first.
lp::AtomLayer circleLayer(float radius, int atoms)
{
    lp::AtomLayer layer;
    layer.contours.emplace_back();
    for (int k = 0; k < atoms; ++k) {
        const float a0 = 6.2831855f * float(k) / float(atoms),
                    a1 = 6.2831855f * float(k + 1) / float(atoms);
        layer.contours[0].push_back(atomFrom({radius * std::cos(a0), radius * std::sin(a0), 0},
                                             {radius * std::cos(a1), radius * std::sin(a1), 0}));
    }
    return layer;
}

TEST(PoseInterpolation, ObstacleAtomsLeaveOutTheContactWindow)
{
    auto params = finishParams(tridexel::makeFlatCutter(1, 30)); // window max(1.1, 0.33)
    lp::AtomLayer layer = circleLayer(10, 60);                   // atoms about 1.05 apart
    layer.contours.push_back(circleLayer(0.3f, 4).contours[0]);  // shorter than two windows
    EXPECT_EQ(lp::collectLayerAtoms(layer).size(), 64u);
    // The point lies at about 3.3 degrees, and with 60 atoms atom 0 covers 0 to 6 degrees.
    const lp::NearestAtomHit hit = lp::findNearestAtom(layer, {10.5f, 0.6f, 0});
    EXPECT_EQ(hit.contour, 0);
    EXPECT_EQ(hit.atom, 0);
    // The window of 1.1 along the contour takes in one neighbour, 1.05 away, but not the second at
    // 2.1, so each of the two contact atoms removes three.
    const auto outside = lp::collectAtomsOutsideArcWindow(layer, 0, 0, 30, params);
    EXPECT_EQ(outside.size(), 64u - 6u); // atoms 59, 0, 1 and 29, 30, 31
    // The inner contour is only 4 * 0.42 = 1.7 long, less than the 2.2 of two windows, so it is
    // left out whole and the 60 outer atoms remain.
    EXPECT_EQ(lp::collectAtomsOutsideArcWindow(layer, 1, 0, 0, params).size(), 60u);
    const lp::ToolPose p = poseAt(10.5f, 0.6f, 0);
    // Here the window is centred on the atom nearest the pose, atom 0, so 59, 0 and 1 go: 64 - 3 =
    // 61.
    EXPECT_EQ(lp::collectObstacleAtoms(layer, p, params).size(), 61u);
    // An empty layer gives index -1 for both contour and atom, so a caller must check them before
    // using them as subscripts.
    const lp::NearestAtomHit none = lp::findNearestAtom(lp::AtomLayer{}, {0, 0, 0});
    EXPECT_EQ(none.contour, -1);
    EXPECT_EQ(none.atom, -1);
    EXPECT_TRUE(std::isinf(none.distance_squared));
    EXPECT_TRUE(lp::collectObstacleAtoms(lp::AtomLayer{}, p, params).empty());

    lp::MdsSegment longer, shorter;
    longer.atoms = {0, 1, 2};
    shorter.atoms = {5};
    EXPECT_TRUE(lp::longerSegmentFirst(layer, longer, shorter));
    EXPECT_FALSE(lp::longerSegmentFirst(layer, shorter, longer));
    // The order must be strict, with no segment before itself, or std::sort could not use it as a
    // comparison.
    EXPECT_FALSE(lp::longerSegmentFirst(layer, longer, longer));
}

struct MoveCase
{
    const char *name;
    tridexel::CutterShape tool;
    lp::PlannerVariant variant;
};

// GoogleTest finds this function by argument lookup and prints the case name in its messages, not
// the raw bytes of the struct.
void PrintTo(const MoveCase &c, std::ostream *os)
{
    *os << c.name;
}

class StraightMovesAgainstFcl : public ::testing::TestWithParam<MoveCase>
{
};

// Random short moves around a section of a real part. FCL stands the tool, shrunk by the
// check's step, at samples so close that no point of it moves 0.02 between them; wherever it
// touches an atom the check must call the move blocked. The step bounds how far any point of
// the tool moves between the check's samples, so the shrunk tool at any moment lies inside the
// whole tool at the nearest sample.
TEST_P(StraightMovesAgainstFcl, NoMoveTheReferenceFindsInContactPasses)
{
    auto params = finishParams(GetParam().tool);
    params.variant = GetParam().variant;
    params.layer_height_mm = 4.0f;
    params.atomic_spacing_mm = 0.8f;
    const auto layers = fouraxistest::packagedPlanningLayers(
        "/usr/share/opencascade/data/stl/motor.stl", params, 3);
    if (!layers)
        GTEST_SKIP() << "motor.stl is not installed";
    // Takes the layer with the most contours, the earliest one on a tie, so that moves meet walls
    // other than the one they start beside.
    const lp::AtomLayer *layer = &layers->front();
    for (const auto &l : *layers)
        if (l.contours.size() > layer->contours.size())
            layer = &l;
    const auto atoms = lp::collectLayerAtoms(*layer);
    const fouraxistest::FclReference reference(fouraxistest::atomStrips(*layer));
    // This must equal the step the move check uses, or shrinking the tool by it proves nothing. A
    // tool of radius 1 gives 0.5, and the reference tool is shrunk by 0.5025.
    const float step = std::fmin(params.tool_tip_radius_mm, params.tool_shank_radius_mm) / 2;
    const double margin = step + 0.0025;
    // No point of the tool is farther from the tip than length plus radius, so turn times reach
    // bounds how far the turn alone carries it.
    const float reach =
        params.tool_length_mm + std::fmax(params.tool_tip_radius_mm, params.tool_shank_radius_mm);

    // The seed is fixed, but each move depends on all draws before it: adding, dropping or
    // reordering a call changes the later moves and the counts checked at the end.
    fouraxistest::Seeded rng(7);
    int blocked = 0, clear = 0;
    for (int n = 0; n < 100; ++n) {
        // Stopping 0.01 short of the size keeps the truncated index at size - 1 or below.
        const lp::ContourAtom &at =
            *atoms[std::size_t(rng.uniform(0, double(atoms.size()) - 0.01))];
        lp::ToolPose a =
            poseAt(at.offset_mid[0] + float(rng.uniform(-3, 3)),
                   at.offset_mid[1] + float(rng.uniform(-3, 3)),
                   std::atan2(at.normal[1], at.normal[0]) + float(rng.uniform(-1.2, 1.2)),
                   lp::PoseMotion::Transfer);
        a.cl[2] = layer->height + float(rng.uniform(-0.4, 0.4));
        lp::ToolPose b = a;
        b.cl = {a.cl[0] + float(rng.uniform(-4, 4)), a.cl[1] + float(rng.uniform(-4, 4)),
                a.cl[2] + float(rng.uniform(-0.3, 0.3))};
        // The unwrapped angle is set first and the stored angle derived from it, so that the check
        // and the reference turn the same way.
        b.angle_unwrapped = a.angle_unwrapped + float(rng.uniform(-0.5, 0.5));
        lp::setPoseAngle(b, b.angle_unwrapped);
        const bool passes = lp::isStraightMoveClearAtToolStep(a, b, atoms, params);

        const float d = std::hypot(b.cl[0] - a.cl[0], b.cl[1] - a.cl[1], b.cl[2] - a.cl[2]);
        const float turn = std::fabs(b.angle_unwrapped - a.angle_unwrapped);
        // Travel plus turn times reach bounds the path of any tool point. A move of 4 with a turn
        // of 0.5 and a reach of 21 gives 14.5 / 0.02, about 725 samples. The added 1 keeps the
        // divisor below from being zero.
        const int samples = int(std::ceil((d + turn * reach) / 0.02f)) + 1;
        bool touches = false;
        for (int i = 0; i <= samples && !touches; ++i) {
            const lp::ToolPose p = lp::interpolatePose(a, b, float(i) / float(samples),
                                                       lp::PoseMotion::Transfer, params);
            touches = fouraxistest::referenceHits(reference, GetParam().tool, p, margin);
        }
        // The comparison goes one way only: the check may block a move the reference finds free,
        // but may not pass one that touches.
        if (touches)
            EXPECT_FALSE(passes) << "move " << n << " passed though FCL finds contact";
        (passes ? clear : blocked)++;
    }
    // A check that blocked everything would satisfy the loop above, so both outcomes must occur
    // more than 15 times in the 100 moves.
    EXPECT_GT(blocked, 15);
    EXPECT_GT(clear, 15);
}

// The flat cutter appears twice, since the variant changes how a move is tested as well as the
// tool does. The case names become part of the test names, so they must be unique and hold only
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Tools, StraightMovesAgainstFcl,
                         ::testing::Values(MoveCase{"FlatEnd", tridexel::makeFlatCutter(2, 20),
                                                    lp::PlannerVariant::Finish},
                                           MoveCase{"BallEnd", tridexel::makeBallCutter(2, 20, 1),
                                                    lp::PlannerVariant::Finish},
                                           MoveCase{"MiddleBands", tridexel::makeFlatCutter(2, 20),
                                                    lp::PlannerVariant::Middle}),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace poseinterpolation_cases
