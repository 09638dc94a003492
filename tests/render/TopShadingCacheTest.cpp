// The top shading of model meshes as recognition asks for it: results reused while the model,
// the user axis and the angles hold, the route chosen by what the scene may read, and the
// caches kept apart per mesh even when names repeat.

#include "SceneFixture.h"

#include <render/primitives/Geometry.h>
#include <render/scene/ModelFaceRecords.h>
#include <render/scene/TopShadingCache.h>

#include <glm/gtc/matrix_transform.hpp>

namespace {

// 1: an open floor at z 0; 2: a floor at z 0 under 3, a bridge (downward face) at z 5.
Mesh *bridgeModel(const std::string &name)
{
    std::vector<glm::vec3> positions;
    std::vector<float> ids;
    std::vector<std::uint32_t> indices;
    // Each face gets its own four vertices because the face number is stored per vertex; shared
    // corners could carry only one number.
    const auto quad = [&](glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d, float id) {
        const std::uint32_t first = static_cast<std::uint32_t>(positions.size());
        for (const glm::vec3 &p : {a, b, c, d}) {
            positions.push_back(p);
            ids.push_back(id);
        }
        for (std::uint32_t k : {0u, 1u, 2u, 0u, 2u, 3u})
            indices.push_back(first + k);
    };
    quad({0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, 1);
    quad({12, 0, 0}, {22, 0, 0}, {22, 10, 0}, {12, 10, 0}, 2);
    // The corners run clockwise seen from above, so the normal points down. The bridge spans x 14
    // to 20 over a floor from 12 to 22, leaving a strip of that floor uncovered on both sides.
    quad({14, 0, 5}, {14, 10, 5}, {20, 10, 5}, {20, 0, 5}, 3);
    return faceNumberedMesh(name, positions, indices, ids, 3);
}

} // namespace

class TopShadingCacheTest : public SceneTest
{
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        model = bridgeModel("Faces");
        ASSERT_TRUE(scene->add(model));
        // The records must exist before shading is asked for, since the results are written into
        // them.
        ASSERT_TRUE(buildFaceRecordsFromMesh(model, scene.get()));
    }
    // A STEP route that marks every treated face shaded and counts its calls.
    void fakeStepRoute(bool succeeds)
    {
        // Accepts every name, so a test that needs refusal must replace this function after the
        // call.
        scene->faceFeatureSources.isProjectFile = [](const std::string &) { return true; };
        scene->faceFeatureSources.shadeFromStep =
            [this, succeeds](const std::string &, std::vector<FaceRecord> &records,
                             const std::vector<std::vector<std::int32_t>> &,
                             const features::UcsTransform &, double, double,
                             const std::vector<std::int32_t> &) {
                ++stepCalls;
                // The marks are set even when the route reports failure, so a test can see whether
                // the fallback overwrote them.
                for (FaceRecord &r : records)
                    r.topShaded = true;
                return succeeds;
            };
    }
    // With compute false the call may only answer from the cache, so its result tells whether a
    // slot was valid.
    bool shade(int mode, bool compute = true, double angle = 1.0)
    {
        return updateTopShading(model, scene.get(), angle, angle, mode, topshading::kTagBatch,
                                compute);
    }
    Mesh *model = nullptr;
    int stepCalls = 0;
};

TEST_F(TopShadingCacheTest, MeshRouteShadesTheFloorUnderTheBridge)
{
    ASSERT_TRUE(shade(1));
    // Records are in face order, so index 0 is the open floor and index 1 the floor under the
    // bridge. The bridge, face 3, is named as the cover.
    EXPECT_FALSE(model->ucsFaceRecords[0].topShaded);
    EXPECT_TRUE(model->ucsFaceRecords[1].topShaded);
    EXPECT_EQ(model->ucsFaceRecords[1].shadingFaceId, 3);
    EXPECT_TRUE(ensureFeatureTopShading(model, scene.get()));

    // A mesh without records has nothing to shade and counts as done, as does a null mesh. A
    // hidden model, checked last, is refused instead.
    Mesh bare("bare", nullptr, MeshKind::FaceSelectable);
    EXPECT_TRUE(updateTopShading(&bare, scene.get(), 1, 1, 0, topshading::kTagChain, true));
    EXPECT_TRUE(updateTopShading(nullptr, scene.get(), 1, 1, 0, topshading::kTagChain, true));
    model->setVisible(false);
    EXPECT_FALSE(ensureFeatureTopShading(model, scene.get()));
}

TEST_F(TopShadingCacheTest, SlotServesWhileAnglesAndAxisHold)
{
    ASSERT_TRUE(shade(0, true, 5.0));
    // A mark in the slot shows whether it served the next call.
    model->wallFeatureFaces[0] = 1;
    // The angle differs by 5e-7, which still counts as equal. Computing is off, so the mark on the
    // open floor can only have come from the slot.
    ASSERT_TRUE(shade(0, false, 5.0 + 5e-7));
    EXPECT_TRUE(model->ucsFaceRecords[0].topShaded);

    // A translation leaves the axis direction unchanged, so the slot stays valid.
    model->setMatrix(glm::translate(glm::mat4(1.0f), glm::vec3(3, 0, 1)), false);
    ASSERT_TRUE(shade(0, false, 5.0));
    EXPECT_TRUE(model->ucsFaceRecords[0].topShaded);

    EXPECT_FALSE(shade(0, false, 6.0));
    // A turn of 0.01 rad tilts the axis by about 0.01, far more than the axis comparison
    // tolerates, so the slot no longer answers.
    node()->setMatrix(glm::rotate(glm::mat4(1.0f), 0.01f, glm::vec3(1, 0, 0)), false);
    EXPECT_FALSE(shade(0, false, 5.0));
    ASSERT_TRUE(shade(0, true, 5.0));
    // The real computation finds the first floor open and so replaces the planted mark.
    EXPECT_FALSE(model->ucsFaceRecords[0].topShaded);
}

TEST_F(TopShadingCacheTest, ModesHaveSeparateSlots)
{
    ASSERT_TRUE(shade(1));
    // Mode 0 has not been computed yet, and the failed lookup must not disturb the slot of mode 1.
    EXPECT_FALSE(shade(0, false));
    EXPECT_TRUE(shade(1, false));
    // New records drop both slots.
    clearFaceDerivedCaches(model);
    EXPECT_FALSE(shade(1, false));
}

TEST_F(TopShadingCacheTest, RouteFollowsWhatTheSceneMayRead)
{
    struct Case
    {
        const char *name;
        bool projectFile;
        int stepCalls;
    };
    // The STEP route needs both a matching extension, in either case, and permission to read the
    // file. The remaining cases go to the triangles and must make no call.
    for (const Case &c :
         {Case{"part.step", true, 1}, Case{"PART.STP", true, 1}, Case{"part.stl", true, 0},
          Case{"part.step", false, 0}, Case{"", true, 0}}) {
        SCOPED_TRACE(c.name);
        model->name = c.name;
        // Without this the slot filled by the previous case would answer, and no route would be
        // chosen at all.
        clearFaceDerivedCaches(model);
        stepCalls = 0;
        fakeStepRoute(true);
        const bool allowed = c.projectFile;
        // Must follow fakeStepRoute, which installs its own permission function.
        scene->faceFeatureSources.isProjectFile = [allowed](const std::string &) {
            return allowed;
        };
        ASSERT_TRUE(shade(1));
        EXPECT_EQ(stepCalls, c.stepCalls);
        // The stub shades everything; the triangles leave the open floor open.
        EXPECT_EQ(model->ucsFaceRecords[0].topShaded, c.stepCalls == 1);
    }
}

TEST_F(TopShadingCacheTest, FailedStepRouteFallsBackToTheTrianglesOnce)
{
    model->name = "part.step";
    fakeStepRoute(false);
    ASSERT_TRUE(shade(1));
    EXPECT_EQ(stepCalls, 1);
    // The stub had marked this face shaded before failing, so the triangle route has to reset the
    // marks and not just add to them.
    EXPECT_FALSE(model->ucsFaceRecords[0].topShaded);
    EXPECT_TRUE(model->ucsFaceRecords[1].topShaded);
    // The new angle forces a recomputation, yet the call count stays at 1: the failure is
    // remembered and the file is not tried again.
    ASSERT_TRUE(shade(1, true, 2.0));
    EXPECT_EQ(stepCalls, 1);
    // New records try the file again.
    ASSERT_TRUE(buildFaceRecordsFromMesh(model, scene.get()));
    ASSERT_TRUE(shade(1));
    EXPECT_EQ(stepCalls, 2);
}

TEST_F(TopShadingCacheTest, FaceListCacheIgnoresOrderAndRepeatsAndKeepsMeshesApart)
{
    model->name = "part.step";
    fakeStepRoute(true);
    std::vector<std::uint8_t> flags;
    ASSERT_TRUE(topShadingForFaces(model, scene.get(), {2, 1}, flags));
    // The flags are indexed by face number minus one. Face 3 was not asked for and stays 0,
    // although the stub shades it.
    EXPECT_EQ(flags, (std::vector<std::uint8_t>{1, 1, 0}));
    ASSERT_TRUE(topShadingForFaces(model, scene.get(), {1, 2, 2, 1}, flags));
    // The list {1, 2, 2, 1} is the same set of faces as {2, 1}, so the cached entry answers
    // without a second call.
    EXPECT_EQ(stepCalls, 1);
    // The result goes to the flags; the marks kept in the model's own records are left alone.
    EXPECT_TRUE(model->ucsFaceRecords[0].topShaded == false);

    // A second model of the same name has its own entry.
    Mesh *other = bridgeModel("Faces");
    ASSERT_TRUE(scene->add(other));
    ASSERT_TRUE(buildFaceRecordsFromMesh(other, scene.get()));
    ASSERT_TRUE(topShadingForFaces(other, scene.get(), {1, 2}, flags));
    EXPECT_EQ(flags, (std::vector<std::uint8_t>{0, 1, 0}));
    EXPECT_NE(topShadingCacheKey(model, 1), topShadingCacheKey(other, 1));
    EXPECT_EQ(topShadingCacheKey(nullptr, 0), "<null>:chain");

    // An empty list is a failure, and the flags are emptied so that the previous result cannot be
    // mistaken for an answer.
    EXPECT_FALSE(topShadingForFaces(model, scene.get(), {}, flags));
    EXPECT_TRUE(flags.empty());
}

TEST(TopShadingToolAxis, AgreesWithinTheTolerance)
{
    // Length does not matter, only direction.
    EXPECT_TRUE(sameToolAxis({0, 0, 2}, {0, 0, 1}));
    // A zero axis, and likewise one with NaN, compares equal to +Z instead of failing every
    // comparison.
    EXPECT_TRUE(sameToolAxis({0, 0, 0}, {0, 0, 1}));
    EXPECT_TRUE(sameToolAxis({NAN, 0, 0}, {0, 0, 5}));
    // The deviation of 5e-5 is accepted and 2e-4 is not, so the tolerance lies between them.
    EXPECT_TRUE(sameToolAxis({0, 5e-5f, 1}, {0, 0, 1}));
    EXPECT_FALSE(sameToolAxis({0, 2e-4f, 1}, {0, 0, 1}));
    EXPECT_FALSE(sameToolAxis({0, 0, -1}, {0, 0, 1}));
}

namespace {

FaceRecord face(std::int32_t id, SurfaceKind kind, glm::vec3 axis)
{
    FaceRecord r;
    r.faceId = id;
    r.surfaceKind = kind;
    r.axis = axis;
    return r;
}

} // namespace

TEST(TopAccess, BlockedFacesFollowTheCoverRules)
{
    const features::FaceMatchSettings settings;
    Mesh mesh("m", nullptr, MeshKind::FaceSelectable);
    // 1 the wall, 2 a vertical face, 3 an adjacent fillet, 4 a far fillet, 5 a floor above.
    std::vector<FaceRecord> records{
        face(1, SurfaceKind::Plane, {1, 0, 0}), face(2, SurfaceKind::Plane, {0, 1, 0}),
        face(3, SurfaceKind::Torus, {0, 0, 1}), face(4, SurfaceKind::Torus, {0, 0, 1}),
        face(5, SurfaceKind::Plane, {0, 0, -1})};
    records[2].blendMark = 2;
    // The lists are indexed by face number minus one and hold face numbers, so faces 1 and 3 name
    // each other.
    mesh.faceAdjacency = {{3}, {}, {1}, {}, {}};
    const auto table = buildFaceIndexById(&mesh, records, 0);
    // The table is indexed by the face number itself. Five faces therefore need six places, and
    // place 0 stays null.
    ASSERT_EQ(table.size(), 6u);
    EXPECT_EQ(table[0], nullptr);
    EXPECT_EQ(table[4], &records[3]);

    // A downward plane is blocked even unshaded; nothing is blocked when the test is off.
    EXPECT_TRUE(isTopShadingBlocked(&mesh, &records[4], table, settings, true));
    EXPECT_FALSE(isTopShadingBlocked(&mesh, &records[4], table, settings, false));
    EXPECT_FALSE(isTopShadingBlocked(&mesh, nullptr, table, settings, true));

    FaceRecord &wall = records[0];
    // A vertical wall that is not shaded is free, whatever the table holds.
    EXPECT_FALSE(isTopShadingBlocked(&mesh, &wall, table, settings, true));
    wall.topShaded = true;
    const struct
    {
        std::int32_t by;
        bool blocked;
    } cases[] = {{2, false}, {3, false}, {4, true}, {5, true}, {0, true}, {9, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.by);
        wall.shadingFaceId = c.by;
        EXPECT_EQ(isTopShadingBlocked(&mesh, &wall, table, settings, true), c.blocked);
    }
    EXPECT_TRUE(isUpwardFlatFace(face(6, SurfaceKind::Plane, {0, 0, 1}), settings));
    EXPECT_FALSE(isUpwardFlatFace(records[4], settings));
    // The axis points up, but face number 0 is not a valid face.
    EXPECT_FALSE(isUpwardFlatFace(face(0, SurfaceKind::Plane, {0, 0, 1}), settings));
    // Face 6 is beyond the five adjacency lists and must give false, not an out-of-range read.
    EXPECT_FALSE(areFacesAdjacent(&mesh, 6, 1));
    EXPECT_TRUE(buildFaceIndexById(nullptr, {}, 0).empty());
    // The last argument sets the highest number the table must reach, so 3 gives places 0 to 3
    // even without records.
    EXPECT_EQ(buildFaceIndexById(nullptr, {}, 3).size(), 4u);
}

TEST(TopAccess, HoleGroupCollection)
{
    Mesh mesh("m", nullptr, MeshKind::FaceSelectable);
    // 1, 2 the halves of a hole of radius 2; 3 its floor, in the group but no hole face.
    for (std::int32_t id : {2, 1, 3}) {
        // The faces are added in the order 2, 1, 3, while the result below is expected in
        // ascending order.
        FaceRecord r = face(id, id == 3 ? SurfaceKind::Plane : SurfaceKind::Cylinder, {0, 0, 1});
        r.radius = 2.0;
        r.holeGroup = 1;
        r.isHoleFace = id != 3;
        r.hasFlatBottom = true;
        mesh.faceRecords.push_back(r);
    }
    // The flags changed further down are those of this copy, so the collection must read it and
    // not faceRecords.
    mesh.ucsFaceRecords = mesh.faceRecords;
    std::vector<std::int32_t> ids;
    double d = 0.0;
    bool flat = false;
    // An infinite or negative diameter limit is treated as no limit, since a hole of diameter 4
    // passes both. The limit of 4.5 is a real minimum and rejects it.
    ASSERT_TRUE(collectHoleGroupFaces(&mesh, 1, ids, &d, &flat, INFINITY, true));
    EXPECT_EQ(ids, (std::vector<std::int32_t>{1, 2}));
    EXPECT_NEAR(d, 4.0, 1e-6);
    EXPECT_TRUE(flat);
    EXPECT_TRUE(collectHoleGroupFaces(&mesh, 1, ids, nullptr, nullptr, -3.0, true));
    EXPECT_FALSE(collectHoleGroupFaces(&mesh, 1, ids, nullptr, nullptr, 4.5, true));
    EXPECT_FALSE(collectHoleGroupFaces(&mesh, 2, ids, nullptr, nullptr, 0.0, false));
    // Group 0 means no group. The list still holds faces from the earlier success, so the empty
    // list afterwards shows that a failed call clears it.
    EXPECT_FALSE(collectHoleGroupFaces(&mesh, 0, ids, nullptr, nullptr, 0.0, false));
    EXPECT_TRUE(ids.empty());

    // A shaded floor rejects the group only when it must be open from the top.
    mesh.ucsFaceRecords[2].topShaded = true;
    // The floor is not among the collected faces, but its shading still counts because it belongs
    // to the group.
    EXPECT_FALSE(collectHoleGroupFaces(&mesh, 1, ids, nullptr, nullptr, 0.0, true));
    EXPECT_TRUE(collectHoleGroupFaces(&mesh, 1, ids, nullptr, nullptr, 0.0, false));
    // A hole radius wins over the surface radius.
    for (FaceRecord &r : mesh.ucsFaceRecords)
        r.holeRadius = 3.0;
    // The surface radius of 2 would give 4; the hole radius of 3 takes its place and gives 6.
    ASSERT_TRUE(collectHoleGroupFaces(&mesh, 1, ids, &d, nullptr, 0.0, false));
    EXPECT_NEAR(d, 6.0, 1e-6);
}
