/*
 * Checks that a gap between two islands, joined artificially by connectLayerRegions, receives
 * extra toolpath pieces from cleanupArtificialBridges, and that unusable bridges are tallied by
 * reason. The fixture builds the joined contours, the bridge records and a matching one-layer
 * path; each test then varies the records, the tool or the contours.
 */
#include <fouraxis/layers/internal/BridgeCleanup.h>

#include <gtest/gtest.h>

#include <cmath>

namespace {

using fouraxis::ArtificialBridge;
using fouraxis::SectionLoop;

// The first point is repeated at the end, which closes the loop.
SectionLoop islandRect(float x, float y0, float z0, float y1, float z1)
{
    return {{x, y0, z0}, {x, y1, z0}, {x, y1, z1}, {x, y0, z1}, {x, y0, z0}};
}

struct BridgeFixture
{
    fouraxis::LayerContourMap contours;
    fouraxis::CombinedMds mds;
    std::vector<ArtificialBridge> bridges;
    BridgeFixture()
    {
        // The islands leave a gap of 3, from y = 10 to 13. Key 2 must match the layerIndex below,
        // since that is how bridges, contours and path layers are paired.
        contours[2] = {islandRect(4, 0, 0, 10, 10), islandRect(4, 13, 0, 23, 10)};
        fouraxis::LayerConnectionReport report;
        fouraxis::connectLayerRegions(contours, {1, 0, 0}, 0.1, &report);
        bridges = report.bridges;
        mds.completed = true;
        mds.sliceAxis = {1, 0, 0};
        fouraxis::MdsLayer layer;
        layer.layerIndex = 2;
        // One empty piece stands for the existing path; the tags and flags hold one entry per
        // piece and must stay the same length.
        layer.pieces = {{}};
        layer.pieceTags = {0};
        layer.pieceFlags = {false};
        mds.layers = {layer};
    }
};

TEST(BridgeCleanup, TheGapTheClosingFilledGetsPiecesBetweenTheIslands)
{
    BridgeFixture f;
    ASSERT_EQ(f.bridges.size(), 1u);
    const fouraxis::BridgeCleanupCounts c =
        fouraxis::cleanupArtificialBridges(f.mds, f.bridges, f.contours, {1, 0, 0}, 0.1f, 0.5f, 20);
    EXPECT_EQ(c.candidates, 1u);
    EXPECT_EQ(c.accepted, 1u);
    const fouraxis::MdsLayer &layer = f.mds.layers[0];
    ASSERT_GE(layer.pieces.size(), 2u);
    EXPECT_EQ(layer.pieceTags.size(), layer.pieces.size());
    // Piece 0 is the fixture's own, so the added ones start at 1; tag -1 sets them apart.
    for (std::size_t k = 1; k < layer.pieces.size(); ++k) {
        EXPECT_EQ(layer.pieceTags[k], -1);
        for (const fouraxis::MdsPose &p : layer.pieces[k]) {
            EXPECT_FLOAT_EQ(p.position[0], 4);
            // Clear of both walls by the tool radius and its margin.
            EXPECT_GE(p.position[1], 10 + 0.51f - 1e-4f);
            EXPECT_LE(p.position[1], 13 - 0.51f + 1e-4f);
            EXPECT_EQ(p.checkNeeded, 1);
        }
    }
}

TEST(BridgeCleanup, ShortMissingAndRepeatedBridgesAreCountedOrIgnored)
{
    BridgeFixture f;
    std::vector<ArtificialBridge> records = f.bridges;
    records.push_back(f.bridges[0]); // the same ends again: ignored, counted nowhere
    ArtificialBridge shortOne = f.bridges[0];
    shortOne.b = shortOne.a;
    shortOne.b[1] += 0.5f;
    records.push_back(shortOne);
    ArtificialBridge elsewhere = f.bridges[0];
    elsewhere.layer = 9; // no such layer
    records.push_back(elsewhere);
    // A tool whose clearance spans the gap: too short to cut along.
    const fouraxis::BridgeCleanupCounts wide =
        fouraxis::cleanupArtificialBridges(f.mds, f.bridges, f.contours, {1, 0, 0}, 0.1f, 2.0f, 20);
    EXPECT_EQ(wide.accepted, 0u);
    // A radius of 2 needs about 2.01 at each wall, 4.02 in all, which is more than the gap of 3.
    EXPECT_EQ(wide.skippedShort, 1u);
    // Material standing in the gap: no sample is clear of it.
    fouraxis::LayerContourMap blocked = f.contours;
    // The block leaves 1 free on either side, while a tool of radius 0.5 needs 0.51 from each
    // wall, 1.02 in all.
    blocked[2].push_back(islandRect(4, 11, -1, 12, 11));
    const fouraxis::BridgeCleanupCounts none =
        fouraxis::cleanupArtificialBridges(f.mds, f.bridges, blocked, {1, 0, 0}, 0.1f, 0.5f, 20);
    EXPECT_EQ(none.skippedClearance, 1u);
    EXPECT_EQ(f.mds.layers[0].pieces.size(), 1u); // nothing added by either
    const fouraxis::BridgeCleanupCounts c =
        fouraxis::cleanupArtificialBridges(f.mds, records, f.contours, {1, 0, 0}, 0.1f, 0.5f, 20);
    // All four records count as candidates, but the outcomes add up to three because the repeated
    // one gets none. The record for the absent layer ends up under skippedClearance.
    EXPECT_EQ(c.candidates, 4u);
    EXPECT_EQ(c.accepted, 1u);
    EXPECT_EQ(c.skippedShort, 1u);
    EXPECT_EQ(c.skippedClearance, 1u);
    EXPECT_EQ(c.skippedDirection, 0u);
}

} // namespace
