// Face records of the scene's model meshes: kept in the current user coordinate system and
// rebuilt only when a placement changes, built from the triangles, and the choosers' counts
// and heights asked through the scene.

#include "SceneFixture.h"

#include <render/primitives/Geometry.h>
#include <render/scene/ModelFaceRecords.h>

#include <glm/gtc/matrix_transform.hpp>

#include <cmath>
#include <functional>

namespace {

constexpr double kPi = 3.14159265358979323846;

// 1, 2: the halves of a blind hole of radius 2, 5 deep, inward; 3: its floor; 4: a through
// hole of radius 1 along y, 6 long.
Mesh *holedModel()
{
    std::vector<glm::vec3> positions;
    std::vector<float> ids;
    std::vector<std::uint32_t> indices;
    // Adds a grid of nu by nv cells for one face, with at giving the point for u and v from 0 to
    // 1. Each patch brings its own vertices, even along a shared edge, because a vertex carries a
    // single face number. flip reverses the winding and so the side the face looks to.
    const auto patch = [&](const std::function<glm::dvec3(double, double)> &at, int nu, int nv,
                           bool flip, float id) {
        // Taken before the new vertices go in: the first half wall adds 17 * 3 = 51, so the second
        // one's indices start at 51.
        const std::uint32_t first = static_cast<std::uint32_t>(positions.size());
        for (int j = 0; j <= nv; ++j)
            for (int i = 0; i <= nu; ++i) {
                positions.emplace_back(at(double(i) / nu, double(j) / nv));
                ids.push_back(id);
            }
        for (int j = 0; j < nv; ++j)
            for (int i = 0; i < nu; ++i) {
                const std::uint32_t a = first + j * (nu + 1) + i, b = a + 1, d = a + nu + 1,
                                    c = d + 1;
                for (std::uint32_t v : flip ? std::vector<std::uint32_t>{a, c, b, a, d, c}
                                            : std::vector<std::uint32_t>{a, b, c, a, c, d})
                    indices.push_back(v);
            }
    };
    const auto wall = [](double a0, double a1) {
        return [=](double u, double v) {
            const double a = a0 + (a1 - a0) * u;
            return glm::dvec3(2 * std::cos(a), 2 * std::sin(a), 5 * v);
        };
    };
    // Unflipped, u by v points away from the axis; the flip makes the wall look inward, as a
    // hole's does. The halves meet at angles 0 and pi.
    patch(wall(0, kPi), 16, 2, true, 1);
    patch(wall(kPi, 2 * kPi), 16, 2, true, 2);
    // A disc drawn from the centre outward: at v = 0 the points of the row coincide, so one
    // triangle of each cell has no area. Flipped, it looks along +z to the open end.
    patch(
        [](double u, double v) {
            const double a = 2 * kPi * u;
            return glm::dvec3(2 * v * std::cos(a), 2 * v * std::sin(a), 0.0);
        },
        32, 1, true, 3);
    // Here u by v already points to the axis, so no flip is needed. At x = 20 the hole stands well
    // clear of the first one.
    patch(
        [](double u, double v) {
            const double a = 2 * kPi * u;
            return glm::dvec3(20 + std::cos(a), 6 * v, std::sin(a));
        },
        32, 2, false, 4);
    return faceNumberedMesh("Faces", positions, indices, ids, 4);
}

} // namespace

class ModelFaceRecordsTest : public SceneTest
{
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        model = holedModel();
        ASSERT_TRUE(scene->add(model));
        ASSERT_TRUE(buildFaceRecordsFromMesh(model, scene.get()));
    }
    Mesh *model = nullptr;
};

TEST_F(ModelFaceRecordsTest, BuildsRecordsAndTheirUserCopy)
{
    ASSERT_EQ(model->faceRecords.size(), 4u);
    ASSERT_EQ(model->ucsFaceRecords.size(), 4u);
    EXPECT_TRUE(model->ucsFacesValid);
    // Indexed by face number minus one, while the entries are face numbers: [0] is face 1, which
    // touches the other half 2 and the floor 3. The patches were handed in without a shared
    // vertex, so the contact has to come from where their edges lie.
    EXPECT_EQ(model->faceAdjacency[0], (std::vector<std::int32_t>{2, 3}));
    EXPECT_EQ(model->ucsFaceRecords[0].holeGroup, 1);
    EXPECT_EQ(model->ucsFaceRecords[1].holeGroup, 1);
    EXPECT_TRUE(model->ucsFaceRecords[0].hasFlatBottom);
    // Face 4 is a cylinder looking inward too, but its axis lies across z.
    EXPECT_FALSE(model->ucsFaceRecords[3].isHoleFace);

    Mesh plain("plain");
    EXPECT_FALSE(updateMeshUcsFaces(&plain, scene.get()));
    EXPECT_FALSE(updateMeshUcsFaces(nullptr, scene.get()));
}

TEST_F(ModelFaceRecordsTest, RebuildsOnlyWhenThePlacementChanges)
{
    // A mark in the copy shows whether it was rebuilt.
    model->ucsFaceRecords[0].blendSize = 99.0;
    // True says that the user records are valid, not that they were rebuilt: the mark is still
    // there.
    EXPECT_TRUE(updateMeshUcsFaces(model, scene.get()));
    EXPECT_EQ(model->ucsFaceRecords[0].blendSize, 99.0);

    // A shift of 1e-6 is below what counts as a change, while 0.001 further down is above it.
    model->setMatrix(glm::translate(glm::mat4(1.0f), glm::vec3(1e-6f, 0, 0)), false);
    EXPECT_TRUE(updateMeshUcsFaces(model, scene.get()));
    EXPECT_EQ(model->ucsFaceRecords[0].blendSize, 99.0);

    model->setMatrix(glm::translate(glm::mat4(1.0f), glm::vec3(0, 0, 0.001f)), false);
    EXPECT_TRUE(updateMeshUcsFaces(model, scene.get()));
    // The rebuild starts again from the model's own record, which never had the mark, and moves
    // it: the wall's lower end goes from z 0 to 0.001.
    EXPECT_EQ(model->ucsFaceRecords[0].blendSize, 0.0);
    EXPECT_NEAR(model->ucsFaceRecords[0].zMin, 0.001, 1e-6);
}

TEST_F(ModelFaceRecordsTest, TurnedCoordinateNodeMakesTheSideHoleTheHole)
{
    // The node's z is the model's -y: the hole along y is drilled from the top.
    node()->setMatrix(glm::rotate(glm::mat4(1.0f), float(-kPi / 2), glm::vec3(1, 0, 0)), false);
    // The model itself has not moved; turning the coordinate node alone must be enough to have the
    // records made anew.
    ASSERT_TRUE(updateMeshUcsFaces(model, scene.get()));
    // What counts as a hole depends on the user's z: the upright wall now lies on its side, and
    // face 4 becomes hole group 1 with its length of 6 as depth.
    EXPECT_FALSE(model->ucsFaceRecords[0].isHoleFace);
    EXPECT_EQ(model->ucsFaceRecords[3].holeGroup, 1);
    EXPECT_NEAR(model->ucsFaceRecords[3].holeDepth, 6.0, 1e-4);
    const features::UcsTransform t = currentUcsTransform(model, scene.get());
    EXPECT_NEAR(std::fabs(t.toolAxis.y), 1.0f, 1e-6f);
}

TEST_F(ModelFaceRecordsTest, CopyWithoutModelRecordsIsNotMovedTwice)
{
    model->setMatrix(glm::translate(glm::mat4(1.0f), glm::vec3(0, 0, 7)), false);
    ASSERT_TRUE(updateMeshUcsFaces(model, scene.get()));
    const glm::vec3 modelPoint = model->faceRecords[0].axisPoint;
    const glm::vec3 userPoint = model->ucsFaceRecords[0].axisPoint;
    ASSERT_NEAR(userPoint.z - modelPoint.z, 7.0f, 1e-5f);

    // A copy that kept only the user-coordinate records.
    model->faceRecords.clear();
    // The model records have to come back in model coordinates. Were the user records simply taken
    // over as such, the placement would be applied again and both heights would end up 7 too high.
    ASSERT_TRUE(updateMeshUcsFaces(model, scene.get()));
    EXPECT_NEAR(model->faceRecords[0].axisPoint.z, modelPoint.z, 1e-5f);
    EXPECT_NEAR(model->ucsFaceRecords[0].axisPoint.z, userPoint.z, 1e-5f);
}

TEST_F(ModelFaceRecordsTest, ChoosersCountGroupsAndMeasureHeights)
{
    // Picked out of order, with face 1 twice and a negative number: the set keeps 3, 1, 2 in the
    // order picked and drops the rest. The mesh passed twice gives one entry, the null none.
    model->selectedFaces = {3, 1, 2, 1, -4};
    const features::FaceIdSet set = faceIdSetFromMeshes({model, model, nullptr});
    ASSERT_EQ(set.size(), 1u);
    EXPECT_EQ(set.at(model->id), (std::vector<std::int32_t>{3, 1, 2}));
    EXPECT_EQ(countFeatureGroups(scene.get(), set), 2); // the wall and its floor
    EXPECT_EQ(countFeatureGroups(scene.get(), {{"no such mesh", {1}}}), 0);
    EXPECT_EQ(countFeatureGroups(nullptr, set), 0);

    const SelectionDepthStats stats = depthStats(scene.get(), set);
    EXPECT_TRUE(stats.hasFaces);
    EXPECT_TRUE(stats.allMeasured);
    // Height is measured per group, 5 for the wall and 0 for the floor, while zMin and zMax span
    // them all.
    EXPECT_NEAR(stats.maxGroupHeight, 5.0, 1e-6);
    EXPECT_NEAR(stats.zMin, 0.0, 1e-6);
    EXPECT_NEAR(stats.zMax, 5.0, 1e-6);

    scene->selectMeshes({model}, true);
    EXPECT_EQ(collectSceneFaceIds(scene.get()), set);
    EXPECT_TRUE(collectSceneFaceIds(nullptr).empty());

    model->selectedFaces.clear();
    model->pickedFace = -1;
    EXPECT_TRUE(faceIdSetFromMeshes({model}).empty());
}

TEST_F(ModelFaceRecordsTest, GroupsOfMeshesPerFaceOrPerFeature)
{
    Mesh plain("plain");
    model->selectedFaces = {3, 1, 3};
    // Faces 3 and 1 get a group each in the order picked; the null, the repeated face and the
    // repeated mesh add none. The mesh without chosen faces still gets one, with no face numbers.
    std::vector<MeshFaceGroup> single =
        groupsOfMeshes({model, nullptr, &plain, model}, scene.get(), false);
    ASSERT_EQ(single.size(), 3u);
    EXPECT_EQ(single[0].faceIds, (std::vector<std::int32_t>{3}));
    EXPECT_EQ(single[1].faceIds, (std::vector<std::int32_t>{1}));
    EXPECT_FALSE(single[0].found);
    EXPECT_EQ(single[2].mesh, &plain);
    EXPECT_TRUE(single[2].faceIds.empty());
    EXPECT_EQ(single[2].regionValues[5], 1.0f);
    EXPECT_EQ(single[2].regionLink, nullptr);

    // Face 1 is half the wall: its group measures the whole cylinder.
    std::vector<MeshFaceGroup> grouped = groupsOfMeshes({model}, scene.get(), true);
    ASSERT_EQ(grouped.size(), 2u);
    EXPECT_EQ(grouped[0].faceIds, (std::vector<std::int32_t>{1}));
    EXPECT_TRUE(grouped[0].found);
    EXPECT_NEAR(grouped[0].zMin, 0.0, 1e-6);
    EXPECT_NEAR(grouped[0].zMax, 5.0, 1e-6);
    // faceIds keeps to the faces chosen, while expandedFaceIds names the whole feature, here with
    // the half that was not chosen.
    EXPECT_EQ(grouped[0].expandedFaceIds, (std::vector<std::int32_t>{1, 2}));
    EXPECT_EQ(grouped[1].faceIds, (std::vector<std::int32_t>{3}));

    // With nothing selected the picked face serves; with neither, one group without faces is left
    // for the mesh.
    model->selectedFaces.clear();
    model->pickedFace = 4;
    grouped = groupsOfMeshes({model}, scene.get(), true);
    ASSERT_EQ(grouped.size(), 1u);
    EXPECT_EQ(grouped[0].faceIds, (std::vector<std::int32_t>{4}));
    model->pickedFace = -1;
    grouped = groupsOfMeshes({model}, scene.get(), true);
    ASSERT_EQ(grouped.size(), 1u);
    EXPECT_TRUE(grouped[0].faceIds.empty());
}

TEST(StepPath, ExtensionsInAnyCase)
{
    struct Case
    {
        const char *path;
        bool step;
    };
    // Only what follows the last dot of the file's own name counts, and it must match in full: a
    // dot in a directory name does not help, nor does the beginning "st".
    const Case cases[] = {
        {"/a/part.step", true},  {"/a/part.STP", true},  {"/a/part.Step", true}, {"part.stp", true},
        {"/a/part.st", false},   {"/a/part.", false},    {"/a/part", false},     {"", false},
        {"/a.step/part", false}, {"/a/part.obj", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(isStepPath(c.path), c.step) << c.path;
}

TEST_F(SceneTest, EnsureFaceRecordsBuildsEveryModelBelowANode)
{
    auto *group = new Mesh("group");
    Mesh *a = holedModel();
    Mesh *b = holedModel();
    group->add(a);
    group->add(b);
    ASSERT_TRUE(scene->add(group));
    EXPECT_TRUE(a->faceRecords.empty());

    EXPECT_TRUE(ensureFaceRecords(group, scene.get()));
    for (Mesh *m : {a, b}) {
        ASSERT_EQ(m->faceRecords.size(), 4u);
        EXPECT_EQ(m->faceRecords[0].surfaceKind, SurfaceKind::Cylinder);
        EXPECT_FALSE(m->faceAdjacency.empty());
        EXPECT_TRUE(m->ucsFacesValid);
        EXPECT_EQ(m->ucsFaceRecords[0].holeGroup, 1);
    }

    // Records without neighbour lists are built again.
    a->faceRecords.assign(4, FaceRecord());
    // Four records are the right number for four faces, so their count alone cannot tell that they
    // need building again.
    a->ucsFaceRecords.clear();
    a->faceAdjacency.clear();
    EXPECT_TRUE(ensureFaceRecords(a, scene.get()));
    EXPECT_EQ(a->faceRecords[0].surfaceKind, SurfaceKind::Cylinder);
    EXPECT_EQ(a->faceAdjacency[0], (std::vector<std::int32_t>{2, 3}));

    Mesh plain("plain");
    EXPECT_FALSE(ensureFaceRecords(&plain, scene.get()));
    EXPECT_FALSE(ensureFaceRecords(nullptr, scene.get()));
}

TEST_F(SceneTest, EnsureFaceRecordsReadsOnlyStepFilesOfTheProject)
{
    auto *root = new Mesh("/models/part.STP", nullptr, MeshKind::FaceSelectable);
    root->pickChildren = true;
    Mesh *faces = holedModel();
    faces->name = "/models/other.obj"; // the root's path counts
    root->add(faces);
    ASSERT_TRUE(scene->add(root));
    std::vector<std::string> read;
    bool inProject = false;
    scene->faceFeatureSources.isProjectFile = [&](const std::string &) { return inProject; };
    // Stands in for the STEP reader: notes the path asked for and offers four records numbered 1
    // to 4, as many as the mesh has faces, so that they are adopted.
    scene->faceFeatureSources.readStepFaces = [&](Mesh *m, const std::string &path) {
        read.push_back(path);
        std::vector<FaceRecord> records(4);
        for (int k = 0; k < 4; ++k) {
            records[static_cast<std::size_t>(k)].faceId = k + 1;
            records[static_cast<std::size_t>(k)].blendSize = 42.0; // marks the STEP route
        }
        return adoptStepFaceRecords(m, std::move(records), {{2}, {1}, {}, {}}, 4);
    };

    // Not a file of the project: the triangles serve.
    ASSERT_TRUE(ensureFaceRecords(root, scene.get()));
    EXPECT_TRUE(read.empty());
    EXPECT_EQ(faces->faceRecords[0].surfaceKind, SurfaceKind::Cylinder);

    // Both lists are emptied so that nothing is left that could serve in place of a new read.
    faces->faceRecords.clear();
    faces->ucsFaceRecords.clear();
    inProject = true;
    ASSERT_TRUE(ensureFaceRecords(root, scene.get()));
    EXPECT_EQ(read, (std::vector<std::string>{"/models/part.STP"}));
    EXPECT_EQ(faces->faceRecords[0].blendSize, 42.0);
    EXPECT_EQ(faces->ucsFaceRecords[0].blendSize, 42.0);

    // A mesh path is never handed to the STEP reader.
    root->name = "/models/part.obj";
    faces->faceRecords.clear();
    faces->ucsFaceRecords.clear();
    ASSERT_TRUE(ensureFaceRecords(root, scene.get()));
    EXPECT_EQ(read.size(), 1u);
    EXPECT_EQ(faces->faceRecords[0].surfaceKind, SurfaceKind::Cylinder);
}

TEST(AdoptStepFaceRecords, RefusesAFileThatNumbersOtherFaces)
{
    Mesh mesh("Faces", nullptr, MeshKind::FaceSelectable);
    // What an offered set has to match: the last argument below must equal it, and there must be
    // at least that many records.
    mesh.faceCount = 3;
    FaceRecord kept;
    kept.faceId = 1;
    kept.blendSize = 7.0;
    mesh.faceRecords = {kept};
    const auto records = [](std::size_t n) {
        std::vector<FaceRecord> out(n);
        for (std::size_t k = 0; k < n; ++k)
            out[k].faceId = static_cast<std::int32_t>(k) + 1;
        return out;
    };
    const std::vector<std::vector<std::int32_t>> lists{{2}, {1}, {}, {}};
    // In turn: the count differs from 3; the count fits but there are too few records; the count
    // is too high; it is too low although three records came; no records at all; no mesh. A
    // refusal leaves the old record in place.
    EXPECT_FALSE(adoptStepFaceRecords(&mesh, records(2), lists, 2));
    EXPECT_FALSE(adoptStepFaceRecords(&mesh, records(2), lists, 3));
    EXPECT_FALSE(adoptStepFaceRecords(&mesh, records(4), lists, 4));
    EXPECT_FALSE(adoptStepFaceRecords(&mesh, records(3), lists, 2));
    EXPECT_FALSE(adoptStepFaceRecords(&mesh, {}, lists, 3));
    EXPECT_FALSE(adoptStepFaceRecords(nullptr, records(3), lists, 3));
    ASSERT_EQ(mesh.faceRecords.size(), 1u);
    EXPECT_EQ(mesh.faceRecords[0].blendSize, 7.0);

    // Set beforehand so that the adoption can be seen to clear them: what was worked out from the
    // old records no longer holds.
    mesh.ucsFacesValid = true;
    mesh.holeFeaturesValid = true;
    // A last face without triangles: the import counted the faces it numbered.
    EXPECT_TRUE(adoptStepFaceRecords(&mesh, records(4), lists, 3));
    EXPECT_EQ(mesh.faceRecords.size(), 4u);
    EXPECT_EQ(mesh.ucsFaceRecords.size(), 4u);
    EXPECT_FALSE(mesh.ucsFacesValid);
    EXPECT_FALSE(mesh.holeFeaturesValid);
}
