/*
 * Checks the slice planner's building blocks on small hand-made inputs whose results can be worked
 * out on paper: parameter normalisation, the rotation onto Z, the unions over windows of layers,
 * and the angle, direction-mask and atom-order helpers. The window union is also held against
 * Boost.Geometry on an installed sample mesh, where contours are sliced, rotated onto Z, united
 * and compared by area. Contours pass between the helpers either open or closed, and the area
 * helper needs them closed. The mesh test changes OpenMP's thread count for the whole process and
 * puts it back.
 */
#include "FourAxisFixtures.h"

#include <fouraxis/layer_planner/internal/AngleHelpers.h>
#include <fouraxis/layer_planner/internal/AtomRecords.h>
#include <fouraxis/layer_planner/internal/SliceFrame.h>
#include <fouraxis/layers/internal/PlaneFrame.h>
#include <fouraxis/radial/internal/MeshSlicer.h>

#include <gtest/gtest.h>

#include <support/BoostRegions.h>

#include <boost/geometry/algorithms/append.hpp>
#include <boost/geometry/algorithms/area.hpp>
#include <boost/geometry/algorithms/correct.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <boost/geometry/geometries/polygon.hpp>

#include <omp.h>

#include <cmath>
#include <stdexcept>
#include <string>

namespace sliceplannercore_cases {

using namespace fouraxis::layerplanner;
namespace bg = boost::geometry;
namespace bgref = fenrik::test::bgref;
using BgPoint = bgref::Point;
using BgPolygon = bgref::PolygonCcw; // counter-clockwise
using BgMulti = bgref::RegionCcw;

constexpr float kPi = 3.1415927f;

Vec3f times(const std::array<float, 9> &r, const Vec3f &p)
{
    return applyRotation(r, p);
}

// A valid finishing set that each case spoils in one place. The collision tool is derived here
// once, so a case that later changes one of the two tools leaves the other as it was.
SlicePlannerParams finishParams()
{
    SlicePlannerParams p;
    p.variant = PlannerVariant::Finish;
    p.tool = tridexel::makeTaperedFlatCutter(1.0, 6.0, 30.0, 5.0);
    p.collision_tool = finishCollisionTool(p.tool);
    p.accessibility_length_mm = 30.0f;
    return p;
}

TEST(SlicePlannerRecords, NamesAndStageValues)
{
    EXPECT_STREQ(motionName(PoseMotion(3)), "unknown");
    EXPECT_STREQ(motionName(PoseMotion::Retract), "retract");
    EXPECT_STREQ(connectionStrategyName(LayerConnectionStrategy(7)), "unknown");
    EXPECT_STREQ(connectionStrategyName(LayerConnectionStrategy::PcPath4dClosedContours),
                 "pc_path4d_closed_contours");
    // A negative setting has to become 0; a plain cast to unsigned would turn -4 into a huge
    // count.
    EXPECT_EQ(countSetting(-4), 0u);
    EXPECT_EQ(countSetting(3), 3u);
    const auto tool = tridexel::makeTaperedFlatCutter(1.0, 6.0, 30.0, 5.0);
    const auto collision = finishCollisionTool(tool);
    EXPECT_EQ(collision.kind, tridexel::TaperedBallEnd);
    EXPECT_EQ(collision.tipDiameter, tool.tipDiameter);
    EXPECT_EQ(collision.taperHalfAngle, tool.taperHalfAngle);
    EXPECT_EQ(finishCollisionTool(tridexel::makeFlatCutter(2, 10)).kind, tridexel::FlatEnd);
}

TEST(SliceFrame, RotationTakesTheDirectionOntoZExactly)
{
    const auto id = rotationBetween({0, 0, 1}, {0, 0, 1});
    // Compared exactly: parallel directions must give the identity with no rounding left in it.
    EXPECT_EQ(id, (std::array<float, 9>{1, 0, 0, 0, 1, 0, 0, 0, 1}));
    // Opposite directions have a zero cross product, so they name no axis of their own. These
    // checks pin the one that is picked.
    const auto flip = rotationBetween({0, 0, -1}, {0, 0, 1});
    const Vec3f x = times(flip, {1, 0, 0});
    EXPECT_NEAR(x[0], -1, 1e-6); // a half turn about Y
    EXPECT_NEAR(times(flip, {0, 1, 0})[1], 1, 1e-6);
    const auto flipX = rotationBetween({1, 0, 0}, {-1, 0, 0});
    EXPECT_NEAR(times(flipX, {0, 0, 1})[2], 1, 1e-6); // a half turn about Z
    EXPECT_NEAR(times(flipX, {0, 1, 0})[1], -1, 1e-6);

    // Within 0.08 degrees of +Z the old identity left the tilt in place.
    for (const Vec3f d : {Vec3f{0.0012f, 0.0f, 1.0f}, Vec3f{0.0f, -0.0009f, 1.0f},
                          Vec3f{0.3f, 0.4f, 0.5f}, Vec3f{1, 0, 0}}) {
        // The rotation gets d at its full length, and only the vector being turned is made unit
        // length here. The first tilt, 0.0012, is 6000 times the tolerance below, so an unturned
        // vector would fail.
        const float l = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        const Vec3f z = times(rotationBetween(d, {0, 0, 1}), {d[0] / l, d[1] / l, d[2] / l});
        EXPECT_NEAR(z[0], 0.0f, 2e-7f);
        EXPECT_NEAR(z[1], 0.0f, 2e-7f);
        EXPECT_NEAR(z[2], 1.0f, 2e-7f);
    }
}

TEST(SliceFrame, NormalisationClampsAndRejects)
{
    SlicePlannerParams p = finishParams();
    p.layer_height_mm = 0.0f;
    p.retract_distance_mm = 0.5f;
    p.direction_step_deg = 10.0f;
    p.tool_tip_radius_mm = 2.0f;
    // The shank is thinner than the tip, so it has to come back widened to the tip's 2.0.
    p.tool_shank_radius_mm = 1.5f;
    p.orientation_samples = -3;
    p.short_run_max_length_mm = -1.0f;
    // Length 5, so the unit direction is 3/5 = 0.6 and 4/5 = 0.8.
    p.requested_slice_direction = {3, 0, 4};
    const SlicePlannerParams n = validateSliceDirection(p);
    EXPECT_EQ(n.layer_height_mm, 0.001f);
    EXPECT_EQ(n.retract_distance_mm, 1.0f);
    EXPECT_EQ(n.direction_step_deg, 5.0f);
    EXPECT_EQ(n.tool_shank_radius_mm, 2.0f);
    EXPECT_EQ(n.orientation_samples, 1);
    EXPECT_EQ(n.short_run_max_length_mm, 0.0f);
    EXPECT_FLOAT_EQ(n.requested_slice_direction[0], 0.6f);
    EXPECT_FLOAT_EQ(n.requested_slice_direction[2], 0.8f);
    EXPECT_EQ(p.layer_height_mm, 0.0f); // the argument stays as it was

    // Turns both outcomes into a string, so one comparison covers acceptance and the exact error
    // text. An exception of another type is not caught and fails the test.
    const auto message = [](SlicePlannerParams q) {
        try {
            validateSliceDirection(q);
        } catch (const std::invalid_argument &e) {
            return std::string(e.what());
        }
        return std::string("accepted");
    };
    SlicePlannerParams q = finishParams();
    q.requested_slice_direction = {1e-7f, 0, 0};
    EXPECT_EQ(message(q), "SliceDirection cannot be the zero vector");
    // Short but still usable: 1e-5 is scaled to a unit vector while 1e-7 above counts as zero, so
    // the limit lies between them.
    q.requested_slice_direction = {0, 0, 0.00001f};
    EXPECT_EQ(validateSliceDirection(q).requested_slice_direction, (Vec3f{0, 0, 1}));
    q.requested_slice_direction = {0, std::nanf(""), 1};
    EXPECT_NE(message(q), "accepted");
    q = finishParams();
    // A zero height is raised to the minimum, but NaN must be refused. Ordered comparisons with
    // NaN are false, so a simple "below the minimum" test would not notice it.
    q.layer_height_mm = std::nanf("");
    EXPECT_NE(message(q), "accepted");
    q = finishParams();
    q.accessibility_length_mm = -5.0f;
    EXPECT_EQ(message(q), "accessibility_length_mm must be greater than 0");
    q = finishParams();
    q.collision_tool.taperHalfAngle = 0.0;
    EXPECT_EQ(message(q), "Taper half-angle must be between 0 and 90 degrees.");
    // The middle form leaves its tool to the band profile.
    q.variant = PlannerVariant::Middle;
    EXPECT_EQ(message(q), "accepted");
    SlicePlannerParams r = finishParams();
    r.requested_slice_direction = {0, 0, 1e-7f};
    EXPECT_THROW(normalizeResidualPlannerParameters(r), std::invalid_argument);
    r.requested_slice_direction = {0, 2, 0};
    // A default-made tool must not stop this entry, which also turns the Finish variant it was
    // given into Middle.
    r.tool = {};
    const auto m = normalizeResidualPlannerParameters(r);
    EXPECT_EQ(m.variant, PlannerVariant::Middle);
    EXPECT_EQ(m.requested_slice_direction, (Vec3f{0, 1, 0}));
}

// Four corners without the first repeated at the end. The clockwise form is the same list
// reversed, so it starts at another corner.
std::vector<Vec3f> square(float x0, float y0, float size, float z, bool ccw = true)
{
    std::vector<Vec3f> s{
        {x0, y0, z}, {x0 + size, y0, z}, {x0 + size, y0 + size, z}, {x0, y0 + size, z}};
    if (!ccw)
        std::reverse(s.begin(), s.end());
    return s;
}

// Shoelace area, positive when counter-clockwise. No closing edge is added, so the last point must
// repeat the first: square(1, 1, 2, z) passed open would give 5 instead of 4.
double contourArea(const std::vector<Vec3f> &c)
{
    double s = 0;
    for (std::size_t i = 0; i + 1 < c.size(); ++i)
        s += double(c[i][0]) * c[i + 1][1] - double(c[i + 1][0]) * c[i][1];
    return s / 2;
}

TEST(SliceFrame, PlanarPathsAreCleanAndCounterClockwise)
{
    auto cw = square(0, 0, 2, 0, false);
    cw.push_back(cw.front());
    cw.insert(cw.begin() + 1, cw.front()); // a repeated point
    // Six points go in, the first corner three times among them, and four must remain. The
    // two-point contour encloses nothing and gives no path.
    const auto paths = toPlanarPaths({cw, {{0, 0, 0}, {1, 0, 0}}});
    ASSERT_EQ(paths.size(), 1u);
    EXPECT_EQ(paths[0].size(), 4u);
    EXPECT_GT(fouraxis::layerclip::signedArea(paths[0]), 0.0);
    Clip::PathsD shrunk;
    // The inset takes 0.5 off each side, so the 2 x 2 square becomes 1 x 1.
    collectLayerPaths(shrunk, {square(0, 0, 2, 0)}, 0.5);
    ASSERT_EQ(shrunk.size(), 1u);
    EXPECT_NEAR(fouraxis::layerclip::signedArea(shrunk[0]), 1.0, 1e-3);
}

TEST(SliceFrame, WindowUnionsKeepOuterBoundariesAtTheirHeight)
{
    SliceLayerMap map;
    map[0] = {square(0, 0, 2, 0.2f), square(1, 1, 2, 0.2f)};
    map[1] = {{{0, 0, 0.4f}, {1, 0, 0.4f}}};                        // degenerate alone
    map[2] = {square(0, 0, 4, 0.6f), square(1, 1, 2, 0.6f, false)}; // a ring
    map[3] = {square(10, 10, 1, 0.8f)};

    // A reach of 0 unites each layer with itself alone. In layer 0 the squares share a 1 x 1
    // corner: 4 + 4 - 1 = 7.
    const SliceLayerMap w0 = buildLayerProfiles(map, 0, 0.2f);
    ASSERT_EQ(w0.count(0), 1u);
    ASSERT_EQ(w0.at(0).size(), 1u);
    EXPECT_NEAR(contourArea(w0.at(0)[0]), 7.0, 1e-6);
    EXPECT_EQ(w0.at(0)[0].front(), w0.at(0)[0].back());
    // A layer with nothing left gets no entry at all, not an empty one.
    EXPECT_EQ(w0.count(1), 0u);
    ASSERT_EQ(w0.at(2).size(), 1u); // the hole is dropped
    // With the hole kept, the area would be 16 - 4 = 12.
    EXPECT_NEAR(contourArea(w0.at(2)[0]), 16.0, 1e-6);

    const SliceLayerMap w1 = buildLayerProfiles(map, 1, 0.2f);
    // Layer 1 has no area of its own, so its outlines come from layers 0 and 2, at 0.2 and 0.6,
    // and must be moved to 0.4.
    ASSERT_EQ(w1.count(1), 1u);
    for (const auto &c : w1.at(1))
        for (const Vec3f &p : c)
            EXPECT_EQ(p[2], 0.4f); // its own height
    // Layer 3's window holds the 4 x 4 square of layer 2 and its own far square.
    ASSERT_EQ(w1.at(3).size(), 2u);
    for (const auto &c : w1.at(3))
        EXPECT_EQ(c.front()[2], 0.8f);
}

TEST(SliceFrame, AnEmptyLayerFallsBackToItsOwnHeight)
{
    SliceLayerMap map;
    map[5] = {};
    // With no point to read a height from, it is index times layer height: 5 * 0.25 = 1.25.
    EXPECT_FLOAT_EQ(layerHeightOf(*map.begin(), 0.25f), 1.25f);
}

// Reference union, adding one contour at a time. Correcting each polygon gives it the orientation
// its type expects, so a hole's contour is added as filled ground too. The result goes into a
// separate region because the accumulator is still being read as input.
BgMulti bgUnion(const std::vector<std::vector<Vec3f>> &contours)
{
    BgMulti acc;
    for (const Clip::PathD &path : toPlanarPaths(contours)) {
        BgPolygon poly;
        for (const Clip::PointD &p : path)
            bg::append(poly.outer(), BgPoint(p.x, p.y));
        bg::correct(poly);
        BgMulti next;
        bgref::union_(acc, poly, next);
        acc = std::move(next);
    }
    return acc;
}

// On the sample shaft the window union's outlines cover what Boost.Geometry's union of the
// same layers covers, without holes, on one and on several threads alike.
TEST(SliceFrame, WindowUnionMatchesBoostGeometryOnSh1)
{
    const auto mesh = fouraxistest::packagedStl("/usr/share/opencascade/data/stl/sh1.stl");
    if (!mesh)
        GTEST_SKIP() << "sh1.stl is not installed (occt-misc)";
    const fouraxis::MeshSlicer slicer({1, 0, 0}, 6.0f, 0.0001f);
    const auto levels = slicer.slice(*mesh);
    const auto r = rotationBetween({1, 0, 0}, {0, 0, 1});
    SliceLayerMap map;
    for (const auto &[index, polylines] : levels)
        map[index] = std::vector<std::vector<Vec3f>>(polylines.begin(), polylines.end());
    // The union works in the XY plane, so the sections cut along X are first turned to lie across
    // Z.
    map = rotateLayerMap(r, map);
    ASSERT_GT(map.size(), 5u);

    const int threads = omp_get_max_threads();
    omp_set_num_threads(1);
    const SliceLayerMap one = buildLayerProfiles(map, 1, 6.0f);
    // At least three threads are asked for, so that the parallel path is tried even where the
    // default is one.
    omp_set_num_threads(std::max(threads, 3));
    const SliceLayerMap many = buildLayerProfiles(map, 1, 6.0f);
    omp_set_num_threads(threads);
    // Exact equality of each coordinate: the order in which threads finish must not show in the
    // result.
    EXPECT_EQ(one, many);

    std::size_t compared = 0;
    for (const auto &[index, contours] : one) {
        std::vector<std::vector<Vec3f>> window;
        // The same reach of one layer each way as above; indices without a layer are skipped.
        for (int i = index - 1; i <= index + 1; ++i)
            if (map.count(i))
                window.insert(window.end(), map.at(i).begin(), map.at(i).end());
        const BgMulti reference = bgUnion(window);
        double filled = 0;
        // Only outer rings are measured, each copied into a polygon without holes, because the
        // outlines under test drop their holes.
        for (const BgPolygon &poly : reference)
            filled +=
                bg::area(poly.outer()) > 0 ? std::fabs(bg::area(BgPolygon{poly.outer()})) : 0.0;
        double ours = 0;
        for (const auto &c : contours) {
            EXPECT_GE(contourArea(c), 0.0);
            ours += contourArea(c);
        }
        EXPECT_NEAR(ours, filled, 1e-4 * filled + 1e-3) << "layer " << index;
        ++compared;
    }
    // Without this, an empty result would pass with nothing compared.
    EXPECT_GT(compared, 5u);
}

TEST(AngleHelpers, WrapAndDeltas)
{
    EXPECT_FLOAT_EQ(wrapAngle(-0.1f), 6.1831855f);
    // The range is half open: a full turn, as a float, comes back as 0.
    EXPECT_EQ(wrapAngle(6.2831855f), 0.0f);
    // Exactly half a turn keeps its plus sign, while three quarters of a turn comes back as a
    // quarter turn the other way.
    EXPECT_FLOAT_EQ(signedAngleDelta(0, kPi), kPi);
    EXPECT_NEAR(signedAngleDelta(0, 3 * kPi / 2), -kPi / 2, 1e-6);
    EXPECT_NEAR(absAngleDelta(350 * kPi / 180, 10 * kPi / 180), 20 * kPi / 180, 1e-6);
    EXPECT_NEAR(circularMean3(0, kPi / 2, kPi), kPi / 2, 1e-6);
    // Three directions 120 degrees apart cancel out and have no mean, so the middle argument is
    // expected back unchanged.
    EXPECT_EQ(circularMean3(0, 2 * kPi / 3, 4 * kPi / 3), 2 * kPi / 3);
    // Going through the seam, 1 to 9 on a ring of 10 is 2 steps, not 8.
    EXPECT_FLOAT_EQ(ringDistance(1, 9, 10), 2);
}

TEST(AngleHelpers, DirectionIntervals)
{
    // 72 directions of 5 degrees fill the turn. Interval 0 is centred on 0, so it starts at -2.5
    // degrees, wrapped to 357.5, and must still contain 0 across the seam.
    const DirectionInterval first = singleDirectionInterval(0);
    EXPECT_FLOAT_EQ(first.start_angle, wrapAngle(-0.043633234f));
    EXPECT_FLOAT_EQ(first.width, 0.08726647f);
    EXPECT_TRUE(intervalContains(first, 0.0f));
    EXPECT_TRUE(intervalContains(first, 2.5f * kPi / 180));
    EXPECT_FALSE(intervalContains(first, 3.0f * kPi / 180));
    // 0, 1 and 71 lie by the seam, and 64 is the first index held in the mask's second word.
    for (int i : {0, 1, 35, 64, 71})
        EXPECT_NEAR(intervalMidAngle(singleDirectionInterval(i)), wrapAngle(directionAngle(i)),
                    2e-6)
            << i;
    EXPECT_THROW(singleDirectionInterval(72), std::out_of_range);

    DirectionInterval wrap;
    for (int j : {70, 71, 0, 1})
        addDirectionToMask(wrap.mask, j);
    // Directions 0 and 1 set the low two bits of word 0; 70 and 71 are bits 6 and 7 of word 1,
    // which is 0xc0.
    EXPECT_EQ(wrap.mask[0], 0x3u);
    EXPECT_EQ(wrap.mask[1], 0xc0u);
    EXPECT_EQ(directionMaskCount(wrap.mask), 4);

    std::array<std::uint64_t, 2> none{};
    EXPECT_FLOAT_EQ(meanSetDirection(none, 1.0f)[0], std::cos(1.0f));
    // Directions 0 and 36 are 180 degrees apart and cancel, so the fallback angle is used just as
    // for an empty mask.
    std::array<std::uint64_t, 2> opposite{};
    addDirectionToMask(opposite, 0);
    addDirectionToMask(opposite, 36);
    EXPECT_FLOAT_EQ(meanSetDirection(opposite, 1.0f)[1], std::sin(1.0f));
}

TEST(AtomRecords, SegmentsRunConsecutivelyAroundTheContour)
{
    MdsSegment s;
    s.atoms = {8, 9, 0, 1};
    s.directions.resize(4);
    EXPECT_TRUE(segmentIsConsecutive(s, 10));
    // Around 10 atoms, 9 must be followed by 0, so the jump to 1 breaks the run.
    s.atoms = {8, 9, 1, 2};
    EXPECT_FALSE(segmentIsConsecutive(s, 10));
    // Consecutive as plain numbers, but 10 and 11 are not indices on a contour of 10 atoms; the
    // wrap has to be written out as 0 and 1.
    s.atoms = {8, 9, 10, 11};
    EXPECT_FALSE(segmentIsConsecutive(s, 10));
}

} // namespace sliceplannercore_cases
