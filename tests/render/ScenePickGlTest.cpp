#include "GlFixture.h"

#include <render/core/Camera.h>
#include <render/primitives/CubeGeometry.h>
#include <render/primitives/Geometry.h>
#include <render/primitives/MatcapMaterial.h>
#include <render/primitives/Mesh.h>
#include <render/primitives/MeshFactory.h>
#include <render/primitives/MeshPhongMaterial.h>
#include <render/scene/AxisNodeMesh.h>
#include <render/scene/Scene.h>

#include <QOpenGLExtraFunctions>

#include <algorithm>
#include <memory>

class ScenePickGl : public FreshTexturesGlTest
{
protected:
    void SetUp() override
    {
        FreshTexturesGlTest::SetUp();
        if (IsSkipped())
            return;
        scene = std::make_unique<Scene>();
        const std::string uuid =
            scene->addAxisNode(glm::vec3(0), glm::vec3(0, 1, 0), glm::vec3(0, 0, 1), std::string());
        scene->setCurrentAxisNode(uuid);
        node = scene->currentAxisNode();
        left = block(-50.0f);
        right = block(50.0f);
        node->add(left);
        node->add(right);
    }
    void TearDown() override
    {
        scene.reset();
        GlTest::TearDown();
    }

    static Mesh *block(float x)
    {
        auto *mesh = new Mesh(new CubeGeometry({-10, -10, -10}, {10, 10, 10}), new MatcapMaterial,
                              MeshKind::Ordinary);
        mesh->setPosition({x, 0, 0});
        return mesh;
    }

    // Window pixel (origin bottom left) of a world point.
    glm::ivec2 windowOf(const glm::vec3 &world) const
    {
        const glm::vec4 clip =
            camera.projectionMatrix() * camera.viewMatrix() * glm::vec4(world, 1);
        return {static_cast<int>((clip.x / clip.w * 0.5f + 0.5f) * kWidth),
                static_cast<int>((clip.y / clip.w * 0.5f + 0.5f) * kHeight)};
    }

    std::vector<Mesh *> clickAt(const glm::vec3 &world)
    {
        const glm::ivec2 p = windowOf(world);
        return scene->pick(&camera, p.x - 3, p.y - 3, 6, 6, false, false, nullptr);
    }

    Camera camera{kWidth, kHeight, false, glm::vec3(0, 0, 100), glm::vec3(0), glm::vec3(0, 1, 0)};
    std::unique_ptr<Scene> scene;
    AxisNodeMesh *node = nullptr;
    Mesh *left = nullptr;
    Mesh *right = nullptr;
};

TEST_F(ScenePickGl, KnownPixelsGiveTheirMeshes)
{
    EXPECT_EQ(clickAt({-50, 0, 0}), std::vector<Mesh *>{left});
    EXPECT_EQ(clickAt({50, 0, 0}), std::vector<Mesh *>{right});
    EXPECT_TRUE(clickAt({0, 60, 0}).empty());
}

TEST_F(ScenePickGl, FacePickNamesTheFaceHit)
{
    auto *g = new Geometry;
    g->position.setData(
        {{-10, -10, 0}, {0, -10, 0}, {0, 10, 0}, {0, -10, 0}, {10, -10, 0}, {10, 10, 0}});
    g->normal.setData(std::vector<glm::vec3>(6, glm::vec3(0, 0, 1)));
    g->face_id.setData({1, 1, 1, 2, 2, 2});
    g->indices.setData({0, 1, 2, 3, 4, 5});
    auto *faces = new Mesh(g, new MeshPhongMaterial, MeshKind::FaceSelectable);
    faces->faceCount = 2;
    faces->setPosition({0, -50, 0});
    node->add(faces);
    scene->pickWholeMeshes = false;
    EXPECT_EQ(clickAt({7, -52, 0}), std::vector<Mesh *>{faces});
    EXPECT_EQ(faces->pickedFace, 2);
    EXPECT_EQ(clickAt({-7, -52, 0}), std::vector<Mesh *>{faces});
    EXPECT_EQ(faces->pickedFace, 1);
}

TEST_F(ScenePickGl, HiddenSubtreesNeverPick)
{
    auto *group = new Mesh("group", nullptr, MeshKind::Ordinary);
    Mesh *inside = block(0.0f);
    inside->setPosition({0, 50, 0});
    group->add(inside);
    node->add(group);
    EXPECT_EQ(clickAt({0, 50, 0}), std::vector<Mesh *>{inside});
    group->setVisible(false);
    EXPECT_TRUE(clickAt({0, 50, 0}).empty());
    node->setVisible(false);
    EXPECT_TRUE(clickAt({-50, 0, 0}).empty());
}

TEST_F(ScenePickGl, AsynchronousPickAnswersWithinTwoFrames)
{
    const glm::ivec2 p = windowOf({-50, 0, 0});
    PickReadback readback;
    std::vector<Mesh *> answer;
    int frames = 0;
    while (frames < 2 && answer.empty()) {
        answer = scene->pick(&camera, p.x - 3, p.y - 3, 6, 6, false, true, &readback);
        ++frames;
        gl().glFinish(); // the end of a frame: the swap lets the GPU finish
    }
    EXPECT_EQ(answer, std::vector<Mesh *>{left});
    EXPECT_TRUE(readback.valid);
    EXPECT_EQ(frames, 2) << "the first frame has no result yet";
    // Pixels of another size wait for a result of that size.
    answer = scene->pick(&camera, p.x - 2, p.y - 2, 4, 4, false, true, &readback);
    EXPECT_TRUE(answer.empty());
    EXPECT_FALSE(readback.valid);
}

TEST_F(ScenePickGl, DragRectangleDropsMeshesCrossingItsBorder)
{
    const glm::ivec2 a = windowOf({-65, -15, 0});
    const glm::ivec2 b = windowOf({55, 15, 0}); // reaches into the right block only
    const auto picked = scene->pick(&camera, a.x, a.y, b.x - a.x, b.y - a.y, true, false, nullptr);
    EXPECT_EQ(picked, std::vector<Mesh *>{left});
    const auto all = scene->pick(&camera, a.x, a.y, b.x - a.x, b.y - a.y, false, false, nullptr);
    EXPECT_EQ(all, (std::vector<Mesh *>{left, right}));
}

TEST_F(ScenePickGl, SceneWithModelsMarkersAndSelection)
{
    Mesh *marker = makeMarkerMesh(glm::vec3(0, 40, 0), 6.0f);
    node->add(marker);
    Mesh *sphere = scene->createSphereMesh(glm::vec3(0, -40, 0), 15.0f, 24, 16);
    node->add(sphere);
    scene->selectMeshes({right}, true);
    clear(QColor(40, 44, 52));
    scene->draw(&camera);
    save("scene_models_markers_selection.png");
    // The selected block is drawn in a highlight colour, unlike its twin.
    const glm::ivec2 l = windowOf({-50, 0, 0}), r = windowOf({50, 0, 0});
    EXPECT_GT(colorDistance(pixel(l.x, kHeight - 1 - l.y), pixel(r.x, kHeight - 1 - r.y)), 20);
    EXPECT_NE(pixel(l.x, kHeight - 1 - l.y), QColor(40, 44, 52));
}

TEST_F(ScenePickGl, ModelRootPicksItsChildrenInsteadOfItself)
{
    // A root that draws something of its own: the pick pass must neither
    // draw it nor count it, or every id after it would name the wrong mesh.
    Mesh *root = block(0.0f);
    root->setPosition({0, 50, 0});
    root->pickChildren = true;
    Mesh *part = block(0.0f);
    part->setPosition({-50, 0, 0}); // at (-50, 50) in the world
    root->add(part);
    node->add(root);
    Mesh *after = block(0.0f);
    after->setPosition({0, -50, 0});
    node->add(after);
    // Known pixels: left 1, right 2, the part 3, the mesh after the root 4.
    const glm::ivec2 atPart = windowOf({-50, 50, 0});
    EXPECT_EQ(clickAt({-50, 50, 0}), std::vector<Mesh *>{part});
    EXPECT_EQ(pixel(atPart.x, kHeight - 1 - atPart.y), QColor(3, 0, 0));
    const glm::ivec2 atRoot = windowOf({0, 50, 0});
    EXPECT_TRUE(clickAt({0, 50, 0}).empty());
    EXPECT_EQ(pixel(atRoot.x, kHeight - 1 - atRoot.y), QColor(255, 255, 255)) << "not drawn";
    const glm::ivec2 atAfter = windowOf({0, -50, 0});
    EXPECT_EQ(clickAt({0, -50, 0}), std::vector<Mesh *>{after});
    EXPECT_EQ(pixel(atAfter.x, kHeight - 1 - atAfter.y), QColor(4, 0, 0));
    // Without the flag the root is a mesh of its own again.
    root->pickChildren = false;
    EXPECT_EQ(clickAt({0, 50, 0}), std::vector<Mesh *>{root});
    EXPECT_EQ(clickAt({0, -50, 0}), std::vector<Mesh *>{after});
    EXPECT_EQ(pixel(atAfter.x, kHeight - 1 - atAfter.y), QColor(5, 0, 0));
}

TEST_F(ScenePickGl, RegionQueryTestsTheChildrenOfAModelRoot)
{
    Mesh *root = block(0.0f);
    root->setPosition({0, 50, 0});
    root->pickChildren = true;
    Mesh *part = block(0.0f);
    root->add(part);
    node->add(root);
    refreshWorldMatrices(node);
    const auto everywhere = [](const glm::vec3 &) { return true; };
    const std::vector<Mesh *> found = scene->meshesInRegion(everywhere, true);
    EXPECT_EQ(std::count(found.begin(), found.end(), root), 0);
    EXPECT_EQ(std::count(found.begin(), found.end(), part), 1);
}

TEST_F(ScenePickGl, ViewModeAnswersPicksOfItsKindOnly)
{
    right->kind = MeshKind::FaceSelectable;
    scene->pickWholeMeshes = false; // the face model alone, not its node's other children
    scene->viewMode = MeshKind::FaceSelectable;
    EXPECT_TRUE(clickAt({-50, 0, 0}).empty());
    EXPECT_EQ(clickAt({50, 0, 0}), std::vector<Mesh *>{right});
    scene->viewMode = 0;
    EXPECT_EQ(clickAt({-50, 0, 0}), std::vector<Mesh *>{left});
}

// A drawing's line shape, drawn as segments between consecutive points.
static Mesh *lineShape(const std::vector<glm::vec2> &points)
{
    std::vector<glm::vec3> ends;
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        ends.emplace_back(points[i], 0.0f);
        ends.emplace_back(points[i + 1], 0.0f);
    }
    auto *g = new Geometry;
    g->position.setData(ends);
    std::vector<std::uint32_t> corners(ends.size());
    for (std::uint32_t k = 0; k < corners.size(); ++k)
        corners[k] = k;
    g->indices.setData(corners);
    g->drawMode = kDrawLines;
    return new Mesh(g, nullptr, MeshKind::Shape);
}

// A click is a 7 x 7 pixel pick: a line within 3 pixels of the pointer is picked, whatever
// the zoom, one farther off is not.
TEST_F(ScenePickGl, AClickPicksALineWithinThreePixels)
{
    Mesh *line = lineShape({{-80, 60}, {80, 60}});
    node->add(line);
    const glm::vec4 extents(camera.left, camera.right, camera.bottom, camera.top);
    for (const float zoom : {1.0f, 4.0f}) {
        SCOPED_TRACE(zoom);
        camera.left = extents[0] / zoom;
        camera.right = extents[1] / zoom;
        camera.bottom = extents[2] / zoom;
        camera.top = extents[3] / zoom;
        camera.eye = glm::vec3(0, 60, 100);
        camera.target = glm::vec3(0, 60, 0);
        const glm::ivec2 on = windowOf({0, 60, 0});
        const auto clickOff = [&](int dy) {
            return scene->pick(&camera, on.x - 3, on.y + dy - 3, 7, 7, false, false, nullptr);
        };
        for (const int dy : {0, 2, -3})
            EXPECT_EQ(clickOff(dy), std::vector<Mesh *>{line}) << dy;
        for (const int dy : {5, -6})
            EXPECT_TRUE(clickOff(dy).empty()) << dy;
    }
}

// Outlines take ids only on their lines; a click inside one finds the innermost outline that
// holds it among the meshes the pick draws and keeps.
TEST_F(ScenePickGl, AClickInsideNestedOutlinesFindsTheInnermost)
{
    Mesh *outer = makeRectMesh({0, 50}, 60, 40);
    Mesh *inner = makeCircleMesh({-10, 50}, 8);
    Mesh *open = lineShape({{5, 40}, {25, 40}, {25, 60}, {5, 60}}); // a square left unclosed
    for (Mesh *m : {outer, inner, open})
        node->add(m);
    ASSERT_TRUE(outer->isClosedPolyline());
    ASSERT_TRUE(inner->isClosedPolyline());
    ASSERT_FALSE(open->isClosedPolyline());
    refreshWorldMatrices(node);
    const auto at = [this](const glm::vec3 &p) {
        return scene->closedShapeAt(camera, glm::vec2(windowOf(p)) + 0.5f);
    };
    EXPECT_EQ(at({-10, 50, 0}), inner);
    EXPECT_EQ(at({-22, 50, 0}), outer);
    EXPECT_EQ(at({15, 50, 0}), outer) << "inside the open square, which holds nothing";
    EXPECT_EQ(at({0, 80, 0}), nullptr);
    EXPECT_EQ(at({-50, 0, 0}), nullptr) << "a model is no outline";
    inner->setVisible(false);
    EXPECT_EQ(at({-10, 50, 0}), outer);
    scene->pickFilterMode = 2; // without an excluded mesh the pick keeps none
    EXPECT_EQ(at({-22, 50, 0}), nullptr);
}
