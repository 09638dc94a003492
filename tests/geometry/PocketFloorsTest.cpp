// Pocket floors on a model's plain records, with no scene: the floor closed by walls, its size
// and depth in the user frame, and narrow pockets left out of the flat faces of a model.

#include "FeatureModels.h"

#include <geometry/features/PocketFloors.h>

#include <glm/gtc/matrix_transform.hpp>

#include <gtest/gtest.h>

using namespace features;

TEST(PocketFloors, FloorClosedByWallsIsMeasuredInTheUserFrame)
{
    const WalledPocket pocket(4.0, glm::translate(glm::mat4(1.0f), glm::vec3(1, 2, 3)));
    const FaceMatchSettings settings;
    const std::vector<PocketFloor> floors =
        pocketFloors(pocket.model, pocket.toUcs, {1, 2, 3, 4, 5}, true, settings);
    ASSERT_EQ(floors.size(), 1u);
    const PocketFloor &f = floors[0];
    EXPECT_EQ(f.meshName, "pocket");
    EXPECT_EQ(f.faceIds, (std::vector<std::int32_t>{1}));
    EXPECT_EQ(f.wallFaceIds, (std::vector<std::int32_t>{2, 3, 4, 5}));
    EXPECT_NEAR(f.floorZ, 3.0, 1e-5);
    EXPECT_NEAR(f.topZ, 8.0, 1e-5);
    EXPECT_NEAR(f.depth, 5.0, 1e-5);
    EXPECT_NEAR(f.width, 4.0, 1e-5);
    EXPECT_NEAR(f.minX, 1.0, 1e-5);
    EXPECT_NEAR(f.maxY, 6.0, 1e-5);
    EXPECT_FALSE(f.isHoleBottom);

    // A floor one wall short of closed is no pocket's.
    std::vector<std::vector<std::int32_t>> open = pocket.neighbours;
    open[0].push_back(6);
    ModelFaces leaky = pocket.model;
    leaky.adjacency = &open;
    EXPECT_TRUE(pocketFloors(leaky, pocket.toUcs, {1}, true, settings).empty());
}

TEST(PocketFloors, NarrowPocketFloorsLeaveTheFlatFaces)
{
    const FaceMatchSettings settings;
    const struct
    {
        double width;
        std::vector<std::int32_t> flat;
    } cases[] = {{4.0, {1}}, {3.0, {}}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.width);
        const WalledPocket pocket(c.width, glm::mat4(1.0f));
        EXPECT_EQ(facesOfKind(pocket.model, pocket.toUcs, FaceKindFilter::HorizontalPlanes,
                              settings),
                  c.flat);
        // The walls are neither flat nor oblique.
        EXPECT_TRUE(facesOfKind(pocket.model, pocket.toUcs, FaceKindFilter::InclinedPlanes,
                                settings)
                        .empty());
    }
}
