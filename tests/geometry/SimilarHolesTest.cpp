// Which holes and thread walls of a model are like a picked one under the choice's match
// switches, on plain records: the scene's pick adds no rule of its own.

#include "FeatureModels.h"

#include <geometry/features/ThreadWalls.h>

#include <gtest/gtest.h>

using namespace features;

namespace {

using Ids = std::vector<std::int32_t>;

FeatureCache choiceWith(bool sameDiameter, bool sameDepth, bool allSimilar)
{
    FeatureCache choice;
    choice.setMatchSwitches(sameDiameter, sameDepth, allSimilar);
    return choice;
}

} // namespace

TEST(SimilarHoles, MatchSwitchesPickTheHolesLikeTheReference)
{
    const TwoHoles plate(glm::mat4(1.0f));
    const FaceRecord &blind = *findFaceRecord(plate.ucs, 1);
    const FaceRecord &through = *findFaceRecord(plate.ucs, 4);
    const struct
    {
        bool sameDiameter, sameDepth, allSimilar;
        const FaceRecord *reference;
        Ids faces;
    } cases[] = {
        {false, false, false, &blind, {1, 2}},     // the picked hole alone
        {false, false, true, &blind, {1, 2, 4, 5}}, // every hole
        {true, false, false, &through, {4, 5}},    // diameter 2 only
        {false, true, false, &blind, {1, 2}},      // depth 10 only
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.faces.size());
        const FeatureCache choice = choiceWith(c.sameDiameter, c.sameDepth, c.allSimilar);
        EXPECT_EQ(similarHoleFaces(plate.ucs, "plate", *c.reference, true, true, choice), c.faces);
    }

    // An excluded hole is skipped only when asked; a shaded one always.
    FeatureCache all = choiceWith(false, false, true);
    all.setExcludedHoles({{"plate", blind.holeGroup}});
    EXPECT_TRUE(isHoleGroupExcluded(all, "plate", blind.holeGroup));
    EXPECT_FALSE(isHoleGroupExcluded(all, "other", blind.holeGroup));
    EXPECT_EQ(similarHoleFaces(plate.ucs, "plate", blind, true, true, all), (Ids{4, 5}));
    EXPECT_EQ(similarHoleFaces(plate.ucs, "plate", blind, true, false, all), (Ids{1, 2, 4, 5}));
    std::vector<FaceRecord> shaded = plate.ucs;
    findFaceRecord(shaded, 5)->topShaded = true;
    EXPECT_EQ(similarHoleFaces(shaded, "plate", blind, true, false, all), (Ids{1, 2}));
}

TEST(SimilarHoles, ThreadWallsMatchByDiameterAndDepth)
{
    const TwoHoles plate(glm::mat4(1.0f));
    const std::vector<ThreadWallGroup> walls =
        threadWallGroups(plate.ucs, plate.records, plate.neighbours);
    ASSERT_EQ(walls.size(), 2u);
    const ThreadWallGroup &blind = walls[0];
    const ThreadWallGroup &through = walls[1];
    ASSERT_EQ(blind.faces, (Ids{1, 2}));

    EXPECT_TRUE(isSimilarThreadWall(through, through, 4, true, choiceWith(false, false, false)));
    EXPECT_FALSE(isSimilarThreadWall(through, blind, 1, true, choiceWith(false, false, false)));
    // The same pick on another model is not the picked wall.
    EXPECT_FALSE(isSimilarThreadWall(blind, blind, 1, false, choiceWith(false, false, false)));
    EXPECT_TRUE(isSimilarThreadWall(through, blind, 1, true, choiceWith(false, false, true)));
    EXPECT_FALSE(isSimilarThreadWall(through, blind, 1, true, choiceWith(true, false, false)));
    EXPECT_FALSE(isSimilarThreadWall(through, blind, 1, true, choiceWith(false, true, false)));
    ThreadWallGroup boss = blind;
    boss.fromHole = false;
    EXPECT_FALSE(isSimilarThreadWall(boss, blind, 1, true, choiceWith(false, false, true)));
}
