#include "SceneFixture.h"

#include <support/CaseName.h>

#include <render/core/Camera.h>
#include <render/scene/CameraFit.h>

#include <render/primitives/CubeGeometry.h>
#include <render/primitives/MeshPhongMaterial.h>

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>
#include <vector>

TEST(SceneGraph, FreshSceneHasNoCurrentNodeAndLeavesAnEmptyCoordinateLayer)
{
    Scene scene;
    EXPECT_TRUE(scene.layers.empty());
    EXPECT_EQ(scene.currentAxisNode(), nullptr);
    ASSERT_EQ(scene.layers.size(), 1u);
    EXPECT_TRUE(scene.layers.at("Coordinate").empty());
    EXPECT_TRUE(scene.selectionBoundingBox().isEmpty());
    EXPECT_FLOAT_EQ(scene.stockClip.outsideOpacity, 0.35f);
}

TEST_F(SceneTest, AddingAMeshTwiceKeepsOneEntryAndFreesItOnce)
{
    auto *mesh = new CountedMesh("part");
    EXPECT_TRUE(scene->add(mesh));
    EXPECT_FALSE(scene->add(mesh));
    EXPECT_FALSE(scene->addToLayer("other", mesh));
    EXPECT_EQ(scene->layers.at("_unnamed_").size(), 1u);
    EXPECT_EQ(scene->layers.count("other"), 0u);

    auto *nested = new CountedMesh("nested");
    mesh->add(nested);
    EXPECT_FALSE(scene->addToLayer("x", nested));
    EXPECT_EQ(scene->layerOf(nested), "_unnamed_");
}

TEST_F(SceneTest, EmptyLayerNameIsTheLayerCount)
{
    scene->addToLayer("a", new CountedMesh("a"));
    scene->addToLayer("b", new CountedMesh("b"));
    ASSERT_EQ(scene->layers.size(), 3u);
    auto *m = new CountedMesh("m");
    EXPECT_TRUE(scene->addToLayer("", m));
    EXPECT_EQ(scene->layerOf(m), "3");
}

TEST_F(SceneTest, RemovingTheOnlyMeshErasesItsLayerAndHandsItOver)
{
    auto *m = new CountedMesh("m");
    scene->addToLayer("solo", m);
    MeshRef held = scene->removeMesh(m);
    EXPECT_EQ(scene->layers.count("solo"), 0u);
    EXPECT_EQ(scene->layerOf(m), "");
    EXPECT_EQ(CountedMesh::alive, 1);
    held.reset();
    EXPECT_EQ(CountedMesh::alive, 0);
}

TEST_F(SceneTest, RemovingAChildDetachesItFromItsParentOnly)
{
    auto *parent = new CountedMesh("p");
    auto *child = new CountedMesh("c");
    parent->add(child);
    scene->addToLayer("l", parent);
    MeshRef held = scene->removeMesh(child);
    EXPECT_EQ(child->parent, nullptr);
    EXPECT_EQ(scene->layers.at("l").size(), 1u);
    EXPECT_EQ(scene->findMeshRecursive(child->id), nullptr);
}

TEST_F(SceneTest, FirstMatchThatIsNoNodeHidesALaterNode)
{
    auto *plain = new CountedMesh("plain");
    scene->layers["Coordinate"].insert(scene->layers["Coordinate"].begin(), MeshRef(plain));
    EXPECT_EQ(scene->findAxisNodeMesh(plain->id), nullptr);
    EXPECT_NE(scene->findAxisNodeMesh(nodeUuid), nullptr);
}

TEST_F(SceneTest, MoveReparentOfATopLevelMeshTakesItOutOfItsLayer)
{
    auto *m = new CountedMesh("m");
    m->setPosition(glm::vec3(10, 0, 0));
    scene->addToLayer("loose", m);
    auto *p = new CountedMesh("p");
    p->setPosition(glm::vec3(4, 0, 0));
    node()->add(p);
    ASSERT_TRUE(scene->reparent(m->id, p->id, true));
    EXPECT_EQ(scene->layers.count("loose"), 0u);
    EXPECT_EQ(m->parent, p);
    EXPECT_FLOAT_EQ(m->localMatrix[3].x, 6.0f);
    // Freed once, by its new parent.
}

// Attached to the node, a mesh leaves the layer that held it, and one that no layer holds (new,
// or out of the scene in a command's hold) comes in without a second place: each is then the
// node's once, and freed once.
TEST_F(SceneTest, AnAttachedMeshIsTheNodesOnceWhereverItCameFrom)
{
    for (const int kind : {MeshKind::Ordinary, MeshKind::NotPickable}) {
        SCOPED_TRACE(kind);
        auto *fresh = new CountedMesh("fresh", kind);
        auto *inLayer = new CountedMesh("inLayer", kind);
        ASSERT_TRUE(scene->addToLayer("loose", inLayer));
        auto *held = new CountedMesh("held", kind);
        ASSERT_TRUE(scene->addToLayer("other", held));
        scene->selection = {inLayer, held, fresh};
        MeshRef hold = scene->removeMesh(held);
        EXPECT_TRUE(scene->selection == (std::vector<Mesh *>{inLayer, fresh}));
        for (Mesh *m : {static_cast<Mesh *>(fresh), static_cast<Mesh *>(inLayer),
                        static_cast<Mesh *>(held)}) {
            EXPECT_EQ(scene->attachToAxisNode(m), m);
            EXPECT_EQ(scene->attachToAxisNode(m), m);
            EXPECT_EQ(m->parent, node());
            const std::vector<MeshRef> &top = scene->layers.at("Coordinate");
            EXPECT_EQ(std::count(top.begin(), top.end(), m), 0);
        }
        EXPECT_EQ(scene->layers.count("loose"), 0u);
        EXPECT_EQ(scene->layers.count("other"), 0u);
        EXPECT_TRUE(scene->selection.empty());
        std::vector<Mesh *> under = node()->children;
        under.insert(under.end(), node()->toolpathMeshes.begin(), node()->toolpathMeshes.end());
        for (Mesh *m :
             {static_cast<Mesh *>(fresh), static_cast<Mesh *>(inLayer), static_cast<Mesh *>(held)})
            EXPECT_EQ(std::count(under.begin(), under.end(), m), 1);
        hold.reset();
        EXPECT_EQ(CountedMesh::alive, 3);
        for (Mesh *m : {static_cast<Mesh *>(fresh), static_cast<Mesh *>(inLayer),
                        static_cast<Mesh *>(held)}) {
            node()->remove(m);
            delete m;
        }
        EXPECT_EQ(CountedMesh::alive, 0);
    }
}

TEST_F(SceneTest, CopyReparentGivesTheCopyItsOwnGeometryAndMaterial)
{
    auto *m = new Mesh(new CubeGeometry(glm::vec3(0), glm::vec3(1)), new MeshPhongMaterial,
                       MeshKind::Ordinary);
    m->setPosition(glm::vec3(10, 0, 0));
    node()->add(m);
    auto *p = new CountedMesh("p");
    p->setPosition(glm::vec3(4, 0, 0));
    node()->add(p);
    ASSERT_TRUE(scene->reparent(m->id, p->id, false));
    ASSERT_EQ(p->children.size(), 1u);
    Mesh *copy = p->children.front();
    EXPECT_NE(copy, m);
    EXPECT_NE(copy->id, m->id);
    EXPECT_NE(copy->geometry, m->geometry);
    EXPECT_NE(copy->material, m->material);
    EXPECT_EQ(m->parent, node());
    EXPECT_FLOAT_EQ(copy->worldMatrix[3].x, 10.0f);
    // The source goes first; the copy must still be whole.
    scene->removeMesh(m);
    EXPECT_FALSE(copy->geometry->position.values.empty());
}

// The meshes of many uuids in one walk: each as findMeshRecursive finds it, in the order asked,
// nested ones and ones of other layers too, null for a uuid the scene does not hold.
TEST_F(SceneTest, FindingManyMeshesAnswersAsFindingEachOne)
{
    auto *a = new CountedMesh("a");
    auto *b = new CountedMesh("b");
    auto *nested = new CountedMesh("nested");
    auto *other = new CountedMesh("other");
    node()->add(a);
    node()->add(b);
    b->add(nested);
    scene->addToLayer("l", other);
    const std::vector<std::string> uuids{nested->id, "missing", other->id, a->id, a->id};
    std::vector<Mesh *> each;
    for (const std::string &uuid : uuids)
        each.push_back(scene->findMeshRecursive(uuid));
    EXPECT_EQ(each, (std::vector<Mesh *>{nested, nullptr, other, a, a}));
    EXPECT_EQ(scene->findMeshesRecursive(uuids), each);
    EXPECT_TRUE(scene->findMeshesRecursive({}).empty());
}

// An id two meshes hold (a copy pasted before its id was renewed) is answered as finding it alone
// answers: the first root that holds it, and within that root the mesh walked last.
TEST_F(SceneTest, FindingManyMeshesKeepsTheOneFoundAloneOfTwiceHeldIds)
{
    auto *first = new CountedMesh("first");
    auto *early = new CountedMesh("early");
    auto *late = new CountedMesh("late");
    node()->add(first);
    first->add(early);
    first->add(late);
    late->id = early->id;
    auto *elsewhere = new CountedMesh("elsewhere");
    scene->addToLayer("l", elsewhere);
    elsewhere->id = first->id;
    auto *onlyThere = new CountedMesh("onlyThere");
    elsewhere->add(onlyThere);
    const std::vector<std::string> uuids{early->id, first->id, onlyThere->id};
    std::vector<Mesh *> each;
    for (const std::string &uuid : uuids)
        each.push_back(scene->findMeshRecursive(uuid));
    ASSERT_EQ(each, (std::vector<Mesh *>{late, first, onlyThere}));
    EXPECT_EQ(scene->findMeshesRecursive(uuids), each);
}

// Many meshes added unsaved at once answer as adding each one: a null one, one whose uuid the
// scene holds (nested too) and a second one of a uuid in the same batch stay out, the rest
// land in the unsaved layer in order.
TEST_F(SceneTest, AddingManyUnsavedAnswersAsAddingEachOne)
{
    auto *held = new CountedMesh("held");
    auto *nested = new CountedMesh("nested");
    node()->add(held);
    held->add(nested);
    auto *fresh = new CountedMesh("fresh");
    auto *sameAsHeld = new CountedMesh("held");
    sameAsHeld->id = held->id;
    auto *sameAsNested = new CountedMesh("nested");
    sameAsNested->id = nested->id;
    auto *second = new CountedMesh("second");
    auto *twin = new CountedMesh("twin");
    twin->id = second->id;
    const std::vector<bool> added =
        scene->addUnsavedAll({fresh, sameAsHeld, nullptr, sameAsNested, second, twin});
    EXPECT_EQ(added, (std::vector<bool>{true, false, false, false, true, false}));
    EXPECT_EQ(scene->layerOf(fresh), SceneLayer::NoSave);
    EXPECT_EQ(scene->layerOf(second), SceneLayer::NoSave);
    EXPECT_EQ(scene->findMeshRecursive(held->id), held);
    EXPECT_EQ(scene->findMeshRecursive(second->id), second);
    delete sameAsHeld;
    delete sameAsNested;
    delete twin;
}

TEST_F(SceneTest, ReparentUnderAMissingUuidMakesThatParentOnce)
{
    auto *a = new CountedMesh("a");
    auto *b = new CountedMesh("b");
    node()->add(a);
    node()->add(b);
    const std::string uuid = "aaaaaaaa-bbbb-cccc-dddd-eeeeeeeeeeee";
    ASSERT_TRUE(scene->reparent(a->id, uuid, true));
    ASSERT_TRUE(scene->reparent(b->id, uuid, true));
    Mesh *made = scene->findMeshRecursive(uuid);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->parent, node());
    EXPECT_EQ(made->children.size(), 2u);
}

TEST_F(SceneTest, ClearFreesWhatNoOneHoldsAndKeepsWhatACommandHolds)
{
    auto *kept = new CountedMesh("kept");
    auto *dropped = new CountedMesh("dropped");
    node()->add(kept);
    node()->add(dropped);
    scene->add(new CountedMesh("top"));
    MeshRef hold(kept);
    scene->clear(false);
    EXPECT_EQ(CountedMesh::alive, 2); // kept, and "top" in its layer
    EXPECT_NE(scene->currentAxisNode(), nullptr);
    scene->clear(true);
    EXPECT_EQ(CountedMesh::alive, 1);
    EXPECT_EQ(kept->parent, nullptr);
    hold.reset();
    EXPECT_EQ(CountedMesh::alive, 0);
}

TEST_F(SceneTest, NodeFreesItsToolpathsUnlessHeld)
{
    auto *toolpath = new CountedMesh("tp", MeshKind::NotPickable);
    auto *held = new CountedMesh("held", MeshKind::Hidden);
    node()->add(toolpath);
    node()->add(held);
    EXPECT_EQ(node()->toolpathMeshes.size(), 2u);
    EXPECT_TRUE(node()->children.empty());
    MeshRef hold(held);
    scene->removeAxisNode(nodeUuid);
    EXPECT_EQ(CountedMesh::alive, 1);
    EXPECT_EQ(held->parent, nullptr);
}

TEST_F(SceneTest, GroupsAreAppended)
{
    std::vector<Mesh *> meshes;
    for (int i = 0; i < 3; ++i) {
        meshes.push_back(new CountedMesh("g" + std::to_string(i)));
        node()->add(meshes.back());
        EXPECT_EQ(scene->addGroup({meshes.back()}, -1), i);
        EXPECT_EQ(meshes.back()->groupIndex, i);
    }
    EXPECT_EQ(scene->addGroup({meshes[0], meshes[2]}, -1), 3);
    EXPECT_EQ(meshes[0]->groupIndex, 3);
    ASSERT_EQ(scene->groups.size(), 4u);
    EXPECT_EQ(scene->groups[3], (std::vector<Mesh *>{meshes[0], meshes[2]}));
}

TEST_F(SceneTest, ExpandToSelectableUuidsGivesAllPartsOnceSorted)
{
    auto *root = new CountedMesh("root", MeshKind::FaceSelectable);
    auto *faces = new CountedMesh("faces", MeshKind::FaceSelectable);
    auto *edges = new CountedMesh("edges", 2048);
    root->add(faces);
    root->add(edges);
    node()->add(root);
    std::vector<std::string> expected{faces->id, edges->id};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(scene->expandToSelectableUuids({faces->id, edges->id, "missing"}), expected);
}

TEST_F(SceneTest, PrimitivesAreNamedAfterTheirShape)
{
    std::unique_ptr<Mesh> cylinder(scene->createCylinderMesh(glm::vec3(0), 2, 2, 5, 12.9f, 1));
    std::unique_ptr<Mesh> cone(scene->createCylinderMesh(glm::vec3(0), 0, 2, 5, 12, 1));
    std::unique_ptr<Mesh> box(scene->createCubeMesh(glm::vec3(1, 2, 3), 2, 4, 6));
    EXPECT_EQ(cylinder->name, "cylinderMesh");
    EXPECT_EQ(cone->name, "TruncatedConeMesh");
    EXPECT_EQ(box->name, "cubeMesh");
    const Box3 b = box->worldBoundingBox();
    EXPECT_FLOAT_EQ(b.min.x, 0.0f);
    EXPECT_FLOAT_EQ(b.max.z, 6.0f);
    std::unique_ptr<Mesh> s1(scene->createSphereMesh(glm::vec3(0), 1, 8, 8));
    std::unique_ptr<Mesh> s2(scene->createSphereMesh(glm::vec3(0), 1, 8, 8));
    EXPECT_EQ(s1->name, s2->name);
    EXPECT_EQ(scene->createGroupMesh("g", {}, glm::mat4(1.0f)), nullptr);
    Mesh *pyramid = scene->createPyramidMesh(glm::vec3(0, 0, 5), 4, 4, 10);
    EXPECT_EQ(pyramid->parent, node());
    EXPECT_EQ(pyramid->name, "pyramidmesh" + std::to_string(scene->layers.size()));
    EXPECT_NEAR(pyramid->worldBoundingBox().max.z, 10.0f, 1e-5f);
}

TEST_F(SceneTest, CurrentNodeDimsTheToolpathsOfOtherNodes)
{
    const std::string second = scene->addAxisNode(glm::vec3(5, 0, 0), glm::vec3(0, 1, 0),
                                                  glm::vec3(0, 0, 1), std::string());
    AxisNodeMesh *other = scene->findAxisNodeMesh(second);
    auto *model = new CountedMesh("model");
    auto *toolpath = new CountedMesh("tp", MeshKind::NotPickable);
    other->add(model);
    other->add(toolpath);
    ASSERT_TRUE(scene->setCurrentAxisNode(nodeUuid));
    EXPECT_TRUE(toolpath->dimmed);
    EXPECT_FALSE(model->dimmed);
    EXPECT_FALSE(scene->setCurrentAxisNode("nope"));
}

TEST(SceneCameraFit, WorkAreaFramesWithAMarginAndSurvivesACollapsedView)
{
    Camera camera(200, 100, false, glm::vec3(0, 0, 50), glm::vec3(0), glm::vec3(0, 1, 0));
    camera.homeEye = glm::vec3(0, 0, 50);
    fitCameraToWorkArea(camera, 100, 100, true);
    EXPECT_TRUE(camera.homeAbove);
    EXPECT_FLOAT_EQ(camera.right, 400.0f);
    EXPECT_FLOAT_EQ(camera.top, 200.0f);
    EXPECT_FLOAT_EQ(camera.homeLeft, -400.0f);
    EXPECT_EQ(camera.eye, glm::vec3(0, 0, 100));
    camera.height = 0.0f;
    fitCameraToWorkArea(camera, 300, 200, false);
    EXPECT_TRUE(std::isfinite(camera.right) && std::isfinite(camera.top));
    EXPECT_FLOAT_EQ(camera.right, 300.0f);
    EXPECT_LT(camera.eye.z, 0.0f);
    // The home view remembers the side it was framed from.
    EXPECT_FALSE(camera.homeAbove);
    camera.eye = glm::vec3(0, 0, 1000);
    camera.target = glm::vec3(0);
    viewAlongZ(camera, true);
    EXPECT_EQ(camera.eye, glm::vec3(0, 0, 500));
}

struct UserFrameCase
{
    const char *name;
    float angle;
    bool flip;
    glm::vec3 u, v;
};

class SceneUserCoordinate : public SceneTest, public ::testing::WithParamInterface<UserFrameCase>
{
};

TEST_P(SceneUserCoordinate, FrameFollowsNormalAngleAndFlip)
{
    const UserFrameCase c = GetParam();
    const std::string uuid =
        scene->createUserCoordinate(glm::vec3(1, 2, 3), glm::vec3(0, 0, 5), c.angle, c.flip);
    AxisNodeMesh *user = scene->findAxisNodeMesh(uuid);
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(scene->currentAxisNodeUuid, uuid);
    EXPECT_EQ(user->name.rfind("userdefined_coordinate", 0), 0u);
    EXPECT_NEAR(glm::distance(user->axis1, glm::vec3(0, 0, 1)), 0.0f, 1e-5f); // n
    EXPECT_NEAR(glm::distance(user->axis2, c.u), 0.0f, 1e-5f);
    EXPECT_NEAR(glm::distance(user->axis0, c.v), 0.0f, 1e-5f);
    EXPECT_EQ(user->getPivot(), glm::vec3(1, 2, 3));
}

INSTANTIATE_TEST_SUITE_P(
    Frames, SceneUserCoordinate,
    ::testing::Values(UserFrameCase{"Plain", 0.0f, false, {0, 1, 0}, {-1, 0, 0}},
                      UserFrameCase{"Flipped", 0.0f, true, {0, -1, 0}, {-1, 0, 0}},
                      UserFrameCase{"Quarter", 90.0f, false, {-1, 0, 0}, {0, -1, 0}}),
    [](const ::testing::TestParamInfo<UserFrameCase> &c) {
        return fenrik::test::caseName(c.param.name);
    });

TEST_F(SceneTest, PickOriginMakesTheNodeAtThatPointCurrent)
{
    const std::string corner = scene->addAxisNode(glm::vec3(100, -50, 0), glm::vec3(0, 1, 0),
                                                  glm::vec3(0, 0, 1), std::string());
    scene->setCurrentAxisNode(nodeUuid);
    EXPECT_TRUE(scene->pickOrigin(glm::vec3(100, -50, 0)));
    EXPECT_EQ(scene->currentAxisNodeUuid, corner);
    EXPECT_TRUE(scene->findAxisNodeMesh(corner)->isCurrent());
    EXPECT_FALSE(scene->isAxisFlipped());
}

TEST_F(SceneTest, RegionQueryAnswersWholeOrTouchingMeshes)
{
    auto *inside = new Mesh(new CubeGeometry(glm::vec3(0), glm::vec3(2)), new MeshPhongMaterial,
                            MeshKind::Ordinary);
    auto *across = new Mesh(new CubeGeometry(glm::vec3(9), glm::vec3(12)), new MeshPhongMaterial,
                            MeshKind::Ordinary);
    node()->add(inside);
    node()->add(across);
    auto region = [](const glm::vec3 &p) { return p.x <= 10.0f && p.y <= 10.0f; };
    EXPECT_EQ(scene->meshesInRegion(region, true), std::vector<Mesh *>{inside});
    EXPECT_EQ(scene->meshesInRegion(region, false), (std::vector<Mesh *>{inside, across}));
    across->setVisible(false);
    EXPECT_EQ(scene->meshesInRegion(region, false), std::vector<Mesh *>{inside});
}

TEST_F(SceneTest, SelectingSeveralMeshesOrAPicturePlaneHidesTheirBoxOutlines)
{
    auto outlined = [this](int kind) {
        auto *m = new Mesh(new CubeGeometry({-1, -1, -1}, {1, 1, 1}), new MeshPhongMaterial, kind);
        node()->add(m);
        m->showBoundingBox(true);
        return m;
    };
    Mesh *a = outlined(MeshKind::Ordinary);
    Mesh *b = outlined(MeshKind::Ordinary);
    Mesh *plane = outlined(MeshKind::Transparent);
    ASSERT_NE(a->boxOutline, nullptr);
    scene->selectMeshes({a}, true);
    EXPECT_TRUE(a->boxOutline->visible) << "a single model keeps its outline";
    scene->selectMeshes({plane}, true);
    EXPECT_FALSE(plane->boxOutline->visible);
    scene->selectMeshes({a, b}, true);
    EXPECT_FALSE(a->boxOutline->visible);
    EXPECT_FALSE(b->boxOutline->visible);
}

TEST_F(SceneTest, UserCoordinateMadeCurrentTurnsTheCameraAlongItsAxes)
{
    Camera camera(200, 100, false, glm::vec3(0, 0, 50), glm::vec3(0), glm::vec3(0, 1, 0));
    scene->viewCamera = &camera;
    // n = (0, 0, 1), u = (0, 1, 0), v = (-1, 0, 0): seen along +X.
    const std::string flat = scene->createUserCoordinate(glm::vec3(0), {0, 0, 5}, 0.0f, false);
    ASSERT_TRUE(scene->setCurrentAxisNode(flat));
    EXPECT_EQ(camera.eye, glm::vec3(100, 0, 0)) << "50 away is clamped to 100";
    EXPECT_EQ(camera.up, glm::vec3(0, 1, 0));
    // n = (0, 1, 0) gives u = (0, 0, -1): the second axis points down, so the
    // eye goes to the other side.
    camera.eye = glm::vec3(0, 0, 1000);
    const std::string wall = scene->createUserCoordinate(glm::vec3(0), {0, 1, 0}, 0.0f, false);
    ASSERT_TRUE(scene->setCurrentAxisNode(wall));
    EXPECT_EQ(camera.eye, glm::vec3(0, 500, 0));
    EXPECT_EQ(camera.up, glm::vec3(1, 0, 0));
    scene->viewCamera = nullptr;
}
