// Holes recognised on a model's plain records, with no scene: their sizes and groups in a
// face-id set, the objects a choice makes of them, their bottom outlines and the model's shells.

#include "FeatureModels.h"

#include <geometry/features/HoleOutlines.h>
#include <geometry/features/HoleSizes.h>

#include <glm/gtc/matrix_transform.hpp>

#include <gtest/gtest.h>

#include <algorithm>

using namespace features;

TEST(HoleSizes, SizesAndGroupsOfASetOnPlainRecords)
{
    const TwoHoles plate(glm::mat4(1.0f));
    const ModelLookup lookup = [&](const std::string &key, ModelFaces &model) {
        if (key != "plate")
            return false;
        model = plate.model;
        return true;
    };
    const FaceIdSet all{{"plate", {1, 2, 3, 4, 5}}, {"other", {1}}};
    const std::vector<HoleSize> sizes = holeSizeList(all, lookup);
    ASSERT_EQ(sizes.size(), 2u);
    EXPECT_NEAR(sizes[0].diameter, 2.0, 1e-3);
    EXPECT_NEAR(sizes[0].depth, 6.0, 1e-3);
    EXPECT_FALSE(sizes[0].isBlind);
    EXPECT_EQ(sizes[0].count, 1);
    EXPECT_NEAR(sizes[1].diameter, 4.0, 1e-3);
    EXPECT_NEAR(sizes[1].depth, 10.0, 1e-3);
    EXPECT_TRUE(sizes[1].isBlind);
    EXPECT_EQ(sizes[1].count, 1);

    const std::vector<HoleGroupKey> keys = holeGroupKeys(all, lookup);
    ASSERT_EQ(keys.size(), 2u);
    const std::int32_t blindGroup = findFaceRecord(plate.ucs, 1)->holeGroup;
    // Without the blind hole's group its wall goes; its floor is no hole face and stays, and a
    // key of a model the lookup does not find keeps its entry.
    const FaceIdSet rest = withoutHoleGroups(all, {{"plate", blindGroup}}, lookup);
    EXPECT_EQ(rest, (FaceIdSet{{"plate", {3, 4, 5}}, {"other", {1}}}));
    EXPECT_EQ(holeSizeList(rest, lookup).size(), 1u);
    EXPECT_EQ(withoutHoleGroups(all, {}, lookup), all);
}

TEST(HoleSizes, ChosenFacesMakeOneObjectPerHoleAndPerOtherFace)
{
    const TwoHoles plate(glm::mat4(1.0f));
    const std::vector<std::int32_t> chosen{3, 2, 4, 1, 5};
    EXPECT_EQ(countHoleObjects(plate.ucs, chosen), 3);
    // Without records every face stands alone.
    EXPECT_EQ(countHoleObjects({}, chosen), 5);
}

TEST(HoleOutlines, EachTouchedHoleGivesItsRimAtItsBottom)
{
    const TwoHoles plate(glm::translate(glm::mat4(1.0f), glm::vec3(0, 0, 1)));
    // The through hole first: the faces reach it first.
    const std::vector<RecognisedHoleOutline> outlines =
        holeOutlines(plate.model, plate.toUcs, {5, 3, 1, 4});
    ASSERT_EQ(outlines.size(), 2u);
    const struct
    {
        double radius, cx, bottom;
        bool flat;
    } expected[] = {{1.0, 10.0, 5.0, false}, {2.0, 0.0, 1.0, true}};
    for (std::size_t k = 0; k < 2; ++k) {
        SCOPED_TRACE(k);
        const RecognisedHoleOutline &o = outlines[k];
        EXPECT_EQ(o.meshName, "plate");
        EXPECT_EQ(o.hasFlatBottom, expected[k].flat);
        EXPECT_NEAR(o.bottomZ, expected[k].bottom, 1e-5);
        // Both halves' rims, their shared seam points once.
        EXPECT_EQ(o.points.size(), 32u);
        double previous = -10.0;
        for (const OutlinePoint &p : o.points) {
            EXPECT_NEAR(std::hypot(p.x - expected[k].cx, p.y), expected[k].radius, 1e-4);
            EXPECT_NEAR(p.z, expected[k].bottom, 1e-5);
            const double angle = std::atan2(p.y, p.x - expected[k].cx);
            EXPECT_GT(angle, previous);
            previous = angle;
        }
    }
    EXPECT_TRUE(holeOutlines(plate.model, plate.toUcs, {3}).empty());

    EXPECT_EQ(modelShells(plate.model), (std::vector<FaceIds>{{1, 2, 3}, {4, 5}}));
    ModelFaces counted = plate.model;
    counted.faceCount = 6;
    EXPECT_TRUE(modelShells(counted).empty());
}
