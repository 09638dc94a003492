/*
 * Checks the mesh tree: who owns and deletes a child, how boxes and outlines follow transforms,
 * how states change colours, and what the factory functions build. A parent deletes its children
 * when it is destroyed unless they are still referenced, so the tests use raw pointers for
 * children and delete by hand what has been detached. World boxes are worked out from transforms
 * and children, and several tests read a box, change the mesh and read it again to catch a stale
 * result.
 */
#include <render/primitives/CubeGeometry.h>
#include <render/primitives/Geometry.h>
#include <render/primitives/Material.h>
#include <render/primitives/Mesh.h>
#include <render/primitives/internal/MeshDashedLineMaterial.h>
#include <render/primitives/MeshFactory.h>
#include <render/primitives/MeshPhongMaterial.h>

#include <glm/gtc/matrix_transform.hpp>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <unordered_set>

namespace {

// The mesh comes back without a parent, so the caller must add it to one, wrap it or delete it.
Mesh *cube(glm::vec3 a, glm::vec3 b)
{
    return new Mesh(new CubeGeometry(a, b), new MeshPhongMaterial, MeshKind::Ordinary);
}

} // namespace

TEST(MeshNode, IdsAreUniqueAndShaped)
{
    std::set<std::string> ids;
    for (int i = 0; i < 50; ++i) {
        Mesh m("");
        ASSERT_EQ(m.id.size(), 36u);
        // An empty name is replaced by the id, which is 32 characters and four dashes in groups of
        // 8-4-4-4-12.
        EXPECT_EQ(m.name, m.id);
        for (std::size_t dash : {8u, 13u, 18u, 23u})
            EXPECT_EQ(m.id[dash], '-');
        ids.insert(m.id);
    }
    EXPECT_EQ(ids.size(), 50u);
}

// A large drawing makes hundreds of thousands of meshes; ids drawn from a
// fresh 32-bit seed each repeated within that many.
TEST(MeshNode, IdsStayUniqueAcrossALargeImport)
{
    // With 32-bit seeds this many draws would repeat about 300000^2 / (2 x 2^32), or 10 times, so
    // a single run is enough to show the problem.
    constexpr std::size_t kCount = 300000;
    std::unordered_set<std::string> ids;
    ids.reserve(kCount);
    for (std::size_t i = 0; i < kCount; ++i)
        ids.insert(makeUniqueId());
    EXPECT_EQ(ids.size(), kCount);
}

// Adding a mesh to a second parent used to leave it in the first parent's
// list too, so both deleted it.
TEST(MeshNode, AddMovesTheChildFromItsPreviousParent)
{
    auto first = std::make_unique<Mesh>("first");
    auto second = std::make_unique<Mesh>("second");
    Mesh *child = cube({0, 0, 0}, {1, 1, 1});
    first->add(child);
    second->add(child);
    EXPECT_TRUE(first->children.empty());
    ASSERT_EQ(second->children.size(), 1u);
    EXPECT_EQ(child->parent, second.get());
    // Were the child still in this parent's list, it would be deleted here and the second parent
    // left with a dangling pointer.
    first.reset();
    second.reset(); // deletes the child exactly once (ASan would tell)
}

TEST(MeshNode, RemoveDetachesAndHandsTheChildBack)
{
    Mesh parent("parent");
    Mesh *child = cube({0, 0, 0}, {1, 1, 1});
    parent.add(child);
    parent.remove(child);
    EXPECT_EQ(child->parent, nullptr);
    EXPECT_TRUE(parent.children.empty());
    // Removal passes ownership back to the caller, so the parent's destructor will not free this
    // child.
    delete child;
}

TEST(MeshNode, AddRefusesCycles)
{
    Mesh root("root");
    Mesh *child = new Mesh("child");
    root.add(child);
    // Accepting this would make the child an owner of its own ancestor, which here lives on the
    // stack. The call is ignored and root stays without a parent; adding a mesh to itself is
    // ignored too.
    child->add(&root);
    EXPECT_EQ(root.parent, nullptr);
    child->add(child);
    EXPECT_TRUE(child->children.empty());
}

// The destructor used to delete children whatever their reference count.
TEST(MeshNode, ReferencedChildOutlivesItsParent)
{
    auto parent = std::make_unique<Mesh>("parent");
    Mesh *shared = cube({0, 0, 0}, {1, 1, 1});
    shared->addRef();
    parent->add(shared);
    parent.reset();
    EXPECT_EQ(shared->parent, nullptr);
    // The parent only detached the child because of the reference. Release reports that this was
    // the last one but does not delete, which is left to the caller.
    EXPECT_TRUE(shared->release());
    delete shared;
}

TEST(MeshNode, ReleaseReportsTheLastReference)
{
    Mesh m("m");
    EXPECT_TRUE(m.release());
    // Sets a known starting count after the release of a mesh that was never referenced, so that
    // the two references below are the only ones.
    m.refCount = 0;
    m.addRef();
    m.addRef();
    EXPECT_FALSE(m.release());
    EXPECT_TRUE(m.release());
}

TEST(MeshNode, DeletingAChildTakesItOutOfItsParent)
{
    Mesh parent("parent");
    Mesh *child = new Mesh("child");
    parent.add(child);
    // The child's destructor has to take it off the parent's list, or the parent would delete it a
    // second time at the end of the test.
    delete child;
    EXPECT_TRUE(parent.children.empty());
}

TEST(MeshNode, SharedDashedMaterialSurvivesTheMesh)
{
    auto *shared = new MeshDashedLineMaterial;
    {
        Mesh m(new CubeGeometry({0, 0, 0}, {1, 1, 1}), shared, MeshKind::Ordinary);
    }
    // The mesh is already gone here, so the material must not have been deleted with it and the
    // test frees it itself.
    EXPECT_EQ(shared->name, "MeshDashedLineMaterial");
    delete shared;
}

TEST(MeshNode, WorldBoxFollowsAParentTransform)
{
    Mesh parent("parent");
    Mesh *child = cube({0, 0, 0}, {1, 1, 1});
    parent.add(child);
    EXPECT_EQ(parent.worldBoundingBox().max, glm::vec3(1, 1, 1));
    // The box was read just before, so the move has to invalidate it, for the child as well: its
    // far corner goes from 1 to 11.
    parent.setPosition({10, 0, 0});
    const Box3 moved = parent.worldBoundingBox();
    EXPECT_EQ(moved.min, glm::vec3(10, 0, 0));
    EXPECT_EQ(child->worldBoundingBox().max, glm::vec3(11, 1, 1));
    // The matrix replaces the earlier position instead of adding to it, so the far corner is at 2
    // and not at 12.
    parent.setMatrix(glm::scale(glm::mat4(1.0f), glm::vec3(2.0f)), false);
    EXPECT_EQ(parent.worldBoundingBox().max, glm::vec3(2, 2, 2));
}

// The outline is only made when first wanted; whenever that is, it must lie where one made
// with the mesh would lie by then, grey, hidden until shown and never picked.
TEST(MeshNode, BoxOutlineMadeLateLiesWhereTheMeshsWouldBe)
{
    struct Case
    {
        const char *what;
        std::function<void(Mesh &)> before;
        // The box that the outline is expected to enclose, in world coordinates.
        glm::vec3 min, max;
    };
    const std::vector<Case> cases = {
        {"fresh", [](Mesh &) {}, {0, 0, 0}, {1, 1, 1}},
        {"moved, box read",
         [](Mesh &m) {
             m.setPosition({10, 0, 0});
             m.worldBoundingBox();
         },
         {10, 0, 0},
         {11, 1, 1}},
        {"moved, box not read",
         [](Mesh &m) {
             // Moving alone does not carry the outline along. It follows once the world box is
             // read, so here it stays at 0 to 1.
             m.setPosition({10, 0, 0});
         },
         {0, 0, 0},
         {1, 1, 1}},
        {"moved, new geometry",
         [](Mesh &m) {
             m.setPosition({10, 0, 0});
             // The box is not read here either, yet the outline lies at 10 to 12: setting a
             // geometry brings it up to date.
             m.setGeometry(new CubeGeometry({0, 0, 0}, {2, 2, 2}));
         },
         {10, 0, 0},
         {12, 2, 2}},
        {"hidden, moved, box read",
         [](Mesh &m) {
             m.showBoundingBox(false);
             m.setState(0, true);
             m.setPosition({0, 5, 0});
             m.worldBoundingBox();
         },
         {0, 5, 0},
         {1, 6, 1}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<Mesh> m(cube({0, 0, 0}, {1, 1, 1}));
        c.before(*m);
        m->showBoundingBox(true);
        Mesh *outline = m->boxOutline;
        ASSERT_NE(outline, nullptr);
        EXPECT_EQ(m->boundingBoxOutline(), outline) << "made once";
        // The reference is built straight from the expected corners, so vertices and indices can
        // be compared exactly.
        std::unique_ptr<Mesh> made(makeBoxOutlineMesh(c.min, c.max, glm::vec3(0.5f)));
        ASSERT_NE(outline->geometry, nullptr);
        EXPECT_EQ(outline->geometry->position.values, made->geometry->position.values);
        EXPECT_EQ(outline->geometry->indices.values, made->geometry->indices.values);
        EXPECT_EQ(outline->material->color, glm::vec3(0.5f));
        EXPECT_TRUE(outline->visible);
        EXPECT_FALSE(outline->pickable);
        EXPECT_EQ(outline->kind, MeshKind::BoxOutline);
        m->showBoundingBox(false);
        EXPECT_FALSE(outline->visible);
    }
}

TEST(MeshNode, SelectedPlaneOutlineTakesItsColourBeforeBeingShown)
{
    std::unique_ptr<Mesh> plane(cube({0, 0, 0}, {1, 1, 1}));
    plane->kind = MeshKind::Transparent;
    plane->material->color = glm::vec3(0.25f, 0.5f, 0.75f);
    // The state is set while no outline exists yet. The one made below must still take the plane's
    // own colour and not the usual grey.
    plane->setState(2, true);
    plane->showBoundingBox(true);
    ASSERT_NE(plane->boxOutline, nullptr);
    EXPECT_EQ(plane->boxOutline->material->color, glm::vec3(0.25f, 0.5f, 0.75f));
}

TEST(MeshNode, BakingKeepsAnOutlineOnlyWhereThereWasOne)
{
    std::unique_ptr<Mesh> outlined(cube({0, 0, 0}, {1, 1, 1}));
    // Scaling applies first, then the move: x from 0 to 1 becomes 0 x 2 + 3 = 3 to 1 x 2 + 3 = 5,
    // while y and z end at 2.
    const glm::mat4 moved =
        glm::scale(glm::translate(glm::mat4(1.0f), glm::vec3(3, 0, 0)), glm::vec3(2.0f));
    outlined->setMatrix(moved, false);
    outlined->bakeTransform();
    ASSERT_NE(outlined->boundingBoxOutline(), nullptr);
    EXPECT_EQ(outlined->boundingBoxOutline()->geometry->boundingBox.min, glm::vec3(3, 0, 0));
    EXPECT_EQ(outlined->boundingBoxOutline()->geometry->boundingBox.max, glm::vec3(5, 2, 2));

    Mesh bare("bare");
    // Assigned to the field directly, not through the constructor or setGeometry, so the mesh has
    // no outline. Neither baking nor asking to show one may create it.
    bare.geometry = new CubeGeometry({0, 0, 0}, {1, 1, 1});
    bare.setMatrix(moved, false);
    bare.bakeTransform();
    ASSERT_EQ(bare.geometry->boundingBox.max, glm::vec3(5, 2, 2)) << "baked";
    EXPECT_EQ(bare.boundingBoxOutline(), nullptr);
    bare.showBoundingBox(true);
    EXPECT_EQ(bare.boxOutline, nullptr);
}

TEST(MeshNode, MarkerKindCountsOnlyInMarkerRoots)
{
    Mesh root("root");
    Mesh *marker = cube({5, 5, 5}, {6, 6, 6});
    marker->kind = MeshKind::Marker;
    root.add(cube({0, 0, 0}, {1, 1, 1}));
    root.add(marker);
    EXPECT_EQ(root.worldBoundingBox().max, glm::vec3(1, 1, 1));
    root.kind = MeshKind::Marker;
    // The kind is a plain field and changing it does not invalidate the box read above, hence the
    // explicit call.
    root.markDirty();
    EXPECT_EQ(root.worldBoundingBox().max, glm::vec3(6, 6, 6));
}

TEST(MeshNode, PickedFaceNarrowsTheWorldBoxWithoutMarkingDirty)
{
    auto *g = new Geometry;
    // The first three vertices form face 1 near the origin, the last three face 2 around (5, 5,
    // 5).
    g->position.setData({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {5, 5, 5}, {6, 5, 5}, {5, 6, 5}});
    g->face_id.setData({1, 1, 1, 2, 2, 2});
    g->normal.setData(std::vector<glm::vec3>(6, glm::vec3(0, 0, 1)));
    g->indices.setData({0, 1, 2, 3, 4, 5});
    Mesh m(g, new MeshPhongMaterial, MeshKind::FaceSelectable);
    EXPECT_EQ(m.worldBoundingBox().max, glm::vec3(6, 6, 5));
    // Another plain field, but this time the next read must notice the change by itself: the box
    // now starts at 5 instead of 0.
    m.pickedFace = 2;
    EXPECT_EQ(m.worldBoundingBox().min, glm::vec3(5, 5, 5));
}

TEST(MeshNode, SetPivotOnAChildAccountsForTheParent)
{
    Mesh parent("parent");
    parent.setPosition({5, 0, 0});
    Mesh *child = new Mesh("child");
    parent.add(child);
    child->setPivot({10, 0, 0});
    // The pivot is given in world coordinates. With the parent at x = 5, the child needs a local x
    // of 5 to reach 10.
    EXPECT_EQ(child->getPosition(), glm::vec3(5, 0, 0));
}

TEST(MeshNode, NegativeDeterminantGivesNegativeXScale)
{
    Mesh m("m");
    // A mirror cannot be expressed as a rotation. The flip in y is stored as a negative x scale
    // together with a half turn about z, which leaves the rotation a proper one with determinant
    // 1.
    m.setMatrix(glm::scale(glm::mat4(1.0f), glm::vec3(1, -1, 1)), false);
    EXPECT_LT(m.localTransform.scale.x, 0.0f);
    EXPECT_NEAR(glm::determinant(glm::mat3_cast(m.localTransform.rotation)), 1.0f, 1e-5f);
}

TEST(MeshNode, GroupLocalBoxIsTheUnionOfChildBoxes)
{
    Mesh group("group");
    group.add(cube({0, 0, 0}, {1, 1, 1}));
    Mesh *far = cube({4, 4, 4}, {5, 5, 5});
    // The local box joins the children's own boxes and ignores their positions, so this move does
    // not show and the maximum stays at 5.
    far->setPosition({100, 0, 0});
    group.add(far);
    const Box3 box = group.localBoundingBox();
    EXPECT_EQ(box.max, glm::vec3(5, 5, 5));
}

TEST(MeshStates, DimIsStickyUntilCode10AndKind2048IgnoresStates)
{
    Mesh *m = cube({0, 0, 0}, {1, 1, 1});
    m->material->setBaseColor({0.2f, 0.4f, 0.6f});
    m->setState(-1, true);
    // State 0 does not lift the dimming; only code 10 below brings the base colour back.
    m->setState(0, true);
    EXPECT_EQ(m->material->color, m->material->dimColor);
    m->setState(10, true);
    EXPECT_EQ(m->material->color, glm::vec3(0.2f, 0.4f, 0.6f));
    m->kind = MeshKind::IgnoresStates;
    m->setState(-1, true);
    EXPECT_FALSE(m->dimmed);
    delete m;
}

TEST(MeshFactory, ShapesAndFallbacks)
{
    std::unique_ptr<Mesh> circle(makeCircleMesh({3, 4}, 0.0f));
    ASSERT_TRUE(circle);
    // A radius of zero falls back to 10, so the right edge is at 3 + 10 = 13.
    EXPECT_NEAR(circle->geometry->boundingBox.max.x, 13.0f, 1e-3f);
    EXPECT_EQ(circle->kind, MeshKind::Shape);
    EXPECT_NE(makeRoundedRectMesh({0, 0}, 4, 2, 1.0f), nullptr);
    // The corner radius may be at most half the shorter side, here 2 / 2 = 1. Beyond that the
    // result is null.
    EXPECT_EQ(makeRoundedRectMesh({0, 0}, 4, 2, 1.01f), nullptr);
    std::unique_ptr<Mesh> marker(makeMarkerMesh({5, 6, 7}, 1.0f));
    EXPECT_EQ(marker->getPosition(), glm::vec3(5, 6, 7));
    EXPECT_EQ(marker->getPivot(), glm::vec3(5, 6, 7));
    // The geometry is centred on the origin and the position alone carries the marker to its
    // point.
    EXPECT_EQ(marker->geometry->boundingBox.center(), glm::vec3(0.0f));
}

TEST(MeshFactory, PhongMeshAveragesFaceNormals)
{
    std::unique_ptr<Mesh> flat(Mesh::createPhongMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {9, 9, 9}},
                                                     {0, 1, 2, 3}, {}, {}));
    ASSERT_TRUE(flat);
    EXPECT_EQ(flat->geometry->normal.values[0], glm::vec3(0, 0, 1));
    // The fourth index completes no triangle, so vertex 3 has no face to average and gets the
    // default normal (0, 1, 0).
    EXPECT_EQ(flat->geometry->normal.values[3], glm::vec3(0, 1, 0));
    std::unique_ptr<Mesh> bent(Mesh::createPhongMesh(
        {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {0, 1, 2, 0, 3, 1}, {}, {}));
    // Vertex 0 lies on two faces with normals (0, 0, 1) and (0, 1, 0). Their mean (0, 0.5, 0.5) is
    // not normalised again, so its length is 0.7071.
    EXPECT_NEAR(glm::length(bent->geometry->normal.values[0]), 0.7071f, 1e-3f);
    // Without vertices there is no mesh, even if indices are given.
    EXPECT_EQ(Mesh::createPhongMesh({}, {0, 1, 2}, {}, {}), nullptr);
}
