// The holes of a face-id set: distinct sizes counted once per hole, the hole groups touched,
// and the set without the holes other operations already have.

#include "SceneFixture.h"

#include <render/scene/HoleSizes.h>
#include <render/scene/ModelFaceRecords.h>

namespace {

struct Hole
{
    std::int32_t group;
    double radius;
    double depth;
    bool blind;
};

} // namespace

class HoleSizesTest : public SceneTest
{
protected:
    // A model whose face k + 1 is a wall of holes[k] (a plain cylinder with group 0).
    Mesh *addModel(const std::string &name, const std::vector<Hole> &holes)
    {
        auto *mesh = new Mesh(name, nullptr, MeshKind::FaceSelectable);
        for (std::size_t k = 0; k < holes.size(); ++k) {
            FaceRecord r;
            r.faceId = static_cast<std::int32_t>(k + 1);
            r.surfaceKind = SurfaceKind::Cylinder;
            r.axis = glm::vec3(0, 0, 1);
            r.radius = holes[k].radius;
            mesh->faceRecords.push_back(r);
        }
        EXPECT_TRUE(scene->add(mesh));
        EXPECT_TRUE(updateMeshUcsFaces(mesh, scene.get()));
        // The copy stays as set while the placement holds.
        for (std::size_t k = 0; k < holes.size(); ++k) {
            FaceRecord &u = mesh->ucsFaceRecords[k];
            u.isHoleFace = holes[k].group >= 0;
            u.holeGroup = holes[k].group;
            u.holeDepth = holes[k].depth;
            u.hasFlatBottom = holes[k].blind;
        }
        return mesh;
    }
};

TEST_F(HoleSizesTest, SizesAreCountedOncePerHoleAndSorted)
{
    Mesh *a = addModel("A", {{1, 3.0, 10, true},
                             {1, 3.0, 10, true},
                             {1, 3.0, 10, true},
                             {2, 3.000025, 10, true},
                             {3, 3.0, 10, false},
                             {4, 1.0, 4, false},
                             {-1, 1.0, 4, false}});
    const std::vector<HoleSize> sizes = holeSizeList(scene.get(), {{a->id, {1, 2, 3, 4, 5, 6, 7}}});
    ASSERT_EQ(sizes.size(), 3u);
    EXPECT_NEAR(sizes[0].diameter, 2.0, 1e-6);
    EXPECT_EQ(sizes[0].count, 1);
    EXPECT_NEAR(sizes[1].diameter, 6.0, 1e-4);
    EXPECT_TRUE(sizes[1].isBlind);
    EXPECT_EQ(sizes[1].count, 2);
    EXPECT_NEAR(sizes[2].diameter, 6.0, 1e-6);
    EXPECT_FALSE(sizes[2].isBlind);
    EXPECT_EQ(sizes[2].count, 1);

    // No hole face, or a hole face without its model record, adds nothing.
    EXPECT_TRUE(holeSizeList(scene.get(), {{a->id, {7}}}).empty());
    a->faceRecords.pop_back();
    a->faceRecords.pop_back();
    EXPECT_TRUE(holeSizeList(scene.get(), {{a->id, {6}}}).empty());
    EXPECT_TRUE(holeSizeList(nullptr, {{a->id, {1}}}).empty());
    EXPECT_TRUE(holeSizeList(scene.get(), {{"nowhere", {1}}}).empty());
}

TEST_F(HoleSizesTest, KeysAreSortedOnceEach)
{
    Mesh *a = addModel("A", {{2, 1, 5, true}, {3, 1, 5, true}, {-1, 1, 5, true}});
    Mesh *ab = addModel("AB", {{1, 1, 5, true}});
    // Uuids name the meshes; make them the names of the example.
    const std::string ka = a->id, kab = ab->id;
    const std::vector<features::HoleGroupKey> keys =
        holeGroupKeys(scene.get(), {{ka, {2, 1, 1, 3}}, {kab, {1}}});
    std::vector<features::HoleGroupKey> expected{{ka, 2}, {ka, 3}, {kab, 1}};
    std::sort(expected.begin(), expected.end(), features::compareNameKey);
    ASSERT_EQ(keys.size(), 3u);
    for (std::size_t k = 0; k < keys.size(); ++k) {
        EXPECT_EQ(keys[k].meshName, expected[k].meshName);
        EXPECT_EQ(keys[k].holeGroup, expected[k].holeGroup);
    }
    EXPECT_TRUE(holeGroupKeys(scene.get(), {}).empty());
}

TEST_F(HoleSizesTest, WithoutHoleGroupsDropsTakenHoles)
{
    Mesh *a = addModel("A", {{2, 1, 5, true}, {3, 1, 5, true}, {-1, 1, 5, true}});
    Mesh *b = addModel("B", {{1, 1, 5, true}});
    const features::FaceIdSet set{{a->id, {3, 2, 1, 3, 0}}, {b->id, {1}}, {"gone", {5, 5}}};

    EXPECT_EQ(withoutHoleGroups(scene.get(), set, {}), set);
    const features::FaceIdSet rest =
        withoutHoleGroups(scene.get(), set, {{a->id, 2}, {b->id, 1}, {a->id, 2}});
    const features::FaceIdSet expected{{a->id, {0, 2, 3}}, {"gone", {5, 5}}};
    EXPECT_EQ(rest, expected);
}
