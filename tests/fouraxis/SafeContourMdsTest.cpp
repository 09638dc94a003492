/*
 * Plans hand-made square layers, a block with a pin and a sample shaft for ball cutters, then
 * checks the refusals, the planning frame, the progress log, cancellation and the directions the
 * plan allows. Tool settings come from ballParams, and each test changes just what it needs. The
 * two shaft tests hand their plan to checkAgainstPart, which turns allowed directions back into
 * tool poses and tallies the failures in a PartCheck that must hold no hits. Normals are named
 * variables since planning writes the unit vector back into them. The OpenMP thread count outlives
 * a test, so the one that changes it restores it.
 */
#include "FclReference.h"
#include "FourAxisFixtures.h"

#include <fouraxis/layer_planner/internal/AngleHelpers.h>
#include <fouraxis/layer_planner/internal/AtomToolTests.h>
#include <fouraxis/layer_planner/internal/LayerProfiles.h>
#include <fouraxis/layer_planner/internal/SafeContourMds.h>
#include <fouraxis/layer_planner/internal/SliceFrame.h>
#include <fouraxis/radial/internal/MeshSlicer.h>
#include <fouraxis/research/internal/ReachableContours.h>

#include <platform/Job.h>

#include <gtest/gtest.h>

#include <omp.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <stdexcept>
#include <string>

namespace safecontourmds_cases {

using namespace fouraxis::layerplanner;

// The collision tool equals the cutting tool and the tip and shank radii are both half the
// diameter, so the cutter is one straight width with no added clearance. The reach equals the tool
// length; tests that need another variant, spacing or reach overwrite the field afterwards.
SlicePlannerParams ballParams(double diameter, float layerHeight, float length)
{
    SlicePlannerParams p;
    p.variant = PlannerVariant::Finish;
    p.tool = tridexel::makeBallCutter(diameter, length, 1);
    p.collision_tool = p.tool;
    p.tool_tip_radius_mm = p.tool_shank_radius_mm = float(diameter / 2);
    p.layer_height_mm = layerHeight;
    p.atomic_spacing_mm = 0.5f;
    p.tool_length_mm = p.accessibility_length_mm = length;
    return p;
}

// Corners run counter-clockwise seen from +Z and the first is not repeated, so the closing edge is
// implied. square(5, 0) spans -5 to 5 in X and Y.
std::vector<Vec3f> square(float half, float z)
{
    return {{-half, -half, z}, {half, -half, z}, {half, half, z}, {-half, half, z}};
}

// Only E and types derived from it are caught; another exception escapes and fails the test. The
// comparison therefore pins the kind of error as well as its text: std::invalid_argument is a
// logic_error and would not be caught as std::runtime_error. A call that returns normally gives
// "no error", which matches none of the expected messages.
template <typename E> std::string messageOf(const std::function<void()> &call)
{
    try {
        call();
    } catch (const E &e) {
        return e.what();
    }
    return "no error";
}

TEST(SafeContourMds, RefusalsAndTheFrame)
{
    const SlicePlannerParams params = ballParams(2.0, 0.5f, 20.0f);
    Vec3f zero{0, 0, 0};
    // Both the layers and the normal are bad here, and the expected message is the one about the
    // layers, so emptiness has to be tested before the normal.
    EXPECT_EQ(messageOf<std::runtime_error>([&] { planSafeContourMds(params, {}, zero); }),
              "Safe outer contours are empty");
    SliceLayerMap one{{0, {square(5, 0)}}};
    EXPECT_EQ(messageOf<std::invalid_argument>([&] { planSafeContourMds(params, one, zero); }),
              "sliceNormal cannot be the zero vector");
    // The length of 2 is deliberate: the vector is accepted as a direction, and the check further
    // down expects it to come back as (0, 0, 1).
    Vec3f up{0, 0, 2};
    // This map is not empty, yet layer 0 holds two contours without points and layer 1 holds no
    // contour, so it passes the first emptiness check and must be caught by the count of points.
    SliceLayerMap hollow{{0, {{}, {}}}, {1, {}}};
    EXPECT_EQ(messageOf<std::runtime_error>([&] { planSafeContourMds(params, hollow, up); }),
              "Safe outer contours contain no points");
    // Two points get past the point count but enclose no area, so the refusal comes only after the
    // layers have been processed and none was usable.
    SliceLayerMap lines{{0, {{{0, 0, 0}, {1, 0, 0}}}}};
    EXPECT_EQ(messageOf<std::runtime_error>([&] { planSafeContourMds(params, lines, up); }),
              "Safe outer contours produced no valid MDS layers");

    SlicePlannerParams noReach = params;
    noReach.accessibility_length_mm = 0.0f;
    EXPECT_EQ(messageOf<std::invalid_argument>([&] { planSafeContourMds(noReach, one, up); }),
              "accessibility_length_mm must be greater than 0");
    // The mesh is empty as well, so this also fixes the order in the mesh entry: the reach is
    // refused before the missing triangles are noticed.
    EXPECT_EQ(messageOf<std::invalid_argument>(
                  [&] { computeReachableContours(noReach, fouraxis::PlannerMesh{}); }),
              "accessibility_length_mm must be greater than 0");

    std::ostringstream log;
    // After the shift the squares span X 5 to 15 and 6 to 14, both centred on 10, with the lower
    // one at Z = 3. The expected translation (-10, 0, -3) thus centres the layers on the axis and
    // puts the lowest at zero, while the rotation stays the identity because the normal is already
    // +Z.
    SliceLayerMap offCentre{{0, {square(5, 3)}}, {1, {square(4, 3.5f)}}};
    for (auto &[index, layer] : offCentre)
        for (auto &p : layer[0])
            p[0] += 10;
    const SlicedMeshPlan plan = planSafeContourMds(params, offCentre, up, std::nullopt, &log);
    EXPECT_EQ(up, (Vec3f{0, 0, 1}));
    EXPECT_EQ(plan.frame.rotation, (std::array<float, 9>{1, 0, 0, 0, 1, 0, 0, 0, 1}));
    EXPECT_EQ(plan.frame.translation, (Vec3f{-10, 0, -3}));
    ASSERT_EQ(plan.layers.size(), 2u);
    ASSERT_EQ(plan.layer_statistics.size(), 2u);
    EXPECT_TRUE(plan.poses.empty());
    EXPECT_EQ(plan.layer_statistics[1].layer, 1);
    EXPECT_EQ(plan.layer_statistics[0].unmachinable, 0u);
    EXPECT_GE(plan.layer_statistics[0].path_segments, 1u);
    EXPECT_NE(log.str().find("Processing 2 safe-contour layers with "), std::string::npos);
    EXPECT_NE(log.str().find("Safe layer 2/2 (slice 1) reachable in "), std::string::npos);
    EXPECT_NE(log.str().find("Safe-contour MDS complete: 2 layers in "), std::string::npos);

    // A frame given by the caller is used as it stands, not recomputed from the layers, although
    // the normal now points along X. The reported rotation axis still follows the normal and not
    // the frame.
    PlanningFrame override;
    override.translation = {1, 2, 3};
    Vec3f tilted{1, 0, 0};
    const SlicedMeshPlan framed = planSafeContourMds(params, offCentre, tilted, override);
    EXPECT_EQ(framed.frame.translation, override.translation);
    EXPECT_EQ(framed.frame.rotation, override.rotation);
    EXPECT_EQ(framed.selected_rotation_axis, (Vec3f{1, 0, 0}));
}

// The search resumes one character past each match, so overlapping matches would count too. The
// phrases searched for here cannot overlap themselves.
std::size_t countOf(const std::string &text, const std::string &what)
{
    std::size_t n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// Progress every fifty layers and at the last; the middle configuration's closing line gives
// its phase times; a stop ends the call.
TEST(SafeContourMds, ProgressLinesAndStop)
{
    SlicePlannerParams params = ballParams(2.0, 1.0f, 20.0f);
    // Four times the helper's spacing, so that planning 120 layers several times stays quick; the
    // log lines under test depend on the layer count.
    params.atomic_spacing_mm = 2.0f;
    SliceLayerMap layers;
    for (int i = 0; i < 120; ++i)
        layers[i] = {square(3, float(i))};
    std::ostringstream log;
    Vec3f up{0, 0, 1};
    const SlicedMeshPlan plan = planSafeContourMds(params, layers, up, std::nullopt, &log);
    EXPECT_EQ(plan.layers.size(), 120u);
    // With 120 layers the lines fall at 50, 100 and 120, hence three. The loop below then requires
    // each of them exactly once, which a bare total would not show.
    EXPECT_EQ(countOf(log.str(), "Safe layer "), 3u);
    for (const char *line :
         {"Safe layer 50/120 (slice ", "Safe layer 100/120 (slice ", "Safe layer 120/120 (slice "})
        EXPECT_EQ(countOf(log.str(), line), 1u) << line;
    // The finish configuration must not print the phase times, so the same phrase is looked for
    // here and in the middle configuration's log.
    EXPECT_EQ(countOf(log.str(), " (build "), 0u);

    SlicePlannerParams middle = params;
    middle.variant = PlannerVariant::Middle;
    std::ostringstream middleLog;
    planSafeContourMds(middle, layers, up, std::nullopt, &middleLog);
    EXPECT_EQ(countOf(middleLog.str(), " s (build "), 1u);
    EXPECT_EQ(countOf(middleLog.str(), " s, accessibility CPU "), 1u);

    // The request is set before the call, so the test does not depend on timing. The log is null
    // here, so stopping must work without one.
    InlineJobContext stopped;
    stopped.cancelRequested = true;
    EXPECT_THROW(planSafeContourMds(params, layers, up, std::nullopt, nullptr, &stopped),
                 JobCancelled);
}

// Equality is exact and by position: the same segments in another order count as different.
// Contour numbers, atom indices and direction masks are compared, but not the atoms' coordinates.
// The size checks come first so that the indexing into b stays in range.
bool sameSegments(const SlicedMeshPlan &a, const SlicedMeshPlan &b)
{
    if (a.layer_segments.size() != b.layer_segments.size())
        return false;
    for (std::size_t i = 0; i < a.layer_segments.size(); ++i) {
        if (a.layer_segments[i].size() != b.layer_segments[i].size())
            return false;
        for (std::size_t s = 0; s < a.layer_segments[i].size(); ++s) {
            const MdsSegment &x = a.layer_segments[i][s], &y = b.layer_segments[i][s];
            if (x.contour != y.contour || x.atoms != y.atoms ||
                x.directions.size() != y.directions.size())
                return false;
            for (std::size_t k = 0; k < x.directions.size(); ++k)
                if (x.directions[k].mask != y.directions[k].mask)
                    return false;
        }
    }
    return true;
}

// One pose is one allowed direction at one atom, and it can add to several failure counts at once.
// The totals checked and segments let a test show that zero failures did not come from zero work.
struct PartCheck
{
    int checked = 0, collisions = 0, layerHits = 0, outside = 0;
    std::size_t segments = 0;
};

// Every direction the segments allow at every atomStride-th atom of every layerStride-th layer,
// the ball of radius r centred on the atom's compensated point: FCL's tool body against the
// part's triangles in the plan's frame, and the tool against its own layer's atoms beyond the
// ball's reach. Layers within endMargin of either end are left out: past the end slices lies
// material no slice holds.
PartCheck checkAgainstPart(const SlicedMeshPlan &plan,
                           const std::vector<fouraxis::MeshTriangle> &triangles,
                           const SlicePlannerParams &params, double r, std::size_t layerStride,
                           std::size_t atomStride, int endMargin)
{
    PartCheck out;
    // Atoms are stored in the plan's frame, so the triangles are brought there too. The transform
    // is laid out as nine rotation entries followed by the three of the translation.
    fouraxis::PlanningTransform transform{};
    for (int k = 0; k < 9; ++k)
        transform[std::size_t(k)] = plan.frame.rotation[std::size_t(k)];
    for (int k = 0; k < 3; ++k)
        transform[std::size_t(9 + k)] = plan.frame.translation[std::size_t(k)];
    const auto geometry = fouraxis::buildMeshCollisionGeometry(triangles, transform);
    const fouraxistest::FclReference fcl(geometry);
    const fouraxis::ToolBody body(params.tool);
    const int first = plan.layers.front().slice_index, last = plan.layers.back().slice_index;
    for (std::size_t i = 0; i < plan.layers.size(); i += layerStride) {
        const AtomLayer &layer = plan.layers[i];
        // The margin is counted in slice indices, the stride in positions within plan.layers. With
        // a margin of 3 and a first index of 0, slices 0 to 3 are skipped and slice 4 is the first
        // that can be checked.
        if (layer.slice_index - first <= endMargin || last - layer.slice_index <= endMargin)
            continue;
        std::vector<const ContourAtom *> own;
        for (const auto &c : layer.contours)
            for (const ContourAtom &a : c)
                own.push_back(&a);
        for (const MdsSegment &segment : plan.layer_segments[i]) {
            ++out.segments;
            for (std::size_t k = 0; k < segment.atoms.size(); k += atomStride) {
                const ContourAtom &atom =
                    layer.contours[std::size_t(segment.contour)][std::size_t(segment.atoms[k])];
                for (int j = 0; j < kDirectionCount; ++j) {
                    // The directions run parallel to the segment's atoms, so k must index both;
                    // the atom entry itself is an index into the layer's contour.
                    if (!directionInMask(segment.directions[k].mask, j))
                        continue;
                    const ToolPose pose =
                        makeAtomPose(atom, directionAngle(j), layer.slice_index, params);
                    fouraxis::PlanningToolPose p;
                    for (int c = 0; c < 3; ++c) {
                        // The offset point is the ball's centre, and the axis points from the tip
                        // towards the shank, so the tip lies one radius back. With r = 1.5, a
                        // centre at X = 10 and an axis along +X, the tip is at X = 8.5.
                        p.tip[c] =
                            double(atom.offset_mid[std::size_t(c)]) - r * pose.dir[std::size_t(c)];
                        p.axis[c] = pose.dir[std::size_t(c)];
                    }
                    ++out.checked;
                    bool inAccess = false;
                    // Accessibility is split into intervals, so a direction is accepted if any of
                    // them holds it. One that a segment allows but no interval holds counts as
                    // outside.
                    for (const auto &iv : atom.accessibility)
                        inAccess = inAccess || directionInMask(iv.mask, j);
                    out.outside += inAccess ? 0 : 1;
                    out.collisions += fcl.collides(body, p) ? 1 : 0;
                    std::vector<const ContourAtom *> others;
                    // A ball touching at this atom reaches at most 2r from it, 3 mm for r = 1.5.
                    // The cut at 2.2r, 3.3 mm, drops the atoms the ball may rightly touch and
                    // leaves those only the rest of the tool could hit.
                    for (const ContourAtom *a : own)
                        if (std::hypot(a->contact_mid[0] - atom.contact_mid[0],
                                       a->contact_mid[1] - atom.contact_mid[1]) > 2.2 * r)
                            others.push_back(a);
                    out.layerHits += poseClearOfAtoms(pose, others, params) ? 0 : 1;
                }
            }
        }
    }
    return out;
}

// The finish profiles of the sample shaft for a ball whose radius spans three layers, planned
// as safe contours: every direction a segment allows at an atom keeps the tool off its own
// layer's atoms and puts FCL's tool body, ball, flutes and shank, clear of the whole part;
// the plan is the same on one thread and on four.
TEST(SafeContourMds, PlannedPosesClearTheRealPart)
{
    const auto mesh = fouraxistest::packagedStl("/usr/share/opencascade/data/stl/sh1.stl");
    if (!mesh)
        GTEST_SKIP() << "sh1.stl is not installed (occt-misc)";
    const float h = 0.5f;
    SlicePlannerParams params = ballParams(3.0, h, 25.0f);
    const fouraxis::MeshSlicer slicer({1, 0, 0}, h, 0.0001f);
    SliceLayerMap slices;
    for (const auto &[index, polylines] : slicer.slice(*mesh))
        slices[index] = std::vector<std::vector<Vec3f>>(polylines.begin(), polylines.end());
    // Also keeps slices.begin() valid for the erase that follows.
    ASSERT_GT(slices.size(), 20u);
    // The first half of the shaft, shoulders and fillets included, keeps the test short.
    slices.erase(slices.lower_bound(slices.begin()->first + 70), slices.end());
    const SliceLayerMap profiles =
        buildToolLayerProfiles(slices, {1, 0, 0}, params.tool, h, nullptr, nullptr, true, nullptr);
    ASSERT_EQ(windowForShank(params.tool, h), 3); // the profiles reach four layers each way

    // The first plan runs on one thread and the second on at least four, even where the default is
    // lower, so a result that depends on scheduling can show up. The old count is put back before
    // the checks.
    const int threads = omp_get_max_threads();
    omp_set_num_threads(1);
    Vec3f normal{1, 0, 0};
    const SlicedMeshPlan single = planSafeContourMds(params, profiles, normal);
    omp_set_num_threads(std::max(threads, 4));
    const SlicedMeshPlan plan = planSafeContourMds(params, profiles, normal);
    omp_set_num_threads(threads);
    EXPECT_TRUE(sameSegments(single, plan));

    // Radius 1.5, every sixth layer, every eighth atom, three slices of margin. The lower bounds
    // on segments and poses keep the zeros below from passing on an almost empty plan.
    const PartCheck c = checkAgainstPart(plan, *mesh, params, 1.5, 6, 8, 3);
    EXPECT_GT(c.segments, 10u);
    EXPECT_GT(c.checked, 2000);
    EXPECT_EQ(c.outside, 0);
    EXPECT_EQ(c.layerHits, 0);
    EXPECT_EQ(c.collisions, 0) << c.checked << " checked";
}

// The mesh entry on the same shaft: the planning layers unite every slice the ball reaches,
// so the directions it finds keep FCL's tool body off the whole part as well.
TEST(SafeContourMds, ReachableContoursClearTheRealPart)
{
    const auto triangles = fouraxistest::packagedStl("/usr/share/opencascade/data/stl/sh1.stl");
    if (!triangles)
        GTEST_SKIP() << "sh1.stl is not installed (occt-misc)";
    fouraxis::PlannerMesh mesh;
    mesh.triangles = *triangles;
    // Each triangle adds its three corners, so corners shared between triangles are repeated in
    // the list.
    for (const auto &t : mesh.triangles)
        for (const auto &corner : t.corners)
            mesh.vertices.push_back(corner);
    SlicePlannerParams params = ballParams(3.0, 0.5f, 25.0f);
    params.requested_slice_direction = {1, 0, 0};
    const SlicedMeshPlan plan = computeReachableContours(params, mesh);
    ASSERT_GT(plan.layers.size(), 100u);
    EXPECT_EQ(plan.selected_rotation_axis, (Vec3f{1, 0, 0}));
    // The layer stride is twice that of the profile test, since the whole shaft is planned here.
    const PartCheck c = checkAgainstPart(plan, *triangles, params, 1.5, 12, 8, 3);
    EXPECT_GT(c.segments, 10u);
    EXPECT_GT(c.checked, 2000);
    EXPECT_EQ(c.outside, 0);
    EXPECT_EQ(c.layerHits, 0);
    EXPECT_EQ(c.collisions, 0) << c.checked << " checked";
}

// The reachable contours of a mesh: the pin beside the block is one layer's second contour,
// which closes directions of the block's face towards it.
TEST(SafeContourMds, ReachableContoursOfAMesh)
{
    std::vector<fouraxis::MeshTriangle> triangles;
    // The block's face at X = 5 and the pin's near side at X = 9 leave a 4 mm gap. The 2 mm ball
    // fits into it, but a 20 mm tool lying along X does not.
    const double bodyLo[3] = {-5, -5, 0}, bodyHi[3] = {5, 5, 4};
    const double pinLo[3] = {9, -1, 0}, pinHi[3] = {11, 1, 4};
    fouraxistest::addBox(triangles, bodyLo, bodyHi);
    fouraxistest::addBox(triangles, pinLo, pinHi);
    fouraxis::PlannerMesh mesh;
    mesh.triangles = triangles;
    for (const auto &t : triangles)
        for (const auto &c : t.corners)
            mesh.vertices.push_back(c);
    SlicePlannerParams params = ballParams(2.0, 1.0f, 20.0f);
    std::ostringstream log;
    const SlicedMeshPlan plan = computeReachableContours(params, mesh, &log);
    ASSERT_FALSE(plan.layers.empty());
    EXPECT_EQ(plan.selected_rotation_axis, (Vec3f{0, 0, 1}));
    EXPECT_EQ(plan.layer_statistics.size(), plan.layers.size());
    // The middle layer is taken because it lies away from both ends, where block and pin are cut
    // alike.
    const AtomLayer &layer = plan.layers[plan.layers.size() / 2];
    ASSERT_EQ(layer.contours.size(), 2u);
    EXPECT_NE(log.str().find("Reachable contours complete: "), std::string::npos);
    EXPECT_NE(log.str().find("  slowest layer: "), std::string::npos);
    // Atoms on the block's +x face facing the pin lose direction 0.
    int blocked = 0;
    for (const auto &contour : layer.contours)
        for (const ContourAtom &a : contour) {
            // Contacts are in the plan's frame, so the limit is shifted by its translation. In
            // mesh coordinates it keeps the block's face at X = 5 and drops the pin's own +X face
            // at X = 11. The Y limit of 0.5 stays inside the pin's width of -1 to 1.
            if (a.normal[0] < 0.99f || std::fabs(a.contact_mid[1]) > 0.5f ||
                a.contact_mid[0] > 5.5f + plan.frame.translation[0])
                continue;
            bool zero = false;
            for (const auto &i : a.accessibility)
                zero = zero || directionInMask(i.mask, 0);
            blocked += zero ? 0 : 1;
        }
    EXPECT_GT(blocked, 0);
}

} // namespace safecontourmds_cases
