// What the object collectors read of a model on plain records: the hole groups a drilling
// choice lists, and the vertical faces along a contour.

#include "FeatureModels.h"

#include <geometry/features/HoleRecords.h>

#include <gtest/gtest.h>

#include <limits>

using namespace features;

namespace {

using Ids = std::vector<std::int32_t>;

} // namespace

TEST(HoleRecords, EachUnshadedHoleGroupIsMeasured)
{
    const TwoHoles plate(glm::mat4(1.0f));
    const FaceMatchSettings settings;
    const std::vector<SelectableHoleRecord> holes =
        selectableHoleRecords(plate.model, 0.1, settings);
    ASSERT_EQ(holes.size(), 2u);
    EXPECT_EQ(holes[0].meshName, "plate");
    EXPECT_EQ(holes[0].faceIds, (Ids{1, 2}));
    EXPECT_NEAR(holes[0].diameter, 4.0, 1e-3);
    EXPECT_NEAR(holes[0].depth, 10.0, 1e-5);
    EXPECT_TRUE(holes[0].hasFlatBottom);
    EXPECT_EQ(holes[0].bottomFaceIds, (Ids{3}));
    ASSERT_TRUE(holes[0].centerValid);
    EXPECT_NEAR(holes[0].centerX, 0.0, 1e-3);
    EXPECT_NEAR(holes[0].centerY, 0.0, 1e-3);
    EXPECT_EQ(holes[1].faceIds, (Ids{4, 5}));
    EXPECT_NEAR(holes[1].bottom, 4.0, 1e-5);
    EXPECT_NEAR(holes[1].centerX, 10.0, 1e-3);
    EXPECT_FALSE(holes[1].hasFlatBottom);
    EXPECT_TRUE(holes[1].bottomFaceIds.empty());

    // Narrower than asked, or shaded from the top: not listed.
    EXPECT_EQ(selectableHoleRecords(plate.model, 3.0, settings).size(), 1u);
    std::vector<FaceRecord> shaded = plate.ucs;
    findFaceRecord(shaded, 2)->topShaded = true;
    ModelFaces covered = plate.model;
    covered.ucsRecords = &shaded;
    const std::vector<SelectableHoleRecord> seen = selectableHoleRecords(covered, 0.1, settings);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].faceIds, (Ids{4, 5}));
}

TEST(HoleRecords, WallsAlongAContourAreThoseWithAnEdgeOnIt)
{
    const WalledPocket pocket(4.0, glm::mat4(1.0f));
    const FaceMatchSettings settings;
    const std::vector<glm::dvec2> outline{{0, 0}, {10, 0}, {10, 4}, {0, 4}};
    EXPECT_EQ(contourWalls(pocket.model, pocket.toUcs, 0.5, outline, 0.25, settings),
              (Ids{2, 3, 4, 5}));
    // Along the first side only: the end walls meet it with no edge in plan.
    const std::vector<glm::dvec2> side{{0, 0}, {10, 0}, {10, -1}, {0, -1}};
    EXPECT_EQ(contourWalls(pocket.model, pocket.toUcs, 0.5, side, 0.25, settings), (Ids{2}));
    EXPECT_DOUBLE_EQ(squaredDistanceToContour({5, 3}, outline), 1.0);
    EXPECT_EQ(squaredDistanceToContour({5, 3}, {}), std::numeric_limits<double>::max());
}
