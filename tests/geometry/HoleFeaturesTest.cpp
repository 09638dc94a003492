// Holes recognised on a model's plain records, with no scene: measured in the user frame, told
// blind from through, their sizes and groups in a face-id set, their bottom outlines and the
// model's shells.

#include "FeatureModels.h"

#include <geometry/features/HoleFeatures.h>
#include <geometry/features/HoleOutlines.h>
#include <geometry/features/HoleSizes.h>

#include <glm/gtc/matrix_transform.hpp>

#include <gtest/gtest.h>

#include <algorithm>

using namespace features;

namespace {

const HoleFeature *holeWith(const std::vector<HoleFeature> &holes, std::int32_t face)
{
    const auto it = std::find_if(holes.begin(), holes.end(), [&](const HoleFeature &h) {
        return std::binary_search(h.faceIds.begin(), h.faceIds.end(), face);
    });
    return it == holes.end() ? nullptr : &*it;
}

} // namespace

TEST(HoleFeatures, BlindAndThroughHolesAreMeasuredInTheUserFrame)
{
    // Raised by 5 and turned about z: sizes stay, the openings move with the model.
    const glm::mat4 world = glm::rotate(glm::translate(glm::mat4(1.0f), glm::vec3(0, 0, 5)),
                                        float(kPatchPi / 2), glm::vec3(0, 0, 1));
    const TwoHoles plate(world);
    const std::vector<HoleFeature> holes = holeFeaturesOf(plate.model);
    ASSERT_EQ(holes.size(), 2u);

    const HoleFeature *blind = holeWith(holes, 1);
    ASSERT_NE(blind, nullptr);
    EXPECT_EQ(blind->faceIds, (std::vector<std::int32_t>{1, 2}));
    EXPECT_EQ(blind->meshId, "plate");
    EXPECT_NEAR(blind->diameter, 4.0, 1e-3);
    EXPECT_NEAR(blind->depth, 10.0, 1e-3);
    EXPECT_FALSE(blind->isThrough);
    EXPECT_TRUE(blind->hasFlatBottom);
    EXPECT_NEAR(blind->top.x, 0.0, 1e-3);
    EXPECT_NEAR(blind->top.y, 0.0, 1e-3);
    EXPECT_NEAR(blind->top.z, 15.0, 1e-3);
    EXPECT_NEAR(blind->axis.z, 1.0, 1e-6);

    const HoleFeature *through = holeWith(holes, 4);
    ASSERT_NE(through, nullptr);
    EXPECT_EQ(through->faceIds, (std::vector<std::int32_t>{4, 5}));
    EXPECT_NEAR(through->diameter, 2.0, 1e-3);
    EXPECT_NEAR(through->depth, 6.0, 1e-3);
    EXPECT_TRUE(through->isThrough);
    EXPECT_FALSE(through->hasFlatBottom);
    // x = 10 turned a quarter about z lies at y = 10.
    EXPECT_NEAR(through->top.x, 0.0, 1e-3);
    EXPECT_NEAR(through->top.y, 10.0, 1e-3);
    EXPECT_NEAR(through->top.z, 15.0, 1e-3);
    EXPECT_NE(blind->holeGroup, through->holeGroup);
}

TEST(HoleFeatures, SetTakesTheHolesItTouchesOnceFromModelsItNames)
{
    const TwoHoles plate(glm::mat4(1.0f));
    int asked = 0;
    const ModelLookup lookup = [&](const std::string &key, ModelFaces &model) {
        ++asked;
        if (key != "plate")
            return false;
        model = plate.model;
        return true;
    };
    // The floor and a wall face of the blind hole, a face no model has, an unknown model.
    const std::vector<HoleFeature> holes =
        holeFeatures({{"plate", {3, 2, 2, 99}}, {"other", {4}}, {"", {1}}}, lookup);
    ASSERT_EQ(holes.size(), 1u);
    EXPECT_EQ(holes[0].faceIds, (std::vector<std::int32_t>{1, 2}));
    // The empty key names no model and is not asked for.
    EXPECT_EQ(asked, 2);

    EXPECT_TRUE(holeFeatures({{"plate", {3}}}, lookup).empty());
    ModelFaces none;
    EXPECT_TRUE(holeFeaturesOf(none).empty());
}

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
