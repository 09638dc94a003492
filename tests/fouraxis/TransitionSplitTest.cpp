/*
 * Checks when a move between two neighbouring tool poses counts as clear and how segments are cut
 * where it does not. Small hand-made rings and poses pin down the size limits, the treatment of
 * atoms on the same slice and the sampling of long tools. Random moves on a flanged core are then
 * compared with FCL, which places a slightly shrunken tool at fine samples of the same move. The
 * last test takes that core from slicing through accessibility, decomposition and splitting to
 * poses, and checks the kept pieces against the whole part.
 */
#include "FclReference.h"
#include "FourAxisFixtures.h"
#include "LayerPlannerFixtures.h"

#include <fouraxis/layer_planner/internal/AtomAccessibility.h>
#include <fouraxis/layer_planner/internal/AngleHelpers.h>
#include <fouraxis/layer_planner/internal/AtomLayers.h>
#include <fouraxis/layer_planner/internal/ClosedContourMds.h>
#include <fouraxis/layer_planner/internal/SegmentPoses.h>
#include <fouraxis/layer_planner/internal/SliceFrame.h>
#include <fouraxis/layer_planner/internal/PoseInterpolation.h>
#include <fouraxis/layer_planner/internal/TransitionSplit.h>
#include <fouraxis/radial/internal/MeshSlicer.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <ostream>

namespace transitionsplit_cases {

namespace lp = fouraxis::layerplanner;

// Five degrees in radians, the spacing of the direction indices: index 18 is 18 x 5 = 90 degrees,
// which is +Y.
constexpr float kStep = 0.08726647f;

// Atoms on a circle of radius 0.3, 0.23 apart, every normal +Y; atom k reaches direction
// dirs[k] only, so a change of two steps between neighbours is a turn of 10 degrees.
lp::AtomLayer smallRing(const std::vector<int> &dirs, std::size_t contourAtoms)
{
    lp::AtomLayer layer;
    layer.slice_index = 5;
    layer.contours.emplace_back();
    for (std::size_t k = 0; k < contourAtoms; ++k) {
        // Eight atoms are 45 degrees apart, so neighbours lie 2 x 0.3 x sin(22.5 degrees) = 0.23
        // from each other. That is under the 0.5 accepted in fast mode, so spacing alone blocks no
        // move.
        const float a = 6.2831855f * float(k) / float(contourAtoms);
        lp::ContourAtom atom;
        atom.offset_mid = atom.contact_mid = {0.3f * std::cos(a), 0.3f * std::sin(a), 0};
        atom.contact_start = atom.contact_end = atom.contact_mid;
        atom.normal = {0, 1, 0};
        // Atoms past the end of dirs face +Y. They only fill up the ring, as the segment under
        // test does not include them.
        atom.accessibility = {lp::singleDirectionInterval(k < dirs.size() ? dirs[k] : 18)};
        layer.contours[0].push_back(atom);
    }
    return layer;
}

lp::SlicePlannerParams taperedParams()
{
    lp::SlicePlannerParams p;
    p.variant = lp::PlannerVariant::Finish;
    p.tool = p.collision_tool = tridexel::makeTaperedBallCutter(1, 5, 30, 10);
    p.tool_tip_radius_mm = 0.5f;
    p.tool_shank_radius_mm = 2.5f;
    p.tool_length_mm = p.accessibility_length_mm = 30;
    p.layer_height_mm = 0.5f;
    p.atomic_spacing_mm = 0.2f;
    return p;
}

struct SplitCase
{
    const char *name;
    std::vector<int> dirs; // one per segment atom, atoms 0 .. n - 1 of an 8-atom ring
    bool closedInput;
    std::vector<std::vector<std::int32_t>> pieces;
    // Applies to the last expected piece only. Any piece before it must be open.
    bool lastClosed;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in its messages
// instead of the raw bytes.
void PrintTo(const SplitCase &c, std::ostream *os)
{
    *os << c.name;
}

class TransitionSplitCases : public ::testing::TestWithParam<SplitCase>
{
};

// Fast mode judges each move by its size, so the turns alone decide which moves are blocked.
TEST_P(TransitionSplitCases, PiecesBetweenBlockedMoves)
{
    const SplitCase &c = GetParam();
    const lp::AtomLayer layer = smallRing(c.dirs, 8);
    lp::MdsSegment segment;
    segment.layer = 5;
    segment.closed = c.closedInput;
    for (std::size_t k = 0; k < c.dirs.size(); ++k) {
        segment.atoms.push_back(std::int32_t(k));
        // One direction per atom leaves no choice of angle, so the turn between two neighbours is
        // fixed by the case's numbers.
        segment.directions.push_back(lp::singleDirectionInterval(c.dirs[k]));
    }
    auto params = taperedParams();
    params.skip_mesh_collision = true;
    // The tree is empty and there is no taper profile, so no geometry can block a move here.
    const auto pieces = lp::splitSegmentsByTransitions(layer, {segment}, params,
                                                       lp::AtomCollisionBvh{}, nullptr, nullptr);
    // Must stop on a mismatch, because the loop indexes the expected pieces with the same counter.
    ASSERT_EQ(pieces.size(), c.pieces.size());
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        EXPECT_EQ(pieces[i].atoms, c.pieces[i]) << i;
        EXPECT_EQ(pieces[i].directions.size(), c.pieces[i].size());
        EXPECT_EQ(pieces[i].layer, 5);
        // Fast mode has to mark its pieces as judged by size and must not claim a proof against
        // the mesh.
        EXPECT_TRUE(pieces[i].size_judged);
        EXPECT_FALSE(pieces[i].mesh_proven);
        EXPECT_EQ(bool(pieces[i].closed), i + 1 == pieces.size() && c.lastClosed);
    }
}

// One index step, 5 degrees, passes and two are blocked. In ThirdMoveBlocked the change 18 to 20
// lies between atoms 2 and 3 and cuts there. A piece of one atom has no move left and is dropped,
// as atom 2 between 18, 20 and 22. In ASplitLoopIsOpen both moves at atom 7 are blocked, so it
// goes and the rest is open. In ABlockedClosingMoveOpensTheLoop each inner move is at most one
// step, but closing from 21 to 18 is 15 degrees, so all atoms stay and only the closure is lost.
INSTANTIATE_TEST_SUITE_P(
    Cases, TransitionSplitCases,
    ::testing::Values(
        SplitCase{"NothingBlockedStaysClosed",
                  {18, 18, 18, 18, 18, 18, 18, 18},
                  true,
                  {{0, 1, 2, 3, 4, 5, 6, 7}},
                  true},
        SplitCase{"ThirdMoveBlocked", {18, 18, 18, 20, 20}, false, {{0, 1, 2}, {3, 4}}, false},
        SplitCase{
            "FirstMoveBlockedDropsAtomZero", {20, 18, 18, 18, 18}, false, {{1, 2, 3, 4}}, false},
        SplitCase{
            "TwoBlockedMovesIsolateAnAtom", {18, 18, 20, 22, 22}, false, {{0, 1}, {3, 4}}, false},
        SplitCase{"ASplitLoopIsOpen",
                  {18, 18, 18, 18, 18, 18, 18, 20},
                  true,
                  {{0, 1, 2, 3, 4, 5, 6}},
                  false},
        SplitCase{"ABlockedClosingMoveOpensTheLoop",
                  {18, 18, 19, 19, 20, 20, 21, 21},
                  true,
                  {{0, 1, 2, 3, 4, 5, 6, 7}},
                  false},
        SplitCase{"OneAtomIsDropped", {18}, false, {}, false}),
    [](const auto &info) { return std::string(info.param.name); });

lp::ToolPose facePose(float y, float z, float angle, const lp::SlicePlannerParams &params)
{
    // Ball touching the face x = 5 with its clearance, centre r + 0.002 out.
    lp::ToolPose p;
    p.cc = {5, y, z};
    // Comes before the tip is computed, which needs the direction. The unwrapped angle is set
    // separately, as the turn of a move is measured from it.
    lp::setPoseAngle(p, angle);
    p.angle_unwrapped = angle;
    const float r = params.tool_tip_radius_mm;
    // The tip lies one ball radius behind the ball centre along the tool direction. At angle 0
    // this gives x = 5 + 0.5 + 0.002 - 0.5 = 5.002.
    p.cl = {5 + r + 0.002f - r * p.dir[0], y - r * p.dir[1], z};
    return p;
}

TEST(TransitionSplit, FastModeThresholds)
{
    auto params = taperedParams();
    params.skip_mesh_collision = true;
    const lp::AtomCollisionBvh none;
    lp::ToolPose a = facePose(0, 0, 0, params), b = a;
    b.cl[1] += 0.5f;
    b.angle_unwrapped += 5 * kStep / 5 * 1.0f; // 1 degree
    lp::setPoseAngle(b, b.angle_unwrapped);
    // Together with the 0.5 of travel this puts the move at both limits, which still count as
    // clear.
    b.angle_unwrapped = a.angle_unwrapped + kStep; // 5 degrees
    EXPECT_TRUE(lp::transitionIsClear(a, b, none, params, nullptr, nullptr));
    b.cl[1] = a.cl[1] + 0.51f;
    EXPECT_FALSE(lp::transitionIsClear(a, b, none, params, nullptr, nullptr));
    b.cl[1] = a.cl[1];
    // The travel is back to zero, so the turn decides alone. A fifth of kStep is one degree, so
    // this is 5.02 degrees, just over the limit.
    b.angle_unwrapped = a.angle_unwrapped + 5.02f * kStep / 5;
    EXPECT_FALSE(lp::transitionIsClear(a, b, none, params, nullptr, nullptr));
}

TEST(TransitionSplit, AtomsTheEndsCutDoNotBlockButTheSameAtomOnAnotherSliceDoes)
{
    auto params = taperedParams();
    params.layer_height_mm = 1.0f; // same-slice tolerance 0.01
    lp::ToolPose a;
    a.cc = {0, 0, 0};
    // The tool points along +Y, so with the tip at the origin the ball of radius 0.5 is centred at
    // y = 0.5.
    lp::setPoseAngle(a, 3.1415927f / 2);
    a.angle_unwrapped = a.angle;
    a.cl = {0, 0, 0}; // ball centre at (0, 0.5, 0)
    // A thin loop inside the ball at both heights used: its edge at y = 0.3 is 0.2 from the centre
    // at z = 0 and 0.36 at z = 0.3. Only the slice it belongs to can make the answers differ.
    const auto layerWith = [](float z) {
        return lp::BuildMaterialCollisionLayer(
            0, {{{-0.2f, 0.3f, z}, {0.2f, 0.3f, z}, {0.2f, 0.32f, z}, {-0.2f, 0.32f, z}}});
    };
    const lp::AtomLayer same = layerWith(0.0f), above = layerWith(0.3f);
    const lp::AtomCollisionBvh sameTree = lp::buildAtomCollisionBvh(same);
    const lp::AtomCollisionBvh aboveTree = lp::buildAtomCollisionBvh(above);
    EXPECT_TRUE(lp::poseIsClear(a, a, a, sameTree, params, nullptr, nullptr));
    EXPECT_FALSE(lp::poseIsClear(a, a, a, aboveTree, params, nullptr, nullptr));
    // The same two answers are expected with the taper profile as without it.
    const lp::TaperProfile profile = lp::makeTaperProfile(params, params.tool_length_mm);
    EXPECT_TRUE(lp::poseIsClear(a, a, a, sameTree, params, &profile, nullptr));
    EXPECT_FALSE(lp::poseIsClear(a, a, a, aboveTree, params, &profile, nullptr));

    // A move of no length is still sampled three times.
    lp::BvhCounters once, thrice;
    lp::poseIsClear(a, a, a, sameTree, params, nullptr, &once);
    EXPECT_TRUE(lp::transitionIsClear(a, a, sameTree, params, nullptr, &thrice));
    // Rules out the empty case, where 0 = 3 x 0 would satisfy the next check without any work
    // done.
    EXPECT_GT(once.nodes_visited, 0u);
    EXPECT_EQ(thrice.nodes_visited, 3 * once.nodes_visited);

    lp::ToolPose far = a;
    // The length of the move is infinite, so no number of samples could cover it and it has to be
    // refused.
    far.cl[0] = std::numeric_limits<float>::infinity();
    EXPECT_FALSE(lp::transitionIsClear(a, far, sameTree, params, nullptr, nullptr));
    // A pose without a direction gives a NaN tip, which would pass every comparison.
    lp::ToolPose pointless = a;
    pointless.dir = {0, 0, 0};
    EXPECT_FALSE(lp::transitionIsClear(pointless, a, sameTree, params, &profile, nullptr));
}

// Without a mesh to prove the move, a thin tool 30 long turning 5 degrees about its ball centre
// must not pass a thin radial atom 28.2 to 29.4 out at 1.25 degrees, which keeps 0.605 from the
// axis at 0, 2.5 and 5 degrees: samples by the turn alone step over it.
TEST(TransitionSplit, ALongToolTurningOverAThinAtomIsBlocked)
{
    auto params = taperedParams();
    params.tool = params.collision_tool = tridexel::makeTaperedBallCutter(1, 1.2, 30, 1);
    params.tool_shank_radius_mm = 0.6f;
    const float o = 1.25f * 3.1415927f / 180;
    const float c = std::cos(o), s = std::sin(o), w = 0.01f;
    // A corner of the atom: rho outwards from the ball centre (0.5, 0, 0) along the 1.25 degree
    // ray, then w to one side of it. At 0 degrees its nearest corner is 28.2 x sin(1.25 degrees) -
    // 0.01 = 0.605 from the axis, just outside the shank's radius of 0.6.
    const auto at = [&](float rho, float side) {
        return lp::Vec3f{0.5f + rho * c + side * w * s, rho * s - side * w * c, 0};
    };
    const lp::AtomLayer layer = lp::BuildMaterialCollisionLayer(
        0, {{at(28.2f, 1), at(29.4f, 1), at(29.4f, -1), at(28.2f, -1)}});
    const lp::AtomCollisionBvh tree = lp::buildAtomCollisionBvh(layer);
    lp::ToolPose a;
    a.cc = {-0.5f, 0, 0};
    a.cl = {0, 0, 0};
    lp::setPoseAngle(a, 0);
    lp::ToolPose b = a;
    lp::setPoseAngle(b, 5 * 3.1415927f / 180);
    b.angle_unwrapped = b.angle;
    // The tip itself moves only about 0.04, while the far end of the tool sweeps more than 2.5. A
    // sample count taken from the tip's travel would be far too small.
    b.cl = {0.5f - 0.5f * b.dir[0], -0.5f * b.dir[1], 0}; // the same ball centre
    // The start, middle and end of the move are all clear, so a check of just three samples would
    // let it pass.
    for (const float t : {0.0f, 0.5f, 1.0f})
        EXPECT_TRUE(lp::poseIsClear(lp::interpolatePose(a, b, t, lp::PoseMotion::Cut, params), a, b,
                                    tree, params, nullptr, nullptr))
            << t;
    // A quarter of the way is 1.25 degrees, where the axis runs through the atom. The allowance
    // for atoms that the ends cut does not help, since both ends are clear of it.
    EXPECT_FALSE(lp::poseIsClear(lp::interpolatePose(a, b, 0.25f, lp::PoseMotion::Cut, params), a,
                                 b, tree, params, nullptr, nullptr))
        << layer.contours.size();
    EXPECT_FALSE(lp::transitionIsClear(a, b, tree, params, nullptr, nullptr));
}

// A core 10 x 10 under a flange 20 x 20 and 1.5 thick; layers 0.5 apart. A tapered ball
// standing on the core's face near the top reaches the flange with its taper and shank two and
// more layers up: the shank spans more than one layer.
struct Flanged
{
    std::vector<fouraxis::MeshTriangle> triangles;
    // Keyed by slice index. Each slice may hold several contours.
    std::map<std::int32_t, std::vector<std::vector<lp::Vec3f>>> slices;
};

Flanged flangedCore()
{
    Flanged f;
    // The flange sits directly on the core at z = 10.5 and stands out 5 on every side, so a tool
    // on the core's face has it overhead.
    const double coreLo[3] = {-5, -5, 0}, coreHi[3] = {5, 5, 10.5};
    const double flangeLo[3] = {-10, -10, 10.5}, flangeHi[3] = {10, 10, 12};
    fouraxistest::addBox(f.triangles, coreLo, coreHi);
    fouraxistest::addBox(f.triangles, flangeLo, flangeHi);
    const fouraxis::MeshSlicer slicer({0, 0, 1}, 0.5f, 0.0001f);
    for (const auto &[index, polylines] : slicer.slice(f.triangles))
        f.slices[index] = std::vector<std::vector<lp::Vec3f>>(polylines.begin(), polylines.end());
    return f;
}

// The material collision layer of the slice at height z: every slice within the shank's reach.
lp::AtomLayer collisionLayerAt(const Flanged &f, float z, const lp::SlicePlannerParams &params)
{
    std::vector<std::vector<lp::Vec3f>> contours;
    // One layer more than the shank's radius: 0.5 + 2.5 = 3. For z = 8 this takes the slices from
    // 5 to 11 and so includes the flange's first ones.
    const float h = params.layer_height_mm + params.tool_shank_radius_mm;
    for (const auto &[index, slice] : f.slices) {
        // The height is read from the first point, so a slice without one has to be skipped.
        if (slice.empty() || slice.front().empty())
            continue;
        const float zs = slice.front().front()[2];
        if (zs >= z - h && zs <= z + h)
            contours.insert(contours.end(), slice.begin(), slice.end());
    }
    return lp::BuildMaterialCollisionLayer(0, contours);
}

// The tapered ball shrunk by margin, as FCL's balls and cylinders inside it.
fouraxistest::FclReference::ToolStack innerStack(const tridexel::CutterShape &tool, double margin)
{
    fouraxistest::FclReference::ToolStack s;
    const double r = tool.tipDiameter / 2;
    s.ballRadius = r - margin;
    s.ballCentre = r;
    const double top = tool.overallLength - margin;
    // Each cylinder is at most 0.25 high and takes the radius at its lower end. The taper widens
    // upwards, so the cylinder stays inside the real tool, and a contact found with it is a
    // contact of the tool too.
    for (double h = r; h < top; h += 0.25) {
        const double radius = tridexel::cutterRadiusAt(tool, h) - margin;
        if (radius > 0)
            s.cylinders.push_back({h, std::min(h + 0.25, top), radius});
    }
    // The bounds keep the full size of the tool, so they enclose all the shrunken parts.
    s.boundRadius = tool.shankDiameter / 2;
    s.boundLength = tool.overallLength;
    return s;
}

struct ReferenceCase
{
    const char *name;
    // Selects both the check and its reference: the part's mesh when true, the atoms of the
    // collision layer alone when false.
    bool mesh;
};

void PrintTo(const ReferenceCase &c, std::ostream *os)
{
    *os << c.name;
}

class TransitionsAgainstFcl : public ::testing::TestWithParam<ReferenceCase>
{
};

// Random moves along the core's face near the flange. FCL stands the tool, shrunk by a
// margin, at fine samples of the move; wherever it touches, the transition must be blocked.
// With the mesh the proof is exact and the margin small; with the atoms alone the samples
// bound every point's travel by the step, and the margin is half of it.
TEST_P(TransitionsAgainstFcl, NoMoveTheReferenceFindsInContactPasses)
{
    const Flanged part = flangedCore();
    auto params = taperedParams();
    auto geometry =
        std::make_shared<fouraxis::MeshCollisionGeometry>(fouraxis::buildMeshCollisionGeometry(
            part.triangles, fouraxis::identityPlanningTransform()));
    // Left unset in the other case, so that the transition check has nothing but the atoms to go
    // by.
    if (GetParam().mesh)
        params.collision_mesh = geometry;
    // For the atoms alone this is 0.2 / 2 + 0.0025 = 0.1025, against 0.02 with the mesh.
    const double margin =
        GetParam().mesh ? 0.02 : std::max(0.01, double(params.atomic_spacing_mm)) / 2 + 0.0025;
    const auto stack = innerStack(params.collision_tool, margin);
    const fouraxistest::FclReference meshReference(*geometry);
    const lp::TaperProfile profile = lp::makeTaperProfile(params, params.tool_length_mm);

    fouraxistest::Seeded rng(112);
    int blocked = 0, clear = 0, touching = 0;
    for (int n = 0; n < 60; ++n) {
        // Gives 8, 8.5, 9, 9.5 or 10. From each of these the collision layer reaches up into the
        // flange.
        const float z = 8.0f + 0.5f * float(int(rng.uniform(0, 4.99)));
        const lp::AtomLayer layer = collisionLayerAt(part, z, params);
        const lp::AtomCollisionBvh tree = lp::buildAtomCollisionBvh(layer);
        // With the further move of at most 0.6, y stays within 4.1 and so on the face, which ends
        // at 5.
        const float y = float(rng.uniform(-3.5, 3.5));
        const float angle = float(rng.uniform(-1.0, 1.0));
        const lp::ToolPose a = facePose(y, z, angle, params);
        const lp::ToolPose b = facePose(y + float(rng.uniform(-0.6, 0.6)), z,
                                        angle + float(rng.uniform(-0.15, 0.15)), params);
        const bool passes = lp::transitionIsClear(a, b, tree, params, &profile, nullptr);

        // The atoms-only check answers for the atoms; its reference sees them as strips.
        std::vector<fouraxis::MeshTriangle> strips;
        // An atom's contact is a line without area, so each one becomes an upright strip 0.002
        // high, made of two triangles that FCL can test.
        for (const auto &contour : layer.contours)
            for (const lp::ContourAtom &atom : contour) {
                const auto lo = [](lp::Vec3f p) {
                    return std::array<float, 3>{p[0], p[1], p[2] - 0.001f};
                };
                const auto hi = [](lp::Vec3f p) {
                    return std::array<float, 3>{p[0], p[1], p[2] + 0.001f};
                };
                strips.push_back(
                    {{{lo(atom.contact_start), lo(atom.contact_end), hi(atom.contact_end)}}});
                strips.push_back(
                    {{{lo(atom.contact_start), hi(atom.contact_end), hi(atom.contact_start)}}});
            }
        const fouraxistest::FclReference stripReference(
            fouraxis::buildMeshCollisionGeometry(strips, fouraxis::identityPlanningTransform()));
        const fouraxistest::FclReference &reference =
            GetParam().mesh ? meshReference : stripReference;

        const float d = std::hypot(b.cl[0] - a.cl[0], b.cl[1] - a.cl[1], b.cl[2] - a.cl[2]);
        const float turn = std::fabs(b.angle_unwrapped - a.angle_unwrapped);
        // The factor 33 is more than the tool's length of 30, so the sum bounds the travel of any
        // point on the tool and no point moves further than the margin between samples. A tip
        // travel of 0.6 with a turn of 0.15 and a margin of 0.02 gives (0.6 + 4.95) / 0.02 =
        // 277.5, hence 279.
        const int samples = int(std::ceil((d + turn * 33.0f) / float(margin))) + 1;
        bool touches = false;
        for (int i = 0; i <= samples && !touches; ++i) {
            const lp::ToolPose p =
                lp::interpolatePose(a, b, float(i) / float(samples), lp::PoseMotion::Cut, params);
            fouraxis::PlanningToolPose q;
            for (int k = 0; k < 3; ++k) {
                q.tip[k] = p.cl[std::size_t(k)];
                q.axis[k] = p.dir[std::size_t(k)];
            }
            touches = reference.collidesStack(stack, q);
        }
        // Checked in one direction only. A blocked move without a contact in FCL is acceptable,
        // since the reference tool is smaller than the real one.
        if (touches)
            EXPECT_FALSE(passes) << "move " << n << " at z " << z
                                 << " passed though FCL finds contact";
        touching += touches;
        (passes ? clear : blocked)++;
    }
    // These counts keep the test meaningful: a check that blocked everything, or moves that never
    // touched, would satisfy the loop. The last one says that there are at least as many blocked
    // moves as touching ones.
    EXPECT_GT(touching, 8);
    EXPECT_GT(clear, 8);
    EXPECT_GT(blocked, touching - 1);
}

INSTANTIATE_TEST_SUITE_P(Checks, TransitionsAgainstFcl,
                         ::testing::Values(ReferenceCase{"MeshAndAtoms", true},
                                           ReferenceCase{"AtomsAlone", false}),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace transitionsplit_cases

namespace transitionsplit_cases {

// The split on the flanged core's top layers, whose accessibility saw only their own slice:
// the pieces it keeps are free of the whole part, every pose and every move between
// neighbours, as FCL finds them with the tool shrunk by 0.02 at fine samples.
TEST(TransitionSplit, KeptPiecesClearThePartTheShankReaches)
{
    const Flanged part = flangedCore();
    auto params = taperedParams();
    params.atomic_spacing_mm = 0.5f;
    params = lp::validateSliceDirection(params);
    const auto geometry =
        std::make_shared<fouraxis::MeshCollisionGeometry>(fouraxis::buildMeshCollisionGeometry(
            part.triangles, fouraxis::identityPlanningTransform()));
    params.collision_mesh = geometry;
    const fouraxistest::FclReference reference(*geometry);
    const auto stack = innerStack(params.collision_tool, 0.02);
    const lp::TaperProfile profile = lp::makeTaperProfile(params, params.tool_length_mm);
    std::size_t kept = 0, dropped = 0;
    std::uint64_t exactTests = 0;
    for (const auto &[index, slice] : part.slices) {
        if (slice.empty() || slice.front().empty())
            continue;
        const float z = slice.front().front()[2];
        // Keeps the core's slices just under the flange. With a reach of 3 upwards, each has
        // flange slices in its collision layer.
        if (z < 8.9f || z > 10.1f)
            continue;
        // Built from this slice alone, so the directions found accessible take no account of the
        // flange.
        lp::AtomLayer layer = lp::BuildPlanningLayer(index, slice, params);
        lp::computeAtomAccessibility(layer, params);
        std::uint64_t unmachinable = 0;
        const auto segments =
            lp::decomposeClosedContours(layer, unmachinable, lp::PlannerVariant::Finish);
        // The wider layer serves only the split, which therefore has to remove what the flange
        // blocks.
        const lp::AtomLayer collision = collisionLayerAt(part, z, params);
        const lp::AtomCollisionBvh tree = lp::buildAtomCollisionBvh(collision);
        lp::BvhCounters counters;
        const auto pieces =
            lp::splitSegmentsByTransitions(layer, segments, params, tree, &profile, &counters);
        exactTests += counters.exact_primitive_tests;
        std::size_t inSegments = 0;
        for (const auto &s : segments)
            inSegments += s.atoms.size();
        for (const lp::MdsSegment &piece : pieces) {
            // A single atom has no move to prove, so the split must not return one.
            ASSERT_GE(piece.atoms.size(), 2u);
            // The mesh was given in the parameters and fast mode is off, so every kept piece must
            // carry the proof.
            EXPECT_TRUE(piece.mesh_proven);
            const lp::Path4d poses = lp::buildSegmentPoses(layer, piece, false, params, false);
            for (std::size_t i = 0; i < poses.size(); ++i) {
                const lp::ToolPose &a = poses[i];
                // The last pose is paired with itself. Travel and turn are then zero, the count
                // becomes 1, and the pose is still tested where it stands.
                const lp::ToolPose &b = poses[i + 1 < poses.size() ? i + 1 : i];
                const float d = std::hypot(b.cl[0] - a.cl[0], b.cl[1] - a.cl[1], b.cl[2] - a.cl[2]);
                const int samples =
                    int(std::ceil((d + std::fabs(b.angle_unwrapped - a.angle_unwrapped) * 33.0f) /
                                  0.02f)) +
                    1;
                for (int k = 0; k <= samples; ++k) {
                    const lp::ToolPose p = lp::interpolatePose(a, b, float(k) / float(samples),
                                                               lp::PoseMotion::Cut, params);
                    fouraxis::PlanningToolPose q;
                    for (int m = 0; m < 3; ++m) {
                        q.tip[m] = p.cl[std::size_t(m)];
                        q.axis[m] = p.dir[std::size_t(m)];
                    }
                    // ASSERT ends the test at the first contact, which avoids a flood of messages
                    // from neighbouring samples.
                    ASSERT_FALSE(reference.collidesStack(stack, q))
                        << "slice " << index << " atom " << piece.atoms[i] << " sample " << k;
                }
            }
            kept += piece.atoms.size();
        }
        // Adds up all the atoms that went into the split. Only after the loop is the kept number
        // taken off to leave those dropped.
        dropped += inSegments;
    }
    dropped -= kept;
    // Shows that the loops above had pieces to check, as they would pass with none.
    EXPECT_GT(kept, 50u);
    // At least some clearances were decided by exact tests on primitives and not all by the tree's
    // bounds.
    EXPECT_GT(exactTests, 0u);
    EXPECT_GT(dropped, 10u); // the flange blocks part of what the slice alone allowed
}

} // namespace transitionsplit_cases
