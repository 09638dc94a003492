/*
 * Checks the geometry behind tool poses on slices: building contours and projecting onto them,
 * choosing tool directions, testing shanks and links against the material, and assembling planner
 * paths into layers of pieces. Many cases use a square of side 10 in the plane x = 3, which
 * kFrameX shows as (y, z), so expected values can be worked out by hand. The last case feeds small
 * planner records to the finish and middle assemblies, which bring the contacts into model
 * coordinates.
 */
#include <fouraxis/layers/CombinedMds.h>
#include <fouraxis/layers/internal/SliceKernel.h>

#include <tridexel/CutterShape.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using fouraxis::PlanePoint;
using fouraxis::Vec3;

const fouraxis::PlaneFrame kFrameX = fouraxis::planeFrameFromAxis({1, 0, 0}); // (y, z)

// A 10 x 10 square in the plane x = 3, counter-clockwise in (y, z).
std::vector<Vec3> square(bool repeatFirst)
{
    std::vector<Vec3> s = {{3, 0, 0}, {3, 10, 0}, {3, 10, 10}, {3, 0, 10}};
    if (repeatFirst)
        s.push_back(s.front());
    return s;
}

TEST(SliceKernel, ContourDropsRepeatsAndMeasuresItsPerimeter)
{
    std::vector<Vec3> withRepeats = {{3, 0, 0},   {3, 0, 0},  {3, 10, 0}, {3, 10, 10},
                                     {3, 10, 10}, {3, 0, 10}, {3, 0, 0}};
    // Repeated neighbours and the repeated closing vertex are dropped, so both inputs give the
    // same contour, with four sides of 10 in total.
    const fouraxis::PlanarContour a = fouraxis::buildPlanarContour(withRepeats, kFrameX, 1);
    const fouraxis::PlanarContour b = fouraxis::buildPlanarContour(square(false), kFrameX, 1);
    EXPECT_EQ(a.points, b.points);
    EXPECT_EQ(a.cumulative, b.cumulative);
    EXPECT_FLOAT_EQ(a.total, 40);
    const std::vector<Vec3> speck = {{3, 0, 0}, {3, 0.001f, 0}, {3, 0, 0.001f}};
    EXPECT_FLOAT_EQ(fouraxis::buildPlanarContour(speck, kFrameX, 0).cell, 1e-4f);
}

TEST(SliceKernel, NearestPointOnTheContourAndNothingBeyondACell)
{
    const fouraxis::PlanarContour c = fouraxis::buildPlanarContour(square(true), kFrameX, 1);
    // In the plane this is (4, -0.5), half a unit below the first side. param is the length along
    // the contour from its first point, here 4, and the squared distance is 0.5 x 0.5.
    const fouraxis::ContourProjection p = fouraxis::projectOntoContour({3, 4, -0.5f}, c, kFrameX);
    EXPECT_FLOAT_EQ(p.distanceSq, 0.25f);
    EXPECT_FLOAT_EQ(p.param, 4);
    EXPECT_EQ(p.segment, 0u);
    EXPECT_FLOAT_EQ(p.tangent[0], 1);
    // The closing vertex wraps to 0.
    EXPECT_FLOAT_EQ(fouraxis::projectOntoContour({3, -0.1f, -0.1f}, c, kFrameX).param, 0);
    // Far from every registered segment: nothing, unless a full scan is asked for.
    const fouraxis::ContourProjection far = fouraxis::projectOntoContour({3, 5, 5}, c, kFrameX);
    EXPECT_EQ(far.distanceSq, std::numeric_limits<float>::max());
    EXPECT_EQ(far.param, 0);
    // The centre is 5 from every side, so the full scan finds a squared distance of 25.
    const fouraxis::ContourProjection full =
        fouraxis::projectOntoContour({3, 5, 5}, c, kFrameX, true);
    EXPECT_FLOAT_EQ(full.distanceSq, 25);
    // The nearest point is (4, 10) on the third side, which runs back from (10, 10): 10 + 10 + 6 =
    // 26. Listing the same contour twice does not add its length to param.
    const fouraxis::ContourProjection over =
        fouraxis::nearestOverContours({4, 10.5f}, {c, c}, kFrameX);
    EXPECT_FLOAT_EQ(over.distanceSq, 0.25f);
    EXPECT_FLOAT_EQ(over.param, 26);
}

TEST(SliceKernel, DirectionInterpolation)
{
    const Vec3 x{1, 0, 0}, y{0, 2, 0};
    // Lengths do not weigh in: y is twice as long as x, yet halfway is exactly 45 degrees.
    const Vec3 mid = fouraxis::slerpDirection(x, y, 0.5f);
    EXPECT_NEAR(mid[0], std::sqrt(0.5f), 1e-6);
    EXPECT_NEAR(mid[1], std::sqrt(0.5f), 1e-6);
    // Opposite directions have no single arc between them, so the result jumps from the first to
    // the second at 0.5.
    EXPECT_EQ(fouraxis::slerpDirection(x, {-1, 0, 0}, 0.4f), x);
    EXPECT_EQ(fouraxis::slerpDirection(x, {-1, 0, 0}, 0.5f), (Vec3{-1, 0, 0}));
    EXPECT_EQ(fouraxis::slerpDirection({0, 0, 0}, {0, 0, 0}, 0.3f), (Vec3{0, 0, 1}));
    // One zero vector gives way to the other, made unit length; with both zero, as above, z is
    // returned.
    EXPECT_EQ(fouraxis::slerpDirection({0, 0, 0}, y, 0.3f), (Vec3{0, 1, 0}));
    EXPECT_EQ(fouraxis::normalizeWithFallback({0, 0, 0}, {0, 0, 3}, {1, 0, 0}), (Vec3{0, 0, 1}));
    // The last fallback comes back as it was given, not scaled to unit length.
    EXPECT_EQ(fouraxis::normalizeWithFallback({0, 0, 0}, {0, 0, 0}, {5, 0, 0}), (Vec3{5, 0, 0}));
}

TEST(SliceKernel, PolygonPredicates)
{
    const fouraxis::PlanePolygon sq = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    EXPECT_TRUE(fouraxis::pointInPolygon({5, 5}, sq));
    EXPECT_FALSE(fouraxis::pointInPolygon({15, 5}, sq));
    EXPECT_FALSE(fouraxis::pointInPolygon({5, 5}, {}));
    struct Case
    {
        PlanePoint p0, p1, q0, q1;
        // 0 for no contact, 1 for touching or overlapping, 2 for a crossing inside both segments.
        int expected;
    };
    const Case cases[] = {
        {{0, 0}, {4, 0}, {2, 0}, {6, 0}, 1},  // collinear overlap
        {{0, 0}, {4, 4}, {0, 4}, {4, 0}, 2},  // crossing inside both
        {{0, 0}, {4, 0}, {2, 0}, {2, 3}, 1},  // an end on the other
        {{0, 0}, {4, 0}, {0, 1}, {4, 1}, 0},  // parallel apart
        {{0, 0}, {1, 0}, {3, -1}, {3, 1}, 0}, // the line would cross, the segment does not
    };
    for (const Case &c : cases)
        EXPECT_EQ(fouraxis::classifySegmentPair(c.p0, c.p1, c.q0, c.q1), c.expected)
            << c.q0[0] << "," << c.q0[1];
    EXPECT_FLOAT_EQ(fouraxis::pointSegmentDistanceSq({2, 3}, {0, 0}, {4, 0}), 9);
    // Past the end of the segment the distance is to its endpoint (4, 0): 3 x 3 + 4 x 4 = 25. The
    // next segment has no length and is treated as a point.
    EXPECT_FLOAT_EQ(fouraxis::pointSegmentDistanceSq({7, 4}, {0, 0}, {4, 0}), 25);
    EXPECT_FLOAT_EQ(fouraxis::pointSegmentDistanceSq({1, 1}, {0, 0}, {0, 0}), 2);
}

TEST(SliceKernel, ShankAndLinkTestsAgainstTheMaterial)
{
    // Material: the square 0..10 in (y, z); poses in the plane x = 3.
    const fouraxis::MaterialPolygons material({{{0, 0}, {10, 0}, {10, 10}, {0, 10}}}, kFrameX, 20);
    EXPECT_FALSE(material.shankCrosses({3, 15, 5}, {0, 1, 0})); // pointing away
    EXPECT_TRUE(material.shankCrosses({3, 15, 5}, {0, -1, 0})); // pointing through
    EXPECT_TRUE(material.shankCrosses({3, 5, 5}, {0, 0, 0}));   // axis along x: inside
    // With 0 as the last argument there is no shank to test, so even a position inside the
    // material counts as clear.
    const fouraxis::MaterialPolygons shortTool({{{0, 0}, {10, 0}, {10, 10}, {0, 10}}}, kFrameX, 0);
    EXPECT_FALSE(shortTool.shankCrosses({3, 5, 5}, {0, 1, 0}));
    fouraxis::MdsPose a, b;
    a.position = {3, 15, 5};
    a.direction = {0, 1, 0};
    b = a;
    EXPECT_FALSE(material.shankSweepCrosses(a, b)); // one middle sample, clear
    b.direction = {0, -1, 0};
    b.position = {3, 15, 6};
    EXPECT_TRUE(material.shankSweepCrosses(a, b)); // turning through the part
    // At z = 5 the link passes through the square; at z = 12 it runs 2 above its top side.
    EXPECT_TRUE(material.linkCrosses({3, -5, 5}, {3, 15, 5}, 0.5f));
    EXPECT_FALSE(material.linkCrosses({3, -5, 12}, {3, 15, 12}, 0.5f));
}

TEST(SliceKernel, SafetyCylinderExitAndPlanningPose)
{
    // Starting at y = 5 and moving along +y, the tool meets a cylinder of radius 13 around the x
    // axis at y = 13, with x unchanged.
    const Vec3 exit = fouraxis::exitOnSafetyCylinder({3, 5, 0}, {0, 1, 0}, {0, 0, 0}, kFrameX, 13);
    EXPECT_NEAR(exit[1], 13, 1e-5);
    EXPECT_FLOAT_EQ(exit[0], 3);
    // Along the axis the tool never leaves: the position itself.
    EXPECT_EQ(fouraxis::exitOnSafetyCylinder({3, 5, 0}, {1, 0, 0}, {0, 0, 0}, kFrameX, 13),
              (Vec3{3, 5, 0}));
    fouraxis::CombinedMds mds;
    mds.m = {0, 0, 1, 0, 1, 0, -1, 0, 0}; // model x onto planning z
    mds.t = {1, 2, 3};
    fouraxis::MdsPose pose;
    pose.position = {5, 1, 2};
    pose.direction = {0, 0, 1};
    // Model (5, 1, 2) turns into (2, 1, -5), and adding t gives (3, 3, -2). The direction is
    // turned but not shifted.
    const fouraxis::PlanningToolPose p = fouraxis::toPlanningPose(mds, pose);
    EXPECT_DOUBLE_EQ(p.tip[0], 3);
    EXPECT_DOUBLE_EQ(p.tip[1], 3);
    EXPECT_DOUBLE_EQ(p.tip[2], -2);
    EXPECT_DOUBLE_EQ(p.axis[0], 1);
    // The way back undoes the shift first and then the turn; these small whole numbers survive it
    // exactly, so plain equality works.
    const Vec3 back = fouraxis::toModelFrame(mds, {3, 3, -2});
    EXPECT_EQ(back, pose.position);
}

TEST(CombinedMds, ToolDirectionFromTheFreeArc)
{
    fouraxis::AccessibilityRecord full;
    // Just over a full turn of about 6.283, so every direction is free and the normal itself is
    // taken.
    full.arcWidth = 6.3f;
    const Vec3 n = fouraxis::chooseToolDirection(full, {0, 1, 0}, false);
    EXPECT_NEAR(n[0], 0, 1e-6);
    EXPECT_NEAR(n[1], 1, 1e-6);
    fouraxis::AccessibilityRecord arc;
    arc.arcStart = 0;
    arc.arcWidth = 1; // narrower than a turn: its middle, whatever the normal
    const Vec3 m = fouraxis::chooseToolDirection(arc, {0, 1, 0}, false);
    EXPECT_NEAR(m[0], std::cos(0.5f), 1e-6);
    // Asking for set bits only, the last argument, falls back to the middle of the arc when there
    // are none.
    EXPECT_EQ(fouraxis::chooseToolDirection(arc, {0, 1, 0}, true), m); // no bit set
    arc.bits[0] = 1u << 6;                                             // 30 degrees
    const Vec3 s = fouraxis::chooseToolDirection(arc, {0, 1, 0}, true);
    EXPECT_NEAR(s[0], std::cos(0.5235988f), 1e-6);
    arc.bits = {0, 1u << 7}; // bit 71: 355 degrees, nearest to 0.5 rad among the set only
    EXPECT_NEAR(fouraxis::chooseToolDirection(arc, {0, 1, 0}, true)[1], std::sin(71 * 0.08726647f),
                1e-5);
}

TEST(CombinedMds, ToolCentreStandsOnTheContactButForTheTaperedBall)
{
    // The normal has length 2 on purpose: the offsets below come out right only if it is scaled to
    // unit length.
    const Vec3 c{1, 2, 3}, n{0, 0, 2}, axis{0, 1, 0};
    EXPECT_EQ(fouraxis::toolCenterFromContact(nullptr, c, n, axis), c);
    const tridexel::CutterShape ball = tridexel::makeBallCutter(4, 20, 1);
    EXPECT_EQ(fouraxis::toolCenterFromContact(&ball, c, n, axis), c);
    const tridexel::CutterShape taper = tridexel::makeTaperedBallCutter(2, 6, 30, 5);
    // From the contact, 1 along the unit normal gives (1, 2, 4), and 1 back along the axis gives
    // (1, 1, 4).
    const Vec3 t = fouraxis::toolCenterFromContact(&taper, c, n, axis);
    EXPECT_FLOAT_EQ(t[0], 1);
    EXPECT_FLOAT_EQ(t[1], 1);
    EXPECT_FLOAT_EQ(t[2], 4);
}

} // namespace

namespace {

fouraxis::PlannerContactItem contactAt(float x, float y, float z)
{
    fouraxis::PlannerContactItem item;
    item.reference = {x, y, z};
    item.contact = {x, y, z};
    item.normal = {1, 0, 0};
    // The assembly merges the entries word by word: 1 and 2 give 3, 0 and 4 give 4.
    item.masks = {{1, 0}, {2, 4}};
    return item;
}

// Items are indices into the contacts of the section that polyline names. Nothing is checked here,
// so a test can pass negative or too large indices on purpose.
fouraxis::PlannerPath pathOver(std::int32_t layer, std::int32_t polyline,
                               std::vector<std::int32_t> items, bool closed)
{
    fouraxis::PlannerPath p;
    p.layerKey = layer;
    p.polyline = polyline;
    p.items = std::move(items);
    p.closed = closed;
    return p;
}

TEST(CombinedMds, AssemblyMakesPiecesOfValidPathsInModelCoordinates)
{
    fouraxis::PlannerMdsResult planner;
    // Planning = model shifted by (0, 0, 5); stored by columns, the identity either way.
    planner.origin = {0, 0, 5};
    fouraxis::PlannerLayerRecord r0;
    r0.layerIndex = 2;
    r0.sections = {{contactAt(1, 0, 6), contactAt(2, 0, 6), contactAt(3, 0, 6)}};
    fouraxis::PlannerLayerRecord r1 = r0; // the same layer again: its height wins
    r1.sections = {{contactAt(1, 0, 8), contactAt(2, 0, 8)}};
    planner.layers = {r0, r1};
    planner.pathGroups = {{pathOver(2, 0, {0, 1, 2, -1, 0}, false), pathOver(2, 5, {0, 1}, false),
                           pathOver(2, -1, {0, 1}, false), pathOver(2, 0, {1}, true)},
                          {pathOver(2, 0, {0, 1}, true)}};
    // One marked item is enough for the finish assembly to flag the whole piece and clear
    // checkNeeded on its first pose. The middle assembly takes no notice of it.
    planner.pathGroups[0][0].marker[1] = true;
    const fouraxis::CombinedMds mds =
        fouraxis::assembleFinishCombinedMds(planner, {0, 0, 1}, true, nullptr);
    ASSERT_TRUE(mds.completed);
    // Both records carry layerIndex 2 and are merged into one layer.
    ASSERT_EQ(mds.layers.size(), 1u);
    const fouraxis::MdsLayer &layer = mds.layers[0];
    EXPECT_FLOAT_EQ(layer.height, 3);      // 8 - 5 from the later record
    ASSERT_EQ(layer.pieces.size(), 2u);    // bad polyline indices and a one-item loop give none
    EXPECT_EQ(layer.pieces[0].size(), 3u); // stops at the negative index
    // The first group reads the contacts of r0, so z is 6 - 5 = 1 even though the layer's height
    // comes from r1.
    EXPECT_EQ(layer.pieces[0][0].position, (Vec3{1, 0, 1}));
    EXPECT_EQ(layer.pieces[0][0].checkNeeded, 0); // proved by the planner
    EXPECT_EQ(layer.pieces[0][0].masks[0], 3u);
    EXPECT_EQ(layer.pieces[0][0].masks[1], 4u);
    EXPECT_TRUE(layer.pieceFlags[0]);
    // Two items and the first again.
    ASSERT_EQ(layer.pieces[1].size(), 3u); // closed: the first pose again
    EXPECT_EQ(layer.pieces[1].front().position, layer.pieces[1].back().position);
    EXPECT_EQ(layer.pieces[1][0].checkNeeded, 1);
    const fouraxis::CombinedMds middle =
        fouraxis::assembleMiddleCombinedMds(planner, {0, 0, 1}, true, nullptr);
    EXPECT_EQ(middle.layers[0].pieces[0][0].checkNeeded, 1);
    EXPECT_FALSE(middle.layers[0].pieceFlags[0]);
}

} // namespace
