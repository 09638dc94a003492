/*
 * Drives contact filtering and connection planning with rows of three poses placed at chosen
 * depths on one face of a slotted block. Two tests call filterLayerContacts on a single layer and
 * read the pieces and counters it changes in place; the third passes a set of layers to
 * planFinishConnections and reads the returned result. Each test builds its own fixture, so no
 * state passes between them.
 */
#include "FourAxisFixtures.h"

#include <fouraxis/collision/internal/ToolPoseQuery.h>
#include <fouraxis/layers/internal/FinishConnections.h>

#include <tridexel/CutterShape.h>

#include <gtest/gtest.h>

namespace {

using fouraxis::MdsLayer;
using fouraxis::MdsPose;

// Poses against the block's +x face (x = 20), the tool lying along +x: the planning frame is
// the model frame, the rotary axis z.
MdsPose facePose(float depth, float y)
{
    MdsPose p;
    // Positive depth puts the tip inside the block, negative depth outside: 0.05 gives x = 19.95,
    // -0.5 gives x = 20.5.
    p.position = {20 - depth, y, -15};
    p.direction = {1, 0, 0};
    p.normal = {1, 0, 0};
    p.checkNeeded = 1;
    return p;
}

struct ConnectionFixture
{
    // Members initialise in declaration order and geometry is built from mesh, so mesh has to stay
    // above it.
    std::vector<fouraxis::MeshTriangle> mesh = fouraxistest::deepSlotBlock();
    fouraxis::MeshCollisionGeometry geometry =
        fouraxis::buildMeshCollisionGeometry(mesh, fouraxis::identityPlanningTransform());
    fouraxis::ToolBody cutter{tridexel::makeBallCutter(2, 20, 1)};
    fouraxis::CombinedMds mds;
    ConnectionFixture()
    {
        mds.completed = true;
        mds.sliceAxis = {0, 0, 1};
    }
};

TEST(FinishConnections, ContactsJustInsideTheFaceAreNudgedOutAndTheirLinksChecked)
{
    ConnectionFixture f;
    MdsLayer layer;
    layer.pieces = {{facePose(0.05f, -1), facePose(0.05f, 0), facePose(0.05f, 1)}};
    layer.pieceTags = {5};
    layer.pieceFlags = {true};
    fouraxis::filterLayerContacts(layer, f.mds, f.geometry, f.cutter);
    ASSERT_EQ(layer.pieces.size(), 1u);
    ASSERT_EQ(layer.pieces[0].size(), 3u);
    EXPECT_EQ(layer.pieceTags[0], 5);
    EXPECT_EQ(layer.counters.repairedContacts, 3u);
    EXPECT_EQ(layer.counters.droppedContacts, 0u);
    for (const MdsPose &p : layer.pieces[0]) {
        EXPECT_EQ(p.repaired, 1);
        EXPECT_GT(p.position[0], 20.0f); // moved out along the normal
        // The tips started at x = 19.95, so this allows a shift of at most 0.1 along the normal,
        // plus a little for float rounding.
        EXPECT_LE(p.position[0], 20.05f + 1e-4f);
        const fouraxis::PlanningToolPose q{{p.position[0], p.position[1], p.position[2]},
                                           {1, 0, 0}};
        EXPECT_FALSE(fouraxis::toolPoseCollides(f.geometry, f.cutter, q, 0.002));
    }
    EXPECT_EQ(layer.pieces[0][1].checkedLink, 1);
    // Three poses in a row have two gaps, hence two links.
    EXPECT_EQ(layer.counters.directLocalLinks, 2u);
}

TEST(FinishConnections, APieceThatCannotBeFreedVanishesAndIsCountedDropped)
{
    ConnectionFixture f;
    MdsLayer layer;
    // The tips start at x = 19, twenty times deeper than in the repairable case.
    layer.pieces = {{facePose(1, -1), facePose(1, 0), facePose(1, 1)}};
    fouraxis::filterLayerContacts(layer, f.mds, f.geometry, f.cutter);
    EXPECT_TRUE(layer.pieces.empty());
    EXPECT_EQ(layer.counters.droppedContacts, 3u);
}

TEST(FinishConnections, WithoutFastChecksNothingIsFilteredAndEveryLayerIsClosed)
{
    ConnectionFixture f;
    MdsLayer layer;
    layer.layerIndex = 1;
    layer.pieces = {{facePose(-0.5f, -1), facePose(-0.5f, 0), facePose(-0.5f, 1)}};
    f.mds.layers = {layer};
    fouraxis::FinishConnectionParams params;
    params.fastChecks = false;
    params.cutter = &f.cutter;
    params.geometry = &f.geometry;
    const fouraxis::CombinedMds out = fouraxis::planFinishConnections(f.mds, {}, {0, 0, 1}, params);
    ASSERT_EQ(out.layers.size(), 1u);
    EXPECT_EQ(out.layers[0].pieces[0].size(), 3u);
    EXPECT_EQ(out.layers[0].counters.repairedContacts, 0u);
    EXPECT_EQ(out.totalPoseCount, 3u);
    // front() and back() are undefined on an empty vector, so the test must stop here if there is
    // no loop.
    ASSERT_FALSE(out.layers[0].poseLoop.empty());
    EXPECT_EQ(out.layers[0].poseLoop.front().position, out.layers[0].poseLoop.back().position);
    // The input is left as it was.
    EXPECT_TRUE(f.mds.layers[0].poseLoop.empty());
}

} // namespace
