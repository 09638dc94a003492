// Vertical walls on a model's plain records, with no scene: upright faces merged where they
// meet, hole walls measured and sorted by size, and the height of a face.

#include "FeatureModels.h"

#include <geometry/features/VerticalWalls.h>

#include <glm/gtc/matrix_transform.hpp>

#include <gtest/gtest.h>

using namespace features;

// The sides 2 to 5 of the pocket meet at its corners, so they come back as one wall with sorted
// ids and not as four. The placement moves the pocket up by 2 in z, and the height range expected
// below starts at that 2.
TEST(VerticalWalls, PocketSidesMergeIntoOneOpenWall)
{
    const WalledPocket pocket(4.0, glm::translate(glm::mat4(1.0f), glm::vec3(0, 0, 2)));
    const FaceMatchSettings settings;
    const std::vector<WallFeature> walls =
        collectWalls(pocket.model, pocket.toUcs, WallCollectOptions(), nullptr, settings, false);
    ASSERT_EQ(walls.size(), 1u);
    EXPECT_EQ(walls[0].faceIds, (std::vector<std::int32_t>{2, 3, 4, 5}));
    EXPECT_EQ(walls[0].kind, WallKind::PlanarWall);
    EXPECT_FALSE(walls[0].isClosed);
    ASSERT_TRUE(walls[0].hasHeightRange);
    EXPECT_NEAR(walls[0].zMin, 2.0, 1e-5);
    EXPECT_NEAR(walls[0].zMax, 7.0, 1e-5);

    // The four sides are planar walls, so turning planar walls off leaves nothing to collect.
    WallCollectOptions noPlanes;
    noPlanes.allowPlanar = false;
    EXPECT_TRUE(collectWalls(pocket.model, pocket.toUcs, noPlanes, nullptr, settings, false).empty());
    // Faces the caller left out are no wall's: two sides meeting at a corner are left.
    WallCollectOptions without;
    // The exclusions are keyed by model: 2 and 4 under "pocket" drop out, while 3 under "other"
    // does not touch this pocket's own face 3.
    without.excludedFaces = {{"pocket", {2, 4}}, {"other", {3}}};
    const std::vector<WallFeature> rest =
        collectWalls(pocket.model, pocket.toUcs, without, nullptr, settings, false);
    ASSERT_EQ(rest.size(), 1u);
    EXPECT_EQ(rest[0].faceIds, (std::vector<std::int32_t>{3, 5}));
}

// The default options keep just the hole of diameter 4, whose faces 1 and 2 close into one wall.
// The hole of diameter 2 appears once the diameter filter is off.
TEST(VerticalWalls, HoleWallsAreMeasuredAndSmallOnesLeftOut)
{
    const TwoHoles plate(glm::mat4(1.0f));
    const FaceMatchSettings settings;
    const std::vector<WallFeature> large =
        collectWalls(plate.model, plate.toUcs, WallCollectOptions(), nullptr, settings, false);
    ASSERT_EQ(large.size(), 1u);
    EXPECT_EQ(large[0].faceIds, (std::vector<std::int32_t>{1, 2}));
    EXPECT_EQ(large[0].kind, WallKind::HoleWall);
    EXPECT_TRUE(large[0].isClosed);
    ASSERT_TRUE(large[0].hasDiameter);
    EXPECT_NEAR(large[0].diameter, 4.0, 1e-3);
    EXPECT_NEAR(large[0].height, 10.0, 1e-5);

    WallCollectOptions any;
    any.filterHoleDiameter = false;
    EXPECT_EQ(collectWalls(plate.model, plate.toUcs, any, nullptr, settings, false).size(), 2u);
    // The face set narrows the collection to face 4. It goes with the unfiltered options, since
    // the default filter would drop this small hole.
    const std::set<std::int32_t> only{4};
    const std::vector<WallFeature> picked =
        collectWalls(plate.model, plate.toUcs, any, &only, settings, false);
    ASSERT_EQ(picked.size(), 1u);
    EXPECT_EQ(picked[0].faceIds, (std::vector<std::int32_t>{4}));
    EXPECT_NEAR(picked[0].diameter, 2.0, 1e-3);

    double low = 0.0, high = 0.0;
    ASSERT_TRUE(faceHeightRange(plate.model, 4, plate.toUcs, low, high));
    EXPECT_NEAR(low, 4.0, 1e-5);
    EXPECT_NEAR(high, 10.0, 1e-5);
    // An id without a height range is answered with false, so callers must check the result before
    // using low and high.
    EXPECT_FALSE(faceHeightRange(plate.model, 9, plate.toUcs, low, high));
}
