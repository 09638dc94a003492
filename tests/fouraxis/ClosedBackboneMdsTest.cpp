/*
 * Tests planClosedBackboneMds, which turns sliced contours of a part into layers of atoms and
 * chains of reachable tool directions. Helpers slice a mesh, keep the largest loop of each layer
 * as the backbone and fill in planner settings from a cutter shape. The first tests use a
 * hand-written square to fix the errors, the planning frame and the log; later ones plan a
 * packaged shaft and a flanged block. Where a collision mesh is used, planning runs twice: a pass
 * without mesh checks yields the frame, the mesh is built in that frame, and the second pass plans
 * against it. The resulting segments are checked against the atoms' own direction masks, between
 * worker counts, and by an independent collision library.
 */
#include "FclReference.h"
#include "FourAxisFixtures.h"

#include <fouraxis/layer_planner/internal/AngleHelpers.h>
#include <fouraxis/layer_planner/internal/AtomLayers.h>
#include <fouraxis/layer_planner/internal/ClosedBackboneMds.h>
#include <fouraxis/layer_planner/internal/PoseInterpolation.h>
#include <fouraxis/layer_planner/internal/SegmentPoses.h>
#include <fouraxis/layer_planner/internal/SliceFrame.h>
#include <fouraxis/radial/internal/MeshSlicer.h>
#include <platform/Job.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <sstream>
#include <stdexcept>
#include <typeinfo>

#include <omp.h>

namespace closedbackbonemds_cases {

namespace lp = fouraxis::layerplanner;

// Keeps the slicer's layer indices as map keys, since the planner pairs backbone and collision
// contours by index.
lp::SliceLayerMap slicesOf(const std::vector<fouraxis::MeshTriangle> &triangles,
                           const std::array<float, 3> &direction, float height)
{
    const fouraxis::MeshSlicer slicer(direction, height, 0.0001f);
    lp::SliceLayerMap map;
    for (const auto &[index, polylines] : slicer.slice(triangles))
        map[index] = std::vector<std::vector<lp::Vec3f>>(polylines.begin(), polylines.end());
    return map;
}

// The largest loop of every layer, as the stages pass the backbone.
lp::SliceLayerMap largestLoops(const lp::SliceLayerMap &map, const std::array<float, 3> &direction)
{
    // Turns the slicing direction onto Z, so that the area of a loop can be taken from x and y
    // alone whichever way the part was sliced.
    const auto r = lp::rotationBetween(direction, {0, 0, 1});
    lp::SliceLayerMap out;
    for (const auto &[index, contours] : map) {
        double best = 0;
        const std::vector<lp::Vec3f> *kept = nullptr;
        for (const auto &c : contours) {
            double area = 0;
            for (std::size_t i = 0; i < c.size(); ++i) {
                const lp::Vec3f p = lp::applyRotation(r, c[i]),
                                q = lp::applyRotation(r, c[(i + 1) % c.size()]);
                // The shoelace sum gives twice the signed area: a 10 x 10 square adds 0 + 100 +
                // 100 + 0 = 200. The factor of two does not matter, as the sums are only compared
                // with each other.
                area += double(p[0]) * q[1] - double(q[0]) * p[1];
            }
            // The sign depends on winding, so sizes are compared without it. The strict comparison
            // keeps the first of two equal loops and drops loops of zero area; a layer with
            // nothing else gets no entry in the result.
            if (c.size() > 2 && std::fabs(area) > best) {
                best = std::fabs(area);
                // Points into the caller's map, which stays unchanged here, so the pointer holds
                // until the copy below.
                kept = &c;
            }
        }
        if (kept)
            out[index] = {*kept};
    }
    return out;
}

// Radii are half the cutter's diameters, and the reachable length is the whole tool. The 0.5 layer
// height fits the hand-written squares at z 0 and 0.5; a test that slices at another height has to
// overwrite it, as the shaft test does with 6.
lp::SlicePlannerParams toolParams(const tridexel::CutterShape &tool, lp::PlannerVariant variant)
{
    lp::SlicePlannerParams p;
    p.variant = variant;
    p.tool = tool;
    p.collision_tool = lp::finishCollisionTool(tool);
    p.tool_tip_radius_mm = float(tool.tipDiameter / 2);
    p.tool_shank_radius_mm = float(tool.shankDiameter / 2);
    p.tool_length_mm = p.accessibility_length_mm = float(tool.overallLength);
    p.layer_height_mm = 0.5f;
    p.atomic_spacing_mm = 0.5f;
    return p;
}

// Counts line ends, so a last line without one would not be counted.
std::size_t lineCount(const std::string &text)
{
    return std::size_t(std::count(text.begin(), text.end(), '\n'));
}

// Each case spoils one input of an otherwise plain call and expects a particular exception type
// and its exact text.
TEST(ClosedBackboneMds, RefusesWhatItCannotPlan)
{
    const lp::SliceLayerMap square = {{0, {{{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}}}}};
    const auto ball = toolParams(tridexel::makeBallCutter(2, 30, 1), lp::PlannerVariant::Finish);
    const auto tapered =
        toolParams(tridexel::makeTaperedBallCutter(1, 5, 30, 10), lp::PlannerVariant::Finish);
    struct Case
    {
        const char *name;
        lp::SlicePlannerParams params;
        lp::SliceLayerMap closed, collision, model;
        lp::Vec3f normal;
        const char *message;
        // Chooses which of the two handlers below is the right one: true for
        // std::invalid_argument, false for std::runtime_error.
        bool invalidArgument;
    };
    // Initialisers run in the order backbone, collision, model, normal. An empty model map is an
    // error just for the tapered tool: the ball cases pass one as well, and the next test plans
    // with it. The last case has contours on both sides, but at indices 0 and 3, so no layer finds
    // its partner.
    const Case cases[] = {
        {"NoBackbone",
         ball,
         {},
         square,
         {},
         {0, 0, 1},
         "Closed backbone contours are empty",
         false},
        {"NoCollision",
         ball,
         square,
         {},
         {},
         {0, 0, 1},
         "Closed backbone contours are empty",
         false},
        {"TaperedWithoutSlices",
         tapered,
         square,
         square,
         {},
         {0, 0, 1},
         "Closed backbone contours are empty",
         false},
        {"ZeroNormal",
         ball,
         square,
         square,
         {},
         {0, 0, 0},
         "sliceNormal cannot be the zero vector",
         true},
        {"NoPoints",
         ball,
         {{0, {{}}}},
         square,
         {},
         {0, 0, 1},
         "Closed backbone contours contain no points",
         false},
        {"NoMatchingLayer",
         ball,
         square,
         {{3, square.at(0)}},
         {},
         {0, 0, 1},
         "Closed contours produced no valid backbone layers",
         false},
    };
    for (const Case &c : cases) {
        // The planner takes the normal by reference and writes to it, so it gets a copy and the
        // table stays const.
        lp::Vec3f normal = c.normal;
        try {
            lp::planClosedBackboneMds(c.params, c.closed, c.collision, c.model, normal);
            ADD_FAILURE() << c.name << ": no error";
        } catch (const std::invalid_argument &e) {
            // std::invalid_argument derives from std::logic_error, not std::runtime_error, so the
            // two handlers cannot catch each other's errors. An exception of another type leaves
            // the loop and fails the test.
            EXPECT_TRUE(c.invalidArgument) << c.name;
            EXPECT_STREQ(e.what(), c.message) << c.name;
        } catch (const std::runtime_error &e) {
            EXPECT_FALSE(c.invalidArgument) << c.name;
            EXPECT_STREQ(e.what(), c.message) << c.name;
        }
    }
}

TEST(ClosedBackboneMds, NormalFrameAndReports)
{
    const lp::SliceLayerMap square = {
        {0, {{{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}}}},
        {1, {{{0, 0, 0.5f}, {10, 0, 0.5f}, {10, 10, 0.5f}, {0, 10, 0.5f}}}}};
    const auto ball = toolParams(tridexel::makeBallCutter(2, 30, 1), lp::PlannerVariant::Finish);
    // Given with length 2 on purpose: the call must scale it to a unit vector in the caller's own
    // variable.
    lp::Vec3f normal{0, 0, 2};
    std::ostringstream log;
    const lp::SlicedMeshPlan plan =
        lp::planClosedBackboneMds(ball, square, square, {}, normal, std::nullopt, &log);
    EXPECT_EQ(normal, (lp::Vec3f{0, 0, 1}));
    EXPECT_EQ(plan.selected_rotation_axis, normal);
    // The square spans 0 to 10 in x and y, so moving its middle (5, 5) to the origin takes -5 in
    // both. Z stays as it is, though the layers lie at 0 and 0.5.
    EXPECT_EQ(plan.frame.translation, (lp::Vec3f{-5, -5, 0}));
    EXPECT_EQ(plan.layers.size(), 2u);
    EXPECT_EQ(plan.layer_statistics.size(), 2u);
    EXPECT_EQ(lineCount(log.str()), 15u);
    // Searching backwards from position 0 can match only at the very start, so this tests the
    // prefix without depending on the elapsed time that follows.
    EXPECT_EQ(log.str().rfind("Closed-backbone MDS complete: 2 layers in ", 0), 0u);
    EXPECT_TRUE(plan.poses.empty());

    // In the finish stage a frame handed in replaces the centring seen above, translation and
    // rotation alike.
    lp::PlanningFrame override;
    override.translation = {1, 2, 3};
    const lp::SlicedMeshPlan moved =
        lp::planClosedBackboneMds(ball, square, square, {}, normal, override);
    EXPECT_EQ(moved.frame.translation, override.translation);
    EXPECT_EQ(moved.frame.rotation, override.rotation);

    auto middle = ball;
    middle.variant = lp::PlannerVariant::Middle;
    std::ostringstream one;
    const lp::SlicedMeshPlan m =
        lp::planClosedBackboneMds(middle, square, square, {}, normal, override, &one);
    EXPECT_EQ(lineCount(one.str()), 1u);
    EXPECT_EQ(m.frame.translation, (lp::Vec3f{-5, -5, 0})); // no override in the middle stage
    EXPECT_NE(one.str().find(" (build "), std::string::npos);
}

// Calls the layer builder directly to learn which error it throws, then expects the same from the
// whole planner in both variants.
TEST(ClosedBackboneMds, ALayerErrorLeavesUnchanged)
{
    // A contour reaching 1e30 mm cannot be built into a layer; whatever that layer throws
    // reaches the caller as it was thrown.
    const std::vector<lp::Vec3f> square = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}};
    const std::vector<lp::Vec3f> huge = {{0, 0, 0.5f}, {1e30f, 0, 0.5f}, {10, 10, 0.5f}};
    const lp::SliceLayerMap broken = {{0, {square}}, {1, {huge}}};
    const auto ball = toolParams(tridexel::makeBallCutter(2, 30, 1), lp::PlannerVariant::Finish);
    // Has to equal the frame the planner works out itself: x runs from 0 to 1e30 and y from 0 to
    // 10, so the middle lies at 5e29 and 5. With another frame the direct call would see different
    // coordinates and might fail in another way.
    lp::PlanningFrame frame;
    frame.translation = {-5e29f, -5, 0};
    std::string direct;
    try {
        lp::BuildPlanningLayer(1, lp::transformContours(frame, {huge}),
                               lp::validateSliceDirection(ball));
    } catch (const std::exception &e) {
        // Type name and message are joined, so an error rethrown as a base class or wrapped in
        // another type shows up as a difference even if its text survives.
        direct = std::string(typeid(e).name()) + ": " + e.what();
    }
    // Without an error here the comparison below would be between two empty strings and prove
    // nothing.
    ASSERT_FALSE(direct.empty());
    for (const auto variant : {lp::PlannerVariant::Finish, lp::PlannerVariant::Middle}) {
        auto p = ball;
        p.variant = variant;
        lp::Vec3f normal{0, 0, 1};
        std::string caught;
        try {
            lp::planClosedBackboneMds(p, broken, broken, {}, normal);
        } catch (const std::exception &e) {
            caught = std::string(typeid(e).name()) + ": " + e.what();
        }
        EXPECT_EQ(caught, direct);
    }
}

// On the sample shaft sliced along X: segments of at least two consecutive atoms with one
// reachable direction each that never cross an unreachable atom, the same with one worker and
// with four.
struct PartCase
{
    const char *name;
    tridexel::CutterShape tool;
    lp::PlannerVariant variant;
    // Skips the mesh collision checks. Tapered segments are then expected to come back with
    // size_judged set, and with it clear otherwise.
    bool fast;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in place of the
// raw bytes of the struct.
void PrintTo(const PartCase &c, std::ostream *os)
{
    *os << c.name;
}

class ClosedBackboneOnParts : public ::testing::TestWithParam<PartCase>
{
};

TEST_P(ClosedBackboneOnParts, SegmentsAreReachableChainsWhateverTheWorkers)
{
    const auto mesh = fouraxistest::packagedStl("/usr/share/opencascade/data/stl/sh1.stl");
    if (!mesh)
        GTEST_SKIP() << "sh1.stl is not installed (occt-misc)";
    const std::array<float, 3> axis{1, 0, 0};
    const lp::SliceLayerMap slices = slicesOf(*mesh, axis, 6.0f);
    lp::SliceLayerMap closed = largestLoops(slices, axis);
    // A few layers in the middle of the shaft keep the runs short; the mesh proofs of the
    // tapered tool's moves cost most.
    const bool proving = GetParam().tool.kind == tridexel::TaperedBallEnd && !GetParam().fast;
    const std::size_t keep = proving ? 2 : 4;
    // Trims from both ends in turn so that the middle layers remain. With 7 layers and 4 to keep,
    // the first, the last and then the second go; the inner check stops the trimming there instead
    // of leaving 3.
    while (closed.size() > keep) {
        closed.erase(closed.begin());
        if (closed.size() > keep)
            closed.erase(std::prev(closed.end()));
    }
    auto params = toolParams(GetParam().tool, GetParam().variant);
    // Must equal the height the shaft was sliced at above.
    params.layer_height_mm = 6.0f;
    params.atomic_spacing_mm = 2.0f;
    params.skip_mesh_collision = GetParam().fast;
    const bool tapered = GetParam().tool.kind == tridexel::TaperedBallEnd;
    std::vector<std::vector<lp::MdsSegment>> runs;
    std::string report;
    for (const int workers : {1, 4}) {
        // The thread count outlives the test, so it is put back right after planning and before
        // the first ASSERT, which would return early and leave it changed.
        const int before = omp_get_max_threads();
        omp_set_num_threads(workers);
        lp::Vec3f normal = {1, 0, 0};
        std::ostringstream log;
        auto run = params;
        if (tapered && !GetParam().fast) {
            // Frame first, so the mesh can go into it.
            lp::Vec3f first = normal;
            // This pass skips the mesh checks because no mesh exists yet in the planning frame. It
            // works on its own copy of the normal, so the real run starts from the same input.
            const lp::PlanningFrame frame = lp::planClosedBackboneMds(
                                                [&] {
                                                    auto q = params;
                                                    q.skip_mesh_collision = true;
                                                    return q;
                                                }(),
                                                closed, slices, slices, first)
                                                .frame;
            // The transform is twelve numbers: the nine of the rotation first, then the three of
            // the translation.
            fouraxis::PlanningTransform t{};
            for (int c = 0; c < 9; ++c)
                t[std::size_t(c)] = frame.rotation[std::size_t(c)];
            for (int c = 0; c < 3; ++c)
                t[std::size_t(9 + c)] = frame.translation[std::size_t(c)];
            run.collision_mesh = std::make_shared<fouraxis::MeshCollisionGeometry>(
                fouraxis::buildMeshCollisionGeometry(*mesh, t));
        }
        const lp::SlicedMeshPlan plan =
            lp::planClosedBackboneMds(run, closed, slices, slices, normal, std::nullopt, &log);
        omp_set_num_threads(before);
        report = log.str();
        ASSERT_EQ(plan.layer_segments.size(), plan.layers.size());
        std::size_t segments = 0;
        for (std::size_t l = 0; l < plan.layers.size(); ++l) {
            const lp::AtomLayer &layer = plan.layers[l];
            // An atom without a reachable direction counts as unmachinable, and the planner's own
            // statistic must agree with a recount.
            std::uint64_t empty = 0;
            for (const auto &c : layer.contours)
                for (const auto &a : c)
                    empty += a.accessibility.empty();
            EXPECT_EQ(plan.layer_statistics[l].unmachinable, empty);
            for (const lp::MdsSegment &s : plan.layer_segments[l]) {
                ++segments;
                const auto &contour = layer.contours[std::size_t(s.contour)];
                ASSERT_GE(s.atoms.size(), 2u);
                ASSERT_TRUE(lp::segmentIsConsecutive(s, contour.size()));
                for (std::size_t i = 0; i < s.atoms.size(); ++i) {
                    const lp::ContourAtom &atom = contour[std::size_t(s.atoms[i])];
                    ASSERT_FALSE(atom.accessibility.empty());
                    // Exactly one bit is set over both words of the mask, which is what makes the
                    // overlap test below mean membership: a non-zero AND with an accessibility
                    // mask says that this very direction is reachable for the atom.
                    EXPECT_EQ(lp::directionMaskCount(s.directions[i].mask), 1);
                    bool inside = false;
                    for (const auto &d : atom.accessibility)
                        inside = inside || (d.mask[0] & s.directions[i].mask[0]) ||
                                 (d.mask[1] & s.directions[i].mask[1]);
                    EXPECT_TRUE(inside);
                }
                if (tapered)
                    EXPECT_EQ(bool(s.size_judged), GetParam().fast);
            }
        }
        EXPECT_GT(segments, 0u);
        runs.push_back({});
        // Segments are joined layer by layer in plan order, so the comparison after the loop
        // demands the same order from one worker and from four, not just the same set.
        for (const auto &l : plan.layer_segments)
            runs.back().insert(runs.back().end(), l.begin(), l.end());
    }
    ASSERT_EQ(runs[0].size(), runs[1].size());
    for (std::size_t i = 0; i < runs[0].size(); ++i) {
        EXPECT_EQ(runs[0][i].atoms, runs[1][i].atoms);
        EXPECT_EQ(runs[0][i].closed, runs[1][i].closed);
        for (std::size_t k = 0; k < runs[0][i].directions.size(); ++k)
            EXPECT_EQ(runs[0][i].directions[k].mask, runs[1][i].directions[k].mask);
    }
    // The report is the one from the last run, with four workers.
    EXPECT_EQ(lineCount(report), GetParam().variant == lp::PlannerVariant::Finish ? 15u : 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Tools, ClosedBackboneOnParts,
    ::testing::Values(
        PartCase{"BallEnd", tridexel::makeBallCutter(4, 40, 1), lp::PlannerVariant::Finish, false},
        PartCase{"TaperedBall", tridexel::makeTaperedBallCutter(2, 6, 40, 10),
                 lp::PlannerVariant::Finish, false},
        PartCase{"TaperedBallFast", tridexel::makeTaperedBallCutter(2, 6, 40, 10),
                 lp::PlannerVariant::Finish, true},
        PartCase{"Middle", tridexel::makeFlatCutter(4, 40), lp::PlannerVariant::Middle, false}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace closedbackbonemds_cases

namespace closedbackbonemds_cases {

// A core 10 x 10 under a flange 20 x 20, layers 0.5 apart; a tapered ball of shank radius 2.5
// whose shank spans five layers. Planned end to end with the collision mesh, every kept pose
// and every move between neighbours (and the closing move of a closed loop) is free of the
// whole part as FCL finds it, with the tool shrunk by 0.02 at samples 0.02 apart.
TEST(ClosedBackboneMds, NoCollisionWhereTheShankSpansLayers)
{
    std::vector<fouraxis::MeshTriangle> triangles;
    // The flange starts at z 10.5, exactly where the core ends, and overhangs it by 5 on each
    // side.
    const double coreLo[3] = {-5, -5, 0}, coreHi[3] = {5, 5, 10.5};
    const double flangeLo[3] = {-10, -10, 10.5}, flangeHi[3] = {10, 10, 12};
    fouraxistest::addBox(triangles, coreLo, coreHi);
    fouraxistest::addBox(triangles, flangeLo, flangeHi);
    const std::array<float, 3> axis{0, 0, 1};
    const lp::SliceLayerMap slices = slicesOf(triangles, axis, 0.5f);
    lp::SliceLayerMap closed;
    // Plans just the layers around the flange's underside, where the tool beside the core can meet
    // the overhang. The full set of slices is still passed for collision, so the rest of the part
    // counts as an obstacle.
    for (const auto &[index, loops] : largestLoops(slices, axis))
        if (loops.front().front()[2] > 8.2f && loops.front().front()[2] < 10.8f)
            closed[index] = loops;
    ASSERT_GE(closed.size(), 4u);

    auto params =
        toolParams(tridexel::makeTaperedBallCutter(1, 5, 30, 10), lp::PlannerVariant::Finish);
    lp::Vec3f normal{0, 0, 1};
    auto framing = params;
    framing.skip_mesh_collision = true;
    const lp::PlanningFrame frame =
        lp::planClosedBackboneMds(framing, closed, slices, slices, normal).frame;
    fouraxis::PlanningTransform t{};
    for (int c = 0; c < 9; ++c)
        t[std::size_t(c)] = frame.rotation[std::size_t(c)];
    for (int c = 0; c < 3; ++c)
        t[std::size_t(9 + c)] = frame.translation[std::size_t(c)];
    const auto geometry = std::make_shared<fouraxis::MeshCollisionGeometry>(
        fouraxis::buildMeshCollisionGeometry(triangles, t));
    params.collision_mesh = geometry;
    // The mesh already lies in the frame of the first pass, and no frame is handed over here. The
    // contours and the normal must therefore be the same in both calls, or plan and mesh would end
    // up in different places.
    const lp::SlicedMeshPlan plan =
        lp::planClosedBackboneMds(params, closed, slices, slices, normal);

    const fouraxistest::FclReference reference(*geometry);
    fouraxistest::FclReference::ToolStack stack;
    const auto &tool = params.collision_tool;
    const double margin = 0.02, r = tool.tipDiameter / 2;
    // The ball shrinks about its unchanged centre, so its lowest point rises by the margin: with r
    // = 0.5 the radius becomes 0.48 and the tip starts at 0.02.
    stack.ballRadius = r - margin;
    stack.ballCentre = r;
    // Each cylinder takes the radius at its lower end, so on a cone widening upwards the stack
    // stays inside the true tool. A contact found with it is then a contact of the real shape, not
    // an effect of the steps.
    for (double h = r; h < tool.overallLength - margin; h += 0.25)
        stack.cylinders.push_back({h, std::min(h + 0.25, tool.overallLength - margin),
                                   tridexel::cutterRadiusAt(tool, h) - margin});
    stack.boundRadius = tool.shankDiameter / 2;
    stack.boundLength = tool.overallLength;
    const auto touches = [&](const lp::ToolPose &a, const lp::ToolPose &b) {
        const float d = std::hypot(b.cl[0] - a.cl[0], b.cl[1] - a.cl[1], b.cl[2] - a.cl[2]);
        // Steps follow the tip's travel plus a share for the turn. A move of 0.49 without turning
        // gives 24.5, rounded up to 25, plus 1: 26 steps and 27 poses. The added 1 also keeps the
        // division below from being by zero when both poses are the same.
        const int samples =
            int(std::ceil((d + std::fabs(b.angle_unwrapped - a.angle_unwrapped) * 33.0f) / 0.02f)) +
            1;
        for (int k = 0; k <= samples; ++k) {
            const lp::ToolPose p =
                lp::interpolatePose(a, b, float(k) / float(samples), lp::PoseMotion::Cut, params);
            fouraxis::PlanningToolPose q;
            for (int m = 0; m < 3; ++m) {
                q.tip[m] = p.cl[std::size_t(m)];
                q.axis[m] = p.dir[std::size_t(m)];
            }
            if (reference.collidesStack(stack, q))
                return true;
        }
        return false;
    };
    std::size_t poses = 0, collisions = 0;
    std::uint64_t unreachable = 0;
    for (std::size_t l = 0; l < plan.layers.size(); ++l) {
        unreachable += plan.layer_statistics[l].unmachinable;
        for (const lp::MdsSegment &s : plan.layer_segments[l]) {
            // The clearance must have been proven against the mesh, not merely judged from the
            // slices.
            EXPECT_TRUE(s.mesh_proven);
            const lp::Path4d path = lp::buildSegmentPoses(plan.layers[l], s, false, params, false);
            for (std::size_t i = 0; i < path.size(); ++i) {
                // The last pose is paired with itself and so tested standing still; the move back
                // to the start is tested separately below for closed loops.
                const lp::ToolPose &next = i + 1 < path.size() ? path[i + 1] : path[i];
                if (touches(path[i], next)) {
                    ++collisions;
                    ADD_FAILURE() << "slice " << plan.layers[l].slice_index << " atom "
                                  << s.atoms[i];
                }
                ++poses;
            }
            if (s.closed && touches(path.back(), path.front()))
                ADD_FAILURE() << "closing move of slice " << plan.layers[l].slice_index;
        }
    }
    EXPECT_EQ(collisions, 0u);
    // Guards against an empty success: a plan with hardly any poses would have no collisions
    // either.
    EXPECT_GT(poses, 100u);
    EXPECT_GT(unreachable, 0u); // the flange hides part of the core's top from the tool
}

// Says it is cancelled from the first time it is asked, so the test needs no timing or second
// thread.
class CancelledJob : public JobContext
{
public:
    bool cancelled() const override { return true; }
    void progress(double, const QString & = QString()) override {}
};

TEST(ClosedBackboneMds, AStopEndsTheCall)
{
    const lp::SliceLayerMap square = {{0, {{{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}}}}};
    const auto ball = toolParams(tridexel::makeBallCutter(2, 30, 1), lp::PlannerVariant::Finish);
    lp::Vec3f normal{0, 0, 1};
    CancelledJob job;
    // A stop must come out as JobCancelled rather than as a partial plan. The frame and log
    // arguments are passed empty just to reach the job.
    EXPECT_THROW(
        lp::planClosedBackboneMds(ball, square, square, {}, normal, std::nullopt, nullptr, &job),
        JobCancelled);
}

} // namespace closedbackbonemds_cases
