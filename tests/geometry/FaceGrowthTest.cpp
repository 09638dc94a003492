// What a picked face grows into on plain records: its chain over the faces of its class and
// the faces of its feature class, and the finishing filter and tolerances that stop them.

#include "FeatureModels.h"

#include <geometry/features/FaceGrowth.h>

#include <gtest/gtest.h>

using namespace features;

namespace {

using Ids = std::vector<std::int32_t>;

} // namespace

TEST(FaceGrowth, ChainRunsOverTheWallsOfThePickedClass)
{
    const WalledPocket pocket(4.0, glm::mat4(1.0f));
    const FaceMatchSettings settings;
    const FaceGrowth walls = faceChain(pocket.model, 2, settings, false);
    EXPECT_TRUE(walls.adds);
    // Breadth first: the two ends beside the picked side, then the far side.
    EXPECT_EQ(walls.added, (Ids{2, 4, 5, 3}));
    EXPECT_TRUE(walls.removed.empty());
    // The floor has no flat neighbour; a finishing filter keeps the walls from growing.
    EXPECT_EQ(faceChain(pocket.model, 1, settings, false).added, (Ids{1}));
    EXPECT_EQ(faceChain(pocket.model, 2, settings, true).added, (Ids{2}));
    // A face without a record grows into nothing and changes nothing.
    const FaceGrowth none = faceChain(pocket.model, 9, settings, false);
    EXPECT_FALSE(none.adds);
    EXPECT_TRUE(none.added.empty() && none.removed.empty());
}

TEST(FaceGrowth, HoleWallsOfSimilarSizeJoinThePick)
{
    const TwoHoles plate(glm::mat4(1.0f));
    FaceMatchSettings settings;
    EXPECT_EQ(similarFeatureFaces(plate.model, 4, settings, false).added, (Ids{4, 1, 2, 5}));
    settings.holeRadiusTolerance = 0.5;
    EXPECT_EQ(similarFeatureFaces(plate.model, 4, settings, false).added, (Ids{4, 5}));
    EXPECT_EQ(featureClass(findFaceRecord(plate.ucs, 1), settings), 0);
    EXPECT_EQ(featureClass(findFaceRecord(plate.ucs, 3), settings), 2);
    EXPECT_EQ(featureClass(nullptr, settings), 4);

    // A shaded pick stands alone: it leaves unless shaded faces are allowed.
    std::vector<FaceRecord> shaded = plate.ucs;
    findFaceRecord(shaded, 4)->topShaded = true;
    ModelFaces covered = plate.model;
    covered.ucsRecords = &shaded;
    const FaceGrowth dropped = similarFeatureFaces(covered, 4, settings, false);
    EXPECT_FALSE(dropped.adds);
    EXPECT_EQ(dropped.removed, (Ids{4}));
    settings.allowShadedFace = true;
    EXPECT_EQ(similarFeatureFaces(covered, 4, settings, false).added, (Ids{4}));
}

TEST(FaceGrowth, SameBoundsTakeFacesOfTheReferencesHeightAndSize)
{
    const WalledPocket pocket(4.0, glm::mat4(1.0f));
    const FaceRecord &side = *findFaceRecord(pocket.ucs, 2);
    const struct
    {
        bool centreZ, size, finishing;
        Ids faces;
    } cases[] = {
        {false, false, false, {}},
        {true, false, false, {2, 3, 4, 5}}, // every wall is centred at z = 2.5
        {false, true, false, {2, 3}},       // the long sides; a turned box counts alike
        {true, true, false, {2, 3}},
        {true, false, true, {}}, // walls are finishing walls
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.faces.size());
        FaceMatchSettings settings;
        settings.sameBoundsCenterZ = c.centreZ;
        settings.sameBoundsSize = c.size;
        EXPECT_EQ(sameBoundsFaces(pocket.ucs, side, settings, c.finishing), c.faces);
    }
    FaceRecord unbounded = side;
    unbounded.boxValid = false;
    EXPECT_FALSE(isFaceBoxValid(unbounded));
}
