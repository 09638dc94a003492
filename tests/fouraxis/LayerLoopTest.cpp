/*
 * Checks how poses are joined by links and how a layer's pieces become one closed loop of poses.
 * LayerLinks is built over a layer, a program and settings; append and linkPoses write into that
 * layer's poseLoop and counters, which the tests then read. The start pose has to be appended
 * before linkPoses, which adds just what follows it. assembleLayerLoop does the whole job for the
 * pieces stored in a layer. Most cases lie in the plane x = 0 with X as slice axis; the checker
 * case uses Z.
 */
#include "FourAxisFixtures.h"

#include <fouraxis/layers/internal/LayerLoop.h>

#include <tridexel/CutterShape.h>

#include <gtest/gtest.h>

#include <cmath>

namespace {

using fouraxis::MdsLayer;
using fouraxis::MdsPose;
using fouraxis::Vec3;

MdsPose pose(float y, float z, const Vec3 &direction = {0, 0, 1})
{
    MdsPose p;
    p.position = {0, y, z};
    p.direction = direction;
    p.checkNeeded = 1;
    return p;
}

// Gives n + 1 poses with both ends included, so line(0, 4, 12, 8) is nine poses 0.5 apart. n must
// be at least 1, because the step divides by it.
std::vector<MdsPose> line(float y0, float y1, float z, int n, const Vec3 &direction = {0, 0, 1})
{
    std::vector<MdsPose> out;
    for (int i = 0; i <= n; ++i)
        out.push_back(pose(y0 + (y1 - y0) * float(i) / float(n), z, direction));
    return out;
}

// Common setup without a collision checker. The square is a closed section loop that repeats its
// first point; settings may point at it, so the fixture has to outlive the call that uses those
// settings.
struct LoopFixture
{
    fouraxis::CombinedMds program;
    fouraxis::LayerLoopSettings settings;
    std::vector<fouraxis::SectionLoop> square = {
        {{0, 0, 0}, {0, 10, 0}, {0, 10, 10}, {0, 0, 10}, {0, 0, 0}}};
    LoopFixture()
    {
        // The slice axis and the plane frame must come from the same axis, the one normal to the x
        // = 0 plane in which pose() places its points.
        program.sliceAxis = {1, 0, 0};
        settings.frame = fouraxis::planeFrameFromAxis({1, 0, 0});
        settings.spacing = 0.1f;
        settings.toolLength = 20;
    }
};

TEST(LayerLinks, APoseLinkedToItselfAppearsOnce)
{
    LoopFixture s;
    MdsLayer layer;
    fouraxis::LayerLinks links(layer, s.program, s.settings);
    const MdsPose p = pose(3, 12);
    links.append(p);
    links.linkPoses(p, p);
    EXPECT_EQ(layer.poseLoop.size(), 1u);
}

TEST(LayerLinks, WithoutChecksEveryLinkIsAStraightFeedEveryLinkTolerance)
{
    LoopFixture s;
    MdsLayer layer;
    fouraxis::LayerLinks links(layer, s.program, s.settings);
    const MdsPose a = pose(0, 12), b = pose(1, 12);
    links.append(a);
    links.linkPoses(a, b);
    // One pose from append plus ten from linkPoses: 1 mm of travel at a spacing of 0.1.
    ASSERT_EQ(layer.poseLoop.size(), 11u); // 0.1 mm steps
    for (const MdsPose &p : layer.poseLoop)
        EXPECT_EQ(p.rapid, 0);
    EXPECT_EQ(layer.poseLoop.back().position, b.position);
    EXPECT_EQ(layer.counters.safetyRetracts, 0u);
}

TEST(LayerLinks, SafetyTransferTakesTheShorterArcOnACylinderOfAtLeastOneMillimetre)
{
    for (float radius : {30.0f, 0.5f}) {
        LoopFixture s;
        // Without this the short hop could be joined by a straight feed, as in the test above, and
        // no transfer would be made.
        s.settings.skipDirectTest = true;
        s.settings.safetyRadius = radius;
        MdsLayer layer;
        fouraxis::LayerLinks links(layer, s.program, s.settings);
        // Either side of -Y, where the angles jump by a turn: pointing away from the axis.
        const float c = std::cos(0.3f), sn = std::sin(0.3f);
        // Both poses sit 0.5 from the axis, 0.3 rad either side of -Y, at angles of about +2.84
        // and -2.84. The short arc between them is 0.6 rad, while plain subtraction of the angles
        // suggests about 5.68.
        MdsPose from2 = pose(-0.5f * c, 0.5f * sn, {0, -c, sn});
        MdsPose to2 = pose(-0.5f * c, -0.5f * sn, {0, -c, -sn});
        links.append(from2);
        links.linkPoses(from2, to2);
        EXPECT_EQ(layer.counters.safetyRetracts, 1u);
        EXPECT_EQ(layer.poseLoop.back().position, to2.position);
        EXPECT_EQ(layer.poseLoop.back().direction, to2.direction);
        // A radius of 30 is used as given; 0.5 is raised to 1.
        const float r = std::max(1.0f, radius);
        float widest = 0, farthest = 0;
        for (const MdsPose &p : layer.poseLoop) {
            // Measures the angle from -Y, with remainder folding it into half a turn either way.
            // The ends give 0.3, and a path round the other side would reach about 3.14.
            widest = std::max(widest, std::fabs(std::remainder(
                                          std::atan2(p.position[2], p.position[1]) - float(M_PI),
                                          2 * float(M_PI))));
            farthest = std::max(farthest, std::hypot(p.position[1], p.position[2]));
        }
        EXPECT_LE(widest, 0.31f) << radius; // never the long way round
        EXPECT_NEAR(farthest, r, 1e-4) << radius;
    }
}

TEST(LayerLinks, WithACheckerATurnOfMoreThanFiveDegreesIsNeverAStraightFeed)
{
    // Planning frame = model frame, rotary axis z; the poses lie axially clear of the block.
    const auto mesh = fouraxistest::deepSlotBlock();
    const fouraxis::MeshCollisionGeometry geometry =
        fouraxis::buildMeshCollisionGeometry(mesh, fouraxis::identityPlanningTransform());
    const fouraxis::ToolBody tool(tridexel::makeBallCutter(2, 20, 1));
    fouraxis::CombinedMds program;
    program.sliceAxis = {0, 0, 1};
    // Ten degrees, twice the limit named in the test, while the tips are just 0.5 apart: the turn
    // is what rules out a straight feed.
    const float a = 10 * 3.14159265f / 180;
    MdsPose from, to;
    from.position = {5, 0, 60};
    from.direction = {1, 0, 0};
    to.position = {5, 0.5f, 60};
    to.direction = {std::cos(a), std::sin(a), 0};
    // The refusal by testLink is the same in both modes; fast decides which kind of link replaces
    // the straight feed.
    for (bool fast : {false, true}) {
        fouraxis::LayerLoopSettings settings;
        settings.frame = fouraxis::planeFrameFromAxis({0, 0, 1});
        settings.spacing = 0.1f;
        settings.toolLength = 20;
        settings.safetyRadius = 40;
        settings.checker = &geometry;
        settings.cutter = &tool;
        settings.fast = fast;
        MdsLayer layer;
        fouraxis::LayerLinks links(layer, program, settings);
        EXPECT_TRUE(links.testLink(from, to).problem);
        links.append(from);
        links.linkPoses(from, to);
        EXPECT_EQ(layer.poseLoop.back().position, to.position);
        if (fast) {
            // A planned link through the collision services, its poses marked as checked.
            EXPECT_EQ(layer.counters.directLocalLinks + layer.counters.liftedLinks, 1u);
            EXPECT_EQ(layer.poseLoop.back().checkedLink, 1);
        } else {
            EXPECT_EQ(layer.counters.safetyRetracts, 1u);
        }
    }
}

TEST(LayerLoop, EmptyPiecesGiveAnEmptyLoopAndOnePieceIsClosed)
{
    LoopFixture s;
    MdsLayer empty;
    empty.pieces = {{}, {}};
    fouraxis::assembleLayerLoop(empty, s.program, s.settings);
    EXPECT_TRUE(empty.poseLoop.empty());

    MdsLayer one;
    one.pieces = {line(0, 2, 12, 4)};
    fouraxis::assembleLayerLoop(one, s.program, s.settings);
    // The piece itself has five poses, so a longer loop shows that a closing link back to the
    // start was added.
    ASSERT_GT(one.poseLoop.size(), 5u);
    EXPECT_EQ(one.poseLoop.front().position, one.poseLoop.back().position);
}

TEST(LayerLoop, AShortPieceUnreachableAtBothEndsIsDroppedUnlessItIsTagged)
{
    // Tag 0 lets the short piece be dropped, -1 keeps it despite the same blocked links.
    for (int tag : {0, -1}) {
        LoopFixture s;
        s.settings.linkChecks = true;
        // The links are tested against this section, so it must be set for the piece below the
        // square to count as unreachable.
        s.settings.material = &s.square;
        MdsLayer layer;
        // Above the square, a short piece under it, and above again: reaching the short one
        // crosses the material both ways.
        layer.pieces = {line(0, 4, 12, 8), line(5, 5.5f, -2, 2, {0, 0, -1}), line(6, 10, 12, 8)};
        layer.pieceTags = {0, tag, 0};
        fouraxis::assembleLayerLoop(layer, s.program, s.settings);
        // Dropping empties the piece in the layer itself, so the number of pieces and their tags
        // stay aligned.
        EXPECT_EQ(layer.pieces[1].empty(), tag == 0) << tag;
        bool visitsShort = false;
        // Exact comparison works here because the first pose of the short piece is computed as 5 +
        // 0.5 * 0, and both 5 and -2 are exact floats.
        for (const MdsPose &p : layer.poseLoop)
            visitsShort = visitsShort || (p.position[2] == -2.0f && p.position[1] == 5.0f);
        EXPECT_EQ(visitsShort, tag != 0) << tag;
        EXPECT_EQ(layer.poseLoop.front().position, layer.poseLoop.back().position);
    }
}

} // namespace
